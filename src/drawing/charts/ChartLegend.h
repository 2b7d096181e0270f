// ChartLegend: the legend of a chart's series (a colour swatch and a name each), laid out in lines
// that wrap at the legend's width, and the entry under a point.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drawing/Geometry.h"

namespace vek {

inline constexpr int32_t kLegendSwatchWidth = 22;
inline constexpr int32_t kLegendSwatchHeight = 11;
inline constexpr int32_t kLegendLineHeight = 14;
// Between a swatch and its text, and between one entry and the next.
inline constexpr int32_t kLegendTextGap = 4;
inline constexpr int32_t kLegendEntryGap = 12;

struct LegendEntryPlace {
    Rect swatch;
    Rect text;
};

// Places entries whose texts are `textWidths` wide from the area's top-left: each on the current line
// when it fits in the area's width (the first entry of a line always does), else on the next line.
std::vector<LegendEntryPlace> LayOutLegend(std::span<const int32_t> textWidths, const Rect& area);
// The entry whose swatch or text holds the point, -1 for none.
int32_t HitTestLegend(std::span<const LegendEntryPlace> places, Point point);

}  // namespace vek
