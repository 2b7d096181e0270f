// AuthorizationsWindow: the working copy of the password and the entries, their fields and list, the
// clipboard, files and keychain, and storing the edit into the base.
#include "editors/authorizations/AuthorizationsWindow.h"

#include <algorithm>

#include "docwindows/DefinitionBlocks.h"
#include "editors/NamedObjectEditor.h"
#include "files/basefiles/BaseFiles.h"
#include "drawing/Geometry.h"
#include "drawing/TextStyle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Clipboard.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextStreams.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/DrawingRoutines.h"
#include "gui/FormLayout.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/PushButton.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/GridView.h"
#include "model/base/Base.h"
#include "model/base/BaseProtection.h"
#include "model/base/ChangeRecord.h"
#include "platform/FileKindSniffer.h"
#include "platform/FilePath.h"
#include "platform/SystemFacts.h"

namespace vek {

namespace {

// The window's first size, before any growth for stored entries; the OriginSize values here are
// given as top, left, height, width.
constexpr int16_t kWindowWidth = 470;
constexpr int32_t kWindowHeight = 225;
// Rows the list shows in the window's first height; each entry beyond them makes the window taller.
constexpr int32_t kRowsShown = 9;
// With 12 stored entries the window and its list grow by 12 × (12 − 9) = 36 pixels. The window
// becomes 261 tall and the list 180.
constexpr int32_t kGrowthPerEntry = 12;
constexpr int32_t kListRowHeight = 16;
constexpr int32_t kFieldsLeft = 230;
// The three entry fields stack down the right side: the user field at 89, the computer field at
// 113 and 36 tall, and the code field at 113 + 36 + 12 = 161.
constexpr int32_t kUserTop = 89;
constexpr int32_t kComputerTop = kUserTop + 24;
constexpr int32_t kComputerHeight = 36;
constexpr int32_t kCodeTop = kComputerTop + kComputerHeight + 12;

// The fields' own texts: the current user's name, and this computer's identity.
std::string ThisUserName()
{
    // The name is passed through the same normalizing as typed text, so "=" and typing the name by
    // hand store the same form.
    String name;
    GetUserNameString(name);
    return NormalizeAuthorizationUser(name.View());
}

std::string ThisComputerIdentity()
{
    // The identity is built from the system info and the computer name together, then normalized
    // as the computer field normalizes typed text.
    SystemInfo info;
    GetSystemInfo(info);
    String computer;
    GetComputerNameString(computer);
    String identity;
    FormatComputerIdentity(info, computer.View(), identity);
    return NormalizeAuthorizationComputer(identity.View());
}

// Files the window does not read as text: bases, interchange files and XML files.
bool IsRefusedImport(const FilePath& file)
{
    // Bases and interchange files are refused by their sniffed kind flags. XML files are refused
    // by a case-folded extension check below.
    if ((SniffFileFlags(file) & kFileKindsBaseAndInterchange) != 0)
        return true;
    const std::string_view path = file.CStr();
    // A path shorter than four characters cannot end in ".xml", and substr below needs at least
    // four.
    if (path.size() < 4)
        return false;
    // Only ASCII capitals are folded, so "DATA.XML" gives ".xml" and is refused.
    std::string extension(path.substr(path.size() - 4));
    for (char& c : extension)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".xml";
}

// The window grows by 12 pixels for each stored entry beyond nine, and its list with it.
int32_t GrowthFor(const Base& base)
{
    // std::max keeps the growth at zero for nine or fewer entries; 5 entries give 0 and 15 give
    // 72. It counts the base's stored list, not the working copy, so the size is fixed when the
    // window opens.
    return kGrowthPerEntry * std::max(base.Protection().Authorizations().Count() - kRowsShown, 0);
}

std::string PasswordOf(const BaseProtection& protection)
{
    // The plain password lives in a String only long enough to copy it out; the String is wiped,
    // and the caller must wipe the returned copy.
    String plain;
    protection.PasswordText(plain);
    std::string text(plain.View());
    plain.WipeAndClear();
    return text;
}

}  // namespace

// The size is computed from forBase because the `base` member is not yet set when the base class
// is built.
AuthorizationsWindow::AuthorizationsWindow(Base& forBase, WindowOpen flags)
    : DocumentWindow(DocumentKind::Authorizations,
                     OriginSize{0, 0, ClampCoordinate(kWindowHeight + GrowthFor(forBase)), kWindowWidth}, &forBase, flags),
      base(forBase)
{
    // The title is given as a rule rather than a fixed text, so it is rebuilt from the base's
    // current file name.
    SetTitleRule([this] {
        String fileName;
        base.GetFileName(fileName);
        return std::string(LoadText(text::kMenuAuthorizations)) + ": " + std::string(fileName.View());
    });
    // The window edits a copy of the stored list; the base changes only in Apply. An empty list
    // gets one empty entry so there is always a row to type into.
    entries = base.Protection().Authorizations();
    if (entries.IsEmpty())
        entries.AddEmpty();

    passwordField = new TextField(*this, OriginSize{10, 80, 16, 120}, authorization_item::kPasswordField, true, true);
    passwordField->SetPasswordMode(true);
    {
        // The stored password is put into the field in password mode, and the temporary String is
        // wiped at once.
        String password;
        base.Protection().PasswordText(password);
        passwordField->SetText(password.CStr());
        password.WipeAndClear();
    }
    // The box is as wide as the password field unless its caption needs more; it stays clear of the
    // keychain's button.
    const int32_t showWidth = std::clamp(
        LabelWidthOfTexts(GetPresetStyle(PresetStyle::Geneva10), {text::kShowPassword}) + 20, 120, 370 - 80 - 10);
    // For example, a caption measuring 150 gives a box 170 wide. The upper bound of 280 ends the
    // box at 80 + 280 = 360, ten pixels short of the button at 370.
    showPassword =
        new CheckBox(*this, OriginSize{32, 80, 14, int16_t(showWidth)}, authorization_item::kShowPassword, true);
    showPassword->SetLabel(text::kShowPassword);
    if (!base.Path().IsEmpty()) {
        // An untitled base has no file the keychain could remember a password for.
        String remembered;
        // The forget button and the note are made only when the keychain returns a password for
        // this path. The remembered text is wiped whether or not one came back.
        GetKeychainPassword(base.Path(), remembered);
        if (!remembered.IsEmpty()) {
            keychainNote = text::kKeychainHoldsPassword;
            forgetButton = new PushButton(*this, OriginSize{30, 370, 20, 80}, authorization_item::kForgetKeychain);
            forgetButton->SetLabel(text::kDeleteTemplateButton);
        }
        remembered.WipeAndClear();
    }
    // The list grows by the same amount as the window, so its bottom keeps its distance from the
    // window's bottom edge.
    list = new GridView(*this, OriginSize{77, 5, ClampCoordinate(144 + GrowthFor(base)), 125}, authorization_item::kList, 16,
                        true);
    userField = new TextField(*this, OriginSize{kUserTop, kFieldsLeft, 16, 220}, authorization_item::kUserField, true, true);
    computerField = new TextField(*this, OriginSize{kComputerTop, kFieldsLeft, kComputerHeight, 220},
                                  authorization_item::kComputerField, true, true);
    computerField->SetReturnMode(ReturnMode::Type);
    codeField = new TextField(*this, OriginSize{kCodeTop, kFieldsLeft, 16, 80}, authorization_item::kCodeField, true, true);
    thisComputerButton =
        new PushButton(*this, OriginSize{kCodeTop - 3, 320, 20, 130}, authorization_item::kThisComputer);
    thisComputerButton->SetLabel(text::kAuthorizationThisComputer);
    // SelectEntry reaches into the list and all three entry fields, so it must come after every
    // control exists. Row 0 always exists because an empty list was given an empty entry.
    FinishConstruction();
    SelectEntry(0);
}

AuthorizationsWindow::~AuthorizationsWindow()
{
    PrepareDestruction();
}

// Open windows are walked in order, matching on both window kind and base.
// OpenAuthorizationsWindow keeps at most one such window per base.
AuthorizationsWindow* AuthorizationsWindow::Find(const Base& base)
{
    for (DocumentWindow* w = DocumentWindow::First(); w != nullptr; w = w->NextOpenWindow()) {
        if (w->WindowKind() == DocumentKind::Authorizations && w->GetBase() == &base)
            return static_cast<AuthorizationsWindow*>(w);
    }
    return nullptr;
}

AuthorizationsWindow* OpenAuthorizationsWindow(Base& base, WindowOpen flags)
{
    // A window already open for this base is brought forward without asking for the password
    // again.
    if (AuthorizationsWindow* open = AuthorizationsWindow::Find(base)) {
        open->BringToFront();
        return open;
    }
    if (!CanOpenEditor())
        return nullptr;
    // A new window opens only if an editor may open and the password check passes; otherwise
    // nullptr is returned.
    if (!base.Protection().CheckPassword(text::kPasswordPromptWebUsers))
        return nullptr;
    return new AuthorizationsWindow(base, flags);
}

TextField& AuthorizationsWindow::Field(int32_t id) const
{
    // Any id other than the three entry fields yields the password field.
    switch (id) {
    case authorization_item::kUserField: return *userField;
    case authorization_item::kComputerField: return *computerField;
    case authorization_item::kCodeField: return *codeField;
    default: return *passwordField;
    }
}

// --- The list and the fields ----------------------------------------------------------------------

CommandTarget* AuthorizationsWindow::RowCount(RowRequest& record)
{
    // Asked by id: the list counts its rows while it is being made, before `list` is set.
    if (record.view == nullptr || record.view->ControlId() != authorization_item::kList)
        return DocumentWindow::RowCount(record);
    // From here on only the list's requests are answered; the window itself is returned as the
    // handler.
    switch (record.kind) {
    case RowRequestKind::Count: record.rowCount = entries.Count(); break;
    case RowRequestKind::Height: record.rowHeight = kListRowHeight; break;
    case RowRequestKind::Draw:
        if (const Authorization* entry = entries.At(record.row))
            DrawTextInBox(record.rowRect, entry->userName.empty() ? "-" : entry->userName.c_str());
        break;
    case RowRequestKind::TakesFocus:
    case RowRequestKind::MaySelect:
    case RowRequestKind::MayAddToSelection: record.answer = 1; break;
    case RowRequestKind::SelectionChanged: {
        // Only a single selected row loads an entry. With none or several selected, `selected`
        // becomes −1 and LoadFields empties and disables the fields.
        const int32_t now = list->SelectionCount() == 1 ? list->NextSelectedRow(-1) : -1;
        if (now != selected) {
            // The field being edited is committed while `selected` still names its entry, because
            // FormatControlText writes into the entry at `selected`.
            CommitFields();
            selected = now;
            LoadFields();
        }
        break;
    }
    // Deleting from the list removes the selected rows just as the Clear command does.
    case RowRequestKind::Delete: ClearSelected(); break;
    default: break;
    }
    return this;
}

void AuthorizationsWindow::CommitFields()
{
    // A field being typed in gives its text to the entry it shows before another entry is loaded.
    for (TextField* field : {userField, computerField, codeField}) {
        if (field != nullptr && field->IsEditing())
            field->CommitEdit();
    }
}

void AuthorizationsWindow::LoadFields()
{
    // With no entry (−1 or out of range) the fields are emptied and disabled, so nothing typed can
    // land anywhere.
    const Authorization* entry = entries.At(selected);
    userField->SetText(entry != nullptr ? entry->userName.c_str() : "");
    computerField->SetText(entry != nullptr ? entry->computer.c_str() : "");
    codeField->SetText(entry != nullptr ? entry->code.c_str() : "");
    for (TextField* field : {userField, computerField, codeField})
        field->SetEnabled(entry != nullptr);
    UpdateThisComputerButton();
}

void AuthorizationsWindow::UpdateThisComputerButton()
{
    const Authorization* entry = entries.At(selected);
    // The button is enabled only for an empty entry, so filling in this user and computer never
    // overwrites what is already there.
    thisComputerButton->SetEnabled(entry != nullptr && entry->IsEmpty());
}

void AuthorizationsWindow::SelectEntry(int32_t entry)
{
    CommitFields();
    // Any index out of range, −1 included, clears the selection rather than failing.
    if (entry < 0 || entry >= entries.Count()) {
        list->DeselectAll();
        selected = -1;
    } else {
        list->SelectOnlyRow(entry);
        list->SetCurrentRow(entry);
        list->ScrollCurrentRowIntoView();
        selected = entry;
    }
    LoadFields();
}

void AuthorizationsWindow::EntriesChanged()
{
    // Must follow any change to the number of entries, so the list's row count and drawing match
    // the working copy.
    list->UpdateRowCount();
    list->Invalidate();
}

CommandTarget* AuthorizationsWindow::FormatControlText(String& text, Control& control)
{
    Authorization* entry = entries.At(selected);
    const int32_t id = control.ControlId();
    // Controls other than the three entry fields, and any edit made while no entry is selected, go
    // to the base class unchanged.
    if (entry == nullptr || (&control != userField && &control != computerField && &control != codeField))
        return DocumentWindow::FormatControlText(text, control);
    std::string kept;
    if (id == authorization_item::kUserField) {
        // "=" asks for the user at this computer.
        kept = text.View().find('=') != std::string_view::npos ? ThisUserName() : NormalizeAuthorizationUser(text.View());
        entry->userName = kept;
    } else if (id == authorization_item::kComputerField) {
        kept = text.View().find('=') != std::string_view::npos ? ThisComputerIdentity()
                                                               : NormalizeAuthorizationComputer(text.View());
        entry->computer = kept;
    } else {
        kept = NormalizeAuthorizationCode(text.View());
        entry->code = kept;
    }
    // The normalized text is written back, so the field shows exactly what the entry now holds.
    text.AssignBytes(kept);
    // The row is redrawn because the list shows the user name. The button is rechecked because the
    // entry may have become empty or filled.
    list->InvalidateRow(selected, true);
    UpdateThisComputerButton();
    return this;
}

CommandTarget* AuthorizationsWindow::ControlCommand(Control& control)
{
    switch (control.ControlId()) {
    // Handled buttons return nullptr; other controls go to the base class.
    case authorization_item::kThisComputer: FillThisUserAndComputer(); return nullptr;
    case authorization_item::kForgetKeychain: ForgetKeychainPassword(); return nullptr;
    default: return DocumentWindow::ControlCommand(control);
    }
}

CommandTarget* AuthorizationsWindow::ControlChanged(Control& control)
{
    if (&control == showPassword) {
        // Checking the box turns password mode off, so the typed password shows in clear.
        passwordField->SetPasswordMode(!showPassword->Value());
        passwordField->Invalidate();
        return nullptr;
    }
    return DocumentWindow::ControlChanged(control);
}

void AuthorizationsWindow::FillThisUserAndComputer()
{
    Authorization* entry = entries.At(selected);
    if (entry == nullptr || !entry->IsEmpty())
        return;
    entry->userName = ThisUserName();
    entry->computer = ThisComputerIdentity();
    LoadFields();
    list->InvalidateRow(selected, true);
}

bool AuthorizationsWindow::OffersToForgetKeychain() const
{
    // True only while the button exists and has not yet been used; forgetting changes the note, so
    // this then turns false.
    return forgetButton != nullptr && keychainNote == text::kKeychainHoldsPassword;
}

void AuthorizationsWindow::ForgetKeychainPassword()
{
    // The button exists only for a base with a path, so this is the same path the remembered
    // password was found under.
    SetKeychainPassword(base.Path(), nullptr);
    keychainNote = text::kKeychainPasswordForgotten;
    if (forgetButton != nullptr) {
        // The button goes once it has done its work; the note says what happened.
        forgetButton->SetVisible(false);
        forgetButton->SetEnabled(false);
    }
    Invalidate();
}

void AuthorizationsWindow::Draw()
{
    DocumentWindow::Draw();
    // The labels are drawn at fixed rects given as top, left, bottom, right. The entry labels span
    // 150 to 228, just left of the fields at 230.
    DrawTextById(Rect{12, 6, 28, 78}, text::kPasswordLabel);
    if (keychainNote != 0)
        DrawTextById(Rect{12, 205, 28, 465}, keychainNote);
    DrawTextById(Rect{56, 6, 72, 465}, text::kAuthorizationsHeading);
    DrawEtchedLine(6, 72, bounds.Width() - 12);
    DrawTextById(Rect{int16_t(kUserTop), 150, int16_t(kUserTop + 16), 228}, text::kAuthorizationUserLabel);
    DrawTextById(Rect{int16_t(kComputerTop), 150, int16_t(kComputerTop + 16), 228}, text::kAuthorizationComputerLabel);
    DrawTextById(Rect{int16_t(kCodeTop), 150, int16_t(kCodeTop + 16), 228}, text::kAuthorizationCodeLabel);
}

// --- Commands -------------------------------------------------------------------------------------

int32_t AuthorizationsWindow::SelectedRows(std::vector<int32_t>& rows) const
{
    // Rows come in the order NextSelectedRow gives them, starting from −1. Rows at or beyond the
    // entry count are dropped, so callers only index real entries.
    rows.clear();
    for (int32_t row = list->NextSelectedRow(-1); row >= 0; row = list->NextSelectedRow(row)) {
        if (row < entries.Count())
            rows.push_back(row);
    }
    return static_cast<int32_t>(rows.size());
}

int32_t AuthorizationsWindow::NewEntry()
{
    // The current edit is committed before the new entry is added and selected, so it lands in the
    // entry it was typed for.
    CommitFields();
    const int32_t entry = entries.AddEmpty();
    EntriesChanged();
    SelectEntry(entry);
    userField->TakeFocus();
    return entry;
}

void AuthorizationsWindow::CopySelected()
{
    CommitFields();
    std::vector<int32_t> rows;
    if (SelectedRows(rows) == 0)
        return;
    ClipboardWriter writer;
    // The clipboard text starts with the block header, followed by each selected entry in row
    // order.
    writer.WriteLine(AuthorizationList::kBlockHeader);
    for (int32_t row : rows)
        entries.WriteEntry(writer, row);
}

void AuthorizationsWindow::ClearSelected()
{
    CommitFields();
    std::vector<int32_t> rows;
    if (SelectedRows(rows) == 0)
        return;
    // The selection is cleared first so that `selected` no longer points at an entry about to be
    // removed.
    list->DeselectAll();
    selected = -1;
    // Removing from the last row back keeps the earlier indices valid; rows {1, 3} remove 3 and
    // then 1.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        entries.RemoveAt(*row);
    if (entries.IsEmpty())
        entries.AddEmpty();
    EntriesChanged();
    // For example, removing rows {1, 3} of 5 leaves 3 entries, and row min(1, 2) = 1 is selected.
    // If every entry goes, one empty entry is added and row 0 is selected.
    SelectEntry(std::min(rows.front(), entries.Count() - 1));
}

void AuthorizationsWindow::CutSelected()
{
    CopySelected();
    ClearSelected();
}

void AuthorizationsWindow::DuplicateSelected()
{
    CommitFields();
    std::vector<int32_t> rows;
    if (SelectedRows(rows) == 0)
        return;
    // Copies are appended after all existing entries, and the last copy is selected.
    for (int32_t row : rows)
        entries.Add(*entries.At(row));
    EntriesChanged();
    SelectEntry(entries.Count() - 1);
}

int32_t AuthorizationsWindow::ReadEntries(TextReader& reader)
{
    CommitFields();
    // An entry left empty makes room for what comes.
    if (entries.Count() == 1 && entries.At(0)->IsEmpty())
        entries.Clear();
    const int32_t added = entries.Read(reader);
    if (entries.IsEmpty())
        entries.AddEmpty();
    EntriesChanged();
    // When entries were added the last row is selected; otherwise the previous selection is
    // reapplied, and an index now out of range simply clears it.
    SelectEntry(added > 0 ? entries.Count() - 1 : selected);
    return added;
}

int32_t AuthorizationsWindow::PasteFromClipboard()
{
    // Nothing is read unless the clipboard holds an authorization section; 0 then tells DoCommand
    // the paste did nothing.
    if (GetClipboardSectionKind() != kPasteAuthorizations)
        return 0;
    ClipboardReader reader;
    return ReadEntries(reader);
}

int32_t AuthorizationsWindow::ImportFile(const FilePath& file)
{
    FileTextReader reader;
    // A refused or unopenable file sets a pending error naming the file and returns −1. A readable
    // file that yields no entries returns 0 and still counts as success.
    if (IsRefusedImport(file) || !reader.Open(file.CStr())) {
        SetErrorCode(message::kImportFileUnreadable);
        GetPendingError().message.AddFileName(file.CStr());
        return -1;
    }
    const int32_t added = ReadEntries(reader);
    reader.Close();
    return added;
}

bool AuthorizationsWindow::ReadIntoBase(const FilePath* file)
{
    if (file != nullptr)
        return ImportFile(*file) >= 0;
    FilePath chosen;
    // Cancelling the file dialog returns false without setting an error.
    if (!chosen.AskOpenFile(kFileKindsAny))
        return false;
    return ImportFile(chosen) >= 0;
}

bool AuthorizationsWindow::Export(const FilePath* file, int32_t)
{
    CommitFields();
    FilePath target;
    if (file != nullptr) {
        target = *file;
    } else {
        // With no file given, the dialog is offered a name in the home folder built from the
        // localized items text plus ".txt".
        MakeHomeFilePath(target, std::string(LoadText(text::kAuthorizationItems)) + ".txt");
        if (!target.AskSaveFile())
            return false;
    }
    // A copy without empty entries is written, so the working list keeps its blank rows.
    AuthorizationList kept = entries;
    kept.DropEmpty();
    FileTextWriter writer;
    if (!writer.Open(target.CStr()))
        return false;
    kept.WriteBlock(writer);
    // Success needs both a clean close and no error pending from the writing.
    return writer.Close() && !IsErrorPending();
}

void AuthorizationsWindow::UpdateMenus()
{
    DocumentWindow::UpdateMenus();
    // New, import and export stay enabled whatever has the focus.
    if (auto* add = dynamic_cast<ListMenu*>(FindMenuItemByCommand(kCommandNewAuthorization)))
        add->SetTitle(text::kAuthorizationItem, true);
    EnableMenuItem(FindMenuItemByCommand(kCommandImportAuthorizations));
    EnableMenuItem(FindMenuItemByCommand(kCommandExport));
    // A field with the focus takes the clipboard commands for its text.
    if (dynamic_cast<TextField*>(FocusedControl()) != nullptr)
        return;
    const int32_t count = list->SelectionCount();
    // One selected row gives the singular noun; zero or several give the plural.
    const int32_t noun = count == 1 ? text::kAuthorizationItem : text::kAuthorizationItems;
    for (int32_t command : {kCommandCut, kCommandCopy, kCommandClear, kCommandDuplicate}) {
        MenuItem* item = FindMenuItemByCommand(command);
        // Titled items take the noun and are enabled only with a selection; plain items are
        // enabled only when rows are selected.
        if (auto* titled = dynamic_cast<ListMenu*>(item))
            titled->SetTitle(noun, count > 0);
        else if (count > 0)
            EnableMenuItem(item);
    }
    EnableMenuItem(FindMenuItemByCommand(kCommandSelectAll));
    // Paste is offered only when the clipboard holds authorizations.
    if (GetClipboardSectionKind() == kPasteAuthorizations) {
        if (MenuItem* paste = FindMenuItemByCommand(kCommandPaste)) {
            if (auto* titled = dynamic_cast<ListMenu*>(paste))
                titled->SetTitle(kPasteAuthorizations, true);
            else
                EnableMenuItem(paste);
        }
    }
}

int32_t AuthorizationsWindow::DoCommand(MenuItem& item)
{
    const int32_t command = item.Command();
    // These three commands are handled whatever has the focus, and report 1 even when a dialog was
    // cancelled.
    if (command == kCommandNewAuthorization) {
        (void)NewEntry();
        return 1;
    }
    if (command == kCommandImportAuthorizations) {
        (void)ReadIntoBase(nullptr);
        return 1;
    }
    if (command == kCommandExport) {
        (void)Export(nullptr, 0);
        return 1;
    }
    if (dynamic_cast<TextField*>(FocusedControl()) != nullptr)
        return DocumentWindow::DoCommand(item);
    switch (command) {
    case kCommandCut: CutSelected(); return 1;
    case kCommandCopy: CopySelected(); return 1;
    // Paste reports 0 when nothing was added, so the command counts as not done.
    case kCommandPaste: return PasteFromClipboard() > 0 ? 1 : 0;
    case kCommandClear: ClearSelected(); return 1;
    case kCommandDuplicate: DuplicateSelected(); return 1;
    case kCommandSelectAll:
        list->SelectAll();
        return 1;
    default: return DocumentWindow::DoCommand(item);
    }
}

// --- Closing --------------------------------------------------------------------------------------

bool AuthorizationsWindow::HasChanges()
{
    // Empty entries are dropped before comparing, as Apply drops them when storing; blank rows
    // alone therefore never count as a change.
    CommitFields();
    AuthorizationList kept = entries;
    kept.DropEmpty();
    if (!(kept == base.Protection().Authorizations()))
        return true;
    std::string stored = PasswordOf(base.Protection());
    const bool differs = passwordField->Text() != stored;
    // The plain copy of the stored password is zeroed before returning.
    std::fill(stored.begin(), stored.end(), '\0');
    return differs;
}

bool AuthorizationsWindow::Apply()
{
    CommitFields();
    BaseProtection& protection = base.Protection();
    std::string typed(passwordField->Text());
    // Tried on a record of its own first: a password the base cannot take leaves the old one.
    BaseProtection trial(&base);
    // The password is set on a separate trial record and copied into the base's record only if
    // both steps succeed. On failure neither the password nor the entries change.
    const bool stored = trial.SetPassword(typed.c_str()) && protection.CopyFrom(trial);
    std::fill(typed.begin(), typed.end(), '\0');
    if (!stored)
        return false;
    AuthorizationList kept = entries;
    kept.DropEmpty();
    protection.Authorizations() = std::move(kept);
    // The base is told of the change only after both the password and the entries are stored.
    base.HandleChange(ChangeRecord(kChangeBaseSetting, &base));
    return true;
}

int32_t AuthorizationsWindow::CanClose(CloseMode mode)
{
    // WindowsOnly closes without checking for changes. PressDefault applies without asking.
    if (mode != CloseMode::WindowsOnly && HasChanges()) {
        if (mode != CloseMode::PressDefault) {
            const int32_t answer =
                AskSaveChanges(this, message::kSaveObjectChanges, Title().c_str(), SaveChangesButtons::Applied);
            // Answer 1 keeps the window open, and answer 2 closes it without applying. Any other
            // answer applies the edit first.
            if (answer == 1)
                return 0;
            if (answer == 2)
                return DocumentWindow::CanClose(mode);
        }
        // A password the base cannot take keeps the window open with its edit, the reason reported.
        if (!Apply())
            return 0;
    }
    return DocumentWindow::CanClose(mode);
}

}  // namespace vek
