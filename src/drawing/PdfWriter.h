// PdfWriter: a PDF document built page by page from recordings, as printing without a display makes it.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/CairoHandles.h"

namespace vek {

class DrawingPort;

// Each page is drawn as it comes, so a long print holds one page's recording at a time, not all of them.
class PdfWriter {
public:
    // Pages of width × height points; a size below one point makes a writer that has failed.
    PdfWriter(double widthPoints, double heightPoints);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // Plays the recording onto a new page with its frame's top-left at (left, top) points; false (and
    // nothing added) when the port is not a recording or the document has failed.
    bool AddPage(const DrawingPort& recording, double left, double top);
    int32_t PageCount() const { return pages; }
    bool HasFailed() const;
    // Ends the document: its bytes, or empty when it failed or has no page. The writer takes no page
    // afterwards.
    std::string Finish();

private:
    // Declared in this order so that the surface, which writes into the bytes, goes first.
    std::string bytes;
    CairoSurfaceHandle surface;
    int32_t pages = 0;
    bool finished = false;
};

}  // namespace vek
