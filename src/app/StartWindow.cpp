// StartWindow: the hint, closing that quits, and keeping the window while no base is open.
#include "app/StartWindow.h"

#include "app/AboutBox.h"
#include "app/RecentFiles.h"
#include "drawing/TextStyle.h"
#include "foundation/messages/TextIds.h"
#include "gui/Application.h"
#include "gui/StaticText.h"
#include "model/base/Base.h"
#include "platform/events/EventLoop.h"
#include "platform/events/ProgramEvents.h"

namespace vek {

namespace {

constexpr int16_t kMargin = 12;
// A plain window, as the document windows are (kind 1): the desktop gives it the menu bar.
constexpr int32_t kStartWindowKind = 1;

}  // namespace

StartWindow::StartWindow()
    : Window(kStartWindowKind, OriginSize{0, 0, kHeight, kWidth}, 0, nullptr, false)
{
    SetTitle(GetProgramTitle());
    auto* hint = new StaticText(*this, OriginSize{kMargin, kMargin, kHeight - 2 * kMargin, kWidth - 2 * kMargin}, true);
    // Two lines in the languages whose hint is longer.
    hint->SetTextFlags(kTextWrap, kTextWrap);
    hintText = hint;
    ShowHint();
    FinishConstruction();
}

void StartWindow::ShowHint()
{
    // The hint names only the items the File menu holds: Open Recent is there with a recent file.
    const int32_t id = AnyRecentFile() ? text::kStartHint : text::kStartHintNoRecent;
    if (hintText->TextId() != id)
        hintText->SetTextById(id);
}

StartWindow::~StartWindow() { PrepareDestruction(); }

int32_t StartWindow::CanClose(CloseMode mode)
{
    if (closesProgram) {
        // The quit asks the application, which dismisses this window and closes it with the rest;
        // asked from inside this close, it would close the window under the close still running.
        PostToMainThread([] { (void)HandleQuitRequest(); });
        return 0;
    }
    return Window::CanClose(mode);
}

StartWindow* StartWindow::Find()
{
    Application* application = Application::Get();
    for (Pane* window = application != nullptr ? application->FirstChild() : nullptr; window != nullptr;
         window = window->Next()) {
        if (auto* start = dynamic_cast<StartWindow*>(window))
            return start;
    }
    return nullptr;
}

void KeepStartWindow()
{
    Application* application = Application::Get();
    if (application == nullptr || application->LoopState().quitFlag != 0 || Window::FirstModalWindow() != nullptr)
        return;
    StartWindow* start = StartWindow::Find();
    const bool baseOpen = Base::FirstBase() != nullptr;
    if (baseOpen && start != nullptr) {
        start->SetClosesProgram(false);
        (void)CommandTarget::CloseIfAllowed(start, CloseMode::WindowsOnly);
    } else if (!baseOpen && start == nullptr) {
        // The application owns its windows: the new one is its child from here on.
        new StartWindow();
    } else if (start != nullptr) {
        start->ShowHint();  // the recent files may have been cleared meanwhile
    }
}

}  // namespace vek
