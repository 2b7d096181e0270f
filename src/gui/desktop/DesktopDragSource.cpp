// DesktopDragSource: one drag at a time; its offer stays until GTK ends the drag.
#include "gui/desktop/DesktopDragSource.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "drawing/Region.h"
#include "gui/desktop/DesktopWindow.h"
#include "gui/desktop/DesktopWindowSystem.h"

namespace vek {

namespace {

// The info numbers of the drag's targets.
enum class OfferedKind : guint { Link = 1, Text = 2, Uris = 3 };

// The name the link target is offered under and its data is typed with; a drop target must ask for
// exactly this name.
constexpr const char* kLinkDragType = "application/x-vek-link";
// The icon shows at most this much of the outline.
constexpr int32_t kDragIconLimit = 400;

// The offer is held by value so that later data requests can be answered from it; the target list
// holds one reference, which ForgetRunningDrag releases.
struct RunningDrag {
    DragOffer offer;
    GdkDragContext* context = nullptr;
    GtkTargetList* targets = nullptr;
};

// One drag shared by every window's area, so the signal handlers and the static accessors need no
// window to find it.
RunningDrag runningDrag;

void ForgetRunningDrag()
{
    if (runningDrag.targets)
        gtk_target_list_unref(runningDrag.targets);
    // Resetting every field means a late callback for the old context no longer matches.
    runningDrag = RunningDrag{};
}

void OnDragDataGet(GtkWidget*, GdkDragContext* context, GtkSelectionData* data, guint info, guint, gpointer)
{
    // Requests for any other context, such as a drag cancelled by a newer one, are ignored.
    if (context != runningDrag.context)
        return;
    const DragOffer& offer = runningDrag.offer;
    // The info number is the one the target was given in StartDrag.
    switch (OfferedKind(info)) {
    case OfferedKind::Link:
        // Format 8 carries the link's bytes as they are, with no terminating zero.
        gtk_selection_data_set(data, gdk_atom_intern_static_string(kLinkDragType), 8,
                               reinterpret_cast<const guchar*>(offer.link.data()), gint(offer.link.size()));
        break;
    case OfferedKind::Text: gtk_selection_data_set_text(data, offer.text.data(), gint(offer.text.size())); break;
    case OfferedKind::Uris: {
        // A path that g_filename_to_uri cannot convert is left out of the list.
        std::vector<gchar*> uris;
        for (const std::string& path : offer.paths)
            if (gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr))
                uris.push_back(uri);
        // The null end is what gtk_selection_data_set_uris needs to stop, and g_free does nothing
        // with it.
        uris.push_back(nullptr);
        gtk_selection_data_set_uris(data, uris.data());
        for (gchar* uri : uris)
            g_free(uri);
        break;
    }
    }
}

void OnDragEnd(GtkWidget*, GdkDragContext* context, gpointer)
{
    // Only the running drag's end clears the state; otherwise the end of an older, cancelled drag
    // would wipe a newer one.
    if (context == runningDrag.context)
        ForgetRunningDrag();
}

// The outline as the drag's icon, placed so that it keeps its place under the pointer.
void SetOutlineIcon(GdkDragContext* context, const Region& outline, double pointerX, double pointerY)
{
    const Rect bounds = outline.Bounds();
    // Each side is kept between 1 and 400 pixels: an outline 1000 by 30 gives an icon 400 by 30,
    // drawn from the outline's top left with the rest cut off.
    const int32_t width = std::clamp<int32_t>(bounds.Width(), 1, kDragIconLimit);
    const int32_t height = std::clamp<int32_t>(bounds.Height(), 1, kDragIconLimit);
    cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(icon) != CAIRO_STATUS_SUCCESS) {
        // No icon: GTK's own stands in.
        cairo_surface_destroy(icon);
        return;
    }
    cairo_t* cr = cairo_create(icon);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_set_line_width(cr, 1);
    for (int32_t i = 0, n = outline.RectCount(); i < n; ++i) {
        const Rect r = outline.RectAt(i);
        // The +0.5 puts the 1-pixel line on pixel centres, and the -1 keeps the right and bottom
        // edges inside: a rect 50 wide at the bounds' left edge strokes from x 0.5 over a width of
        // 49.
        cairo_rectangle(cr, r.left - bounds.left + 0.5, r.top - bounds.top + 0.5, r.Width() - 1, r.Height() - 1);
    }
    cairo_stroke(cr);
    cairo_destroy(cr);
    // The pointer sits pointerX - bounds.left into the icon: with bounds.left 100 and the pointer
    // at 130, that is 30 pixels in.
    cairo_surface_set_device_offset(icon, bounds.left - pointerX, bounds.top - pointerY);
    gtk_drag_set_icon_surface(context, icon);
    cairo_surface_destroy(icon);
}

}  // namespace

void DesktopDragSource::StartDrag(Window& window, const Region& outline, const DragOffer& offer)
{
    // Recorded before any check, so the offer is kept even when no drag starts.
    last = offer;
    DesktopWindow* shown = system.Find(window);
    // An unrealized area has no GdkWindow, which the pointer query and the drag both need.
    if (!shown || offer.IsEmpty() || !gtk_widget_get_realized(shown->Area()))
        return;
    GtkWidget* area = shown->Area();
    // The handlers are connected only once per area, marked by object data; they get no user data
    // and go through runningDrag instead.
    if (!g_object_get_data(G_OBJECT(area), "vek-drag-source")) {
        g_signal_connect(area, "drag-data-get", G_CALLBACK(OnDragDataGet), nullptr);
        g_signal_connect(area, "drag-end", G_CALLBACK(OnDragEnd), nullptr);
        g_object_set_data(G_OBJECT(area), "vek-drag-source", GINT_TO_POINTER(1));
    }
    // A drag still under way is cancelled first; its later drag-end then no longer matches the new
    // context.
    if (runningDrag.context)
        gtk_drag_cancel(runningDrag.context);
    ForgetRunningDrag();
    // The info numbers given here are how OnDragDataGet tells apart which kind was asked for.
    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    if (!offer.link.empty())
        gtk_target_list_add(targets, gdk_atom_intern_static_string(kLinkDragType), 0, guint(OfferedKind::Link));
    if (!offer.text.empty())
        gtk_target_list_add_text_targets(targets, guint(OfferedKind::Text));
    if (!offer.paths.empty())
        gtk_target_list_add_uri_targets(targets, guint(OfferedKind::Uris));
    runningDrag.offer = offer;
    runningDrag.targets = targets;
    // The pointer's position in the area's window, or 0,0 when the seat has no pointer; it places
    // both the drag's start and the icon.
    double x = 0;
    double y = 0;
    GdkWindow* gdkWindow = gtk_widget_get_window(area);
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(area));
    if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr)
        gdk_window_get_device_position_double(gdkWindow, pointer, &x, &y, nullptr);
    runningDrag.context =
        gtk_drag_begin_with_coordinates(area, targets, GDK_ACTION_COPY, 1, nullptr, int(x), int(y));
    // A drag that fails to begin leaves no state behind.
    if (!runningDrag.context) {
        ForgetRunningDrag();
        return;
    }
    SetOutlineIcon(runningDrag.context, outline, x, y);
}

GdkDragContext* DesktopDragSource::CurrentDrag() { return runningDrag.context; }

// The names are as the context lists them, so a single text offer shows up as several text target
// names.
std::vector<std::string> DesktopDragSource::CurrentDragTypes()
{
    std::vector<std::string> names;
    if (!runningDrag.context)
        return names;
    for (GList* item = gdk_drag_context_list_targets(runningDrag.context); item; item = item->next) {
        gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(item->data));
        names.emplace_back(name);
        g_free(name);
    }
    return names;
}

}  // namespace vek
