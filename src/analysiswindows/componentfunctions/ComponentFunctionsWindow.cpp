// ComponentFunctionsWindow: the columns of a component-functions template, its rows formatted for the
// grid, its computation, its views and the change notices that concern it.
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/AnalysisCodeLetters.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysis/componentfunctions/ComponentFunctionsXmlResult.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsChart.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsHeaderStrip.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsColumnPanes.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/Identifiers.h"
#include "foundation/strings/String.h"
#include "gui/containers/IconButtonStrip.h"
#include "gui/dialogs/ValueColour.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

namespace {

// The window's frame and its grid's measures.
constexpr int16_t kComponentFunctionsWindowWidth = 685;
// The window's first size and the header row's height for the grid views.
constexpr int16_t kComponentFunctionsWindowHeight = 400;
constexpr int32_t kComponentFunctionsHeaderHeight = 21;
constexpr int32_t kFunctionsTitleWidth = 136;
// A stored title width below this is none: the default width.
constexpr int32_t kLeastTitleWidth = 24;
// The width of a shown column whose stored width is unset.
constexpr int32_t kDefinedColumnWidth = 84;
// Widths up to this are not widths a user set: the column takes its default.
constexpr int32_t kFunctionsUnsetWidth = 15;
constexpr int32_t kFunctionsSortAreaWidth = 12;
// The view switch's icons: the table and the chart view.
constexpr int32_t kFunctionsTableIcon = 3000;
constexpr int32_t kFunctionsChartIcon = 3060;
// The view switch's icons in order. ControlAction tells the views apart by comparing the selected
// icon with the chart icon.
constexpr std::array<int32_t, 2> kFunctionsViewIcons{kFunctionsTableIcon, kFunctionsChartIcon};

// The kind's first name ("A" or "F1") stepped until no column of the template has it.
std::string UniqueColumnName(const ComponentFunctionsTemplate& shown, const char* first)
{
    // Names are compared case-insensitively, so a column named "a" also rules out "A". The step
    // count allows two more tries than there are columns. The result of MakeNameUnique is not
    // checked.
    String name;
    name.AssignBytes(first);
    const int64_t steps = int64_t(shown.Columns().size()) + 2;
    (void)MakeNameUnique(name, NameVariantStep::Suffix, steps,
                         [&shown](const String& text) { return shown.FindColumnNoCase(text.View()) != nullptr; });
    return std::string(name.View());
}

}  // namespace

// Maps the template's stored options to the window's display settings. Only the scale step is
// clamped, to the row chart height table, so a stored 20 becomes the last step. reversedScale is
// the inverse of zvFlag.
ComponentFunctionsDisplay ComponentFunctionsDisplay::FromTemplate(const ComponentFunctionsTemplate& shown)
{
    ComponentFunctionsDisplay words;
    words.orderMode = shown.sortItemDisplay;
    words.sortMode = shown.sortValueOrder;
    words.scaleStep = std::clamp(shown.nOption, 0, int32_t(kRowChartHeights.size()) - 1);
    words.indentStyle = shown.rOption;
    words.barStyle = shown.wOption;
    words.chartGrid = shown.ziFlag ? 1 : 0;
    words.reversedScale = shown.zvFlag ? 0 : 1;
    return words;
}

// The inverse of FromTemplate, flags included. A scale step goes back unclamped, so a round trip
// keeps every value that was in range.
void ComponentFunctionsDisplay::StoreIn(ComponentFunctionsTemplate& shown) const
{
    shown.sortItemDisplay = orderMode;
    shown.sortValueOrder = sortMode;
    shown.nOption = scaleStep;
    shown.rOption = indentStyle;
    shown.wOption = barStyle;
    shown.ziFlag = chartGrid != 0;
    shown.zvFlag = reversedScale == 0;
}

ComponentFunctionsWindow::ComponentFunctionsWindow(ComponentFunctionsTemplate& shown, WindowOpen flags)
    : LevelTreeWindow(DocumentKind::ComponentFunctions,
                      OriginSize{0, 0, kComponentFunctionsWindowHeight, kComponentFunctionsWindowWidth}, shown, analysis,
                      flags),
      shownTemplate(&shown), analysis(shown), noSelection(std::make_unique<SelectionTexts>(shown.GetBase()))
{
    chart = std::make_unique<ComponentFunctionsChart>(*this);
    // A window always has a selection column to show and to take a selection.
    if (shown.SelectionColumns().empty())
        (void)shown.AppendSelectionColumn("A");
    display = ComponentFunctionsDisplay::FromTemplate(shown);
    GetExportOptions() = shown.Export();
    SetWindowTitle(nullptr);
    // The order matters: the columns exist before the panel and grid views, the grid is placed
    // under the panel's height, and BuildPanel's LoadPanel needs both.
    BuildColumns();
    CreatePanel();
    CreateGridViews(GetPanelHeight(), kComponentFunctionsHeaderHeight, 0);
    SetIndentStyle(display.indentStyle);
    BuildPanel();
    (void)CreateCalculateButton();
    (void)CreateBusyIndicator();
    viewSwitch = CreateSecondToolStrip(kFunctionsViewIcons, kFunctionsTableIcon);
    // Nothing is computed yet; the window is marked out of date so a computation follows.
    MarkOutOfDate();
    FinishConstruction();
}

ComponentFunctionsWindow::~ComponentFunctionsWindow()
{
    // The strip's rows go before the selection they show.
    LoadDimensionStrip(nullptr);
    ClearDimensionStrip();
    // Runs last, after the strip no longer refers to the selection.
    PrepareDestruction();
}

const SelectionTexts& ComponentFunctionsWindow::ShownSelection() const
{
    const auto& columns = shownTemplate->SelectionColumns();
    // The first selection column's selection; noSelection, made on the template's base, covers a
    // template without any.
    return columns.empty() ? *noSelection : columns.front()->Selection();
}

AnalysisTemplate* ComponentFunctionsWindow::ShowTemplate(Template& saved)
{
    auto* functions = dynamic_cast<ComponentFunctionsTemplate*>(&saved);
    if (functions == nullptr)
        return nullptr;
    // The pane showed a column of the template before.
    paneColumn = nullptr;
    LoadColumnPanes();
    shownTemplate = functions;
    if (functions->SelectionColumns().empty())
        (void)functions->AppendSelectionColumn("A");
    // panes is still null while the window is being built.
    if (panes != nullptr)
        ColumnListChanged();
    return functions;
}

int32_t ComponentFunctionsWindow::ColumnPosition(const ComponentFunctionColumnDefinition& column) const
{
    // The column's index in template order, counting hidden columns, or -1 when it is not in the
    // shown template.
    const auto& all = shownTemplate->Columns();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].get() == &column)
            return int32_t(i);
    }
    return -1;
}

ComponentFunctionColumnDefinition* ComponentFunctionsWindow::ColumnOfGridKind(int32_t kind) const
{
    const auto& all = shownTemplate->Columns();
    // Grid kind k is template column k - 1, hidden or not, because BuildColumns gives each column
    // the kind i + 1. Kind 3, for example, is the column at index 2. Kinds above the column count
    // give null.
    return kind > kTitleColumn && kind <= int32_t(all.size()) ? all[size_t(kind - 1)].get() : nullptr;
}

int32_t ComponentFunctionsWindow::ShownIndexOfKind(int32_t kind) const
{
    // Maps a kind to its column in the last result. If the columns' shown states were [yes, no,
    // yes], the map is [0, -1, 1], so kind 3 reads result column 1. A hidden column, or one added
    // since, gives -1.
    return kind > kTitleColumn && kind <= int32_t(computedShownIndex.size()) ? computedShownIndex[size_t(kind - 1)] : -1;
}

void ComponentFunctionsWindow::BuildColumns()
{
    const auto& all = shownTemplate->Columns();
    // Room for the title column plus one per template column, hidden ones included.
    ClearColumns(int32_t(all.size()) + 1);
    // The title column: the levels' dimension names joined by " / ".
    std::string title;
    Base& base = shownTemplate->GetBase();
    const LevelDefinition& levels = EditedDefinition();
    // Two levels with the dimensions Region and Product, for example, give the title "Region /
    // Product". Levels beyond kMaxLevels are left out.
    for (int32_t level = 0; level < levels.levelCount && level < kMaxLevels; ++level) {
        String name;
        base.DimensionSingularName(levels.dimension[size_t(level)], name);
        if (!title.empty())
            title += " / ";
        title += name.View();
    }
    const int32_t titleWidth = shownTemplate->width >= kLeastTitleWidth ? shownTemplate->width : kFunctionsTitleWidth;
    ColumnHeader& titleColumn = AddKindColumn(kTitleColumn, titleWidth);
    titleColumn.SetTitle(title);
    titleColumn.sortAreaWidth = kFunctionsSortAreaWidth;
    const ComponentFunctionColumnDefinition* sorted = SortColumn();
    for (size_t i = 0; i < all.size(); ++i) {
        const ComponentFunctionColumnDefinition& column = *all[i];
        const ComponentFunctionColumnDisplay& shown = column.Display();
        // A hidden column adds no header, but later columns keep their kinds.
        if (!shown.visible)
            continue;
        ColumnHeader& header = AddKindColumn(int32_t(i) + 1, shown.width > kFunctionsUnsetWidth ? shown.width : kDefinedColumnWidth);
        header.SetTitle(column.Title());
        header.SetAlignment(ColumnAlignment::Right);
        header.SetBold(shown.bold);
        header.sortAreaWidth = kFunctionsSortAreaWidth;
        // Sort modes from 3 on ("CBA") rise.
        header.sortState = &column == sorted ? (display.sortMode > 2 ? kHtmlSortedUp : kHtmlSortedDown) : -1;
    }
    // The legend's entries are these columns: it shows a hidden, moved or retitled one at once.
    if (headerStrip != nullptr)
        headerStrip->Layout();
}

double ComponentFunctionsWindow::NodeValue(int32_t node, int32_t kind) const
{
    // A column not in the last result reads as 0.
    const int32_t k = ShownIndexOfKind(kind);
    return k >= 0 ? ComponentFunctionsShownValue(Engine(), node, k) : 0.0;
}

void ComponentFunctionsWindow::FormatRow(int32_t row, RowRecord&)
{
    const int32_t node = NodeOfRow(row);
    // A row with no node in the result leaves the cells untouched.
    if (node < 0 || node >= Engine().RowCount())
        return;
    for (int32_t kind : ColumnKinds()) {
        ColumnHeader* column = ColumnOfKind(kind);
        if (column == nullptr)
            continue;
        if (kind == kTitleColumn) {
            column->cell.text = NodeLabel(node);
            column->cell.colour = NodeColour(node);
            continue;
        }
        const int32_t k = ShownIndexOfKind(kind);
        // A column shown or added since the last computation has no values yet, so its cell is
        // left blank.
        if (k < 0) {
            column->cell.text.clear();
            continue;
        }
        column->cell.text = ComponentFunctionsCellText(Engine(), node, k);
        // "R": "-" no colour, "B" red below zero, "+" also green above.
        const int32_t colouring = Engine().ShownDisplay(k).rMode;
        column->cell.colour = ValueColour(ComponentFunctionsShownValue(Engine(), node, k),
                                          colouring == 1 ? SignColouring::NegativeRed
                                          : colouring == 2 ? SignColouring::NegativeRedPositiveGreen
                                                           : SignColouring::None);
    }
}

void ComponentFunctionsWindow::ComputeResult()
{
    // The settings are stored first so that the engine copies the current ones along with the
    // columns, and the levels are those edited in the panel.
    CaptureStripSelection();
    display.StoreIn(*shownTemplate);
    ComponentFunctionsComputation& engine = analysis.Engine();
    engine.CopyFrom(*shownTemplate);
    engine.SetLevels(EditedDefinition());
    // The period is the selection columns' own.
    analysis.SetPeriod(AnalysisPeriod{});
    AnalysisComputation& computation = analysis;
    computation.Compute(*this);
    // Rebuilt only after computing, in template order, so the map always matches the result and
    // not later edits.
    computedShownIndex.clear();
    int32_t shown = 0;
    for (const auto& column : shownTemplate->Columns())
        computedShownIndex.push_back(column->Display().visible ? shown++ : -1);
    // The headers are rebuilt after the map so that cells read the new result. Columns are fitted
    // after TreeComputed, when the rows exist.
    BuildColumns();
    Web().Forget();
    TreeComputed();
    FitUnsizedColumns();
    chart->ResultComputed();
    LogCalculated();
    PostChange(kChangeWindowCalculated);
}

void ComponentFunctionsWindow::FitUnsizedColumns()
{
    // A column without a width of its own grows to its title and its widest figure, so that neither is cut.
    const auto& all = shownTemplate->Columns();
    // Only the title column without a stored width, and value columns of width 15 or less, are
    // fitted, and these only widen. Widths the user set are left alone.
    FitColumnsByWindow(
        [this, &all](const ColumnHeader& column) {
            const int32_t kind = KindOfColumn(column.Index());
            if (kind == kTitleColumn)
                return shownTemplate->width < kLeastTitleWidth;
            return kind > kTitleColumn && kind <= int32_t(all.size()) &&
                   all[size_t(kind - 1)]->Display().width <= kFunctionsUnsetWidth;
        },
        ColumnFit::Widen);
}

// Every row has the same height, taken from the scale step.
int32_t ComponentFunctionsWindow::GetRowHeight(int32_t) { return RowChartHeight(display.scaleStep); }

bool ComponentFunctionsWindow::IsEmptyResult() const
{
    const ComponentFunctionsComputation& engine = Engine();
    // A NaN counts as content. Only values that are zero after ZeroIfNegligible leave the result
    // empty, and a result with no rows is always empty.
    for (int32_t row = 0; row < engine.RowCount(); ++row) {
        for (int32_t k = 0; k < engine.ShownColumnCount(); ++k) {
            const double value = engine.OwnValue(row, k);
            if (std::isnan(value) || ZeroIfNegligible(value) != 0.0)
                return false;
        }
    }
    return true;
}

void ComponentFunctionsWindow::Commit()
{
    // The template is the columns' and settings' home: a save keeps them, the next computation reads them.
    display.StoreIn(*shownTemplate);
    // Every change to the columns or sort goes through here: it stores, rebuilds the headers and
    // recalculates if the window needs it.
    shownTemplate->GetBase().SetModified(true);
    BuildColumns();
    MarkOutOfDate();
    (void)RecalculateIfNeeded(true);
}

ComponentFunctionColumnDefinition& ComponentFunctionsWindow::NewSelectionColumn()
{
    // A series the user adds takes the colour its template uses least; columns read from a file keep theirs.
    const int32_t colour = LeastUsedColour();
    ComponentFunctionSelectionDefinition& made =
        shownTemplate->AppendSelectionColumn(UniqueColumnName(*shownTemplate, "A").c_str());
    shownTemplate->ClearColumnDefinition(made);
    made.Display().colour = colour;
    Commit();
    ColumnListChanged();
    RevealColumn(&made);
    return made;
}

ComponentFunctionColumnDefinition& ComponentFunctionsWindow::NewFormulaColumn()
{
    const int32_t colour = LeastUsedColour();
    ComponentFunctionFormulaDefinition& made =
        shownTemplate->AppendFormulaColumn(UniqueColumnName(*shownTemplate, "F1").c_str());
    made.Display().colour = colour;
    Commit();
    ColumnListChanged();
    RevealColumn(&made);
    return made;
}

void ComponentFunctionsWindow::SetColumnShown(ComponentFunctionColumnDefinition& column, bool shown)
{
    // Showing a shown column, or hiding a hidden one, changes nothing and does not recalculate.
    if (column.Display().visible == shown)
        return;
    column.Display().visible = shown;
    // Hiding the sort column clears the stored name, so the titles sort again.
    if (!shown && SortColumn() == &column)
        shownTemplate->SetSortColumnName(nullptr);
    Commit();
}

int32_t ComponentFunctionsWindow::LeastUsedColour() const { return LeastUsedSeriesColorOf(shownTemplate->Columns()); }

void ComponentFunctionsWindow::StoreInTemplate(Template& target)
{
    CaptureStripSelection();
    LevelTreeWindow::StoreInTemplate(target);
    auto* stored = dynamic_cast<ComponentFunctionsTemplate*>(&target);
    if (stored == nullptr)
        return;
    // The widths as the user left them in the grid.
    for (int32_t kind : ColumnKinds()) {
        const ColumnHeader* header = ColumnOfKind(kind);
        if (header == nullptr)
            continue;
        if (kind == kTitleColumn)
            shownTemplate->width = header->Width();
        else if (ComponentFunctionColumnDefinition* column = ColumnOfGridKind(kind))
            column->Display().width = header->Width();
    }
    display.StoreIn(*shownTemplate);
    // Saving into the shown template itself ends here. Any other target is overwritten with a full
    // copy below.
    if (stored == shownTemplate)
        return;
    display.StoreIn(*stored);
    stored->width = shownTemplate->width;
    // SortColumnView gives a view, so it is copied into a string to have a terminated name.
    stored->SetSortColumnName(std::string(shownTemplate->SortColumnView()).c_str());
    // The target's columns are removed from the back until none is left. The shown template's
    // columns are then appended in order, each copied with its kind, label and display settings.
    while (!stored->Columns().empty())
        stored->RemoveColumn(*stored->Columns().back());
    for (const auto& column : shownTemplate->Columns()) {
        ComponentFunctionColumnDefinition* copy = nullptr;
        if (column->IsSelection()) {
            const auto& from = static_cast<const ComponentFunctionSelectionDefinition&>(*column);
            ComponentFunctionSelectionDefinition& to = stored->AppendSelectionColumn(from.NameCStr());
            to.CopySelectionColumnFrom(from);
            copy = &to;
        } else {
            const auto& from = static_cast<const ComponentFunctionFormulaDefinition&>(*column);
            ComponentFunctionFormulaDefinition& to = stored->AppendFormulaColumn(from.NameCStr());
            to.SetFormulaText(from.FormulaCStr());
            to.SetFunction(from.Function());
            copy = &to;
        }
        copy->SetLabel(column->LabelCStr());
        copy->Display() = column->Display();
    }
}

void ComponentFunctionsWindow::ColumnsChanged(const ChangeRecord& record)
{
    switch (record.code) {
    // Component and dimension changes alter only the titles and headers, while value and line-map
    // changes make the result stale.
    case kChangeComponents:
    case kChangeComponentDisplay:
    case kChangeDimensionsInUse:
        BuildColumns();
        InvalidateGrid();
        break;
    case kChangeValueCount:
    case kChangeLineIndexMap:
        MarkOutOfDate();
        break;
    default:
        break;
    }
}

void ComponentFunctionsWindow::ViewModeChanged(int32_t oldMode)
{
    // The base switches first. The chart then swaps in or out, the panel reloads and the grid is
    // repainted.
    LevelTreeWindow::ViewModeChanged(oldMode);
    ChartViewChanged(oldMode);
    LoadPanel();
    InvalidateGrid();
}

CommandTarget* ComponentFunctionsWindow::ControlAction(Control& control)
{
    // A switch on the view strip becomes a view mode change; returning this marks the action
    // handled.
    if (viewSwitch != nullptr && &control == viewSwitch) {
        const bool chart = viewSwitch->SelectedIcon() == kFunctionsChartIcon;
        SetViewMode(int32_t(chart ? ComponentFunctionsView::Chart : ComponentFunctionsView::Table));
        return this;
    }
    return LevelTreeWindow::ControlAction(control);
}

ComponentFunctionsWindow* OpenComponentFunctionsWindow(ComponentFunctionsTemplate& shown, WindowOpen flags)
{
    const bool hidden = Has(flags, WindowOpen::Hidden);
    // Only the Hidden flag goes to the constructor; every flag reaches Activate.
    auto* window = new ComponentFunctionsWindow(shown, hidden ? WindowOpen::Hidden : WindowOpen::Shown);
    window->Activate(WindowOpenBits(flags));
    return window;
}

}  // namespace vek
