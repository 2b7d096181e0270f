// ProgramMenus: building the program's menus, the base-dependent updaters and the enabling.
#include "app/ProgramMenus.h"

#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysiswindows/AnalysisWindows.h"
#include "app/ObjectMenuItems.h"
#include "files/format/BaseFileRecord.h"
#include "files/setups/ImportSetup.h"
#include "files/setups/SaveSetup.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/MenuBar.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "model/base/Base.h"
#include "model/dates/TimeScale.h"
#include "model/named/Macro.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "model/templates/KindTable.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateTree.h"

namespace vek {

namespace {

// Text numbers of the menus and items the updaters and the enabling reach.
constexpr int32_t kTextSaveTemplates = 2503;
constexpr int32_t kTextSaveSetups = 2504;
constexpr int32_t kTextImportSetups = 2510;
constexpr int32_t kTextImport = 2513;
constexpr int32_t kTextExport = 2515;
constexpr int32_t kTextNewObject = 2520;
constexpr int32_t kTextBaseMenu = 2524;
constexpr int32_t kTextSubsets = 2533;
constexpr int32_t kTextTimeScales = 2536;
constexpr int32_t kTextMacros = 2539;
constexpr int32_t kTextTemplatesMenu = 2546;
// Dimension d's own text is this plus d: dimension 0 is 3000 and dimension 31 is 3031.
// UpdateDimensionMenu puts these back when no base is set.
constexpr int32_t kTextFirstDimension = 3000;
constexpr int32_t kTextWindowMenu = 220;
// The Dimensions submenu always gets 32 items, whatever the base holds; only the first nine get
// keys.
constexpr int32_t kMenuDimensionCount = 32;

// The items of the five analysis kinds in the analyses menu: their texts and icons.
constexpr int32_t kFirstKindIcon = 310;

// The menus the updaters fill, each with its fixed items first.
struct ProgramMenuItems {
    MenuItem* saveSetups = nullptr;
    MenuItem* importSetups = nullptr;
    MenuItem* baseMenu = nullptr;
    // Its items are kept by index in dimensionItems and retitled in place, never rebuilt.
    MenuItem* dimensions = nullptr;
    MenuItem* subsets = nullptr;
    MenuItem* timeScales = nullptr;
    MenuItem* macros = nullptr;
    // The menu bar's own menu of the macros flagged for it, before the analyses menu; made only when
    // a macro of the base is flagged.
    MenuItem* secondMacros = nullptr;
    // The analyses menu is also the anchor before which the second macro menu goes. While it is
    // null, UpdateMacroMenu builds the macros only into Base > Macros.
    MenuItem* templates = nullptr;
    // Windows retitle these two; the enabling gives them their own texts back.
    MenuItem* import = nullptr;
    MenuItem* exportItem = nullptr;
    // The list item keeps its text number as its format, so a search by text number misses it.
    ListMenu* newObject = nullptr;
    std::array<MenuItem*, kMenuDimensionCount> dimensionItems{};
};

// Pointers into the live menu tree. ForgetProgramMenus resets them all to null, and each updater
// and EnableProgramMenus first checks its pointer, so they do nothing before BuildProgramMenus has
// run.
ProgramMenuItems programMenus;
// The base last passed to SetMenuBase; BuildProgramMenus sets it again on the new menus.
Base* menuBase = nullptr;
// The analyses menu is rebuilt per base like the named-object menus; the model keeps no slot for it.
Base* templatesBuiltFor = nullptr;

// Fixed items at the head of each rebuilt menu.
constexpr int32_t kFixedObjectItems = 2;
// The analyses menu keeps its kind items, a separator and three more items. With five titled kind
// rows that is 5 + 1 + 3 = 9. kFixedObjectItems (2) covers the new and delete items of
// ObjectSubmenu and the two fixed save setup items.
constexpr int32_t kFixedTemplateItems = 9;

// Places a new item by mode relative to anchor (inside it, before it or after it), with flags
// or'ed into the mode. A zero key sets no shortcut. Only the pointers stored in programMenus refer
// to the item later.
MenuItem* Item(MenuItem* anchor, int32_t mode, int32_t flags, int32_t command, int32_t textId, int32_t key = 0,
               int32_t modifiers = 0)
{
    auto* item = new MenuItem(anchor, mode | flags, command);
    item->SetText(textId);
    if (key != 0)
        item->SetKeyAndModifiers(key, modifiers);
    return item;
}

MenuItem* Append(MenuItem& menu, int32_t flags, int32_t command, int32_t textId, int32_t key = 0, int32_t modifiers = 0)
{
    return Item(&menu, kMenuAppend, flags, command, textId, key, modifiers);
}

// A separator is an appended item with no command and no text.
void AppendSeparator(MenuItem& menu) { new MenuItem(&menu, kMenuAppend, 0); }

// A submenu with its two fixed items: the one that makes a new object and the one that deletes the
// front window's object (enabled by that window).
MenuItem* ObjectSubmenu(MenuItem& menu, int32_t textId)
{
    // The new item's text is textId + 1 and the delete item's is textId + 2. For Subsets (2533)
    // these are 2534 and 2535, and 2535 is the command DeleteFrontObject compares with a subset
    // window's delete command.
    MenuItem* submenu = Append(menu, 0, 0, textId);
    Append(*submenu, kMenuEllipsis, 0, textId + 1);
    Append(*submenu, kMenuDisabled, 0, textId + 2);
    return submenu;
}

// Removes the entries after the first `kept` children.
void RemoveEntriesAfter(MenuItem* menu, int32_t kept)
{
    if (!menu)
        return;
    // Children are collected first and deleted after the walk, so the loop never reads Next() from
    // a deleted item. For example, with kept = 2 and five children, indexes 2, 3 and 4 go.
    std::vector<MenuItem*> removed;
    int32_t index = 0;
    for (MenuItem* child = menu->FirstChild(); child; child = child->Next(), ++index)
        if (index >= kept)
            removed.push_back(child);
    for (MenuItem* child : removed)
        delete child;
}

// A separator before the entries of the base that follow, taken away again when none came.
class EntriesAfterSeparator {
public:
    // The separator is appended at once, at the current end of the menu, before any entries of the
    // base.
    explicit EntriesAfterSeparator(MenuItem& menu) : separator(new MenuItem(&menu, kMenuAppend, 0)) {}
    ~EntriesAfterSeparator()
    {
        // Nothing came after it, so it is the last child and is removed. A base with no setups or
        // subsets then leaves only the fixed items.
        if (separator->Next() == nullptr)
            delete separator;
    }
    EntriesAfterSeparator(const EntriesAfterSeparator&) = delete;
    EntriesAfterSeparator& operator=(const EntriesAfterSeparator&) = delete;

private:
    MenuItem* separator;
};

// The menu is marked as built for base before returning true, so each menu is rebuilt once per
// change of base. A null base counts as a base too: the first null call empties the menu, and a
// second one does nothing.
bool NeedsBuilding(BaseMenu menu, Base* base)
{
    if (Base::MenuBuiltFor(menu) == base)
        return false;
    Base::SetMenuBuiltFor(menu, base);
    return true;
}

void UpdateImportSetupMenu(Base* base)
{
    if (!programMenus.importSetups || !NeedsBuilding(BaseMenu::ImportSetups, base))
        return;
    // The previous base's entries go before the null check, so setting no base empties the menu.
    RemoveEntriesAfter(programMenus.importSetups, kFixedObjectItems);
    if (!base)
        return;
    // Declared before the loop so that its destructor runs after all the entries are added.
    EntriesAfterSeparator entries(*programMenus.importSetups);
    for (ImportSetup* setup = BaseFileRecord::Of(*base).ImportSetups().First(); setup; setup = setup->Next())
        new ImportSetupMenuItem(programMenus.importSetups, *base, *setup);
}

void UpdateSaveSetupMenu(Base* base)
{
    if (!programMenus.saveSetups || !NeedsBuilding(BaseMenu::SaveSetups, base))
        return;
    RemoveEntriesAfter(programMenus.saveSetups, kFixedObjectItems);
    if (!base)
        return;
    EntriesAfterSeparator entries(*programMenus.saveSetups);
    for (SaveSetup* setup = BaseFileRecord::Of(*base).SaveSetups().First(); setup; setup = setup->Next())
        new SaveSetupMenuItem(programMenus.saveSetups, *base, *setup);
}

void UpdateDimensionMenu(Base* base)
{
    if (!programMenus.dimensions || !NeedsBuilding(BaseMenu::Dimensions, base))
        return;
    String name;
    // Without a base each item gets back its own text (3000 + d) and is disabled. With a base it
    // takes the base's plural name for dimension d and is enabled.
    for (int32_t d = 0; d < kMenuDimensionCount; ++d) {
        MenuItem* item = programMenus.dimensionItems[size_t(d)];
        if (!item)
            continue;
        if (base) {
            base->DimensionPluralName(d, name);
            item->SetTextString(name.CStr());
        } else {
            item->SetText(kTextFirstDimension + d);
        }
        item->SetEnabled(base != nullptr);
    }
}

void UpdateSubsetMenu(Base* base)
{
    if (!programMenus.subsets || !NeedsBuilding(BaseMenu::Subsets, base))
        return;
    RemoveEntriesAfter(programMenus.subsets, kFixedObjectItems);
    if (!base)
        return;
    EntriesAfterSeparator entries(*programMenus.subsets);
    const SubsetList& subsets = base->Subsets();
    // Null slots of the subset list are skipped, so they make no entry.
    for (int32_t i = 0; i < subsets.Count(); ++i)
        if (Subset* subset = subsets.GetAt(i))
            new SubsetMenuItem(programMenus.subsets, *base, *subset);
}

void UpdateTimeScaleMenu(Base* base)
{
    if (!programMenus.timeScales || !NeedsBuilding(BaseMenu::TimeScales, base))
        return;
    RemoveEntriesAfter(programMenus.timeScales, kFixedObjectItems);
    if (!base)
        return;
    EntriesAfterSeparator entries(*programMenus.timeScales);
    // The adapter lets the base's time scale list add its own items under the separator.
    ProgramObjectMenu menu(*programMenus.timeScales, *base);
    base->TimeScales().BuildMenu(menu);
}

// Where the second macro menu goes: a menu of the bar of its own, before the analyses menu (inside
// Base > Macros it only repeated the items beside it).
class MenuBarPlace final : public ObjectMenu {
public:
    // FindSubmenu finds nothing, so each AddSubmenu call inserts a new bar menu before `next`.
    // Items reach it only through the ProgramObjectMenu it returns; items offered to the place
    // itself are dropped.
    MenuBarPlace(MenuItem& before, Base& forBase) : next(before), base(forBase) {}

    ObjectMenu* FindSubmenu(std::string_view) override { return nullptr; }
    ObjectMenu* AddSubmenu(std::string_view title) override
    {
        auto* menu = new MenuItem(&next, kMenuBefore, 0);
        menu->SetTextFromString(std::string(title));
        programMenus.secondMacros = menu;
        // made owns the adapter behind the returned pointer, which lives until this place is
        // destroyed at the end of UpdateMacroMenu.
        made = std::make_unique<ProgramObjectMenu>(*menu, base);
        return made.get();
    }
    void AddMacroItem(Macro&, MacroItemAction, std::string_view) override {}
    void AddTimeScaleItem(TimeScale&) override {}

private:
    MenuItem& next;
    Base& base;
    std::unique_ptr<ProgramObjectMenu> made;
};

void UpdateMacroMenu(Base* base)
{
    if (!programMenus.macros || !NeedsBuilding(BaseMenu::Macros, base))
        return;
    RemoveEntriesAfter(programMenus.macros, kFixedObjectItems);
    // The second macro menu is deleted on every rebuild, also for a null base, so it is never left
    // showing another base's macros.
    delete programMenus.secondMacros;
    programMenus.secondMacros = nullptr;
    if (!base)
        return;
    EntriesAfterSeparator entries(*programMenus.macros);
    ProgramObjectMenu menu(*programMenus.macros, *base);
    if (programMenus.templates == nullptr) {
        // With no analyses menu to anchor a bar menu, the same adapter serves both as the Macros
        // submenu and as the place for flagged macros.
        base->Macros().BuildMenu(menu, menu);
        return;
    }
    MenuBarPlace bar(*programMenus.templates, *base);
    base->Macros().BuildMenu(menu, bar);
}

void UpdateTemplateMenu(Base* base)
{
    // There is no BaseMenu slot for this menu, so templatesBuiltFor plays the part of
    // NeedsBuilding.
    if (!programMenus.templates || templatesBuiltFor == base)
        return;
    templatesBuiltFor = base;
    RemoveEntriesAfter(programMenus.templates, kFixedTemplateItems);
    if (!base)
        return;
    EntriesAfterSeparator entries(*programMenus.templates);
    ProgramObjectMenu menu(*programMenus.templates, *base);
    base->Templates().BuildMenus(menu);
}

void EnableText(int32_t textId, bool flag) { SetMenuItemEnabled(FindProgramMenuItem(textId), flag); }

// An item a window may have retitled gets its own text back.
void Retitle(MenuItem* item, int32_t textId)
{
    // Only an item whose text differs is reset, so an item that was not retitled is left alone.
    if (item && item->TextId() != textId)
        item->SetText(textId);
}

void BuildFileMenuItems(MenuItem& saveAs)
{
    // The parent is taken before the items after Save As are inserted; the later appends go to the
    // end of that same File menu.
    MenuItem* fileMenu = saveAs.Parent();
    // Each item is placed after the previous one, so the chain keeps its order below Save As.
    MenuItem* at = Item(&saveAs, kMenuAfter, kMenuEllipsis, kCommandSaveTemplates, kTextSaveTemplates);
    at = Item(at, kMenuAfter, kMenuEllipsis, kCommandAuthorizations, 2507);
    at = Item(at, kMenuAfter, kMenuEllipsis, kCommandWebUsers, 2508);
    // The save setups submenu gets the same two fixed items an ObjectSubmenu has, matching
    // kFixedObjectItems.
    programMenus.saveSetups = Item(at, kMenuAfter, 0, 0, kTextSaveSetups);
    Append(*programMenus.saveSetups, kMenuEllipsis, 0, 2505);
    Append(*programMenus.saveSetups, kMenuDisabled, 0, 2506);

    AppendSeparator(*fileMenu);
    programMenus.importSetups = ObjectSubmenu(*fileMenu, kTextImportSetups);
    programMenus.import = Append(*fileMenu, kMenuEllipsis, kCommandImport, kTextImport, 'I');
    programMenus.exportItem = Append(*fileMenu, kMenuEllipsis, kCommandExport, kTextExport, 'E');
}

void BuildEditMenuItems(MenuItem& paste, MenuItem& clear, MenuItem& selectAll)
{
    Item(&paste, kMenuBefore, 0, kCommandViewMode, 2517, 'T');
    // This item shares the key T with the item before it; Shift tells them apart.
    Item(&paste, kMenuBefore, kMenuEllipsis, kCommandCopyOptions, 2519, 'T', kMenuShift);
    // The list item is kept here because a search by its text number misses it;
    // FindProgramMenuItem returns this pointer for 2520.
    programMenus.newObject = new ListMenu(&clear, kMenuAfter, kCommandNewObject, kTextNewObject, 'M', 0);
    MenuItem* at = Item(&selectAll, kMenuAfter, 0, kCommandExpandAll, 2521);
    at = Item(at, kMenuAfter, kMenuEllipsis, kCommandLevels, 2522, 'E', kMenuOption);
    Item(at, kMenuAfter, 0, kCommandFitColumns, 2523, 'F', kMenuOption);
}

void BuildBaseMenu(MenuItem& windowMenu)
{
    MenuItem* menu = Item(&windowMenu, kMenuBefore, 0, 0, kTextBaseMenu);
    programMenus.baseMenu = menu;
    programMenus.dimensions = Append(*menu, 0, 0, 2525);
    for (int32_t d = 0; d < kMenuDimensionCount; ++d) {
        // Keys follow the index: d = 0 gets '1', d = 8 gets '9', and d = 9 and after get none.
        const int32_t key = d < 9 ? '1' + d : 0;
        programMenus.dimensionItems[size_t(d)] =
            Append(*programMenus.dimensions, kMenuDisabled, kCommandFirstDimension + d, kTextFirstDimension + d, key);
    }
    AppendSeparator(*menu);
    Append(*menu, 0, 0, 2526, 'K');
    Append(*menu, kMenuDisabled, 0, 2527);
    AppendSeparator(*menu);
    Append(*menu, kMenuEllipsis | kMenuDisabled, 0, 2528);
    Append(*menu, kMenuEllipsis | kMenuDisabled, 0, 2529);
    Append(*menu, kMenuDisabled, 0, 2530);
    Append(*menu, kMenuDisabled, 0, 2531, 'U');
    Append(*menu, kMenuDisabled, 0, 2532, 'Y');
    AppendSeparator(*menu);
    programMenus.subsets = ObjectSubmenu(*menu, kTextSubsets);
    programMenus.timeScales = ObjectSubmenu(*menu, kTextTimeScales);
    programMenus.macros = ObjectSubmenu(*menu, kTextMacros);
    Append(*menu, 0, 0, 2542);
    Append(*menu, kMenuEllipsis, 0, 2543);
    AppendSeparator(*menu);
    Append(*menu, 0, 0, 2545);
    AppendSeparator(*menu);
    Append(*menu, kMenuEllipsis, 0, 2544);
}

void BuildTemplatesMenu(MenuItem& windowMenu)
{
    MenuItem* menu = Item(&windowMenu, kMenuBefore, 0, 0, kTextTemplatesMenu);
    programMenus.templates = menu;
    // One item per analysis kind, by its title; the first two have keys.
    constexpr int32_t kKindKeys[] = {'F', 'L'};
    // Counts titled rows only, so kind rows with no title leave no gap. The first shown item gets
    // key F and icon 310, the second key L and icon 311, and so on.
    int32_t shown = 0;
    for (const KindRow& row : KindRows()) {
        if (row.titleText == 0)
            continue;
        const int32_t key = shown < int32_t(std::size(kKindKeys)) ? kKindKeys[shown] : 0;
        Append(*menu, 0, 0, row.titleText, key)->SetIcon(kFirstKindIcon + shown);
        ++shown;
    }
    AppendSeparator(*menu);
    Append(*menu, kMenuEllipsis | kMenuDisabled, 0, 2552);
    Append(*menu, kMenuEllipsis | kMenuDisabled, 0, 2553, 'R');
    Append(*menu, kMenuDisabled, 0, 2554);
}

}  // namespace

// Adds the program's items and menus to the application's standard menus, then fills the
// base-dependent menus for the base that was set before. File items go after Save As, edit items
// around Paste, Clear and Select All, and the Base and analyses menus go before the Window menu.
void BuildProgramMenus()
{
    MenuItem* root = RootMenuItem();
    MenuItem* saveAs = FindMenuItemByCommand(kCommandSaveAs);
    MenuItem* paste = FindMenuItemByCommand(kCommandPaste);
    MenuItem* clear = FindMenuItemByCommand(kCommandClear);
    MenuItem* selectAll = FindMenuItemByCommand(kCommandSelectAll);
    MenuItem* windowMenu = nullptr;
    // The last top-level menu with the Window text wins.
    for (MenuItem* menu = root ? root->FirstChild() : nullptr; menu; menu = menu->Next())
        if (menu->TextId() == kTextWindowMenu)
            windowMenu = menu;
    // The standard menus are the application's; without them there is nothing to add to.
    if (!saveAs || !paste || !clear || !selectAll || !windowMenu)
        return;
    // Pointers to the old menus are dropped before the new ones are stored.
    ForgetProgramMenus();
    BuildFileMenuItems(*saveAs);
    BuildEditMenuItems(*paste, *clear, *selectAll);
    BuildBaseMenu(*windowMenu);
    BuildTemplatesMenu(*windowMenu);
    if (MenuItem* help = HelpMenu())
        Append(*help, 0, 0, text::kMenuHelpContents);
    // Whatever was built for a base before belongs to menus that are gone.
    for (BaseMenu menu : {BaseMenu::Dimensions, BaseMenu::SaveSetups, BaseMenu::ImportSetups, BaseMenu::TimeScales,
                          BaseMenu::Macros, BaseMenu::Subsets})
        Base::SetMenuBuiltFor(menu, nullptr);
    templatesBuiltFor = nullptr;
    // The menus are new, so every built mark is cleared above and SetMenuBase rebuilds each one
    // for the base shown before.
    Base* base = menuBase;
    menuBase = nullptr;
    SetMenuBase(base);
}

void ForgetProgramMenus()
{
    programMenus = ProgramMenuItems();
    templatesBuiltFor = nullptr;
}

void SetMenuBase(Base* base)
{
    // Each updater returns at once when its menu is missing or already built for this base, so a
    // repeated call costs only the checks.
    menuBase = base;
    UpdateImportSetupMenu(base);
    UpdateDimensionMenu(base);
    UpdateSubsetMenu(base);
    UpdateTimeScaleMenu(base);
    UpdateMacroMenu(base);
    UpdateSaveSetupMenu(base);
    UpdateTemplateMenu(base);
}

Base* MenuBase() { return menuBase; }

void ForgetMenusBuiltFor(const Base& base)
{
    // Only marks naming this base are cleared. A mark left pointing at a deleted base would make a
    // new base at the same address look already built.
    for (BaseMenu menu : {BaseMenu::Dimensions, BaseMenu::SaveSetups, BaseMenu::ImportSetups, BaseMenu::TimeScales,
                          BaseMenu::Macros, BaseMenu::Subsets})
        if (Base::MenuBuiltFor(menu) == &base)
            Base::SetMenuBuiltFor(menu, nullptr);
    if (templatesBuiltFor == &base)
        templatesBuiltFor = nullptr;
}

// Puts the menus in the state with no base-specific enabling. document enables the items that need
// an open document, and Save Templates and the edit items stay off for EnableBaseMenuItems and the
// front window.
void EnableProgramMenus(bool document)
{
    if (!programMenus.baseMenu)
        return;
    // About and the preferences, whatever is open.
    EnableMenuItem(StatusMenuItem());
    EnableMenuItem(FindMenuItemByCommand(kCommandPreferences));
    EnableMenuItem(FindMenuItemByCommand(kCommandNew));
    EnableMenuItem(FindMenuItemByCommand(kCommandOpen));
    EnableText(text::kMenuHelpContents, true);
    EnableText(kTextSaveTemplates, false);
    for (int32_t textId : {kTextSaveSetups, 2507, 2508, kTextImportSetups, 2519})
        EnableText(textId, document);
    // Import and Export get their own texts back, since a window may have retitled them. Export
    // stays disabled here whatever document is.
    Retitle(programMenus.import, kTextImport);
    SetMenuItemEnabled(programMenus.import, document);
    Retitle(programMenus.exportItem, kTextExport);
    SetMenuItemEnabled(programMenus.exportItem, false);
    for (int32_t textId : {2517, 2521, 2522, 2523})
        EnableText(textId, false);
    if (programMenus.newObject)
        programMenus.newObject->SetTitle(0, false);
    programMenus.baseMenu->SetEnabled(document);
    SetMenuItemEnabled(programMenus.templates, document);
    SetMenuItemEnabled(programMenus.macros, document);
    SetMenuItemEnabled(programMenus.secondMacros, document);
}

void EnableBaseMenuItems(Base&, bool saveEnabled)
{
    if (!programMenus.baseMenu)
        return;
    // Save follows saveEnabled while Save As is always enabled. Then come the new-object items of
    // the three object submenus and the items that work on the base as a whole.
    SetMenuItemEnabled(FindMenuItemByCommand(kCommandSave), saveEnabled);
    EnableMenuItem(FindMenuItemByCommand(kCommandSaveAs));
    for (int32_t textId : {kTextSaveTemplates, 2505, 2511, 2526, 2534, 2537, 2540, 2542, 2543, 2545})
        EnableText(textId, true);
    // A new analysis of each kind that has its window.
    for (const KindRow& row : KindRows())
        if (row.titleText != 0 && row.templateKind)
            EnableText(row.titleText, HasAnalysisWindow(*row.templateKind));
    // The commands on the object of the front window: that window enables them.
    for (int32_t textId : {2506, 2512, 2527, 2528, 2529, 2530, 2531, 2532, 2535, 2538, 2541, 2552, 2553, 2554})
        EnableText(textId, false);
}

MenuItem* FindProgramMenuItem(int32_t textId)
{
    // Text 2520 is the list item, which FindMenuItemByText cannot find; every other text is looked
    // up in the menu tree.
    if (textId == kTextNewObject)
        return programMenus.newObject;
    return FindMenuItemByText(textId);
}

}  // namespace vek
