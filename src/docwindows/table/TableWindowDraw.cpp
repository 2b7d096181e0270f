// TableWindow: drawing the rows and the column titles (called only from the views' Draw).
#include "docwindows/table/TableWindow.h"

#include <algorithm>

#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/GridHeaderView.h"
#include "docwindows/table/TablePanelControls.h"
#include "drawing/Fonts.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/DrawingRoutines.h"
#include "gui/lists/ListSupport.h"

namespace vek {

namespace {

constexpr int32_t kGridLineColour = 6;
constexpr int32_t kSelectionColour = 23;
constexpr int32_t kSelectedTextColour = 24;
constexpr int32_t kGridCellInset = 2;
// Figures that no longer match the base or the settings (TableWindow::IsResultStale) are grey, as
// disabled texts are.
constexpr int32_t kStaleTextColour = 6;

void DrawGridLine(int32_t left, int32_t top, int32_t right)
{
    if (right > left)
        FillRectColor(Rect{ClampCoordinate(top), ClampCoordinate(left), ClampCoordinate(top + 1), ClampCoordinate(right)},
                      kGridLineColour);
}

// A small triangle in the marker's place: pointing right for a closed branch, down for an open one.
void DrawTreeMarker(int32_t left, int32_t top, int32_t bottom, int32_t state)
{
    const int32_t middle = (top + bottom) / 2;
    if (state == kTreeOpen)
        DrawArrow(left + 4, middle + 2, 4, kArrowDown);
    else if (state == kTreeClosed)
        DrawArrow(left + 6, middle, 4, kArrowRight);
}

// The sort mark in a title's sort area: an arrow down for one direction, up for the other.
// The mark in the middle of the titles, which run from `top` down `height` pixels.
void DrawSortMark(int32_t left, int32_t width, int32_t top, int32_t height, bool down)
{
    DrawArrow(left + width / 2, top + height / 2 + (down ? 2 : -2), 4, down ? kArrowDown : kArrowUp);
}

}  // namespace

void TableWindow::DrawGrid(const Rect& area)
{
    ++drawCount;
    if (viewMode != 0 || bodyView == nullptr)
        return;
    const int32_t scroll = GetHorizontalScroll();
    const int32_t rightEnd = std::min(ContentWidth() - scroll + 1, int32_t(area.right));
    const bool active = IsActive();
    // An inactive window's selection is only framed, by the second pass (DrawGridOverlay).
    const Rect selection = SelectionBounds(anchor, cursor);
    if (!selection.IsEmpty() && active)
        FillRectColor(selection, kSelectionColour);
    const int32_t back = bodyView->BackColour();
    const LinkRegistry* registry = GetLinkRegistry();
    const bool stale = IsResultStale();
    // A change of the base took rows that named its cards: the empty grid says why.
    if (stale && rowCount == 0 && computedOnce) {
        UseColourIndices(kStaleTextColour, back);
        DrawTextInRect(Rect{4, 4, ClampCoordinate(8 + std::max(fontLineHeight, 12)), ClampCoordinate(bodyView->Bounds().Width() - 4)},
                       LoadText(text::kResultOutOfDate));
        UseColourIndices(10, back);
    }
    int32_t top = 0;
    bool firstDrawn = true;
    for (int32_t row = GetVerticalScroll(); row < rowCount && top < area.bottom; ++row) {
        const int32_t height = std::max(GetRowHeight(row), 1);
        const int32_t bottom = top + height;
        if (bottom <= area.top) {
            top = bottom;
            continue;
        }
        FormatRowCells(row);
        if (rowRecord.background >= 0)
            FillRectColor(Rect{ClampCoordinate(top), area.left, ClampCoordinate(bottom), ClampCoordinate(rightEnd)},
                          rowRecord.background);
        if (rowRecord.separator && !firstDrawn)
            DrawGridLine(area.left, top, rightEnd);
        RowTreeInfo tree;
        GetRowTreeInfo(tree, row);
        for (ColumnHeader* column = firstColumn; column != nullptr; column = column->next) {
            const int32_t left = column->left - scroll;
            const int32_t right = column->right - scroll;
            if (right <= area.left || left >= area.right)
                continue;
            if (IsEditCell(row, column->index) && EditFieldShown())
                continue;
            int32_t indent = (column == firstColumn ? tree.indent + column->indent : 0) + std::max(column->cell.indent, 0);
            const bool selected = active && IsInSelectionRange(row, column->index);
            const int32_t fore = selected ? kSelectedTextColour : stale ? kStaleTextColour : column->cell.colour;
            UseColourIndices(fore, selected ? kSelectionColour : back);
            if (column == firstColumn && tree.state != 0) {
                DrawTreeMarker(left + kGridCellInset + indent, top, bottom, tree.state);
                indent += kTreeMarkerWidth;
            }
            const Rect frame{ClampCoordinate(top), ClampCoordinate(left + kGridCellInset + indent), ClampCoordinate(bottom),
                             ClampCoordinate(right - kGridCellInset)};
            const std::string& text = IsEditCell(row, column->index) ? pendingEditText : column->cell.text;
            const bool links = registry != nullptr && column->linkFormat != 0 && !IsEditCell(row, column->index) &&
                               registry->HasLinks(text.c_str());
            // Numbers stand right-aligned in their columns, so that their places line up.
            const uint16_t alignment = SetTextAlignment(column->IsRightAligned() ? kAlignRight : 0);
            if (links && column->linkFormat == 3) {
                String display;
                DrawTextInRect(frame, registry->DisplayText(text.c_str(), display));
            } else if (links) {
                const bool hovered = linkCell == GridCell{row, column->index};
                DrawLinkedText(*bodyView, frame, text.c_str(), hovered ? linkHighlight : LinkHighlight{});
            } else if (!text.empty()) {
                DrawCellText(frame, text, column->IsRightAligned());
            }
            (void)SetTextAlignment(alignment);
            if (column->marksOverflow && MeasureCellText(text) > frame.Width()) {
                DrawGridLine(left, top + 5, right);
                DrawGridLine(left, top + 7, right);
            }
        }
        UseColourIndices(10, back);
        if (gridSettings[kColumnLinesSetting] != 0 && row >= firstDataRow) {
            for (ColumnHeader* column = firstColumn; column != nullptr; column = column->next) {
                const int32_t right = column->right - scroll;
                if (right > area.left && right - 1 < area.right)
                    FillRectColor(Rect{ClampCoordinate(top), ClampCoordinate(right - 1), ClampCoordinate(bottom),
                                       ClampCoordinate(right)},
                                  kGridLineColour);
            }
        }
        if (!rowRecord.separator && IsLinedRow(row))
            DrawGridLine(area.left, bottom - 1, rightEnd);
        firstDrawn = false;
        top = bottom;
    }
}

void TableWindow::DrawCellText(const Rect& frame, std::string_view text, bool rightAligned)
{
    // A text wider than its cell would lose its end unseen, and a right-aligned figure its left part
    // (its sign, its leading digits): the cut is shown. A text of several lines wraps in its cell.
    if (rightAligned)
        DrawTextInRect(frame, TextCutAtLeft(text, frame.Width()));
    else if (text.find_first_of("\r\n") == std::string_view::npos)
        DrawTextInRect(frame, TextCutAtRight(text, frame.Width()));
    else
        DrawTextInRect(frame, text);
}

void TableWindow::DrawGridOverlay(const Rect&)
{
    if (bodyView == nullptr || (viewMode != 0 && viewMode != 3 && viewMode != 4))
        return;
    UseColourIndices(10, bodyView->BackColour());
    if (!IsActive()) {
        const Rect selection = SelectionBounds(anchor, cursor);
        if (!selection.IsEmpty())
            FrameRectWidth(selection, 1);
    }
    if (dropTargetCell.row >= 0) {
        const Rect target = GetCellRect(dropTargetCell.row, dropTargetCell.column);
        if (!target.IsEmpty())
            FrameRectXor(target);
    }
}

void TableWindow::DrawHeader(const Rect& area)
{
    if (headerView == nullptr)
        return;
    const int32_t scroll = GetHorizontalScroll();
    const int32_t height = headerView->Bounds().Height();
    DrawGridLine(area.left, 0, area.right);
    DrawGridLine(area.left, height - 1, area.right);
    // A window may keep the titles at the header's foot and show lines of its own above them.
    ColumnMeasureRequest titles{ColumnMeasure::TitlesHeight, Rect{}, height, 0};
    MeasureColumn(titles);
    const int32_t titlesTop = std::clamp(height - titles.result, 0, height - 1);
    if (titlesTop > 1) {
        ColumnMeasureRequest definition{ColumnMeasure::DrawDefinition,
                                        Rect{1, 0, ClampCoordinate(titlesTop), ClampCoordinate(headerView->Bounds().Width())}, 0, 0};
        MeasureColumn(definition);
        DrawGridLine(area.left, titlesTop, area.right);
    }
    UseColourIndices(10, headerView->BackColour());
    // A window whose header shows something else in their place (a chart's legend) has no titles.
    for (ColumnHeader* column = titles.result > 0 ? firstColumn : nullptr; column != nullptr; column = column->next) {
        const int32_t left = column->left - scroll;
        const int32_t right = column->right - scroll;
        if (right <= area.left || left >= area.right)
            continue;
        const int32_t textRight = right - std::max(column->sortAreaWidth, kGridCellInset);
        const Rect frame{ClampCoordinate(titlesTop + 1), ClampCoordinate(left + kGridCellInset), ClampCoordinate(height - 1),
                         ClampCoordinate(textRight)};
        // A popup in the header draws itself.
        if (column->TitleControl() == nullptr) {
            constexpr uint16_t kTitleBits = kFaceBold | kAlignMask;
            const uint16_t previous = SetTextStyleBits(column->TitleStyle().flags, kTitleBits);
            DrawTextInRect(frame, column->DisplayTitle(HtmlLinks()));
            (void)SetTextStyleBits(previous, kTitleBits);
        }
        if (column->sortState == kHtmlSortedDown || column->sortState == kHtmlSortedUp)
            DrawSortMark(right - column->sortAreaWidth, column->sortAreaWidth, titlesTop, height - titlesTop,
                         column->sortState == kHtmlSortedDown);
        FillRectColor(Rect{ClampCoordinate(titlesTop + 1), ClampCoordinate(right - 1), ClampCoordinate(height - 1), ClampCoordinate(right)},
                      kGridLineColour);
    }
    DrawHeaderOverlay(area);
}

void TableWindow::DrawHeaderOverlay(const Rect&) {}

}  // namespace vek
