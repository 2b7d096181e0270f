// PushButton: label layout, click tracking, keys, drawing through the theme, firing and flashing.
#include "gui/PushButton.h"

#include <vector>

#include "foundation/messages/LocalizedText.h"
#include "foundation/services/Clock.h"
#include "gui/DrawingRoutines.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/Window.h"
#include "drawing/DrawingState.h"
#include "drawing/Theme.h"
#include "platform/events/ActionThreads.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// How long a key press shows the button pressed before it fires.
int64_t flashMs = 160;
// The cursor set while a button is tracked: the arrow.
constexpr int32_t kArrowCursor = 50;

// The buttons showing pressed now, with a mark their destructor sets. Flashes can nest (a flash
// serves events, and one may flash another button), and all run on the cooperative threads, one at
// a time.
struct FlashingButton {
    // The button this record stands for; the destructor compares it only by address to find the
    // records to mark.
    const PushButton* button;
    // Set by that button's destructor, so that a flash still waiting on it ends early and reports
    // false.
    bool destroyed;
};
// Holds addresses of records that live on the stack of ShowPressedBriefly, each erased before that
// frame returns; nested flashes may put several records for one button here.
std::vector<FlashingButton*> flashingButtons;

}  // namespace

bool IsSignLabel(const std::string& text) { return text == "+" || text == "-"; }

// Each flash reads this when its wait is computed, so a flash already waiting keeps its length.
void SetButtonFlashMs(int64_t ms) { flashMs = ms; }

PushButton::PushButton(Pane& enclosure, const OriginSize& frame, int32_t id) : Control(kKindPushButton, enclosure, frame, id)
{
    LayoutLabel();
    FinishConstruction();
}

PushButton::~PushButton()
{
    // Every record naming this button is marked, nested ones included, so each waiting
    // ShowPressedBriefly returns false instead of using the freed button.
    for (FlashingButton* flashing : flashingButtons)
        if (flashing->button == this)
            flashing->destroyed = true;
    PrepareDestruction();
}

CommandTarget* PushButton::Notify(int32_t code)
{
    CommandTarget* answer = Control::Notify(code);
    switch (code) {
    // Enabling redraws at the next update; a change of keyboard focus redraws at once.
    case kNotifyEnabled: InvalidateRegion(controlRegion, 0); break;
    case kNotifyKeyboardFocus: InvalidateRegion(controlRegion, kInvalidateNow); break;
    case kNotifyGlobalSetting:
        // Only a label set by number is reloaded; one from SetLabelText has labelId 0 and stays as
        // given.
        if (labelId != 0) {
            const char* text = LoadText(labelId);
            label = text ? text : "";
            LayoutLabel();
            InvalidateRegion(controlRegion, 0);
        }
        break;
    default: break;
    }
    return answer;
}

void PushButton::ParentChanged(int32_t code)
{
    Control::ParentChanged(code);
    if (code == kNotifyBackground) {
        // The style follows the enclosing pane's background colour when there is one; the redraw
        // happens either way.
        if (Pane* outer = EnclosingPane())
            SetDrawingStyle(outer->BackColour());
        InvalidateRegion(controlRegion, 0);
    }
}

void PushButton::FocusChanged(InputEvent&, int32_t code)
{
    if (code == kHoverEntered)
        hot = true;
    else if (code == kHoverLeft)
        hot = false;
}

void PushButton::SetPressed(bool flag)
{
    if (pressed == flag)
        return;
    pressed = flag;
    InvalidateRegion(controlRegion, kInvalidateNow);
}

int32_t PushButton::Click(InputEvent& event, Pane* pane)
{
    if (int32_t taken = Control::Click(event, pane))
        return taken;
    // Disabled buttons, right clicks and control-clicks are taken (answer 1) without pressing.
    if (!IsEnabled() || event.rightButton || event.control)
        return 1;
    SetCursorById(kArrowCursor);
    // The pressed look follows the pointer in and out; only a release inside fires, after the look
    // is cleared.
    if (TrackPressInBounds(event, [this](bool inside) { SetPressed(inside); })) {
        SetPressed(false);
        Fire();
    }
    return 1;
}

int32_t PushButton::KeyDown(InputEvent& event, Pane* pane)
{
    if (int32_t taken = Control::KeyDown(event, pane))
        return taken;
    // Other keys answer 0 so that the window still sees Return and Escape.
    if (!IsFocusedPressKey(event))
        return 0;
    Flash();
    return 1;
}

void PushButton::Resized(int32_t dw, int32_t dh)
{
    // The old bounds are the new ones less the change: bottom 40 after dh 10 gives 30; outset by 4
    // for a default ring and joined with the new bounds, both areas redraw without clipping.
    Rect old{0, 0, int16_t(bounds.bottom - dh), int16_t(bounds.right - dw)};
    Control::Resized(dw, dh);
    OutsetRect(old, 4);
    Region area(old);
    area.Union(Region(bounds));
    InvalidateRegion(area, kInvalidateNoClip);
    LayoutLabel();
}

void PushButton::Draw()
{
    DrawPushButton(bounds, IsEnabled(), pressed, isDefault);
    Rect inner = bounds;
    OutsetRect(inner, -1);
    const std::string shown = ellipsis ? label + "\xE2\x80\xA6" : label;
    DrawTextInRectEnabled(inner, shown.c_str(), IsEnabled());
}

void PushButton::DrawFrame() { DrawPushButton(bounds, IsEnabled(), pressed, isDefault); }

void PushButton::BuildShape()
{
    Rect shape = bounds;
    // The default ring needs 4 pixels around the bounds; other buttons keep 2.
    OutsetRect(shape, isDefault ? 4 : 2);
    controlRegion.SetRect(shape);
}

void PushButton::SetLabel(int32_t textId)
{
    const char* text = LoadText(textId);
    label = text ? text : "";
    labelId = textId;
    // Only id 701 sets the cancel mark; a later label of another number leaves it set.
    if (textId == 701)
        cancel = true;
    LayoutLabel();
    InvalidateRegion(controlRegion, 0);
}

void PushButton::SetLabelText(const char* text)
{
    label = text ? text : "";
    labelId = 0;
    LayoutLabel();
    InvalidateRegion(controlRegion, 0);
}

void PushButton::SetDefault(bool flag)
{
    if (isDefault == flag)
        return;
    isDefault = flag;
    // The ring changes the shape's size, so the shape is rebuilt, not just redrawn.
    RebuildShape(0);
}

void PushButton::SetEllipsis(bool flag)
{
    if (ellipsis == flag)
        return;
    ellipsis = flag;
    LayoutLabel();
    InvalidateRegion(controlRegion, 0);
}

void PushButton::Fire()
{
    ScopedCommandText command(label);
    ControlCommand(*this);
}

void PushButton::Flash()
{
    // A button destroyed during the flash returns here without touching any member.
    if (!ShowPressedBriefly())
        return;
    Fire();
    ResetMenuUpdateInterval();
}

bool PushButton::ShowPressedBriefly()
{
    FlashingButton flashing{this, false};
    flashingButtons.push_back(&flashing);
    const int64_t start = CurrentTimeMs();
    SetPressed(true);
    // Time spent by the immediate redraw is taken off the wait: 160 ms with 30 ms of drawing waits
    // 130.
    DelayYieldingUntil(flashMs - (CurrentTimeMs() - start), [&flashing] { return flashing.destroyed; });
    // Erased before anything else, since the record lives in this frame; destroyed is then read
    // from the record, not from the button.
    std::erase(flashingButtons, &flashing);
    if (flashing.destroyed)
        return false;
    SetPressed(false);
    return true;
}

void PushButton::LayoutLabel()
{
    TextStyle style = textStyle;
    style.SetAlignment(kAlignCenterH | kAlignCenterV);
    style.flags = uint16_t(style.flags & ~kTextPlain);
    // Two dots stand in for the room the ellipsis will take when measuring.
    const std::string measured = ellipsis ? label + ".." : label;
    const int32_t height = bounds.Height();
    const int32_t width = bounds.Width();
    // Buttons under 19 pixels high switch to 9-point bold, e.g. an 18-high "OK"; a "+" or "-"
    // keeps its font.
    if (height < 19 && !IsSignLabel(label)) {
        style.size = 9;
        style.SetFace(kFaceBold);
    }
    // A label too wide for the width less 8 pixels is condensed; if it still does not fit,
    // horizontal centring is dropped.
    if (height < 21 && MeasureTextWidthInStyle(style, measured) > width - 8) {
        style.SetFace(kFaceCondense);
        if (MeasureTextWidthInStyle(style, measured) > width - 8)
            style.SetAlignment(kAlignCenterV);
    }
    SetTextStyle(style);
}

}  // namespace vek
