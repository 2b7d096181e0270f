// LinesAnalysisWindow: the window (kind 2) of a lines template: its statistic and line rows in the
// grid, its balance and value charts, its exports, its "<VEK-Lines" result and its drills.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/lines/LinesAnalysis.h"
#include "analysis/lines/LinesRowCells.h"
#include "analysiswindows/graph/GraphWindow.h"

namespace vek {

class CheckBox;
class CodedChoicePopup;
class DecimalsPopup;
class DisplayCodePopup;
class TripleChoicePopup;
class GridView;
class LinesTemplate;
class PopupButton;
class PushButton;
class TextField;
struct RowRequest;

// The view modes of the window.
constexpr int32_t kLinesTableView = 0;
constexpr int32_t kLinesBalanceChart = 1;
constexpr int32_t kLinesValueChart = 2;

// The window of a lines template over its lines engine (LinesAnalysis). The grid, the exports and the
// web pages read the engine's rows and format them through LinesRowCells, so a cell reads alike
// everywhere; the rows are shown in the order of the sort keys (statistic rows first), and the
// accumulated value follows that order.
class LinesAnalysisWindow final : public GraphWindow {
public:
    LinesAnalysisWindow(LinesTemplate& shown, WindowOpen flags);
    ~LinesAnalysisWindow() override;

    // --- What the window shows ------------------------------------------------------------------------
    const SelectionTexts& ShownSelection() const override;
    // The selection page and the "## Selection" block edit the template's selection.
    SelectionTexts* EditedSelection() override;
    AnalysisTemplate* ShowTemplate(Template& saved) override;
    bool RowsNameCards() const override { return true; }
    // The value count and the dimensions in use change which columns there are.
    void ColumnsChanged(const ChangeRecord& record) override;
    // The table window's part, the lines settings with the grid's widths, the view mode and the chart
    // options, and the selection.
    void StoreInTemplate(Template& target) override;
    bool OpenAnalysisOfKind(TemplateKind kind) override;

    // --- Card operations ----------------------------------------------------------------------------
    // Deletes the lines the result shows (after the question with text 3624 and their count when
    // `ask` is set).
    void DeleteCards(bool ask) override { DeleteShownLines(ask); }
    // The columns of a line need this much of the window.
    int32_t GetMinimumWidth() override { return 622; }

    // --- The grid -------------------------------------------------------------------------------------
    void FormatRow(int32_t row, RowRecord& record) override;
    void ComputeResult() override;
    // The first column, where the statistic rows' titles stand, as wide as its title and the first
    // rows' texts need while nobody sized it ("Standard deviation:" was cut to "Standard devia", the
    // Italian "Registrazione" to "Registrazio"); a figure column nobody sized grows to its widest
    // figure, on screen and so in print (a balance of 315 830 017.01 read "…830 017.01").
    void FitUnsizedColumns() override;
    int64_t GetMemoryUse() const override { return Engine().ResultBytes(); }
    // Statistic rows are header rows; a page may end before any line row.
    bool IsPageBreakRow(int32_t row) override;
    // A click in a statistic row selects that row (a chartable one only); one in a line row selects
    // every line row of its card. Dragging on takes value cells in statistic rows and every cell but
    // the accumulated one in line rows.
    void MakeSelectionRange(SelectionRange& range) override;
    void ExtendSelectionRange(SelectionRange& range, int32_t row, int32_t column) override;
    bool IsCellSelectable(int32_t row, int32_t column) override;
    // A double click on a value cell of a statistic row 5103-5113 opens the lines behind it as a new
    // lines analysis; on a line row the card.
    void DoubleClickCell(int32_t row, int32_t column) override;
    // The result row shown at a grid row, and the statistic id of a grid row (0: a line row).
    int32_t ResultRow(int32_t row) const;
    int32_t StatisticOfRow(int32_t row) const;

    // --- The writers ----------------------------------------------------------------------------------
    // The "<VEK-Lines" result under the window's export options (no XML declaration).
    void WriteXml(TextWriter& writer) override;

    // --- Sorting ----------------------------------------------------------------------------------------
    // Puts the line rows in the order of the settings' sort keys (no key, or the one key of a fresh
    // template on the card id ascending: the computed order), the balance accumulated in that order.
    void SortRows();
    // The "sort" value of a web page's column title: the column as the only sort key, its order
    // turned over when it is the first key already; none for the accumulated column.
    std::string HtmlColumnSortLink(int32_t column) const override;
    bool IsSorted() const { return !order.empty(); }
    // The keys in force (0-8; none: the computed order) and the key on a column kind (-1: none).
    int32_t SortKeyCount() const;
    int32_t SortKeyOfKind(int32_t kind) const;
    // "+" adds a key after the last one (at most eight) on the first column the key popup lists that
    // is no key yet, or on the card id; "-" removes the given key, down to none. False when nothing
    // changed. Each change re-sorts the rows.
    bool AddSortKey();
    bool RemoveSortKey(int32_t index);
    // Moves key `from` to the place `to` (the keys between close up); false when either is not a
    // key's place or they are the same.
    bool MoveSortKey(int32_t from, int32_t to);
    // The key's column (not the accumulated one); its mode words keep what they hold.
    bool SetSortKeyColumn(int32_t index, int32_t kind);
    // The key's mode for its column's type: the direction of the card id, date and text columns
    // (0-1), the component order of a dimension column (0-4, "NRCTH") or the value order of a value
    // column (0-5, "DEFCBA"); its item count, and the mode as it stands.
    bool SetSortKeyMode(int32_t index, int32_t mode);
    int32_t SortKeyMode(int32_t index) const;
    static int32_t SortModeCount(int32_t kind);
    // Makes the column the only sort key with its default modes and shows the sort page (3620).
    void SortByColumn(int32_t kind);
    // A click on the sort area of a column that is a key turns that key's order over.
    int32_t ClickColumnSortArea(InputEvent& event, ColumnHeader& column) override;
    // The column kinds the key popup lists, in order: card id, date, card text, the dimensions in use,
    // line text, the value fields, the origin; -1 a divider between the groups.
    std::vector<int32_t> SortColumnItems() const;
    // 3619 hides the column, 3620 (not the accumulated one) sorts by it, 3621 shows the columns page.
    void CollectColumnCommands(MenuRequest& record, int32_t kind) const override;
    bool PerformColumnCommand(int32_t command, int32_t kind) override;

    // --- Interest -----------------------------------------------------------------------------------------
    // The yearly rates in per cent on positive and on negative balances and the method; a rate that
    // is no finite number counts as 0. A change makes the result out of date (the interest rows are
    // shown while their rate is in force).
    void SetInterest(double positiveRate, double negativeRate, InterestMethod method);

    // --- The charts --------------------------------------------------------------------------------------
    bool IsChartableCell(int32_t row, int32_t column) override;
    void ComputeChartRange() override;
    void SetChartMargins() override;
    void SyncGridToChart() override;
    ChartHit HitTestChart(Point point) override;
    // A press left of the value axis or below the time axis shows the options page.
    bool ChartMouseDown(InputEvent& event) override;
    // A cards analysis of the clicked dates (MakeCardsTemplateOfDates).
    void ClickChartPlot(Point point) override;
    void LayOutChartData(const GraphFrameLayout& frame) override;
    // A chart view shows no column titles above the chart: they belong to the table.
    void MeasureColumn(ColumnMeasureRequest& request) override;
    void DrawChartData(const GraphFrameLayout& frame) const override;
    // The dates of a point of the plot as laid out (0, 0 outside it).
    std::pair<PackedDate, PackedDate> DatesAtPoint(Point point) const;
    // The histogram of the chosen value field over the line rows, in its dialog.
    void ShowHistogram();

    // --- The settings and the panel -----------------------------------------------------------------------
    static constexpr int32_t kColumnsPage = 1;
    static constexpr int32_t kOptionsPage = 2;
    static constexpr int32_t kStatisticsPage = 3;
    static constexpr int32_t kInterestPage = 4;
    static constexpr int32_t kSortPage = 5;
    void LoadPanel() override;
    void SetColumnShown(int32_t kind, bool shown);
    // The current column's display (dimensions), decimals and colours (value fields) and the dates'
    // format, and whether the card id, date and text show on every line of a card or on its first
    // only: each lays the rows out anew.
    void SetColumnSetting(int32_t TableColumn::*member, int32_t value);
    void SetDateStyle(int32_t style);
    void SetCardFieldsOnce(bool once);
    void SetStatisticShown(LinesStatistic statistic, bool shown);
    void SetMainValueField(int32_t field);

    LinesTemplate& ShownTemplate() const { return *shownTemplate; }
    const LinesComputation& Engine() const { return analysis.Engine(); }
    const LinesSettings& Settings() const { return analysis.Engine().Settings(); }
    ExportOptions& Options() { return GetExportOptions(); }
    const std::string& CellOfKind(int32_t kind) const { return rowCells.Text(kind); }

    // The steps of the balance chart and the bars of the value chart, as last laid out.
    struct ChartPoint {
        int32_t row = 0;  // result row
        int32_t x = 0;
        int32_t fromY = 0;
        int32_t toY = 0;
    };
    const std::vector<ChartPoint>& ChartPoints() const { return chartPoints; }

    struct PanelControls;

private:

    void BuildColumns();
    void BuildPanel();
    void BuildColumnsPage();
    void LoadColumnsPage();
    void BuildInterestPage();
    void BuildSortPage();
    void LoadSortPage();
    void DrawSortKeyRow(RowRequest& record);
    void CommitSettings(bool recompute);
    // The keys changed: written back into the template, the rows re-sorted, the titles' marks and
    // the sort page shown anew.
    void CommitSortKeys();
    void ShowSortMarks();
    // The first line row (result row index) on or after the date.
    int32_t FirstLineRowOnOrAfter(PackedDate date) const;
    // The balance of a grid row in the sorted order; not a number for the computed order and the
    // statistic rows.
    double SortedBalance(int32_t row) const;
    // The grid rows that hold the widest figures: the statistic rows and, per figure column, the rows
    // of its lowest and highest figure, found without formatting every row.
    std::vector<int32_t> WidestFigureRows() const;

    LinesTemplate* shownTemplate;
    LinesAnalysis analysis;
    LinesRowCells rowCells;
    // The result rows of the line rows in shown order and the balance in that order (empty: computed
    // order).
    std::vector<int32_t> order;
    std::vector<double> orderBalances;
    std::vector<int32_t> listedColumns;
    std::vector<ChartPoint> chartPoints;
    int32_t chartFrom = 0;
    std::unique_ptr<PanelControls> panel;
};

// The controls of the columns, options and statistics pages; children of the window, which destroys them.
struct LinesAnalysisWindow::PanelControls {
    GridView* columnList = nullptr;
    std::vector<int32_t> listed;
    CheckBox* shownBox = nullptr;               // 64
    CodedChoicePopup* dates = nullptr;          // 65
    DisplayCodePopup* display = nullptr;        // 66
    DecimalsPopup* decimals = nullptr;          // 67
    TripleChoicePopup* colours = nullptr;       // 68
    PopupButton* cardFields = nullptr;          // 89
    std::vector<std::string> fieldNames;
    PopupButton* valueField = nullptr;
    PushButton* histogram = nullptr;
    std::array<CheckBox*, kLinesStatisticCount> statistics{};
    TextField* positiveRate = nullptr;  // 85
    TextField* negativeRate = nullptr;  // 86
    PopupButton* interestMethod = nullptr;  // 87
    GridView* sortList = nullptr;
    std::vector<int32_t> sortColumns;  // the key popup's items (SortColumnItems)
    std::vector<std::string> sortColumnNames;  // and their captions
    PopupButton* sortColumn = nullptr;
    PopupButton* sortMode = nullptr;
    PushButton* addSortKey = nullptr;     // 10333
    PushButton* removeSortKey = nullptr;  // 10334
    int32_t currentKey = 0;
};

// The caption code of a column's title (Base::GetFieldCaption): by number, so that a renamed
// dimension or field shows its new name.
int32_t LinesColumnCaptionCode(int32_t kind);

// Opens the window of a lines template, hidden with Hidden, and activates it with the flags; the lines
// kind's window opener.
LinesAnalysisWindow* OpenLinesAnalysisWindow(LinesTemplate& shown, WindowOpen flags);

}  // namespace vek
