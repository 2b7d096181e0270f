// CardsAnalysisWindow: the columns of a cards template, the rows of its engine formatted for the grid,
// and the change notices that concern its columns.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <utility>

#include "analysis/cards/CardsTemplate.h"
#include "gui/dialogs/ValueColour.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/cards/Card.h"

namespace vek {

namespace {

// The window's frame when the template stores none.
constexpr int16_t kCardsWindowWidth = 628;
constexpr int16_t kCardsWindowHeight = 340;
constexpr int32_t kCardsHeaderHeight = 35;
// Widths up to this are not widths a user set: the column takes its kind's default.
constexpr int32_t kUnsetColumnWidth = 31;

int32_t DefaultCardsColumnWidth(int32_t kind)
{
    switch (kind) {
    case cards_column::kCardId: return 78;
    case cards_column::kTitle: return 260;
    case cards_column::kDimension1: return 140;
    case cards_column::kDimension2: return 146;
    case cards_column::kLineText: return 64;
    case cards_column::kOrigin: return 120;
    default: return 80;
    }
}

}  // namespace

CardsAnalysisWindow::CardsAnalysisWindow(CardsTemplate& shown, WindowOpen flags)
    : AnalysisWindow(DocumentKind::CardsAnalysis, OriginSize{0, 0, kCardsWindowHeight, kCardsWindowWidth}, shown,
                     analysis, flags),
      shownTemplate(&shown), analysis(shown), rowCells(shown.GetBase(), analysis.Engine())
{
    GetExportOptions() = shown.Export();
    SetWindowTitle(nullptr);
    BuildColumns();
    // The header bar first: the outline and the pages lie below it, and the grid below them.
    CreatePanel();
    CreateGridViews(GetPanelHeight(), kCardsHeaderHeight, 0);
    BuildPanel();
    // Enabled while the result is out of date.
    (void)CreateCalculateButton();
    MarkOutOfDate();
    FinishConstruction();
}

CardsAnalysisWindow::~CardsAnalysisWindow() { PrepareDestruction(); }

void CardsAnalysisWindow::BuildColumns()
{
    ClearColumns(cards_column::kCount);
    const CardsSettings& settings = analysis.Engine().Settings();
    for (int32_t kind = 0; kind < cards_column::kCount; ++kind) {
        if (!analysis.Engine().IsColumnShown(kind))
            continue;
        int32_t width = settings.columns[size_t(kind)].width;
        if (width <= kUnsetColumnWidth)
            width = DefaultCardsColumnWidth(kind);
        ColumnHeader& column = AddKindColumn(kind, width);
        // By number: a field renamed later is shown under its new caption.
        column.SetTitleNumber(CardsColumnCaptionCode(kind));
        if (ValueFieldOfCardsColumn(kind) >= 0)
            column.SetAlignment(ColumnAlignment::Right);
    }
    ShowSortMarks();
}

void CardsAnalysisWindow::FitUnsizedColumns()
{
    // A column without a width of its own is as wide as its title and texts need: no text cut short,
    // no room wasted on screen or on a printed page.
    const CardsSettings& settings = analysis.Engine().Settings();
    FitColumnsByWindow(
        [this, &settings](const ColumnHeader& column) {
            const int32_t kind = KindOfColumn(column.Index());
            return kind >= 0 && settings.columns[size_t(kind)].width <= kUnsetColumnWidth;
        },
        ColumnFit::Content);
}

void CardsAnalysisWindow::RelayoutColumn(int32_t kind)
{
    ColumnHeader* column = ColumnOfKind(kind);
    if (column == nullptr)
        return;
    column->SetTitleNumber(CardsColumnCaptionCode(kind));
    InvalidateColumnRange(column->Index(), column->Index());
}

void CardsAnalysisWindow::PutCell(int32_t kind, std::string text, int32_t colour)
{
    cellTexts[size_t(kind)] = std::move(text);
    if (ColumnHeader* column = ColumnOfKind(kind)) {
        column->cell.text = cellTexts[size_t(kind)];
        column->cell.colour = colour;
    }
}

void CardsAnalysisWindow::FormatRow(int32_t row, RowRecord& record)
{
    CardsRowCells::Kinds kinds;
    for (int32_t kind : ColumnKinds())
        kinds.set(size_t(kind));
    rowCells.Format(row, kinds, Web().WritingCells() && !Web().CardContentsHidden());
    formattedCard = rowCells.RowCard();
    std::array<int32_t, cards_column::kCount> colours;
    colours.fill(10);
    if (const CardLine* line = rowCells.RowLine()) {
        const Base& base = shownTemplate->GetBase();
        const CardsSettings& settings = analysis.Engine().Settings();
        for (int32_t field = 0; field < base.ValueCount() && field < cards_column::kValueFields; ++field) {
            const int32_t kind = cards_column::kFirstValue + field;
            if (kinds.test(size_t(kind)))
                colours[size_t(kind)] = ValueColour(base.GetLineValue(line, field),
                                                    SignColouring(settings.columns[size_t(kind)].signColouring));
        }
    }
    for (int32_t kind = 0; kind < cards_column::kCount; ++kind)
        PutCell(kind, rowCells.Text(kind), colours[size_t(kind)]);
    if (row >= 0 && row < analysis.Engine().RowCount() && RowKind(row) == CardsRowKind::Card)
        record.background = CardRowBackground(row);
}

void CardsAnalysisWindow::ComputeResult()
{
    analysis.SetCardRowsOnly(Web().CardContentsHidden());
    analysis.SetNotesHidden(Web().CardNotesHidden());
    analysis.SetPeriod(AnalysisPeriod{});
    AnalysisComputation& computation = analysis;
    computation.Compute(*this);
    computedGroups = analysis.Engine().Settings().groupsContent;
    computedLines = analysis.Engine().Settings().linesContent;
    BuildColumns();
    Web().Forget();
    SetRowCount(analysis.Engine().RowCount());
    FitUnsizedColumns();
    LogCalculated();
    PostChange(kChangeWindowCalculated);
}

void CardsAnalysisWindow::ColumnsChanged(const ChangeRecord& record)
{
    switch (record.code) {
    case kChangeComponents:
    case kChangeComponentDisplay:
        // Only that dimension's columns: rebuilding them all would lose the widths the user gave the
        // others on screen. The rows stay.
        for (int32_t kind = 0; kind < cards_column::kCount; ++kind) {
            if (DimensionOfCardsColumn(kind) == record.dimension)
                RelayoutColumn(kind);
        }
        break;
    case kChangeCardNumberDigits:
        RelayoutColumn(cards_column::kCardId);
        break;
    case kChangeDateStyle:
        if (const int32_t style = FollowedDateStyle(record, analysis.Settings().dateStyle); style >= 0) {
            analysis.Settings().dateStyle = style;
            RelayoutRows();
            LoadPanel();
        }
        break;
    case kChangeDimensionHasComponents:
    case kChangeDimensionsInUse:
        // The dimension columns follow the dimensions that have components.
        BuildColumns();
        ListColumns();
        LoadPanel();
        UpdateGrid(true);
        break;
    case kChangeValueCount:
    case kChangeLineIndexMap:
        // The value columns follow the value count; renumbered lines leave the rows' line numbers
        // stale until the next computation.
        BuildColumns();
        ListColumns();
        LoadPanel();
        MarkOutOfDate();
        break;
    default:
        break;
    }
}

bool CardsAnalysisWindow::IsPageBreakRow(int32_t row)
{
    return row < 0 || row >= analysis.Engine().RowCount() || RowKind(row) != CardsRowKind::Card;
}

std::vector<uint32_t> CardsAnalysisWindow::ListedCards() const
{
    std::vector<uint32_t> cards;
    for (int32_t row = 0; row < RowCount(); ++row) {
        const CardsResultRow result = Engine().RowAt(row);
        if (result.kind == CardsRowKind::Card)
            cards.push_back(result.object);
    }
    return cards;
}

CardsAnalysisWindow* OpenCardsAnalysisWindow(CardsTemplate& shown, WindowOpen flags)
{
    const bool hidden = Has(flags, WindowOpen::Hidden);
    auto* window = new CardsAnalysisWindow(shown, hidden ? WindowOpen::Hidden : WindowOpen::Shown);
    window->Activate(WindowOpenBits(flags));
    return window;
}

}  // namespace vek
