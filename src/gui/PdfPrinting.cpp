// PdfPrinting: each page is recorded while the window draws it and goes into the PDF at once.
#include "gui/PdfPrinting.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"
#include "drawing/PdfWriter.h"
#include "foundation/messages/PendingError.h"
#include "gui/PrintJob.h"
#include "gui/Window.h"
#include "platform/FilePath.h"
#include "platform/ForkFile.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/PdfPrinter.h"
#include "platform/events/ProgramEvents.h"
#include "platform/events/UiLock.h"

namespace vek {

namespace {

// The PDF file of a window's print request while it runs, and what came of it. The job itself is the
// window's own (PrintJob); this only says where it goes.
struct PdfRequest {
    const Window* window;
    FilePath file;
    int32_t pagesWritten = 0;
};

std::vector<PdfRequest*> pdfRequests;

PdfRequest* FindPdfRequest(const Window& window)
{
    auto found = std::ranges::find_if(pdfRequests, [&](const PdfRequest* r) { return r->window == &window; });
    return found != pdfRequests.end() ? *found : nullptr;
}

void TellPrintWindow(Window& window, PrintJob& job, PrintPhase phase)
{
    job.phase = phase;
    window.PrintPhase(job);
}

// Tells the window a phase with a fresh page recording focused, as the window measures in phase 1 and
// draws in phase 2; null when the recording could not be made (the phase is then not told).
std::unique_ptr<DrawingPort> RecordPrintPhase(Window& window, PrintJob& job, PrintPhase phase)
{
    std::unique_ptr<DrawingPort> page = DrawingPort::CreateRecording(job.pageRect);
    if (!page || !page->Surface())
        return nullptr;
    SavedPortState record;
    PrintPage target{page.get(), DepthRecord{32, GetDrawingState().colorPrint ? 1 : 0}};
    FocusPrintPage(record, target);
    TellPrintWindow(window, job, phase);
    RestorePortState(record);
    return page;
}

[[nodiscard]] bool WritePdfFile(const FilePath& path, const std::string& bytes)
{
    ForkFile file;
    if (!file.OpenForWrite(path))
        return false;
    file.Write(bytes.data(), int64_t(bytes.size()));
    file.SetSize();
    file.Close();
    return !file.HasFailed();
}

class WindowPdfPrinter final : public PdfPrinter {
public:
    void RunPrintJob(ProgramEvent& event) override
    {
        auto* window = static_cast<Window*>(event.userData);
        PrintJob* job = window ? window->CurrentPrintJob() : nullptr;
        PdfRequest* request = window ? FindPdfRequest(*window) : nullptr;
        if (job && request && !IsErrorPending()) {
            HandlerUiLock lock;
            request->pagesWritten = PrintJobToPdf(*window, *job, request->file);
        }
        CompleteProgramEvent(event);
    }
};

}  // namespace

int32_t PostPdfPrintRequest(Window& window, const FilePath& file)
{
    // An empty path would leave the job to the window system's own printing.
    if (file.IsEmpty())
        return 0;
    // Another job of the window finishes first, so that this file is never given to it.
    while (window.CurrentPrintJob() != nullptr)
        YieldToAnyThread();
    PdfRequest request{&window, file};
    pdfRequests.push_back(&request);
    window.PostPrintRequest(1);
    std::erase(pdfRequests, &request);
    return request.pagesWritten;
}

bool IsPdfPrintRequest(const Window& window) { return FindPdfRequest(window) != nullptr; }

int32_t PrintJobToPdf(Window& window, PrintJob& job, const FilePath& file)
{
    job.currentPage = 0;
    TellPrintWindow(window, job, PrintPhase::Preparing);
    job.paperRect = kPdfPaperRect;
    job.pageRect = kPdfPageRect;
    job.pageCount = 0;
    job.outcome = PrintOutcome::Failed;
    job.pagesPrinted = 0;
    const bool laidOut = RecordPrintPhase(window, job, PrintPhase::LaidOut) != nullptr;
    if (!laidOut || job.pageCount <= 0) {
        // A window with nothing to print ended its job as asked; one that could not lay out failed.
        if (laidOut && !IsErrorPending())
            job.outcome = PrintOutcome::Printed;
        TellPrintWindow(window, job, PrintPhase::Finished);
        return 0;
    }
    PdfWriter writer(double(kPdfPaperRect.Width()), double(kPdfPaperRect.Height()));
    const int32_t pageCount = job.pageCount;
    for (int32_t page = 1; page <= pageCount && !writer.HasFailed(); ++page) {
        job.currentPage = page;
        std::unique_ptr<DrawingPort> drawn = RecordPrintPhase(window, job, PrintPhase::DrawingPage);
        // The page's place on the paper: the paper's top-left lies outside the page, by the margins.
        if (!drawn || !writer.AddPage(*drawn, double(-kPdfPaperRect.left), double(-kPdfPaperRect.top)))
            break;
    }
    TellPrintWindow(window, job, PrintPhase::Finished);
    const int32_t written = writer.PageCount();
    // Half a print passed off as the whole of it would be worse than none.
    if (written != pageCount)
        return 0;
    const std::string bytes = writer.Finish();
    if (bytes.empty() || !WritePdfFile(file, bytes))
        return 0;
    job.outcome = PrintOutcome::Printed;
    job.pagesPrinted = written;
    return written;
}

void RegisterPdfPrinting()
{
    static WindowPdfPrinter printer;
    Service<PdfPrinter>::Register(&printer);
}

}  // namespace vek
