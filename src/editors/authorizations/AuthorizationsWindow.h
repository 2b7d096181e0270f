// AuthorizationsWindow: the editor of a base's protection: its password and its authorizations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "docwindows/DocumentWindow.h"
#include "model/base/AuthorizationList.h"

namespace vek {

class Base;
class CheckBox;
class FilePath;
class GridView;
class PushButton;
class TextField;
class TextReader;

// Control ids of the authorizations window.
namespace authorization_item {
constexpr int32_t kPasswordField = 0;
constexpr int32_t kShowPassword = 1;
constexpr int32_t kForgetKeychain = 2;
constexpr int32_t kList = 3;
constexpr int32_t kUserField = 4;
constexpr int32_t kComputerField = 5;
constexpr int32_t kCodeField = 6;
constexpr int32_t kThisComputer = 7;
}  // namespace authorization_item

// The window's commands beyond the edit menu's: New (the edit menu's new-object item), and the file
// menu's Import and Export.
constexpr int32_t kCommandNewAuthorization = 20;
constexpr int32_t kCommandImportAuthorizations = 16;

// The authorizations window (kind 14). It edits a working copy of the password and of the list; the
// base's protection changes only when the window closes with saving (change 9). Entries travel as
// "## Authorizations" blocks on the clipboard and in text files; the fields normalise what is typed
// (AuthorizationList.h). A list with no entries shows one empty entry, and empty entries are never
// stored.
class AuthorizationsWindow final : public DocumentWindow {
public:
    AuthorizationsWindow(Base& base, WindowOpen flags);
    ~AuthorizationsWindow() override;

    // The base's open authorizations window, or null.
    static AuthorizationsWindow* Find(const Base& base);

    CommandTarget* RowCount(RowRequest& record) override;
    // Fields 4-6 normalise the committed text and store it in the selected entry.
    CommandTarget* FormatControlText(String& text, Control& control) override;
    CommandTarget* ControlCommand(Control& control) override;
    CommandTarget* ControlChanged(Control& control) override;
    // New, the clipboard commands on the selected entries (titled 7209 or 7210), Import and Export.
    void UpdateMenus() override;
    int32_t DoCommand(MenuItem& item) override;
    // Asks 3203 when the password or the list differs from the base's (save, cancel, close without
    // saving); PressDefault saves without asking, WindowsOnly closes without saving.
    int32_t CanClose(CloseMode mode) override;
    void Draw() override;
    // A file dropped on the window is read into the list, not into the base.
    bool ReadIntoBase(const FilePath* file) override;
    // Writes the block of all entries into the file; with no file the save dialog asks (proposing
    // text 7210 and ".txt"). False when cancelled or not written.
    bool Export(const FilePath* file, int32_t flags) override;

    const AuthorizationList& Entries() const { return entries; }
    // The one selected entry, -1 when none or several are selected.
    int32_t SelectedEntry() const { return selected; }
    GridView& List() const { return *list; }
    TextField& PasswordField() const { return *passwordField; }
    TextField& Field(int32_t id) const;
    PushButton& ThisComputerButton() const { return *thisComputerButton; }
    // Whether the keychain button is shown: the keychain held a password for the base when the window
    // opened, and it has not been forgotten since.
    bool OffersToForgetKeychain() const;
    int32_t KeychainNote() const { return keychainNote; }

    // Selects the entry alone (-1: nothing) and loads its fields.
    void SelectEntry(int32_t entry);
    // Appends an empty entry, selects it and puts the focus in the user field.
    int32_t NewEntry();
    // The clipboard commands on the selected entries: copy writes their block; clear deletes them and
    // selects the entry at the first deleted position, or the last one; cut copies, then clears;
    // duplicate appends copies; paste appends the clipboard block's entries (answers how many).
    void CopySelected();
    void ClearSelected();
    void CutSelected();
    void DuplicateSelected();
    int32_t PasteFromClipboard();
    // Appends the entries of a "## Authorizations" text and selects the last one; how many came.
    int32_t ReadEntries(TextReader& reader);
    // A text file read as a paste; a base, SIE or XML file is refused with message 2111 (pending) and
    // -1.
    int32_t ImportFile(const FilePath& file);
    // The selected entry takes this user's name and this computer's identity text.
    void FillThisUserAndComputer();
    // The keychain forgets the base's password; note 7207 replaces the button.
    void ForgetKeychainPassword();

    // Whether closing would change the base: the password differs, or the list without its empty
    // entries differs from the base's.
    bool HasChanges();
    // Stores the password and the list into the base's protection and posts change 9. False when the
    // password could not be stored (the reason pending); the base keeps its old protection then.
    [[nodiscard]] bool Apply();

private:
    void LoadFields();
    void UpdateThisComputerButton();
    void EntriesChanged();
    void CommitFields();
    int32_t SelectedRows(std::vector<int32_t>& rows) const;

    Base& base;
    AuthorizationList entries;
    int32_t selected = -1;
    int32_t keychainNote = 0;
    TextField* passwordField = nullptr;
    CheckBox* showPassword = nullptr;
    PushButton* forgetButton = nullptr;
    GridView* list = nullptr;
    TextField* userField = nullptr;
    TextField* computerField = nullptr;
    TextField* codeField = nullptr;
    PushButton* thisComputerButton = nullptr;
};

// The base's authorizations window: an open one is brought forward; otherwise, for a base with a
// password, the password is asked first (prompt 7200; a wrong one leaves error 3814 pending), since the
// window shows the password and can change it. Null when no window opened.
AuthorizationsWindow* OpenAuthorizationsWindow(Base& base, WindowOpen flags);

}  // namespace vek
