// LinesAnalysis: a lines analysis behind the computation interface.
#include "analysis/lines/LinesAnalysis.h"

#include <vector>

#include "analysis/CompiledSelection.h"
#include "analysis/lines/LinesHistogram.h"
#include "analysis/lines/LinesTemplate.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"

namespace vek {

namespace {

// The display style of counts: no decimals.
constexpr int32_t kWholeNumberStyle = 0;

// The quantity that a statistics row shows for one field.
double LinesStatisticOfRow(const LinesFieldStatistics& s, LinesStatistic statistic,
                           const LinesComputation& computation)
{
    // The two counts are the same for every field and come from the computation as a whole. Every
    // other statistic is read from the field's own record. For example, LineCount over 3 value
    // fields shows the same line-row count in all 3 columns.
    switch (statistic) {
    case LinesStatistic::Before: return s.before;
    case LinesStatistic::Positive: return s.positive;
    case LinesStatistic::Negative: return s.negative;
    case LinesStatistic::Period: return s.period;
    case LinesStatistic::After: return s.after;
    case LinesStatistic::LineCount: return computation.LineRowCount();
    case LinesStatistic::CardCount: return computation.CardCount();
    case LinesStatistic::Average: return s.average;
    case LinesStatistic::Median: return s.median;
    case LinesStatistic::Maximum: return s.maximum;
    case LinesStatistic::Minimum: return s.minimum;
    case LinesStatistic::TurnoverTime: return s.turnoverTime;
    case LinesStatistic::TurnoverRate: return s.turnoverRate;
    case LinesStatistic::Variance: return s.variance;
    case LinesStatistic::StandardDeviation: return s.standardDeviation;
    case LinesStatistic::PositiveInterest: return s.positiveInterest;
    case LinesStatistic::NegativeInterest: return s.negativeInterest;
    }
    // This is reached only for a value outside the listed enumerators, and the cell then shows
    // zero.
    return 0.0;
}

}  // namespace

LinesAnalysis::LinesAnalysis(const LinesTemplate& definition)
    : definition(&definition), computation(definition.GetBase())
{
    // The template's settings are copied once, here. Later changes go through Settings() and are
    // never read back from the template.
    computation.Settings() = definition.Settings();
}

LinesAnalysis::~LinesAnalysis() = default;

void LinesAnalysis::SetPeriod(const AnalysisPeriod& period)
{
    // An end not given is the selection's: its from and to keys are the period that the before and
    // after statistics lie outside.
    const auto [from, to] = period.WithSelectionEnds(definition->Selection()).OverCardDates(definition->GetBase());
    // The dates are passed on as they are. Recalculate raises a to date that lies before the from
    // date up to the from date.
    computation.SetPeriod(from, to);
}

void LinesAnalysis::Compute(AnalysisHost& host)
{
    // The selection is compiled anew at each run, so it reflects the template now shown and the
    // host's current subsets.
    CompiledSelection selection(definition->GetBase(), definition->Selection(), SelectionCheck::None, host.SelectionSubsets());
    selection.SetLineFilter(lineFilter);
    ConstHeapText name = definition->GetName();
    // A template without a name gives the selection an empty owner name instead of a null one.
    selection.SetOwnerName(name != nullptr ? name : "");
    // Recalculate fills the result rows. Plot positions must come after it, because they read the
    // dates of the stored rows.
    computation.Recalculate(host, selection);
    // The charts spread the lines of a day across the day's width.
    computation.ComputePlotPositions();
}

void LinesAnalysis::ReadRows(ResultRowReader& reader) const
{
    Base& base = definition->GetBase();
    std::vector<ResultCell> cells;
    // After a run there is one statistics record per value field, so this count fixes the number
    // of columns in the statistics block.
    int32_t fieldCount = int32_t(computation.Statistics().size());
    cells.push_back(ResultCell::OfText("statistic"));
    for (int32_t k = 0; k < fieldCount; ++k) {
        String name;
        base.GetValueFieldName(k, name);
        cells.push_back(ResultCell::OfText(name.CStr()));
    }
    reader.Row(cells);
    // Every number in the style the window shows it in: a field's decimals, counts whole.
    const LinesSettings& settings = computation.Settings();
    for (int32_t i = 0; i < computation.StatisticsRowCount(); ++i) {
        LinesStatistic statistic;
        // A row whose id maps to no statistic is skipped. AppendStatisticsRows closes the block
        // with a row of id 0.
        if (!LinesStatisticFromRowId(int32_t(computation.RowAt(i).line), statistic))
            continue;  // the blank row that closes the block
        // The two count statistics are whole numbers. Every other statistic uses the decimals of
        // its own field.
        const bool counts = statistic == LinesStatistic::LineCount || statistic == LinesStatistic::CardCount;
        cells.clear();
        cells.push_back(ResultCell::OfText(LinesStatisticInfo(statistic).xmlName));
        for (int32_t k = 0; k < fieldCount; ++k)
            cells.push_back(ResultCell::OfNumber(
                LinesStatisticOfRow(computation.Statistics()[size_t(k)], statistic, computation),
                counts ? kWholeNumberStyle : settings.ValueDecimals(base, k)));
        reader.Row(cells);
    }
    // An empty row separates the statistics block from the line rows.
    reader.Row({});

    // Recalculate clamps the main field into 0..valueCount-1, or to 0 when there are no fields.
    // With no value fields, the name stays empty and each main value cell is blank.
    int32_t main = computation.Settings().mainValueField;
    String mainName;
    if (main < fieldCount)
        base.GetValueFieldName(main, mainName);
    cells.clear();
    for (const char* title : {"card", "group", "text"})
        cells.push_back(ResultCell::OfText(title));
    cells.push_back(ResultCell::OfText(mainName.CStr()));
    cells.push_back(ResultCell::OfText("balance"));
    reader.Row(cells);
    const int32_t mainStyle = settings.ValueDecimals(base, main);
    // The line rows follow directly after the statistics rows in the same array.
    for (int32_t i = computation.StatisticsRowCount(); i < computation.RowCount(); ++i) {
        LinesResultRow row = computation.RowAt(i);
        // Each lookup may give null, and a missing record leaves its cell empty.
        const Card* card = base.CardAt(row.card);
        const CardGroup* group = base.GroupAt(row.group);
        const CardLine* line = base.LineAt(row.line);
        cells.clear();
        CardKey key;
        base.GetCardKey(card, key);
        String keyText;
        FormatCardKey(keyText, key, base.CardNumberDigits());
        cells.push_back(ResultCell::OfText(keyText.CStr()));
        String groupText;
        if (group) {
            const Component* component = base.ComponentAt(uint32_t(group->key));
            // A root component leaves the group cell empty.
            if (component && !component->IsRoot())
                base.FormatComponentPlain(groupText, component, 0);
        }
        cells.push_back(ResultCell::OfText(groupText.CStr()));
        String text;
        if (line)
            text.AssignCStr(base.LineText(line));
        cells.push_back(ResultCell::OfText(text.CStr()));
        if (line && main < fieldCount)
            cells.push_back(ResultCell::OfNumber(base.GetLineValue(line, main), mainStyle));
        else
            cells.push_back(ResultCell::Blank());
        // This is the running balance of the main field, stored when the period walk appended the
        // row.
        cells.push_back(ResultCell::OfNumber(row.balance, mainStyle));
        reader.Row(cells);
    }
    if (computation.Settings().chartChoice == kLinesChartHistogram && computation.HasChartableRows())
        ReadHistogramRows(reader);
}

void LinesAnalysis::ReadHistogramRows(ResultRowReader& reader) const
{
    double low = 0.0;
    double high = 0.0;
    // When every main value is equal, MainValueRange widens the upper end, so the bins cover a
    // range that is not empty.
    computation.MainValueRange(low, high);
    LinesHistogram histogram = BuildHistogram(computation, low, high);
    reader.Row({});
    std::vector<ResultCell> cells;
    for (const char* title : {"histogram", "from", "to", "lines"})
        cells.push_back(ResultCell::OfText(title));
    reader.Row(cells);
    const int32_t mainStyle = computation.Settings().ValueDecimals(definition->GetBase(), computation.Settings().mainValueField);
    for (int32_t bin = 0; bin < histogram.binCount; ++bin) {
        cells.clear();
        cells.push_back(ResultCell::OfText("bin"));
        // Bin edges are start + bin × step. With start 0 and step 10, bin 2 covers 20 to 30.
        cells.push_back(ResultCell::OfNumber(histogram.start + bin * histogram.step, mainStyle));
        cells.push_back(ResultCell::OfNumber(histogram.start + (bin + 1) * histogram.step, mainStyle));
        cells.push_back(ResultCell::OfNumber(histogram.counts[size_t(bin)], kWholeNumberStyle));
        reader.Row(cells);
    }
}

bool LinesAnalysis::ReadShownLines(ShownLineReader& reader) const
{
    Base& base = definition->GetBase();
    // Rows with any missing record are skipped. A reader that returns false stops the walk, and
    // the result is then false.
    for (int32_t i = computation.StatisticsRowCount(); i < computation.RowCount(); ++i) {
        LinesResultRow row = computation.RowAt(i);
        Card* card = base.CardAt(row.card);
        CardGroup* group = base.GroupAt(row.group);
        CardLine* line = base.LineAt(row.line);
        if (card && group && line && !reader.Line(card, group, line))
            return false;
    }
    return true;
}

}  // namespace vek
