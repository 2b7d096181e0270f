// LinesTemplate: the keyed lines of the lines analysis template.
#include "analysis/lines/LinesTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "files/xmlinterface/XmlErrorReports.h"
#include "foundation/memory/BitSet.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/OptionLetters.h"
#include "foundation/strings/String.h"
#include "text/TableOptions.h"
#include "analysis/AnalysisCodeLetters.h"
#include "analysis/TemplateKeyFields.h"
#include "analysis/cards/CardsColumns.h"
#include "model/base/Base.h"
#include "model/dates/DateExpression.h"
#include "model/dimensions/Dimension.h"

namespace vek {

namespace {

// A colouring value picks the letter at that position, so colouring 1 is written as 'R'; colouring
// 0 is never written.
constexpr const char* kLinesSignLetters = "-RG";
// Position 0 is the simple method ("IL") and position 1 the compound method ("IE"), matching both
// the reader and the writer.
constexpr const char* kInterestLetters = "LE";
// The number of widths on an older bullet file's "xW" line; FinishRead hands them out to the shown
// columns.
constexpr int32_t kOlderLinesWidthCount = 39;
// Widths below this are written as empty fields (the window's default).
constexpr int32_t kSmallestKeptWidth = 16;

// Older one-letter column codes; the version is not consulted. The ranges give raw column numbers
// that match the offsets of LinesDimensionOfColumn (column - 3) and LinesValueFieldOfColumn
// (column - 36): '1' gives column 3 and 'a' gives column 37. Any other letter gives -1.
int32_t LinesColumnOfLetter(char letter, int32_t /*version*/)
{
    switch (letter) {
    case 'I': return lines_column::kCardId;
    case 'T': return lines_column::kTitle;
    case 'L': return lines_column::kLineText;
    case 'V': return lines_column::kFirstValue;
    case 'S': return lines_column::kAccumulated;
    default: break;
    }
    if (letter >= 'a' && letter <= 'e')
        return 37 + (letter - 'a');
    if (letter >= '1' && letter <= '9')
        return 3 + (letter - '1');
    if (letter >= 'A' && letter <= 'C')
        return 12 + (letter - 'A');
    return -1;
}


// The separator is written even for a small width, so every later field keeps its position. A
// width below 16 leaves the field empty, which the reader takes as the default.
void PutKeptWidth(TextWriter& writer, int32_t width)
{
    writer.PutSeparator();
    if (width >= kSmallestKeptWidth)
        writer.PutInt(width);
}

// Writes the rate with a '.' decimal point and no grouping, whatever number format the display
// uses, so the reader's number parsing gets the same text back.
void PutRate(TextWriter& writer, const char* key, double rate)
{
    NumberFormat format;
    format.decimalSeparator = u'.';
    format.thousandsSeparator = 0;
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutDouble(rate, format);
    writer.EndRow();
}

}  // namespace

// Dimension columns lie between kDimension1 and kLineText, and the dimension index is the column
// minus 3; any other column gives -1.
int32_t LinesDimensionOfColumn(int32_t column)
{
    return column >= lines_column::kDimension1 && column < lines_column::kLineText ? column - 3 : -1;
}

// Value columns lie between kFirstValue and kAccumulated, and the field is the column minus 36;
// any other column gives -1.
int32_t LinesValueFieldOfColumn(int32_t column)
{
    return column >= lines_column::kFirstValue && column < lines_column::kAccumulated ? column - 36 : -1;
}

// `used` reports how many characters were consumed: 0 for no input, 1 for a one-letter code, or
// whatever the cards parser consumed for a D or V code. An unknown letter returns -1 with used
// still 1, unless the cards parser reset it. 'I' and 'C' both read as the card id.
int32_t LinesColumnFromCode(const char* text, const char* end, int32_t& used)
{
    used = 0;
    if (!text || text >= end)
        return -1;
    used = 1;
    switch (text[0]) {
    case 'I':
    case 'C': return lines_column::kCardId;
    case 'P': return lines_column::kDate;
    case 'T': return lines_column::kTitle;
    case 'L': return lines_column::kLineText;
    case 'S': return lines_column::kAccumulated;
    case 'H': return lines_column::kOrigin;
    default: break;
    }
    // Dimension and value codes read as in the cards template; only the column numbers differ.
    if (text[0] == 'D' || text[0] == 'V') {
        int32_t cardsColumn = CardsColumnFromCode(text, end, used);
        int32_t d = DimensionOfCardsColumn(cardsColumn);
        if (d >= 0)
            return lines_column::kDimension1 + d;
        int32_t field = ValueFieldOfCardsColumn(cardsColumn);
        if (field >= 0)
            return lines_column::kFirstValue + field;
    }
    return -1;
}

// The inverse of LinesColumnFromCode. A dimension is written by the number the caller passes, not
// by its column index. A value field is written as a letter, so field 2 gives "VC". A column with
// no code appends nothing.
void AppendLinesColumnCode(String& out, int32_t column, int32_t dimensionNumber)
{
    if (LinesDimensionOfColumn(column) >= 0) {
        out.AppendChar('D');
        out.AppendInt(dimensionNumber);
        return;
    }
    int32_t field = LinesValueFieldOfColumn(column);
    if (field >= 0) {
        out.AppendChar('V');
        out.AppendChar(char('A' + field));
        return;
    }
    switch (column) {
    case lines_column::kCardId: out.AppendChar('I'); break;
    case lines_column::kDate: out.AppendChar('P'); break;
    case lines_column::kTitle: out.AppendChar('T'); break;
    case lines_column::kLineText: out.AppendChar('L'); break;
    case lines_column::kAccumulated: out.AppendChar('S'); break;
    case lines_column::kOrigin: out.AppendChar('H'); break;
    default: break;
    }
}

namespace {

int32_t LinesColumnOfDimension(int32_t d) { return lines_column::kDimension1 + d; }

// Every real column except the accumulated balance may be a sort key.
bool IsSortableLinesColumn(int32_t column) { return column >= 0 && column != lines_column::kAccumulated; }

int32_t LinesColumnFromXmlName(std::string_view name);

// Hands the lines-specific column mappings to the shared TableTemplatePart, so its readers and
// writers of widths, decimals, sort keys and XML names work on lines column numbers.
constexpr TableColumnLayout kLinesTableLayout{lines_column::kCount,
                                               lines_column::kFirstValue,
                                               lines_column::kCardId,
                                               lines_column::kDate,
                                               LinesColumnOfDimension,
                                               LinesDimensionOfColumn,
                                               LinesValueFieldOfColumn,
                                               IsSortableLinesColumn,
                                               LinesColumnFromCode,
                                               AppendLinesColumnCode,
                                               LinesColumnOfLetter,
                                               LinesColumnFromXmlName};
constexpr TableTemplatePart kLinesTablePart{kLinesTableLayout};

}  // namespace

// Resets every setting, then shows six default columns: card id, title, the dimension column at
// index 1, line text, first value and accum. A statisticsDecimals of -1 makes StatisticsDecimals
// fall back to the base's first value format.
void LinesSettings::SetDefaults(const Base& base, int32_t currentDateStyle)
{
    *this = LinesSettings();
    dateStyle = currentDateStyle;
    for (int32_t column = 0; column < lines_column::kCount; ++column) {
        TableColumn& record = columns[size_t(column)];
        record.shown = column == lines_column::kCardId || column == lines_column::kTitle ||
                               column == lines_column::kDimension1 + 1 || column == lines_column::kLineText ||
                               column == lines_column::kFirstValue || column == lines_column::kAccumulated
                           ? 1
                           : 0;
        if (LinesValueFieldOfColumn(column) >= 0)
            record.decimals = -1;
    }
    statisticsDecimals = -1;
    (void)base;
}

// Drops shown columns the base cannot fill: a dimension index above DimsInUse, a value field at or
// past ValueCount, or the accum column when the main value field is past ValueCount. Columns of
// neither kind have d and field at -1, so they pass.
std::vector<int32_t> LinesShownColumns(const Base& base, const LinesSettings& settings)
{
    std::vector<int32_t> shown;
    for (int32_t column = 0; column < lines_column::kCount; ++column) {
        if (settings.columns[size_t(column)].shown == 0)
            continue;
        const int32_t d = LinesDimensionOfColumn(column);
        const int32_t field = LinesValueFieldOfColumn(column);
        if ((d > base.DimsInUse()) || (field >= 0 && field >= base.ValueCount()))
            continue;
        if (column == lines_column::kAccumulated && settings.mainValueField >= base.ValueCount())
            continue;
        shown.push_back(column);
    }
    return shown;
}

int32_t LinesSettings::ValueDecimals(const Base& base, int32_t i) const
{
    return TableValueDecimals(columns[size_t(lines_column::kFirstValue + i)], base, i);
}

int32_t LinesSettings::StatisticsDecimals(const Base& base) const
{
    return statisticsDecimals >= 0 ? statisticsDecimals : base.ValueFormat(0);
}

LinesTemplate::LinesTemplate(Base& base) : AnalysisTemplate(TemplateKind::Lines, base), selection(base)
{
    SetDefaults();
}

LinesTemplate::~LinesTemplate() = default;

void LinesTemplate::SetDefaults() { settings.SetDefaults(GetBase(), GetDateStyle()); }

// The selection's result is ignored; it only needs to keep its codes in step with renames.
void LinesTemplate::OnBaseChange(const ChangeRecord& record)
{
    AnalysisTemplate::OnBaseChange(record);
    (void)selection.FollowRenamedCodes(record);
}

// The template's date style follows a global change only while it still holds the old style and
// does not store its own.
void LinesTemplate::FollowDateStyle(int32_t from, int32_t to)
{
    if (settings.dateStyle == from && !KeepsOwnDateStyle())
        settings.dateStyle = to;
}

// A template keeps its own date style only when it has a parent and the shared part finds the
// style stated in it.
bool LinesTemplate::KeepsOwnDateStyle() const
{
    return Parent() != nullptr && kLinesTablePart.StoresDateStyle(settings.dateStyleStated, settings.columns);
}

void LinesTemplate::Reset()
{
    AnalysisTemplate::Reset();
    selection.Clear();
    olderWidths.clear();
    chart = ChartOptions();
    SetDefaults();
}

// An index outside 0..kMaxValueCount-1 changes nothing. Otherwise only that field's value column
// stays shown, so the shown value matches the balance field.
void LinesTemplate::SelectMainValueField(int32_t k)
{
    if (k < 0 || k >= kMaxValueCount)
        return;
    for (int32_t i = 0; i < kMaxValueCount; ++i)
        settings.columns[size_t(lines_column::kFirstValue + i)].shown = i == k ? 1 : 0;
    settings.mainValueField = k;
}

// Modes without a case, such as 2 or 7, show the period statistic. All flags are cleared first, so
// exactly one statistic remains.
void LinesTemplate::ShowSingleStatistic(int32_t valueMode)
{
    LinesStatistic statistic;
    switch (valueMode) {
    case 0: statistic = LinesStatistic::LineCount; break;
    case 1: statistic = LinesStatistic::CardCount; break;
    case 6: statistic = LinesStatistic::Average; break;
    case 8: statistic = LinesStatistic::Median; break;
    case 9: statistic = LinesStatistic::TurnoverTime; break;
    case 10: statistic = LinesStatistic::TurnoverRate; break;
    case 11: statistic = LinesStatistic::Maximum; break;
    case 12: statistic = LinesStatistic::Minimum; break;
    default: statistic = LinesStatistic::Period; break;
    }
    settings.statistics.Clear();
    settings.statistics[statistic] = 1;
}

void LinesTemplate::SetAllSignColouring(int32_t colouring)
{
    for (int32_t i = 0; i < kMaxValueCount; ++i)
        settings.columns[size_t(lines_column::kFirstValue + i)].signColouring = colouring;
    settings.statisticsColouring = colouring;
}

void LinesTemplate::WriteShownColumns(String& out) const
{
    kLinesTablePart.WriteShownColumns(out, GetBase(), settings.columns);
}

void LinesTemplate::ReadShownColumns(std::string_view value, int32_t version)
{
    kLinesTablePart.ReadShownColumns(value, version, GetBase(), settings.columns);
}

// Older bullet-file keys are tried first, and a key handled there never reaches the general
// switch. Returning false hands the line back to ReadKeyLine, which restarts it for the base
// template.
bool LinesTemplate::ReadOwnKey(std::string_view key, TextReader& reader, const TemplateReadContext& context)
{
    char first = key[0];
    char second = key.size() > 1 ? key[1] : '\0';
    if (context.IsBulletFile()) {
        if (TableTemplatePart::ReadOldSelectionKey(key, reader, selection))
            return true;
        if (key == "xW") {
            (void)reader.NextFieldRaw();
            olderWidths.assign(kOlderLinesWidthCount, 0);
            for (int32_t& width : olderWidths)
                ReadWidthField(reader, width);
            return true;
        }
        if (key == "P") {
            (void)reader.NextFieldRaw();
            int32_t n = 0;
            // Moves the shown dimension from column index 1 to index n - 1, so n = 3 shows
            // kDimension1 + 2; with n = 2 the same column is hidden and shown again.
            if (reader.NextFieldInt(n) && n >= 1 && n <= 6) {
                settings.columns[size_t(lines_column::kDimension1 + 1)].shown = 0;
                settings.columns[size_t(lines_column::kDimension1 + n - 1)].shown = 1;
            }
            return true;
        }
    }
    // Passes over the key itself, so the first field read afterwards is the key's value.
    auto skipKey = [&reader] { (void)reader.NextFieldRaw(); };
    switch (first) {
    case '+':
    case '-': {
        if (key.size() != 1)
            return false;
        skipKey();
        // A rate that is no finite number ("-", "nan") would be written back as no number at all, and
        // one left empty is no rate; 0 states the default, no interest, which the writer leaves out.
        double rate = 0.0;
        // A field that does not read as a number leaves the earlier rate in place.
        if (ReadWrittenNumberField(reader, rate))
            (first == '+' ? settings.positiveRate : settings.negativeRate) = rate;
        return true;
    }
    case 'B':
        skipKey();
        return selection.ReadKeyLine(key.substr(1), reader);
    case 'G':
        skipKey();
        chart.ReadKeyLine(key, reader);
        return true;
    case 'D':
        if (key.size() != 1)
            return false;
        skipKey();
        kLinesTablePart.ReadDecimals(reader, settings.columns);
        return true;
    case 'd': {
        if (key.size() != 1)
            return false;
        skipKey();
        (void)ReadDecimalsLetterField(reader, settings.statisticsDecimals);
        return true;
    }
    case 'H':
        if (key.size() != 1)
            return false;
        skipKey();
        ReadStatisticsField(reader);
        return true;
    case 'I':
        // These keys carry their choice in the second letter, not in a field.
        if (key == "IE" || key == "IL") {
            skipKey();  // a key of no field: what follows it is left over
            settings.interestMethod = second == 'E' ? InterestMethod::Compound : InterestMethod::Simple;
            return true;
        }
        return false;
    case 'P':
        if (key.size() != 1)
            return false;
        skipKey();
        kLinesTablePart.ReadShownColumnsLine(reader, context.version, GetBase(), settings.columns);
        return true;
    case 'Q': {
        if (key.size() != 1)
            return false;
        skipKey();
        // The field's letter A-X, as the writer writes it, or its digit 1-9.
        char letter = 0;
        (void)reader.NextFieldRaw();
        // Only a one-character token can name the field. Anything longer, or a letter outside the
        // value range, is noted as not as written, and the main field is kept.
        if (reader.TokenLength() == 1)
            letter = reader.Token()[0];
        const int32_t field = IndexFromDigitOrLetter(letter);
        if (field >= 0 && field < kMaxValueCount)
            settings.mainValueField = field;
        else
            reader.NoteFieldNotAsWritten();
        return true;
    }
    case 'R':
        if (key.size() != 1)
            return false;
        skipKey();
        kLinesTablePart.ReadSignColourings(reader, settings.columns);
        return true;
    case 'r': {
        if (key.size() != 1)
            return false;
        skipKey();
        (void)ReadLetterFieldOf(reader, kLinesSignLetters, settings.statisticsColouring);
        return true;
    }
    case 'S': {
        // Sort keys S1 to S8; other keys starting with 'S' are refused.
        if (second < '1' || second > '8')
            return false;
        skipKey();
        kLinesTablePart.ReadSortKey(key, reader, settings.sortKeys, settings.sortKeyCount);
        return true;
    }
    case 'T':
        if (key.size() != 1)
            return false;
        skipKey();
        kLinesTablePart.ReadItemDisplays(reader, settings.columns);
        return true;
    case 'W': {
        skipKey();  // a key of no field: what follows it is left over
        // Every letter the writer writes, and "N" for the default (no "W" line).
        const int32_t view = key.size() == 2 ? ViewLetterIndex(key[1]) : -1;
        if (view < 0)
            return false;
        settings.view = view;
        return true;
    }
    case 'Y':
        skipKey();
        kLinesTablePart.ReadDateStyle(key, reader, settings.dateStyle, settings.dateStyleStated);
        return true;
    case 'Z':
        // Z keys with no known meaning here go to the chart flags, which decide whether the line
        // is accepted.
        skipKey();
        if (key == "ZM")
            SetAllSignColouring(1);
        else if (key == "ZN")
            SetAllSignColouring(2);
        else if (key == "ZS")
            settings.zsFlag = 1;
        else if (key == "ZC") {
            // An empty text is the default, none (for which the writer writes no "ZC" line).
            if (!reader.NextLongTextField(zcText.Field()) || zcText.Length() == 0)
                zcText.Set(nullptr);
        }
        else
            return chartFlags.ReadKey(key);
        return true;
    case 'w': {
        if (key.size() != 2)
            return false;
        skipKey();
        // The widths the writer keeps, and 0 or an empty field for the default; widths left out at the
        // end keep theirs.
        auto readWidth = [this, &reader](int32_t column) {
            (void)ReadWrittenWidthField(reader, kSmallestKeptWidth, settings.columns[size_t(column)].width);
        };
        if (second == 'C') {
            readWidth(lines_column::kCardId);
            readWidth(lines_column::kTitle);
        } else if (second == 'D') {
            for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
                readWidth(lines_column::kDimension1 + d);
        } else if (second == 'H') {
            readWidth(lines_column::kOrigin);
        } else if (second == 'L') {
            readWidth(lines_column::kLineText);
            readWidth(lines_column::kFirstValue);
            readWidth(lines_column::kAccumulated);
            for (int32_t i = 1; i < kMaxValueCount; ++i)
                readWidth(lines_column::kFirstValue + i);
        } else {
            return false;
        }
        return true;
    }
    case 'x':
        skipKey();
        // Only the three chart keys set chartChoice; the writer writes "xtg+" for any choice other
        // than 4101 or 4102.
        if (TableTemplatePart::ReadTextExport(key, settings.textExportChoice))
            return true;
        if (key == "xtg+")
            settings.chartChoice = 4100;
        else if (key == "xtg-")
            settings.chartChoice = 4101;
        else if (key == "xtgh")
            settings.chartChoice = 4102;
        else
            return false;
        return true;
    default:
        return false;
    }
}

// Letters are collected into a copy, so an unknown or repeated letter leaves the shown statistics
// unchanged and marks the field. An empty field clears every statistic.
void LinesTemplate::ReadStatisticsField(TextReader& reader)
{
    // The letters of the statistics shown, a set: any order, each once; none at all is the default.
    (void)reader.NextFieldRaw();
    const std::string_view letters(reader.Token(), size_t(reader.TokenLength()));
    LinesStatisticFlags read = settings.statistics;
    read.Clear();
    for (char letter : letters) {
        const LinesStatisticEntry* named = nullptr;
        for (const LinesStatisticEntry& entry : FlaggedLinesStatistics()) {
            if (entry.letter == letter)
                named = &entry;
        }
        if (named == nullptr || read[named->statistic] != 0) {
            reader.NoteFieldNotAsWritten();
            return;
        }
        read[named->statistic] = 1;
    }
    settings.statistics = read;
}

// Fields left after an own key are reported only for newer files, not bullet files.
bool LinesTemplate::ReadKeyLine(TextReader& reader, const TemplateReadContext& context)
{
    std::string_view key = PeekKey(reader);
    if (!key.empty() && ReadOwnKey(key, reader, context)) {
        if (!context.IsBulletFile())
            NoteFieldsLeftOver(reader);
        return true;
    }
    reader.RestartLine();  // an own key's reader may have passed fields before it gave the line up
    return AnalysisTemplate::ReadKeyLine(reader, context);
}

// The older widths go in order to the shown columns after the date style is settled. Unshown
// columns get 0, shown columns past the list get 0, and surplus widths are dropped.
void LinesTemplate::FinishRead(const TemplateReadContext& context)
{
    AnalysisTemplate::FinishRead(context);
    kLinesTablePart.FinishDateStyle(settings.dateStyle, settings.dateStyleStated, GetDateStyle(), settings.columns);
    if (!context.IsBulletFile() || olderWidths.empty())
        return;
    // The older widths belong to the shown columns, in column order.
    size_t next = 0;
    for (TableColumn& column : settings.columns) {
        column.width = column.shown && next < olderWidths.size() ? olderWidths[next++] : 0;
    }
    olderWidths.clear();
}

bool LinesTemplate::NarrowsAdmission(std::string_view key) const
{
    return key.starts_with('B') || AnalysisTemplate::NarrowsAdmission(key);
}

void LinesTemplate::AdmitNothing()
{
    selection.SetAdmitsNothing(true);
}

void LinesTemplate::WriteDefinition(TextWriter& writer) const
{
    const Base& base = GetBase();
    AnalysisTemplate::WriteDefinition(writer);
    selection.Write(writer, 'B');

    writer.PutChar('Q');
    writer.PutSeparator();
    writer.PutChar(uint8_t('A' + std::clamp(settings.mainValueField, 0, kMaxValueCount - 1)));
    writer.EndRow();

    kLinesTablePart.WriteDecimals(writer, base, settings.columns);

    char statisticsLetter = DigitFtmCodeLetter(settings.StatisticsDecimals(base));
    writer.PutChar('d');
    writer.PutSeparator();
    // A decimals count with no code letter is written as '0'.
    writer.PutChar(uint8_t(statisticsLetter != 0 ? statisticsLetter : '0'));
    writer.EndRow();

    kLinesTablePart.WriteSignColourings(writer, base, settings.columns);
    if (settings.statisticsColouring != 0) {
        char letter = LetterAt(kLinesSignLetters, settings.statisticsColouring);
        writer.PutChar('r');
        writer.PutSeparator();
        writer.PutChar(uint8_t(letter != 0 ? letter : '-'));
        writer.EndRow();
    }
    kLinesTablePart.WriteDateStyle(writer, settings.dateStyle, settings.dateStyleStated, settings.columns);
    kLinesTablePart.WriteItemDisplays(writer, base, settings.columns);
    kLinesTablePart.WriteShownColumnsLine(writer, base, settings.columns);

    String statistics;
    for (const LinesStatisticEntry& entry : FlaggedLinesStatistics()) {
        if (settings.statistics[entry.statistic] != 0)
            statistics.AppendChar(entry.letter);
    }
    if (!statistics.IsEmpty())
        writer.WriteKeyTextLine("H", statistics.CStr());
    if (settings.positiveRate != 0.0)
        PutRate(writer, "+", settings.positiveRate);
    if (settings.negativeRate != 0.0)
        PutRate(writer, "-", settings.negativeRate);
    writer.PutChar('I');
    writer.PutChar(uint8_t(LetterAt(kInterestLetters, settings.interestMethod == InterestMethod::Compound ? 1 : 0)));
    writer.EndRow();

    chart.Write(writer);
    if (settings.view != 0)
        WriteViewLetter(writer, settings.view);

    auto width = [this](int32_t column) { return settings.columns[size_t(column)].width; };
    if (width(lines_column::kCardId) >= kSmallestKeptWidth || width(lines_column::kTitle) >= kSmallestKeptWidth) {
        writer.PutText("wC");
        PutKeptWidth(writer, width(lines_column::kCardId));
        PutKeptWidth(writer, width(lines_column::kTitle));
        writer.EndRow();
    }
    // The widths by the number the file gives each dimension, as the reader takes them.
    auto dimensionWidth = [&](int32_t number) {
        const int32_t d = base.DimensionAtOrderIndex(number);
        return d >= 0 ? width(lines_column::kDimension1 + d) : 0;
    };
    bool wideDimension = false;
    for (int32_t n = 0; n < int32_t(kDimensionCount); ++n)
        wideDimension = wideDimension || dimensionWidth(n) >= kSmallestKeptWidth;
    if (wideDimension) {
        writer.PutText("wD");
        for (int32_t n = 0; n < int32_t(kDimensionCount); ++n)
            PutKeptWidth(writer, dimensionWidth(n));
        writer.EndRow();
    }
    // The same order the reader's "wL" case expects.
    std::vector<int32_t> lineColumns = {lines_column::kLineText, lines_column::kFirstValue, lines_column::kAccumulated};
    for (int32_t i = 1; i < kMaxValueCount; ++i)
        lineColumns.push_back(lines_column::kFirstValue + i);
    bool wideLine = false;
    for (int32_t column : lineColumns)
        wideLine = wideLine || width(column) >= kSmallestKeptWidth;
    if (wideLine) {
        writer.PutText("wL");
        for (int32_t column : lineColumns)
            PutKeptWidth(writer, width(column));
        writer.EndRow();
    }
    if (width(lines_column::kOrigin) >= kSmallestKeptWidth)
        writer.WriteKeyIntLine("wH", width(lines_column::kOrigin));

    kLinesTablePart.WriteSortKeys(writer, 'S', base, settings.sortKeys, settings.sortKeyCount);
    chartFlags.Write(writer);
    // An empty or null text is the default and writes no line, as the reader expects.
    if (zcText.Get() && *zcText.Get()) {
        writer.PutText("ZC");
        writer.PutSeparator();
        writer.PutLongText(zcText.Get());
        writer.EndRow();
    }
    if (settings.zsFlag != 0)
        writer.WriteLine("ZS");
    TableTemplatePart::WriteTextExport(writer, settings.textExportChoice);
    writer.WriteLine(settings.chartChoice == 4101 ? "xtg-" : settings.chartChoice == 4102 ? "xtgh" : "xtg+");
}

namespace {

// Only "accum" is a lines-only name; every other name is read as a cards column and mapped over. A
// cards column with no lines counterpart gives -1.
int32_t LinesColumnFromXmlName(std::string_view name)
{
    if (CStrEqualNoCase(name, "accum"))
        return lines_column::kAccumulated;
    int32_t column = CardsColumnFromXmlName(name);
    int32_t d = DimensionOfCardsColumn(column);
    if (d >= 0)
        return lines_column::kDimension1 + d;
    int32_t field = ValueFieldOfCardsColumn(column);
    if (field >= 0)
        return lines_column::kFirstValue + field;
    switch (column) {
    case cards_column::kCardId: return lines_column::kCardId;
    case cards_column::kTitle: return lines_column::kTitle;
    case cards_column::kLineText: return lines_column::kLineText;
    case cards_column::kOrigin: return lines_column::kOrigin;
    default: return -1;
    }
}

}  // namespace

void LinesTemplate::ReadXml(TextReader& reader)
{
    // Only "export-options" and "headers" are handled here. In "headers", each attribute switches
    // one statistic on or off, and unknown names are reported and skipped. A value the reader
    // cannot parse leaves that flag as it was.
    kLinesTablePart.ReadXml(reader, selection, settings.columns, [this](TextReader& element) {
        if (element.IsTag("export-options")) {
            Export().ReadXmlAttributes(element, GetBase());
            return true;
        }
        if (!element.IsTag("headers"))
            return false;
        String name;
        String value;
        while (element.NextAttribute(name, value)) {
            const LinesStatisticEntry* named = nullptr;
            for (const LinesStatisticEntry& entry : FlaggedLinesStatistics()) {
                if (CStrEqualNoCase(name.View(), entry.xmlName))
                    named = &entry;
            }
            if (named == nullptr) {
                ReportUnknownXmlWord(GetBase(), name.CStr());
                continue;
            }
            bool on = settings.statistics[named->statistic] != 0;
            if (ReadOnOffAttribute(GetBase(), name.CStr(), value.CStr(), on))
                settings.statistics[named->statistic] = on ? 1 : 0;
        }
        return true;
    });
}

void LinesTemplate::CollectSelectionComponents(BitSet& components)
{
    selection.CollectNamedComponents(components);
}

// Widens a copy of the selection, not the selection itself, so the lines the before and after
// statistics need are marked without changing the template's period.
void LinesTemplate::CollectSelectedLines(BitSet& lines)
{
    // The statistics before and after the period need the lines from the file's start or to its end.
    SelectionTexts widened(GetBase());
    widened.Assign(selection);
    if (settings.statistics[LinesStatistic::Before] != 0)
        widened.From().SetUnit(DateUnit::File);
    if (settings.statistics[LinesStatistic::After] != 0)
        widened.To().SetUnit(DateUnit::File);
    widened.MarkSelectedLines(lines);
}

// The "sort" option is handled here; other options go to the selection first and reach the base
// template only when the selection does not take them or the value is null.
void LinesTemplate::SetOption(const char* optionName, const char* value)
{
    if (optionName && std::strcmp(optionName, "sort") == 0) {
        kLinesTablePart.SetSortOption(value, settings.sortKeys, settings.sortKeyCount);
        return;
    }
    if (optionName && value && selection.SetOption(optionName, value))
        return;
    AnalysisTemplate::SetOption(optionName, value);
}

void LinesTemplate::AppendSortOption(String& out, const TableSortKey& key) { kLinesTablePart.WriteSortOption(out, key); }

int64_t LinesTemplate::StoredSize() const
{
    return AnalysisTemplate::StoredSize() + selection.StoredSize() + 1800;
}

void LinesTemplate::TakeSelection(const SelectionTexts& taken)
{
    selection.Assign(taken);
}

}  // namespace vek
