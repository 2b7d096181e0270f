// MenuBar: building the standard menus and the platform menus, menu choices, standard enabling.
#include "gui/MenuBar.h"

#include <cstring>

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/services/Clock.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "gui/Window.h"
#include "platform/events/ActionThreads.h"
#include "platform/events/InputEvent.h"
#include "platform/events/WindowSystem.h"

namespace vek {

namespace {

// Pointers to the standard items that the enabling code reaches directly instead of searching the
// tree. The tree owns the items, not this record. All of them are null before BuildStandardMenus
// and after ForgetStandardMenus.
struct StandardMenus {
    MenuItem* status = nullptr;
    MenuItem* preferences = nullptr;
    MenuItem* pageSetup = nullptr;
    MenuItem* windowMenu = nullptr;
    MenuItem* close = nullptr;
    MenuItem* closeAll = nullptr;
    MenuItem* zoom = nullptr;
    MenuItem* zoomOther = nullptr;
    MenuItem* helpMenu = nullptr;
};

StandardMenus standard;
// Emptied and refilled by RebuildPlatformMenus, with each menu at index id - 1.
std::vector<PlatformMenu> platformMenus;
// Indexed by SystemCommand's values 0 to 4. Preferences starts disabled and is set by
// RebuildPlatformMenus; Hide to Quit are set by EnableMenuCommands.
bool systemCommands[5] = {false, true, true, true, true};
char statusFirst[32] = "";
char statusSecond[16] = "";
// The first status text without the blank that joins it to the second: a title of its own.
char programTitle[32] = "";

// kStatusFormatText is the status item's format text id. kMaxMenuText is the byte limit of a menu
// text before the ellipsis is added.
constexpr int32_t kStatusFormatText = 200;
constexpr int32_t kMaxMenuText = 120;

// Copies at most capacity - 1 bytes and always terminates, so capacity must be at least 1. For
// example, with capacity 16 and a 20-byte text, n is 15; if text[15] is a continuation byte
// (10xxxxxx), the character straddles the cut, so n steps back to that character's lead byte and
// the whole character is left out.
void CopyCut(char* out, size_t capacity, const char* text)
{
    // Emptied first so that a null text leaves an empty string.
    out[0] = '\0';
    if (!text)
        return;
    size_t n = std::strlen(text);
    if (n >= capacity)
        n = capacity - 1;
    // Never cut inside a UTF-8 sequence.
    while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// Gives the item's text cut at 120 bytes on a character boundary, then adds the three-byte UTF-8
// ellipsis character for items built with kMenuEllipsis. For example, a 130-byte text is cut to
// 120 bytes, or fewer when byte 120 continues a character.
std::string MenuText(const MenuItem& item)
{
    std::string text = item.Text();
    if (text.size() > size_t(kMaxMenuText)) {
        size_t n = size_t(kMaxMenuText);
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
            --n;
        text.resize(n);
    }
    if (item.HasEllipsis())
        text += "\xE2\x80\xA6";
    return text;
}

// Appends to menu, since the low two flag bits pick the attach mode and are 0 here. The tree owns
// the new item. The pointer is returned so that callers can keep it in `standard`.
MenuItem* Add(MenuItem& menu, int32_t flags, int32_t command, int32_t textId, int32_t key, int32_t modifiers)
{
    auto* item = new MenuItem(&menu, flags, command);
    item->SetText(textId);
    if (key)
        item->SetKeyAndModifiers(key, modifiers);
    return item;
}

// An item with no text and command 0, which BuildPlatformMenu shows as "-".
void AddSeparator(MenuItem& menu) { new MenuItem(&menu, kMenuAppend, 0); }

// The ListMenu constructor always creates the item disabled. SetTitle(0, false) leaves it without
// a noun and still disabled.
ListMenu* AddList(MenuItem& menu, int32_t command, int32_t textId, int32_t key, int32_t modifiers)
{
    auto* item = new ListMenu(&menu, kMenuAppend, command, textId, key, modifiers);
    item->SetTitle(0, false);
    return item;
}

// Numbers menus in the order they are built, depth first: the entry gets id = count + 1 before its
// submenus, so each submenu gets a higher id than its parent menu.
int32_t BuildPlatformMenu(MenuItem& entry, bool enabled)
{
    const int32_t id = int32_t(platformMenus.size()) + 1;
    entry.platformMenuId = id;
    // Marks the texts as built; MarkChanged sets the flag back to 1 when a child's text changes.
    entry.textsChanged = 0;
    platformMenus.push_back(PlatformMenu{});
    {
        // The reference is only used inside this block. Later pushes, including those of the
        // recursive calls, may reallocate the vector, so the rest of the function reaches the menu
        // through its index id - 1.
        PlatformMenu& menu = platformMenus.back();
        menu.id = id;
        menu.title = MenuText(entry);
        // A menu is shown disabled when it or any ancestor passed down through `enabled` is
        // disabled.
        menu.enabled = enabled && entry.IsEnabled();
    }
    for (MenuItem* child = entry.FirstChild(); child; child = child->Next()) {
        if (IsItemHiddenFromMenu(*child))
            continue;
        PlatformMenuEntry shown;
        shown.text = child->HasText() ? MenuText(*child) : "-";
        shown.enabled = child->IsEnabled();
        // Leaves carry an icon, a key and a check mark. An entry with children only gets text,
        // enabled state and, after recursion, its submenu id.
        if (!child->FirstChild()) {
            shown.icon = child->Icon();
            if (child->Key()) {
                // Letters are shown upper case: 'n' (110) becomes 'N' (78). Other keys pass
                // unchanged.
                shown.key = (child->Key() >= 'a' && child->Key() <= 'z') ? child->Key() - 32 : child->Key();
                shown.modifiers = child->KeyModifiers();
            }
            shown.checked = child->IsChecked();
            platformMenus[size_t(id - 1)].items.push_back(shown);
        } else {
            // The entry's slot is taken before recursing, because the recursive call builds
            // further menus whose ids are only known afterwards.
            size_t slot = platformMenus[size_t(id - 1)].items.size();
            platformMenus[size_t(id - 1)].items.push_back(shown);
            const int32_t submenu = BuildPlatformMenu(*child, enabled && entry.IsEnabled());
            platformMenus[size_t(id - 1)].items[slot].submenuId = submenu;
        }
    }
    return id;
}

}  // namespace

const std::vector<PlatformMenu>& PlatformMenus() { return platformMenus; }

bool IsSystemCommandEnabled(SystemCommand command) { return systemCommands[int32_t(command)]; }

// Each top menu is appended to the root, so the bar reads application menu, File, Edit, Window,
// Help in creation order.
void BuildStandardMenus(MenuItem& root)
{
    // The application menu, titled with the one character 0x14.
    auto* apple = new MenuItem(&root, 0, 0);
    apple->SetConstText("\x14");
    // The status item is a ListMenu whose argument is the joined status texts; it starts disabled
    // like every ListMenu.
    auto* status = new ListMenu(apple, kMenuEllipsis, kCommandStatus, kStatusFormatText, 0, 0);
    standard.status = status;

    auto* file = new MenuItem(&root, 0, 0);
    file->SetText(201);
    Add(*file, 0, kCommandNew, 202, 'N', 0);
    // The recent files follow Open as their own submenu (RebuildRecentFilesMenu): no second item here.
    Add(*file, kMenuEllipsis, kCommandOpen, 203, 'O', 0);
    AddSeparator(*file);
    Add(*file, 0, kCommandSave, 205, 'S', 0);
    // Save and Save As share 'S' and differ only by kMenuShift, which FindMenuItemForKey tells
    // apart by exact modifier match. The same holds for Close and Close All with 'W', and for
    // Undo, Redo and Zoom with 'Z'.
    Add(*file, kMenuEllipsis, kCommandSaveAs, 206, 'S', kMenuShift);
    AddSeparator(*file);
    // Kept so that IsItemHiddenFromMenu can leave Preferences out of the platform menu and
    // RebuildPlatformMenus can mirror its enabled state into the system command.
    standard.preferences = Add(*file, kMenuEllipsis, kCommandPreferences, 207, 0, 0);
    AddSeparator(*file);
    standard.pageSetup = Add(*file, kMenuEllipsis, kCommandPageSetup, 208, 'P', kMenuShift);
    Add(*file, kMenuEllipsis, kCommandPrint, 209, 'P', 0);

    auto* edit = new MenuItem(&root, 0, 0);
    edit->SetText(211);
    AddList(*edit, kCommandUndo, 212, 'Z', 0);
    AddList(*edit, kCommandRedo, 213, 'Z', kMenuShift);
    AddSeparator(*edit);
    AddList(*edit, kCommandCut, 214, 'X', 0);
    AddList(*edit, kCommandCopy, 215, 'C', 0);
    AddList(*edit, kCommandPaste, 216, 'V', 0);
    AddSeparator(*edit);
    AddList(*edit, kCommandClear, 217, 'B', 0);
    AddList(*edit, kCommandDuplicate, 218, 'D', 0);
    AddSeparator(*edit);
    Add(*edit, 0, kCommandSelectAll, 219, 'A', 0);

    // Created disabled; EnableMenuCommands decides its state.
    auto* window = new MenuItem(&root, kMenuDisabled, 0);
    window->SetText(220);
    standard.windowMenu = window;
    standard.close = Add(*window, 0, kCommandClose, 221, 'W', 0);
    standard.closeAll = Add(*window, 0, kCommandCloseAll, 222, 'W', kMenuOption);
    standard.zoom = Add(*window, 0, kCommandZoom, 223, 'Z', kMenuOption);
    standard.zoomOther = Add(*window, 0, kCommandZoomOther, 224, 0, 0);

    // The desktop has no help menu of its own to lend: the menu layer gives the program one, last.
    auto* help = new MenuItem(&root, 0, 0);
    help->SetText(226);
    standard.helpMenu = help;
    // Status texts set before the menus existed were only stored, so they are shown now.
    ShowStatusTexts();
}

// Only forgets the pointers: the items themselves belong to the tree.
void ForgetStandardMenus() { standard = StandardMenus(); }

MenuItem* StatusMenuItem() { return standard.status; }
MenuItem* PreferencesMenuItem() { return standard.preferences; }
MenuItem* WindowMenu() { return standard.windowMenu; }
MenuItem* HelpMenu() { return standard.helpMenu; }

// Both texts are cut on character boundaries (31 and 15 bytes). The title is derived from the
// already cut first text with its trailing blanks removed. For example, "Abc " gives the title
// "Abc", and the status item gets "Abc " followed by the second text.
void SetStatusTexts(const char* first, const char* second)
{
    CopyCut(statusFirst, sizeof statusFirst, first);
    CopyCut(statusSecond, sizeof statusSecond, second);
    CopyCut(programTitle, sizeof programTitle, statusFirst);
    for (size_t end = std::strlen(programTitle); end > 0 && programTitle[end - 1] == ' '; --end)
        programTitle[end - 1] = '\0';
    ShowStatusTexts();
}

// Does nothing before BuildStandardMenus. The texts are joined with no separator, because any
// blank between them belongs to the first.
void ShowStatusTexts()
{
    if (!standard.status)
        return;
    std::string argument = statusFirst;
    argument += statusSecond;
    // When non-null, status is the ListMenu created in BuildStandardMenus.
    static_cast<ListMenu*>(standard.status)->SetArgument(argument.c_str());
}

const char* ProgramTitle() { return programTitle; }

void RebuildPlatformMenus(bool)
{
    // Clearing first restarts the ids at 1, so every built menu gets a fresh platformMenuId.
    platformMenus.clear();
    MenuItem* root = RootMenuItem();
    if (!root)
        return;
    for (MenuItem* menu = root->FirstChild(); menu; menu = menu->Next())
        BuildPlatformMenu(*menu, root->IsEnabled());
    // The system's Preferences command takes over the enabled state of the hidden Preferences
    // item.
    systemCommands[int32_t(SystemCommand::Preferences)] =
        standard.preferences != nullptr && standard.preferences->IsEnabled();
    Service<WindowSystem>::Get().MenusRebuilt();
}

void DeletePlatformMenus() { platformMenus.clear(); }

// Searches the whole tree depth first, from the root's first descendant until NextMenuItemInTree
// comes back to the root. Ids of 0 or less are refused, since 0 is the id of items never built.
MenuItem* FindMenuById(int32_t menuId)
{
    MenuItem* root = RootMenuItem();
    if (!root || menuId <= 0)
        return nullptr;
    for (MenuItem* item = NextMenuItemInTree(root); item != root; item = NextMenuItemInTree(item))
        if (item->platformMenuId == menuId)
            return item;
    return nullptr;
}

// Counts shown children from 1 and skips hidden ones exactly as BuildPlatformMenu does, so number
// n names the n-th platform entry.
MenuItem* FindMenuItem(int32_t menuId, int32_t itemNumber)
{
    MenuItem* menu = FindMenuById(menuId);
    if (!menu)
        return nullptr;
    int32_t n = 0;
    for (MenuItem* child = menu->FirstChild(); child; child = child->Next()) {
        if (IsItemHiddenFromMenu(*child))
            continue;
        if (++n == itemNumber)
            return child;
    }
    return nullptr;
}

// Hides Preferences, and the separator after it when a separator also precedes it, so no two
// separators meet. In File the shown items are New 1, Open 2, separator 3, Save 4, Save As 5,
// separator 6, Page Setup 7, Print 8.
bool IsItemHiddenFromMenu(const MenuItem& entry)
{
    // The Preferences command lives in the application menu of the system, not in the program's own.
    if (&entry == standard.preferences)
        return true;
    // The first child's Previous() is the last child, not null, so the first child is given no
    // predecessor here.
    const MenuItem* before = entry.Parent() && entry.Parent()->FirstChild() != &entry ? entry.Previous() : nullptr;
    // The `before` test keeps a null Preferences pointer from matching a null predecessor.
    if (!entry.HasText() && before == standard.preferences && before) {
        const MenuItem* beforeThat =
            before->Parent()->FirstChild() != before ? before->Previous() : nullptr;
        return beforeThat && !beforeThat->HasText();
    }
    return false;
}

// Returns the first match in depth-first order among leaf items that are enabled up the tree. For
// example, 's' with kMenuShift folds to 'S'; Save has modifiers 0 and is skipped, and Save As
// matches.
MenuItem* FindMenuItemForKey(int32_t key, int32_t modifiers)
{
    MenuItem* root = RootMenuItem();
    if (!root || key <= 0)
        return nullptr;
    const int32_t upper = (key >= 'a' && key <= 'z') ? key - 32 : key;
    for (MenuItem* item = NextMenuItemInTree(root); item != root; item = NextMenuItemInTree(item)) {
        const int32_t itemKey = (item->Key() >= 'a' && item->Key() <= 'z') ? item->Key() - 32 : item->Key();
        if (itemKey == upper && item->KeyModifiers() == modifiers && !item->FirstChild() &&
            MenuItem::IsEnabledInTree(item))
            return item;
    }
    return nullptr;
}

int32_t RecordWindowPlacementPoint()
{
    Application* application = Application::Get();
    Window* window = application ? application->ActiveWindow() : nullptr;
    if (!window)
        return 0;
    const Point mouse = LatestMouseLocation();
    const OriginSize frame = window->Frame();
    // The frame becomes a global rectangle (top, left, bottom, right) with clamped edges.
    const Rect global{frame.top, frame.left, ClampCoordinate(frame.top + frame.height),
                      ClampCoordinate(frame.left + frame.width)};
    if (!IsPointInRect(mouse, global))
        return 0;
    // For example, a frame with top 40, height 300, left 100 and width 400 gives the point (190,
    // 300).
    Window::SetPlacementPoint(Point{ClampCoordinate(frame.top + frame.height / 2),
                                    ClampCoordinate(frame.left + frame.width / 2)});
    return 1;
}

// A disabled item or disabled menu refuses the choice with 0. Otherwise the placement point is
// recorded before the command runs, so windows the command opens can use it.
int32_t HandleMenuSelection(int32_t menuId, int32_t itemNumber)
{
    const int64_t start = CurrentTimeMs();
    MenuItem* entry = FindMenuItem(menuId, itemNumber);
    if (!entry || !MenuItem::IsEnabledInTree(entry))
        return 0;
    RecordWindowPlacementPoint();
    StartCommandThread(*entry);
    ReportPendingError();
    // The title stays highlighted long enough to be seen.
    const int64_t elapsed = CurrentTimeMs() - start;
    // For example, a command taking 30 ms is followed by a 70 ms delay, and one taking 150 ms by
    // none.
    if (elapsed < 100)
        DelayYielding(100 - elapsed);
    return 1;
}

void ResetStandardMenuItems()
{
    MenuItem* root = RootMenuItem();
    if (!root)
        return;
    // The File menu is recognized by its text id 201 from BuildStandardMenus.
    for (MenuItem* menu = root->FirstChild(); menu; menu = menu->Next())
        if (menu->TextId() == 201)
            menu->SetEnabled(!ModalWindowFlag());
    // Every item anywhere in the tree with one of these commands is disabled, not only the
    // standard ones.
    for (int32_t command : {kCommandNew, kCommandOpen, kCommandSave, kCommandSaveAs,
                            kCommandPreferences, kCommandPrint, kCommandSelectAll})
        for (MenuItem* item = NextMenuItemInTree(root); item != root; item = NextMenuItemInTree(item))
            if (item->Command() == command)
                item->SetEnabled(false);
    // This relies on every item with these commands being a ListMenu, as AddList makes them; each
    // loses its noun and is disabled.
    for (int32_t command : {kCommandUndo, kCommandRedo, kCommandCut, kCommandCopy, kCommandPaste, kCommandClear,
                            kCommandDuplicate})
        for (MenuItem* item = NextMenuItemInTree(root); item != root; item = NextMenuItemInTree(item))
            if (item->Command() == command)
                static_cast<ListMenu*>(item)->SetTitle(0, false);
}

// The window items are disabled here, and EnableWindowMenuItems enables them again for the front
// window, so it must run after this function or its work is undone.
void EnableMenuCommands()
{
    Application* application = Application::Get();
    DisableMenuItem(standard.pageSetup);
    DisableMenuItem(standard.close);
    DisableMenuItem(standard.closeAll);
    DisableMenuItem(standard.zoom);
    DisableMenuItem(standard.zoomOther);
    const bool modal = ModalWindowFlag();
    // The Window menu is enabled only when the application has a first child and no modal window
    // flag is set.
    SetMenuItemEnabled(standard.windowMenu, application && application->FirstChild() && !modal);
    systemCommands[int32_t(SystemCommand::Hide)] = true;
    systemCommands[int32_t(SystemCommand::HideOthers)] = true;
    systemCommands[int32_t(SystemCommand::ShowAll)] = true;
    systemCommands[int32_t(SystemCommand::Quit)] = !modal;
}

void EnableWindowMenuItems(const Window& window)
{
    // Dialog windows enable none of these items.
    if (window.Kind() == kKindDialogWindow)
        return;
    EnableMenuItem(standard.pageSetup);
    EnableMenuItem(standard.close);
    // Every Print item in the tree is enabled, found by its command.
    for (MenuItem* item = NextMenuItemInTree(RootMenuItem()); item && item != RootMenuItem();
         item = NextMenuItemInTree(item))
        if (item->Command() == kCommandPrint)
            EnableMenuItem(item);
    EnableMenuItem(standard.closeAll);
    if (window.Kind() == 1) {
        EnableMenuItem(standard.zoom);
        EnableMenuItem(standard.zoomOther);
    }
}

// Null-safe through SetMenuItemEnabled.
void EnableCloseAllItem(bool flag) { SetMenuItemEnabled(standard.closeAll, flag); }

}  // namespace vek
