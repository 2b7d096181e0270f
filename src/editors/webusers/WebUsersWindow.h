// WebUsersWindow: the editor of the web users of a base.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docwindows/DocumentWindow.h"
#include "gui/ControlCallbacks.h"
#include "model/named/WebUser.h"
#include "model/named/WebUserFilters.h"
#include "model/named/WebUserRights.h"

namespace vek {

class CheckBox;
class FilePath;
class GridView;
class PopupButton;
class SubsetSelectorRow;
class TextField;
class TextReader;

// Control ids of the window.
namespace webusers_item {
constexpr int32_t kList = 0;
constexpr int32_t kName = 2;
constexpr int32_t kPassword = 3;
constexpr int32_t kLanguage = 6;
constexpr int32_t kNumberFormat = 7;
constexpr int32_t kSubset = 9;
constexpr int32_t kTemplateFilter = 10;
}  // namespace webusers_item

// The web users window (kind 13). It edits a working copy of the base's web users: the base changes
// only when the window closes with saving, and then in one step that either takes the whole list or
// leaves the base's list as it was (change 10 follows). The list at the left shows the users by name;
// the controls at the right edit the selected user, each edit going into the working copy at once.
//
// Users travel as "## WebUsers" blocks (the line, then the users' section lines) on the clipboard and
// in text files. A password never leaves the window that way: copies and exports write every user
// without one, so a pasted or imported user has none until it is typed.
class WebUsersWindow final : public DocumentWindow {
public:
    WebUsersWindow(Base& base, WindowOpen flags);
    ~WebUsersWindow() override;

    // An open window of the base is brought forward. Otherwise, when 16384 bytes can be had, a
    // protected base asks for its password first (text 7200; a wrong one leaves 3814 pending, a
    // cancelled one nothing) and the window is made. Null when none opened.
    static WebUsersWindow* Open(Base& base, WindowOpen flags);

    // The title follows the base's file name (change 3).
    void BaseChanged(const ChangeNotification& notification) override;
    void Draw() override;
    void Resized(int32_t dw, int32_t dh) override;
    // Unchanged, the window closes. Otherwise close mode 2 stores without asking, and the question
    // 3203 (save, cancel, close without saving) decides. Nothing is stored while a user has no
    // password: message 8740 names the first such user, who is selected with the focus in the
    // password field, and the window stays.
    int32_t CanClose(CloseMode mode) override;
    // The clipboard items name one user (7217) or several (2508); paste is enabled while the clipboard
    // holds a "## WebUser" block; New and Export are enabled.
    void UpdateMenus() override;
    int32_t DoCommand(MenuItem& item) override;
    CommandTarget* RowCount(RowRequest& record) override;
    CommandTarget* ControlChanged(Control& control) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;
    CommandTarget* TargetChanged(CommandTarget* target, int32_t code) override;
    // A file dropped on the window is read as users (ImportUsers), not into the base.
    bool ReadIntoBase(const FilePath* file) override;

    const WebUserList& Users() const { return users; }
    // -1 when no user is selected.
    int32_t SelectedUser() const { return selected; }
    std::vector<int32_t> SelectedUsers() const;
    // Selects the user alone (-1: none) and loads its fields into the controls.
    void SelectUser(int32_t index);
    // Whether closing would change the base. The user the window puts into an empty list is no
    // change while it is as it came.
    bool HasChanges() const;
    // True when every user has a password; otherwise tells the first user without one (8740),
    // selects that user and puts the focus in the password field.
    bool EveryUserHasPassword();

    // --- Edits of the selected user (what the controls do) -------------------------------------------
    // The name trimmed at the end; a name another user has, or an empty one, leaves the old name (the
    // field shows it again). The list is sorted again and the user stays selected. False when the
    // name was refused or unchanged.
    bool RenameSelectedUser(std::string_view typed);
    void SetSelectedPassword(std::string_view typed);
    void SetSelectedSubset(std::string_view typed);
    void SetSelectedTemplateFilter(std::string_view typed);
    // Tells at once, with the right's message, when the selected user's templates or subset as
    // written cannot be read: such a right grants nothing (WebUserFilters.h). The fields tell it
    // when their edit is committed. False when told.
    bool CheckSelectedText(WebUserText right);
    void SetSelectedRight(WebUserRight right, bool on);
    // Language index (-1 none) of the user interface (LG) or of the number format (FR).
    void SetSelectedLanguage(int32_t language);
    void SetSelectedNumberFormat(int32_t language);

    // --- Commands --------------------------------------------------------------------------------------
    // A new user named text 7217 and a number, selected, with the focus in the name field; null when
    // memory ran short.
    WebUser* NewUser();
    void CopySelectedUsers();
    void CutSelectedUsers();
    // Deletes the selected users, last first, then selects the user at the first deleted position (the
    // last user when that position is gone).
    void ClearSelectedUsers();
    // The selected users again, each under a new unique name.
    void DuplicateSelectedUsers();
    void SelectAllUsers();
    // The users of every "## WebUser" block of the text, a taken name made unique; the list sorted
    // again. Answers how many users were added.
    int32_t ReadUsers(TextReader& reader);
    int32_t PasteUsers();
    // Writes "## WebUsers" and every user, without passwords, as a text file; false when it could not
    // be written (the message pending).
    [[nodiscard]] bool ExportUsers(const FilePath& file) const;
    // The save dialog with text 2508 and ".txt" proposed, then ExportUsers; false when cancelled.
    bool ExportUsersWithDialog();
    // Reads a text file's users as a paste; without a file the open dialog asks. A base, SIE or XML
    // file is refused with 2111 pending. Answers the users added, -1 when refused or unreadable.
    int32_t ImportUsers(const FilePath* file);
    // Copies the working list into the base and posts change 10. False, with the base's list as it
    // was and the out-of-memory error pending, when memory ran short.
    [[nodiscard]] bool ApplyToBase();

    TextField& NameField() const { return *nameField; }
    TextField& PasswordField() const { return *passwordField; }
    TextField& TemplateFilterField() const { return *templateFilterField; }
    SubsetSelectorRow& SubsetRow() const { return *subsetRow; }
    CheckBox& RightBox(WebUserRight right) const { return *rightBoxes[static_cast<size_t>(right)]; }
    PopupButton& LanguagePopup() const { return *languagePopup; }
    PopupButton& NumberFormatPopup() const { return *numberFormatPopup; }
    GridView& UserList() const { return *list; }

private:
    void BuildControls();
    void LoadSelectedUser();
    void RefreshList();
    // The selected user's record; null when none.
    WebUser* Selected();
    // Sorts the working list by name and selects the users of the names.
    void SortKeepingSelection(const std::vector<std::string>& names);
    std::vector<std::string> SelectedNames() const;
    // The users at the indexes as a "## WebUsers" block.
    void WriteBlock(TextWriter& writer, const std::vector<int32_t>& indexes, WebUserPasswords passwords) const;
    void FitHeightToUsers();
    // Commits the focused field, so that its text is in the working copy.
    void SettleFocusedField();

    Base& base;
    WebUserList users;
    int32_t selected = -1;
    // The name of the user the window put into the base's empty list; empty when the base had users.
    std::string placeholderName;
    // How much the single sign-on box's caption makes the window taller, in the language it opened in.
    int32_t signOnGrowth = 0;
    // Set while the window itself fills the controls: their notices are not edits.
    int32_t loading = 0;
    ControlCallbacks callbacks;
    GridView* list = nullptr;
    TextField* nameField = nullptr;
    TextField* passwordField = nullptr;
    SubsetSelectorRow* subsetRow = nullptr;
    TextField* templateFilterField = nullptr;
    PopupButton* languagePopup = nullptr;
    PopupButton* numberFormatPopup = nullptr;
    std::vector<CheckBox*> rightBoxes;
    std::vector<Control*> userControls;
};

}  // namespace vek
