// ComponentsTemplate: the keyed lines and the XML-like form of the components analysis template.
#include "analysis/components/ComponentsTemplate.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "analysis/AnalysisCodeLetters.h"
#include "analysis/LevelTreeDrill.h"
#include "analysis/LevelValueKinds.h"
#include "analysis/TableTemplatePart.h"
#include "analysis/TemplateKeyFields.h"
#include "analysis/lines/LinesTemplate.h"
#include "files/xmlinterface/XmlErrorReports.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/OptionLetters.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/dates/DateExpression.h"
#include "text/TableOptions.h"

namespace vek {

namespace {

// The option's value is the index of its letter in this string: ReadOwnKey maps the letter after
// "%" to that index, and WriteDefinition writes the letter at percentageOption back, falling back
// to 'I'.
constexpr const char* kPercentageLetters = "-ID";
constexpr const char* kViewLetters = "NLBPR";
// The number of widths a bullet file's "xW" line carries, read in order into olderWidths;
// FinishRead gives the first to the item column and the rest to the shown columns.
constexpr int32_t kOlderComponentsWidthCount = 11;
// Bases of this version or older store the decimals and the sublevels flag for every column at once.
constexpr int32_t kLastSharedColumnSettingsVersion = 20001218;
// Widths of 15 and less are the window's default: they are not written.
constexpr int32_t kSmallestWrittenWidth = 16;

// Returns the letter's position in kComponentsValueLetters, which is the value's code, or -1. A
// zero letter is refused first because strchr also finds the string's terminator, whose position
// would be one past the last code.
int32_t ComponentsValueOfLetter(char letter)
{
    const char* found = letter != 0 ? std::strchr(kComponentsValueLetters, letter) : nullptr;
    return found ? int32_t(found - kComponentsValueLetters) : -1;
}

// True when the code equals any of the listed values; a linear scan, used by Reset to pick the
// columns shown by default.
bool NeedsValueFor(int32_t code, std::initializer_list<ComponentsValue> values)
{
    for (ComponentsValue value : values) {
        if (code == int32_t(value))
            return true;
    }
    return false;
}

}  // namespace

// Negative for a name it does not know; ReadColumnsElement and ReadSortElement check for that
// before indexing the columns.
int32_t ComponentsValueFromXmlName(std::string_view name) { return LevelValueKindFromName(name); }

// Reset is called with its class named, so this class's version runs in the constructor. zcFlag is
// then cleared, unlike after Reset, so a new template writes a "ZC" line and a reset one does not.
ComponentsTemplate::ComponentsTemplate(Base& base)
    : LevelTreeTemplate(TemplateKind::Components, base), selection(base)
{
    ComponentsTemplate::Reset();
    zcFlag = false;
}

ComponentsTemplate::~ComponentsTemplate() = default;

// The base class handles the change first; the selection then follows any renamed codes, and
// whether it changed is not used.
void ComponentsTemplate::OnBaseChange(const ChangeRecord& record)
{
    LevelTreeTemplate::OnBaseChange(record);
    (void)selection.FollowRenamedCodes(record);
}

// The decimals come from the base's format of value field 0, the field valueField is reset to.
// Five columns are shown by default, with Period bold and Percentage alone at one decimal.
void ComponentsTemplate::Reset()
{
    LevelTreeTemplate::Reset();
    selection.Clear();
    chart = ChartOptions();
    olderWidths.clear();
    int32_t baseDecimals = GetBase().ValueFormat(0);
    valueField = 0;
    decimals = baseDecimals;
    sortValueField = -1;
    sortItemDisplay = 0;
    sortValueOrder = 0;
    rOption = 1;
    viewValueField = int32_t(ComponentsValue::Period);
    percentageOption = 1;
    wOption = 0;
    zcFlag = true;
    sublevels = false;
    zmOption = 0;
    width = 0;
    exportOption = kTextExportAll;
    for (int32_t code = 0; code < kComponentsValueCount; ++code) {
        ComponentsColumn& column = columns[size_t(code)];
        column = ComponentsColumn();
        column.shown = NeedsValueFor(code, {ComponentsValue::Before, ComponentsValue::Negative,
                                            ComponentsValue::Positive, ComponentsValue::Period,
                                            ComponentsValue::AtEnd});
        column.bold = code == int32_t(ComponentsValue::Period);
        column.decimals = code == int32_t(ComponentsValue::Percentage) ? 1 : baseDecimals;
    }
}

// Unlike Reset, this leaves every column at its default and then shows Period alone; the other
// members are left to the base class.
void ComponentsTemplate::ClearSettings()
{
    LevelTreeTemplate::ClearSettings();
    for (ComponentsColumn& column : columns)
        column = ComponentsColumn();
    Column(ComponentsValue::Period).shown = true;
}

// A value is used when its column is shown, when it is the view's value or when it is the sort
// value; this decides which phases a computation runs.
bool ComponentsTemplate::UsesValue(ComponentsValue value) const
{
    return columns[size_t(value)].shown || viewValueField == int32_t(value) || sortValueField == int32_t(value);
}

// Before, AtEnd (before plus period) and Total all need the sums of the lines before the period,
// so any of them starts the run at the first card.
bool ComponentsTemplate::NeedsBeforePhase() const
{
    return UsesValue(ComponentsValue::Before) || UsesValue(ComponentsValue::AtEnd) || UsesValue(ComponentsValue::Total);
}

// After and Total need the lines after the period; other values let the run stop at the period's
// end.
bool ComponentsTemplate::NeedsAfterPhase() const
{
    return UsesValue(ComponentsValue::After) || UsesValue(ComponentsValue::Total);
}

// Card counting costs a per-row and per-ancestor check for every period line, so it runs only when
// the CardCount value is used.
bool ComponentsTemplate::NeedsCardCount() const { return UsesValue(ComponentsValue::CardCount); }

// The column letter is the second character of the "Q" key. An unknown letter leaves all columns
// as they were and only notes the line as not written as the writer would.
void ComponentsTemplate::ReadColumnLine(char letter, TextReader& reader, const TemplateReadContext& context)
{
    int32_t code = ComponentsValueOfLetter(letter);
    if (code < 0) {
        reader.NoteFieldNotAsWritten();  // a column of no value: nothing it could set
        return;
    }
    ComponentsColumn& column = columns[size_t(code)];
    // The flags, read from the last to the first: "V"/"v" shown, "B"/"b" bold, "Q", "R" or "r" the
    // mode, "S"/"s" sublevels. A flag left out keeps the column's setting.
    const std::string_view flags = reader.NextFieldRaw() ? std::string_view(reader.Token(), size_t(reader.TokenLength()))
                                                         : std::string_view();
    // Each of the four once, in any order; the older forms take any letters as they come.
    static constexpr std::string_view kFlagPairs[] = {"vV", "bB", "rQR", "sS"};
    // Each pair's index in a flag string gives its setting: for "rQR", 'r' is mode 0, 'Q' mode 1,
    // 'R' mode 2, the same letters WriteDefinition puts out.
    bool asWritten = true;
    bool given[std::size(kFlagPairs)] = {};
    // Walking backwards means the last of two flags of one pair wins: in "vV" the 'V' is read
    // first and sets shown, and the 'v' is then skipped as a repeat and noted.
    for (size_t i = flags.size(); i-- > 0;) {
        const char flag = flags[i];
        size_t pair = 0;
        while (pair < std::size(kFlagPairs) && kFlagPairs[pair].find(flag) == std::string_view::npos)
            ++pair;
        if (pair == std::size(kFlagPairs) || given[pair]) {
            asWritten = false;
            continue;
        }
        given[pair] = true;
        const int32_t at = int32_t(kFlagPairs[pair].find(flag));
        switch (pair) {
        case 0: column.shown = at == 1; break;
        case 1: column.bold = at == 1; break;
        case 2: column.mode = at == 1 ? 1 : at == 2 ? 2 : 0; break;
        default: column.sublevels = at == 1; break;
        }
    }
    // A bullet file's column line ends after the flags: no width or decimals are read, and bad
    // flags go unnoted.
    if (context.IsBulletFile())
        return;
    if (!asWritten)
        reader.NoteFieldNotAsWritten();
    // The width, then the decimals letter; either may be left out (or empty), keeping the setting.
    (void)ReadWrittenWidthField(reader, kSmallestWrittenWidth, column.width);
    // An empty decimals field keeps the setting; a field longer than one letter, or a letter
    // ParseDigitFtmCodeLetter does not know, is noted and also keeps it.
    if (reader.NextFieldRaw() && reader.TokenLength() > 0) {
        int32_t decimals = -1;
        if (reader.TokenLength() == 1)
            ParseDigitFtmCodeLetter(decimals, reader.Token()[0]);
        if (decimals < 0)
            reader.NoteFieldNotAsWritten();
        else
            column.decimals = decimals;
    }
}

// The sort is cleared before the field is checked, so an empty, "-" or refused line leaves no sort
// at all rather than the one read before.
void ComponentsTemplate::ReadSortField(TextReader& reader)
{
    // No sort, then: "-" leaves it so; else the value order from the first letter, the value column
    // from the second ("-" none) and the item display from the third, each left out keeping its
    // default. (A line of the defaults, or of none, is no sort, which the writer writes no line for.)
    sortValueField = -1;
    sortItemDisplay = 0;
    sortValueOrder = 0;
    if (!reader.NextFieldRaw() || reader.TokenLength() == 0)
        return;
    const std::string_view letters(reader.Token(), size_t(reader.TokenLength()));
    if (letters == "-")
        return;
    int32_t order = -1;
    int32_t field = -1;
    // The item starts at -1 only when there is a third letter to parse, so that a letter the
    // parser refuses is seen as negative below; with two letters or fewer the default 0 stands.
    int32_t item = letters.size() > 2 ? -1 : 0;
    ParseValueSortCode(order, letters[0]);
    // The field is assigned inside the test, and only when a second letter is present and is not
    // '-'; otherwise it stays -1, meaning no value column.
    const bool fieldKnown = letters.size() < 2 || letters[1] == '-' ||
                            (field = ComponentsValueOfLetter(letters[1])) >= 0;
    if (letters.size() > 2)
        ParseItemDisplayCode(item, letters[2]);
    // More than three letters, an unknown order, field or item letter each refuse the line whole,
    // keeping the cleared sort.
    if (order < 0 || !fieldKnown || item < 0 || letters.size() > 3) {
        reader.NoteFieldNotAsWritten();
        return;
    }
    sortValueOrder = order;
    sortValueField = field;
    sortItemDisplay = item;
}

// Returns false to give the line to the base class, which ReadKeyLine then reads from the start.
// Bullet files first try the old selection keys and the "xW" widths.
bool ComponentsTemplate::ReadOwnKey(std::string_view key, TextReader& reader, const TemplateReadContext& context)
{
    char first = key[0];
    if (context.IsBulletFile()) {
        if (TableTemplatePart::ReadOldSelectionKey(key, reader, selection))
            return true;
        if (key == "xW") {
            (void)reader.NextFieldRaw();
            // The widths are only kept here; FinishRead spreads them over the columns once every
            // column's shown flag has been read.
            olderWidths.assign(kOlderComponentsWidthCount, 0);
            for (int32_t& older : olderWidths)
                ReadWidthField(reader, older);
            return true;
        }
    }
    // Passes the key's own field, so the readers below start at the first value field.
    auto skipKey = [&reader] { (void)reader.NextFieldRaw(); };
    switch (first) {
    case '%': {
        skipKey();  // a key of no field: what follows it is left over
        // The option letter is part of the key itself, which is why the writer puts it right after
        // "%" without a separator.
        const int32_t option = ReadCodeLetter(key.substr(1), kPercentageLetters);
        if (option < 0)
            return false;
        percentageOption = option;
        return true;
    }
    case 'B':
        skipKey();
        return selection.ReadKeyLine(key.substr(1), reader);
    case 'D': {
        if (key.size() != 1)
            return false;
        skipKey();
        // A decimals field that cannot be read still consumes the line, and the columns are then
        // left alone.
        if (!ReadDecimalsLetterField(reader, decimals))
            return true;
        // Up to this version the one "D" line was also every column's decimals; later files carry
        // them in each column's "Q" line.
        if (context.version <= kLastSharedColumnSettingsVersion) {
            for (ComponentsColumn& column : columns)
                column.decimals = decimals;
        }
        return true;
    }
    case 'F': {
        if (key.size() != 1)
            return false;
        skipKey();
        // A field the base has, by its letter (as the writer writes it) or its digit 1-9: another
        // would read amounts past the line's values.
        int32_t field = -1;
        if (reader.NextFieldRaw() && reader.TokenLength() == 1)
            field = IndexFromDigitOrLetter(reader.Token()[0]);
        // Only a field index below the base's value count is taken; any other leaves valueField as
        // it was and notes the field.
        if (field >= 0 && field < GetBase().ValueCount())
            valueField = field;
        else
            reader.NoteFieldNotAsWritten();
        return true;
    }
    case 'G':
        skipKey();
        // The chart reader gets the whole key, as "G" lines carry their own subkeys.
        chart.ReadKeyLine(key, reader);
        return true;
    case 'K':
        if (key.size() != 1)
            return false;
        skipKey();
        ReadLevelOptionsLine(reader);
        return true;
    case 'P':
        if (key.size() != 1)
            return false;
        skipKey();
        ReadLevelDimensionsLine(reader);
        return true;
    case 'Q':
        if (key.size() != 2)
            return false;
        skipKey();
        // The two-character key check above makes key[1] the column letter.
        ReadColumnLine(key[1], reader, context);
        return true;
    case 'R':
        if (key.size() != 1)
            return false;
        skipKey();
        (void)ReadLetterFieldOf(reader, kFsdLetters, rOption);
        return true;
    case 'S':
        if (key.size() != 1)
            return false;
        skipKey();
        ReadSortField(reader);
        return true;
    case 'V':
        if (key != "VP")
            return false;
        skipKey();
        (void)ReadLetterFieldOf(reader, kComponentsValueLetters, viewValueField);
        return true;
    case 'W': {
        skipKey();
        // Every letter the writer writes, and "N" for the default (no "W" line).
        const int32_t view = key.size() == 2 ? ViewLetterIndex(key[1]) : -1;
        if (view < 0)
            return false;
        wOption = view;
        return true;
    }
    case 'Z':
        skipKey();
        // skipKey has already run for any "Z" key; a key not listed below still returns false, and
        // ReadKeyLine restarts the line for the base class.
        if (key == "ZC")
            zcFlag = false;
        else if (key == "ZD" || key == "ZS") {
            sublevels = key == "ZS";
            // As with "D", old files store sublevels once; the flag is then copied to every
            // column, while newer files set it per column in the "Q" lines.
            if (context.version <= kLastSharedColumnSettingsVersion) {
                for (ComponentsColumn& column : columns)
                    column.sublevels = sublevels;
            }
        } else if (key == "ZM")
            zmOption = 1;
        else if (key == "ZN")
            zmOption = 2;
        else if (key == "ZX")
            ReadExpansionField(reader);
        else
            return false;
        return true;
    case 'w':
        if (key != "wD")
            return false;
        skipKey();
        (void)ReadWrittenWidthField(reader, kSmallestWrittenWidth, width);
        return true;
    case 'x':
        skipKey();
        // The key is matched by TableTemplatePart, and its answer decides whether the line counts
        // as read.
        return TableTemplatePart::ReadTextExport(key, exportOption);
    default:
        return false;
    }
}

// An empty key goes straight to the base class. Fields left over after an own key are noted only
// outside bullet files, which are read leniently.
bool ComponentsTemplate::ReadKeyLine(TextReader& reader, const TemplateReadContext& context)
{
    std::string_view key = PeekKey(reader);
    if (!key.empty() && ReadOwnKey(key, reader, context)) {
        if (!context.IsBulletFile())
            NoteFieldsLeftOver(reader);
        return true;
    }
    reader.RestartLine();  // an own key's reader may have passed fields before it gave the line up
    return LevelTreeTemplate::ReadKeyLine(reader, context);
}

// Only a bullet file with an "xW" line has older widths. The item column gets the first less a
// sixteenth: 160 gives 160 - 10 = 150.
void ComponentsTemplate::FinishRead(const TemplateReadContext& context)
{
    LevelTreeTemplate::FinishRead(context);
    if (!context.IsBulletFile() || olderWidths.empty())
        return;
    // The first older width is the item column's, less one sixteenth; the rest belong to the shown
    // columns in column order.
    width = olderWidths[0] - (olderWidths[0] >> 4);
    size_t next = 1;
    // Widths go to shown columns in code order; hidden columns, and shown ones past the end of the
    // list, get 0.
    for (ComponentsColumn& column : columns)
        column.width = column.shown && next < olderWidths.size() ? olderWidths[next++] : 0;
    olderWidths.clear();
}

// Every "B" line is a selection line, and so narrows which lines are admitted, as do the base
// class's keys.
bool ComponentsTemplate::NarrowsAdmission(std::string_view key) const
{
    return key.starts_with('B') || LevelTreeTemplate::NarrowsAdmission(key);
}

void ComponentsTemplate::AdmitNothing()
{
    selection.SetAdmitsNothing(true);
}

// Lines are written in a fixed order: the base class's, the selection under "B", then this
// template's keys, a "Q" line per column and the text export. Optional lines appear only when
// their setting is not the default.
void ComponentsTemplate::WriteDefinition(TextWriter& writer) const
{
    LevelTreeTemplate::WriteDefinition(writer);
    selection.Write(writer, 'B');

    writer.PutChar('F');
    writer.PutSeparator();
    char fieldLetter = LetterFromIndex(valueField);
    // A field index with no letter falls back to 'A' so the "F" line is never left empty.
    writer.PutChar(uint8_t(fieldLetter != 0 ? fieldLetter : 'A'));
    writer.EndRow();

    char decimalsLetter = DigitFtmCodeLetter(decimals);
    writer.PutChar('D');
    writer.PutSeparator();
    writer.PutChar(uint8_t(decimalsLetter != 0 ? decimalsLetter : '0'));
    writer.EndRow();

    Levels().WriteDimensionsLine(writer, "P", GetBase());
    Levels().WriteOptionsLine(writer);
    chart.Write(writer);

    // The line is written when any of the three sort settings differs from its default, as the
    // three letters the reader expects: order, column or '-', and item display.
    if (sortValueField >= 0 || sortItemDisplay != 0 || sortValueOrder != 0) {
        char order = ValueSortCode(sortValueOrder);
        char field = LetterAt(kComponentsValueLetters, sortValueField);
        char item = ItemDisplayCode(sortItemDisplay);
        writer.PutChar('S');
        writer.PutSeparator();
        writer.PutChar(uint8_t(order != 0 ? order : 'D'));
        writer.PutChar(uint8_t(field != 0 ? field : '-'));
        writer.PutChar(uint8_t(item != 0 ? item : 'N'));
        writer.EndRow();
    }

    char rLetter = FsdCodeLetter(rOption);
    writer.PutChar('R');
    writer.PutSeparator();
    writer.PutChar(uint8_t(rLetter != 0 ? rLetter : 'S'));
    writer.EndRow();

    // The view value is written only when it is not Period and has a letter, so the reader's
    // default covers the rest.
    if (viewValueField != int32_t(ComponentsValue::Period)) {
        char view = LetterAt(kComponentsValueLetters, viewValueField);
        if (view != 0) {
            writer.PutText("VP");
            writer.PutSeparator();
            writer.PutChar(uint8_t(view));
            writer.EndRow();
        }
    }
    char percentage = LetterAt(kPercentageLetters, percentageOption);
    writer.PutChar('%');
    writer.PutChar(uint8_t(percentage != 0 ? percentage : 'I'));
    writer.EndRow();
    // Written only when the option is set and its index has a letter in kViewLetters.
    if (wOption != 0 && LetterAt(kViewLetters, wOption) != 0)
        WriteViewLetter(writer, wOption);
    if (!zcFlag)
        writer.WriteLine("ZC");
    // One of the two is always written, so a read file restores the sublevels flag either way.
    writer.WriteLine(sublevels ? "ZS" : "ZD");
    WriteExpansionLine(writer);
    if (zmOption == 1 || zmOption == 2)
        writer.WriteLine(zmOption == 1 ? "ZM" : "ZN");
    // Widths below 16 are left out, and the reader then keeps the window's default.
    if (width >= kSmallestWrittenWidth)
        writer.WriteKeyIntLine("wD", width);

    // Every column is written, shown or not. A width below 16 leaves an empty field and decimals
    // with no letter leave the field empty; the reader keeps the setting for either.
    for (int32_t code = 0; code < kComponentsValueCount; ++code) {
        const ComponentsColumn& column = columns[size_t(code)];
        writer.PutChar('Q');
        writer.PutChar(uint8_t(kComponentsValueLetters[code]));
        writer.PutSeparator();
        writer.PutChar(column.shown ? 'V' : 'v');
        writer.PutChar(column.bold ? 'B' : 'b');
        writer.PutChar(column.mode == 1 ? 'Q' : column.mode == 2 ? 'R' : 'r');
        writer.PutChar(column.sublevels ? 'S' : 's');
        writer.PutSeparator();
        if (column.width >= kSmallestWrittenWidth)
            writer.PutInt(column.width);
        writer.PutSeparator();
        char letter = DigitFtmCodeLetter(column.decimals);
        if (letter != 0)
            writer.PutChar(uint8_t(letter));
        writer.EndRow();
    }
    TableTemplatePart::WriteTextExport(writer, exportOption);
}

// "num" is 1-based within the base's value fields: num="3" sets valueField 2, and a number outside
// 1 to the value count leaves valueField unchanged.
void ComponentsTemplate::ReadValueFieldElement(TextReader& reader)
{
    String name;
    String value;
    while (reader.NextAttribute(name, value)) {
        // Only a field the base has: any other would read amounts past the line's values.
        if (CStrEqualNoCase(name.View(), "num")) {
            int32_t number = 0;
            if (ReadXmlNumberAttribute(GetBase(), name.CStr(), value.CStr(), 1, GetBase().ValueCount(), number))
                valueField = number - 1;
        } else if (CStrEqualNoCase(name.View(), "name")) {
            // A name the base finds is still checked against the value count before it is taken.
            int32_t field = GetBase().FindValueFieldByName(value.CStr());
            if (field >= 0 && field < GetBase().ValueCount())
                valueField = field;
            else
                ReportBadXmlValue(GetBase(), value.CStr(), name.CStr());
        } else {
            ReportUnknownXmlWord(GetBase(), name.CStr());
        }
    }
}

// Each attribute names a value column. "on" shows it without clearing bold, "bold" shows it bold,
// and "off" or an empty value hides it, leaving bold as it was.
void ComponentsTemplate::ReadColumnsElement(TextReader& reader)
{
    String name;
    String value;
    while (reader.NextAttribute(name, value)) {
        int32_t code = ComponentsValueFromXmlName(name.View());
        if (code < 0) {
            ReportUnknownXmlWord(GetBase(), name.CStr());
            continue;
        }
        ComponentsColumn& column = columns[size_t(code)];
        if (CStrEqualNoCase(value.View(), "on")) {
            column.shown = true;
        } else if (CStrEqualNoCase(value.View(), "bold")) {
            column.shown = true;
            column.bold = true;
        } else if (value.IsEmpty() || CStrEqualNoCase(value.View(), "off")) {
            column.shown = false;
        } else {
            ReportBadXmlValue(GetBase(), value.CStr(), name.CStr());
        }
    }
}

// Only the first level is set. The dimension is taken from the last "num" or "name" attribute, and
// the levels shrink to one only when a dimension was found; structure and filter are set on level
// 0 either way.
void ComponentsTemplate::ReadViewDimElement(TextReader& reader)
{
    String name;
    String value;
    int32_t d = -1;
    LevelDefinition& levels = Levels();
    while (reader.NextAttribute(name, value)) {
        std::string_view attribute = name.View();
        if (CStrEqualNoCase(attribute, "num")) {
            int32_t number = 0;
            if (ReadXmlNumberAttribute(GetBase(), name.CStr(), value.CStr(), 1, int32_t(kDimensionCount), number))
                d = number - 1;
        } else if (CStrEqualNoCase(attribute, "name")) {
            d = GetBase().FindDimensionByName(value.CStr());
            if (d < 0)
                ReportBadXmlValue(GetBase(), value.CStr(), name.CStr());
        } else if (CStrEqualNoCase(attribute, "expand")) {
            if (CStrEqualNoCase(value.View(), "all"))
                SetExpansionText("\\");
            else
                ReportBadXmlValue(GetBase(), value.CStr(), name.CStr());
        } else if (CStrEqualNoCase(attribute, "structure")) {
            if (CStrEqualNoCase(value.View(), "flat"))
                levels.flat[0] = 1;
            else
                ReportBadXmlValue(GetBase(), value.CStr(), name.CStr());
        } else if (CStrEqualNoCase(attribute, "filter")) {
            if (CStrEqualNoCase(value.View(), "all"))
                levels.filter[0] = LevelFilter::All;
            else if (CStrEqualNoCase(value.View(), "inuse"))
                levels.filter[0] = LevelFilter::InUse;
            else
                ReportBadXmlValue(GetBase(), value.CStr(), name.CStr());
        } else {
            ReportUnknownXmlWord(GetBase(), name.CStr());
        }
    }
    if (d >= 0 && d < int32_t(kDimensionCount)) {
        levels.levelCount = 1;
        levels.dimension[0] = d;
    }
}

// Attributes apply in order: an order name sets the order and, with no column yet, sorts by
// Period; an item display name clears the column; a later "column" attribute overrides either.
// "none" clears column and item but keeps the order.
void ComponentsTemplate::ReadSortElement(TextReader& reader)
{
    String name;
    String value;
    while (reader.NextAttribute(name, value)) {
        if (CStrEqualNoCase(name.View(), "order")) {
            int32_t order = ParseValueSortName(value.CStr());
            int32_t item = ParseItemDisplayName(value.CStr());
            if (CStrEqualNoCase(value.View(), "none")) {
                sortValueField = -1;
                sortItemDisplay = 0;
            } else if (order >= 0) {
                sortValueOrder = order;
                if (sortValueField < 0)
                    sortValueField = int32_t(ComponentsValue::Period);
            } else if (item >= 0) {
                sortItemDisplay = item;
                sortValueField = -1;
            } else {
                ReportBadXmlValue(GetBase(), value.CStr(), name.CStr());
            }
        } else if (CStrEqualNoCase(name.View(), "column")) {
            int32_t code = ComponentsValueFromXmlName(value.View());
            if (code >= 0)
                sortValueField = code;
            else
                ReportBadXmlValue(GetBase(), value.CStr(), name.CStr());
        } else {
            ReportUnknownXmlWord(GetBase(), name.CStr());
        }
    }
}

void ComponentsTemplate::ReadValuesElement(TextReader& reader)
{
    String name;
    String value;
    while (reader.NextAttribute(name, value)) {
        // Unlike the "D" key line, this sets only the columns' decimals, not the template's.
        if (CStrEqualNoCase(name.View(), "decimals")) {
            // Every column's decimals from the value's one letter, one of "0123456FTM".
            int32_t decimals = -1;
            if (value.Length() == 1)
                ParseDigitFtmCodeLetter(decimals, value.CStr()[0]);
            if (decimals < 0) {
                ReportBadXmlValue(GetBase(), value.CStr(), name.CStr());
                continue;
            }
            for (ComponentsColumn& column : columns)
                column.decimals = decimals;
        } else if (CStrEqualNoCase(name.View(), "sublevels")) {
            // The choice applies to every column; the template's own sublevels flag is left as it
            // is.
            bool include = CStrEqualNoCase(value.View(), "include");
            if (include || CStrEqualNoCase(value.View(), "exclude")) {
                for (ComponentsColumn& column : columns)
                    column.sublevels = include;
            } else {
                ReportBadXmlValue(GetBase(), value.CStr(), name.CStr());
            }
        } else {
            ReportUnknownXmlWord(GetBase(), name.CStr());
        }
    }
}

// The loop ends at "/template", at the end of the tokens or once an error is pending. Text between
// tags is skipped, and an unknown element is skipped whole unless it is empty or an end tag.
void ComponentsTemplate::ReadXml(TextReader& reader)
{
    while (!IsErrorPending() && reader.NextMarkupToken()) {
        if (reader.Token()[0] != '<')
            continue;
        if (reader.IsTag("/template"))
            return;
        if (reader.IsTag("selection"))
            selection.ReadXml(reader);
        else if (reader.IsTag("valuefield"))
            ReadValueFieldElement(reader);
        else if (reader.IsTag("columns"))
            ReadColumnsElement(reader);
        else if (reader.IsTag("viewdim"))
            ReadViewDimElement(reader);
        else if (reader.IsTag("sort"))
            ReadSortElement(reader);
        else if (reader.IsTag("values"))
            ReadValuesElement(reader);
        else if (reader.IsTag("export-options"))
            Export().ReadXmlAttributes(reader, GetBase());
        else if (!reader.IsEmptyOrEndTag())
            SkipUnknownXmlElement(GetBase(), reader);
    }
}

void ComponentsTemplate::CollectSelectionComponents(BitSet& components)
{
    selection.CollectNamedComponents(components);
}

// A widened copy keeps the template's own selection unchanged while the dates reach the file's
// start or end for the phases that need them.
void ComponentsTemplate::CollectSelectedLines(BitSet& lines)
{
    // The values before and after the period need the lines from the file's start or to its end.
    SelectionTexts widened(GetBase());
    widened.Assign(selection);
    if (NeedsBeforePhase())
        widened.From().SetUnit(DateUnit::File);
    if (NeedsAfterPhase())
        widened.To().SetUnit(DateUnit::File);
    widened.MarkSelectedLines(lines);
}

// For "sort", a value letter first sets the column, and a second letter the order. Otherwise the
// value sort is cleared and a second letter sets the item display. An empty or null value yields
// text "", which clears the field without reading past it.
void ComponentsTemplate::SetOption(const char* optionName, const char* value)
{
    if (optionName && std::strcmp(optionName, "sort") == 0) {
        const char* text = value ? value : "";
        int32_t code = ComponentsValueOfLetter(text[0]);
        if (code >= 0) {
            sortValueField = code;
            if (text[1] != 0)
                ParseValueSortCode(sortValueOrder, text[1]);
        } else {
            sortValueField = -1;
            if (text[0] != 0 && text[1] != 0)
                ParseItemDisplayCode(sortItemDisplay, text[1]);
        }
        return;
    }
    // Other options go to the selection first, and only those it refuses reach the base class.
    if (optionName && value && selection.SetOption(optionName, value))
        return;
    LevelTreeTemplate::SetOption(optionName, value);
}

// Returns null for an empty text, a first character that is no value letter, or a value the
// template does not show. Otherwise a lines template copies the name and selection, takes the
// value kind's settings, and narrows by the drill path after the first two characters.
std::unique_ptr<Template> ComponentsTemplate::MakeDerivedTemplate(std::string_view drillText) const
{
    if (drillText.empty())
        return nullptr;
    const char* letter = std::strchr(kComponentsValueLetters, drillText[0]);
    // strchr also finds a zero letter at the string's end, so that case is refused on its own.
    if (drillText[0] == 0 || letter == nullptr)
        return nullptr;
    // Only a value the template shows (a column, or its chart's value) is drilled: "before", "after"
    // and "total" reach lines outside the period, which a page without them never counted. A query's
    // sort does not count: it orders the rows, it shows no value.
    const auto kind = int32_t(letter - kComponentsValueLetters);
    if (!Column(ComponentsValue(kind)).shown && kind != viewValueField)
        return nullptr;
    auto lines = std::make_unique<LinesTemplate>(GetBase());
    lines->ApplyKindDefaults();
    lines->SetName(NameCStr());
    lines->Selection().Assign(selection);
    DeriveFromValueKind(*lines, kind, valueField);
    String title;
    ApplyDrillPath(lines->Selection(), title, Levels(), drillText.size() > 2 ? drillText.substr(2) : "");
    return lines;
}

int64_t ComponentsTemplate::StoredSize() const
{
    // The estimate sums the base class's size and the selection's, plus a fixed amount.
    return LevelTreeTemplate::StoredSize() + selection.StoredSize() + 600;
}

// Replaces the whole selection with a copy of the given texts.
void ComponentsTemplate::TakeSelection(const SelectionTexts& taken)
{
    selection.Assign(taken);
}

}  // namespace vek
