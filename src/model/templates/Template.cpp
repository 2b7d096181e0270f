// Template: the kind table's template readers, the tree walk, path names and the reading of a stored definition.
#include "model/templates/Template.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/KeptLines.h"
#include "foundation/streams/LinkCode.h"
#include "foundation/streams/RecordKeys.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/templates/DerivedTemplates.h"
#include "model/templates/TemplateKindRegistry.h"
#include "model/templates/TemplateWindows.h"
#include "model/expressions/TextMatcher.h"

namespace vek {

namespace {

// The bullet that opens a section line of the older file forms (U+2022).
constexpr std::string_view kTemplateBullet = "\xE2\x80\xA2";

}  // namespace

const char* TemplateKindName(TemplateKind kind)
{
    const KindRow* row = FindTemplateKindRow(kind);
    return row != nullptr ? row->typeName : "";
}

const char* TemplateTypeCode(TemplateKind kind)
{
    const KindRow* row = FindTemplateKindRow(kind);
    return row != nullptr ? row->webCode : "templates";
}

char TemplateHeaderLetter(TemplateKind kind)
{
    const KindRow* row = FindTemplateKindRow(kind);
    return row != nullptr ? row->letter : 0;
}

bool TemplateKindFromLetter(char letter, TemplateKind& kind)
{
    if (letter == 0)
        return false;
    for (const KindRow& row : KindRows()) {
        if (row.templateKind.has_value() && row.letter == letter) {
            kind = *row.templateKind;
            return true;
        }
    }
    return false;
}

// --- Template ---------------------------------------------------------------------------------------

Template::Template(TemplateKind kind, Base& base) : kind(kind), base(base) {}

TemplateWindows::~TemplateWindows() = default;

void TemplateWindows::TemplateGoing(Template&) {}

template <>
TemplateWindows& Service<TemplateWindows>::Headless()
{
    static TemplateWindows windows;
    return windows;
}

Template::~Template()
{
    // A window that shows the template must not outlive it.
    Service<TemplateWindows>::Get().TemplateGoing(*this);
    // Members are released one after another, so that a long group does not recurse once per member.
    while (firstChild != nullptr) {
        std::unique_ptr<Template> next = std::move(firstChild->nextSibling);
        firstChild = std::move(next);
    }
}

Template* Template::NextInTree() const
{
    if (firstChild != nullptr)
        return firstChild.get();
    const Template* node = this;
    while (node->parent != nullptr) {
        if (node->nextSibling != nullptr)
            return node->nextSibling.get();
        node = node->parent;
    }
    return const_cast<Template*>(node);
}

bool Template::IsWithin(const Template* group, const Template* node)
{
    for (; node != nullptr; node = node->parent) {
        if (node == group)
            return true;
    }
    return false;
}

void Template::GetPathName(String& out) const
{
    out.SetLength(0);
    if (parent == nullptr) {
        out.AppendHeapText(name.Get());  // a template outside the tree: its own name
        return;
    }
    std::vector<const Template*> chain;
    for (const Template* node = this; node->parent != nullptr; node = node->parent)
        chain.push_back(node);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            out.AppendCStr(": ");
        out.AppendHeapText((*it)->name.Get());
    }
}

int32_t Template::ComparePath(const char* text) const
{
    String path;
    GetPathName(path);
    int32_t order = CStrCompareNoCase(path.CStr(), text != nullptr ? text : "");
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void Template::GetLinkCode(String& out) const
{
    out.AssignCStr(name.CStr());
    MakeLinkCode(out);
}

void Template::GetLinkPath(String& out) const
{
    base.GetLinkCode(out);
    std::vector<const Template*> chain;
    for (const Template* node = this; node != nullptr && (node->parent != nullptr || node == this); node = node->parent)
        chain.push_back(node);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        String code;
        (*it)->GetLinkCode(code);
        out.AppendCStr(":");
        out.Append(code);
    }
}

void Template::ReadBulletDefinition(TextReader& reader, const TemplateReadContext& context)
{
    // The older forms are read as they come: their keys repeat and carry fields no reader takes.
    while (!IsErrorPending() && reader.ReadLine()) {
        if (!reader.NextFieldRaw())
            continue;  // a line without a field
        std::string_view first(reader.Token(), size_t(reader.TokenLength()));
        reader.RestartLine();
        if (first.starts_with('T') || first.starts_with(kTemplateBullet) || first.starts_with("##"))
            break;
        (void)ReadKeyLine(reader, context);
    }
}

// The lines of one definition in today's form, as the file's reader decoded them, with the number
// of each in the file: read once to find the lines not taken as written, and again without them.
struct DefinitionLines {
    std::string text;               // every line, each ended by LF
    std::vector<size_t> starts;     // where line i starts in text
    std::vector<int64_t> numbers;   // line i's number in the file

    void Add(std::string_view line, int64_t number)
    {
        starts.push_back(text.size());
        numbers.push_back(number);
        text.append(line);
        text.push_back('\n');
    }
    // Line i (from 0), without its LF.
    std::string_view Line(size_t i) const
    {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        return std::string_view(text).substr(starts[i], end - starts[i] - 1);
    }
};

namespace {

// A reader over lines already decoded: they are UTF-8, their letters composed as read.
void ReadDecodedLines(TextReader& reader)
{
    reader.SetCheckUtf8(false);
    reader.SetComposeMarks(false);
}

// Why the lines from `first` to `last` (from 1) were noted: the first note kept among them.
NotAsWritten WhyNoted(const TextReader& reader, int64_t first, int64_t last)
{
    for (const NotAsWrittenNote& note : reader.NotesNotAsWritten()) {
        if (note.line >= first && note.line <= last)
            return note.why;
    }
    return NotAsWritten::value;
}

}  // namespace

void Template::ReadDefinition(TextReader& reader, const TemplateReadContext& context)
{
    Reset();
    keptLines.Clear();
    if (context.IsBulletFile()) {
        ReadBulletDefinition(reader, context);
        FinishRead(context);
        return;
    }
    // The definition's lines up to the next header line, which is left current for the section
    // reader. (A line without a field holds no key; it is skipped.)
    DefinitionLines lines;
    while (!IsErrorPending() && reader.ReadLine()) {
        const std::string_view line(reader.LineStart(), size_t(reader.LineLength()));
        if (line.starts_with('#')) {
            reader.RestartLine();
            break;
        }
        lines.Add(line, reader.LineCount());
    }

    // The lines are read first into a new template of the kind, to find those not taken as written:
    // the template itself then reads the others only, so that no setting keeps a part of a line it
    // does not take (Reset leaves some settings as they were). Without such a template (a kind of
    // no registered class), the template reads them twice itself.
    std::unique_ptr<Template> fresh = MakeEmpty();
    Template& probe = fresh != nullptr ? *fresh : *this;
    probe.Reset();
    bool narrowingKept = false;
    std::vector<std::pair<size_t, size_t>> repeated;
    std::vector<LineRead> read = probe.ReadKeyLines(reader, lines, context, narrowingKept, repeated);
    const bool anyKept = std::any_of(read.begin(), read.end(), [](LineRead line) { return line != LineRead::taken; });
    // The template of the lines taken, the others kept in their order, each once the lines before it
    // are read: one of a record read goes to the record the reader is in then.
    auto readTaken = [&] {
        DefinitionLines taken;
        std::vector<size_t> takenAt;  // each taken line's place among the lines
        for (size_t i = 0; i < read.size(); ++i) {
            if (read[i] == LineRead::taken) {
                taken.Add(lines.Line(i), lines.numbers[i]);
                takenAt.push_back(i);
            }
        }
        Reset();
        size_t nextKept = 0;
        auto keepUpTo = [&](size_t end) {
            for (; nextKept < end && nextKept < read.size(); ++nextKept) {
                const std::string_view line = lines.Line(nextKept);
                if (read[nextKept] == LineRead::keptInRecord && KeepInRecord(line))
                    continue;
                if (read[nextKept] != LineRead::taken)
                    keptLines.Keep(line);
            }
        };
        TextReader keyLines(taken.text.data(), int64_t(taken.text.size()));
        ReadDecodedLines(keyLines);
        while (!IsErrorPending() && keyLines.ReadLine()) {
            keepUpTo(takenAt[size_t(keyLines.LineCount() - 1)]);
            if (!keyLines.NextFieldRaw())
                continue;
            keyLines.RestartLine();
            (void)ReadKeyLine(keyLines, context);
        }
        keepUpTo(read.size());
    };
    if ((fresh != nullptr || anyKept) && !IsErrorPending()) {
        readTaken();
        // A key stated at what the writer leaves out, then given again: the repeat, kept, would be
        // the first at the next open, so the first is kept before it.
        std::string written;
        bool again = false;
        for (const auto& [first, repeat] : repeated) {
            if (read[first] != LineRead::taken || IsErrorPending())
                continue;
            if (written.empty()) {
                TextWriter writer;
                WriteDefinition(writer);
                written.assign(writer.BufferedBytes());
            }
            const std::string_view line = lines.Line(first);
            if (KeptLines::TextHasKeyLine(written, line.substr(0, line.find('\t'))))
                continue;
            read[first] = read[repeat];
            reader.NoteLineNotAsWritten(lines.numbers[first], NotAsWritten::givenTwice, line);
            again = true;
        }
        if (again) {
            keptLines.Clear();
            readTaken();
        }
    }
    FinishRead(context);
    if (narrowingKept)
        AdmitNothing();
}

std::vector<Template::LineRead> Template::ReadKeyLines(TextReader& fileReader, const DefinitionLines& lines,
                                                      const TemplateReadContext& context, bool& narrowingKept,
                                                      std::vector<std::pair<size_t, size_t>>& repeated)
{
    // Each key line, its field cursor at its start. A key that no reader of the kind knows, a key
    // given twice and a field that its key's reader left are not taken as written, nor what the
    // kind's reader notes. A long text may take a key's line on into the lines after it; the line
    // is kept with them.
    std::vector<LineRead> noted(lines.numbers.size(), LineRead::taken);
    // After a line that starts a record of the kind (a row of the function kinds) and is kept, the
    // record's lines belong to no record read: they are kept with it.
    bool inKeptRecord = false;
    TextReader keyLines(lines.text.data(), int64_t(lines.text.size()));
    ReadDecodedLines(keyLines);
    RecordKeys keys;
    std::map<std::string, size_t> firstAt;  // the place of each key's first line
    while (!IsErrorPending() && keyLines.ReadLine()) {
        const int64_t first = keyLines.LineCount();
        if (!keyLines.NextFieldRaw())
            continue;
        const std::string key(keyLines.Token(), size_t(keyLines.TokenLength()));
        keyLines.RestartLine();
        const int64_t notedBefore = keyLines.NotAsWrittenCount();
        const RecordLine record = RecordLineOf(key);
        const bool inRecordKept = inKeptRecord && record == RecordLine::Continues;
        if (inRecordKept)
            keyLines.NoteFieldNotAsWritten(NotAsWritten::noRecord);
        if (keys.FirstTime(key)) {
            firstAt[key] = size_t(first - 1);
        } else if (!KeyRepeats(key)) {
            keyLines.NoteFieldNotAsWritten(NotAsWritten::givenTwice);
            repeated.emplace_back(firstAt[key], size_t(first - 1));
        }
        const bool known = ReadKeyLine(keyLines, context);
        // What a kind's reader finds against the base's dimensions and value fields holds nothing for
        // a template file, whose base has none of them: its keys are read as they stand.
        if (context.IsTemplateFile() && keyLines.NotAsWrittenCount() > notedBefore) {
            for (int64_t line = first; line <= keyLines.LineCount(); ++line)
                keyLines.ForgetLineNotAsWritten(line);
        }
        // (A reader of a key without fields may look at the key without taking it.)
        if (known && keyLines.FieldCursorAtLineStart())
            (void)keyLines.NextFieldRaw();
        if (!known)
            keyLines.NoteFieldNotAsWritten(NotAsWritten::unknownKey);
        else if (keyLines.NextFieldRaw())
            keyLines.NoteFieldNotAsWritten(NotAsWritten::extraField);
        const int64_t last = keyLines.LineCount();
        const bool lineNoted = keyLines.NotAsWrittenCount() > notedBefore;
        if (record != RecordLine::Continues)
            inKeptRecord = record == RecordLine::Starts && lineNoted;
        // A line of no key the kind knows may be a record's first line in another spelling ("fn",
        // " FN"): the further lines after it belong to no record read either.
        if (!known)
            inKeptRecord = true;
        if (!lineNoted)
            continue;
        // The file's reader tells the line; the template keeps it as it stood.
        const size_t at = size_t(first - 1);
        // A line of no key may be a header that lost its kind ("\tName"), and one whose key is a
        // header after blanks (" #C") is one the section reader did not take as such: the lines after
        // it, read into this template, were meant for another, so the file is refused at it.
        const size_t keyStart = key.find_first_not_of(' ');
        const bool header = key.empty() || (keyStart != std::string::npos && keyStart > 0 && key[keyStart] == '#');
        fileReader.NoteLineNotAsWritten(lines.numbers[at], header ? NotAsWritten::header : WhyNoted(keyLines, first, last),
                                        lines.Line(at));
        const bool ofRecordRead = record == RecordLine::Continues && known && !inRecordKept;
        for (int64_t line = first; line <= last; ++line)
            noted[size_t(line - 1)] = ofRecordRead ? LineRead::keptInRecord : LineRead::kept;
        narrowingKept = narrowingKept || NarrowsAdmission(key);
    }
    return noted;
}

void Template::WriteStoredDefinition(TextWriter& writer) const
{
    WriteDefinition(writer);
    keptLines.Write(writer);
}

void Template::WriteHeaderLine(TextWriter& writer) const
{
    char letter = TemplateHeaderLetter(kind);
    if (letter == 0)
        return;
    writer.PutChar('#');
    writer.PutChar(uint8_t(letter));
    writer.PutSeparator();
    String path;
    GetPathName(path);
    writer.PutFieldText({path.CStr(), size_t(path.Length())});
    writer.EndRow();
}

void Template::OnBaseChange(const ChangeRecord&) {}

void Template::FollowDateStyle(int32_t, int32_t) {}
void Template::Reset() {}
bool Template::ReadKeyLine(TextReader&, const TemplateReadContext&)
{
    return false;
}
bool Template::KeyRepeats(std::string_view) const
{
    return false;
}
void Template::FinishRead(const TemplateReadContext&) {}
bool Template::NarrowsAdmission(std::string_view) const
{
    return false;
}
void Template::AdmitNothing() {}
std::unique_ptr<Template> Template::MakeEmpty() const
{
    std::unique_ptr<Template> made = Service<TemplateKindRegistry>::Get().Make(kind, base);
    if (made != nullptr && typeid(*made) != typeid(*this))
        made.reset();
    return made;
}

Template::RecordLine Template::RecordLineOf(std::string_view) const
{
    return RecordLine::None;
}

bool Template::KeepInRecord(std::string_view)
{
    return false;
}

void Template::WriteDefinition(TextWriter& writer) const
{
    WriteHeaderLine(writer);
}

void Template::ClearSettings() {}
void Template::ReadXml(TextReader&) {}
void Template::CollectSelectionComponents(BitSet&) {}
void Template::CollectSelectedLines(BitSet&) {}
void Template::SetOption(const char*, const char*) {}

Template* Template::DeriveTemplate(std::string_view drillText)
{
    DerivedTemplates* registry = Service<ModelServices>::Get().WebDerivedTemplates();
    if (registry == nullptr)
        return this;
    std::unique_ptr<Template> derived = MakeDerivedTemplate(drillText);
    if (!derived)
        return this;
    return &registry->Adopt(std::move(derived));
}

std::unique_ptr<Template> Template::MakeDerivedTemplate(std::string_view) const
{
    return nullptr;
}

int64_t Template::StoredSize() const
{
    return MemBlockFootprint(name.Get()) + 44;
}

// --- TemplateGroup ----------------------------------------------------------------------------------

TemplateGroup::TemplateGroup(Base& base) : Template(TemplateKind::Group, base) {}
TemplateGroup::~TemplateGroup() = default;

// --- TemplateNameFilter -----------------------------------------------------------------------------

struct TemplateNameFilter::Compiled {
    TextMatcher matcher;
};

TemplateNameFilter::TemplateNameFilter() = default;
TemplateNameFilter::~TemplateNameFilter() = default;

int32_t TemplateNameFilter::SetPattern(const char* pattern, RefusedNamePattern refused)
{
    compiled.reset();
    passesNone = false;
    if (pattern == nullptr || pattern[0] == '\0')
        return 0;
    auto made = std::make_unique<Compiled>();
    String text;
    text.AssignCStr(pattern);
    const int32_t refusal = made->matcher.Compile(text, kTextMatcherKeepCase);
    // The matcher puts "\" (the empty text) in for a word left out, which an operator then turns
    // into a term passing far more: "¬" alone becomes "¬\", every name. A right takes only what it
    // was written to say.
    const auto emptyTerms = [](std::string_view view) { return std::count(view.begin(), view.end(), '\\'); };
    const bool completed = refused == RefusedNamePattern::PassesNone && emptyTerms(text.View()) > emptyTerms(pattern);
    if (refusal == 0 && !made->matcher.IsEmpty() && !completed) {
        compiled = std::move(made);
        return 0;
    }
    // Refused, read as no condition at all (only operators, say) or short of memory: the matcher is
    // empty and would pass every name.
    passesNone = refused == RefusedNamePattern::PassesNone;
    return refusal;
}

bool TemplateNameFilter::IsEmpty() const
{
    return compiled == nullptr && !passesNone;
}

bool TemplateNameFilter::MatchesName(const char* name) const
{
    if (passesNone)
        return false;
    if (compiled == nullptr)
        return true;
    String text;
    text.AssignCStr(name != nullptr ? name : "");
    return compiled->matcher.MatchesString(text);
}

bool TemplateNameFilter::Matches(const Template& node) const
{
    if (passesNone)
        return false;
    if (compiled == nullptr)
        return true;
    String path;
    node.GetPathName(path);
    if (compiled->matcher.MatchesString(path))
        return true;
    String joined;
    const char* p = path.CStr();
    while (*p != '\0') {
        if (p[0] == ':' && p[1] == ' ') {
            joined.AppendChar(':');
            p += 2;
        } else {
            joined.AppendBytes(p, 1);
            ++p;
        }
    }
    return compiled->matcher.MatchesString(joined);
}

}  // namespace vek
