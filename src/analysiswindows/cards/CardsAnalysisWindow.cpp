// CardsAnalysisWindow: the columns of a cards template, the rows of its engine formatted for the grid,
// the host of the engine's runs, and the window's link for commands and web pages.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <utility>

#include "analysis/CompiledSelection.h"
#include "analysis/batch/BatchLineSource.h"
#include "analysis/batch/KeywordCardOperation.h"
#include "analysis/cards/CardsTemplate.h"
#include "docwindows/HeaderBar.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "gui/dialogs/ValueColour.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/dates/DateExpression.h"
#include "model/links/BaseLinkRegistry.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

// The window's frame when the template stores none.
constexpr int16_t kCardsWindowWidth = 628;
constexpr int16_t kCardsWindowHeight = 340;
// The pages' part of the panel, below the header bar.
constexpr int32_t kCardsPagesHeight = 135;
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

// Whether a change can move one of the selection's two period dates: the reference date moves a date
// stated from it, a time scale read or deleted a period's. The next run resolves them anew.
bool MovesPeriodDate(const SelectionTexts& texts, int32_t code)
{
    auto moves = [code](const DateExpression& date) {
        switch (date.Unit()) {
        case DateUnit::Reference: return code == kChangeReferenceDate;
        case DateUnit::Period:
        case DateUnit::TimeScale: return code == kChangeTimeScaleRead || code == kChangeTimeScaleDeleted;
        default: return false;
        }
    };
    return moves(texts.From()) || moves(texts.To());
}

}  // namespace

CardsAnalysisWindow::CardsAnalysisWindow(CardsTemplate& shown, WindowOpen flags)
    : TableWindow(DocumentKind::CardsAnalysis, OriginSize{0, 0, kCardsWindowHeight, kCardsWindowWidth}, &shown,
                  &shown.GetBase(), flags),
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

int32_t CardsAnalysisWindow::GetPanelHeight() { return HeaderBar::kHeight + kCardsPagesHeight; }

CardsAnalysisWindow::~CardsAnalysisWindow()
{
    PrepareDestruction();
    columnOfKind.clear();
    while (FirstColumn() != nullptr)
        delete FirstColumn();
}

void CardsAnalysisWindow::BuildColumns()
{
    while (FirstColumn() != nullptr)
        delete FirstColumn();
    columnKinds.clear();
    columnOfKind.assign(size_t(cards_column::kCount), nullptr);
    const CardsSettings& settings = analysis.Engine().Settings();
    for (int32_t kind = 0; kind < cards_column::kCount; ++kind) {
        if (!analysis.Engine().IsColumnShown(kind))
            continue;
        int32_t width = settings.columns[size_t(kind)].width;
        if (width <= kUnsetColumnWidth)
            width = DefaultCardsColumnWidth(kind);
        auto* column = new ColumnHeader(*this, 0, width);
        TitleColumn(*column, kind);
        if (ValueFieldOfCardsColumn(kind) >= 0)
            column->SetAlignment(ColumnAlignment::Right);
        columnKinds.push_back(kind);
        columnOfKind[size_t(kind)] = column;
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
            const int32_t index = column.Index();
            return index >= 0 && index < int32_t(columnKinds.size()) &&
                   settings.columns[size_t(columnKinds[size_t(index)])].width <= kUnsetColumnWidth;
        },
        ColumnFit::Content);
}

void CardsAnalysisWindow::TitleColumn(ColumnHeader& column, int32_t kind)
{
    // By number: a field renamed later is shown under its new caption.
    column.SetTitleNumber(CardsColumnCaptionCode(kind));
}

void CardsAnalysisWindow::RelayoutColumn(int32_t kind)
{
    ColumnHeader* column = columnOfKind[size_t(kind)];
    if (column == nullptr)
        return;
    TitleColumn(*column, kind);
    InvalidateColumnRange(column->Index(), column->Index());
}

void CardsAnalysisWindow::ReshowPanelPage()
{
    const int32_t page = panelPage;
    // Forgotten, so that the outline's reselection lays the page out again rather than finding it shown.
    panelPage = -1;
    ReselectOutlineNode();
    if (panelPage < 0)
        ShowPanelPage(page);
}

const std::string& CardsAnalysisWindow::CellOfKind(int32_t kind) const
{
    return cellTexts[size_t(kind)];
}

void CardsAnalysisWindow::PutCell(int32_t kind, std::string text, int32_t colour)
{
    cellTexts[size_t(kind)] = std::move(text);
    if (ColumnHeader* column = columnOfKind[size_t(kind)]) {
        column->cell.text = cellTexts[size_t(kind)];
        column->cell.colour = colour;
    }
}

void CardsAnalysisWindow::FormatRow(int32_t row, RowRecord& record)
{
    CardsRowCells::Kinds kinds;
    for (int32_t kind : columnKinds)
        kinds.set(size_t(kind));
    rowCells.Format(row, kinds, webCells && !webCardContentsHidden);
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

void CardsAnalysisWindow::MarkWebUserLines()
{
    Base& base = shownTemplate->GetBase();
    webUserLines = BitSet(base.CardRecords().linePool.ElementCount());
    webUserLines.SetAll(webUserFilter.empty() ? 1 : 0);
    // A subset the base does not have, or one that cannot be evaluated, admits no line: the filter
    // never lets more through than it names.
    if (!webUserFilter.empty()) {
        Subset* subset = base.Subsets().FindByName(webUserFilter);
        if (subset == nullptr || !subset->MarkOperandLines(webUserLines))
            webUserLines.SetAll(0);
    }
    // The query only narrows; when its set cannot be copied nothing is admitted.
    if (webQueryNarrows) {
        BitSet query;
        if (query.BitSetCopy(webQueryLines) && query.ResizeFill(webUserLines.Count(), false))
            webUserLines.And(query);
        else
            webUserLines.SetAll(0);
    }
}

void CardsAnalysisWindow::Compute()
{
    analysis.SetLineFilter(nullptr);
    analysis.SetCardRowsOnly(webCardContentsHidden);
    if (!webUserFilter.empty() || webQueryNarrows) {
        MarkWebUserLines();
        analysis.SetLineFilter(&webUserLines);
    }
    analysis.SetPeriod(AnalysisPeriod{});
    AnalysisComputation& computation = analysis;
    computation.Compute(*this);
    computedGroups = analysis.Engine().Settings().groupsContent;
    computedLines = analysis.Engine().Settings().linesContent;
    BuildColumns();
    pagesBuilt = false;
    SetRowCount(analysis.Engine().RowCount());
    FitUnsizedColumns();
    LogCalculated();
    PostChange(kChangeWindowCalculated);
}

int32_t CardsAnalysisWindow::RecalculateIfNeeded(int32_t force)
{
    return TableWindow::RecalculateIfNeeded(force != 0) ? 1 : 0;
}

void CardsAnalysisWindow::EndRun(AnalysisRunEnd end)
{
    if (end != AnalysisRunEnd::Completed)
        MarkOutOfDate();
}

SubsetOperandList* CardsAnalysisWindow::SelectionSubsets() const { return WindowSubsets(); }

void CardsAnalysisWindow::BaseChanged(const ChangeNotification& notification)
{
    if (notification.object != this) {
        switch (notification.record.code) {
        case kChangeReferenceDate:
        case kChangeTimeScaleRead:
        case kChangeTimeScaleDeleted:
            // Only these read the template: other notices also come while it is going.
            if (MovesPeriodDate(shownTemplate->Selection(), notification.record.code))
                MarkOutOfDate();
            break;
        case kChangeComponentsDeleted:
        case kChangeSubsetOther:
            MarkOutOfDate();
            break;
        case kChangeCardContents:
        case kChangeCards:
        case kChangeLineLinksToIndices:
            // The rows name cards and lines by their records, which a saved or deleted card gave up:
            // drawn or clicked, a row read a freed card. They go until the next calculation.
            SetRowCount(0);
            MarkOutOfDate();
            break;
        case kChangeComponents:
        case kChangeComponentDisplay:
            // Only that dimension's columns: rebuilding them all would lose the widths the user
            // gave the others on screen. The rows stay.
            for (int32_t kind = 0; kind < cards_column::kCount; ++kind) {
                if (DimensionOfCardsColumn(kind) == notification.record.dimension)
                    RelayoutColumn(kind);
            }
            break;
        case kChangeCardNumberDigits:
            RelayoutColumn(cards_column::kCardId);
            break;
        case kChangeDimensionCaptionWidth:
        case kChangeFieldCaptionWidth:
            // The selection page's captions take these widths.
            if (panelPage == kSelectionPage)
                ReshowPanelPage();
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
            // The value columns follow the value count; renumbered lines leave the rows' line
            // numbers stale until the next computation.
            BuildColumns();
            ListColumns();
            LoadPanel();
            MarkOutOfDate();
            break;
        default:
            break;
        }
    }
    TableWindow::BaseChanged(notification);
}

bool CardsAnalysisWindow::IsHtmlPageBreakRow(int32_t row) const
{
    return row < 0 || row >= analysis.Engine().RowCount() || RowKind(row) != CardsRowKind::Card;
}

// --- The window's link --------------------------------------------------------------------------------

void CardsAnalysisWindow::Activate(int32_t)
{
    if (IsVisible())
        DocumentWindow::Activate();
}

void CardsAnalysisWindow::Recalculate(bool force)
{
    (void)TableWindow::RecalculateIfNeeded(force);
}

void CardsAnalysisWindow::SetWebUserFilter(const char* filter)
{
    webUserFilter = filter != nullptr ? filter : "";
    MarkOutOfDate();
}

void CardsAnalysisWindow::NarrowWebLines(const BitSet& admitted)
{
    // A copy that failed is empty, and an empty set admits no line.
    if (!webQueryLines.BitSetCopy(admitted))
        webQueryLines.Free();
    webQueryNarrows = true;
    MarkOutOfDate();
}

void CardsAnalysisWindow::HideWebCardContents()
{
    webCardContentsHidden = true;
    MarkOutOfDate();
}

int32_t CardsAnalysisWindow::WebPageCount()
{
    if (!pagesBuilt) {
        pages.Build(*this);
        pagesBuilt = true;
    }
    return pages.PageCount();
}

void CardsAnalysisWindow::WriteWebPage(TextWriter& writer, int32_t page, std::string_view pageAddress)
{
    (void)WebPageCount();
    webCells = true;
    WriteHtmlPage(writer, *this, pages, page, pageAddress);
    webCells = false;
}

bool CardsAnalysisWindow::RunCardOperation(CardOperation operation, const std::vector<std::string>& words,
                                           const std::function<void(const std::string&)>& refused)
{
    if (operation == CardOperation::Delete) {
        DeleteCards(false);
        return !IsErrorPending();
    }
    // The engines the dialogs feed, fed by the command's words instead; the lines are those of the
    // last computation.
    ComputationLineSource source(analysis, Title().c_str());
    const bool done = RunKeywordCardOperation(operation, shownTemplate->GetBase(), source, *this, words, refused);
    MarkOutOfDate();
    return done;
}

CardsAnalysisWindow* OpenCardsAnalysisWindow(CardsTemplate& shown, WindowOpen flags)
{
    const bool hidden = Has(flags, WindowOpen::Hidden);
    auto* window = new CardsAnalysisWindow(shown, hidden ? WindowOpen::Hidden : WindowOpen::Shown);
    window->Activate(WindowOpenBits(flags));
    return window;
}

}  // namespace vek
