// LinesAnalysisWindow's charts: the balance as a step line and the values as bars over the time axis,
// their range, what lies under a point, and the drill from the plot.
#include "analysiswindows/lines/LinesAnalysisWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/lines/LinesTemplate.h"
#include "drawing/charts/ChartDrawer.h"
#include "drawing/charts/LineLayout.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// Margin that SetChartMargins passes to SetMargins when the chart's baseline value is not zero.
constexpr int32_t kBalanceMargin = 2;

}  // namespace

// Grid rows list the statistics rows first and the line rows after them, so the engine's line
// index for the date is shifted by the statistics row count to give a grid row.
int32_t LinesAnalysisWindow::FirstLineRowOnOrAfter(PackedDate date) const
{
    return Engine().StatisticsRowCount() + Engine().FirstRowOnOrAfter(date);
}

// A cell can be charted only if its column holds a value field and its row is a statistics row
// whose statistic is before, positive, negative, after, maximum or minimum. Line rows and any
// other statistic are refused.
bool LinesAnalysisWindow::IsChartableCell(int32_t row, int32_t column)
{
    const int32_t kind = KindOfColumn(column);
    if (LinesValueFieldOfColumn(kind) < 0 || row < 0 || row >= Engine().StatisticsRowCount())
        return false;
    LinesStatistic statistic;
    if (!LinesStatisticFromRowId(StatisticOfRow(row), statistic))
        return false;
    switch (statistic) {
    case LinesStatistic::Before:
    case LinesStatistic::Positive:
    case LinesStatistic::Negative:
    case LinesStatistic::After:
    case LinesStatistic::Maximum:
    case LinesStatistic::Minimum: return true;
    default: return false;
    }
}

// Sets the dates and values the chart spans, then the margins that follow from them. The value
// chart scans the main field's values of the lines in range. The balance chart scans the balances
// of those lines instead.
void LinesAnalysisWindow::ComputeChartRange()
{
    const LinesComputation& engine = Engine();
    const Base& base = shownTemplate->GetBase();
    GraphRange range;
    range.firstDate = engine.FromDate();
    range.lastDate = engine.ToDate();
    const int32_t statistics = engine.StatisticsRowCount();
    // If either engine date is zero and there are line rows, both dates fall back to the first and
    // last line rows' card dates.
    if (engine.LineRowCount() > 0 && (range.firstDate == 0 || range.lastDate == 0)) {
        range.firstDate = base.CardDate(base.CardAt(engine.RowAt(statistics).card));
        range.lastDate = base.CardDate(base.CardAt(engine.RowAt(engine.RowCount() - 1).card));
    }
    if (range.lastDate < range.firstDate)
        range.lastDate = range.firstDate;
    const int32_t main = Settings().mainValueField;
    // Without a valid main field the value scan is skipped, and the balance start falls back to
    // zero.
    const bool hasField = main < int32_t(engine.Statistics().size()) && main < base.ValueCount();
    const int32_t first = FirstLineRowOnOrAfter(range.firstDate);
    // Low and high start at zero, so the value range always includes zero, where the bars start.
    if (ViewMode() == kLinesValueChart) {
        double low = 0.0;
        double high = 0.0;
        // Rows come in date order, so the scan stops at the first line dated after the range;
        // non-finite values are skipped.
        for (int32_t i = first; hasField && i < engine.RowCount(); ++i) {
            const LinesResultRow row = engine.RowAt(i);
            if (base.CardDate(base.CardAt(row.card)) > range.lastDate)
                break;
            const double value = base.GetLineValue(base.LineAt(row.line), main);
            if (std::isfinite(value)) {
                low = std::min(low, value);
                high = std::max(high, value);
            }
        }
        // Equal bounds, which also happen when no line was scanned, would give an empty range. It
        // is widened by one: 0..0 becomes 0..1, or -1..0 when the chart is reversed.
        if (low == high) {
            if (ChartOptions().reversed)
                low = -1.0;
            else
                high = 1.0;
        }
        range.low = low;
        range.high = high;
    } else {
        // The balance range starts empty and only takes in zero when the zero-line option is set.
        double high = -std::numeric_limits<double>::infinity();
        double low = std::numeric_limits<double>::infinity();
        if (ChartOptions().zeroLine)
            high = low = 0.0;
        // The step line starts at the balance before the range's first line.
        double start = hasField ? engine.Statistics()[size_t(main)].before : 0.0;
        // When line rows precede the range, the balance after the last of them replaces the
        // statistics' before value.
        if (first > statistics)
            start = engine.RowAt(first - 1).balance;
        high = std::max(high, start);
        low = std::min(low, start);
        for (int32_t i = first; i < engine.RowCount(); ++i) {
            const LinesResultRow row = engine.RowAt(i);
            if (base.CardDate(base.CardAt(row.card)) > range.lastDate)
                break;
            high = std::max(high, row.balance);
            low = std::min(low, row.balance);
        }
        // No finite balance gives the default 0..1. A single balance is widened upwards: 50 gives
        // a high of 50 + 5 + 1 = 56.
        if (!std::isfinite(high) || !std::isfinite(low)) {
            high = 1.0;
            low = 0.0;
        } else if (high == low) {
            high += std::fabs(high) * 0.1 + 1.0;
        }
        range.low = low;
        range.high = high;
    }
    SetChartRange(range);
    SetChartMargins();
}

// Outside the table view the column titles take no height; every other measure is left to
// GraphWindow.
void LinesAnalysisWindow::MeasureColumn(ColumnMeasureRequest& request)
{
    if (request.kind == ColumnMeasure::TitlesHeight && ViewMode() != kTableView) {
        request.result = 0;
        return;
    }
    GraphWindow::MeasureColumn(request);
}

// The baseline is the range's low end, or its high end when reversed; only a non-zero baseline
// gets kBalanceMargin.
void LinesAnalysisWindow::SetChartMargins()
{
    const double start = ChartOptions().reversed ? ChartRange().high : ChartRange().low;
    SetMargins(0, start != 0.0 ? kBalanceMargin : 0);
}

// Scrolls the grid to the first line row in the chart's date range. A sorted grid is left where it
// is.
void LinesAnalysisWindow::SyncGridToChart()
{
    if (IsSorted())
        return;
    const int32_t row = FirstLineRowOnOrAfter(ChartRange().firstDate);
    if (row < RowCount())
        SetVerticalScroll(row);
}

// Fills chartPoints with one entry per pixel column, each holding the grid row that opened it and
// the y span drawn there. chartFrom keeps the first row in range for DrawChartData. Nothing is
// laid out without a plot, or when the main field lies past the base's value fields.
void LinesAnalysisWindow::LayOutChartData(const GraphFrameLayout& frame)
{
    chartPoints.clear();
    if (!frame.plot)
        return;
    const TimePlot& plot = *frame.plot;
    const LinesComputation& engine = Engine();
    const Base& base = shownTemplate->GetBase();
    const int32_t main = Settings().mainValueField;
    if (main >= base.ValueCount())
        return;
    const PackedDate lastDate = frame.range.lastDate;
    const int32_t statistics = engine.StatisticsRowCount();
    const int32_t first = FirstLineRowOnOrAfter(frame.range.firstDate);
    chartFrom = first;
    const int32_t right = plot.Plot().right;
    const bool balance = ViewMode() != kLinesValueChart;
    const int32_t zeroY = plot.ValueY(0.0);
    // The balance line enters the plot at the balance before the range: the statistics' before
    // value, or the balance of the line just before the first row in range.
    double start = main < int32_t(engine.Statistics().size()) ? engine.Statistics()[size_t(main)].before : 0.0;
    if (balance && first > statistics)
        start = engine.RowAt(first - 1).balance;
    int32_t lastY = plot.ValueY(start);
    // One point per pixel column: the lines that fall on one x are gathered, so a chart of millions of
    // lines draws no more than the plot is wide. Of a column's balances only its last line's shows;
    // of its values only the extremes, so ValueY is taken once or twice a column, not once a line.
    ChartPoint* current = nullptr;
    double columnBalance = start;
    double lowValue = std::numeric_limits<double>::infinity();
    double highValue = -lowValue;
    // Screen y grows downwards, so fromY keeps the largest y and toY the smallest.
    const auto spanTo = [&current](int32_t y) {
        // From the origin up to the highest and down to the lowest value at this x.
        current->fromY = std::max(current->fromY, y);
        current->toY = std::min(current->toY, y);
    };
    // Finishes the open column. A balance column steps to the y of its last balance, and that y
    // becomes the next column's start. A value column spans its gathered extremes, if it has any.
    const auto closeColumn = [&] {
        if (current == nullptr)
            return;
        if (balance) {
            lastY = plot.ValueY(columnBalance);
            current->toY = lastY;
        } else if (lowValue <= highValue) {
            spanTo(plot.ValueY(lowValue));
            spanTo(plot.ValueY(highValue));
        }
    };
    // Lines on the open column's x join it. A new x closes the old column and opens a point at the
    // previous balance y, or at the zero line for values, with its extremes reset.
    const auto enterColumn = [&](int32_t x, int32_t row) {
        if (current != nullptr && current->x == x)
            return;
        closeColumn();
        current = &chartPoints.emplace_back();
        current->row = row;
        current->x = x;
        current->fromY = balance ? lastY : zeroY;
        current->toY = balance ? lastY : zeroY;
        lowValue = std::numeric_limits<double>::infinity();
        highValue = -lowValue;
    };
    // A balance line only records its balance, so later lines overwrite earlier ones. A value that
    // PlacesByScale accepts joins the extremes; any other value is spanned at its own y at once.
    const auto addLine = [&](const LinesResultRow& row) {
        if (balance) {
            columnBalance = row.balance;
            return;
        }
        const double value = base.GetLineValue(base.LineAt(row.line), main);
        if (plot.PlacesByScale(value)) {
            lowValue = std::min(lowValue, value);
            highValue = std::max(highValue, value);
        } else {
            spanTo(plot.ValueY(value));
        }
    };
    // The rows come in date order, a date's lines together. A date whose bar is narrower than a pixel
    // puts all its lines on one x: that run is placed once, and of the balance only its last line is
    // read; a wider bar places each line at its own position in it.
    for (int32_t i = first; i < engine.RowCount();) {
        const PackedDate date = base.CardDate(base.CardAt(engine.RowAt(i).card));
        if (date > lastDate)
            break;
        const int32_t runEnd = engine.EndOfDateRun(i);
        // The same x at the bar's start (0.0) and end (1.0) means the whole date falls on one
        // pixel column.
        const int32_t runX = plot.DateXInBar(date, 0.0);
        if (runX == plot.DateXInBar(date, 1.0)) {
            // A run that lands past the plot's right edge ends the layout.
            if (runX > right)
                break;
            enterColumn(runX, i);
            if (balance) {
                addLine(engine.RowAt(runEnd - 1));
            } else {
                for (int32_t j = i; j < runEnd; ++j)
                    addLine(engine.RowAt(j));
            }
        } else {
            bool pastPlot = false;
            // In a wide bar each line sits at its plotPosition. The first line past the right edge
            // stops this run and then the whole layout.
            for (int32_t j = i; j < runEnd && !pastPlot; ++j) {
                const LinesResultRow row = engine.RowAt(j);
                const int32_t x = plot.DateXInBar(date, row.plotPosition);
                pastPlot = x > right;
                if (!pastPlot) {
                    enterColumn(x, j);
                    addLine(row);
                }
            }
            if (pastPlot)
                break;
        }
        i = runEnd;
    }
    // The last open column has no later x to close it, so it is closed here.
    closeColumn();
}

// Turns chartPoints into line segments. The value chart draws each column's non-empty vertical
// span as a bar; the balance chart draws a step line. Point takes y before x, hence the swapped
// arguments.
void LinesAnalysisWindow::DrawChartData(const GraphFrameLayout& frame) const
{
    if (!frame.plot)
        return;
    const TimePlot& plot = *frame.plot;
    std::vector<LineSegment> segments;
    segments.reserve(chartPoints.size() * 2 + 2);
    if (ViewMode() == kLinesValueChart) {
        for (const ChartPoint& point : chartPoints) {
            if (point.fromY != point.toY)
                segments.push_back(LineSegment{Point{ClampCoordinate(point.fromY), ClampCoordinate(point.x)},
                                               Point{ClampCoordinate(point.toY), ClampCoordinate(point.x)}});
        }
    } else {
        const auto at = [](int32_t x, int32_t y) { return Point{ClampCoordinate(y), ClampCoordinate(x)}; };
        // The step line begins at the left edge of the range's first day, at the first column's
        // starting y.
        int32_t x = plot.DateX(frame.range.firstDate, TimePlot::DayEdge::Start);
        int32_t y = chartPoints.empty() ? kUndrawablePixel : chartPoints.front().fromY;
        if (chartPoints.empty()) {
            // No line in the range: the balance before it holds across.
            const int32_t main = Settings().mainValueField;
            const int32_t statistics = Engine().StatisticsRowCount();
            double start = main < int32_t(Engine().Statistics().size()) ? Engine().Statistics()[size_t(main)].before : 0.0;
            // chartFrom is the first row laid out, and it is bounds-checked before the row before
            // it is read.
            if (chartFrom > statistics && chartFrom <= Engine().RowCount())
                start = Engine().RowAt(chartFrom - 1).balance;
            y = plot.ValueY(start);
        }
        // Each column adds a flat run from the previous x at the previous y, then its vertical
        // step; its end y carries into the next column.
        for (const ChartPoint& point : chartPoints) {
            segments.push_back(LineSegment{at(x, y), at(point.x, y)});
            if (point.fromY != point.toY)
                segments.push_back(LineSegment{at(point.x, point.fromY), at(point.x, point.toY)});
            x = point.x;
            y = point.toY;
        }
        // The last balance runs flat to the end of the range's last day, but no further than the
        // plot's right edge.
        const int32_t end = std::min<int32_t>(plot.DateX(frame.range.lastDate, TimePlot::DayEdge::End), plot.Plot().right);
        if (y != kUndrawablePixel)
            segments.push_back(LineSegment{at(x, y), at(end, y)});
    }
    ChartDrawer drawer;
    drawer.DrawLineSeries(segments, kGraphDataColour, 1);
}

// Finds the column at the pointer's x by binary search, which needs chartPoints in ascending x. It
// then tries each of kHitProbeOffsets around the pointer's y. The first probe inside the column's
// span reports its grid row, with a bounds rect one pixel wide; a miss returns the default hit.
ChartHit LinesAnalysisWindow::HitTestChart(Point point)
{
    ChartHit hit;
    const auto found = std::lower_bound(chartPoints.begin(), chartPoints.end(), int32_t(point.h),
                                        [](const ChartPoint& p, int32_t x) { return p.x < x; });
    if (found == chartPoints.end() || found->x != point.h)
        return hit;
    const ChartPoint& column = *found;
    const int32_t top = std::min(column.fromY, column.toY);
    const int32_t bottom = std::max(column.fromY, column.toY);
    for (int32_t offset : kHitProbeOffsets) {
        const int32_t y = point.v + offset;
        if (y < top || y > bottom)
            continue;
        hit.series = 0;
        hit.item = column.row;
        hit.bounds = MakeRect(column.x, top, column.x + 1, bottom + 1);
        return hit;
    }
    return hit;
}

// A click left of the plot or below it opens the options page and is consumed; any other click
// returns false.
bool LinesAnalysisWindow::ChartMouseDown(InputEvent& event)
{
    if (!Frame().drawable || !Frame().plot)
        return false;
    const Rect& plot = Frame().plot->Plot();
    if (event.point.h >= plot.left && event.point.v <= plot.bottom)
        return false;
    ShowPanelPage(kOptionsPage);
    return true;
}

// Returns the first and last date under the pointer's x, found by a zero-width rect over the
// plot's full height. Outside the plot, or without a drawable frame, it returns {0, 0}.
std::pair<PackedDate, PackedDate> LinesAnalysisWindow::DatesAtPoint(Point point) const
{
    if (!Frame().drawable || !Frame().plot)
        return {0, 0};
    const TimePlot& plot = *Frame().plot;
    const Rect& area = plot.Plot();
    if (point.h < area.left || point.h >= area.right || point.v < area.top || point.v >= area.bottom)
        return {0, 0};
    const TimePlot::Range range = plot.RangeOfRect(MakeRect(point.h, area.top, point.h, area.bottom));
    return {range.firstDate, range.lastDate};
}

}  // namespace vek
