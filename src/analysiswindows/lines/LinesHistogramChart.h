// LinesHistogramChart: the histogram of a lines result's chosen value field as a chart: its bars, its
// value axis, and zooming into a value range with a history.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/lines/LinesHistogram.h"
#include "drawing/charts/ChartContent.h"

namespace vek {

class LinesComputation;

// Over any area: the bars in colour 22 from an axis line 15 pixels above the area's bottom, the
// highest 10 pixels below the area's top and the others in proportion to their counts; below the axis
// the values at a rounded step (about 24 pixels of every 300 a step) with a 3-pixel tick each, a label
// left out where it would overlap the one before or leave the axis. The histogram is built again for
// each range it is zoomed to.
class LinesHistogramChart final : public ChartContent {
public:
    explicit LinesHistogramChart(const LinesComputation& computation);
    ~LinesHistogramChart() override;

    void LayOut(const Rect& area) override;
    void Draw() const override;
    // Anywhere in the plot: series 0, the bin under the point (-1 between them).
    ChartHit HitTest(Point point) const override;

    // The range shown; at first the line rows' values.
    double Low() const { return low; }
    double High() const { return high; }
    const LinesHistogram& Histogram() const { return histogram; }
    // The values at two x of the area as laid out.
    double ValueAtX(int32_t x) const;
    // A new range, the old one remembered (at most 16); refused (false) when range × 1000 is not above
    // 1, or not above |low| + |high|: bins that narrow could not be told apart.
    bool ZoomTo(double newLow, double newHigh);
    // The range before the last zoom; false when none is remembered.
    bool ZoomBack();
    int32_t HistorySize() const { return int32_t(history.size()); }

    struct Bar {
        Rect rect;
    };
    struct Label {
        std::string text;
        Rect rect;
        int32_t x = 0;
    };
    const std::vector<Bar>& Bars() const { return bars; }
    const std::vector<Label>& Labels() const { return labels; }

private:
    void Build();

    const LinesComputation& computation;
    double low = 0.0;
    double high = 1.0;
    LinesHistogram histogram;
    std::vector<std::pair<double, double>> history;
    Rect plot{};
    int32_t axisY = 0;
    std::vector<Bar> bars;
    std::vector<Label> labels;
};

}  // namespace vek
