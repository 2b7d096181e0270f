// PreferencesDialogTest: the preferences dialog driven by injected input: what it is left with is in
// force and is what the preferences file then holds; Cancel changes nothing; the recent-file boxes
// follow the recent-files switch; the port field stands for a port the service can use; its picture.
#include "app/PreferencesDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/Preferences.h"
#include "app/RecentFiles.h"
#include "drawing/DrawingState.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/PackedDate.h"
#include "gui/Application.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/CodedChoicePopup.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "platform/TestFolder.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/WindowSystem.h"
#include "support/HeadlessInput.h"
#include "support/ModalRun.h"
#include "support/PinnedFonts.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

constexpr char kUserFile[] = "config/VEK/VEK Preferences";
constexpr uint32_t kReturnKey = 13;
constexpr uint32_t kEscapeKey = 27;

class PreferencesDialogTest : public ::testing::Test {
public:
    void SetUp() override
    {
        PinTestFonts();
        ResetMouseState();
        ClearError();
        Settings() = ProgramSettings();
        RecentFiles() = RecentFileList();
        InitRecentFiles();
        SetDateStyle(0);
        SetUiLanguage(0);
        drawing = GetDrawingState();
        // The Application is built after every global has been reset. TearDown destroys it first,
        // so the thread count is taken with no application alive.
        application = std::make_unique<Application>(true);
    }
    void TearDown() override
    {
        application.reset();
        // Every thread started during the test, including those of a ModalRun, must be gone once
        // the application has been destroyed.
        EXPECT_EQ(LiveThreadCount(), 0);
        SetDateStyle(0);
        SetUiLanguage(0);
        GetDrawingState().colorPrint = drawing.colorPrint;
        GetDrawingState().pixFactor = drawing.pixFactor;
        ClearError();
    }

    // The rect is in the control's own coordinates. Adding the control's offset in its window
    // gives a window point, with v (vertical) before h. Example: a rect with top 0, bottom 16,
    // left 0 and right 100, at offset v 40, h 10, is clicked at Point{48, 60}.
    void Click(Control& control, const Rect& rect)
    {
        input.Click(*control.GetWindow(), Point{int16_t(control.WindowOffset().v + (rect.top + rect.bottom) / 2),
                                                int16_t(control.WindowOffset().h + (rect.left + rect.right) / 2)});
    }
    // A check box is clicked at the centre of its BoxRect.
    void Click(CheckBox& box) { Click(box, box.BoxRect()); }

    // Opens the popup's list with the mouse held, types to find an item, and chooses it with Return.
    void ChooseByTyping(PopupButton& popup, std::string_view typed)
    {
        Window& window = *popup.GetWindow();
        const Rect area = popup.PopupRect();
        PlatformEvent down;
        down.kind = PlatformEventKind::MouseDown;
        down.button = 1;
        down.clickCount = 1;
        // Unlike Click, this location also adds the window's own position, because the event goes
        // straight to system.Inject. The point is vertically centred in the popup and 20 pixels in
        // from its left edge.
        down.location = Point{int16_t(window.Position().v + popup.WindowOffset().v + (area.top + area.bottom) / 2),
                              int16_t(window.Position().h + popup.WindowOffset().h + area.left + 20)};
        system.Inject(down, &window);
        // Each character is its own KeyDown, sent while the mouse is still down, so the open list
        // can match the typed text ("sv", "*3").
        for (char c : typed) {
            PlatformEvent key;
            key.kind = PlatformEventKind::KeyDown;
            key.character = uint8_t(c);
            system.Inject(key, &window);
        }
        PlatformEvent enter;
        enter.kind = PlatformEventKind::KeyDown;
        enter.character = kReturnKey;
        system.Inject(enter, &window);
        // The MouseUp copies the down event's button and location. It comes after Return, so the
        // item is already chosen when the button is released.
        PlatformEvent up = down;
        up.kind = PlatformEventKind::MouseUp;
        system.Inject(up, &window);
        // All injected events are handled before returning, so the caller sees the popup's new
        // choice.
        input.RunUntilQuiet();
    }

    // The value of a key in the user's preferences file; "" when the key is not there.
    std::string Stored(const std::string& key) const
    {
        // The file holds one "key<TAB>value" entry per line, each line ending in \r.
        const std::string text = folder.Read(kUserFile);
        // The leading \r anchors the key at the start of a line, so a key that merely ends with
        // the same text does not match. The first entry also follows a \r, the one after the
        // "##Preferences" header. Example: for "Language" in "...\rLanguage\tSWE\r...", the value
        // "SWE" is returned.
        const std::string start = "\r" + key + "\t";
        const size_t at = text.find(start);
        if (at == std::string::npos)
            return "";
        const size_t value = at + start.size();
        // When the last value has no closing \r, find gives npos and substr takes the rest of the
        // text.
        return text.substr(value, text.find('\r', value) - value);
    }

    // Declared first, so it is constructed before every other member and destroyed after them.
    test::Watchdog watchdog{"preferences dialog test", 120};
    // kUserFile is a path relative to this folder. Both Stored and the Cancel check read the file
    // through it.
    TestFolder folder;
    DrawingState drawing;
    // system comes before systemScope and input, which both refer to it. Members are destroyed in
    // reverse order, so the service registration ends before the window system goes.
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    // Held by pointer so that SetUp can build it late and TearDown can destroy it early.
    std::unique_ptr<Application> application;
};

TEST_F(PreferencesDialogTest, ControlsShowTheSettingsOfTheRun)
{
    // The controls take their state from the settings in force when the dialog is constructed, so
    // these are set first.
    Settings().languageFromSystem = false;
    Settings().language = 7;
    Settings().autoRecalc = false;
    Settings().colorPrint = true;
    Settings().pixFactor = 3;
    Settings().webPort = 8123;
    RecentFiles().count = 0;
    SetDateStyle(4);
    PreferencesDialog dialog;
    EXPECT_EQ(PreferencesDialog::LanguageOfItem(dialog.LanguagePopup().CurrentItem()), 7);
    EXPECT_EQ(dialog.LanguagePopup().ItemCount(), 2 + int32_t(OfferedLanguages().size()));
    EXPECT_EQ(dialog.DatePopup().Value(), 4);
    EXPECT_FALSE(dialog.Box(PreferencesDialog::kAutoRecalcBox).Value());
    // checkFiles is left at its default, so its box shows on.
    EXPECT_TRUE(dialog.Box(PreferencesDialog::kCheckFilesBox).Value());
    EXPECT_FALSE(dialog.Box(PreferencesDialog::kRecentFilesBox).Value());
    // A count of 0 means the recent-files switch is off, and the two boxes that depend on it are
    // disabled.
    EXPECT_FALSE(dialog.Box(PreferencesDialog::kFullPathsBox).IsEnabled()) << "no recent files, nothing to show";
    EXPECT_FALSE(dialog.Box(PreferencesDialog::kSubmenuBox).IsEnabled());
    EXPECT_EQ(dialog.ColorPrintPopup().CurrentItem(), 1);
    EXPECT_EQ(dialog.PixFactorPopup().CurrentItem(), 2);
    EXPECT_EQ(dialog.PortField().Text(), "8123");

    // A language the program does not offer (every one it carries is offered) shows as the system's choice.
    EXPECT_EQ(PreferencesDialog::ItemOfLanguage(kLanguageCount), PreferencesDialog::kSystemLanguageItem);
    EXPECT_EQ(PreferencesDialog::LanguageOfItem(1), -1) << "the divider";
}

// Both passes make the same changes, but only the pass ended with the default button may apply
// them or write the file.
TEST_F(PreferencesDialogTest, TheChoicesAreInForceAndInTheFileOnlyAfterTheDefaultButton)
{
    // While attended, modal runs wait for injected input instead of ending at once with OK.
    test::AttendedUser attended;
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "default button" : "cancel");
        // Start returns once the dialog is up, with ShowPreferencesDialog still inside its modal
        // loop, so FirstModalWindow finds the dialog. Finish waits for that loop to end.
        test::ModalRun run;
        run.Start([] { ShowPreferencesDialog(nullptr); });
        auto* dialog = dynamic_cast<PreferencesDialog*>(Window::FirstModalWindow());
        ASSERT_NE(dialog, nullptr);
        // "sv" picks language 12 and "DD.MM.YYYY" picks date style 4. "in c" and "*3" choose
        // colour printing and factor 3.
        ChooseByTyping(dialog->LanguagePopup(), "sv");
        ChooseByTyping(dialog->DatePopup(), "DD.MM.YYYY");
        ChooseByTyping(dialog->ColorPrintPopup(), "in c");
        ChooseByTyping(dialog->PixFactorPopup(), "*3");
        // Each click toggles its box. Auto-recalc and check-files start on and end off; full paths
        // starts off and ends on.
        Click(dialog->Box(PreferencesDialog::kAutoRecalcBox));
        Click(dialog->Box(PreferencesDialog::kFullPathsBox));
        Click(dialog->Box(PreferencesDialog::kCheckFilesBox));
        // SetText changes only the field. The port is taken from it when the choices are applied.
        dialog->PortField().SetText("8123");
        EXPECT_EQ(UiLanguage(), 0) << "nothing is in force before the default button";
        EXPECT_EQ(GetDateStyle(), 0);
        input.Key(confirm ? kReturnKey : kEscapeKey);
        run.Finish();

        // After Escape, every value is the one SetUp left: language 0, style 0, and the
        // ProgramSettings defaults, including port 7412.
        EXPECT_EQ(UiLanguage(), confirm ? 12 : 0);
        EXPECT_EQ(GetDateStyle(), confirm ? 4 : 0);
        EXPECT_EQ(Settings().autoRecalc, !confirm);
        EXPECT_EQ(Settings().checkFiles, !confirm);
        EXPECT_EQ(RecentFiles().fullPaths, confirm);
        EXPECT_EQ(GetDrawingState().colorPrint, confirm ? true : drawing.colorPrint);
        EXPECT_EQ(Settings().webPort, confirm ? 8123 : 7412);
        if (!confirm) {
            // Cancel writes no file at all, so reading it gives an empty string.
            EXPECT_EQ(folder.Read(kUserFile), "") << "Cancel writes no preferences";
            continue;
        }
        // Style 4 is stored as "G", and language 12 as "SWE". "LangFromSystem" is off because a
        // language was picked, and "VEK5.RecentFile" holds the list length, 8.
        const struct {
            const char* key;
            const char* value;
        } stored[] = {
            {"Language", "SWE"},  {"LangFromSystem", "-"}, {"Dateformat", "G"},   {"AutoRecalc", "-"},
            {"CheckFiles", "-"},  {"RecentFullpaths", "+"}, {"RecentSubmenu", "+"}, {"VEK5.RecentFile", "8"},
            {"ColorPrint", "+"},  {"PixFactor", "3"},       {"ServeDuvODE", "-"},  {"DuvodePort", "8123"},
        };
        for (const auto& entry : stored) {
            SCOPED_TRACE(entry.key);
            EXPECT_EQ(Stored(entry.key), entry.value);
        }
        // What the file holds is what the next run starts with.
        Settings() = ProgramSettings();
        SetDateStyle(0);
        // Settings and date style are reset first, so everything checked below can only come from
        // the file.
        LoadPreferences();
        EXPECT_EQ(GetDateStyle(), 4);
        EXPECT_EQ(Settings().pixFactor, 3);
        EXPECT_TRUE(Settings().colorPrint);
        EXPECT_FALSE(Settings().languageFromSystem);
        EXPECT_EQ(Settings().language, 12);
    }
}

// Until a date form is chosen the dates follow the language: choosing Deutsch shows "DD.MM.YYYY" in
// the dialog at once, and after the default button the dates stay the language's (no "Dateformat"
// is stored). A date form chosen first stays whatever language is chosen after it. Before, the popup
// kept "YYMMDD" until the dialog was opened again.
TEST_F(PreferencesDialogTest, TheDatePopupFollowsTheLanguageUntilADateIsChosen)
{
    test::AttendedUser attended;
    const struct {
        const char* dateFirst;
        int32_t shown;
        const char* stored;
    } cases[] = {{nullptr, 4, ""}, {"YYYY-MM-DD", 2, "W"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dateFirst != nullptr ? c.dateFirst : "no date chosen");
        // The previous case's default button put German in force, so every case starts again from
        // language 0 and style 0.
        Settings() = ProgramSettings();
        SetDateStyle(0);
        SetUiLanguage(0);
        test::ModalRun run;
        run.Start([] { ShowPreferencesDialog(nullptr); });
        auto* dialog = dynamic_cast<PreferencesDialog*>(Window::FirstModalWindow());
        ASSERT_NE(dialog, nullptr);
        if (c.dateFirst != nullptr)
            ChooseByTyping(dialog->DatePopup(), c.dateFirst);
        ChooseByTyping(dialog->LanguagePopup(), "de");
        // The check comes after the language choice but before the dialog closes.
        EXPECT_EQ(dialog->DatePopup().Value(), c.shown);
        input.Key(kReturnKey);
        run.Finish();
        EXPECT_EQ(UiLanguage(), 7);
        EXPECT_EQ(GetDateStyle(), c.shown);
        EXPECT_EQ(Stored("Dateformat"), c.stored);
    }
}

// With "LangFromSystem" on (the default) the interface speaks the desktop's language, also when the
// program started before its preferences marked the languages it offers.
TEST_F(PreferencesDialogTest, TheDesktopsLanguageIsSpokenWhenThePreferencesAreLoaded)
{
    const struct {
        const char* lang;
        int32_t language;
    } cases[] = {{"sv_SE.UTF-8", 12}, {"de_DE.UTF-8", 7}, {"cs_CZ.UTF-8", 1}, {"C.UTF-8", 0}};
    const char* was = std::getenv("LANG");
    // The value is copied, because the pointer getenv returned may not survive a later setenv.
    const std::string before = was != nullptr ? was : "";
    // In POSIX locale lookup these variables take precedence over LANG. Clearing them leaves LANG
    // alone to decide.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        unsetenv(name);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        setenv("LANG", c.lang, 1);
        SetUiLanguage(0);
        // Default settings have languageFromSystem on, and this test writes no preferences file,
        // so the loaded language comes from LANG.
        Settings() = ProgramSettings();
        LoadPreferences();
        EXPECT_EQ(UiLanguage(), c.language);
    }
    if (was != nullptr)
        setenv("LANG", before.c_str(), 1);
    else
        unsetenv("LANG");
    SetUiLanguage(0);
}

TEST_F(PreferencesDialogTest, TurningRecentFilesOffDisablesTheirBoxesAndStopsTheList)
{
    test::AttendedUser attended;
    // With one file in the list, both dependent boxes start enabled.
    AddRecentFile("/tmp/a.vkx");
    ASSERT_EQ(RecentFiles().slots[0], "/tmp/a.vkx");
    test::ModalRun run;
    run.Start([] { ShowPreferencesDialog(nullptr); });
    auto* dialog = dynamic_cast<PreferencesDialog*>(Window::FirstModalWindow());
    ASSERT_NE(dialog, nullptr);
    CheckBox& recent = dialog->Box(PreferencesDialog::kRecentFilesBox);
    EXPECT_TRUE(dialog->Box(PreferencesDialog::kSubmenuBox).IsEnabled());
    // Unchecking disables both dependent boxes at once, while the dialog is still open.
    Click(recent);
    EXPECT_FALSE(recent.Value());
    EXPECT_FALSE(dialog->Box(PreferencesDialog::kFullPathsBox).IsEnabled());
    EXPECT_FALSE(dialog->Box(PreferencesDialog::kSubmenuBox).IsEnabled());
    input.Key(kReturnKey);
    run.Finish();

    // Applying the choice turns the list off. Its count of 0 is stored, and AddRecentFile then
    // adds nothing.
    EXPECT_EQ(RecentFiles().count, 0);
    EXPECT_EQ(Stored("VEK5.RecentFile"), "0");
    AddRecentFile("/tmp/b.vkx");
    EXPECT_NE(RecentFiles().slots[0], "/tmp/b.vkx") << "with the list off, nothing is added";
}

TEST_F(PreferencesDialogTest, ThePortFieldStandsForAPortTheServiceCanUse)
{
    const struct {
        const char* typed;
        int32_t port;
    } cases[] = {
        {"81", 81},     {"80", 7412}, {"65535", 65535}, {"65536", 7412},
        {"", 7412},     {"12ab", 7412}, {"-8080", 7412},
    };
    // One dialog serves every case; each SetText replaces the field's previous text.
    PreferencesDialog dialog;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog.PortField().SetText(c.typed);
        EXPECT_EQ(dialog.ReadPortField(), c.port);
        EXPECT_EQ(dialog.PortField().Text(), c.port == 7412 ? "7412" : c.typed) << "a port it cannot use is written back";
    }
}

// Regression: Escape typed while the port field was being edited went into the field, and the
// dialog never closed from the keyboard.
TEST_F(PreferencesDialogTest, EscapeInTheEditedPortFieldCancelsTheDialog)
{
    test::AttendedUser attended;
    test::ModalRun run;
    run.Start([] { ShowPreferencesDialog(nullptr); });
    auto* dialog = dynamic_cast<PreferencesDialog*>(Window::FirstModalWindow());
    ASSERT_NE(dialog, nullptr);
    // Clicking the text rect focuses the field, so the typed "81" goes into it.
    Click(dialog->PortField(), dialog->PortField().TextRect());
    ASSERT_EQ(dialog->FocusedControl(), &dialog->PortField());
    input.Type("81");
    input.Key(kEscapeKey);
    // Escape must still cancel the dialog, so the typed port is never applied.
    run.Finish();
    EXPECT_EQ(Window::FirstModalWindow(), nullptr);
    EXPECT_EQ(Settings().webPort, 7412);
}

// Regression: the resolution popup offered a fourth factor that the preferences file never reads
// back and the print offscreen cannot use; every factor offered now survives the next start.
TEST_F(PreferencesDialogTest, EveryOfferedPrintResolutionReadsBack)
{
    PreferencesDialog dialog;
    PopupButton& popup = dialog.PixFactorPopup();
    for (int32_t item = 0; item < popup.ItemCount(); ++item) {
        SCOPED_TRACE(item);
        // Each item is applied, saved, cleared and loaded again, so items 0 to ItemCount - 1 must
        // read back as factors 1 to ItemCount.
        popup.SelectItem(item, 0);
        PreferenceChoices choices = dialog.Choices();
        ApplyPreferences(choices);
        SavePreferences();
        // Zeroed so that the value read back can only have come from the file.
        Settings().pixFactor = 0;
        LoadPreferences();
        EXPECT_EQ(Settings().pixFactor, item + 1);
    }
}

TEST_F(PreferencesDialogTest, RendersLikeTheGoldenPicture)
{
    PreferencesDialog dialog;
    // The dialog's rendering is compared with the stored picture named "PreferencesDialog".
    test::ExpectGoldenPicture(dialog, "PreferencesDialog");
}

}  // namespace
}  // namespace vek
