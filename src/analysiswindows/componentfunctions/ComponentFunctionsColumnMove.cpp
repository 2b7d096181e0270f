// ComponentFunctionsWindow's columns moved: the model operation (a column put before another in window
// order) that the title drag and the chart legend's drag both call, and the title drag itself.
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"

#include <cstdlib>

#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridHeaderView.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// A press that moves less than this is a click on the title, not a drag.
constexpr int32_t kFunctionsColumnDragThreshold = 3;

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
    bool atGap = false;
    const ComponentFunctionColumnDefinition* before = ColumnAfterGap(x, atGap);
    if (!atGap)
        return false;
    // Let go on either gap beside it, it stays: the gap right of it is the one before the next shown
    // column.
    if (before == &column)
        return false;
    return MoveColumn(column, before);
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
    }
    const Point now = TrackedPointToLocal(*HeaderView(), tracked.point);
    if (std::abs(now.h - start.h) < kFunctionsColumnDragThreshold)
        return LevelTreeWindow::ClickColumnTitle(event, header);
    (void)MoveColumnToX(*column, now.h + GetHorizontalScroll());
    return 1;
}

}  // namespace vek
