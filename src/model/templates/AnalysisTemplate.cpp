// AnalysisTemplate: the shared keys of the analysis kinds, the char-code form and the chart keys.
//
// Shared key lines, in the order written (a reader takes them in any order):
//
//   | key                  | value                        | written                              |
//   |----------------------|------------------------------|--------------------------------------|
//   | "xo" "xc" "xz"       | none                         | when set                             |
//   | "xw"                 | none                         | when flag w is 0                     |
//   | "xP" / "xS"          | top, left / bottom, right    | when either is nonzero               |
//   | "xE" "xT" "xM"       | int                          | when nonzero                         |
//   | 's' lines            | subset references            | as read                              |
//   | "xLc" "xLm" "xLw"    | blob ("*" and hex digits)    | when present                         |
//   | "xp" + letter        | page flags, "xpp" mode char  | see PageOptions                      |
//   | "xe" + letter        | export options               | see ExportOptions                    |
//   | "xN"                 | long text                    | when there are notes                 |
#include "model/templates/AnalysisTemplate.h"

#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/ExportSeparators.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "foundation/numbers/IntegerText.h"
#include "model/base/ChangeRecord.h"
#include "model/links/LinkRename.h"
#include "model/base/Base.h"
#include "model/base/XmlValueReport.h"
#include "model/templates/TemplateTree.h"
#include "model/base/ChangeRecord.h"

namespace vek {

namespace {

constexpr std::string_view kPageModeLetters = "-asp";
constexpr std::string_view kChartLetters = "-1235Xalu";
constexpr std::string_view kViewLetters = "NLBPR";
// A char-code field is read from at most this many bytes.
constexpr int32_t kCharCodeFieldBytes = 8;
// An encoding name is read from at most this many bytes.
constexpr int32_t kEncodingFieldBytes = 255;

void WriteFlagLine(TextWriter& writer, const char* key)
{
    writer.PutText(key);
    writer.EndRow();
}

void WriteIntPairLine(TextWriter& writer, const char* key, int32_t a, int32_t b)
{
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutInt(a);
    writer.PutSeparator();
    writer.PutInt(b);
    writer.EndRow();
}

void WriteBlobLine(TextWriter& writer, const char* key, const PageLayoutBlock& block)
{
    if (block == nullptr)
        return;
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutCompressedHexBytes(std::span<const uint8_t>(block.get(), size_t(MemBlockSize(block.get()))));
    writer.EndRow();
}

// The next field as a 16-bit value (ReadWholeField).
void ReadInt16Field(TextReader& reader, int16_t& field)
{
    int32_t value = 0;
    if (ReadWholeField(reader, INT16_MIN, INT16_MAX, value))
        field = int16_t(value);
}

// A block that cannot be read (a damaged field, none at all) leaves the one there and is noted.
void ReadBlobField(TextReader& reader, PageLayoutBlock& field)
{
    void* block = nullptr;
    if (reader.NextBinaryField(block) && block != nullptr)
        field.reset(static_cast<uint8_t*>(block));
    else
        reader.NoteFieldNotAsWritten();
}

// The text WriteCharCode writes for a code.
std::string CharCodeText(int32_t code)
{
    if (code == 35)
        return "##";
    if (code == 160)
        return "#B";
    if (code == 2)
        return "#F";
    if (code >= 33 && code <= 127)
        return std::string(1, char(code));
    return "#" + std::to_string(code);
}

bool CopyBlock(PageLayoutBlock& target, const PageLayoutBlock& source)
{
    target.reset(source != nullptr ? static_cast<uint8_t*>(MemDuplicate(source.get())) : nullptr);
    return source == nullptr || target != nullptr;
}

bool EqualsNoCase(const String& a, const char* b)
{
    return CStrCompareNoCase(a.CStr(), b) == 0;
}

}  // namespace

bool IsSharedTemplateKey(const TextReader& reader)
{
    const char* p = reader.LineStart();
    return reader.LineLength() > 0 && (p[0] == 'x' || p[0] == 's');
}

// --- Value forms ------------------------------------------------------------------------------------

void WriteCharCode(TextWriter& writer, const char* key, int32_t code)
{
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutText(CharCodeText(code).c_str());
    writer.EndRow();
}

int32_t ReadCharCode(TextReader& reader)
{
    if (!reader.NextFieldRaw() || reader.TokenLength() == 0 || reader.TokenLength() > kCharCodeFieldBytes) {
        reader.NoteFieldNotAsWritten();
        return 0;
    }
    const std::string_view field(reader.Token(), size_t(reader.TokenLength()));
    int32_t code = 0;
    // Each spelling of a code is read whole: the character itself (one byte of ASCII), "##", "#B",
    // "#F", or "#" and the code's decimal number as the writer writes numbers ("#44" is ",").
    bool whole = field.size() == 1;
    if (field[0] != '#') {
        code = uint8_t(field[0]);
        whole = whole && code < 0x80;
    } else if (field == "#B") {
        code = 160;
        whole = true;
    } else if (field == "#F") {
        code = 2;
        whole = true;
    } else if (field == "##") {
        code = 35;
        whole = true;
    } else {
        // "#" and a decimal number; anything that does not parse gives 0, a number beyond 65535 its
        // remainder, neither of them as written.
        int64_t value = 0;
        size_t at = 1;
        for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at)
            value = value * 10 + (field[at] - '0');
        const bool number = at > 1 && at == field.size();
        code = number ? int32_t(value % 65536) : 0;
        whole = number && value < 65536 && field.substr(1) == std::to_string(value);
    }
    if (!whole)
        reader.NoteFieldNotAsWritten();
    return code;
}

bool ReadWholeField(TextReader& reader, int32_t least, int32_t most, int32_t& value)
{
    int32_t read = 0;
    if (reader.NextFieldRaw()) {
        const std::string_view field(reader.Token(), size_t(reader.TokenLength()));
        if (ReadWholeNumber(field, read) && read >= least && read <= most && field == std::to_string(read)) {
            value = read;
            return true;
        }
    }
    reader.NoteFieldNotAsWritten();
    return false;
}

int32_t ReadLetterOf(TextReader& reader, std::string_view letters)
{
    if (reader.NextFieldRaw() && reader.TokenLength() == 1) {
        const size_t at = letters.find(reader.Token()[0]);
        if (at != std::string_view::npos)
            return int32_t(at);
    }
    reader.NoteFieldNotAsWritten();
    return -1;
}

void WriteViewLetter(TextWriter& writer, int32_t index)
{
    if (index < 0 || index >= int32_t(kViewLetters.size()))
        return;
    writer.PutChar('W');
    writer.PutChar(uint8_t(kViewLetters[size_t(index)]));
    writer.EndRow();
}

int32_t ViewLetterIndex(char letter)
{
    const size_t at = kViewLetters.find(letter);
    return at == std::string_view::npos ? -1 : int32_t(at);
}

// --- ChartOptions -----------------------------------------------------------------------------------

void ChartOptions::ReadKeyLine(std::string_view key, TextReader& reader)
{
    // The first chart ("-", index 0) and a clear flag ("-") are the defaults the writer leaves out.
    if (key == "Gx") {
        const int32_t at = ReadLetterOf(reader, kChartLetters);
        if (at >= 0)
            chartIndex = at;
    } else if (key == "Gy") {
        const int32_t at = ReadLetterOf(reader, "+-");
        if (at >= 0)
            flagY = at == 0;
    } else {
        reader.NoteFieldNotAsWritten();
    }
}

void ChartOptions::Write(TextWriter& writer) const
{
    if (chartIndex > 0 && chartIndex < int32_t(kChartLetters.size())) {
        writer.PutText("Gx");
        writer.PutSeparator();
        writer.PutChar(uint8_t(kChartLetters[size_t(chartIndex)]));
        writer.EndRow();
    }
    if (flagY) {
        writer.PutText("Gy");
        writer.PutSeparator();
        writer.PutChar('+');
        writer.EndRow();
    }
}

// --- ExportOptions ----------------------------------------------------------------------------------

void ExportOptions::ReadXmlAttributes(TextReader& reader, Base& base)
{
    const std::pair<const char*, bool*> onOffOptions[] = {
        {"wintitle", &windowTitle}, {"notes", &notes},     {"definition", &definition},
        {"coltitles", &columnTitles}, {"headers", &headers}, {"datarows", &dataRows},
    };
    auto onOffOption = [&onOffOptions](const String& name) -> const std::pair<const char*, bool*>* {
        for (const auto& option : onOffOptions) {
            if (EqualsNoCase(name, option.first))
                return &option;
        }
        return nullptr;
    };
    // A separator is one character (none for an empty value); a second one would be dropped.
    constexpr uint32_t kNotOneCharacter = UINT32_MAX;
    auto separatorCode = [](const String& value) -> uint32_t {
        if (value.IsEmpty())
            return 0;
        return Utf8CharLength(value.CStr()) == value.Length() ? Utf8DecodeChar(value.CStr()) : kNotOneCharacter;
    };
    String name;
    String value;
    while (reader.NextAttribute(name, value)) {
        if (EqualsNoCase(name, "format")) {
            // A format this program does not write ("pdf") is told; the format stays.
            if (EqualsNoCase(value, "text"))
                format = 0;
            else if (EqualsNoCase(value, "html"))
                format = 1;
            else if (EqualsNoCase(value, "xml"))
                format = 2;
            else
                ReportBadXmlValue(base, value.CStr(), "format");
        } else if (const auto* option = onOffOption(name)) {
            (void)ReadOnOffAttribute(base, option->first, value.CStr(), *option->second);
        } else if (EqualsNoCase(name, "decsep")) {
            // A digit, a sign or "e" would read as part of the numbers it separates: told, and the
            // separator stays, as on the Export page and in the base file.
            uint32_t c = separatorCode(value);
            if (c >= 33 && c <= 0xFFFF && IsNumberSeparatorCode(int32_t(c)))
                decimalSeparator = int32_t(c);
            else
                ReportBadXmlValue(base, value.CStr(), "decsep");
        } else if (EqualsNoCase(name, "thousep")) {
            uint32_t c = separatorCode(value);
            if (c != kNotOneCharacter && IsNumberSeparatorCode(int32_t(c)))
                thousandsSeparator = c < 32 || c > 0xFFFF ? 1 : int32_t(c);
            else
                ReportBadXmlValue(base, value.CStr(), "thousep");
        } else {
            ReportUnknownXmlWord(base, name.CStr());  // as a misspelt "formt" would otherwise pass
        }
    }
}

// --- PageOptions ------------------------------------------------------------------------------------

PageOptions::~PageOptions() = default;

bool PageOptions::CopyFrom(const PageOptions& other)
{
    flagT = other.flagT;
    flagU = other.flagU;
    flagM = other.flagM;
    flagN = other.flagN;
    flagC = other.flagC;
    flagD = other.flagD;
    flagA = other.flagA;
    flagH = other.flagH;
    flagI = other.flagI;
    mode = other.mode;
    bool copied = CopyBlock(layoutC, other.layoutC);
    copied = CopyBlock(layoutM, other.layoutM) && copied;
    return CopyBlock(layoutW, other.layoutW) && copied;
}

// --- AnalysisTemplate -------------------------------------------------------------------------------

AnalysisTemplate::AnalysisTemplate(TemplateKind kind, Base& base) : Template(kind, base), subsetRefs(base) {}

AnalysisTemplate::~AnalysisTemplate() = default;

void AnalysisTemplate::ApplyKindDefaults()
{
    auto* defaults = dynamic_cast<AnalysisTemplate*>(GetBase().Templates().GetDefault(Kind()));
    if (defaults != nullptr && defaults != this) {
        bottom = defaults->bottom;
        right = defaults->right;
        displayE = defaults->displayE;
        displayT = defaults->displayT;
        widthM = defaults->widthM;
        exportOptions = defaults->exportOptions;
        (void)pageOptions.CopyFrom(defaults->pageOptions);  // a block that cannot be copied stays empty
    }
    flagC = true;
    flagZ = false;
}

int32_t AnalysisTemplate::GetWidthM(int32_t fallback) const
{
    return widthM >= 32 && widthM <= 800 ? widthM : fallback;
}

void AnalysisTemplate::OnBaseChange(const ChangeRecord& record)
{
    Template::OnBaseChange(record);
    if (const LinkRename* rename = record.GetLinkRename(); rename != nullptr)
        rename->ApplyToText(notes.Field());
    // Own subsets are stored with the template: their selections follow renamed codes like the
    // base's subsets do.
    (void)subsetRefs.FollowRenamedCodes(record);
}

void AnalysisTemplate::Reset()
{
    Template::Reset();
    autoOpen = false;
    flagC = false;
    flagZ = false;
    flagW = true;
    // The references are read again with the definition.
    subsetRefs.Clear();
}

bool AnalysisTemplate::ReadKeyLine(TextReader& reader, const TemplateReadContext& context)
{
    if (!reader.NextFieldRaw())
        return false;
    std::string_view key(reader.Token(), size_t(reader.TokenLength()));
    if (key.empty())
        return false;
    if (key[0] == 's')
        return subsetRefs.ReadKeyLine(reader);
    if (key[0] != 'x' || key.size() < 2)
        return false;
    // The older forms wrote "xE" with a sign after it; no other key of two letters has more.
    if (key[1] == 'E' && context.IsBulletFile()) {
        const char third = key.size() > 2 ? key[2] : '\0';
        if (third == '+')
            displayE = 0;
        else if (third == '-')
            displayE = 37;
        return true;
    }
    if (key.size() == 3) {
        if (key[1] == 'L')
            return ReadLayoutKey(key[2], reader);
        if (key[1] == 'p')
            return ReadPageKey(key[2], reader);
        if (key[1] == 'e')
            return ReadExportKey(key[2], reader);
        return false;
    }
    if (key.size() != 2)
        return false;
    // 0 states the default, which the writer leaves out.
    auto readDisplay = [&reader](int16_t& field) { ReadInt16Field(reader, field); };
    switch (key[1]) {
    case 'o':
        autoOpen = true;
        break;
    case 'c':
        flagC = true;
        break;
    case 'z':
        flagZ = true;
        break;
    case 'w':
        flagW = false;
        break;
    case 'P':
        ReadInt16Field(reader, top);
        ReadInt16Field(reader, left);
        break;
    case 'S':
        ReadInt16Field(reader, bottom);
        ReadInt16Field(reader, right);
        break;
    case 'E':
        readDisplay(displayE);
        break;
    case 'T':
        readDisplay(displayT);
        break;
    case 'M':
        readDisplay(widthM);
        break;
    case 'N':
        // Empty notes are none, the default (no "xN" line is written for them).
        if (!reader.NextLongTextField(notes.Field()) || notes.Length() == 0)
            notes.Set(nullptr);
        break;
    default:
        return false;
    }
    return true;
}

bool AnalysisTemplate::KeyRepeats(std::string_view key) const
{
    // The rows and columns of the function kinds are each a run of "V" or "F" lines; the kinds tell
    // a key given twice in one row.
    const bool functionKind = Kind() == TemplateKind::TimeFunctions || Kind() == TemplateKind::ComponentFunctions;
    return key.starts_with('s') || (functionKind && (key.starts_with('V') || key.starts_with('F'))) ||
           Template::KeyRepeats(key);
}

Template::RecordLine AnalysisTemplate::RecordLineOf(std::string_view key) const
{
    const bool functionKind = Kind() == TemplateKind::TimeFunctions || Kind() == TemplateKind::ComponentFunctions;
    if (!functionKind || !(key.starts_with('V') || key.starts_with('F')))
        return Template::RecordLineOf(key);
    return key == "VN" || key == "FN" ? RecordLine::Starts : RecordLine::Continues;
}

bool AnalysisTemplate::NarrowsAdmission(std::string_view key) const
{
    return key.starts_with('s') || Template::NarrowsAdmission(key);
}

bool AnalysisTemplate::ReadLayoutKey(char letter, TextReader& reader)
{
    PageOptions& page = pageOptions;
    if (letter == 'c')
        ReadBlobField(reader, page.layoutC);
    else if (letter == 'm')
        ReadBlobField(reader, page.layoutM);
    else if (letter == 'w')
        ReadBlobField(reader, page.layoutW);
    else
        return false;
    return true;
}

bool AnalysisTemplate::ReadPageKey(char letter, TextReader& reader)
{
    PageOptions& page = pageOptions;
    switch (letter) {
    case 't':
    case 'w':
        page.flagT = false;
        break;
    case 'u':
        page.flagU = false;
        break;
    case 'c':
        page.flagC = false;
        break;
    case 'd':
        page.flagD = false;
        break;
    case 'a':
        page.flagA = false;
        break;
    case 'm':
        page.flagM = true;
        break;
    case 'n':
        page.flagN = true;
        break;
    case 'h':
        page.flagH = true;
        break;
    case 'i':
        page.flagI = true;
        break;
    case 'p': {
        // The default mode ("p") is what the writer leaves out.
        const int32_t at = ReadLetterOf(reader, kPageModeLetters);
        if (at >= 0)
            page.mode = at;
        break;
    }
    default:
        return false;
    }
    return true;
}

bool AnalysisTemplate::ReadExportKey(char letter, TextReader& reader)
{
    ExportOptions& options = exportOptions;
    // A char code at its default is what the writer leaves out.
    auto readCode = [&reader](int32_t& field) { field = ReadCharCode(reader); };
    switch (letter) {
    case 'E': {
        // An encoding is found by any of its names (the short name the writer writes, its display and
        // IANA names, written with or without blanks, "-" and capitals); a text that only begins as
        // one does ("UTF-8x") would leave characters unread, and a name of no encoding leaves the
        // encoding.
        String name;
        const bool field = reader.NextFieldRawToString(name);
        const int32_t id = field ? EncodingFromName(name.View()) : -1;
        if (id >= 0)
            options.encoding = id;
        if (id < 0 || EncodingFromExactName(name.View()) != id)
            reader.NoteFieldNotAsWritten();
        break;
    }
    case 'w':
        options.format = 1;
        break;
    case 'x':
        options.format = 2;
        break;
    case 'W':
    case 'H': {
        int32_t& field = letter == 'W' ? options.width : options.height;
        (void)ReadWholeField(reader, INT32_MIN, INT32_MAX, field);
        break;
    }
    case 'd':
    case 'm': {
        // A digit, a sign or "e" would read as part of the numbers it separates: the line is
        // damage, and the separator stays.
        const int32_t code = ReadCharCode(reader);
        if (!IsNumberSeparatorCode(code))
            reader.NoteFieldNotAsWritten();
        else if (letter == 'm')
            options.thousandsSeparator = code;
        else
            options.decimalSeparator = code;
        break;
    }
    case 'f':
        readCode(options.fieldSeparator);
        break;
    case 'q':
        readCode(options.quote);
        break;
    case 'n':
        readCode(options.lineEnd);
        break;
    case 'k':
        options.flagK = true;
        break;
    case 't':
        options.windowTitle = true;
        break;
    case 's':
        options.notes = true;
        break;
    case 'e':
        options.definition = true;
        break;
    case 'r':
        options.columnTitles = true;
        break;
    case 'u':
        options.flagU = true;
        break;
    case '&':
        options.flagAmpersand = true;
        break;
    case 'l':
        options.flagL = true;
        break;
    case 'h':
        options.headers = false;
        break;
    case 'a':
        options.dataRows = false;
        break;
    default:
        return false;
    }
    return true;
}

void AnalysisTemplate::FinishRead(const TemplateReadContext& context)
{
    Template::FinishRead(context);
    if (context.IsBulletFile())
        exportOptions.windowTitle = !exportOptions.windowTitle;
}

void AnalysisTemplate::WriteDefinition(TextWriter& writer) const
{
    WriteHeaderLine(writer);
    WriteSharedKeys(writer);
}

void AnalysisTemplate::WriteSharedKeys(TextWriter& writer) const
{
    // 1. Flags.
    if (autoOpen)
        WriteFlagLine(writer, "xo");
    if (flagC)
        WriteFlagLine(writer, "xc");
    if (flagZ)
        WriteFlagLine(writer, "xz");
    if (!flagW)
        WriteFlagLine(writer, "xw");
    // 2. The window rectangle.
    if (top != 0 || left != 0)
        WriteIntPairLine(writer, "xP", top, left);
    if (bottom != 0 || right != 0)
        WriteIntPairLine(writer, "xS", bottom, right);
    // 3. Display settings.
    if (displayE != 0)
        writer.WriteKeyIntLine("xE", displayE);
    if (displayT != 0)
        writer.WriteKeyIntLine("xT", displayT);
    if (widthM != 0)
        writer.WriteKeyIntLine("xM", widthM);
    // 4. Subset references.
    subsetRefs.Write(writer);
    // 5. Layout blocks.
    const PageOptions& page = pageOptions;
    WriteBlobLine(writer, "xLc", page.layoutC);
    WriteBlobLine(writer, "xLm", page.layoutM);
    WriteBlobLine(writer, "xLw", page.layoutW);
    // 6. Page flags.
    if (!page.flagT)
        WriteFlagLine(writer, "xpt");
    if (!page.flagU)
        WriteFlagLine(writer, "xpu");
    if (page.flagM)
        WriteFlagLine(writer, "xpm");
    if (page.flagN)
        WriteFlagLine(writer, "xpn");
    if (!page.flagC)
        WriteFlagLine(writer, "xpc");
    if (!page.flagD)
        WriteFlagLine(writer, "xpd");
    if (!page.flagA)
        WriteFlagLine(writer, "xpa");
    if (page.flagH)
        WriteFlagLine(writer, "xph");
    if (page.flagI)
        WriteFlagLine(writer, "xpi");
    if (page.mode != 3 && page.mode >= 0 && page.mode < int32_t(kPageModeLetters.size())) {
        writer.PutText("xpp");
        writer.PutSeparator();
        writer.PutChar(uint8_t(kPageModeLetters[size_t(page.mode)]));
        writer.EndRow();
    }
    // 7.-12. Export options.
    const ExportOptions& options = exportOptions;
    const char* encodingName = EncodingShortName(options.encoding);
    writer.WriteKeyTextLine("xeE", encodingName != nullptr ? encodingName : EncodingShortName(kEncodingUtf8));
    if (options.format == 1)
        WriteFlagLine(writer, "xew");
    else if (options.format == 2)
        WriteFlagLine(writer, "xex");
    if (options.width != 0)
        writer.WriteKeyIntLine("xeW", options.width);
    if (options.height != 0)
        writer.WriteKeyIntLine("xeH", options.height);
    if (options.windowTitle)
        WriteFlagLine(writer, "xet");
    if (options.notes)
        WriteFlagLine(writer, "xes");
    if (options.definition)
        WriteFlagLine(writer, "xee");
    if (options.columnTitles)
        WriteFlagLine(writer, "xer");
    if (!options.headers)
        WriteFlagLine(writer, "xeh");
    if (!options.dataRows)
        WriteFlagLine(writer, "xea");
    if (options.decimalSeparator != 0)
        WriteCharCode(writer, "xed", options.decimalSeparator);
    // Always written: its default is 1 (none), so leaving out 0 (the system's separator) would read
    // back as none.
    WriteCharCode(writer, "xem", options.thousandsSeparator);
    if (options.fieldSeparator != 9)
        WriteCharCode(writer, "xef", options.fieldSeparator);
    if (options.quote != 1)
        WriteCharCode(writer, "xeq", options.quote);
    if (options.lineEnd != 0)
        WriteCharCode(writer, "xen", options.lineEnd);
    if (options.flagK)
        WriteFlagLine(writer, "xek");
    if (options.flagU)
        WriteFlagLine(writer, "xeu");
    if (options.flagAmpersand)
        WriteFlagLine(writer, "xe&");
    if (options.flagL)
        WriteFlagLine(writer, "xel");
    // 13. Notes.
    if (notes.Length() > 0) {
        writer.PutText("xN");
        writer.PutSeparator();
        writer.PutLongText(notes.Get());
        writer.EndRow();
    }
}

void AnalysisTemplate::ClearSettings()
{
    Template::ClearSettings();
    exportOptions.format = 2;
}

void AnalysisTemplate::SetOption(const char* optionName, const char* value)
{
    if (optionName != nullptr && std::strcmp(optionName, "notestext") == 0) {
        notes.Set(value);
        return;
    }
    Template::SetOption(optionName, value);
}

int64_t AnalysisTemplate::StoredSize() const
{
    return Template::StoredSize() + 180;
}

void WriteXmlNotesElement(TextWriter& writer, const char* notes)
{
    if (notes == nullptr || *notes == '\0')
        return;
    writer.PutText("<notes>");
    writer.EndRow();
    writer.PutEscapedText(notes);
    writer.EndRow();
    writer.PutText("</notes>");
    writer.EndRow();
    writer.EndRow();
}

void AnalysisTemplate::TakeSelection(const SelectionTexts&) {}

}  // namespace vek
