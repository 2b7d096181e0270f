// TimeFunctionsWindow: the window (kind 4) of a time-functions template: its periods as the grid's
// rows, its functions as columns, its definition tables and its "<VEK-TimeFunctions" result.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/timefunctions/TimeFunctionsAnalysis.h"
#include "analysis/timefunctions/TimeFunctionsResultTable.h"
#include "analysiswindows/graph/GraphWindow.h"
#include "drawing/charts/PeriodChart.h"
#include "analysiswindows/timefunctions/TimeFunctionsDrill.h"
#include "analysiswindows/timefunctions/TimeFunctionsLegendStrip.h"
#include "analysis/timefunctions/TimeFunctionsSettings.h"
#include "foundation/strings/String.h"
#include "model/dates/PeriodShift.h"

namespace vek {

class CheckBox;
class GroupBox;
class ColorPopup;
class ColumnPopup;
class DecimalsPopup;
class TripleChoicePopup;
class ValueModePopup;
class PopupButton;
class PushButton;
class Selection;
class StaticText;
class TextField;
class TimeFunctionEditField;
class TimeFunctionRowDefinition;
class TimeFunctionSelectionDefinition;
class TimeFunctionsTemplate;
class TimeScale;

// The window of a time-functions template over its engine (TimeFunctionsAnalysis). The template's rows
// are the window's functions: the window edits them in place (the base is marked changed, so a save
// keeps them exactly as the template writes them), and every edit that changes what is computed makes
// the result out of date. The grid shows the opening row (while its switch is on), one row per period
// and the totals row (while a function sums), in the order the settings give; the columns are the
// period and every shown function. View mode 1 charts the functions over the time axis
// (TimeFunctionsChart.cpp), each as a line, as bars or not at all.
class TimeFunctionsWindow final : public GraphWindow {
public:
    TimeFunctionsWindow(TimeFunctionsTemplate& shown, WindowOpen flags);
    ~TimeFunctionsWindow() override;

    // --- What the window shows ------------------------------------------------------------------------
    // The current selection row's selection (the first one's while a formula row is current).
    const SelectionTexts& ShownSelection() const override;
    AnalysisTemplate* ShowTemplate(Template& saved) override;
    // The table window's part, the period column's width, the rows, dates and settings.
    void StoreInTemplate(Template& target) override;
    void ColumnsChanged(const ChangeRecord& record) override;
    // At a tick the strip's captioned rows follow its dimension rows (PlaceStripRows).
    CommandTarget* Notify(int32_t code) override;
    bool OpenAnalysisOfKind(TemplateKind kind) override;
    // True when no entry from the totals on holds a value other than zero.
    bool IsEmptyResult() const;
    int64_t GetMemoryUse() const override;

    // --- The grid (TimeFunctionsWindow.cpp; labels and order from TimeFunctionsResultTable) -----------
    void FormatRow(int32_t row, RowRecord& record) override;
    void ComputeResult() override;
    // The period index of a grid row: 0 the opening entry, 1 the totals, 2 on the periods; -1 outside.
    int32_t PeriodIndexOfRow(int32_t row) const;
    // The engine's value of a period index in function column `column` (value index).
    double Value(int32_t index, int32_t column) const;
    // The rows shown as columns, in column order (the value index is the position).
    const std::vector<TimeFunctionRowDefinition*>& ColumnRows() const { return columnRows; }
    void ClickCell(InputEvent& event, int32_t row, int32_t column, int32_t tool) override;
    void ColumnResized(ColumnHeader& column, int32_t width) override;
    // The period cell of a period row opens the card at or after the period's key.
    void DoubleClickCell(int32_t row, int32_t column) override;

    // --- Sorting (TimeFunctionsSort.cpp) ---------------------------------------------------------------
    // The periods in the settings' order, or by the sort column's values; the opening row stays first
    // and the totals row last.
    void SortPeriods();
    // The row whose column sorts the periods (null: by the periods themselves), by the template's name.
    const TimeFunctionRowDefinition* SortRow() const;
    // Sorts by the row (null: by the periods); the direction turns over when it sorts already.
    void SetSortRow(const TimeFunctionRowDefinition* row);
    void SetPeriodOrder(PeriodOrder order);
    int32_t ClickColumnSortArea(InputEvent& event, ColumnHeader& column) override;
    std::string HtmlColumnSortLink(int32_t column) const override;

    // --- Rows (TimeFunctionsRows.cpp) -------------------------------------------------------------------
    // New rows at the end, named "A" and "F1" stepped until no row has the name; they become current.
    TimeFunctionRowDefinition& NewSelectionRow(std::string_view name = {});
    TimeFunctionRowDefinition& NewFormulaRow(std::string_view name = {});
    // Deletes the row: a row a formula refers to is kept (message 5303 with its name); the only
    // selection row is named "A" again and its label cleared. False when nothing was deleted.
    bool DeleteRow(int32_t index);
    // Moves row `from` to the place `to` in the row order; false when either is no row's place.
    bool MoveRow(int32_t from, int32_t to);
    // The user's rename: false for an empty name or one another row has (without regard to case).
    bool RenameRow(int32_t index, std::string_view name);
    // A formula row's text; false (message pending) when it is not one.
    bool SetFormula(int32_t index, std::string_view formula);
    void SetRowShown(int32_t index, bool shown);
    // A selection row's period shift; the period-shift popup's items (0 none, 2-4 and 6-8 the fixed
    // shifts, 10 the custom one or its dialog, 11 the dialog) and the dialog that sets a count of units.
    void SetRowShift(int32_t index, const PeriodShift& shift);
    void ChooseShiftItem(int32_t item);
    // Runs the period-shift dialog on the current selection row; false when it was cancelled.
    bool EditCustomShift();
    void SetRowTotal(int32_t index, bool total);
    // The row's blocks ("## Selection" or "## Formula"), as the clipboard holds them.
    std::string RowBlocks(int32_t index) const;
    // Reads "## Selection" and "## Formula" blocks as new rows (each named as it says, made unique);
    // the count of rows read.
    int32_t ReadRowBlocks(std::string_view text);
    int32_t CurrentRow() const { return currentRow; }
    void SetCurrentRow(int32_t index);
    int32_t FindRowIndex(std::string_view name) const;

    // --- Drill-down and new analyses (TimeFunctionsDrill.cpp) ------------------------------------------
    // The range of cards behind a period index (-1: the whole analysis period), as the grid shows it.
    TimeFunctionsCellRange CellRange(int32_t index) const;
    // The template a drill makes from a period index (-1: a column title) in function column `column`
    // (value index) with the chooser's item (0 the periods, 2 + d dimension d); null for a column
    // without a row, or when memory runs short.
    [[nodiscard]] std::unique_ptr<Template> MakeDrillTemplate(int32_t index, int32_t column, int32_t item) const;
    // Opens the drill of a grid cell (row -1: the column title) in a new window; the item becomes the
    // remembered one. False when nothing opened.
    bool DrillFromCell(int32_t row, int32_t column, int32_t item);
    // The remembered item: the periods, or a dimension while it has components.
    int32_t DrillItem() const;
    // The drill chooser (TimeFunctionsDrillChooser.cpp), opened at a value cell or under a function's
    // title (row -1, the column framed meanwhile, its selection left alone) on the remembered item:
    // the item chosen drills as DrillFromCell does. False when nothing was chosen or nothing opened.
    bool ChooseDrill(const InputEvent& event, int32_t row, int32_t column);
    // The frame of the column whose title's chooser is open, across the rows (empty: none).
    Rect DrillColumnFrame() const;
    // The chooser's items: the periods, a separator and the base's dimensions up to the last one in
    // use, by their singular names, each enabled while it has components.
    int32_t DrillChooserItemCount() const;
    void HandleMessage(MenuRequest& record) override;
    // The new analysis of a kind from the row (3141-3145): a selection row's cards, lines over its own
    // dates, components without a dimension; time functions and component functions of the row, of a
    // formula with the rows it uses, or (row -1) of the whole window. Null for a kind a formula row
    // has no analysis of.
    [[nodiscard]] std::unique_ptr<Template> MakeTemplateFromRow(int32_t index, TemplateKind kind);
    bool ContextCommand(int32_t command, GridCell at) override;
    // The grid's menu; with the periods of a time scale, a click outside the function columns also
    // offers 3146, which opens the time scale in its editor.
    void AddContextCommands(MenuRequest& record, GridCell at) override;

    // --- The chart (TimeFunctionsChart.cpp) --------------------------------------------------------------
    static constexpr int32_t kChartView = 1;
    bool IsChartableCell(int32_t row, int32_t column) override;
    // The analysis period, and the values of the functions drawn over it (PeriodChart).
    void ComputeChartRange() override;
    void SetChartMargins() override;
    void SyncGridToChart() override;
    // The function (value index) and the period index under the point, as last laid out.
    ChartHit HitTestChart(Point point) override;
    // A press left of the plot or below it shows the dates page near the top and the display page
    // elsewhere (the dates page again at the bottom corners).
    bool ChartMouseDown(InputEvent& event) override;
    // A click on a line or a bar drills from its period and function with the remembered target.
    void ClickChartPlot(Point point) override;
    // With the plot tool a press on a line or a bar makes its function current and tracks the element,
    // inverted while the pointer stays on it; a release on it drills (ClickChartPlot), elsewhere not.
    int32_t GridClick(InputEvent& event) override;
    // The element tracked by a press on the chart (empty: none), in the grid's coordinates.
    const Rect& TrackedChartElement() const { return trackedChartElement; }
    void LayOutChartData(const GraphFrameLayout& frame) override;
    void DrawChartData(const GraphFrameLayout& frame) const override;
    struct ChartData;
    const ChartData& ChartState() const { return *chartData; }

    // --- Settings -------------------------------------------------------------------------------------
    const TimeFunctionsSettings& Settings() const { return settings; }
    // The period type is the time axis's unit: quarters are ticked by quarter, weeks by week.
    int32_t TimeUnit() const override { return int32_t(settings.periodType); }
    // The settings become the template's; the effect follows (a new period type or opening-row
    // switch computes again, an order sorts again, the labels' switches redraw).
    void ChangeSettings(const TimeFunctionsSettings& changed);
    // Period type 16 with the time scale (null: the base's first); without one, type 12.
    void SetTimeScalePeriods(const TimeScale* scale);
    const TimeScale* PeriodTimeScale() const { return timeScale; }

    // --- The writers (TimeFunctionsWriters.cpp) -------------------------------------------------------
    // The "<VEK-TimeFunctions" result under the window's export options.
    void WriteXml(TextWriter& writer) override;
    // The definition tables of the selection rows and the formula rows.
    void WriteTextDefinition(TextWriter& writer) override;
    void WriteHtmlDefinition(TextWriter& writer) override;
    void WriteXmlDefinition(TextWriter&) override {}
    std::vector<std::string> DefinitionQuery() override { return TableWindow::DefinitionQuery(); }
    // The drill link of a web cell: a value cell of a function, not zero, inside a web request.
    std::string HtmlCellLink(int32_t row, int32_t column, std::string_view pageAddress) const override;

    // --- The panel (TimeFunctionsPanel.cpp) -----------------------------------------------------------
    // The pages: 0 all rows, 1 a selection row, 2 a formula row, 3 dates and axis values, 4 display,
    // 900-903 the table window's.
    static constexpr int32_t kRowsPage = 0;
    static constexpr int32_t kSelectionRowPage = 1;
    static constexpr int32_t kFormulaRowPage = 2;
    static constexpr int32_t kDatesPage = 3;
    static constexpr int32_t kDisplayPage = 4;
    void LoadPanel() override;
    struct PanelControls;
    const PanelControls& Panel() const { return *panel; }
    // The row commands of the outline's menu and the edit menu: 214 cut, 215 copy, 216 paste, 217
    // delete, 218 duplicate on the current row (all rows in page 0); 3127 and 3130 new rows.
    bool RowCommand(int32_t command);

    // --- The row's options and the row commands (TimeFunctionsRowOptions.cpp, TimeFunctionsRowCommands.cpp)
    // What the row pages' popups set on a row: the value field (62), value mode (63) and accumulation
    // (64) of a selection row; the decimals code (70), colour mode (71), chart colour (74), chart
    // style (75) and line width (76) of any row; the combination (67, FormulaCombination) of a formula
    // row.
    enum class RowOption : int32_t { ValueField, ValueMode, Accumulation, Decimals, ColourMode, ChartColour, ChartStyle, LineWidth, Combination };
    // Sets the option of row `index` as its popup does: what is computed is then out of date, what is
    // only shown draws again. False (nothing changed) for a row without the option or a value outside
    // its range.
    bool SetRowOption(int32_t index, RowOption option, int32_t value);
    // The option's value of row `index`; -1 for a row without it.
    int32_t RowOptionValue(int32_t index, RowOption option) const;
    // The Edit menu acts on the rows unless a text field or the grid is the target: on the current row
    // in the row pages, on all rows (copy and paste) in the page of all rows.
    void UpdateMenus() override;
    int32_t DoCommand(MenuItem& item) override;
    // Delete and forward delete remove the current row while the outline is the target on a row page.
    int32_t KeyDown(InputEvent& event, Pane* pane) override;

    // --- Function columns moved by their titles (TimeFunctionsColumnMove.cpp) ----------------------------
    // A function's title makes its row current; with the drill tool it drills over the whole period.
    // A title dragged sideways and let go moves its function to the gap there; a click stays a click.
    int32_t ClickColumnTitle(InputEvent& event, ColumnHeader& column) override;
    // The gap between function columns nearest grid x (0 before the first, the count after the last).
    int32_t FunctionGapAt(int32_t x) const;
    // Moves function column `function` to the gap: its row goes before the row of the column right of
    // the gap, or after every row. False when it would stay where it is.
    bool MoveFunctionToGap(int32_t function, int32_t gap);

    // --- The chart view's legend strip and the dragged title's frame (TimeFunctionsLegend.cpp) ----------
    // In chart view the header shows the legend strip in place of the titles and is as high as its
    // lines. A click on an entry makes its function current; on its swatch it opens the colour list;
    // with the plot tool it drills over the whole period; an entry dragged onto another (both framed
    // meanwhile) moves its function to that place.
    const TimeFunctionsLegendStrip& LegendStrip() const { return legend; }
    int32_t HeaderClick(InputEvent& event) override;
    // Entry `entry` let go on entry `onto`: after it when it lies further on, else before it.
    bool MoveLegendEntry(int32_t entry, int32_t onto);
    // The table view's header height comes back when the chart view ends.
    void ViewModeChanged(int32_t oldMode) override;
    void Resized(int32_t dw, int32_t dh) override;
    // While a column title is dragged, the gap it would go to is framed across the rows (-1: none).
    void ShowColumnDragGap(int32_t gap);
    Rect ColumnDragGapFrame() const;
    void DrawGridOverlay(const Rect& area) override;

    // --- A selection row's dimension strip (TimeFunctionsSelectionStrip.cpp) -------------------------------
    // The selection row's page shows the row's selection in the window's strip (StripSelection(), a
    // working copy); an edit is written back into the row when the strip's row loses the focus, the
    // page or row changes, the window computes or is stored. True when the row's selection changed
    // (the result is then out of date).
    bool StoreStripSelection();
    CommandTarget* TargetChanged(CommandTarget* target, int32_t code) override;
    // Below the text matches a value-condition row per value field of the base, labelled with the
    // field's name; the subset row stands under the last dimension row. A committed value condition
    // goes into the working copy as the strip's own rows' texts do.
    CommandTarget* FormatControlText(String& text, Control& control) override;
    // The value-condition row of value field `field`; null while no selection row's page shows it.
    TextField* ValueConditionRow(int32_t field) const;

    // --- The grid header's definition lines (TimeFunctionsHeaderLines.cpp) ------------------------------
    // In table view the titles keep the header's foot (TitlesHeight) and the part the user drags open
    // above them shows the definition tables (DefinitionLines gives their height, DrawDefinition draws).
    void MeasureColumn(ColumnMeasureRequest& request) override;
    // Printed, the definition tables stand in their columns as the header shows them, in both views.
    bool PrintsOwnDefinition() override { return true; }

    TimeFunctionsTemplate& ShownTemplate() const { return *shownTemplate; }
    const TimeFunctionsComputation& Engine() const { return analysis.Engine(); }

private:
    void BuildColumns();
    void FitUnsizedColumns() override;
    // Where the row pages' parts stand (page coordinates), for the window as wide as it is: the row's
    // name, label, shift and what it sums at the left; its column's switches and number format in
    // the middle; how the chart draws it in a row under both; its selection in a group at the right,
    // which scrolls its rows when they are more than it holds.
    struct RowPageColumns {
        int32_t leftWidth;
        int32_t middleLeft;
        int32_t middleWidth;
        int32_t chartTop;
        int32_t stripLeft;
        int32_t stripWidth;
    };
    RowPageColumns RowPageLayout() const;
    void BuildPanel();
    void BuildRowOptions();
    void LoadRowOptions();
    // The row commands that apply now (the Edit menu's items 214-218 by the page shown).
    bool RowCommandEnabled(int32_t command) const;
    // A caption shown on the pages given.
    StaticText* PageLabel(std::initializer_list<int32_t> pages, const OriginSize& frame, int32_t textId);
    // The rows changed: the result is dropped (its columns named rows that may be gone) and is out of
    // date; the template is changed.
    void RowsChanged();
    void Commit();
    void ShowSortMarks();
    void ResolveTimeScale();
    // The period table as the labels, the order and the XML result read it.
    TimeFunctionsResultView ResultView() const;
    std::string DrillValue(int32_t index, int32_t column) const;
    void LoadSelectionStrip();
    // The captioned rows of the strip stand under its dimensions: again when their count changed.
    void PlaceStripRows();
    TimeFunctionSelectionDefinition* StripRow() const;
    void DestroyValueConditionRows();
    void UpdateLegendStrip();
    void DrawLegendStrip(const Rect& frame) const;
    // The legend's text of a function column: its title, and a note when the chart shows it too small
    // to be seen (SeriesTooSmallToSee).
    std::string LegendTitle(size_t column) const;
    // A line or bar hit on the chart: its function becomes current, and with Open the drill opens.
    enum class ChartDrill : int32_t { CurrentRowOnly, Open };
    void DrillChartHit(const ChartHit& hit, ChartDrill drill);
    void ChooseLegendColour(InputEvent& event, int32_t entry);
    // The current selection row's counted shift; null when it has none or a formula row is current.
    const PeriodShift* CurrentCustomShift() const;

    TimeFunctionsTemplate* shownTemplate;
    TimeFunctionsAnalysis analysis;
    TimeFunctionsSettings settings;
    const TimeScale* timeScale = nullptr;
    std::vector<TimeFunctionRowDefinition*> columnRows;
    // Period index of each grid row.
    std::vector<int32_t> gridRows;
    int32_t currentRow = 0;
    // The drill chooser's item last chosen, and the row of the column a context command was given on
    // (-1: none).
    int32_t drillItem = 0;
    int32_t contextRow = -1;
    int32_t periodColumnWidth = 85;
    bool periodWidthSet = false;
    std::unique_ptr<PanelControls> panel;
    std::unique_ptr<ChartData> chartData;
    // The text of the custom shift's item while the popup asks for it.
    String shiftText;
    // The text of a line width's item while the popup asks for it.
    std::string lineWidthText;
    // The legend strip of the chart view, its entry dragged and the one under the pointer (-1: none),
    // and the table view's header height kept while the chart shows.
    TimeFunctionsLegendStrip legend;
    int32_t legendDragged = -1;
    int32_t legendTarget = -1;
    int32_t tableHeaderHeight = 0;
    int32_t columnDragGap = -1;
    Rect trackedChartElement;
    // The grid column framed while its title's drill chooser is open (-1: none).
    int32_t drillFramedColumn = -1;
    // The working copy the strip edits, the row it belongs to (null: none shown; compared with the
    // template's rows only, never followed once the row may be gone) and the row's selection lines as
    // the copy was taken, so that only the user's edit is written back.
    std::unique_ptr<Selection> stripSelection;
    const TimeFunctionRowDefinition* stripDefinition = nullptr;
    std::string stripBaseline;
    // The value-condition rows and the captions of the strip's captioned rows (the dates, the text
    // matches, then the value conditions), made with the strip and destroyed with it; the captions'
    // width and the dimension rows they were placed under (-1: not yet).
    std::vector<TextField*> valueConditionRows;
    std::vector<StaticText*> valueConditionLabels;
    StaticText* subsetCaption = nullptr;
    int32_t stripCaptionWidth = 0;
    int32_t placedDimensionRows = -1;
    // The group of a selection row's page that holds the strip's rows (their parent).
    GroupBox* stripGroup = nullptr;
};

// The controls of the pages; children of the window, which destroys them.
struct TimeFunctionsWindow::PanelControls {
    PushButton* newSelection = nullptr;  // 3127
    PushButton* newFormula = nullptr;    // 3130
    TextField* name = nullptr;           // -11
    CheckBox* shown = nullptr;           // -10
    TextField* label = nullptr;          // -9
    TimeFunctionEditField* formula = nullptr;  // 66
    CheckBox* emphasis = nullptr;        // 72
    CheckBox* total = nullptr;           // 73
    TextField* from = nullptr;           // date panel
    TextField* to = nullptr;
    TextField* maximum = nullptr;        // value panel
    TextField* minimum = nullptr;
    PopupButton* shift = nullptr;        // 65
    PopupButton* periods = nullptr;      // 88
    PopupButton* order = nullptr;        // 83
    CheckBox* openingRow = nullptr;      // 85
    CheckBox* cardText = nullptr;        // 86
    CheckBox* plainDates = nullptr;      // 87
    // The row options.
    ColumnPopup* valueField = nullptr;        // 62
    ValueModePopup* valueMode = nullptr;      // 63
    PopupButton* accumulation = nullptr;      // 64
    DecimalsPopup* decimals = nullptr;        // 70
    TripleChoicePopup* colourMode = nullptr;  // 71
    ColorPopup* chartColour = nullptr;        // 74
    PopupButton* chartStyle = nullptr;        // 75
    PopupButton* lineWidth = nullptr;         // 76
    PopupButton* combination = nullptr;       // 67
};

// The chart as last laid out: the period ends, the functions as series (value index order) with their
// values, and the layout the drawing and the hit tests use.
struct TimeFunctionsWindow::ChartData {
    std::vector<PackedDate> ends;
    std::vector<double> fractions;
    std::vector<std::vector<double>> values;
    std::vector<PeriodSeries> series;
    PeriodChartInput input;
    PeriodChartLayout layout;
    // Per series, whether the last layout showed it too small to be seen (the legend notes it).
    std::vector<bool> tooSmall;
};

// Opens the window of a time-functions template, hidden with Hidden, and activates it with the flags;
// the time-functions kind's window opener.
TimeFunctionsWindow* OpenTimeFunctionsWindow(TimeFunctionsTemplate& shown, WindowOpen flags);

}  // namespace vek
