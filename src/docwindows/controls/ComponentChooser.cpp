// ComponentChooser: the cascade opened from a popup button, and the choice told to the owner.
#include "docwindows/controls/ComponentChooser.h"

#include <cstdio>
#include <utility>

#include "docwindows/controls/ComponentPopup.h"
#include "foundation/strings/String.h"
#include "gui/lists/ListSupport.h"
#include "gui/lists/PopupItemRecord.h"
#include "model/base/Base.h"
#include "model/dimensions/Dimension.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// Keys of the chooser: the arrows that open the cascade, and those that choose none.
constexpr int32_t kKeyBackspace = 8;
constexpr int32_t kKeyRight = 29;
constexpr int32_t kKeyDown = 31;
constexpr int32_t kKeyDelete = 127;

}  // namespace

ComponentChooser::ComponentChooser(Pane& enclosure, const OriginSize& frame, int32_t id, Base& forBase, int32_t d,
                                   std::string_view chosen)
    : PopupButton(enclosure, frame, id, 1, 0, true), base(forBase), dimension(d), code(chosen)
{
    // The button was laid out before it could tell its item's text.
    UpdateLayout();
}

ComponentChooser::~ComponentChooser() = default;

CommandTarget* ComponentChooser::PopupNotify(PopupItemRecord& record)
{
    if (record.popup != this && record.popup != nullptr)
        return PopupButton::PopupNotify(record);
    if (record.kind == PopupItemKind::Describe) {
        std::snprintf(record.textBuffer, sizeof record.textBuffer, "%s", code.c_str());
        record.text = record.textBuffer;
    }
    return this;
}

int32_t ComponentChooser::Click(InputEvent& event, Pane* pane)
{
    if (pane != this || IsContextClick(event) || !CanFocusNow())
        return PopupButton::Click(event, pane);
    (void)Choose(event);
    return 1;
}

int32_t ComponentChooser::KeyDown(InputEvent& event, Pane* pane)
{
    if (pane != this || !IsEnabled() || !IsFocused())
        return PopupButton::KeyDown(event, pane);
    if (event.key == kKeyDown || event.key == kKeyRight || IsFocusedPressKey(event)) {
        // The cascade opens below the button, as a list would.
        InputEvent opening = event;
        opening.point = Point{int16_t(PopupRect().bottom), int16_t(PopupRect().left)};
        (void)Choose(opening);
        return 1;
    }
    if (event.key == kKeyBackspace || event.key == kKeyDelete) {
        (void)Clear();
        return 1;
    }
    return PopupButton::KeyDown(event, pane);
}

bool ComponentChooser::Choose(const InputEvent& event)
{
    const Component* target = code.empty() ? nullptr : base.GetDimension(dimension).FindByCode(code.c_str());
    String picked;
    RunComponentPopup(picked, base, dimension, target, event.point, *this, event);
    if (picked.IsEmpty() || picked.View() == code)
        return false;
    Take(std::string(picked.View()));
    return true;
}

bool ComponentChooser::Clear()
{
    if (code.empty())
        return false;
    Take(std::string());
    return true;
}

void ComponentChooser::Take(std::string newCode)
{
    code = std::move(newCode);
    UpdateLayout();
    Invalidate();
    ControlChanged(*this);
}

}  // namespace vek
