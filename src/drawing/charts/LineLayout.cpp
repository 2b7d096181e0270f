// LineLayout: segments of direct and stepped lines, and their hit testing.
#include "drawing/charts/LineLayout.h"

#include <cmath>

#include "drawing/charts/ValueScale.h"

namespace vek {

namespace {

// A vertical position of kUndrawablePixel marks a point with no value to draw.
bool IsDrawable(Point p) { return p.v != kUndrawablePixel; }

}  // namespace

std::vector<LineSegment> LayOutLine(std::span<const Point> points, LineShape shape, int32_t runTo)
{
    std::vector<LineSegment> segments;
    const Point* previous = nullptr;
    for (const Point& point : points) {
        if (!IsDrawable(point)) {
            // Forgetting the previous point means no segment bridges the gap.
            previous = nullptr;
            continue;
        }
        if (previous != nullptr) {
            if (shape == LineShape::Direct) {
                segments.push_back({*previous, point});
            } else {
                // Point is stored as {v, h}, so the corner has the previous level and the new
                // horizontal position. For example, (v10, h0) to (v20, h5) gives (10,0)-(10,5) and
                // then (10,5)-(20,5); the vertical part is left out when the level is unchanged.
                Point corner{previous->v, point.h};
                segments.push_back({*previous, corner});
                if (corner.v != point.v)
                    segments.push_back({corner, point});
            }
        }
        // The pointer refers into points, so it is valid only while the span's storage is alive,
        // which covers this loop.
        previous = &point;
    }
    // The last level runs on only for steps, only from a drawable last point, and only to the
    // right of it.
    if (shape == LineShape::Steps && runTo != kNoLineRun && !points.empty() && IsDrawable(points.back()) &&
        runTo > points.back().h)
        segments.push_back({points.back(), Point{points.back().v, ClampCoordinate(runTo)}});
    return segments;
}

bool IsNearSegment(const LineSegment& segment, Point point, int32_t tolerance)
{
    const double ax = segment.from.h;
    const double ay = segment.from.v;
    const double dx = double(segment.to.h) - ax;
    const double dy = double(segment.to.v) - ay;
    const double px = double(point.h) - ax;
    const double py = double(point.v) - ay;
    // A segment of zero length gives t = 0, so the distance is measured to its single point.
    const double lengthSquared = dx * dx + dy * dy;
    // The nearest point of the segment: its projection, held to the ends.
    double t = lengthSquared > 0.0 ? (px * dx + py * dy) / lengthSquared : 0.0;
    t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    const double ex = px - t * dx;
    const double ey = py - t * dy;
    // Squared distances are compared, so no square root is taken. With tolerance 2, a point 2
    // pixels from the segment still counts.
    return ex * ex + ey * ey <= double(tolerance) * tolerance;
}

int32_t HitTestLine(std::span<const LineSegment> segments, Point point, int32_t tolerance)
{
    for (size_t i = 0; i < segments.size(); ++i) {
        if (IsNearSegment(segments[i], point, tolerance))
            return int32_t(i);
    }
    return -1;
}

}  // namespace vek
