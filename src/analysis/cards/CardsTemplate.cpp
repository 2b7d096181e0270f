// CardsTemplate: the keyed lines of the cards analysis template.
#include "analysis/cards/CardsTemplate.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "files/xmlinterface/XmlErrorReports.h"
#include "foundation/memory/BitSet.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/OptionLetters.h"
#include "foundation/strings/String.h"
#include "analysis/AnalysisCodeLetters.h"
#include "analysis/TemplateKeyFields.h"
#include "model/base/Base.h"
#include "model/dimensions/Dimension.h"

namespace vek {

namespace {

// The version date up to which the letter form of "P" had its first letters.
constexpr int32_t kFirstLetterColumnsUntil = 19981028;
// The widths an "xW" line of a bullet file carries: the first seven go to columns 0-6 and the rest
// to columns 30 onward, so the fortieth lands in column 62.
constexpr int32_t kBulletWidthCount = 40;

// The columns of the letter form of "P" (files up to 20001218).
int32_t ColumnOfLetter(char letter, int32_t version)
{
    // Up to that version 'L', '2' and 'V' named dimension 2, the first value and the line text;
    // from then on they name the line text, dimension 2 and the first value, and every other
    // letter reads alike in both.
    if (version <= kFirstLetterColumnsUntil) {
        if (letter == 'L')
            return cards_column::kDimension2;
        if (letter == '2')
            return cards_column::kFirstValue;
        if (letter == 'V')
            return cards_column::kLineText;
    }
    switch (letter) {
    case 'I': return cards_column::kCardId;
    case 'T': return cards_column::kTitle;
    case '1': return cards_column::kDimension1;
    case '2': return cards_column::kDimension2;
    case 'L': return cards_column::kLineText;
    case 'V': return cards_column::kFirstValue;
    default: break;
    }
    // 'a'-'e' give columns 7-11, '3'-'9' give columns 30-36 and 'A'-'C' give columns 37-39; e.g.
    // '5' is 30 + 2 = 32; any other letter gives -1.
    if (letter >= 'a' && letter <= 'e')
        return 7 + (letter - 'a');
    if (letter >= '3' && letter <= '9')
        return 30 + (letter - '3');
    if (letter >= 'A' && letter <= 'C')
        return 37 + (letter - 'A');
    return -1;
}

// The separator is written always and the width only when non-zero, so a default width is an empty
// field, which the width readers take as the default.
void PutCardsWidthField(TextWriter& writer, int32_t width)
{
    writer.PutSeparator();
    if (width != 0)
        writer.PutInt(width);
}

// The cards table as the shared table-template code sees it: its column count, its first value,
// card id and date columns, and the functions it calls to map columns to dimensions, value fields,
// codes, old letters and XML names when it reads or writes a line.
constexpr TableColumnLayout kCardsTableLayout{cards_column::kCount,
                                               cards_column::kFirstValue,
                                               cards_column::kCardId,
                                               cards_column::kDate,
                                               CardsColumnOfDimension,
                                               DimensionOfCardsColumn,
                                               ValueFieldOfCardsColumn,
                                               IsSortableCardsColumn,
                                               CardsColumnFromCode,
                                               AppendCardsColumnCode,
                                               ColumnOfLetter,
                                               CardsColumnFromXmlName};
constexpr TableTemplatePart kCardsTablePart{kCardsTableLayout};

}  // namespace

// The selection works on the same base; the settings are then filled from the base and the current
// date style.
CardsTemplate::CardsTemplate(Base& base) : AnalysisTemplate(TemplateKind::Cards, base), selection(base)
{
    SetDefaults();
}

CardsTemplate::~CardsTemplate() = default;

void CardsTemplate::SetDefaults() { settings.SetDefaults(GetBase(), GetDateStyle()); }

// After the shared handling, the selection follows codes the change renamed; whether it changed
// anything is not used.
void CardsTemplate::OnBaseChange(const ChangeRecord& record)
{
    AnalysisTemplate::OnBaseChange(record);
    (void)selection.FollowRenamedCodes(record);
}

// Only a template still on style `from` moves to `to`, and not one that keeps a date style of its
// own.
void CardsTemplate::FollowDateStyle(int32_t from, int32_t to)
{
    if (settings.dateStyle == from && !KeepsOwnDateStyle())
        settings.dateStyle = to;
}

// Only a template with a parent can keep its own date style, and then only where the table part
// finds the style stored by the stated flag and the columns.
bool CardsTemplate::KeepsOwnDateStyle() const
{
    return Parent() != nullptr && kCardsTablePart.StoresDateStyle(settings.dateStyleStated, settings.columns);
}

void CardsTemplate::Reset()
{
    AnalysisTemplate::Reset();
    selection.Clear();
    SetDefaults();
}

void CardsTemplate::WriteShownColumns(String& out) const
{
    kCardsTablePart.WriteShownColumns(out, GetBase(), settings.columns);
}

void CardsTemplate::ReadShownColumns(std::string_view value, int32_t version)
{
    kCardsTablePart.ReadShownColumns(value, version, GetBase(), settings.columns);
}

// True when the key is the cards template's and its line was read; false hands the line back to
// ReadKeyLine. `key` must not be empty: key[0] is read unchecked. Each taken branch passes the key
// field with NextFieldRaw before reading values.
bool CardsTemplate::ReadOwnKey(std::string_view key, TextReader& reader, const TemplateReadContext& context)
{
    char first = key[0];
    char second = key.size() > 1 ? key[1] : '\0';
    // Only bullet files carry the old selection keys and the "xW" width line; other files go
    // straight to the keys below.
    if (context.IsBulletFile()) {
        if (TableTemplatePart::ReadOldSelectionKey(key, reader, selection))
            return true;
        if (key == "xW") {
            (void)reader.NextFieldRaw();
            for (int32_t i = 0; i < kBulletWidthCount; ++i) {
                int32_t column = i < 7 ? i : 30 + (i - 7);
                ReadWidthField(reader, settings.columns[size_t(column)].width);
            }
            return true;
        }
    }
    switch (first) {
    case 'B':
        (void)reader.NextFieldRaw();
        // The rest of the key after 'B' tells the selection which of its lines this is.
        return selection.ReadKeyLine(key.substr(1), reader);
    case 'D':
        if (key.size() != 1)
            return false;
        (void)reader.NextFieldRaw();
        kCardsTablePart.ReadDecimals(reader, settings.columns);
        return true;
    case 'G':
        // Only "GC" sets the flag; any other key starting with 'G' is left to the shared reader.
        if (key != "GC")
            return false;
        (void)reader.NextFieldRaw();  // a key of no field: what follows it is left over
        settings.gcFlag = 1;
        return true;
    case 'P':
        if (key.size() != 1)
            return false;
        (void)reader.NextFieldRaw();
        // The file's version is passed on because the letter form of "P" names columns differently
        // up to kFirstLetterColumnsUntil.
        kCardsTablePart.ReadShownColumnsLine(reader, context.version, GetBase(), settings.columns);
        return true;
    case 'Q':
        // Keys "Q1" to "Q8"; the table part reads from the key which sort key the line sets and
        // may change the count.
        if (second < '1' || second > '8')
            return false;
        (void)reader.NextFieldRaw();
        kCardsTablePart.ReadSortKey(key, reader, settings.sortKeys, settings.sortKeyCount);
        return true;
    case 'R':
        if (key.size() != 1)
            return false;
        (void)reader.NextFieldRaw();
        kCardsTablePart.ReadSignColourings(reader, settings.columns);
        return true;
    case 'S':
        if (key.size() != 1)
            return false;
        (void)reader.NextFieldRaw();
        {
            // The groups' content and the lines', each of "NSA"; the lines' left out keeps its
            // default.
            (void)reader.NextFieldRaw();
            // The token is the field just passed: "AS" sets groups All and lines Selected; "N"
            // sets groups None and keeps the lines' content.
            const std::string_view letters(reader.Token(), size_t(reader.TokenLength()));
            const int32_t groups = ReadCodeLetter(letters.substr(0, 1), kCardsContentLetters);
            const int32_t lines = letters.size() > 1 ? ReadCodeLetter(letters.substr(1, 1), kCardsContentLetters)
                                                     : int32_t(settings.linesContent);
            // An empty field, more than two letters or a letter outside "NSA" leaves both contents
            // as they were and notes the field as not as written; the line still counts as read,
            // so it is not offered to the shared reader.
            if (letters.empty() || letters.size() > 2 || groups < 0 || lines < 0) {
                reader.NoteFieldNotAsWritten();
                return true;
            }
            settings.groupsContent = CardsContent(groups);
            settings.linesContent = CardsContent(lines);
        }
        return true;
    case 'T':
        if (key.size() != 1)
            return false;
        (void)reader.NextFieldRaw();
        kCardsTablePart.ReadItemDisplays(reader, settings.columns);
        return true;
    case 'Y':
        (void)reader.NextFieldRaw();
        kCardsTablePart.ReadDateStyle(key, reader, settings.dateStyle, settings.dateStyleStated);
        return true;
    case 'w': {
        // The column is chosen before the length check, but a key of any length other than two
        // still returns false before a field is passed.
        int32_t column = second == 'C' ? cards_column::kCardId
                         : second == 'Y' ? cards_column::kTitle
                         : second == 'L' ? cards_column::kLineText
                         : second == 'H' ? cards_column::kOrigin
                                         : -1;
        if (key.size() != 2)
            return false;
        (void)reader.NextFieldRaw();
        // Every width the writer writes (any but 0), and 0 or an empty field for the default, which it
        // leaves out; widths left out at the end keep theirs. The widths of value fields the base lacks
        // and of dimensions without components yet (a template file has none) are kept.
        if (column >= 0) {
            (void)ReadWrittenWidthField(reader, 1, settings.columns[size_t(column)].width);
        } else if (second == 'V') {
            // Each width in turn goes to the next value column, for every value field there can
            // be, whether or not the base has it.
            for (int32_t i = 0; i < kMaxValueCount; ++i)
                (void)ReadWrittenWidthField(reader, 1, settings.columns[size_t(cards_column::kFirstValue + i)].width);
        } else if (second == 'D') {
            for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
                (void)ReadWrittenWidthField(reader, 1, settings.columns[size_t(CardsColumnOfDimension(d))].width);
        } else {
            return false;
        }
        return true;
    }
    case 'x':
        (void)reader.NextFieldRaw();
        // Every 'x' key's field is passed; ReadTextExport decides whether the key is a text-export
        // key.
        return TableTemplatePart::ReadTextExport(key, settings.textExportChoice);
    default:
        return false;
    }
}

void CardsTemplate::FinishRead(const TemplateReadContext& context)
{
    AnalysisTemplate::FinishRead(context);
    // Runs after every line is read, so the date style is settled from what the file stated, the
    // window's style and the columns together.
    kCardsTablePart.FinishDateStyle(settings.dateStyle, settings.dateStyleStated, GetDateStyle(), settings.columns);
}

bool CardsTemplate::ReadKeyLine(TextReader& reader, const TemplateReadContext& context)
{
    // An empty key goes straight to the shared reader, which keeps ReadOwnKey from reading key[0]
    // of an empty key.
    std::string_view key = PeekKey(reader);
    if (!key.empty() && ReadOwnKey(key, reader, context)) {
        // Fields left after an own key's values are noted, except in bullet files.
        if (!context.IsBulletFile())
            NoteFieldsLeftOver(reader);
        return true;
    }
    reader.RestartLine();  // an own key's reader may have passed fields before it gave the line up
    return AnalysisTemplate::ReadKeyLine(reader, context);
}

bool CardsTemplate::NarrowsAdmission(std::string_view key) const
{
    // Every 'B' key is a selection line, so it narrows what the template admits.
    return key.starts_with('B') || AnalysisTemplate::NarrowsAdmission(key);
}

void CardsTemplate::AdmitNothing()
{
    selection.SetAdmitsNothing(true);
}

void CardsTemplate::WriteDefinition(TextWriter& writer) const
{
    const Base& base = GetBase();
    int32_t values = base.ValueCount();
    AnalysisTemplate::WriteDefinition(writer);
    selection.Write(writer, 'B');

    kCardsTablePart.WriteShownColumnsLine(writer, base, settings.columns);

    kCardsTablePart.WriteDecimals(writer, base, settings.columns);
    kCardsTablePart.WriteSignColourings(writer, base, settings.columns);

    // The "S" line is written only when a content differs from the default Selected; where
    // LetterAt gives no letter, 'S' is written in its place.
    if (settings.groupsContent != CardsContent::Selected || settings.linesContent != CardsContent::Selected) {
        char groups = LetterAt(kCardsContentLetters, int32_t(settings.groupsContent));
        char lines = LetterAt(kCardsContentLetters, int32_t(settings.linesContent));
        writer.PutChar('S');
        writer.PutSeparator();
        writer.PutChar(uint8_t(groups != 0 ? groups : 'S'));
        writer.PutChar(uint8_t(lines != 0 ? lines : 'S'));
        writer.EndRow();
    }
    if (settings.gcFlag != 0)
        writer.WriteLine("GC");
    kCardsTablePart.WriteDateStyle(writer, settings.dateStyle, settings.dateStyleStated, settings.columns);
    kCardsTablePart.WriteItemDisplays(writer, base, settings.columns);

    const struct {
        const char* key;
        int32_t column;
    } singleWidths[] = {{"wC", cards_column::kCardId},
                        {"wY", cards_column::kTitle},
                        {"wL", cards_column::kLineText},
                        {"wH", cards_column::kOrigin}};
    // Only set (non-zero) widths get a line; a width with no line keeps its value when read.
    for (const auto& entry : singleWidths) {
        int32_t width = settings.columns[size_t(entry.column)].width;
        if (width != 0)
            writer.WriteKeyIntLine(entry.key, width);
    }
    // The value widths run one column past the last value field.
    bool valueWidths = false;
    // The loop runs to `values` inclusive: with 3 value fields, the columns kFirstValue to
    // kFirstValue + 3 are checked and written.
    for (int32_t i = 0; i <= values; ++i)
        valueWidths = valueWidths || settings.columns[size_t(cards_column::kFirstValue + i)].width != 0;
    if (valueWidths) {
        writer.PutText("wV");
        for (int32_t i = 0; i <= values; ++i)
            PutCardsWidthField(writer, settings.columns[size_t(cards_column::kFirstValue + i)].width);
        writer.EndRow();
    }
    // The widths by the number the file gives each dimension, as the reader takes them: as many as
    // the dimension order has places, or up to the last number with a width.
    auto dimensionWidth = [&](int32_t number) {
        // An order place with no dimension, or a dimension without components, writes 0, which
        // PutCardsWidthField leaves as an empty field.
        const int32_t d = base.DimensionAtOrderIndex(number);
        if (d < 0 || !base.DimensionHasComponents(d))
            return 0;
        return settings.columns[size_t(CardsColumnOfDimension(d))].width;
    };
    // As many fields as the dimension order has places (kDimensionCount when it has none),
    // extended to the last number with a width: an order of 5 places and a width at number 7 give
    // 8 fields.
    int32_t widths = base.DimensionOrderCount() > 0 ? base.DimensionOrderCount() : int32_t(kDimensionCount);
    bool dimensionWidths = false;
    for (int32_t n = 0; n < int32_t(kDimensionCount); ++n) {
        if (dimensionWidth(n) != 0) {
            dimensionWidths = true;
            widths = std::max(widths, n + 1);
        }
    }
    if (dimensionWidths) {
        writer.PutText("wD");
        for (int32_t n = 0; n < widths; ++n)
            PutCardsWidthField(writer, dimensionWidth(n));
        writer.EndRow();
    }

    kCardsTablePart.WriteSortKeys(writer, 'Q', base, settings.sortKeys, settings.sortKeyCount);
    TableTemplatePart::WriteTextExport(writer, settings.textExportChoice);
}

void CardsTemplate::ReadXml(TextReader& reader)
{
    // The callback takes the elements the shared XML reader leaves: export options and "contents";
    // it answers false for any other tag.
    kCardsTablePart.ReadXml(reader, selection, settings.columns, [this](TextReader& element) {
        if (element.IsTag("export-options")) {
            Export().ReadXmlAttributes(element, GetBase());
            return true;
        }
        if (!element.IsTag("contents"))
            return false;
        String name;
        String value;
        while (element.NextAttribute(name, value)) {
            bool groups = CStrEqualNoCase(name.View(), "groups");
            if (!groups && !CStrEqualNoCase(name.View(), "lines")) {
                ReportUnknownXmlWord(GetBase(), name.CStr());
                continue;
            }
            // An empty value reads as none; an unknown value is reported and leaves that content
            // as it was; an attribute other than groups or lines is reported and skipped.
            int32_t content = value.IsEmpty() || CStrEqualNoCase(value.View(), "none") ? 0
                              : CStrEqualNoCase(value.View(), "selected")                ? 1
                              : CStrEqualNoCase(value.View(), "all")                     ? 2
                                                                                         : -1;
            if (content >= 0)
                (groups ? settings.groupsContent : settings.linesContent) = CardsContent(content);
            else
                ReportBadXmlValue(GetBase(), value.CStr(), name.CStr());
        }
        return true;
    });
}

void CardsTemplate::CollectSelectionComponents(BitSet& components)
{
    selection.CollectNamedComponents(components);
}

void CardsTemplate::CollectSelectedLines(BitSet& lines)
{
    selection.MarkSelectedLines(lines);
}

void CardsTemplate::SetOption(const char* optionName, const char* value)
{
    // "sort" goes to the sort keys even with a null value; any other option goes to the selection
    // when both name and value are given, and to the shared options when the selection does not
    // take it.
    if (optionName && std::strcmp(optionName, "sort") == 0) {
        kCardsTablePart.SetSortOption(value, settings.sortKeys, settings.sortKeyCount);
        return;
    }
    if (optionName && value && selection.SetOption(optionName, value))
        return;
    AnalysisTemplate::SetOption(optionName, value);
}

void CardsTemplate::AppendSortOption(String& out, const CardsSortKey& key)
{
    kCardsTablePart.WriteSortOption(out, key);
}

int64_t CardsTemplate::StoredSize() const
{
    return AnalysisTemplate::StoredSize() + selection.StoredSize() + 1752;
}

void CardsTemplate::TakeSelection(const SelectionTexts& taken)
{
    selection.Assign(taken);
}

}  // namespace vek
