/*
 * Reads and writes a table template's lines for shown columns, decimals, sign colourings, item
 * displays, date style, sort keys and text export, with the layout mapping each column to a value
 * field, a dimension, a letter and a code. Shown columns are read as single letters for version
 * dates up to kTableLetterColumnsUntil, and as codes joined by "," after that. The readers fill
 * TableColumn and TableSortKey spans. A field that is not as written is noted on the reader, and
 * the setting it names keeps what it had wherever it cannot be decoded. ReadShownColumnsLine
 * clears every shown flag before reading, and FinishDateStyle must run once all key lines are
 * read. The XML element readers report unknown attribute names and bad values to the base.
 */
#include "analysis/TableTemplatePart.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/OptionLetters.h"
#include "text/TableOptions.h"
#include "analysis/AnalysisCodeLetters.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/dimensions/Component.h"
#include "model/dimensions/Dimension.h"
#include "model/templates/Template.h"

namespace vek {

namespace {

// Sign colouring by index, with index 0 as "-". The writer also writes "-" for an index beyond
// this table.
constexpr const char* kTableSignLetters = "-RG";
// Date styles by index. A style beyond the table is written as "Y" with no letter.
constexpr const char* kTableDateStyleLetters = "STWFGHUV";
// The last version date whose "P" values are column letters rather than codes joined by ",".
constexpr int32_t kTableLetterColumnsUntil = 20001218;

}  // namespace

// A column's own decimals count when they are 0 or more; a negative value defers to the base's
// format for value field i.
int32_t TableValueDecimals(const TableColumn& column, const Base& base, int32_t i)
{
    return column.decimals >= 0 ? column.decimals : base.ValueFormat(i);
}

// Walks the layout's columns in layout order and appends one code per shown column, with ","
// between codes. For a dimension column, the layout gives a position in the file's dimension
// order. The shown flag comes from the column of the dimension at that position, and the code
// carries position + 1: the first dimension in the order is written as number 1, whichever
// dimension it is.
void TableTemplatePart::WriteShownColumns(String& out, const Base& base, std::span<const TableColumn> columns) const
{
    for (int32_t column = 0; column < layout.count; ++column) {
        // Value fields beyond the base's count are never written, even when their columns are
        // marked shown.
        if (layout.valueFieldOfColumn(column) >= base.ValueCount())
            continue;
        int32_t position = layout.dimensionOfColumn(column);
        if (position >= 0) {
            // Dimension columns in the order of the file written (Base::DimensionOrderIndex), each
            // by the number the file gives its dimension.
            int32_t d = DimensionAtOrderPosition(base, position);
            if (d < 0 || !columns[size_t(layout.columnOfDimension(d))].shown)
                continue;
            // No comma before the first code.
            if (!out.IsEmpty())
                out.AppendChar(',');
            layout.appendColumnCode(out, column, position + 1);
            continue;
        }
        if (!columns[size_t(column)].shown)
            continue;
        if (!out.IsEmpty())
            out.AppendChar(',');
        layout.appendColumnCode(out, column, 0);
    }
}

// When no column is shown, the line is "P" with no field, which ReadShownColumnsLine reads as
// every column hidden.
void TableTemplatePart::WriteShownColumnsLine(TextWriter& writer, const Base& base,
                                              std::span<const TableColumn> columns) const
{
    String shown;
    WriteShownColumns(shown, base, columns);
    if (shown.IsEmpty()) {
        writer.PutChar('P');
        writer.EndRow();
    } else {
        writer.WriteKeyTextLine("P", shown.CStr());
    }
}

// The code is first compared with the spelling AppendColumnCode produces. Any other spelling is
// taken only in the forms listed below; the two-letter forms need exactly two bytes.
bool TableTemplatePart::IsCodeSpelling(std::string_view code, int32_t column) const
{
    String written;
    AppendColumnCode(written, column);
    if (written.View() == code)
        return true;
    // The other spellings every reader of the codes takes: "C" for the card id, a value field 1-9 by
    // its digit, a dimension 10-32 by a letter ("A" 10).
    if (column == layout.cardIdColumn)
        return code == "C";
    if (code.size() != 2)
        return false;
    if (layout.valueFieldOfColumn(column) >= 0)
        return code[0] == 'V' && code[1] >= '1' && code[1] <= '9';
    return layout.dimensionOfColumn(column) >= 0 && code[0] == 'D' && code[1] >= 'A' && code[1] <= 'W';
}

// A column only when its code is read in full and spelled in a form IsCodeSpelling takes; "V9x"
// leaves bytes unread and gives -1.
int32_t TableTemplatePart::ColumnOfCode(std::string_view code) const
{
    int32_t used = 0;
    const int32_t column = layout.columnFromCode(code.data(), code.data() + code.size(), used);
    return column >= 0 && used == int32_t(code.size()) && IsCodeSpelling(code, column) ? column : -1;
}

// A value field counts while it is below the base's value count.
bool TableTemplatePart::BaseHasColumn(const Base& base, int32_t column) const
{
    const int32_t field = layout.valueFieldOfColumn(column);
    if (field >= 0)
        return field < base.ValueCount();
    // The order the writer follows is laid out once the base is read; while its templates are read,
    // the dimensions it will hold are the first one and those in use (Base::SetupDimensionOrder).
    const int32_t d = layout.dimensionOfColumn(column);
    // Columns that are not dimensions (d negative), and dimension 0, always count.
    return d <= 0 || base.IsDimensionInUse(d);
}

bool TableTemplatePart::ReadShownColumns(std::string_view value, int32_t version, const Base& base,
                                         std::span<TableColumn> columns) const
{
    // Out-of-range columns, including -1 for an unknown code or letter, are skipped instead of
    // indexing past the span.
    auto show = [this, columns](int32_t column) {
        if (column >= 0 && column < layout.count)
            columns[size_t(column)].shown = 1;
    };
    // Old letter rows map each letter through the layout and are never reported as not as written.
    if (version <= kTableLetterColumnsUntil) {
        for (char letter : value)
            show(layout.columnOfLetter(letter, version));
        return true;
    }
    // The codes name a set of columns: any order, each once.
    bool asWritten = true;
    // Tracks which columns have been named, so that a second mention of a column is noted.
    std::vector<bool> named(size_t(layout.count), false);
    while (!value.empty()) {
        const size_t comma = value.find(',');
        const std::string_view code = value.substr(0, comma);
        // The rest after the comma. After the last code, value is empty and the loop stops.
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        // A code of no column, or one with more after it than its column takes ("QQ", "V9x"), and
        // an empty one (",," or a "," at the end).
        int32_t used = 0;
        const int32_t column = code.empty() ? -1 : layout.columnFromCode(code.data(), code.data() + code.size(), used);
        // Every fault only clears asWritten. A column that was found is still shown even when its
        // code was duplicated, oddly spelled or missing from the base.
        if (column < 0 || used != int32_t(code.size()) || !IsCodeSpelling(code, column) || named[size_t(column)] ||
            !BaseHasColumn(base, column))
            asWritten = false;
        if (column >= 0 && column < layout.count)
            named[size_t(column)] = true;
        show(column);
        // A "," at the very end: "V1," finds a comma and then an empty rest.
        if (comma != std::string_view::npos && value.empty())
            asWritten = false;
    }
    return asWritten;
}

void TableTemplatePart::ReadShownColumnsLine(TextReader& reader, int32_t version, const Base& base,
                                             std::span<TableColumn> columns) const
{
    // Cleared first, so a line with no field leaves every column hidden.
    for (TableColumn& column : columns)
        column.shown = 0;
    if (!reader.NextFieldRaw())
        return;
    const std::string_view value(reader.Token(), size_t(reader.TokenLength()));
    if (!ReadShownColumns(value, version, base, columns))
        reader.NoteFieldNotAsWritten();
}

// One letter per value field of the base. The value columns lie in a row starting at
// layout.firstValue, and decimals with no code letter are written as "0".
void TableTemplatePart::WriteDecimals(TextWriter& writer, const Base& base, std::span<const TableColumn> columns) const
{
    writer.PutChar('D');
    writer.PutSeparator();
    for (int32_t i = 0; i < base.ValueCount(); ++i) {
        char letter = DigitFtmCodeLetter(TableValueDecimals(columns[size_t(layout.firstValue + i)], base, i));
        writer.PutChar(uint8_t(letter != 0 ? letter : '0'));
    }
    writer.EndRow();
}

// Calls take for each letter of the field up to limit. The row is noted as not as written when any
// take returns false or when the field holds more than limit letters.
template <typename Take>
void TableTemplatePart::ReadLetterRow(TextReader& reader, int32_t limit, Take&& take) const
{
    bool asWritten = true;
    const int32_t count = ReadLetterField(reader, limit, [&asWritten, &take](int32_t i, char letter) {
        // take runs before the &&, so every later letter is still applied after a failing one.
        asWritten = take(i, letter) && asWritten;
    });
    if (!asWritten || count > limit)
        reader.NoteFieldNotAsWritten();
}

// A letter with no decimals code leaves that field's decimals as they were.
void TableTemplatePart::ReadDecimals(TextReader& reader, std::span<TableColumn> columns) const
{
    ReadLetterRow(reader, kMaxValueCount, [this, columns](int32_t i, char letter) {
        int32_t decimals = -1;
        ParseDigitFtmCodeLetter(decimals, letter);
        if (decimals < 0)
            return false;
        columns[size_t(layout.firstValue + i)].decimals = decimals;
        return true;
    });
}

// The line is left out when every value field's colouring is 0.
void TableTemplatePart::WriteSignColourings(TextWriter& writer, const Base& base,
                                            std::span<const TableColumn> columns) const
{
    int32_t values = base.ValueCount();
    bool coloured = false;
    for (int32_t i = 0; i < values; ++i)
        coloured = coloured || columns[size_t(layout.firstValue + i)].signColouring != 0;
    if (!coloured)
        return;
    writer.PutChar('R');
    writer.PutSeparator();
    for (int32_t i = 0; i < values; ++i) {
        char letter = LetterAt(kTableSignLetters, columns[size_t(layout.firstValue + i)].signColouring);
        writer.PutChar(uint8_t(letter != 0 ? letter : '-'));
    }
    writer.EndRow();
}

void TableTemplatePart::ReadSignColourings(TextReader& reader, std::span<TableColumn> columns) const
{
    ReadLetterRow(reader, kMaxValueCount, [this, columns](int32_t i, char letter) {
        // Without the zero check, strchr would match the table's terminator and give an index one
        // past the letters.
        const char* at = letter != 0 ? std::strchr(kTableSignLetters, letter) : nullptr;
        if (at == nullptr)
            return false;
        columns[size_t(layout.firstValue + i)].signColouring = int32_t(at - kTableSignLetters);
        return true;
    });
}

void TableTemplatePart::WriteItemDisplays(TextWriter& writer, const Base& base,
                                          std::span<const TableColumn> columns) const
{
    // The loops run up to and including lastDimension and are capped at kDimensionCount.
    int32_t lastDimension = base.DimsInUse();  // dimensions 0 .. DimsInUse() are in use
    // One letter per number the file gives a dimension.
    auto display = [&](int32_t number) {
        const int32_t d = base.DimensionAtOrderIndex(number);
        return d >= 0 ? columns[size_t(layout.columnOfDimension(d))].itemDisplay : -1;
    };
    bool displaySet = false;
    // The line is left out when every display is -1.
    for (int32_t n = 0; n <= lastDimension && n < int32_t(kDimensionCount); ++n)
        displaySet = displaySet || display(n) != -1;
    if (!displaySet)
        return;
    writer.PutChar('T');
    writer.PutSeparator();
    for (int32_t n = 0; n <= lastDimension && n < int32_t(kDimensionCount); ++n)
        writer.PutChar(uint8_t(DisplayLetterFromCode(display(n))));
    writer.EndRow();
}

void TableTemplatePart::ReadItemDisplays(TextReader& reader, std::span<TableColumn> columns) const
{
    ReadLetterRow(reader, int32_t(kDimensionCount), [this, columns](int32_t d, char letter) {
        // "-" is the window's default display.
        const int32_t display = DisplayCodeFromLetter(letter);
        // A negative display is taken only for "-" and is stored as the code DisplayCodeFromLetter
        // gives for it.
        if (display < 0 && letter != '-')
            return false;
        columns[size_t(layout.columnOfDimension(d))].itemDisplay = display;
        return true;
    });
}

// Written when the date column is shown or a "Y" line was stated when the template was read. A
// style without a letter writes "Y" alone.
void TableTemplatePart::WriteDateStyle(TextWriter& writer, int32_t dateStyle, int32_t stated,
                                       std::span<const TableColumn> columns) const
{
    if (!columns[size_t(layout.dateColumn)].shown && stated == 0)
        return;
    char letter = LetterAt(kTableDateStyleLetters, dateStyle);
    writer.PutChar('Y');
    if (letter != 0)
        writer.PutChar(uint8_t(letter));
    writer.EndRow();
}

void TableTemplatePart::ReadDateStyle(std::string_view key, TextReader& reader, int32_t& dateStyle,
                                      int32_t& stated) const
{
    // The letter can come in the key itself ("Y" plus one letter) or in the field after a bare
    // "Y".
    char letter = key.size() == 2 ? key[1] : '\0';
    if (key.size() == 1) {
        // "Y" alone is what the writer writes for a style without a letter, which it keeps; the
        // letter may also stand in the field after the key.
        if (!reader.NextFieldRaw() || reader.TokenLength() == 0) {
            stated = 1;
            return;
        }
        // A field of more than one byte gives no letter and is noted.
        letter = reader.TokenLength() == 1 ? reader.Token()[0] : '\0';
    }
    const char* at = letter != 0 ? std::strchr(kTableDateStyleLetters, letter) : nullptr;
    if (at != nullptr) {
        dateStyle = int32_t(at - kTableDateStyleLetters);
        stated = 1;
    } else {
        reader.NoteFieldNotAsWritten();
    }
}

// Runs after all key lines are read. When the date column is hidden and no "Y" line was read, the
// template takes currentStyle instead of what it held.
void TableTemplatePart::FinishDateStyle(int32_t& dateStyle, int32_t stated, int32_t currentStyle,
                                        std::span<const TableColumn> columns) const
{
    if (!columns[size_t(layout.dateColumn)].shown && stated == 0)
        dateStyle = currentStyle;
}

// Numbers a dimension column by its dimension index plus one (dimension 3 as 4), which is the
// spelling IsCodeSpelling compares against first.
void TableTemplatePart::AppendColumnCode(String& out, int32_t column) const
{
    int32_t d = layout.dimensionOfColumn(column);
    layout.appendColumnCode(out, column, d >= 0 ? d + 1 : 0);
}

void TableTemplatePart::WriteSortKeys(TextWriter& writer, char letter, const Base& base,
                                      std::span<const TableSortKey> keys, int32_t keyCount) const
{
    // Always at least one key, even when keyCount is 0, and never more than kMaxTableSortKeys.
    // Dimension columns are numbered by their order index plus one, as in the shown-columns line.
    int32_t count = std::clamp(keyCount, 1, kMaxTableSortKeys);
    for (int32_t k = 0; k < count; ++k) {
        const TableSortKey& key = keys[size_t(k)];
        String code;
        const int32_t d = layout.dimensionOfColumn(key.column);
        layout.appendColumnCode(code, key.column, d >= 0 ? base.DimensionOrderIndex(d) + 1 : 0);
        WriteSortKeyLine(writer, letter, k + 1, key, code);
    }
}

// The caller must pass a key whose second byte is a digit from 1 to the span's size; it is not
// checked here. An unsortable column keeps the key's column and is noted, but the fields are still
// read. keyCount grows to the highest key number read.
void TableTemplatePart::ReadSortKey(std::string_view key, TextReader& reader, std::span<TableSortKey> keys,
                                    int32_t& keyCount) const
{
    int32_t n = key[1] - '0';
    TableSortKey& sortKey = keys[size_t(n - 1)];
    const int32_t column = ColumnOfCode(key.substr(2));
    if (layout.isSortable(column))
        sortKey.column = column;
    else
        reader.NoteFieldNotAsWritten();
    ReadSortKeyFields(reader, sortKey);
    keyCount = std::max(keyCount, n);
}

// Decides which of a sort key's four settings an option's letter after ":" stands for.
TableTemplatePart::SortModeWord TableTemplatePart::SortModeWordOf(int32_t column) const
{
    if (layout.dimensionOfColumn(column) >= 0)
        return SortModeWord::Item;
    if (layout.valueFieldOfColumn(column) >= 0)
        return SortModeWord::Value;
    // The card id and the date columns share the date direction.
    if (column == layout.cardIdColumn || column == layout.dateColumn)
        return SortModeWord::Date;
    return SortModeWord::Text;
}

// Takes "code" or "code:letter", with null read as empty. An unsortable code changes nothing.
// Otherwise only the first key is set, and keyCount becomes 1.
void TableTemplatePart::SetSortOption(const char* value, std::span<TableSortKey> keys, int32_t& keyCount) const
{
    const char* text = value ? value : "";
    const char* end = text + std::strlen(text);
    const char* colon = std::strchr(text, ':');
    int32_t used = 0;
    int32_t column = layout.columnFromCode(text, colon ? colon : end, used);
    if (!layout.isSortable(column))
        return;
    TableSortKey& key = keys[0];
    key.column = column;
    // A ":" with nothing after it leaves the key's mode as it was.
    if (colon && colon[1] != 0) {
        char letter = colon[1];
        switch (SortModeWordOf(column)) {
        case SortModeWord::Item: ParseItemDisplayCode(key.itemDisplay, letter); break;
        case SortModeWord::Value: ParseValueSortCode(key.valueSort, letter); break;
        case SortModeWord::Date: ParseSortDirectionCode(key.dateDirection, letter); break;
        case SortModeWord::Text: ParseSortDirectionCode(key.textDirection, letter); break;
        }
    }
    keyCount = 1;
}

// Writes the form SetSortOption reads. An unsortable key writes nothing, and a mode with no letter
// leaves out the ":".
void TableTemplatePart::WriteSortOption(String& out, const TableSortKey& key) const
{
    if (!layout.isSortable(key.column))
        return;
    const int32_t d = layout.dimensionOfColumn(key.column);
    layout.appendColumnCode(out, key.column, d >= 0 ? d + 1 : 0);
    char letter = 0;
    switch (SortModeWordOf(key.column)) {
    case SortModeWord::Item: letter = ItemDisplayCode(key.itemDisplay); break;
    case SortModeWord::Value: letter = ValueSortCode(key.valueSort); break;
    case SortModeWord::Date: letter = SortDirectionCode(key.dateDirection); break;
    case SortModeWord::Text: letter = SortDirectionCode(key.textDirection); break;
    }
    if (letter != 0) {
        out.AppendChar(':');
        out.AppendChar(letter);
    }
}

// Old-form selection keys start with C, L, V, Y or a digit 1-6. The field after the key is
// consumed before ReadKeyLine, and the key counts as taken whatever ReadKeyLine makes of it.
bool TableTemplatePart::ReadOldSelectionKey(std::string_view key, TextReader& reader, SelectionTexts& selection)
{
    char first = key.empty() ? '\0' : key[0];
    if (first != 'C' && first != 'L' && first != 'V' && first != 'Y' && !(first >= '1' && first <= '6'))
        return false;
    (void)reader.NextFieldRaw();
    selection.ReadKeyLine(key, reader, SelectionKeyForm::Old);
    return true;
}

void TableTemplatePart::WriteTextExport(TextWriter& writer, int32_t choice)
{
    // Any choice other than kTextExportHeaders writes "xtna".
    writer.WriteLine(choice == kTextExportHeaders ? "xtnh" : "xtna");
}

// Any other key returns false and leaves choice as it was.
bool TableTemplatePart::ReadTextExport(std::string_view key, int32_t& choice)
{
    if (key == "xtna")
        choice = kTextExportAll;
    else if (key == "xtnh")
        choice = kTextExportHeaders;
    else
        return false;
    return true;
}

void TableTemplatePart::ReadColumnsElement(TextReader& reader, std::span<TableColumn> columns, Base& base) const
{
    String name;
    String value;
    while (reader.NextAttribute(name, value)) {
        // Each attribute name is a column's XML name. An unknown name is reported and skipped.
        const int32_t column = layout.columnFromXmlName(name.View());
        if (column < 0) {
            ReportUnknownXmlWord(base, name.CStr());
            continue;
        }
        bool shown = columns[size_t(column)].shown != 0;
        // The shown flag changes only when ReadOnOffAttribute returns true.
        if (ReadOnOffAttribute(base, name.CStr(), value.CStr(), shown))
            columns[size_t(column)].shown = shown ? 1 : 0;
    }
}

void TableTemplatePart::ReadValuesElement(TextReader& reader, std::span<TableColumn> columns, Base& base) const
{
    String name;
    String value;
    while (reader.NextAttribute(name, value)) {
        if (!CStrEqualNoCase(name.View(), "decimals")) {
            ReportUnknownXmlWord(base, name.CStr());
            continue;
        }
        // One letter of "0123456FTM" per value field: the letters of the table are taken, and a value
        // with another letter or more letters than fields is reported.
        bool bad = value.Length() > kMaxValueCount;
        for (int32_t i = 0; i < value.Length() && i < kMaxValueCount; ++i) {
            int32_t decimals = -1;
            ParseDigitFtmCodeLetter(decimals, value.CStr()[i]);
            if (decimals < 0)
                bad = true;
            else
                columns[size_t(layout.firstValue + i)].decimals = decimals;
        }
        if (bad)
            ReportBadXmlValue(base, value.CStr(), name.CStr());
    }
}

// The width is kept when the field is missing or is not a whole number.
void ReadWidthField(TextReader& reader, int32_t& width)
{
    int32_t read = 0;
    if (reader.NextFieldInt(read))
        width = read;
}

// The dimension at a position of the file's dimension order, or -1 when there is none. While the
// order is still empty, a position stands for the dimension of the same index.
int32_t DimensionAtOrderPosition(const Base& base, int32_t position)
{
    if (position < 0 || position >= int32_t(kDimensionCount))
        return -1;
    if (base.DimensionOrderCount() == 0)
        return position;
    if (position >= base.DimensionOrderCount())
        return -1;
    int32_t d = base.DimensionOrderAt(position);
    return d >= 0 && d < int32_t(kDimensionCount) ? d : -1;
}

// The current line's key: the bytes up to its first tab or its end. The reader itself is not
// moved.
std::string_view PeekKey(const TextReader& reader)
{
    const char* start = reader.LineStart();
    const char* end = reader.LineEnd();
    const char* p = start;
    while (p < end && *p != '\t')
        ++p;
    return {start, size_t(p - start)};
}

// The letter, the key number and the column code, followed by four fields C, D, T and V. Each
// field is its letter alone when its setting has no code letter, or the letter and then the code
// letter.
void WriteSortKeyLine(TextWriter& writer, char letter, int32_t number, const TableSortKey& key,
                      const String& columnCode)
{
    writer.PutChar(uint8_t(letter));
    writer.PutInt(number);
    writer.PutString(columnCode);
    const char fields[4][2] = {{'C', SortDirectionCode(key.dateDirection)},
                               {'D', ItemDisplayCode(key.itemDisplay)},
                               {'T', SortDirectionCode(key.textDirection)},
                               {'V', ValueSortCode(key.valueSort)}};
    for (const auto& field : fields) {
        writer.PutSeparator();
        writer.PutChar(uint8_t(field[0]));
        if (field[1] != 0)
            writer.PutChar(uint8_t(field[1]));
    }
    writer.EndRow();
}

// Each field's first letter picks the setting. Unknown letters, fields longer than two bytes and
// repeated letters are noted and skipped. A letter alone, or a code that does not parse, leaves
// the setting as it was.
void ReadSortKeyFields(TextReader& reader, TableSortKey& key)
{
    struct SortField {
        char letter;
        int32_t& index;
        void (*parse)(int32_t& index, char letter);
    };
    const SortField fields[] = {{'C', key.dateDirection, ParseSortDirectionCode},
                                {'D', key.itemDisplay, ParseItemDisplayCode},
                                {'T', key.textDirection, ParseSortDirectionCode},
                                {'V', key.valueSort, ParseValueSortCode}};
    std::string read;
    while (reader.NextFieldRaw()) {
        const std::string_view field(reader.Token(), size_t(reader.TokenLength()));
        const SortField* found = nullptr;
        for (const SortField& each : fields) {
            if (!field.empty() && field[0] == each.letter)
                found = &each;
        }
        // An empty field matches no letter, so found is null before field[0] is read. The string
        // read holds the letters already seen, so a second "C" is noted.
        if (found == nullptr || field.size() > 2 || read.find(field[0]) != std::string::npos) {
            reader.NoteFieldNotAsWritten();
            continue;
        }
        read.push_back(field[0]);
        if (field.size() == 1)
            continue;
        int32_t index = -1;
        found->parse(index, field[1]);
        if (index < 0)
            reader.NoteFieldNotAsWritten();
        else
            found->index = index;
    }
}

int32_t NumberAfterXmlPrefix(std::string_view name, std::string_view prefix)
{
    return CStrNumberAfterPrefixNoCase(name, prefix, 2);
}

}  // namespace vek
