// ComponentFunctionsWindow's columns moved: the model operation (a column put before another in window
// order) that the title drag and the chart legend's drag both call, and the title drag itself, which
// marks the gap under the pointer while it moves.
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"

#include <cstdlib>

#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridHeaderView.h"
#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"
#include "drawing/Geometry.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// A press that moves less than this is a click on the title, not a drag.
constexpr int32_t kFunctionsColumnDragThreshold = 3;
// The mark of a gap: a bar this wide, this far inside the header's top and bottom; after the last
// title it stands this far right of it.
constexpr int32_t kGapMarkWidth = 3;
constexpr int32_t kGapMarkInset = 2;
constexpr int32_t kGapMarkPastLast = 10;

// The gap a dragged title is over, between the title h left of it and the defined column after it
// (null: the end). Not offered where the column would stay: the gap before the dragged column and
// the one after it.
struct DragGap {
    bool offered = false;
    const ComponentFunctionColumnDefinition* before = nullptr;
    int32_t markLeft = 0;
};

DragGap GapOfDrag(const ComponentFunctionsWindow& window, const ComponentFunctionColumnDefinition& dragged, int32_t x)
{
    DragGap gap;
    bool atGap = false;
    gap.before = window.ColumnAfterGap(x, atGap);
    if (!atGap || gap.before == &dragged)
        return gap;
    const ColumnHeader* left = nullptr;
    const ColumnHeader* right = nullptr;
    const ComponentFunctionColumnDefinition* leftColumn = nullptr;
    for (int32_t kind : window.ColumnKinds()) {
        const ColumnHeader* header = window.ColumnOfKind(kind);
        if (header == nullptr)
            continue;
        const ComponentFunctionColumnDefinition* column = window.ColumnOfGridKind(kind);
        if (gap.before != nullptr && column == gap.before) {
            right = header;
            break;
        }
        left = header;
        leftColumn = column;
    }
    if (left == nullptr || leftColumn == &dragged)
        return gap;
    gap.offered = true;
    gap.markLeft = right != nullptr ? (left->Right() + right->Left() - kGapMarkWidth) / 2 : left->Right() + kGapMarkPastLast;
    return gap;
}

}  // namespace

bool ComponentFunctionsWindow::MoveColumn(ComponentFunctionColumnDefinition& column,
                                          const ComponentFunctionColumnDefinition* before)
{
    const int32_t from = ColumnPosition(column);
    if (from < 0 || &column == before)
        return false;
    const int32_t count = int32_t(shownTemplate->Columns().size());
    int32_t to = before != nullptr ? ColumnPosition(*before) : count;
    if (to < 0)
        return false;
    // Taken out first: every place after it moves up by one.
    if (to > from)
        --to;
    if (to == from || !shownTemplate->MoveColumn(size_t(from), size_t(to)))
        return false;
    // The values computed stay the column's: its shown index travels with it, so nothing is computed
    // again for a new order.
    if (from < int32_t(computedShownIndex.size()) && to < int32_t(computedShownIndex.size())) {
        const int32_t shownIndex = computedShownIndex[size_t(from)];
        computedShownIndex.erase(computedShownIndex.begin() + from);
        computedShownIndex.insert(computedShownIndex.begin() + to, shownIndex);
    }
    shownTemplate->GetBase().SetModified(true);
    BuildColumns();
    ColumnListChanged();
    InvalidateGrid();
    return true;
}

const ComponentFunctionColumnDefinition* ComponentFunctionsWindow::ColumnAfterGap(int32_t x, bool& atGap) const
{
    // The gaps lie between the shown columns' middles: left of the first middle is the gap before
    // the first shown column, right of the last middle the end.
    atGap = false;
    const ComponentFunctionColumnDefinition* after = nullptr;
    bool found = false;
    for (int32_t kind : ColumnKinds()) {
        const ComponentFunctionColumnDefinition* column = ColumnOfGridKind(kind);
        const ColumnHeader* header = ColumnOfKind(kind);
        if (column == nullptr || header == nullptr)
            continue;
        atGap = true;
        if (!found && x < (header->Left() + header->Right()) / 2) {
            after = column;
            found = true;
        }
    }
    return after;
}

bool ComponentFunctionsWindow::MoveColumnToX(ComponentFunctionColumnDefinition& column, int32_t x)
{
    // Let go on either gap beside it, it stays.
    const DragGap gap = GapOfDrag(*this, column, x);
    return gap.offered && MoveColumn(column, gap.before);
}

Rect ComponentFunctionsWindow::ColumnGapMark(const ComponentFunctionColumnDefinition& dragged, int32_t x) const
{
    const DragGap gap = GapOfDrag(*this, dragged, x);
    if (!gap.offered || HeaderView() == nullptr)
        return Rect{};
    return MakeRect(gap.markLeft, kGapMarkInset, gap.markLeft + kGapMarkWidth, HeaderView()->Bounds().Height() - kGapMarkInset);
}

void ComponentFunctionsWindow::ShowColumnGapMark(const Rect& mark)
{
    if (mark == columnGapMark || HeaderView() == nullptr)
        return;
    // The marks are kept unscrolled; the header draws scrolled.
    const int32_t scroll = GetHorizontalScroll();
    for (const Rect& area : {columnGapMark, mark}) {
        if (!area.IsEmpty())
            HeaderView()->InvalidateRect(MakeRect(area.left - scroll, area.top, area.right - scroll, area.bottom), 0);
    }
    columnGapMark = mark;
    Update();
}

void ComponentFunctionsWindow::DrawHeaderOverlay(const Rect& area)
{
    LevelTreeWindow::DrawHeaderOverlay(area);
    if (columnGapMark.IsEmpty() || CurrentPort() == nullptr)
        return;
    const int32_t scroll = GetHorizontalScroll();
    CurrentPort()->InvertRect(
        MakeRect(columnGapMark.left - scroll, columnGapMark.top, columnGapMark.right - scroll, columnGapMark.bottom));
}

int32_t ComponentFunctionsWindow::ClickColumnTitle(InputEvent& event, ColumnHeader& header)
{
    const int32_t kind = KindOfColumn(header.Index());
    ComponentFunctionColumnDefinition* column = ColumnOfGridKind(kind);
    if (column == nullptr || HeaderView() == nullptr || GetClickTool(event) == kDrillTool || event.doubleClick ||
        IsContextClick(event))
        return LevelTreeWindow::ClickColumnTitle(event, header);
    RevealColumn(column);
    const Point start = TrackedPointToLocal(*HeaderView(), event.point);
    InputEvent tracked = event;
    while (tracked.WaitMouseStillDown()) {
        const Point at = TrackedPointToLocal(*HeaderView(), tracked.point);
        ShowColumnGapMark(std::abs(at.h - start.h) < kFunctionsColumnDragThreshold
                              ? Rect{}
                              : ColumnGapMark(*column, at.h + GetHorizontalScroll()));
    }
    ShowColumnGapMark(Rect{});
    const Point now = TrackedPointToLocal(*HeaderView(), tracked.point);
    if (std::abs(now.h - start.h) < kFunctionsColumnDragThreshold)
        return LevelTreeWindow::ClickColumnTitle(event, header);
    (void)MoveColumnToX(*column, now.h + GetHorizontalScroll());
    return 1;
}

}  // namespace vek
