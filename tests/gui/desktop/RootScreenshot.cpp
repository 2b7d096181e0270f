// vek-root-screenshot: saves the root window of the display as a PNG (the Xvfb session's artifact)
// and, given a golden image, compares them loosely: the same size, and at most 0.5% of the pixels
// differing by more than 48 in a colour channel (fonts and themes may move a few pixels; a missing
// window, menu bar or content does not pass). Given a rectangle of the screen besides, only that is
// compared, and strictly: two pictures of one session, where no pixel in it may differ.
// With "--crop" and a rectangle it saves only that part of the screen: a window's picture.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// GLib's, GTK's and D-Bus's own process-wide allocations are not the tool's leaks.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n";
}

namespace {

// The part of the screen compared: all of it, or a rectangle where every pixel counts.
struct Area {
    int left = 0;
    int top = 0;
    int width = -1;
    int height = -1;
    bool strict = false;
};

bool LooselyEqual(GdkPixbuf* shot, const char* goldenPath, const Area& area)
{
    GError* error = nullptr;
    GdkPixbuf* golden = gdk_pixbuf_new_from_file(goldenPath, &error);
    if (!golden) {
        std::fprintf(stderr, "vek-root-screenshot: %s\n", error ? error->message : "cannot read the golden image");
        if (error)
            g_error_free(error);
        return false;
    }
    const int width = gdk_pixbuf_get_width(shot);
    const int height = gdk_pixbuf_get_height(shot);
    bool equal = width == gdk_pixbuf_get_width(golden) && height == gdk_pixbuf_get_height(golden);
    if (!equal)
        std::fprintf(stderr, "vek-root-screenshot: %dx%d, the golden image is %dx%d\n", width, height,
                     gdk_pixbuf_get_width(golden), gdk_pixbuf_get_height(golden));
    long differing = 0;
    const int top = std::clamp(area.top, 0, height);
    const int bottom = area.height < 0 ? height : std::clamp(area.top + area.height, top, height);
    const int left = std::clamp(area.left, 0, width);
    const int right = area.width < 0 ? width : std::clamp(area.left + area.width, left, width);
    for (int y = top; equal && y < bottom; ++y) {
        const guchar* a = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot);
        const guchar* b = gdk_pixbuf_get_pixels(golden) + y * gdk_pixbuf_get_rowstride(golden);
        const int stepA = gdk_pixbuf_get_n_channels(shot);
        const int stepB = gdk_pixbuf_get_n_channels(golden);
        for (int x = left; x < right; ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a[x * stepA + c]) - int(b[x * stepB + c])) > 48) {
                    ++differing;
                    break;
                }
    }
    if (equal && area.strict) {
        std::fprintf(stderr, "vek-root-screenshot: %ld pixels of the area differ\n", differing);
        equal = differing == 0;
    } else if (equal) {
        const double share = double(differing) / double(long(width) * height);
        std::fprintf(stderr, "vek-root-screenshot: %.2f%% of the pixels differ from the golden image\n", share * 100);
        equal = share <= 0.005;
    }
    g_object_unref(golden);
    return equal;
}

}  // namespace

int main(int argc, char** argv)
{
    // "--crop LEFT TOP WIDTH HEIGHT" saves only that part of the screen (a window's picture), clipped
    // to the screen, and compares nothing.
    const bool crop = argc == 7 && std::string_view(argv[2]) == "--crop";
    if (argc != 2 && argc != 3 && argc != 7) {
        std::fputs("usage: vek-root-screenshot OUT.png [GOLDEN.png [LEFT TOP WIDTH HEIGHT]]\n"
                   "       vek-root-screenshot OUT.png --crop LEFT TOP WIDTH HEIGHT\n",
                   stderr);
        return 2;
    }
    Area area;
    if (argc == 7) {
        area = Area{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), true};
        if (area.width <= 0 || area.height <= 0) {
            std::fputs("vek-root-screenshot: the area is empty\n", stderr);
            return 2;
        }
    }
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fputs("vek-root-screenshot: no display\n", stderr);
        return 1;
    }
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    if (!shot)
        return 1;
    if (crop) {
        const int left = std::clamp(area.left, 0, gdk_pixbuf_get_width(shot) - 1);
        const int top = std::clamp(area.top, 0, gdk_pixbuf_get_height(shot) - 1);
        const int width = std::min(area.width, gdk_pixbuf_get_width(shot) - left);
        const int height = std::min(area.height, gdk_pixbuf_get_height(shot) - top);
        // The part shares the whole picture's pixels; a copy owns its own, so the whole can go.
        GdkPixbuf* part = gdk_pixbuf_new_subpixbuf(shot, left, top, width, height);
        GdkPixbuf* copy = gdk_pixbuf_copy(part);
        g_object_unref(part);
        g_object_unref(shot);
        shot = copy;
        if (!shot)
            return 1;
    }
    GError* error = nullptr;
    const gboolean saved = gdk_pixbuf_save(shot, argv[1], "png", &error, nullptr);
    const bool matches = argc < 3 || crop || LooselyEqual(shot, argv[2], area);
    g_object_unref(shot);
    if (!saved) {
        std::fprintf(stderr, "vek-root-screenshot: %s\n", error ? error->message : "cannot save");
        if (error)
            g_error_free(error);
        return 1;
    }
    return matches ? 0 : 1;
}
