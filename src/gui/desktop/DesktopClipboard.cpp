// DesktopClipboard: gtk_clipboard text and images in and out.
#include "gui/desktop/DesktopClipboard.h"

#include <gtk/gtk.h>

namespace vek {

namespace {

GtkClipboard* DesktopSelection() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

void OnOwnerChange(GtkClipboard*, GdkEvent*, gpointer data) { static_cast<DesktopClipboard*>(data)->OwnerChanged(); }

// The question's number travels with it: the clipboard object outlives every request (it lives as
// long as the program), but an answer to an older question must not overwrite a newer one.
struct TargetsQuestion {
    DesktopClipboard* clipboard;
    uint64_t number;
};

void OnTargets(GtkClipboard*, GdkAtom* atoms, gint count, gpointer data)
{
    auto* question = static_cast<TargetsQuestion*>(data);
    question->clipboard->TargetsArrived(question->number, atoms && gtk_targets_include_text(atoms, count));
    delete question;
}

}  // namespace

DesktopClipboard::DesktopClipboard()
{
    ownerChangeHandler = g_signal_connect(DesktopSelection(), "owner-change", G_CALLBACK(OnOwnerChange), this);
    OwnerChanged();
}

DesktopClipboard::~DesktopClipboard()
{
    if (ownerChangeHandler != 0)
        g_signal_handler_disconnect(DesktopSelection(), ownerChangeHandler);
}

void DesktopClipboard::OwnerChanged()
{
    gtk_clipboard_request_targets(DesktopSelection(), OnTargets, new TargetsQuestion{this, ++questions});
}

void DesktopClipboard::TargetsArrived(uint64_t question, bool text)
{
    if (question == questions)
        offersText = text;
}

void DesktopClipboard::PutText(std::string_view text)
{
    GtkClipboard* clipboard = DesktopSelection();
    // Known at once: the owner-change that follows confirms it.
    ++questions;
    offersText = !text.empty();
    if (text.empty()) {
        gtk_clipboard_clear(clipboard);
        return;
    }
    gtk_clipboard_set_text(clipboard, text.data(), gint(text.size()));
    // Kept by the desktop after the program ends, where a clipboard manager runs.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
}

void DesktopClipboard::PutPicture(std::string_view png)
{
    GtkClipboard* clipboard = DesktopSelection();
    ++questions;
    offersText = false;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GdkPixbuf* image = nullptr;
    if (loader) {
        // A picture the loader refuses clears the clipboard: it holds no text either way.
        if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) &&
            gdk_pixbuf_loader_close(loader, nullptr))
            image = gdk_pixbuf_loader_get_pixbuf(loader);
        else
            gdk_pixbuf_loader_close(loader, nullptr);
    }
    if (image) {
        // The desktop offers the image in every format it can make of it (PNG, BMP, ...).
        gtk_clipboard_set_image(clipboard, image);
        gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    } else {
        gtk_clipboard_clear(clipboard);
    }
    if (loader)
        g_object_unref(loader);
}

std::string DesktopClipboard::GetPicture()
{
    GtkClipboard* clipboard = DesktopSelection();
    if (!gtk_clipboard_wait_is_image_available(clipboard))
        return std::string();
    GdkPixbuf* image = gtk_clipboard_wait_for_image(clipboard);
    if (!image)
        return std::string();
    gchar* bytes = nullptr;
    gsize size = 0;
    std::string png;
    if (gdk_pixbuf_save_to_buffer(image, &bytes, &size, "png", nullptr, nullptr) && bytes)
        png.assign(bytes, size);
    g_free(bytes);
    g_object_unref(image);
    return png;
}

std::string DesktopClipboard::GetText()
{
    gchar* text = gtk_clipboard_wait_for_text(DesktopSelection());
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

}  // namespace vek
