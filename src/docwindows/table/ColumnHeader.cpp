// ColumnHeader: the column's place in its window's list, its width, its title and its style.
#include "docwindows/table/ColumnHeader.h"

#include <algorithm>

#include "docwindows/table/GridHeaderView.h"
#include "docwindows/table/TableWindow.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/strings/String.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "text/LinkRegistry.h"

namespace vek {

namespace {

// Numbers up to this are field captions of the base; larger ones text numbers.
constexpr int32_t kLastFieldCaptionNumber = 99;
// A title control stands this far inside the column's title on either side.
constexpr int32_t kTitleControlInset = 3;

}  // namespace

ColumnHeader::ColumnHeader(TableWindow& owner, int32_t textId, int32_t width)
    : window(owner), titleId(textId), textStyle(owner.GetTextStyle())
{
    // The width is clamped and stored as the right edge; AppendColumn then takes the column into
    // the window's list.
    right = std::clamp(width, kMinimumColumnWidth, kMaximumColumnWidth);
    window.AppendColumn(*this);
}

ColumnHeader::~ColumnHeader()
{
    // The windows delete their columns before their panes go, so the header view still holds it.
    delete titleControl;
    // The title control is deleted before the window drops the column from its list.
    window.RemoveColumn(*this);
}

void ColumnHeader::SetWidth(int32_t width)
{
    // Example: left 100, right 180, width 50 gives newRight 150 and delta -30, so every later
    // column moves 30 pixels left and the title controls are placed again; a clamped width equal
    // to the old one does nothing.
    const int32_t newRight = left + std::clamp(width, kMinimumColumnWidth, kMaximumColumnWidth);
    const int32_t delta = newRight - right;
    if (delta == 0)
        return;
    right = newRight;
    window.ShiftColumnsAfter(*this, delta);
    window.PlaceTitleControls();
}

void ColumnHeader::ClearTitle()
{
    // Resets all four title sources and deletes any control, so each setter that calls this leaves
    // one source in force. It does not invalidate; the setters do that.
    titleId = 0;
    titleNumber = 0;
    title.clear();
    ownTitle = false;
    if (titleControl != nullptr) {
        delete titleControl;
        titleControl = nullptr;
    }
}

void ColumnHeader::SetTitleId(int32_t textId)
{
    ClearTitle();
    titleId = textId;
    Invalidate();
}

void ColumnHeader::SetTitleNumber(int32_t number)
{
    ClearTitle();
    titleNumber = number;
    Invalidate();
}

void ColumnHeader::SetTitle(const std::string& text)
{
    ClearTitle();
    title = text;
    ownTitle = true;
    Invalidate();
}

void ColumnHeader::SetTitleControl(PopupButton* control)
{
    // Passing the control already held does nothing. Any other call deletes the old control
    // through ClearTitle.
    if (control == titleControl)
        return;
    ClearTitle();
    titleControl = control;
    PlaceTitleControl();
    Invalidate();
}

// The caller takes ownership of the hidden control. The title then shows empty, because
// SetTitleControl had cleared the other sources.
PopupButton* ColumnHeader::TakeTitleControl()
{
    PopupButton* control = titleControl;
    titleControl = nullptr;
    if (control != nullptr) {
        control->SetVisible(false);
        Invalidate();
    }
    return control;
}

// The order is the column's own text first, then a number from 1 to 99 read as a base field
// caption, then the number or, when it is 0, the id loaded as text. Example: number 150 loads text
// 150, and number 0 with id 20 loads text 20.
std::string ColumnHeader::Title() const
{
    if (ownTitle)
        return title;
    if (titleNumber >= 1 && titleNumber <= kLastFieldCaptionNumber) {
        // A window without a base has no captions: the number stays without a title.
        if (window.GetBase() == nullptr)
            return {};
        String caption;
        window.GetBase()->GetFieldCaption(titleNumber, caption);
        return std::string(caption.View());
    }
    const int32_t textId = titleNumber != 0 ? titleNumber : titleId;
    const char* loaded = textId != 0 ? LoadText(textId) : nullptr;
    return loaded != nullptr ? loaded : "";
}

std::string ColumnHeader::ShownTitle() const
{
    if (titleControl == nullptr)
        return Title();
    PopupItemRecord record;
    titleControl->InitItemRecord(record);
    // A control whose current item is out of range shows no title.
    if (titleControl->CurrentItem() < 0 || titleControl->CurrentItem() >= titleControl->ItemCount())
        return {};
    titleControl->GetItemInfo(record, titleControl->CurrentItem());
    return record.text != nullptr ? record.text : "";
}

std::string ColumnHeader::DisplayTitle(const LinkRegistry& links) const
{
    const std::string shown = ShownTitle();
    String buffer;
    // The result becomes a std::string before buffer is destroyed, so the text may point into
    // buffer.
    return links.DisplayText(shown.c_str(), buffer);
}

// Extra width that leaves room for the popup's arrow.
int32_t ColumnHeader::TitleExtraWidth() const { return titleControl != nullptr ? PopupButton::kArrowWidth : 0; }

void ColumnHeader::SetStyleBits(uint32_t bits, uint32_t mask)
{
    // Only bits under the mask change. Example: style 101, mask 010 and bits 111 give (101 & 101)
    // | 010 = 111; an unchanged style is not redrawn.
    const uint32_t changed = (style & ~mask) | (bits & mask);
    if (changed == style)
        return;
    style = changed;
    Invalidate();
}

void ColumnHeader::SetAlignment(ColumnAlignment alignment)
{
    SetStyleBits(alignment == ColumnAlignment::Right ? kColumnRightAligned : 0, kColumnRightAligned);
}

void ColumnHeader::SetTitleAlignment(ColumnAlignment alignment)
{
    SetStyleBits(alignment == ColumnAlignment::Right ? kColumnTitleRightAligned : 0, kColumnTitleRightAligned);
}

void ColumnHeader::SetBold(bool bold) { SetStyleBits(bold ? kColumnBold : 0, kColumnBold); }

void ColumnHeader::SetTextStyle(const TextStyle& newStyle)
{
    if (newStyle == textStyle)
        return;
    textStyle = newStyle;
    Invalidate();
}

TextStyle ColumnHeader::TitleStyle() const
{
    TextStyle drawn = textStyle;
    // Bold is added to the style's own face flags; alignment is either right or 0.
    drawn.SetFace(uint16_t(drawn.flags | (IsBold() ? kFaceBold : 0)));
    drawn.SetAlignment(IsTitleRightAligned() ? kAlignRight : 0);
    return drawn;
}

void ColumnHeader::Invalidate()
{
    GridHeaderView* header = window.HeaderView();
    const int32_t mode = window.ViewMode();
    // Only view modes 0, 3 and 4 with a header view redraw titles.
    if (header == nullptr || (mode != 0 && mode != 3 && mode != 4))
        return;
    const int32_t scroll = window.GetHorizontalScroll();
    // The header's full height, shifted by the scroll: left 100, right 180 and scroll 40 give 60
    // to 140.
    header->InvalidateRect(Rect{0, ClampCoordinate(left - scroll), header->Bounds().bottom, ClampCoordinate(right - scroll)}, 0);
}

void ColumnHeader::PlaceTitleControl()
{
    if (titleControl == nullptr)
        return;
    const OriginSize frame = titleControl->Frame();
    const int32_t wantedLeft = left - window.GetHorizontalScroll() + kTitleControlInset;
    // The title's sort area stays free for its clicks.
    const int32_t wantedWidth = std::max(Width() - 2 * kTitleControlInset - std::max(sortAreaWidth, 0), kMinimumColumnWidth);
    if (frame.left != wantedLeft || frame.width != wantedWidth)
        titleControl->MoveAndResizeBy(wantedLeft - frame.left, 0, wantedWidth - frame.width, 0);
}

void TableWindow::PlaceTitleControls()
{
    // The columns form a list linked through next, starting at firstColumn.
    for (ColumnHeader* column = firstColumn; column != nullptr; column = column->next)
        column->PlaceTitleControl();
}

}  // namespace vek
