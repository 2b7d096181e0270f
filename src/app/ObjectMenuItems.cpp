// ObjectMenuItems: choosing the items of templates, macros, time scales, subsets and setups.
#include "app/ObjectMenuItems.h"

#include <string>

#include "analysiswindows/AnalysisWindows.h"
#include "editors/EditorOpeners.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/dates/TimeScale.h"
#include "model/named/Macro.h"
#include "model/selections/Subset.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateTree.h"
#include "platform/events/InputEvent.h"
#include "platform/events/WindowSystem.h"
#include "files/setups/ImportSetup.h"
#include "files/setups/SaveSetup.h"

namespace vek {

namespace {

// The icon each subset item is given as it is built; no other item here sets one.
constexpr int32_t kSubsetIcon = 315;

// A name can be null; it then reads as an empty text, so the item's text is always set.
const char* TextOf(ConstHeapText text) { return text ? text : ""; }

}  // namespace

// The item goes at the end of its parent menu; its title, check mark and enabled state are set
// afterwards by ProgramObjectMenu::AddTemplateItem.
TemplateMenuItem::TemplateMenuItem(MenuItem* parent, Base& forBase, Template& forNode)
    : MenuItem(parent, kMenuAppend, 0), base(forBase), node(forNode)
{
}

// Opening goes through the base's template tree; the result of Open is not used, so the menu stays
// as it was whatever the outcome.
void TemplateMenuItem::Choose() { (void)base.Templates().Open(&node, nullptr, 0); }

MacroMenuItem::MacroMenuItem(MenuItem* parent, Macro& forMacro, MacroItemAction forAction, std::string_view text)
    : MenuItem(parent, kMenuAppend, 0), macro(forMacro), action(forAction)
{
    // The view is copied into a std::string because SetTextFromString takes one; the text is the
    // title the model gave the macro in its menu.
    SetTextFromString(std::string(text));
}

void MacroMenuItem::Choose()
{
    // With the option key held, a macro's item opens the macro in its editor instead of running it.
    const bool edit = action == MacroItemAction::Edit ||
                      (Service<WindowSystem>::Get().CurrentModifiers() & kModifierOption) != 0;
    // Editing needs the base that holds the macro's list; for a macro whose list has no base,
    // choosing the item to edit it does nothing.
    if (!edit)
        (void)macro.Run();  // what failed was told as it happened
    else if (Base* base = macro.List().GetBase())
        (void)OpenEditor(BaseWindowKind::Macro, *base, &macro);
}

TimeScaleMenuItem::TimeScaleMenuItem(MenuItem* parent, Base& forBase, TimeScale& forScale)
    : MenuItem(parent, kMenuAppend, 0), base(forBase), timeScale(forScale)
{
    // The text is fixed when the item is built, so a renamed time scale shows its new name only
    // once the menu is rebuilt.
    SetTextString(TextOf(timeScale.GetName()));
}

void TimeScaleMenuItem::Choose() { (void)OpenEditor(BaseWindowKind::TimeScale, base, &timeScale); }

SubsetMenuItem::SubsetMenuItem(MenuItem* parent, Base& forBase, Subset& forSubset)
    : MenuItem(parent, kMenuAppend, 0), base(forBase), subset(forSubset)
{
    // A subset item is titled by its operand name, not by a name of its own as the setups and time
    // scales are.
    SetTextFromString(std::string(subset.OperandName()));
    SetIcon(kSubsetIcon);
}

void SubsetMenuItem::Choose() { (void)OpenEditor(BaseWindowKind::Subset, base, &subset); }

ImportSetupMenuItem::ImportSetupMenuItem(MenuItem* parent, Base& forBase, ImportSetup& forSetup)
    : MenuItem(parent, kMenuAppend, 0), base(forBase), setup(forSetup)
{
    SetTextString(TextOf(setup.GetName()));
}

void ImportSetupMenuItem::Choose() { (void)OpenEditor(BaseWindowKind::ImportSetup, base, &setup); }

SaveSetupMenuItem::SaveSetupMenuItem(MenuItem* parent, Base& forBase, SaveSetup& forSetup)
    : MenuItem(parent, kMenuAppend, 0), base(forBase), setup(forSetup)
{
    SetTextString(TextOf(setup.GetName()));
}

void SaveSetupMenuItem::Choose() { (void)OpenEditor(BaseWindowKind::SaveSetup, base, &setup); }

ProgramObjectMenu::ProgramObjectMenu(MenuItem& menuItem, Base& forBase) : item(menuItem), base(forBase) {}

ProgramObjectMenu::~ProgramObjectMenu() = default;

// Only children that have children of their own count as submenus, so an empty submenu is not
// found by its title. Each call that finds one makes a new view kept in submenus; two calls for
// one title give two views over the same item, both living as long as this view.
ObjectMenu* ProgramObjectMenu::FindSubmenu(std::string_view title)
{
    for (MenuItem* child = item.FirstChild(); child; child = child->Next()) {
        if (child->FirstChild() != nullptr && child->Text() == title) {
            submenus.push_back(std::make_unique<ProgramObjectMenu>(*child, base));
            return submenus.back().get();
        }
    }
    return nullptr;
}

ObjectMenu* ProgramObjectMenu::AddSubmenu(std::string_view title)
{
    // The new submenu starts with no children, so FindSubmenu cannot find it by title until
    // something has been added into it.
    auto* submenu = new MenuItem(&item, kMenuAppend, 0);
    submenu->SetTextFromString(std::string(title));
    submenus.push_back(std::make_unique<ProgramObjectMenu>(*submenu, base));
    return submenus.back().get();
}

void ProgramObjectMenu::AddMacroItem(Macro& macro, MacroItemAction action, std::string_view title)
{
    // The item hangs from the menu item it is built under; no pointer to it is kept here.
    new MacroMenuItem(&item, macro, action, title);
}

void ProgramObjectMenu::AddTimeScaleItem(TimeScale& timeScale) { new TimeScaleMenuItem(&item, base, timeScale); }

void ProgramObjectMenu::AddTemplateItem(Template& node, std::string_view title, bool checked)
{
    // The item is enabled only when an analysis window exists for the node's kind, so it can be
    // listed and checked yet not be chosen.
    auto* entry = new TemplateMenuItem(&item, base, node);
    entry->SetTextFromString(std::string(title));
    entry->SetCheckMark(checked);
    entry->SetEnabled(HasAnalysisWindow(node.Kind()));
}

}  // namespace vek
