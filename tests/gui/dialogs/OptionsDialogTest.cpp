// OptionsDialogTest: the table-copy options dialog shows the process's copy settings, takes a check
// box, a separator and a limit by injected input, and stores them (also into the preferences text)
// only on the default button; Cancel leaves the settings; the unattended run changes nothing; its
// picture.
#include "gui/dialogs/OptionsDialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/messages/TextSettings.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/SeparatorPopup.h"
#include "gui/lists/PopupButton.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/WindowSystem.h"
#include "support/HeadlessInput.h"
#include "support/ModalRun.h"
#include "support/PinnedFonts.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

// The preferences as the dialog's save sees them.
String& StoredCopyTableText()
{
    // A function-local static lets the capture-free preference lambdas below reach the text. It
    // lives for the whole process, so SetUp and each test pass empty it again.
    static String text;
    return text;
}

class OptionsDialogTest : public ::testing::Test {
public:
    void SetUp() override
    {
        PinTestFonts();
        // The process settings are global. They are kept here and put back in TearDown so that no
        // test leaks its settings into the next.
        saved = ProcessCopyTableSettings();
        // Every test starts from this text. The later expectations follow from it: flagW and flagE
        // set, flagN clear, charSetIndex 2 and field separator 124.
        ReadCopyTableSettings("DD,TN,F124,QN,RL,W,E,C3", ProcessCopyTableSettings());
        StoredCopyTableText().Truncate(0);
        // The key name is ignored by both hooks, so every key reads and writes the same single
        // text. Reading copies it into the value, and writing replaces it.
        SetPreferenceTextAccess(PreferenceTextAccess{
            [](const char*, String& value) { value.AssignCStr(StoredCopyTableText().CStr()); },
            [](const char*, const char* value) { StoredCopyTableText().AssignCStr(value); }});
        application = std::make_unique<Application>(true);
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp: the application goes while the preference hooks
        // and the test settings are still in place.
        application.reset();
        SetPreferenceTextAccess(PreferenceTextAccess{});
        ProcessCopyTableSettings() = saved;
        // Each test must leave no live cooperative thread behind, for example from a modal run
        // that was never finished.
        EXPECT_EQ(LiveThreadCount(), 0);
    }

    void ClickAt(Control& control, const Rect& rect)
    {
        // The rect is in the control's own coordinates, and WindowOffset moves its centre into
        // window coordinates, vertical first. With offset (v 40, h 10) and rect top 2, bottom 14,
        // left 0, right 12, the click lands at (48, 16).
        input.Click(*control.GetWindow(), Point{int16_t(control.WindowOffset().v + (rect.top + rect.bottom) / 2),
                                                int16_t(control.WindowOffset().h + (rect.left + rect.right) / 2)});
    }

    // Opens the popup's list with the mouse held, types to find an item, and chooses it with Return.
    void ChooseByTyping(Window& window, PopupButton& popup, std::string_view typed)
    {
        const Rect area = popup.PopupRect();
        PlatformEvent down;
        down.kind = PlatformEventKind::MouseDown;
        down.button = 1;
        down.clickCount = 1;
        // Unlike ClickAt, this point also adds the window's Position. Horizontally it is 20 pixels
        // inside the popup's left edge, not the centre.
        down.location = Point{int16_t(window.Position().v + popup.WindowOffset().v + (area.top + area.bottom) / 2),
                              int16_t(window.Position().h + popup.WindowOffset().h + area.left + 20)};
        // Events go straight to the system rather than through the input helper, so the button
        // stays held while the keys are typed. The mouse-up comes last.
        system.Inject(down, &window);
        for (char c : typed) {
            PlatformEvent key;
            key.kind = PlatformEventKind::KeyDown;
            key.character = uint8_t(c);
            system.Inject(key, &window);
        }
        PlatformEvent enter;
        enter.kind = PlatformEventKind::KeyDown;
        enter.character = 13;
        system.Inject(enter, &window);
        // A copy of the press, so the release happens at the same point.
        PlatformEvent up = down;
        up.kind = PlatformEventKind::MouseUp;
        system.Inject(up, &window);
        // Nothing is processed until all the events are queued. RunUntilQuiet then handles them in
        // the order they were injected.
        input.RunUntilQuiet();
    }

    test::Watchdog watchdog{"options dialog test", 60};
    CopyTableSettings saved;
    // Member order matters: the system is built before the scope that registers it and before the
    // input that uses it, and it is destroyed after both.
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
};

TEST_F(OptionsDialogTest, ControlsShowTheProcessSettings)
{
    // Built directly rather than through Run, so its controls show the settings that SetUp loaded.
    OptionsDialog dialog;
    struct BoxCase {
        int32_t id;
        bool on;
    };
    const BoxCase boxes[] = {
        {OptionsDialog::kStripQuotesBox, false}, {OptionsDialog::kWindowTitleBox, true},
        {OptionsDialog::kNotesBox, false},       {OptionsDialog::kSelectionBox, true},
        {OptionsDialog::kColumnTitlesBox, false}, {OptionsDialog::kTextOptionBox, false},
    };
    for (const BoxCase& c : boxes) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(dialog.Box(c.id).Value(), c.on);
    }
    EXPECT_EQ(dialog.LimitPopup().ItemCount(), OptionsDialog::kLimitCount);
    EXPECT_EQ(dialog.LimitPopup().CurrentItem(), 2) << "\"3\" is the third letter of AC31KV";
    // The field separator "|" is no letter of its kind, so it is the other value after the letters.
    SeparatorPopup& fields = dialog.Separator(OptionsDialog::kFieldSeparatorPopup);
    EXPECT_EQ(fields.OtherValue(), uint16_t('|'));
    // The "other" item sits right after the letters, so its index equals the number of letters.
    EXPECT_EQ(fields.CurrentItem(), int32_t(fields.Letters().size()));
    SeparatorPopup& lineEnd = dialog.Separator(OptionsDialog::kLineEndPopup);
    EXPECT_EQ(lineEnd.CurrentItem(), lineEnd.ItemOfCode(kSeparatorReturnLineFeed));
}

TEST_F(OptionsDialogTest, TheDefaultButtonStoresTheChoicesAndCancelKeepsTheSettings)
{
    // Kept for the whole loop, so that Run shows the dialog and waits instead of taking the
    // unattended path.
    test::AttendedUser attended;
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "default button" : "cancel");
        // Both passes start from the same settings and an empty stored text. This way the Cancel
        // pass cannot affect the pass that uses the default button.
        ReadCopyTableSettings("DD,TN,F124,QN,RL,W,E,C3", ProcessCopyTableSettings());
        StoredCopyTableText().Truncate(0);
        test::ModalRun run;
        // Start returns once the dialog is up, and the dialog is then found as the first modal
        // window.
        run.Start([] { OptionsDialog::Run(); });
        auto* dialog = dynamic_cast<OptionsDialog*>(Window::FirstModalWindow());
        ASSERT_NE(dialog, nullptr);
        CheckBox& notes = dialog->Box(OptionsDialog::kNotesBox);
        // Each click toggles a box: notes goes from off to on (flagN 0 to 1), and the window title
        // goes from on to off (flagW 1 to 0).
        ClickAt(notes, notes.BoxRect());
        CheckBox& title = dialog->Box(OptionsDialog::kWindowTitleBox);
        ClickAt(title, title.BoxRect());
        ChooseByTyping(*dialog, dialog->LimitPopup(), "the v");
        ChooseByTyping(*dialog, dialog->Separator(OptionsDialog::kFieldSeparatorPopup), "tab");
        EXPECT_EQ(dialog->Working().flagN, 1);
        EXPECT_EQ(dialog->Working().flagW, 0);
        EXPECT_EQ(dialog->Working().charSetIndex, 5);
        EXPECT_EQ(dialog->Working().fieldSeparator, 9);
        EXPECT_EQ(ProcessCopyTableSettings().flagN, 0) << "nothing changes before the default button";
        // Return presses the default button and Escape cancels. Finish then waits for Run to
        // return.
        input.Key(confirm ? 13 : 27);
        run.Finish();

        const CopyTableSettings& now = ProcessCopyTableSettings();
        EXPECT_EQ(now.flagN, confirm ? 1 : 0);
        EXPECT_EQ(now.flagW, confirm ? 0 : 1);
        EXPECT_EQ(now.charSetIndex, confirm ? 5 : 2);
        EXPECT_EQ(now.fieldSeparator, confirm ? 9 : 124);
        // flagE is not touched by the dialog, so it stays set on both paths.
        EXPECT_EQ(now.flagE, 1);
        if (confirm) {
            CopyTableSettings reread;
            // Reading the stored text into fresh settings shows that the preferences carry the
            // same choices as the process.
            ReadCopyTableSettings(StoredCopyTableText().CStr(), reread);
            EXPECT_EQ(reread.flagN, 1);
            EXPECT_EQ(reread.flagW, 0);
            EXPECT_EQ(reread.charSetIndex, 5);
            EXPECT_EQ(reread.fieldSeparator, 9);
        } else {
            EXPECT_EQ(StoredCopyTableText().Length(), 0) << "Cancel writes no preferences";
        }
    }
}

TEST_F(OptionsDialogTest, RendersLikeTheGoldenPicture)
{
    OptionsDialog dialog;
    // The fonts pinned in SetUp keep the drawing the same from one run to the next.
    test::ExpectGoldenPicture(dialog, "OptionsDialog");
}

}  // namespace
}  // namespace vek
