// CardDesktopTest (under xvfb-run): a card window on the example base on a display, with a line typed
// in; its picture and a screenshot of the screen are kept in the build folder.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "docwindows/DocumentWindow.h"
#include "editors/CardWindow.h"
#include "files/basefiles/BaseFiles.h"
#include "gui/Application.h"
#include "gui/desktop/DesktopWindow.h"
#include "gui/desktop/DesktopWindowSystem.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/links/BaseLinkRegistry.h"
#include "platform/FilePath.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/EventLoop.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

// Casts the registered WindowSystem service down to the desktop one; the test relies on the
// application having installed that system.
DesktopWindowSystem& Desktop() { return static_cast<DesktopWindowSystem&>(Service<WindowSystem>::Get()); }

// Runs the event loop until done holds, the desktop has no queued events and no cooperative thread
// is ready, or until ms pass; then handles whatever is still pending once more.
void Settle(const std::function<bool()>& done, int64_t ms)
{
    RunEventLoopUntil([&] { return done() && Desktop().QueuedEvents() == 0 && ReadyThreadCount() == 0; }, ms);
    RunEventLoopPending();
}

TEST(CardDesktop, CardWindowOnTheExampleBaseIsShownAndPictured)
{
    test::Watchdog watchdog{"card desktop", 120};
    auto application = std::make_unique<Application>(true);
    Base* base = OpenBaseFile(FilePath(VEK_SOURCE_DIR "/tools/examples/example.vkx"), nullptr, 0);
    ASSERT_NE(base, nullptr);
    // Kept so the last check can show that closing the window without saving leaves the base's
    // line count as it was.
    const int32_t linesBefore = base->LineCount();
    Card* card = base->FirstCard();
    ASSERT_NE(card, base->ChainEnd());
    // Opened as a card link opens it, at its first line.
    Service<NoteLinkServices>::Get().OpenCardWindow(*base, *card, 1);
    CardWindow* window = nullptr;
    // Walks every open document window and keeps the last one of the card kind.
    for (DocumentWindow* w = DocumentWindow::First(); w != nullptr; w = w->NextOpenWindow()) {
        if (w->WindowKind() == DocumentKind::Card)
            window = static_cast<CardWindow*>(w);
    }
    ASSERT_NE(window, nullptr);
    // Waits up to 3000 ms until the desktop knows the window and its drawing area is mapped, so
    // that the edits below reach a shown window.
    Settle([&] { return Desktop().Find(*window) && gtk_widget_get_mapped(Desktop().Find(*window)->Area()); }, 3000);
    ASSERT_NE(Desktop().Find(*window), nullptr);
    // The new line becomes the edit position; two of its cells, found by the columns for data 66
    // and 67, are then filled in.
    window->AddLineAfterCurrent();
    const int32_t row = window->EditPosition().row;
    window->BeginCellEdit(-1, -1);
    window->CommitCellEdit(row, window->ColumnForData(66)->Index(), "Balancing line");
    window->CommitCellEdit(row, window->ColumnForData(67)->Index(), "bal");
    window->BeginCellEdit(row, 1);
    window->InvalidateGrid();
    window->Update();
    // A predicate that is never true makes this run the full 500 ms, letting the redraw reach the
    // display.
    Settle([] { return false; }, 500);

    const std::string picture = window->RenderPng();
    ASSERT_GT(picture.size(), 100u);
    std::ofstream(VEK_BINARY_DIR "/card-window.png", std::ios::binary) << picture;
    // What the display shows, as the screen's own screenshot.
    const std::string command = std::string(VEK_ROOT_SCREENSHOT) + " " VEK_BINARY_DIR "/card-screen.png";
    // The screenshot command must exit with status zero, and its file is then checked as readable.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream screen(VEK_BINARY_DIR "/card-screen.png", std::ios::binary);
    EXPECT_TRUE(screen.good());

    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
    EXPECT_EQ(base->LineCount(), linesBefore) << "closed without saving";
    delete base;
    application.reset();
    // Gives the loop 300 ms to handle what the teardown queued.
    Settle([] { return false; }, 300);
}

}  // namespace
}  // namespace vek
