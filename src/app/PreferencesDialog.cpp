// PreferencesDialog: building the dialog over the choices of this run, and applying them.
#include "app/PreferencesDialog.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <cstdio>
#include <span>
#include <string>

#include "foundation/memory/MemoryHandle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "drawing/TextStyle.h"
#include "gui/FormLayout.h"
#include "gui/StaticText.h"
#include "gui/containers/GroupBox.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/CodedChoicePopup.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"

namespace vek {

namespace {

// What the dialog needs; short of it the dialog is not built at all.
constexpr int64_t kPreferencesDialogReserve = 20480;

// The two columns of group boxes, 16 pixels apart so that each title stands clear of the box above.
constexpr int16_t kLeftColumn = 16;
// The left column's least width; the dialog's base width of 430 assumes this and kRightWidth, and
// grows by whatever either column needs beyond them.
constexpr int16_t kLeftWidth = 189;
// The right column starts 31 pixels past the left column's end (16 + 189 = 205); the constructor
// moves it right by the left column's extra width so that the gap stays 31.
constexpr int16_t kRightColumn = 236;
constexpr int16_t kRightWidth = 179;
// Every popup's title takes this much, so the popups' choices line up in both columns.
constexpr int16_t kPopupLabelWidth = 70;

// Print resolutions offered: the factors the print offscreen can use (1-3), which are also the only
// ones the preferences file reads back; a fourth would be lost at the next start.
constexpr int32_t kPixFactorItems = 3;

// A column is as wide as the longest caption of its boxes needs (the box's caption starts 19 pixels in,
// the boxes 8 pixels inside their group), and never narrower than its English layout.
int16_t PreferencesColumnWidth(int16_t minimum, std::initializer_list<int32_t> boxTexts)
{
    // 36 pixels in all. Example: a widest caption of 150 pixels gives 186, under 189, so the left
    // column keeps 189; one of 170 gives 206.
    constexpr int32_t kBoxMargins = 8 + 8 + 19 + 1;
    const int32_t widest = LabelWidthOfTexts(GetPresetStyle(PresetStyle::Geneva10), boxTexts) + kBoxMargins;
    return int16_t(std::max<int32_t>(minimum, widest));
}

int16_t PreferencesLeftWidth()
{
    // Only the check-box captions of the left column are measured; the popups and the group titles
    // do not widen it.
    return PreferencesColumnWidth(kLeftWidth, {text::kPrefsAutoRecalc, text::kPrefsRecentFiles,
                                               text::kPrefsRecentFullPaths, text::kPrefsRecentSubmenu,
                                               text::kPrefsCheckFiles});
}

// The port label and field have fixed places, so only the web box's caption can widen the right
// column.
int16_t PreferencesRightWidth() { return PreferencesColumnWidth(kRightWidth, {text::kPrefsServeWeb}); }

GroupBox* AddPreferencesGroup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t titleId)
{
    auto* group = new GroupBox(enclosure, frame, id, true);
    group->SetTitle(titleId);
    return group;
}

CheckBox* AddPreferencesBox(Pane& group, int16_t top, int32_t id, int32_t textId, bool value)
{
    // Frames read top, left, height, width: the box sits 8 pixels in from each side of its group,
    // 14 high.
    auto* box = new CheckBox(group, OriginSize{top, 8, 14, int16_t(group.Size().h - 16)}, id, true);
    box->SetLabel(textId);
    box->SetValue(value);
    return box;
}

PopupButton* AddPreferencesPopup(Pane& group, int16_t top, int32_t id, int32_t items, int32_t current, int32_t titleId)
{
    // Popups sit 6 pixels in from each side of their group and are 19 high.
    auto* popup =
        new PopupButton(group, OriginSize{top, 6, 19, int16_t(group.Size().h - 12)}, id, items, current, true);
    popup->SetTitle(titleId);
    popup->SetLabelWidth(kPopupLabelWidth);
    return popup;
}

}  // namespace

// The width is reckoned before any member exists, so it calls the width functions itself. Example:
// a left column of 209 and a right of 179 give 430 + 20 + 0 = 450. dateChosen starts true when the
// user already has a date format of their own, so a change of language then leaves the date popup
// alone.
PreferencesDialog::PreferencesDialog(Window* parent)
    : Dialog(int16_t(430 + PreferencesLeftWidth() - kLeftWidth + PreferencesRightWidth() - kRightWidth), 300,
             DialogOwner{}, parent),
      working(CurrentPreferenceChoices()), dateChosen(working.settings.dateFormat != 0)
{
    const int16_t leftWidth = PreferencesLeftWidth();
    const int16_t rightWidth = PreferencesRightWidth();
    // Continuing the example, a left column of 209 puts the right column at 236 + 20 = 256.
    const int16_t rightColumn = int16_t(kRightColumn + leftWidth - kLeftWidth);
    SetTitleById(text::kMenuPreferences);
    SetTitleNamesOwner(false);  // the settings of every base, not of the window it was asked from
    const ProgramSettings& settings = working.settings;

    GroupBox* language =
        AddPreferencesGroup(*this, OriginSize{22, kLeftColumn, 56, leftWidth}, 1, text::kPrefsLanguageGroup);
    // The items before kFirstLanguageItem are the system item and the divider that PopupNotify
    // describes; one item follows for each offered language.
    const int32_t languageItems = kFirstLanguageItem + int32_t(OfferedLanguages().size());
    // A saved language that is not offered also shows the system item, since ItemOfLanguage falls
    // back to it.
    languagePopup = AddPreferencesPopup(*language, 6, kLanguagePopup, languageItems,
                                        settings.languageFromSystem ? kSystemLanguageItem : ItemOfLanguage(settings.language),
                                        text::kPrefsLanguage);
    // The date popup holds a coded value, not an item index: it starts at the style in force, and
    // Choices reads back its value.
    datePopup = new CodedChoicePopup(*language, OriginSize{29, 6, 19, int16_t(leftWidth - 12)}, kDatePopup,
                                     working.dateStyle);
    datePopup->SetTitle(text::kPrefsDateFormat);
    datePopup->SetLabelWidth(kPopupLabelWidth);

    GroupBox* windows = AddPreferencesGroup(*this, OriginSize{94, kLeftColumn, 30, leftWidth}, 9, text::kPrefsWindowsGroup);
    // Box finds these by control id, so the order of the array does not matter to it.
    boxes[0] = AddPreferencesBox(*windows, 8, kAutoRecalcBox, text::kPrefsAutoRecalc, settings.autoRecalc);

    GroupBox* recent = AddPreferencesGroup(*this, OriginSize{140, kLeftColumn, 66, leftWidth}, 12, text::kPrefsRecentFiles);
    boxes[1] = AddPreferencesBox(*recent, 8, kRecentFilesBox, text::kPrefsRecentFiles, working.recentFiles);
    boxes[2] = AddPreferencesBox(*recent, 26, kFullPathsBox, text::kPrefsRecentFullPaths, working.recentFullPaths);
    boxes[3] = AddPreferencesBox(*recent, 44, kSubmenuBox, text::kPrefsRecentSubmenu, working.recentSubmenu);

    GroupBox* files = AddPreferencesGroup(*this, OriginSize{222, kLeftColumn, 30, leftWidth}, 13, text::kPrefsFilesGroup);
    boxes[4] = AddPreferencesBox(*files, 8, kCheckFilesBox, text::kPrefsCheckFiles, settings.checkFiles);

    GroupBox* printing =
        AddPreferencesGroup(*this, OriginSize{22, rightColumn, 56, rightWidth}, 16, text::kPrefsPrintingGroup);
    // Item 0 is black and white, item 1 colour; Choices turns item 1 back into true.
    colorPrintPopup = AddPreferencesPopup(*printing, 6, kColorPrintPopup, 2, settings.colorPrint ? 1 : 0,
                                          text::kPrefsColorPrint);
    // The factor is clamped to 1-3, then lowered by one to give the item index. Example: factor 2
    // selects item 1, which PopupNotify shows as "*2".
    pixFactorPopup = AddPreferencesPopup(*printing, 29, kPixFactorPopup, kPixFactorItems,
                                         std::clamp(settings.pixFactor, 1, kPixFactorItems) - 1, text::kPrefsPixFactor);

    GroupBox* web = AddPreferencesGroup(*this, OriginSize{94, rightColumn, 52, rightWidth}, 17, text::kPrefsWebGroup);
    boxes[5] = AddPreferencesBox(*web, 8, kServeWebBox, text::kPrefsServeWeb, settings.serveWeb);
    auto* portLabel = new StaticText(*web, OriginSize{28, 8, 16, 60}, true);
    portLabel->SetTextById(text::kPrefsWebPort);
    // The field shows the port as decimal text; nothing checks it until Choices reads it through
    // ReadPortField.
    portField = new TextField(*web, OriginSize{28, 72, 16, 60}, kPortField, true, true);
    portField->SetText(std::to_string(settings.webPort).c_str());

    // The full-path and submenu boxes are enabled or dimmed to match the recent-files box before
    // the dialog first shows.
    EnableRecentFileBoxes();
    AddDialogButtons(0);
    FinishConstruction();
}

PreferencesDialog::~PreferencesDialog() { PrepareDestruction(); }

// Example: item kFirstLanguageItem + 3 gives offered[3], language 7. The system item, the divider
// and anything past the list give -1.
int32_t PreferencesDialog::LanguageOfItem(int32_t item)
{
    const std::span<const int32_t> offered = OfferedLanguages();
    const int32_t index = item - kFirstLanguageItem;
    return index >= 0 && index < int32_t(offered.size()) ? offered[size_t(index)] : -1;
}

// A language that is not offered maps to the system item, so the popup always has a valid current
// item.
int32_t PreferencesDialog::ItemOfLanguage(int32_t language)
{
    const std::span<const int32_t> offered = OfferedLanguages();
    for (size_t i = 0; i < offered.size(); ++i)
        if (offered[i] == language)
            return kFirstLanguageItem + int32_t(i);
    return kSystemLanguageItem;
}

CheckBox& PreferencesDialog::Box(int32_t id) const
{
    for (CheckBox* box : boxes)
        if (box && box->ControlId() == id)
            return *box;
    return *boxes[0];
}

// Runs once at construction and again each time the recent-files box changes; both boxes keep
// their values while dimmed.
void PreferencesDialog::EnableRecentFileBoxes()
{
    const bool on = Box(kRecentFilesBox).Value();
    Box(kFullPathsBox).SetEnabled(on);
    Box(kSubmenuBox).SetEnabled(on);
}

CommandTarget* PreferencesDialog::ControlChanged(Control& control)
{
    // Only the recent-files box is handled here; every other control goes to Dialog as usual.
    if (&control == &Box(kRecentFilesBox)) {
        EnableRecentFileBoxes();
        return this;
    }
    return Dialog::ControlChanged(control);
}

CommandTarget* PreferencesDialog::PopupNotify(PopupItemRecord& record)
{
    if (record.kind == PopupItemKind::Chosen) {
        // Until a date form is chosen, the dates follow the language: the popup shows the form the
        // chosen language writes.
        if (record.popup == datePopup)
            dateChosen = true;
        else if (record.popup == languagePopup && !dateChosen)
            datePopup->SelectItem(CodedChoicePopup::ItemOfValue(ConventionsOfLanguage(ChosenLanguage()).dateStyle), 0);
    }
    // Every kind but Describe, Chosen included once handled above, goes on to Dialog.
    if (record.kind != PopupItemKind::Describe)
        return Dialog::PopupNotify(record);
    // Describe asks for the text of one item, which the popups here build from their index rather
    // than keeping a list.
    if (record.popup == languagePopup) {
        if (record.index == kSystemLanguageItem)
            record.text = LoadText(text::kPrefsSystemLanguage);
        else if (const int32_t language = LanguageOfItem(record.index); language >= 0)
            record.text = LanguageName(language);
        else
            record.text = nullptr;  // the divider
        return this;
    }
    if (record.popup == colorPrintPopup) {
        record.text = LoadText(record.index == 0 ? text::kPrefsBlackAndWhite : text::kPrefsInColour);
        return this;
    }
    if (record.popup == pixFactorPopup) {
        // Indices 0-2 give "*1" to "*3". The text lives in the record's own buffer, so it is still
        // there after this returns.
        std::snprintf(record.textBuffer, sizeof record.textBuffer, "*%d", record.index + 1);
        record.text = record.textBuffer;
        return this;
    }
    return Dialog::PopupNotify(record);
}

// The system item, or any index that is not a language, gives LanguageFromBundle, which is also
// the language ApplyPreferences uses when the language comes from the system.
int32_t PreferencesDialog::ChosenLanguage() const
{
    const int32_t language = LanguageOfItem(languagePopup->CurrentItem());
    return language >= 0 ? language : LanguageFromBundle();
}

// The whole text must parse as a decimal number in 81-65535, the same range LoadPreferences
// accepts. "80", "8080x" and an empty field all give the default port, and the field is rewritten
// so that it shows the port that is applied.
int32_t PreferencesDialog::ReadPortField()
{
    const std::string_view text = portField->Text();
    int32_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 81 || port > 65535) {
        port = kDefaultWebPort;
        portField->SetText(std::to_string(port).c_str());
    }
    return port;
}

// Starting from working carries copyTable and webAddress, which the dialog does not show, through
// unchanged. With the system item chosen, settings.language keeps its earlier value and only
// languageFromSystem turns on.
PreferenceChoices PreferencesDialog::Choices()
{
    PreferenceChoices choices = working;
    ProgramSettings& settings = choices.settings;
    const int32_t language = LanguageOfItem(languagePopup->CurrentItem());
    settings.languageFromSystem = language < 0;
    if (language >= 0)
        settings.language = language;
    // This is only the style the popup shows; ApplyPreferences decides whether it becomes the
    // user's own format or keeps following the language.
    choices.dateStyle = datePopup->Value();
    settings.autoRecalc = Box(kAutoRecalcBox).Value();
    choices.recentFiles = Box(kRecentFilesBox).Value();
    choices.recentFullPaths = Box(kFullPathsBox).Value();
    choices.recentSubmenu = Box(kSubmenuBox).Value();
    settings.checkFiles = Box(kCheckFilesBox).Value();
    settings.colorPrint = colorPrintPopup->CurrentItem() == 1;
    settings.pixFactor = pixFactorPopup->CurrentItem() + 1;
    settings.serveWeb = Box(kServeWebBox).Value();
    settings.webPort = ReadPortField();
    return choices;
}

// Applying first matters: SavePreferences writes the settings in force, so saving before applying
// would write the old ones. Confirm always returns true, so OK always closes the dialog.
bool PreferencesDialog::Confirm()
{
    ApplyPreferences(Choices());
    SavePreferences();
    return true;
}

void ShowPreferencesDialog(Window* parent)
{
    // Without 20480 bytes to spare, the function returns without building the dialog.
    if (!TestHandleAlloc(kPreferencesDialogReserve))
        return;
    // The dialog lives only for its modal run; when it goes out of scope its destructor runs
    // PrepareDestruction.
    PreferencesDialog dialog(parent);
    dialog.RunModal();
}

}  // namespace vek
