// ComponentFunctionsChart: the chart view's layout over the window's rows, its drawing, its range and
// the zooms and clicks of its body view.
#include "analysiswindows/componentfunctions/ComponentFunctionsChart.h"

#include <algorithm>

#include "analysis/componentfunctions/ComponentFunctionsXmlResult.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"
#include "docwindows/strip/DragTracking.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridBodyView.h"
#include "drawing/DrawingState.h"
#include "drawing/Fonts.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "foundation/services/DisplayServices.h"
#include "gui/DrawingRoutines.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/EventLoop.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// Colour indices: a marked row's background, the pen, and the bars' frames.
constexpr int32_t kMarkedRowColour = 1;
// Also the fallback colour: ColumnColour returns it for a shown column index out of range, and
// DrawRow uses it for a title cell with a negative colour.
constexpr int32_t kChartPenColour = kColorBlack;
// The first grid setting's values that mark rows: every data row, the leaves, the nodes with children.
constexpr int32_t kMarkDataRows = 6;
constexpr int32_t kMarkLeafRows = 7;
constexpr int32_t kMarkBranchRows = 8;
// Bar style 4 is the stacked one. Stacked() compares the display's bar style with it, and
// BarStyleChanged recomputes the range only when a change crosses it.
constexpr int32_t kStackedStyle = 4;
// The highest bar style. DrawRow and HitTest clamp the display's style into 0..4 before casting it
// to BarArrangement, so an out-of-range setting draws as style 0 or style 4.
constexpr int32_t kMostBarStyle = 4;
// The zoom button: from x 6 to 23 over the view's lowest 14 pixels; its dotted sides at 6 and 22.
constexpr int32_t kZoomButtonLeft = 6;
constexpr int32_t kZoomButtonRight = 23;
constexpr int32_t kZoomButtonHeight = 14;
// The right dotted side is drawn at 22, while the rectangle from ZoomButtonRect, which clicks and
// the cursor test against, ends at 23.
constexpr int32_t kZoomButtonInnerRight = 22;
// A drag narrower than this is a click; a tick below the axis's base line is this long.
constexpr int32_t kZoomDragMinimum = 8;
constexpr int32_t kLabelTickLength = 3;
// Gap in pixels between the title column's left edge and a row's tree indent in DrawRow.
constexpr int32_t kTreeMarkerInset = 2;
// Cursors over the chart.
constexpr int32_t kFunctionsArrowCursor = 50;
constexpr int32_t kFunctionsZoomInCursor = 51;
constexpr int32_t kFunctionsZoomOutCursor = 52;
constexpr int32_t kFunctionsDrillCursor = 62;

// Sets the current view's text style for its lifetime and restores the style it found when
// destroyed. Copying is deleted so the restore runs exactly once.
class ChartStyleScope {
public:
    explicit ChartStyleScope(const TextStyle& style) : saved(GetDrawingState().view->style) { SetTextStyle(style); }
    ~ChartStyleScope() { SetTextStyle(saved); }
    ChartStyleScope(const ChartStyleScope&) = delete;
    ChartStyleScope& operator=(const ChartStyleScope&) = delete;

private:
    TextStyle saved;
};

// Sets the port's clip to the rectangle within the saved clip for its lifetime.
class ChartClip {
public:
    // Because the new clip is intersected with the saved one, nested scopes can only narrow.
    // DrawRow's clips sit inside Draw's clip to the area, and each destructor puts back the region
    // it found, in reverse order.
    ChartClip(const DrawingPort& port, const Rect& rect) : saved(port.Clip())
    {
        Region clip(rect);
        clip.Intersect(saved);
        SetClipRegion(clip);
    }
    ~ChartClip() { SetClipRegion(saved); }
    ChartClip(const ChartClip&) = delete;
    ChartClip& operator=(const ChartClip&) = delete;

private:
    Region saved;
};

// Writes the foreground into the view's drawing state, then applies it so the next text and lines
// use it. Draw saves the foreground before its rows and restores it through this helper.
void SetFunctionsChartTextColour(int32_t colour)
{
    GetDrawingState().view->fore = colour;
    ApplyViewColors();
}

// Skips a band with zero or negative width or height. Callers can therefore pass clamped edges
// such as min(top + height - 1, chart bottom) without checking them first.
void FillBand(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t colour)
{
    if (right > left && bottom > top)
        FillRectColor(MakeRect(left, top, right, bottom), colour);
}

}  // namespace

ComponentFunctionsChart::ComponentFunctionsChart(ComponentFunctionsWindow& owner) : window(owner) {}

// The animation timer was registered with this pointer, so it is removed here before the chart
// goes away.
ComponentFunctionsChart::~ComponentFunctionsChart() { StopAnimation(); }

// Never less than 1, so the row loops always advance and HitTest's division by the height cannot
// divide by zero.
int32_t ComponentFunctionsChart::RowHeight() const { return std::max(RowChartHeight(window.Display().scaleStep), 1); }

bool ComponentFunctionsChart::Stacked() const { return window.Display().barStyle == kStackedStyle; }

// A negative firstRow, as FollowWindowRows sets, follows the window's first visible row. A printed
// page sets its own first row.
int32_t ComponentFunctionsChart::FirstDrawnRow() const { return firstRow >= 0 ? firstRow : window.FirstVisibleRow(); }

// Resizes the vector to the shown column count (0 if the count is negative) and fills entry k from
// shown column k. Every caller here passes the mutable rowValues, which is reused from row to row.
void ComponentFunctionsChart::RowValues(int32_t node, std::vector<double>& values) const
{
    const ComponentFunctionsComputation& engine = window.Engine();
    values.resize(size_t(std::max(engine.ShownColumnCount(), 0)));
    for (int32_t k = 0; k < engine.ShownColumnCount(); ++k)
        values[size_t(k)] = ComponentFunctionsShownValue(engine, node, k);
}

int32_t ComponentFunctionsChart::ColumnColour(int32_t k) const
{
    const ComponentFunctionsComputation& engine = window.Engine();
    return k >= 0 && k < engine.ShownColumnCount() ? engine.ShownDisplay(k).colour : kChartPenColour;
}

// --- Layout ---------------------------------------------------------------------------------------------

void ComponentFunctionsChart::LayOut(const Rect& frame) { LayOutClipped(frame, frame); }

// Stores the area and lays the chart out from the zoom's current range, the first column header's
// right edge (0 without a header) and the reversed-scale flag. Drawing, hit tests and zooms all
// read the geometry kept here, so a range change shows only after the next layout.
void ComponentFunctionsChart::LayOutClipped(const Rect& frame, const Rect& clip)
{
    area = frame;
    const ColumnHeader* title = window.FirstColumn();
    const int32_t titleRight = title != nullptr ? title->Right() : 0;
    const RowChartRange& range = zoom.Range();
    geometry = LayOutRowChart(frame, clip, titleRight, range.low, range.high, window.Display().reversedScale != 0);
}

// The frame sits at the origin with the body view's size. Without a body view it is an empty
// rectangle.
void ComponentFunctionsChart::LayOutForView()
{
    const GridBodyView* body = window.BodyView();
    const Rect frame = body != nullptr ? MakeRect(0, 0, body->Bounds().Width(), body->Bounds().Height()) : Rect{};
    LayOut(frame);
}

// --- Drawing --------------------------------------------------------------------------------------------

void ComponentFunctionsChart::Draw() const
{
    DrawingPort* port = CurrentPort();
    // Without a current port nothing is drawn.
    if (port == nullptr)
        return;
    ChartClip clip(*port, area);
    // DrawRow and DrawValueAxis change the foreground, so it is saved here and restored before the
    // animation frames are drawn.
    const int32_t savedFore = GetDrawingState().view->fore;
    // Backgrounds come first so titles, bars and lines paint over the marked bands.
    DrawBackgrounds();
    DrawValueAxis();
    const int32_t height = RowHeight();
    // Rows stop at the smaller of the row count and endRow, or once a top reaches the chart's
    // bottom. For example, with height 16 and a chart from 100 to 180, rows are drawn at tops 100,
    // 116, 132, 148 and 164.
    const int32_t end = std::min(window.RowCount(), endRow);
    int32_t top = geometry.chart.top;
    for (int32_t row = FirstDrawnRow(); row < end && top < geometry.chart.bottom; ++row, top += height)
        DrawRow(row, top);
    SetFunctionsChartTextColour(savedFore);
    // Frames are XORed last inside the clipped plot. Drawing the same frames a second time would
    // erase them.
    if (onScreen) {
        ChartClip plot(*port, geometry.clippedPlot);
        for (const Rect& frame : AnimationFrames())
            FrameRectXor(frame);
    }
}

void ComponentFunctionsChart::DrawBackgrounds() const
{
    const int32_t setting = window.GridSetting(0);
    // Only values 6 to 8 of the first grid setting mark rows; any other value draws no
    // backgrounds.
    if (setting < kMarkDataRows || setting > kMarkBranchRows)
        return;
    const int32_t height = RowHeight();
    const int32_t end = std::min(window.RowCount(), endRow);
    int32_t top = geometry.chart.top;
    for (int32_t row = FirstDrawnRow(); row < end && top < geometry.chart.bottom; ++row, top += height) {
        const int32_t node = window.NodeOfRow(row);
        bool marked = row >= window.FirstDataRow();
        // Settings 7 and 8 replace the data-row test with the leaf test, and a row without a node
        // counts as a leaf.
        if (setting != kMarkDataRows) {
            const bool leaf = node < 0 || window.Node(node).firstChild < 0;
            marked = setting == kMarkLeafRows ? leaf : !leaf;
        }
        // The band stops one pixel above the next row and never extends past the chart's bottom.
        if (marked)
            FillBand(area.left, top, area.right, std::min<int32_t>(top + height - 1, geometry.chart.bottom), kMarkedRowColour);
    }
}

void ComponentFunctionsChart::DrawValueAxis() const
{
    const Rect& plot = geometry.plot;
    // The base line under the rows, from the chart's left edge to the plot's right end.
    FillBand(geometry.chart.left, plot.bottom, plot.right - 1, plot.bottom + 1, kChartPenColour);
    // The zoom button is drawn only on screen; printed or pictured charts omit it.
    if (onScreen)
        DrawZoomButton();
    // Without a drawable geometry only the base line and the button appear, because ticks need a
    // plot.
    if (!geometry.drawable)
        return;
    ChartStyleScope style(GetPresetStyle(PresetStyle::Helvetica10));
    SetFunctionsChartTextColour(kChartPenColour);
    const bool tickLines = window.Display().chartGrid != 0;
    const auto measure = [](std::string_view text) { return MeasureTextWidth(text.data(), int32_t(text.size())); };
    // A zero tick gets a solid line through the plot, and other ticks get a dotted line only when
    // the display's chart grid is on. Labelled ticks also get a 3-pixel mark under the base line
    // and their label.
    for (const RowChartTick& tick : LayOutRowChartAxis(geometry, measure)) {
        if (tick.isZero)
            FillBand(tick.x, plot.top, tick.x + 1, plot.bottom - 1, kChartPenColour);
        else if (tickLines)
            DrawVLinePattern(tick.x, plot.top, plot.Height() - 1);
        if (!tick.labelled)
            continue;
        FillBand(tick.x, plot.bottom, tick.x + 1, plot.bottom + kLabelTickLength, kChartPenColour);
        DrawTextInRect(tick.labelRect, tick.label);
    }
}

Rect ComponentFunctionsChart::ZoomButtonRect(int32_t bottom)
{
    // Measured from x 0. For example, bottom 200 gives left 6, top 186, right 23 and bottom 200.
    // DrawZoomButton adds area.left, which is 0 after LayOutForView.
    return MakeRect(kZoomButtonLeft, bottom - kZoomButtonHeight, kZoomButtonRight, bottom);
}

void ComponentFunctionsChart::DrawZoomButton() const
{
    const int32_t b = area.bottom;
    DrawVLinePattern(area.left + kZoomButtonLeft, b - kZoomButtonHeight, kZoomButtonHeight);
    DrawVLinePattern(area.left + kZoomButtonInnerRight, b - kZoomButtonHeight, kZoomButtonHeight);
    // Two arrows pointing outwards on the button's middle line.
    const int32_t y = b - 7;
    const int32_t x = area.left;
    // Point takes the vertical coordinate first. The left arrow's head is at x + 8 with its shaft
    // reaching x + 12; the right arrow's head is at x + 20 with its shaft reaching back to x + 16.
    DrawLine(Point{int16_t(y), int16_t(x + 8)}, Point{int16_t(y), int16_t(x + 12)});
    DrawLine(Point{int16_t(y), int16_t(x + 8)}, Point{int16_t(y - 2), int16_t(x + 10)});
    DrawLine(Point{int16_t(y), int16_t(x + 8)}, Point{int16_t(y + 2), int16_t(x + 10)});
    DrawLine(Point{int16_t(y), int16_t(x + 20)}, Point{int16_t(y), int16_t(x + 16)});
    DrawLine(Point{int16_t(y), int16_t(x + 20)}, Point{int16_t(y - 2), int16_t(x + 18)});
    DrawLine(Point{int16_t(y), int16_t(x + 20)}, Point{int16_t(y + 2), int16_t(x + 18)});
}

void ComponentFunctionsChart::DrawRow(int32_t row, int32_t top) const
{
    DrawingPort& port = *CurrentPort();
    const int32_t height = RowHeight();
    const int32_t node = window.NodeOfRow(row);
    // Fills the header's cell text and colour for this row, which the title drawing below reads.
    window.FormatRowCells(row);
    if (const ColumnHeader* title = window.FirstColumn()) {
        const Rect text = MakeRect(area.left + title->Left(), top + RowChartTextOffset(height), area.left + title->Right(),
                                   top + height);
        ChartClip clip(port, IntersectRects(text, geometry.clippedTitle));
        const int32_t colour = title->cell.colour;
        SetFunctionsChartTextColour(colour >= 0 ? colour : kChartPenColour);
        RowTreeInfo tree;
        window.GetRowTreeInfo(tree, row);
        // Text starts after the inset and the tree indent. An open or closed node draws its arrow
        // there and pushes the text right by kTreeMarkerWidth.
        int32_t left = text.left + kTreeMarkerInset + tree.indent;
        if (tree.state == kTreeOpen)
            DrawArrow(left + 4, (text.top + text.bottom) / 2 + 2, 4, kArrowDown);
        else if (tree.state == kTreeClosed)
            DrawArrow(left + 6, (text.top + text.bottom) / 2, 4, kArrowRight);
        if (tree.state != 0)
            left += kTreeMarkerWidth;
        if (!title->cell.text.empty() && left < text.right)
            DrawTextInRect(MakeRect(left, text.top, text.right, text.bottom), title->cell.text);
        SetFunctionsChartTextColour(kChartPenColour);
    }
    // Bars need a node and a drawable plot, and they are clipped to the row's band within the
    // visible plot.
    if (node >= 0 && geometry.drawable) {
        const Rect band = MakeRect(geometry.plot.left, top, geometry.plot.right, top + height);
        ChartClip clip(port, IntersectRects(band, geometry.clippedPlot));
        RowValues(node, rowValues);
        const auto style = BarArrangement(std::clamp(window.Display().barStyle, 0, kMostBarStyle));
        for (const PlacedBar& bar : LayOutRowBars(rowValues, geometry, style, top, height)) {
            const Rect& r = bar.rect;
            const int32_t colour = ColumnColour(bar.series);
            // A bar one pixel high or less is drawn as a one-pixel line at its top, so it stays
            // visible even when its rectangle is empty.
            if (r.Height() > 1)
                FillRectColor(r, colour);
            else
                FillBand(r.left, r.top, r.right, r.top + 1, colour);
        }
    }
    // Lined rows get a dotted separator on their last pixel line, spanning from just inside the
    // chart's left edge to the plot's right end.
    if (window.IsLinedRow(row)) {
        ChartClip clip(port, geometry.clippedChart);
        SetFunctionsChartTextColour(kChartPenColour);
        DrawHLinePattern(geometry.chart.left + 1, top + height - 1, geometry.plot.right - geometry.chart.left - 1);
    }
}

// --- Hits -----------------------------------------------------------------------------------------------

ChartHit ComponentFunctionsChart::HitTest(Point point) const
{
    // A default hit is returned for every miss: outside the plot, past the drawn rows, on a row
    // without a node, or between bars.
    ChartHit hit;
    if (!geometry.drawable || !IsPointInRect(point, geometry.plot))
        return hit;
    const int32_t height = RowHeight();
    // For example, with chart top 100, height 16 and a point at v 140, the row is FirstDrawnRow()
    // + 2.
    const int32_t row = FirstDrawnRow() + (point.v - geometry.chart.top) / height;
    const int32_t node = window.NodeOfRow(row);
    if (row >= std::min(window.RowCount(), endRow) || node < 0)
        return hit;
    const int32_t top = geometry.chart.top + (row - FirstDrawnRow()) * height;
    RowValues(node, rowValues);
    const auto style = BarArrangement(std::clamp(window.Display().barStyle, 0, kMostBarStyle));
    // The row's rectangle loses its last pixel, as the bars do.
    const std::vector<PlacedBar> bars = LayOutRowBars(rowValues, geometry, style, top, height);
    Region visible;
    // The region receives the visible part of the bar that was hit, and its bounds become the
    // hit's bounds.
    const int32_t index = HitTestRowBars(bars, geometry, point, &visible);
    if (index < 0)
        return hit;
    hit.series = bars[size_t(index)].series;
    hit.item = row;
    hit.bounds = visible.Bounds();
    return hit;
}

// --- The range ------------------------------------------------------------------------------------------

void ComponentFunctionsChart::ResultComputed()
{
    // The visible rows' range is the one shown whenever their values spread: the range over every row
    // (a pass over a million rows on a web page's hidden window) is needed only when they do not.
    double low = 0.0;
    double high = 0.0;
    // The range always includes 0. Visible values from 2 to 9 give high 9 and low 0, and -3 to 12
    // give 12 and -3. If every visible value is 0, or no row is visible, both ends are 0 and the
    // full range is computed.
    if (VisibleRowsRange(low, high) && std::max(high, 0.0) > std::min(low, 0.0)) {
        zoom.SetRange({std::max(high, 0.0), std::min(low, 0.0)});
    } else {
        window.Engine().ComputeChartRange(Stacked(), low, high);
        zoom.SetRange({high, low});
    }
    // The history is emptied after either branch, so popping with the zoom button has nothing to
    // undo after a new result.
    zoom.ClearHistory();
}

void ComponentFunctionsChart::BarStyleChanged(int32_t oldStyle, int32_t newStyle)
{
    // For example, a change from style 1 to style 2 returns at once, while 2 to 4 recomputes the
    // range over every node.
    if ((oldStyle == kStackedStyle) == (newStyle == kStackedStyle))
        return;
    double low = 0.0;
    double high = 0.0;
    window.Engine().ComputeChartRange(Stacked(), low, high);
    zoom.SetRange({high, low});
}

bool ComponentFunctionsChart::VisibleRowsRange(double& low, double& high) const
{
    low = 0.0;
    high = 0.0;
    if (window.Engine().ShownColumnCount() == 0)
        return false;
    const GridBodyView* body = window.BodyView();
    // The room is the body's height less the axis strip and one pixel. A row counts while room
    // stays positive, so a partly shown last row is included.
    int32_t room = (body != nullptr ? body->Bounds().Height() : 0) - (kRowChartAxisHeight + 1);
    const int32_t height = RowHeight();
    for (int32_t row = window.FirstVisibleRow(); row < window.RowCount() && room > 0; ++row, room -= height) {
        const int32_t node = window.NodeOfRow(row);
        // A row without a node adds no values but still uses up room.
        if (node < 0)
            continue;
        RowValues(node, rowValues);
        WidenToRowValues(rowValues, Stacked(), low, high);
    }
    // Returns true whenever columns are shown, even if no row contributed values and the range
    // stays 0 to 0.
    return true;
}

bool ComponentFunctionsChart::FitToVisibleRows(bool save)
{
    double low = 0.0;
    double high = 0.0;
    // Fits only when columns are shown; zoom.Fit decides whether the range changes and whether the
    // old one is saved.
    return VisibleRowsRange(low, high) && zoom.Fit(low, high, save);
}

// --- Input ----------------------------------------------------------------------------------------------

int32_t ComponentFunctionsChart::ClickTool(const InputEvent& event, int32_t chartTool) const
{
    // Any tool other than zoom out or drill becomes zoom in. The option key swaps zoom in and zoom
    // out but never changes the drill tool.
    int32_t tool = chartTool == kFunctionsZoomOutTool || chartTool == kDrillTool ? chartTool : kFunctionsZoomInTool;
    if (event.option != 0 && tool != kDrillTool)
        tool = tool == kFunctionsZoomInTool ? kFunctionsZoomOutTool : kFunctionsZoomInTool;
    return tool;
}

void ComponentFunctionsChart::ZoomChanged(const RowChartRange& before, ZoomMotion motion)
{
    // An unchanged range does nothing: there is no redraw and no animation.
    if (zoom.Range() == before)
        return;
    // The layout is still the old range's: the animation starts from it.
    if (motion == ZoomMotion::Animated && onScreen && geometry.drawable)
        StartAnimation();
    // The next drawing lays the chart out with the new range.
    window.InvalidateGrid();
}

// --- The zoom's animation -------------------------------------------------------------------------------

std::vector<Rect> ComponentFunctionsChart::AnimationFrames() const
{
    return ZoomAnimationFrames(animationFrom, animationTo, animationTick);
}

void ComponentFunctionsChart::StartAnimation()
{
    // The ends are the plot and the new range's place in the still-old geometry. A restart resets
    // the tick to 1 and keeps any existing timer instead of adding a second one.
    ZoomAnimationEnds(geometry.plot, RowChartRangeRect(geometry, zoom.Range()), animationFrom, animationTo);
    animationTick = 1;
    if (animationTimer == 0)
        animationTimer = AddEventTimer(kZoomAnimationTickMs, kZoomAnimationTickMs, &AnimationTimerFired, this);
}

void ComponentFunctionsChart::StopAnimation()
{
    // Tick 0 means not running; Animating and AdvanceAnimation both test for it.
    animationTick = 0;
    if (animationTimer != 0)
        RemoveEventTimer(animationTimer);
    animationTimer = 0;
}

bool ComponentFunctionsChart::AdvanceAnimation()
{
    if (animationTick == 0)
        return false;
    // Each tick invalidates the plot so Draw XORs the next frames. Once the tick passes
    // kZoomAnimationTicks, the timer is removed.
    InvalidatePlot();
    if (++animationTick > kZoomAnimationTicks) {
        StopAnimation();
        return false;
    }
    return true;
}

// The timer hands back the chart pointer it was registered with.
void ComponentFunctionsChart::AnimationTimerFired(void* chart) { (void)static_cast<ComponentFunctionsChart*>(chart)->AdvanceAnimation(); }

void ComponentFunctionsChart::InvalidatePlot() const
{
    if (GridBodyView* body = window.BodyView())
        body->InvalidateRect(geometry.plot, 0);
}

int32_t ComponentFunctionsChart::Click(InputEvent& event)
{
    if (IsContextClick(event))
        return 0;
    // Refreshed first because every test below reads the area and the geometry.
    LayOutForView();
    if (onScreen && IsPointInRect(event.point, ZoomButtonRect(area.bottom)))
        return TrackZoomButton(event);
    const int32_t row = window.RowAtPoint(event.point);
    // Only a click inside a row and above the chart's bottom may toggle a node or drill.
    const bool aboveAxis = event.point.v < geometry.chart.bottom && row >= 0;
    if (aboveAxis && window.InDisclosureArea(row, event.point)) {
        const int32_t node = window.NodeOfRow(row);
        // Holding shift selects the shift variant of the toggle.
        window.ToggleNode(node, event.shift != 0 ? NodeToggle::Shift : NodeToggle::Plain);
        return 1;
    }
    const int32_t tool = window.GetClickTool(event);
    if (tool == kFunctionsZoomInTool || tool == kFunctionsZoomOutTool)
        return ZoomByDrag(event, tool);
    if (tool == kDrillTool && aboveAxis)
        return ClickBar(event, row);
    return 1;
}

int32_t ComponentFunctionsChart::ZoomByDrag(InputEvent& event, int32_t tool)
{
    // The target runs from the plot's left to the area's right over the full height, so a zoom can
    // start in the axis strip.
    const Rect target = MakeRect(geometry.plot.left, area.top, area.right, area.bottom);
    if (!IsPointInRect(event.point, target) || window.BodyView() == nullptr)
        return 0;
    Rect band;
    int32_t tracked = tool;
    // tracked is passed by address and read afterwards, so the zoom direction follows its value
    // after the drag.
    const DragResult result = TrackDragRect(*window.BodyView(), event, band, DragShape::VerticalBand, kZoomDragMinimum,
                                            &tracked, nullptr, nullptr);
    const ZoomDirection direction = tracked == kFunctionsZoomOutTool ? ZoomDirection::Out : ZoomDirection::In;
    const RowChartRange before = zoom.Range();
    ZoomOutcome outcome = ZoomOutcome::Unchanged;
    if (result == DragResult::Click)
        outcome = zoom.Click(geometry, event.point.h, direction);
    else if (result == DragResult::Dragged)
        outcome = zoom.Drag(geometry, band.left, band.right, direction);
    // A refused zoom beeps. ZoomChanged is still called, and it returns early when the range did
    // not change.
    if (outcome == ZoomOutcome::Refused)
        Beep();
    ZoomChanged(before, ZoomMotion::Animated);
    return 1;
}

int32_t ComponentFunctionsChart::TrackZoomButton(InputEvent& event)
{
    GridBodyView* body = window.BodyView();
    const Rect button = ZoomButtonRect(area.bottom);
    if (body == nullptr)
        return 1;
    InputEvent tracked = event;
    Point local = event.point;
    // Tracks the pointer until release. The press counts only if it is released inside the button.
    while (tracked.WaitMouseStillDown())
        local = TrackedPointToLocal(*body, tracked.point);
    if (!IsPointInRect(local, button))
        return 1;
    const RowChartRange before = zoom.Range();
    // The option key at press or at release pops the previous range, beeping when the history is
    // empty. Otherwise the range fits the visible rows, saving the current range first.
    if (tracked.option != 0 || event.option != 0) {
        if (!zoom.PopRange())
            Beep();
    } else {
        (void)FitToVisibleRows(true);
    }
    ZoomChanged(before, ZoomMotion::Animated);
    return 1;
}

int32_t ComponentFunctionsChart::ClickBar(InputEvent& event, int32_t row)
{
    // Drills only when the press lands on a bar and ends as a click, with the bar's visible bounds
    // as the hot region.
    const ChartHit hit = HitTest(event.point);
    if (!hit.IsHit())
        return 1;
    GridBodyView* body = window.BodyView();
    Region hot(hit.bounds);
    Rect rect;
    if (body == nullptr ||
        TrackDragRect(*body, event, rect, DragShape::Free, kZoomDragMinimum, nullptr, &hot, &hot) != DragResult::Click)
        return 1;
    // The drill of the bar's cell: shown column k stands in grid column k + 1.
    window.ClickCell(event, row, hit.series + 1, kDrillTool);
    return 1;
}

int32_t ComponentFunctionsChart::Wheel(InputEvent& event, int32_t lines)
{
    // Without shift, or with no lines, 0 is returned.
    if (event.shift == 0 || lines == 0)
        return 0;
    LayOutForView();
    const RowChartRange before = zoom.Range();
    // The wheel turned away from the user (negative lines) zooms in.
    (void)zoom.Wheel(geometry, event.point.h, -lines);
    // Wheel zooms redraw without animating.
    ZoomChanged(before, ZoomMotion::Still);
    return 1;
}

int32_t ComponentFunctionsChart::AdjustCursor(InputEvent& event)
{
    LayOutForView();
    const int32_t tool = window.GetClickTool(event);
    Rect plotArea = MakeRect(geometry.plot.left, area.top, area.right, area.bottom);
    // With the drill tool the axis strip is left out, so the drill cursor shows only over rows.
    if (tool == kDrillTool)
        plotArea.bottom = ClampCoordinate(plotArea.bottom - kRowChartAxisHeight);
    int32_t cursor = kFunctionsArrowCursor;
    if (IsPointInRect(event.point, plotArea))
        cursor = tool == kFunctionsZoomInTool ? kFunctionsZoomInCursor : tool == kFunctionsZoomOutTool ? kFunctionsZoomOutCursor : kFunctionsDrillCursor;
    else if (tool == kFunctionsZoomOutTool && IsPointInRect(event.point, ZoomButtonRect(area.bottom)))
        cursor = kFunctionsZoomOutCursor;
    SetCursorById(cursor);
    return 1;
}

}  // namespace vek
