// WindowSystemPollTest: the short turn a long operation gives the window system runs none of the
// program's own work, which runs in order once the turn is over; a poll takes out of the input queue
// only what it asks for, and the rest keeps its order.
#include "platform/events/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/events/WindowSystem.h"
#include "support/Watchdog.h"
#include "support/Patience.h"

namespace vek {
namespace {

TEST(WindowSystemPoll, TheProgramsOwnWorkWaitsUntilThePollIsOver)
{
    test::Watchdog watchdog("window system poll", 30);
    RunEventLoopPending();
    std::vector<std::string> ran;
    PostToMainThread([&ran] { ran.push_back("first"); });
    const EventTimerId timer = AddEventTimer(0, 0, [](void* log) { static_cast<std::vector<std::string>*>(log)->push_back("timer"); }, &ran);
    PostToMainThread([&ran] {
        ran.push_back("second");
        EXPECT_FALSE(InsideWindowSystemPoll());
    });
    // A periodic timer that came due inside the poll can still be removed, and then never fires.
    bool removedFired = false;
    const EventTimerId removed = AddEventTimer(0, 5, [](void* fired) { *static_cast<bool*>(fired) = true; }, &removedFired);
    (void)PollWindowSystem(20);
    EXPECT_TRUE(ran.empty()) << "nothing of the program's own ran inside the poll";
    EXPECT_FALSE(InsideWindowSystemPoll());
    RemoveEventTimer(removed);
    ASSERT_TRUE(RunEventLoopUntil([&ran] { return ran.size() == 3; }, test::kPatienceMs));
    const std::vector<std::string> posted(ran.begin(), std::remove(ran.begin(), ran.end(), "timer"));
    EXPECT_EQ(posted, (std::vector<std::string>{"first", "second"})) << "posted work keeps its order";
    RunEventLoopFor(30);
    EXPECT_FALSE(removedFired);
    RemoveEventTimer(timer);  // fired once and gone: nothing to remove
}

PlatformEvent KeyEvent(uint32_t character)
{
    PlatformEvent event;
    event.kind = PlatformEventKind::KeyDown;
    event.character = character;
    return event;
}

TEST(WindowSystemPoll, APollTakesWhatItAsksForAndTheRestKeepsItsOrder)
{
    HeadlessWindowSystem system;
    for (uint32_t c : {uint32_t('a'), 27u, uint32_t('b'), 27u, uint32_t('c')})
        system.Inject(KeyEvent(c), nullptr);
    const EventFilter escape = [](const PlatformEvent& event, Window*) { return event.character == 27; };
    PlatformEvent event;
    Window* window = nullptr;
    int32_t taken = 0;
    while (system.TakeEventIf(escape, event, window))
        ++taken;
    EXPECT_EQ(taken, 2);
    std::string rest;
    while (system.TakeTrackingEvent(kWaitKey, event))
        rest += char(event.character);
    EXPECT_EQ(rest, "abc");
    // The deliveries the injections scheduled find the queue empty.
    RunEventLoopPending();
}

}  // namespace
}  // namespace vek
