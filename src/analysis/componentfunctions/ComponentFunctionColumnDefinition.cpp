// ComponentFunctionColumnDefinition: the columns of a component-functions template and their display line.
#include "analysis/componentfunctions/ComponentFunctionColumnDefinition.h"

#include <string>
#include <string_view>

#include "analysis/AnalysisCodeLetters.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/OptionLetters.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/base/ChangeRecord.h"
#include "model/links/LinkRename.h"

namespace vek {

namespace {

// The documented size of a column record without its texts, and what each kind adds.
constexpr int64_t kColumnRecordSize = 56;
constexpr int64_t kSelectionColumnExtraSize = 324;
constexpr int64_t kFormulaColumnExtraSize = 16;
constexpr const char* kColumnRLetters = "-B+";
constexpr int32_t kLargestColumnWidth = 998;
// Widths up to this are the window's default and are not written.
constexpr int32_t kLargestDefaultColumnWidth = 15;

// Digits only, at most the largest width; -1 for anything else.
int32_t ParseColumnWidth(std::string_view digits)
{
    if (digits.empty() || digits.size() > 4)
        return -1;
    int32_t width = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        width = width * 10 + (c - '0');
    }
    return width <= kLargestColumnWidth ? width : -1;
}

void PutColumnItem(TextWriter& writer, char letter, char value)
{
    writer.PutSeparator();
    writer.PutChar(uint8_t(letter));
    writer.PutChar(uint8_t(value));
}

void ReadLegacyColumnDisplay(TextReader& reader, ComponentFunctionColumnDisplay& display)
{
    if (reader.NextFieldRaw()) {
        std::string_view codes(reader.Token(), size_t(reader.TokenLength()));
        if (!codes.empty())
            ParseDigitFtmCodeLetter(display.decimals, codes[0]);
        if (codes.size() > 1)
            ParseColorLetter(display.colour, codes[1]);
        for (size_t i = 2; i < codes.size(); ++i) {
            switch (codes[i]) {
            case 'B': display.bold = true; break;
            case 'b': display.bold = false; break;
            case 'S': display.cFlag = true; break;
            case 'D': display.cFlag = false; break;
            case 'V': display.visible = true; break;
            case 'v': display.visible = false; break;
            default: break;
            }
        }
    }
    if (reader.NextFieldRaw()) {
        int32_t width = ParseColumnWidth({reader.Token(), size_t(reader.TokenLength())});
        if (width >= 0)
            display.width = width;
    }
}

}  // namespace

void WriteComponentFunctionDisplayLine(TextWriter& writer, const char* key, const ComponentFunctionColumnDisplay& display)
{
    writer.PutText(key);
    char decimals = DigitFtmCodeLetter(display.decimals);
    PutColumnItem(writer, 'D', decimals != 0 ? decimals : '0');
    PutColumnItem(writer, 'C', ColorLetter(display.colour));
    if (display.width > kLargestDefaultColumnWidth) {
        writer.PutSeparator();
        writer.PutChar('W');
        writer.PutInt(display.width);
    }
    PutColumnItem(writer, 'c', display.cFlag ? 'S' : 'D');
    PutColumnItem(writer, 'V', display.visible ? '+' : '-');
    PutColumnItem(writer, 'B', display.bold ? '+' : '-');
    PutColumnItem(writer, 'R', display.rMode >= 0 && display.rMode <= 2 ? kColumnRLetters[display.rMode] : '-');
    writer.EndRow();
}

namespace {

// The items as the writer orders them.
constexpr std::string_view kColumnItemOrder = "DCWcVBR";

// The items of a display line into `display`, each noted on the reader when it is none of the items
// (the setting then stays). True when every item is one the writer writes, as it writes it, or states
// its default: each once (in any order: the line is a set of settings), a width 0 or above 15 in its
// digits, no empty item before another. The letters of the items read go to `itemsRead`.
bool ReadColumnDisplayItems(TextReader& reader, ComponentFunctionColumnDisplay& display, std::string& itemsRead)
{
    bool asWritten = true;
    bool emptyItem = false;
    itemsRead.clear();
    while (reader.NextFieldRaw()) {
        std::string_view item(reader.Token(), size_t(reader.TokenLength()));
        if (item.empty()) {
            emptyItem = true;
            continue;
        }
        const bool known = kColumnItemOrder.find(item[0]) != std::string_view::npos;
        const bool again = itemsRead.find(item[0]) != std::string::npos;
        asWritten = asWritten && !emptyItem && known && !again;
        itemsRead.push_back(item[0]);
        // An item is its letter and one value letter of that item's set (a width its digits).
        const std::string_view rest = item.substr(1);
        int32_t read = -1;
        switch (item[0]) {
        case 'D':
            ParseDigitFtmCodeLetter(read, rest.size() == 1 ? rest[0] : '\0');
            if (read >= 0)
                display.decimals = read;
            break;
        case 'C':
            ParseColorLetter(read, rest.size() == 1 ? rest[0] : '\0');
            if (read >= 0)
                display.colour = read;
            break;
        case 'W':
            read = ParseColumnWidth(rest);
            if (read >= 0)
                display.width = read;
            // A width the writer writes, or 0 for the default, which it leaves out.
            asWritten = asWritten && (read == 0 || read > kLargestDefaultColumnWidth) && std::to_string(read) == rest;
            break;
        case 'c':
            read = ReadCodeLetter(rest, "DS");
            if (read >= 0)
                display.cFlag = read == 1;
            break;
        case 'V':
        case 'B':
            read = ReadCodeLetter(rest, "-+");
            if (read >= 0)
                (item[0] == 'V' ? display.visible : display.bold) = read == 1;
            break;
        case 'R':
            read = ReadCodeLetter(rest, kColumnRLetters);
            if (read >= 0)
                display.rMode = read;
            break;
        default: break;
        }
        if (read < 0)
            reader.NoteFieldNotAsWritten();
        asWritten = asWritten && read >= 0;
    }
    return asWritten;
}

}  // namespace

void ReadComponentFunctionDisplayLine(TextReader& reader, ComponentFunctionColumnDisplay& display, DisplayLineForm form)
{
    if (form == DisplayLineForm::Legacy) {
        ReadLegacyColumnDisplay(reader, display);
        return;
    }
    std::string itemsRead;
    if (form == DisplayLineForm::Items) {
        (void)ReadColumnDisplayItems(reader, display, itemsRead);
        return;
    }
    // Read into the defaults, taken only when each item is as the writer writes it. An item left
    // out takes its default, which the writer then writes: the colour's is the first of the series
    // colours (a new column's own may be a later one, which the line alone could not tell).
    ComponentFunctionColumnDisplay read;
    read.colour = DefaultSeriesColor(0);
    if (!ReadColumnDisplayItems(reader, read, itemsRead)) {
        reader.NoteFieldNotAsWritten();
        return;
    }
    display = read;
}

// --- Columns -----------------------------------------------------------------------------------------

ComponentFunctionColumnDefinition::ComponentFunctionColumnDefinition(ComponentFunctionColumnKind columnKind)
    : kind(columnKind)
{
}

ComponentFunctionColumnDefinition::~ComponentFunctionColumnDefinition() = default;

const char* ComponentFunctionColumnDefinition::Title() const
{
    return label.Length() > 0 ? label.CStr() : name.CStr();
}

void ComponentFunctionColumnDefinition::OnBaseChange(const ChangeRecord& record)
{
    if (const LinkRename* rename = record.GetLinkRename(); rename != nullptr)
        rename->ApplyToText(label.Field());
}

void ComponentFunctionColumnDefinition::WriteNameLine(TextWriter& writer, const char* key) const
{
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutFieldHeapText(name.Get());
    writer.PutSeparator();
    writer.PutLongText(label.Get());
    writer.EndRow();
}

int64_t ComponentFunctionColumnDefinition::CommonStoredSize() const
{
    return kColumnRecordSize + name.Length() + label.Length();
}

const SelectionColumnRules kComponentFunctionSelectionRules{kColumnAccumulationLetters,
                                                            int32_t(ColumnAccumulation::Tree), FoldModes13And14};

ComponentFunctionSelectionDefinition::ComponentFunctionSelectionDefinition(Base& base)
    : ComponentFunctionColumnDefinition(ComponentFunctionColumnKind::Selection),
      SelectionColumnDefinition(base, kComponentFunctionSelectionRules)
{
}

ComponentFunctionSelectionDefinition::~ComponentFunctionSelectionDefinition() = default;

void ComponentFunctionSelectionDefinition::Write(TextWriter& writer) const
{
    WriteNameLine(writer, "VN");
    Selection().Write(writer, 'V');
    WriteValueLines(writer, ValueModeLine::OnlyWhenSet);
    WriteComponentFunctionDisplayLine(writer, "VZ", Display());
    KeptLines().Write(writer);
}

int64_t ComponentFunctionSelectionDefinition::StoredSize() const
{
    return CommonStoredSize() + Selection().StoredSize() + kSelectionColumnExtraSize;
}

ComponentFunctionFormulaDefinition::ComponentFunctionFormulaDefinition()
    : ComponentFunctionColumnDefinition(ComponentFunctionColumnKind::Formula)
{
}

ComponentFunctionFormulaDefinition::~ComponentFunctionFormulaDefinition() = default;

void ComponentFunctionFormulaDefinition::Write(TextWriter& writer) const
{
    WriteNameLine(writer, "FN");
    writer.PutText("FF");
    writer.PutSeparator();
    writer.PutLongText(formula.Get());
    writer.EndRow();
    writer.WriteKeyCharLine("FS", uint8_t(kTreeFunctionLetters[int32_t(function) & 7]));
    WriteComponentFunctionDisplayLine(writer, "FZ", Display());
    KeptLines().Write(writer);
}

int64_t ComponentFunctionFormulaDefinition::StoredSize() const
{
    return CommonStoredSize() + formula.Length() + kFormulaColumnExtraSize;
}

}  // namespace vek
