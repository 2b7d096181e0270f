// CardsAnalysisWindow's panel: the outline of its pages and the controls of the columns and options
// pages, each bound to the window's settings, which every change writes back into the template.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <algorithm>
#include <array>

#include "analysis/cards/CardsTemplate.h"
#include "docwindows/HeaderBar.h"
#include "docwindows/controls/DecimalsPopup.h"
#include "docwindows/controls/DisplayCodePopup.h"
#include "docwindows/table/ExportOptionsPanel.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/CodedChoicePopup.h"
#include "gui/dialogs/TripleChoicePopup.h"
#include "gui/PushButton.h"
#include "gui/lists/GridView.h"
#include "gui/lists/ListSupport.h"
#include "gui/lists/OutlineView.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "gui/lists/RowRequest.h"
#include "platform/events/InputEvent.h"
#include "model/base/Base.h"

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
struct CardsPageNode {
    int32_t page;
    int32_t textId;
};
constexpr std::array<CardsPageNode, 7> kCardsPageNodes{{
    {CardsAnalysisWindow::kSelectionPage, text::kPageSelection},
    {CardsAnalysisWindow::kExportPage, text::kPageExport},
    {CardsAnalysisWindow::kColumnsPage, text::kPageColumns},
    {CardsAnalysisWindow::kOptionsPage, text::kPageOptions},
    {901, text::kPagePrinting},
    {902, text::kPageGrid},
    {903, text::kPageNotes},
}};
constexpr std::array<int32_t, 3> kCardsContentTexts{text::kCardsContentNone, text::kCardsContentMatching,
                                                    text::kCardsContentAll};

constexpr int32_t kCardsOutlineWidth = 100;
constexpr int32_t kCardsPageLeft = kCardsOutlineWidth + 12;
constexpr int32_t kColumnListRowHeight = 14;
constexpr int32_t kSortListRowHeight = 19;
constexpr int32_t kColumnMarkWidth = 14;

// A page's control, by its place from the top of the pages (below the header bar) and from their left.
constexpr int32_t kCardsSortListTop = 20;

OriginSize CardsPanelFrame(int32_t top, int32_t left, int32_t height, int32_t width)
{
    return OriginSize{int16_t(HeaderBar::kHeight + top), int16_t(kCardsPageLeft + left), int16_t(height), int16_t(width)};
}

bool IsCardsDimensionColumn(int32_t kind) { return DimensionOfCardsColumn(kind) >= 0; }

}  // namespace

void CardsAnalysisWindow::BuildPanel()
{
    const int32_t pagesHeight = PanelHeight() - HeaderBar::kHeight;
    CreateOutlineView(kCardsOutlineWidth, pagesHeight);
    // The pages' controls stand where the content view would: the window shows them itself.
    if (ContentView() != nullptr)
        ContentView()->SetVisible(false);
    for (const CardsPageNode& node : kCardsPageNodes)
        (void)AddOutlineNode(nullptr, node.page);

    panel = std::make_unique<PanelControls>();
    PanelControls& controls = *panel;
    controls.columnList = new GridView(*this, CardsPanelFrame(4, 0, pagesHeight - 10, 170), cards_item::kColumnList, 16, true);
    controls.shownBox = new CheckBox(*this, CardsPanelFrame(6, 180, 14, 200), cards_item::kShown, true);
    controls.shownBox->SetLabel(text::kColumnShown);
    controls.display = new DisplayCodePopup(*this, CardsPanelFrame(26, 180, 15, 220), cards_item::kDisplay, -1);
    controls.display->SetTitle(text::kColumnDisplayLabel);
    controls.decimals = new DecimalsPopup(*this, CardsPanelFrame(46, 180, 15, 220), cards_item::kDecimals, 0, 0);
    controls.decimals->SetTitle(text::kColumnDecimalsLabel);
    controls.colours = new TripleChoicePopup(*this, CardsPanelFrame(66, 180, 15, 220), cards_item::kColours, 0);
    controls.colours->SetTitle(text::kColourModeCaption);

    controls.groups = new PopupButton(*this, CardsPanelFrame(6, 0, 15, 200), cards_item::kGroups,
                                      int32_t(kCardsContentTexts.size()), 0, true);
    controls.groups->SetTitle(text::kCardsGroupsLabel);
    controls.lines = new PopupButton(*this, CardsPanelFrame(26, 0, 15, 200), cards_item::kLines,
                                     int32_t(kCardsContentTexts.size()), 0, true);
    controls.lines->SetTitle(text::kCardsLinesLabel);
    controls.dates = new CodedChoicePopup(*this, CardsPanelFrame(46, 0, 15, 200), cards_item::kDates, 0);
    controls.dates->SetTitle(text::kCardsDateLabel);
    // The sort list's title stands above it, inside the page.
    controls.sortList = new GridView(*this, CardsPanelFrame(kCardsSortListTop, 210, pagesHeight - kCardsSortListTop - 6, 190),
                                     cards_item::kSortList, 16, true);
    controls.sortList->SetTitle(LoadText(text::kSortByLabel));
    controls.shadedCards = new CheckBox(*this, CardsPanelFrame(68, 0, 14, 200), cards_item::kShadedCards, true);
    controls.shadedCards->SetLabel(text::kCardRowsShaded);
    controls.addSortKey = new PushButton(*this, CardsPanelFrame(90, 0, 20, 95), cards_item::kAddSortKey);
    controls.addSortKey->SetLabel(text::kAddSortKey);
    controls.removeSortKey = new PushButton(*this, CardsPanelFrame(90, 105, 20, 95), cards_item::kRemoveSortKey);
    controls.removeSortKey->SetLabel(text::kRemoveSortKey);

    ListColumns();
    LoadPanel();
    ShowPanelPage(kOptionsPage);
}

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

    const int32_t kind = currentColumn;
    const bool any = kind >= 0;
    const bool dimension = any && IsCardsDimensionColumn(kind);
    const int32_t field = any ? ValueFieldOfCardsColumn(kind) : -1;
    const TableColumn column = any ? settings.columns[size_t(kind)] : TableColumn{};
    controls.shownBox->SetValue(column.shown != 0);
    controls.shownBox->SetEnabled(any);
    controls.display->SetValue(dimension ? column.itemDisplay : -1);
    controls.display->SetEnabled(dimension);
    controls.decimals->SetColumn(field >= 0 ? &shownTemplate->GetBase() : nullptr, field);
    controls.decimals->SetValue(field >= 0 ? settings.ValueDecimals(shownTemplate->GetBase(), field) : 0);
    controls.decimals->SetEnabled(field >= 0);
    controls.colours->SelectItem(field >= 0 ? std::clamp(column.signColouring, 0, 2) : 0, 0);
    controls.colours->SetEnabled(field >= 0);
    const auto it = std::find(listedColumns.begin(), listedColumns.end(), kind);
    if (it != listedColumns.end())
        controls.columnList->SelectOnlyRow(int32_t(it - listedColumns.begin()));
    controls.columnList->InvalidateRow(-1, false);
    controls.shadedCards->SetValue(settings.gcFlag != 0);
    controls.sortList->UpdateRowCount();
    EnableSortButtons();
}

void CardsAnalysisWindow::EnableSortButtons()
{
    const int32_t count = std::clamp(Settings().sortKeyCount, 1, kMaxCardsSortKeys);
    const bool freeColumn = std::any_of(listedColumns.begin(), listedColumns.end(), [&](int32_t kind) {
        return IsSortableCardsColumn(kind) && SortKeyOfKind(kind) < 0;
    });
    panel->addSortKey->SetEnabled(count < kMaxCardsSortKeys && freeColumn);
    panel->removeSortKey->SetEnabled(count > 1);
}

void CardsAnalysisWindow::ShowPanelPage(int32_t page)
{
    const bool changed = page != panelPage;
    panelPage = page;
    if (panel != nullptr && changed) {
        PanelControls& controls = *panel;
        for (Pane* pane : std::initializer_list<Pane*>{controls.columnList, controls.shownBox, controls.display,
                                                       controls.decimals, controls.colours})
            pane->SetVisible(page == kColumnsPage);
        for (Pane* pane : std::initializer_list<Pane*>{controls.groups, controls.lines, controls.dates, controls.sortList,
                                                       controls.shadedCards, controls.addSortKey, controls.removeSortKey})
            pane->SetVisible(page == kOptionsPage);
        if (page == kExportPage)
            BuildExportOptionsPanel(Point{int16_t(HeaderBar::kHeight + 2), int16_t(kCardsPageLeft)});
        else
            RemoveExportOptionsPanel();
        LoadPanel();
    }
    if (Outline() != nullptr && changed)
        SelectOutlineNodeById(page);
}

CommandTarget* CardsAnalysisWindow::OutlineNotify(OutlineRequest& record)
{
    if (record.view != Outline())
        return TableWindow::OutlineNotify(record);
    switch (record.kind) {
    case OutlineRequestKind::Text:
        for (const CardsPageNode& node : kCardsPageNodes) {
            if (node.page == record.id)
                record.text = LoadText(node.textId);
        }
        break;
    case OutlineRequestKind::Selected:
        if (!record.node->IsRoot())
            ShowPanelPage(record.id);
        break;
    default:
        break;
    }
    return this;
}

void CardsAnalysisWindow::DrawPanelListRow(RowRequest& record)
{
    const bool columns = record.view == panel->columnList;
    Rect text = record.rowRect;
    if (columns) {
        if (record.row < 0 || record.row >= int32_t(listedColumns.size()))
            return;
        const int32_t kind = listedColumns[size_t(record.row)];
        if (Settings().columns[size_t(kind)].shown != 0) {
            const int32_t middle = (record.rowRect.top + record.rowRect.bottom) / 2;
            FillRectColor(MakeRect(record.rowRect.left + 4, middle - 3, record.rowRect.left + 10, middle + 3), 10);
        }
        text.left = ClampCoordinate(text.left + kColumnMarkWidth);
        DrawTextInRect(text, ColumnCaption(kind));
        record.answer = panel->columnList->IsRowSelected(record.row) ? 1 : 0;
        return;
    }
    const CardsSettings& settings = Settings();
    if (record.row < 0 || record.row >= std::clamp(settings.sortKeyCount, 1, kMaxCardsSortKeys))
        return;
    const CardsSortKey& key = settings.sortKeys[size_t(record.row)];
    // While a key is dragged, the row it would go to is drawn inverted.
    record.answer = record.row == sortDropRow || (sortDropRow < 0 && panel->sortList->IsRowSelected(record.row)) ? 1 : 0;
    std::string line = std::to_string(record.row + 1) + ". " + ColumnCaption(key.column) + "  " +
                       LoadText(CardsSortKeyDirectionText(key));
    text.left = ClampCoordinate(text.left + 4);
    DrawTextInRect(text, line);
}

CommandTarget* CardsAnalysisWindow::RowCount(RowRequest& record)
{
    if (panel == nullptr || (record.view != panel->columnList && record.view != panel->sortList))
        return DocumentWindow::RowCount(record);
    const bool columns = record.view == panel->columnList;
    switch (record.kind) {
    case RowRequestKind::Count:
        record.rowCount = columns ? int32_t(listedColumns.size()) : std::clamp(Settings().sortKeyCount, 1, kMaxCardsSortKeys);
        break;
    case RowRequestKind::Height:
        record.rowHeight = columns ? kColumnListRowHeight : kSortListRowHeight;
        break;
    case RowRequestKind::Draw:
        DrawPanelListRow(record);
        break;
    case RowRequestKind::TakesFocus:
    case RowRequestKind::MaySelect:
        record.answer = 1;
        break;
    case RowRequestKind::SelectionChanged:
        if (columns && record.answer == 1 && record.row >= 0 && record.row < int32_t(listedColumns.size())) {
            SetCurrentColumn(listedColumns[size_t(record.row)]);
            LoadPanel();
        }
        break;
    case RowRequestKind::Click:
        // A click on a row's mark shows or hides its column, and selects nothing.
        if (columns && record.event != nullptr && record.row >= 0 && record.row < int32_t(listedColumns.size()) &&
            record.event->point.h < record.view->RowRect(record.row).left + kColumnMarkWidth) {
            const int32_t kind = listedColumns[size_t(record.row)];
            SetColumnShown(kind, Settings().columns[size_t(kind)].shown == 0);
            record.handled = 1;
        } else if (!columns && TrackSortKeyDrag(record)) {
            record.handled = 1;
        }
        break;
    default:
        break;
    }
    return this;
}

CommandTarget* CardsAnalysisWindow::PopupNotify(PopupItemRecord& record)
{
    const int32_t id = record.popup != nullptr ? record.popup->ControlId() : 0;
    if (panel == nullptr || id < cards_item::kGroups || id > cards_item::kColours || id == cards_item::kColumnList ||
        id == cards_item::kShown)
        return TableWindow::PopupNotify(record);
    CardsSettings& settings = analysis.Settings();
    if (id == cards_item::kGroups || id == cards_item::kLines) {
        if (record.kind == PopupItemKind::Describe) {
            if (record.index >= 0 && record.index < int32_t(kCardsContentTexts.size()))
                record.text = LoadText(kCardsContentTexts[size_t(record.index)]);
            return this;
        }
        (id == cards_item::kGroups ? settings.groupsContent : settings.linesContent) =
            CardsContent(std::clamp(record.popup->CurrentItem(), 0, 2));
        CommitSettings(SettingsEffect::Recompute);
        return this;
    }
    if (record.kind != PopupItemKind::Chosen)
        return TableWindow::PopupNotify(record);
    const int32_t kind = currentColumn;
    switch (id) {
    case cards_item::kDates:
        settings.dateStyle = panel->dates->Value();
        break;
    case cards_item::kDisplay:
        if (kind < 0 || !IsCardsDimensionColumn(kind))
            return this;
        settings.columns[size_t(kind)].itemDisplay = panel->display->Value();
        break;
    case cards_item::kDecimals:
        if (kind < 0 || ValueFieldOfCardsColumn(kind) < 0)
            return this;
        settings.columns[size_t(kind)].decimals = panel->decimals->Value();
        break;
    case cards_item::kColours:
        if (kind < 0 || ValueFieldOfCardsColumn(kind) < 0)
            return this;
        settings.columns[size_t(kind)].signColouring = panel->colours->Value();
        break;
    default:
        return TableWindow::PopupNotify(record);
    }
    // What the cells show changed, not which rows there are.
    CommitSettings(SettingsEffect::Relayout);
    return this;
}

CommandTarget* CardsAnalysisWindow::ControlChanged(Control& control)
{
    if (panel != nullptr && &control == panel->shownBox) {
        if (currentColumn >= 0)
            SetColumnShown(currentColumn, panel->shownBox->Value());
        return this;
    }
    if (panel != nullptr && &control == panel->shadedCards) {
        analysis.Settings().gcFlag = panel->shadedCards->Value() ? 1 : 0;
        CommitSettings(SettingsEffect::Relayout);
        return this;
    }
    return TableWindow::ControlChanged(control);
}

CommandTarget* CardsAnalysisWindow::ControlCommand(Control& control)
{
    if (panel != nullptr && &control == panel->addSortKey) {
        if (AddSortKey())
            panel->sortList->SelectOnlyRow(std::clamp(Settings().sortKeyCount, 1, kMaxCardsSortKeys) - 1);
        return this;
    }
    if (panel != nullptr && &control == panel->removeSortKey) {
        const int32_t selected = panel->sortList->FirstSelectedRow();
        const int32_t count = std::clamp(Settings().sortKeyCount, 1, kMaxCardsSortKeys);
        if (RemoveSortKey(selected >= 0 && selected < count ? selected : count - 1))
            panel->sortList->DeselectAll();
        return this;
    }
    return TableWindow::ControlCommand(control);
}

bool CardsAnalysisWindow::TrackSortKeyDrag(RowRequest& record)
{
    if (record.event == nullptr || record.event->doubleClick || IsContextClick(*record.event) || record.event->shift ||
        record.event->command)
        return false;
    GridView& list = *panel->sortList;
    const int32_t from = record.row;
    sortDropRow = from;
    list.InvalidateRow(-1, false);
    InputEvent tracked = *record.event;
    while (tracked.WaitMouseStillDown()) {
        const int32_t now = list.RowAtPoint(TrackedPointToLocal(list, tracked.point));
        if (now >= 0 && now != sortDropRow) {
            sortDropRow = now;
            list.InvalidateRow(-1, false);
        }
    }
    const int32_t released = list.RowAtPoint(TrackedPointToLocal(list, tracked.point));
    const int32_t to = released >= 0 ? released : sortDropRow;
    sortDropRow = -1;
    list.InvalidateRow(-1, false);
    // A press let go on its own row is a plain click: the list selects the key.
    if (to == from || !MoveSortKey(from, to))
        return false;
    list.SelectOnlyRow(to);
    return true;
}

}  // namespace vek
