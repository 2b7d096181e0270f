// TableWindow: the window saved as a picture (PNG through the drawing layer's image ports).
#include "docwindows/table/TableWindow.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "drawing/ClipboardText.h"
#include "drawing/DrawingPort.h"
#include "foundation/messages/PendingError.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

// A smaller picture would not show what a window holds, and some programs refuse to paste it.
constexpr int32_t kMinimumPictureWidth = 100;
constexpr int32_t kMinimumPictureHeight = 48;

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

}  // namespace

bool TableWindow::SaveAsPicture(const FilePath& file)
{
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
