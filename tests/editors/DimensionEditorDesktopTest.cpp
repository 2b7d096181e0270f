// DimensionEditorDesktopTest (under xvfb-run): the dimension editor opened on the example base on a
// display, its tree opened and a row edited; its picture and a screenshot of the screen are kept in
// the build folder.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "docwindows/DocumentWindow.h"
#include "editors/DimensionEditorWindow.h"
#include "files/basefiles/BaseFiles.h"
#include "gui/Application.h"
#include "gui/desktop/DesktopWindow.h"
#include "gui/desktop/DesktopWindowSystem.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/dimensions/Component.h"
#include "model/dimensions/Dimension.h"
#include "platform/FilePath.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/EventLoop.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

// Casts the registered WindowSystem service to the desktop system without a check, so this test
// needs a desktop system installed as that service.
DesktopWindowSystem& DimensionDesktop() { return static_cast<DesktopWindowSystem&>(Service<WindowSystem>::Get()); }

void SettleDimensionDesktop(const std::function<bool()>& done, int64_t ms)
{
    // Keeps running the event loop until the caller's condition holds and both the desktop event
    // queue and the ready threads are empty, or until ms milliseconds pass. A condition that is
    // always false makes it simply run for the whole time.
    RunEventLoopUntil([&] { return done() && DimensionDesktop().QueuedEvents() == 0 && ReadyThreadCount() == 0; }, ms);
    RunEventLoopPending();
}

TEST(DimensionEditorDesktop, EditorOnTheExampleBaseIsShownAndPictured)
{
    test::Watchdog watchdog{"dimension editor desktop", 120};
    // The application exists before the base opens and is reset only after the base is deleted, so
    // the base never outlives it.
    auto application = std::make_unique<Application>(true);
    Base* base = OpenBaseFile(FilePath(VEK_SOURCE_DIR "/tools/examples/example.vkx"), nullptr, 0);
    ASSERT_NE(base, nullptr);
    constexpr int32_t kAccounts = 1;
    // Dimension 1's component count is taken before the editor opens, so the end can check that
    // closing without applying leaves it unchanged.
    const int32_t componentsBefore = base->CountComponents(kAccounts);
    ASSERT_TRUE(Service<ModelServices>::Get().OpenBaseWindow(*base, BaseWindowKind::DimensionEditor, kAccounts));
    DimensionEditorWindow* editor = FindDimensionEditor(*base, kAccounts);
    ASSERT_NE(editor, nullptr);
    // Waits up to 3000 ms for the editor's desktop window to exist and its drawing area to be
    // mapped, since the rendering and the screenshot need it on screen.
    SettleDimensionDesktop(
        [&] { return DimensionDesktop().Find(*editor) && gtk_widget_get_mapped(DimensionDesktop().Find(*editor)->Area()); }, 3000);
    // The settle only times out and never fails, so this assert is what catches a window that
    // never appeared.
    ASSERT_NE(DimensionDesktop().Find(*editor), nullptr);
    // Every tree node is opened first so that the node with code "1910" can be found; it is then
    // revealed, and the new component is made at the current position.
    editor->OpenAll();
    const uint32_t cash = editor->FindNodeByCode("1910");
    ASSERT_NE(cash, kNoNode);
    editor->RevealNode(cash);
    editor->NewComponent(false);
    // Column 1 of the current row is edited, which relies on the new component having become the
    // current row.
    editor->CommitCellEdit(editor->CurrentRow(), 1, "Petty cash");
    editor->InvalidateGrid();
    editor->Update();
    // A 500 ms settle with a never-true condition lets the invalidated grid finish drawing before
    // it is rendered.
    SettleDimensionDesktop([] { return false; }, 500);

    const std::string picture = editor->RenderPng();
    // More than 100 bytes is taken as a rough sign that a real image came back.
    ASSERT_GT(picture.size(), 100u);
    std::ofstream(VEK_BINARY_DIR "/dimension-editor.png", std::ios::binary) << picture;
    // The screenshot command gets the output path as its only argument. A non-zero exit status
    // fails the expectation, and the file is then checked to open.
    const std::string command = std::string(VEK_ROOT_SCREENSHOT) + " " VEK_BINARY_DIR "/dimension-screen.png";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream screen(VEK_BINARY_DIR "/dimension-screen.png", std::ios::binary);
    EXPECT_TRUE(screen.good());

    ASSERT_TRUE(CommandTarget::CloseIfAllowed(editor, CloseMode::WindowsOnly));
    // WindowsOnly closes the window without applying, so the base must still hold the count taken
    // before the edit.
    EXPECT_EQ(base->CountComponents(kAccounts), componentsBefore) << "closed without applying";
    delete base;
    application.reset();
    // After the base and the application are gone, 300 ms of settling drains the events that
    // teardown left.
    SettleDimensionDesktop([] { return false; }, 300);
}

}  // namespace
}  // namespace vek
