// PrintJob: one page-setup or print request of a window, as the window lays out and draws its pages.
#pragma once

#include <cstdint>

#include "drawing/Geometry.h"

namespace vek {

// The phases a window's print hook is told, in order: 0 → 1 → (2 per page) → 3; a job that ends early
// goes from 0 or 1 straight to 3.
enum class PrintPhase : int32_t { Preparing = 0, LaidOut = 1, DrawingPage = 2, Finished = 3 };

// How a job ended, as the printer that ran it says. A job that no printer ran counts as failed, so that
// nobody takes a print for done that never was.
enum class PrintOutcome : int32_t { Failed = 0, Printed = 1, Cancelled = 2 };

// One job per window at a time. Rectangles are in points of the page (72 per inch): the paper, and the
// printable page inside it, with the page's top-left at (0, 0).
struct PrintJob {
    int32_t mode = 0;  // 0 shows the print dialog; any other value prints at once without one
    // Set when the requester is the main thread, which cannot wait for its own loop: the window system
    // runs the job to its end before it returns (a dialog runs modally).
    bool runsToEnd = false;
    PrintPhase phase = PrintPhase::Preparing;
    int32_t pageCount = 0;    // set by the window in phase 1
    int32_t currentPage = 0;  // the page being drawn in phase 2 (1-based)
    Rect paperRect;
    Rect pageRect;
    // Set by the printer when the job ends: Printed with the pages it took (0 when the window laid out
    // none), Cancelled by the user, or Failed.
    PrintOutcome outcome = PrintOutcome::Failed;
    int32_t pagesPrinted = 0;
};

// What a print request came to (Window::PostPrintRequest): whether it was served at all, and when it
// was, how its job ended.
struct PrintResult {
    bool served = false;
    PrintOutcome outcome = PrintOutcome::Failed;
    int32_t pages = 0;
};

}  // namespace vek
