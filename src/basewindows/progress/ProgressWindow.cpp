// ProgressWindow: construction, pacing of repaints, the time-left text and the buttons.
#include "basewindows/progress/ProgressWindow.h"

#include <algorithm>
#include <memory>

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Clock.h"
#include "foundation/services/DisplayServices.h"
#include "foundation/strings/String.h"
#include "drawing/Shapes.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "model/base/Base.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/EventLoop.h"
#include "platform/events/InputEvent.h"
#include "platform/events/WindowSystem.h"

namespace vek {

namespace {

// Head of a singly linked list of live progress windows, newest first. Each constructor pushes
// itself onto it and each destructor unlinks itself; ServeInput and the event lookups walk it.
ProgressWindow* firstProgressWindow = nullptr;
// Set by SetShowProgress. While false, SetBar never makes a window visible.
bool showProgressWindows = true;

constexpr int32_t kProgressWidth = 300;
constexpr int32_t kProgressHeight = 108;
// Writing and releasing windows take the short height.
constexpr int32_t kProgressShortHeight = 62;
// Reports closer together than this are passed over (unless the work is done).
constexpr int64_t kReportSpacingMs = 200;
// The window shows only for work that lasts, and not when it is nearly done anyway.
constexpr int64_t kShowAfterMs = 250;
// A window is not shown once the bar already reaches 91 of its 274 pixels, about a third.
constexpr int32_t kShowBelowPixels = 91;
// The time-left text is kept to at most 31 bytes.
constexpr size_t kTimeLeftCapacity = 32;

// Reading is the title for any kind not listed.
int32_t TitleTextOfKind(ProgressKind kind)
{
    switch (kind) {
    case ProgressKind::Importing: return text::kProgressImportingTitle;
    case ProgressKind::Writing: return text::kProgressWritingTitle;
    case ProgressKind::Releasing: return text::kProgressReleasingTitle;
    default: return text::kProgressReadingTitle;
    }
}

OriginSize ProgressFrame(ProgressKind kind)
{
    int32_t height = (kind == ProgressKind::Writing || kind == ProgressKind::Releasing) ? kProgressShortHeight
                                                                                         : kProgressHeight;
    OriginSize frame{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(kProgressWidth)};
    // Each new window opens 12 down and 16 right of the newest one, so stacked windows stay apart.
    // The first one opens at the origin.
    if (firstProgressWindow) {
        OriginSize newest = firstProgressWindow->Frame();
        frame.top = static_cast<int16_t>(newest.top + 12);
        frame.left = static_cast<int16_t>(newest.left + 16);
    }
    return frame;
}

// The Edit menu, found as the parent of the Cut item; null when there is no Cut item.
MenuItem* EditMenu()
{
    MenuItem* cut = FindMenuItemByCommand(kCommandCut);
    return cut ? cut->Parent() : nullptr;
}

// Rectangles are {top, left, bottom, right} in the window.
Rect MakeProgressRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                static_cast<int16_t>(right)};
}

OriginSize RectFrame(const Rect& r)
{
    // Turns an edge rectangle into the top, left, height, width form that controls take.
    return OriginSize{r.top, r.left, static_cast<int16_t>(r.Height()), static_cast<int16_t>(r.Width())};
}

// A point of the screen in the window's own coordinates.
Point InWindow(const Window& window, Point global)
{
    // Subtracts the window's screen position, vertical then horizontal.
    return Point{int16_t(global.v - window.Position().v), int16_t(global.h - window.Position().h)};
}

bool IsMouseEvent(const PlatformEvent& event)
{
    return event.kind == PlatformEventKind::MouseDown || event.kind == PlatformEventKind::MouseUp ||
           event.kind == PlatformEventKind::MouseMoved || event.kind == PlatformEventKind::MouseDragged;
}

bool IsCancelKey(const PlatformEvent& event)
{
    if (event.kind != PlatformEventKind::KeyDown)
        return false;
    const int32_t key = MapKeyCode(event.virtualKey, event.character);
    // A key event cancels only when the mapped key is 27, or '.' with the command modifier.
    return key == 27 || (key == '.' && (event.modifiers & kModifierCommand) != 0);
}

// The progress window an event came for: the window it names, when that is one; for an event that
// names none (injected input), the visible one whose frame holds the point.
ProgressWindow* ProgressWindowOf(const Window* window, Point global)
{
    // A named window counts only if it is in the progress list. An event for any other window
    // gives null and does not fall back to the point.
    if (window != nullptr) {
        for (ProgressWindow* p = firstProgressWindow; p; p = p->NextWindow())
            if (p == window)
                return p;
        return nullptr;
    }
    // For injected input, the first visible window in list order (newest first) whose bounds hold
    // the point wins.
    for (ProgressWindow* p = firstProgressWindow; p; p = p->NextWindow()) {
        if (p->IsVisible() && IsPointInRect(InWindow(*p, global), p->Bounds()))
            return p;
    }
    return nullptr;
}

ProgressWindow* ProgressWindowPressing()
{
    // Returns the first window found that is tracking a press.
    for (ProgressWindow* p = firstProgressWindow; p; p = p->NextWindow())
        if (p->IsTrackingButton())
            return p;
    return nullptr;
}

}  // namespace

ProgressWindow::ProgressWindow(ProgressKind windowKind, Base* forBase, const FilePath& forFile)
    : Window(kKindDialogWindow, ProgressFrame(windowKind), 0, nullptr, false), kind(windowKind),
      base(forBase), file(forFile)
{
    String title;
    // Title: the kind's text, with the file's display name put in for its first argument.
    title.AssignCStr(LoadText(TitleTextOfKind(kind)));
    String name;
    file.GetDisplayFileName(name);
    title.SubstituteArg(0, name);
    SetTitle(title.CStr());
    // Starts hidden; SetBar shows it later if the work lasts.
    SetVisible(false);

    auto* stepLabel = new StaticText(*this, RectFrame(MakeProgressRect(15, 10, 100, 26)), true);
    stepLabel->SetTextById(text::kProgressStepLabel);
    // Kept so that SetStep can change the caption.
    captionText = new StaticText(*this, RectFrame(MakeProgressRect(101, 10, 281, 26)), true);
    // Only windows with a time row get the Cancel and Stop All buttons. Without them, CancelByKey
    // finds no button and does nothing.
    if (HasTimeLeft()) {
        auto* timeLabel = new StaticText(*this, RectFrame(MakeProgressRect(15, 27, 100, 43)), true);
        timeLabel->SetTextById(text::kProgressTimeLabel);
        timeText = new StaticText(*this, RectFrame(MakeProgressRect(101, 27, 281, 43)), true);
        timeText->SetTextById(text::kProgressTimeUnknown);
        // timeLeftText is empty when the text is missing.
        timeLeftText = LoadText(text::kProgressTimeUnknown) ? LoadText(text::kProgressTimeUnknown) : "";
        auto* cancel = new PushButton(*this, OriginSize{74, 14, 20, 80}, kCancelButton);
        cancel->SetLabel(text::kCancel);
        auto* stop = new PushButton(*this, OriginSize{74, 206, 20, 80}, kStopButton);
        stop->SetLabel(text::kStopAll);
    }
    // Pushed at the head of the list, so the next window's ProgressFrame offsets from this one.
    next = firstProgressWindow;
    firstProgressWindow = this;
    // The Edit menu's state is remembered before it is disabled, and the destructor puts it back.
    if (MenuItem* edit = EditMenu()) {
        editMenuWasEnabled = edit->IsEnabled();
        edit->SetEnabled(false);
    }
    // An estimate with a zero total is set up, so a window used before Start still has its times.
    estimate.Start(0, CurrentTimeMs(), false);
    FinishConstruction();
}

ProgressWindow::~ProgressWindow()
{
    PrepareDestruction();
    // Restores the state this window saw. Windows closed in reverse order of opening leave the
    // menu as it was before the first.
    if (MenuItem* edit = EditMenu())
        edit->SetEnabled(editMenuWasEnabled);
    // Walks the links by address, so the head and the inner nodes are unlinked the same way.
    for (ProgressWindow** link = &firstProgressWindow; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
    // The next (older) window is repainted once this one is gone.
    if (next)
        next->Invalidate();
}

ProgressWindow* ProgressWindow::First() { return firstProgressWindow; }

void ProgressWindow::SetShowProgress(bool show) { showProgressWindows = show; }

bool ProgressWindow::ShowProgress() { return showProgressWindows; }

void ProgressWindow::Start(int64_t total, bool moreSamples)
{
    // The estimate and both clocks get the same start time, so any report within 200 ms of Start
    // that does not finish the work is passed over.
    estimate.Start(total, CurrentTimeMs(), moreSamples);
    lastReport = estimate.StartTime();
    lastInputTurn = lastReport;
}

void ProgressWindow::SetTotal(int64_t total) { estimate.SetTotal(total); }

void ProgressWindow::SetCount(int64_t count) { Report(count); }

void ProgressWindow::SetStep(int32_t textNumber)
{
    if (textNumber == step)
        return;
    step = textNumber;
    const char* loaded = LoadText(textNumber);
    caption = loaded ? loaded : "";
    if (captionText)
        captionText->SetTextString(caption.c_str());
}

void ProgressWindow::Report(int64_t done)
{
    int64_t now = CurrentTimeMs();
    // Input is served at most every kInputSpacingMs, whether or not the report is drawn, so Cancel
    // and Stop answer during long runs of reports.
    if (now - lastInputTurn >= kInputSpacingMs) {
        lastInputTurn = now;
        ServeInput();
    }
    // A report that finishes the work is always handled. With total 1000, done 1000 still advances
    // even 50 ms after the last report.
    if (now - lastReport < kReportSpacingMs && done < estimate.Total())
        return;
    lastReport = now;
    Advance(done, now);
}

void ProgressWindow::Advance(int64_t done, int64_t now)
{
    if (HasTimeLeft()) {
        // The time left is updated before pacing: the estimate takes every report that passes,
        // while the bar may still wait for its repaint time.
        estimate.UpdateTimeLeft(done, now);
        ShowTimeLeft(estimate.ShownSeconds());
    }
    if (estimate.Pace(done, now))
        SetBar(estimate.BarPosition(), now);
}

void ProgressWindow::SetBar(int32_t, int64_t now)
{
    // A hidden window is shown rather than repainted. It appears only when progress windows are
    // on, a display exists, more than 250 ms have passed since Start and the bar is under 91. At
    // 300 ms with the bar at 40 it appears; with the bar at 120 it stays hidden.
    if (!IsVisible()) {
        // Headless nobody could see it: the window stays hidden there.
        if (showProgressWindows && Service<DisplayServices>::Get().HasDisplay() &&
            now - estimate.StartTime() > kShowAfterMs && estimate.BarPosition() < kShowBelowPixels)
            SetVisible(true);
        return;
    }
    Invalidate();
}

void ProgressWindow::ShowTimeLeft(int32_t seconds)
{
    // An unchanged, non-positive or unknown value (32000 and above) keeps the current text, so the
    // "unknown" text stays until a first real estimate.
    if (seconds == shownTimeSeconds || seconds <= 0 || seconds >= ProgressEstimate::kUnknownSeconds)
        return;
    shownTimeSeconds = seconds;
    String text;
    String number;
    // 150 s uses the minutes text with 2 and 30; 75 s the one-minute text with 15; 45 s the
    // seconds text with 45; 1 s the single-second text with no number.
    if (seconds >= 120) {
        text.AssignCStr(LoadText(text::kProgressMinutesLeft));
        number.AssignInt64(seconds / 60);
        text.SubstituteArg(0, number);
        number.AssignInt64(seconds % 60);
        text.SubstituteArg(1, number);
    } else if (seconds >= 60) {
        text.AssignCStr(LoadText(text::kProgressMinuteLeft));
        number.AssignInt64(seconds - 60);
        text.SubstituteArg(0, number);
    } else if (seconds >= 2) {
        text.AssignCStr(LoadText(text::kProgressSecondsLeft));
        number.AssignInt64(seconds);
        text.SubstituteArg(0, number);
    } else {
        text.AssignCStr(LoadText(text::kProgressSecondLeft));
    }
    timeLeftText = text.CStr();
    if (timeLeftText.size() > kTimeLeftCapacity - 1) {
        size_t cut = kTimeLeftCapacity - 1;
        // Cut at byte 31, then moved back over UTF-8 continuation bytes (10xxxxxx) so that no
        // multi-byte character is split.
        while (cut > 0 && (static_cast<uint8_t>(timeLeftText[cut]) & 0xC0) == 0x80)
            --cut;  // not inside a character
        timeLeftText.resize(cut);
    }
    if (timeText)
        timeText->SetTextString(timeLeftText.c_str());
}

void ProgressWindow::ServeInput()
{
    // The window system belongs to the main thread; a report from elsewhere gives no turn.
    if (!OnMainPosixThread())
        return;
    // The windows' surfaces first: the window system paints only from them during the poll.
    for (ProgressWindow* p = firstProgressWindow; p; p = p->next)
        if (p->IsVisible())
            p->Update();
    (void)PollWindowSystem(kInputBudgetMs);
    WindowSystem& system = Service<WindowSystem>::Get();
    // Only the events this filter accepts are taken: cancel keys, and every mouse event except a
    // new press while a button is held. With no button held, it takes only presses and releases
    // over a progress window.
    const EventFilter ours = [](const PlatformEvent& event, Window* window) {
        if (IsCancelKey(event))
            return true;
        if (!IsMouseEvent(event))
            return false;
        // A pressed button holds the pointer until it is released, wherever it goes; a press that
        // came before it belongs to another window.
        if (ProgressWindowPressing() != nullptr)
            return event.kind != PlatformEventKind::MouseDown;
        return (event.kind == PlatformEventKind::MouseDown || event.kind == PlatformEventKind::MouseUp) &&
               ProgressWindowOf(window, event.location) != nullptr;
    };
    PlatformEvent event;
    Window* window = nullptr;
    // Each event served may close nothing: the windows live until their operations end.
    while (system.TakeEventIf(ours, event, window)) {
        // A cancel key goes to the window whose report is serving input, not to the one under the
        // pointer.
        if (IsCancelKey(event)) {
            CancelByKey();
            continue;
        }
        // A held button keeps its window as the target even when the pointer leaves that window.
        ProgressWindow* target = ProgressWindowPressing();
        if (target == nullptr)
            target = ProgressWindowOf(window, event.location);
        if (target != nullptr)
            target->TrackButton(event);
    }
}

void ProgressWindow::TrackButton(const PlatformEvent& event)
{
    Point local = InWindow(*this, event.location);
    if (event.kind == PlatformEventKind::MouseDown) {
        // Only a press of button 1 on an enabled push button starts tracking.
        if (event.button != 1)
            return;
        auto* button = dynamic_cast<PushButton*>(HitTest(local));
        if (button == nullptr || !button->IsEnabled())
            return;
        pressedButton = button;
        pressedInside = true;
        button->SetPressed(true);
        return;
    }
    if (pressedButton == nullptr)
        return;
    const Point offset = pressedButton->WindowOffset();
    const Point inButton{int16_t(local.v - offset.v), int16_t(local.h - offset.h)};
    // Inside or outside is tested in the button's own coordinates. Drags show the button pressed
    // only while the pointer is inside it.
    pressedInside = IsPointInRect(inButton, pressedButton->Bounds());
    if (event.kind != PlatformEventKind::MouseUp) {
        pressedButton->SetPressed(pressedInside);
        return;
    }
    PushButton* released = pressedButton;
    // Tracking ends before Fire runs, so this window no longer counts as pressing during the
    // command.
    pressedButton = nullptr;
    released->SetPressed(false);
    // A release outside the button fires nothing.
    if (pressedInside)
        released->Fire();
}

void ProgressWindow::CancelByKey()
{
    // The kinds without buttons (writing, releasing) run to their end: a half-written file or half
    // released texts are no state to stop in. The key was meant for the operation and goes with it.
    if (auto* cancel = dynamic_cast<PushButton*>(FindById(kCancelButton)))
        cancel->Fire();
}

CommandTarget* ProgressWindow::ControlCommand(Control& control)
{
    // Both buttons ask the base to stop, and the click is handled here rather than passed to
    // Window. Without a base, only Cancel's discardRequested flag is set.
    if (control.ControlId() == kCancelButton || control.ControlId() == kStopButton) {
        // Stop keeps what was done; Cancel drops the partly read base as well.
        if (control.ControlId() == kCancelButton)
            discardRequested = true;
        if (base)
            base->StopOperation();
        return nullptr;
    }
    return Window::ControlCommand(control);
}

void ProgressWindow::UpdateMenus()
{
    Window::UpdateMenus();
    // Keeps Edit disabled whenever the menus are refreshed while a progress window lives.
    if (MenuItem* edit = EditMenu())
        edit->SetEnabled(false);
}

void ProgressWindow::Draw()
{
    Window::Draw();
    // The bar's box spans 13 to 287 and sits at 50 with a time row, 33 without. The fill starts at
    // 14 and is capped at 272 pixels, so it ends at 286, inside the 1-pixel frame.
    int32_t top = HasTimeLeft() ? 50 : 33;
    Rect frame = MakeProgressRect(13, top, 287, top + 12);
    FrameRectWidth(frame, 1);
    Rect filled = MakeProgressRect(14, top + 1, 14 + std::min(estimate.BarPosition(), ProgressEstimate::kBarWidth - 2),
                                   top + 11);
    // At bar position 0 the fill is empty and nothing is filled.
    if (!filled.IsEmpty())
        FillRectColor(filled, 8);
}

namespace {

// Passes a kind 5 display (and any other) to a progress window while an application exists.
ProgressKind ProgressKindOf(int32_t kind)
{
    // Kinds 1, 3 and 5 map to importing, writing and releasing; every other kind reads.
    switch (kind) {
    case 1: return ProgressKind::Importing;
    case 3: return ProgressKind::Writing;
    case 5: return ProgressKind::Releasing;
    default: return ProgressKind::Reading;
    }
}

}  // namespace

std::unique_ptr<ProgressDisplay> OpenProgressWindow(int32_t kind, Base* base)
{
    // Without a base the file is an empty path. Without an application a plain ProgressDisplay is
    // returned, so the caller always gets a display.
    std::unique_ptr<ProgressWindow> window =
        OpenProgressWindowOnFile(ProgressKindOf(kind), base, base ? base->Path() : FilePath());
    if (!window)
        return std::make_unique<ProgressDisplay>();
    return window;
}

std::unique_ptr<ProgressWindow> OpenProgressWindowOnFile(ProgressKind kind, Base* base, const FilePath& file)
{
    // No application, no window.
    if (!Application::Get())
        return nullptr;
    auto window = std::make_unique<ProgressWindow>(kind, base, file);
    // Started with a zero total, so the estimate is ready before the caller sets the real total.
    window->Start(0, false);
    return window;
}

}  // namespace vek
