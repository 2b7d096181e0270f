// EditorOpeners: the rows of the openers table.
#include "editors/EditorOpeners.h"

#include "basewindows/xml/XmlInterfaceWindow.h"
#include "editors/authorizations/AuthorizationsWindow.h"
#include "editors/card/CardWindow.h"
#include "editors/dimension/DimensionEditorWindow.h"
#include "editors/importsetup/ImportSetupWindow.h"
#include "editors/macro/MacroWindow.h"
#include "editors/savesetup/SaveSetupWindow.h"
#include "editors/subset/SubsetWindow.h"
#include "editors/timescale/TimeScaleWindow.h"
#include "editors/webusers/WebUsersWindow.h"
#include "model/base/Base.h"
#include "model/selections/SubsetList.h"

namespace vek {

namespace {

// The objects by kind: a Card, a Subset, a TimeScale, a Macro, a SaveSetup, an ImportSetup; the
// dimension editor, the authorizations, web users and XML interface windows have none.
constexpr EditorOpener kEditorOpeners[] = {
    {BaseWindowKind::Subset,
     [](Base& base, void* subset, int32_t) {
         // A new global subset ("G1", "G2" ...) comes with its window, where its formula is written.
         auto* shown = subset != nullptr ? static_cast<Subset*>(subset) : base.Subsets().CreateSubset(nullptr);
         // A null object makes a new subset first; a subset that could not be made answers false
         // with no window. Open brings a window already open on the subset forward instead of
         // making a second one.
         return shown != nullptr && SubsetWindow::Open(*shown, WindowOpen::Shown) != nullptr;
     }},
    {BaseWindowKind::Card,
     [](Base& base, void* card, int32_t) {
         // The row's integer argument is ignored; the card window always opens with the title
         // focused, and 0 goes as the call's fourth argument.
         return OpenCardWindow(base, static_cast<Card*>(card), CardFocus::Title, 0, WindowOpen::Shown) != nullptr;
     }},
    {BaseWindowKind::DimensionEditor,
     [](Base& base, void*, int32_t dimension) { return OpenDimensionEditor(base, dimension, WindowOpen::Shown) != nullptr; }},
    {BaseWindowKind::TimeScale,
     [](Base& base, void* timeScale, int32_t) {
         return OpenTimeScaleEditor(base, static_cast<TimeScale*>(timeScale), WindowOpen::Shown) != nullptr;
     }},
    {BaseWindowKind::ImportSetup,
     [](Base& base, void* setup, int32_t) {
         return OpenImportSetupWindow(base, static_cast<ImportSetup*>(setup), WindowOpen::Shown) != nullptr;
     }},
    {BaseWindowKind::Macro,
     [](Base& base, void* macro, int32_t) {
         return OpenMacroEditor(base, static_cast<Macro*>(macro), WindowOpen::Shown) != nullptr;
     }},
    {BaseWindowKind::Authorizations,
     [](Base& base, void*, int32_t) { return OpenAuthorizationsWindow(base, WindowOpen::Shown) != nullptr; }},
    {BaseWindowKind::SaveSetup,
     [](Base& base, void* setup, int32_t) {
         return OpenSaveSetupWindow(base, static_cast<SaveSetup*>(setup), WindowOpen::Shown) != nullptr;
     }},
    {BaseWindowKind::WebUsers,
     [](Base& base, void*, int32_t) { return WebUsersWindow::Open(base, WindowOpen::Shown) != nullptr; }},
    {BaseWindowKind::XmlInterface,
     [](Base& base, void*, int32_t) { return XmlInterfaceWindow::Open(base, WindowOpen::Shown) != nullptr; }},
};

}  // namespace

// The span covers every row in the written order, so a caller listing the kinds meets them in the
// table's order.
std::span<const EditorOpener> EditorOpeners() { return kEditorOpeners; }

const EditorOpener* FindEditorOpener(BaseWindowKind kind)
{
    // A linear scan in which the first row with the kind wins, so a kind written twice would only
    // ever reach its first row.
    for (const EditorOpener& opener : kEditorOpeners) {
        if (opener.kind == kind)
            return &opener;
    }
    return nullptr;
}

bool OpenEditor(BaseWindowKind kind, Base& base, void* object, int32_t argument)
{
    const EditorOpener* opener = FindEditorOpener(kind);
    // The short circuit calls nothing for a kind without a row and answers false, as a failed open
    // does, so the result alone cannot tell the two apart.
    return opener != nullptr && opener->open(base, object, argument);
}

}  // namespace vek
