// WindowMenuItem: the Window menu's list of the shown windows.
#include "gui/WindowMenuItem.h"

#include <vector>

#include "gui/MenuBar.h"
#include "gui/Window.h"

namespace vek {

namespace {

bool IsPlainSeparator(const MenuItem* item)
{
    return item && !item->HasText() && item->Command() == 0 && item->FirstChild() == nullptr &&
           dynamic_cast<const WindowMenuItem*>(item) == nullptr;
}

bool HasWindowEntries(const MenuItem& menu)
{
    for (MenuItem* child = menu.FirstChild(); child; child = child->Next())
        if (dynamic_cast<WindowMenuItem*>(child))
            return true;
    return false;
}

MenuItem* LastChild(const MenuItem& menu)
{
    MenuItem* first = menu.FirstChild();
    return first ? first->Previous() : nullptr;
}

// The window entries stand after a separator of their own, which goes with the last of them.
void RemoveSeparatorWhenAlone()
{
    MenuItem* menu = WindowMenu();
    if (!menu || HasWindowEntries(*menu))
        return;
    MenuItem* last = LastChild(*menu);
    if (IsPlainSeparator(last))
        delete last;
}

// The windows whose entries stand under the window's entry.
std::vector<Window*> OwnedEntries(const Window& window)
{
    std::vector<Window*> owned;
    if (const WindowMenuItem* entry = window.WindowMenuEntry())
        for (MenuItem* child = entry->FirstChild(); child; child = child->Next())
            if (auto* item = dynamic_cast<WindowMenuItem*>(child); item && item->ShownWindow())
                owned.push_back(item->ShownWindow());
    return owned;
}

}  // namespace

WindowMenuItem::WindowMenuItem(MenuItem& parent, Window& shown) : MenuItem(&parent, kMenuAppend, 0), window(&shown)
{
    if (!shown.Title().empty())
        SetTextString(shown.Title().c_str());
    SetCheckMark(shown.IsActive());
}

WindowMenuItem::~WindowMenuItem()
{
    if (window)
        window->ForgetWindowMenuItem(*this);
}

void WindowMenuItem::Choose()
{
    if (!window)
        return;
    window->BringToFront();
    window->Activate();
}

void RebuildWindowMenuItem(Window& window)
{
    if (window.Kind() == kKindDialogWindow)
        return;
    // The entries of the windows it owns go with the old entry: they are placed again under the new.
    const std::vector<Window*> owned = OwnedEntries(window);
    RemoveWindowMenuItem(window);
    MenuItem* menu = WindowMenu();
    if (!menu || !window.IsVisible())
        return;
    MenuItem* parent = menu;
    if (Window* owner = window.Owner(); owner && owner->WindowMenuEntry())
        parent = owner->WindowMenuEntry();
    else if (!HasWindowEntries(*menu))
        new MenuItem(menu, kMenuAppend, 0);
    window.SetWindowMenuEntry(new WindowMenuItem(*parent, window));
    for (Window* shown : owned)
        RebuildWindowMenuItem(*shown);
}

void RemoveWindowMenuItem(Window& window)
{
    WindowMenuItem* item = window.WindowMenuEntry();
    if (!item)
        return;
    // A window that goes from the menu does not take the shown windows it owns with it.
    const std::vector<Window*> owned = OwnedEntries(window);
    item->ForgetWindow();
    window.SetWindowMenuEntry(nullptr);
    delete item;
    for (Window* shown : owned)
        RebuildWindowMenuItem(*shown);
    RemoveSeparatorWhenAlone();
}

}  // namespace vek
