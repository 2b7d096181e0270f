// DimensionEditorWindow: construction, the copy of the dimension, the rows, cell edits, keys, menus,
// the panel and the change notifications; the openers.
#include "editors/dimension/DimensionEditorWindow.h"

#include <algorithm>

#include "docwindows/table/GridBodyView.h"
#include "drawing/ClipboardText.h"
#include "editors/dimension/DimensionPropertiesDialog.h"
#include "editors/dimension/SortComponentsDialog.h"
#include "editors/dimensionimportsetup/DimImportSetupWindow.h"
#include "foundation/memory/BitSet.h"
#include "foundation/memory/MemoryHandle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/OutOfMemory.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "gui/Application.h"
#include "gui/DrawingRoutines.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/MenuRequest.h"
#include "gui/controls/PopupMenu.h"
#include "gui/dialogs/NumberDialog.h"
#include "gui/PushButton.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/base/ModelServices.h"
#include "model/dimensions/Component.h"
#include "model/dimensions/Dimension.h"
#include "model/links/LinkRename.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

constexpr int32_t kDimensionEditorMemoryTest = 32768;
constexpr int32_t kDimensionEditorHeight = 308;
constexpr int32_t kDimensionPanelHeight = 31;
constexpr int32_t kDimensionHeaderHeight = 12;
// Characters a typed code, text or host code keeps.
constexpr int32_t kMaxComponentEntry = 1023;
constexpr int32_t kViewPopupId = 1;
constexpr int32_t kPropertiesButtonId = 2;
constexpr int32_t kSetupButtonId = 3;
constexpr int32_t kCommandNewComponent = 20;
constexpr int32_t kCommandOpenAll = 22;
constexpr int32_t kCommandOpenToLevel = 23;
constexpr int32_t kStateRedrawAll = 18;
// The popup's item index is the view mode: flat, indented, indented wide.
constexpr int32_t kViewModeTexts[] = {text::kViewFlat, text::kViewIndented, text::kViewIndentedWide};
// The message kind of the grid's context menu.
constexpr int32_t kComponentMenuKind = 11;
constexpr int32_t kDimensionKeyEnter = 3;
constexpr int32_t kDimensionKeyReturn = 13;
constexpr int32_t kDimensionKeyLeft = 28;
constexpr int32_t kDimensionKeyRight = 29;
constexpr int32_t kDimensionKeyUp = 30;
constexpr int32_t kDimensionKeyDown = 31;
// The background of the row a dragged row would go after or into.
constexpr int32_t kDropTargetColour = 3;

// Blanks off both ends (all of them for a code), cut at a character boundary to the entry limit; the
// user is asked first (message 2100) when the entry is longer. False when the user kept the old text.
bool PrepareComponentEntry(std::string& entry, bool code, Window* owner)
{
    // Codes lose every blank, e.g. " 19 10 " becomes "1910". Texts and host codes lose only
    // leading and trailing blanks, and all-blank entries become empty.
    if (code) {
        entry.erase(std::remove(entry.begin(), entry.end(), ' '), entry.end());
    } else {
        const size_t first = entry.find_first_not_of(' ');
        const size_t last = entry.find_last_not_of(' ');
        entry = first == std::string::npos ? std::string() : entry.substr(first, last - first + 1);
    }
    // The limit is counted in UTF-8 characters, not bytes.
    if (Utf8CharCount(entry.c_str()) <= kMaxComponentEntry)
        return true;
    Message message;
    message.code = message::kTextTooLong;
    message.AddText(entry.c_str());
    message.AddText(std::to_string(kMaxComponentEntry).c_str());
    message.AddNumber(text::kOk);
    message.AddNumber(text::kCancel);
    message.owner = owner;
    // An answer of 1 keeps the old text.
    if (ReportMessage(message) == 1)
        return false;
    // The cut falls between characters, never inside one.
    const char* p = entry.c_str();
    // The entry holds more characters than the limit, so stepping that many characters stays
    // inside the string.
    for (int32_t i = 0; i < kMaxComponentEntry; ++i)
        Utf8NextChar(p);
    entry.resize(size_t(p - entry.c_str()));
    return true;
}

// The view popup is 19 wider than its widest item; the two buttons follow it.
int32_t ViewPopupWidth()
{
    int32_t width = 0;
    // Measured on the default text style, over all three view texts.
    for (int32_t textId : kViewModeTexts)
        width = std::max(width, MeasureTextWidthInStyle(TextStyle{}, LoadText(textId)) + 19);
    return width;
}

// The three columns side by side, and at least the panel's popup and buttons.
int32_t EditorWidth(const Dimension& d)
{
    // Example: code, text and host widths 100, 200 and 100 give 424. With a popup 100 wide the
    // panel needs 113 + 278 = 391, so the width is 424.
    return std::max(d.GetCodeWidth() + d.GetTextWidth() + d.GetHostWidth() + 24, std::max(60, 13 + ViewPopupWidth()) + 135 + 143);
}

}  // namespace

DimensionEditorWindow::DimensionEditorWindow(Base& forBase, int32_t d, WindowOpen flags)
    : TableWindow(DocumentKind::DimensionEditor,
                  OriginSize{0, 0, kDimensionEditorHeight, ClampCoordinate(EditorWidth(forBase.GetDimension(d)))}, nullptr,
                  &forBase, flags),
      base(forBase), dimension(d)
{
    // The root node stands for the dimension itself: its component is the dimension index. It is
    // open so that top-level components show as rows.
    SetShownObject(&forBase.GetDimension(d), nullptr);
    nodes.reserve(64);
    ComponentNode root;
    root.component = uint32_t(d);
    root.open = true;
    nodes.push_back(root);
    // Running out of memory while copying leaves `constructed` false; OpenDimensionEditor then
    // closes the window.
    constructed = CatchOutOfMemory(false, [this] { return CopyDimension(); });
    FitWindowTitle();
    const int32_t popupWidth = ViewPopupWidth();
    viewPopup = new PopupButton(*this, OriginSize{5, 7, 19, ClampCoordinate(popupWidth)}, kViewPopupId, 3,
                                std::clamp(EditedDimension().OptionI(), 0, 2), true);
    // Buttons start at least 60 in; the setup button sits 135 to the right of the properties
    // button.
    const int32_t buttonsLeft = std::max(60, 7 + popupWidth + 6);
    propertiesButton = new PushButton(*this, OriginSize{5, ClampCoordinate(buttonsLeft), 20, 116}, kPropertiesButtonId);
    propertiesButton->SetLabel(text::kDimensionPropertiesButton);
    setupButton = new PushButton(*this, OriginSize{5, ClampCoordinate(buttonsLeft + 135), 20, 136}, kSetupButtonId);
    setupButton->SetLabel(text::kImportSetupTitle);
    setupButton->SetEllipsis(true);
    const Dimension& shown = EditedDimension();
    codeColumn = new ColumnHeader(*this, text::kComponentCodeColumn, shown.GetCodeWidth());
    textColumn = new ColumnHeader(*this, text::kComponentTextColumn, shown.GetTextWidth());
    hostColumn = new ColumnHeader(*this, text::kComponentHostColumn, shown.GetHostWidth());
    // Read back from the popup so that the view mode and the popup agree.
    displayMode = viewPopup->CurrentItem();
    SetKeyMode(GridKeyMode::Rows);
    CreateGridViews(kDimensionPanelHeight, kDimensionHeaderHeight, 0);
    // Fills `rows` from the tree and sets the grid's row count.
    RebuildRows();
    FinishConstruction();
    if (VisibleRowCount() > 0)
        BeginCellEdit(0, 0);
}

DimensionEditorWindow::~DimensionEditorWindow()
{
    // Called before the column headers made in the constructor are deleted.
    PrepareDestruction();
    delete hostColumn;
    delete textColumn;
    delete codeColumn;
}

Dimension& DimensionEditorWindow::EditedDimension() const
{
    return base.GetDimension(dimension);
}

void DimensionEditorWindow::FitWindowTitle()
{
    String name;
    base.DimensionPluralName(dimension, name);
    SetTitle(name.CStr());
}

bool DimensionEditorWindow::CopyDimension()
{
    const RecordPool& pool = base.ComponentPool();
    Component* root = base.Root(dimension);
    // The last node at each depth: a component's node goes under the last node one depth up.
    std::vector<uint32_t> lastAtDepth{RootNode()};
    int32_t depth = 0;
    for (Component* c = root->NextInSubtreeWithDepth(pool, root, depth); c != root;
         c = c->NextInSubtreeWithDepth(pool, root, depth)) {
        if (IsErrorPending())
            return false;
        // A depth below 1, or one more than a level deeper than the last node, stops the copy as
        // failed.
        if (depth < 1 || size_t(depth) > lastAtDepth.size())
            return false;
        const uint32_t node = TakeNode();
        ComponentNode& n = nodes[node];
        const Component* parent = c->Parent(pool);
        const std::string code = c->code != nullptr ? c->code : "";
        const std::string parentCode = parent != nullptr && !parent->IsRoot() && parent->code != nullptr ? parent->code : "";
        // The part is the code without the parent's code in front. Example: parent "19", child
        // "1910" gives "10". A child code not starting with its parent's code keeps it whole. This
        // compare is case-exact.
        n.codePart = code.compare(0, parentCode.size(), parentCode) == 0 ? code.substr(parentCode.size()) : code;
        n.text = c->text != nullptr ? c->text : "";
        n.host = c->host != nullptr ? c->host : "";
        n.component = c->number;
        // Hangs the node under the last node one level up, then forgets deeper entries of the
        // previous branch. Example: depth 2 after depth 3 cuts the list to 2 entries and pushes,
        // giving 3.
        AppendChild(node, lastAtDepth[size_t(depth) - 1]);
        lastAtDepth.resize(size_t(depth));
        lastAtDepth.push_back(node);
    }
    return true;
}

void DimensionEditorWindow::RebuildRows()
{
    // An empty tree gets one blank node, so there is always a row to type into.
    if (nodes[RootNode()].firstChild == kNoNode)
        AppendChild(TakeNode(), RootNode());
    const size_t before = rows.size();
    std::vector<uint32_t> fresh;
    fresh.reserve(before);
    // Pre-order walk of the visible nodes: it descends only into open nodes with children,
    // otherwise climbs until an ancestor has a next sibling. Reaching the root ends the walk.
    uint32_t n = nodes[RootNode()].firstChild;
    while (n != kNoNode) {
        fresh.push_back(n);
        if (nodes[n].open && nodes[n].firstChild != kNoNode) {
            n = nodes[n].firstChild;
            continue;
        }
        while (n != kNoNode && nodes[n].nextSibling == kNoNode) {
            n = nodes[n].parent;
            if (n == RootNode())
                n = kNoNode;
        }
        if (n != kNoNode)
            n = nodes[n].nextSibling;
    }
    // Only the rows that changed are redrawn.
    size_t same = 0;
    // Length of the unchanged prefix. Example: old [a,b,c,d] and new [a,b,e] give 2, and rows 2 to
    // 4 are redrawn, which also clears the row that went away.
    while (same < fresh.size() && same < rows.size() && fresh[same] == rows[same])
        ++same;
    rows.swap(fresh);
    SetRowCount(static_cast<int32_t>(rows.size()));
    InvalidateRowRange(static_cast<int32_t>(same), static_cast<int32_t>(std::max(before, rows.size())));
}

uint32_t DimensionEditorWindow::RowNode(int32_t row) const
{
    // Out-of-range rows map to kNoNode; callers test for it.
    return row >= 0 && row < VisibleRowCount() ? rows[size_t(row)] : kNoNode;
}

int32_t DimensionEditorWindow::RowOfNode(uint32_t node) const
{
    // -1 for a node hidden under a closed ancestor.
    const auto it = std::find(rows.begin(), rows.end(), node);
    return it == rows.end() ? -1 : static_cast<int32_t>(it - rows.begin());
}

int32_t DimensionEditorWindow::CurrentRow() const
{
    // A running edit decides the row; otherwise the cell cursor does.
    const GridCell edit = EditPosition();
    if (edit.row >= 0)
        return edit.row;
    return CellCursor().row;
}

void DimensionEditorWindow::SelectRow(int32_t row)
{
    if (row < 0 || row >= VisibleRowCount()) {
        BeginCellEdit(-1, -1);
        return;
    }
    // Keeps the column being edited, or the code column when there is no edit.
    const int32_t column = std::max(EditPosition().column, 0);
    BeginCellEdit(row, column);
}

ComponentSortKey DimensionEditorWindow::CurrentSortKey() const
{
    // No edit (column -1) sorts by the first key.
    return static_cast<ComponentSortKey>(std::clamp(EditPosition().column, 0, 2));
}

bool DimensionEditorWindow::SameCode(std::string_view a, std::string_view b) const
{
    // Exact mode compares bytes; every other mode ignores case, and a nonzero CStrEqualNoCase
    // result means equal.
    if (EditedDimension().CodeMode() == kCaseExact)
        return a == b;
    return CStrEqualNoCase(a, b) != 0;
}

std::string DimensionEditorWindow::Converted(const std::string& text, int32_t mode) const
{
    // Modes outside kCaseUpper..kCaseWords show the text as stored.
    if (mode < kCaseUpper || mode > kCaseWords)
        return text;
    std::string out = text;
    CStrChangeCase(out.data(), mode);
    return out;
}

uint32_t DimensionEditorWindow::FindNodeByCode(std::string_view code) const
{
    for (uint32_t n : NodesInPreorder()) {
        // Nodes with an empty code part are skipped, since their full code equals their parent's.
        // The first match in pre-order wins.
        if (!nodes[n].codePart.empty() && SameCode(FullCode(n), code))
            return n;
    }
    return kNoNode;
}

// --- display ------------------------------------------------------------------------------------------------

void DimensionEditorWindow::FormatRow(int32_t row, RowRecord& record)
{
    const uint32_t node = RowNode(row);
    if (node == kNoNode)
        return;
    const Dimension& shown = EditedDimension();
    // Case conversion is for display only; the node keeps what was typed.
    codeColumn->cell.text = Converted(FullCode(node), shown.CodeMode());
    textColumn->cell.text = Converted(nodes[node].text, shown.TextMode());
    hostColumn->cell.text = Converted(nodes[node].host, shown.HostMode());
    // The code column shows the tree by its own indent; the text columns follow it by level.
    textColumn->cell.indent = LevelIndent(node);
    hostColumn->cell.indent = LevelIndent(node);
    // Only After and Into drops mark their target row.
    if (drop.target == node && (drop.kind == ComponentDropKind::After || drop.kind == ComponentDropKind::Into))
        record.background = kDropTargetColour;
}

void DimensionEditorWindow::GetRowTreeInfo(RowTreeInfo& out, int32_t row)
{
    const uint32_t node = RowNode(row);
    if (node == kNoNode)
        return;
    // A node without children is a leaf, whatever its `open` flag.
    out.state = nodes[node].firstChild == kNoNode ? kTreeLeaf : nodes[node].open ? kTreeOpen : kTreeClosed;
    // The grid indents the first column by this many pixels.
    out.indent = Depth(node) * (displayMode == 1 ? 6 : displayMode == 2 ? 10 : 0);
}

// --- cell edits and keys ------------------------------------------------------------------------------------

void DimensionEditorWindow::CommitCellEdit(int32_t row, int32_t column, std::string_view typed)
{
    const uint32_t node = RowNode(row);
    if (node == kNoNode)
        return;
    std::string entry(typed);
    // Column 0 is the code column. A refused entry changes nothing, not even `proposed`.
    if (!PrepareComponentEntry(entry, column == 0, this))
        return;
    ComponentNode& n = nodes[node];
    // Any accepted commit ends the proposed state, even if the text is the same.
    n.proposed = false;
    if (column == 1) {
        n.text = entry;
    } else if (column == 2) {
        n.host = entry;
    } else {
        // The parent's full code is put in front of an entry that does not begin with it: typing
        // 10 or 1910 under 19 both give the code part 10.
        const std::string parentCode = FullCode(n.parent);
        if (entry.size() < parentCode.size() || !SameCode(std::string_view(entry).substr(0, parentCode.size()), parentCode))
            entry = parentCode + entry;
        // An entry that is just the parent's code leaves the code part as it was.
        if (entry.size() > parentCode.size()) {
            std::string part = entry.substr(parentCode.size());
            if (part != n.codePart) {
                n.codePart = std::move(part);
                // Descendants' full codes contain this part. They follow this row in pre-order, so
                // the row and its visible subtree are redrawn together.
                InvalidateRowRange(row, row + 1 + static_cast<int32_t>(std::count_if(rows.begin() + row + 1, rows.end(),
                                                                                   [&](uint32_t r) { return IsInSubtree(r, node); })));
            }
        }
    }
    // The edited row is redrawn in every case.
    InvalidateRowRange(row, row);
}

int32_t DimensionEditorWindow::GridKeyDown(InputEvent& event)
{
    // Without a current row, keys get the table's default handling.
    if (CurrentRow() < 0)
        return TableWindow::GridKeyDown(event);
    // Command, option or control each count as a modifier; with one, the arrows move the node in
    // the tree instead of the cursor.
    const bool modified = event.command != 0 || event.option != 0 || event.control != 0;
    if (modified) {
        switch (event.key) {
        case kDimensionKeyLeft: Outdent(); return 1;
        case kDimensionKeyRight: Indent(); return 1;
        case kDimensionKeyUp: MoveUp(); return 1;
        case kDimensionKeyDown: MoveDown(); return 1;
        default: break;
        }
    }
    // Enter toggles the current node, and the modifier is passed on to ToggleOpen.
    if (event.key == kDimensionKeyEnter) {
        ToggleOpen(modified);
        return 1;
    }
    if (event.key == kDimensionKeyReturn) {
        NewComponent(false);
        return 1;
    }
    return TableWindow::GridKeyDown(event);
}

int32_t DimensionEditorWindow::KeyDown(InputEvent& event, Pane* pane)
{
    // Without a row to act on, Enter with a modifier still opens the whole tree.
    const bool modified = event.command != 0 || event.option != 0 || event.control != 0;
    // The node is remembered before the edit ends and the tree opens, then selected again at its
    // new row.
    if (event.key == kDimensionKeyEnter && modified) {
        const uint32_t current = RowNode(CurrentRow());
        BeginCellEdit(-1, -1);
        OpenAll();
        if (current != kNoNode)
            SelectRow(RowOfNode(current));
        return 1;
    }
    return TableWindow::KeyDown(event, pane);
}

// --- the context menu of the grid ----------------------------------------------------------------------------

int32_t DimensionEditorWindow::GridClick(InputEvent& event)
{
    if (BodyView() == nullptr)
        return TableWindow::GridClick(event);
    // A plain click starts a row drag only on a row's drag handle; any other plain click goes to
    // the table.
    const bool plain = !event.rightButton && !event.control && !event.command && !event.option && !event.shift &&
                       !event.doubleClick;
    if (plain) {
        const int32_t row = RowAtPoint(event.point);
        if (row < 0 || !IsDragHandle(row, event.point))
            return TableWindow::GridClick(event);
        const uint32_t node = RowNode(row);
        SelectRow(row);
        TrackRowDrag(event, node);
        return 1;
    }
    // The context menu opens on a right click or a control click; other modified clicks go to the
    // table.
    if (!(event.rightButton || event.control))
        return TableWindow::GridClick(event);
    const int32_t row = RowAtPoint(event.point);
    if (row >= 0)
        SelectRow(row);
    // The menu appears only when a row is current after the click.
    if (CurrentRow() >= 0)
        TrackPaneDrag(*BodyView(), kComponentMenuKind, event, -1);
    return 1;
}

void DimensionEditorWindow::HandleMessage(MenuRequest& record)
{
    if (record.messageKind != kComponentMenuKind) {
        TableWindow::HandleMessage(record);
        return;
    }
    // Phase 0 builds the menu and phase 3 runs the chosen entry. Other phases, and unknown
    // entries, go to the table.
    if (record.phase == 0) {
        AddMenuCommand(record, text::kNewComponentSameText, true);
        AddMenuCommand(record, text::kDeleteComponent, false);
        AddMenuCommand(record, text::kSortComponents, true);
        AddMenuCommand(record, text::kReverseOrder, false);
    } else if (record.phase == 3) {
        if (!PerformContextCommand(record.index))
            TableWindow::HandleMessage(record);
    } else {
        TableWindow::HandleMessage(record);
    }
}

bool DimensionEditorWindow::PerformContextCommand(int32_t command)
{
    switch (command) {
    case text::kNewComponentSameText: NewComponent(true); return true;
    case text::kDeleteComponent: DeleteCurrent(); return true;
    case text::kSortComponents: {
        SortComponentsDialog dialog(*this);
        dialog.Run();
        return true;
    }
    case text::kReverseOrder: ReverseOrder(); return true;
    default: return false;
    }
}

// --- commands, menus and the panel --------------------------------------------------------------------------

int32_t DimensionEditorWindow::DoCommand(MenuItem& item)
{
    // An active edit field gets the command first.
    if (EditFieldTakes(item))
        return TableWindow::DoCommand(item);
    switch (item.Command()) {
    case kCommandClear: DeleteCurrent(); return 1;
    case kCommandNewComponent: NewComponent(false); return 1;
    // Paste counts as handled only when at least one component came in.
    case kCommandPaste: return ImportComponentsFromClipboard() > 0 ? 1 : 0;
    // The window is saved by applying it; its Save As imports components from a file instead.
    case kCommandSaveAs: (void)ImportComponentsFromChosenFile(); return 1;
    case kCommandOpenAll: OpenAll(); return 1;
    case kCommandOpenToLevel: {
        // The deepest level is counted over all nodes, open or closed, from 1. A result below 1
        // changes nothing.
        int32_t deepest = 1;
        for (uint32_t n : NodesInPreorder())
            deepest = std::max(deepest, Depth(n) + 1);
        const int32_t level = NumberDialog::Run(this, deepest, 1);
        if (level >= 1)
            OpenToLevel(level);
        return 1;
    }
    default: return TableWindow::DoCommand(item);
    }
}

void DimensionEditorWindow::UpdateMenus()
{
    TableWindow::UpdateMenus();
    if (MenuItem* item = FindMenuItemByCommand(kCommandNewComponent)) {
        // The new-component entry names the dimension by its plural name.
        String name;
        base.DimensionPluralName(dimension, name);
        std::string label = LoadText(text::kNewComponentItem);
        // "@0" in the label is replaced by the plural name; a label without it is left as it is.
        const size_t at = label.find("@0");
        if (at != std::string::npos)
            label.replace(at, 2, name.CStr());
        item->SetTextFromString(label);
        EnableMenuItem(item);
    }
    // Paste is enabled only with text on the clipboard, and Clear only with a current row.
    if (ClipboardHasText())
        EnableMenuItem(FindMenuItemByCommand(kCommandPaste));
    if (CurrentRow() >= 0)
        EnableMenuItem(FindMenuItemByCommand(kCommandClear));
    EnableMenuItem(FindMenuItemByCommand(kCommandOpenAll));
    EnableMenuItem(FindMenuItemByCommand(kCommandOpenToLevel));
    EnableMenuItem(FindMenuItemByCommand(kCommandSaveAs));
}

CommandTarget* DimensionEditorWindow::ControlCommand(Control& control)
{
    if (&control == propertiesButton) {
        DimensionPropertiesDialog dialog(*this);
        dialog.Run();
        return this;
    }
    if (&control == setupButton) {
        (void)OpenDimImportSetupWindow(base, dimension, WindowOpen::Shown);
        return this;
    }
    return TableWindow::ControlCommand(control);
}

CommandTarget* DimensionEditorWindow::PopupNotify(PopupItemRecord& record)
{
    if (record.popup != viewPopup)
        return TableWindow::PopupNotify(record);
    if (record.kind == PopupItemKind::Describe) {
        // Only items 0 to 2 have texts; other indices are left unfilled.
        if (record.index >= 0 && record.index < 3)
            record.text = LoadText(kViewModeTexts[record.index]);
    } else {
        // Any record other than Describe reads the popup's current item as the new view.
        SetDisplayMode(viewPopup->CurrentItem());
    }
    return this;
}

void DimensionEditorWindow::SetDisplayMode(int32_t mode)
{
    // Values outside 0..2 are clamped.
    displayMode = std::clamp(mode, 0, 2);
    InvalidateGrid();
}

CommandTarget* DimensionEditorWindow::Notify(int32_t code)
{
    // The table handles the notification first; state kStateRedrawAll then redraws the whole
    // window.
    CommandTarget* answer = TableWindow::Notify(code);
    if (code == kStateRedrawAll)
        Invalidate();
    return answer;
}

// --- change notifications -----------------------------------------------------------------------------------

void DimensionEditorWindow::BaseChanged(const ChangeNotification& notification)
{
    TableWindow::BaseChanged(notification);
    const ChangeRecord& record = notification.record;
    // Link renames are handled for every base and dimension. The texts of all nodes are rewritten,
    // and a redraw follows only if one changed.
    if (record.code == kChangeLinkRename) {
        const LinkRenamePayload* payload = record.Get<LinkRenamePayload>();
        bool changed = false;
        if (payload != nullptr && payload->linkRename != nullptr) {
            for (ComponentNode& n : nodes)
                changed = payload->linkRename->RewriteText(n.text) || changed;
        }
        if (changed)
            InvalidateGrid();
        return;
    }
    // Everything else concerns only this base and dimension.
    if (record.base != &base || record.dimension != dimension)
        return;
    switch (record.code) {
    case kChangeComponentsDeleted:
        // Skipped while ownBroadcastDepth is above zero. Nodes whose component was deleted become
        // editor-only; the test against kDimensionCount leaves the root, which carries the
        // dimension index. The `removed` list drops them too.
        if (ownBroadcastDepth == 0 && record.DeletedComponents() != nullptr) {
            const BitSet& gone = *record.DeletedComponents();
            for (ComponentNode& n : nodes) {
                if (n.component != ComponentNode::kNoComponent && n.component >= kDimensionCount &&
                    gone.GetBit(int32_t(n.component)))
                    n.component = ComponentNode::kNoComponent;
            }
            removed.erase(std::remove_if(removed.begin(), removed.end(), [&](uint32_t c) { return gone.GetBit(int32_t(c)); }),
                          removed.end());
        }
        [[fallthrough]];
    case kChangeComponents:
        if (ownBroadcastDepth == 0)
            (void)DeferClose(*this, CloseMode::WindowsOnly);
        break;
    case kChangePluralName: FitWindowTitle(); break;
    case kChangeCodeMode:
    case kChangeTextMode:
    case kChangeHostMode: InvalidateGrid(); break;
    default: break;
    }
}

// --- openers ------------------------------------------------------------------------------------------------

DimensionEditorWindow* FindDimensionEditor(const Base& base, int32_t dimension)
{
    // Linear search over the open windows; the cast relies on the window-kind test before it.
    for (DocumentWindow* w = DocumentWindow::First(); w != nullptr; w = w->NextOpenWindow()) {
        if (w->WindowKind() != DocumentKind::DimensionEditor || w->GetBase() != &base)
            continue;
        auto* editor = static_cast<DimensionEditorWindow*>(w);
        if (editor->DimensionIndex() == dimension)
            return editor;
    }
    return nullptr;
}

DimensionEditorWindow* OpenDimensionEditor(Base& base, int32_t dimension, WindowOpen flags)
{
    if (dimension < 0 || dimension >= int32_t(kDimensionCount))
        return nullptr;
    // An open editor is brought to the front, and `flags` go unused.
    if (DimensionEditorWindow* open = FindDimensionEditor(base, dimension)) {
        open->BringToFront();
        return open;
    }
    // The memory test comes before any window is made.
    if (!TestHandleAlloc(kDimensionEditorMemoryTest))
        return nullptr;
    auto* editor = new DimensionEditorWindow(base, dimension, flags);
    // A window whose copy failed is closed and not returned.
    if (!editor->IsConstructed()) {
        (void)CommandTarget::CloseIfAllowed(editor, CloseMode::WindowsOnly);
        return nullptr;
    }
    return editor;
}

DimensionEditorWindow* OpenDimensionEditorAt(Base& base, int32_t dimension, uint32_t component, WindowOpen flags)
{
    DimensionEditorWindow* editor = OpenDimensionEditor(base, dimension, flags);
    // Component numbers up to the dimension index, the one the root carries, just open the editor.
    if (editor == nullptr || component <= uint32_t(dimension))
        return editor;
    // The first node with that component is revealed. When none has it, the editor is returned as
    // it is.
    for (uint32_t n : editor->NodesInPreorder()) {
        if (editor->Node(n).component == component) {
            editor->RevealNode(n);
            break;
        }
    }
    return editor;
}

}  // namespace vek
