// TableWindow: size requests about the grid, the window's preferred size, invalidating columns, which
// controls are the panel's content, and opening on the notes.
#include "docwindows/table/TableWindow.h"

#include <algorithm>

#include "docwindows/HeaderBar.h"
#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/GridHeaderView.h"
#include "docwindows/table/PanelResizeHandle.h"
#include "gui/lists/OutlineView.h"
#include "gui/lists/ScrollBar.h"
#include "model/selections/SubsetList.h"

namespace vek {

namespace {

// The room the vertical scroll bar takes beside the columns in the preferred width.
constexpr int32_t kPreferredWidthMargin = 16;
// What a horizontal scroll bar takes from the body view's height.
constexpr int32_t kHorizontalBarRoom = 15;
// Container panes (kind 5) hold other controls and are the window's frame, not its content; the
// library makes none itself, but windows may.
constexpr int32_t kKindContainerPane = 5;

}  // namespace

void TableWindow::MeasureColumn(ColumnMeasureRequest& request)
{
    switch (request.kind) {
    case ColumnMeasure::TableWidth: {
        if (viewMode != 0 || (windowSubsets != nullptr && windowSubsets->Count() > 0) ||
            (printOptions.notes && !notes.empty()))
            return;
        for (const ColumnHeader* column = firstColumn; column != nullptr; column = column->next) {
            if (column->ownWidth)
                return;
        }
        request.result = std::min(request.result, std::max(ContentWidth(), kMinimumMeasuredTableWidth));
        return;
    }
    case ColumnMeasure::TitlesHeight: request.result = headerView != nullptr ? headerHeight : 0; return;
    case ColumnMeasure::DefinitionLines:
    case ColumnMeasure::DrawDefinition:
    case ColumnMeasure::DrawTitles: return;
    }
}

void TableWindow::InvalidateColumnRange(int32_t first, int32_t last)
{
    if (columnCount <= 0 || (bodyView == nullptr && headerView == nullptr))
        return;
    if (first > last)
        std::swap(first, last);
    first = std::clamp(first, 0, columnCount - 1);
    last = std::clamp(last, 0, columnCount - 1);
    const ColumnHeader* from = FindColumn(first);
    const ColumnHeader* to = FindColumn(last);
    if (from == nullptr || to == nullptr)
        return;
    const int32_t scroll = GetHorizontalScroll();
    // In 64 bits: the right edges of wide tables lie far beyond what a view can show.
    const int64_t left = std::max<int64_t>(int64_t(from->left) - scroll, 0);
    const auto invalidate = [&](Pane& view) {
        const int64_t right = std::min<int64_t>(int64_t(to->right) - scroll, view.Bounds().right);
        if (right <= left)
            return;
        view.InvalidateRect(Rect{0, ClampCoordinate(int32_t(left)), view.Bounds().bottom, ClampCoordinate(int32_t(right))}, 0);
    };
    if (bodyView != nullptr)
        invalidate(*bodyView);
    if (headerView != nullptr)
        invalidate(*headerView);
}

void TableWindow::GetChildrenBounds(Point& point)
{
    if (viewMode != 0 || bodyView == nullptr) {
        DocumentWindow::GetChildrenBounds(point);
        return;
    }
    const int64_t width = int64_t(ContentWidth()) + kPreferredWidthMargin;
    int64_t around = int64_t(bounds.Height()) - BodyHeight();
    if (horizontalBar != nullptr)
        around -= kHorizontalBarRoom;
    const int64_t height = int64_t(PreferredGridHeight()) + std::max<int64_t>(around, 0);
    point = Point{ClampCoordinate(int32_t(std::min<int64_t>(height - 1, INT16_MAX))),
                  ClampCoordinate(int32_t(std::min<int64_t>(width - 1, INT16_MAX)))};
}

bool TableWindow::IsContentControl(const Control& control) const
{
    const int32_t kind = control.Kind();
    if (kind == kKindContainerPane || kind == kKindTabControl || kind == kKindScrollBar)
        return false;
    const Pane* pane = &control;
    if (pane == bodyView || pane == headerView || pane == Panel() || pane == ContentView())
        return false;
    return std::find(panelHandles.begin(), panelHandles.end(), pane) == panelHandles.end();
}

void TableWindow::OpenOnNotesNode()
{
    if (Outline() == nullptr || notes.empty() || Outline()->FindNodeById(kNotesNodeId) == nullptr)
        return;
    RevealOutlineNodeById(kNotesNodeId);
}

}  // namespace vek
