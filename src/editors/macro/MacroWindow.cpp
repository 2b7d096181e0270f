// MacroWindow: the macro's fields, their layout, running the commands and saving the edit.
#include "editors/macro/MacroWindow.h"

#include <algorithm>

#include "drawing/Geometry.h"
#include "drawing/TextStyle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/Identifiers.h"
#include "foundation/strings/String.h"
#include "gui/DrawingRoutines.h"
#include "gui/PushButton.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/base/BaseProtection.h"
#include "model/base/ChangeRecord.h"
#include "model/named/Macro.h"

namespace vek {

namespace {

// The window's starting size, passed to DocumentWindow as the third (height) and fourth (width)
// fields of OriginSize.
constexpr int16_t kMacroWindowWidth = 380;
constexpr int16_t kMacroWindowHeight = 290;
// Bytes a macro's name keeps (it must fit its marker line and the menus).
constexpr int32_t kMaxMacroNameBytes = 63;
// Resized changes the name field only by differences of MacroNameTargetWidth and never sets a
// width directly, so this value is the base that all later widths are offset from.
constexpr int32_t kNameFieldWidth = 170;
// The three check boxes stand at tops 233, 250 and 267, below the commands field, and move down
// with it as the window grows.
constexpr int32_t kFlagTop = 233;
constexpr int32_t kFlagPitch = 17;
// The button follows the right edge, but never closer to the left than in a window this wide.
constexpr int32_t kNarrowestForButton = 220;

// Indexed like flagBoxes: box i gets text i and control id kFlagSecondMenu + i.
constexpr int32_t kFlagTexts[] = {text::kMacroFlagSecondMenu, text::kMacroFlagStartup, text::kMacroFlagProtected};

// Built in MacroFlags' field order, so comparing it with the window's flags in ContentDiffers
// spots an edit of any single box.
MacroFlags FlagsOf(const Macro& macro) { return MacroFlags{macro.FlagA(), macro.FlagS(), macro.FlagP()}; }

}  // namespace

// The pieces meet where they change: 220 gives 260, 300 gives 340 and 380 gives 380 under either
// neighbouring rule, so a resize across a boundary never makes the name field jump.
int32_t MacroNameTargetWidth(int32_t width)
{
    if (width < 220)
        return 260;
    if (width < 300)
        return width + 40;
    if (width < 380)
        return width / 2 + 190;
    return std::min(width, 450);
}

MacroWindow::MacroWindow(Base& forBase, Macro* shown, WindowOpen openFlags)
    : DocumentWindow(DocumentKind::Macro, OriginSize{0, 0, kMacroWindowHeight, kMacroWindowWidth}, &forBase, openFlags),
      NamedObjectEditor(*this, Naming{text::kMacroName, kMaxMacroNameBytes}),
      base(forBase), macro(shown)
{
    SetShownObject(shown, nullptr);
    nameField = new TextField(*this, OriginSize{13, 50, 16, kNameFieldWidth}, macro_item::kNameField, true, true);
    runButton = new PushButton(*this, OriginSize{11, 280, 20, 80}, macro_item::kRunButton);
    runButton->SetLabel(text::kMacroRunButton);
    commandsField = new TextField(*this, OriginSize{53, 8, 168, 364}, macro_item::kCommandsField, true, true);
    commandsField->SetTextStyle(GetPresetStyle(PresetStyle::Monaco9));
    commandsField->SetReturnMode(ReturnMode::Type);
    for (int32_t i = 0; i < 3; ++i) {
        // ClampCoordinate fits the computed top into a window coordinate; the ids 3, 4 and 5 match
        // FlagBox and ControlChanged.
        flagBoxes[i] = new CheckBox(*this, OriginSize{ClampCoordinate(kFlagTop + i * kFlagPitch), 10, 14, 240},
                                    macro_item::kFlagSecondMenu + i, true);
        flagBoxes[i]->SetLabel(kFlagTexts[i]);
    }
    if (macro != nullptr) {
        // A null name or command text shows as an empty field, and the title follows the stored
        // name.
        const char* name = macro->GetName() != nullptr ? macro->GetName() : "";
        nameField->SetText(name);
        SetTitle(name);
        commandsField->SetText(macro->Commands() != nullptr ? macro->Commands() : "");
        flags = FlagsOf(*macro);
    } else {
        // A new macro keeps the default flags, all off, and is titled with the macro name text.
        SetTitleById(text::kMacroName);
    }
    // Set after both branches so the boxes always show `flags`, the value that ContentDiffers and
    // Store read.
    flagBoxes[0]->SetValue(flags.secondMenu);
    flagBoxes[1]->SetValue(flags.startup);
    flagBoxes[2]->SetValue(flags.isProtected);
    FinishConstruction();
}

MacroWindow::~MacroWindow()
{
    PrepareDestruction();
}

CheckBox& MacroWindow::FlagBox(int32_t id) const
{
    // Ids outside 3..5 are clamped rather than rejected: id 9 gives the protected box, and id 0
    // the second-menu box.
    const int32_t index = std::clamp(id - macro_item::kFlagSecondMenu, 0, 2);
    return *flagBoxes[index];
}

std::string MacroWindow::CommandsText() const { return std::string(commandsField->Text()); }

void MacroWindow::RunCommands()
{
    // Runs what the window shows, saved or not; the window's title names the source in messages.
    const std::string text = CommandsText();
    if (!text.empty())
        (void)base.RunCommandSource(text, Title().c_str());  // what failed was told as it happened
}

CommandTarget* MacroWindow::ControlCommand(Control& control)
{
    // The run button is consumed here; every other control goes on to DocumentWindow.
    if (control.ControlId() == macro_item::kRunButton) {
        RunCommands();
        return nullptr;
    }
    return DocumentWindow::ControlCommand(control);
}

CommandTarget* MacroWindow::ControlChanged(Control& control)
{
    switch (control.ControlId()) {
    // Each toggle updates `flags` at once, so `flags` and the boxes agree between events.
    case macro_item::kFlagSecondMenu: flags.secondMenu = flagBoxes[0]->Value(); return nullptr;
    case macro_item::kFlagStartup: flags.startup = flagBoxes[1]->Value(); return nullptr;
    case macro_item::kFlagProtected: flags.isProtected = flagBoxes[2]->Value(); return nullptr;
    default: return DocumentWindow::ControlChanged(control);
    }
}

void MacroWindow::Resized(int32_t dw, int32_t dh)
{
    DocumentWindow::Resized(dw, dh);
    // There are no controls until the constructor has made them, so there is nothing to move yet.
    if (commandsField == nullptr)
        return;
    const int32_t width = bounds.Width();
    commandsField->ResizeBy(dw, dh);
    // Grows by the change in target width, not by dw: going from 380 to 260 wide moves the target
    // from 380 to 300, so the field shrinks by 80.
    nameField->ResizeBy(MacroNameTargetWidth(width) - MacroNameTargetWidth(width - dw), 0);
    // Moves by the change of the clamped width: going from 300 to 200 wide moves it left by 80
    // (220 minus 300), and narrowing further below 220 moves it no further.
    runButton->MoveBy(std::max(width, kNarrowestForButton) - std::max(width - dw, kNarrowestForButton), 0);
    // The commands field grows by dh, so the boxes below it move down by the same amount.
    for (CheckBox* box : flagBoxes)
        box->MoveBy(0, dh);
}

void MacroWindow::Draw()
{
    DocumentWindow::Draw();
    DrawTextById(Rect{15, 8, 31, 48}, text::kNameLabel);
    DrawTextById(Rect{36, 8, 52, 200}, text::kMacroCommandsLabel);
}

void MacroWindow::BaseChanged(const ChangeNotification& notification)
{
    DocumentWindow::BaseChanged(notification);
    // Only a deletion of the shown macro matters; the window drops its pointer, and its edit is
    // then saved as a new macro.
    if (notification.record.code == kChangeMacroDeleted && macro != nullptr && notification.record.GetMacro() == macro) {
        macro = nullptr;
        SetShownObject(nullptr, nullptr);
    }
}

int32_t MacroWindow::CanClose(CloseMode mode)
{
    // NamedObjectEditor asks about saving first; 0 tells the caller that the window stays open.
    if (AskBeforeClosing(mode) == EditorClosing::KeepOpen)
        return 0;
    return DocumentWindow::CanClose(mode);
}

const char* MacroWindow::StoredName() const
{
    // Null marks a new macro; a stored macro without a name reports an empty name instead.
    if (macro == nullptr)
        return nullptr;
    return macro->GetName() != nullptr ? macro->GetName() : "";
}

std::string MacroWindow::TypedName() const { return std::string(nameField->Text()); }

bool MacroWindow::ContentDiffers() const
{
    const std::string text = CommandsText();
    // For a new macro only a non-empty command text counts as a change; flags set on their own do
    // not.
    if (macro == nullptr)
        return !text.empty();
    const char* stored = macro->Commands() != nullptr ? macro->Commands() : "";
    // For a stored macro, a different command text or any one differing flag counts as a change.
    return text != stored || !(flags == FlagsOf(*macro));
}

std::string MacroWindow::UniqueName(std::string name) const
{
    // The last argument is false here, while the save setup window passes true so that empty and
    // default names are numbered at once.
    return UniqueNameIn(base.Macros(), static_cast<const Macro*>(macro), std::move(name), false);
}

bool MacroWindow::Store(const std::string& name)
{
    // Decided before StoreUnderName: a new macro always needs its text and flags, while a stored
    // one gets them only when they changed.
    const bool contentChanged = macro == nullptr || ContentDiffers();
    Macro* target = StoreUnderName(macro, name, [&] { return base.Macros().Create(name.c_str()); });
    if (target == nullptr)
        return false;
    SetTitle(name.c_str());
    // A rename alone stops here, leaving commands and flags as they were and sending no content
    // change.
    if (!contentChanged)
        return true;
    const std::string text = CommandsText();
    target->SetCommands(text.c_str());
    target->SetFlagA(flags.secondMenu);
    target->SetFlagS(flags.startup);
    target->SetFlagP(flags.isProtected);
    // Sent once after all four fields are set, so listeners see the complete macro.
    target->NotifyChanged();
    return true;
}

void MacroWindow::ForgetStoredObject()
{
    macro = nullptr;
    SetShownObject(nullptr, nullptr);
}

MacroWindow* OpenMacroEditor(Base& base, Macro* macro, WindowOpen flags)
{
    // An open editor is returned before the memory and password checks, so the password is not
    // asked for again.
    if (DocumentWindow* open = BringEditorForward(DocumentKind::Macro, macro))
        return static_cast<MacroWindow*>(open);
    if (!CanOpenEditor())
        return nullptr;
    // A protected macro's commands are shown only to whoever gives the base's password.
    if (macro != nullptr && macro->FlagP() && !base.Protection().CheckPassword(text::kPasswordPromptWebUsers))
        return nullptr;
    return new MacroWindow(base, macro, flags);
}

bool DeleteMacro(MacroWindow& window)
{
    // The window and its members are gone once it agreed to close.
    Macro* macro = window.ShownMacro();
    Base* base = window.GetBase();
    if (!window.ConfirmDeleteAndClose())
        return false;
    // A new macro has nothing stored to delete, and the close still counts as done.
    if (base != nullptr && macro != nullptr)
        base->Macros().Delete(macro);
    return true;
}

int32_t MacroWindow::DeleteObjectCommand() const { return text::kMenuDeleteMacro; }

bool MacroWindow::DeleteShownObject() { return DeleteMacro(*this); }

}  // namespace vek
