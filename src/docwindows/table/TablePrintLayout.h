// TablePrintLayout: how a table window's rows and columns fall onto printed pages, and what each page
// shows above its rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vek {

class TableWindow;
struct PageOptions;

// The page number in a printed page's header: none, "3", "3/7" or "3(7)".
enum class PageNumbering : int32_t { None = 0, Page = 1, PageOfCount = 2, PageCountInBrackets = 3 };

// What a table window prints. A template keeps these as its page options: flag t the title, u the date
// and time, n the notes, d the definition, c the column titles, a the data rows, and the page mode the
// numbering; no page flag holds the header rows, which are printed unless the panel turns them off.
struct PrintOptions {
    bool title = true;
    bool dateAndTime = true;
    PageNumbering numbering = PageNumbering::PageCountInBrackets;
    bool notes = false;
    bool definition = true;
    bool columnTitles = true;
    bool headerRows = true;
    bool dataRows = true;

    static PrintOptions FromPageOptions(const PageOptions& page);
    // The page flags and mode these options stand for; the layout blocks are left as they are.
    void StoreInto(PageOptions& page) const;
};

// The height of the page header (the title, the date and time, the page number and the line under
// them), of the column titles, and the limits of a layout.
constexpr int32_t kPrintHeaderHeight = 13;
constexpr int32_t kPrintColumnTitleHeight = 14;
constexpr int32_t kMaxPrintColumnPages = 40;
constexpr int32_t kMaxPrintPages = 1024;
// A definition prints below the column titles only when it has more than this many lines; each line
// takes kPrintDefinitionLineHeight.
constexpr int32_t kPrintDefinitionMinLines = 4;
constexpr int32_t kPrintDefinitionLineHeight = 12;

// A run of columns that fits the page's width; `left` is where the first of them starts in the grid.
struct PrintColumnPage {
    int32_t firstColumn = 0;
    int32_t endColumn = 0;  // one past the last
    int32_t left = 0;
};

// One printed page: the page rows [firstIndex, endIndex) of the window (TableWindow::GetPageRow gives
// their grid rows) in one column page.
struct PrintedPage {
    int32_t firstIndex = 0;
    int32_t endIndex = 0;
    int32_t columnPage = 0;
};

// The pages of one print job, laid out once in the job's layout phase.
struct TablePrintLayout {
    PrintOptions options;
    // The page rows that are printed, in order (indices for TableWindow::GetPageRow).
    std::vector<int32_t> pageRows;
    std::vector<PrintColumnPage> columnPages;
    std::vector<PrintedPage> pages;
    // Above the rows: the header when it shows anything, the notes on the first page, the titles.
    int32_t headerHeight = 0;
    int32_t notesHeight = 0;
    int32_t titlesHeight = 0;
    // The window's definition (TableWindow::WriteTextDefinition) as printed below the column titles on
    // the first page; empty when it is not printed.
    std::vector<std::string> definitionLines;
    int32_t definitionHeight = 0;
    // A definition the window draws itself (TableWindow::PrintsOwnDefinition): the height of one of
    // its bands and their count (0: none). Column page c prints band c; the last column page prints
    // every band from its own on, one below the other, so that none is lost on a narrow table.
    int32_t definitionBandHeight = 0;
    int32_t definitionBands = 0;
    std::string title;
    // How far across the page the page header and the rules print: the table's width as the window
    // measures it (TableWindow::MeasureColumn), at most the page's.
    int32_t tableWidth = 0;
    // Whether rows had to be left out because the layout reached kMaxPrintPages.
    bool truncated = false;

    // Lays the window's rows and columns out on pages of the given size (points). Rows are taken from
    // the header rows (when printed) or the first data row up to the row count (when data rows are
    // printed) or the first data row, in the window's page order. A page takes rows while their heights
    // fit; when rows remain, it ends instead after the last row at which a page may end
    // (TableWindow::IsPageBreakRow) when that row lies after its first one. Columns go into column
    // pages that each fit the width (a column wider than the page gets one of its own), at most 40;
    // the pages are every row page in every column page, at most 1024. A table without rows still
    // gets one page for its header and titles. The definition's lines are printed when asked for and
    // more than three, or its bands when the window draws them; they take room on the first row page
    // as the notes do.
    static TablePrintLayout Make(TableWindow& window, const PrintOptions& options, int32_t pageWidth,
                                 int32_t pageHeight, int32_t notesHeight,
                                 std::vector<std::string> definitionLines = {});

    // The definition's bands that column page `columnPage` prints: [first, end), empty when none.
    void DefinitionBandsOfColumnPage(int32_t columnPage, int32_t& first, int32_t& end) const;

    // The text at the right of page `page` (1-based) of the header: the date and time when printed,
    // then, with numbering and more than one page, two blanks and the number in its form.
    std::string HeaderRightText(int32_t page, const std::string& dateAndTime) const;
};

}  // namespace vek
