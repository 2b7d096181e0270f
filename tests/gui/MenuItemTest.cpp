// MenuItemTest: linking items, the changed flags, tree walks, list menus and the status texts.
#include "gui/MenuItem.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/messages/LocalizedText.h"
#include "gui/Application.h"
#include "gui/MenuBar.h"
#include "gui/MenuRefresh.h"
#include "gui/Window.h"
#include "gui/WindowMenuItem.h"

namespace vek {
namespace {

std::string Children(const MenuItem& menu)
{
    std::string out;
    for (MenuItem* item = menu.FirstChild(); item; item = item->Next())
        out += std::to_string(item->Command()) + " ";
    return out;
}

TEST(MenuItem, AttachModesKeepKeptLastItemsBehind)
{
    MenuItem root(nullptr, 0, 0);
    new MenuItem(&root, kMenuAppendKeepLast, 9);
    new MenuItem(&root, kMenuAppend, 1);  // all children kept last: the new item comes first
    EXPECT_EQ(Children(root), "1 9 ");
    new MenuItem(&root, kMenuAppend, 2);
    MenuItem* three = new MenuItem(&root, kMenuAppendKeepLast, 3);
    EXPECT_EQ(Children(root), "1 2 9 3 ");
    new MenuItem(three, kMenuBefore, 4);
    new MenuItem(root.FirstChild(), kMenuBefore, 5);
    new MenuItem(three, kMenuAfter, 6);
    EXPECT_EQ(Children(root), "5 1 2 9 4 3 6 ");
    // The previous links run backwards and the first child's previous is the last.
    EXPECT_EQ(root.FirstChild()->Previous()->Command(), 6);
    delete three;
    EXPECT_EQ(Children(root), "5 1 2 9 4 6 ");
    EXPECT_EQ(root.FirstChild()->Previous()->Command(), 6);
}

TEST(MenuItem, UnchangedValuesRaiseNoFlag)
{
    MenuItem root(nullptr, 0, 0);
    MenuItem* menu = new MenuItem(&root, 0, 0);
    MenuItem* item = new MenuItem(menu, 0, 7);
    ClearMenusChanged();
    ClearMenuBarChanged();
    item->SetEnabled(true);
    item->SetIcon(0);
    item->SetCheckMark(false);
    item->SetKeyAndModifiers(0, 0);
    EXPECT_FALSE(MenusChanged());
    item->SetCheckMark(true);
    EXPECT_TRUE(MenusChanged());
    EXPECT_FALSE(MenuBarChanged());  // an item inside a menu leaves the bar as it is
    menu->textsChanged = 0;
    item->SetTextString("Text");
    EXPECT_EQ(menu->textsChanged, 1);
    menu->SetEnabled(false);
    EXPECT_TRUE(MenuBarChanged());
    EXPECT_FALSE(MenuItem::IsEnabledInTree(item));
    EXPECT_TRUE(MenuItem::IsEnabledInTree(nullptr));
}

TEST(MenuItem, TreeWalkEndsAtTheRoot)
{
    MenuItem lonely(nullptr, 0, 0);
    EXPECT_EQ(NextMenuItemInTree(&lonely), &lonely);
    MenuItem root(nullptr, 0, 0);
    MenuItem* a = new MenuItem(&root, 0, 1);
    MenuItem* a1 = new MenuItem(a, 0, 2);
    MenuItem* b = new MenuItem(&root, 0, 3);
    EXPECT_EQ(NextMenuItemInTree(&root), a);
    EXPECT_EQ(NextMenuItemInTree(a), a1);
    EXPECT_EQ(NextMenuItemInTree(a1), b);
    EXPECT_EQ(NextMenuItemInTree(b), &root);
}

// The noun takes the form its language's catalog gives it inside items; no case rule of English
// is applied to another language (German writes its nouns with a capital, and puts the verb last).
TEST(ListMenu, ArgumentFromTextIdTakesItsLanguagesForm)
{
    const int32_t saved = UiLanguage();
    MenuItem root(nullptr, 0, 0);
    ListMenu* item = new ListMenu(&root, 0, -10, 212, 'Z', 0);
    EXPECT_FALSE(item->IsEnabled());  // list menus start disabled
    item->SetTitle(221, true);        // "Close Window", a noun without forms: as it stands
    EXPECT_EQ(item->Text(), "Undo Close Window");
    EXPECT_TRUE(item->IsEnabled());
    item->SetTitle(3508, true);  // the card line
    SetUiLanguage(12);
    item->ReloadTexts(18);
    EXPECT_EQ(item->Text(), "Ångra transaktion");
    SetUiLanguage(7);
    item->ReloadTexts(18);
    EXPECT_EQ(item->Text(), "Zeile widerrufen");
    item->SetArgument("Tippen");  // given as text: as it stands
    EXPECT_EQ(item->Text(), "Tippen widerrufen");
    item->SetTitle(0, false);
    EXPECT_EQ(item->Text(), "Widerrufen") << "no leading blank, and the item's own capital";
    SetUiLanguage(saved);
    item->ReloadTexts(18);
    EXPECT_EQ(item->Text(), "Undo");
}

TEST(StandardMenus, StatusItemShowsTheProgramAndRefreshRebuildsOnce)
{
    Application application(true);
    SetStatusTexts("VEK ", "5.6.7");
    EXPECT_EQ(StatusMenuItem()->Text(), "About VEK 5.6.7");
    EXPECT_FALSE(StatusMenuItem()->IsEnabled());
    EXPECT_EQ(FindMenuItemByCommand(kCommandPreferences), PreferencesMenuItem());
    EXPECT_EQ(FindMenuItemByCommand(12345), nullptr);
    UpdateMenusIfNeeded();
    const int32_t before = PlatformMenuRebuilds();
    FindMenuItemByCommand(kCommandNew)->SetTextString("New Base");
    FindMenuItemByCommand(kCommandOpen)->SetTextString("Open Base");
    ResetMenuUpdateInterval();
    UpdateMenusIfNeeded();
    UpdateMenusIfNeeded();
    EXPECT_EQ(PlatformMenuRebuilds(), before + 1);
    EXPECT_EQ(PlatformMenus()[1].items[0].text, "New Base");
    EXPECT_EQ(PlatformMenus()[1].items[1].text, "Open Base\xE2\x80\xA6");
    // No windows: the Window menu stays off.
    EXPECT_FALSE(PlatformMenus()[3].enabled);
    EXPECT_EQ(HandleMenuSelection(4, 1), 0);
    MenuItem* status = EnsureStatusMenuItem();
    EXPECT_EQ(EnsureStatusMenuItem(), status);
}

// The texts of the Window menu's entries after its four own items ("-" a separator, "[...]" the
// entries under an owner's entry).
std::string WindowEntries()
{
    std::string out;
    int32_t index = 0;
    for (MenuItem* item = WindowMenu()->FirstChild(); item; item = item->Next(), ++index) {
        if (index < 4)
            continue;
        out += item->HasText() ? item->Text() : std::string(dynamic_cast<WindowMenuItem*>(item) ? "?" : "-");
        if (item->FirstChild()) {
            out += "[";
            for (MenuItem* child = item->FirstChild(); child; child = child->Next())
                out += child->Text() + ";";
            out += "]";
        }
        out += " ";
    }
    return out;
}

TEST(StandardMenus, WindowMenuListsTheShownWindows)
{
    Application application(true);
    ASSERT_NE(WindowMenu(), nullptr);
    EXPECT_EQ(WindowEntries(), "");
    {
        Window first(1, OriginSize{40, 40, 100, 200}, 0, nullptr, true);
        Window dialog(kKindDialogWindow, OriginSize{0, 0, 86, 340}, 0, nullptr, true);
        Window hidden(1, OriginSize{40, 40, 100, 200}, 0, nullptr, true);
        first.SetTitle("Sales");
        hidden.SetTitle("Hidden");
        hidden.SetVisible(false);
        first.SetVisible(true);
        dialog.SetVisible(true);
        // One separator, then the shown windows that are not dialogs, by their own titles.
        EXPECT_EQ(WindowEntries(), "- Sales ");
        first.SetTitle("Sales 2");
        EXPECT_EQ(WindowEntries(), "- Sales 2 ");
        {
            Window second(1, OriginSize{40, 40, 100, 200}, 0, nullptr, true);
            second.SetTitle("Bank");
            second.SetVisible(true);
            Window owned(1, OriginSize{40, 40, 100, 200}, 0, &first, true);
            owned.SetTitle("Chart");
            owned.SetVisible(true);
            EXPECT_EQ(WindowEntries(), "- Sales 2[Chart;] Bank ");
            // Choosing an entry brings its window to the front and checks its entry.
            second.WindowMenuEntry()->Choose();
            EXPECT_TRUE(second.IsActive());
            EXPECT_TRUE(second.WindowMenuEntry()->IsChecked());
            EXPECT_FALSE(owned.WindowMenuEntry()->IsChecked());
            // Hiding a window takes its entry away; showing it again brings one back.
            second.SetVisible(false);
            EXPECT_EQ(second.WindowMenuEntry(), nullptr);
            EXPECT_EQ(WindowEntries(), "- Sales 2[Chart;] ");
            second.SetVisible(true);
            EXPECT_EQ(WindowEntries(), "- Sales 2[Chart;] Bank ");
        }
        EXPECT_EQ(WindowEntries(), "- Sales 2 ");
    }
    // The separator goes with the last entry.
    EXPECT_EQ(WindowEntries(), "");
}

// An owned window's entry follows its owner: it moves when the owner changes, and it stays listed
// when the owner's entry goes.
TEST(StandardMenus, AnOwnedWindowsEntryFollowsItsOwner)
{
    Application application(true);
    Window first(1, OriginSize{40, 40, 100, 200}, 0, nullptr, true);
    Window second(1, OriginSize{40, 40, 100, 200}, 0, nullptr, true);
    Window owned(1, OriginSize{40, 40, 100, 200}, 0, &first, true);
    first.SetTitle("Sales");
    second.SetTitle("Bank");
    owned.SetTitle("Chart");
    for (Window* window : {&first, &second, &owned})
        window->SetVisible(true);
    EXPECT_EQ(WindowEntries(), "- Sales[Chart;] Bank ");
    owned.SetOwner(&second);
    EXPECT_EQ(WindowEntries(), "- Sales Bank[Chart;] ");
    owned.SetOwner(nullptr);
    EXPECT_EQ(WindowEntries(), "- Sales Bank Chart ");
    owned.SetOwner(&first);
    first.SetTitle("Sales 2");  // a new title rebuilds nothing under it
    EXPECT_EQ(WindowEntries(), "- Sales 2[Chart;] Bank ");
    first.SetVisible(false);
    EXPECT_EQ(WindowEntries(), "- Bank Chart ");
    first.SetVisible(true);
    EXPECT_EQ(WindowEntries(), "- Bank Chart Sales 2 ");
}

// Regression guard: the menu tree may go before the windows (the application tears its menus down
// first); a window must not then reach into a deleted entry.
TEST(StandardMenus, AWindowOutlivesItsDeletedEntry)
{
    Application application(true);
    Window window(1, OriginSize{40, 40, 100, 200}, 0, nullptr, true);
    window.SetTitle("Sales");
    window.SetVisible(true);
    ASSERT_NE(window.WindowMenuEntry(), nullptr);
    delete window.WindowMenuEntry();
    EXPECT_EQ(window.WindowMenuEntry(), nullptr);
    window.SetTitle("Sales 2");
    window.SetVisible(false);
}

}  // namespace
}  // namespace vek
