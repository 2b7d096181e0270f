// TableWindow: printing: the page layout in the job's layout phase and each page's drawing.
#include "docwindows/table/TableWindow.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drawing/Fonts.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "foundation/streams/TextStreams.h"
#include "gui/DrawingRoutines.h"
#include "gui/PdfPrinting.h"
#include "gui/PrintJob.h"
#include "gui/lists/ListSupport.h"
#include "platform/FilePath.h"
#include "platform/events/WindowSystem.h"

namespace vek {

namespace {

// Space kept between a column's edges and its printed text, on each side. In the first column the
// row's tree indent is added on top of the left inset.
constexpr int32_t kPrintCellInset = 2;
// These are colour indices handed to the drawing layer: one for rules, one for the text colour
// restored after each row, and one for the paper, used as the background where a row has none.
constexpr int32_t kPrintLineColour = 6;
constexpr int32_t kPrintTextColour = 10;
constexpr int32_t kPrintPaperColour = 0;

// Draws a horizontal line one pixel high from left to right at top. An empty or reversed span
// (right ≤ left) draws nothing.
void DrawPrintRule(int32_t left, int32_t top, int32_t right)
{
    if (right > left)
        FillRectColor(Rect{ClampCoordinate(top), ClampCoordinate(left), ClampCoordinate(top + 1), ClampCoordinate(right)},
                      kPrintLineColour);
}

void DrawPrintTextRight(const Rect& rect, const std::string& text)
{
    // The text is set flush right by measuring it and moving the left edge to right − width − 1.
    // Text wider than the rect keeps the rect's own left edge. For example, a rect from 0 to 200
    // with text 60 wide gets a left edge of 139.
    const int32_t width = MeasureTextWidth(text.c_str(), int32_t(text.size()));
    Rect placed = rect;
    placed.left = ClampCoordinate(std::max<int32_t>(rect.left, rect.right - width - 1));
    DrawTextInRect(placed, text);
}

// The window's definition as its text export writes it, a printed line for each line of it (tabs as
// blanks, trailing empty lines left out); empty when it could not be had.
std::vector<std::string> PrintedDefinitionLines(TableWindow& window)
{
    std::vector<std::string> lines;
    ChunkedTextWriter writer;
    writer.SetLineEndChar('\n');
    window.WriteTextDefinition(writer);
    // If the writer failed or the join gives nothing, the result is an empty list rather than part
    // of the text. The joined buffer is freed with MemFree once it has been split.
    char* joined = writer.Failed() ? nullptr : writer.JoinChunks();
    if (joined == nullptr)
        return lines;
    const std::string_view text(joined, size_t(writer.TotalSize()));
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            lines.push_back(std::move(line));
            line.clear();
        } else {
            // Tabs become single blanks, so the printed line does not depend on tab stops.
            line += c == '\t' ? ' ' : c;
        }
    }
    MemFree(joined);
    // The last line has no line end after it, so it is added here, and only if it is not empty.
    if (!line.empty())
        lines.push_back(std::move(line));
    // Lines at the end that hold only blanks, or nothing, are dropped. Blank lines inside the text
    // stay.
    while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos)
        lines.pop_back();
    return lines;
}

// The date as the program shows dates, in the language's (or the user's) date style.
std::string PrintDateAndTime()
{
    char buffer[kPackedTimestampStyledCapacity];
    char* cursor = buffer;
    // The styled writer moves the cursor past what it writes. The string is the bytes from the
    // buffer's start to where the cursor stopped.
    CursorPutPackedTimestampStyled(cursor, PackedTimestampNow());
    return std::string(buffer, size_t(cursor - buffer));
}

}  // namespace

std::vector<std::string> TableWindow::DefinitionQuery() { return PrintedDefinitionLines(*this); }

// The print job calls this once per phase. Preparing drops any old layout; LaidOut builds the
// layout and sets the page count; DrawingPage draws job.currentPage from that layout; Finished
// frees it. DrawingPage relies on the layout made in LaidOut, and without one it draws nothing.
void TableWindow::PrintPhase(PrintJob& job)
{
    switch (job.phase) {
    case PrintPhase::Preparing: printLayout.reset(); break;
    case PrintPhase::LaidOut: {
        const Rect page = job.pageRect;
        int32_t notesHeight = 0;
        // Notes take room only when the options ask for them and there is text. They are fitted to
        // the page width, and the 4 extra pixels include the 2 that the notes are drawn below the
        // band's top. A notesHeight of 0 tells the layout there is no notes band.
        if (printOptions.notes && !notes.empty()) {
            Rect fitted{0, 0, 0, ClampCoordinate(page.Width())};
            FitRectToText(fitted, notes);
            notesHeight = fitted.Height() + 4;
        }
        // The definition lines are gathered only when the definition is printed. The layout's
        // pages, each naming a column page and a slice of pageRows, are what DrawingPage reads.
        printLayout = std::make_unique<TablePrintLayout>(
            TablePrintLayout::Make(*this, printOptions, page.Width(), page.Height(), notesHeight,
                                   printOptions.definition ? DefinitionQuery() : std::vector<std::string>()));
        printLayout->title = Title();
        // Pages are numbered from 1 for the job, so page n is pages[n − 1] below.
        job.pageCount = int32_t(printLayout->pages.size());
        break;
    }
    case PrintPhase::DrawingPage: {
        // Drawing a page number outside 1…pages.size(), or drawing with no layout, does nothing.
        if (!printLayout || job.currentPage < 1 || job.currentPage > int32_t(printLayout->pages.size()))
            break;
        const TablePrintLayout& layout = *printLayout;
        const PrintedPage& printed = layout.pages[size_t(job.currentPage - 1)];
        const PrintColumnPage& columns = layout.columnPages[size_t(printed.columnPage)];
        const Rect page = job.pageRect;
        // Rules end where the table ends, or at the page's right edge if the table is wider than
        // the page.
        const int32_t tableRight = std::min<int32_t>(page.left + layout.tableWidth, page.right);
        int32_t top = page.top;
        // The header band shows the title on the left (when the option is set) and the page and
        // date text on the right, with a rule on its last pixel row.
        if (layout.headerHeight > 0) {
            const Rect band{ClampCoordinate(top), page.left, ClampCoordinate(top + layout.headerHeight - 1),
                            ClampCoordinate(tableRight)};
            if (layout.options.title)
                DrawTextInRect(band, layout.title);
            DrawPrintTextRight(band, layout.HeaderRightText(job.currentPage, PrintDateAndTime()));
            DrawPrintRule(page.left, top + layout.headerHeight - 1, tableRight);
            top += layout.headerHeight;
        }
        // Notes, like the definition below, print only on a page whose rows start at the first
        // entry of pageRows.
        if (printed.firstIndex == 0 && layout.notesHeight > 0) {
            DrawTextInRect(Rect{ClampCoordinate(top + 2), page.left, ClampCoordinate(top + layout.notesHeight), page.right},
                           notes);
            top += layout.notesHeight;
        }
        // Converts a column's table position to page coordinates, shifted so the column page's
        // left edge falls at page.left. The right side is cut at the page edge, both sides are
        // pulled in by the inset, and the left side also by indent. Example: with page.left 36, a
        // column at 300–400, columns.left 280 and indent 0, the frame runs from 58 to 154.
        const auto cellFrame = [&](const ColumnHeader& column, int32_t cellTop, int32_t cellBottom, int32_t indent) {
            const int32_t left = page.left + column.Left() - columns.left;
            const int32_t right = std::min<int32_t>(page.left + column.Right() - columns.left, page.right);
            return Rect{ClampCoordinate(cellTop), ClampCoordinate(left + kPrintCellInset + indent), ClampCoordinate(cellBottom),
                        ClampCoordinate(right - kPrintCellInset)};
        };
        if (layout.titlesHeight > 0) {
            // A window that prints its own view draws its titles through MeasureColumn. Any other
            // window draws each column's shown title in its cell frame.
            if (PrintsOwnView()) {
                ColumnMeasureRequest titles{ColumnMeasure::DrawTitles,
                                            Rect{ClampCoordinate(top), page.left,
                                                 ClampCoordinate(top + layout.titlesHeight - 1), page.right},
                                            0, 0};
                MeasureColumn(titles);
            } else {
                for (int32_t c = columns.firstColumn; c < columns.endColumn; ++c) {
                    if (const ColumnHeader* column = FindColumn(c))
                        DrawTextInRect(cellFrame(*column, top, top + layout.titlesHeight - 1, 0), column->ShownTitle());
                }
            }
            DrawPrintRule(page.left, top + layout.titlesHeight - 1, tableRight);
            top += layout.titlesHeight;
        }
        // Band by band, only the bands that belong to this column page are drawn, each one
        // definitionBandHeight tall and stacked downward. The block still moves top down by the
        // whole definitionHeight.
        if (printed.firstIndex == 0 && layout.definitionBands > 0) {
            int32_t first = 0;
            int32_t end = 0;
            layout.DefinitionBandsOfColumnPage(printed.columnPage, first, end);
            int32_t bandTop = top;
            for (int32_t band = first; band < end; ++band, bandTop += layout.definitionBandHeight) {
                ColumnMeasureRequest definition{
                    ColumnMeasure::DrawDefinition,
                    Rect{ClampCoordinate(bandTop), page.left, ClampCoordinate(bandTop + layout.definitionBandHeight), page.right}, 0,
                    band};
                MeasureColumn(definition);
            }
            DrawPrintRule(page.left, top + layout.definitionHeight - 1, tableRight);
            top += layout.definitionHeight;
        } else if (printed.firstIndex == 0 && layout.definitionHeight > 0) {
            for (const std::string& line : layout.definitionLines) {
                DrawTextInRect(Rect{ClampCoordinate(top), page.left, ClampCoordinate(top + kPrintDefinitionLineHeight),
                                    page.right},
                               line);
                top += kPrintDefinitionLineHeight;
            }
            DrawPrintRule(page.left, top + 1, tableRight);
            // Together with the per-line steps above, top moves down by exactly definitionHeight,
            // so whatever the lines leave unused stays as space under the rule.
            top += layout.definitionHeight - int32_t(layout.definitionLines.size()) * kPrintDefinitionLineHeight;
        }
        // A window with a view mode may draw the page's body itself. When DrawPrintedView says it
        // did, no rows are drawn.
        if (viewMode != 0 &&
            DrawPrintedView(Rect{ClampCoordinate(top), page.left, page.bottom, page.right}, job.currentPage))
            break;
        for (int32_t i = printed.firstIndex; i < printed.endIndex; ++i) {
            // Each pageRows entry is mapped to a row by GetPageRow. A row is at least 1 pixel
            // tall, so top always moves down.
            const int32_t row = GetPageRow(layout.pageRows[size_t(i)]);
            const int32_t height = std::max(GetRowHeight(row), 1);
            // The row is formatted before anything is drawn, because rowRecord and each column's
            // cell are read only after this call.
            FormatRowCells(row);
            // Colours print as the preference "ColorPrint" says: the drawing layer shows them in colour
            // on a colour page, in greys and patterns on a black-and-white one.
            if (rowRecord.background >= 0)
                FillRectColor(Rect{ClampCoordinate(top), page.left, ClampCoordinate(top + height), page.right},
                              rowRecord.background);
            // A separator rule is drawn above a row, except for the page's first row.
            if (rowRecord.separator && i > printed.firstIndex)
                DrawPrintRule(page.left, top, page.right);
            RowTreeInfo tree;
            GetRowTreeInfo(tree, row);
            for (int32_t c = columns.firstColumn; c < columns.endColumn; ++c) {
                const ColumnHeader* column = FindColumn(c);
                if (column == nullptr || column->cell.text.empty())
                    continue;
                // Only the first column is indented, by the row's tree indent plus the column's
                // own indent.
                const int32_t indent = column == firstColumn ? tree.indent + column->indent : 0;
                UseColourIndices(column->cell.colour, rowRecord.background >= 0 ? rowRecord.background : kPrintPaperColour);
                // The previous alignment is restored after each cell, so a right-aligned cell does
                // not affect the text drawn after it.
                const uint16_t alignment = SetTextAlignment(column->IsRightAligned() ? kAlignRight : 0);
                DrawCellText(cellFrame(*column, top, top + height, indent), column->cell.text, column->IsRightAligned());
                (void)SetTextAlignment(alignment);
            }
            // Colours are reset after each row, so later text does not take on a cell's colours.
            UseColourIndices(kPrintTextColour, kPrintPaperColour);
            top += height;
        }
        break;
    }
    case PrintPhase::Finished: printLayout.reset(); break;
    }
}

// Returning false makes PrintPhase print the rows itself.
bool TableWindow::DrawPrintedView(const Rect&, int32_t) { return false; }

// With no layout, or for a page outside it, the range is every row, from 0 to RowCount().
// Otherwise it runs from the row of the page's first entry to one past the row of its last entry;
// a page with no entries gives RowCount()…RowCount(). Example: entries that map to rows 40 and 79
// give 40 and 80.
void TableWindow::GetPrintedPageRows(int32_t page, int32_t& firstRow, int32_t& endRow)
{
    firstRow = 0;
    endRow = RowCount();
    const TablePrintLayout* layout = CurrentPrintLayout();
    if (layout == nullptr || page < 1 || page > int32_t(layout->pages.size()))
        return;
    const PrintedPage& printed = layout->pages[size_t(page - 1)];
    endRow = firstRow = RowCount();
    if (printed.endIndex > printed.firstIndex) {
        firstRow = GetPageRow(layout->pageRows[size_t(printed.firstIndex)]);
        endRow = GetPageRow(layout->pageRows[size_t(printed.endIndex - 1)]) + 1;
    }
}

int32_t TableWindow::PrintToPdf(const FilePath& file)
{
    PrintJob job;
    job.mode = 1;
    return PrintJobToPdf(*this, job, file);
}

// With a display, the print request is posted and its outcome is mapped: the page count when
// printed; 0 with an error pending when cancelled or failed; −1 when the request was not served.
// Without a display, the window is printed to a PDF at its export path with the extension changed
// to pdf.
int32_t TableWindow::PrintByCommand()
{
    if (Service<WindowSystem>::Get().HasDisplay()) {
        const PrintResult result = PostPrintRequest(1);
        if (!result.served)
            return -1;
        switch (result.outcome) {
        case PrintOutcome::Printed: return result.pages;
        case PrintOutcome::Cancelled:
            // The user stopped it: the command text stops too, and nothing is said.
            if (!IsErrorPending())
                SetCancelledError();
            return 0;
        case PrintOutcome::Failed: break;
        }
        // A caller told "printed" would go on as if the pages were out; the reason stays pending.
        if (!IsErrorPending()) {
            SetErrorCode(message::kPrintFailed);
            // The failure message names the window by its title.
            GetPendingError().message.AddText(Title().c_str());
        }
        return 0;
    }
    MakeExportFilePath();
    // No export path means there is nowhere to write, so 0 is returned.
    if (exportPath == nullptr)
        return 0;
    FilePath pdf;
    pdf.Assign(*exportPath);
    pdf.SetExtension("pdf");
    return PrintToPdf(pdf);
}

}  // namespace vek
