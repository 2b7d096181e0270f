// LinesAnalysisWindow: the columns of a lines template, the rows of its engine formatted for the grid,
// the selection of cells and the change notices that concern its columns.
#include "analysiswindows/lines/LinesAnalysisWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "analysis/lines/LinesTemplate.h"
#include "analysis/lines/LinesXmlResult.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/dialogs/ValueColour.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/base/ModelServices.h"
#include "model/cards/Card.h"
#include "model/links/BaseLinkRegistry.h"

namespace vek {

namespace {

constexpr int16_t kLinesWindowWidth = 628;
constexpr int16_t kLinesWindowHeight = 340;
constexpr int32_t kLinesHeaderHeight = 12;
// Stored widths at or below 31 count as unset: BuildColumns gives them a default, and
// FitUnsizedColumns fits them.
constexpr int32_t kUnsetColumnWidth = 31;
constexpr int32_t kLinesViewTexts[] = {text::kTableView, text::kBalanceChart, text::kValueChart};

int32_t DefaultLinesColumnWidth(int32_t kind)
{
    switch (kind) {
    case lines_column::kCardId: return 78;
    case lines_column::kDate: return 64;
    case lines_column::kTitle: return 200;
    case lines_column::kLineText: return 120;
    case lines_column::kOrigin: return 120;
    // Dimension columns default to 140, value and accumulated columns to 80.
    default: return LinesDimensionOfColumn(kind) >= 0 ? 140 : 80;
    }
}

}  // namespace

// Fixed columns have fixed title numbers; dimension d gets d + 1 and value field f gets 67 + f, so
// dimension 0 gives 1 and field 2 gives 69; unknown kinds give 0.
int32_t LinesColumnCaptionCode(int32_t kind)
{
    switch (kind) {
    case lines_column::kCardId: return 3101;
    case lines_column::kDate: return 3107;
    case lines_column::kTitle: return 65;
    case lines_column::kLineText: return 66;
    case lines_column::kAccumulated: return text::kAccumulatedColumn;
    case lines_column::kOrigin: return 3108;
    default: break;
    }
    if (const int32_t d = LinesDimensionOfColumn(kind); d >= 0)
        return d + 1;
    if (const int32_t field = LinesValueFieldOfColumn(kind); field >= 0)
        return 67 + field;
    return 0;
}

namespace {

bool IsNumericLinesColumn(int32_t kind)
{
    // Numeric columns are right-aligned, and FitUnsizedColumns widens them over their widest
    // figure.
    return LinesValueFieldOfColumn(kind) >= 0 || kind == lines_column::kAccumulated;
}

// The statistics a click selects and a chart can show.
bool IsChartableStatistic(int32_t id)
{
    LinesStatistic statistic;
    // A row id that maps to no statistic is not chartable.
    if (!LinesStatisticFromRowId(id, statistic))
        return false;
    switch (statistic) {
    case LinesStatistic::Before:
    case LinesStatistic::Positive:
    case LinesStatistic::Negative:
    case LinesStatistic::After:
    case LinesStatistic::Maximum:
    case LinesStatistic::Minimum: return true;
    default: return false;
    }
}

}  // namespace

LinesAnalysisWindow::LinesAnalysisWindow(LinesTemplate& shown, WindowOpen flags)
    : GraphWindow(DocumentKind::LinesAnalysis, OriginSize{0, 0, kLinesWindowHeight, kLinesWindowWidth}, shown, analysis,
                  flags),
      shownTemplate(&shown), analysis(shown), rowCells(shown.GetBase(), analysis.Engine())
{
    GetExportOptions() = shown.Export();
    SetWindowTitle(nullptr);
    BuildColumns();
    CreatePanel();
    // The panel is created before the grid views, which take its height.
    CreateGridViews(GetPanelHeight(), kLinesHeaderHeight, 0);
    SetKeyMode(GridKeyMode::Cells);
    BuildPanel();
    (void)CreateCalculateButton();
    CreateViewControls(kLinesViewTexts);
    SetChartOptions(GraphOptionsOfFlags(shown.ChartFlags()));
    LoadChartOptions();
    // Only a stored chart view is restored; any other view leaves the window's own default.
    if (const int32_t view = shown.Settings().view; view == kLinesBalanceChart || view == kLinesValueChart)
        SetViewMode(view);
    // Nothing is computed here: the window opens out of date.
    MarkOutOfDate();
    FinishConstruction();
}


const SelectionTexts& LinesAnalysisWindow::ShownSelection() const { return shownTemplate->Selection(); }

SelectionTexts* LinesAnalysisWindow::EditedSelection() { return &shownTemplate->Selection(); }

AnalysisTemplate* LinesAnalysisWindow::ShowTemplate(Template& saved)
{
    // A template that is not a lines template returns nullptr and leaves the window showing what
    // it showed.
    auto* lines = dynamic_cast<LinesTemplate*>(&saved);
    if (lines == nullptr)
        return nullptr;
    shownTemplate = lines;
    analysis.ShowTemplate(*lines);
    return lines;
}

void LinesAnalysisWindow::BuildColumns()
{
    listedColumns = LinesShownColumns(shownTemplate->GetBase(), Settings());
    ClearColumns(lines_column::kCount);
    for (int32_t kind : listedColumns) {
        int32_t width = Settings().columns[size_t(kind)].width;
        if (width <= kUnsetColumnWidth)
            width = DefaultLinesColumnWidth(kind);
        ColumnHeader& column = AddKindColumn(kind, width);
        column.SetTitleNumber(LinesColumnCaptionCode(kind));
        if (IsNumericLinesColumn(kind))
            column.SetAlignment(ColumnAlignment::Right);
    }
    // Marks are set again because every column header was just rebuilt.
    ShowSortMarks();
}

void LinesAnalysisWindow::ColumnsChanged(const ChangeRecord& record)
{
    switch (record.code) {
    case kChangeDateStyle:
        // The style changes only when FollowedDateStyle gives a value of 0 or more.
        if (const int32_t style = FollowedDateStyle(record, Settings().dateStyle); style >= 0) {
            analysis.Settings().dateStyle = style;
            Web().Forget();
            FitUnsizedColumns();
            InvalidateGrid();
            LoadPanel();
        }
        break;
    case kChangeDimensionHasComponents:
    case kChangeDimensionsInUse:
    case kChangeValueCount:
    case kChangeLineIndexMap:
        // These changes alter which columns exist, so the columns are rebuilt and the result
        // marked out of date.
        BuildColumns();
        LoadPanel();
        MarkOutOfDate();
        break;
    default:
        break;
    }
}

int32_t LinesAnalysisWindow::ResultRow(int32_t row) const
{
    const int32_t statistics = Engine().StatisticsRowCount();
    // Statistics rows, and every row when there is no sort order, map to themselves.
    if (row < statistics || order.empty())
        return row;
    const size_t index = size_t(row - statistics);
    // With 2 statistics rows and order {5, 2, ...}, shown row 2 maps to engine row 5; an index
    // past order maps to itself.
    return index < order.size() ? order[index] : row;
}

int32_t LinesAnalysisWindow::StatisticOfRow(int32_t row) const
{
    if (row < 0 || row >= Engine().StatisticsRowCount())
        return 0;
    // A statistics row keeps its statistic id in its line field; rows outside them give 0.
    return int32_t(Engine().RowAt(row).line);
}

void LinesAnalysisWindow::FormatRow(int32_t row, RowRecord&)
{
    LinesRowCells::Kinds kinds;
    for (int32_t kind : ColumnKinds())
        kinds.set(size_t(kind));
    const int32_t statistics = Engine().StatisticsRowCount();
    rowCells.Format(ResultRow(row), kinds, Web().WritingCells() && !Web().CardContentsHidden(), SortedBalance(row));
    // With the option of showing the card fields once, a further line of the card above shows none.
    if (Settings().zsFlag != 0 && row > statistics && rowCells.RowCard() != nullptr) {
        const LinesResultRow above = Engine().RowAt(ResultRow(row - 1));
        if (above.card == Engine().RowAt(ResultRow(row)).card)
            rowCells.ClearCardCells();
    }
    const Base& base = shownTemplate->GetBase();
    const bool statistic = rowCells.StatisticId() != 0;
    LinesStatistic which{};
    // Turnover and spread statistics are never coloured by sign.
    const bool unsignedStatistic = statistic && LinesStatisticFromRowId(rowCells.StatisticId(), which) &&
                                   (which == LinesStatistic::TurnoverTime || which == LinesStatistic::TurnoverRate ||
                                    which == LinesStatistic::Variance || which == LinesStatistic::StandardDeviation);
    for (int32_t kind : ColumnKinds()) {
        ColumnHeader* column = ColumnOfKind(kind);
        if (column == nullptr)
            continue;
        column->cell.text = rowCells.Text(kind);
        column->cell.colour = 10;
        // The accumulated column takes the sign colouring of the main value field.
        const int32_t field = kind == lines_column::kAccumulated ? Settings().mainValueField : LinesValueFieldOfColumn(kind);
        // Colour 10 stays for text cells, unsigned statistics and non-finite figures.
        if (field >= 0 && field < base.ValueCount() && !unsignedStatistic && std::isfinite(rowCells.Number(kind))) {
            const int32_t mode = Settings().columns[size_t(lines_column::kFirstValue + field)].signColouring;
            column->cell.colour = ValueColour(rowCells.Number(kind), SignColouring(mode));
        }
    }
    // The statistic rows' titles stand in the first column.
    if (statistic && FirstColumn() != nullptr) {
        if (LinesStatistic s; LinesStatisticFromRowId(rowCells.StatisticId(), s)) {
            std::string title = LoadText(LinesStatisticInfo(s).textNumber);
            title += ":";
            FirstColumn()->cell.text = title;
        }
    }
}

void LinesAnalysisWindow::ComputeResult()
{
    // An empty period is set before computing.
    analysis.SetPeriod(AnalysisPeriod{});
    AnalysisComputation& computation = analysis;
    computation.Compute(*this);
    BuildColumns();
    Web().Forget();
    // Sorting follows the column rebuild and precedes the fit, since FitUnsizedColumns reads the
    // sorted balances through WidestFigureRows.
    SortRows();
    SetFirstDataRow(Engine().StatisticsRowCount());
    SetRowCount(Engine().RowCount());
    FitUnsizedColumns();
    if (ViewMode() != kLinesTableView)
        ComputeChartRange();
    LogCalculated();
    PostChange(kChangeWindowCalculated);
}

double LinesAnalysisWindow::SortedBalance(int32_t row) const
{
    const int32_t statistics = Engine().StatisticsRowCount();
    // Gives the running balance of a line row in sorted order, and kNoNumber for statistics rows
    // or when there is no sort.
    if (row >= statistics && size_t(row - statistics) < orderBalances.size())
        return orderBalances[size_t(row - statistics)];
    return LinesRowCells::kNoNumber;
}

void LinesAnalysisWindow::FitUnsizedColumns()
{
    const auto unsized = [this](const ColumnHeader& column) {
        const int32_t kind = KindOfColumn(column.Index());
        return kind >= 0 && Settings().columns[size_t(kind)].width <= kUnsetColumnWidth;
    };
    // Of the unsized columns, only the first column is fitted to its content over the window.
    FitColumnsByWindow([this, &unsized](const ColumnHeader& column) { return &column == FirstColumn() && unsized(column); },
                       ColumnFit::Content);
    // Unsized numeric columns are widened over WidestFigureRows only, instead of over every row.
    WidenColumnsOverRows(
        [this, &unsized](const ColumnHeader& column) {
            return IsNumericLinesColumn(KindOfColumn(column.Index())) && unsized(column);
        },
        WidestFigureRows());
}

std::vector<int32_t> LinesAnalysisWindow::WidestFigureRows() const
{
    const LinesComputation& engine = Engine();
    const Base& base = shownTemplate->GetBase();
    const int32_t statistics = engine.StatisticsRowCount();
    // Every statistics row is measured, and then at most two rows per numeric column are added to
    // them.
    std::vector<int32_t> rows(size_t(std::max(statistics, 0)));
    std::iota(rows.begin(), rows.end(), 0);
    // Per figure column, the rows of its lowest and its highest figure: the one with the most digits
    // is among them, and a negative one also needs its sign.
    struct Extremes {
        int32_t kind;
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        int32_t lowRow = -1;
        int32_t highRow = -1;
    };
    std::vector<Extremes> columns;
    for (int32_t kind : ColumnKinds()) {
        if (IsNumericLinesColumn(kind))
            columns.push_back(Extremes{kind});
    }
    if (columns.empty())
        return rows;
    for (int32_t row = statistics; row < engine.RowCount(); ++row) {
        const LinesResultRow result = engine.RowAt(ResultRow(row));
        const CardLine* line = base.LineAt(result.line);
        if (line == nullptr)
            continue;
        for (Extremes& column : columns) {
            const int32_t field = LinesValueFieldOfColumn(column.kind);
            double value = field >= 0 ? base.GetLineValue(line, field) : SortedBalance(row);
            // Without a sort order the accumulated figure falls back to the engine's own row
            // balance.
            if (field < 0 && !std::isfinite(value))
                value = result.balance;
            if (!std::isfinite(value))
                continue;
            if (value < column.low) {
                column.low = value;
                column.lowRow = row;
            }
            if (value > column.high) {
                column.high = value;
                column.highRow = row;
            }
        }
    }
    for (const Extremes& column : columns) {
        for (int32_t row : {column.lowRow, column.highRow}) {
            // A row may be listed more than once when it is the extreme of several columns.
            if (row >= 0)
                rows.push_back(row);
        }
    }
    return rows;
}

// Page breaks may fall at line rows only, never inside the statistics rows.
bool LinesAnalysisWindow::IsPageBreakRow(int32_t row) { return row >= Engine().StatisticsRowCount(); }

// --- Selecting cells ------------------------------------------------------------------------------------

bool LinesAnalysisWindow::IsCellSelectable(int32_t row, int32_t column)
{
    const int32_t kind = KindOfColumn(column);
    if (row < 0 || row >= RowCount() || kind < 0)
        return false;
    // In the statistics rows, only chartable statistics under value or accumulated columns can be
    // selected.
    if (row < Engine().StatisticsRowCount())
        return IsChartableStatistic(StatisticOfRow(row)) && (LinesValueFieldOfColumn(kind) >= 0 || kind == lines_column::kAccumulated);
    // Line rows can be selected in any column but the accumulated one.
    return kind != lines_column::kAccumulated;
}

void LinesAnalysisWindow::MakeSelectionRange(SelectionRange& range)
{
    const int32_t row = range.anchor.row;
    if (row < 0 || row >= RowCount() || !IsCellSelectable(row, range.anchor.column)) {
        range.state = kNothingSelectable;
        return;
    }
    range.firstColumn = range.lastColumn = range.anchor.column;
    range.state = 0;
    if (row < Engine().StatisticsRowCount()) {
        range.firstRow = range.lastRow = row;
        return;
    }
    // Every line row of the same card, where they stand next to each other.
    const uint32_t card = Engine().RowAt(ResultRow(row)).card;
    const int32_t statistics = Engine().StatisticsRowCount();
    int32_t first = row;
    while (first - 1 >= statistics && Engine().RowAt(ResultRow(first - 1)).card == card)
        --first;
    int32_t last = row;
    while (last + 1 < RowCount() && Engine().RowAt(ResultRow(last + 1)).card == card)
        ++last;
    range.firstRow = first;
    range.lastRow = last;
    range.firstColumn = 0;
    range.lastColumn = std::max(ColumnCount() - 1, 0);
}

void LinesAnalysisWindow::ExtendSelectionRange(SelectionRange& range, int32_t row, int32_t column)
{
    if (!IsCellSelectable(row, column))
        return;
    // The range grows to the bounding box of the old range and the new cell; an unselectable cell
    // leaves it unchanged.
    range.firstRow = std::min(range.firstRow, row);
    range.lastRow = std::max(range.lastRow, row);
    range.firstColumn = std::min(range.firstColumn, column);
    range.lastColumn = std::max(range.lastColumn, column);
}

// --- Writers ------------------------------------------------------------------------------------------------

void LinesAnalysisWindow::WriteXml(TextWriter& writer)
{
    // The export receives order and orderBalances, so its rows follow the shown order and
    // balances.
    WriteLinesXml(writer, LinesXmlSource{*shownTemplate, Engine(), GetExportOptions(), Title(), ColumnKinds(), order,
                                         orderBalances});
}

LinesAnalysisWindow* OpenLinesAnalysisWindow(LinesTemplate& shown, WindowOpen flags)
{
    const bool hidden = Has(flags, WindowOpen::Hidden);
    // Every flag but Hidden opens the window shown, while Activate receives all the flags.
    auto* window = new LinesAnalysisWindow(shown, hidden ? WindowOpen::Hidden : WindowOpen::Shown);
    window->Activate(WindowOpenBits(flags));
    return window;
}

}  // namespace vek
