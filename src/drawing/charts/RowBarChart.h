// RowBarChart: a chart of horizontal bars beside the rows of a table (one bar per shown column in
// each row), laid out as pure arithmetic: its areas, value scale and axis, the rows' heights, the bars
// of a row and the bar under a point.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "drawing/Geometry.h"
#include "drawing/Region.h"
#include "drawing/charts/BarLayout.h"
#include "drawing/charts/ValueAxis.h"
#include "drawing/charts/ValueScale.h"
#include "foundation/numbers/AxisSteps.h"

namespace vek {

// The row heights of the scale steps 0-8: 12 pixels times 1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0.
inline constexpr std::array<int32_t, 9> kRowChartHeights{12, 14, 18, 24, 30, 36, 48, 60, 72};
// The height a row's text is made for; taller rows move their texts down to stay centred.
inline constexpr int32_t kRowChartTextHeight = 12;
// The strip at the chart's foot that holds the value axis and the zoom button.
inline constexpr int32_t kRowChartAxisHeight = 15;
// The plot keeps its lowest and highest values this far inside its edges.
inline constexpr int32_t kRowChartPlotInset = 2;
// The axis labels that ask for this many decimals are written in the plain number format instead.
inline constexpr int32_t kRowChartPlainLabelDecimals = 7;

// The row height of a scale step (clamped to 0-8), and the offset of a row's texts in a row that high.
int32_t RowChartHeight(int32_t scaleStep);
int32_t RowChartTextOffset(int32_t rowHeight);

// The areas and the scale of a chart laid out over a rectangle. The title area holds the rows' titles
// (from the rectangle's left edge to its left + titleRight), the plot their bars (from there to the
// right edge), both over the rectangle less the axis strip at its foot. Each area is also kept cut to
// the drawing's clip. The minimum value lies 2 pixels inside the plot's left edge and the maximum 2
// inside its right one (the other way about when reversed).
//
// A plot of 4 pixels or less has no room for a scale: it is not drawable, and nothing is drawn or
// zoomed there (its scale would be 0 or point the wrong way, and a zoom divides by it).
struct RowChartGeometry {
    Rect chart;
    Rect title;
    Rect plot;
    Rect clippedChart;
    Rect clippedTitle;
    Rect clippedPlot;
    double low = 0.0;
    double high = 1.0;
    bool reversed = false;
    ValueScale scale;
    AxisStep step;
    bool drawable = false;

    // Pixels per value unit, negative when reversed; 0 when not drawable.
    double PixelsPerUnit() const { return drawable ? scale.PixelsPerUnit() : 0.0; }
    int32_t ZeroPixel() const { return scale.ZeroPixel(); }
    int32_t Pixel(double value) const { return scale.Pixel(value); }
};

RowChartGeometry LayOutRowChart(const Rect& area, const Rect& clip, int32_t titleRight, double low, double high,
                                bool reversed);

// One tick of the value axis: its value and place; labelled ticks have their text and rectangle.
struct RowChartTick {
    double value = 0.0;
    int32_t x = 0;
    bool isZero = false;
    bool labelled = false;
    std::string label;
    Rect labelRect;
};

// The axis label of a value: fixed point with the decimals and at most 9 integer digits, or the plain
// number format for kRowChartPlainLabelDecimals.
std::string RowChartAxisLabel(double value, int32_t decimals);
// Every multiple of the step from the minimum to the maximum (the first always). A label stands
// centred on its tick where it keeps 8 pixels from the last label and stays inside the plot: walking
// from the left, left of the plot's right edge; reversed, walking from the right, right of x 10.
// Nothing for a geometry that is not drawable.
std::vector<RowChartTick> LayOutRowChartAxis(const RowChartGeometry& geometry, const TextMeasure& measure);

// The bars of a row whose top is `rowTop`, from the row's values in column order, in drawing order
// (BarLayout: the negative list, then the positive one, each longest first). The bar style is the
// arrangement 0-4. None when the geometry is not drawable.
std::vector<PlacedBar> LayOutRowBars(std::span<const double> values, const RowChartGeometry& geometry,
                                     BarArrangement style, int32_t rowTop, int32_t rowHeight);
// The topmost bar under the point (-1: none, and never at the zero position), and the part of it no
// later bar covers.
int32_t HitTestRowBars(std::span<const PlacedBar> bars, const RowChartGeometry& geometry, Point point,
                       Region* visible);

// Widens low and high to hold a row's values as its bars show them: the running sums per sign when
// stacked, every finite value otherwise.
void WidenToRowValues(std::span<const double> values, bool stacked, double& low, double& high);

}  // namespace vek
