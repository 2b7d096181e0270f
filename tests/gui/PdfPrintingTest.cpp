// PdfPrintingTest: a window's print job into a PDF file without a display: the phases the window is
// told, the pages written, and the ways it ends without a file.
#include "gui/PdfPrinting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"
#include "drawing/PdfWriter.h"
#include "foundation/messages/PendingError.h"
#include "gui/PrintJob.h"
#include "gui/Window.h"
#include "platform/FilePath.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/EventLoop.h"
#include "platform/events/PdfPrinter.h"
#include "platform/events/WindowSystem.h"
#include "support/PdfPages.h"
#include "support/Watchdog.h"
#include "support/Patience.h"

namespace vek {
namespace {

// Lays out a fixed number of pages and draws a square on each; notes the phases and the page area.
class PagedWindow final : public Window {
public:
    explicit PagedWindow(int32_t pages) : Window(1, OriginSize{40, 40, 100, 100}, 0, nullptr, true), pages(pages) {}
    void PrintPhase(PrintJob& job) override
    {
        phases.push_back(int32_t(job.phase));
        if (job.phase == PrintPhase::LaidOut) {
            job.pageCount = pages;
            pageRect = job.pageRect;
            paperRect = job.paperRect;
        }
        if (job.phase == PrintPhase::DrawingPage) {
            drawnPages.push_back(job.currentPage);
            CurrentPort()->PaintRect(Rect{10, 10, 60, 60});
        }
    }
    int32_t pages;
    std::vector<int32_t> phases;
    std::vector<int32_t> drawnPages;
    Rect pageRect;
    Rect paperRect;
};

struct PdfRequest {
    Window* window;
    FilePath file;
    int32_t printed = -1;
    bool done = false;
};

// Prints from an action thread, as the print command does, and serves the request on this one.
int32_t PrintFromActionThread(Window& window, const std::string& path)
{
    PdfRequest request{&window, path.empty() ? FilePath() : FilePath(path)};
    SwitchToThread(NewCooperativeThread(
        [](void* raw) {
            auto* r = static_cast<PdfRequest*>(raw);
            r->printed = PostPdfPrintRequest(*r->window, r->file);
            r->done = true;
        },
        &request));
    EXPECT_TRUE(RunEventLoopUntil([&] { return request.done && LiveThreadCount() == 0; }, test::kPatienceMs))
        << "the print request was never answered";
    return request.printed;
}

class PdfPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPdfPrinting();
        // Each test runs in a process of its own, and ctest runs them side by side.
        folder = ::testing::TempDir() + "vek-pdf-printing-" + std::to_string(getpid());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        Service<PdfPrinter>::Register(nullptr);
        ClearError();
        std::filesystem::remove_all(folder);
    }
    std::string folder;
};

TEST_F(PdfPrinting, WritesThePagesTheWindowLaysOutOrNoneAtAll)
{
    test::Watchdog watchdog("printing into PDF", 60);
    struct Case {
        int32_t pages;
        std::vector<int32_t> phases;
        int32_t printed;
        int32_t pagesInFile;  // -1: no file
    };
    const Case cases[] = {
        {0, {0, 1, 3}, 0, -1},
        {1, {0, 1, 2, 3}, 1, 1},
        {3, {0, 1, 2, 2, 2, 3}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        PagedWindow window(c.pages);
        const std::string path = folder + "/printed-" + std::to_string(c.pages) + ".pdf";
        EXPECT_EQ(PrintFromActionThread(window, path), c.printed);
        EXPECT_EQ(window.phases, c.phases);
        EXPECT_EQ(test::CountPdfPages(path), c.pagesInFile);
        EXPECT_EQ(int32_t(window.drawnPages.size()), c.pages);
        EXPECT_EQ(window.CurrentPrintJob(), nullptr) << "the job ends with the request";
        EXPECT_FALSE(IsErrorPending());
        if (c.pages > 0) {
            EXPECT_EQ(window.pageRect, kPdfPageRect);
            EXPECT_EQ(window.paperRect, kPdfPaperRect);
            EXPECT_EQ(window.drawnPages.back(), c.pages);
        }
    }
}

TEST_F(PdfPrinting, AFileThatCannotBeWrittenPrintsNothingAndSaysWhy)
{
    test::Watchdog watchdog("printing into PDF", 60);
    // The file's name is taken by a folder.
    std::filesystem::create_directories(folder + "/printed.pdf");
    PagedWindow window(2);
    EXPECT_EQ(PrintFromActionThread(window, folder + "/printed.pdf"), 0);
    EXPECT_TRUE(IsErrorPending()) << "the file layer's message says why";
    EXPECT_EQ(window.phases, (std::vector<int32_t>{0, 1, 2, 2, 3})) << "the job still ends in phase 3";
    ClearError();

    // A pending error (a cancelled command) starts no job at all.
    SetCancelledError();
    PagedWindow cancelled(2);
    EXPECT_EQ(PrintFromActionThread(cancelled, folder + "/cancelled.pdf"), 0);
    EXPECT_TRUE(cancelled.phases.empty());
    EXPECT_EQ(test::CountPdfPages(folder + "/cancelled.pdf"), -1);
    ClearError();

    // An empty path asks for no PDF: nothing is printed without a display.
    EXPECT_EQ(PrintFromActionThread(cancelled, ""), 0);
    EXPECT_TRUE(cancelled.phases.empty());
}

TEST(PdfWriter, TakesRecordingsOnlyAndRefusesAnEmptyPaper)
{
    PdfWriter noPaper(0, 842);
    EXPECT_TRUE(noPaper.HasFailed());
    EXPECT_TRUE(noPaper.Finish().empty());

    PdfWriter writer(595, 842);
    std::unique_ptr<DrawingPort> image = DrawingPort::CreateImage(10, 10);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(writer.AddPage(*image, 0, 0)) << "an image is no page";
    EXPECT_TRUE(writer.Finish().empty()) << "a document without a page is not written";

    PdfWriter twoPages(595, 842);
    std::unique_ptr<DrawingPort> page = DrawingPort::CreateRecording(Rect{0, 0, 100, 100});
    ASSERT_NE(page, nullptr);
    page->PaintRect(Rect{10, 10, 20, 20});
    EXPECT_TRUE(twoPages.AddPage(*page, 36, 36));
    EXPECT_TRUE(twoPages.AddPage(*page, 36, 36));
    const std::string bytes = twoPages.Finish();
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    EXPECT_FALSE(twoPages.AddPage(*page, 36, 36)) << "a finished document takes no page";
}

}  // namespace
}  // namespace vek
