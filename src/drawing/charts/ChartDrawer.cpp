// ChartDrawer: the drawing of chart parts through the drawing layer's shapes, lines and text.
#include "drawing/charts/ChartDrawer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/DrawingState.h"
#include "drawing/Fonts.h"
#include "drawing/PenKeeper.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"

namespace vek {

namespace {

constexpr int32_t kTickLength = 3;
constexpr int32_t kDropShadowColour = 8;
// The wedge's rim is drawn through a point at least every this many radians.
constexpr double kRimStep = 0.05;
// Discs of this radius and smaller get no centre circle and no sign.
constexpr int32_t kSmallestMarkedRadius = 15;

Point RimPoint(Point centre, int32_t radius, double angle)
{
    Point point;
    PointOnCircle(point, centre, radius, angle);
    return point;
}

void SetPenColour(DrawingPort& port, int32_t colour) { port.SetForeColor(TableColor(colour)); }

// Point takes its vertical coordinate first here: the line runs along the plot's last pixel row,
// inside the plot, from its left column to its last column.
void DrawPlotBottomEdge(const Rect& plot)
{
    DrawLine(Point{int16_t(plot.bottom - 1), plot.left}, Point{int16_t(plot.bottom - 1), int16_t(plot.right - 1)});
}

// The same inside the plot's left column, from its top row to its last row.
void DrawPlotLeftEdge(const Rect& plot) { DrawLine(Point{plot.top, plot.left}, Point{int16_t(plot.bottom - 1), plot.left}); }

}  // namespace

// The port and the view's style are taken before anything changes, so the destructor can put the
// style back. Without a port nothing is set, and the destructor skips its restoring to match.
ChartDrawer::ChartDrawer(const TextStyle& labelStyle)
    : port(CurrentPort()), savedStyle(GetDrawingState().view->style)
{
    if (port == nullptr)
        return;
    port->PenNormal();
    SetPenColour(*port, kColorBlack);
    SetTextStyle(labelStyle);
}

// Reapplying the view colours undoes the black fore colour set by the constructor.
ChartDrawer::~ChartDrawer()
{
    if (port == nullptr)
        return;
    SetTextStyle(savedStyle);
    ApplyViewColors();
}

void ChartDrawer::DrawValueAxis(const ValueAxisLayout& axis, AxisGridLines grid) const
{
    if (port == nullptr)
        return;
    const Rect& plot = axis.plot;
    // With the axis at the bottom the ticks are horizontal pixels and the grid lines run down the
    // plot; otherwise the ticks are rows and the grid lines run across.
    const bool bottom = axis.side == AxisSide::Bottom;
    if (bottom)
        DrawPlotBottomEdge(plot);
    else
        DrawPlotLeftEdge(plot);
    for (const AxisTickPlace& tick : axis.ticks) {
        // The zero tick gets a solid line whenever any grid is asked for; with Every grid lines
        // the other ticks get dotted ones.
        const bool solid = tick.isZero && grid != AxisGridLines::None;
        if (solid || grid == AxisGridLines::Every) {
            if (bottom) {
                if (solid)
                    DrawLineRel(tick.pixel, plot.top, 0, plot.Height() - 1);
                else
                    DrawVLinePattern(tick.pixel, plot.top, plot.Height() - 1);
            } else if (solid) {
                // Width - 1 makes the line end on the plot's last column rather than one past it.
                DrawLineRel(plot.left, tick.pixel, plot.Width() - 1, 0);
            } else {
                DrawHLinePattern(plot.left, tick.pixel, plot.Width() - 1);
            }
        }
        // Unlabelled ticks get only their grid line, no tick mark and no text.
        if (!tick.labelled)
            continue;
        if (bottom)
            DrawLineRel(tick.pixel, plot.bottom - 1, 0, kTickLength);
        else
            DrawLineRel(plot.left - kTickLength, tick.pixel, kTickLength - 1, 0);
        // Labels sit centred under a bottom tick or right-aligned left of a side tick; the earlier
        // alignment is restored after each label.
        uint16_t previous = SetTextAlignment(bottom ? kAlignCenterH : kAlignRight);
        DrawTextInRect(tick.labelRect, tick.label);
        SetTextAlignment(previous);
    }
}

void ChartDrawer::DrawTimeAxis(const TimeAxisLayout& axis, const Rect& plot, AxisGridLines grid) const
{
    if (port == nullptr)
        return;
    DrawPlotBottomEdge(plot);
    DrawPlotLeftEdge(plot);
    for (int32_t x : axis.ticks) {
        // Ticks outside the plot's columns (right edge excluded) get neither a tick mark nor a
        // grid line.
        if (x < plot.left || x >= plot.right)
            continue;
        // The tick starts at plot.bottom, one row below the bottom edge line drawn at bottom - 1.
        DrawLineRel(x, plot.bottom, 0, 1);
        if (grid == AxisGridLines::Every)
            DrawVLinePattern(x, plot.top, plot.Height() - 1);
    }
    uint16_t previous = SetTextAlignment(kAlignCenterH);
    for (const TimeAxisLabel& label : axis.labels)
        DrawTextInRect(label.rect, label.text);
    SetTextAlignment(previous);
}

void ChartDrawer::DrawDayBand(const TimePlot& plot, PackedDate date, int32_t colour) const
{
    if (port == nullptr)
        return;
    int32_t left = plot.DateX(date, TimePlot::DayEdge::Start);
    // A day narrower than 2 pixels is widened to 2 so the band stays visible.
    int32_t right = std::max(plot.DateX(date, TimePlot::DayEdge::End), left + 2);
    const Rect& area = plot.Plot();
    // The band stops above the plot's last row, where the bottom edge is drawn, and is clipped to
    // the plot, so a day partly outside shows only its inside part.
    Rect band = IntersectRects(MakeRect(left, area.top, right, area.bottom - 1), area);
    FillRectColor(band, colour);
}

void ChartDrawer::DrawBars(std::span<const PlacedBar> bars, std::span<const int32_t> seriesColours) const
{
    if (port == nullptr)
        return;
    for (const PlacedBar& bar : bars) {
        // A series beyond the colour list is drawn in black.
        const int32_t colour = size_t(bar.series) < seriesColours.size() ? seriesColours[size_t(bar.series)] : kColorBlack;
        const Rect& r = bar.rect;
        if (r.Width() > 1 && r.Height() > 1) {
            FillAndFrameRect(r, 0, colour);
            continue;
        }
        // A bar of one pixel is a line along its length.
        PenKeeper keep(*port);
        SetPenColour(*port, colour);
        // A bar one pixel high becomes a horizontal line, otherwise a vertical one; the max keeps
        // a zero-sized bar's line length at 0.
        if (r.Height() <= 1)
            DrawLineRel(r.left, r.top, std::max(r.Width() - 1, 0), 0);
        else
            DrawLineRel(r.left, r.top, 0, std::max(r.Height() - 1, 0));
    }
}

void ChartDrawer::DrawLineSeries(std::span<const LineSegment> segments, int32_t colour, int32_t width) const
{
    if (port == nullptr)
        return;
    // For example a width of 9 draws with a 6-pixel pen, and 0 with a 1-pixel pen.
    const int32_t pen = std::clamp(width, 1, 6);
    PenKeeper keep(*port);
    SetPenColour(*port, colour);
    for (const LineSegment& segment : segments) {
        DrawThickLine(segment.from.h, segment.from.v, segment.to.h - segment.from.h, segment.to.v - segment.from.v,
                      pen, pen);
    }
}

// The polygon runs from the centre through rim points kRimStep apart and closes on the exact end
// angle. For start 0 and end 0.12 the rim points are at 0, 0.05, 0.10 and 0.12. When start is not
// below end only the centre and the end point are added.
void ChartDrawer::FillWedge(Point centre, int32_t radius, double start, double end, int32_t colour) const
{
    std::vector<Point> points;
    points.push_back(centre);
    for (double angle = start; angle < end; angle += kRimStep)
        points.push_back(RimPoint(centre, radius, angle));
    points.push_back(RimPoint(centre, radius, end));
    PenKeeper keep(*port);
    SetPenColour(*port, colour);
    port->PaintPolygon(points);
}

// The arc is drawn as chords between rim points spaced as in FillWedge, the last chord ending
// exactly on the end angle.
void ChartDrawer::FrameArc(Point centre, int32_t radius, double start, double end) const
{
    Point from = RimPoint(centre, radius, start);
    for (double angle = start + kRimStep; angle < end; angle += kRimStep) {
        const Point to = RimPoint(centre, radius, angle);
        DrawLine(from, to);
        from = to;
    }
    DrawLine(from, RimPoint(centre, radius, end));
}

void ChartDrawer::DrawRingChart(const RingChartLayout& layout, const RingPlacement& ring,
                                std::span<const int32_t> nodeColours) const
{
    const int32_t radius = ring.radius;
    // Discs of radius 1 or less are not drawn at all.
    if (port == nullptr || radius <= 1)
        return;
    Rect circle = ring.disc;
    // The frame sits one pixel outside the disc.
    OutsetRect(circle, 1);
    FrameOvalWidth(circle, 1);
    // The shadow's offset is radius / 64 rounded: radius 100 gives 132 >> 6 = 2, and radius 20
    // gives 0, which leaves the shadow under the frame.
    const int32_t shadow = (radius + 32) >> 6;
    Rect shadowRect = circle;
    ShiftRect(shadowRect, shadow, shadow);
    {
        PenKeeper keep(*port);
        SetPenColour(*port, kDropShadowColour);
        FrameOvalWidth(shadowRect, 2 * shadow + 1);
    }
    // The disc is cleared after the shadow so that the shadow shows only outside the disc.
    ClearOval(ring.disc);
    const std::vector<RingSector>& sectors = ring.sign > 0 ? layout.positive : layout.negative;
    // Sectors go from last to first, so each earlier node paints over the later ones.
    for (size_t i = sectors.size(); i-- > 0;) {
        const RingSector& sector = sectors[i];
        const int32_t depth = layout.rings[i];
        if (!sector.drawn || depth < 0)
            continue;
        const int32_t colour = i < nodeColours.size() ? nodeColours[i] : kColorBlack;
        // The node's own wedge, then a line on its end edge separating it from the next wedge.
        if (sector.ownEnd > sector.start) {
            FillWedge(ring.centre, radius, sector.start, sector.ownEnd, colour);
            DrawLine(ring.centre, RimPoint(ring.centre, radius, sector.ownEnd));
        }
        if (layout.totalsOnly && sector.subtreeEnd > sector.ownEnd && depth > 0) {
            // The band of ring r reaches out to R (1 - 2^-r): a node's descendants show between it and the rim.
            const double scale = std::ldexp(1.0, depth);
            // Depth 1 gives scale 2 and an inner radius of R / 2; depth 2 gives scale 4, so for R
            // = 100 the inner radius is 75.
            const int32_t inner = int32_t(std::lround(radius * (scale - 1.0) / scale));
            FillWedge(ring.centre, inner, sector.start, sector.subtreeEnd, colour);
            DrawLine(ring.centre, RimPoint(ring.centre, inner, sector.subtreeEnd));
            // The band's outer edge over its descendants' wedges, where no wedge line marks it.
            FrameArc(ring.centre, inner, sector.ownEnd, sector.subtreeEnd);
        }
    }
    // The zero angle, and for larger discs the sign in a small circle at the centre.
    DrawLine(ring.centre, RimPoint(ring.centre, radius, 0.0));
    if (radius <= kSmallestMarkedRadius)
        return;
    Rect mark;
    RectAroundPoint(mark, ring.centre, 7, 7);
    ClearOval(mark, 1);
    Rect bar;
    // A horizontal bar makes a minus sign; a positive disc adds a vertical bar to make a plus
    // sign.
    RectAroundPoint(bar, ring.centre, 4, 1);
    FillRectColor(bar, kColorBlack);
    if (ring.sign > 0) {
        RectAroundPoint(bar, ring.centre, 1, 4);
        FillRectColor(bar, kColorBlack);
    }
    // The frame is drawn again after the wedges and the mark, so it lies over anything painted
    // onto it.
    FrameOvalWidth(circle, 1);
}

void ChartDrawer::DrawRingLabels(std::span<const RingLabelPlace> labels, int32_t textColour) const
{
    if (port == nullptr || labels.empty())
        return;
    PenKeeper keep(*port);
    // Labels are drawn in the pen's colour; the keeper gives the earlier pen back when it goes.
    SetPenColour(*port, textColour);
    for (const RingLabelPlace& label : labels)
        DrawTextInRect(label.rect, label.text);
}

void ChartDrawer::DrawTotalsBars(const TotalsBarsLayout& layout, std::span<const std::string, 3> values,
                                 std::span<const std::string, 3> percents,
                                 std::span<const int32_t, 3> textColours) const
{
    if (port == nullptr || !layout.drawn)
        return;
    // Value texts and percentages are both right-aligned; the earlier alignment is restored once
    // all bars are drawn.
    uint16_t previous = SetTextAlignment(kAlignRight);
    for (size_t i = 0; i < layout.bars.size(); ++i) {
        const PlacedTotalsBar& bar = layout.bars[i];
        FillAndFrameRect(bar.bar, 1, bar.colour);
        // Text colours change per bar, so the pen is kept and restored within each pass of the
        // loop.
        PenKeeper keep(*port);
        SetPenColour(*port, textColours[i]);
        if (bar.showsValue)
            DrawTextInRect(bar.valueText, values[i]);
        if (bar.showsPercent)
            DrawTextInRect(bar.percentText, percents[i]);
    }
    SetTextAlignment(previous);
}

void ChartDrawer::DrawLegend(std::span<const LegendEntryPlace> places, std::span<const int32_t> colours,
                             std::span<const std::string> texts) const
{
    if (port == nullptr)
        return;
    for (size_t i = 0; i < places.size(); ++i) {
        // An entry beyond the colour list gets a black swatch, and one beyond the text list gets
        // no text.
        FillAndFrameRect(places[i].swatch, 0, i < colours.size() ? colours[i] : kColorBlack);
        if (i < texts.size())
            DrawTextInRect(places[i].text, texts[i]);
    }
}

}  // namespace vek
