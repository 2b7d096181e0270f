// Application: construction with the standard menus, notifications, idle pass, key routing, quitting.
#include "gui/Application.h"

#include "foundation/messages/AlertMessageHandler.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/services/Clock.h"
#include "foundation/services/DisplayServices.h"
#include "gui/Control.h"
#include "gui/MenuBar.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/TransferData.h"
#include "gui/Window.h"
#include "drawing/DrawingState.h"
#include "platform/events/ActionThreads.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// Set by the constructor and cleared by the destructor; Get answers it, so it is null before the
// application is built and after it is gone.
Application* theApplication = nullptr;
// Shared through the static SetCurrentDropWindow and CurrentDropWindow; RunIdleTasks delivers each
// queued drop to it, and the destructor resets it.
Window* currentDropWindow = nullptr;

// The cursor shown where no pane claims the pointer.
constexpr int32_t kStandardCursor = 50;

}  // namespace

// The idle timer and the global pointer are set before the menus are built. With activateNow false
// the object is neither marked constructed, opened nor activated until the caller runs
// FinishConstruction.
Application::Application(bool activateNow) : CommandTarget(0)
{
    SetIdleTimer(kIdleTimerInstall);
    theApplication = this;
    messageHandler = std::make_unique<AlertMessageHandler>();
    InitEventLoopState(loopState);
    loopState.quitFlag = 0;
    // The root menu item has no parent. The application owns it and deletes it in its destructor
    // after the platform menus.
    auto* root = new MenuItem(nullptr, 0, 0);
    SetRootMenuItem(root);
    BuildStandardMenus(*root);
    root->SetEnabled(true);
    DisableMenuItem(StatusMenuItem());
    if (activateNow)
        FinishConstruction();
}

Application::~Application()
{
    // Resigning, deactivating and the closing broadcast run first, while the windows still exist
    // to receive them.
    PrepareDestruction();
    theApplication = nullptr;
    // Deleting a window unlinks it from the child list, so FirstChild moves on and the loop ends
    // when no window is left.
    while (Pane* window = FirstChild())
        delete window;
    messageHandler.reset();
    DeletePlatformMenus();
    delete RootMenuItem();
    SetRootMenuItem(nullptr);
    ForgetStandardMenus();
    // Tasks and drops still queued are deleted without being run or delivered.
    while (firstTask) {
        std::unique_ptr<Task> task(firstTask);
        firstTask = task->next;
    }
    lastTask = nullptr;
    while (firstDrop) {
        std::unique_ptr<TransferData> drop(firstDrop);
        firstDrop = drop->next;
    }
    currentDropWindow = nullptr;
    SetIdleTimer(kIdleTimerRemove);
}

Application* Application::Get() { return theApplication; }

// The base broadcast to the windows comes first; the application's own reaction follows, and the
// base's answer is returned.
CommandTarget* Application::Notify(int32_t code)
{
    CommandTarget* answer = CommandTarget::Notify(code);
    switch (code) {
    case kNotifyOpened: UpdateMenusIfNeeded(); break;
    case kNotifyClosing: RunIdleTasks(); break;
    case kNotifyActivation:
        // On becoming active, the first child that can be activated is activated, then the active
        // window's focused control is told to show its focus.
        if (IsActive()) {
            ActivateFirstChild();
            if (Window* window = ActiveWindow())
                if (Control* focused = window->FocusedControl())
                    focused->Notify(kNotifyFocusShown);
        }
        break;
    case kNotifyGlobalSetting:
        if (MenuItem* root = RootMenuItem())
            root->ReloadTexts(code);
        break;
    case kNotifyGlobalReset: ResetMenuUpdateInterval(); break;
    default: break;
    }
    return answer;
}

void Application::UpdateMenus()
{
    ResetStandardMenuItems();
    EnableMenuCommands();
}

int32_t Application::DoCommand(MenuItem& item)
{
    switch (item.Command()) {
    // Quit answers 1 even when a window refuses. Close All only asks the windows to close and
    // queues them; the event loop keeps running.
    case kCommandQuit: Quit(CloseMode::Normal); return 1;
    case kCommandCloseAll: CanQuit(CloseMode::Normal); return 1;
    default: return 0;
    }
}

int32_t Application::KeyDown(InputEvent& event, Pane*)
{
    // Only records a command key; returning 0 leaves the key untaken. DispatchKey clears the flag
    // on every key.
    if (event.command)
        menuKeyPending = true;
    return 0;
}

int32_t Application::CanClose(CloseMode mode)
{
    // Every running modal window is asked to end, even after one refused; one without the button the
    // mode presses refuses.
    bool refused = false;
    Window* next = nullptr;
    for (Window* window = Window::FirstModalWindow(); window; window = next) {
        // The next modal window is read before this one is asked to end, so the walk never uses a
        // link of a window that has just ended.
        next = window->NextModal();
        if (!window->EndModalWithButton(mode))
            refused = true;
    }
    if (refused)
        return 0;
    // Only once every modal window has ended are the windows asked, through the base, which stops
    // at the first refusal.
    return CommandTarget::CanClose(mode);
}

void Application::Activate()
{
    if (!IsActive())
        BringApplicationToFront();
    SetActive(true);
}

// Each window that agrees is queued for deletion at the next idle pass, not deleted now.
int32_t Application::CanQuit(CloseMode mode) { return CanCloseChildren(mode); }

int32_t Application::Quit(CloseMode mode)
{
    int32_t agreed = CanClose(mode);
    if (agreed)
        QuitApplication(loopState);
    return agreed;
}

Window* Application::ActiveWindow() { return static_cast<Window*>(ActiveChild()); }

CommandTarget* Application::CurrentTarget()
{
    Window* window = ActiveWindow();
    if (!window)
        return this;
    if (Control* control = window->FocusedControl())
        return control;
    return window;
}

void Application::UpdateMenusOfCurrentTarget() { CurrentTarget()->UpdateMenus(); }

int32_t Application::DoCommandOnCurrentTarget(MenuItem& item) { return CurrentTarget()->DoCommand(item); }

void Application::OpenDocumentOnCurrentTarget(int32_t mode, const FilePath& file)
{
    CurrentTarget()->OpenDocument(mode, file);
}

void Application::SetLanguage(int32_t language)
{
    // Setting the current language again does nothing. A new one is broadcast as
    // kNotifyGlobalSetting, which reloads the menu texts in Notify.
    if (language == UiLanguage())
        return;
    SetUiLanguage(language);
    Notify(kNotifyGlobalSetting);
}

void Application::QuitAfterMessage(int32_t code)
{
    Message message;
    message.code = code;
    message.kind = 1;
    message.AddNumber(705);
    message.AddNumber(720);
    if (ReportMessage(message) != 0) {
        SetCancelledError();
        Quit(CloseMode::WindowsOnly);
    }
}

void Application::QuitAfterError(int32_t code, const char* text)
{
    Message message;
    message.code = code;
    message.kind = 2;
    message.AddNumber(720);
    message.AddText(text);
    ReportMessage(message);
    SetCancelledError();
    Quit(CloseMode::WindowsOnly);
}

void Application::PostTask(std::unique_ptr<Task> task)
{
    // Tasks form a FIFO list appended at lastTask. The list owns each task until RunIdleTasks runs
    // and deletes it.
    Task* raw = task.release();
    raw->next = nullptr;
    if (lastTask)
        lastTask->next = raw;
    else
        firstTask = raw;
    lastTask = raw;
}

void Application::PostDrop(std::unique_ptr<TransferData> package)
{
    TransferData* raw = package.release();
    // Drops are pushed at the head, so they are delivered newest first: post A then B, and B is
    // delivered before A.
    raw->next = firstDrop;
    firstDrop = raw;
}

bool Application::HasPendingWork() const
{
    return HasDeferredTargets() || firstTask != nullptr || DragTarget() != nullptr || firstDrop != nullptr;
}

void Application::RunIdleTasks()
{
    // Nothing runs while a drag is in progress. Otherwise the order is: deferred deletions, tasks,
    // the pending error, drops, then the tick.
    if (DragTarget())
        return;
    DeleteDeferredTargets();
    while (firstTask) {
        std::unique_ptr<Task> task(firstTask);
        firstTask = task->next;
        // The task is unlinked and the tail reset before Run, so a task that posts another during
        // Run appends it to a consistent list, and this same pass runs it.
        if (!firstTask)
            lastTask = nullptr;
        task->Run();
    }
    ReportPendingError();
    while (firstDrop) {
        std::unique_ptr<TransferData> package(firstDrop);
        firstDrop = package->next;
        package->next = nullptr;
        if (!currentDropWindow)
            continue;  // nobody to deliver to: deleted unread
        package->target = currentDropWindow;
        ++dropsDelivered;
        // The pane under the drop first; each pane passes what it declines to its enclosure, so the
        // window has it last. Without a point the window alone is asked.
        CommandTarget* receiver = currentDropWindow;
        if (package->dropPoint) {
            Point point = *package->dropPoint;
            receiver = currentDropWindow->HitTest(point);
        }
        // A drop nobody accepts that carries a file item with a path is opened as a document of
        // the application.
        if (!receiver->AcceptDrop(*package)) {
            if (TransferItem* file = package->FindItem(kTransferFile); file && file->file)
                OpenDocument(0, *file->file);
        }
        ReportPendingError();
        ResetMenuUpdateInterval();
    }
    const int64_t now = CurrentTimeMs();
    // Ticks at most every 180 ms: with lastTick 900, a pass at 1000 (100 ms later) gives no tick,
    // and one at 1080 ticks. The initial INT64_MIN/2 makes the first pass tick without the
    // subtraction overflowing.
    if (now - lastTick >= 180) {
        lastTick = now;
        Notify(kNotifyTick);
    }
}

Window* Application::FindChildAt(Point& point)
{
    for (Pane* p = FirstChild(); p; p = p->Next()) {
        if (!p->IsVisible())
            continue;
        // Point holds v before h. Subtracting the window's position makes the point window-local;
        // the caller's point changes only on a hit, and the earliest visible child in list order
        // wins.
        Point local{int16_t(point.v - p->Position().v), int16_t(point.h - p->Position().h)};
        if (IsPointInRect(local, p->Bounds())) {
            point = local;
            return static_cast<Window*>(p);
        }
    }
    return nullptr;
}

void Application::TrackPointer(InputEvent& event)
{
    if (DragTarget())
        return;
    Point point = event.point;
    Window* window = FindChildAt(point);
    Pane* pane = nullptr;
    // Only the active window's panes are hit-tested. Over an inactive window or the desktop, pane
    // stays null and the application adjusts the cursor.
    if (window && window->IsActive())
        pane = window->HitTest(point);
    event.point = point;
    const uint32_t changes = GetCursorChangeCount();
    SetHoverTarget(event, pane);
    // When the hover change already set a cursor, the change count differs, and that cursor is
    // kept.
    if (GetCursorChangeCount() != changes)
        return;
    const int32_t taken = pane ? pane->AdjustCursor(event, pane) : AdjustCursor(event, nullptr);
    if (!taken)
        SetCursorById(kStandardCursor);
}

void Application::DispatchKey(InputEvent& event)
{
    if (event.key == 0)
        return;
    menuKeyPending = false;
    CommandTarget* receiver = this;
    Control* focused = nullptr;
    if (Window* window = ActiveWindow()) {
        // The point becomes relative first to the window, then to the focused control. For
        // example, (100,200) with the window at (20,30) becomes (80,170), and with the control
        // offset (10,10) it becomes (70,160).
        event.point.v = int16_t(event.point.v - window->Position().v);
        event.point.h = int16_t(event.point.h - window->Position().h);
        receiver = window;
        if ((focused = window->FocusedControl())) {
            event.point.v = int16_t(event.point.v - focused->WindowOffset().v);
            event.point.h = int16_t(event.point.h - focused->WindowOffset().h);
            receiver = focused;
        }
    }
    int32_t taken = receiver->KeyDown(event, focused);
    // A command key nobody took is a menu item's key equivalent: the program matches it against its own
    // menu model (the desktop's menus carry no accelerators), so that both backends answer alike.
    if (!taken && event.command) {
        UpdateMenusOfCurrentTarget();
        // Shift and option map to menu modifier bits; other modifiers take no part in finding the
        // item.
        const int32_t modifiers = (event.shift ? kMenuShift : 0) | (event.option ? kMenuOption : 0);
        if (MenuItem* item = FindMenuItemForKey(event.key, modifiers)) {
            item->Choose();
            taken = 1;
        }
    }
    if (taken)
        CapMenuUpdateInterval(1500);
}

void Application::SetCurrentDropWindow(Window* window) { currentDropWindow = window; }

Window* Application::CurrentDropWindow() { return currentDropWindow; }

}  // namespace vek
