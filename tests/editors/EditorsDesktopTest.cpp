// EditorsDesktopTest (under xvfb-run): each editor opened on the example base on a display and edited a
// little; its picture and a screenshot of the screen are kept in the build folder, and closing without
// saving leaves the base as it was.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "docwindows/DocumentWindow.h"
#include "editors/card/CardWindow.h"
#include "editors/dimension/DimensionEditorWindow.h"
#include "editors/timescale/TimeScaleWindow.h"
#include "files/basefiles/BaseFiles.h"
#include "gui/Application.h"
#include "gui/desktop/DesktopWindow.h"
#include "gui/desktop/DesktopWindowSystem.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/dates/TimeScale.h"
#include "model/links/BaseLinkRegistry.h"
#include "platform/FilePath.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/EventLoop.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

// Casts the WindowSystem service to the desktop system without a check; these tests need the
// desktop system to be the one registered.
DesktopWindowSystem& Desktop() { return static_cast<DesktopWindowSystem&>(Service<WindowSystem>::Get()); }

void Settle(const std::function<bool()>& done, int64_t ms)
{
    // Runs the event loop until the condition holds and the desktop queue and the ready threads
    // are empty, or until ms milliseconds pass. A condition that is always false makes it a plain
    // timed run.
    RunEventLoopUntil([&] { return done() && Desktop().QueuedEvents() == 0 && ReadyThreadCount() == 0; }, ms);
    RunEventLoopPending();
}

// Returns the last open document window of the given kind in the window list, or null when there
// is none.
DocumentWindow* FindOpenWindow(DocumentKind kind)
{
    DocumentWindow* found = nullptr;
    for (DocumentWindow* w = DocumentWindow::First(); w != nullptr; w = w->NextOpenWindow())
        if (w->WindowKind() == kind)
            found = w;
    return found;
}

// Each test gets a fresh application and its own opening of the example base. TearDown deletes the
// base before resetting the application, then drains the remaining events for 300 ms.
class EditorsDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        application = std::make_unique<Application>(true);
        base = OpenBaseFile(FilePath(VEK_SOURCE_DIR "/tools/examples/example.vkx"), nullptr, 0);
        ASSERT_NE(base, nullptr);
    }
    void TearDown() override
    {
        delete base;
        application.reset();
        Settle([] { return false; }, 300);
    }

    static void WaitUntilShown(Window& window)
    {
        // Waits up to 3000 ms for the window to be found on the desktop with its drawing area
        // mapped.
        Settle([&] { return Desktop().Find(window) && gtk_widget_get_mapped(Desktop().Find(window)->Area()); }, 3000);
        // Because the helper returns void, a failing ASSERT here ends only the helper, and the
        // calling test goes on.
        ASSERT_NE(Desktop().Find(window), nullptr);
    }

    // Draws the window after its edits, then keeps its own picture (NAME-window.png) and the screen's
    // screenshot (NAME-screen.png) in the build folder; closes it without saving.
    static void PictureAndClose(TableWindow& window, const std::string& name)
    {
        window.InvalidateGrid();
        window.Update();
        // Invalidating and updating first, then a 500 ms settle, lets the edits be drawn before
        // RenderPng captures the window.
        Settle([] { return false; }, 500);
        const std::string picture = window.RenderPng();
        ASSERT_GT(picture.size(), 100u);
        // With the name "card", for example, the files are card-window.png and card-screen.png in
        // the build folder.
        std::ofstream(VEK_BINARY_DIR "/" + name + "-window.png", std::ios::binary) << picture;
        const std::string screenshot = VEK_BINARY_DIR "/" + name + "-screen.png";
        EXPECT_EQ(std::system((std::string(VEK_ROOT_SCREENSHOT) + " " + screenshot).c_str()), 0);
        EXPECT_TRUE(std::ifstream(screenshot, std::ios::binary).good());
        // The window is closed with WindowsOnly. Each test then checks that the base's counts are
        // unchanged.
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(&window, CloseMode::WindowsOnly));
    }

    // A watchdog is built with each fixture instance, so it covers SetUp, the test and TearDown.
    test::Watchdog watchdog{"editors desktop", 120};
    std::unique_ptr<Application> application;
    Base* base = nullptr;
};

TEST_F(EditorsDesktop, TimeScaleEditorWithTwoPeriodsTyped)
{
    const int32_t timeScalesBefore = base->TimeScales().Count();
    ASSERT_TRUE(Service<ModelServices>::Get().OpenBaseWindow(*base, BaseWindowKind::TimeScale, 0));
    auto* editor = static_cast<TimeScaleWindow*>(FindOpenWindow(DocumentKind::TimeScale));
    ASSERT_NE(editor, nullptr);
    WaitUntilShown(*editor);
    // Row 0 gets a date text and a name. A row added after the current one becomes row 1, which
    // gets a second date and name.
    editor->CommitCellEdit(0, 0, "240101");
    editor->CommitCellEdit(0, 1, "First quarter");
    editor->AddRowAfterCurrent();
    editor->CommitCellEdit(1, 0, "240401");
    editor->CommitCellEdit(1, 1, "Second quarter");
    // An edit on row 0, column 1 is begun just before the picture, so the window is pictured and
    // closed with an edit in progress.
    editor->BeginCellEdit(0, 1);
    PictureAndClose(*editor, "timescale");
    // None of the typed periods may have reached the base's list of time scales.
    EXPECT_EQ(base->TimeScales().Count(), timeScalesBefore) << "closed without saving";
}

TEST_F(EditorsDesktop, DimensionEditorWithTheTreeOpenAndARowAdded)
{
    constexpr int32_t kAccounts = 1;
    // The component count of dimension 1 is taken before the editor opens, for the unchanged check
    // after closing.
    const int32_t componentsBefore = base->CountComponents(kAccounts);
    ASSERT_TRUE(Service<ModelServices>::Get().OpenBaseWindow(*base, BaseWindowKind::DimensionEditor, kAccounts));
    DimensionEditorWindow* editor = FindDimensionEditor(*base, kAccounts);
    ASSERT_NE(editor, nullptr);
    WaitUntilShown(*editor);
    editor->OpenAll();
    const uint32_t cash = editor->FindNodeByCode("1910");
    ASSERT_NE(cash, kNoNode);
    editor->RevealNode(cash);
    // The new component is made at the revealed node, and column 1 of the current row, taken to be
    // the new one, is named.
    editor->NewComponent(false);
    editor->CommitCellEdit(editor->CurrentRow(), 1, "Petty cash");
    PictureAndClose(*editor, "dimension");
    EXPECT_EQ(base->CountComponents(kAccounts), componentsBefore) << "closed without applying";
}

TEST_F(EditorsDesktop, CardWindowWithABalancingLineTyped)
{
    const int32_t linesBefore = base->LineCount();
    // ChainEnd marks the end of the card chain, so a base without cards fails here.
    Card* card = base->FirstCard();
    ASSERT_NE(card, base->ChainEnd());
    // Opened as a card link opens it, at its first line.
    Service<NoteLinkServices>::Get().OpenCardWindow(*base, *card, 1);
    auto* window = static_cast<CardWindow*>(FindOpenWindow(DocumentKind::Card));
    ASSERT_NE(window, nullptr);
    WaitUntilShown(*window);
    window->AddLineAfterCurrent();
    // The row comes from the edit position after a line is added, so the texts go to the newly
    // added line.
    const int32_t row = window->EditPosition().row;
    window->BeginCellEdit(-1, -1);
    // The columns are looked up by their data ids, not fixed indices, so the texts go to whichever
    // column shows those data.
    window->CommitCellEdit(row, window->ColumnForData(66)->Index(), "Balancing line");
    window->CommitCellEdit(row, window->ColumnForData(67)->Index(), "bal");
    window->BeginCellEdit(row, 1);
    PictureAndClose(*window, "card");
    // Closing windows only must leave the base's line count as it was before the added line.
    EXPECT_EQ(base->LineCount(), linesBefore) << "closed without saving";
}

}  // namespace
}  // namespace vek
