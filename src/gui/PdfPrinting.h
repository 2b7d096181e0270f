// PdfPrinting: a window's print job into a PDF file, the same with and without a display.
#pragma once

#include <cstdint>

#include "drawing/Geometry.h"

namespace vek {

class FilePath;
class Window;
struct PrintJob;

// The paper of a PDF print, in points with the page's top-left at (0, 0): A4 upright with margins of
// half an inch, as there is no printer to ask.
inline constexpr Rect kPdfPaperRect{-36, -36, 806, 559};
inline constexpr Rect kPdfPageRect{0, 0, 770, 523};

// From an action thread, as Window::PostPrintRequest: prints every page of the window into the PDF
// file at once, without a dialog, on every window system, and returns once the job ended. Answers the
// pages written: 0 when the window laid out none, an error was pending, or the file could not be
// written (the file layer's message is then pending).
[[nodiscard]] int32_t PostPdfPrintRequest(Window& window, const FilePath& file);

// Whether the window's current print request is one for a PDF file (the desktop hands those over).
bool IsPdfPrintRequest(const Window& window);

// Runs the job's phases (0, 1, 2 for each page, 3) with the window drawing each page, and writes the
// pages into the file; answers the pages written. A layout of no pages writes no file, and neither does
// a document that failed part of the way.
int32_t PrintJobToPdf(Window& window, PrintJob& job, const FilePath& file);

// Registers the PDF printer that the window systems hand PDF print requests to. Called by
// RegisterGuiServices.
void RegisterPdfPrinting();

}  // namespace vek
