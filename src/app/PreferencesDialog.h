// PreferencesDialog: the program's settings: language and dates, recalculation, recent files, file
// checks, printing and the web service.
#pragma once

#include <array>
#include <cstdint>

#include "app/Preferences.h"
#include "gui/dialogs/Dialog.h"

namespace vek {

class CheckBox;
class CodedChoicePopup;
class PopupButton;
class TextField;

// Edits a working copy of the settings (PreferenceChoices); nothing changes before the default
// button, which applies the choices (ApplyPreferences), writes the preferences file and closes;
// Cancel changes nothing. While the user has chosen no date form, the date popup shows the form of
// the language chosen.
class PreferencesDialog final : public Dialog {
public:
    // Control ids.
    static constexpr int32_t kLanguagePopup = 2;
    static constexpr int32_t kDatePopup = 3;
    static constexpr int32_t kAutoRecalcBox = 4;
    static constexpr int32_t kRecentFilesBox = 5;
    static constexpr int32_t kFullPathsBox = 6;
    static constexpr int32_t kSubmenuBox = 7;
    static constexpr int32_t kCheckFilesBox = 8;
    static constexpr int32_t kColorPrintPopup = 10;
    static constexpr int32_t kPixFactorPopup = 11;
    static constexpr int32_t kServeWebBox = 14;
    static constexpr int32_t kPortField = 15;
    // The language popup: the system's language, a divider, then the offered languages.
    static constexpr int32_t kSystemLanguageItem = 0;
    static constexpr int32_t kFirstLanguageItem = 2;
    // The port a field below 81 (or beyond 65535, or not a number) stands for.
    static constexpr int32_t kDefaultWebPort = 7412;

    explicit PreferencesDialog(Window* parent = nullptr);
    ~PreferencesDialog() override;

    CommandTarget* ControlChanged(Control& control) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;

    // The language of a language item (-1 for the system's item and the divider), and back: the
    // item of a language the program does not offer is the system's.
    static int32_t LanguageOfItem(int32_t item);
    static int32_t ItemOfLanguage(int32_t language);
    // The language the popup shows: the system's for its item.
    int32_t ChosenLanguage() const;
    // The port the field stands for; a field that stands for none is set to 7412 first.
    int32_t ReadPortField();

    // The choices as the controls show them (the port as the field stands).
    PreferenceChoices Choices();
    CheckBox& Box(int32_t id) const;
    PopupButton& LanguagePopup() const { return *languagePopup; }
    CodedChoicePopup& DatePopup() const { return *datePopup; }
    PopupButton& ColorPrintPopup() const { return *colorPrintPopup; }
    PopupButton& PixFactorPopup() const { return *pixFactorPopup; }
    TextField& PortField() const { return *portField; }

protected:
    bool Confirm() override;

private:
    void EnableRecentFileBoxes();

    PreferenceChoices working;
    // A date form the user chose (in this dialog or before): the date popup no longer follows the
    // language popup.
    bool dateChosen = false;
    PopupButton* languagePopup = nullptr;
    CodedChoicePopup* datePopup = nullptr;
    PopupButton* colorPrintPopup = nullptr;
    PopupButton* pixFactorPopup = nullptr;
    TextField* portField = nullptr;
    std::array<CheckBox*, 6> boxes{};
};

// Runs the preferences dialog modally and destroys it; nothing when memory is short.
void ShowPreferencesDialog(Window* parent);

}  // namespace vek
