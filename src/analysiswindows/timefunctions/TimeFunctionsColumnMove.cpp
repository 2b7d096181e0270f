// TimeFunctionsWindow's function columns moved by dragging their titles: a title let go between two
// other columns moves its function there in the row order, and the headers are built anew; let go
// over the formula being edited, it puts its function's name into the formula at the caret.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <cstdlib>

#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/timefunctions/TimeFunctionEditField.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridHeaderView.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// A press that moves less than this is a click on the title, not a drag.
constexpr int32_t kColumnDragThreshold = 3;

}  // namespace

int32_t TimeFunctionsWindow::FunctionGapAt(int32_t x) const
{
    int32_t gap = 0;
    for (size_t c = 0; c < columnRows.size(); ++c) {
        const ColumnHeader* column = ColumnOfKind(1 + int32_t(c));
        if (column != nullptr && (column->Left() + column->Right()) / 2 < x)
            gap = int32_t(c) + 1;
    }
    return gap;
}

bool TimeFunctionsWindow::MoveFunctionToGap(int32_t function, int32_t gap)
{
    const int32_t count = int32_t(columnRows.size());
    // Let go beside itself, it stays.
    if (function < 0 || function >= count || gap < 0 || gap > count || gap == function || gap == function + 1)
        return false;
    const int32_t from = FindRowIndex(columnRows[size_t(function)]->NameCStr());
    const int32_t rows = int32_t(shownTemplate->Rows().size());
    // Before the row of the column right of the gap (rows that are not shown keep their places
    // around it), or after every row.
    int32_t to = gap < count ? FindRowIndex(columnRows[size_t(gap)]->NameCStr()) : rows;
    if (from < 0 || to < 0)
        return false;
    if (to > from)
        --to;
    return MoveRow(from, to);
}

int32_t TimeFunctionsWindow::ClickColumnTitle(InputEvent& event, ColumnHeader& column)
{
    const int32_t kind = KindOfColumn(column.Index());
    if (kind < 1 || kind - 1 >= int32_t(columnRows.size()) || HeaderView() == nullptr)
        return GraphWindow::ClickColumnTitle(event, column);
    const int32_t function = kind - 1;
    const int32_t index = FindRowIndex(columnRows[size_t(function)]->NameCStr());
    // While a formula is edited the title may be on its way into it: its row becomes current only
    // once the press proves to be no such drag.
    TimeFunctionEditField* formula =
        PanelPage() == kFormulaRowPage && panel != nullptr && index != currentRow ? panel->formula : nullptr;
    const bool drill = GetClickTool(event) == kDrillTool;
    if (index >= 0 && (formula == nullptr || drill || event.doubleClick || IsContextClick(event)))
        SetCurrentRow(index);
    if (drill) {
        (void)ChooseDrill(event, -1, column.Index());
        return 1;
    }
    if (event.doubleClick || IsContextClick(event))
        return GraphWindow::ClickColumnTitle(event, column);
    const Point start = TrackedPointToLocal(*HeaderView(), event.point);
    Point now = start;
    InputEvent tracked = event;
    while (tracked.WaitMouseStillDown()) {
        now = TrackedPointToLocal(*HeaderView(), tracked.point);
        ShowColumnDragGap(std::abs(now.h - start.h) < kColumnDragThreshold ? -1 : FunctionGapAt(now.h + GetHorizontalScroll()));
    }
    ShowColumnDragGap(-1);
    if (formula != nullptr && formula->Contains(tracked.point)) {
        (void)formula->InsertRowName(columnRows[size_t(function)]->NameCStr());
        return 1;
    }
    if (formula != nullptr && index >= 0)
        SetCurrentRow(index);
    now = TrackedPointToLocal(*HeaderView(), tracked.point);
    if (std::abs(now.h - start.h) < kColumnDragThreshold)
        return GraphWindow::ClickColumnTitle(event, column);
    (void)MoveFunctionToGap(function, FunctionGapAt(now.h + GetHorizontalScroll()));
    return 1;
}

}  // namespace vek
