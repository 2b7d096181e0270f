// DesktopDrops: the drop target of the desktop windows and the translation of what is dropped.
#include "gui/desktop/DesktopDrops.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>

#include "gui/Application.h"
#include "gui/TransferData.h"
#include "gui/Window.h"
#include "platform/FilePath.h"
#include "platform/events/UiLock.h"

namespace vek {

namespace {

// The order is the order of preference; the info is the DropKind, so both text names map to Text.
const GtkTargetEntry kDropTargets[] = {
    {const_cast<gchar*>("text/uri-list"), 0, guint(DropKind::Uris)},
    {const_cast<gchar*>("application/x-vek-link"), 0, guint(DropKind::Link)},
    {const_cast<gchar*>("text/plain;charset=utf-8"), 0, guint(DropKind::Text)},
    {const_cast<gchar*>("UTF8_STRING"), 0, guint(DropKind::Text)},
};

// Keeps coordinates within the 16-bit range: an x of 40000 becomes 32767.
int16_t ClampDropCoordinate(gint value) { return int16_t(std::clamp<gint>(value, INT16_MIN, INT16_MAX)); }

void OnDragDataReceived(GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* data, guint info,
                        guint time, gpointer user)
{
    // This is the window passed to AcceptDropsOn.
    auto& window = *static_cast<Window*>(user);
    std::vector<std::unique_ptr<TransferData>> packages;
    if (info == guint(DropKind::Uris)) {
        std::vector<std::string> uris;
        if (gchar** list = gtk_selection_data_get_uris(data)) {
            // The NUL-terminated URI list is copied before it is freed.
            for (gchar** uri = list; *uri; ++uri)
                uris.emplace_back(*uri);
            g_strfreev(list);
        }
        packages = PackagesForUris(uris);
    } else {
        const gint length = gtk_selection_data_get_length(data);
        const guchar* bytes = gtk_selection_data_get_data(data);
        // A failed transfer gives a negative length, and that, like an empty one, yields no
        // package.
        if (length > 0 && bytes)
            if (auto package = PackageForText(DropKind(info), std::string_view(reinterpret_cast<const char*>(bytes), size_t(length))))
                packages.push_back(std::move(package));
    }
    // The drop counts as taken only when at least one package was made.
    const bool taken = !packages.empty();
    // The drawing area shows the window's content at its own origin: its coordinates are the window's.
    PostDroppedPackages(window, Point{ClampDropCoordinate(y), ClampDropCoordinate(x)}, std::move(packages));
    // With delete FALSE, a drop is only ever a copy.
    gtk_drag_finish(context, taken ? TRUE : FALSE, FALSE, time);
}

}  // namespace

std::vector<std::unique_ptr<TransferData>> PackagesForUris(std::span<const std::string> uris)
{
    std::vector<std::unique_ptr<TransferData>> packages;
    // Walking in reverse puts the last dropped item first.
    for (auto uri = uris.rbegin(); uri != uris.rend(); ++uri) {
        gchar* local = g_filename_from_uri(uri->c_str(), nullptr, nullptr);
        if (!local)
            continue;  // not a file of this machine
        FilePath path(std::string_view{local});
        // The folder test uses the local name, so it must run before that name is freed.
        const bool folder = g_file_test(local, G_FILE_TEST_IS_DIR);
        g_free(local);
        auto package = std::make_unique<TransferData>();
        package->AddFile(folder ? kTransferFolder : kTransferFile, path);
        packages.push_back(std::move(package));
    }
    return packages;
}

std::unique_ptr<TransferData> PackageForText(DropKind kind, std::string_view bytes)
{
    // Text from elsewhere ends with a terminating zero at times; it is no part of the text.
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.remove_suffix(1);
    // The size must fit the int32_t count that AddBytes takes.
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX))
        return nullptr;
    auto package = std::make_unique<TransferData>();
    package->AddBytes(kind == DropKind::Link ? kTransferLinkText : kTransferText, bytes.data(), int32_t(bytes.size()));
    return package;
}

void AcceptDropsOn(GtkWidget* area, Window& window)
{
    // GTK_DEST_DEFAULT_ALL lets GTK handle the highlighting and fetch the data of the first
    // matching target on drop.
    gtk_drag_dest_set(area, GTK_DEST_DEFAULT_ALL, kDropTargets, G_N_ELEMENTS(kDropTargets), GDK_ACTION_COPY);
    // The window's address is the handler's data, so the window must outlive the area's signals.
    g_signal_connect(area, "drag-data-received", G_CALLBACK(OnDragDataReceived), &window);
}

void PostDroppedPackages(Window& window, Point point, std::vector<std::unique_ptr<TransferData>> packages)
{
    // An empty drop leaves the current drop window untouched.
    if (packages.empty())
        return;
    HandlerUiLock lock;
    // The receiver is set before any package is posted.
    Application::SetCurrentDropWindow(&window);
    for (auto& package : packages) {
        package->dropPoint = point;
        TransferData::PostDropOrDiscard(std::move(package));
    }
}

}  // namespace vek
