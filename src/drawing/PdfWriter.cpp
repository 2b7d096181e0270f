// PdfWriter: a Cairo PDF surface that streams into memory, one page per recording.
#include "drawing/PdfWriter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <utility>

#include "drawing/CairoStreams.h"
#include "drawing/DrawingPort.h"

namespace vek {

PdfWriter::PdfWriter(double widthPoints, double heightPoints)
{
    // Written as a negated test so that NaN sizes fail too; the surface stays null and HasFailed
    // then reports true.
    if (!(widthPoints >= 1.0 && heightPoints >= 1.0))
        return;
    surface.reset(cairo_pdf_surface_create_for_stream(AppendToCairoString, &bytes, widthPoints, heightPoints));
}

PdfWriter::~PdfWriter()
{
    // The stream's closure is `bytes`: the surface must finish before the string goes.
    surface.reset();
}

bool PdfWriter::HasFailed() const
{
    return !surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS;
}

bool PdfWriter::AddPage(const DrawingPort& recording, double left, double top)
{
    if (finished || HasFailed() || !recording.IsRecording() || !recording.Surface())
        return false;
    {
        CairoContextHandle cr(cairo_create(surface.get()));
        const Rect frame = recording.PortBounds();
        // Offsets the source so the recording's frame corner lands at (left, top); e.g. frame left
        // 10, origin h 0, left 36 puts the source at x 26.
        cairo_set_source_surface(cr.get(), recording.Surface(), left - frame.left + recording.Origin().h,
                                 top - frame.top + recording.Origin().v);
        cairo_paint(cr.get());
        // The context is destroyed when the block ends, before the page is counted.
        cairo_show_page(cr.get());
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return false;
    }
    ++pages;
    return !HasFailed();
}

std::string PdfWriter::Finish()
{
    if (finished)
        return std::string();
    finished = true;
    if (!surface)
        return std::string();
    cairo_surface_finish(surface.get());
    // A finished document with zero pages counts as failed.
    const bool ok = cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS && pages > 0;
    // The surface goes before the bytes are moved, since its stream writes into them.
    surface.reset();
    if (!ok)
        bytes.clear();
    return std::move(bytes);
}

}  // namespace vek
