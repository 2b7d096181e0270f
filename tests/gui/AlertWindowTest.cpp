// AlertWindowTest: alerts and notices by table (buttons, default, headless answers), answering by
// key, quitting while an alert runs, and the countdown of a timed notice.
#include "gui/AlertWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Clock.h"
#include "foundation/services/DisplayServices.h"
#include "gui/Application.h"
#include "gui/MenuBar.h"
#include "gui/MenuItem.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "platform/events/ActionThreads.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/EventLoop.h"
#include "platform/events/WindowSystem.h"
#include "support/HeadlessInput.h"
#include "support/ModalRun.h"
#include "support/Watchdog.h"
#include "support/Patience.h"

namespace vek {
namespace {

// Puts a user before the messages (the top handler answers that somebody attends); showing is left
// to the application's alert handler below it.
class AttendedHandler final : public MessageHandler {
public:
    int32_t IsUnattended() override { return 0; }
};

Message Question(std::initializer_list<int32_t> buttons, int32_t preset)
{
    Message message;
    message.code = message::kSaveChanges;
    message.AddText("Budget.vek");
    for (int32_t id : buttons)
        message.AddNumber(id);
    message.answer = preset;
    return message;
}

class AlertWindowTest : public ::testing::Test {
public:
    void SetUp() override { application = std::make_unique<Application>(true); }
    void TearDown() override
    {
        application.reset();
        EXPECT_EQ(LiveThreadCount(), 0);
    }

    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    std::unique_ptr<Application> application;
};

TEST_F(AlertWindowTest, ButtonsAreLaidOutFromTheRightWithThePresetAnswerAsDefault)
{
    struct Case {
        const char* name;
        std::initializer_list<int32_t> buttons;
        int32_t preset;
        int32_t expectedButtons;
        int32_t expectedDefault;  // position, -1 none
    };
    const Case cases[] = {
        {"no button texts: one OK", {}, 0, 1, 0},
        {"two buttons, preset second", {text::kClose, text::kCancel}, 1, 2, 1},
        {"three buttons, third at the left edge", {text::kSave, text::kCancel, text::kDontSave}, 1, 3, 1},
        {"four buttons, fourth on a second row", {text::kContinue, text::kCancel, text::kStopAll, text::kErrorsToFile}, 0, 4, 0},
        {"an empty text id is skipped", {text::kSave, 0, text::kDontSave}, 2, 2, 2},
        {"a preset beyond the buttons: no default", {text::kClose, text::kCancel}, 5, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Message message = Question(c.buttons, c.preset);
        AlertWindow alert(message);
        const int32_t height = alert.Bounds().bottom;
        int32_t found = 0;
        int32_t defaultAt = -1;
        int32_t previousLeft = 0;
        for (int32_t position = 0; position < 4; ++position) {
            PushButton* button = alert.ButtonAt(position);
            if (!button)
                continue;
            ++found;
            if (button->IsDefault())
                defaultAt = position;
            const int32_t top = button->Position().v;
            const int32_t left = button->Position().h;
            const int32_t right = left + button->Size().h;
            EXPECT_EQ(button->Size().v, 20);
            if (c.buttons.size() == 0) {
                EXPECT_EQ(left, 255);
                EXPECT_EQ(button->Label(), "OK");
            }
            if (position == 0 || position == 3) {
                EXPECT_EQ(right, 325);
            }
            if (position == 1) {
                EXPECT_EQ(right, previousLeft - 20);
            }
            if (position == 2 && c.buttons.size() >= 3 && *(c.buttons.begin() + 1) != 0) {
                EXPECT_EQ(left, 15);
            }
            EXPECT_EQ(top, position == 3 ? height - 34 - 32 : height - 34);
            EXPECT_GE(left, 8);
            previousLeft = left;
        }
        EXPECT_EQ(found, c.expectedButtons);
        EXPECT_EQ(defaultAt, c.expectedDefault);
        EXPECT_EQ(alert.Answer(), c.preset);
        if (c.buttons.size() >= 4) {
            EXPECT_GE(height, 86 + 32);
        }
    }
}

TEST_F(AlertWindowTest, NobodyAttendingTakesThePresetAnswerThroughTheDefaultButton)
{
    // The model's questions preset the answer that destroys nothing; without a user the alert window
    // presses that button, so the answer is the preset one whichever position it has.
    struct Case {
        const char* name;
        std::initializer_list<int32_t> buttons;
        int32_t preset;
    };
    const Case cases[] = {
        {"save changes: Cancel keeps the base", {text::kSave, text::kCancel, text::kDontSave}, 1},
        {"close: Close when nothing is lost", {text::kClose, text::kCancel}, 0},
        {"damaged block: Cancel keeps nothing", {text::kCancel, text::kContinue}, 0},
        {"no buttons: the preset passes through", {}, 3},
        {"no default button: the preset passes through", {text::kClose, text::kCancel}, 7},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReportMessage(Question(c.buttons, c.preset)), c.preset);
        EXPECT_EQ(Window::FirstModalWindow(), nullptr);
        EXPECT_EQ(application->FirstChild(), nullptr) << "the alert window is gone after its answer";
    }
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("Budget.vek"), std::string::npos) << "without a display the text goes to stderr";
}

TEST_F(AlertWindowTest, AttendedAlertIsAnsweredByTheInitialOfAButton)
{
    test::Watchdog watchdog("alert answered by key", 20);
    AttendedHandler attended;
    struct Case {
        uint32_t character;
        int32_t answer;
    };
    const Case cases[] = {{'d', 2}, {'S', 0}, {27, 1}, {13, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        PlatformEvent key;
        key.kind = PlatformEventKind::KeyDown;
        key.character = c.character;
        key.virtualKey = c.character == 27 ? 53 : c.character == 13 ? 36 : 0;
        system.Inject(key, nullptr);
        EXPECT_EQ(ReportMessage(Question({text::kSave, text::kCancel, text::kDontSave}, 1)), c.answer);
        RunEventLoopUntil([] { return ReadyThreadCount() == 0 && LiveThreadCount() == 0; }, test::kPatienceMs);
    }
}

// In the four-button save question (Save, Cancel, Don't Save, Duplicate) each button's key is the
// first letter of its own label in the user's language (or, taken, its next word's), no key answers
// for two buttons, and "d" makes no copy. Regressions: "Don't Save" and "Duplicate" shared "d", and
// "d" made a duplicate; then "Duplicate" answered to "u", a letter inside its label; in Swedish and
// German "d" still made the copy; Swedish "Spara inte" answered to no key. A key no button has is
// passed over: Return then takes the preset answer, Cancel.
TEST_F(AlertWindowTest, EachButtonOfTheSaveQuestionAnswersToItsOwnInitialInTheUsersLanguage)
{
    test::Watchdog watchdog("alert answered by its own keys", 30);
    AttendedHandler attended;
    struct Case {
        const char* language;
        uint32_t character;
        int32_t answer;  // kNone: the key answers nothing
    };
    constexpr int32_t kNone = -1;
    const Case cases[] = {
        {"US", 's', 0}, {"US", 'c', 1}, {"US", 'd', 2}, {"US", 'D', 2}, {"US", 'u', kNone},
        // Spara, Avbryt, Spara inte, Duplicera: "Spara inte" shares Spara's initial and answers to
        // its second word's ("Spara inte" had no key at all); no letter inside a word answers.
        {"SWE", 's', 0}, {"SWE", 'a', 1}, {"SWE", 'i', 2}, {"SWE", 'I', 2}, {"SWE", 'd', kNone}, {"SWE", 'p', kNone},
        // Speichern, Abbrechen, Nicht speichern, Duplizieren.
        {"GER", 's', 0}, {"GER", 'a', 1}, {"GER", 'n', 2}, {"GER", 'd', kNone},
        // Tallenna, Peruuta, Älä tallenna, Monista: nothing clashes, so Duplicate keeps its initial.
        {"FIN", 'm', 3}, {"FIN", 0xE4, 2}, {"FIN", 0xC4, 2},
    };
    const int32_t saved = UiLanguage();
    test::HeadlessInput input(system);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.character));
        SetUiLanguage(LanguageFromCode(c.language));
        int32_t answer = -1;
        test::ModalRun run;
        run.Start([&answer] {
            answer = ReportMessage(Question(
                {text::kSaveObject, text::kCancel, text::kCloseWithoutSaving, text::kDuplicateButton}, 1));
        });
        ASSERT_FALSE(run.Ended());
        input.Key(c.character);
        // A pressed button flashes before it answers: a key that answers nothing is known once the
        // time of a flash has passed with the question still up.
        const bool answered = RunEventLoopUntil(
            [&] {
                application->RunIdleTasks();
                return run.Ended();
            },
            c.answer == kNone ? 1000 : test::kPatienceMs);
        EXPECT_EQ(answered, c.answer != kNone) << "answer " << answer;
        if (!answered)
            input.Key(13);  // Return: Cancel, the preset
        run.Finish();
        EXPECT_EQ(answer, c.answer == kNone ? 1 : c.answer);
    }
    SetUiLanguage(saved);
}

// Work the idle pass runs: a posted task.
class CallTask final : public Task {
public:
    explicit CallTask(std::function<void()> work) : work(std::move(work)) {}
    void Run() override { work(); }

private:
    std::function<void()> work;
};

// Regression: a question raised inside the idle pass (the status window's file check) took no answer:
// its modal loop was woken through the application's task queue, which only the idle pass serves,
// and the idle pass was the one waiting in the loop. It answers to a key and to a click like any
// other, and the idle pass goes on afterwards.
TEST_F(AlertWindowTest, AQuestionRaisedInTheIdlePassAnswersToAKeyAndToAClick)
{
    test::Watchdog watchdog("question raised in the idle pass", 30);
    AttendedHandler attended;
    struct Case {
        const char* name;
        int32_t clickedButton;  // -1: Return instead
        int32_t answer;
    };
    const Case cases[] = {{"Return", -1, 0}, {"a click on Close", 1, 1}, {"a click on Read Again", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t answer = -1;
        // The status window's question about its changed file, asked from the idle pass as its file
        // check asks it.
        application->PostTask(std::make_unique<CallTask>(
            [&answer] { answer = ReportMessage(Question({text::kOk, text::kClose, text::kReadAgain}, 0)); }));
        IdleTimerCallback();
        auto* alert = dynamic_cast<AlertWindow*>(Window::FirstModalWindow());
        ASSERT_NE(alert, nullptr) << "the idle pass asks and waits";
        if (c.clickedButton < 0) {
            PlatformEvent key;
            key.kind = PlatformEventKind::KeyDown;
            key.character = 13;
            key.virtualKey = 36;
            system.Inject(key, nullptr);
        } else {
            PushButton* button = alert->ButtonAt(c.clickedButton);
            ASSERT_NE(button, nullptr);
            const Point centre{int16_t(button->WindowOffset().v + button->Size().v / 2),
                               int16_t(button->WindowOffset().h + button->Size().h / 2)};
            system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseDown, *alert, centre), alert);
            system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseUp, *alert, centre), alert);
        }
        // Only the event loop is served here, as on the desktop: no idle pass is run by hand.
        EXPECT_TRUE(RunEventLoopUntil([&] { return answer >= 0 && LiveThreadCount() == 0; }, test::kPatienceMs));
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(Window::FirstModalWindow(), nullptr);
        bool ranAfter = false;
        application->PostTask(std::make_unique<CallTask>([&ranAfter] { ranAfter = true; }));
        IdleTimerCallback();
        EXPECT_TRUE(ranAfter) << "the idle pass goes on after the question";
    }
}

TEST_F(AlertWindowTest, TitleIsTheMessageTitleElseTheShortenedCommandTextElseTheProgramTitle)
{
    Message titled = Question({}, 0);
    titled.titleNumber = text::kQuit;
    EXPECT_EQ(AlertWindow(titled).Title(), "Quit");
    // A message of no command (a base's start-up commands) once came untitled.
    EXPECT_EQ(AlertWindow(Question({}, 0)).Title(), std::string(ProgramTitle()));
    // The program's title without the blank that joins it to the version: once "VEK " and nothing after.
    SetStatusTexts("VEK ", "5.6.7");
    EXPECT_EQ(AlertWindow(Question({}, 0)).Title(), "VEK");

    const std::string longCommand = std::string(40, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(40, 'b');
    ScopedCommandText command(longCommand);
    const std::string shortened = AlertWindow(Question({}, 0)).Title();
    // 48 bytes would end inside "é": the head stops before it; the tail is the last 24 bytes.
    EXPECT_EQ(shortened, std::string(40, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" + "\xE2\x80\xA6" + std::string(24, 'b'));
    EXPECT_EQ(ShortenedCommandTitle(std::string(64, 'x')), std::string(64, 'x'));
    EXPECT_EQ(ShortenedCommandTitle(std::string(65, 'x')).size(), size_t(48 + 3 + 24));
}

TEST_F(AlertWindowTest, QuitPressesTheDefaultOrCancelButtonOfARunningAlertAndModeZeroRefuses)
{
    test::Watchdog watchdog("quit while an alert runs", 20);
    AttendedHandler attended;
    struct Case {
        CloseMode mode;
        int32_t agreed;
        int32_t answer;  // -1: still running after the quit
    };
    const Case cases[] = {{CloseMode::PressDefault, 1, 0}, {CloseMode::WindowsOnly, 1, 1}, {CloseMode::Normal, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int32_t(c.mode));
        struct Run {
            int32_t answer = -1;
            AlertWindow* alert = nullptr;
        } run;
        // The alert runs in an action thread, which waits in its modal loop.
        const CooperativeThreadId thread = NewCooperativeThread(
            [](void* raw) {
                auto& r = *static_cast<Run*>(raw);
                AlertWindow alert(Question({text::kContinue, text::kCancel}, 0));
                r.alert = &alert;
                alert.RunModal();
                r.answer = alert.Answer();
                r.alert = nullptr;
            },
            &run);
        SwitchToThread(thread);
        ASSERT_NE(run.alert, nullptr);
        ASSERT_EQ(Window::FirstModalWindow(), run.alert);
        EXPECT_EQ(application->Quit(c.mode), c.agreed);
        if (c.answer < 0) {
            EXPECT_EQ(run.answer, -1);
            run.alert->EndModalWithButton(CloseMode::WindowsOnly);  // end it for the next case
        }
        ASSERT_TRUE(RunEventLoopUntil(
            [&] {
                application->RunIdleTasks();
                return LiveThreadCount() == 0;
            },
            test::kPatienceMs));
        if (c.answer >= 0) {
            EXPECT_EQ(run.answer, c.answer);
        }
        EXPECT_EQ(application->LoopState().quitFlag, c.agreed);
        application->LoopState().quitFlag = 0;
        ResetEventLoopQuit();
    }
}

TEST_F(AlertWindowTest, TimedNoticeCountsDownAndPressesOkByItself)
{
    ManualClock clock;
    ScopedService<Clock> clockScope{&clock};
    TimedNoticeWindow notice("The web service stops.", nullptr, 3);
    EXPECT_TRUE(notice.alwaysInteractive) << "a countdown runs also where nobody attends";
    ASSERT_NE(notice.CountdownText(), nullptr);
    EXPECT_EQ(notice.CountdownText()->Text(), "3");
    EXPECT_EQ(notice.Title(), std::string(ProgramTitle()));
    std::string shown;
    for (int32_t second = 1; second <= 4 && !notice.Pressed(); ++second) {
        clock.AdvanceMs(999);
        notice.Notify(kNotifyTick);
        EXPECT_FALSE(notice.Pressed()) << "999 ms is not yet a step";
        clock.AdvanceMs(1);
        notice.Notify(kNotifyTick);
        shown += notice.CountdownText()->Text();
    }
    EXPECT_EQ(shown, "2100") << "2, 1, 0 shown, then the fourth step presses OK";
    EXPECT_TRUE(notice.Pressed());
    EXPECT_EQ(notice.Countdown(), -1);
}

TEST_F(AlertWindowTest, NoticeWithoutCountdownEndsAtOnceWhereNobodyAttends)
{
    // Regression: an always-interactive notice without a countdown would wait for ever in a run
    // without a user.
    test::Watchdog watchdog("timed notice without countdown", 10);
    TimedNoticeWindow notice("Done.", "Export", 0);
    EXPECT_FALSE(notice.alwaysInteractive);
    EXPECT_EQ(notice.CountdownText(), nullptr);
    EXPECT_EQ(notice.Title(), "Export");
    notice.RunModal();
    EXPECT_TRUE(notice.Pressed());
    RunTimedNotice("Done.", nullptr, 0);
}

// The display's timed message (the command language's `message -title Note -seconds 5`) is a
// notice with its own title; it counts down only on a display, where nothing else would end it (here,
// without one, it waits for its OK as any attended window does). Regression: the command's notice
// came as an alert titled after the program that waited for a click.
TEST_F(AlertWindowTest, ATimedMessageShowsItsOwnTitle)
{
    test::Watchdog watchdog("timed message", 20);
    AttendedHandler attended;
    struct Run {
        bool done = false;
    } run;
    const CooperativeThreadId thread = NewCooperativeThread(
        [](void* raw) {
            Service<DisplayServices>::Get().ShowTimedMessage("Backup done", "Note", 5);
            static_cast<Run*>(raw)->done = true;
        },
        &run);
    SwitchToThread(thread);
    auto* shown = dynamic_cast<TimedNoticeWindow*>(Window::FirstModalWindow());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Title(), "Note");
    EXPECT_EQ(shown->CountdownText(), nullptr);
    EXPECT_FALSE(run.done);
    shown->OkButton()->Fire();
    ASSERT_TRUE(RunEventLoopUntil([] { return LiveThreadCount() == 0; }, test::kPatienceMs));
    EXPECT_TRUE(run.done);
}

TEST_F(AlertWindowTest, LongTextGrowsTheWindowAndStaticTextFollowsItsSource)
{
    Message shortMessage = Question({}, 0);
    Message longMessage;
    longMessage.code = message::kSaveChanges;
    longMessage.AddText("1\r2\r3\r4\r5\r6\r7");  // line breaks of the message's own text
    AlertWindow small(shortMessage);
    AlertWindow large(longMessage);
    EXPECT_EQ(small.Bounds().bottom, 86);
    EXPECT_GT(large.Bounds().bottom, 86);
    PushButton* ok = large.ButtonAt(0);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->Position().v, large.Bounds().bottom - 34) << "the buttons move down with the text";

    StaticText* byId = new StaticText(small, OriginSize{0, 0, 12, 60}, true);
    byId->SetTextById(text::kQuit);
    StaticText* literal = new StaticText(small, OriginSize{20, 0, 12, 60}, true);
    literal->SetTextString("Quit now");
    small.Notify(kNotifyGlobalSetting);
    EXPECT_EQ(byId->Text(), "Quit");
    EXPECT_EQ(literal->Text(), "Quit now");
}

}  // namespace
}  // namespace vek
