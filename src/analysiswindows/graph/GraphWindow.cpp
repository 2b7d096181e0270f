// GraphWindow: the chart view of an analysis window: range, frame, zooming, tools, options, printing.
#include "analysiswindows/graph/GraphWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "docwindows/HeaderBar.h"
#include "docwindows/table/GridBodyView.h"
#include "drawing/Shapes.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/AxisSteps.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/services/Clock.h"
#include "drawing/TextStyle.h"
#include "gui/FormLayout.h"
#include "gui/PrintJob.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/dates/DateExpression.h"
#include "model/dates/TimeScale.h"
#include "gui/PushButton.h"
#include "gui/controls/CheckBox.h"
#include "gui/lists/ListSupport.h"
#include "gui/lists/PopupButton.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// Item id, left edge and width of the view-mode popup in the header panel; CreateViewControls
// places it 5 from the top and 20 high.
constexpr int32_t kViewPopupItem = 3000;
constexpr int32_t kViewPopupLeft = 110;
constexpr int32_t kViewPopupWidth = 120;
// The tool strip starts right of the view popup, whose right edge is at 110 + 120 = 230.
constexpr int32_t kToolStripLeft = 240;
// Height of each option row; the grid symbol is two rows tall (28 pixels), so it spans both grid
// boxes.
constexpr int32_t kChartOptionRowHeight = 14;
// The usual widths of the two columns of chart options; a longer caption widens its column.
constexpr int32_t kChartOptionFirstWidth = 180;
constexpr int32_t kChartOptionWidth = 185;
// A check box's caption starts this far right of the box's left edge.
constexpr int32_t kChartOptionCaptionInset = 20;
// Index in kBoxes of the first option in the second column (the reference-date marker); options
// 0-3 fill the first column.
constexpr int32_t kFirstMarkerOption = 4;
// The grid symbol beside the two grid boxes: a square of crossed lines.
constexpr int32_t kGridSymbolWidth = 22;
constexpr const char* kGridSymbolText = "\u25A6";
// The printed chart keeps the window's aspect ratio when it is a sensible one.
constexpr double kLeastPrintAspect = 0.1;
constexpr double kMostPrintAspect = 20.0;
// Used when there is no body view, the body view has no height, or its ratio falls outside 0.1-20.
constexpr double kDefaultPrintAspect = 2.0;
// A drag shorter than this is a click.
constexpr int32_t kZoomDragSlop = 3;
// A zoom-out press held still this long starts stepping, one step each interval.
constexpr int64_t kZoomHoldDelayMs = 300;
constexpr int64_t kZoomStepIntervalMs = 150;

// The tools passed to CreateToolStrip with kSelectCellsTool, in the order the strip shows them.
constexpr int32_t kChartTools[] = {kZoomInTool, kZoomOutTool, kPlotTool, kSelectCellsTool};

// True when a value range cannot be laid out: a bound is infinite or NaN, or WidenFlatRange
// reports the span as flat. The bounds are copied into locals first, so the test leaves the
// caller's range as it was.
bool IsFlatRange(const GraphRange& range)
{
    double low = range.low;
    double high = range.high;
    return !std::isfinite(low) || !std::isfinite(high) || WidenFlatRange(low, high);
}

}  // namespace

// Reads the seven flags by position: 0 thousands, 1 reversed, 2 vertical grid, 3 horizontal grid,
// 4 reference-date marker, 5 today marker, 6 zero line. Any nonzero value counts as on.
GraphOptions GraphOptionsOfFlags(const ChartOptionFlags& flags)
{
    GraphOptions options;
    options.thousands = flags.flags[0] != 0;
    options.reversed = flags.flags[1] != 0;
    options.verticalGrid = flags.flags[2] != 0;
    options.horizontalGrid = flags.flags[3] != 0;
    options.markReference = flags.flags[4] != 0;
    options.markToday = flags.flags[5] != 0;
    options.zeroLine = flags.flags[6] != 0;
    return options;
}

// The inverse of GraphOptionsOfFlags in the same order, so a round trip keeps every option.
ChartOptionFlags ChartFlagsOfGraphOptions(const GraphOptions& options)
{
    ChartOptionFlags flags;
    flags.flags = {options.thousands, options.reversed, options.verticalGrid, options.horizontalGrid,
                   options.markReference, options.markToday, options.zeroLine};
    return flags;
}

// The chart as every place draws it: the window's frame, then the kind's data.
class GraphWindow::Content final : public ChartContent {
public:
    // Forwards each ChartContent call to the window, so a printed page or a picture lays out,
    // draws and hit-tests through the same LayOutChart, DrawChart and HitTestChart as the body
    // view.
    explicit Content(GraphWindow& window) : window(window) {}
    void LayOut(const Rect& area) override { window.LayOutChart(area); }
    void Draw() const override { window.DrawChart(); }
    ChartHit HitTest(Point point) const override { return window.HitTestChart(point); }

private:
    // The window owns this object through `chart`, so the reference never outlives the window.
    GraphWindow& window;
};

// The controls BuildChartOptions creates on the options page; LoadChartOptions copies the current
// options into them.
struct GraphWindow::OptionBoxes {
    CheckBox* thousands = nullptr;
    CheckBox* reversed = nullptr;
    CheckBox* verticalGrid = nullptr;
    CheckBox* horizontalGrid = nullptr;
    CheckBox* markReference = nullptr;
    CheckBox* markToday = nullptr;
    CheckBox* zeroLine = nullptr;
    PopupButton* timeScales = nullptr;
    PushButton* gridSymbol = nullptr;
};

GraphWindow::GraphWindow(DocumentKind kind, const OriginSize& frameSize, AnalysisTemplate& shown,
                         AnalysisComputation& computation, WindowOpen flags)
    : AnalysisWindow(kind, frameSize, shown, computation, flags), chart(std::make_unique<Content>(*this))
{
}

GraphWindow::~GraphWindow() = default;

ChartContent& GraphWindow::Chart() { return *chart; }

// Stores the range only; margins and frame come from it at the next layout.
void GraphWindow::SetChartRange(const GraphRange& newRange)
{
    range = newRange;
    InvalidateGrid();
}

void GraphWindow::SetChartOptions(const GraphOptions& newOptions)
{
    const GraphOptions old = options;
    options = newOptions;
    // Only a change to the reversed axis, or to the zero line in view mode 1, needs a fresh range
    // from the kind; every other option only redraws. In the table view nothing is recomputed,
    // because entering a chart view computes the range anyway.
    if (ViewMode() != kTableView && (old.reversed != options.reversed || (old.zeroLine != options.zeroLine && ViewMode() == 1)))
        ComputeChartRange();
    InvalidateGrid();
}

void GraphWindow::SetMargins(int32_t top, int32_t bottom)
{
    // Negative margins clamp to 0: SetMargins(-5, 12) keeps 0 and 12.
    topMargin = std::max(top, 0);
    bottomMargin = std::max(bottom, 0);
}

// --- Layout and drawing -------------------------------------------------------------------------------------

void GraphWindow::LayOutChart(const Rect& area)
{
    GraphFrameInput input;
    input.frame = area;
    input.range = range;
    input.topMargin = topMargin;
    input.bottomMargin = bottomMargin;
    input.options = options;
    // View mode 2 asks the frame for a solid zero line.
    input.solidZero = ViewMode() == 2;
    input.timeUnit = TimeUnit();
    input.today = TodayPackedDate();
    input.referenceDate = ShownTemplateNode().GetBase().ReferenceDate().Value().date;
    // The period callback is set only while a time scale labels the axis; with no scale the input
    // gets no periods.
    if (axisScale != nullptr)
        input.periods = [this](const TimePlot& plot) { return AxisPeriods(plot); };
    frame = LayOutGraphFrame(input, CurrentTextMeasure());
    // The kind's data is laid out only over a drawable frame, so a plot too small to draw never
    // reaches the data layout.
    if (frame.drawable)
        LayOutChartData(frame);
}

std::vector<NamedSpan> GraphWindow::AxisPeriods(const TimePlot& plot) const
{
    std::vector<NamedSpan> spans;
    // Without a scale, or with a range whose first date is 0, the list is empty.
    if (axisScale == nullptr || range.firstDate == 0)
        return spans;
    const int32_t count = axisScale->PeriodCount();
    for (int32_t i = 0; i < count; ++i) {
        const PackedDate start = axisScale->PeriodStart(i).date;
        // A period runs up to the next one's start; the last one is open at its end.
        const PackedDate next = i + 1 < count ? axisScale->PeriodStart(i + 1).date : 0;
        // The first period that starts after the range's last date ends the walk; the periods
        // after it are not looked at.
        if (start > range.lastDate)
            break;
        // A period ending on or before the first date lies wholly left of the plot and is skipped.
        if (next != 0 && next <= range.firstDate)
            continue;
        NamedSpan span;
        // The left edge is clamped to the range's first day. The right edge is the next period's
        // start when that falls within the range, and otherwise the end of the last day. Example:
        // range 1-31 March and a period from 15 March to 15 April give a left edge at the start of
        // 15 March and a right edge at the end of 31 March.
        span.left = plot.DateX(std::max(start, range.firstDate), TimePlot::DayEdge::Start);
        span.right = next != 0 && next <= range.lastDate ? plot.DateX(next, TimePlot::DayEdge::Start)
                                                         : plot.DateX(range.lastDate, TimePlot::DayEdge::End);
        // A period with no label still yields its span, with an empty name.
        if (const char* label = axisScale->PeriodLabel(i))
            span.name = label;
        spans.push_back(std::move(span));
    }
    return spans;
}

void GraphWindow::SetAxisTimeScale(const TimeScale* scale)
{
    // Choosing the scale already in use does nothing. Otherwise the options page is reloaded so
    // its popup shows the new scale, and the chart redraws.
    if (scale == axisScale)
        return;
    axisScale = scale;
    LoadChartOptions();
    InvalidateGrid();
}

void GraphWindow::BaseChanged(const ChangeNotification& notification)
{
    const ChangeRecord& record = notification.record;
    switch (record.code) {
    case kChangeTimeScaleDeleted:
        // A deleted scale that labels the axis is dropped before the reload, so LoadChartOptions
        // never looks it up.
        if (record.GetTimeScale() == axisScale)
            axisScale = nullptr;
        [[fallthrough]];
    case kChangeTimeScaleRenamed:
    case kChangeTimeScaleRead:
    case kChangeTimeScaleAdded:
        LoadChartOptions();
        InvalidateGrid();
        break;
    case kChangeReferenceDate:
        // Only the reference-date marker moves; the range stays as it is.
        InvalidateGrid();
        break;
    default:
        break;
    }
    // The analysis window's own handling runs afterwards for every code.
    AnalysisWindow::BaseChanged(notification);
}

void GraphWindow::DrawChart() const
{
    // Nothing is drawn before a drawable layout exists; the data is drawn over the frame.
    if (!frame.drawable)
        return;
    DrawGraphFrame(frame);
    DrawChartData(frame);
}

void GraphWindow::LayOutChartInBody()
{
    // Lays out without drawing, so hit tests and zooms work on a window that was never drawn.
    if (BodyView() != nullptr)
        LayOutChart(BodyView()->Bounds());
}

void GraphWindow::DrawGrid(const Rect& area)
{
    if (ViewMode() == kTableView || BodyView() == nullptr) {
        TableWindow::DrawGrid(area);
        return;
    }
    // Each drawing lays out afresh over the body view, replacing any print layout left in `frame`.
    ++drawCount;
    LayOutChart(BodyView()->Bounds());
    DrawChart();
}

void GraphWindow::DrawGridOverlay(const Rect& area)
{
    if (ViewMode() == kTableView) {
        TableWindow::DrawGridOverlay(area);
        return;
    }
    // The rubber rectangle is drawn over the chart only while a zoom is being dragged.
    if (!zoomDrag.IsEmpty())
        FrameRectPattern(zoomDrag);
}

// --- Zooming --------------------------------------------------------------------------------------------

void GraphWindow::PushZoomHistory()
{
    // The entry keeps the view mode too, so ZoomBack can tell that a range belongs to another
    // view. The same range and mode twice in a row are saved once.
    const ZoomEntry entry{range, ViewMode()};
    if (!history.empty() && history.back() == entry)
        return;
    // A full history keeps the ranges it has: the oldest zooms are the ones a user goes back to.
    if (int32_t(history.size()) >= kZoomHistoryDepth)
        return;
    history.push_back(entry);
}

bool GraphWindow::AcceptZoomRange(const GraphRange& candidate)
{
    // A flat candidate is refused and the old range stays. An accepted one redraws and moves the
    // grid to the chart's dates.
    if (IsFlatRange(candidate))
        return false;
    range = candidate;
    InvalidateGrid();
    SyncGridToChart();
    return true;
}

bool GraphWindow::ZoomToRect(const Rect& rect, bool zoomIn)
{
    // Lays the chart out first if it has no usable layout, so a zoom works before the first
    // drawing.
    if (!frame.drawable || !frame.plot)
        LayOutChartInBody();
    // An empty or inverted rectangle is refused.
    if (!frame.drawable || !frame.plot || rect.Width() <= 0 || rect.Height() <= 0)
        return false;
    const TimePlot& plot = *frame.plot;
    GraphRange candidate;
    if (zoomIn) {
        // Zooming in maps the rectangle's pixels straight to dates and values through the plot.
        const TimePlot::Range zoomed = plot.RangeOfRect(rect);
        candidate = GraphRange{zoomed.firstDate, zoomed.lastDate, zoomed.low, zoomed.high};
    } else {
        // The plot's whole extent shrinks into the rectangle: what was in the plot is in the rectangle.
        const Rect& area = plot.Plot();
        const double days = plot.DayCount();
        // Example: a plot 400 wide showing 100 days, with a rectangle 100 wide starting 50 pixels
        // from the plot's left. perDay is 1, so the first day moves 50 days earlier and the plot
        // then spans 400 days, with the old 100 days inside the rectangle.
        const double perDay = double(rect.Width()) / days;
        const double firstDay = plot.FirstDay() - (rect.left - area.left) / perDay;
        const double lastDay = firstDay + double(area.Width()) / perDay - 1.0;
        // Round-tripping INT32_MAX gives the last day a packed date can hold; clampDay floors each
        // new day and keeps it between 0 and that day.
        const int32_t lastCalendarDay = PackedDateToDayNumber(DayNumberToPackedDate(INT32_MAX));
        const auto clampDay = [&](double day) { return int32_t(std::clamp(std::floor(day), 0.0, double(lastCalendarDay))); };
        // Values scale the same way: the old spread fits the rectangle's height, and the top value
        // rises by the rectangle's distance from the plot's top.
        const double spread = frame.range.high - frame.range.low;
        const double perValue = spread / rect.Height();
        const double high = frame.range.high + (rect.top - area.top) * perValue;
        candidate = GraphRange{DayNumberToPackedDate(clampDay(firstDay)), DayNumberToPackedDate(clampDay(lastDay)),
                               high - area.Height() * perValue, high};
        // With the value axis reversed, the offset is taken from the low end, and the range
        // extends a plot's height upward from the new low.
        if (options.reversed)
            candidate = GraphRange{candidate.firstDate, candidate.lastDate,
                                   frame.range.low - (rect.top - area.top) * perValue,
                                   frame.range.low - (rect.top - area.top) * perValue + area.Height() * perValue};
    }
    // Checked before the history is saved, so a refused zoom leaves the history untouched.
    if (IsFlatRange(candidate))
        return false;
    PushZoomHistory();
    // A rectangle zoom ends any wheel run, so the next wheel step saves its starting range again.
    wheelSaved = false;
    return AcceptZoomRange(candidate);
}

bool GraphWindow::ZoomBack()
{
    if (history.empty())
        return false;
    // Pops the newest entry. If it was saved in another view mode its range does not fit this
    // view, so the kind computes a fresh one.
    const ZoomEntry entry = history.back();
    history.pop_back();
    if (entry.viewMode != ViewMode()) {
        ComputeChartRange();
        InvalidateGrid();
        return true;
    }
    range = entry.range;
    InvalidateGrid();
    SyncGridToChart();
    return true;
}

bool GraphWindow::WheelZoom(Point point, bool forward)
{
    if (!frame.drawable || !frame.plot)
        LayOutChartInBody();
    if (!frame.drawable || !frame.plot)
        return false;
    const Rect& area = frame.plot->Plot();
    // Each edge moves a quarter of its distance toward the point, with integer division. A plot
    // from 0 to 400 and a point at 100 give a rectangle from 25 to 325, 300 wide.
    const auto toward = [](int32_t edge, int32_t to) { return edge + (to - edge) / 4; };
    const Rect rect = MakeRect(toward(area.left, point.h), toward(area.top, point.v), toward(area.right, point.h),
                               toward(area.bottom, point.v));
    // Only the first step of a wheel run saves the range; the flag stays set until a rectangle
    // zoom or a view change.
    if (!wheelSaved) {
        PushZoomHistory();
        wheelSaved = true;
    }
    const bool saved = wheelSaved;
    const size_t depth = history.size();
    // The wheel saves only the range before its first step.
    const bool zoomed = ZoomToRect(rect, forward);
    // ZoomToRect pushes an entry and clears wheelSaved when it zooms. Both are undone here, so a
    // run of steps leaves only the entry saved above.
    if (history.size() > depth)
        history.pop_back();
    wheelSaved = saved;
    return zoomed;
}

void GraphWindow::TrackZoomRect(InputEvent& event, bool zoomIn)
{
    const Point start = event.point;
    Point last = start;
    // The zoom-out tool held still, with no range saved to go back to, zooms out a step at a time
    // around the point until the button is let go.
    const bool stepsWhileHeld = !zoomIn && history.empty();
    // The first step comes after 300 ms, and each later one 150 ms after the last.
    int64_t nextStep = CurrentTimeMs() + kZoomHoldDelayMs;
    bool stepped = false;
    while (event.WaitMouseStillDown()) {
        // Tracked in body-view coordinates, the same coordinates the rubber rectangle and the
        // zooms use.
        last = TrackedPointToLocal(*BodyView(), event.point);
        const bool still = std::abs(last.h - start.h) < kZoomDragSlop && std::abs(last.v - start.v) < kZoomDragSlop;
        // Steps only while the pointer stays within the slop of the press and no rectangle has
        // been dragged. Each step zooms out around the press point, updates at once and skips the
        // rubber rectangle for that pass.
        if (stepsWhileHeld && still && zoomDrag.Width() < kZoomDragSlop && CurrentTimeMs() >= nextStep) {
            stepped = WheelZoom(start, false) || stepped;
            Update();
            nextStep = CurrentTimeMs() + kZoomStepIntervalMs;
            continue;
        }
        // Normalised from the press and the current point, whichever way the drag goes.
        zoomDrag = MakeRect(std::min(start.h, last.h), std::min(start.v, last.v), std::max(start.h, last.h),
                            std::max(start.v, last.v));
        InvalidateGrid();
        Update();
    }
    const Rect dragged = zoomDrag;
    // The rectangle is cleared and invalidated before the zoom, so it does not show over the new
    // range.
    zoomDrag = Rect{};
    InvalidateGrid();
    // A drag of at least 3 pixels each way zooms to the rectangle.
    if (dragged.Width() >= kZoomDragSlop && dragged.Height() >= kZoomDragSlop) {
        (void)ZoomToRect(dragged, zoomIn);
        return;
    }
    // After held steps, letting go does nothing more.
    if (stepped)
        return;
    // A click: the zoom-out tool goes back a step; otherwise the tool zooms around the point.
    if (!zoomIn && ZoomBack())
        return;
    (void)WheelZoom(start, zoomIn);
}

// --- Clicks, tools, cursors -----------------------------------------------------------------------------

int32_t GraphWindow::GetClickTool(const InputEvent& event)
{
    if (ViewMode() == kTableView)
        return AnalysisWindow::GetClickTool(event);
    int32_t tool = chartTool;
    // The option key swaps the zoom tools first; the command key then turns either zoom tool into
    // the plot tool, so command wins when both keys are held.
    if (event.option != 0 && (tool == kZoomInTool || tool == kZoomOutTool))
        tool = tool == kZoomInTool ? kZoomOutTool : kZoomInTool;
    if (event.command != 0 && (tool == kZoomInTool || tool == kZoomOutTool))
        tool = kPlotTool;
    return tool;
}

int32_t GraphWindow::GridAdjustCursor(InputEvent& event)
{
    if (ViewMode() == kTableView)
        return AnalysisWindow::GridAdjustCursor(event);
    // The cursor follows the tool a click would get, so holding a modifier key changes it.
    switch (GetClickTool(event)) {
    case kZoomInTool: SetCursorById(kZoomInCursor); break;
    case kZoomOutTool: SetCursorById(kZoomOutCursor); break;
    case kPlotTool: SetCursorById(kPlotCursor); break;
    default: SetCursorById(kPlainCursor); break;
    }
    return 1;
}

void GraphWindow::SetTool(int32_t tool)
{
    // Each view remembers its own tool; ViewModeChanged selects the remembered one when the view
    // switches.
    if (ViewMode() == kTableView)
        tableTool = tool;
    else
        chartTool = tool;
    AnalysisWindow::SetTool(tool);
}

int32_t GraphWindow::GridClick(InputEvent& event)
{
    if (ViewMode() == kTableView)
        return AnalysisWindow::GridClick(event);
    // The kind sees the press first; only a press it does not handle reaches the tool.
    if (ChartMouseDown(event))
        return 1;
    switch (GetClickTool(event)) {
    case kZoomInTool: TrackZoomRect(event, true); break;
    case kZoomOutTool: TrackZoomRect(event, false); break;
    case kPlotTool: ClickChartPlot(event.point); break;
    default: break;
    }
    return 1;
}

int32_t GraphWindow::GridWheel(InputEvent& event, int32_t lines)
{
    // A zero line count goes to the table's handling. Negative lines zoom in and positive lines
    // zoom out.
    if (ViewMode() == kTableView || lines == 0)
        return AnalysisWindow::GridWheel(event, lines);
    (void)WheelZoom(event.point, lines < 0);
    return 1;
}

void GraphWindow::ViewModeChanged(int32_t oldMode)
{
    AnalysisWindow::ViewModeChanged(oldMode);
    // Keeps the popup in step when the mode changed elsewhere; SelectItem runs only on a mismatch.
    if (viewPopup != nullptr && viewPopup->CurrentItem() != ViewMode())
        viewPopup->SelectItem(ViewMode(), 0);
    if (ToolStrip() != nullptr)
        SelectTool(ViewMode() == kTableView ? tableTool : chartTool);
    if (ViewMode() != kTableView) {
        // Saved ranges belong to the earlier view, so a chart view starts with an empty history
        // and a fresh range.
        history.clear();
        wheelSaved = false;
        ComputeChartRange();
    }
    UpdateGrid(true);
    InvalidateGrid();
}

// --- Printing -------------------------------------------------------------------------------------------

Rect GraphWindow::AdjustPrintRect(const Rect& page) const
{
    double aspect = kDefaultPrintAspect;
    if (BodyView() != nullptr) {
        const Rect& shown = BodyView()->Bounds();
        if (shown.Height() > 0) {
            // Example: a window 800x400 has ratio 2.0. A page 600x600 is not wider than 2:1, so
            // its bottom moves to top + 600 / 2 = 300, giving 600x300.
            const double ratio = double(shown.Width()) / shown.Height();
            if (ratio >= kLeastPrintAspect && ratio <= kMostPrintAspect)
                aspect = ratio;
        }
    }
    Rect fitted = page;
    // A page with no width or height comes back unchanged.
    if (page.Height() <= 0 || page.Width() <= 0)
        return fitted;
    if (double(page.Width()) / page.Height() > aspect)
        fitted.right = ClampCoordinate(page.left + int32_t(page.Height() * aspect));
    else
        fitted.bottom = ClampCoordinate(page.top + int32_t(page.Width() / aspect));
    return fitted;
}

void GraphWindow::PrintPhase(PrintJob& job)
{
    if (ViewMode() == kTableView) {
        AnalysisWindow::PrintPhase(job);
        return;
    }
    switch (job.phase) {
    // A chart view always prints as one page.
    case PrintPhase::LaidOut: job.pageCount = 1; break;
    case PrintPhase::DrawingPage:
        // The print layout replaces the window's layout in `frame`.
        chart->LayOut(AdjustPrintRect(job.pageRect));
        chart->Draw();
        // The window's own layout comes back at its next drawing.
        InvalidateGrid();
        break;
    default: break;
    }
}

// --- The header bar's view popup and tools, and the chart options ------------------------------------------

void GraphWindow::CreateViewControls(std::span<const int32_t> texts)
{
    // The texts are kept so the describe callback can look them up by item later. Without a panel
    // nothing else is created.
    viewTexts.assign(texts.begin(), texts.end());
    if (Panel() == nullptr)
        return;
    viewPopup = new PopupButton(*Panel(), OriginSize{5, int16_t(kViewPopupLeft), 20, int16_t(kViewPopupWidth)}, kViewPopupItem,
                                int32_t(viewTexts.size()), ViewMode(), true);
    Callbacks().OnDescribe(viewPopup, [this](int32_t index) {
        // An item outside the texts is described as null.
        return index >= 0 && index < int32_t(viewTexts.size()) ? LoadText(viewTexts[size_t(index)]) : nullptr;
    });
    Callbacks().OnChoose(viewPopup, [this] { SetViewMode(viewPopup->CurrentItem()); });
    (void)CreateToolStrip(kToolStripLeft, kChartTools, kSelectCellsTool);
}

int32_t GraphWindow::BuildChartOptions(int32_t page, FormLayout& layout)
{
    // Each call makes a new set of boxes that replaces any earlier one.
    optionBoxes = std::make_unique<OptionBoxes>();
    OptionBoxes& boxes = *optionBoxes;
    // Each entry ties a box member, the option it edits and its caption, so one loop creates all
    // seven boxes.
    struct Box {
        CheckBox* OptionBoxes::*box;
        bool GraphOptions::*option;
        int32_t text;
    };
    const Box kBoxes[] = {
        {&OptionBoxes::thousands, &GraphOptions::thousands, text::kScaleByThousands},
        {&OptionBoxes::reversed, &GraphOptions::reversed, text::kReversedValueAxis},
        {&OptionBoxes::verticalGrid, &GraphOptions::verticalGrid, text::kVerticalGridLines},
        {&OptionBoxes::horizontalGrid, &GraphOptions::horizontalGrid, text::kHorizontalGridLines},
        {&OptionBoxes::markReference, &GraphOptions::markReference, text::kMarkReferenceDate},
        {&OptionBoxes::markToday, &GraphOptions::markToday, text::kMarkToday},
        {&OptionBoxes::zeroLine, &GraphOptions::zeroLine, text::kZeroLine},
    };
    const TextStyle style = GetPresetStyle(PresetStyle::Geneva10);
    // Caption widths set the column widths. The first column fits the scale captions, or the grid
    // captions plus the symbol and a 4-pixel gap; the second fits the marker captions. No column
    // is narrower than its usual width. For example, grid captions 160 wide need 160 + 20 + 22 + 4
    // = 206 > 180.
    const int32_t scaleCaptions = LabelWidthOfTexts(style, {text::kScaleByThousands, text::kReversedValueAxis});
    const int32_t gridCaptions = LabelWidthOfTexts(style, {text::kVerticalGridLines, text::kHorizontalGridLines});
    const int32_t markerCaptions = LabelWidthOfTexts(style, {text::kMarkReferenceDate, text::kMarkToday, text::kZeroLine});
    const int32_t firstColumn = std::max({kChartOptionFirstWidth, scaleCaptions + kChartOptionCaptionInset,
                                          gridCaptions + kChartOptionCaptionInset + kGridSymbolWidth + 4});
    const int32_t secondColumn = std::max(kChartOptionWidth, markerCaptions + kChartOptionCaptionInset);
    layout.Column(0, firstColumn, 4);
    int32_t index = 0;
    for (const Box& entry : kBoxes) {
        // The markers and the zero line stand in a second column beside the scale and the grid.
        if (index++ == kFirstMarkerOption)
            layout.Column(firstColumn, secondColumn, 4);
        OriginSize frame = layout.Row(kChartOptionRowHeight);
        // The grid symbol stands beside the two grid boxes.
        const bool gridBox = entry.box == &OptionBoxes::verticalGrid || entry.box == &OptionBoxes::horizontalGrid;
        // The grid boxes give up the symbol's width and a 4-pixel gap, so the symbol sits to their
        // right.
        if (gridBox)
            frame.width = int16_t(frame.width - kGridSymbolWidth - 4);
        // The symbol is made once, with the first grid box, and is two rows tall so it spans both
        // grid boxes.
        if (entry.box == &OptionBoxes::verticalGrid) {
            const OriginSize symbol{frame.top, int16_t(frame.left + frame.width + 4), int16_t(2 * kChartOptionRowHeight),
                                    int16_t(kGridSymbolWidth)};
            boxes.gridSymbol = OnPage(page, new PushButton(*this, symbol, 0));
            boxes.gridSymbol->SetLabelText(kGridSymbolText);
            Callbacks().OnCommand(boxes.gridSymbol, [this] { ToggleBothGridLines(); });
        }
        CheckBox* box = OnPage(page, new CheckBox(*this, frame, 0, true));
        box->SetLabel(entry.text);
        boxes.*entry.box = box;
        // Each box edits only its own option in a copy of the current ones, so toggling one box
        // keeps the others.
        Callbacks().OnChange(box, [this, box, option = entry.option] {
            GraphOptions changed = options;
            changed.*option = box->Value();
            SetChartOptions(changed);
        });
    }
    // Starts with a single item; LoadChartOptions sets the count to the calendar plus the base's
    // scales.
    boxes.timeScales = OnPage(page, new PopupButton(*this, layout.Row(15), 0, 1, 0, true));
    // Item 0 is the calendar axis; item n is the base's scale n - 1.
    Callbacks().OnDescribe(boxes.timeScales, [this](int32_t item) -> const char* {
        if (item == 0)
            return LoadText(text::kCalendarTimeAxis);
        const TimeScale* scale = ShownTemplateNode().GetBase().TimeScales().At(item - 1);
        return scale != nullptr ? scale->GetName() : nullptr;
    });
    Callbacks().OnChoose(boxes.timeScales, [this] {
        const int32_t item = optionBoxes->timeScales->CurrentItem();
        SetAxisTimeScale(item > 0 ? ShownTemplateNode().GetBase().TimeScales().At(item - 1) : nullptr);
    });
    return firstColumn + secondColumn;
}

void GraphWindow::ToggleBothGridLines()
{
    GraphOptions changed = options;
    // Both on turn both off; any other state turns both on. The boxes are reloaded because the
    // change came from the button, not from the boxes.
    const bool both = options.verticalGrid && options.horizontalGrid;
    changed.verticalGrid = !both;
    changed.horizontalGrid = !both;
    SetChartOptions(changed);
    LoadChartOptions();
}

// Null until BuildChartOptions has run.
PushButton* GraphWindow::GridSymbol() const { return optionBoxes != nullptr ? optionBoxes->gridSymbol : nullptr; }

void GraphWindow::LoadChartOptions()
{
    // Does nothing before the options page is built.
    if (!optionBoxes)
        return;
    OptionBoxes& boxes = *optionBoxes;
    boxes.thousands->SetValue(options.thousands);
    boxes.reversed->SetValue(options.reversed);
    boxes.verticalGrid->SetValue(options.verticalGrid);
    boxes.horizontalGrid->SetValue(options.horizontalGrid);
    boxes.markReference->SetValue(options.markReference);
    boxes.markToday->SetValue(options.markToday);
    boxes.zeroLine->SetValue(options.zeroLine);
    const TimeScaleList& scales = ShownTemplateNode().GetBase().TimeScales();
    boxes.timeScales->SetItemCount(1 + scales.Count());
    // Selects 1 + the scale's index in the base, or 0 for the calendar.
    boxes.timeScales->SelectItem(axisScale != nullptr ? 1 + scales.IndexOf(axisScale) : 0, 0);
}

}  // namespace vek
