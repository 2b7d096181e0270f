// WindowSystem: the headless virtual screen and its queue of injected input.
#include "platform/events/WindowSystem.h"

#include "foundation/services/Clock.h"
#include "platform/events/EventHandlers.h"
#include "platform/events/EventLoop.h"
#include "platform/events/PdfPrinter.h"
#include "platform/events/ProgramEvents.h"

namespace vek {

// Supplies the base window system's do-nothing defaults, the headless window system with its queue
// of injected input, and the default PDF printer. Injected events enter PlatformEventQueue through
// Push, which posts DeliverNext to the main thread. Each DeliverNext run hands one event to
// DeliverPlatformEvent and posts itself again while events remain. A tracking loop takes events
// straight from the front with TakeTrackingEvent. While such a loop sleeps, DeliverNext leaves
// that loop's kinds in the queue until ResumeDelivery posts again. The deliveryScheduled flag
// keeps more than one delivery from being posted at a time.
WindowSystem::~WindowSystem() = default;
HeadlessWindowSystem::~HeadlessWindowSystem() = default;

template <>
WindowSystem& Service<WindowSystem>::Headless()
{
    // A function-local static, built on the first call and shared by every later caller.
    static HeadlessWindowSystem system;
    return system;
}

Rect HeadlessWindowSystem::AvailableScreenArea(Point) { return kScreen; }

bool HeadlessWindowSystem::TakeTrackingEvent(int32_t mode, PlatformEvent& event)
{
    return queue.TakeTrackingEvent(mode, event);
}

// The base class has no queue, so a poll never takes anything here.
bool WindowSystem::TakeEventIf(const EventFilter&, PlatformEvent&, Window*&) { return false; }

void WindowSystem::WindowChanged(Window&, WindowChange) {}

void WindowSystem::WindowDestroyed(Window&) {}

void WindowSystem::MenusRebuilt() {}

bool WindowSystem::ShowFloatingImage(Window&, const Rect&, DrawingPort&) { return false; }

void WindowSystem::RefreshFloatingImage() {}

void WindowSystem::HideFloatingImage() {}

// Hands every request to the registered PdfPrinter; the headless default below completes it
// unprinted.
void WindowSystem::RunPrintJob(ProgramEvent& event) { Service<PdfPrinter>::Get().RunPrintJob(event); }

PdfPrinter::~PdfPrinter() = default;

void PdfPrinter::RunPrintJob(ProgramEvent& event) { CompleteProgramEvent(event); }

template <>
PdfPrinter& Service<PdfPrinter>::Headless()
{
    static PdfPrinter printer;
    return printer;
}

void WindowSystem::RunPageSetup(ProgramEvent& event) { CompleteProgramEvent(event); }

WindowFrameMetrics WindowSystem::FrameMetrics() { return WindowFrameMetrics{}; }

namespace {

// A wheel event counts as neither mouse nor key here, so no tracking loop takes one and
// DeliverNext never holds one back. Example: KeyUp with mode kWaitMouse | kWaitKey (5) is a key,
// and 5 & 4 is set, so it is taken.
bool IsTrackingKind(PlatformEventKind kind, int32_t mode)
{
    const bool mouse = kind == PlatformEventKind::MouseDown || kind == PlatformEventKind::MouseUp ||
                       kind == PlatformEventKind::MouseMoved || kind == PlatformEventKind::MouseDragged;
    const bool key = kind == PlatformEventKind::KeyDown || kind == PlatformEventKind::KeyRepeat ||
                     kind == PlatformEventKind::KeyUp;
    return (mouse && (mode & kWaitMouse)) || (key && (mode & kWaitKey));
}

}  // namespace

bool PlatformEventQueue::TakeTrackingEvent(int32_t mode, PlatformEvent& event)
{
    // Only the front event is looked at. A matching event behind a non-matching one stays put, so
    // the order is kept.
    if (queue.empty() || !IsTrackingKind(queue.front().event.kind, mode))
        return false;
    event = queue.front().event;
    queue.pop_front();
    return true;
}

bool PlatformEventQueue::TakeEventIf(const EventFilter& wanted, PlatformEvent& event, Window*& window)
{
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!wanted(it->event, it->window))
            continue;
        event = it->event;
        window = it->window;
        // Erasing invalidates the iterator, which is harmless because the function returns at
        // once.
        queue.erase(it);
        return true;
    }
    return false;
}

void PlatformEventQueue::Push(PlatformEvent event, Window* window, uint32_t modifiers)
{
    // A zero time means the injector gave none.
    if (event.timeMs == 0)
        event.timeMs = CurrentTimeMs();
    if (!event.hasModifiers) {
        event.hasModifiers = true;
        event.modifiers = modifiers;
    }
    queue.push_back(Queued{event, window});
    // Only one delivery is posted at a time; later pushes ride on the one already scheduled.
    if (!deliveryScheduled) {
        deliveryScheduled = true;
        PostToMainThread([this] { DeliverNext(); });
    }
}

void PlatformEventQueue::ForgetWindow(const Window& window)
{
    std::erase_if(queue, [&window](const Queued& queued) { return queued.window == &window; });
}

void PlatformEventQueue::ResumeDelivery()
{
    if (deliveryScheduled || queue.empty())
        return;
    deliveryScheduled = true;
    PostToMainThread([this] { DeliverNext(); });
}

void PlatformEventQueue::DeliverNext()
{
    // Cleared first, so that a Push or ResumeDelivery made from here on can post again.
    deliveryScheduled = false;
    if (queue.empty())
        return;
    // A sleeping tracking loop takes its own kinds of event; it has the rest served when it wakes.
    if (const int32_t tracked = SleepingTrackerKinds()) {
        if (IsTrackingKind(queue.front().event.kind, tracked))
            return;
    }
    // Copied out before pop_front destroys the element.
    Queued next = queue.front();
    queue.pop_front();
    // One event per turn of the loop, as a real queue would serve them; the rest follow.
    if (!queue.empty()) {
        // Posted before the delivery, so the flag is already true while the handler runs and a
        // Push from it posts nothing more.
        deliveryScheduled = true;
        PostToMainThread([this] { DeliverNext(); });
    }
    DeliverPlatformEvent(next.event, next.window);
}

}  // namespace vek
