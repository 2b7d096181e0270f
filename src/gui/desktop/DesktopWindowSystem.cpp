// DesktopWindowSystem: GTK windows for the program's windows, the screens, and the desktop's start-up.
#include "gui/desktop/DesktopWindowSystem.h"

#include <clocale>
#include <gtk/gtk.h>

#include <algorithm>

#include "gui/desktop/DesktopClipboard.h"
#include "gui/desktop/DesktopDragSource.h"
#include "gui/desktop/DesktopFileDialogs.h"
#include "gui/desktop/DesktopPrinting.h"
#include "gui/desktop/DesktopWindow.h"
#include "gui/desktop/InputTranslation.h"
#include "drawing/DrawingPort.h"
#include "gui/Application.h"
#include "gui/PdfPrinting.h"
#include "gui/Window.h"
#include "platform/events/EventHandlers.h"
#include "platform/events/EventLoop.h"
#include "platform/events/ProgramEvents.h"
#include "platform/events/UiLock.h"

namespace vek {

DesktopWindowSystem::DesktopWindowSystem() = default;
DesktopWindowSystem::~DesktopWindowSystem() = default;

Rect DesktopWindowSystem::AvailableScreenArea(Point global)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return HeadlessWindowSystem::kScreen;
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, global.h, global.v);
    if (!monitor)
        monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return HeadlessWindowSystem::kScreen;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    return Rect{ClampCoordinate(area.y), ClampCoordinate(area.x), ClampCoordinate(area.y + area.height),
                ClampCoordinate(area.x + area.width)};
}

uint32_t DesktopWindowSystem::CurrentModifiers()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(display);
    uint32_t state = keymap ? gdk_keymap_get_modifier_state(keymap) : 0;
    // The pointer's state holds what the keymap may not report (under a virtual server, for one).
    if (GdkSeat* seat = gdk_display_get_default_seat(display))
        if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
            GdkModifierType pointerState{};
            gdk_device_get_state(pointer, gdk_get_default_root_window(), nullptr, &pointerState);
            state |= uint32_t(pointerState);
        }
    return ModifiersFromGdkState(state);
}

bool DesktopWindowSystem::TakeTrackingEvent(int32_t mode, PlatformEvent& event)
{
    return queue.TakeTrackingEvent(mode, event);
}

bool DesktopWindowSystem::TakeEventIf(const EventFilter& wanted, PlatformEvent& event, Window*& window)
{
    return queue.TakeEventIf(wanted, event, window);
}

void DesktopWindowSystem::Queue(const PlatformEvent& event, Window* window) { queue.Push(event, window, CurrentModifiers()); }

DesktopWindow* DesktopWindowSystem::Find(const Window& window)
{
    auto it = windows.find(&window);
    return it == windows.end() ? nullptr : it->second.get();
}

void DesktopWindowSystem::WindowChanged(Window& window, WindowChange change)
{
    DesktopWindow* shown = Find(window);
    switch (change) {
    case WindowChange::Visibility:
        if (window.Platform().shown && window.IsVisible()) {
            if (!shown) {
                auto made = std::make_unique<DesktopWindow>(*this, window);
                shown = made.get();
                windows.emplace(&window, std::move(made));
            }
            shown->Show();
        } else if (shown) {
            // A hidden window has no window on the screen; showing it again makes a new one.
            windows.erase(&window);
        }
        break;
    case WindowChange::Frame:
        if (shown)
            shown->SyncFrame();
        break;
    case WindowChange::Title:
        if (shown)
            shown->SyncTitle();
        // Windows owned by this one show its title after theirs.
        for (auto& [other, desktopWindow] : windows)
            if (other->Owner() == &window)
                desktopWindow->SyncTitle();
        break;
    case WindowChange::Highlight:
        // A window the program activated (the Window menu, an editor brought forward) comes to the
        // front on the desktop too; one the desktop activated is there already.
        if (shown)
            shown->FollowActivation(window.IsActive());
        break;
    case WindowChange::Content:
        if (shown)
            shown->QueueRedraw();
        break;
    }
}

void DesktopWindowSystem::RunPrintJob(ProgramEvent& event)
{
    // A job that names its PDF file prints the same pages as without a display, with no dialog.
    auto* window = static_cast<Window*>(event.userData);
    if (window && IsPdfPrintRequest(*window))
        WindowSystem::RunPrintJob(event);
    else
        RunDesktopPrintJob(event);
}

void DesktopWindowSystem::RunPageSetup(ProgramEvent& event)
{
    DesktopWindow* shown = event.window ? Find(*event.window) : nullptr;
    RunDesktopPageSetup(event, shown ? GTK_WINDOW(shown->Toplevel()) : nullptr);
}

void DesktopWindowSystem::WindowDestroyed(Window& window)
{
    if (floatingOwner == &window)
        HideFloatingImage();
    ForgetPrintWindow(window);
    queue.ForgetWindow(window);
    windows.erase(&window);
}

namespace {

DesktopWindowSystem& Desktop(gpointer data) { return *static_cast<DesktopWindowSystem*>(data); }

gboolean OnFloatingDraw(GtkWidget*, cairo_t* cr, gpointer data) { return Desktop(data).DrawFloating(cr) ? TRUE : FALSE; }

// The list takes the pointer once it is on the screen: moves and clicks outside it, and the release
// of the press that opened it, come to it then. Over a modal dialog GTK hands every event of another
// window to the dialog, the list's clicks and drags too: the list becomes GTK's grab as well while it
// is shown, and the keys that then come to it go on to the window it belongs to.
gboolean OnFloatingMapped(GtkWidget* widget, GdkEvent*, gpointer)
{
    if (GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget)))
        gdk_seat_grab(seat, gtk_widget_get_window(widget), GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr, nullptr,
                      nullptr, nullptr);
    gtk_grab_add(widget);
    return FALSE;
}

gboolean OnFloatingKey(GtkWidget*, GdkEvent* event, gpointer data)
{
    return Desktop(data).FloatingKey(*event) ? TRUE : FALSE;
}

gboolean OnFloatingPointer(GtkWidget*, GdkEvent* event, gpointer data)
{
    PlatformEvent platformEvent;
    double x = 0;
    double y = 0;
    uint32_t state = 0;
    if (event->type == GDK_BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE) {
        if (event->button.button != 1 && event->button.button != 3)
            return TRUE;
        platformEvent.kind =
            event->type == GDK_BUTTON_PRESS ? PlatformEventKind::MouseDown : PlatformEventKind::MouseUp;
        platformEvent.button = event->button.button == 1 ? 1 : 2;
        platformEvent.clickCount = 1;
        x = event->button.x_root;
        y = event->button.y_root;
        state = event->button.state;
    } else if (event->type == GDK_MOTION_NOTIFY) {
        platformEvent.kind = (event->motion.state & (GDK_BUTTON1_MASK | GDK_BUTTON3_MASK))
                                 ? PlatformEventKind::MouseDragged
                                 : PlatformEventKind::MouseMoved;
        x = event->motion.x_root;
        y = event->motion.y_root;
        state = event->motion.state;
    } else {
        return TRUE;  // the desktop's own double-click events
    }
    platformEvent.hasModifiers = true;
    platformEvent.modifiers = ModifiersFromGdkState(state);
    platformEvent.location = Point{ClampCoordinate(int32_t(y)), ClampCoordinate(int32_t(x))};
    Desktop(data).FloatingInput(platformEvent);
    return TRUE;
}

}  // namespace

bool DesktopWindowSystem::ShowFloatingImage(Window& owner, const Rect& global, DrawingPort& image)
{
    HideFloatingImage();
    DesktopWindow* shown = Find(owner);
    if (!shown)
        return false;
    GtkWidget* popup = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_type_hint(GTK_WINDOW(popup), GDK_WINDOW_TYPE_HINT_COMBO);
    gtk_window_set_transient_for(GTK_WINDOW(popup), GTK_WINDOW(shown->Toplevel()));
    gtk_widget_set_app_paintable(popup, TRUE);
    gtk_widget_add_events(popup, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    gtk_window_move(GTK_WINDOW(popup), global.left, global.top);
    // The window has no child to ask for a size: it keeps the list's size by a request of its own.
    gtk_widget_set_size_request(popup, std::max(global.Width(), 1), std::max(global.Height(), 1));
    gtk_window_resize(GTK_WINDOW(popup), std::max(global.Width(), 1), std::max(global.Height(), 1));
    g_signal_connect(popup, "draw", G_CALLBACK(OnFloatingDraw), this);
    g_signal_connect(popup, "map-event", G_CALLBACK(OnFloatingMapped), this);
    g_signal_connect(popup, "button-press-event", G_CALLBACK(OnFloatingPointer), this);
    g_signal_connect(popup, "button-release-event", G_CALLBACK(OnFloatingPointer), this);
    g_signal_connect(popup, "motion-notify-event", G_CALLBACK(OnFloatingPointer), this);
    g_signal_connect(popup, "key-press-event", G_CALLBACK(OnFloatingKey), this);
    g_signal_connect(popup, "key-release-event", G_CALLBACK(OnFloatingKey), this);
    floating = popup;
    floatingImage = &image;
    floatingOwner = &owner;
    gtk_widget_show(popup);
    return true;
}

void DesktopWindowSystem::RefreshFloatingImage()
{
    if (floating)
        gtk_widget_queue_draw(floating);
}

void DesktopWindowSystem::HideFloatingImage()
{
    if (!floating)
        return;
    GtkWidget* popup = floating;
    floating = nullptr;
    floatingImage = nullptr;
    floatingOwner = nullptr;
    g_signal_handlers_disconnect_by_data(popup, this);
    gtk_grab_remove(popup);
    if (GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(popup)))
        gdk_seat_ungrab(seat);
    gtk_widget_destroy(popup);
}

bool DesktopWindowSystem::DrawFloating(cairo_t* cr)
{
    if (!floatingImage || !floatingImage->Surface() ||
        cairo_surface_status(floatingImage->Surface()) != CAIRO_STATUS_SUCCESS)
        return true;
    cairo_save(cr);
    cairo_set_source_surface(cr, floatingImage->Surface(), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

void DesktopWindowSystem::FloatingInput(const PlatformEvent& event)
{
    if (floatingOwner)
        Queue(event, floatingOwner);
}

bool DesktopWindowSystem::FloatingKey(const _GdkEvent& event)
{
    DesktopWindow* shown = floatingOwner ? Find(*floatingOwner) : nullptr;
    return shown && shown->Key(event);
}

bool DesktopWindowSystem::DismissFloatingList()
{
    if (!floatingOwner)
        return false;
    PlatformEvent escape;
    escape.kind = PlatformEventKind::KeyDown;
    escape.character = 27;
    escape.location = LatestMouseLocation();
    Queue(escape, floatingOwner);
    return true;
}

void DesktopWindowSystem::MenusRebuilt()
{
    for (auto& [window, desktopWindow] : windows)
        desktopWindow->RebuildMenuBar();
}

WindowFrameMetrics DesktopWindowSystem::FrameMetrics()
{
    if (menuBarHeight == 0) {
        // Placement needs the menu bar's height before the first window exists: a bar with one item
        // measures it.
        GtkWidget* bar = gtk_menu_bar_new();
        g_object_ref_sink(bar);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), gtk_menu_item_new_with_label("X"));
        gtk_widget_show_all(bar);
        gint minimum = 0;
        gint natural = 0;
        gtk_widget_get_preferred_height(bar, &minimum, &natural);
        gtk_widget_destroy(bar);
        g_object_unref(bar);
        menuBarHeight = natural;
    }
    return WindowFrameMetrics{frameTop + menuBarHeight, frameSide};
}

int32_t DesktopWindowSystem::ScaleFactor()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    return monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
}

bool DesktopWindowSystem::RecordFrameExtents(int32_t top, int32_t side)
{
    if (top < 0 || top > kMostTitleBarHeight || side < 0 || side > kMostFrameSide)
        return false;
    // No frame at all: a desktop without a window manager, or one that has not framed this window
    // yet. It leaves a frame seen before as it was, and the window measures again later.
    if (top == 0 && side == 0)
        return false;
    frameTop = top;
    frameSide = side;
    return true;
}

void DesktopWindowSystem::RecordMenuBarHeight(int32_t height) { menuBarHeight = height; }

void DesktopWindowSystem::FocusChanged()
{
    if (focusCheckPosted)
        return;
    focusCheckPosted = true;
    // Focus moves out of one window before it arrives in the next: the application is inactive only
    // when, once that settled, none of its windows has the focus.
    PostToMainThread([this] {
        focusCheckPosted = false;
        bool any = false;
        for (auto& [window, desktopWindow] : windows)
            any = any || desktopWindow->HasFocus();
        if (any != applicationActive) {
            applicationActive = any;
            HandleApplicationActivation(any);
        }
    });
}

void DesktopWindowSystem::ActivateIfShown(Window* window)
{
    if (window && windows.find(window) != windows.end())
        HandleWindowActivation(*window, true);
}

void DesktopWindowSystem::RedrawIfShown(Window* window)
{
    auto it = windows.find(window);
    if (it != windows.end())
        it->second->RedrawHeld();
}

void DesktopWindowSystem::CloseFromCloseBox(Window* window)
{
    // The window may have gone while the request waited.
    if (!window || windows.find(window) == windows.end() || DismissFloatingList())
        return;
    HandlerUiLock lock;
    if (window->Kind() == kKindDialogWindow)
        return;
    CommandTarget::CloseIfAllowed(window, CloseMode::Normal);
    RefreshAfterAction();
}

bool StartDesktopServices(int* argc, char*** argv)
{
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(argc, argv))
        return false;
    // GTK puts the user's locale in force. Numbers the program reads and writes through the C library
    // (files, settings, typed fields) keep the one form whatever the locale; the user's separators
    // are shown through the program's own.
    setlocale(LC_NUMERIC, "C");
    static DesktopWindowSystem system;
    Service<WindowSystem>::Register(&system);
    static DesktopClipboard clipboard;
    Service<ClipboardService>::Register(&clipboard);
    static DesktopFileDialogs fileDialogs;
    Service<FileDialogService>::Register(&fileDialogs);
    static DesktopDragSource dragSource(system);
    Service<DragSource>::Register(&dragSource);
    return true;
}

}  // namespace vek
