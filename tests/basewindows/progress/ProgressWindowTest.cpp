// ProgressWindowTest: progress windows are made hidden, stay hidden headless, stack, their buttons
// stop or cancel the base's operation, and the reports of a long operation serve the user's presses of
// them (and Escape) while every other input waits.
#include "basewindows/progress/ProgressWindow.h"

#include <gtest/gtest.h>

#include <string>

#include "app/MainApplication.h"
#include "foundation/messages/PendingError.h"
#include "foundation/services/Clock.h"
#include "gui/PushButton.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/events/EventLoop.h"
#include "platform/events/InputEvent.h"
#include "platform/events/WindowSystem.h"

namespace vek {
namespace {

PushButton* ButtonWithId(Window& window, int32_t id)
{
    for (Pane* p = window.FirstChild(); p; p = p->Next()) {
        auto* button = dynamic_cast<PushButton*>(p);
        if (button && button->ControlId() == id)
            return button;
    }
    return nullptr;
}

TEST(ProgressWindow, NeverShownWithoutADisplay)
{
    MainApplication application;
    Base base(FilePath(), 1);
    ProgressWindow window(ProgressKind::Reading, &base, FilePath::FromCommandLine("/tmp/big.vkx"));
    EXPECT_FALSE(window.IsVisible());
    EXPECT_NE(window.Title().find("big.vkx"), std::string::npos);
    window.Start(1000, false);
    int64_t start = window.Estimate().StartTime();
    window.Advance(10, start + 1000);  // long past 250 ms, the bar far from done
    EXPECT_FALSE(window.IsVisible()) << "headless nobody can see it";
}

TEST(ProgressWindow, WindowsStackAndFormAListNewestFirst)
{
    MainApplication application;
    EXPECT_FALSE(ProgressWindow::AnyOpen());
    {
        ProgressWindow first(ProgressKind::Writing, nullptr, FilePath());
        ProgressWindow second(ProgressKind::Writing, nullptr, FilePath());
        EXPECT_EQ(ProgressWindow::First(), &second);
        EXPECT_EQ(second.NextWindow(), &first);
        EXPECT_EQ(second.Frame().left - first.Frame().left, 16);
        EXPECT_EQ(second.Frame().top - first.Frame().top, 12);
        EXPECT_EQ(first.Frame().height, 62) << "the kinds without time left are lower";
    }
    EXPECT_FALSE(ProgressWindow::AnyOpen());
}

TEST(ProgressWindow, StopKeepsWhatWasReadAndCancelDropsIt)
{
    MainApplication application;
    struct Case {
        int32_t button;
        bool discard;
    };
    for (const Case& c : {Case{ProgressWindow::kStopButton, false}, Case{ProgressWindow::kCancelButton, true}}) {
        SCOPED_TRACE(c.button);
        Base base(FilePath(), 1);
        ProgressWindow window(ProgressKind::Importing, &base, FilePath());
        PushButton* button = ButtonWithId(window, c.button);
        ASSERT_NE(button, nullptr);
        button->Fire();
        EXPECT_TRUE(base.StopRequested());
        EXPECT_EQ(window.DiscardRequested(), c.discard);
        ClearError();
    }
}

TEST(ProgressWindow, StepsTakeTheirCaptionAndTheTimeLeftIsWritten)
{
    MainApplication application;
    ProgressWindow window(ProgressKind::Reading, nullptr, FilePath());
    window.SetStep(4515);  // "Cards"
    EXPECT_EQ(window.Caption(), "Cards");
    window.Start(10000000, false);
    int64_t now = window.Estimate().StartTime();
    int64_t done = 0;
    for (int i = 0; i < 20; ++i) {
        now += 100;
        done += 1000;
        window.Advance(done, now);
    }
    // 10 units a millisecond with 9,984,000 to go: over two minutes.
    EXPECT_NE(window.TimeLeftText().find("minutes"), std::string::npos) << window.TimeLeftText();
    EXPECT_LE(window.TimeLeftText().size(), 31u);
}

// What the user does during a long operation, as injected input.
enum class UserDoes { ClickStop, ClickCancel, Escape, CommandPeriod, PressStopReleaseOutside, ClickBesideButtons };

class ProgressInputTest : public ::testing::Test {
protected:
    ~ProgressInputTest() override
    {
        // The deliveries the injections scheduled run while the window system still exists.
        RunEventLoopPending();
    }

    static PlatformEvent Mouse(PlatformEventKind kind, Point global)
    {
        PlatformEvent event;
        event.kind = kind;
        event.location = global;
        event.button = 1;
        event.clickCount = 1;
        return event;
    }
    static PlatformEvent Key(uint32_t character, uint32_t modifiers)
    {
        PlatformEvent event;
        event.kind = PlatformEventKind::KeyDown;
        event.character = character;
        event.hasModifiers = true;
        event.modifiers = modifiers;
        return event;
    }
    // A point inside the button, in global coordinates.
    static Point OnButton(ProgressWindow& window, int32_t id)
    {
        Control* button = window.FindById(id);
        EXPECT_NE(button, nullptr);
        if (button == nullptr)
            return Point{};
        return Point{int16_t(window.Position().v + button->WindowOffset().v + 5),
                     int16_t(window.Position().h + button->WindowOffset().h + 5)};
    }
    void Inject(ProgressWindow& window, UserDoes what)
    {
        const Point stop = OnButton(window, ProgressWindow::kStopButton);
        const Point cancel = OnButton(window, ProgressWindow::kCancelButton);
        const Point beside{int16_t(window.Position().v + 20), int16_t(window.Position().h + 150)};
        switch (what) {
        case UserDoes::ClickStop:
        case UserDoes::ClickCancel:
        case UserDoes::ClickBesideButtons: {
            const Point at = what == UserDoes::ClickStop ? stop : what == UserDoes::ClickCancel ? cancel : beside;
            system.Inject(Mouse(PlatformEventKind::MouseDown, at), &window);
            system.Inject(Mouse(PlatformEventKind::MouseUp, at), &window);
            break;
        }
        case UserDoes::Escape: system.Inject(Key(27, 0), nullptr); break;
        case UserDoes::CommandPeriod: system.Inject(Key('.', kModifierCommand), nullptr); break;
        case UserDoes::PressStopReleaseOutside:
            system.Inject(Mouse(PlatformEventKind::MouseDown, stop), &window);
            system.Inject(Mouse(PlatformEventKind::MouseDragged, beside), &window);
            system.Inject(Mouse(PlatformEventKind::MouseUp, beside), &window);
            break;
        }
    }

    // The clock stands still unless told to move (a base is made before it is in place: its seed
    // waits for a moving clock).
    ManualClock clock;
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    MainApplication application;
};

// Regression: Stop and Cancel worked only while an alert ran its own loop; a long operation never let
// the event loop see a press of them, so neither could end it.
TEST_F(ProgressInputTest, ReportsServeTheButtonsAndTheCancelKeysAtMostEvery100Ms)
{
    struct Case {
        UserDoes what;
        bool stopped;
        bool discarded;
    };
    const Case cases[] = {
        {UserDoes::ClickStop, true, false},
        {UserDoes::ClickCancel, true, true},
        {UserDoes::Escape, true, true},
        {UserDoes::CommandPeriod, true, true},
        {UserDoes::PressStopReleaseOutside, false, false},
        {UserDoes::ClickBesideButtons, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.what));
        Base base(FilePath(), 1);
        ProgressWindow window(ProgressKind::Importing, &base, FilePath());
        ScopedService<Clock> clockScope{&clock};
        window.Start(1000, false);
        // Input for the other windows, before and after the user's: it waits for the event loop.
        system.Inject(Key('a', 0), nullptr);
        system.Inject(Mouse(PlatformEventKind::MouseDown, Point{800, 800}), nullptr);
        Inject(window, c.what);
        system.Inject(Mouse(PlatformEventKind::MouseUp, Point{800, 800}), nullptr);
        const int32_t queued = system.QueuedEvents();
        clock.AdvanceMs(ProgressWindow::kInputSpacingMs - 1);
        window.Report(1);
        EXPECT_EQ(system.QueuedEvents(), queued) << "no turn within 100 ms of the start";
        EXPECT_FALSE(base.StopRequested());
        clock.AdvanceMs(1);
        window.Report(2);
        EXPECT_EQ(base.StopRequested(), c.stopped);
        EXPECT_EQ(window.DiscardRequested(), c.discarded);
        EXPECT_EQ(IsErrorPending(), c.stopped) << "the operation ends at its next look at the cancel flag";
        EXPECT_FALSE(window.IsTrackingButton());
        EXPECT_FALSE(static_cast<PushButton*>(window.FindById(ProgressWindow::kStopButton))->IsPressed());
        PlatformEvent left;
        std::string waiting;
        while (system.TakeTrackingEvent(kWaitMouse | kWaitKey, left))
            waiting += left.kind == PlatformEventKind::KeyDown ? "key " : left.kind == PlatformEventKind::MouseDown ? "down " : "up ";
        EXPECT_EQ(waiting, "key down up ") << "the other windows' input waits, in its order";
        ClearError();
    }
}

// A press held across reports shows the button pressed until it is released; the kinds without
// buttons (a write, the release of a base's texts) run to their end whatever key is pressed.
TEST_F(ProgressInputTest, APressLastsAcrossReportsAndKindsWithoutButtonsAreNotStoppedByKeys)
{
    Base base(FilePath(), 1);
    ScopedService<Clock> clockScope{&clock};
    {
        ProgressWindow window(ProgressKind::Importing, &base, FilePath());
        window.Start(1000, false);
        const Point stop = OnButton(window, ProgressWindow::kStopButton);
        system.Inject(Mouse(PlatformEventKind::MouseDown, stop), &window);
        clock.AdvanceMs(ProgressWindow::kInputSpacingMs);
        window.Report(1);
        auto* button = static_cast<PushButton*>(window.FindById(ProgressWindow::kStopButton));
        EXPECT_TRUE(window.IsTrackingButton());
        EXPECT_TRUE(button->IsPressed());
        EXPECT_FALSE(base.StopRequested());
        system.Inject(Mouse(PlatformEventKind::MouseUp, stop), &window);
        clock.AdvanceMs(ProgressWindow::kInputSpacingMs);
        window.Report(2);
        EXPECT_FALSE(button->IsPressed());
        EXPECT_TRUE(base.StopRequested());
        EXPECT_FALSE(window.DiscardRequested());
    }
    ClearError();
    base.ClearStopRequested();
    ProgressWindow writing(ProgressKind::Writing, &base, FilePath());
    writing.Start(1000, false);
    system.Inject(Key(27, 0), nullptr);
    clock.AdvanceMs(ProgressWindow::kInputSpacingMs);
    writing.Report(1);
    EXPECT_FALSE(base.StopRequested());
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(system.QueuedEvents(), 0) << "the key was meant for the operation";
}

}  // namespace
}  // namespace vek
