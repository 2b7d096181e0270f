// TableTemplatePart: the keyed lines and XML elements of the table templates (cards and lines) that
// only differ in how their columns are numbered.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "files/xmlinterface/XmlErrorReports.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextReader.h"
#include "foundation/strings/String.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

class Base;
class TextWriter;
struct TemplateReadContext;

// The text-export choices of the table templates ("xtnh", "xtna").
inline constexpr int32_t kTextExportHeaders = 4102;
inline constexpr int32_t kTextExportAll = 4103;

// One column of a table template as it stores it.
struct TableColumn {
    int32_t shown = 0;
    int32_t itemDisplay = -1;    // index into "CHTNMPR"; -1 the window's default
    int32_t decimals = 0;        // index into "0123456FTM"; -1 the base's decimals of the field
    int32_t signColouring = 0;   // index into "-RG"
    int32_t width = 0;           // pixels; 0 the window's default

    bool operator==(const TableColumn&) const = default;
};

// A sort key of a table template: the column and the code that belongs to it.
struct TableSortKey {
    int32_t column = 0;
    int32_t dateDirection = 0;  // "AD", the card id and date columns
    int32_t itemDisplay = 0;    // "NRCTH", dimension columns
    int32_t textDirection = 0;  // "AD", every other column
    int32_t valueSort = 0;      // "DEFCBA", value columns

    bool operator==(const TableSortKey&) const = default;
};
inline constexpr int32_t kMaxTableSortKeys = 8;

// The decimals code of value field i whose column is `column`: its own, or the base's while none was set.
[[nodiscard]] int32_t TableValueDecimals(const TableColumn& column, const Base& base, int32_t i);

// How a table template numbers its columns; the part reads and writes through it.
struct TableColumnLayout {
    int32_t count = 0;
    int32_t firstValue = 0;
    int32_t cardIdColumn = 0;
    int32_t dateColumn = 0;
    int32_t (*columnOfDimension)(int32_t d) = nullptr;
    int32_t (*dimensionOfColumn)(int32_t column) = nullptr;
    int32_t (*valueFieldOfColumn)(int32_t column) = nullptr;
    bool (*isSortable)(int32_t column) = nullptr;
    // A column code at the start of text; `used` the bytes it took.
    int32_t (*columnFromCode)(const char* text, const char* end, int32_t& used) = nullptr;
    void (*appendColumnCode)(String& out, int32_t column, int32_t dimensionNumber) = nullptr;
    // The column of a letter of the letter form of "P", read from a file of that version date.
    int32_t (*columnOfLetter)(char letter, int32_t version) = nullptr;
    int32_t (*columnFromXmlName)(std::string_view name) = nullptr;
};

// The keyed lines and XML elements that the table templates share: shown columns ("P"), decimals
// ("D"), sign colourings ("R"), item displays ("T"), the date style ("Y"), sort keys, the text-export
// choice and the "columns" and "values" elements. Holds only the layout; the columns are the caller's.
class TableTemplatePart {
public:
    explicit constexpr TableTemplatePart(const TableColumnLayout& columnLayout) : layout(columnLayout) {}

    // The "P" value: shown column codes joined by ","; dimension columns in the base's dimension
    // order, each by the number the file gives its dimension (Base::DimensionOrderIndex).
    void WriteShownColumns(String& out, const Base& base, std::span<const TableColumn> columns) const;
    // Marks the columns a "P" value names, by the file's version date (letters up to 20001218).
    // False when a code of the comma-separated form names no column, is given twice, is empty, has
    // more after it than its column takes or is spelt as no reader reads it; the columns it names are
    // shown all the same.
    // So is a code of a value field or dimension the base lacks, which the writer could not write back.
    bool ReadShownColumns(std::string_view value, int32_t version, const Base& base,
                          std::span<TableColumn> columns) const;
    // The "P" line, always written: without a shown column it stands alone, since a template without
    // the line takes the default columns.
    void WriteShownColumnsLine(TextWriter& writer, const Base& base, std::span<const TableColumn> columns) const;
    // The "P" line after its key: every column hidden, then those it names shown. In today's form the
    // codes may come in any order (the line names a set of columns) and in each spelling the readers
    // take: the writer's, "C" for the card id, "V" with a digit 1-9 for value fields 1-9, "D" with a
    // letter for dimensions 10-32 ("A" 10). A code of no column, a code given twice and more after a
    // code than its column takes are noted on the reader (TextReader::NoteFieldNotAsWritten); what
    // it names is shown all the same. So is a column the base has no field or dimension for: the
    // writer leaves such a column out, so the line is kept as written for the template to write back.
    void ReadShownColumnsLine(TextReader& reader, int32_t version, const Base& base,
                              std::span<TableColumn> columns) const;

    // The letter rows below take up to one letter per value field (24) or dimension (32), each of its
    // table; a letter not in the table and a row longer than that are noted on the reader. A shorter
    // row leaves the fields after it at their defaults, and a row that states only defaults reads as
    // none; letters for fields or dimensions the base lacks are kept (the writer writes a letter for
    // each the base has).
    // "D": one decimals letter per value field of the base (always written).
    void WriteDecimals(TextWriter& writer, const Base& base, std::span<const TableColumn> columns) const;
    void ReadDecimals(TextReader& reader, std::span<TableColumn> columns) const;
    // "R": one colouring letter per value field, when some colouring is set.
    void WriteSignColourings(TextWriter& writer, const Base& base, std::span<const TableColumn> columns) const;
    void ReadSignColourings(TextReader& reader, std::span<TableColumn> columns) const;
    // "T": an item-display letter per dimension in use, when one is set.
    void WriteItemDisplays(TextWriter& writer, const Base& base, std::span<const TableColumn> columns) const;
    void ReadItemDisplays(TextReader& reader, std::span<TableColumn> columns) const;
    // "Y" and the date style letter, when the date column is shown or a "Y" line was read (`stated`).
    void WriteDateStyle(TextWriter& writer, int32_t dateStyle, int32_t stated, std::span<const TableColumn> columns) const;
    // The letter is the key's second one or, without it, the next field. A date style is taken
    // whether or not the date column is shown, and `stated` set; FinishDateStyle gives it its meaning.
    void ReadDateStyle(std::string_view key, TextReader& reader, int32_t& dateStyle, int32_t& stated) const;
    // After a definition is read: with the date column hidden and no "Y" line read, the template has
    // the default style (`currentStyle`). A style read is kept, and written back, whether or not the
    // column is shown: a columns line changed or kept as written would otherwise lose it with no word.
    void FinishDateStyle(int32_t& dateStyle, int32_t stated, int32_t currentStyle, std::span<const TableColumn> columns) const;
    // Whether the definition stores a date style (WriteDateStyle writes one): the date column is shown
    // or a "Y" line was read. A template that stores none follows the program's style.
    bool StoresDateStyle(int32_t stated, std::span<const TableColumn> columns) const
    {
        return stated != 0 || columns[size_t(layout.dateColumn)].shown != 0;
    }

    // The code of a column, a dimension by its number (as every reader of the codes takes it).
    void AppendColumnCode(String& out, int32_t column) const;
    // The sort-key lines under `letter` ("Q" or "S"), at least one; a dimension column by the number
    // the file gives its dimension (Base::DimensionOrderIndex).
    void WriteSortKeys(TextWriter& writer, char letter, const Base& base, std::span<const TableSortKey> keys,
                       int32_t keyCount) const;
    // A sort-key line after its key: the key number the key's second letter, the column its code (in
    // any spelling ReadShownColumnsLine takes), then its fields (ReadSortKeyFields). A code of no
    // sortable column is noted on the reader.
    void ReadSortKey(std::string_view key, TextReader& reader, std::span<TableSortKey> keys,
                     int32_t& keyCount) const;

    // The "sort" option: a column code, optionally ":" and the key's letter for that column, makes the
    // only sort key; a code of no sortable column changes nothing.
    void SetSortOption(const char* value, std::span<TableSortKey> keys, int32_t& keyCount) const;
    // The "sort" value SetSortOption reads back into the key: the column's code (a dimension by its
    // number 1-32), ":" and the letter of the key's mode word for that column.
    void WriteSortOption(String& out, const TableSortKey& key) const;

    // The selection lines of the older bullet files ("C", "L", "V", "Y", "1".."6" with their own key
    // forms); false for any other key.
    [[nodiscard]] static bool ReadOldSelectionKey(std::string_view key, TextReader& reader, SelectionTexts& selection);

    // "xtnh" or "xtna".
    static void WriteTextExport(TextWriter& writer, int32_t choice);
    // Takes "xtna" and "xtnh"; false for any other key.
    [[nodiscard]] static bool ReadTextExport(std::string_view key, int32_t& choice);

    // The template element's contents up to "</template>": "selection", "columns" and "values" here;
    // `other(reader)` takes the elements of the template's own (false when it does not know one, which
    // is then skipped and reported as 3900). Stops at the cancel flag.
    template <typename Other>
    void ReadXml(TextReader& reader, SelectionTexts& selection, std::span<TableColumn> columns, Other&& other) const;

private:
    // True when `code` is a spelling of the column's code that the readers take (IsCodeSpelling),
    // and the column of such a code (-1 for any other text).
    bool IsCodeSpelling(std::string_view code, int32_t column) const;
    int32_t ColumnOfCode(std::string_view code) const;
    // Whether the base has the column's value field or dimension, so that the "P" writer writes it
    // (WriteShownColumns).
    bool BaseHasColumn(const Base& base, int32_t column) const;
    // A letter row after its key: `take(i, letter)` takes letter i (false for a letter not in its
    // table); a row with such a letter or of more than `limit` letters is noted on the reader.
    template <typename Take>
    void ReadLetterRow(TextReader& reader, int32_t limit, Take&& take) const;

    // Which mode word of a sort key orders a column.
    enum class SortModeWord : int32_t { Date = 0, Item = 1, Text = 2, Value = 3 };
    SortModeWord SortModeWordOf(int32_t column) const;

    // Unknown attribute names are reported as 3901 and values that mean nothing as 3902 (while the
    // base reports XML errors); what is known is taken all the same.
    void ReadColumnsElement(TextReader& reader, std::span<TableColumn> columns, Base& base) const;
    void ReadValuesElement(TextReader& reader, std::span<TableColumn> columns, Base& base) const;

    TableColumnLayout layout;
};

// A width field: the number, or the width as it was when the field is empty.
void ReadWidthField(TextReader& reader, int32_t& width);

// The dimension (0-based) at a position of the base's dimension order, or -1 when none stands there.
// Without an order every dimension stands at its own position.
[[nodiscard]] int32_t DimensionAtOrderPosition(const Base& base, int32_t position);

// The key of the reader's current line (its first field, without moving the field cursor).
[[nodiscard]] std::string_view PeekKey(const TextReader& reader);

// A sort-key line: "S" or "Q", the key number and the column code together, then the fields "C", "D",
// "T" and "V" with their letters.
void WriteSortKeyLine(TextWriter& writer, char letter, int32_t number, const TableSortKey& key,
                      const String& columnCode);
// Reads the fields after a sort-key line's key (the column code already taken): "C", "D", "T" and "V",
// each with its letter, in any order, each at most once; a field left out (or its letter without a
// value) leaves its setting. A field of another first letter, given twice, empty, with a letter not
// in its table or with more after it, is noted on the reader and leaves its setting.
void ReadSortKeyFields(TextReader& reader, TableSortKey& key);
// The letters of the next field, each given to `take` with its position (at most `limit`): the
// number of letters the field holds (0 without a field).
template <typename Take>
int32_t ReadLetterField(TextReader& reader, int32_t limit, Take&& take);

// The number after an XML name's prefix ("dim", "value"), compared without regard to case: 0 for the
// prefix alone, -1 when the name is not the prefix followed by digits.
[[nodiscard]] int32_t NumberAfterXmlPrefix(std::string_view name, std::string_view prefix);

template <typename Take>
int32_t ReadLetterField(TextReader& reader, int32_t limit, Take&& take)
{
    if (!reader.NextFieldRaw())
        return 0;
    const char* letters = reader.Token();
    int32_t n = reader.TokenLength();
    for (int32_t i = 0; i < n && i < limit; ++i)
        take(i, letters[i]);
    return n;
}

template <typename Other>
void TableTemplatePart::ReadXml(TextReader& reader, SelectionTexts& selection, std::span<TableColumn> columns,
                                Other&& other) const
{
    Base& base = selection.GetBase();
    while (!IsErrorPending() && reader.NextMarkupToken()) {
        if (reader.Token()[0] != '<')
            continue;
        if (reader.IsTag("/template"))
            return;
        if (reader.IsTag("selection"))
            selection.ReadXml(reader);
        else if (reader.IsTag("columns"))
            ReadColumnsElement(reader, columns, base);
        else if (reader.IsTag("values"))
            ReadValuesElement(reader, columns, base);
        else if (!other(reader) && reader.TokenLength() > 1 && reader.Token()[1] != '/')
            SkipUnknownXmlElement(base, reader);  // an element, empty or not; no end tag
    }
}

}  // namespace vek
