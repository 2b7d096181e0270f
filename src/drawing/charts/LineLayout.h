// LineLayout: the segments of a chart's line series and the segment near a point, as pure arithmetic.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drawing/Geometry.h"

namespace vek {

// How a line goes from one point to the next: straight, or keeping its level up to the next point's
// position and then moving to its value (values that hold until the next one changes them).
enum class LineShape : int32_t { Direct = 0, Steps = 1 };

struct LineSegment {
    Point from;
    Point to;
};

// The segments through the points in order. A point whose vertical position is kUndrawablePixel
// breaks the line: no segment reaches it or leaves it. With `runTo` (a horizontal pixel) the last
// level of a stepped line runs on to it.
inline constexpr int32_t kNoLineRun = -32768;
std::vector<LineSegment> LayOutLine(std::span<const Point> points, LineShape shape, int32_t runTo = kNoLineRun);

// Whether the point lies within `tolerance` pixels of the segment.
bool IsNearSegment(const LineSegment& segment, Point point, int32_t tolerance);
// The first segment near the point, -1 for none.
int32_t HitTestLine(std::span<const LineSegment> segments, Point point, int32_t tolerance);

// The vertical offsets at which a point is tried in turn, so that thin lines and bars can be hit: the
// point itself, then one, two and three pixels above and below it.
inline constexpr int32_t kHitProbeOffsets[] = {0, -1, 1, -2, 2, -3, 3};

}  // namespace vek
