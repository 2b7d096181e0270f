// TablePrintTest: how a table window's rows and columns fall onto printed pages (row heights, page-break
// rows, header and data rows, column pages, the page limit), the page header's right text, and the
// pages a window prints into a PDF file.
#include "docwindows/table/TablePrintLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "docwindows/table/TableWindow.h"
#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/PrintJob.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "gui/PdfPrinting.h"
#include "model/base/Base.h"
#include "model/templates/AnalysisTemplate.h"
#include "platform/FilePath.h"
#include "platform/events/ProgramEvents.h"
#include "platform/events/WindowSystem.h"
#include "support/PdfPages.h"
#include "files/BaseFileTestSupport.h"

namespace vek {
namespace {

// Rows of "r<row>" texts, every row `rowHeight` high; pages may end only after the rows that are
// multiples of `breakEvery`.
class PrintedTableWindow final : public TableWindow {
public:
    PrintedTableWindow(Base& base, int32_t rows, const std::vector<int32_t>& widths)
        : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 300, 400}, nullptr, &base, WindowOpen::Hidden)
    {
        for (int32_t width : widths)
            new ColumnHeader(*this, 0, width);
        CreateGridViews(20, 16, 0);
        SetRowCount(rows);
        SetWindowTitle(nullptr);
        FinishConstruction();
    }
    ~PrintedTableWindow() override { PrepareDestruction(); }

    void FormatRow(int32_t row, RowRecord&) override
    {
        for (ColumnHeader* column = FirstColumn(); column != nullptr; column = column->Next()) {
            column->cell.text = "r" + std::to_string(row);
            column->cell.colour = cellColour;
        }
    }
    void WriteTextDefinition(TextWriter& stream) override
    {
        for (int32_t line = 0; line < definitionLines; ++line) {
            stream.PutText(("definition\t" + std::to_string(line)).c_str());
            stream.EndRow();
        }
    }
    int32_t GetRowHeight(int32_t) override { return rowHeight; }
    bool IsPageBreakRow(int32_t row) override { return breakEvery <= 1 || (row + 1) % breakEvery == 0; }
    // With drawnBands, the definition is drawn by the window: bands of drawnBandHeight pixels.
    bool PrintsOwnDefinition() override { return drawnBands > 0; }
    void MeasureColumn(ColumnMeasureRequest& request) override
    {
        if (drawnBands > 0 && request.kind == ColumnMeasure::DefinitionLines) {
            request.result = drawnBandHeight;
            request.bands = drawnBands;
            return;
        }
        if (drawnBands > 0 && request.kind == ColumnMeasure::DrawDefinition) {
            drawnDefinition.push_back({request.bands, request.frame.top});
            return;
        }
        TableWindow::MeasureColumn(request);
    }

    int32_t drawnBands = 0;
    int32_t drawnBandHeight = 30;
    // Each band drawn: its index and its top.
    std::vector<std::pair<int32_t, int32_t>> drawnDefinition;
    int32_t rowHeight = 10;
    int32_t breakEvery = 1;
    int32_t cellColour = 10;
    int32_t definitionLines = 0;
};

class TablePrintTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override { ClearError(); }

    test::ScratchFolder folder;
    Application application{true};
    Base base{FilePath(), 1};
};

// Every printed row exactly once, in order, on pages whose rows fit the room left for them.
void ExpectRowsCoveredInOrder(const TablePrintLayout& layout, int32_t pageHeight, int32_t rowHeight)
{
    int32_t next = 0;
    for (const PrintedPage& page : layout.pages) {
        if (page.columnPage != 0)
            continue;
        EXPECT_EQ(page.firstIndex, next);
        const int32_t above = layout.headerHeight + layout.titlesHeight + (page.firstIndex == 0 ? layout.notesHeight : 0);
        if (page.endIndex - page.firstIndex > 1) {
            EXPECT_LE((page.endIndex - page.firstIndex) * rowHeight, pageHeight - above);
        }
        next = page.endIndex;
    }
    if (!layout.truncated) {
        EXPECT_EQ(next, int32_t(layout.pageRows.size()));
    }
}

TEST_F(TablePrintTest, RowsFallOntoPagesByHeightAndPageBreakRows)
{
    struct Case {
        const char* name;
        int32_t rows;
        int32_t rowHeight;
        int32_t breakEvery;
        int32_t pageHeight;
        std::vector<int32_t> pageEnds;  // the end index of each row page
    };
    // The header (13) and the column titles (14) leave 73 of 100 for rows.
    const Case cases[] = {
        {"no rows: one page for the header", 0, 10, 1, 100, {0}},
        {"all on one page", 7, 10, 1, 100, {7}},
        {"a page takes the rows that fit", 7, 10, 1, 80, {5, 7}},
        {"a long table over several pages", 30, 10, 1, 100, {7, 14, 21, 28, 30}},
        {"pages end after break rows only", 30, 10, 5, 100, {5, 10, 15, 20, 25, 30}},
        {"no break row after the first: the page stays full", 30, 10, 100, 100, {7, 14, 21, 28, 30}},
        {"a row higher than the page gets a page of its own", 3, 500, 1, 100, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintedTableWindow window(base, c.rows, {60, 60});
        window.rowHeight = c.rowHeight;
        window.breakEvery = c.breakEvery;
        const TablePrintLayout layout = TablePrintLayout::Make(window, PrintOptions{}, 500, c.pageHeight, 0);
        std::vector<int32_t> ends;
        for (const PrintedPage& page : layout.pages)
            ends.push_back(page.endIndex);
        EXPECT_EQ(ends, c.pageEnds);
        EXPECT_FALSE(layout.truncated);
        ExpectRowsCoveredInOrder(layout, c.pageHeight, c.rowHeight);
    }
}

TEST_F(TablePrintTest, HeaderNotesTitlesAndRowRangesTakeTheirPlace)
{
    struct Case {
        const char* name;
        PrintOptions options;
        int32_t notesHeight;
        int32_t firstDataRow;
        int32_t printedRows;
        int32_t firstPrinted;
        int32_t firstPageEnd;
    };
    PrintOptions bare;
    bare.title = bare.dateAndTime = false;
    bare.numbering = PageNumbering::None;
    bare.columnTitles = false;
    PrintOptions withNotes;
    withNotes.notes = true;
    PrintOptions noHeaders;
    noHeaders.headerRows = false;
    PrintOptions noData;
    noData.dataRows = false;
    const Case cases[] = {
        {"no header, no titles: the whole page for rows", bare, 0, 0, 30, 0, 10},
        {"header and titles", PrintOptions{}, 0, 0, 30, 0, 7},
        {"notes on the first page only", withNotes, 30, 0, 30, 0, 4},
        {"header rows left out", noHeaders, 0, 4, 26, 4, 7},
        {"only the header rows", noData, 0, 4, 4, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintedTableWindow window(base, 30, {60});
        window.SetFirstDataRow(c.firstDataRow);
        const TablePrintLayout layout = TablePrintLayout::Make(window, c.options, 500, 100, c.notesHeight);
        ASSERT_EQ(int32_t(layout.pageRows.size()), c.printedRows);
        EXPECT_EQ(window.GetPageRow(layout.pageRows.front()), c.firstPrinted);
        ASSERT_FALSE(layout.pages.empty());
        EXPECT_EQ(layout.pages.front().endIndex, c.firstPageEnd);
        ExpectRowsCoveredInOrder(layout, 100, 10);
    }
}

TEST_F(TablePrintTest, ColumnsSplitIntoPagesThatFitTheWidth)
{
    struct Case {
        const char* name;
        std::vector<int32_t> widths;
        int32_t pageWidth;
        std::vector<int32_t> firstColumns;
    };
    const Case cases[] = {
        {"all in one", {100, 100, 100}, 300, {0}},
        {"one more pixel opens a page", {100, 100, 101}, 300, {0, 2}},
        {"a column wider than the page stands alone", {50, 400, 50}, 300, {0, 1, 2}},
        {"at most 40 column pages", std::vector<int32_t>(45, 300), 300, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintedTableWindow window(base, 3, c.widths);
        const TablePrintLayout layout = TablePrintLayout::Make(window, PrintOptions{}, c.pageWidth, 500, 0);
        std::vector<int32_t> firsts;
        for (const PrintColumnPage& page : layout.columnPages)
            firsts.push_back(page.firstColumn);
        if (c.firstColumns.empty()) {
            EXPECT_EQ(int32_t(layout.columnPages.size()), kMaxPrintColumnPages);
        } else {
            EXPECT_EQ(firsts, c.firstColumns);
            EXPECT_EQ(layout.columnPages.back().endColumn, int32_t(c.widths.size()));
        }
        // Every row page in every column page.
        EXPECT_EQ(layout.pages.size(), layout.columnPages.size());
    }
}

TEST_F(TablePrintTest, AtMost1024PagesAreLaidOut)
{
    // 3000 rows of a page each, in two column pages, would be 6000 pages.
    PrintedTableWindow window(base, 3000, {300, 300});
    window.rowHeight = 1000;
    const TablePrintLayout layout = TablePrintLayout::Make(window, PrintOptions{}, 300, 100, 0);
    EXPECT_EQ(int32_t(layout.pages.size()), kMaxPrintPages);
    EXPECT_TRUE(layout.truncated);
    ExpectRowsCoveredInOrder(layout, 100, 1000);
}

TEST_F(TablePrintTest, ThePageHeaderNumbersPagesOnlyWhenThereAreSeveral)
{
    struct Case {
        PageNumbering numbering;
        bool dateAndTime;
        int32_t rows;
        const char* expected;
    };
    const Case cases[] = {
        {PageNumbering::None, true, 30, "240105 10:30"},
        {PageNumbering::Page, false, 30, "  2"},
        {PageNumbering::PageOfCount, false, 30, "  2/5"},
        {PageNumbering::PageCountInBrackets, true, 30, "240105 10:30  2(5)"},
        {PageNumbering::PageCountInBrackets, true, 3, "240105 10:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        PrintedTableWindow window(base, c.rows, {60});
        PrintOptions options;
        options.numbering = c.numbering;
        options.dateAndTime = c.dateAndTime;
        const TablePrintLayout layout = TablePrintLayout::Make(window, options, 500, 100, 0);
        EXPECT_EQ(layout.HeaderRightText(2, "240105 10:30"), c.expected);
    }
}

TEST_F(TablePrintTest, TheTemplatesPageOptionsAreWhatIsPrinted)
{
    PageOptions page;
    page.flagT = false;
    page.flagN = true;
    page.flagA = false;
    page.mode = 2;
    const PrintOptions options = PrintOptions::FromPageOptions(page);
    EXPECT_FALSE(options.title);
    EXPECT_TRUE(options.dateAndTime);
    EXPECT_TRUE(options.notes);
    EXPECT_FALSE(options.dataRows);
    EXPECT_EQ(options.numbering, PageNumbering::PageOfCount);
    page.mode = 9;
    EXPECT_EQ(PrintOptions::FromPageOptions(page).numbering, PageNumbering::PageCountInBrackets);
}

TEST_F(TablePrintTest, AWindowPrintsItsPagesIntoAPdfFile)
{
    RegisterPdfPrinting();
    const std::string path = folder.Path("table-print.pdf");
    std::filesystem::remove(path);
    PrintedTableWindow window(base, 200, {120, 120, 120, 120, 120});
    window.SetNotes("Printed notes");
    window.GetPrintOptions().notes = true;
    const int32_t printed = window.PrintToPdf(FilePath(path));
    EXPECT_FALSE(IsErrorPending());
    // 200 rows of 10 points on pages of 770 less the header, the notes and the titles: 3 row pages;
    // 600 points of columns on pages 523 wide: 2 column pages.
    EXPECT_EQ(printed, 6);
    EXPECT_EQ(test::CountPdfPages(path), 6);
    EXPECT_EQ(window.CurrentPrintLayout(), nullptr) << "the layout goes with the job";
    std::filesystem::remove(path);

    // A file that cannot be written: nothing printed, the reason pending.
    EXPECT_EQ(window.PrintToPdf(FilePath(folder.Path("no-such-folder/x.pdf"))), 0);
    EXPECT_TRUE(IsErrorPending());
}

// The definition prints below the column titles on the first page when asked for (page flag d) and
// longer than three lines, and takes room from that page's rows; tabs print as blanks.
TEST_F(TablePrintTest, TheDefinitionPrintsOnTheFirstPageWhenLongerThanThreeLines)
{
    struct Case {
        const char* name;
        int32_t lines;
        bool asked;
        int32_t printedLines;
    };
    const Case cases[] = {
        {"none", 0, true, 0},
        {"three lines", 3, true, 0},
        {"four lines", 4, true, 4},
        {"four lines, not asked for", 4, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintedTableWindow window(base, 20, {120});
        window.definitionLines = c.lines;
        window.GetPrintOptions().definition = c.asked;
        PrintJob job;
        job.pageRect = Rect{0, 0, 200, 400};
        job.phase = PrintPhase::LaidOut;
        window.PrintPhase(job);
        const TablePrintLayout* layout = window.CurrentPrintLayout();
        ASSERT_NE(layout, nullptr);
        ASSERT_EQ(int32_t(layout->definitionLines.size()), c.printedLines);
        EXPECT_EQ(layout->definitionHeight, c.printedLines == 0 ? 0 : c.printedLines * kPrintDefinitionLineHeight + 2);
        if (c.printedLines > 0) {
            EXPECT_EQ(layout->definitionLines.front(), "definition 0");
            // The rows of the first page fit below the definition.
            const PrintedPage& first = layout->pages.front();
            const int32_t above = layout->headerHeight + layout->titlesHeight + layout->definitionHeight;
            EXPECT_LE((first.endIndex - first.firstIndex) * window.rowHeight, 200 - above);
            EXPECT_GE(first.endIndex - first.firstIndex, 1);
        }
        job.phase = PrintPhase::Finished;
        window.PrintPhase(job);
    }
    // Through the PDF printer: a definition that fills most of the first page pushes rows onto a second.
    PrintedTableWindow plain(base, 20, {120});
    EXPECT_EQ(plain.PrintToPdf(FilePath(folder.Path("plain.pdf"))), 1);
    PrintedTableWindow defined(base, 20, {120});
    defined.definitionLines = 60;
    EXPECT_EQ(defined.PrintToPdf(FilePath(folder.Path("defined.pdf"))), 2);
    EXPECT_EQ(test::CountPdfPages(folder.Path("defined.pdf")), 2);
}

// A window that draws its definition itself prints band c of it on column page c of the first row
// page, and the bands without a column page of their own one below the other on the last.
TEST_F(TablePrintTest, ADefinitionDrawnByTheWindowPrintsItsBandsAcrossTheColumnPages)
{
    struct Case {
        const char* name;
        std::vector<int32_t> widths;
        int32_t bands;
        bool asked;
        int32_t height;                           // what the first row pages keep for it
        std::vector<std::vector<int32_t>> drawn;  // the bands each column page draws
    };
    const Case cases[] = {
        {"one band on one page", {120}, 1, true, 32, {{0}}},
        {"three bands stacked on one page", {120}, 3, true, 92, {{0, 1, 2}}},
        {"a band a column page", {150, 150, 150}, 2, true, 32, {{0}, {1}, {}}},
        {"the last column page takes the rest", {150, 150, 150}, 4, true, 62, {{0}, {1}, {2, 3}}},
        {"not asked for", {150, 150}, 2, false, 0, {{}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintedTableWindow window(base, 3, c.widths);
        window.drawnBands = c.bands;
        window.GetPrintOptions().definition = c.asked;
        std::unique_ptr<DrawingPort> port = DrawingPort::CreateImage(200, 300);
        ASSERT_NE(port, nullptr);
        PrintJob job;
        job.pageRect = Rect{0, 0, 300, 200};
        job.phase = PrintPhase::LaidOut;
        window.PrintPhase(job);
        const TablePrintLayout* layout = window.CurrentPrintLayout();
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->definitionHeight, c.height);
        EXPECT_TRUE(layout->definitionLines.empty());
        ASSERT_EQ(layout->columnPages.size(), c.drawn.size());
        for (size_t page = 0; page < c.drawn.size(); ++page) {
            SCOPED_TRACE(page);
            window.drawnDefinition.clear();
            job.phase = PrintPhase::DrawingPage;
            job.currentPage = int32_t(page) + 1;
            SavedPortState record;
            PrintPage printPage{port.get(), DepthRecord{32, 1}};
            FocusPrintPage(record, printPage);
            window.PrintPhase(job);
            RestorePortState(record);
            std::vector<int32_t> bands;
            for (const auto& [band, top] : window.drawnDefinition) {
                bands.push_back(band);
                // One below the other, each as high as the window said.
                EXPECT_EQ(top - window.drawnDefinition.front().second, (band - window.drawnDefinition.front().first) * 30);
            }
            EXPECT_EQ(bands, c.drawn[page]);
        }
        job.phase = PrintPhase::Finished;
        window.PrintPhase(job);
    }
}

// The cells of the page drawn into a page of pixels, in colour or not as the preference says.
int32_t CountColouredPixels(PrintedTableWindow& window, bool colour)
{
    std::unique_ptr<DrawingPort> port = DrawingPort::CreateImage(300, 200);
    if (!port)
        return -1;
    const bool before = GetDrawingState().colorPrint;
    GetDrawingState().colorPrint = colour;
    PrintJob job;
    job.pageRect = Rect{0, 0, 200, 300};
    job.phase = PrintPhase::LaidOut;
    window.PrintPhase(job);
    job.phase = PrintPhase::DrawingPage;
    job.currentPage = 1;
    {
        SavedPortState record;
        PrintPage page{port.get(), DepthRecord{32, colour ? 1 : 0}};
        FocusPrintPage(record, page);
        window.PrintPhase(job);
        RestorePortState(record);
    }
    job.phase = PrintPhase::Finished;
    window.PrintPhase(job);
    GetDrawingState().colorPrint = before;
    int32_t coloured = 0;
    for (int32_t y = 0; y < port->Height(); ++y) {
        for (int32_t x = 0; x < port->Width(); ++x) {
            const uint32_t rgb = port->PixelAt(x, y);
            const int32_t red = int32_t(rgb >> 16);
            const int32_t green = int32_t((rgb >> 8) & 0xFF);
            coloured += red - green > 80 ? 1 : 0;
        }
    }
    return coloured;
}

// Cells print in their colours with "ColorPrint" on, and without colour (black on white) with it off.
// Before, printed cells ignored their colours either way.
TEST_F(TablePrintTest, CellsPrintInColourOnlyWhenColourPrintIsOn)
{
    PrintedTableWindow window(base, 5, {120});
    window.cellColour = 13;
    EXPECT_GT(CountColouredPixels(window, true), 0);
    EXPECT_EQ(CountColouredPixels(window, false), 0);
    window.cellColour = 10;
    EXPECT_EQ(CountColouredPixels(window, true), 0) << "black cells stay black";
}

// A screen that is there, for a window made without one; its printer writes each job into a PDF file.
class DisplayedScreen final : public WindowSystem {
public:
    explicit DisplayedScreen(std::string pdf) : pdf(std::move(pdf)) {}
    bool HasDisplay() const override { return true; }
    Rect AvailableScreenArea(Point) override { return Rect{0, 0, 900, 1600}; }
    uint32_t CurrentModifiers() override { return 0; }
    bool TakeTrackingEvent(int32_t, PlatformEvent&) override { return false; }
    void RunPrintJob(ProgramEvent& event) override
    {
        auto* window = static_cast<Window*>(event.userData);
        if (window != nullptr && window->CurrentPrintJob() != nullptr) {
            runsToEnd = window->CurrentPrintJob()->runsToEnd;
            pages = PrintJobToPdf(*window, *window->CurrentPrintJob(), FilePath(pdf));
        }
        CompleteProgramEvent(event);
    }

    std::string pdf;
    int32_t pages = -1;
    bool runsToEnd = false;
};

// Regression: on the main thread of a display the print command reached no printer (the request
// waited for the very loop it was running in) and said so; now the job runs there and then.
TEST_F(TablePrintTest, APrintCommandOnTheMainThreadOfADisplayPrints)
{
    PrintedTableWindow window(base, 20, {120});
    DisplayedScreen screen(folder.Path("printer.pdf"));
    ScopedService<WindowSystem> displayed{&screen};
    EXPECT_EQ(window.PrintByCommand(), screen.pages);
    EXPECT_FALSE(IsErrorPending());
    EXPECT_TRUE(screen.runsToEnd) << "the window system is told that nobody waits for its loop";
    EXPECT_GE(screen.pages, 1);
    EXPECT_EQ(test::CountPdfPages(folder.Path("printer.pdf")), screen.pages);
    EXPECT_EQ(window.CurrentPrintJob(), nullptr);
}

// A printer that lays the job out as a PDF printer does and then ends it as it is told: printed,
// cancelled by the user, or failed (with or without a reason of its own).
class StandInPrinter final : public WindowSystem {
public:
    bool HasDisplay() const override { return true; }
    Rect AvailableScreenArea(Point) override { return Rect{0, 0, 900, 1600}; }
    uint32_t CurrentModifiers() override { return 0; }
    bool TakeTrackingEvent(int32_t, PlatformEvent&) override { return false; }
    void RunPrintJob(ProgramEvent& event) override
    {
        auto* window = static_cast<Window*>(event.userData);
        if (PrintJob* job = window != nullptr ? window->CurrentPrintJob() : nullptr) {
            laidOut = PrintJobToPdf(*window, *job, FilePath(pdf));
            if (ending != PrintOutcome::Printed || takesNoPage) {
                job->outcome = ending;
                job->pagesPrinted = 0;
            }
            if (reasonOfItsOwn)
                SetErrorCode(message::kNothingToPrint);
        }
        CompleteProgramEvent(event);
    }

    std::string pdf;
    PrintOutcome ending = PrintOutcome::Printed;
    bool takesNoPage = false;  // a job that ends with no page printed (nothing to print)
    bool reasonOfItsOwn = false;
    int32_t laidOut = -1;
};

// Regression: on a display the print command answered 1 whatever the printer then did, so a command
// text went on as if a cancelled or failed job had printed. It now answers the pages the printer took;
// a cancelled job sets the cancel flag without a message, a failed one leaves its reason pending.
TEST_F(TablePrintTest, APrintCommandAnswersWhatThePrinterDidWithTheJob)
{
    struct Case {
        const char* name;
        PrintOutcome ending;
        bool takesNoPage;
        bool reasonOfItsOwn;
        bool answersPages;  // else 0
        int32_t pendingCode;
    };
    const Case cases[] = {
        {"printed", PrintOutcome::Printed, false, false, true, 0},
        {"nothing to print", PrintOutcome::Printed, true, false, false, 0},
        {"cancelled", PrintOutcome::Cancelled, false, false, false, kMessageCancelled},
        {"failed", PrintOutcome::Failed, false, false, false, message::kPrintFailed},
        {"failed with a reason", PrintOutcome::Failed, false, true, false, message::kNothingToPrint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearError();
        PrintedTableWindow window(base, 200, {120});
        window.SetTitle("Printed table");
        StandInPrinter printer;
        printer.pdf = folder.Path("stand-in.pdf");
        printer.ending = c.ending;
        printer.takesNoPage = c.takesNoPage;
        printer.reasonOfItsOwn = c.reasonOfItsOwn;
        ScopedService<WindowSystem> displayed{&printer};
        const int32_t answer = window.PrintByCommand();
        if (c.answersPages) {
            EXPECT_GT(printer.laidOut, 1) << "the fixture lays out several pages";
            EXPECT_EQ(answer, printer.laidOut);
        } else {
            EXPECT_EQ(answer, 0);
        }
        EXPECT_EQ(IsErrorPending(), c.pendingCode != 0);
        EXPECT_EQ(GetPendingError().message.code, c.pendingCode);
        if (c.pendingCode == message::kPrintFailed) {
            String shown;
            GetPendingError().message.Format(shown);
            EXPECT_NE(std::string(shown.CStr()).find(window.Title()), std::string::npos) << shown.CStr();
        }
        EXPECT_EQ(window.CurrentPrintJob(), nullptr);
    }
}

TEST_F(TablePrintTest, AWindowSavesItsPictureAsPng)
{
    struct Case {
        int32_t width;
        int32_t height;
        int32_t pictureWidth;
        int32_t pictureHeight;
    };
    const Case cases[] = {
        {0, 0, 400, 300},   // the window's own size
        {50, 20, 100, 48},  // never smaller than 100 x 48
        {600, 0, 600, 300}, // wider than the window: white beside it
    };
    const std::string path = folder.Path("table-picture.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pictureWidth);
        PrintedTableWindow window(base, 20, {120, 120});
        window.GetExportOptions().width = c.width;
        window.GetExportOptions().height = c.height;
        ASSERT_TRUE(window.SaveAsPicture(FilePath(path)));
        std::unique_ptr<DrawingPort> picture = DrawingPort::DecodePng(test::ScratchFolder::ReadFileBytes(path));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), c.pictureWidth);
        EXPECT_EQ(picture->Height(), c.pictureHeight);
        if (c.pictureWidth > 400) {
            EXPECT_EQ(picture->PixelAt(c.pictureWidth - 1, 10), 0xFFFFFFu);
        }
    }
    std::filesystem::remove(path);
    PrintedTableWindow window(base, 20, {120});
    EXPECT_FALSE(window.SaveAsPicture(FilePath(folder.Path("no-such-folder/x.png"))));
    EXPECT_TRUE(IsErrorPending());
}

}  // namespace
}  // namespace vek
