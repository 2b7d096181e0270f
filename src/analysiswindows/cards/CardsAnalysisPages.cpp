// CardsAnalysisWindow's panel: the controls of the columns and options pages, each bound where it is
// made to the setting it converts; every change is written back into the template.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <algorithm>
#include <array>

#include "analysis/cards/CardsTemplate.h"
#include "docwindows/controls/DecimalsPopup.h"
#include "docwindows/controls/DisplayCodePopup.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "drawing/TextStyle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/FormLayout.h"
#include "gui/PushButton.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/CodedChoicePopup.h"
#include "gui/dialogs/TripleChoicePopup.h"
#include "gui/lists/GridView.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/RowRequest.h"
#include "model/base/Base.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

namespace cards_item {
constexpr int32_t kGroups = 63;
constexpr int32_t kLines = 64;
constexpr int32_t kColumnList = 65;
constexpr int32_t kShown = 66;
constexpr int32_t kDates = 67;
constexpr int32_t kDisplay = 68;
constexpr int32_t kDecimals = 69;
constexpr int32_t kColours = 70;
constexpr int32_t kSortList = 71;
constexpr int32_t kShadedCards = 76;
constexpr int32_t kAddSortKey = 10314;
constexpr int32_t kRemoveSortKey = 10315;
}  // namespace cards_item

// The pages (outline node ids) and their texts, in the outline's order.
constexpr std::array<AnalysisWindow::PageNode, 7> kCardsPageNodes{{
    {AnalysisWindow::kSelectionPage, text::kPageSelection},
    {AnalysisWindow::kExportPage, text::kPageExport},
    {CardsAnalysisWindow::kColumnsPage, text::kPageColumns},
    {CardsAnalysisWindow::kOptionsPage, text::kPageOptions},
    {AnalysisWindow::kPrintingPage, text::kPagePrinting},
    {AnalysisWindow::kGridPage, text::kPageGrid},
    {AnalysisWindow::kNotesPage, text::kPageNotes},
}};
constexpr std::array<int32_t, 3> kCardsContentTexts{text::kCardsContentNone, text::kCardsContentMatching,
                                                    text::kCardsContentAll};

// kColumnMarkWidth is the strip at the left of each columns-list row: the shown mark is drawn
// inside it, a click inside it shows or hides the column, and the caption text starts after it.
constexpr int32_t kColumnListRowHeight = 14;
constexpr int32_t kSortListRowHeight = 19;
constexpr int32_t kColumnMarkWidth = 14;
// The sort list's title stands above it, inside the page.
constexpr int32_t kCardsSortListTop = 20;

// A column kind counts as a dimension column when DimensionOfCardsColumn gives it a non-negative
// dimension; only such columns take a display code.
bool IsCardsDimensionColumn(int32_t kind) { return DimensionOfCardsColumn(kind) >= 0; }

// Serves as the describe callback of the content popups: items 0 to 2 get their loaded text, and
// any other index, such as -1 or 3, gets nullptr.
const char* CardsContentText(int32_t index)
{
    return index >= 0 && index < int32_t(kCardsContentTexts.size()) ? LoadText(kCardsContentTexts[size_t(index)]) : nullptr;
}

}  // namespace

// The order matters: the pages must exist before OnPage attaches controls to them, the panel
// before the builders fill it, and both lists before ListColumns updates their row counts;
// LoadPanel then copies the settings into the controls.
void CardsAnalysisWindow::BuildPanel()
{
    CreatePages(kCardsPageNodes);
    panel = std::make_unique<PanelControls>();
    BuildColumnsPage();
    BuildOptionsPage();
    ListColumns();
    LoadPanel();
    ShowPanelPage(kOptionsPage);
}

void CardsAnalysisWindow::BuildColumnsPage()
{
    PanelControls& controls = *panel;
    ControlCallbacks& on = Callbacks();
    FormLayout layout = PageLayout();
    layout.Column(0, 170, 4);
    PanelList columns;
    columns.rowHeight = kColumnListRowHeight;
    // The count is read from listedColumns at each call, so the UpdateRowCount in ListColumns
    // picks up a changed list.
    columns.count = [this] { return int32_t(listedColumns.size()); };
    columns.draw = [this](RowRequest& record) { DrawPanelListRow(record); };
    // The selected row maps through listedColumns to a column kind; LoadPanel then shows that
    // column's settings on the right.
    columns.selected = [this](int32_t row) {
        SetCurrentColumn(listedColumns[size_t(row)]);
        LoadPanel();
    };
    // A click on a row's mark shows or hides its column, and selects nothing.
    columns.click = [this](RowRequest& record) {
        // Returning false leaves the click to the list's usual selection. With a row whose left
        // edge is 0, a click at h 0 to 13 toggles the column and a click at h 14 or more selects
        // the row.
        if (record.event == nullptr || record.row < 0 || record.row >= int32_t(listedColumns.size()) ||
            record.event->point.h >= record.view->RowRect(record.row).left + kColumnMarkWidth)
            return false;
        const int32_t kind = listedColumns[size_t(record.row)];
        // A column whose shown flag is 0 is shown, and any other is hidden.
        SetColumnShown(kind, Settings().columns[size_t(kind)].shown == 0);
        return true;
    };
    controls.columnList = BindPanelList(
        OnPage(kColumnsPage, new GridView(*this, layout.Rest(PagesHeight() - 6), cards_item::kColumnList, 16, true)),
        std::move(columns));

    layout.Column(180, 220, 6);
    // The box acts only while a column is current; with no current column, LoadPanel keeps it
    // disabled.
    controls.shownBox = on.OnChange(OnPage(kColumnsPage, new CheckBox(*this, layout.Row(14), cards_item::kShown, true)), [this] {
        if (CurrentColumn() >= 0)
            SetColumnShown(CurrentColumn(), panel->shownBox->Value());
    });
    controls.shownBox->SetLabel(text::kColumnShown);
    // What the cells show changes, not which rows there are: each of these lays the columns out anew.
    auto setColumn = [this](bool applies, int32_t TableColumn::*member, int32_t value) {
        const int32_t kind = CurrentColumn();
        if (kind < 0 || !applies)
            return;
        analysis.Settings().columns[size_t(kind)].*member = value;
        CommitSettings(SettingsEffect::Relayout);
    };
    // The display code applies only to dimension columns; the decimals and colouring popups below
    // apply only to columns that have a value field.
    controls.display = on.OnChoose(OnPage(kColumnsPage, new DisplayCodePopup(*this, layout.Row(15), cards_item::kDisplay, -1)),
                                   [this, setColumn] {
                                       setColumn(IsCardsDimensionColumn(CurrentColumn()), &TableColumn::itemDisplay,
                                                 panel->display->Value());
                                   });
    controls.display->SetTitle(text::kColumnDisplayLabel);
    controls.decimals = on.OnChoose(OnPage(kColumnsPage, new DecimalsPopup(*this, layout.Row(15), cards_item::kDecimals, 0, 0)),
                                    [this, setColumn] {
                                        setColumn(ValueFieldOfCardsColumn(CurrentColumn()) >= 0, &TableColumn::decimals,
                                                  panel->decimals->Value());
                                    });
    controls.decimals->SetTitle(text::kColumnDecimalsLabel);
    controls.colours = on.OnChoose(OnPage(kColumnsPage, new TripleChoicePopup(*this, layout.Row(15), cards_item::kColours, 0)),
                                   [this, setColumn] {
                                       setColumn(ValueFieldOfCardsColumn(CurrentColumn()) >= 0, &TableColumn::signColouring,
                                                 panel->colours->Value());
                                   });
    controls.colours->SetTitle(text::kColourModeCaption);
    AlignPopupTitles({controls.display, controls.decimals, controls.colours});
}

void CardsAnalysisWindow::BuildOptionsPage()
{
    PanelControls& controls = *panel;
    ControlCallbacks& on = Callbacks();
    FormLayout layout = PageLayout();
    // The two sort key buttons share the column: it widens where their captions need more than half.
    const int32_t buttonWidth =
        LabelWidthOfTexts(GetPresetStyle(PresetStyle::Geneva10), {text::kAddSortKey, text::kRemoveSortKey}) + 8;
    // The column is at least 200 wide. For example, buttons 80 wide give max(200, 170) = 200, and
    // buttons 120 wide give 250.
    const int32_t columnWidth = std::max(200, 2 * buttonWidth + 10);
    layout.Column(0, columnWidth, 6);
    // Builds a three-item popup described by CardsContentText, whose choice is written into the
    // given CardsSettings member. A choice recomputes rather than relays out, since the groups and
    // lines content decides which rows exist.
    auto contentPopup = [&](int32_t id, int32_t title, CardsContent CardsSettings::*member) {
        auto* popup = new PopupButton(*this, layout.Row(15), id, int32_t(kCardsContentTexts.size()), 0, true);
        popup->SetTitle(title);
        on.OnDescribe(OnPage(kOptionsPage, popup), CardsContentText);
        return on.OnChoose(popup, [this, popup, member] {
            // The clamp keeps the stored value within the three CardsContent choices, even if the
            // popup reports an item outside 0 to 2.
            analysis.Settings().*member = CardsContent(std::clamp(popup->CurrentItem(), 0, 2));
            CommitSettings(SettingsEffect::Recompute);
        });
    };
    controls.groups = contentPopup(cards_item::kGroups, text::kCardsGroupsLabel, &CardsSettings::groupsContent);
    controls.lines = contentPopup(cards_item::kLines, text::kCardsLinesLabel, &CardsSettings::linesContent);
    // The date style and the shading flag below change only how rows are drawn, so they relay out
    // without recomputing.
    controls.dates = on.OnChoose(OnPage(kOptionsPage, new CodedChoicePopup(*this, layout.Row(15), cards_item::kDates, 0)), [this] {
        analysis.Settings().dateStyle = panel->dates->Value();
        CommitSettings(SettingsEffect::Relayout);
    });
    controls.dates->SetTitle(text::kCardsDateLabel);
    AlignPopupTitles({controls.groups, controls.lines, controls.dates});
    controls.shadedCards =
        on.OnChange(OnPage(kOptionsPage, new CheckBox(*this, layout.Row(14), cards_item::kShadedCards, true)), [this] {
            analysis.Settings().gcFlag = panel->shadedCards->Value() ? 1 : 0;
            CommitSettings(SettingsEffect::Relayout);
        });
    controls.shadedCards->SetLabel(text::kCardRowsShaded);
    controls.addSortKey = on.OnCommand(
        OnPage(kOptionsPage, new PushButton(*this, layout.Cell(20, 0, 2, 10), cards_item::kAddSortKey)), [this] {
            // A key added by AddSortKey is always appended, so the last row of the sort list is
            // selected.
            if (AddSortKey())
                panel->sortList->SelectOnlyRow(SortKeyCount() - 1);
        });
    controls.addSortKey->SetLabel(text::kAddSortKey);
    controls.removeSortKey = on.OnCommand(
        OnPage(kOptionsPage, new PushButton(*this, layout.Cell(20, 1, 2, 10), cards_item::kRemoveSortKey)), [this] {
            // Removes the selected key, or the last key when no valid row is selected. For
            // example, with 3 keys and no selection (-1), key 2 is removed.
            const int32_t selected = panel->sortList->FirstSelectedRow();
            const int32_t count = SortKeyCount();
            if (RemoveSortKey(selected >= 0 && selected < count ? selected : count - 1))
                panel->sortList->DeselectAll();
        });
    controls.removeSortKey->SetLabel(text::kRemoveSortKey);

    // The sort list sits 10 to the right of the first column and starts lower, leaving room for
    // its title.
    layout.Column(columnWidth + 10, 190, kCardsSortListTop);
    PanelList keys;
    keys.rowHeight = kSortListRowHeight;
    keys.count = [this] { return SortKeyCount(); };
    keys.draw = [this](RowRequest& record) { DrawPanelListRow(record); };
    keys.click = [this](RowRequest& record) {
        // Dragging a row reorders the keys through MoveSortKey, which refuses moves out of range
        // or onto the key's own place.
        return TrackRowDrag(record, [this](int32_t from, int32_t to) { return MoveSortKey(from, to); });
    };
    controls.sortList = BindPanelList(
        OnPage(kOptionsPage, new GridView(*this, layout.Rest(PagesHeight() - 6), cards_item::kSortList, 16, true)),
        std::move(keys));
    controls.sortList->SetTitle(text::kSortByLabel);
}

// Lists the column kinds the base can show. It skips dimension columns whose dimension is above
// DimsInUse or has no components, and value columns whose field is not below ValueCount; for
// example, with 2 value fields, fields 0 and 1 are kept and field 2 is dropped.
void CardsAnalysisWindow::ListColumns()
{
    listedColumns.clear();
    const Base& base = shownTemplate->GetBase();
    for (int32_t kind = 0; kind < cards_column::kCount; ++kind) {
        const int32_t d = DimensionOfCardsColumn(kind);
        const int32_t field = ValueFieldOfCardsColumn(kind);
        if (d >= 0 && (d > base.DimsInUse() || !base.DimensionHasComponents(d)))
            continue;
        if (field >= 0 && field >= base.ValueCount())
            continue;
        listedColumns.push_back(kind);
    }
    // The lists are refreshed only once the panel exists.
    if (panel != nullptr) {
        panel->columnList->UpdateRowCount();
        panel->sortList->UpdateRowCount();
    }
}

void CardsAnalysisWindow::LoadPanel()
{
    if (panel == nullptr)
        return;
    PanelControls& controls = *panel;
    const CardsSettings& settings = Settings();
    controls.groups->SelectItem(int32_t(settings.groupsContent), 0);
    controls.lines->SelectItem(int32_t(settings.linesContent), 0);
    controls.dates->SelectItem(CodedChoicePopup::ItemOfValue(settings.dateStyle), 0);

    // With no current column (-1), a default TableColumn fills the column's controls, and they are
    // disabled.
    const int32_t kind = CurrentColumn();
    const bool any = kind >= 0;
    const bool dimension = any && IsCardsDimensionColumn(kind);
    const int32_t field = any ? ValueFieldOfCardsColumn(kind) : -1;
    const TableColumn column = any ? settings.columns[size_t(kind)] : TableColumn{};
    // The group column stays while groups are listed: the box says so and cannot be cleared.
    const bool held = any && Engine().IsColumnHeldShown(kind);
    // A held column shows as checked even when its own shown flag is 0.
    controls.shownBox->SetValue(column.shown != 0 || held);
    controls.shownBox->SetEnabled(any && !held);
    controls.display->SetValue(dimension ? column.itemDisplay : -1);
    controls.display->SetEnabled(dimension);
    controls.decimals->SetColumn(field >= 0 ? &shownTemplate->GetBase() : nullptr, field);
    controls.decimals->SetValue(field >= 0 ? settings.ValueDecimals(shownTemplate->GetBase(), field) : 0);
    controls.decimals->SetEnabled(field >= 0);
    // Colouring is a three-way choice, so the stored value is clamped to 0 to 2 before it is
    // selected.
    controls.colours->SelectItem(field >= 0 ? std::clamp(column.signColouring, 0, 2) : 0, 0);
    controls.colours->SetEnabled(field >= 0);
    // The row is selected only when the current column is among the listed ones; otherwise the
    // list's selection is left as it is.
    const auto it = std::find(listedColumns.begin(), listedColumns.end(), kind);
    if (it != listedColumns.end())
        controls.columnList->SelectOnlyRow(int32_t(it - listedColumns.begin()));
    controls.columnList->InvalidateRow(-1, false);
    controls.shadedCards->SetValue(settings.gcFlag != 0);
    controls.sortList->UpdateRowCount();
    EnableSortButtons();
}

// Add needs room below kMaxCardsSortKeys and some listed sortable column without a key. Remove
// needs at least two keys, because SortKeyCount never reports fewer than one.
void CardsAnalysisWindow::EnableSortButtons()
{
    const int32_t count = SortKeyCount();
    const bool freeColumn = std::any_of(listedColumns.begin(), listedColumns.end(), [&](int32_t kind) {
        return IsSortableCardsColumn(kind) && SortKeyOfKind(kind) < 0;
    });
    panel->addSortKey->SetEnabled(count < kMaxCardsSortKeys && freeColumn);
    panel->removeSortKey->SetEnabled(count > 1);
}

void CardsAnalysisWindow::DrawPanelListRow(RowRequest& record)
{
    // One drawer serves both lists, and the view tells them apart.
    const bool columns = record.view == panel->columnList;
    Rect text = record.rowRect;
    if (columns) {
        if (record.row < 0 || record.row >= int32_t(listedColumns.size()))
            return;
        const int32_t kind = listedColumns[size_t(record.row)];
        if (Settings().columns[size_t(kind)].shown != 0 || Engine().IsColumnHeldShown(kind)) {
            // The mark is a 6-pixel square inside the mark strip. For example, a row from 0 to 14
            // has middle 7, so the square spans 4 to 10 both across and down.
            const int32_t middle = (record.rowRect.top + record.rowRect.bottom) / 2;
            FillRectColor(MakeRect(record.rowRect.left + 4, middle - 3, record.rowRect.left + 10, middle + 3), 10);
        }
        text.left = ClampCoordinate(text.left + kColumnMarkWidth);
        DrawTextInRect(text, ColumnCaption(kind));
        // answer tells the list whether the row is drawn as selected.
        record.answer = panel->columnList->IsRowSelected(record.row) ? 1 : 0;
        return;
    }
    const CardsSettings& settings = Settings();
    if (record.row < 0 || record.row >= SortKeyCount())
        return;
    const CardsSortKey& key = settings.sortKeys[size_t(record.row)];
    // While a key is dragged, the row it would go to is drawn inverted.
    record.answer = record.row == SortDropRow() || (SortDropRow() < 0 && panel->sortList->IsRowSelected(record.row)) ? 1 : 0;
    // For example, row 0 reads "1. " followed by the column caption, two spaces and the key's
    // direction text.
    std::string line = std::to_string(record.row + 1) + ". " + ColumnCaption(key.column) + "  " +
                       LoadText(CardsSortKeyDirectionText(key));
    text.left = ClampCoordinate(text.left + 4);
    DrawTextInRect(text, line);
}

}  // namespace vek
