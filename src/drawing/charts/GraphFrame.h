// GraphFrame: the frame of a chart over time as the graph windows draw it: the plot, the value axis
// with its steps, labels, grid lines and unit label, the time axis and the day markers; laid out as
// pure arithmetic and drawn through the chart drawer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "drawing/Geometry.h"
#include "drawing/charts/TimeAxis.h"
#include "drawing/charts/TimePlot.h"
#include "drawing/charts/ValueAxis.h"
#include "foundation/numbers/PackedDate.h"

namespace vek {

// The chart options of a graph window (each stored as a word of its own in the templates).
struct GraphOptions {
    bool thousands = false;       // values shown divided by a power of 1000
    bool reversed = false;        // the highest value at the bottom
    bool verticalGrid = false;
    bool horizontalGrid = false;
    bool markReference = false;   // the base's reference date
    bool markToday = false;
    bool zeroLine = false;
    bool operator==(const GraphOptions&) const = default;
};

// The dates and values a chart shows.
struct GraphRange {
    PackedDate firstDate = 0;
    PackedDate lastDate = 0;
    double low = 0.0;
    double high = 1.0;
    bool operator==(const GraphRange&) const = default;
};

// What is laid out: the frame (the whole chart's area), the range, the margins kept inside the plot,
// the options, whether the zero tick gets a solid line whatever the options (a chart of bars from
// zero), the time unit of the axis, the periods of a time scale that label the axis instead of the
// calendar (given the plot, null: none), and the days marked.
struct GraphFrameInput {
    Rect frame;
    GraphRange range;
    int32_t topMargin = 0;
    int32_t bottomMargin = 0;
    GraphOptions options;
    bool solidZero = false;
    int32_t timeUnit = 15;
    std::function<std::vector<NamedSpan>(const TimePlot&)> periods;
    PackedDate today = 0;
    PackedDate referenceDate = 0;
};

// The line a value tick draws across the plot.
enum class GraphGridLine : int32_t { None = 0, Solid = 1, Major = 2, Minor = 3 };

struct GraphTick {
    double value = 0.0;
    int32_t y = 0;
    GraphGridLine line = GraphGridLine::None;
    std::string label;  // empty: not labelled
    Rect labelRect;
};

// A flat range is widened first (WidenFlatRange), so the scale never divides by zero; a plot of fewer
// than kLeastGraphPlot pixels either way is not drawable, and then nothing else is laid out.
inline constexpr int32_t kLeastGraphPlot = 4;
struct GraphFrameLayout {
    bool drawable = false;
    GraphRange range;  // as widened
    std::optional<TimePlot> plot;
    double tickStep = 1.0;
    double labelStep = 5.0;
    int32_t decimals = 0;
    int32_t unitExponent = 0;
    int32_t labelColumn = 20;
    std::vector<GraphTick> ticks;
    // "*1000", or "*10" with the exponent raised 4 pixels ("" when the exponent is 0).
    std::string unitText;
    std::string unitExponentText;
    Rect unitRect;
    TimeAxisLayout timeAxis;
    bool verticalGrid = false;
    PackedDate today = 0;
    PackedDate referenceDate = 0;
};

GraphFrameLayout LayOutGraphFrame(const GraphFrameInput& input, const TextMeasure& measure);

// Draws the layout into the current focus: the markers, the grid lines, the axes, the labels and the
// unit label (nothing for a layout that is not drawable). The data go on top, drawn by the caller.
void DrawGraphFrame(const GraphFrameLayout& layout);

// The colours of the frame: the major and minor grid lines, today and the reference date.
inline constexpr int32_t kGraphMajorLineColour = 4;
inline constexpr int32_t kGraphMinorLineColour = 5;
inline constexpr int32_t kGraphTodayColour = 18;
inline constexpr int32_t kGraphReferenceColour = 14;
// The colour of the data of a graph window's charts.
inline constexpr int32_t kGraphDataColour = 22;

// The text measure of the current focus's style.
TextMeasure CurrentTextMeasure();

}  // namespace vek
