// ComponentsAnalysisWindow: the window (kind 3) of a components template: its level tree with the ten
// value columns, its drill links and new analyses from its cells, and its "<VEK-Components" result.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/LevelValueKinds.h"
#include "analysis/components/ComponentsAnalysis.h"
#include "analysiswindows/leveltree/LevelTreeWindow.h"

namespace vek {

class ComponentsTemplate;
class IconButtonStrip;
class PopupButton;
struct ComponentValues;
struct ComponentsChartSettings;
class ComponentsAnalysisWindow;

// The view modes of the window: the tree of rows, or the chart of a node's children (drawn by the
// window's ComponentsChartView, MakeComponentsChartView; without one the chart view shows nothing).
enum class ComponentsView : int32_t { Table = 0, Chart = 3 };

// What draws the chart view of a components window. The window keeps its rows and values; the chart
// reads them through the window and draws into the body view's area.
class ComponentsChartView {
public:
    virtual ~ComponentsChartView();
    // Draws the chart of the window's focus node into the area (body-view coordinates).
    virtual void Draw(ComponentsAnalysisWindow& window, const Rect& area) = 0;
    // A click in the chart view; 1 when taken.
    virtual int32_t Click(ComponentsAnalysisWindow& window, InputEvent& event) = 0;
    // After each computation: the chart's settings and colours from the template and the result; the
    // colours the user chose for nodes the result still has stay theirs.
    virtual void ResultChanged(ComponentsAnalysisWindow& window) = 0;
    // After a chart setting of the template changed: the chart takes the settings, its colours stay.
    virtual void SettingsChanged(ComponentsAnalysisWindow& window) = 0;
    // A node's colour in both discs and its swatches, and the colour a user chose for it (a swatch's
    // colour list), kept for the node across computations.
    virtual int32_t NodeColour(int32_t node) const = 0;
    virtual void SetNodeColour(ComponentsAnalysisWindow& window, int32_t node, int32_t colour) = 0;
    // The chart laid out over a printed page's area and drawn there, its list the page's rows
    // [firstRow, endRow).
    virtual void DrawPrinted(ComponentsAnalysisWindow& window, const Rect& area, int32_t firstRow, int32_t endRow) = 0;
    // The chart as the window lays it out, its list from the first row, on a PNG image (or a PDF
    // page) of the size (empty when it could not be made).
    virtual std::string RenderPicture(ComponentsAnalysisWindow& window, int32_t width, int32_t height, bool pdf) = 0;
};

// The window of a components template over its engine (ComponentsAnalysis), which builds the tree and
// its values; the grid, the exports and the web pages read them here. What every level tree does is
// LevelTreeWindow's, what every analysis window does AnalysisWindow's.
//
// Columns: the title column (kind kTitleColumn), then the shown value kinds in the order of
// "BNPR%KCEAT". A row shows its own lines' values while it is expanded and its column does not ask
// for totals (the template's sublevels flag); otherwise its own and its descendants'. The chart view
// has the title column and the chart column (kChartColumn), the charted kind as the chart's settings
// show it. The title column's title chooses the dimension of a one-level tree; the chart column's
// chooses the charted kind.
class ComponentsAnalysisWindow final : public LevelTreeWindow {
public:
    static constexpr int32_t kTitleColumn = kLevelValueKindCount;
    static constexpr int32_t kChartColumn = kLevelValueKindCount + 1;
    // The popups in the column titles: the title column's (the dimension of a one-level tree) and the
    // chart column's (the charted kind).
    static constexpr int32_t kViewPopupId = 76;
    static constexpr int32_t kChartKindPopupId = 77;
    // The panel's own pages (outline node ids). In the chart view the columns page sets the chart's
    // value cells (totals, decimals, colours) instead of a column's, and the options page adds the
    // sector labels and the totals bars.
    static constexpr int32_t kLevelsPage = 1;
    static constexpr int32_t kColumnsPage = 2;
    static constexpr int32_t kOptionsPage = 4;

    ComponentsAnalysisWindow(ComponentsTemplate& shown, WindowOpen flags);
    ~ComponentsAnalysisWindow() override;

    const LevelTree& Tree() const override { return analysis.Engine().Tree(); }
    LevelTree& Tree() override { return analysis.Engine().Tree(); }
    const ComponentsComputation& Engine() const { return analysis.Engine(); }
    ComponentsTemplate& ShownTemplate() const { return *shownTemplate; }

    // --- What the window shows ------------------------------------------------------------------------
    const SelectionTexts& ShownSelection() const override;
    AnalysisTemplate* ShowTemplate(Template& saved) override;
    // The table window's part, the levels and expansion (LevelTreeWindow), the column widths, the
    // selection and the settings.
    void StoreInTemplate(Template& target) override;
    void FitUnsizedColumns() override;
    // Dimension and component changes lay out the title column; a value count that changed, and
    // changed components, compute again.
    void ColumnsChanged(const ChangeRecord& record) override;

    // --- Values ------------------------------------------------------------------------------------------
    // The value a node shows in a column of the kind (ComponentsShownValue; for the chart column
    // ComponentsChartRowValue).
    double NodeValue(int32_t node, int32_t kind) const;
    // The value kind a column kind shows: the chart kind for the chart column, -1 for the title column.
    int32_t ValueKindOfColumnKind(int32_t kind) const;

    // --- The chart view's settings (the template keeps each at once) ------------------------------------
    // The value kind charted. One whose data the last computation did not produce makes the result out
    // of date; otherwise the chart is laid out and drawn again.
    void SetChartKind(int32_t kind);
    // The chart view's value cells: always their total set (else an expanded row's own set), their
    // decimals (a code of "0123456FTM") and their sign colours (0 none, 1 red negatives, 2 and green
    // positives).
    void SetChartTotalsOnly(bool totalsOnly);
    void SetChartDecimals(int32_t decimals);
    void SetChartColourMode(int32_t mode);
    // The sector labels (0 none, 1 whole percentages, 2 one decimal) and the totals bars.
    void SetChartStyle(int32_t style);
    void SetChartOption(bool shown);
    // The title column's indent style (0 none, 1 six pixels a depth, 2 twelve), the template's R option.
    void ChooseIndentStyle(int32_t style);
    // The title column's popup: the dimension of a one-level tree (with several levels item 0 names
    // them all). The choice makes the tree one level of that dimension, out of date.
    void ChooseViewDimension(int32_t dimension);

    // --- The grid ------------------------------------------------------------------------------------------
    void FormatRow(int32_t row, RowRecord& record) override;
    void ComputeResult() override;
    int32_t GetRowHeight(int32_t) override { return 12; }
    // A double click on a value cell opens the lines behind it.
    void DoubleClickCell(int32_t row, int32_t column) override;
    // With the drill tool, a click on a value cell does the same.
    void ClickCell(InputEvent& event, int32_t row, int32_t column, int32_t tool) override;
    void ViewModeChanged(int32_t oldMode) override;
    void DrawGrid(const Rect& area) override;
    // The chart view prints as it shows: each page its rows beside the discs, under the chart's titles.
    bool DrawPrintedView(const Rect& area, int32_t page) override;
    bool PrintsOwnView() override;
    // The chart view's printed titles: the title column's and the charted value kind's.
    void MeasureColumn(ColumnMeasureRequest& request) override;
    int32_t GridClick(InputEvent& event) override;
    // The chart view's drawer (null: none).
    ComponentsChartView* ChartView() const { return chartView.get(); }
    // The view switch in the header (table or chart) and a template that asks for the chart view.
    CommandTarget* ControlAction(Control& control) override;
    // The node whose children the chart shows (0: the top node); it follows collapses.
    int32_t ChartFocus() const { return chartFocus; }
    void SetChartFocus(int32_t node) { chartFocus = node; }

    // --- Sorting -------------------------------------------------------------------------------------------
    // The "sort" value of a column title's web link: "-" and the item order for the title column, the
    // kind's letter and the value order (turned over when the column sorts already) for a value column.
    std::string HtmlColumnSortLink(int32_t column) const override;
    // A click on a value column's sort area sorts by it (turned over when it already sorts), on the
    // title column's by the components' order; the rows are computed again in the new order.
    int32_t ClickColumnSortArea(InputEvent& event, ColumnHeader& column) override;
    void SortByKind(int32_t kind);
    // The column titles' menu: 3619 hides a value column, 3620 sorts by the column, 3621 shows the
    // column's settings; on the title column 5204 and 5205 make every level nested or flat, and 5213
    // reverses the levels when there are several.
    void CollectColumnCommands(MenuRequest& record, int32_t kind) const override;
    bool PerformColumnCommand(int32_t command, int32_t kind) override;
    // A value column shown or hidden; the template keeps it and the result is computed again.
    void SetColumnShown(int32_t kind, bool shown);

    // --- New analyses and drilling -----------------------------------------------------------------------
    // The lines template of the lines behind a value cell of a row (the template's drill, named as the
    // template); null outside the value cells.
    [[nodiscard]] std::unique_ptr<Template> MakeTemplateFromCell(int32_t row, int32_t kind) const;
    // The window's selection with a row's lines combined in (BuildDrillSelection: its own or its
    // subtree's), over the components the window's selection admits.
    void RowSelection(int32_t node, RowValues values, SelectionTexts& out) const;
    bool OpenTemplateFromCell(int32_t row, int32_t kind);
    // A new analysis of the kind over the window's selection, narrowed to the row of the grid's menu
    // when it was opened on one.
    bool OpenAnalysisOfKind(TemplateKind kind) override;
    bool ContextCommand(int32_t command, GridCell at) override;

    // --- The panel (ComponentsAnalysisPanel.cpp) ------------------------------------------------------------
    void LoadPanel() override;
    // The value field summed (the selection page's popup); one the base does not have is ignored.
    void ChooseSlotField(int32_t field) override;
    void SetValueField(int32_t field);
    // The selection as the clipboard holds it: "## Selection", the selection's "V" lines, "VF" with
    // the value field's letter and "VZ". Pasting reads each "## Selection" block of the text in turn
    // (the last one counts); a "VF" letter naming a field above 23 or one the base lacks is ignored.
    // False when the text holds no block.
    std::string SelectionBlock() const override;
    bool PasteSelectionBlock(std::string_view text) override;
    SelectionTexts* EditedSelection() override;

    // --- Writers -------------------------------------------------------------------------------------------
    // The "<VEK-Components" result under the window's export options.
    void WriteXml(TextWriter& writer) override;
    // In the chart view the page shows the chart's picture above its rows.
    void WriteWebPage(TextWriter& writer, int32_t page, std::string_view pageAddress) override;
    std::string ChartPicture(bool pdf, int32_t width, int32_t height) override;
    // Every row of the list beside the rings, and a margin below.
    int32_t ChartPictureHeight() override;

protected:
    // Non-zero value cells of a web page lead to the lines behind them.
    void WriteHtmlValueCell(HtmlTableWriter& html, TextWriter& writer, int32_t row, int32_t column, const HtmlCell& cell,
                            std::string_view pageAddress) override;
    void RowsChanged() override;
    // In the chart view a shift-click makes the node the chart's focus (the top node when it was).
    void NodeExpandedWithShift(int32_t node) override;

private:
    void WriteWebChart(TextWriter& writer);
    struct PanelControls;

    void BuildColumns();
    void AddTitlePopups();
    void CommitSettings();
    // A chart setting of the template changed: the chart takes it and is drawn again.
    void ChartSettingsChanged();
    // The chart view takes the last computation's result (when it has not yet).
    void RefreshChart();
    void BuildPanel();

    ComponentsTemplate* shownTemplate;
    ComponentsAnalysis analysis;
    std::unique_ptr<ComponentsChartView> chartView;
    std::unique_ptr<PanelControls> panel;
    IconButtonStrip* viewSwitch = nullptr;
    // The popups of the title column and the chart column: children of the header view, moved from
    // column to column as the columns are built again, hidden while their column is not there.
    PopupButton* viewPopup = nullptr;
    PopupButton* chartKindPopup = nullptr;
    int32_t chartFocus = 0;
    // The chart has not taken the last computation's result yet.
    bool chartOutOfDate = false;
    // The row of the grid's menu while its command runs (-1: none).
    int32_t contextRow = -1;
};

// The chart view of a new window (ComponentsChartHook.cpp); null while the window has no chart.
std::unique_ptr<ComponentsChartView> MakeComponentsChartView(ComponentsAnalysisWindow& window);
// Whether the template asks for the chart view (its W option), and the chart view's settings it keeps.
bool OpensInChartView(const ComponentsTemplate& shown);
ComponentsChartSettings ChartSettingsOf(const ComponentsTemplate& shown);

// Opens the window of a components template, hidden with Hidden, and activates it with the flags; the
// components kind's window opener.
ComponentsAnalysisWindow* OpenComponentsAnalysisWindow(ComponentsTemplate& shown, WindowOpen flags);

}  // namespace vek
