// DesktopWindowSystem: the window system on a display, under GTK 3 on X11.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/events/WindowSystem.h"

struct _GtkWidget;
union _GdkEvent;
struct _cairo;

namespace vek {

class DesktopWindow;

// Every shown Window of the program gets a GTK window of its own (DesktopWindow) that shows the
// window's backing surface and turns the display's input into platform events, served through the
// same queue as injected input. GTK is called from the main thread only.
class DesktopWindowSystem final : public WindowSystem {
public:
    DesktopWindowSystem();
    ~DesktopWindowSystem() override;

    bool HasDisplay() const override { return true; }
    Rect AvailableScreenArea(Point global) override;
    uint32_t CurrentModifiers() override;
    bool TakeTrackingEvent(int32_t mode, PlatformEvent& event) override;
    void ResumeEventDelivery() override { queue.ResumeDelivery(); }
    bool TakeEventIf(const EventFilter& wanted, PlatformEvent& event, Window*& window) override;
    void WindowChanged(Window& window, WindowChange change) override;
    void WindowDestroyed(Window& window) override;
    void MenusRebuilt() override;
    bool ShowFloatingImage(Window& owner, const Rect& global, DrawingPort& image) override;
    void RefreshFloatingImage() override;
    void HideFloatingImage() override;
    WindowFrameMetrics FrameMetrics() override;
    int32_t ScaleFactor() override;
    void RunPrintJob(ProgramEvent& event) override;
    void RunPageSetup(ProgramEvent& event) override;

    // An event of the display for the window (null: the application).
    void Queue(const PlatformEvent& event, Window* window);
    int32_t QueuedEvents() const { return queue.Size(); }
    // The GTK window that shows the window; null while it is not shown.
    DesktopWindow* Find(const Window& window);
    // The desktop reported the frame it puts around windows (once a window is mapped). A window
    // manager still framing the window can report nonsense (a title bar of hundreds of pixels) or no
    // frame yet: such a measurement is not taken (false), so that placement never works in an area
    // that is gone, and the window measures again at its next configure. Without a window manager no
    // frame is ever seen, and the frame stays none.
    bool RecordFrameExtents(int32_t top, int32_t side);
    void RecordMenuBarHeight(int32_t height);
    // The desktop's title bar above a window, without the menu bar that FrameMetrics counts in for
    // placing windows (a dialog has none).
    int32_t TitleBarHeight() const { return frameTop; }
    // One of the windows gained or lost the keyboard focus; the application follows once the focus
    // settled.
    void FocusChanged();
    // A window that gained the focus during a poll (PollWindowSystem) is activated afterwards, when it
    // is still shown.
    void ActivateIfShown(Window* window);
    // A window drawn during a poll from its surface as it was is drawn afresh, when it is still shown.
    void RedrawIfShown(Window* window);
    // The close box of a window was clicked: the window closes when it allows it (a dialog never does).
    void CloseFromCloseBox(Window* window);

    // The floating list's signal handlers' bodies.
    bool DrawFloating(_cairo* cr);
    void FloatingInput(const PlatformEvent& event);
    // A key that came to the list (its grab holds them): the keys of the window it belongs to.
    bool FloatingKey(const _GdkEvent& event);
    // While a floating list is open it is the only thing the user works with: a quit, a menu choice
    // or a close box only closes the list (as Escape would), so that nothing its tracking loop still
    // uses goes away under it. True when a list was open.
    bool DismissFloatingList();

private:
    // Larger than any window manager's decoration; a larger measurement was taken mid-framing.
    static constexpr int32_t kMostTitleBarHeight = 100;
    static constexpr int32_t kMostFrameSide = 50;

    PlatformEventQueue queue;
    _GtkWidget* floating = nullptr;  // the popup window of the floating list, while one is shown
    DrawingPort* floatingImage = nullptr;
    Window* floatingOwner = nullptr;
    std::unordered_map<const Window*, std::unique_ptr<DesktopWindow>> windows;
    int32_t frameTop = 0;
    int32_t frameSide = 0;
    int32_t menuBarHeight = 0;
    bool applicationActive = false;
    bool focusCheckPosted = false;
};

// Opens the display (X11 only) and registers the desktop window system (with its printing) and the
// desktop's clipboard; false (nothing registered) when no display can be opened.
[[nodiscard]] bool StartDesktopServices(int* argc, char*** argv);

}  // namespace vek
