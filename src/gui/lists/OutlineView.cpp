// OutlineView: tree walks, rows of nodes, the answers to the grid's requests, expanders.
#include "gui/lists/OutlineView.h"

#include "gui/Window.h"
#include "gui/lists/ListSupport.h"
#include "gui/lists/ScrollBar.h"
#include "gui/DrawingRoutines.h"
#include "drawing/Icons.h"
#include "drawing/TextLayout.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// Built-in icons of the expander column.
constexpr int32_t kIconCollapsed = 5808;
constexpr int32_t kIconExpanded = 5809;
constexpr int32_t kIconLeaf = 5810;
constexpr int32_t kIndentPerLevel = 8;
constexpr int32_t kIconColumnIndent = 18;
// Room left of the deepest text for the icon of a top-level node.
constexpr int32_t kOutlineMargin = 4;

// Follows last children down to the deepest last node, whether or not the branches are expanded. A
// node with no children is its own answer.
OutlineNode* LastDescendant(OutlineNode* node)
{
    while (node->firstChild)
        node = node->LastChild();
    return node;
}

// A node takes a place in its parent's icon column when it has children (an expander) or an icon
// of its own.
bool ShowsIcon(const OutlineNode& node) { return node.HasChildren() || node.iconId != 0; }

}  // namespace

// --- OutlineNode ---------------------------------------------------------------------------------

OutlineNode* OutlineNode::NextVisible()
{
    // Pre-order step. An expanded node with children goes down to its first child; otherwise the
    // walk climbs until some node has a next sibling. Reaching the root (no parent) returns the
    // root, which ends every walk, so a walk from the root of an empty tree yields the root at
    // once.
    if (firstChild && expanded)
        return firstChild;
    for (OutlineNode* node = this; node; node = node->parent) {
        if (node->nextSibling)
            return node->nextSibling;
        if (!node->parent)
            return node;
    }
    return this;
}

// The same climb as NextVisible, but it also descends into collapsed children, so a walk from the
// root reaches every node, as FindNodeById and WidthShowingRows need.
OutlineNode* OutlineNode::Next()
{
    if (firstChild)
        return firstChild;
    for (OutlineNode* node = this; node; node = node->parent) {
        if (node->nextSibling)
            return node->nextSibling;
        if (!node->parent)
            return node;
    }
    return this;
}

// The inverse of Next. The root steps to the deepest last node of the whole tree, a first child
// steps to its parent, and any other node steps to the deepest last node under its previous
// sibling.
OutlineNode* OutlineNode::Previous()
{
    if (!parent)
        return LastDescendant(this);
    if (parent->firstChild == this)
        return parent;
    return LastDescendant(previousSibling);
}

// Starts at the parent, so a node is never its own descendant.
bool OutlineNode::IsDescendantOf(const OutlineNode& ancestor) const
{
    for (const OutlineNode* node = parent; node; node = node->parent)
        if (node == &ancestor)
            return true;
    return false;
}

// levels counts the ancestors other than the root: a top-level node gets 0 and its child 1.
// Example: the grandchild of a top-level node, with the root's icon column on, gets 2 * 8 + 18 =
// 34.
int32_t OutlineNode::Indent() const
{
    int32_t levels = 0;
    const OutlineNode* top = this;
    for (const OutlineNode* node = parent; node && node->parent; node = node->parent)
        ++levels;
    while (top->parent)
        top = top->parent;
    return levels * kIndentPerLevel + (top->iconColumn ? kIconColumnIndent : 0);
}

void OutlineNode::SetIcon(int32_t icon)
{
    iconId = icon;
    if (view && parent)
        view->UpdateIconColumn(*parent);
}

// Because the children collapse first, reopening a branch shows only one level. TreeChanged drops
// the row cache and recounts, since every row below shifts.
void OutlineNode::SetExpanded(bool flag)
{
    if (flag) {
        for (OutlineNode* child = firstChild; child; child = child->nextSibling)
            child->expanded = false;
    }
    expanded = flag;
    if (view)
        view->TreeChanged();
}

// --- OutlineView ---------------------------------------------------------------------------------

OutlineView::OutlineView(Pane& enclosure, const OriginSize& frame, int32_t id) : GridView(enclosure, frame, id, 13, false)
{
    // The base was built with finish false, so the root is tied to this view before
    // FinishConstruction lets the grid ask its first questions.
    SetDrawingStyle(1);
    root.view = this;
    root.id = kRootId;
    root.expanded = true;
    FinishConstruction();
}

OutlineView::~OutlineView()
{
    // PrepareDestruction runs while the nodes still exist, before they are freed.
    PrepareDestruction();
    FreeChildren(root);
}

void OutlineView::FreeChildren(OutlineNode& node)
{
    // firstChild is cleared first so the node keeps no link to freed children. The next sibling is
    // read before each delete.
    OutlineNode* child = node.firstChild;
    node.firstChild = nullptr;
    while (child) {
        OutlineNode* next = child->nextSibling;
        FreeChildren(*child);
        delete child;
        child = next;
    }
}

void OutlineView::TreeChanged()
{
    // Rows cached by NodeOfRow stop matching once the tree's shape or expansion changes.
    cachedRow = -1;
    cachedNode = nullptr;
    if (IsOpened())
        UpdateRowCount();
}

// Checks the node and then only its parent. The node's column follows its children, and the
// parent's column follows whether the node shows an icon, which changes when the node gains its
// first child or loses its last. Example: adding a first child under A can turn on the column of
// A's parent.
void OutlineView::UpdateIconColumn(OutlineNode& from)
{
    bool changed = false;
    for (OutlineNode* node = &from; node; node = node->parent) {
        bool flag = false;
        for (OutlineNode* child = node->firstChild; child && !flag; child = child->nextSibling)
            flag = ShowsIcon(*child);
        if (flag != node->iconColumn) {
            node->iconColumn = flag;
            changed = true;
        }
        if (node != &from)
            break;  // a change below reaches at most the parent of the node asked about
    }
    if (changed)
        Invalidate();
}

// Keeps the ring rule: the first child's previousSibling is the last child, and the last child's
// nextSibling is null. A lone child points at itself. A before that is null, or that belongs to
// another parent, appends at the end.
void OutlineView::Link(OutlineNode& node, OutlineNode& parent, OutlineNode* before)
{
    node.parent = &parent;
    node.nextSibling = nullptr;
    if (!parent.firstChild) {
        parent.firstChild = &node;
        node.previousSibling = &node;
        return;
    }
    OutlineNode* last = parent.LastChild();
    if (!before || before->parent != &parent) {
        last->nextSibling = &node;
        node.previousSibling = last;
        parent.firstChild->previousSibling = &node;
        return;
    }
    node.nextSibling = before;
    // When inserting at the front, the new first child takes over the link to the last child.
    if (before == parent.firstChild) {
        node.previousSibling = last;
        parent.firstChild = &node;
    } else {
        node.previousSibling = before->previousSibling;
        before->previousSibling->nextSibling = &node;
    }
    before->previousSibling = &node;
}

// Removing the first child hands the last-child link to the next sibling. Removing the last child
// points the first child at the new last. A node with no parent is left alone.
void OutlineView::Unlink(OutlineNode& node)
{
    OutlineNode* parent = node.parent;
    if (!parent)
        return;
    OutlineNode* last = parent->LastChild();
    if (parent->firstChild == &node) {
        parent->firstChild = node.nextSibling;
        if (node.nextSibling)
            node.nextSibling->previousSibling = last;
    } else {
        node.previousSibling->nextSibling = node.nextSibling;
        if (node.nextSibling)
            node.nextSibling->previousSibling = node.previousSibling;
        else
            parent->firstChild->previousSibling = node.previousSibling;
    }
    node.parent = nullptr;
    node.nextSibling = nullptr;
    node.previousSibling = nullptr;
}

// Link runs before UpdateIconColumn so the parent's column sees the new child. The new node starts
// collapsed and without an icon.
OutlineNode* OutlineView::AddNode(OutlineNode* parent, OutlineNode* before, int32_t id)
{
    OutlineNode& into = parent ? *parent : root;
    auto* node = new OutlineNode;
    node->view = this;
    node->id = id;
    Link(*node, into, before);
    UpdateIconColumn(into);
    TreeChanged();
    return node;
}

void OutlineView::RemoveNode(OutlineNode* node)
{
    // Null and the root are ignored. The children are freed first and then the node is detached,
    // so the tree keeps no pointer into freed nodes.
    if (!node || node == &root)
        return;
    OutlineNode* parent = node->parent;
    FreeChildren(*node);
    Unlink(*node);
    delete node;
    if (parent)
        UpdateIconColumn(*parent);
    TreeChanged();
}

void OutlineView::MoveNode(OutlineNode* node, OutlineNode* parent, OutlineNode* before)
{
    if (!node || node == &root)
        return;
    OutlineNode& into = parent ? *parent : root;
    // Moving a node under itself or under one of its descendants would form a cycle, so such calls
    // do nothing.
    if (&into == node || into.IsDescendantOf(*node))
        return;  // a node cannot move below itself
    OutlineNode* oldParent = node->parent;
    Unlink(*node);
    Link(*node, into, before);
    // Both the old and the new parent may gain or lose a child, so both recheck their icon
    // columns.
    if (oldParent)
        UpdateIconColumn(*oldParent);
    UpdateIconColumn(into);
    TreeChanged();
}

OutlineNode* OutlineView::FindNodeById(int32_t id)
{
    // Searches in pre-order from the first top-level node. With duplicate ids the first one found
    // wins, and the root's own id is never matched.
    for (OutlineNode* node = root.Next(); node != &root; node = node->Next())
        if (node->id == id)
            return node;
    return nullptr;
}

OutlineNode* OutlineView::NodeOfRow(int32_t row)
{
    // Walks forward from the cached row when it is at or before the row asked for; otherwise it
    // starts from the root, as row -1. Example: with the cache at row 40, asking for 45 takes five
    // steps, while asking for 10 takes eleven steps from the root. Past the last row the walk
    // meets the root and returns null, leaving the cache unchanged.
    if (row < 0)
        return nullptr;
    int32_t at = -1;
    OutlineNode* node = &root;
    if (cachedNode && cachedRow >= 0 && cachedRow <= row) {
        at = cachedRow;
        node = cachedNode;
    }
    while (at < row) {
        node = node->NextVisible();
        if (node == &root)
            return nullptr;
        ++at;
    }
    cachedRow = row;
    cachedNode = node;
    return node;
}

int32_t OutlineView::RowOfNode(const OutlineNode* node)
{
    // A linear walk from row 0. It returns -1 for a node hidden under a collapsed ancestor or not
    // in the tree.
    int32_t row = 0;
    for (OutlineNode* walk = root.NextVisible(); walk != &root; walk = walk->NextVisible(), ++row)
        if (walk == node)
            return row;
    return -1;
}

OutlineNode* OutlineView::SelectedNode() { return firstSelected >= 0 ? NodeOfRow(firstSelected) : nullptr; }

CommandTarget* OutlineView::RowCount(RowRequest& record)
{
    // Requests from other grids nested below pass through to the base handling.
    if (record.view != this)
        return GridView::RowCount(record);
    switch (record.kind) {
    case RowRequestKind::Count: {
        int32_t count = 0;
        // The row count is the number of shown nodes, recounted in full on each request.
        for (OutlineNode* node = root.NextVisible(); node != &root; node = node->NextVisible())
            ++count;
        record.rowCount = count;
        break;
    }
    case RowRequestKind::Height: record.rowHeight = kRowHeight; break;
    case RowRequestKind::Draw: DrawRow(record); break;
    case RowRequestKind::TakesFocus: record.answer = 1; break;
    case RowRequestKind::MaySelect: {
        OutlineNode* node = NodeOfRow(record.row);
        if (!node)
            break;
        OutlineRequest ask;
        ask.kind = OutlineRequestKind::Text;
        ask.view = this;
        ask.node = node;
        ask.id = node->id;
        OutlineNotify(ask);
        // A node is selectable only when the owner gives it a non-empty text and leaves enabled
        // on.
        record.answer = ask.text && *ask.text ? ask.enabled : 0;
        break;
    }
    case RowRequestKind::SelectionChanged:
        // Only answer 1 reports a row becoming selected. A row beyond the tree reports the root.
        if (record.answer == 1) {
            OutlineNode* node = NodeOfRow(record.row);
            NotifyNodeSelected(node ? node : &root);
        }
        break;
    case RowRequestKind::Open: ToggleOrOpenNode(record.row); break;
    case RowRequestKind::Click: ClickExpander(record); break;
    default: break;
    }
    return this;
}

int32_t OutlineView::TextStart(const OutlineNode& node, const Rect& rowRect) const
{
    // Example: a top-level node with the root's icon column on starts its text 4 + 18 = 22 pixels
    // into the row.
    return rowRect.left + kOutlineMargin + node.Indent();
}

void OutlineView::AskText(OutlineNode& node, OutlineRequest& ask)
{
    // Each request starts from the defaults, so an owner that does not answer leaves text null and
    // enabled at 1.
    ask = OutlineRequest{};
    ask.kind = OutlineRequestKind::Text;
    ask.view = this;
    ask.node = &node;
    ask.id = node.id;
    OutlineNotify(ask);
}

std::string OutlineView::RowText(int32_t row, Rect& where)
{
    where = Rect{};
    OutlineNode* node = NodeOfRow(row);
    if (!node)
        return {};
    OutlineRequest ask;
    AskText(*node, ask);
    if (!ask.text || !*ask.text)
        return {};
    where = RowsArea();
    where.top = 0;
    where.bottom = kRowHeight;
    where.left = ClampCoordinate(TextStart(*node, where));
    return ask.text;
}

int32_t OutlineView::WidthShowingRows()
{
    // A node's text starts after the margin and its indent, and takes its measured width and a pixel;
    // the rows leave the scroll bar its room. The nodes under a collapsed one count too, so that
    // expanding it never shows a name cut.
    const Rect rows = RowsArea();
    int32_t widest = 0;
    for (OutlineNode* node = Root().Next(); node != nullptr && node != &Root(); node = node->Next()) {
        OutlineRequest ask;
        AskText(*node, ask);
        if (ask.text != nullptr && *ask.text != '\0')
            widest = std::max(widest, TextStart(*node, rows) + MeasureTextWidthInStyle(textStyle, ask.text) + 1);
    }
    // Adds back the part of the bounds to the right of the rows, which is the scroll bar's room.
    // With bounds 200 wide and rows ending at 187, 13 is added.
    return widest + bounds.Width() - rows.right;
}

void OutlineView::DrawRow(RowRequest& record)
{
    OutlineNode* node = NodeOfRow(record.row);
    if (!node)
        return;
    OutlineRequest ask;
    AskText(*node, ask);
    if (!ask.text || !*ask.text)
        return;
    const Rect& rowRect = record.rowRect;
    Rect text = rowRect;
    text.left = ClampCoordinate(TextStart(*node, rowRect));
    // The icon sits in the parent's icon column as a 16-pixel square ending 5 pixels left of the
    // text. A node with children shows the expanded or collapsed icon; any other node shows its
    // own icon, or the leaf icon.
    if (node->parent && node->parent->iconColumn) {
        const int32_t middle = (rowRect.top + rowRect.bottom) / 2;
        const Rect icon = MakeRect(text.left - 21, middle - 8, text.left - 5, middle + 8);
        int32_t id = node->iconId != 0 ? node->iconId : kIconLeaf;
        if (node->HasChildren())
            id = node->expanded ? kIconExpanded : kIconCollapsed;
        // The pressed look appears only on the current row, which ClickExpander points at the
        // tracked row.
        DrawIcon(icon, id, pressed && record.row == CurrentRow());
    }
    GetDrawingState().view->style.SetAlignment(kAlignCenterV);
    // Dimmed colours are used when the owner disabled the node and the request's answer is 0.
    if (ask.enabled == 0 && record.answer == 0)
        UseColourIndices(6, GetDrawingState().view->back);
    DrawTextInRect(text, ask.text);
}

void OutlineView::ClickExpander(RowRequest& record)
{
    InputEvent* event = record.event;
    OutlineNode* node = NodeOfRow(record.row);
    // Context clicks, leaves and rows beyond the tree are left to the grid's own click handling.
    if (!event || !node || IsContextClick(*event) || !node->HasChildren())
        return;
    const Rect rowRect = RowRect(record.row);
    Rect area = rowRect;
    // The expander area runs from the row's left edge to 2 pixels before the text.
    area.right = ClampCoordinate(TextStart(*node, rowRect) - 2);
    if (!IsPointInRect(event->point, area))
        return;
    // A double click in the area is taken but does nothing more, so the grid does not act on it.
    record.handled = 1;
    if (event->doubleClick)
        return;
    const int32_t row = record.row;
    // currentRow is borrowed for the pressed look and restored after tracking.
    const int32_t savedCurrent = currentRow;
    currentRow = row;  // the pressed look belongs to this row while tracked
    pressed = true;
    InvalidateRow(row, false);
    InputEvent tracked = *event;
    Point local = event->point;
    // Redraws only when the pointer crosses the edge of the area; window->Update shows the change
    // while the loop runs.
    while (tracked.WaitMouseStillDown()) {
        local = TrackedPointToLocal(*this, tracked.point);
        const bool inside = IsPointInRect(local, area);
        if (inside != pressed) {
            pressed = inside;
            InvalidateRow(row, false);
            window->Update();
        }
    }
    // The node toggles only when the button is released inside the area.
    const bool release = IsPointInRect(local, area);
    pressed = false;
    currentRow = savedCurrent;
    InvalidateRow(row, false);
    if (release)
        ToggleOrOpenNode(row);
}

void OutlineView::ToggleOrOpenNode(int32_t row)
{
    OutlineNode* node = NodeOfRow(row);
    if (!node)
        return;
    // A leaf cannot expand, so opening it goes to the owner as an Open request.
    if (!node->HasChildren()) {
        OutlineRequest open;
        open.kind = OutlineRequestKind::Open;
        open.view = this;
        open.node = node;
        open.id = node->id;
        OutlineNotify(open);
        return;
    }
    // The selected node is read before toggling because row numbers change with the tree.
    // Collapsing a branch that holds the selection moves the selection to the collapsed node, and
    // RevealAndSelect finds its new row.
    OutlineNode* selected = SelectedNode();
    node->SetExpanded(!node->expanded);
    if (!selected)
        return;
    if (!node->expanded && selected->IsDescendantOf(*node))
        selected = node;
    RevealAndSelect(selected);
}

void OutlineView::NotifyNodeSelected(OutlineNode* node)
{
    // A notice for a real node settles any notice deferred to the next tick.
    if (node && node != &root)
        pendingNotice = false;
    // A pending edit in another focused control is committed before the owner hears of the new
    // node.
    if (window)
        if (Control* focused = window->FocusedControl(); focused && focused != this)
            focused->CommitEdit();
    OutlineRequest notice;
    notice.kind = OutlineRequestKind::Selected;
    notice.view = this;
    notice.node = node ? node : &root;
    notice.id = notice.node->id;
    OutlineNotify(notice);
    InvalidateRect(bounds, 0);
}

void OutlineView::RevealAndSelect(OutlineNode* node)
{
    // Null or the root clears the selection and tells the owner that the root is selected.
    if (!node || node == &root) {
        DeselectAll();
        NotifyNodeSelected(&root);
        return;
    }
    bool changed = false;
    // Ancestors are expanded directly rather than through SetExpanded, so their other children
    // keep their state and the rows are recounted only once.
    for (OutlineNode* up = node->parent; up; up = up->parent)
        if (!up->expanded) {
            up->expanded = true;
            changed = true;
        }
    if (changed)
        TreeChanged();
    const int32_t row = RowOfNode(node);
    if (row >= 0)
        SelectOnlyRow(row);
}

void OutlineView::RevealAndSelectId(int32_t id) { RevealAndSelect(FindNodeById(id)); }

void OutlineView::SelectNodeById(int32_t id)
{
    OutlineNode* selected = SelectedNode();
    // Asking for the node that is already selected sends no second notice.
    if (selected && selected->id == id)
        return;
    RevealAndSelectId(id);
}

void OutlineView::ReselectCurrentNode()
{
    OutlineNode* selected = SelectedNode();
    if (!selected)
        return;
    // Notifying the root first lets the owner see a change even though the same node is selected
    // again.
    NotifyNodeSelected(&root);
    NotifyNodeSelected(selected);
}

void OutlineView::StepCurrentNode(int32_t code)
{
    // With no current row the walk starts at the root, so 1 goes to the first node and -1 to the
    // last. Steps reach collapsed nodes, which RevealAndSelect then shows. A step that ends at the
    // root (past either end, or in an empty tree) does nothing.
    OutlineNode* from = currentRow >= 0 ? NodeOfRow(currentRow) : nullptr;
    if (!from)
        from = &root;
    OutlineNode* to;
    switch (code) {
    case 1: to = from->Next(); break;
    case -1: to = from->Previous(); break;
    case -9: to = root.Next(); break;
    default: to = root.Previous(); break;
    }
    if (to == &root)
        return;
    RevealAndSelect(to);
    ScrollCurrentRowIntoView();
}

CommandTarget* OutlineView::Notify(int32_t code)
{
    CommandTarget* answer = GridView::Notify(code);
    // A notice deferred with SetPendingNotice goes out on the next tick, for whichever node is
    // selected by then.
    if (code == kNotifyTick && pendingNotice) {
        pendingNotice = false;
        if (OutlineNode* selected = SelectedNode())
            NotifyNodeSelected(selected);
    } else if (code == kNotifyGlobalSetting) {
        Invalidate();
    }
    return answer;
}

}  // namespace vek
