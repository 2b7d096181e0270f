// GraphWindow: the analysis windows that show their result as a chart over time as well as a table.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/ChartOptionFlags.h"
#include "analysiswindows/AnalysisWindow.h"
#include "drawing/charts/ChartContent.h"
#include "drawing/charts/GraphFrame.h"

namespace vek {

class PushButton;

class CheckBox;
class PopupButton;
class TimeScale;

// The tools of the chart views: zoom in, zoom out, the plot tool (4102, the kit's drill tool) and
// the table tool (the select tool); and their cursors.
constexpr int32_t kZoomInTool = 4100;
constexpr int32_t kZoomOutTool = 4101;
constexpr int32_t kPlotTool = kDrillTool;
constexpr int32_t kZoomInCursor = 51;
constexpr int32_t kZoomOutCursor = 52;
constexpr int32_t kPlotCursor = 62;
constexpr int32_t kPlainCursor = 50;
// The view modes: 0 the table; 1 and 2 the charts, which the kind gives their meaning.
constexpr int32_t kTableView = 0;
// The zoom history keeps at most this many ranges; when it is full nothing more is saved.
constexpr int32_t kZoomHistoryDepth = 32;

// The seven chart flags of the templates are the options in their order.
GraphOptions GraphOptionsOfFlags(const ChartOptionFlags& flags);
ChartOptionFlags ChartFlagsOfGraphOptions(const GraphOptions& options);

// An analysis window whose result is also a chart with a time axis in days and a value axis. This
// class owns the chart's range and options, its frame (GraphFrame: plot, scales, axes, unit label,
// markers), zooming with the mouse and the wheel with its history, the chart options on a panel page,
// the view modes and tools, and printing a chart view; what is plotted, and over which range, the
// kind supplies through the chart operations below.
//
// The chart is one ChartContent (Chart()): the window's body view, a printed page, a picture and a web
// page all lay it out and draw it alike. A range that comes out flat is widened before layout, and a
// plot of a few pixels draws nothing, so no layout divides by zero.
class GraphWindow : public AnalysisWindow {
public:
    GraphWindow(DocumentKind kind, const OriginSize& frame, AnalysisTemplate& shown, AnalysisComputation& computation,
                WindowOpen flags);
    ~GraphWindow() override;

    // --- The chart operations of the kind -------------------------------------------------------------
    // Whether the grid cell can be shown in the chart.
    virtual bool IsChartableCell(int32_t row, int32_t column) = 0;
    // Sets the range (SetChartRange) for the current view mode, then SetChartMargins.
    virtual void ComputeChartRange() = 0;
    // The top and bottom margins for the range just computed (SetMargins).
    virtual void SetChartMargins() = 0;
    // Moves the grid to the first row inside the chart's date range.
    virtual void SyncGridToChart() = 0;
    // What lies under a point of the plot (body-view coordinates), laid out as last drawn.
    virtual ChartHit HitTestChart(Point point) = 0;
    // A press in the chart view before the tools take it; true when handled.
    virtual bool ChartMouseDown(InputEvent& event) = 0;
    // A click on the plot with the plot tool.
    virtual void ClickChartPlot(Point point) = 0;
    // The data over the laid-out frame: laid out (pure arithmetic) and drawn.
    virtual void LayOutChartData(const GraphFrameLayout& frame) = 0;
    virtual void DrawChartData(const GraphFrameLayout& frame) const = 0;

    // --- Range, options, margins ----------------------------------------------------------------------
    const GraphRange& ChartRange() const { return range; }
    void SetChartRange(const GraphRange& newRange);
    const GraphOptions& ChartOptions() const { return options; }
    // A change redraws the chart; the reversed axis also computes the range again, the zero line in
    // view mode 1.
    void SetChartOptions(const GraphOptions& newOptions);
    void SetMargins(int32_t top, int32_t bottom);
    // The time unit of the time axis (TimeAxis.h): 15 here; the time-functions window's period type.
    virtual int32_t TimeUnit() const { return timeUnit; }
    // The time scale whose periods label the time axis instead of the calendar (null: none). A
    // deleted scale is dropped from the axis; a change of the one in use redraws.
    const TimeScale* AxisTimeScale() const { return axisScale; }
    void SetAxisTimeScale(const TimeScale* scale);
    // The grid symbol beside the grid boxes: both grid lines on, or both off when both were on.
    void ToggleBothGridLines();
    PushButton* GridSymbol() const;
    // The periods of the axis's time scale over the plot's dates, as the axis names them.
    std::vector<NamedSpan> AxisPeriods(const TimePlot& plot) const;
    // The frame as last laid out (for a window drawn or printed; not drawable before).
    const GraphFrameLayout& Frame() const { return frame; }
    // The chart as drawn in every place.
    ChartContent& Chart();
    // The chart laid out over the body view (a hidden window's too), as it is drawn there.
    void LayOutChartInBody();

    // --- Zooming ----------------------------------------------------------------------------------------
    // The rectangle (body-view coordinates) of the plot becomes the new range (in), or the range is
    // mapped into it (out); the old range is saved first. False when the new range would be flat
    // (refused) or the chart is not drawable.
    bool ZoomToRect(const Rect& rect, bool zoomIn);
    // The last saved range comes back (computed afresh when the view mode changed since); false when
    // the history is empty.
    bool ZoomBack();
    // The wheel around the point: each edge of the plot a quarter of the way towards it; forward zooms
    // in. The range before the first wheel zoom is saved once.
    bool WheelZoom(Point point, bool forward);
    int32_t ZoomHistorySize() const { return int32_t(history.size()); }

    // The time scales' notices (50-53) rebuild the options page's popup of them and redraw; a moved
    // reference date redraws its marker. The rest as for every analysis window.
    void BaseChanged(const ChangeNotification& notification) override;

    // A chart view's first web page (and the page of all rows) shows the chart, at the window's size,
    // above its rows; the table view's pages show the rows only.
    void WriteWebPage(TextWriter& writer, int32_t page, std::string_view pageAddress) override;
    std::string ChartPicture(bool pdf, int32_t width, int32_t height) override;

    // --- The table window's operations in the chart views ---------------------------------------------
    void DrawGrid(const Rect& area) override;
    void DrawGridOverlay(const Rect& area) override;
    int32_t GridClick(InputEvent& event) override;
    int32_t GridWheel(InputEvent& event, int32_t lines) override;
    // In a chart view the two zoom tools swap while the option key is held, and the command key makes
    // either the plot tool.
    int32_t GetClickTool(const InputEvent& event) override;
    int32_t GridAdjustCursor(InputEvent& event) override;
    void SetTool(int32_t tool) override;
    // Entering a chart view computes the range; the grid's rows are 0 pixels high there.
    void ViewModeChanged(int32_t oldMode) override;
    // A chart view prints the chart on one page, at the aspect ratio of the window's.
    void PrintPhase(PrintJob& job) override;
    // The page rectangle reduced to the chart's aspect ratio on screen (2.0 when that lies outside
    // 0.1-20).
    Rect AdjustPrintRect(const Rect& page) const;

protected:
    // The view-mode popup (texts `viewTexts`, one per view mode) and the tool strip in the header bar.
    void CreateViewControls(std::span<const int32_t> viewTexts);
    // The chart options on the page (GraphOptionsPanel): the scale and grid check boxes below each
    // other in a column at the page's left, the markers, the zero line and the popup of the time axis
    // (the calendar, then the base's time scales by name) in a column beside it, each column as wide as
    // its captions need. Gives the right edge of the second column.
    int32_t BuildChartOptions(int32_t page, FormLayout& layout);
    void LoadChartOptions();

private:
    class Content;
    struct OptionBoxes;
    struct ZoomEntry {
        GraphRange range;
        int32_t viewMode = 0;
        bool operator==(const ZoomEntry&) const = default;
    };

    void PushZoomHistory();
    bool AcceptZoomRange(const GraphRange& candidate);
    void LayOutChart(const Rect& area);
    void DrawChart() const;
    void TrackZoomRect(InputEvent& event, bool zoomIn);

    GraphRange range;
    GraphOptions options;
    int32_t topMargin = 0;
    int32_t bottomMargin = 0;
    int32_t timeUnit = 15;
    const TimeScale* axisScale = nullptr;
    GraphFrameLayout frame;
    std::unique_ptr<Content> chart;
    std::vector<ZoomEntry> history;
    bool wheelSaved = false;
    // The rubber rectangle of a zoom being dragged (empty: none), body-view coordinates.
    Rect zoomDrag{};
    // Each view's own tool: the table view's and the chart views'.
    int32_t tableTool = kSelectCellsTool;
    int32_t chartTool = kZoomInTool;
    PopupButton* viewPopup = nullptr;
    std::vector<int32_t> viewTexts;
    std::unique_ptr<OptionBoxes> optionBoxes;
};

}  // namespace vek
