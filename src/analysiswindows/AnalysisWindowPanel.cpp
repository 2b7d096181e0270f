// AnalysisWindow's panel and grid: the outline of pages and their controls, the lists that follow the
// panel's height, the grid's columns by kind with their menu, and the drill tool.
#include "analysiswindows/AnalysisWindow.h"

#include <algorithm>

#include "analysiswindows/AnalysisSelectionPage.h"
#include "docwindows/DefinitionBlocks.h"
#include "docwindows/HeaderBar.h"
#include "docwindows/table/GridHeaderView.h"
#include "docwindows/table/TablePanelControls.h"
#include "drawing/DrawingState.h"
#include "foundation/messages/LocalizedText.h"
#include "gui/MenuRequest.h"
#include "gui/editing/TextField.h"
#include "gui/controls/PopupMenu.h"
#include "gui/lists/GridView.h"
#include "gui/lists/ListSupport.h"
#include "gui/lists/OutlineView.h"
#include "gui/lists/RowRequest.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// The pages' part of the panel, below the header bar.
constexpr int32_t kAnalysisPagesHeight = 135;
// The outline of the pages at the panel's left, at least this wide and wider for page titles that
// need more; the pages' controls beside it, this far right of its right edge.
constexpr int32_t kAnalysisOutlineWidth = 100;
constexpr int32_t kAnalysisPageGap = 12;
constexpr int32_t kAnalysisPageRowPitch = 20;
// The pages' controls keep this far from the window's right edge.
constexpr int32_t kAnalysisPageRightMargin = 4;
// The panel's stretching lists keep this much of the pages below them, and never shrink below a row.
constexpr int32_t kAnalysisPanelListMargin = 10;
constexpr int32_t kAnalysisPanelListMinimum = 20;
// The message kind of the column titles' context menu.
constexpr int32_t kAnalysisColumnMenuKind = 14;

}  // namespace

// --- Columns by kind ---------------------------------------------------------------------------------------

void AnalysisWindow::ClearColumns(int32_t kindCount)
{
    while (FirstColumn() != nullptr)
        delete FirstColumn();
    columnKinds.clear();
    columnOfKind.assign(size_t(kindCount), nullptr);
}

ColumnHeader& AnalysisWindow::AddKindColumn(int32_t kind, int32_t width)
{
    auto* column = new ColumnHeader(*this, 0, width);
    columnKinds.push_back(kind);
    columnOfKind[size_t(kind)] = column;
    return *column;
}

int32_t AnalysisWindow::KindOfColumn(int32_t index) const
{
    return index >= 0 && index < int32_t(columnKinds.size()) ? columnKinds[size_t(index)] : -1;
}

void AnalysisWindow::SetCurrentColumn(int32_t kind)
{
    currentColumn = kind >= 0 && kind < int32_t(columnOfKind.size()) ? kind : -1;
}

int32_t AnalysisWindow::ClickColumnTitle(InputEvent& event, ColumnHeader& column)
{
    const int32_t kind = KindOfColumn(column.Index());
    if (kind >= 0)
        SetCurrentColumn(kind);
    return TableWindow::ClickColumnTitle(event, column);
}

int32_t AnalysisWindow::AddContextCommands(InputEvent& event, ColumnHeader& column)
{
    const int32_t kind = KindOfColumn(column.Index());
    if (HeaderView() == nullptr || kind < 0)
        return 0;
    contextColumn = kind;
    (void)TrackPaneDrag(*HeaderView(), kAnalysisColumnMenuKind, event, -1);
    contextColumn = -1;
    return 1;
}

void AnalysisWindow::CollectColumnCommands(MenuRequest&, int32_t) const {}

bool AnalysisWindow::PerformColumnCommand(int32_t, int32_t) { return false; }

void AnalysisWindow::HandleMessage(MenuRequest& record)
{
    if (record.messageKind != kAnalysisColumnMenuKind || contextColumn < 0) {
        TableWindow::HandleMessage(record);
        return;
    }
    switch (record.phase) {
    case 0:
        CollectColumnCommands(record, contextColumn);
        break;
    case 1:
        record.enabled = 1;
        break;
    case 3:
        if (!PerformColumnCommand(record.index, contextColumn))
            TableWindow::HandleMessage(record);
        break;
    default:
        TableWindow::HandleMessage(record);
        break;
    }
}

void AnalysisWindow::AddContextCommands(MenuRequest& record, GridCell)
{
    // The clipboard's commands paste no definition into the grid; the selection a kind edits takes a
    // "## Selection" block.
    if (EditedSelection() != nullptr) {
        const int32_t kind = GetClipboardSectionKind();
        if (kind == kPasteSelection || kind == kPasteSelections)
            AddMenuCommand(record, kClipboardPaste, false);
    }
    for (int32_t command = kCommandNewCardsFromWindow; command <= kCommandNewComponentFunctionsFromWindow; ++command)
        AddMenuCommand(record, command, command == kCommandNewCardsFromWindow);
}

bool AnalysisWindow::ContextCommand(int32_t command, GridCell at)
{
    if (command >= kCommandNewCardsFromWindow && command <= kCommandNewComponentFunctionsFromWindow)
        return DoTemplateCommand(command);
    return TableWindow::ContextCommand(command, at);
}

// --- The drill tool ----------------------------------------------------------------------------------------

int32_t AnalysisWindow::GetClickTool(const InputEvent& event)
{
    // A window without a strip has no tool chosen: it clicks with the select tool, since any other
    // acted on a single click's release.
    const int32_t tool = ToolStrip() != nullptr ? TableWindow::GetClickTool(event) : kSelectCellsTool;
    // Shift extends a selection and the control key asks for the context menu; the other modifiers
    // drill into the clicked row without leaving the select tool.
    if (tool == kSelectCellsTool && (event.command != 0 || event.option != 0))
        return kDrillTool;
    return tool;
}

int32_t AnalysisWindow::GridAdjustCursor(InputEvent& event)
{
    if (GetClickTool(event) == kDrillTool && RowAtPoint(event.point) >= 0) {
        SetCursorById(kDrillCursor);
        return 1;
    }
    return TableWindow::GridAdjustCursor(event);
}

// --- The panel's pages -------------------------------------------------------------------------------------

int32_t AnalysisWindow::GetPanelHeight() { return HeaderBar::kHeight + kAnalysisPagesHeight; }

int32_t AnalysisWindow::PagesHeight() const { return PanelHeight() - HeaderBar::kHeight; }

FormLayout AnalysisWindow::PageLayout() const
{
    return FormLayout(HeaderBar::kHeight, PageLeft(), kAnalysisPageRowPitch);
}

int32_t AnalysisWindow::PageLeft() const { return std::max(kAnalysisOutlineWidth, GetOutlineWidth()) + kAnalysisPageGap; }

int32_t AnalysisWindow::PageWidth() const { return Bounds().Width() - PageLeft() - kAnalysisPageRightMargin; }

void AnalysisWindow::CreatePages(std::span<const PageNode> nodes)
{
    pageNodes.assign(nodes.begin(), nodes.end());
    CreateOutlineView(kAnalysisOutlineWidth, PagesHeight());
    // The pages' controls stand where the content view would: the window shows them itself.
    if (ContentView() != nullptr)
        ContentView()->SetVisible(false);
    for (const PageNode& node : pageNodes)
        (void)AddOutlineNode(nullptr, node.page);
    // The outline shows every page's title whole, and the pages move right by what it widens.
    SetOutlineWidth(std::max(kAnalysisOutlineWidth, Outline()->WidthShowingRows()));
}

GridView* AnalysisWindow::BindPanelList(GridView* list, PanelList behaviour)
{
    stretchingLists.push_back(list);
    return callbacks.OnRows(list, [behaviour = std::move(behaviour)](RowRequest& record) {
        switch (record.kind) {
        case RowRequestKind::Count:
            record.rowCount = behaviour.count();
            break;
        case RowRequestKind::Height:
            record.rowHeight = behaviour.rowHeight;
            break;
        case RowRequestKind::Draw:
            behaviour.draw(record);
            break;
        case RowRequestKind::TakesFocus:
        case RowRequestKind::MaySelect:
            record.answer = 1;
            break;
        case RowRequestKind::SelectionChanged:
            if (behaviour.selected && record.answer == 1 && record.row >= 0 && record.row < behaviour.count())
                behaviour.selected(record.row);
            break;
        case RowRequestKind::Click:
            if (behaviour.click && behaviour.click(record))
                record.handled = 1;
            break;
        default:
            break;
        }
    });
}

void AnalysisWindow::AdjustLayout(int32_t panelGrowth, int32_t growthBelow)
{
    TableWindow::AdjustLayout(panelGrowth, growthBelow);
    const int32_t height = std::max(PagesHeight() - kAnalysisPanelListMargin, kAnalysisPanelListMinimum);
    for (GridView* list : stretchingLists) {
        const int32_t now = list->Bounds().Height();
        if (now != height)
            list->ResizeBy(0, height - now);
    }
}

void AnalysisWindow::ShowPanelPage(int32_t page)
{
    const bool changed = page != panelPage;
    panelPage = page;
    if (!pageNodes.empty() && changed) {
        // The selection page's rows exist only while it is shown: what they changed is kept first.
        if (selectionPage != nullptr && selectionPage->Hide())
            SelectionEdited();
        if (page == kSelectionPage) {
            if (SelectionTexts* edited = EditedSelection()) {
                if (selectionPage == nullptr)
                    selectionPage = std::make_unique<AnalysisSelectionPage>(*this, shownNode->GetBase(), SelectionSubsets());
                selectionPage->Show(*edited, Point{int16_t(HeaderBar::kHeight), int16_t(PageLeft())});
            }
        }
        // A control may stand on several pages: it shows when any of them is shown.
        for (const auto& [onPage, pane] : pagePanes) {
            if (onPage != page)
                pane->SetVisible(false);
        }
        for (const auto& [onPage, pane] : pagePanes) {
            if (onPage == page)
                pane->SetVisible(true);
        }
        // The table window's pages: the export options, the print group, the grid group, the notes
        // with the window's subsets; each alone at the page's top left.
        const Point pageOrigin{int16_t(HeaderBar::kHeight + 2), int16_t(PageLeft())};
        switch (page) {
        case kExportPage: BuildPanelPart(TablePanelPart::Export, pageOrigin); break;
        case kPrintingPage: BuildPanelPart(TablePanelPart::Printing, pageOrigin); break;
        case kGridPage: BuildPanelPart(TablePanelPart::Grid, pageOrigin); break;
        case kNotesPage: BuildPanelPart(TablePanelPart::Notes, pageOrigin); break;
        default: RemoveExportOptionsPanel(); break;
        }
        LoadPanel();
    }
    // A page without a node of its own (one a kind shows for several nodes) keeps the outline's choice.
    if (Outline() != nullptr && changed && Outline()->FindNodeById(page) != nullptr)
        SelectOutlineNodeById(page);
}

void AnalysisWindow::ReshowPanelPage()
{
    const int32_t page = panelPage;
    // Forgotten, so that the outline's reselection lays the page out again rather than finding it shown.
    panelPage = -1;
    ReselectOutlineNode();
    if (panelPage < 0)
        ShowPanelPage(page);
}

CommandTarget* AnalysisWindow::OutlineNotify(OutlineRequest& record)
{
    if (record.view != Outline())
        return TableWindow::OutlineNotify(record);
    switch (record.kind) {
    case OutlineRequestKind::Text:
        for (const PageNode& node : pageNodes) {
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

// --- The controls' events go to the callbacks bound where they were made ----------------------------------

CommandTarget* AnalysisWindow::RowCount(RowRequest& record)
{
    return callbacks.Rows(record) ? this : DocumentWindow::RowCount(record);
}

CommandTarget* AnalysisWindow::PopupNotify(PopupItemRecord& record)
{
    return callbacks.Popup(record) ? this : TableWindow::PopupNotify(record);
}

CommandTarget* AnalysisWindow::ControlChanged(Control& control)
{
    return callbacks.Changed(control) ? this : TableWindow::ControlChanged(control);
}

CommandTarget* AnalysisWindow::FormatControlText(String& text, Control& control)
{
    if (selectionPage != nullptr && selectionPage->IsShown()) {
        if (selectionPage->FormatControlText(text, control)) {
            if (selectionPage->Capture())
                SelectionEdited();
            return this;
        }
        CommandTarget* answer = callbacks.Changed(control) ? this : TableWindow::FormatControlText(text, control);
        // A date or text row of the strip has put its text into the page's working copy.
        if (selectionPage->Capture())
            SelectionEdited();
        return answer;
    }
    return callbacks.Changed(control) ? this : TableWindow::FormatControlText(text, control);
}

CommandTarget* AnalysisWindow::TargetChanged(CommandTarget* target, int32_t code)
{
    CommandTarget* answer = TableWindow::TargetChanged(target, code);
    if (selectionPage == nullptr || !selectionPage->IsShown())
        return answer;
    // A component row's committed text has gone into the working copy once the row formatted it.
    if ((code == kTextCommitted || code == kTextReformatted) && selectionPage->Capture())
        SelectionEdited();
    return answer;
}

AnalysisSelectionPage* AnalysisWindow::SelectionPage() const
{
    return selectionPage != nullptr && selectionPage->IsShown() ? selectionPage.get() : nullptr;
}

CommandTarget* AnalysisWindow::ControlCommand(Control& control)
{
    return callbacks.Command(control) ? this : TableWindow::ControlCommand(control);
}

bool AnalysisWindow::TrackRowDrag(RowRequest& record, const std::function<bool(int32_t from, int32_t to)>& move)
{
    if (record.event == nullptr || record.event->doubleClick || IsContextClick(*record.event) || record.event->shift ||
        record.event->command)
        return false;
    GridView& list = *record.view;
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
    // A press let go on its own row is a plain click: the list selects the row.
    if (to == from || !move(from, to))
        return false;
    list.SelectOnlyRow(to);
    return true;
}

}  // namespace vek
