// TimeFunctionsWindow: the drill chooser, the list of what a drill opens (the periods behind the cell
// or one of the base's dimensions), popped up at the cell or under the function's title.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <algorithm>
#include <string>

#include "analysis/TimeFunctionRowDefinition.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/GridHeaderView.h"
#include "drawing/TextLayout.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/DrawingRoutines.h"
#include "gui/MenuRequest.h"
#include "gui/controls/PopupMenu.h"
#include "model/base/Base.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// The pop-up's message kind, told apart from the grid's and the columns' menus.
constexpr int32_t kDrillChooserMenuKind = 24;
// The list opens 3 pixels inside the cell's right edge, one pixel above its middle.
constexpr int32_t kChooserRightInset = 3;
constexpr int32_t kItemTextInset = 18;
constexpr int32_t kItemHeight = 14;

}  // namespace

int32_t TimeFunctionsWindow::DrillChooserItemCount() const
{
    const Base& base = shownTemplate->GetBase();
    int32_t dimensions = 0;
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (base.IsDimensionInUse(d) || base.DimensionHasComponents(d))
            dimensions = d + 1;
    }
    return kDrillFirstDimensionItem + dimensions;
}

bool TimeFunctionsWindow::ChooseDrill(const InputEvent& event, int32_t row, int32_t column)
{
    const int32_t kind = KindOfColumn(column);
    if (kind < 1 || kind - 1 >= int32_t(columnRows.size()))
        return false;
    if (const int32_t index = FindRowIndex(columnRows[size_t(kind - 1)]->NameCStr()); index >= 0)
        SetCurrentRow(index);
    Pane* pane = row >= 0 ? static_cast<Pane*>(BodyView()) : static_cast<Pane*>(HeaderView());
    if (pane == nullptr)
        return false;
    InputEvent at = event;
    if (row >= 0) {
        SelectCell(row, column, SelectionExtend::No);
        const Rect cell = GetCellRect(row, column);
        if (!cell.IsEmpty())
            at.point = Point{ClampCoordinate((cell.top + cell.bottom) / 2 - 1), ClampCoordinate(cell.right - kChooserRightInset)};
    } else {
        // The whole column stands framed while the list is open: the drill covers all of it.
        drillFramedColumn = column;
        InvalidateGrid();
        Update();
        const ColumnHeader* header = FindColumn(column);
        if (header != nullptr)
            at.point = Point{ClampCoordinate(pane->Bounds().bottom - 1),
                             ClampCoordinate(header->Left() - GetHorizontalScroll() + kChooserRightInset)};
    }
    const int32_t chosen = TrackPaneDrag(*pane, kDrillChooserMenuKind, at, DrillItem());
    if (drillFramedColumn >= 0) {
        drillFramedColumn = -1;
        InvalidateGrid();
    }
    if (chosen < 0 || chosen == kDrillSeparatorItem)
        return false;
    return DrillFromCell(row, column, chosen);
}

Rect TimeFunctionsWindow::DrillColumnFrame() const
{
    const ColumnHeader* header = drillFramedColumn >= 0 ? FindColumn(drillFramedColumn) : nullptr;
    if (header == nullptr || BodyView() == nullptr)
        return Rect{};
    const int32_t left = header->Left() - GetHorizontalScroll();
    return MakeRect(left, 0, header->Right() - GetHorizontalScroll(), BodyView()->Bounds().Height());
}

void TimeFunctionsWindow::HandleMessage(MenuRequest& record)
{
    if (record.messageKind != kDrillChooserMenuKind) {
        GraphWindow::HandleMessage(record);
        return;
    }
    const Base& base = shownTemplate->GetBase();
    const auto itemText = [&](int32_t item) {
        if (item == kDrillPeriodItem)
            return std::string(LoadText(text::kNoBreakdown));
        String name;
        base.DimensionSingularName(item - kDrillFirstDimensionItem, name);
        return std::string(name.View());
    };
    const int32_t count = std::min(DrillChooserItemCount(), MenuRequest::kInlineCommands);
    switch (record.phase) {
    case 0:
        // The codes only mark the items (the list answers by position); the separator is its own code.
        for (int32_t item = 0; item < count; ++item)
            record.commands[item] = item == kDrillSeparatorItem ? kMenuSeparator : uint16_t(item + 1);
        record.commands[count] = 0;
        break;
    case 1:
        if (record.index < 0 || record.index >= count || record.index == kDrillSeparatorItem)
            break;
        record.ownerDrawn = 1;
        record.height = kItemHeight;
        record.enabled = record.index == kDrillPeriodItem || base.DimensionHasComponents(record.index - kDrillFirstDimensionItem);
        record.width = MeasureTextWidthInStyle(GetTextStyle(), itemText(record.index)) + kItemTextInset + 8;
        break;
    case 2: {
        if (record.index < 0 || record.index >= count || record.index == kDrillSeparatorItem)
            break;
        Rect text = record.itemRect;
        text.left = ClampCoordinate(text.left + kItemTextInset);
        DrawTextInRect(text, itemText(record.index));
        break;
    }
    default: break;
    }
}

}  // namespace vek
