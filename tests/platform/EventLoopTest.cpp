// EventLoopTest: the program's own work comes after the window system's layout and painting, so that
// a window an action showed is drawn before the next queued input starts its action.
#include "platform/events/EventLoop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Patience.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

// GDK's priorities of its layout and its painting (GDK_PRIORITY_RESIZE, GDK_PRIORITY_REDRAW); the
// platform layer knows no GDK.
constexpr gint kLayoutPriority = G_PRIORITY_HIGH_IDLE + 10;
constexpr gint kPaintPriority = G_PRIORITY_HIGH_IDLE + 20;

using Log = std::vector<std::string>;

gboolean LogLayout(gpointer log)
{
    static_cast<Log*>(log)->push_back("layout");
    return G_SOURCE_REMOVE;
}

gboolean LogPaint(gpointer log)
{
    static_cast<Log*>(log)->push_back("paint");
    return G_SOURCE_REMOVE;
}

// An action shows a window (GTK lays it out and paints it at its own priorities) and the input queue
// posts the delivery of its next event, as it posts one event a turn; a timer comes due meanwhile.
// The layout and the painting come first. Before, the program's work ran at GLib's default priority,
// ahead of both: a burst of double-clicks kept every card window it opened an empty frame until the
// last click was served.
TEST(EventLoop, TheWindowSystemLaysOutAndPaintsBeforeTheProgramsNextWork)
{
    test::Watchdog watchdog("event loop order", 30);
    RunEventLoopPending();
    Log ran;
    PostToMainThread([&ran] {
        ran.push_back("action");
        g_idle_add_full(kPaintPriority, LogPaint, &ran, nullptr);
        g_idle_add_full(kLayoutPriority, LogLayout, &ran, nullptr);
        (void)AddEventTimer(0, 0, [](void* log) { static_cast<Log*>(log)->push_back("timer"); }, &ran);
        PostToMainThread([&ran] { ran.push_back("next action"); });
    });
    ASSERT_TRUE(RunEventLoopUntil([&ran] { return ran.size() == 5; }, test::kPatienceMs));
    ASSERT_EQ(ran.size(), 5u);
    EXPECT_EQ(Log(ran.begin(), ran.begin() + 3), (Log{"action", "layout", "paint"}));
}

}  // namespace
}  // namespace vek
