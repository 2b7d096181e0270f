// UserInitialsDialogTest: the user-code dialog driven by typed keys: OK takes the code as typed, a long
// code is cut only with consent, a text that is no code is told (a refusal keeps the dialog open),
// Cancel keeps the old code; and its picture.
#include "app/UserInitialsDialog.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "app/UserCode.h"
#include "foundation/messages/PendingError.h"
#include "gui/Application.h"
#include "gui/editing/TextField.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/WindowSystem.h"
#include "support/HeadlessInput.h"
#include "support/ModalRun.h"
#include "support/PinnedFonts.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

constexpr uint32_t kReturnKey = 13;
constexpr uint32_t kEscapeKey = 27;

class UserInitialsDialogTest : public ::testing::Test {
public:
    void SetUp() override
    {
        PinTestFonts();
        ResetMouseState();
        application = std::make_unique<Application>(true);
        ClearUserCode();
    }
    void TearDown() override
    {
        application.reset();
        EXPECT_EQ(LiveThreadCount(), 0);
        ClearUserCode();
        ClearError();
    }

    test::Watchdog watchdog{"user code dialog test", 60};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
};

TEST_F(UserInitialsDialogTest, TypedInitialsBecomeTheCodeAndCancelKeepsTheOldOne)
{
    test::AttendedUser attended;
    struct Case {
        const char* name;
        const char* before;  // null: no code given yet
        const char* typed;
        std::initializer_list<uint32_t> keys;
        bool taken;
        const char* code;
        bool given;
    } const cases[] = {
        {"typed as given, a blank after it kept", nullptr, "kl ", {kReturnKey}, true, "kl ", true},
        // A digit first would be read back as part of a stamp's time: told (8601, whose alert Return
        // closes), and the dialog stays open; its own Escape then leaves the code as it was.
        {"a digit first is no code", "AB", "1kl", {kReturnKey, kReturnKey, kEscapeKey}, false, "AB", true},
        {"the field starts with the code, selected, so typing replaces it", "AB", "XY", {kReturnKey}, true, "XY", true},
        {"Escape keeps the code", "AB", "XY", {kEscapeKey}, false, "AB", true},
        {"Escape before any code leaves none", nullptr, "XY", {kEscapeKey}, false, "", false},
        // Five letters ask whether to cut them; Escape there refuses, which keeps the dialog open, and
        // its own Escape then leaves the code as it was.
        {"a refused cut keeps the dialog open", "AB", "ABCDE", {kReturnKey, kEscapeKey, kEscapeKey}, false, "AB", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearUserCode();
        if (c.before) {
            ASSERT_TRUE(SetUserInitials(c.before));
        }
        bool taken = !c.taken;
        test::ModalRun run;
        run.Start([&] { taken = UserInitialsDialog::Run(nullptr); });
        ASSERT_NE(Window::FirstModalWindow(), nullptr);
        input.Type(c.typed);
        for (uint32_t key : c.keys) {
            ASSERT_FALSE(run.Ended()) << "the dialog ended before all keys were pressed";
            input.Key(key);
            // As a user would: the next key after the pressed button's flash has ended.
            (void)RunEventLoopUntil([] { return false; }, 300);
        }
        run.Finish();
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(CurrentUserCode(), c.code);
        EXPECT_EQ(HasUserCode(), c.given);
        ClearError();
    }
}

TEST_F(UserInitialsDialogTest, NobodyAttendingAsksNothingAndTheStampWaitsForACode)
{
    // Headless and unattended: no dialog stands, and the code must come from the command line or the
    // command "signature".
    AskUserInitials(nullptr);
    EXPECT_EQ(Window::FirstModalWindow(), nullptr);
    EXPECT_FALSE(HasUserCode());
}

TEST_F(UserInitialsDialogTest, RendersLikeTheGoldenPicture)
{
    ASSERT_TRUE(SetUserInitials("KL"));
    UserInitialsDialog dialog(nullptr);
    test::ExpectGoldenPicture(dialog, "UserInitialsDialog");
}

}  // namespace
}  // namespace vek
