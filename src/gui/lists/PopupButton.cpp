// PopupButton: layout, drawing, stepping and type-select; the pop-up list is in PopupList.cpp.
#include "gui/lists/PopupButton.h"

#include <algorithm>

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/Utf8.h"
#include "gui/Application.h"
#include "gui/DrawingRoutines.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/lists/ListSupport.h"
#include "drawing/ClipboardText.h"
#include "drawing/DrawingPort.h"
#include "drawing/Icons.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "drawing/Theme.h"
#include "platform/events/InputEvent.h"
#include "platform/events/WindowSystem.h"

namespace vek {

namespace {

// A pause longer than this starts a new type-select search.
constexpr int64_t kTypeSelectPauseMs = 2000;
constexpr uint16_t kPopupTextFlags = 0x2000;
constexpr uint16_t kPopupTextMask = 0x3F7F;
constexpr uint16_t kLayoutRight = 0x1400;
constexpr uint16_t kLayoutCentred = 0x1000;
constexpr int32_t kMinimumPopupWidth = 16;
constexpr int32_t kSwatchWidth = 14;
constexpr int32_t kItalicFace = 2;

enum PopupKey : int32_t { kPopupKeyLeft = 28, kPopupKeyRight = 29, kPopupKeyUp = 30, kPopupKeyDown = 31 };

}  // namespace

// The count is clamped to zero or more; the current index is kept as given. Layout runs before
// FinishConstruction so the rectangles exist before the first drawing.
PopupButton::PopupButton(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t count, int32_t current, bool finish)
    : Control(kKindPopupButton, enclosure, frame, id), itemCount(std::max(count, 0)), currentItem(current)
{
    SetTextFlags(kPopupTextFlags, kPopupTextMask);
    Layout();
    if (finish)
        FinishConstruction();
}

PopupButton::~PopupButton()
{
    // The screen must not draw the list's picture once it is freed with the button.
    if (listOpen)
        Service<WindowSystem>::Get().HideFloatingImage();
    // Leaves its alignment group so the group's other popups never reach a freed button. The group
    // is shared and outlives any one member.
    if (alignedGroup)
        std::erase(*alignedGroup, this);
    PrepareDestruction();
}

void PopupButton::AlignTitles(std::span<PopupButton* const> popups)
{
    // A new shared group replaces any earlier one. Nulls are dropped, each popup leaves its old
    // group, and all titles take the widest width at once. The old groups shrink but are not
    // aligned again.
    auto group = std::make_shared<AlignedGroup>(popups.begin(), popups.end());
    std::erase(*group, nullptr);
    for (PopupButton* popup : *group) {
        if (popup->alignedGroup)
            std::erase(*popup->alignedGroup, popup);
        popup->alignedGroup = group;
    }
    ApplyAlignment(*group);
}

void PopupButton::ApplyAlignment(const AlignedGroup& group)
{
    // Each title as it reads in the language shown: the popups of a group hear of a new language one
    // after another, and each aligns them all.
    int32_t widest = 0;
    for (const PopupButton* popup : group) {
        const char* byNumber = popup->titleId != 0 ? LoadText(popup->titleId) : nullptr;
        widest = std::max(widest, MeasureTextWidthInStyle(popup->GetTextStyle(),
                                                       byNumber ? std::string_view(byNumber) : std::string_view(popup->title)));
    }
    // Every member gets the same minimum title width, the widest title plus kTitleChrome, so all
    // their pop-ups start at one column.
    for (PopupButton* popup : group)
        popup->SetLabelWidth(widest + kTitleChrome);
}

void PopupButton::InitItemRecord(PopupItemRecord& record)
{
    record = PopupItemRecord{};
    record.popup = this;
    record.index = currentItem;
    record.current = currentItem;
}

void PopupButton::GetItemInfo(PopupItemRecord& record, int32_t index)
{
    // Answer fields are reset before each request. An owner that describes nothing therefore
    // yields an enabled, selectable item with no text and no icon, which the check below disables.
    record.kind = PopupItemKind::Describe;
    record.index = index;
    record.text = nullptr;
    record.icon = 0;
    record.enabled = 1;
    record.selectable = 1;
    record.textBuffer[0] = 0;
    PopupNotify(record);
    // An item with neither text nor icon is shown disabled and cannot be chosen.
    if ((!record.text || !*record.text) && record.icon == 0)
        record.enabled = 0;
}

bool PopupButton::IsChoosable(int32_t index)
{
    PopupItemRecord record;
    InitItemRecord(record);
    GetItemInfo(record, index);
    return record.enabled && record.selectable;
}

int32_t PopupButton::MeasureContent(const PopupItemRecord& record)
{
    int32_t width = 0;
    const bool hasText = record.text && *record.text;
    // A swatch is 14 wide and a picture uses its own width; a 2-pixel gap separates either from
    // the text. Example: a 20-pixel picture with text 50 wide measures 72.
    if (record.icon >= kPopupSwatchIcon) {
        width = kSwatchWidth + (hasText ? 2 : 0);
    } else if (record.icon > 0) {
        Rect picture;
        GetPictureBounds(picture, record.icon);
        width = picture.Width() + (hasText ? 2 : 0);
    }
    if (hasText)
        width += MeasureTextWidthInStyle(textStyle, record.text);
    return width;
}

void PopupButton::Layout()
{
    const int32_t w = bounds.Width();
    const int32_t h = bounds.Height();
    // The title part starts at the label width set for alignment and grows to fit its text, title
    // picture, gap and chrome.
    int32_t t = minimumTitleWidth;
    if (titlePicture != 0 || !title.empty()) {
        int32_t measured = MeasureTextWidthInStyle(textStyle, title);
        if (titlePicture != 0) {
            Rect picture;
            GetPictureBounds(picture, titlePicture);
            measured += titlePicture >= kPopupSwatchIcon ? kSwatchWidth : picture.Width();
            if (!title.empty())
                measured += 2;
        }
        t = std::max(t, measured + kTitleChrome);
    }
    // Without a fixed width the pop-up takes the rest of the width, at least 16. It then widens to
    // fit the current item plus the arrow and 2 pixels, but never beyond the width minus the label
    // width.
    int32_t p = fixedPopupWidth > 0 ? fixedPopupWidth : (w - t > kMinimumPopupWidth ? w - t : kMinimumPopupWidth);
    if (itemCount > 0) {
        PopupItemRecord record;
        InitItemRecord(record);
        GetItemInfo(record, currentItem);
        p = std::max(p, MeasureContent(record) + kArrowWidth + 2);
    }
    p = std::min(p, w - minimumTitleWidth);
    // Example: width 200, title part 60 and a fixed pop-up width of 100 give a left edge of 60.
    // Right alignment adds an offset of 200 - 100 - 60 = 40, so the title spans 40 to 99 and the
    // pop-up 100 to 199; centring gives an offset of 20.
    int32_t left = std::min(t, w - p);
    int32_t offset = 0;
    const uint16_t flags = textStyle.flags;
    // Both bits of kLayoutRight together mean right alignment. kLayoutCentred alone, without the
    // 0x400 bit, means centring; anything else keeps the offset at 0.
    if ((flags & kLayoutRight) == kLayoutRight)
        offset = w - p - left;
    else if (flags & kLayoutCentred && !(flags & 0x400))
        offset = (w - p - left) / 2;
    left += offset;
    titleRect = MakeRect(offset, 0, left - 1, h - 1);
    popupRect = MakeRect(left, 0, left + p - 1, h - 1);
    // The focus ring surrounds the title and the pop-up, 2 pixels outside them.
    focusRect = MakeRect(offset - 2, -2, left + p + 2, h + 2);
}

void PopupButton::UpdateLayout()
{
    Layout();
    RebuildShape(kInvalidatePending);
}

void PopupButton::TitleChanged()
{
    Layout();
    RebuildShape(0);
    Invalidate();
    Notify(kNotifyTitle);
}

void PopupButton::SetTitleText(std::string_view text)
{
    title = std::string(text);
    // Plain characters clear the text number, so a language change leaves this title as given.
    titleId = 0;
    TitleChanged();
}

void PopupButton::SetTitle(int32_t textId)
{
    const char* text = LoadText(textId);
    title = text ? text : "";
    // The number is kept so that kNotifyGlobalSetting can load the text again.
    titleId = textId;
    TitleChanged();
}

void PopupButton::SetLabelWidth(int32_t width)
{
    // An unchanged width skips the relayout, so realigning a group lays out only the popups whose
    // width moved.
    if (width == minimumTitleWidth)
        return;
    minimumTitleWidth = width;
    UpdateLayout();
}

void PopupButton::SetFixedPopupWidth(int32_t width)
{
    fixedPopupWidth = width;
    UpdateLayout();
}

void PopupButton::SetItemCount(int32_t count)
{
    count = std::max(count, 0);
    // Going to or from no items switches between the active and inactive look, so the whole button
    // is redrawn.
    if (itemCount == 0 || count == 0)
        Invalidate();
    itemCount = count;
    // A current item past the new end moves to the last item without a notice (mode 0). With no
    // items, SelectItem ignores -1 and the index stays.
    if (currentItem >= count)
        SelectItem(count - 1, 0);
    Layout();
}

void PopupButton::SelectItem(int32_t index, int32_t mode)
{
    // Mode 0 changes the item silently. Any other mode sends a Chosen notice carrying the previous
    // index, and mode 2 sends it even when the index is unchanged.
    if (index < 0 || index >= itemCount)
        return;
    if (index == currentItem && mode != 2)
        return;
    const int32_t previous = currentItem;
    currentItem = index;
    if (mode != 0) {
        PopupItemRecord record;
        InitItemRecord(record);
        record.kind = PopupItemKind::Chosen;
        record.index = index;
        record.current = previous;
        record.mode = mode;
        PopupNotify(record);
    }
    const Rect oldPopup = popupRect;
    const Rect oldTitle = titleRect;
    Layout();
    // If the pop-up's rectangle is unchanged, only its inside is redrawn. Otherwise the redraw
    // runs from the leftmost of the old and new left edges to the bounds' far corner plus the
    // ring's room, and 4 pixels further left when the title moved.
    if (RectsEqual(oldPopup, popupRect)) {
        Rect inner = oldPopup;
        OutsetRect(inner, -1);
        InvalidateRect(inner, 0);
    } else {
        int32_t left = std::min(oldPopup.left, popupRect.left);
        if (!RectsEqual(oldTitle, titleRect))
            left -= 4;
        InvalidateRect(MakeRect(left, -2, bounds.right + 3, bounds.bottom + 3), 0);
    }
    RebuildShape(0);
}

void PopupButton::Step(int32_t delta)
{
    if (itemCount <= 0)
        return;
    int32_t index;
    int32_t direction;
    // Deltas below -1 search forward from the first item and deltas above 1 search backward from
    // the last. -1 and 1 start at the neighbour, and 0 acts as 1. Items that cannot be chosen are
    // skipped and nothing wraps. Example: with five items, current 2 and item 3 disabled, Step(1)
    // selects 4.
    if (delta < -1) {
        index = 0;
        direction = 1;
    } else if (delta > 1) {
        index = itemCount - 1;
        direction = -1;
    } else {
        direction = delta < 0 ? -1 : 1;
        index = currentItem + direction;
    }
    for (; index >= 0 && index < itemCount; index += direction)
        if (IsChoosable(index)) {
            SelectItem(index, 1);
            return;
        }
}

std::string PopupButton::GetDisplayText()
{
    // The title, a space when there is a title, then the current item's text when that item is
    // enabled.
    std::string text = title;
    if (!text.empty())
        text += ' ';
    if (itemCount > 0) {
        PopupItemRecord record;
        InitItemRecord(record);
        GetItemInfo(record, currentItem);
        if (record.enabled && record.text)
            text += record.text;
    }
    return text;
}

int32_t PopupButton::FindItemByPrefix(std::string_view prefix)
{
    for (int32_t index = 0; index < itemCount; ++index) {
        PopupItemRecord record;
        InitItemRecord(record);
        GetItemInfo(record, index);
        // Disabled, unselectable and textless items never match. An item's leading spaces are
        // skipped, case is ignored, and the first match wins.
        if (!record.text || !record.enabled || !record.selectable)
            continue;
        std::string_view text = record.text;
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        if (CStrStartsWithNoCase(text, prefix))
            return index;
    }
    return -1;
}

void PopupButton::TypeSelect(const InputEvent& event, PopupItemRecord* list)
{
    // Characters below 32, arrow keys included, do not search.
    if (event.key < 32)
        return;
    // A pause of more than 2 seconds starts a fresh search; otherwise the character extends the
    // current one.
    if (event.time - lastKeyTime > kTypeSelectPauseMs)
        searchText.clear();
    char bytes[4];
    searchText.append(bytes, size_t(Utf8EncodeChar(bytes, uint32_t(event.key))));
    lastKeyTime = event.time;
    int32_t found = -1;
    // While nothing matches, the first character is dropped: typing "ab" with no match tries "b".
    // A search that empties out selects nothing.
    while (!searchText.empty() && (found = FindItemByPrefix(searchText)) < 0)
        searchText.erase(0, size_t(Utf8CharLength(searchText.c_str())));
    if (found < 0)
        return;
    // With the list open the row is only highlighted; otherwise the item is chosen with a notice.
    if (list)
        HighlightRow(*list, found);
    else
        SelectItem(found, 1);
}

int32_t PopupButton::Click(InputEvent& event, Pane* pane)
{
    // Base handling comes first. Context clicks and clicks meant for another pane are not taken,
    // and neither is any click while the button cannot take focus.
    if (int32_t taken = Control::Click(event, pane))
        return taken;
    if (IsContextClick(event) || pane != this)
        return 0;
    if (!CanFocusNow())
        return 0;
    Rect area = popupRect;
    OutsetRectHV(area, 0, 1);
    // The list opens only for presses on the pop-up, grown by a pixel above and below. A press on
    // the title is taken but does nothing.
    if (IsPointInRect(event.point, area))
        TrackList(event, true, listAnchor ? &*listAnchor : nullptr);
    return 1;
}

int32_t PopupButton::KeyDown(InputEvent& event, Pane* pane)
{
    // A command key with an arrow opens the list from the keyboard, before the base handling can
    // take the key.
    if (event.command && event.key >= kPopupKeyLeft && event.key <= kPopupKeyDown && pane == this && IsEnabled() &&
        itemCount > 0) {
        TrackList(event, false);
        return 1;
    }
    if (int32_t taken = Control::KeyDown(event, pane))
        return taken;
    if (pane != this || !IsEnabled())
        return 0;
    if (event.key == kPopupKeyUp) {
        Step(-1);
        return 1;
    }
    if (event.key == kPopupKeyDown) {
        Step(1);
        return 1;
    }
    // Other keys without command feed type-select and are reported as not taken.
    if (!event.command)
        TypeSelect(event, nullptr);
    return 0;
}

CommandTarget* PopupButton::Notify(int32_t code)
{
    if (code == kNotifyOpened)
        Layout();
    CommandTarget* answer = Control::Notify(code);
    switch (code) {
    case kNotifyEnabled: Invalidate(); break;
    case kNotifyKeyboardFocus: {
        // Only the 2-pixel ring between the focus rectangle and its inset is redrawn. The shape is
        // rebuilt because it includes the ring while the button is focused.
        Region ring(focusRect);
        Rect inner = focusRect;
        OutsetRect(inner, -2);
        SubtractRectFromRegion(ring, inner);
        InvalidateRegion(ring, 0);
        RebuildShape(0);
        break;
    }
    case kNotifyGlobalSetting:
        // The title by number and the current item, which its owner describes, read anew in the
        // language: both are laid out and drawn again.
        if (titleId != 0) {
            const char* text = LoadText(titleId);
            title = text ? text : "";
        }
        if (alignedGroup)
            ApplyAlignment(*alignedGroup);
        TitleChanged();
        break;
    default: break;
    }
    return answer;
}

void PopupButton::ParentChanged(int32_t code)
{
    Control::ParentChanged(code);
    if (code == kNotifyBackground) {
        // A new background takes the enclosing pane's colour as the drawing style.
        if (Pane* outer = EnclosingPane())
            SetDrawingStyle(outer->BackColour());
        InvalidateRegion(controlRegion, 0);
    }
}

void PopupButton::UpdateMenus()
{
    Control::UpdateMenus();
    MenuItem* copy = FindMenuItemByCommand(kCommandCopy);
    // Copy is left alone when it is absent, already enabled, or there are no items. It is enabled
    // only for an enabled current item that has text.
    if (!copy || copy->IsEnabled() || itemCount <= 0)
        return;
    PopupItemRecord record;
    InitItemRecord(record);
    GetItemInfo(record, currentItem);
    if (!record.enabled || !record.text || !*record.text)
        return;
    // A ListMenu item gets the title text kPopupCopyArgument instead of a plain enable.
    if (auto* list = dynamic_cast<ListMenu*>(copy))
        list->SetTitle(text::kPopupCopyArgument, true);
    else
        copy->SetEnabled(true);
}

int32_t PopupButton::DoCommand(MenuItem& item)
{
    if (int32_t done = Control::DoCommand(item))
        return done;
    if (item.Command() != kCommandCopy || itemCount <= 0)
        return 0;
    PopupItemRecord record;
    InitItemRecord(record);
    GetItemInfo(record, currentItem);
    if (!record.enabled || !record.text)
        return 0;
    PutClipboardText(record.text);
    return 1;
}

void PopupButton::FocusChanged(InputEvent& event, int32_t code)
{
    Rect area = popupRect;
    OutsetRectHV(area, 0, 1);
    // The button is hot while the pointer is over the same pop-up area that Click uses and is not
    // leaving.
    hot = code != kHoverLeft && IsPointInRect(event.point, area);
}

void PopupButton::Resized(int32_t dw, int32_t dh)
{
    // The layout and shape are rebuilt before the base handles the size change.
    Layout();
    RebuildShape(0);
    Control::Resized(dw, dh);
}

void PopupButton::DrawItemContent(const PopupItemRecord& record, Rect rect, bool enabled)
{
    const int32_t middle = (rect.top + rect.bottom) / 2;
    // A line icon draws icon - kPopupLineIcon + 1 horizontal lines, 12 pixels long and 2 apart,
    // centred on the middle. Example: kPopupLineIcon + 2 draws three lines at middle - 2, middle
    // and middle + 2.
    if (record.icon >= kPopupLineIcon) {
        const int32_t lines = record.icon - (kPopupLineIcon - 1);
        DrawingPort* port = CurrentPort();
        for (int32_t i = 0; port && i < lines; ++i) {
            const int32_t v = middle - lines + 2 * i + 1;
            port->MoveTo(rect.left, v);
            port->LineTo(rect.left + 12, v);
        }
        rect.left = ClampCoordinate(rect.left + 16);
    } else if (record.icon >= kPopupSwatchIcon) {
        const Rect swatch = MakeRect(rect.left, rect.top + 1, rect.left + kSwatchWidth, rect.bottom - 1);
        FillRectColor(swatch, record.icon - kPopupSwatchIcon);
        FrameRectWidth(swatch, 1);
        rect.left = ClampCoordinate(rect.left + 16);
    } else if (record.icon > 0) {
        Rect picture;
        GetPictureBounds(picture, record.icon);
        DrawPictureAt(rect.left, middle - picture.Height() / 2, record.icon);
        rect.left = ClampCoordinate(rect.left + picture.Width() + 2);
    }
    if (record.text && *record.text) {
        TextStyle& style = GetDrawingState().view->style;
        const TextStyle saved = style;
        // Unselectable items draw in italics, and the saved style is restored afterwards so later
        // drawing keeps its face.
        style.SetFace(record.selectable ? 0 : kItalicFace);
        DrawTextInRectEnabled(rect, record.text, enabled && record.enabled);
        style = saved;
    }
}

void PopupButton::Draw()
{
    // A disabled button, or one with no items, draws inactive in dimmed colours.
    const bool active = IsEnabled() && itemCount > 0;
    if (ShowsFocusRing())
        FrameRectPattern(focusRect);
    if (!active)
        UseColourIndices(6, backColour);
    ClearRect(titleRect);
    Rect text = titleRect;
    text.top = ClampCoordinate(text.top + 1);
    text.right = ClampCoordinate(text.right - 2);
    text.bottom = ClampCoordinate(text.bottom - 1);
    // A title picture below kPopupSwatchIcon is drawn before the title text, which moves past it;
    // a swatch number draws no title picture.
    if (titlePicture > 0 && titlePicture < kPopupSwatchIcon) {
        Rect picture;
        GetPictureBounds(picture, titlePicture);
        DrawPictureAt(text.left, text.top, titlePicture);
        text.left = ClampCoordinate(text.left + picture.Width() + 2);
    }
    DrawTextInRectEnabled(text, title.c_str(), IsEnabled());
    UseColourIndices(active ? 25 : 6, popupBackColour);
    DrawPopupButtonFrame(popupRect, active);
    if (itemCount > 0) {
        PopupItemRecord record;
        InitItemRecord(record);
        GetItemInfo(record, currentItem);
        Rect content = popupRect;
        // The content sits 4 pixels in from the sides and 1 from the top and bottom, plus 15 more
        // from the right to keep clear of the arrow.
        OutsetRectHV(content, -4, -1);
        content.right = ClampCoordinate(content.right - 15);
        DrawItemContent(record, content, active);
    }
}

void PopupButton::DrawFrame()
{
    if (ShowsFocusRing())
        FrameRectPattern(focusRect);
    DrawPopupButtonFrame(popupRect, IsEnabled() && itemCount > 0);
}

void PopupButton::BuildShape()
{
    // The shape reaches a pixel past the left and bottom edges of the bounds, and adds the focus
    // ring while the button is focused.
    Rect shape = bounds;
    shape.left = ClampCoordinate(shape.left - 1);
    shape.bottom = ClampCoordinate(shape.bottom + 1);
    controlRegion.SetRect(shape);
    if (IsFocused())
        AddRectToRegion(controlRegion, focusRect);
}

}  // namespace vek
