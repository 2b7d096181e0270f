// MacroWindow: the editor of one macro of a base: its name, its commands and its three flags.
#pragma once

#include <cstdint>
#include <string>

#include "docwindows/DocumentWindow.h"
#include "editors/NamedObjectEditor.h"

namespace vek {

class Base;
class CheckBox;
class Macro;
class PushButton;
class TextField;

// Control ids of the macro window.
namespace macro_item {
constexpr int32_t kNameField = 0;
constexpr int32_t kRunButton = 1;
constexpr int32_t kCommandsField = 2;
constexpr int32_t kFlagSecondMenu = 3;  // "A"
constexpr int32_t kFlagStartup = 4;     // "S"
constexpr int32_t kFlagProtected = 5;   // "P"
}  // namespace macro_item

// The flags of a macro as the window edits them.
struct MacroFlags {
    bool secondMenu = false;
    bool startup = false;
    bool isProtected = false;
    bool operator==(const MacroFlags&) const = default;
};

// The macro editor (window kind 16). It edits a working copy: the base changes only when the window
// closes with saving, as NamedObjectEditor asks. Its save name is the name field's text made unique
// among the base's macros without regard to case (an empty name becomes text 7100). The run button
// runs the commands as they stand in the window, named after the window's title in messages.
class MacroWindow final : public DocumentWindow, public NamedObjectEditor {
public:
    // A macro of the base, or null for a new one.
    MacroWindow(Base& base, Macro* macro, WindowOpen flags);
    ~MacroWindow() override;

    // Change 57 of the shown macro: the window keeps its edit as a new, unsaved macro.
    void BaseChanged(const ChangeNotification& notification) override;
    int32_t CanClose(CloseMode mode) override;
    CommandTarget* ControlCommand(Control& control) override;
    CommandTarget* ControlChanged(Control& control) override;
    void Resized(int32_t dw, int32_t dh) override;
    void Draw() override;
    // The window offers Delete Macro (2541), enabled while it shows a stored macro.
    int32_t DeleteObjectCommand() const override;
    bool CanDeleteShownObject() const override { return macro != nullptr; }
    [[nodiscard]] bool DeleteShownObject() override;

    Macro* ShownMacro() const { return macro; }
    TextField& NameField() const { return *nameField; }
    TextField& CommandsField() const { return *commandsField; }
    CheckBox& FlagBox(int32_t id) const;
    const MacroFlags& Flags() const { return flags; }

    // Runs the commands field's text for the base (nothing for an empty text); what fails stays
    // pending for the event loop to report.
    void RunCommands();

protected:
    const char* StoredName() const override;
    std::string TypedName() const override;
    bool ContentDiffers() const override;
    std::string UniqueName(std::string name) const override;
    // Renames a stored macro when the name changed and stores text and flags when they changed
    // (change 55); a new macro is created with the name (change 56), then given text and flags.
    [[nodiscard]] bool Store(const std::string& name) override;
    void ForgetStoredObject() override;

private:
    std::string CommandsText() const;

    Base& base;
    Macro* macro;
    MacroFlags flags;
    TextField* nameField = nullptr;
    TextField* commandsField = nullptr;
    PushButton* runButton = nullptr;
    CheckBox* flagBoxes[3] = {};
};

// The width the name field takes in a window `width` wide: 260 below 220, width + 40 below 300,
// width / 2 + 190 below 380, the width itself up to 450, and 450 beyond.
int32_t MacroNameTargetWidth(int32_t width);

// An open editor of the macro is brought forward and returned. Otherwise a new one is made when 16384
// bytes of memory can be had; a protected macro opens only after the base's password was given
// (prompt 7200; a wrong one leaves error 3814 pending). Null when no window opened. Null opens an
// editor of a new macro.
MacroWindow* OpenMacroEditor(Base& base, Macro* macro, WindowOpen flags);
// Asks (message 3208) and deletes the editor's stored macro once the window agreed to close without
// saving (change 57); false when it was kept.
bool DeleteMacro(MacroWindow& window);

}  // namespace vek
