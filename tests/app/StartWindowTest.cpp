// StartWindowTest: a windowed run shows the start window while no base is open, closes it when one
// opens and shows it again when the last one closes; closing it quits, a quit goes past it; a headless
// run never shows it.
#include "app/StartWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/MainApplication.h"
#include "app/RecentFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "gui/CommandTarget.h"
#include "gui/StaticText.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/events/EventLoop.h"
#include "platform/events/WindowSystem.h"

namespace vek {
namespace {

class StartWindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ResetEventLoopQuit();
        ClearError();
    }

    // The idle pass's tick, as the loop gives it.
    static void Tick(Application& application) { application.Notify(kNotifyTick); }

    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
};

// The fault: started without a file, or after the last base closed, the program kept running with
// no window, so no menu could open a base or quit.
TEST_F(StartWindowTest, ShownWhileNoBaseIsOpen)
{
    MainApplication application(RunMode::Windowed);
    Tick(application);
    StartWindow* start = StartWindow::Find();
    ASSERT_NE(start, nullptr) << "started without a file";
    EXPECT_TRUE(start->IsVisible());
    auto* hint = dynamic_cast<StaticText*>(start->FirstChild());
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->Text().empty());
    Tick(application);
    EXPECT_EQ(StartWindow::Find(), start) << "one start window";

    auto base = std::make_unique<Base>(FilePath(), 1);
    Tick(application);
    EXPECT_EQ(StartWindow::Find(), nullptr) << "a base opened: its windows hold the menus";
    EXPECT_EQ(application.LoopState().quitFlag, 0) << "closed without quitting";

    base.reset();
    Tick(application);
    EXPECT_NE(StartWindow::Find(), nullptr) << "the last base closed";
}

// The hint names only what the File menu holds: Open Recent while a recent file is there. It named
// Open Recent to a new user whose File menu had none. Cleared meanwhile, the hint follows.
TEST_F(StartWindowTest, TheHintNamesOpenRecentOnlyWithRecentFiles)
{
    MainApplication application(RunMode::Windowed);
    RecentFileList& recent = RecentFiles();
    const RecentFileList saved = recent;
    for (std::string& slot : recent.slots)
        slot.clear();
    Tick(application);
    StartWindow* start = StartWindow::Find();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Hint().TextId(), text::kStartHintNoRecent);
    recent.slots[0] = "/nowhere/example.vkx";
    Tick(application);
    EXPECT_EQ(start->Hint().TextId(), text::kStartHint);
    recent.slots[0].clear();
    Tick(application);
    EXPECT_EQ(start->Hint().TextId(), text::kStartHintNoRecent);
    recent = saved;
}

TEST_F(StartWindowTest, ClosingItQuitsAndAQuitGoesPastIt)
{
    {
        MainApplication application(RunMode::Windowed);
        Tick(application);
        StartWindow* start = StartWindow::Find();
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(CommandTarget::CloseIfAllowed(start, CloseMode::Normal), 0) << "the quit closes it";
        EXPECT_EQ(StartWindow::Find(), start);
        RunEventLoopPending();
        EXPECT_NE(application.LoopState().quitFlag, 0) << "closing the last window quits";
    }
    ResetEventLoopQuit();
    {
        MainApplication application(RunMode::Windowed);
        Tick(application);
        ASSERT_NE(StartWindow::Find(), nullptr);
        EXPECT_EQ(application.Quit(CloseMode::Normal), 1) << "the start window lets the quit go on";
        EXPECT_NE(application.LoopState().quitFlag, 0);
    }
}

TEST_F(StartWindowTest, AHeadlessRunShowsNone)
{
    MainApplication application;
    Tick(application);
    EXPECT_EQ(StartWindow::Find(), nullptr);
}

}  // namespace
}  // namespace vek
