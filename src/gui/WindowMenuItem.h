// WindowMenuItem: a shown window's entry in the Window menu, which brings it to the front.
#pragma once

#include "gui/MenuItem.h"

namespace vek {

class Window;

// The entry of one shown window: under the Window menu, or under its owner window's entry, which then
// becomes a submenu of the windows it owns. Its text is the window's own title and it is checked while
// the window is the active one. The menu owns the entry; the window only points to it, and each
// tells the other when it goes.
class WindowMenuItem final : public MenuItem {
public:
    WindowMenuItem(MenuItem& parent, Window& window);
    ~WindowMenuItem() override;

    // Brings the window to the front and makes it the active one.
    void Choose() override;

    Window* ShownWindow() const { return window; }
    // The window went first: the entry stays inert until its menu removes it.
    void ForgetWindow() { window = nullptr; }

private:
    Window* window;
};

// Makes the window's entry anew (dialogs have none; hidden windows none either): the old one goes, and
// the window menu gets a separator before its first window entry.
void RebuildWindowMenuItem(Window& window);
// Takes the window's entry away, and the separator with it when no window entry is left.
void RemoveWindowMenuItem(Window& window);

}  // namespace vek
