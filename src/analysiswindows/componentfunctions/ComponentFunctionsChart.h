// ComponentFunctionsChart: the chart view of a component-functions window: every visible row keeps its
// place and height with its title at the left and one horizontal bar per shown column beside it, over
// a value axis that zooms by clicks, dragged bands, the wheel and the zoom button, with a history.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "drawing/charts/ChartContent.h"
#include "drawing/charts/RowBarChart.h"
#include "drawing/charts/RowChartZoom.h"

namespace vek {

class ComponentFunctionsWindow;
class Region;
struct InputEvent;

// The chart's tools: zoom in, zoom out (the option key swaps them) and the drill tool.
inline constexpr int32_t kFunctionsZoomInTool = 4100;
inline constexpr int32_t kFunctionsZoomOutTool = 4101;

// The chart over its window's rows and last result (the window outlives it). It lays itself out
// over an area like every chart (a window's body view, a printed page, a picture), its layout is
// pure arithmetic (RowBarChart), and the window passes it the clicks, the wheel and the cursor of
// its body view while the chart is shown. HitTest names the shown column (series) and row (item)
// of the bar under a point.
class ComponentFunctionsChart final : public ChartContent {
public:
    explicit ComponentFunctionsChart(ComponentFunctionsWindow& window);
    ~ComponentFunctionsChart() override;

    RowChartZoom& Zoom() { return zoom; }
    const RowChartZoom& Zoom() const { return zoom; }
    const RowChartGeometry& Geometry() const { return geometry; }

    // The rows drawn: from the first one down as far as the area reaches, ending before `end` (a
    // printed page's rows); by default from the window's first visible row to its last.
    void SetRows(int32_t first, int32_t end)
    {
        firstRow = first;
        endRow = end;
    }
    void FollowWindowRows() { SetRows(-1, INT_MAX); }
    // On screen the chart shows its zoom button; printed and pictured it does not.
    void SetOnScreen(bool screen) { onScreen = screen; }

    // --- ChartContent -----------------------------------------------------------------------------
    void LayOut(const Rect& area) override;
    void Draw() const override;
    ChartHit HitTest(Point point) const override;
    // The layout over the area with the drawing's clip.
    void LayOutClipped(const Rect& area, const Rect& clip);
    // Laid out over the window's body view (its bounds in its own coordinates).
    void LayOutForView();

    // --- The range --------------------------------------------------------------------------------
    // After a computation: the range over every node and shown column (both value sets, running sums
    // per sign for bar style 4), the history emptied, then fitted to the visible rows without saving.
    void ResultComputed();
    // Bar style 4 entered or left: the range over every node again; the history stays.
    void BarStyleChanged(int32_t oldStyle, int32_t newStyle);
    // The range from the visible rows' shown values (saved first when asked); false when it stays.
    bool FitToVisibleRows(bool save);

    // --- The body view's input while the chart shows ------------------------------------------------
    // 1 when the chart took the click: a context click is not taken.
    int32_t Click(InputEvent& event);
    // The wheel with the shift key zooms; 0 otherwise (the grid scrolls).
    int32_t Wheel(InputEvent& event, int32_t lines);
    // Cursors 51 zoom in, 52 zoom out, 62 drill over the plot; 50 elsewhere.
    int32_t AdjustCursor(InputEvent& event);
    // The tool of a click: the chart's tool, zoom in and out swapped while the option key is held.
    int32_t ClickTool(const InputEvent& event, int32_t chartTool) const;

    // --- The zoom's animation ---------------------------------------------------------------------------
    // A zoom by a click, a drag or the zoom button animates on screen: frames over the plot run from
    // where the new range lay in the old chart to the plot (or the other way when zooming out), a step
    // each tick of a timer the chart keeps while the animation runs. The chart shows its new range at
    // once; the frames are drawn over it.
    bool Animating() const { return animationTick > 0; }
    // The frames the animation shows now (none when it does not run).
    std::vector<Rect> AnimationFrames() const;
    // The timer's tick: the next step drawn; false once the animation has ended (its timer then stops).
    bool AdvanceAnimation();

    // The zoom button at the left of the axis strip of a view `bottom` high.
    static Rect ZoomButtonRect(int32_t bottom);
    // The row's shown values in shown-column order and their colours.
    void RowValues(int32_t node, std::vector<double>& values) const;
    int32_t ColumnColour(int32_t k) const;

private:
    int32_t FirstDrawnRow() const;
    // The widest of the visible rows' shown values (from 0); false without shown columns.
    bool VisibleRowsRange(double& low, double& high) const;
    int32_t RowHeight() const;
    bool Stacked() const;
    void DrawBackgrounds() const;
    void DrawValueAxis() const;
    void DrawZoomButton() const;
    void DrawRow(int32_t row, int32_t top) const;
    // After a zoom: the window draws again; a zoom other than the wheel's animates.
    enum class ZoomMotion : int32_t { Still, Animated };
    void ZoomChanged(const RowChartRange& before, ZoomMotion motion);
    void StartAnimation();
    void StopAnimation();
    void InvalidatePlot() const;
    static void AnimationTimerFired(void* chart);
    int32_t ZoomByDrag(InputEvent& event, int32_t tool);
    int32_t TrackZoomButton(InputEvent& event);
    int32_t ClickBar(InputEvent& event, int32_t row);

    ComponentFunctionsWindow& window;
    RowChartZoom zoom;
    RowChartGeometry geometry;
    Rect area;
    int32_t firstRow = -1;
    int32_t endRow = INT_MAX;
    bool onScreen = true;
    mutable std::vector<double> rowValues;
    // The animation: its ends, its tick (0: not running) and its timer (0: none).
    Rect animationFrom;
    Rect animationTo;
    int32_t animationTick = 0;
    uint32_t animationTimer = 0;
};

}  // namespace vek
