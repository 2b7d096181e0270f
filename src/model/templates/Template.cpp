// Template: the kind table's template readers, the tree walk, path names and the reading of a stored definition.
#include "model/templates/Template.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/LinkCode.h"
#include "foundation/streams/RecordKeys.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/templates/DerivedTemplates.h"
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

void Template::ReadDefinition(TextReader& reader, const TemplateReadContext& context)
{
    Reset();
    RecordKeys keys;
    while (!IsErrorPending() && reader.ReadLine()) {
        if (!reader.NextFieldRaw())
            continue;  // a line without a field
        std::string_view first(reader.Token(), size_t(reader.TokenLength()));
        bool header = context.IsBulletFile()
                          ? first.starts_with('T') || first.starts_with(kTemplateBullet) || first.starts_with("##")
                          : first.starts_with('#');
        if (header) {
            reader.RestartLine();
            break;
        }
        // The older forms are read as they come: their keys repeat and carry fields no reader takes.
        if (context.IsBulletFile()) {
            reader.RestartLine();
            (void)ReadKeyLine(reader, context);
            continue;
        }
        // A key given twice keeps only one of its lines, unless the kind adds each to a list.
        const bool repeated = !keys.FirstTime(first) && !KeyRepeats(first);
        reader.RestartLine();
        // A key that no reader of the kind knows, a key given twice and a field that its key's reader
        // left are not taken as written: the reader of the file tells the line as damage. (A reader
        // of a key without fields may look at the key without taking it.)
        const int64_t notedBefore = reader.FirstLineNotANumber();
        const bool known = ReadKeyLine(reader, context);
        // What a kind's reader finds against the base's dimensions and value fields holds nothing
        // for a template file, whose base has none of them: its keys are read as they stand.
        if (context.IsTemplateFile() && notedBefore == 0)
            reader.ForgetLineNotAsWritten(reader.LineCount());
        if (known && reader.FieldCursorAtLineStart())
            (void)reader.NextFieldRaw();
        if (!known || repeated || reader.NextFieldRaw())
            reader.NoteFieldNotAsWritten();
    }
    FinishRead(context);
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
