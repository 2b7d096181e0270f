// ComponentFunctionsWindow's panel and sorting: the pages of the result, the levels and the display and
// sort settings; the sort column, the sort links of the web pages and the column titles' menu.
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"

#include <algorithm>
#include <array>

#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/LinkCode.h"
#include "foundation/strings/String.h"
#include "gui/MenuRequest.h"
#include "gui/PushButton.h"
#include "gui/lists/PopupButton.h"
#include "model/templates/KindTable.h"
#include "text/TableOptions.h"

namespace vek {

namespace {

namespace function_item {
// Item numbers of the panel's controls, passed to each control as it is made; each popup's and
// button's handlers are bound through Callbacks().
constexpr int32_t kNewFormula = -12;
constexpr int32_t kNewSelection = -13;
constexpr int32_t kSortColumn = 75;
constexpr int32_t kOrder = 76;
constexpr int32_t kScaleStep = 82;
}  // namespace function_item

// The window's panel pages, handed to CreatePages in this order. The first three are this window's
// own; the rest are the AnalysisWindow pages it shares.
constexpr std::array<AnalysisWindow::PageNode, 7> kComponentFunctionsPageNodes{{
    {ComponentFunctionsWindow::kResultPage, text::kAllRowsItem},
    {ComponentFunctionsWindow::kLevelsPage, text::kLevelsTitle},
    {ComponentFunctionsWindow::kDisplayPage, text::kOptionsPage},
    {AnalysisWindow::kExportPage, text::kPageExport},
    {AnalysisWindow::kPrintingPage, text::kPagePrinting},
    {AnalysisWindow::kGridPage, text::kPageGrid},
    {AnalysisWindow::kNotesPage, text::kPageNotes},
}};

// The item counts of the order popup. With no sort column it lists the title orders; with one it
// lists the value sort modes, where 0 to 2 fall and 3 to 5 rise. The last count is the scale
// popup's.
constexpr int32_t kFunctionsOrderModes = 5;
constexpr int32_t kFunctionsSortModes = 6;
constexpr int32_t kFunctionsScaleSteps = 9;
// Nine three-character entries, each followed by a space, so entry i starts at character 4i. For
// example, item 3 starts at 12 and reads "2.0".
constexpr const char* kScaleStepTexts = "1.0 1.2 1.5 2.0 2.5 3.0 4.0 5.0 6.0";
// The mode a column sorts in when it starts to: falling.
constexpr int32_t kFunctionsFirstSortMode = 0;

// The items of the sort column popup: the title column (null), then the selection columns and the
// formula columns, each kind after a divider (null too; told apart by its place).
std::vector<ComponentFunctionColumnDefinition*> SortItems(const ComponentFunctionsTemplate& shown)
{
    // Item 0 is always the title column. With no columns the list ends there; otherwise a divider
    // sits at 1. For two selection columns and one formula column the list is [title, divider, S1,
    // S2, divider, F1], six items. A null is the title only at 0.
    std::vector<ComponentFunctionColumnDefinition*> items{nullptr};
    if (shown.Columns().empty())
        return items;
    items.push_back(nullptr);
    for (ComponentFunctionSelectionDefinition* column : shown.SelectionColumns())
        items.push_back(column);
    if (!shown.FormulaColumns().empty()) {
        items.push_back(nullptr);
        for (ComponentFunctionFormulaDefinition* column : shown.FormulaColumns())
            items.push_back(column);
    }
    return items;
}

}  // namespace

void ComponentFunctionsWindow::BuildPanel()
{
    CreatePages(kComponentFunctionsPageNodes);
    ControlCallbacks& on = Callbacks();
    // The levels page: the level tree's own panel; the next computation takes the levels edited there.
    BuildLevelPanel(kLevelsPage);

    FormLayout rows = PageLayout();
    rows.Column(20, 130, 10);
    // The returned column is not needed here: NewSelectionColumn commits, recalculates and reveals
    // the column itself.
    auto* newSelection = on.OnCommand(OnPage(kResultPage, new PushButton(*this, rows.Row(20), function_item::kNewSelection)),
                                      [this] { (void)NewSelectionColumn(); });
    newSelection->SetLabel(text::kNewSelection);
    auto* newFormula = on.OnCommand(OnPage(kResultPage, new PushButton(*this, rows.Row(20), function_item::kNewFormula)),
                                    [this] { (void)NewFormulaColumn(); });
    newFormula->SetLabel(text::kNewFormula);

    FormLayout settings = PageLayout();
    settings.Column(8, 200, 6);
    // Made with one item; LoadPanel sets its real count from SortItems each time the panel loads.
    sortPopup = new PopupButton(*this, settings.Row(15), function_item::kSortColumn, 1, 0, true);
    // The list is rebuilt on every call, so it always matches the template's current columns. The
    // title's text is kept in sortTitleText, so the pointer stays valid after the lambda returns.
    // A divider or an out-of-range item gives null.
    on.OnDescribe(OnPage(kDisplayPage, sortPopup), [this](int32_t item) -> const char* {
        const std::vector<ComponentFunctionColumnDefinition*> items = SortItems(*shownTemplate);
        if (item == 0) {
            const ColumnHeader* title = ColumnOfKind(kTitleColumn);
            sortTitleText = title != nullptr ? title->ShownTitle() : std::string();
            return sortTitleText.c_str();
        }
        return item > 0 && item < int32_t(items.size()) && items[size_t(item)] != nullptr ? items[size_t(item)]->Title()
                                                                                          : nullptr;
    });
    // Dividers and out-of-range items are ignored. Item 0 sorts by titles in the current order
    // mode; a column item keeps the current value sort mode. With [title, divider, A, B], choosing
    // 3 gives SortBy(B, display.sortMode).
    on.OnChoose(sortPopup, [this] {
        const std::vector<ComponentFunctionColumnDefinition*> items = SortItems(*shownTemplate);
        const int32_t item = sortPopup->CurrentItem();
        if (item < 0 || item >= int32_t(items.size()) || (item > 0 && items[size_t(item)] == nullptr))
            return;
        SortBy(items[size_t(item)], items[size_t(item)] != nullptr ? display.sortMode : display.orderMode);
    });
    // Its item count follows the sort column: five title orders or six value modes. LoadPanel
    // resets the count whenever that changes.
    orderPopup = new PopupButton(*this, settings.Row(15), function_item::kOrder, kFunctionsOrderModes, 0, true);
    on.OnDescribe(OnPage(kDisplayPage, orderPopup), [this](int32_t item) -> const char* {
        if (SortColumn() == nullptr)
            return item >= 0 && item < kFunctionsOrderModes ? LoadText(SortSettingTextId(item)) : nullptr;
        if (item < 0 || item >= kFunctionsSortModes)
            return nullptr;
        // Falling orders first ("DEF"), then the rising ones ("CBA"), each with its name.
        orderText = LoadText(item < 3 ? text::kSortDown : text::kSortUp);
        orderText += " (";
        orderText += ValueSortName(item);
        orderText += ")";
        return orderText.c_str();
    });
    // Keeps the current sort column and changes only its mode. A null column sets the title order
    // instead.
    on.OnChoose(orderPopup, [this] { SortBy(SortColumn(), orderPopup->CurrentItem()); });
    scalePopup = new PopupButton(*this, settings.Row(15), function_item::kScaleStep, kFunctionsScaleSteps, 0, true);
    scalePopup->SetTitle(text::kScaleStepLabel);
    on.OnDescribe(OnPage(kDisplayPage, scalePopup), [this](int32_t item) -> const char* {
        if (item < 0 || item >= kFunctionsScaleSteps)
            return nullptr;
        // Characters 4i to 4i + 2 of the list.
        scaleText.assign(kScaleStepTexts + 4 * item, 3);
        return scaleText.c_str();
    });
    on.OnChoose(scalePopup, [this] {
        // Only the row height depends on the step, which GetRowHeight reads. The grid is updated
        // and the base marked modified without a new computation.
        display.scaleStep = std::clamp(scalePopup->CurrentItem(), 0, kFunctionsScaleSteps - 1);
        display.StoreIn(*shownTemplate);
        shownTemplate->GetBase().SetModified(true);
        UpdateGrid(true);
    });

    BuildDisplayPopups(216);

    // The column panes must exist before LoadPanel, which loads them, and both come after the
    // popups LoadPanel fills.
    BuildColumnPanes();
    LoadPanel();
    ShowPanelPage(kResultPage);
}

void ComponentFunctionsWindow::LoadPanel()
{
    LevelTreeWindow::LoadPanel();
    // The base loads its part first. Until BuildPanel has made the popups there is nothing more to
    // load.
    if (sortPopup == nullptr)
        return;
    const std::vector<ComponentFunctionColumnDefinition*> items = SortItems(*shownTemplate);
    sortPopup->SetItemCount(int32_t(items.size()));
    // The search starts after item 0 because the title's null would match a null sort column. For
    // the same reason a null sort column could match the first divider, so the check below selects
    // item 0 in that case.
    const auto at = std::find(items.begin() + 1, items.end(), SortColumn());
    const ComponentFunctionColumnDefinition* sorted = SortColumn();
    sortPopup->SelectItem(sorted != nullptr && at != items.end() ? int32_t(at - items.begin()) : 0, 0);
    // Count before selection: the order popup's items change meaning when the sort column appears
    // or goes, and the stored mode must be in range.
    orderPopup->SetItemCount(sorted != nullptr ? kFunctionsSortModes : kFunctionsOrderModes);
    orderPopup->SelectItem(sorted != nullptr ? display.sortMode : display.orderMode, 0);
    scalePopup->SelectItem(display.scaleStep, 0);
    LoadDisplayPopups();
    LoadColumnPanes();
}

// --- Sorting -------------------------------------------------------------------------------------------------

ComponentFunctionColumnDefinition* ComponentFunctionsWindow::SortColumn() const
{
    // An empty stored name means the rows sort by their titles.
    const std::string_view name = shownTemplate->SortColumnView();
    if (name.empty())
        return nullptr;
    // The first column in window order whose name equals it exactly; a name no column has is none.
    for (const auto& column : shownTemplate->Columns()) {
        if (column->NameView() == name)
            return column->Display().visible ? column.get() : nullptr;
    }
    return nullptr;
}

// Each mode is clamped to its own range: mode 7 for a column becomes 5, and mode -1 for the titles
// becomes 0. Commit stores the settings, rebuilds the headers and recalculates; LoadPanel then
// brings the popups in line.
void ComponentFunctionsWindow::SortBy(ComponentFunctionColumnDefinition* column, int32_t mode)
{
    if (column == nullptr) {
        shownTemplate->SetSortColumnName(nullptr);
        display.orderMode = std::clamp(mode, 0, kFunctionsOrderModes - 1);
    } else {
        shownTemplate->SetSortColumnName(column->NameCStr());
        display.sortMode = std::clamp(mode, 0, kFunctionsSortModes - 1);
    }
    Commit();
    LoadPanel();
}

std::string ComponentFunctionsWindow::HtmlColumnSortLink(int32_t column) const
{
    // The link text is "-:" plus the item display code for the title column, or the column's
    // link-coded name, ':' and the value sort code. A kind with no column gives an empty link.
    const int32_t kind = KindOfColumn(column);
    const ComponentFunctionColumnDefinition* sorted = SortColumn();
    std::string link;
    if (kind == kTitleColumn) {
        int32_t order = display.orderMode;
        // Sorted by the titles already: the link turns the direction over.
        if (sorted == nullptr)
            (void)InvertSortDirection(order);
        link = "-:";
        link += ItemDisplayCode(order);
        return link;
    }
    const ComponentFunctionColumnDefinition* defined = ColumnOfGridKind(kind);
    if (defined == nullptr)
        return link;
    // An unsorted column's link carries the current value sort mode; only the sorted column's link
    // inverts it.
    int32_t mode = display.sortMode;
    if (defined == sorted)
        InvertValueSort(mode);
    String code;
    code.AssignCStr(defined->NameCStr());
    MakeLinkCode(code);
    link = std::string(code.View());
    link += ':';
    link += ValueSortCode(mode);
    return link;
}

int32_t ComponentFunctionsWindow::ClickColumnSortArea(InputEvent&, ColumnHeader& header)
{
    // Any kind that is not a template column, the title column included, takes the title branch.
    const int32_t kind = KindOfColumn(header.Index());
    ComponentFunctionColumnDefinition* column = ColumnOfGridKind(kind);
    const ComponentFunctionColumnDefinition* sorted = SortColumn();
    if (column == nullptr) {
        int32_t order = display.orderMode;
        // Clicking the titles while they already sort turns the direction over. Coming from a
        // column sort, the stored order mode is kept as it is.
        if (sorted == nullptr)
            (void)InvertSortDirection(order);
        SortBy(nullptr, order);
    } else {
        // A column not yet sorted starts falling (mode 0). Clicking the sorted column again
        // inverts its mode, so repeated clicks toggle between falling and rising.
        int32_t mode = kFunctionsFirstSortMode;
        if (column == sorted) {
            mode = display.sortMode;
            InvertValueSort(mode);
        }
        SortBy(column, mode);
    }
    return 1;
}

void ComponentFunctionsWindow::CollectColumnCommands(MenuRequest& record, int32_t kind) const
{
    const ComponentFunctionColumnDefinition* column = ColumnOfGridKind(kind);
    if (column != nullptr)
        AddMenuCommand(record, text::kHideColumn, false);
    AddMenuCommand(record, text::kSortComponents, false);
    // A null column is the title column, so it gets the level commands instead of Hide.
    if (column == nullptr) {
        // The title column: the levels all nested or all flat, and reversed when there are several.
        AddMenuCommand(record, text::kLevelsNested, false);
        AddMenuCommand(record, text::kLevelsFlat, false);
        if (EditedDefinition().levelCount > 1)
            AddMenuCommand(record, text::kReverseLevels, false);
    }
    // Column settings are offered only in the table view.
    if (ViewMode() == int32_t(ComponentFunctionsView::Table))
        AddMenuCommand(record, text::kColumnSettings, false);
    if (column == nullptr)
        return;
    // The new analyses of the column: a formula column has no cards, lines or components of its own.
    bool separator = true;
    // The new-analysis commands must be consecutive, since PerformColumnCommand indexes a
    // five-kind table by their offset. Only the first one added carries the separator.
    for (int32_t command = kCommandNewCardsFromWindow; command <= kCommandNewComponentFunctionsFromWindow; ++command) {
        // The time functions and component functions come last.
        if (column->IsFormula() && command < kCommandNewComponentFunctionsFromWindow - 1)
            continue;
        AddMenuCommand(record, command, separator);
        separator = false;
    }
}

bool ComponentFunctionsWindow::PerformColumnCommand(int32_t command, int32_t kind)
{
    ComponentFunctionColumnDefinition* column = ColumnOfGridKind(kind);
    // A copy: the change takes effect only through ChangeLevels.
    LevelDefinition levels = EditedDefinition();
    switch (command) {
    case text::kHideColumn:
        if (column != nullptr) {
            SetColumnShown(*column, false);
            RevealColumn(column);
        }
        return true;
    case text::kSortComponents:
        // The clicked column sorts in its first mode.
        SortBy(column, kFunctionsFirstSortMode);
        // Shows the display page, where the sort and order popups now show the new sort.
        ShowPanelPage(kDisplayPage);
        return true;
    case text::kLevelsNested:
    case text::kLevelsFlat:
        levels.SetAllFlat(command == text::kLevelsFlat);
        ChangeLevels(levels);
        ShowPanelPage(kLevelsPage);
        return true;
    case text::kReverseLevels:
        levels.ReverseLevels();
        ChangeLevels(levels);
        ShowPanelPage(kLevelsPage);
        return true;
    case text::kColumnSettings:
        // Fits the column to its contents.
        if (ColumnHeader* header = ColumnOfKind(kind))
            (void)FitColumn(*header);
        return true;
    default:
        break;
    }
    constexpr std::array<TemplateKind, 5> kKindOfCommand{TemplateKind::Cards, TemplateKind::Lines, TemplateKind::Components,
                                                         TemplateKind::TimeFunctions, TemplateKind::ComponentFunctions};
    // The title column has no column, so a new-analysis command falls through to false, as does
    // any command this menu does not add.
    if (column != nullptr && command >= kCommandNewCardsFromWindow && command <= kCommandNewComponentFunctionsFromWindow) {
        (void)OpenAnalysisOfColumn(*column, kKindOfCommand[size_t(command - kCommandNewCardsFromWindow)]);
        return true;
    }
    return false;
}

}  // namespace vek
