// DesktopWindow: the GTK window that shows one window of the program.
#pragma once

#include <cstdint>

#include "drawing/Geometry.h"
#include "gui/desktop/InputTranslation.h"
#include "gui/desktop/GtkHandles.h"

struct _GtkWidget;
union _GdkEvent;
struct _cairo;

namespace vek {

class DesktopWindowSystem;
class Window;

// A toplevel with the menu bar (not for dialogs) above a drawing area of the window's content size.
// The drawing area paints the window's backing surface as it is, after drawing what waits in the
// update region; the area's events become platform events in global coordinates.
class DesktopWindow {
public:
    DesktopWindow(DesktopWindowSystem& system, Window& window);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    void Show();
    // Raises the shown window and gives it the focus once each time the program makes it the active
    // window (a window brought forward); `active` false forgets that it was raised. Without a window
    // manager the desktop never reports the window active, so raising it on every activation would
    // answer each focus event the raise causes with another raise.
    void FollowActivation(bool active);
    void SyncTitle();
    void SyncFrame();
    void QueueRedraw();
    // The redraw a draw during a long operation's poll left for later (the program's work waits for
    // the poll's end, and so does this).
    void RedrawHeld();
    void RebuildMenuBar();
    _GtkWidget* Toplevel() const { return toplevel.get(); }
    _GtkWidget* Area() const { return area; }
    Window& Owner() const { return window; }
    bool HasFocus() const;

    // The signal handlers' bodies.
    bool Draw(_cairo* cr);
    void Allocated(int32_t width, int32_t height);
    void Configured();
    bool Button(const _GdkEvent& event);
    bool Motion(const _GdkEvent& event);
    bool Scroll(const _GdkEvent& event);
    bool Key(const _GdkEvent& event);
    bool CloseRequested();
    void Focus(bool in);

private:
    Point Global(double x, double y) const;
    int32_t MenuBarHeight() const;
    int32_t MenuBarMinimumWidth() const;
    // True while the desktop's answers to a frame the program set are still arriving (a negative
    // position or size is not compared); each call counts one answer.
    bool Settling(int32_t top, int32_t left, int32_t height, int32_t width);
    // The program's window takes the place or size the desktop shows (the user moved or resized it).
    void FollowDesktop(const OriginSize& shown);

    static constexpr int32_t kFrameEventsToSettle = 6;

    DesktopWindowSystem& system;
    Window& window;
    GtkWidgetHandle toplevel;
    _GtkWidget* menuBar = nullptr;  // owned by the toplevel
    _GtkWidget* area = nullptr;     // owned by the toplevel
    ClickCounter clicks;
    bool settingBounds = false;
    bool widening = false;
    bool drawing = false;
    bool extentsRecorded = false;
    bool presented = false;
    bool redrawHeld = false;  // a redraw waits for the end of the poll that painted the surface as it was
    bool following = false;  // within FollowDesktop, which sets the frame followed
    OriginSize followed;
    int32_t pendingFrameEvents = 0;
};

}  // namespace vek
