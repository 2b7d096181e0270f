// MenuRefresh: the menu-update countdown, rebuilding the platform menus, the status item, lookups.
#include "gui/MenuRefresh.h"

#include "foundation/services/Clock.h"
#include "gui/Application.h"
#include "gui/MenuBar.h"
#include "gui/MenuItem.h"

namespace vek {

namespace {

// Countdown in milliseconds, compared with the time since lastRefresh; 0 makes the next
// UpdateMenusIfNeeded call refresh.
int32_t updateInterval = 0;
// Half of INT64_MIN makes the first now - lastRefresh exceed any interval without overflowing the
// subtraction for non-negative times, so the first call always refreshes the current target.
int64_t lastRefresh = INT64_MIN / 2;
int32_t rebuilds = 0;
MenuItem* statusItem = nullptr;

constexpr int32_t kIntervalAfterRefresh = 15000;
constexpr int32_t kStatusItemText = 225;

}  // namespace

void ResetMenuUpdateInterval() { updateInterval = 0; }

// Only ever lowers the countdown. With 15000 pending, a cap of 1500 leaves 1500, a later cap of
// 3000 changes nothing, and a reset 0 stays 0.
void CapMenuUpdateInterval(int32_t ms)
{
    if (updateInterval > ms)
        updateInterval = ms;
}

int32_t MenuUpdateInterval() { return updateInterval; }

bool UpdateMenusIfNeeded()
{
    Application* application = Application::Get();
    if (!application)
        return false;
    const int64_t now = CurrentTimeMs();
    // A reset interval (0) means at this very opportunity, even within the millisecond of the last.
    if (now - lastRefresh > updateInterval || updateInterval == 0) {
        application->UpdateMenusOfCurrentTarget();
        updateInterval = kIntervalAfterRefresh;
        lastRefresh = now;
    }
    // Runs whether or not the target refresh above happened. While there is no root item it is
    // skipped and the changed flags stay set for a later call.
    if ((MenuBarChanged() || MenusChanged()) && RootMenuItem()) {
        ClearMenuBarChanged();
        DeletePlatformMenus();
        RebuildPlatformMenus(true);
        ClearMenusChanged();
        ++rebuilds;
        return true;
    }
    return false;
}

int32_t PlatformMenuRebuilds() { return rebuilds; }

MenuItem* EnsureStatusMenuItem()
{
    MenuItem* root = RootMenuItem();
    if (!root)
        return nullptr;
    // The remembered pointer is only compared against the root's direct children. If it is no
    // longer among them, a fresh status item is appended.
    for (MenuItem* item = root->FirstChild(); item; item = item->Next())
        if (item == statusItem)
            return statusItem;
    statusItem = new MenuItem(root, kMenuAppendKeepLast, 0);
    statusItem->SetText(kStatusItemText);
    return statusItem;
}

MenuItem* FindMenuItemByCommand(int32_t command)
{
    MenuItem* root = RootMenuItem();
    if (!root)
        return nullptr;
    // NextMenuItemInTree leads back to the root after the last item, which ends the walk; the root
    // itself is never tested.
    for (MenuItem* item = NextMenuItemInTree(root); item != root; item = NextMenuItemInTree(item))
        if (item->Command() == command)
            return item;
    return nullptr;
}

MenuItem* FindMenuItemByText(int32_t textId)
{
    MenuItem* root = RootMenuItem();
    if (!root)
        return nullptr;
    for (MenuItem* item = NextMenuItemInTree(root); item != root; item = NextMenuItemInTree(item))
        if (item->TextId() == textId)
            return item;
    return nullptr;
}

}  // namespace vek
