// TableWindow: the window, or the chart it shows, saved as a picture (PNG or PDF through the drawing
// layer's image ports).
#include "docwindows/table/TableWindow.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "docwindows/table/GridBodyView.h"
#include "drawing/ClipboardText.h"
#include "drawing/DrawingPort.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "platform/FilePath.h"
#include "platform/ForkFile.h"

namespace vek {

namespace {

// A smaller picture would not show what a window holds, and some programs refuse to paste it.
constexpr int32_t kMinimumPictureWidth = 100;
constexpr int32_t kMinimumPictureHeight = 48;
// A whole chart taller than this (a tree opened to thousands of rows) is cut there: the picture stays
// one an image surface can hold.
constexpr int32_t kMostPictureHeight = 30000;

// The window as it draws itself, at the export options' picture size and at least 100 × 48.
std::unique_ptr<DrawingPort> DrawTablePicture(TableWindow& window)
{
    const Rect content = window.Bounds();
    window.RedrawNow(Region(content));
    DrawingPort* drawn = window.Platform().Port();
    const ExportOptions& options = window.GetExportOptions();
    const int32_t width = std::max(options.width > 0 ? options.width : int32_t(content.Width()), kMinimumPictureWidth);
    const int32_t height = std::max(options.height > 0 ? options.height : int32_t(content.Height()), kMinimumPictureHeight);
    std::unique_ptr<DrawingPort> picture = DrawingPort::CreateImage(width, height);
    if (picture == nullptr) {
        SetOutOfMemoryError();
        return nullptr;
    }
    // The window's pixels at the top left, cut to the picture; what the window does not cover is white.
    if (drawn != nullptr) {
        const int32_t shownWidth = std::min(width, drawn->Width());
        const int32_t shownHeight = std::min(height, drawn->Height());
        const Rect shown{0, 0, ClampCoordinate(shownHeight), ClampCoordinate(shownWidth)};
        Rect source = shown;
        ShiftRect(source, drawn->PortBounds().left, drawn->PortBounds().top);
        picture->CopyFrom(*drawn, source, shown, DrawingPort::Transfer::Copy);
    }
    return picture;
}

// Whether a file's name asks for a PDF (".pdf", without regard to case).
bool IsPdfName(const FilePath& file)
{
    String extension;
    file.GetExtension(extension);
    return CStrEqualNoCase(extension.CStr(), "pdf") != 0;
}

}  // namespace

std::string TableWindow::ChartPicture(bool, int32_t, int32_t) { return {}; }

bool TableWindow::SaveAsPicture(const FilePath& file)
{
    const ExportOptions& options = GetExportOptions();
    const Rect body = BodyView() != nullptr ? BodyView()->Bounds() : Bounds();
    const int32_t width = std::max(options.width > 0 ? options.width : int32_t(body.Width()), kMinimumPictureWidth);
    const int32_t height = std::max(
        options.height > 0 ? options.height : std::clamp(ChartPictureHeight(), int32_t(body.Height()), kMostPictureHeight),
        kMinimumPictureHeight);
    const std::string bytes = ChartPicture(IsPdfName(file), width, height);
    if (!bytes.empty()) {
        ForkFile out;
        if (!out.OpenForWrite(file))
            return false;
        out.Write(bytes.data(), int64_t(bytes.size()));
        out.SetSize();
        out.Close();
        return !out.HasFailed() && !IsErrorPending();
    }
    std::unique_ptr<DrawingPort> picture = DrawTablePicture(*this);
    return picture != nullptr && picture->SavePng(file) && !IsErrorPending();
}

bool TableWindow::CopyAsPicture()
{
    std::unique_ptr<DrawingPort> picture = DrawTablePicture(*this);
    if (picture == nullptr)
        return false;
    std::string png = picture->EncodePng();
    if (png.empty()) {
        SetOutOfMemoryError();
        return false;
    }
    PutClipboardPicture(std::move(png));
    return true;
}

}  // namespace vek
