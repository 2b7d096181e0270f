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

constexpr const char* kTableSignLetters = "-RG";
constexpr const char* kTableDateStyleLetters = "STWFGHUV";
// The last version date whose "P" values are column letters rather than codes joined by ",".
constexpr int32_t kTableLetterColumnsUntil = 20001218;

// A letter row of `count` letters where the writer writes `written`: never longer; shorter only in
// definitions written for another base (see TableTemplatePart).
bool LetterRowLengthAsWritten(const TemplateReadContext& context, int32_t count, int32_t written)
{
    return count == written || (count < written && context.WrittenForAnotherBase());
}

}  // namespace

int32_t TableValueDecimals(const TableColumn& column, const Base& base, int32_t i)
{
    return column.decimals >= 0 ? column.decimals : base.ValueFormat(i);
}

void TableTemplatePart::WriteShownColumns(String& out, const Base& base, std::span<const TableColumn> columns) const
{
    for (int32_t column = 0; column < layout.count; ++column) {
        if (layout.valueFieldOfColumn(column) >= base.ValueCount())
            continue;
        int32_t position = layout.dimensionOfColumn(column);
        if (position >= 0) {
            // Dimension columns are listed in the dimension order, each as "D" and the number of
            // the dimension, which is what the reader takes (a position read back as a number
            // would show another dimension in a base of another order).
            int32_t d = DimensionAtOrderPosition(base, position);
            if (d < 0 || !columns[size_t(layout.columnOfDimension(d))].shown)
                continue;
            if (!out.IsEmpty())
                out.AppendChar(',');
            layout.appendColumnCode(out, column, d + 1);
            continue;
        }
        if (!columns[size_t(column)].shown)
            continue;
        if (!out.IsEmpty())
            out.AppendChar(',');
        layout.appendColumnCode(out, column, 0);
    }
}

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

bool TableTemplatePart::ReadShownColumns(std::string_view value, int32_t version, std::span<TableColumn> columns) const
{
    auto show = [this, columns](int32_t column) {
        if (column >= 0 && column < layout.count)
            columns[size_t(column)].shown = 1;
    };
    if (version <= kTableLetterColumnsUntil) {
        for (char letter : value)
            show(layout.columnOfLetter(letter, version));
        return true;
    }
    bool asWritten = true;
    const char* p = value.data();
    const char* end = p + value.size();
    while (p < end) {
        const char* stop = static_cast<const char*>(std::memchr(p, ',', size_t(end - p)));
        if (!stop)
            stop = end;
        int32_t used = 0;
        const int32_t column = layout.columnFromCode(p, stop, used);
        // A code of no column, or one with more after it than its column takes ("QQ", "V9x").
        if (column < 0 || used != int32_t(stop - p))
            asWritten = false;
        show(column);
        p = stop < end ? stop + 1 : end;
    }
    return asWritten;
}

void TableTemplatePart::ReadShownColumnsLine(const Base& base, TextReader& reader, int32_t version,
                                             std::span<TableColumn> columns) const
{
    for (TableColumn& column : columns)
        column.shown = 0;
    if (!reader.NextFieldRaw())
        return;
    const std::string_view value(reader.Token(), size_t(reader.TokenLength()));
    if (!ReadShownColumns(value, version, columns)) {
        reader.NoteFieldNotAsWritten();
        return;
    }
    if (version <= kTableLetterColumnsUntil)
        return;
    // The codes come back as the writer writes the columns read: the others than dimension columns
    // in their order; a dimension column where the base uses its dimension (the first dimension
    // always has its place), written by its number in the dimension order the save sets up (so
    // compared as a set, each once).
    String written;
    WriteShownColumns(written, base, columns);
    std::vector<std::string_view> others;
    std::vector<std::string_view> writtenOthers;
    std::vector<std::string_view> dimensions;
    bool asWritten = !value.ends_with(',');
    auto split = [this, &asWritten](std::string_view text, std::vector<std::string_view>& nonDimension,
                                     std::vector<std::string_view>* dimension) {
        while (!text.empty()) {
            const size_t comma = std::min(text.find(','), text.size());
            const std::string_view code = text.substr(0, comma);
            text.remove_prefix(std::min(comma + 1, text.size()));
            int32_t used = 0;
            const int32_t column = layout.columnFromCode(code.data(), code.data() + code.size(), used);
            if (column < 0 || layout.dimensionOfColumn(column) < 0) {
                nonDimension.push_back(code);
                continue;
            }
            if (dimension == nullptr)
                continue;
            int32_t d = 0;
            while (d < int32_t(kDimensionCount) && layout.columnOfDimension(d) != column)
                ++d;
            String canonical;
            if (d < int32_t(kDimensionCount))
                layout.appendColumnCode(canonical, column, d + 1);
            // A dimension the base does not use is kept as written, and written again once it is in
            // use: a template file holds no components, and its templates must read all the same.
            asWritten = asWritten && d < int32_t(kDimensionCount) && canonical.View() == code;
            dimension->push_back(code);
        }
    };
    split(value, others, &dimensions);
    split(written.View(), writtenOthers, nullptr);
    std::sort(dimensions.begin(), dimensions.end());
    if (!asWritten || others != writtenOthers || std::adjacent_find(dimensions.begin(), dimensions.end()) != dimensions.end())
        reader.NoteFieldNotAsWritten();
}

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

void TableTemplatePart::ReadDecimals(const Base& base, const TemplateReadContext& context, TextReader& reader, std::span<TableColumn> columns) const
{
    bool asWritten = true;
    const int32_t count = ReadLetterField(reader, kMaxValueCount, [this, columns, &asWritten](int32_t i, char letter) {
        int32_t decimals = -1;
        ParseDigitFtmCodeLetter(decimals, letter);
        if (decimals < 0)
            asWritten = false;
        else
            columns[size_t(layout.firstValue + i)].decimals = decimals;
    });
    if (!asWritten || count == 0 || !LetterRowLengthAsWritten(context, count, base.ValueCount()))
        reader.NoteFieldNotAsWritten();
}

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

void TableTemplatePart::ReadSignColourings(const Base& base, const TemplateReadContext& context, TextReader& reader, std::span<TableColumn> columns) const
{
    bool asWritten = true;
    bool coloured = false;
    const int32_t count = ReadLetterField(reader, kMaxValueCount, [&](int32_t i, char letter) {
        const char* at = letter != 0 ? std::strchr(kTableSignLetters, letter) : nullptr;
        if (at == nullptr) {
            asWritten = false;
            return;
        }
        columns[size_t(layout.firstValue + i)].signColouring = int32_t(at - kTableSignLetters);
        coloured = coloured || at != kTableSignLetters;
    });
    // A row without a colouring is not written.
    if (!asWritten || !coloured || !LetterRowLengthAsWritten(context, count, base.ValueCount()))
        reader.NoteFieldNotAsWritten();
}

void TableTemplatePart::WriteItemDisplays(TextWriter& writer, const Base& base,
                                          std::span<const TableColumn> columns) const
{
    int32_t lastDimension = base.DimsInUse();  // dimensions 0 .. DimsInUse() are in use
    auto display = [&](int32_t d) { return columns[size_t(layout.columnOfDimension(d))].itemDisplay; };
    bool displaySet = false;
    for (int32_t d = 0; d <= lastDimension && d < int32_t(kDimensionCount); ++d)
        displaySet = displaySet || display(d) != -1;
    if (!displaySet)
        return;
    writer.PutChar('T');
    writer.PutSeparator();
    for (int32_t d = 0; d <= lastDimension && d < int32_t(kDimensionCount); ++d)
        writer.PutChar(uint8_t(DisplayLetterFromCode(display(d))));
    writer.EndRow();
}

void TableTemplatePart::ReadItemDisplays(const Base& base, const TemplateReadContext& context, TextReader& reader, std::span<TableColumn> columns) const
{
    bool asWritten = true;
    bool displaySet = false;
    const int32_t count = ReadLetterField(reader, int32_t(kDimensionCount), [&](int32_t d, char letter) {
        // "-" is the window's default display; another letter not in the table would be written so.
        const int32_t display = DisplayCodeFromLetter(letter);
        asWritten = asWritten && (display >= 0 || letter == '-');
        displaySet = displaySet || display >= 0;
        columns[size_t(layout.columnOfDimension(d))].itemDisplay = display;
    });
    // One letter for each dimension in use (dimensions 0 .. DimsInUse()), when one is set.
    const int32_t written = std::min(base.DimsInUse() + 1, int32_t(kDimensionCount));
    if (!asWritten || !displaySet || !LetterRowLengthAsWritten(context, count, written))
        reader.NoteFieldNotAsWritten();
}

void TableTemplatePart::WriteDateStyle(TextWriter& writer, int32_t dateStyle, std::span<const TableColumn> columns) const
{
    if (!columns[size_t(layout.dateColumn)].shown)
        return;
    char letter = LetterAt(kTableDateStyleLetters, dateStyle);
    writer.PutChar('Y');
    if (letter != 0)
        writer.PutChar(uint8_t(letter));
    writer.EndRow();
}

void TableTemplatePart::ShownColumnsRead(TextReader& reader, TableLinesRead& read,
                                         std::span<const TableColumn> columns) const
{
    read.shownColumnsRead = true;
    if (read.dateStyleLine > 0 && !columns[size_t(layout.dateColumn)].shown)
        reader.NoteLineNotAsWritten(read.dateStyleLine);
}

void TableTemplatePart::ReadDateStyle(std::string_view key, TextReader& reader, int32_t& dateStyle,
                                      TableLinesRead& read, std::span<const TableColumn> columns) const
{
    read.dateStyleLine = reader.LineCount();
    if (read.shownColumnsRead && !columns[size_t(layout.dateColumn)].shown)
        reader.NoteFieldNotAsWritten();
    char letter = key.size() == 2 ? key[1] : '\0';
    if (key.size() == 1) {
        // "Y" alone is what the writer writes for a style without a letter, which it keeps.
        if (!reader.NextFieldChar(letter))
            return;
        reader.NoteFieldNotAsWritten();
    }
    const char* at = letter != 0 ? std::strchr(kTableDateStyleLetters, letter) : nullptr;
    if (at != nullptr)
        dateStyle = int32_t(at - kTableDateStyleLetters);
    else
        reader.NoteFieldNotAsWritten();
}

void TableTemplatePart::AppendColumnCode(String& out, int32_t column) const
{
    int32_t d = layout.dimensionOfColumn(column);
    layout.appendColumnCode(out, column, d >= 0 ? d + 1 : 0);
}

void TableTemplatePart::WriteSortKeys(TextWriter& writer, char letter,
                                      std::span<const TableSortKey> keys, int32_t keyCount) const
{
    int32_t count = std::clamp(keyCount, 1, kMaxTableSortKeys);
    for (int32_t k = 0; k < count; ++k) {
        const TableSortKey& key = keys[size_t(k)];
        String code;
        AppendColumnCode(code, key.column);
        WriteSortKeyLine(writer, letter, k + 1, key, code);
    }
}

void TableTemplatePart::ReadSortKey(std::string_view key, TextReader& reader, std::span<TableSortKey> keys,
                                    int32_t& keyCount) const
{
    int32_t n = key[1] - '0';
    TableSortKey& sortKey = keys[size_t(n - 1)];
    int32_t used = 0;
    const std::string_view code = key.substr(2);
    int32_t column = layout.columnFromCode(code.data(), code.data() + code.size(), used);
    String written;
    const bool sortable = layout.isSortable(column);
    if (sortable) {
        sortKey.column = column;
        AppendColumnCode(written, column);
    }
    if (!sortable || written.View() != code)
        reader.NoteFieldNotAsWritten();
    ReadSortKeyFields(reader, sortKey);
    keyCount = std::max(keyCount, n);
}

TableTemplatePart::SortModeWord TableTemplatePart::SortModeWordOf(int32_t column) const
{
    if (layout.dimensionOfColumn(column) >= 0)
        return SortModeWord::Item;
    if (layout.valueFieldOfColumn(column) >= 0)
        return SortModeWord::Value;
    if (column == layout.cardIdColumn || column == layout.dateColumn)
        return SortModeWord::Date;
    return SortModeWord::Text;
}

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
    writer.WriteLine(choice == kTextExportHeaders ? "xtnh" : "xtna");
}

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
        const int32_t column = layout.columnFromXmlName(name.View());
        if (column < 0) {
            ReportUnknownXmlWord(base, name.CStr());
            continue;
        }
        bool shown = columns[size_t(column)].shown != 0;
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

void ReadWidthField(TextReader& reader, int32_t& width)
{
    int32_t read = 0;
    if (reader.NextFieldInt(read))
        width = read;
}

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

std::string_view PeekKey(const TextReader& reader)
{
    const char* start = reader.LineStart();
    const char* end = reader.LineEnd();
    const char* p = start;
    while (p < end && *p != '\t')
        ++p;
    return {start, size_t(p - start)};
}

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

void ReadSortKeyFields(TextReader& reader, TableSortKey& key)
{
    struct SortField {
        char letter;
        int32_t& index;
        void (*parse)(int32_t& index, char letter);
        char (*code)(int32_t index);
    };
    const SortField fields[] = {{'C', key.dateDirection, ParseSortDirectionCode, SortDirectionCode},
                                {'D', key.itemDisplay, ParseItemDisplayCode, ItemDisplayCode},
                                {'T', key.textDirection, ParseSortDirectionCode, SortDirectionCode},
                                {'V', key.valueSort, ParseValueSortCode, ValueSortCode}};
    for (const SortField& field : fields) {
        if (!reader.NextFieldRaw() || reader.TokenLength() == 0 || reader.Token()[0] != field.letter) {
            reader.NoteFieldNotAsWritten();
            continue;
        }
        const std::string_view read(reader.Token(), size_t(reader.TokenLength()));
        if (read.size() > 1)
            field.parse(field.index, read[1]);
        // The field as WriteSortKeyLine writes it for the letter taken.
        std::string written(1, field.letter);
        if (const char code = field.code(field.index); code != 0)
            written.push_back(code);
        if (read != written)
            reader.NoteFieldNotAsWritten();
    }
}

int32_t NumberAfterXmlPrefix(std::string_view name, std::string_view prefix)
{
    return CStrNumberAfterPrefixNoCase(name, prefix, 2);
}

}  // namespace vek
