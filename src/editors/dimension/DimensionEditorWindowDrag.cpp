// DimensionEditorWindow: a row dragged by its tree handle to another place in the tree.
#include "editors/dimension/DimensionEditorWindow.h"

#include <algorithm>

#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/SelectionAutoScroll.h"
#include "drawing/DrawingState.h"
#include "gui/lists/ListSupport.h"
#include "model/dimensions/Dimension.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// The grid draws a cell's text this far inside the cell.
constexpr int32_t kDragCodeInset = 2;
// A press this far right of the tree indent still takes the row.
constexpr int32_t kDragHandleSlack = 4;
// The cursors that show the drop kinds.
constexpr int32_t kDropCursorPlain = 50;
constexpr int32_t kDropCursorAfter = 1000;
constexpr int32_t kDropCursorOutdent = 1001;
constexpr int32_t kDropCursorInto = 1005;

int32_t DropCursor(ComponentDropKind kind)
{
    switch (kind) {
    case ComponentDropKind::After:
    case ComponentDropKind::Indent: return kDropCursorAfter;
    case ComponentDropKind::Into: return kDropCursorInto;
    case ComponentDropKind::Outdent: return kDropCursorOutdent;
    default: return kDropCursorPlain;
    }
}

}  // namespace

int32_t DimensionEditorWindow::CodeTextLeft(int32_t row)
{
    RowTreeInfo tree;
    GetRowTreeInfo(tree, row);
    const int32_t marker = tree.state != 0 ? kTreeMarkerWidth : 0;
    return codeColumn->Left() - GetHorizontalScroll() + kDragCodeInset + tree.indent + codeColumn->indent + marker;
}

int32_t DimensionEditorWindow::CodeTextRight(int32_t row)
{
    const uint32_t node = RowNode(row);
    if (node == kNoNode)
        return CodeTextLeft(row);
    return CodeTextLeft(row) + MeasureCellText(Converted(FullCode(node), EditedDimension().CodeMode()));
}

int32_t DimensionEditorWindow::LevelIndent(uint32_t node) const
{
    const int32_t step = displayMode == 1 ? 6 : displayMode == 2 ? 10 : 0;
    return node == kNoNode ? 0 : Depth(node) * step;
}

bool DimensionEditorWindow::IsDragHandle(int32_t row, Point point)
{
    if (RowNode(row) == kNoNode)
        return false;
    const int32_t left = codeColumn->Left() - GetHorizontalScroll();
    return point.h >= left && point.h < CodeTextLeft(row) - kDragCodeInset + kDragHandleSlack;
}

ComponentDrop DimensionEditorWindow::DropAt(uint32_t dragged, Point point)
{
    const ComponentDrop none{ComponentDropKind::NoMove, kNoNode};
    const int32_t draggedRow = RowOfNode(dragged);
    if (draggedRow < 0)
        return none;
    const int32_t row = RowAtPoint(point);
    if (row < 0) {
        // Above the first row the node goes to the top of the tree.
        if (point.v < 0 && FirstVisibleRow() == 0)
            return ComponentDrop{ComponentDropKind::After, RootNode()};
        return none;
    }
    const uint32_t target = RowNode(row);
    const ComponentNode& node = nodes[dragged];
    if (IsInSubtree(target, dragged)) {
        // Over its own rows: left of the code outdents, on it or on its tree marker opens or closes,
        // right of it indents. A click on the marker is a drag released where it began: it must open
        // the row, not move it out of its parent.
        if (point.h < CodeTextLeft(row) - kTreeMarkerWidth)
            return node.parent != RootNode() ? ComponentDrop{ComponentDropKind::Outdent, kNoNode} : none;
        if (point.h <= CodeTextRight(row))
            return ComponentDrop{ComponentDropKind::OpenClose, kNoNode};
        return nodes[node.parent].firstChild != dragged ? ComponentDrop{ComponentDropKind::Indent, kNoNode} : none;
    }
    if (nodes[target].firstChild == dragged)
        return none;
    if (point.h > CodeTextRight(row))
        return ComponentDrop{ComponentDropKind::Into, target};
    if (row == draggedRow - 1)
        return none;
    return ComponentDrop{ComponentDropKind::After, target};
}

bool DimensionEditorWindow::PerformDrop(uint32_t dragged, const ComponentDrop& at)
{
    const int32_t row = RowOfNode(dragged);
    if (row < 0)
        return false;
    SelectRow(row);
    switch (at.kind) {
    case ComponentDropKind::OpenClose:
        if (nodes[dragged].firstChild == kNoNode)
            return false;
        ToggleOpen(false);
        return true;
    case ComponentDropKind::Indent: return Indent();
    case ComponentDropKind::Outdent: return Outdent();
    case ComponentDropKind::After:
    case ComponentDropKind::Into:
        // A target inside the dragged subtree would cut the subtree off the tree.
        if (at.target == kNoNode || at.target == dragged || IsInSubtree(at.target, dragged))
            return false;
        BeginCellEdit(-1, -1);
        PlaceRelativeTo(dragged, at.target, at.kind == ComponentDropKind::Into);
        AfterMove(dragged);
        return true;
    default: return false;
    }
}

void DimensionEditorWindow::ShowDrop(const ComponentDrop& next)
{
    if (next == drop)
        return;
    for (uint32_t target : {drop.target, next.target}) {
        const int32_t row = RowOfNode(target);
        if (row >= 0)
            InvalidateRowRange(row, row);
    }
    drop = next;
    SetCursorById(DropCursor(drop.kind));
}

void DimensionEditorWindow::TrackRowDrag(InputEvent& event, uint32_t dragged)
{
    draggedNode = dragged;
    ShowDrop(ComponentDrop{ComponentDropKind::NoMove, kNoNode});
    SelectionAutoScroll autoScroll;
    bool scrolled = false;
    InputEvent tracked = event;
    while (tracked.WaitMouseStillDown()) {
        const Point local = TrackedPointToLocal(*BodyView(), tracked.point);
        const int32_t height = BodyView()->Bounds().Height();
        int32_t step = autoScroll.Step(local.v, height, tracked.time);
        if (step == 0 && local.v >= 0 && local.v < height - 2)
            scrolled = false;
        if (step != 0 && RowCount() > 0) {
            // After the first step the pointer's horizontal position speeds the scroll up too.
            if (scrolled)
                step += (step < 0 ? -1 : 1) * (std::max<int32_t>(local.h, 0) / 50);
            scrolled = true;
            SetVerticalScroll(std::clamp(GetVerticalScroll() + step, 0, RowCount() - 1));
            Update();
        }
        ShowDrop(DropAt(dragged, local));
    }
    // The release point decides, as the last move may not have been reported.
    const ComponentDrop made = DropAt(dragged, TrackedPointToLocal(*BodyView(), tracked.point));
    ShowDrop(ComponentDrop{});
    draggedNode = kNoNode;
    if (made.kind != ComponentDropKind::NoMove)
        (void)PerformDrop(dragged, made);
}

}  // namespace vek
