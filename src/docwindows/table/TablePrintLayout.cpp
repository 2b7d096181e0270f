// TablePrintLayout: row pages by row height and page-break rows, column pages by width.
#include "docwindows/table/TablePrintLayout.h"

#include <algorithm>
#include <utility>

#include "docwindows/table/TableWindow.h"
#include "model/templates/AnalysisTemplate.h"

namespace vek {

// Builds options from a template's page flags. headerRows has no page flag, so it keeps its
// default of true.
PrintOptions PrintOptions::FromPageOptions(const PageOptions& page)
{
    PrintOptions options;
    options.title = page.flagT;
    options.dateAndTime = page.flagU;
    options.notes = page.flagN;
    options.definition = page.flagD;
    options.columnTitles = page.flagC;
    options.dataRows = page.flagA;
    // A page mode outside 0..3 falls back to PageCountInBrackets. For example, mode 2 gives
    // PageOfCount and mode 7 gives PageCountInBrackets.
    options.numbering = page.mode >= 0 && page.mode <= 3 ? PageNumbering(page.mode) : PageNumbering::PageCountInBrackets;
    return options;
}

// Writes only the six flags and the mode, so headerRows is not kept in the page options.
void PrintOptions::StoreInto(PageOptions& page) const
{
    page.flagT = title;
    page.flagU = dateAndTime;
    page.flagN = notes;
    page.flagD = definition;
    page.flagC = columnTitles;
    page.flagA = dataRows;
    page.mode = int32_t(numbering);
}

namespace {

// Walks the columns left to right. A new column page starts at a column whose right edge lies more
// than pageWidth past the current page's left, unless that column already starts the page, so a
// column wider than the page gets a page of its own. With width 100 and columns spanning 0-40,
// 40-90 and 90-150, the pages are [0,2) at left 0 and [2,3) at left 90.
std::vector<PrintColumnPage> MakePrintColumnPages(const TableWindow& window, int32_t pageWidth)
{
    std::vector<PrintColumnPage> columnPages;
    ColumnHeader* column = window.FirstColumn();
    if (column == nullptr) {
        // A grid without columns still gets one empty column page, so every row page yields a
        // page.
        columnPages.push_back(PrintColumnPage{});
        return columnPages;
    }
    PrintColumnPage current{column->Index(), column->Index(), column->Left()};
    for (; column != nullptr; column = column->Next()) {
        if (column->Right() - current.left > pageWidth && column->Index() > current.firstColumn) {
            current.endColumn = column->Index();
            columnPages.push_back(current);
            // Stops at kMaxPrintColumnPages, and the last of those pages ends where the next would
            // have started.
            if (int32_t(columnPages.size()) == kMaxPrintColumnPages)
                return columnPages;
            current = PrintColumnPage{column->Index(), column->Index(), column->Left()};
        }
    }
    current.endColumn = window.ColumnCount();
    columnPages.push_back(current);
    return columnPages;
}

}  // namespace

TablePrintLayout TablePrintLayout::Make(TableWindow& window, const PrintOptions& options, int32_t pageWidth,
                                        int32_t pageHeight, int32_t notesHeight,
                                        std::vector<std::string> definitionLines)
{
    TablePrintLayout layout;
    layout.options = options;
    layout.title = window.Title();
    // The header takes room whenever it shows anything: the title, the date or a page number.
    const bool header = options.title || options.dateAndTime || options.numbering != PageNumbering::None;
    layout.headerHeight = header ? kPrintHeaderHeight : 0;
    layout.notesHeight = options.notes ? std::max(notesHeight, 0) : 0;
    layout.titlesHeight = options.columnTitles && window.ColumnCount() > 0 ? kPrintColumnTitleHeight : 0;
    // Lines are used only when there are at least kPrintDefinitionMinLines of them. Five lines
    // take 5 × 12 + 2 = 62 points.
    if (options.definition && !window.PrintsOwnDefinition() && int32_t(definitionLines.size()) >= kPrintDefinitionMinLines) {
        layout.definitionHeight = int32_t(definitionLines.size()) * kPrintDefinitionLineHeight + 2;
        layout.definitionLines = std::move(definitionLines);
    }

    const int32_t firstData = std::min(window.FirstDataRow(), window.RowCount());
    // Outside view mode 0 every row prints. Otherwise headerRows moves the start back to row 0 and
    // dataRows moves the end out to the row count, so with both off the range [firstData,
    // firstData) is empty.
    const int32_t from = window.ViewMode() != 0 || options.headerRows ? 0 : firstData;
    const int32_t to = window.ViewMode() != 0 || options.dataRows ? window.RowCount() : firstData;
    const int32_t indexCount = window.GetPageRowCount();
    for (int32_t index = 0; index < indexCount; ++index) {
        const int32_t row = window.GetPageRow(index);
        if (row >= from && row < to)
            layout.pageRows.push_back(index);
    }

    ColumnMeasureRequest width{ColumnMeasure::TableWidth, Rect{}, pageWidth, 0};
    window.MeasureColumn(width);
    layout.tableWidth = std::clamp(width.result, 0, std::max(pageWidth, 0));
    // A view that draws itself is as wide as the page, whatever its grid's columns are.
    layout.columnPages = window.PrintsOwnView() ? std::vector<PrintColumnPage>{PrintColumnPage{0, window.ColumnCount(), 0}}
                                                : MakePrintColumnPages(window, pageWidth);
    const int32_t columnPageCount = int32_t(layout.columnPages.size());
    // With 5 bands and 3 column pages, the last page stacks max(5 − 2, 1) = 3 bands, so
    // definitionHeight is 3 × bandHeight + 2.
    if (options.definition && window.PrintsOwnDefinition()) {
        ColumnMeasureRequest definition{ColumnMeasure::DefinitionLines, Rect{0, 0, 0, ClampCoordinate(pageWidth)}, 0, 0};
        window.MeasureColumn(definition);
        if (definition.result > 0) {
            layout.definitionBandHeight = definition.result;
            layout.definitionBands = std::max(definition.bands, 1);
            // The last column page stacks the bands that have no column page of their own.
            const int32_t stacked = std::max(layout.definitionBands - (columnPageCount - 1), 1);
            layout.definitionHeight = stacked * definition.result + 2;
        }
    }
    const int32_t rowCount = int32_t(layout.pageRows.size());
    std::vector<std::pair<int32_t, int32_t>> rowPages;
    int32_t first = 0;
    // do-while guarantees at least one row page, even with no rows.
    do {
        // Only the first row page reserves room for the notes and the definition.
        const int32_t above = layout.headerHeight + layout.titlesHeight + (rowPages.empty() ? layout.notesHeight + layout.definitionHeight : 0);
        const int32_t room = std::max(pageHeight - above, 1);
        int32_t end = first;
        int32_t used = 0;
        while (end < rowCount) {
            const int32_t height = std::max(window.GetRowHeight(window.GetPageRow(layout.pageRows[size_t(end)])), 1);
            // The first row of a page is always taken, even when taller than the room, so every
            // pass advances.
            if (end > first && used + height > room)
                break;
            used += height;
            ++end;
        }
        // When rows remain, the page is cut back to just after the last page-break row that lies
        // past its first row. If rows 0..9 fit and row 6 is the last break, end becomes 7.
        if (end < rowCount) {
            int32_t last = end - 1;
            while (last > first && !window.IsPageBreakRow(window.GetPageRow(layout.pageRows[size_t(last)])))
                --last;
            if (last > first)
                end = last + 1;
        }
        rowPages.emplace_back(first, end);
        first = end;
        // Stops laying out row pages once one more would exceed kMaxPrintPages across all column
        // pages.
        if (first < rowCount && int32_t(rowPages.size() + 1) * columnPageCount > kMaxPrintPages) {
            layout.truncated = true;
            break;
        }
    } while (first < rowCount);

    for (const auto& [firstIndex, endIndex] : rowPages) {
        for (int32_t columnPage = 0; columnPage < columnPageCount; ++columnPage) {
            if (int32_t(layout.pages.size()) == kMaxPrintPages) {
                layout.truncated = true;
                return layout;
            }
            layout.pages.push_back(PrintedPage{firstIndex, endIndex, columnPage});
        }
    }
    return layout;
}

// With 5 bands and 3 column pages, the pages get [0,1), [1,2) and [2,5). Column pages beyond the
// bands get an empty range.
void TablePrintLayout::DefinitionBandsOfColumnPage(int32_t columnPage, int32_t& first, int32_t& end) const
{
    const int32_t last = int32_t(columnPages.size()) - 1;
    first = std::clamp(columnPage, 0, definitionBands);
    end = columnPage == last ? definitionBands : std::min(columnPage + 1, definitionBands);
    end = std::max(end, first);
}

// For page 3 of 7 with PageOfCount and a date D, the text is "D  3/7". A single-page job shows no
// number.
std::string TablePrintLayout::HeaderRightText(int32_t page, const std::string& dateAndTime) const
{
    std::string text = options.dateAndTime ? dateAndTime : std::string();
    const int32_t count = int32_t(pages.size());
    if (options.numbering == PageNumbering::None || count <= 1)
        return text;
    text += "  " + std::to_string(page);
    if (options.numbering == PageNumbering::PageOfCount)
        text += "/" + std::to_string(count);
    else if (options.numbering == PageNumbering::PageCountInBrackets)
        text += "(" + std::to_string(count) + ")";
    return text;
}

}  // namespace vek
