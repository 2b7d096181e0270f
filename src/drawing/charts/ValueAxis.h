// ValueAxis: the ticks, tick labels and grid lines of a chart's value axis, laid out as pure
// arithmetic over a scale (the label widths come from a measure the caller gives).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/Geometry.h"
#include "drawing/charts/ValueScale.h"

namespace vek {

// Where the axis runs: along the plot's bottom edge (values grow to the right, or to the left when
// reversed) or along its left edge (values grow upwards).
enum class AxisSide : int32_t { Bottom = 0, Left = 1 };

struct ValueAxisInput {
    ValueScale scale;
    double step = 1.0;
    int32_t decimals = 0;
    AxisSide side = AxisSide::Bottom;
    Rect plot;
    // Pixels kept free between two labels.
    int32_t labelGap = 8;
};

struct AxisTickPlace {
    double value = 0.0;
    int32_t pixel = 0;
    bool isZero = false;     // the tick at zero (its grid line is solid)
    bool labelled = false;
    std::string label;
    Rect labelRect;          // where the label is drawn (labelled ticks only)
};

struct ValueAxisLayout {
    AxisSide side = AxisSide::Bottom;
    Rect plot;
    std::vector<AxisTickPlace> ticks;
};

// The width of a text as it will be drawn.
using TextMeasure = std::function<int32_t(std::string_view)>;

// Every tick of the scale's range by the step, each labelled with the decimals where its label keeps
// clear of the one before and of the plot's end. Below the plot the labels stand in the 3-15 pixels
// under its bottom, centred on their ticks; left of it they end 4 pixels left of its edge, 12 pixels
// high around their ticks.
ValueAxisLayout LayOutValueAxis(const ValueAxisInput& input, const TextMeasure& measure);

// The tick label of a value with the given decimals: fixed point, its digits grouped as the
// language groups them (the process-wide separators), as the figures beside the chart are.
std::string AxisLabelText(double value, int32_t decimals);

}  // namespace vek
