// TableWindow: printing: the page layout in the job's layout phase and each page's drawing.
#include "docwindows/table/TableWindow.h"

#include <algorithm>
#include <string>

#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "gui/DrawingRoutines.h"
#include "gui/PdfPrinting.h"
#include "gui/PrintJob.h"
#include "platform/FilePath.h"
#include "platform/events/WindowSystem.h"

namespace vek {

namespace {

constexpr int32_t kPrintCellInset = 2;
constexpr int32_t kPrintLineColour = 6;

void DrawPrintRule(int32_t left, int32_t top, int32_t right)
{
    if (right > left)
        FillRectColor(Rect{ClampCoordinate(top), ClampCoordinate(left), ClampCoordinate(top + 1), ClampCoordinate(right)},
                      kPrintLineColour);
}

void DrawPrintTextRight(const Rect& rect, const std::string& text)
{
    const int32_t width = MeasureTextWidth(text.c_str(), int32_t(text.size()));
    Rect placed = rect;
    placed.left = ClampCoordinate(std::max<int32_t>(rect.left, rect.right - width - 1));
    DrawTextInRect(placed, text);
}

std::string PrintDateAndTime()
{
    char buffer[kPackedTimestampTextCapacity];
    char* cursor = buffer;
    CursorPutPackedTimestampDisplay(cursor, PackedTimestampNow());
    return std::string(buffer, size_t(cursor - buffer));
}

}  // namespace

void TableWindow::PrintPhase(PrintJob& job)
{
    switch (job.phase) {
    case PrintPhase::Preparing: printLayout.reset(); break;
    case PrintPhase::LaidOut: {
        const Rect page = job.pageRect;
        int32_t notesHeight = 0;
        if (printOptions.notes && !notes.empty()) {
            Rect fitted{0, 0, 0, ClampCoordinate(page.Width())};
            FitRectToText(fitted, notes);
            notesHeight = fitted.Height() + 4;
        }
        printLayout = std::make_unique<TablePrintLayout>(
            TablePrintLayout::Make(*this, printOptions, page.Width(), page.Height(), notesHeight));
        printLayout->title = Title();
        job.pageCount = int32_t(printLayout->pages.size());
        break;
    }
    case PrintPhase::DrawingPage: {
        if (!printLayout || job.currentPage < 1 || job.currentPage > int32_t(printLayout->pages.size()))
            break;
        const TablePrintLayout& layout = *printLayout;
        const PrintedPage& printed = layout.pages[size_t(job.currentPage - 1)];
        const PrintColumnPage& columns = layout.columnPages[size_t(printed.columnPage)];
        const Rect page = job.pageRect;
        int32_t top = page.top;
        if (layout.headerHeight > 0) {
            const Rect band{ClampCoordinate(top), page.left, ClampCoordinate(top + layout.headerHeight - 1), page.right};
            if (layout.options.title)
                DrawTextInRect(band, layout.title);
            DrawPrintTextRight(band, layout.HeaderRightText(job.currentPage, PrintDateAndTime()));
            DrawPrintRule(page.left, top + layout.headerHeight - 1, page.right);
            top += layout.headerHeight;
        }
        if (printed.firstIndex == 0 && layout.notesHeight > 0) {
            DrawTextInRect(Rect{ClampCoordinate(top + 2), page.left, ClampCoordinate(top + layout.notesHeight), page.right},
                           notes);
            top += layout.notesHeight;
        }
        const auto cellFrame = [&](const ColumnHeader& column, int32_t cellTop, int32_t cellBottom, int32_t indent) {
            const int32_t left = page.left + column.Left() - columns.left;
            const int32_t right = std::min<int32_t>(page.left + column.Right() - columns.left, page.right);
            return Rect{ClampCoordinate(cellTop), ClampCoordinate(left + kPrintCellInset + indent), ClampCoordinate(cellBottom),
                        ClampCoordinate(right - kPrintCellInset)};
        };
        if (layout.titlesHeight > 0) {
            for (int32_t c = columns.firstColumn; c < columns.endColumn; ++c) {
                if (const ColumnHeader* column = FindColumn(c))
                    DrawTextInRect(cellFrame(*column, top, top + layout.titlesHeight - 1, 0), column->Title());
            }
            DrawPrintRule(page.left, top + layout.titlesHeight - 1, page.right);
            top += layout.titlesHeight;
        }
        for (int32_t i = printed.firstIndex; i < printed.endIndex; ++i) {
            const int32_t row = GetPageRow(layout.pageRows[size_t(i)]);
            const int32_t height = std::max(GetRowHeight(row), 1);
            FormatRowCells(row);
            if (rowRecord.separator && i > printed.firstIndex)
                DrawPrintRule(page.left, top, page.right);
            RowTreeInfo tree;
            GetRowTreeInfo(tree, row);
            for (int32_t c = columns.firstColumn; c < columns.endColumn; ++c) {
                const ColumnHeader* column = FindColumn(c);
                if (column == nullptr || column->cell.text.empty())
                    continue;
                const int32_t indent = column == firstColumn ? tree.indent + column->indent : 0;
                DrawTextInRect(cellFrame(*column, top, top + height, indent), column->cell.text);
            }
            top += height;
        }
        break;
    }
    case PrintPhase::Finished: printLayout.reset(); break;
    }
}

int32_t TableWindow::PrintToPdf(const FilePath& file)
{
    PrintJob job;
    job.mode = 1;
    return PrintJobToPdf(*this, job, file);
}

int32_t TableWindow::PrintByCommand()
{
    if (Service<WindowSystem>::Get().HasDisplay()) {
        // Asked on the main thread nothing is printed: saying so beats a print reported done.
        if (!PostPrintRequest(1))
            return -1;
        return IsErrorPending() ? 0 : 1;
    }
    MakeExportFilePath();
    if (exportPath == nullptr)
        return 0;
    FilePath pdf;
    pdf.Assign(*exportPath);
    pdf.SetExtension("pdf");
    return PrintToPdf(pdf);
}

}  // namespace vek
