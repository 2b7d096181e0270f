// WebUsersWindow: the controls, the working copy of the users, its clipboard blocks, export and import.
#include "editors/webusers/WebUsersWindow.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "docwindows/DefinitionBlocks.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "drawing/TextLayout.h"
#include "drawing/TextStyle.h"
#include "editors/NamedObjectEditor.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Clipboard.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextStreams.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/Identifiers.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/DrawingRoutines.h"
#include "gui/FormLayout.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/StaticText.h"
#include "gui/containers/GroupBox.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/GridView.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "gui/lists/RowRequest.h"
#include "model/base/Base.h"
#include "model/base/BaseProtection.h"
#include "model/base/ChangeRecord.h"
#include "platform/FileKindSniffer.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

// The window's starting size; the height also grows by SignOnGrowth, and later by
// FitHeightToUsers.
constexpr int32_t kWindowWidth = 520;
constexpr int32_t kWindowHeight = 275;
// The list answers this height for each row, and kUsersThatFit divides by it: 240 / 16 = 15 users.
constexpr int32_t kRowHeight = 16;
constexpr int32_t kListTop = 31;
constexpr int32_t kListHeight = 240;
// Example: 20 users are 5 beyond the 15 that fit, so the window wants 5 × 12 = 60 more pixels.
constexpr int32_t kGrowthPerUser = 12;
constexpr int32_t kCommandNewUser = 20;
constexpr int32_t kCommandExportUsers = 17;
constexpr int32_t kCommandImportUsers = 16;
// The popups' items: "-" (no language), a divider, then kWebUserLanguages.
constexpr int32_t kFirstLanguageItem = 2;
// Item 1 is the divider; a language at index i of kWebUserLanguages is item i + 2.
constexpr int32_t kLanguageItemCount = kFirstLanguageItem + int32_t(std::size(kWebUserLanguages));
// How many users the list shows without growing the window.
constexpr int32_t kUsersThatFit = kListHeight / kRowHeight;
// The file kinds an import refuses: bases of every form and SIE files.
constexpr uint32_t kRefusedImportKinds =
    kFileKindContainer | kFileKindBaseText | kFileKindOldContainer | kFileKindBulletText | kFileKindSie;

// Where each right's check box stands: in the user box (1) or the box of what the user sees (8).
struct RightPlace {
    WebUserRight right;
    // id is the check box's item id; frame is its place inside the box it stands in.
    int32_t id;
    bool inUserBox;
    OriginSize frame;
};
// SignOnGrowth measures its caption against this frame's width and height.
constexpr OriginSize kSignOnFrame{46, 8, 24, 184};
// The entries are created in table order, which is the Tab order within each box.
constexpr RightPlace kRightPlaces[] = {
    {WebUserRight::SingleSignOn, 4, true, kSignOnFrame},
    {WebUserRight::BaseInfo, 11, false, OriginSize{48, 90, 14, 170}},
    {WebUserRight::Cards, 12, false, OriginSize{68, 90, 14, 100}},
    {WebUserRight::CardNotes, 13, false, OriginSize{68, 198, 14, 172}},
    {WebUserRight::Drill, 14, false, OriginSize{88, 90, 14, 150}},
};

int32_t ItemOfLanguage(int32_t language)
{
    for (size_t i = 0; i < std::size(kWebUserLanguages); ++i) {
        if (kWebUserLanguages[i] == language)
            return kFirstLanguageItem + int32_t(i);
    }
    // A language missing from the list, including the -1 of LanguageOfItem, shows as item 0, "-".
    return 0;
}

int32_t LanguageOfItem(int32_t item)
{
    const int32_t i = item - kFirstLanguageItem;
    // "-" and the divider both map to -1.
    return i >= 0 && i < int32_t(std::size(kWebUserLanguages)) ? kWebUserLanguages[size_t(i)] : -1;
}

// How much taller than its two lines the single sign-on box must be for its caption to show whole; the
// user box, the box below it and the window grow by as much.
int32_t SignOnGrowth()
{
    TextStyle style = GetPresetStyle(PresetStyle::Geneva10);
    // Wrapping makes the measured height count every line of the caption at the box's width.
    style.flags = uint16_t(style.flags | kTextWrap);
    // The caption starts 19 pixels right of the box's left edge.
    const int32_t needed = MeasureTextHeightInStyle(
        style, LoadText(GetWebUserRightRow(WebUserRight::SingleSignOn).checkBoxText), kSignOnFrame.width - 19);
    // Example: a caption needing 38 pixels in the 24-pixel frame gives 14; a caption that fits
    // gives 0.
    return std::max(0, needed - kSignOnFrame.height);
}

// The right edge of the controls inside the box of what the user sees.
constexpr int32_t kSeesBoxRight = 370;

std::string TrimEnd(std::string_view text)
{
    // Only trailing spaces are removed; leading spaces and other whitespace stay.
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

std::string WindowTitle(const Base& base)
{
    String name;
    base.GetFileName(name);
    return std::string(LoadText(text::kWebUsersTitle)) + " " + std::string(name.View());
}

// Between a caption's text and its field.
constexpr int32_t kCaptionFieldGap = 6;

StaticText* AddLabel(Pane& enclosure, const OriginSize& field, int32_t textId)
{
    // The label starts at 8 and ends 12 pixels before its field: a field at 90 gets a label 78
    // wide.
    auto* label = new StaticText(enclosure, OriginSize{field.top, 8, field.height, int16_t(field.left - 12)}, true);
    label->SetTextById(textId);
    return label;
}

// Whether the file's first line opens an XML document.
bool LooksLikeXml(const FilePath& file)
{
    FileTextReader reader;
    // A file that cannot be opened is not treated as XML; the import's own open then reports it.
    if (!reader.Open(file.CStr()))
        return false;
    bool xml = false;
    if (reader.ReadLine()) {
        String line;
        reader.NextFieldRawToString(line);
        // Only the first 5 characters of the first line's unprocessed first field are compared.
        xml = line.View().substr(0, 5) == "<?xml";
    }
    reader.Close();
    return xml;
}

}  // namespace

// The window's height and the stored signOnGrowth both come from SignOnGrowth; BuildControls grows
// the boxes and the list by the stored value.
WebUsersWindow::WebUsersWindow(Base& forBase, WindowOpen flags)
    : DocumentWindow(DocumentKind::WebUsers, OriginSize{0, 0, int16_t(kWindowHeight + SignOnGrowth()), kWindowWidth},
                     &forBase, flags),
      base(forBase), users(&forBase), signOnGrowth(SignOnGrowth())
{
    SetTitleRule([this] { return WindowTitle(base); });
    // A failed copy sets the out-of-memory error, but construction goes on.
    if (!users.CopyFrom(base.WebUsers()))
        SetOutOfMemoryError();
    BuildControls();
    if (!users.HasUsers()) {
        // BuildControls has already made the list, so NewUser refreshes and selects the new user.
        // Its name is remembered so that HasChanges can ignore a placeholder nobody touched.
        if (const WebUser* user = NewUser(); user != nullptr && user->name != nullptr)
            placeholderName = user->name;
    }
    FinishConstruction();
    RefreshList();
    SelectUser(users.HasUsers() ? 0 : -1);
    // The window opens ready to type the first user's name over the one it has.
    if (selected >= 0) {
        nameField->TakeFocus();
        nameField->SelectAll();
    }
}

WebUsersWindow::~WebUsersWindow()
{
    PrepareDestruction();
}

WebUsersWindow* WebUsersWindow::Open(Base& base, WindowOpen flags)
{
    for (DocumentWindow* w = DocumentWindow::First(); w != nullptr; w = w->NextOpenWindow()) {
        // There is at most one such window per base; a second Open brings the first forward.
        if (w->WindowKind() == DocumentKind::WebUsers && w->GetBase() == &base) {
            w->BringToFront();
            return static_cast<WebUsersWindow*>(w);
        }
    }
    if (!CanOpenEditor())
        return nullptr;
    // The password is asked only after the memory check passed, and only when no window is open
    // yet.
    if (!base.Protection().CheckPassword(text::kPasswordPromptWebUsers))
        return nullptr;
    return new WebUsersWindow(base, flags);
}

void WebUsersWindow::BuildControls()
{
    const OriginSize listFrame{kListTop, 5, int16_t(kListHeight + signOnGrowth), 105};
    list = callbacks.OnRows(new GridView(*this, listFrame, webusers_item::kList, 16, true),
                            [this](RowRequest& record) {
                                switch (record.kind) {
                                // Every answer comes from the working copy, not from the base's
                                // users.
                                case RowRequestKind::Count: record.rowCount = users.Count(); break;
                                case RowRequestKind::Height: record.rowHeight = kRowHeight; break;
                                case RowRequestKind::Draw:
                                    if (const WebUser* user = users.At(record.row)) {
                                        Rect text = record.rowRect;
                                        text.left = ClampCoordinate(text.left + 4);
                                        // A name wider than the list shows its cut and its end, where
                                        // the numbers that tell "Web User 1" from "Web User 2" stand.
                                        DrawTextInRect(text, TextCutAtLeft(user->name != nullptr ? user->name : "",
                                                                           text.Width() - 2));
                                        // The answer tells the list whether the row was drawn as
                                        // selected.
                                        record.answer = list->IsRowSelected(record.row) ? 1 : 0;
                                    }
                                    break;
                                case RowRequestKind::TakesFocus:
                                case RowRequestKind::MaySelect:
                                // Every row may be selected and added to a selection, so several
                                // users can be selected at once.
                                case RowRequestKind::MayAddToSelection: record.answer = 1; break;
                                case RowRequestKind::SelectionChanged:
                                    // While loading is raised the selection is being set by code,
                                    // and SelectUser or SortKeepingSelection set selected
                                    // themselves.
                                    if (loading == 0) {
                                        // With several rows selected, the controls edit the first
                                        // of them.
                                        selected = list->FirstSelectedRow();
                                        LoadSelectedUser();
                                    }
                                    break;
                                default: break;
                                }
                            });

    auto* userBox = new GroupBox(*this, OriginSize{48, 125, int16_t(74 + signOnGrowth), 200}, 1, true);
    userBox->SetTitle(text::kWebUserBox);
    // The name and password fields stand clear of their captions (the German "Benutzername" ran up to
    // its field): they move right by what the wider caption needs, and narrow by as much.
    const int32_t loginShift =
        std::max(0, LabelWidthOfTexts(GetPresetStyle(PresetStyle::Geneva10), {text::kWebUserName, text::kWebPassword}) +
                        kCaptionFieldGap + 8 - 90);
    const OriginSize nameFrame{5, int16_t(90 + loginShift), 12, int16_t(100 - loginShift)};
    AddLabel(*userBox, nameFrame, text::kWebUserName);
    nameField = new TextField(*userBox, nameFrame, webusers_item::kName, true, true);
    const OriginSize passwordFrame{27, int16_t(90 + loginShift), 12, int16_t(100 - loginShift)};
    AddLabel(*userBox, passwordFrame, text::kWebPassword);
    passwordField = new TextField(*userBox, passwordFrame, webusers_item::kPassword, true, true);
    passwordField->SetPasswordMode(true);
    // The rights' boxes in the order of their places, so that Tab reaches the user box's first.
    rightBoxes.assign(WebUserRightRows().size(), nullptr);
    // The labels of what the user sees take the width their widest text needs; the fields and boxes
    // beside them move right by as much, and those that would pass the box's edge narrow.
    const int32_t seesShift = std::max(0, LabelWidthOfTexts(GetPresetStyle(PresetStyle::Geneva10),
                                                            {text::kSubsetCondition, text::kWebTemplates,
                                                             text::kWebUserShows}) +
                                              kCaptionFieldGap + 8 - 90);
    // Example: a frame at 90 that is 280 wide, with a shift of 24, moves to 114 and narrows to
    // min(280, 370 - 114) = 256.
    auto shifted = [seesShift](OriginSize frame) {
        frame.left = int16_t(frame.left + seesShift);
        frame.width = int16_t(std::min<int32_t>(frame.width, kSeesBoxRight - frame.left));
        return frame;
    };
    auto addRightBoxes = [this, &shifted](Pane& enclosure, bool inUserBox) {
        for (const RightPlace& place : kRightPlaces) {
            if (place.inUserBox != inUserBox)
                continue;
            OriginSize frame = inUserBox ? place.frame : shifted(place.frame);
            // Only the single sign-on box grows, by the height its wrapped caption needs.
            if (place.right == WebUserRight::SingleSignOn)
                frame.height = int16_t(frame.height + signOnGrowth);
            auto* box = new CheckBox(enclosure, frame, place.id, true);
            box->SetLabel(GetWebUserRightRow(place.right).checkBoxText);
            const WebUserRight right = place.right;
            // Each box's change sets its right on the selected user; ControlChanged forwards
            // changes only while loading is 0.
            callbacks.OnChange(box, [this, box, right] { SetSelectedRight(right, box->Value()); });
            rightBoxes[static_cast<size_t>(right)] = box;
        }
    };
    addRightBoxes(*userBox, true);

    auto* preferencesBox = new GroupBox(*this, OriginSize{48, 345, 50, 160}, 5, true);
    preferencesBox->SetTitle(text::kWebPreferences);
    auto describeLanguage = [](int32_t index) -> const char* {
        if (index == 0)
            return "-";
        // The divider item has no text.
        if (index < kFirstLanguageItem)
            return nullptr;
        return LanguageName(LanguageOfItem(index));
    };
    // Both popups list the same items; the language popup sets language and the number-format
    // popup sets secondLanguage.
    languagePopup = callbacks.OnDescribe(
        callbacks.OnChoose(new PopupButton(*preferencesBox, OriginSize{6, 8, 15, 144}, webusers_item::kLanguage,
                                           kLanguageItemCount, 0, true),
                           [this] { SetSelectedLanguage(LanguageOfItem(languagePopup->CurrentItem())); }),
        describeLanguage);
    languagePopup->SetTitle(text::kWebLanguage);
    languagePopup->SetLabelWidth(67);
    numberFormatPopup = callbacks.OnDescribe(
        callbacks.OnChoose(new PopupButton(*preferencesBox, OriginSize{28, 8, 15, 144}, webusers_item::kNumberFormat,
                                           kLanguageItemCount, 0, true),
                           [this] { SetSelectedNumberFormat(LanguageOfItem(numberFormatPopup->CurrentItem())); }),
        describeLanguage);
    numberFormatPopup->SetTitle(text::kWebNumberFormat);
    numberFormatPopup->SetLabelWidth(67);

    // The box of what the user sees moves down by the same growth as the user box above it.
    auto* seesBox = new GroupBox(*this, OriginSize{int16_t(152 + signOnGrowth), 125, 106, 380}, 8, true);
    seesBox->SetTitle(text::kWebUserSees);
    const OriginSize subsetFrame = shifted(OriginSize{5, 90, 12, 280});
    AddLabel(*seesBox, subsetFrame, text::kSubsetCondition);
    subsetRow = new SubsetSelectorRow(*seesBox, subsetFrame, webusers_item::kSubset);
    const OriginSize filterFrame = shifted(OriginSize{27, 90, 12, 280});
    AddLabel(*seesBox, filterFrame, text::kWebTemplates);
    templateFilterField = new TextField(*seesBox, filterFrame, webusers_item::kTemplateFilter, true, true);
    // The zero width is unused here: AddLabel takes only the frame's top, left and height.
    AddLabel(*seesBox, shifted(OriginSize{48, 90, 14, 0}), text::kWebUserShows);

    addRightBoxes(*seesBox, false);
    // All of these controls are enabled or disabled together in LoadSelectedUser, depending on
    // whether a user is selected.
    userControls = {nameField, passwordField, languagePopup, numberFormatPopup, subsetRow, templateFilterField};
    for (CheckBox* box : rightBoxes)
        userControls.push_back(box);
}

void WebUsersWindow::BaseChanged(const ChangeNotification& notification)
{
    DocumentWindow::BaseChanged(notification);
    // The title rule is set again so that the title follows the base's new file name.
    if (notification.record.code == kChangeBaseRenamed)
        SetTitleRule([this] { return WindowTitle(base); });
}

void WebUsersWindow::Draw()
{
    DocumentWindow::Draw();
    DrawTextById(Rect{10, 6, 26, 120}, text::kWebUsersListTitle);
    DrawEtchedLine(0, 26, Bounds().Width());
}

void WebUsersWindow::Resized(int32_t dw, int32_t dh)
{
    DocumentWindow::Resized(dw, dh);
    // Only the list stretches with the window's height.
    if (list != nullptr && dh != 0)
        list->ResizeBy(0, dh);
}

void WebUsersWindow::FitHeightToUsers()
{
    // The window only grows to fit more users; it never shrinks when users are removed.
    const int32_t wanted = kWindowHeight + signOnGrowth + std::max(0, users.Count() - kUsersThatFit) * kGrowthPerUser;
    const int32_t height = Bounds().Height();
    if (wanted > height)
        ResizeBy(0, wanted - height);
}

WebUser* WebUsersWindow::Selected() { return users.At(selected); }

std::vector<int32_t> WebUsersWindow::SelectedUsers() const
{
    std::vector<int32_t> rows;
    // NextSelectedRow(-1) gives the first selected row; the loop collects them all in list order.
    for (int32_t row = list->NextSelectedRow(-1); row >= 0; row = list->NextSelectedRow(row))
        rows.push_back(row);
    return rows;
}

std::vector<std::string> WebUsersWindow::SelectedNames() const
{
    std::vector<std::string> names;
    for (int32_t row : SelectedUsers()) {
        const WebUser* user = users.At(row);
        if (user != nullptr && user->name != nullptr)
            names.emplace_back(user->name);
    }
    return names;
}

void WebUsersWindow::RefreshList()
{
    // Raising loading keeps selection callbacks during the row update from reloading the user.
    ++loading;
    list->UpdateRowCount();
    list->Invalidate();
    --loading;
    FitHeightToUsers();
}

void WebUsersWindow::SelectUser(int32_t index)
{
    // A pending field edit is committed to the user selected until now, before selected changes.
    SettleFocusedField();
    // An index with no user gives -1, and LoadSelectedUser then clears and disables every control.
    selected = users.At(index) != nullptr ? index : -1;
    ++loading;
    if (selected >= 0)
        list->SelectOnlyRow(selected);
    else
        list->DeselectAll();
    --loading;
    LoadSelectedUser();
}

void WebUsersWindow::LoadSelectedUser()
{
    // While loading is raised, the control changes below do not write back into the user through
    // TargetChanged, ControlChanged or PopupNotify.
    ++loading;
    const WebUser* user = Selected();
    nameField->SetText(user != nullptr && user->name != nullptr ? user->name : "");
    passwordField->SetText(user != nullptr && user->password != nullptr ? user->password : "");
    subsetRow->SetText(user != nullptr && user->subsetName != nullptr ? user->subsetName : "");
    templateFilterField->SetText(user != nullptr && user->templateFilter != nullptr ? user->templateFilter : "");
    languagePopup->SelectItem(user != nullptr ? ItemOfLanguage(user->language) : 0, 0);
    numberFormatPopup->SelectItem(user != nullptr ? ItemOfLanguage(user->secondLanguage) : 0, 0);
    for (const WebUserRightRow& row : WebUserRightRows())
        RightBox(row.right).SetValue(user != nullptr && HasWebUserRight(*user, row.right));
    for (Control* control : userControls)
        control->SetEnabled(user != nullptr);
    --loading;
}

void WebUsersWindow::SettleFocusedField()
{
    Control* focused = FocusedControl();
    if (focused != nullptr && focused != list)
        focused->CommitEdit();
}

bool WebUsersWindow::RenameSelectedUser(std::string_view typed)
{
    WebUser* user = Selected();
    if (user == nullptr)
        return false;
    const std::string name = TrimEnd(typed);
    const WebUser* holder = users.Find(name.c_str());
    const bool same = user->name != nullptr && name == user->name;
    // An unchanged name, an empty one, or one held by another user is refused, and the field goes
    // back to the user's current name.
    if (same || name.empty() || (holder != nullptr && holder != user)) {
        ++loading;
        nameField->SetText(user->name != nullptr ? user->name : "");
        --loading;
        return false;
    }
    WebUserList::SetUserText(user->name, name.c_str());
    // Renaming re-sorts the list and selects the renamed user at its new row.
    SortKeepingSelection({name});
    return true;
}

void WebUsersWindow::SortKeepingSelection(const std::vector<std::string>& names)
{
    // Indexes change with the sort, so the selection is restored by name.
    users.SortByName();
    ++loading;
    list->UpdateRowCount();
    list->DeselectAll();
    selected = -1;
    for (const std::string& name : names) {
        for (int32_t i = 0; i < users.Count(); ++i) {
            // Each name selects every user that has it; selected becomes the first match found for
            // the first name.
            if (users.At(i)->name != nullptr && name == users.At(i)->name) {
                list->SetRowSelected(i, true);
                if (selected < 0)
                    selected = i;
            }
        }
    }
    list->Invalidate();
    --loading;
    LoadSelectedUser();
    FitHeightToUsers();
}

void WebUsersWindow::SetSelectedPassword(std::string_view typed)
{
    if (WebUser* user = Selected())
        WebUserList::SetUserText(user->password, TrimEnd(typed).c_str());
}

void WebUsersWindow::SetSelectedSubset(std::string_view typed)
{
    if (WebUser* user = Selected())
        WebUserList::SetUserText(user->subsetName, TrimEnd(typed).c_str());
}

void WebUsersWindow::SetSelectedTemplateFilter(std::string_view typed)
{
    if (WebUser* user = Selected())
        WebUserList::SetUserText(user->templateFilter, TrimEnd(typed).c_str());
}

bool WebUsersWindow::CheckSelectedText(WebUserText right)
{
    const WebUser* user = Selected();
    Message refusal;
    // A result of 0 from CheckWebUserText accepts the text; otherwise the refusal is reported, and
    // the text stays set on the user.
    if (user == nullptr || CheckWebUserText(base, *user, right, refusal) == 0)
        return true;
    refusal.owner = this;
    (void)ReportMessage(refusal);
    return false;
}

void WebUsersWindow::SetSelectedRight(WebUserRight right, bool on)
{
    if (WebUser* user = Selected())
        SetWebUserRight(*user, right, on);
}

void WebUsersWindow::SetSelectedLanguage(int32_t language)
{
    if (WebUser* user = Selected())
        user->language = language;
}

void WebUsersWindow::SetSelectedNumberFormat(int32_t language)
{
    if (WebUser* user = Selected())
        user->secondLanguage = language;
}

CommandTarget* WebUsersWindow::TargetChanged(CommandTarget* target, int32_t code)
{
    // Password, template filter and subset are stored on each change; the name only on commit,
    // because a rename re-sorts the list.
    if (loading == 0 && (code == kTextChanged || code == kTextCommitted)) {
        if (target == passwordField)
            SetSelectedPassword(passwordField->Text());
        else if (target == templateFilterField)
            SetSelectedTemplateFilter(templateFilterField->Text());
        else if (target == subsetRow)
            SetSelectedSubset(subsetRow->Text());
        else if (target == nameField && code == kTextCommitted)
            RenameSelectedUser(nameField->Text());
        // Subset and template texts are checked against the base when committed.
        if (code == kTextCommitted && (target == templateFilterField || target == subsetRow))
            (void)CheckSelectedText(target == subsetRow ? WebUserText::Subset : WebUserText::Templates);
    }
    return DocumentWindow::TargetChanged(target, code);
}

CommandTarget* WebUsersWindow::ControlChanged(Control& control)
{
    if (loading == 0 && callbacks.Changed(control))
        return this;
    return DocumentWindow::ControlChanged(control);
}

CommandTarget* WebUsersWindow::PopupNotify(PopupItemRecord& record)
{
    // A popup choice made while loading (SelectItem in LoadSelectedUser) is swallowed, so it never
    // changes the user.
    if (record.kind == PopupItemKind::Chosen && loading > 0)
        return this;
    if (callbacks.Popup(record))
        return this;
    return DocumentWindow::PopupNotify(record);
}

CommandTarget* WebUsersWindow::RowCount(RowRequest& record)
{
    if (callbacks.Rows(record))
        return this;
    return DocumentWindow::RowCount(record);
}

bool WebUsersWindow::HasChanges() const
{
    if (users.Equals(base.WebUsers()))
        return false;
    // The user the window put into an empty list is no edit while nothing of it changed.
    if (placeholderName.empty() || base.WebUsers().HasUsers() || users.Count() != 1)
        return true;
    WebUserList untouched(&base);
    return untouched.AddUser(placeholderName.c_str()) == nullptr || !users.Equals(untouched);
}

bool WebUsersWindow::EveryUserHasPassword()
{
    for (int32_t i = 0; i < users.Count(); ++i) {
        const WebUser* user = users.At(i);
        // A user with a null or empty password stops the check: it is selected, reported and its
        // password field is focused.
        if (user == nullptr || (user->password != nullptr && user->password[0] != '\0'))
            continue;
        SelectUser(i);
        Message told;
        told.code = message::kWebUserWithoutPassword;
        told.AddText(user->name);
        told.owner = this;
        (void)ReportMessage(told);
        passwordField->TakeFocus();
        return false;
    }
    return true;
}

WebUser* WebUsersWindow::NewUser()
{
    SettleFocusedField();
    String name;
    name.AssignCStr(LoadText(text::kWebUserItem));
    // The name starts as the item text followed by " 1"; MakeNameUnique raises its trailing number
    // while a user already has the name.
    name.AppendCStr(" 1");
    if (!MakeNameUnique(name, NameVariantStep::TrailingNumber, users.Count() + 1,
                        [this](const String& text) { return users.Find(text.CStr()) != nullptr; }))
        return nullptr;
    WebUser* user = users.AddUser(name.CStr());
    if (user == nullptr) {
        SetOutOfMemoryError();
        return nullptr;
    }
    // Without the list, the user is only added.
    if (list == nullptr)
        return user;
    RefreshList();
    SelectUser(users.Count() - 1);
    nameField->TakeFocus();
    nameField->SelectAll();
    return users.At(selected);
}

void WebUsersWindow::WriteBlock(TextWriter& writer, const std::vector<int32_t>& indexes, WebUserPasswords passwords) const
{
    // ReadUsers recognises this marker by its first ten characters, so singular and plural markers
    // both open a block.
    writer.PutText("## WebUsers");
    writer.EndRow();
    for (int32_t i : indexes)
        users.WriteUser(writer, i, passwords);
}

void WebUsersWindow::CopySelectedUsers()
{
    SettleFocusedField();
    const std::vector<int32_t> rows = SelectedUsers();
    if (rows.empty())
        return;
    ClipboardWriter writer;
    // Clipboard copies leave passwords out.
    WriteBlock(writer, rows, WebUserPasswords::leaveOut);
}

void WebUsersWindow::CutSelectedUsers()
{
    CopySelectedUsers();
    ClearSelectedUsers();
}

void WebUsersWindow::ClearSelectedUsers()
{
    const std::vector<int32_t> rows = SelectedUsers();
    if (rows.empty())
        return;
    ++loading;
    list->DeselectAll();
    --loading;
    // Removing from the highest index down keeps the lower indexes valid: rows 1 and 3 lose 3
    // first, then 1.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        users.RemoveAt(*row);
    RefreshList();
    const int32_t first = rows.front();
    // The selection moves to the row where the first removed user stood, or to the new last row;
    // an empty list selects nothing.
    SelectUser(first < users.Count() ? first : users.Count() - 1);
}

void WebUsersWindow::DuplicateSelectedUsers()
{
    SettleFocusedField();
    const std::vector<int32_t> rows = SelectedUsers();
    if (rows.empty())
        return;
    // In memory only, so the copies keep their passwords.
    TextWriter writer;
    // The copies are read back in rename mode, so they get names of their own.
    WriteBlock(writer, rows, WebUserPasswords::write);
    TextReader reader(writer);
    ReadUsers(reader);
}

void WebUsersWindow::SelectAllUsers()
{
    SettleFocusedField();
    ++loading;
    list->SelectAll();
    --loading;
    selected = list->FirstSelectedRow();
    LoadSelectedUser();
}

int32_t WebUsersWindow::ReadUsers(TextReader& reader)
{
    SettleFocusedField();
    const int32_t before = users.Count();
    // The selected names are taken before reading, so the same users are selected again after the
    // sort.
    std::vector<std::string> names = SelectedNames();
    String header;
    auto isHeader = [&header] { return header.View().substr(0, 10) == "## WebUser"; };
    // Reading stops as soon as an error is pending.
    while (!IsErrorPending() && reader.ReadLine()) {
        if (!reader.NextFieldRawToString(header) || !isHeader())
            continue;
        // A block ends at the next marker line, which stays current: another block may follow at once.
        do {
            users.Read(reader, WebUserReadMode::rename);
        } while (!IsErrorPending() && reader.NextFieldRawToString(header) && isHeader());
    }
    const int32_t added = users.Count() - before;
    RefreshList();
    SortKeepingSelection(names);
    return added;
}

int32_t WebUsersWindow::PasteUsers()
{
    ClipboardReader reader;
    return ReadUsers(reader);
}

bool WebUsersWindow::ExportUsers(const FilePath& file) const
{
    FileTextWriter writer;
    if (!writer.Open(file.CStr()))
        return false;
    // An export covers every user in list order, whatever is selected.
    std::vector<int32_t> all(static_cast<size_t>(users.Count()));
    for (int32_t i = 0; i < users.Count(); ++i)
        all[static_cast<size_t>(i)] = i;
    WriteBlock(writer, all, WebUserPasswords::leaveOut);
    return writer.Close();
}

bool WebUsersWindow::ExportUsersWithDialog()
{
    SettleFocusedField();
    FilePath file;
    // The suggested file takes the menu text plus ".txt", in the home folder.
    MakeHomeFilePath(file, std::string(LoadText(text::kMenuWebUsers)) + ".txt");
    if (!file.AskSaveFile())
        return false;
    return ExportUsers(file);
}

int32_t WebUsersWindow::ImportUsers(const FilePath* file)
{
    FilePath chosen;
    if (file != nullptr) {
        chosen.Assign(*file);
    } else if (!chosen.AskOpenFile(kFileKindsAny)) {
        return -1;
    }
    // Refused file kinds and XML files are reported with the same unreadable-file error as a
    // failed open.
    if ((SniffFileFlags(chosen) & kRefusedImportKinds) != 0 || LooksLikeXml(chosen)) {
        SetErrorCode(message::kImportFileUnreadable);
        GetPendingError().message.AddFileName(chosen.CStr());
        return -1;
    }
    FileTextReader reader;
    if (!reader.Open(chosen.CStr())) {
        SetErrorCode(message::kImportFileUnreadable);
        GetPendingError().message.AddFileName(chosen.CStr());
        return -1;
    }
    const int32_t added = ReadUsers(reader);
    reader.Close();
    return added;
}

// Reading goes into the working copy; the base receives it only through ApplyToBase.
bool WebUsersWindow::ReadIntoBase(const FilePath* file) { return ImportUsers(file) >= 0; }

bool WebUsersWindow::ApplyToBase()
{
    if (!base.WebUsers().CopyFrom(users)) {
        SetOutOfMemoryError();
        return false;
    }
    // The change is posted only after a successful copy.
    base.HandleChange(ChangeRecord(kChangeBaseSettingOther, &base));
    return true;
}

int32_t WebUsersWindow::CanClose(CloseMode mode)
{
    // Closing windows only skips the question and the apply.
    if (mode != CloseMode::WindowsOnly) {
        SettleFocusedField();
        if (HasChanges()) {
            int32_t answer = 0;
            // With PressDefault the answer stays 0, so the edit is applied without asking; answer
            // 1 keeps the window open, and answer 2 closes it without applying.
            if (mode != CloseMode::PressDefault)
                answer = AskSaveChanges(this, message::kSaveObjectChanges, Title().c_str(), SaveChangesButtons::Applied);
            if (answer == 1)
                return 0;
            // A user without a password is not stored: the window stays, at that user's password. A
            // failed apply leaves the base's users as they were; the window stays with the edit.
            if (answer != 2 && (!EveryUserHasPassword() || !ApplyToBase()))
                return 0;
        }
    }
    return DocumentWindow::CanClose(mode);
}

void WebUsersWindow::UpdateMenus()
{
    DocumentWindow::UpdateMenus();
    if (auto* add = dynamic_cast<ListMenu*>(FindMenuItemByCommand(kCommandNewUser)))
        add->SetTitle(text::kWebUserItem, true);
    EnableMenuItem(FindMenuItemByCommand(kCommandExportUsers));
    // A field with the focus keeps the edit commands for its text.
    if (FocusedControl() != nullptr && FocusedControl() != list)
        return;
    const int32_t count = list->SelectionCount();
    // The titles read singular for one selected user and plural for more.
    const int32_t itemText = count > 1 ? text::kMenuWebUsers : text::kWebUserItem;
    for (int32_t command : {kCommandCut, kCommandCopy, kCommandClear, kCommandDuplicate}) {
        MenuItem* item = FindMenuItemByCommand(command);
        if (auto* named = dynamic_cast<ListMenu*>(item))
            named->SetTitle(count > 0 ? itemText : 0, count > 0);
        else
            SetMenuItemEnabled(item, count > 0);
    }
    SetMenuItemEnabled(FindMenuItemByCommand(kCommandSelectAll), users.Count() > 0);
    MenuItem* paste = FindMenuItemByCommand(kCommandPaste);
    const int32_t kind = GetClipboardSectionKind();
    // Paste is enabled only while the clipboard holds a web user section.
    const bool usersOnClipboard = kind == kPasteWebUser || kind == kPasteWebUsers;
    if (auto* named = dynamic_cast<ListMenu*>(paste))
        named->SetTitle(usersOnClipboard ? text::kMenuWebUsers : 0, usersOnClipboard);
    else
        SetMenuItemEnabled(paste, usersOnClipboard);
}

int32_t WebUsersWindow::DoCommand(MenuItem& item)
{
    // A field with the focus takes the edit commands before the window; here they act on the list.
    switch (item.Command()) {
    case kCommandNewUser: (void)NewUser(); return 1;
    case kCommandExportUsers: (void)ExportUsersWithDialog(); return 1;
    case kCommandImportUsers: (void)ImportUsers(nullptr); return 1;
    case kCommandCut: CutSelectedUsers(); return 1;
    case kCommandCopy: CopySelectedUsers(); return 1;
    case kCommandPaste: (void)PasteUsers(); return 1;
    case kCommandClear: ClearSelectedUsers(); return 1;
    case kCommandDuplicate: DuplicateSelectedUsers(); return 1;
    case kCommandSelectAll: SelectAllUsers(); return 1;
    default: return DocumentWindow::DoCommand(item);
    }
}

}  // namespace vek
