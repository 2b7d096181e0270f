// BarLayout: the bars of one group (a row of a bar chart, a period of a time chart) placed as pure
// arithmetic, and the bar under a point.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drawing/Geometry.h"
#include "drawing/charts/ValueScale.h"

namespace vek {

// How the bars of a group share the group's width across the value axis.
enum class BarArrangement : int32_t {
    Slots = 0,      // side by side, one equal slot per series
    Staggered = 1,  // each bar starts a step after the previous one
    Nested = 2,     // each bar drawn narrower than the one before it
    Overlaid = 3,   // every bar across the whole width
    Stacked = 4,    // overlaid, the values summed per sign so that they read as one bar per sign
};

// The two families of charts that place their bars across the axis each their own way:
// rows of a horizontal bar chart (the width is a row height, one pixel of it left free) and periods
// of a time chart (the width is a period's span).
enum class BarCrossRule : int32_t { Rows = 0, Periods = 1 };

enum class BarDirection : int32_t { Horizontal = 0, Vertical = 1 };

// What a group of bars is laid out from. `values` holds one value per series in series order;
// `crossStart` and `crossWidth` are the group's pixels across the value axis.
struct BarGroupInput {
    std::span<const double> values;
    ValueScale scale;
    BarArrangement arrangement = BarArrangement::Slots;
    BarCrossRule crossRule = BarCrossRule::Rows;
    BarDirection direction = BarDirection::Horizontal;
    int32_t crossStart = 0;
    int32_t crossWidth = 0;
};

// A bar beside a row is never thinner than this (in a row that high): a bar of 2 or 3 pixels is not
// seen as one.
inline constexpr int32_t kLeastRowBarThickness = 5;

// One bar: its series, its signed length in pixels from the zero pixel and its rectangle.
struct PlacedBar {
    int32_t series = 0;
    int32_t length = 0;
    Rect rect;
};

// The bars of a group in drawing order: the bars that run back from the zero pixel first, then
// those that run forward, each list longest first (equal lengths: the later series first, so that
// the earlier one is drawn over it). A value that is not finite, and in a stacked group zero, gives
// no bar; neither does a length that rounds to 0.
std::vector<PlacedBar> LayOutBarGroup(const BarGroupInput& input);

// The bar drawn last under the point (right and bottom edges outside), -1 for none. A point on the
// zero pixel hits nothing: it belongs to neither direction.
int32_t HitTestBars(std::span<const PlacedBar> bars, Point point, const ValueScale& scale, BarDirection direction);

}  // namespace vek
