// TableWindow: copying cells as text and fitting columns to what their cells hold.
#include "docwindows/table/TableWindow.h"

#include <algorithm>
#include <vector>

#include "drawing/ClipboardText.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/PendingError.h"
#include "foundation/services/Clock.h"
#include "foundation/streams/TextStreams.h"
#include "foundation/streams/TextWriter.h"
#include "gui/DrawingRoutines.h"

namespace vek {

namespace {

// Every fitted column starts from this width, and a fit that counts titles never gives a title
// less than it.
constexpr int32_t kFitStartWidth = 32;
// Added to every fitted width after measuring, whatever the fit.
constexpr int32_t kFitMargin = 4;
// The window's own fits leave a little air besides, so that no text touches the next column.
constexpr int32_t kWindowFitAir = 6;
// Measuring stops after the first chunk that ends more than 8000 ms after measuring began, and
// keeps the widths found so far.
constexpr int64_t kFitTimeLimitMs = 8000;
// Rows measured between time checks. A single column gets 5000-row chunks and more columns get
// 1000. A Content fit also never measures more than 1000 rows in all.
constexpr int32_t kFitAllChunkRows = 1000;
constexpr int32_t kFitOneChunkRows = 5000;

}  // namespace

// Writes the cell's formatted text bytes unchanged; the column header is not used here.
void TableWindow::WriteTextCell(TextWriter& stream, const ColumnHeader&, const CellRecord& cell)
{
    stream.PutTextBytes(cell.text.data(), static_cast<int32_t>(cell.text.size()));
}

// The selection runs from anchor to cursor in either order, and the last row is clamped to
// rowCount − 1. A negative column at either end selects whole rows. Example: anchor at row 2,
// column 1 and cursor at row 4, column 3 write rows 2 to 4 and columns 1 to 3, nine cells in all.
// Columns get a separator between them, rows get a row end between them, and one more row end
// follows the last row.
void TableWindow::WriteCellRange(TextWriter& stream, CellTextSource source)
{
    if (anchor.row < 0 || cursor.row < 0 || columnCount == 0)
        return;
    const int32_t firstRow = std::min(anchor.row, cursor.row);
    const int32_t lastRow = std::min(std::max(anchor.row, cursor.row), rowCount - 1);
    const bool allColumns = cursor.column < 0 || anchor.column < 0;
    const int32_t firstColumn = allColumns ? 0 : std::min(anchor.column, cursor.column);
    const int32_t lastColumn = allColumns ? columnCount - 1 : std::max(anchor.column, cursor.column);
    int64_t cells = 0;
    for (int32_t row = firstRow; row <= lastRow && !IsErrorPending(); ++row) {
        // FormatRowCells fills each column's `cell` with this row's text, which the inner loop
        // then reads.
        FormatRowCells(row);
        if (row > firstRow)
            stream.EndRow();
        // The walk follows `next` from the first selected column and stops past lastColumn, so it
        // depends on the list running in index order.
        for (ColumnHeader* column = FindColumn(firstColumn); column != nullptr && column->index <= lastColumn;
             column = column->next) {
            if (column->index > firstColumn)
                stream.PutSeparator();
            if (source == CellTextSource::CellWriter)
                WriteTextCell(stream, *column, column->cell);
            else
                stream.PutTextBytes(column->cell.text.data(), static_cast<int32_t>(column->cell.text.size()));
            ++cells;
        }
    }
    // A single cell gets no row end, so copying one cell puts only its text on the clipboard.
    if (cells > 1)
        stream.EndRow();
}

bool TableWindow::CopySelectedCells()
{
    if (anchor.row < 0)
        return false;
    ChunkedTextWriter writer;
    WriteCellRange(writer, CellTextSource::Formatted);
    // As the table copy: a selection that cannot be had whole leaves the clipboard as it was.
    char* joined = writer.Failed() || IsErrorPending() ? nullptr : writer.JoinChunks();
    if (joined == nullptr) {
        // An error that is already pending is kept as the one reported; otherwise the failure is
        // reported as out of memory.
        if (!IsErrorPending())
            SetOutOfMemoryError();
        return false;
    }
    // The length comes from TotalSize, so the joined bytes need no terminator. The buffer is freed
    // only after the clipboard has taken the text.
    PutClipboardText(std::string_view(joined, size_t(writer.TotalSize())));
    MemFree(joined);
    return true;
}

// Every row counts here; a Content fit asks this about each row it walks.
bool TableWindow::IsMeasuredForFit(int32_t) { return true; }

bool TableWindow::FitColumn(ColumnHeader& column)
{
    // An Exact fit measures only cells, not the title, and adds only the plain margin.
    return FitColumnList([&column](const ColumnHeader& c) { return &c == &column; }, ColumnFit::Exact);
}

bool TableWindow::FitColumns()
{
    // Fits every column whose ownWidth is not set.
    return FitColumnList([](const ColumnHeader& c) { return !c.ownWidth; }, ColumnFit::Exact);
}

void TableWindow::FitUnsizedColumns() {}

void TableWindow::FitColumnsByWindow(const std::function<bool(const ColumnHeader&)>& which, ColumnFit fit)
{
    (void)FitColumnList(which, fit);
}

void TableWindow::WidenColumnsOverRows(const std::function<bool(const ColumnHeader&)>& which, std::span<const int32_t> rows)
{
    (void)FitColumnList(which, ColumnFit::Widen, &rows);
}

bool TableWindow::FitColumnList(const std::function<bool(const ColumnHeader&)>& which, ColumnFit fit,
                                const std::span<const int32_t>* listedRows)
{
    // Indexed by column index, so every column's index must be below columnCount.
    std::vector<int32_t> widths(static_cast<size_t>(columnCount), kFitStartWidth);
    int32_t fitted = 0;
    // Counts the matching columns. Any fit other than Exact also starts each column from its
    // title's width, plus the sort area and the title's extra width.
    for (ColumnHeader* column = firstColumn; column != nullptr; column = column->next) {
        if (!which(*column))
            continue;
        ++fitted;
        // A fit of the window's own counts the title too, with its sort mark and popup arrow.
        if (fit != ColumnFit::Exact)
            widths[static_cast<size_t>(column->index)] =
                std::max(kFitStartWidth, MeasureTextWidthInStyle(column->TitleStyle(), column->ShownTitle()) +
                                             column->sortAreaWidth + column->TitleExtraWidth());
    }
    // With no matching column, nothing changes and the result is false.
    if (fitted == 0)
        return false;
    const auto measureRow = [&](int32_t row) {
        FormatRowCells(row);
        RowTreeInfo tree;
        GetRowTreeInfo(tree, row);
        for (ColumnHeader* column = firstColumn; column != nullptr; column = column->next) {
            if (!which(*column))
                continue;
            // A negative cell indent counts as 0. In the first column, the row's tree indent and
            // the column's indent are added, and so is the marker width when the row has a tree
            // state.
            int32_t needed = MeasureCellText(column->cell.text) + std::max(column->cell.indent, 0);
            if (column == firstColumn)
                needed += tree.indent + column->indent + (tree.state != 0 ? kTreeMarkerWidth : 0);
            int32_t& widest = widths[static_cast<size_t>(column->index)];
            widest = std::max(widest, needed);
        }
    };
    // Listed rows are measured on their own, since rowsMeasured is then 0. Rows outside 0 to
    // rowCount − 1 are skipped.
    if (listedRows != nullptr) {
        for (const int32_t row : *listedRows) {
            if (row >= 0 && row < rowCount)
                measureRow(row);
        }
        if (IsErrorPending())
            return false;
    }
    const int32_t chunk = fitted == 1 ? kFitOneChunkRows : kFitAllChunkRows;
    // The window's own fit is part of a computation: the first rows tell enough, and it stays quick.
    const int32_t rowsMeasured =
        listedRows != nullptr ? 0 : fit == ColumnFit::Content ? std::min(rowCount, kFitAllChunkRows) : rowCount;
    // Listed rows give 0 rows here. A Content fit measures the first min(rowCount, 1000) rows, and
    // every other fit measures all rows.
    const int64_t started = CurrentTimeMs();
    for (int32_t from = 0; from < rowsMeasured; from += chunk) {
        const int32_t to = std::min(rowsMeasured, from + chunk);
        for (int32_t row = from; row < to; ++row) {
            if (fit != ColumnFit::Content || IsMeasuredForFit(row))
                measureRow(row);
        }
        // A cancel changes nothing; running out of time keeps what was measured.
        if (IsErrorPending())
            return false;
        // Time is checked only at the end of a chunk, so a chunk always finishes once begun.
        if (CurrentTimeMs() - started > kFitTimeLimitMs)
            break;
    }
    for (ColumnHeader* column = firstColumn; column != nullptr; column = column->next) {
        if (!which(*column))
            continue;
        // For example, a widest cell of 50 pixels gives 54 in an Exact fit and 60 in the window's
        // own fits.
        const int32_t width = widths[static_cast<size_t>(column->index)] + kFitMargin + (fit == ColumnFit::Exact ? 0 : kWindowFitAir);
        // Widen never narrows a column; the other fits set the measured width even when it is
        // smaller.
        column->SetWidth(fit == ColumnFit::Widen ? std::max(width, column->Width()) : width);
    }
    // The grid is laid out again before the edit field is placed on the new column edges, and then
    // redrawn.
    UpdateGrid(true);
    PlaceEditField();
    InvalidateGrid();
    // Only an Exact fit reports each fitted column through ColumnResized; the window's own fits
    // return here.
    if (fit != ColumnFit::Exact)
        return true;
    for (ColumnHeader* column = firstColumn; column != nullptr; column = column->next) {
        if (which(*column))
            ColumnResized(*column, column->Width());
    }
    return true;
}

}  // namespace vek
