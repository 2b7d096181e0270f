// RingLayout: sectors, placement and hit testing of the ring charts.
#include "drawing/charts/RingLayout.h"

#include <algorithm>
#include <cmath>

#include "foundation/numbers/NumberFormat.h"
#include "foundation/numbers/NumberMath.h"

namespace vek {

namespace {

constexpr double kQuarterTurn = kFullTurn / 4.0;
constexpr double kHalfTurn = kFullTurn / 2.0;
// The row list's swatch slots are 26 pixels wide plus 8 for each further ring.
constexpr int32_t kRingSwatchWidth = 26;
constexpr int32_t kRingSwatchStep = 8;
// The row list's columns run from the area's top down to this fixed bottom, not to the area's own
// bottom.
constexpr int32_t kListBottom = 30000;
// ClassifyDouble's classes of the values that take a share of a chart.
constexpr int32_t kClassPositive = 1;
constexpr int32_t kClassNegative = 2;

// Finds the shallowest and deepest ring among the sectors whose subtree has any width, and hands
// back their difference through `range`. Rings 1, 2 and 3 give 1 with a range of 2. With no such
// sector the result stays 255 and the range is clamped to 0.
int32_t SmallestRing(const std::vector<RingSector>& sectors, const std::vector<int32_t>& rings, int32_t& range)
{
    int32_t smallest = 255;
    int32_t largest = 0;
    for (size_t i = 0; i < sectors.size(); ++i) {
        if (sectors[i].subtreeEnd > sectors[i].start) {
            smallest = std::min(smallest, rings[i]);
            largest = std::max(largest, rings[i]);
        }
    }
    range = std::max(largest - smallest, 0);
    return smallest;
}

void MarkChart(std::vector<RingSector>& sectors, const std::vector<int32_t>& rings, int32_t radius,
               int32_t shallowest, bool totalsOnly)
{
    // The minimum angle shrinks as the disc grows: a radius of 99 gives 0.05 rad. A radius of 0
    // gives 5, so only a sector over about four fifths of the turn counts as drawn.
    double threshold = 5.0 / (radius + 1);
    for (size_t i = 0; i < sectors.size(); ++i) {
        RingSector& sector = sectors[i];
        // With totals only, every node but the focus (entry 0) is judged by its subtree band and
        // not by its own wedge.
        bool asBand = totalsOnly && i > 0;
        double span = asBand ? sector.subtreeEnd - sector.start : sector.ownEnd - sector.start;
        sector.drawn = span > threshold;
        // A chart with no sector of any width keeps its shallowest ring at 255: no offset below 0.
        sector.swatchColumn = asBand ? std::max(rings[i] - shallowest, 0) : 0;
    }
}

// Both ends of each angle range count as inside. A point on a boundary therefore goes to whichever
// sector HitTestRing tries first.
bool SectorHolds(const RingSector& sector, int32_t ring, double angle, int32_t k, bool totalsOnly)
{
    if (!sector.drawn)
        return false;
    if (sector.start <= angle && angle <= sector.ownEnd)
        return true;
    // Ring r's band reaches out to R(1 - 2^-r), and the point's k means it lies at least R(1 -
    // 2^-k) out. The band reaches the point when k + 1 <= r: a point at k 1 lies in the bands of
    // rings 2 and deeper.
    return totalsOnly && k + 1 <= ring && sector.start <= angle && angle <= sector.subtreeEnd;
}

}  // namespace

RingChartLayout LayOutRingSectors(std::span<const RingNode> nodes, bool totalsOnly)
{
    RingChartLayout layout;
    layout.totalsOnly = totalsOnly;
    const size_t n = nodes.size();
    layout.positive.resize(n);
    layout.negative.resize(n);
    layout.rings.resize(n);
    double positiveSum = 0.0;
    double negativeSum = 0.0;
    // A first pass sums each sign's values so that the second pass can scale every value to a
    // share of the full turn.
    for (const RingNode& node : nodes) {
        const int32_t kind = ClassifyDouble(node.value);
        if (kind == kClassPositive)
            positiveSum += node.value;
        else if (kind == kClassNegative)
            negativeSum += node.value;
    }
    layout.positiveTotal = ZeroIfNegligible(positiveSum);
    layout.negativeTotal = ZeroIfNegligible(negativeSum);
    // Totals of 4 give a factor of 2π/4, so a value of 3 spans 3π/2. A zero total gives a factor
    // of 0, which leaves every sector of that chart without width. Dividing by the negative total
    // makes negative values turn clockwise too.
    double positiveFactor = layout.positiveTotal > 0.0 ? kFullTurn / layout.positiveTotal : 0.0;
    double negativeFactor = layout.negativeTotal < 0.0 ? kFullTurn / layout.negativeTotal : 0.0;
    double positiveAngle = 0.0;
    double negativeAngle = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const RingNode& node = nodes[i];
        layout.rings[i] = node.depth;
        // Each node starts where the previous one ended, in both charts, even when its value takes
        // no share of them.
        layout.positive[i].start = positiveAngle;
        layout.negative[i].start = negativeAngle;
        const int32_t kind = ClassifyDouble(node.value);
        if (kind == kClassPositive)
            positiveAngle += node.value * positiveFactor;
        else if (kind == kClassNegative)
            negativeAngle += node.value * negativeFactor;
        layout.positive[i].ownEnd = layout.positive[i].subtreeEnd = positiveAngle;
        layout.negative[i].ownEnd = layout.negative[i].subtreeEnd = negativeAngle;
        // Climbing out of a subtree: every ancestor at or below the new depth ends where it ends.
        int32_t nextDepth = i + 1 < n ? nodes[i + 1].depth : 0;
        // The ancestors are the nodes met going back whose depth is each time below the last one's.
        int32_t ancestorDepth = node.depth;
        // The loop runs only when the next node is shallower. It walks back over the deeper nodes
        // to each ancestor down to the next node's depth and stretches its subtree to here. Depths
        // 0, 1, 2, 1: at entry 2 it stretches entry 1 and stops at 0. After the last entry
        // nextDepth is 0, so the focus ends up spanning the whole chart.
        for (size_t j = i; nextDepth < node.depth && j-- > 0;) {
            if (nodes[j].depth >= ancestorDepth)
                continue;
            ancestorDepth = nodes[j].depth;
            if (ancestorDepth < nextDepth)
                break;
            layout.positive[j].subtreeEnd = positiveAngle;
            layout.negative[j].subtreeEnd = negativeAngle;
        }
    }
    int32_t positiveRange = 0;
    int32_t negativeRange = 0;
    layout.positiveShallowest = SmallestRing(layout.positive, layout.rings, positiveRange);
    layout.negativeShallowest = SmallestRing(layout.negative, layout.rings, negativeRange);
    // Without totals only, each node's swatch has a single slot, so no extra swatch width is kept.
    layout.positiveRingRange = totalsOnly ? positiveRange : 0;
    layout.negativeRingRange = totalsOnly ? negativeRange : 0;
    return layout;
}

RingChartPlacement PlaceRingCharts(const RingChartLayout& layout, const RingAreaInput& input)
{
    RingChartPlacement placement;
    const Rect& area = input.area;
    const int32_t labelMargin = input.labelMode == 0 ? 0 : input.labelMode == 1 ? 8 : 16;
    int32_t mp = labelMargin;
    int32_t mn = labelMargin;
    // Every extra ring adds 8 pixels to the 26-pixel slot: a range of 2 gives 42.
    int32_t wp = layout.positiveRingRange * kRingSwatchStep + kRingSwatchWidth;
    int32_t wn = layout.negativeRingRange * kRingSwatchStep + kRingSwatchWidth;
    if (layout.positiveTotal == 0.0)
        wp = mp = 0;
    if (layout.negativeTotal == 0.0)
        wn = mn = 0;
    int32_t x = area.left + 3;
    placement.titleColumn = MakeRect(x, area.top, x + input.titleWidth, kListBottom);
    x = placement.titleColumn.right + 3;
    placement.negative.swatchColumn = MakeRect(x, area.top, x + wn, kListBottom);
    x = placement.negative.swatchColumn.right;
    placement.valueColumn = MakeRect(x, area.top, x + input.maxValueWidth + 3, kListBottom);
    x = placement.valueColumn.right + 4;
    placement.positive.swatchColumn = MakeRect(x, area.top, x + wp, kListBottom);
    placement.positive.sign = 1;
    placement.negative.sign = -1;

    const int32_t listRight = placement.positive.swatchColumn.right;
    // The space is half the width right of the list, less both label margins and 15. It becomes
    // the sum of the two radii.
    int32_t space = (area.right - listRight) / 2 - mp - mn - 15;
    int32_t rp = 0;
    int32_t rn = 0;
    if (space > 1) {
        if (layout.negativeTotal != 0.0 && layout.positiveTotal != 0.0) {
            // Radii in the ratio of the square root of the totals give disc areas in the ratio of
            // the totals. Totals 400 and -100 give q 2, so a space of 90 splits into 60 and 30.
            double q = std::sqrt(layout.positiveTotal / -layout.negativeTotal);
            rp = int32_t(space * q / (q + 1.0));
            rn = space - rp;
        } else if (layout.negativeTotal != 0.0) {
            rn = space;
        } else if (layout.positiveTotal != 0.0) {
            rp = space;
        }
        // The height limit leaves 50 pixels for the totals bars, or 13 without them, and 20 more
        // for labels.
        int32_t h = (area.Height() - (input.totalsBars ? 50 : 13)) / 2 - (input.labelMode != 0 ? 20 : 0);
        if (h < 1) {
            rp = rn = 0;
        } else {
            // The larger radius is cut to the height limit and the other one is scaled along with
            // it. With h 40, radii 60 and 30 become 40 and 20.
            if (rp > h) {
                rn = rn * h / rp;
                rp = h;
            }
            if (rn > h) {
                rp = rp * h / rn;
                rn = h;
            }
        }
        // Each radius loses 1/64 of itself, rounded down: 128 becomes 126, and anything under 64
        // stays as it is.
        rp -= rp >> 6;
        rn -= rn >> 6;
    }
    // The discs share a vertical centre below the top by the larger radius. Point takes the
    // vertical coordinate first.
    const int32_t centreV = area.top + std::max(rp, rn) + (input.labelMode != 0 ? 16 : 6);
    const int32_t negativeH = listRight + mn + rn + 8;
    placement.negative.centre = Point{ClampCoordinate(centreV), ClampCoordinate(negativeH)};
    placement.negative.radius = rn;
    placement.negative.disc = MakeRect(negativeH - rn, centreV - rn, negativeH + rn, centreV + rn);
    // The positive disc stands right of the negative one, past both margins and a gap of 12 plus
    // rn/64.
    const int32_t positiveH = placement.negative.disc.right + mn + (rn / 64) + mp + rp + 12;
    placement.positive.centre = Point{ClampCoordinate(centreV), ClampCoordinate(positiveH)};
    placement.positive.radius = rp;
    placement.positive.disc = MakeRect(positiveH - rp, centreV - rp, positiveH + rp, centreV + rp);
    const int32_t d = centreV - area.top;
    // The totals bars start below the discs by as much again as the centre lies below the top,
    // plus 1/32 of that. With radius 40 and labels, d is 56 and the bars start 113 pixels below
    // the top.
    const int32_t barsTop = centreV + d + d / 32;
    // Without discs there is no room for the bars either: they would stand beyond the area.
    const bool bars = input.totalsBars && (rp > 0 || rn > 0);
    placement.totalsBars = MakeRect(placement.negative.disc.left, barsTop, placement.positive.disc.right,
                                    barsTop + (bars ? 33 : 0));
    return placement;
}

// This needs the radii from PlaceRingCharts, so it runs after it. Until it runs, no sector is
// drawn, so LayOutRingLabels and HitTestRing find nothing.
void MarkDrawnSectors(RingChartLayout& layout, const RingChartPlacement& placement)
{
    MarkChart(layout.positive, layout.rings, placement.positive.radius, layout.positiveShallowest, layout.totalsOnly);
    MarkChart(layout.negative, layout.rings, placement.negative.radius, layout.negativeShallowest, layout.totalsOnly);
}

std::vector<RingLabelPlace> LayOutRingLabels(const RingChartLayout& layout, const RingPlacement& ring,
                                             int32_t labelMode, const RingLabelFormat& format,
                                             const TextMeasure& measure)
{
    std::vector<RingLabelPlace> labels;
    const int32_t radius = ring.radius;
    if (labelMode == 0 || radius <= 1)
        return labels;
    // Entries whose depth is below 0 get no label.
    const std::vector<RingSector>& sectors = ring.sign > 0 ? layout.positive : layout.negative;
    // Along the rim a label needs its width at the top and bottom and its height at the sides.
    const double topWidth = labelMode == 2 ? 16.0 : 7.0;
    constexpr double kSideHeight = 9.0;
    for (size_t i = 0; i < sectors.size(); ++i) {
        const RingSector& sector = sectors[i];
        if (!sector.drawn || layout.rings[i] < 0)
            continue;
        const double span = sector.ownEnd - sector.start;
        const double middle = sector.start + span * 0.5;
        const double s = std::fabs(std::sin(middle));
        // The arc at the rim has to exceed the label's extent along it. That extent blends from
        // its width at the top and bottom to 9 pixels at the sides. At the top, with radius 50 in
        // mode 1, the span must exceed 0.14 rad.
        if (!(span * radius > (1.0 - s) * topWidth + s * kSideHeight))
            continue;
        int32_t distance = radius;
        if (middle >= 0.8 && middle <= 3.9)
            distance += int32_t(std::lround(std::sin(middle - 0.8) * double((radius + 16) / 46)));
        RingLabelPlace label;
        label.node = int32_t(i);
        // The label shows only the node's own wedge as a share of the turn, not its subtree's.
        label.text = format(span / kFullTurn);
        const int32_t halfWidth = measure(label.text) / 2;
        // The middle of the text stands out from the centre by the distance plus half its width
        // plus 6 across, and by the distance plus 10 up or down. The box is 12 pixels high.
        const int32_t x = ring.centre.h + int32_t(std::lround(std::sin(middle) * (distance + halfWidth + 6)));
        const int32_t y = ring.centre.v - int32_t(std::lround(std::cos(middle) * (distance + 10)));
        label.rect = MakeRect(x - halfWidth, y - 6, x + halfWidth + 2, y + 6);
        labels.push_back(std::move(label));
    }
    return labels;
}

void AddSectorRegion(Region& region, const RingChartLayout& layout, const RingPlacement& ring, int32_t node)
{
    const int32_t radius = ring.radius;
    const std::vector<RingSector>& sectors = ring.sign > 0 ? layout.positive : layout.negative;
    if (radius <= 0 || node < 0 || size_t(node) >= sectors.size())
        return;
    const RingSector& sector = sectors[size_t(node)];
    // Only a node whose subtree has some width adds anything. Unlike hit testing, the drawn flag
    // is not checked here.
    if (!(sector.subtreeEnd > sector.start))
        return;
    const int32_t depth = layout.rings[size_t(node)];
    int32_t inner = 0;
    // The hole reaches the edge of the ancestors' rings, R(1 - 2^-(depth-1)). Depth 3 at R 80
    // gives a scale of 4 and an inner radius of 60.
    if (layout.totalsOnly && depth > 1) {
        const double scale = std::ldexp(1.0, depth - 1);
        inner = int32_t(std::lround(radius * (scale - 1.0) / scale));
    } else if (radius > 15) {
        inner = 7;
    }
    Region wedge;
    WedgeRegion(wedge, ring.centre, radius, sector.start, sector.subtreeEnd);
    if (inner > 0) {
        Region centre;
        OvalRegionAround(centre, ring.centre, inner, inner);
        wedge.Subtract(centre);
    }
    region.Union(wedge);
}

double PointAngle(Point centre, Point point)
{
    double dh = double(point.h) - centre.h;
    double dv = double(centre.v) - point.v;
    // The point is turned a half turn into the right half and then a quarter turn above the
    // centre, with base counting the turns. The arctangent then only has to cover the first
    // quarter. Lower right (3, -3) becomes (3, 3) with base π/2, which gives 3π/4.
    double base = 0.0;
    if (dh < 0.0) {
        dh = -dh;
        dv = -dv;
        base = kHalfTurn;
    }
    if (dv <= 0.0) {
        double turned = dh;
        dh = -dv;
        dv = turned;
        base += kQuarterTurn;
    }
    // A zero upward part is left only for points straight below the centre, and for the centre
    // itself. Both give half a turn.
    return dv == 0.0 ? base + kQuarterTurn : base + std::atan(dh / dv);
}

int32_t PointDistance(Point centre, Point point)
{
    double dh = double(point.h) - centre.h;
    double dv = double(point.v) - centre.v;
    return int32_t(std::lround(std::sqrt(dh * dh + dv * dv)));
}

int32_t HitTestRing(const RingChartLayout& layout, const RingPlacement& ring, Point point)
{
    const int32_t radius = ring.radius;
    const int32_t d = PointDistance(ring.centre, point);
    // A point on the rim or beyond it, or any point when the disc has no radius, hits nothing.
    // This also keeps radius - d at 1 or more for the logarithm below.
    if (radius <= 0 || d >= radius)
        return -1;
    const double angle = PointAngle(ring.centre, point);
    // The band of ring r covers the distances below R (1 - 2^-r): k is how far in the point lies.
    const int32_t k = int32_t(std::floor(std::log2(double(radius) / (radius - d))));
    const std::vector<RingSector>& sectors = ring.sign > 0 ? layout.positive : layout.negative;
    // The first match wins. In pre-order an ancestor comes before its descendants, so near the
    // centre its band beats their own wedges.
    for (size_t i = 0; i < sectors.size(); ++i) {
        if (layout.rings[i] >= 0 && SectorHolds(sectors[i], layout.rings[i], angle, k, layout.totalsOnly))
            return int32_t(i);
    }
    return -1;
}

}  // namespace vek
