// LinesHistogramChart: bars, axis and zoom of the histogram of a lines result.
#include "analysiswindows/lines/LinesHistogramChart.h"

#include <algorithm>
#include <cmath>

#include "analysis/lines/LinesComputation.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "drawing/charts/ChartDrawer.h"
#include "drawing/charts/GraphFrame.h"
#include "drawing/charts/ValueAxis.h"

namespace vek {

namespace {

constexpr int32_t kHistogramTop = 10;
constexpr int32_t kAxisAboveBottom = 15;
constexpr int32_t kLabelGap = 6;
constexpr int32_t kTickLength = 3;
constexpr int32_t kPixelsPerStep = 24;
constexpr int32_t kStepsWidth = 300;
// ZoomTo remembers at most this many earlier ranges; once the history is full, a zoom still
// applies but the range it left is not kept, so ZoomBack cannot return to it.
constexpr int32_t kMostZoomHistory = 16;

}  // namespace

LinesHistogramChart::LinesHistogramChart(const LinesComputation& engine) : computation(engine)
{
    // The shown range starts as the engine's main value range, which must be in low and high
    // before the first Build.
    computation.MainValueRange(low, high);
    Build();
}

LinesHistogramChart::~LinesHistogramChart() = default;

// The bins cover only the range low to high, so Build runs again after every change of range.
void LinesHistogramChart::Build() { histogram = BuildHistogram(computation, low, high); }

void LinesHistogramChart::LayOut(const Rect& area)
{
    // Bars and labels are cleared first, so that an early return below leaves nothing stale to
    // draw.
    bars.clear();
    labels.clear();
    plot = area;
    axisY = area.bottom - kAxisAboveBottom;
    const int32_t tallest = axisY - area.top - kHistogramTop;
    // No bins, an area narrower than 4 pixels, less than 2 pixels of bar height, or a range that
    // is not strictly rising (NaN included) lays out no bars and no labels.
    if (histogram.binCount <= 0 || area.Width() < 4 || tallest < 2 || !(high > low))
        return;
    // Pixels per value unit: an area 300 wide over the range 0 to 150 gives 2.
    const double perValue = area.Width() / (high - low);
    for (int32_t bin = 0; bin < histogram.binCount; ++bin) {
        const int32_t count = histogram.counts[size_t(bin)];
        // Empty bins get no bar.
        if (count <= 0 || histogram.largestCount <= 0)
            continue;
        const double from = histogram.start + bin * histogram.step;
        const int32_t left = area.left + int32_t(std::lround((from - low) * perValue));
        const int32_t right = area.left + int32_t(std::lround((from + histogram.step - low) * perValue));
        // Heights scale to the largest count, with at least 1 pixel: for tallest 140 and largest
        // count 50, a count of 10 gives 28 pixels and a count of 1 gives round(2.8) = 3.
        const int32_t height = std::max(int32_t(std::lround(double(tallest) * count / histogram.largestCount)), 1);
        // A bar is at least one pixel wide and is clipped to the area, since a bin may start
        // before low or end after high.
        Rect rect = IntersectRects(MakeRect(left, axisY - height, std::max(right, left + 1), axisY), area);
        if (!rect.IsEmpty())
            bars.push_back(Bar{rect});
    }
    // The labels' step: about one every 24 pixels of 300.
    const NiceStepResult step = NiceStep((high - low) * kPixelsPerStep / kStepsWidth);
    const TextMeasure measure = CurrentTextMeasure();
    int32_t lastRight = area.left - kLabelGap;
    // The first label stands at the first multiple of the step at or above low: low 13 with step 5
    // gives 15.
    const double first = std::ceil(low / step.step) * step.step;
    for (int32_t i = 0; i < kMostAxisTicks; ++i) {
        const double value = first + i * step.step;
        if (value > high)
            break;
        const int32_t x = area.left + int32_t(std::lround((value - low) * perValue));
        // A value within half a step of zero reads 0, so rounding residue is not printed as a tiny
        // number.
        const std::string text = AxisLabelText(std::fabs(value) < step.step / 2 ? 0.0 : value, step.decimals);
        const int32_t width = measure(text);
        const int32_t left = x - width / 2;
        // A label that would overlap the previous one (6-pixel gap) or stick out more than 2
        // pixels past the area keeps its x with empty text, so Draw still draws its tick.
        if (left < lastRight + kLabelGap || left < area.left - 2 || left + width > area.right + 2) {
            labels.push_back(Label{std::string(), Rect{}, x});
            continue;
        }
        labels.push_back(Label{text, MakeRect(left, axisY + kTickLength + 1, left + width + 1, axisY + kTickLength + 13), x});
        // Only a drawn label moves the overlap limit.
        lastRight = left + width;
    }
}

void LinesHistogramChart::Draw() const
{
    if (plot.IsEmpty())
        return;
    ChartDrawer drawer;
    for (const Bar& bar : bars)
        FillRectColor(bar.rect, kGraphDataColour);
    // The axis line runs from 2 pixels left of the plot to 1 pixel past its right edge.
    DrawLineRel(plot.left - 2, axisY, plot.Width() + 3, 0);
    for (const Label& label : labels) {
        DrawLineRel(label.x, axisY, 0, kTickLength);
        if (!label.text.empty())
            DrawTextInRect(label.rect, label.text);
    }
}

ChartHit LinesHistogramChart::HitTest(Point point) const
{
    ChartHit hit;
    if (point.h < plot.left || point.h >= plot.right || point.v < plot.top || point.v >= plot.bottom)
        return hit;
    hit.series = 0;
    hit.bounds = plot;
    // Item is the index in bars, which skips empty bins; it equals the bin number only when no
    // earlier bin is empty.
    for (size_t i = 0; i < bars.size(); ++i) {
        if (IsPointInRect(point, bars[i].rect))
            hit.item = int32_t(i);
    }
    return hit;
}

double LinesHistogramChart::ValueAtX(int32_t x) const
{
    if (plot.Width() <= 0)
        return low;
    // Linear over the plot: plot.left gives low and plot.right gives high.
    return low + (high - low) * double(x - plot.left) / plot.Width();
}

bool LinesHistogramChart::ZoomTo(double newLow, double newHigh)
{
    // Swapping makes the order of the two arguments irrelevant.
    if (newHigh < newLow)
        std::swap(newLow, newHigh);
    const double spread = newHigh - newLow;
    // Example: 1000.0 to 1000.5 gives 500, which is not above 2000.5, so it is refused; a zero
    // spread is refused too.
    if (!std::isfinite(spread) || !(spread * 1000.0 > 1.0 && spread * 1000.0 > std::fabs(newLow) + std::fabs(newHigh)))
        return false;
    if (int32_t(history.size()) < kMostZoomHistory)
        history.emplace_back(low, high);
    low = newLow;
    high = newHigh;
    Build();
    return true;
}

bool LinesHistogramChart::ZoomBack()
{
    if (history.empty())
        return false;
    low = history.back().first;
    high = history.back().second;
    history.pop_back();
    Build();
    return true;
}

}  // namespace vek
