// RingLayout: the wedges and ring bands of the two ring charts (negative and positive values) of a
// tree, where they stand in an area, and the node under a point, all as pure arithmetic.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "drawing/Geometry.h"
#include "drawing/Region.h"
#include "drawing/charts/ValueAxis.h"

namespace vek {

// Angles are radians clockwise from straight up, in [0, 2π): a point at angle a and distance r lies
// r·sin a right of and r·cos a above the centre.
inline constexpr double kFullTurn = 6.2831853072;

// One node of the charted subtree in pre-order: its depth below the focus (the focus 0) and its value.
struct RingNode {
    int32_t depth = 0;
    double value = 0.0;
};

// A node's part of one chart: its own wedge from start to ownEnd, its subtree's up to subtreeEnd.
struct RingSector {
    double start = 0.0;
    double ownEnd = 0.0;
    double subtreeEnd = 0.0;
    int32_t swatchColumn = 0;  // the ring offset of the node's swatch (totals only)
    bool drawn = false;        // wide enough to be drawn and hit
};

// Both charts of a subtree. With `totalsOnly` every node with charted children also paints its whole
// subtree's angle as a band, nearer the centre the shallower the node.
struct RingChartLayout {
    std::vector<RingSector> positive;
    std::vector<RingSector> negative;
    std::vector<int32_t> rings;  // per node: its depth (the ring it paints in)
    double positiveTotal = 0.0;
    double negativeTotal = 0.0;
    int32_t positiveRingRange = 0;
    int32_t negativeRingRange = 0;
    int32_t positiveShallowest = 0;
    int32_t negativeShallowest = 0;
    bool totalsOnly = false;
};

// Totals, sectors and ring ranges of the nodes (not yet the drawn flags, which need the radii). Only
// positive values of ordinary size (up to 1e308) take a share of the positive chart and only negative
// ones of the negative chart; zero, huge and not-a-number values take none.
RingChartLayout LayOutRingSectors(std::span<const RingNode> nodes, bool totalsOnly);

// One disc: its swatch column, its rectangle, centre and radius, and +1 for the positive chart, -1
// for the negative one.
struct RingPlacement {
    Rect swatchColumn;
    Rect disc;
    Point centre;
    int32_t radius = 0;
    int32_t sign = 1;
};

// What the two discs and the row list beside them are placed from.
struct RingAreaInput {
    Rect area;
    int32_t titleWidth = 0;
    int32_t maxValueWidth = 0;
    int32_t labelMode = 0;       // 0 no sector labels, 1 whole percentages, 2 one decimal
    bool totalsBars = false;     // the totals bars below the discs
};

struct RingChartPlacement {
    RingPlacement positive;
    RingPlacement negative;
    Rect titleColumn;
    Rect valueColumn;
    Rect totalsBars;
};

// Where the row list, the discs and the totals bars stand: the discs' areas in proportion to their
// totals, their diameters sharing the width right of the row list, both limited by the height. A chart
// whose total is 0 has no disc, no swatch column and no margin; in an area too small for the margins
// both radii are 0 and the totals bars rectangle is empty.
RingChartPlacement PlaceRingCharts(const RingChartLayout& layout, const RingAreaInput& input);

// Sets the drawn flags: a wedge (with totals only, beyond the focus: a subtree band) of less than
// 5 / (R + 1) radians is too thin to draw or hit.
void MarkDrawnSectors(RingChartLayout& layout, const RingChartPlacement& placement);

// A sector label: the node, its text and where it is drawn.
struct RingLabelPlace {
    int32_t node = 0;
    Rect rect;
    std::string text;
};

// The text of a label from the sector's share of the full turn (0-1).
using RingLabelFormat = std::function<std::string(double fraction)>;

// The percentage labels around one disc (label mode 1 or 2; none for 0 or a radius of 1 or less), one
// for each drawn node whose own arc at the rim is longer than the label's extent along it (its width
// at the top and bottom, 9 pixels of height at the sides). Labels stand beyond the rim at the middle
// of the wedge, pushed a little further out from the upper right round to the bottom.
std::vector<RingLabelPlace> LayOutRingLabels(const RingChartLayout& layout, const RingPlacement& ring,
                                             int32_t labelMode, const RingLabelFormat& format,
                                             const TextMeasure& measure);

// Adds what a node's wedge covers in one disc, from its start to its subtree's end, to the region (the
// highlight of a click on it): less a disc of 7 pixels at the centre in a disc above 15 pixels, or with
// totals only, beyond the first ring, less the part inside the bands of its ancestors' rings.
void AddSectorRegion(Region& region, const RingChartLayout& layout, const RingPlacement& ring, int32_t node);

// The angle of a point around a centre, and its distance rounded to the nearest pixel.
double PointAngle(Point centre, Point point);
int32_t PointDistance(Point centre, Point point);

// The node under a point in one chart (the positive one when ring.sign > 0), -1 for none: a point on
// or beyond the rim is outside; the first node in order whose own wedge holds the angle, or with
// totals only whose band reaches the point's distance, is hit.
int32_t HitTestRing(const RingChartLayout& layout, const RingPlacement& ring, Point point);

}  // namespace vek
