// The dispatcher of base-file sections and the readers of the small sections. The sections and
// their lines:
//
//   | marker              | lines                                                                 |
//   |---------------------|-----------------------------------------------------------------------|
//   | "##VEK-Text"        | none (the header line of a text base)                                 |
//   | "##Characters"      | "E" encoding; "U" "L" "X" character rows; "v" "t" "s" "m" "u" "c" who |
//   |                     | saved the file                                                        |
//   | "##Protection" TAB p| none (the password is on the marker line)                             |
//   | "##WebUsers"        | the web users (WebUserList)                                           |
//   | "##BaseOptions"     | "CN" "CD" "CT" "LT" "LV" "LN" "LH" "R" "D" (below)                    |
//   | "##SaveSetup" TAB n | one save setup (SaveSetup)                                            |
//   | "##ImportSetup" TAB n| one import setup (ImportSetup; "## Linefields" starts a record)      |
//   | "##TimeScale" TAB n | one time scale (TimeScale)                                            |
//   | "##Macro" TAB n     | one macro (Macro)                                                     |
//   | "##Dimension" TAB n | options of dimension n ("-" lines, ended by "--"), then components:   |
//   |                     | code TAB text TAB host code                                           |
//   | "##DimImport" TAB n | the import setup of dimension n (DimImportSetup)                      |
//   | "##Cards"           | cards, groups and lines (BaseCardsReader.cpp)                         |
//   | "##Subset" TAB n    | one subset (Subset::ReadSection)                                      |
//   | "##Templates"       | template definitions (TemplateTree::ReadDefinitions)                  |
//   | "##Defaults"        | the defaults templates' definitions                                   |
//   | "##Commands"        | a command text (kept as read when a file is opened, skipped when one  |
//   |                     | is imported: commands run once and do not stay with the base)         |
//   | "##End"             | the end of the base                                                   |
//
// The markers and the rows and letters the writer shares are in BaseFileFormat.h. Sections that this
// version builds no objects from are kept line for line (KeptSections) until their readers exist.
#include "files/sections/BaseSectionReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "files/format/AmountText.h"
#include "files/format/BaseFileFormat.h"
#include "files/format/BaseFileLog.h"
#include "files/format/BaseFileRecord.h"
#include "files/setups/DimImportSetup.h"
#include "files/setups/ImportSetup.h"
#include "files/setups/SaveSettings.h"
#include "files/setups/SaveSetup.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/CString.h"
#include "foundation/services/Clock.h"
#include "foundation/numbers/DateTime.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/OptionLetters.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "model/base/Base.h"
#include "model/templates/TemplateTree.h"
#include "model/base/BaseProtection.h"
#include "model/dates/DateExpression.h"
#include "model/dimensions/Dimension.h"
#include "model/named/Macro.h"
#include "model/named/NamedObjects.h"
#include "model/selections/SubsetList.h"
#include "model/dates/TimeScale.h"
#include "model/named/WebUser.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

// Log verbs (the low byte of an operation code) of the base's operation log.

constexpr int32_t kMaxCaptionBytes = 63;

std::string_view TokenView(const TextReader& reader)
{
    return {reader.Token() != nullptr ? reader.Token() : "", size_t(reader.TokenLength())};
}

// A whole decimal number of at most 9 digits as the writer writes it (no leading zero), else -1.
int32_t SmallNumber(std::string_view text)
{
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0'))
        return -1;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}


}  // namespace

NulByteScan::NulByteScan(int32_t encoding) : utf16(encoding == kEncodingUtf16Le || encoding == kEncodingUtf16Be) {}

void NulByteScan::Feed(const char* bytes, int64_t n)
{
    if (offset < 0 && n > 0 && !utf16) {
        if (const void* nul = std::memchr(bytes, 0, size_t(n)))
            offset = fed + (static_cast<const char*>(nul) - bytes);
    }
    // UTF-16 holds zero bytes in most of its characters: only a code unit of two is a NUL.
    for (int64_t i = 0; offset < 0 && utf16 && i < n; ++i) {
        const bool zero = bytes[i] == 0;
        if (((fed + i) & 1) == 0)
            zeroFirstByte = zero;
        else if (zeroFirstByte && zero)
            offset = fed + i - 1;
    }
    fed += n > 0 ? n : 0;
}

LineCounter::LineCounter(int32_t encoding)
    : unitBytes(encoding == kEncodingUtf16Le || encoding == kEncodingUtf16Be ? 2 : 1),
      bigEndian(encoding == kEncodingUtf16Be)
{
}

void LineCounter::Count(uint32_t unit)
{
    if (unit == '\n') {
        if (!afterCr)
            ++line;
        afterCr = false;
    } else {
        afterCr = unit == '\r';
        if (afterCr)
            ++line;
    }
}

void LineCounter::Feed(const char* bytes, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (unitBytes == 1) {
            Count(byte);
        } else if (pending < 0) {
            pending = byte;
        } else {
            Count(bigEndian ? uint32_t(pending) << 8 | byte : uint32_t(byte) << 8 | uint32_t(pending));
            pending = -1;
        }
    }
}

BaseSectionReader::BaseSectionReader(Base& base, TextReader& reader, const FilePath& file, BaseProtection& protection)
    : base(base), reader(reader), file(file), protection(protection), record(BaseFileRecord::Of(base))
{
    // The reference modes of "##Cards" go into the base's current settings, where the component
    // lookups of the base read them; a read without settings gets some for its time.
    settings = dynamic_cast<SaveSettings*>(base.SaveSettings());
    if (settings == nullptr) {
        auto temporary = std::make_unique<SaveSettings>();
        settings = temporary.get();
        base.SetSaveSettings(std::move(temporary));
        ownsSettings = true;
    }
}

BaseSectionReader::~BaseSectionReader()
{
    if (ownsSettings)
        base.SetSaveSettings(nullptr);
}

bool BaseSectionReader::Importing() const
{
    return (record.state.flags & kReadImport) != 0;
}

bool BaseSectionReader::Stopped() const
{
    return IsErrorPending();
}

void BaseSectionReader::ReportDamage(int32_t code)
{
    ReportDamage(code, reader.LineCount());
}

void BaseSectionReader::ReportDamage(int32_t code, int64_t line)
{
    // No line's text: the cards read in pieces find a line's damage away from the reader's current
    // line, and every thread count tells the same.
    ReportDamage(code, line, {}, text::kNotReadNotAllowed);
}

void BaseSectionReader::ReportDamage(int32_t code, int64_t line, std::string_view text, int32_t why)
{
    if (IsErrorPending())
        return;
    SetErrorCode(code);
    Message& message = GetPendingError().message;
    message.AddFileName(file.CStr());
    message.AddIntegerText(line);
    // Damage told by its line alone sent the user through the file line by line: the line's text and
    // why it cannot be read go with it.
    if (code == message::kBaseFileDamaged)
        AddLineAndWhy(message, text, why);
}

namespace {

int32_t WhyText(NotAsWritten why)
{
    switch (why) {
    case NotAsWritten::value: return text::kNotReadValue;
    case NotAsWritten::number: return text::kNotReadNumber;
    case NotAsWritten::unknownKey: return text::kNotReadUnknownKey;
    case NotAsWritten::givenTwice: return text::kNotReadGivenTwice;
    case NotAsWritten::extraField: return text::kNotReadExtraField;
    case NotAsWritten::noRecord: return text::kNotReadNoRecord;
    case NotAsWritten::header: return text::kNotReadHeader;
    }
    return text::kNotReadValue;
}

// The sections whose lines are the base's data, or shape how its data is read: a line of them that
// cannot be read refuses the file. Every other section holds named objects, which keep such a line
// as written.
bool SectionIsData(BaseFileSection section)
{
    switch (section) {
    case BaseFileSection::TextHeader:
    case BaseFileSection::Characters:
    case BaseFileSection::Protection:
    case BaseFileSection::BaseOptions:
    case BaseFileSection::Dimension:
    case BaseFileSection::Cards:
    case BaseFileSection::End:
        return true;
    default:
        return false;
    }
}

}  // namespace

void BaseSectionReader::AddLineAndWhy(Message& message, std::string_view text, int32_t why)
{
    if (text.empty()) {
        message.AddText(LoadText(why));
        return;
    }
    // Tabs as blanks, and no more of a line of any length than a message shows.
    constexpr int32_t kShownBytes = 64;
    const int32_t n = Utf8SafeCut(text.data(), int32_t(text.size()),
                                  int32_t(std::min(text.size(), size_t(kShownBytes))));
    std::string shown(text.substr(0, size_t(n)));
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    Message withLine;
    withLine.code = text::kNotReadWithLine;
    withLine.AddText(LoadText(why));
    withLine.AddTextBytes(shown.data(), int32_t(shown.size()));
    String joined;
    withLine.Format(joined);
    message.AddText(joined.CStr());
}

void BaseSectionReader::TellLinesNotAsWritten(BaseFileSection section)
{
    const int64_t noted = reader.NotAsWrittenCount();
    if (noted == 0)
        return;
    std::vector<NotAsWrittenNote> notes = reader.TakeNotesNotAsWritten();
    // A section that refused the file named its line already.
    if (IsErrorPending())
        return;
    // A data line refuses the file, named by the first such line; every other one is told before it.
    // So does the header of a named object's record, which nothing after it could be kept with.
    const auto header = std::find_if(notes.begin(), notes.end(),
                                     [](const NotAsWrittenNote& note) { return note.why == NotAsWritten::header; });
    if (header != notes.end())
        std::rotate(notes.begin(), header, header + 1);
    const bool data = SectionIsData(section) || header != notes.end();
    size_t i = data ? 1 : 0;
    for (; i < notes.size() && linesTold < kLinesToldMost; ++i) {
        ++linesTold;
        Message message;
        message.code = data ? message::kLineNotRead : message::kLineKeptNotRead;
        message.AddFileName(file.CStr());
        message.AddIntegerText(notes[i].line);
        AddLineAndWhy(message, notes[i].text, WhyText(notes[i].why));
        ReportMessage(message);
    }
    // The rest go into one list told at the end of the read, by line and key: a desktop shows each
    // message as an alert of its own.
    for (; i < notes.size(); ++i) {
        ++linesUntold;
        if (untoldList.size() >= kUntoldListBytes)
            continue;
        ++untoldListed;
        const std::string_view key = std::string_view(notes[i].text).substr(0, notes[i].text.find('\t'));
        untoldList += (untoldList.empty() ? "" : ", ") + std::to_string(notes[i].line) + " (" +
                      std::string(key.substr(0, size_t(Utf8SafeCut(key.data(), int32_t(key.size()), 16)))) + ")";
    }
    linesUntold += noted - int64_t(notes.size());
    // A refused file's read ends here: its list is told now, before the refusal.
    if (data) {
        TellUntoldLines();
        ReportDamage(message::kBaseFileDamaged, notes.front().line, notes.front().text, WhyText(notes.front().why));
    }
}

void BaseSectionReader::TellUntoldLines()
{
    if (linesUntold == 0)
        return;
    Message message;
    message.code = message::kLinesNotReadMore;
    message.AddFileName(file.CStr());
    message.AddIntegerText(linesUntold);
    message.AddIntegerText(linesTold);
    if (untoldListed < linesUntold)
        untoldList += ", …";
    message.AddText(untoldList.c_str());
    ReportMessage(message);
    linesUntold = 0;
    untoldListed = 0;
    untoldList.clear();
}

void BaseSectionReader::ReportRefusedAmount(std::string_view text, int64_t line)
{
    if (IsErrorPending())
        return;
    double value = 0.0;
    ReportRefusedField(ReadFileAmount(text, value) == FileAmount::tooLarge ? message::kBaseAmountTooLarge
                                                                           : message::kBaseAmountNotFinite,
                       text, line);
}

void BaseSectionReader::ReportRefusedField(int32_t code, std::string_view text, int64_t line)
{
    if (IsErrorPending())
        return;
    if (code == message::kBaseFileDamaged) {
        ReportDamage(code, line, text, text::kNotReadValue);
        return;
    }
    ReportDamage(code, line);
    constexpr int32_t kShownBytes = 64;  // of a field that may be of any length
    int32_t n = int32_t(text.size() < size_t(kShownBytes) ? text.size() : size_t(kShownBytes));
    GetPendingError().message.AddTextBytes(text.data(), Utf8SafeCut(text.data(), int32_t(text.size()), n));
}

int32_t BaseSectionReader::NextSmallNumber()
{
    return reader.NextFieldRaw() ? SmallNumber(TokenView(reader)) : -1;
}

void BaseSectionReader::ReportSkippedSection(int32_t code, std::string_view name, int64_t lineNumber)
{
    Message message;
    message.code = code;
    message.AddTextBytes(name.data(), int32_t(name.size()));
    message.AddFileName(file.CStr());
    message.AddIntegerText(lineNumber > 0 ? lineNumber : reader.LineCount());
    base.ShowErrorAlert(message);
}

void BaseSectionReader::ReportIndexTooLarge()
{
    Message message;
    message.code = message::kDimensionIndexTooLarge;
    String text;
    text.AssignBytes(reader.LineStart(), reader.LineLength());
    text.ReplaceAllCodePoint('\t', ' ');
    message.AddText(text.CStr());
    message.AddFileName(file.CStr());
    message.AddIntegerText(reader.LineCount());
    message.AddIntegerText(kMaxIndexSize);
    base.ShowErrorAlert(message);
}

bool BaseSectionReader::AtSectionMarker()
{
    reader.RestartLine();
    bool marker = reader.NextField() && IsSectionMarker(reader.Token(), reader.TokenLength());
    reader.RestartLine();
    return marker;
}

bool BaseSectionReader::LineIsBlank() const
{
    return std::all_of(reader.LineStart(), reader.LineEnd(), [](char c) { return c == ' ' || c == '\t'; });
}

void BaseSectionReader::SkipSection()
{
    while (!Stopped() && reader.ReadLine()) {
        if (AtSectionMarker())
            return;
    }
}

SectionReadResult BaseSectionReader::ReadSections()
{
    if (!Importing()) {
        String name;
        VersionName(record.state.version, name);
        if (!name.IsEmpty())
            record.Info().SetText(BaseFileInfo::programVersion, name.CStr());
    }
    bool haveLine = reader.ReadLine();
    while (haveLine) {
        if (Stopped())
            return SectionReadResult::stopped;
        reader.RestartLine();
        // The reader of the file took a byte-order mark before the text: a line that begins with
        // another (a second mark before the header) is no section's, and a save would drop it.
        std::string_view field = reader.NextField() ? TokenView(reader) : std::string_view();
        if (field.size() < 2 || field[0] != '#' || field[1] != '#') {
            // Only a section's reader takes lines: one before the first marker (or after a bare "##")
            // belongs to no section and would go at the next save. An empty line is nothing.
            if (!LineIsBlank()) {
                ReportDamage(message::kBaseFileDamaged);
                return SectionReadResult::damaged;
            }
            haveLine = reader.ReadLine();
            continue;
        }
        BaseFileSection section = BaseFileSection::End;
        if (!FindSectionOfField(field, section)) {
            if (field.size() < 3) {
                // A bare "##": nothing of its own. A field after it would be lost, as after a marker
                // that has none.
                while (reader.NextField()) {
                    if (reader.TokenLength() > 0) {
                        ReportDamage(message::kBaseFileDamaged);
                        return SectionReadResult::damaged;
                    }
                }
                haveLine = reader.ReadLine();
                continue;
            }
            ReportSkippedSection(message::kUnknownSection, field.substr(2));
            SkipSection();
        } else if (!TakeSectionName(section)) {
            return SectionReadResult::damaged;
        } else {
            switch (section) {
            case BaseFileSection::TextHeader:
                // The header line: nothing of its own.
                haveLine = reader.ReadLine();
                continue;
            case BaseFileSection::End:
                TellLinesAfterEnd();
                return Finish(SectionReadResult::complete);
            case BaseFileSection::Characters:
                ReadCharacters();
                break;
            case BaseFileSection::Protection:
                ReadProtection();
                break;
            case BaseFileSection::WebUsers:
                ReadWebUsers();
                break;
            case BaseFileSection::BaseOptions:
                ReadBaseOptions();
                break;
            case BaseFileSection::SaveSetup:
                ReadSaveSetup();
                break;
            case BaseFileSection::TimeScale:
                ReadTimeScale();
                break;
            case BaseFileSection::Macro:
                ReadMacro();
                break;
            case BaseFileSection::Dimension:
                ReadDimension();
                break;
            case BaseFileSection::Cards:
                ReadCardsSection(CardsForm::Current);
                break;
            case BaseFileSection::DimImport:
                ReadDimensionImport();
                break;
            case BaseFileSection::Commands:
                ReadCommands();
                break;
            case BaseFileSection::ImportSetup:
                ReadImportSetup();
                break;
            case BaseFileSection::Subset:
                ReadSubset();
                break;
            case BaseFileSection::Templates:
                ReadTemplates();
                break;
            case BaseFileSection::Defaults:
                ReadDefaults();
                break;
            }
        }
        // The lines the section's reader could not take as written: told, and the file refused
        // where they are data.
        TellLinesNotAsWritten(section);
        if (Stopped())
            return GetPendingError().message.code == message::kBaseFileDamaged ? SectionReadResult::damaged
                                                                            : SectionReadResult::stopped;
        // The section's reader stopped at the next marker (the current line) or the end of input.
        haveLine = reader.LineStart() != nullptr;
    }
    if (Stopped())
        return SectionReadResult::stopped;
    return FinishIncomplete();
}

// The base ends at "##End" (the reader's current line): lines after it are no part of it, are not
// read and no save writes them, so the user is told of them, by the line of "##End".
void BaseSectionReader::TellLinesAfterEnd()
{
    const int64_t endLine = reader.LineCount();
    // Blanks, tabs and the padding of older files (NUL, the old end-of-file byte) hold nothing.
    auto holdsText = [this] {
        const std::string_view line(reader.LineStart(), size_t(reader.LineLength()));
        return line.find_first_not_of(std::string_view(" \t\0\x1A", 4)) != std::string_view::npos;
    };
    bool more = false;
    while (!more && reader.ReadLine())
        more = holdsText();
    if (!more)
        return;
    Message message;
    message.code = message::kLinesAfterEnd;
    message.AddFileName(file.CStr());
    message.AddIntegerText(endLine);
    ReportMessage(message);
}

// The file was cut short (or never finished): what it holds is loaded, so that the user can
// rescue it, and the user is told that it is incomplete.
SectionReadResult BaseSectionReader::FinishIncomplete()
{
    Message message;
    message.code = message::kBaseFileIncomplete;
    message.AddFileName(file.CStr());
    message.AddIntegerText(reader.LineCount());
    ReportMessage(message);
    // The base's own file keeps the damage in sight; an imported file is not the base's.
    if (!Importing())
        record.readIncomplete = true;
    return Finish(SectionReadResult::incomplete);
}

bool BaseSectionReader::SetReferenceDate()
{
    DateExpression date(&base, 1);
    DateTextFit fit = DateTextFit::AsWritten;
    // Taken as written only when the writer writes it back so ("Month-" would come back "Month").
    const bool read = referenceText.IsEmpty() ||
                      (date.ParseFitting(referenceText.CStr(), referenceText.Length(), fit) &&
                       fit == DateTextFit::AsWritten && date.IsWrittenAs(referenceText.View()));
    if (!read)
        date.SetUnit(DateUnit::File);
    base.SetReferenceDate(date);
    return read;
}

bool BaseSectionReader::TakeSectionName(BaseFileSection section)
{
    // The header's field is the version, read with the file's kind. "##End" has none: one after it
    // would be lost.
    if (section == BaseFileSection::TextHeader)
        return true;
    const bool named = section == BaseFileSection::SaveSetup || section == BaseFileSection::ImportSetup ||
                       section == BaseFileSection::TimeScale || section == BaseFileSection::Macro ||
                       section == BaseFileSection::Subset || section == BaseFileSection::Dimension ||
                       section == BaseFileSection::DimImport;
    // Read ahead from the line's start, so that the section's reader finds the cursor as it was.
    String name;
    reader.RestartLine();
    (void)reader.NextField();
    const bool given = reader.NextFieldToString(name);
    const bool more = reader.NextField();
    reader.RestartLine();
    (void)reader.NextField();
    // An object's name as given: one with a control character would be kept without it, under another
    // name than the file's. Blanks around it are no part of it, as around every field.
    const bool object = section == BaseFileSection::SaveSetup || section == BaseFileSection::ImportSetup ||
                        section == BaseFileSection::TimeScale || section == BaseFileSection::Macro ||
                        section == BaseFileSection::Subset;
    bool nameAsGiven = true;
    if (object) {
        String raw;
        (void)reader.NextFieldRawToString(raw);
        reader.RestartLine();
        (void)reader.NextField();
        String clean;
        clean.Assign(raw);
        RemoveControlChars(clean);
        clean.Trim(' ');
        raw.Trim(' ');
        nameAsGiven = clean.View() == raw.View();
    }
    // The name as the lists look their objects up: control characters out, blanks trimmed, and
    // compared without regard to case (CStrEqualNoCase, "År" and "år" alike).
    RemoveControlChars(name);
    String key;
    std::string lookup;
    if (named && NameLookupKey(name.CStr(), name.Length(), key))
        lookup.assign(key.CStr(), size_t(key.Length()));
    // Two sections of one object would leave one of them, an object without a name would take one
    // the file never gave, and a field the marker does not have would be passed over. The password
    // is the only field of a section without a name.
    const bool fieldsAsWritten = named ? !lookup.empty() && !more && nameAsGiven
                                       : section == BaseFileSection::Protection ? !more : !given;
    // Each section is given once (a dimension's, an object's once for its number or name): the
    // writer writes one of each, and a second would be merged into the first. Files of older versions
    // may give the cards, the templates, the defaults and a dimension in several parts; the commands,
    // kept as they stand, may come in several parts in any.
    const bool parts = section == BaseFileSection::Commands ||
                       (record.state.version < kBaseFileVersion &&
                        (section == BaseFileSection::Cards || section == BaseFileSection::Templates ||
                         section == BaseFileSection::Defaults || section == BaseFileSection::Dimension));
    const std::pair<BaseFileSection, std::string> seen(section, lookup);
    const bool again = std::any_of(sectionNames.begin(), sectionNames.end(), [&seen](const auto& before) {
        return before.first == seen.first && CStrEqualNoCase(std::string_view(before.second), seen.second);
    });
    if (!fieldsAsWritten || (!parts && again)) {
        ReportDamage(message::kBaseFileDamaged);
        return false;
    }
    sectionNames.push_back(seen);
    return true;
}

SectionReadResult BaseSectionReader::Finish(SectionReadResult result)
{
    if (Stopped())
        return SectionReadResult::stopped;
    ReadTimeScalesAgain();
    if (Stopped())
        return SectionReadResult::stopped;
    // Now that every time scale is read, a reference date naming one of their periods reads as it;
    // one that still does not read was not taken as written.
    if (!referenceText.IsEmpty() && !SetReferenceDate()) {
        ReportDamage(message::kBaseFileDamaged, referenceLine);
        return SectionReadResult::damaged;
    }
    if (!StatedOptionsKept())
        return SectionReadResult::damaged;
    // Built aside while the file was read, the kept sections and the subsets join the base's only now.
    record.Kept().Merge(std::move(kept));
    if (subsets)
        base.Subsets().TakeFrom(*subsets);
    ReportUnknownReferences();
    ReportUnreadableWebUserTexts();
    TellUntoldLines();
    return result;
}

// A right that cannot be read grants nothing (the web service sees to it); the base is read all the
// same, and its reader is told which user's right and where.
void BaseSectionReader::ReportUnreadableWebUserTexts()
{
    // The file and the line close each of these messages.
    auto tell = [this](Message& message, int64_t lineNumber) {
        message.AddFileName(file.CStr());
        message.AddIntegerText(lineNumber);
        ReportMessage(message);
    };
    for (const WebUserLineNote& seen : webUserLines) {
        Message message;
        message.code = WebUserLineMessage(seen.fault);
        if (seen.fault != WebUserLineFault::NoUser)
            message.AddText(seen.user.c_str());
        message.AddTextBytes(seen.line.data(), int32_t(seen.line.size()));
        tell(message, seen.lineNumber);
    }
    webUserLines.clear();
    for (const WebUserTextLine& seen : webUserTexts) {
        const WebUser* user = base.WebUsers().Find(seen.user.c_str());
        Message message;
        if (user == nullptr || CheckWebUserText(base, *user, seen.right, message) == 0)
            continue;
        message.code = seen.right == WebUserText::Templates ? message::kWebUserTemplatesRefusedAt
                                                            : message::kWebUserSubsetUnknownAt;
        tell(message, seen.line);
    }
    webUserTexts.clear();
}

void BaseSectionReader::ReportUnknownReferences()
{
    for (UnknownReferences& unknown : unknownReferences) {
        if (unknown.count < 2)
            continue;
        Message message;
        message.code = message::kUnknownReferencesAdded;
        message.AddFileName(file.CStr());
        message.AddIntegerText(unknown.count);
        message.AddText(unknown.first.CStr());
        message.AddIntegerText(unknown.line);
        ReportMessage(message);
        unknown.count = 0;
    }
}

void BaseSectionReader::KeepSection(BaseFileSection section)
{
    KeptSection keeping;
    keeping.section = section;
    keeping.lines.emplace_back(reader.LineStart(), size_t(reader.LineLength()));
    while (!Stopped() && reader.ReadLine()) {
        if (AtSectionMarker()) {
            reader.RestartLine();
            break;
        }
        keeping.lines.emplace_back(reader.LineStart(), size_t(reader.LineLength()));
    }
    base.LogOperation("kept section", keeping.lines.front().c_str(), kLogReading);
    kept.Add(std::move(keeping));
}

void BaseSectionReader::ReadSubset()
{
    if (!subsets)
        subsets = std::make_unique<SubsetList>(base, SubsetListKind::Global, SubsetListPosting::Quiet);
    SubsetLineError error = SubsetLineError::None;
    Subset* subset = subsets->ReadSection(reader, error);
    base.LogOperation("subset", subset->GetName(), kLogReading);
    if (error == SubsetLineError::None || IsErrorPending())
        return;
    ReportDamage(SubsetLineMessage(error));
    std::string_view line(reader.LineStart(), size_t(reader.LineLength()));
    constexpr int32_t kShownBytes = 64;  // of a line that may be of any length
    int32_t n = int32_t(line.size() < size_t(kShownBytes) ? line.size() : size_t(kShownBytes));
    GetPendingError().message.AddTextBytes(line.data(), Utf8SafeCut(line.data(), int32_t(line.size()), n));
}

// --- "##Characters" ---------------------------------------------------------------------------------

namespace {

bool IsUnicodeEncoding(int32_t encoding)
{
    return encoding == kEncodingUtf8 || encoding == kEncodingUtf16Le || encoding == kEncodingUtf16Be;
}

// Whether an "E" line can be applied as written to a text read in `current`: it names an encoding,
// and either the one the text is read in, or (between the 8-bit code pages) another code page. A text
// read as Unicode (by its mark, its bytes or its version) is what its bytes say, so re-decoding it in
// a code page would turn every letter into others ("åäö" into "Ã¥Ã¤Ã¶"); nor does a text read one
// byte a character turn into Unicode halfway.
bool EncodingLineApplies(std::string_view name, int32_t current)
{
    const int32_t named = EncodingFromName(name);
    if (named < 0)
        return false;
    return named == current || (!IsUnicodeEncoding(named) && !IsUnicodeEncoding(current));
}

// Whether a character row can be applied as written to a text read in `encoding`; `pairs` gathers
// the file's characters the rows map onto ours.
bool CharacterRowApplies(std::string_view row, std::string_view reference, int32_t encoding,
                         std::vector<std::pair<uint32_t, uint32_t>>& pairs)
{
    // In Unicode every character is itself: a row that is not ours names no other code page.
    if (IsUnicodeEncoding(encoding))
        return row == reference;
    // One character of the file's code page for each of ours, a plain character (a blank between the
    // groups, the "`") the same in both: a plain one read as a letter would change every text of the
    // base ("U" TAB "Q" turns every "Q" into "Ä"). No character stands for two of ours.
    const char* p = row.data();
    const char* pEnd = p + row.size();
    const char* q = reference.data();
    const char* qEnd = q + reference.size();
    while (p < pEnd && q < qEnd) {
        const uint32_t from = Utf8NextCharIn(p, pEnd);
        const uint32_t to = Utf8NextCharIn(q, qEnd);
        if (from < 0x80 || to < 0x80) {
            if (from != to)
                return false;
            continue;
        }
        const auto same = std::find_if(pairs.begin(), pairs.end(), [from](const auto& pair) { return pair.first == from; });
        if (same != pairs.end() && same->second != to)
            return false;
        if (same == pairs.end())
            pairs.emplace_back(from, to);
    }
    return p == pEnd && q == qEnd;
}

}  // namespace

void BaseSectionReader::ReadCharacters()
{
    base.LogOperation("characters section", nullptr, kLogReading);
    String encodingName;
    String rows[kCharacterRows.size()];
    // The file's characters the rows so far map onto ours, so that no character stands for two.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    std::string given;
    while (!Stopped() && reader.ReadLine()) {
        if (AtSectionMarker())
            break;
        if (!reader.NextFieldRaw())
            continue;
        const int32_t keyLength = reader.TokenLength();
        const char key = keyLength > 0 ? reader.Token()[0] : '\0';
        String value;
        const bool hasValue = reader.NextFieldToString(value);
        if (keyLength == 0 && !hasValue)
            continue;  // an empty line
        // A key of one letter from the table with its one value, each key once; the encoding one that
        // can be applied as written, a character row one that says which of the file's characters
        // stands for each of ours (the writer writes each row with its characters). These are the
        // data's encoding: a line that cannot be applied refuses the file.
        const auto row = std::find_if(kCharacterRows.begin(), kCharacterRows.end(),
                                      [key](const auto& entry) { return entry.key == key; });
        const bool isRow = row != kCharacterRows.end() && keyLength == 1;
        const bool known = keyLength == 1 && (key == 'E' || kSaverKeys.find(key) != std::string_view::npos ||
                                              key == kSaveTimeKey || isRow);
        const bool twice = known && given.find(key) != std::string::npos;
        if (known && !twice)
            given += key;
        if (twice)
            reader.NoteFieldNotAsWritten(NotAsWritten::givenTwice);
        else if (!known || (key == 'E' && !EncodingLineApplies(value.View(), reader.Encoding())) ||
                 (isRow && !CharacterRowApplies(value.View(), row->reference, reader.Encoding(), pairs)) ||
                 reader.NextField())
            reader.NoteFieldNotAsWritten();
        if (key == 'E') {
            encodingName.Assign(value);
            continue;
        }
        if (isRow)
            rows[size_t(row - kCharacterRows.begin())].Assign(value);
        if (Importing())
            continue;
        if (size_t item = kSaverKeys.find(key); item != std::string_view::npos) {
            record.Info().SetText(BaseFileInfo::Item(item), value.IsEmpty() ? nullptr : value.CStr());
        } else if (key == kSaveTimeKey) {
            DateTime time;
            time.ParseBytes(value.CStr(), value.Length());
            record.Info().saveTime = time.ToSeconds();
        }
    }
    // A row that differs from ours was written under another code page: its characters are read as
    // ours from here on.
    for (size_t i = 0; i < kCharacterRows.size(); ++i) {
        if (!rows[i].IsEmpty() && std::strcmp(rows[i].CStr(), kCharacterRows[i].reference) != 0)
            reader.SetCharMappings(rows[i].CStr(), kCharacterRows[i].reference);
    }
    if (!encodingName.IsEmpty())
        reader.SetEncodingByName(encodingName.CStr());
}

// --- Protection, web users, named objects -------------------------------------------------------------

void BaseSectionReader::ReadProtection()
{
    int32_t given = protection.PasswordHash();
    if (!protection.Read(reader)) {
        if (!IsErrorPending())
            SetOutOfMemoryError();
        return;
    }
    // Scrambled files are read with the password given or asked for; it must be the file's. A text
    // base is readable anyway, so its password is taken as it stands.
    int32_t kind = record.state.kind;
    bool scrambled = (kind >= kFileContainerN && kind <= kFilePacked) || kind == kFilePackedBullets;
    if (scrambled && given != protection.PasswordHash()) {
        if (!IsErrorPending()) {
            SetErrorCode(message::kWrongPassword);
            GetPendingError().message.AddFileName(file.CStr());
        }
        return;
    }
    if (!Importing() && !base.Protection().CopyFrom(protection) && !IsErrorPending())
        SetOutOfMemoryError();
}

void BaseSectionReader::ReadWebUsers()
{
    base.WebUsers().Read(reader, WebUserReadMode::refill, &webUserTexts, &webUserLines);
}

void BaseSectionReader::ReadSaveSetup()
{
    SaveSetup* setup = record.SaveSetups().ReadSection(reader);
    base.LogOperation("save setup", setup != nullptr ? setup->GetName() : nullptr, kLogReading);
}

SetupReadContext BaseSectionReader::SetupContext()
{
    SetupReadContext context;
    int32_t version = record.state.version;
    // Files before 19961213 wrote a field definition as three numbers and a text; files up to
    // 20000109 wrote no "PX" line, and their setups keep control characters.
    context.oldFieldForm = version != 0 && version <= 19961212;
    context.oldDropControl = version != 0 && version <= 20000109;
    return context;
}

void BaseSectionReader::ReadImportSetup()
{
    ImportSetup* setup = record.ImportSetups().ReadSection(reader, SetupContext());
    base.LogOperation("import setup", setup != nullptr ? setup->GetName() : nullptr, kLogReading);
}

void BaseSectionReader::ReadTimeScale()
{
    TimeScaleLines seen;
    TimeScale* timeScale = base.TimeScales().ReadSection(reader, &seen.lines);
    // What its own lines' notes tell is known only at the end of the read (ReadTimeScalesAgain);
    // a note of the marker line stays.
    std::vector<NotAsWrittenNote> notes = reader.TakeNotesNotAsWritten();
    const int64_t firstLine = seen.lines.empty() ? INT64_MAX : seen.lines.front().first;
    for (const NotAsWrittenNote& note : notes) {
        if (note.line < firstLine)
            reader.NoteLineNotAsWritten(note.line, note.why, note.text);
    }
    if (timeScale != nullptr) {
        seen.timeScale = timeScale;
        timeScalesRead.push_back(std::move(seen));
    }
    base.LogOperation("time scale", timeScale != nullptr ? timeScale->GetName() : nullptr, kLogReading);
}

void BaseSectionReader::ReadTimeScalesAgain()
{
    for (TimeScaleLines& seen : timeScalesRead) {
        // The lines as the file's reader gave them (UTF-8), after an empty line: a first line that
        // begins as a byte-order mark stays a line's bytes.
        std::string text("\r");
        for (const auto& [number, line] : seen.lines) {
            text += line;
            text += '\r';
        }
        TextReader lines(text.data(), int64_t(text.size()));
        lines.SetCheckUtf8(false);
        seen.timeScale->Read(lines);
        for (const NotAsWrittenNote& note : lines.NotesNotAsWritten()) {
            if (note.line >= 2 && size_t(note.line - 2) < seen.lines.size())
                reader.NoteLineNotAsWritten(seen.lines[size_t(note.line - 2)].first, note.why, note.text);
        }
        TellLinesNotAsWritten(BaseFileSection::TimeScale);
    }
    timeScalesRead.clear();
}

void BaseSectionReader::ReadMacro()
{
    Macro* macro = base.Macros().ReadSection(reader);
    base.LogOperation("macro", macro != nullptr ? macro->GetName() : nullptr, kLogReading);
}

void BaseSectionReader::StartTemplateReading()
{
    TemplateReadContext context;
    context.fileKind = record.state.kind;
    context.version = record.state.version;
    context.imported = Importing();
    base.Templates().SetReading(context);
}

void BaseSectionReader::ReadTemplates()
{
    base.LogOperation("analysis template section", nullptr, kLogReading);
    StartTemplateReading();
    base.Templates().ReadDefinitions(
        reader,
        [this](Template& node) {
            String path;
            node.GetPathName(path);
            base.LogOperation("analysis template", path.CStr(), kLogReading);
        },
        [this](std::string_view header) {
            // Told as an unknown section is; the definition is kept for the next save.
            std::string shown(header.substr(0, size_t(Utf8SafeCut(header.data(), int32_t(header.size()), 80))));
            std::replace(shown.begin(), shown.end(), '\t', ' ');
            ReportSkippedSection(message::kUnknownTemplateKind, shown);
        });
    base.Templates().SetReading(TemplateReadContext{});
    base.LogOperation("analysis template section", nullptr, kLogCompleted);
}

void BaseSectionReader::ReadDefaults()
{
    base.LogOperation("analysis defaults section", nullptr, kLogReading);
    StartTemplateReading();
    base.Templates().ReadDefaultDefinitions(reader);
    base.Templates().SetReading(TemplateReadContext{});
}

void BaseSectionReader::ReadCommands()
{
    // Running the commands is the command interpreter's; until it is there the commands of an opened
    // base are kept for its next save. An import would run them once, never keep them.
    if (!Importing())
        record.openDirect = false;  // the commands take the place of the open-direct steps
    if (Importing()) {
        base.LogOperation("commands section", nullptr, kLogSkipped);
        SkipSection();
        return;
    }
    KeepSection(BaseFileSection::Commands);
}

// --- "##BaseOptions" ----------------------------------------------------------------------------------

void BaseSectionReader::ReadBaseOptions()
{
    bool lineHistory = false;
    // Each key once; a key not in the table, one given twice, a line without its key, a value the
    // writer never writes (an empty width, caption or field) and a field beyond a key's own are not
    // taken as written.
    std::vector<std::string> seen;
    // A caption is never cut to what the base keeps of it, and an empty one is no caption (the
    // writer leaves its line out).
    auto takeCaption = [this](const String& text, bool mayBeEmpty) {
        if ((mayBeEmpty || !text.IsEmpty()) && text.Length() <= kMaxCaptionBytes)
            return true;
        ReportDamage(message::kBaseFileDamaged);
        return false;
    };
    while (!Stopped() && reader.ReadLine()) {
        if (AtSectionMarker())
            break;
        if (!reader.NextFieldRaw())
            continue;  // an empty line
        std::string_view key = TokenView(reader);
        const bool known = key == "CN" || key == "CD" || key == "CT" || key == "LT" || key == "LV" || key == "LN" ||
                           key == "LH" || key == "R" || (key.size() >= 2 && key[0] == 'D');
        if (!known || std::find(seen.begin(), seen.end(), key) != seen.end()) {
            ReportDamage(message::kBaseFileDamaged);
            return;
        }
        seen.emplace_back(key);
        if (key == "CN") {
            // The writer writes one digit, 1 to 9: no other width (an empty one, 0, "03") is that.
            const int32_t digits = NextSmallNumber();
            if (digits < 1 || digits > 9) {
                ReportDamage(message::kBaseFileDamaged);
                return;
            }
            const int32_t needed = base.CardNumberDigitsNeeded();
            base.SetCardNumberDigits(digits < needed ? needed : digits);
            stated.cardDigits = digits;
            stated.cardDigitsLine = reader.LineCount();
        } else if (key == "CD") {
            // One letter a column; "T" and "M" (codes 8 and 9) are the "0" a base keeps of them, which the
            // next save writes.
            int32_t i = 0;
            for (; i < kValueFieldCount && reader.NextFieldRaw(); ++i) {
                const int32_t format = ReadCodeLetter(TokenView(reader), kDecimalsLetters);
                if (format < 0) {
                    ReportDamage(message::kBaseFileDamaged);
                    return;
                }
                base.SetValueFormat(i, format > 7 ? 0 : format);
            }
            stated.formats = i;
            stated.formatsLine = reader.LineCount();
        } else if (key == "CT" || key == "LT") {
            String text;
            reader.NextFieldRawToString(text);
            if (!takeCaption(text, false))
                return;
            if (key == "CT")
                base.SetCardTextCaption(text.CStr());
            else
                base.SetLineTextCaption(text.CStr());
        } else if (key == "LV") {
            String text;
            int32_t named = 0;
            for (int32_t i = 0; i < kValueFieldCount && reader.NextFieldRawToString(text); ++i) {
                if (!takeCaption(text, true))
                    return;
                base.SetValueFieldName(i, text.CStr());
                named = text.IsEmpty() ? named : i + 1;
            }
            // A line of no title at all the writer leaves out.
            if (named == 0) {
                ReportDamage(message::kBaseFileDamaged);
                return;
            }
            stated.names = named;
            stated.namesLine = reader.LineCount();
        } else if (key == "LN") {
            const int32_t columns = NextSmallNumber();
            if (columns < 1 || columns > kValueFieldCount) {
                ReportDamage(message::kBaseFileDamaged);
                return;
            }
            record.state.amountColumns = columns;
            if (base.ValueCount() < columns)
                base.SetValueCount(columns);
            stated.columns = columns;
            stated.columnsLine = reader.LineCount();
        } else if (key == "LH") {
            lineHistory = true;
        } else if (key == "R") {
            // Read whole (a field longer than an expression is none) and again, and told, once the
            // time scales are read.
            if (!reader.NextFieldRawToString(referenceText) || referenceText.IsEmpty() ||
                referenceText.Length() > kDateExpressionTextLimit) {
                ReportDamage(message::kBaseFileDamaged);
                return;
            }
            referenceLine = reader.LineCount();
            (void)SetReferenceDate();
        } else if (key.size() >= 2 && key[0] == 'D') {
            if (ReadCodeLetter(key.substr(1), kCaseModeLetters) < 0) {
                ReportDamage(message::kBaseFileDamaged);
                return;
            }
            for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
                base.GetDimension(d).SetCodeModeLetter(key[1]);
        }
        if (reader.NextFieldRaw()) {
            ReportDamage(message::kBaseFileDamaged);
            return;
        }
    }
    if (!Importing())
        base.SetOption4202(lineHistory);
    base.LogOperation("base options", nullptr, kLogReading);
}

// The options that the cards read later may change (a card number of more digits, more amount
// columns) and that the writer would then write otherwise, and what the cards section wrote that
// the base's options decide (the columns of its lines, the width of its card numbers, the reference
// mode of a dimension in use); a base imported into keeps its own.
bool BaseSectionReader::StatedOptionsKept()
{
    if (Importing())
        return true;
    const int32_t columns = base.ValueCount();
    const int32_t digits = base.CardNumberDigits();
    // A card number padded to the base's width, or plain within it, is the number the writer pads.
    auto numberRefused = [digits](const StatedOptions::CardNumberSeen& seen) {
        return seen.line > 0 && !CardNumberFitsWidth(seen.form, digits);
    };
    int64_t line = stated.cardDigitsLine > 0 && digits != stated.cardDigits                ? stated.cardDigitsLine
                   : stated.formatsLine > 0 && stated.formats != columns                   ? stated.formatsLine
                   : stated.namesLine > 0 && stated.names > columns                        ? stated.namesLine
                   : stated.columnsLine > 0 && stated.columns != columns                   ? stated.columnsLine
                   : stated.cardsColumnsLine > 0 && stated.cardsColumns != columns         ? stated.cardsColumnsLine
                   : numberRefused(stated.fewestPadded)                                    ? stated.fewestPadded.line
                   : numberRefused(stated.mostPadded)                                      ? stated.mostPadded.line
                   : numberRefused(stated.mostPlain)                                       ? stated.mostPlain.line
                   : stated.cardsOptionLine > 0 && base.CardCount() == 0                   ? stated.cardsOptionLine
                                                                                           : 0;
    // A reference mode other than by code of a dimension that holds no component is not written.
    for (const auto& [d, modeLine] : stated.referenceModeLines) {
        if (line == 0 && modeLine > 0 && d > 0 && !base.IsDimensionInUse(d))
            line = modeLine;
    }
    if (line == 0)
        return true;
    ReportDamage(message::kBaseFileDamaged, line);
    return false;
}

// --- "##Dimension" and "##DimImport" -------------------------------------------------------------------

int32_t BaseSectionReader::ReadDimensionNumber(BaseFileSection section)
{
    bool given = reader.NextField();
    int32_t number = given ? SmallNumber(TokenView(reader)) : -1;
    if (number >= 1 && number <= int32_t(kDimensionCount))
        return number - 1;
    // The section cannot belong to any dimension: it is reported and skipped, the rest is read.
    String name;
    std::string_view marker = SectionMarker(section).substr(2);
    name.AssignBytes(marker.data(), int32_t(marker.size()));
    if (given && reader.TokenLength() > 0) {
        name.AppendChar(' ');
        name.AppendBytes(reader.Token(), reader.TokenLength());
    }
    ReportSkippedSection(message::kDimensionOutOfRange, {name.CStr(), size_t(name.Length())});
    SkipSection();
    return -1;
}

namespace {

// Whether the host code, as the dimension keeps it, is another component's already.
bool HostCodeTaken(const Dimension& dimension, const String& code, const std::string& text, const String& host)
{
    String keptCode;
    keptCode.Assign(code);
    std::string keptText(text);
    String keptHost;
    keptHost.Assign(host);
    dimension.NormalizeTexts(keptCode, keptText, keptHost);
    return !keptHost.IsEmpty() && dimension.FindByHost(keptHost.CStr()) != nullptr;
}

}  // namespace

void BaseSectionReader::ReadDimension()
{
    int32_t d = ReadDimensionNumber(BaseFileSection::Dimension);
    if (d < 0)
        return;
    ReadDimensionLines(d);
}

void BaseSectionReader::ReadDimensionLines(int32_t d)
{
    String name;
    base.DimensionSingularName(d, name);
    base.LogOperation("dimension section", name.CStr(), kLogReading);
    int64_t start = CurrentTimeMs();
    int64_t count = 0;
    Dimension& dimension = base.GetDimension(d);
    bool options = true;
    // The line of a "--", which the save writes only before a first code that starts with "-".
    int64_t dashLine = 0;
    // The lines of the index sizes and the sizes they gave: the save writes the sizes the indexes
    // have, once the components are in them, and none for an index no component made.
    struct IndexSizeLine {
        int64_t line = 0;
        int32_t size = 0;
    };
    IndexSizeLine codeIndexLine;
    IndexSizeLine hostIndexLine;
    String code;
    // A component's text has no length limit (a String would keep 32600 bytes of it).
    std::string text;
    String host;
    while (!Stopped() && reader.ReadLine()) {
        if (!reader.NextField())
            continue;
        const char* field = reader.Token();
        int32_t n = reader.TokenLength();
        if (IsSectionMarker(field, n)) {
            reader.RestartLine();
            break;
        }
        if (options && n >= 1 && field[0] == '-') {
            if (n == 2 && field[1] == '-') {
                if (!CardsLineEnds(reader))
                    reader.NoteFieldNotAsWritten();
                dashLine = reader.LineCount();
                options = false;
                continue;
            }
            // The index sizes ("-EC", "-EH") size a new index; given for one that holds components
            // already (a dimension imported into an open base) they would state less than it holds,
            // and the index keeps its size. A key the dimension was given before would replace the
            // first.
            const std::string_view optionKey(field, size_t(n));
            if ((optionKey == "-EC" || optionKey == "-EH") && base.DimensionHasComponents(d))
                continue;
            std::pair<int32_t, std::string> seen(d, std::string(field, size_t(n)));
            if (std::find(dimensionOptionsSeen.begin(), dimensionOptionsSeen.end(), seen) != dimensionOptionsSeen.end()) {
                reader.NoteFieldNotAsWritten(NotAsWritten::givenTwice);
                continue;
            }
            dimensionOptionsSeen.push_back(std::move(seen));
            String key;
            key.AssignBytes(field, n);
            if (!dimension.ReadOption(reader, key.CStr()))
                ReportIndexTooLarge();
            if (optionKey == "-EC")
                codeIndexLine = {reader.LineCount(), dimension.CodeIndexSize()};
            else if (optionKey == "-EH")
                hostIndexLine = {reader.LineCount(), dimension.HostIndexSize()};
            continue;
        }
        // Among the options, a line that is one after blanks (" -C") would be a component of that
        // code: the option it sets is lost and the codes are read otherwise. (The writer writes a
        // code that starts with "-" after a "--" line, without a blank.)
        if (options && n >= 2 && field[0] == ' ') {
            const std::string_view key(field, size_t(n));
            const size_t start = key.find_first_not_of(' ');
            if (start != std::string_view::npos && key[start] == '-') {
                reader.NoteFieldNotAsWritten();
                continue;
            }
        }
        options = false;
        if (dashLine > 0 && !Importing() && n > 0) {
            if (field[0] != '-') {
                ReportDamage(message::kBaseFileDamaged, dashLine);
                break;
            }
            dashLine = 0;
        }
        code.AssignBytes(field, n);
        const bool more = reader.NextField();
        text.assign(reader.Token(), size_t(reader.TokenLength()));
        reader.NextFieldToString(host);
        if (code.IsEmpty() && !more)
            continue;  // an empty line
        // A component without its code, a code given twice (its second line would name the first),
        // a host code given twice (the component would be made without it), a code the dimension
        // would keep otherwise than in case, and a field beyond the host code are not taken as written.
        if (!Importing() && !host.IsEmpty() && HostCodeTaken(dimension, code, text, host)) {
            ReportDamage(message::kBaseFileDamaged);
            break;
        }
        const int32_t before = base.CountComponentsInUse();
        const Component* component = code.IsEmpty() || reader.NextField()
                                         ? nullptr
                                         : base.AddComponent(d, code.CStr(), text.c_str(), host.CStr());
        if (Stopped())
            break;
        // (The writer puts a blank before a code that would start a section.)
        std::string_view written(code.CStr(), size_t(code.Length()));
        while (!written.empty() && written.front() == ' ')
            written.remove_prefix(1);
        while (!written.empty() && written.back() == ' ')
            written.remove_suffix(1);
        if (component == nullptr || (base.CountComponentsInUse() == before && !Importing()) ||
            !CStrEqualNoCase(std::string_view(component->code), written)) {
            ReportDamage(message::kBaseFileDamaged);
            break;
        }
        ++count;
    }
    // (A line noted before is told first, after the section.)
    if (!Stopped() && !Importing() && reader.FirstLineNotANumber() == 0) {
        if (dashLine > 0)
            ReportDamage(message::kBaseFileDamaged, dashLine);
        else if (codeIndexLine.line > 0 && (!dimension.HasCodeIndex() || dimension.CodeIndexSize() != codeIndexLine.size))
            ReportDamage(message::kBaseFileDamaged, codeIndexLine.line);
        else if (hostIndexLine.line > 0 && (!dimension.HasHostIndex() || dimension.HostIndexSize() != hostIndexLine.size))
            ReportDamage(message::kBaseFileDamaged, hostIndexLine.line);
    }
    base.NotifyChangedDimensions();
    base.LogLoadTime("components", count, start);
    base.LogOperation("dimension section", name.CStr(), kLogReading);
}

void BaseSectionReader::ReadDimensionImport()
{
    int32_t d = ReadDimensionNumber(BaseFileSection::DimImport);
    if (d < 0)
        return;
    if (DimImportSetup* setup = DimImportSetup::Of(base, d))
        setup->Read(reader, SetupContext());
    base.LogOperation("dimension import setup", nullptr, kLogReading);
}

}  // namespace vek
