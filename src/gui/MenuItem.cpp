// MenuItem and ListMenu: linking items into the tree, texts, flags, choosing and reloading texts.
#include "gui/MenuItem.h"

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "gui/Application.h"
#include "gui/MenuRefresh.h"

namespace vek {

namespace {

// Not owned here; the root's destructor clears it.
MenuItem* rootItem = nullptr;
// menusChanged is raised by every MarkChanged. menuBarChanged is raised only for parentless items,
// menus of the bar, and children of a parentless item. Both stay set until cleared.
bool menusChanged = false;
bool menuBarChanged = false;
std::string currentCommandText;

}  // namespace

MenuItem* RootMenuItem() { return rootItem; }
void SetRootMenuItem(MenuItem* root) { rootItem = root; }
bool MenusChanged() { return menusChanged; }
bool MenuBarChanged() { return menuBarChanged; }
void ClearMenusChanged() { menusChanged = false; }
void ClearMenuBarChanged() { menuBarChanged = false; }
const std::string& CurrentCommandText() { return currentCommandText; }

// The outer text is moved aside before the new one is assigned, so nested scopes put each outer
// text back as they end.
ScopedCommandText::ScopedCommandText(std::string_view text) : saved(std::move(currentCommandText))
{
    currentCommandText.assign(text);
}

ScopedCommandText::~ScopedCommandText() { currentCommandText = std::move(saved); }

// The enabled and ellipsis bits are read before Attach, which uses only bits 0-1. MarkChanged
// comes after Attach because the menu bar flag depends on the parent.
MenuItem::MenuItem(MenuItem* anchor, int32_t flags, int32_t commandCode) : command(commandCode)
{
    enabled = (flags & kMenuDisabled) == 0;
    ellipsis = (flags & kMenuEllipsis) != 0;
    Attach(anchor, flags & 3);
    MarkChanged(false);
}

MenuItem::~MenuItem()
{
    // Marked before Detach while the parent is still known. Detach deletes the children first.
    MarkChanged(false);
    Detach();
    if (rootItem == this)
        rootItem = nullptr;
}

// Siblings form a list whose next links end in null and whose previous links are circular: the
// first child's previous is the last child, and a lone item's previous is itself.
void MenuItem::Attach(MenuItem* anchor, int32_t mode)
{
    next = nullptr;
    previous = this;
    parent = nullptr;
    firstChild = nullptr;
    if (!anchor)
        return;
    // A plain append goes before the run of kept-last items at the end. For example, with children
    // A and H (kept last), appending B gives A, B, H; if the first child itself is kept last, B
    // becomes the first child.
    if (mode == kMenuAppend || mode == kMenuAppendKeepLast) {
        parent = anchor;
        MenuItem* first = parent->firstChild;
        if (mode == kMenuAppendKeepLast)
            keptLast = true;
        if (!first) {
            parent->firstChild = this;
        } else if (mode == kMenuAppend && first->keptLast) {
            next = first;
            previous = first->previous;
            first->previous = this;
            parent->firstChild = this;
        } else {
            MenuItem* after = first->previous;  // the last child
            if (mode == kMenuAppend)
                while (after != first && after->keptLast)
                    after = after->previous;
            // Insert after `after`.
            next = after->next;
            previous = after;
            if (after->next)
                after->next->previous = this;
            else
                first->previous = this;
            after->next = this;
        }
    } else {
        MenuItem* sibling = anchor;
        parent = sibling->parent;
        // An anchor without a parent (a root) gives no place to insert, so the item stays
        // unlinked.
        if (!parent)
            return;
        MenuItem* first = parent->firstChild;
        if (mode == kMenuBefore) {
            next = sibling;
            previous = sibling->previous;
            // The new item takes the sibling's previous, which for the first child is the last
            // child, so the circle holds.
            if (sibling == first) {
                parent->firstChild = this;
            } else {
                sibling->previous->next = this;
            }
            sibling->previous = this;
        } else {
            next = sibling->next;
            previous = sibling;
            if (sibling->next)
                sibling->next->previous = this;
            else
                first->previous = this;
            sibling->next = this;
        }
    }
    if (parent && parent == rootItem)
        ResetMenuUpdateInterval();
}

void MenuItem::Detach()
{
    // Each child's destructor unlinks itself from this item, so firstChild advances until the list
    // is empty.
    while (firstChild)
        delete firstChild;
    if (!parent)
        return;
    MenuItem* first = parent->firstChild;
    if (this != first)
        previous->next = next;
    else
        parent->firstChild = next;
    // When the last child leaves, the first child's previous moves to the new last. For example,
    // removing C from A, B, C leaves A's previous at B.
    if (next)
        next->previous = previous;
    else if (parent->firstChild)
        parent->firstChild->previous = previous;
    // The item is reset to the shape of an unlinked root.
    next = nullptr;
    previous = this;
    parent = nullptr;
}

void MenuItem::MarkChanged(bool textChange)
{
    menusChanged = true;
    if (!parent || parent == rootItem || !parent->parent)
        menuBarChanged = true;
    if (textChange && parent)
        parent->textsChanged = 1;
}

void MenuItem::StoreText(const std::string& value, int32_t id)
{
    text = value;
    textId = id;
    MarkChanged(true);
}

// Null becomes an empty text. Only SetText keeps a text id, so ReloadTexts reloads only texts set
// through it.
void MenuItem::SetConstText(const char* value) { StoreText(value ? value : "", 0); }
void MenuItem::SetText(int32_t id)
{
    const char* loaded = LoadText(id);
    StoreText(loaded ? loaded : "", id);
}
void MenuItem::SetTextString(const char* value) { StoreText(value ? value : "", 0); }
void MenuItem::SetTextFromString(const std::string& value) { StoreText(value, 0); }

// Unchanged values return early so that they raise no changed flags.
void MenuItem::SetEnabled(bool flag)
{
    if (enabled == flag)
        return;
    enabled = flag;
    MarkChanged(false);
}

void MenuItem::SetIcon(int32_t iconId)
{
    if (icon == iconId)
        return;
    icon = iconId;
    MarkChanged(false);
}

void MenuItem::SetCheckMark(bool flag)
{
    if (checked == flag)
        return;
    checked = flag;
    MarkChanged(false);
}

void MenuItem::SetKeyAndModifiers(int32_t keyCode, int32_t modifiers)
{
    if (key == keyCode && keyModifiers == modifiers)
        return;
    key = keyCode;
    keyModifiers = modifiers;
    MarkChanged(false);
}

bool MenuItem::IsEnabledInTree(const MenuItem* item)
{
    for (; item; item = item->parent)
        if (!item->enabled)
            return false;
    return true;
}

// Every '&' is dropped from the published name: "&Open" is published as "Open". A pending error is
// reported even when no application exists.
void MenuItem::Choose()
{
    std::string shown;
    for (char c : text)
        if (c != '&')
            shown.push_back(c);
    // What stopped the command is told under the command's name, as its questions were asked.
    ScopedCommandText command(shown);
    if (Application* application = Application::Get())
        application->DoCommandOnCurrentTarget(*this);
    ReportPendingError();
}

void MenuItem::ReloadTexts(int32_t changed)
{
    if (textId != 0)
        SetText(textId);
    for (MenuItem* child = firstChild; child; child = child->next)
        child->ReloadTexts(changed);
}

// Preorder: the first child, else the next sibling of the item or of its nearest ancestor that has
// one. With root R holding File (New, Open) and Edit (Undo), the step from Open gives Edit, and
// from Undo it gives R, which callers use as the end mark.
MenuItem* NextMenuItemInTree(MenuItem* item)
{
    if (item->FirstChild())
        return item->FirstChild();
    for (MenuItem* p = item; p; p = p->Parent())
        if (p->Next())
            return p->Next();
    // Nothing follows: back at the root.
    MenuItem* root = item;
    while (root->Parent())
        root = root->Parent();
    return root;
}

void SetMenuItemEnabled(MenuItem* item, bool flag)
{
    if (item)
        item->SetEnabled(flag);
}
void EnableMenuItem(MenuItem* item) { SetMenuItemEnabled(item, true); }

void SetMenuItemNoun(MenuItem* item, int32_t nounText)
{
    // Items that are not ListMenus are ignored. The item's own enabled state is passed back, so it
    // is kept.
    if (auto* list = dynamic_cast<ListMenu*>(item))
        list->SetTitle(nounText, list->IsEnabled());
}
void DisableMenuItem(MenuItem* item) { SetMenuItemEnabled(item, false); }

// Always created disabled, whatever the flags say. The first text is built from the format with an
// empty argument.
ListMenu::ListMenu(MenuItem* anchor, int32_t flags, int32_t commandCode, int32_t formatId, int32_t keyCode,
                   int32_t modifiers)
    : MenuItem(anchor, flags | kMenuDisabled, commandCode), formatTextId(formatId)
{
    SetKeyAndModifiers(keyCode, modifiers);
    RebuildText();
}

ListMenu::~ListMenu() = default;

void ListMenu::RebuildText()
{
    // The catalog of the language says how the noun fits the item, and what the item reads without one.
    const std::string shown =
        argumentTextId != 0 ? MenuItemText(formatTextId, argumentTextId) : MenuItemTextWithName(formatTextId, argument);
    SetTextString(shown.c_str());
}

void ListMenu::SetArgument(const char* value)
{
    argument = value ? value : "";
    // Dropping the id keeps a later ReloadTexts from replacing this literal argument.
    argumentTextId = 0;
    RebuildText();
}

void ListMenu::SetTitle(int32_t id, bool enabledFlag)
{
    argumentTextId = id;
    // Id 0 means no noun: the argument becomes empty.
    const char* loaded = id != 0 ? LoadText(id) : nullptr;
    argument = loaded ? loaded : "";
    RebuildText();
    SetEnabled(enabledFlag);
}

void ListMenu::SetTitle(const char* value, bool enabledFlag)
{
    SetArgument(value);
    SetEnabled(enabledFlag);
}

void ListMenu::ReloadTexts(int32_t changed)
{
    // The own text was stored with text id 0, so the base call only reloads the children. The
    // argument comes from its id again and the text is rebuilt from the format, so the item
    // follows a change of language.
    MenuItem::ReloadTexts(changed);
    if (argumentTextId != 0) {
        const char* loaded = LoadText(argumentTextId);
        argument = loaded ? loaded : "";
    }
    RebuildText();
}

}  // namespace vek
