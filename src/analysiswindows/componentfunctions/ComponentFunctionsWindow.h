// ComponentFunctionsWindow: the window (kind 5) of a component-functions template: its level tree with
// one grid column per shown defined column, its pages, sorting, drill-down, definition tables and its
// "<VEK-ComponentFunctions" result.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/componentfunctions/ComponentFunctionsAnalysis.h"
#include "analysiswindows/leveltree/LevelTreeWindow.h"

namespace vek {

class CheckBox;
class ComponentFunctionColumnDefinition;
class ComponentFunctionsChart;
class ComponentFunctionsHeaderStrip;
class ComponentFunctionsTemplate;
class IconButtonStrip;
class PopupButton;
enum class ComponentFunctionColumnKind : int32_t;
enum class TemplateKind : int32_t;

// The view modes of the window: the table of the level tree and its columns, and the chart view,
// which shows the same rows as bars (ComponentFunctionsChart) under a legend of the columns
// (ComponentFunctionsHeaderStrip).
enum class ComponentFunctionsView : int32_t { Table = 0, Chart = 4 };

// The window's nine display words, kept by the template as a whole. Where each word lives in the
// template:
//   | word          | range | template field                              |
//   |---------------|-------|---------------------------------------------|
//   | tableTool     |       | the window's only (the table's click tool)   |
//   | chartTool     |       | the window's only (the chart's click tool)   |
//   | orderMode     | 0-4   | sortItemDisplay ("NRCTH")                    |
//   | sortMode      | 0-5   | sortValueOrder ("DEFCBA")                    |
//   | scaleStep     | 0-8   | nOption ("1A2345BCD")                        |
//   | indentStyle   | 0-2   | rOption ("FSD")                              |
//   | barStyle      | 0-4   | wOption ("NLBPR")                            |
//   | chartGrid     | 0-1   | ziFlag                                       |
//   | reversedScale | 0-1   | zvFlag off                                   |
struct ComponentFunctionsDisplay {
    int32_t tableTool = 0;
    int32_t chartTool = 0;
    int32_t orderMode = 0;
    int32_t sortMode = 0;
    int32_t scaleStep = 0;
    int32_t indentStyle = 0;
    int32_t barStyle = 0;
    int32_t chartGrid = 0;
    int32_t reversedScale = 0;

    static ComponentFunctionsDisplay FromTemplate(const ComponentFunctionsTemplate& shown);
    void StoreIn(ComponentFunctionsTemplate& shown) const;
};

// The line heights of the column definitions (12 for a line some column needs, else 0) and the
// heights of their two parts: the selection columns' (names, labels, their selections' lines and the
// heading, which always counts) and the formula columns' (names, labels, formulas, and the heading
// when any of them has a height).
struct FunctionsDefinitionHeights {
    static constexpr int32_t kHeading = 12;
    int32_t selectionName = 0;
    int32_t selectionLabel = 0;
    int32_t selectionItems = 0;
    int32_t formulaName = 0;
    int32_t formulaLabel = 0;
    int32_t formula = 0;

    int32_t SelectionPart() const { return selectionName + selectionLabel + selectionItems + kHeading; }
    int32_t FormulaPart() const
    {
        const int32_t lines = formulaName + formulaLabel + formula;
        return lines != 0 ? lines + kHeading : 0;
    }
    int32_t Total() const { return SelectionPart() + FormulaPart(); }
};

// The kind of analysis a drill into a cell opens: by the column's kind, the window's drill setting (0
// and 1 no breakdown, 2 + d a breakdown by dimension d) and the column's first value mode. A selection
// column without breakdown opens the lines behind it for the modes that count or add lines (0, 1, 3,
// 4, 6, 8-12), else their time development; with a breakdown the components for 0, 1, 3, 4, else a
// finer component-functions analysis. A formula column opens the time functions or the component
// functions of the columns it uses.
TemplateKind ComponentFunctionsDrillKind(ComponentFunctionColumnKind column, int32_t drillSetting, int32_t valueMode);

// The window of a component-functions template over its engine (ComponentFunctionsAnalysis). The
// template's columns are the window's: it edits them in place (the base is marked changed), and every
// edit that changes what is computed makes the result out of date. A window always has a selection
// column: opening a template without one adds one.
//
// Grid columns: the title column (kind kTitleColumn), then one per shown defined column, whose kind is
// 1 + the column's place among the template's columns (display order).
class ComponentFunctionsWindow final : public LevelTreeWindow {
public:
    static constexpr int32_t kTitleColumn = 0;
    // The pages of the panel (outline node ids): the result, the levels, display and sort; then the
    // table window's export pages.
    static constexpr int32_t kResultPage = kSelectionPage;
    static constexpr int32_t kLevelsPage = 3;
    static constexpr int32_t kDisplayPage = 4;

    ComponentFunctionsWindow(ComponentFunctionsTemplate& shown, WindowOpen flags);
    ~ComponentFunctionsWindow() override;

    const LevelTree& Tree() const override { return analysis.Engine().Tree(); }
    LevelTree& Tree() override { return analysis.Engine().Tree(); }
    const ComponentFunctionsComputation& Engine() const { return analysis.Engine(); }
    ComponentFunctionsTemplate& ShownTemplate() const { return *shownTemplate; }

    // --- What the window shows ------------------------------------------------------------------------
    // The first selection column's selection.
    const SelectionTexts& ShownSelection() const override;
    AnalysisTemplate* ShowTemplate(Template& saved) override;
    // The table window's part, the levels and expansion, the title column's and the columns' widths, the
    // display words and the sort column.
    void StoreInTemplate(Template& target) override;
    void ColumnsChanged(const ChangeRecord& record) override;
    const ComponentFunctionsDisplay& Display() const { return display; }

    // --- Columns ---------------------------------------------------------------------------------------
    // The defined column of a grid column kind (null for the title column and outside).
    ComponentFunctionColumnDefinition* ColumnOfGridKind(int32_t kind) const;
    // New columns at the end, named "A" and "F1" stepped until no column has the name; they are shown
    // and the result is out of date.
    ComponentFunctionColumnDefinition& NewSelectionColumn();
    ComponentFunctionColumnDefinition& NewFormulaColumn();
    // The column's shown switch; a hidden sort column sorts no more. The result is out of date.
    void SetColumnShown(ComponentFunctionColumnDefinition& column, bool shown);
    // The columns' "## Selection" and "## Formula" blocks (only the one column's when given), as the
    // clipboard holds them.
    std::string ColumnBlocks(const ComponentFunctionColumnDefinition* only) const;
    // Reads such blocks as columns, each named as it says (stepped until no other column has the name):
    // new ones, but with Replace the column shown in the pane (pages below 3) takes the first block of
    // its kind. The count of columns read; the result is out of date when any was.
    enum class ColumnBlockRead : int32_t { Add, Replace };
    int32_t ReadColumnBlocks(std::string_view text, ColumnBlockRead mode = ColumnBlockRead::Add);
    // The colour of a new column: among the colours of the first ten series (DefaultSeriesColor) the
    // one the columns use least, a shown column counting 3 and a hidden one 1; the earlier on a tie.
    int32_t LeastUsedColour() const;

    // --- Values and the grid -----------------------------------------------------------------------------
    // The value a node shows in a grid column kind: its own lines' while it is expanded and the column
    // does not ask for totals (its "c" switch), else its own and its descendants'. 0 outside.
    double NodeValue(int32_t node, int32_t kind) const;
    void FormatRow(int32_t row, RowRecord& record) override;
    void ComputeResult() override;
    // The columns nobody sized widen to their titles and figures ("Service income" was cut to
    // "Service incom", a figure lost its left digits); they never narrow below their default widths.
    void FitUnsizedColumns() override;
    int32_t GetRowHeight(int32_t) override;
    // True when every node's own value of every shown column is negligible (a value that is not a
    // number counts as not empty).
    bool IsEmptyResult() const;
    void ViewModeChanged(int32_t oldMode) override;
    CommandTarget* ControlAction(Control& control) override;

    // --- Sorting -----------------------------------------------------------------------------------------
    // The sort column (null: by the row titles), looked up by the name the template keeps.
    ComponentFunctionColumnDefinition* SortColumn() const;
    // Sorts by the column (null: by the row titles) in the mode; the rows are computed again.
    void SortBy(ComponentFunctionColumnDefinition* column, int32_t mode);
    // The "sort" value of a column title's web link: "-:" and the letter of the order mode ("NRCTH",
    // modes 0 and 1 exchanged while the rows are sorted by their titles) for the title column; the link
    // code of a defined column's name, ":" and the letter of the sort mode ("DEFCBA", turned over when
    // that column sorts) for a defined column.
    std::string HtmlColumnSortLink(int32_t column) const override;
    // A click on a column's sort area sorts by it (turned over when it sorts already).
    int32_t ClickColumnSortArea(InputEvent& event, ColumnHeader& column) override;
    // The column titles' menu: 3619 hides a defined column, 3620 sorts by the column.
    void CollectColumnCommands(MenuRequest& record, int32_t kind) const override;
    bool PerformColumnCommand(int32_t command, int32_t kind) override;

    // --- Drill-down --------------------------------------------------------------------------------------
    // 0 and 1 no breakdown, 2 + d a breakdown by dimension d; a dimension without components counts as 0.
    int32_t GetDrillSetting() const;
    void SetDrillSetting(int32_t setting) { drillSetting = setting; }
    // The template a drill into a cell opens (ComponentFunctionsDrillKind), its selections narrowed to
    // the row's component (none for a row below 0); null for the title column. Not stored in the base.
    [[nodiscard]] std::unique_ptr<Template> MakeDrillTemplate(int32_t row, int32_t column, int32_t setting) const;
    // Opens the analysis behind the cell in a new window; false when there is none.
    bool DrillDown(int32_t row, int32_t column, int32_t setting);
    void DoubleClickCell(int32_t row, int32_t column) override;
    // The drill tool asks the breakdown (ChooseDrill) for the cell it clicks.
    void ClickCell(InputEvent& event, int32_t row, int32_t column, int32_t tool) override;
    // The breakdown list at the event's point, once the click is over (of the body view; of the
    // column titles for row -1): no breakdown, a divider, and the dimensions up to the last in use,
    // those without components disabled; the drill setting's item is marked. A choice becomes the
    // drill setting and drills into the cell with it (DrillWithBreakdown); no choice (Escape, a click
    // outside) changes nothing. Runs on an action thread, as a click does.
    void ChooseDrill(InputEvent& event, int32_t row, int32_t column);
    // The list's item is the drill setting (0 none, 2 + d dimension d); the drill runs with it.
    bool DrillWithBreakdown(int32_t row, int32_t column, int32_t item);
    // The breakdown list's items (message kind kBreakdownMenu); other menus go to the level tree window.
    void HandleMessage(MenuRequest& record) override;
    static constexpr int32_t kBreakdownMenu = 24;

    // --- Writers (ComponentFunctionsWriters.cpp) --------------------------------------------------------
    // The definition tables: the selection columns' and, when there are formula columns, theirs.
    void WriteTextDefinition(TextWriter& writer) override;
    void WriteHtmlDefinition(TextWriter& writer) override;
    void WriteXmlDefinition(TextWriter&) override {}
    std::vector<std::string> DefinitionQuery() override { return TableWindow::DefinitionQuery(); }
    // The "<VEK-ComponentFunctions" result under the window's export options.
    void WriteXml(TextWriter& writer) override;

    // --- Column editing (ComponentFunctionsColumnMove.cpp, ComponentFunctionsColumnCommands.cpp,
    //     ComponentFunctionsColumnPanes.cpp) --------------------------------------------------------------
    // The pages of the column shown in the pane; every column has an outline node of its own
    // (kColumnNodeBase + its place in window order) that shows its page.
    static constexpr int32_t kSelectionColumnPage = 1;
    static constexpr int32_t kFormulaColumnPage = 2;
    static constexpr int32_t kColumnNodeBase = 1000;
    // Puts the column before `before` (null: after every column) in window order; the values computed
    // stay the column's, so nothing is computed again. False when it would stay where it is. The title
    // drag and the chart legend's drag both call it.
    bool MoveColumn(ComponentFunctionColumnDefinition& column, const ComponentFunctionColumnDefinition* before);
    // A title let go at grid x: the column goes before the shown column whose middle is right of x (after
    // every column right of the last middle); the gaps beside it keep it where it is.
    bool MoveColumnToX(ComponentFunctionColumnDefinition& column, int32_t x);
    // The shown column right of the gap at grid x (null: the gap after the last); `atGap` false when
    // the grid shows no defined column.
    const ComponentFunctionColumnDefinition* ColumnAfterGap(int32_t x, bool& atGap) const;
    // While a title is dragged to grid x, the mark of the gap it would be let go in (unscrolled header
    // coordinates): a bar 3 pixels wide, 2 pixels inside the header's top and bottom, halfway between
    // the titles beside the gap (10 pixels right of the last title for the end). Empty for the gaps
    // beside the dragged column, which keep it where it is, and where the grid offers no gap.
    Rect ColumnGapMark(const ComponentFunctionColumnDefinition& dragged, int32_t x) const;
    void DrawHeaderOverlay(const Rect& area) override;
    // A defined column's title reveals the column; dragged sideways it moves the column (a click stays
    // a click, the drill tool drills).
    int32_t ClickColumnTitle(InputEvent& event, ColumnHeader& header) override;
    // The column shown in the pane of pages 1 and 2 (null: none).
    ComponentFunctionColumnDefinition* PaneColumn() const { return paneColumn; }
    // The column becomes the pane's: its outline node is selected and its kind's page shown.
    void RevealColumn(ComponentFunctionColumnDefinition* column);
    // The formula column whose formula names the column (its name, or "!" or "#" and its name); null
    // when none does.
    const ComponentFunctionFormulaDefinition* FormulaUsing(const ComponentFunctionColumnDefinition& column) const;
    // A new analysis of the column (3141-3145) in a window of its own: of a selection column's
    // selection any kind; of a formula column the time functions or the component functions of every
    // column its formula uses. False when nothing opened.
    bool OpenAnalysisOfColumn(const ComponentFunctionColumnDefinition& column, TemplateKind kind);
    // Deletes the column: one a formula names stays (message 5303 with its name, nothing deleted); the
    // only selection column is cleared and named "A" instead. False when nothing was removed.
    bool DeleteColumn(ComponentFunctionColumnDefinition& column);
    // A copy of the column after the last one, under a stepped name; null when it could not be read.
    ComponentFunctionColumnDefinition* DuplicateColumn(const ComponentFunctionColumnDefinition& column);
    // The column's block, or every column's, onto the clipboard; cut copies and deletes.
    void CopyColumn(const ComponentFunctionColumnDefinition& column) const;
    void CopyAllColumns() const;
    bool CutColumn(ComponentFunctionColumnDefinition& column);
    // Every formula column and every selection column but the last goes; that one is cleared, named
    // "A" and shown in the pane.
    void ResetColumns();
    // Column blocks pasted: on page 0 the columns are reset first; the pane's column takes the first
    // block of its kind. The count of columns read.
    int32_t PasteColumns(std::string_view text);
    // The user's rename: false for an empty name or one another column has (without regard to case).
    // The formulas and the sort column follow the new name.
    bool RenameColumn(ComponentFunctionColumnDefinition& column, std::string_view name);
    void SetColumnLabel(ComponentFunctionColumnDefinition& column, std::string_view label);
    void SetFormula(ComponentFunctionFormulaDefinition& column, std::string_view formula);
    // What the pane's popups and boxes set: the value field (62), first mode (63) and accumulation (64)
    // of a selection column, the tree function (66) of a formula column, and of any column the totals
    // switch (69), decimals (70), colour mode (71), bold title (72) and chart colour (73). False
    // (nothing changed) for a column without the option or a value outside its range.
    enum class ColumnOption : int32_t {
        ValueField, ValueMode, Accumulation, TreeFunction, Totals, Decimals, ColourMode, Bold, Colour
    };
    bool SetColumnOption(ComponentFunctionColumnDefinition& column, ColumnOption option, int32_t value);
    int32_t ColumnOptionValue(const ComponentFunctionColumnDefinition& column, ColumnOption option) const;
    // The Edit menu acts on the columns while the outline is the target: cut, copy, delete, duplicate
    // and new on the pane's column (pages 1 and 2), copy of all columns on page 0, paste on those pages.
    void UpdateMenus() override;
    int32_t DoCommand(MenuItem& item) override;
    // Delete with a modifier, and forward delete, remove the pane's column while the outline is the target.
    int32_t KeyDown(InputEvent& event, Pane* pane) override;
    CommandTarget* OutlineNotify(OutlineRequest& record) override;
    CommandTarget* FormatControlText(String& text, Control& control) override;
    // Typing in a row of a column's page enables the calculate button; a strip row's committed text
    // goes into the column.
    CommandTarget* TargetChanged(CommandTarget* target, int32_t code) override;
    struct ColumnPanes;
    const ColumnPanes& Panes() const { return *panes; }

    // --- The panel ---------------------------------------------------------------------------------------
    void LoadPanel() override;

    // --- The chart view (ComponentFunctionsChartView.cpp) -----------------------------------------------
    ComponentFunctionsChart& Chart() const { return *chart; }
    // The legend over the chart view; null in the table view.
    ComponentFunctionsHeaderStrip* HeaderStrip() const { return headerStrip; }
    // The display words changed (the bar style, the scale step, the reversed scale, the tick lines):
    // the rows take the scale step's height, a bar style that enters or leaves the stacked bars takes
    // its range again, and the chart is drawn again.
    void SetChartDisplay(const ComponentFunctionsDisplay& changed);
    // Moves the defined column to just after another (null: to the front); the columns are built again
    // and the template keeps the order.
    void MoveColumnAfter(ComponentFunctionColumnDefinition& column, const ComponentFunctionColumnDefinition* after);
    void DrawGrid(const Rect& area) override;
    int32_t GridClick(InputEvent& event) override;
    int32_t GridWheel(InputEvent& event, int32_t lines) override;
    int32_t GridAdjustCursor(InputEvent& event) override;
    // In the chart view the chart's tools (zoom in, zoom out, drill; the option key swaps the zooms).
    int32_t GetClickTool(const InputEvent& event) override;
    void SetTool(int32_t tool) override;
    // The chart view prints as it shows, its legend above its rows, and its web pages show its picture.
    bool PrintsOwnView() override;
    // Printed, the column definitions stand in their bands (DrawDefinitionLines) in both views.
    bool PrintsOwnDefinition() override;
    bool DrawPrintedView(const Rect& area, int32_t page) override;
    void MeasureColumn(ColumnMeasureRequest& request) override;
    void WriteWebPage(TextWriter& writer, int32_t page, std::string_view pageAddress) override;
    // The column definitions above the titles of the table view's header (the header's part above its
    // lowest 21 pixels) and on the first printed page, and the heights they need
    // (ComponentFunctionsWriters.cpp). Across a frame of a width the columns fall into bands
    // (LayOutDefinitionBands); the header shows the first, a printed page one band a column page.
    FunctionsDefinitionHeights CollectDefinitionRowHeights() const;
    int32_t DefinitionBandCount(int32_t width) const;
    void DrawDefinitionLines(const Rect& frame, int32_t band = 0) const;
    // The chart as a PNG image of the size, its rows from the first one (empty when it could not be made).
    std::string ChartPicture(bool pdf, int32_t width, int32_t height) override;
    // Every row's bar and the value axis under them, and a margin.
    int32_t ChartPictureHeight() override;

protected:
    // Value cells of a web page with something behind them lead to the drill of the column.
    void WriteHtmlValueCell(HtmlTableWriter& html, TextWriter& writer, int32_t row, int32_t column, const HtmlCell& cell,
                            std::string_view pageAddress) override;

private:
    void BuildColumns();
    void BuildPanel();
    // The display page's popups of the grid lines, the indent and the bar style and the reversed-scale
    // box (ComponentFunctionsDisplayPage.cpp): each stores its word in the display block and the
    // template; the bar style and the reversed scale show in the chart view only.
    void BuildDisplayPopups(int32_t left);
    void LoadDisplayPopups();
    // The chart view entered or left: its tools, its legend and its range.
    void ChartViewChanged(int32_t oldMode);
    // The template changed: the base keeps it, the columns follow, and the result is computed again.
    void Commit();
    int32_t ColumnPosition(const ComponentFunctionColumnDefinition& column) const;
    // The engine's shown column of a grid column kind, as the last computation had them (-1: none).
    int32_t ShownIndexOfKind(int32_t kind) const;

    ComponentFunctionsTemplate* shownTemplate;
    ComponentFunctionsAnalysis analysis;
    ComponentFunctionsDisplay display;
    // What the window shows as its selection while the template has no selection column.
    std::unique_ptr<SelectionTexts> noSelection;
    int32_t drillSetting = 0;
    // Per template column, its place among the engine's shown columns at the last computation (-1).
    std::vector<int32_t> computedShownIndex;
    IconButtonStrip* viewSwitch = nullptr;
    std::unique_ptr<ComponentFunctionsChart> chart;
    ComponentFunctionsHeaderStrip* headerStrip = nullptr;
    PopupButton* sortPopup = nullptr;   // 75
    PopupButton* orderPopup = nullptr;  // 76
    PopupButton* scalePopup = nullptr;  // 82
    PopupButton* rowLinesPopup = nullptr;     // 78
    PopupButton* columnLinesPopup = nullptr;  // 79
    PopupButton* indentPopup = nullptr;       // 80
    PopupButton* barStylePopup = nullptr;     // 81
    CheckBox* reversedScaleBox = nullptr;     // 83
    // The texts the popups describe their items with, kept while the popup shows them.
    std::string sortTitleText;
    std::string orderText;
    std::string scaleText;
    // Column editing: the column of the pane, the outline nodes of the columns, the panes' controls.
    void ColumnListChanged();
    void BuildColumnPanes();
    void BuildSelectionStrip();
    void LoadColumnPanes();
    void CaptureStripSelection();
    ComponentFunctionColumnDefinition* paneColumn = nullptr;
    int32_t columnNodeCount = 0;
    // The gap mark shown while a title is dragged (ColumnGapMark; empty: none).
    void ShowColumnGapMark(const Rect& mark);
    Rect columnGapMark{};
    std::unique_ptr<ColumnPanes> panes;
};

// Opens the window of a component-functions template, hidden with Hidden, and activates it with the
// flags; the component-functions kind's window opener.
ComponentFunctionsWindow* OpenComponentFunctionsWindow(ComponentFunctionsTemplate& shown, WindowOpen flags);

}  // namespace vek
