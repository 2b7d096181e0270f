// TableWindow: construction, the grid's views and scroll bars, layout, recalculation and commands.
#include "docwindows/table/TableWindow.h"

#include <algorithm>

#include "docwindows/table/CellEditField.h"
#include "docwindows/table/ExportOptionsPanel.h"
#include "docwindows/table/TablePanelControls.h"
#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/GridHeaderView.h"
#include "gui/Application.h"
#include "gui/DrawingRoutines.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/containers/IconButtonStrip.h"
#include "gui/lists/ScrollBar.h"
#include "gui/lists/ScrollNotice.h"
#include "platform/events/ActionThreads.h"
#include "model/selections/SubsetList.h"

namespace vek {

namespace {

// Width of both scroll bars. The horizontal bar uses it as its height, and LayoutViews takes it,
// less the overlap, from the body view's height while that bar is shown.
constexpr int32_t kGridScrollBarWidth = 16;
// Scroll bars overlap the body view's edge by one pixel.
constexpr int32_t kGridScrollBarOverlap = 1;
// Floor for ContentWidth, so a table with no columns, or only columns that have their own width,
// still reports 64 + 2 = 66.
constexpr int32_t kMinimumContentWidth = 64;
// PreferredGridHeight stops adding rows once the sum passes this value. A long table therefore
// costs only about this many rows of height queries, and the result can end slightly above 3000.
constexpr int32_t kPreferredHeightLimit = 3000;
// Floor of PreferredGridHeight: three rows of 11 pixels sum to 33, which is raised to 52.
constexpr int32_t kMinimumPreferredHeight = 52;

}  // namespace

// An analysis template also supplies the print and export options, notes, subset references and
// the two grid settings. Any other template, or none, only becomes the shown object.
TableWindow::TableWindow(DocumentKind kind, const OriginSize& frame, Template* shownTemplate, Base* base, WindowOpen flags)
    : DocumentWindow(kind, frame, base, flags)
{
    if (shownTemplate != nullptr)
        SetShownObject(shownTemplate, shownTemplate);
    // Window subsets exist only with a base; the copy from the template below checks for that.
    if (base != nullptr)
        windowSubsets = std::make_unique<SubsetList>(*base, SubsetListKind::Local);
    if (const auto* analysis = dynamic_cast<const AnalysisTemplate*>(shownTemplate)) {
        printOptions = PrintOptions::FromPageOptions(analysis->Page());
        exportOptions = analysis->Export();
        // Notes stay empty unless the template has its own notes.
        if (analysis->NotesText() != nullptr)
            notes = analysis->NotesText();
        if (windowSubsets != nullptr)
            windowSubsets->CopyFrom(analysis->SubsetRefs());
        // The template keeps the grid settings in its two display words: "xE" the vertical lines
        // (an older file's "xE-" gives 37, which only a switch can mean), "xT" the row lines' rule.
        gridSettings[kColumnLinesSetting] = analysis->displayE != 0 ? 1 : 0;
        // The row-lines setting takes displayT only when it lies between 1 and kRowLinesGroups and
        // is not kRowLinesDivider. Zero, negative and out-of-range values all give 0.
        gridSettings[kRowLinesSetting] =
            analysis->displayT > 0 && analysis->displayT <= kRowLinesGroups && analysis->displayT != kRowLinesDivider ? analysis->displayT : 0;
    }
}

// PrepareDestruction runs before the subset windows are closed and the columns deleted. The
// deletion loop relies on each ColumnHeader removing itself from the list, otherwise it would
// never end.
TableWindow::~TableWindow()
{
    PrepareDestruction();
    // A subset window must not outlive the window subset it edits.
    CloseWindowSubsetWindows();
    // The columns unlink themselves; the views and bars are children and go with the pane.
    while (firstColumn != nullptr)
        delete firstColumn;
}

// --- columns ------------------------------------------------------------------------------------------

void TableWindow::AppendColumn(ColumnHeader& column)
{
    // On entry the new column's right field holds its width. The walk finds the list's end, the
    // last column's right edge and the column count. For example, with columns 0..80 and 80..200,
    // a column passed with right 50 becomes 200..250 with index 2.
    ColumnHeader** link = &firstColumn;
    int32_t left = 0;
    int32_t index = 0;
    while (*link != nullptr) {
        left = (*link)->right;
        ++index;
        link = &(*link)->next;
    }
    const int32_t width = column.right;
    column.left = left;
    column.right = left + width;
    column.index = index;
    *link = &column;
    ++columnCount;
    // Cleared so the next tick's UpdateGrid(false) lays the grid out again (bar ranges, horizontal
    // bar).
    gridLaidOut = false;
}

// Unlinks the column and closes the gap, so columns stay contiguous from 0 and indices stay
// 0..count-1. Removing 80..200 (width 120) turns a later 200..250 into 80..130 with index 1. A
// column not in the list changes nothing.
void TableWindow::RemoveColumn(ColumnHeader& column)
{
    for (ColumnHeader** link = &firstColumn; *link != nullptr; link = &(*link)->next) {
        if (*link != &column)
            continue;
        *link = column.next;
        const int32_t width = column.Width();
        for (ColumnHeader* later = column.next; later != nullptr; later = later->next) {
            later->left -= width;
            later->right -= width;
            --later->index;
        }
        --columnCount;
        column.next = nullptr;
        gridLaidOut = false;
        // Cursor and anchor are both reset to {-1, -1} only when either points past the new last
        // column. A cursor on a lower index keeps that index.
        if (cursor.column >= columnCount || anchor.column >= columnCount)
            cursor = anchor = GridCell{};
        return;
    }
}

// Moves only the edges of the columns after this one, by delta pixels; indices and the column's
// own edges stay as they are.
void TableWindow::ShiftColumnsAfter(ColumnHeader& column, int32_t delta)
{
    for (ColumnHeader* later = column.next; later != nullptr; later = later->next) {
        later->left += delta;
        later->right += delta;
    }
    gridLaidOut = false;
}

// Linear walk comparing stored indices. Negative indices return null at once, and indices past the
// last column fall off the end as null.
ColumnHeader* TableWindow::FindColumn(int32_t index) const
{
    if (index < 0)
        return nullptr;
    ColumnHeader* column = firstColumn;
    while (column != nullptr && column->index != index)
        column = column->next;
    return column;
}

// The width is compared after SetWidth rather than against the argument, because SetWidth may
// store another value. An unchanged width does no layout or redraw and gives no ColumnResized. The
// grid is laid out before the edit field is placed, so the field follows the new edges and the
// horizontal bar's range.
void TableWindow::SetColumnWidth(ColumnHeader& column, int32_t width)
{
    const int32_t before = column.Width();
    column.SetWidth(width);
    if (column.Width() == before)
        return;
    UpdateGrid(true);
    PlaceEditField();
    // Only what lies right of the column's old left edge changes: the rest of the screen stays.
    if (bodyView != nullptr)
        bodyView->Invalidate();
    if (headerView != nullptr)
        headerView->Invalidate();
    ColumnResized(column, column.Width());
}

// Columns with their own width are left out of the maximum. With right edges 250 and 400, where
// 400 belongs to a column of its own width, the answer is 250 + 2 = 252.
int32_t TableWindow::ContentWidth() const
{
    int32_t widest = kMinimumContentWidth;
    for (const ColumnHeader* column = firstColumn; column != nullptr; column = column->next) {
        if (!column->ownWidth)
            widest = std::max(widest, column->right);
    }
    return widest + 2;
}

// Each row counts at least 1 pixel, so zero-height rows still advance the sum. Ten rows of 11
// pixels give 110.
int32_t TableWindow::PreferredGridHeight()
{
    int32_t height = 0;
    for (int32_t row = 0; row < rowCount && height <= kPreferredHeightLimit; ++row)
        height += std::max(GetRowHeight(row), 1);
    return std::max(height, kMinimumPreferredHeight);
}

// --- views and layout ---------------------------------------------------------------------------------

int32_t TableWindow::BodyWidth() const { return bodyView != nullptr ? bodyView->Bounds().Width() : 0; }
// Both body sizes are 0 until CreateGridViews has made the body view.
int32_t TableWindow::BodyHeight() const { return bodyView != nullptr ? bodyView->Bounds().Height() : 0; }

// Frames here are {top, left, height, width}. For a window 400 wide with panel 40 and header 20,
// the body starts at top 61, left 1, 384 wide. The vertical bar sits at top 60, left 384, 16 wide,
// overlapping the body's edge by one pixel. No horizontal bar is made here: UpdateGrid adds it
// when the columns are wider than the body. The font's line height is measured only the first
// time.
void TableWindow::CreateGridViews(int32_t wantedPanel, int32_t wantedHeader, int32_t wantedBottom)
{
    if (wantedPanel <= 0)
        wantedPanel = std::max(GetPanelHeight(), 0);
    panelHeight = wantedPanel;
    headerHeight = std::max(wantedHeader, 0);
    bottomMargin = std::max(wantedBottom, 0);
    if (fontLineHeight == 0)
        fontLineHeight = MeasureTextHeightInStyle(GetTextStyle(), "Xg", 1000);
    const int32_t width = bounds.Width();
    const int32_t bodyTop = panelHeight + headerHeight + 1;
    const int32_t bodyHeight = std::max(bounds.Height() - bottomMargin - bodyTop, 0);
    const int32_t bodyWidth = std::max(width - 1 - kGridScrollBarWidth + kGridScrollBarOverlap, 0);
    headerView = new GridHeaderView(*this, OriginSize{ClampCoordinate(panelHeight), 0, ClampCoordinate(headerHeight), 3000});
    bodyView = new GridBodyView(*this, OriginSize{ClampCoordinate(bodyTop), 1, ClampCoordinate(bodyHeight), ClampCoordinate(bodyWidth)});
    verticalBar = new ScrollBar(*this,
                                OriginSize{ClampCoordinate(bodyTop - kGridScrollBarOverlap), ClampCoordinate(1 + bodyWidth - kGridScrollBarOverlap),
                                           ClampCoordinate(bodyHeight + kGridScrollBarOverlap), kGridScrollBarWidth},
                                Orientation::Vertical, 0, rowCount);
    UpdateGrid(true);
    PlacePanelButtons();
}

// Repeats CreateGridViews' geometry for the current bounds. While a horizontal bar exists the body
// loses 15 pixels of height for it. The bar spans from the window's left edge to one pixel past
// the body, overlapping its bottom. For example, height 300, margin 0 and body top 61 give a body
// 224 high and a bar at top 284.
void TableWindow::LayoutViews()
{
    if (bodyView == nullptr)
        return;
    const int32_t width = bounds.Width();
    const int32_t bodyTop = panelHeight + headerHeight + 1;
    const int32_t barHeight = horizontalBar != nullptr ? kGridScrollBarWidth - kGridScrollBarOverlap : 0;
    const int32_t bodyHeight = std::max(bounds.Height() - bottomMargin - bodyTop - barHeight, 0);
    const int32_t bodyWidth = std::max(width - 1 - kGridScrollBarWidth + kGridScrollBarOverlap, 0);
    bodyView->SetFrame(OriginSize{ClampCoordinate(bodyTop), 1, ClampCoordinate(bodyHeight), ClampCoordinate(bodyWidth)});
    verticalBar->SetFrame(OriginSize{ClampCoordinate(bodyTop - kGridScrollBarOverlap), ClampCoordinate(1 + bodyWidth - kGridScrollBarOverlap),
                                     ClampCoordinate(bodyHeight + kGridScrollBarOverlap), kGridScrollBarWidth});
    if (horizontalBar != nullptr)
        horizontalBar->SetFrame(OriginSize{ClampCoordinate(bodyTop + bodyHeight - kGridScrollBarOverlap), 0, kGridScrollBarWidth,
                                           ClampCoordinate(bodyWidth + kGridScrollBarOverlap)});
    PlacePanelButtons();
}

// Showing or hiding a bar that is already in that state does nothing. A new bar gets a placeholder
// frame: LayoutViews places it and shrinks the body. Only then is its range set to the content
// width and the scroll remembered from the last hide restored.
void TableWindow::ShowHorizontalBar(bool show)
{
    if (show == (horizontalBar != nullptr))
        return;
    if (show) {
        horizontalBar = new ScrollBar(*this, OriginSize{0, 0, kGridScrollBarWidth, kGridScrollBarWidth}, Orientation::Horizontal, 0, 0);
        LayoutViews();
        horizontalBar->SetRowCount(ContentWidth(), 0);
        horizontalBar->SetFirstRow(rememberedHorizontalScroll);
    } else {
        // The scroll is kept before the bar goes, so showing the bar again returns to the same
        // pixel offset.
        rememberedHorizontalScroll = horizontalBar->FirstRow();
        ScrollBar* bar = horizontalBar;
        // The member is null before the delete and the relayout, so LayoutViews gives the body the
        // bar's height back.
        horizontalBar = nullptr;
        delete bar;
        LayoutViews();
    }
    if (bodyView != nullptr)
        bodyView->Invalidate();
    if (headerView != nullptr)
        headerView->Invalidate();
}

// Does nothing without views, or when already laid out and not forced. In view mode 0 the vertical
// range is the row count, and the horizontal bar shows only while the body is narrower than
// ContentWidth. A 384-pixel body with content 452 gets a bar of range 452. Other modes never have
// a horizontal bar, and only modes 3 and 4 keep a vertical range.
void TableWindow::UpdateGrid(bool force)
{
    if (bodyView == nullptr || (gridLaidOut && !force))
        return;
    gridLaidOut = true;
    if (viewMode == 0) {
        verticalBar->SetRowCount(rowCount, 0);
        const int32_t content = ContentWidth();
        ShowHorizontalBar(BodyWidth() < content);
        if (horizontalBar != nullptr)
            horizontalBar->SetRowCount(content, 0);
    } else {
        ShowHorizontalBar(false);
        verticalBar->SetRowCount(viewMode == 3 || viewMode == 4 ? rowCount : 0, 0);
    }
    PlaceTitleControls();
}

// The base runs first so the bounds are the new ones. The forced UpdateGrid follows the relayout
// because a narrower body may now need the horizontal bar.
void TableWindow::Resized(int32_t dw, int32_t dh)
{
    DocumentWindow::Resized(dw, dh);
    LayoutViews();
    UpdateGrid(true);
    PlaceEditField();
}

// A negative count becomes 0. Cursor and anchor are cleared together if either falls outside. An
// edit on a row that no longer exists is ended before the grid is laid out again.
void TableWindow::SetRowCount(int32_t count)
{
    rowCount = std::max(count, 0);
    if (cursor.row >= rowCount || anchor.row >= rowCount)
        cursor = anchor = GridCell{};
    if (editPosition.row >= rowCount)
        BeginCellEdit(-1, -1);
    UpdateGrid(true);
    InvalidateGrid();
}

// ViewModeChanged is called only on a real change, with the previous mode. Setting the same mode
// again leaves the layout alone.
void TableWindow::SetViewMode(int32_t mode)
{
    const int32_t old = viewMode;
    viewMode = mode;
    if (old != mode)
        ViewModeChanged(old);
}

void TableWindow::ViewModeChanged(int32_t)
{
    UpdateGrid(true);
    InvalidateGrid();
}

void TableWindow::InvalidateGrid()
{
    if (bodyView != nullptr)
        bodyView->Invalidate();
    if (headerView != nullptr)
        headerView->Invalidate();
}

// The scroll bars ask the window for sizes. Extent is the visible length and RowSize one row's
// length. Vertical rows have their own heights, at least 1. Notices from other bars go to the
// document window.
CommandTarget* TableWindow::ScrollChanged(ScrollNotice& record)
{
    if (record.bar != nullptr && record.bar == verticalBar) {
        switch (record.kind) {
        case ScrollNoticeKind::Extent: record.answer = BodyHeight(); break;
        case ScrollNoticeKind::RowSize: record.answer = std::max(GetRowHeight(record.row), 1); break;
        case ScrollNoticeKind::FirstRowChanged:
            if (bodyView != nullptr)
                bodyView->Invalidate();
            // Moves the edit field with the rows, so it stays over its cell.
            PlaceEditField();
            break;
        default: break;
        }
        return this;
    }
    if (record.bar != nullptr && record.bar == horizontalBar) {
        // The horizontal bar's rows are pixels: its first row is the horizontal scroll.
        switch (record.kind) {
        case ScrollNoticeKind::Extent: record.answer = BodyWidth(); break;
        case ScrollNoticeKind::RowSize: record.answer = 1; break;
        case ScrollNoticeKind::FirstRowChanged:
            InvalidateGrid();
            PlaceEditField();
            // The column title controls follow the horizontal scroll like the header view's
            // drawing does.
            PlaceTitleControls();
            break;
        default: break;
        }
        return this;
    }
    return DocumentWindow::ScrollChanged(record);
}

// 0 while a bar is absent, for example when the table fits the body.
int32_t TableWindow::GetHorizontalScroll() const { return horizontalBar != nullptr ? horizontalBar->FirstRow() : 0; }
int32_t TableWindow::GetVerticalScroll() const { return verticalBar != nullptr ? verticalBar->FirstRow() : 0; }

void TableWindow::SetVerticalScroll(int32_t row)
{
    if (verticalBar != nullptr)
        verticalBar->SetFirstRow(row);
}

// Without a horizontal bar this does nothing and is not remembered for when the bar appears.
void TableWindow::SetHorizontalScroll(int32_t pixels)
{
    if (horizontalBar != nullptr)
        horizontalBar->SetFirstRow(pixels);
}

// --- recalculation and notices ------------------------------------------------------------------------

void TableWindow::Compute() {}

// For the opened notice, the notes node is chosen before the document window handles it.
// Afterwards the grid is laid out and the owed computation is decided, only when a calculate
// button exists. A template flag forces the run; otherwise it runs only if out of date.
CommandTarget* TableWindow::Notify(int32_t code)
{
    if (code == kNotifyOpened)
        OpenOnNotesNode();
    CommandTarget* answer = DocumentWindow::Notify(code);
    if (code == kNotifyOpened) {
        UpdateGrid(true);
        // A window shows its result as soon as it is on screen when its template asks for that, or
        // when it opened out of date under automatic recalculation; one that stays hidden (the web, a
        // command text) computes when it is asked to.
        const auto* analysis = dynamic_cast<const AnalysisTemplate*>(GetShownTemplate());
        const bool onOpening = analysis != nullptr && analysis->flagC;
        if (CalculateButton() != nullptr && (outOfDate || onOpening))
            calculateWhenShown = onOpening ? ShownCalculation::Forced : ShownCalculation::IfOutOfDate;
    }
    if ((code == kNotifyOpened || code == kNotifyVisibility) && calculateWhenShown != ShownCalculation::None &&
        IsVisible()) {
        const bool force = calculateWhenShown == ShownCalculation::Forced;
        // The owed computation is cleared before it runs, so it runs at most once per opening or
        // visibility change.
        calculateWhenShown = ShownCalculation::None;
        (void)RecalculateIfNeeded(force);
    }
    // Another language writes the cells anew: the columns the window sizes follow their texts.
    if (code == kNotifyGlobalSetting && rowCount > 0) {
        FitUnsizedColumns();
        InvalidateGrid();
    }
    // Not inside a modal dialog's or an alert's loop: the computation waits until it has ended.
    if (code == kNotifyTick && recalculateWhenIdle && IsVisible() && !ModalWindowFlag()) {
        // The idle computation is cleared only when it actually runs. A hidden window, or one
        // behind a modal loop, keeps it for a later tick.
        recalculateWhenIdle = false;
        (void)RecalculateIfNeeded(false);
    }
    // The unforced UpdateGrid only acts after something cleared gridLaidOut, such as a column
    // being added, removed or shifted.
    if (code == kNotifyTick && bodyView != nullptr && bodyView->IsVisible())
        UpdateGrid(false);
    if (code == kNotifyTick)
        WindowSubsetsTick();
    return answer;
}

// Fit Columns needs the table view (mode 0) with at least one row and one column. Select All needs
// cell navigation.
void TableWindow::UpdateMenus()
{
    DocumentWindow::UpdateMenus();
    // Rows mode leaves Copy to its edit field; otherwise Copy takes the selected cells or the table.
    if (keyMode != GridKeyMode::Rows && columnCount > 0)
        EnableMenuItem(FindMenuItemByCommand(kCommandCopy));
    // Select All takes every cell in cell navigation.
    if (keyMode == GridKeyMode::Cells && columnCount > 0 && rowCount > 0)
        EnableMenuItem(FindMenuItemByCommand(kCommandSelectAll));
    // The menus reach what the panel's export button and a double click on a column edge do.
    if (columnCount > 0)
        EnableMenuItem(FindMenuItemByCommand(kCommandExport));
    if (columnCount > 0 && rowCount > 0 && viewMode == 0)
        EnableMenuItem(FindMenuItemByCommand(kCommandFitColumns));
    UpdateWindowSubsetMenus();
}

// The field takes clipboard commands only while it exists and has the keyboard focus.
bool TableWindow::EditFieldTakes(const MenuItem& item) const
{
    if (editField == nullptr || FocusedControl() != editField)
        return false;
    switch (item.Command()) {
    case kCommandCut:
    case kCommandCopy:
    case kCommandPaste:
    case kCommandClear:
    case kCommandDuplicate:
    case kCommandSelectAll: return true;
    default: return false;
    }
}

// The window subsets see the command first, and any answer of 0 or more ends it there. Copy in
// cell mode with an anchor copies the selected cells; otherwise it copies the whole table. In rows
// mode, or while an edit field exists, Copy goes to the document window. Export answers 1 whatever
// the export's result.
int32_t TableWindow::DoCommand(MenuItem& item)
{
    if (const int32_t done = WindowSubsetsCommand(item); done >= 0)
        return done;
    if (item.Command() == kCommandCopy && keyMode != GridKeyMode::Rows && editField == nullptr) {
        if (keyMode == GridKeyMode::Cells && anchor.row >= 0)
            return CopySelectedCells() ? 1 : 0;
        return CopyTable() ? 1 : 0;
    }
    if (item.Command() == kCommandSelectAll && keyMode == GridKeyMode::Cells && editField == nullptr)
        return SelectAllCells() ? 1 : 0;
    if (item.Command() == kCommandExport && columnCount > 0) {
        (void)Export(nullptr, 0);
        return 1;
    }
    if (item.Command() == kCommandFitColumns && columnCount > 0 && viewMode == 0)
        return FitColumns() ? 1 : 0;
    return DocumentWindow::DoCommand(item);
}

// --- defaults of the virtual operations ---------------------------------------------------------------

void TableWindow::GetRowTreeInfo(RowTreeInfo& out, int32_t) { out = RowTreeInfo{}; }

// The line height is measured in CreateGridViews; before that every row is kPlainRowHeight (11)
// high.
int32_t TableWindow::GetRowHeight(int32_t) { return fontLineHeight > 0 ? fontLineHeight : kPlainRowHeight; }

bool TableWindow::IsCardRow(int32_t) { return true; }

int32_t TableWindow::GetPanelHeight() { return 0; }

void TableWindow::ColumnResized(ColumnHeader&, int32_t) {}

int32_t TableWindow::GetClickTool(const InputEvent&) { return ToolStrip() != nullptr ? ToolStrip()->SelectedIcon() : 0; }

int32_t TableWindow::GridWheel(InputEvent&, int32_t) { return 0; }

// By default the range is the single anchor cell with state 0.
void TableWindow::MakeSelectionRange(SelectionRange& selection)
{
    selection.firstRow = selection.lastRow = selection.anchor.row;
    selection.firstColumn = selection.lastColumn = selection.anchor.column;
    selection.state = 0;
}

void TableWindow::ExtendSelectionRange(SelectionRange&, int32_t, int32_t) {}

void TableWindow::DoubleClickCell(int32_t, int32_t) {}

bool TableWindow::IsCellSelectable(int32_t, int32_t) { return true; }

void TableWindow::CommitCellEdit(int32_t, int32_t, std::string_view) {}

int32_t TableWindow::ClickColumnTitle(InputEvent&, ColumnHeader&) { return 0; }
int32_t TableWindow::ClickColumnSortArea(InputEvent&, ColumnHeader&) { return 0; }
int32_t TableWindow::AddContextCommands(InputEvent&, ColumnHeader&) { return 0; }

// Every column's cell is reset to empty text, colour 10, no flags and no indent before FormatRow.
// A column FormatRow leaves untouched therefore never shows the previous row's text. The record's
// column count is set first, so FormatRow can read it.
void TableWindow::FormatRowCells(int32_t row)
{
    for (ColumnHeader* column = firstColumn; column != nullptr; column = column->next) {
        column->cell.text.clear();
        column->cell.colour = 10;
        column->cell.flags = 0;
        column->cell.indent = 0;
    }
    rowRecord = RowRecord{};
    rowRecord.columnCount = columnCount;
    FormatRow(row, rowRecord);
}

// Formats the whole row to read one cell. An unknown column or a row outside 0..rowCount-1 leaves
// out empty.
void TableWindow::GetCellText(std::string& out, int32_t row, int32_t column)
{
    out.clear();
    ColumnHeader* header = FindColumn(column);
    if (header == nullptr || row < 0 || row >= rowCount)
        return;
    FormatRowCells(row);
    out = header->cell.text;
}

// An empty text measures 0 without calling the text measurement.
int32_t TableWindow::MeasureCellText(std::string_view text) const
{
    return text.empty() ? 0 : MeasureTextWidthInStyle(GetTextStyle(), text);
}

}  // namespace vek
