// PdfPrinter: the print requests that go into a PDF file, the same with and without a display.
#pragma once

#include "foundation/services/Service.h"

namespace vek {

struct ProgramEvent;

// Without a display, WindowSystem::RunPrintJob hands every print request here; the desktop hands over
// the requests that name a PDF file. The GUI library registers the implementation, because only it
// knows the request's window and what it prints.
class PdfPrinter {
public:
    virtual ~PdfPrinter();
    // Prints the request's job into its PDF file, when it names one, and completes the request at
    // once. Without the GUI library: completes it, nothing printed.
    virtual void RunPrintJob(ProgramEvent& event);
};

template <>
PdfPrinter& Service<PdfPrinter>::Headless();

}  // namespace vek
