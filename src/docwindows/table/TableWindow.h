// TableWindow: the base of every document window that shows rows and columns.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docwindows/DocumentWindow.h"
#include "docwindows/html/HtmlTableSource.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/TablePrintLayout.h"
#include "gui/links/LinkedText.h"
#include "model/templates/AnalysisTemplate.h"

namespace vek {

class CellEditField;
class ChunkedTextWriter;
class ExportOptionsPanel;
class FilePath;
class GridBodyView;
class GridHeaderView;
class PanelResizeHandle;
class ScrollBar;
class SubsetList;
class TablePanelControls;
enum class TablePanelPart : int32_t;
class TableTextWriter;
class Template;
class TextWriter;
class TransferData;
struct DragReference;
struct ScrollNotice;

// How the keyboard moves in the grid: not at all, by rows (with an optional in-place edit field that
// takes the other keys), or by cells (the cell cursor).
enum class GridKeyMode : int32_t { None = 0, Rows = 1, Cells = 2 };
// Whether SelectCell keeps the anchor and extends the selection to the new cell.
enum class SelectionExtend : int32_t { No = 0, Yes = 1 };
// What WriteCellRange writes for each cell.
enum class CellTextSource : int32_t { Formatted = 0, CellWriter = 1 };

struct GridCell {
    int32_t row = -1;
    int32_t column = -1;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// A range of cells a click asks the window for (MakeSelectionRange); state kNothingSelectable when
// the window has nothing to offer at the clicked cell.
struct SelectionRange {
    GridCell anchor;
    int32_t firstRow = -1;
    int32_t lastRow = -1;
    int32_t firstColumn = -1;
    int32_t lastColumn = -1;
    int32_t state = 0;
    bool active = false;
};
constexpr int32_t kNothingSelectable = -2;

// The tree marker of a row: state 0 (no tree) draws none and takes no room; 1 (a leaf) draws none but
// keeps the marker's room, so codes of one level line up; 2 an open branch, 3 a closed one. The marker
// sits at the indent in the first column, and the text follows it.
struct RowTreeInfo {
    int32_t state = 0;
    int32_t indent = 0;
};
constexpr int32_t kTreeLeaf = 1;
constexpr int32_t kTreeOpen = 2;
constexpr int32_t kTreeClosed = 3;
constexpr int32_t kTreeMarkerWidth = 10;

// Flags of ExportToFile and WriteExport: add to the end of the file, and continue a document already
// in it (no byte-order mark, no document head).
constexpr int32_t kExportAppend = 0x1;
constexpr int32_t kExportContinue = 0x4;
// Formats of ExportOptions::format.
constexpr int32_t kExportFormatText = 0;
constexpr int32_t kExportFormatHtml = 1;
constexpr int32_t kExportFormatXml = 2;
// A cell flag: the cell's text is bold (HTML exports write "<b>").
constexpr uint32_t kCellBold = 0x1;
// An append of fewer bytes than this counts as a new file (with its document head).
constexpr int64_t kExportContinueMinimumBytes = 7;
// The copy settings' size limit (CopyTableSettings::charSetIndex): 0 everything, 1-4 stop after
// 102400, 30720, 10240 or 3072 bytes, kCopyVisibleRows only the rows on screen.
constexpr int32_t kCopyVisibleRows = 5;
// The bytes after which a copy with the limit stops (0: no limit in bytes).
int64_t CopyLimitBytes(int32_t limit);

// The tools of a table's tool strip (DocumentWindow::SetTool): 4103 selects cells by dragging (and
// drags them out); 4102 acts on what it is clicked on (the cards window opens the card, the level
// trees drill into the value).
constexpr int32_t kSelectCellsTool = 4103;
constexpr int32_t kDrillTool = 4102;
// The cursor over what the drill tool would act on.
constexpr int32_t kDrillCursor = 62;
// Item ids of the two grid views.
constexpr int32_t kHeaderViewItem = 370;
constexpr int32_t kBodyViewItem = 371;
// Row height of a window without font metrics.
constexpr int32_t kPlainRowHeight = 11;

// The borders of a table window that the user may drag (each only when the subclass enables it).
enum class GridBorder : int32_t { None = 0, Panel = 1, Header = 2, Bottom = 4 };
// The two buttons at the panel's right edge: collapse (panel at least 13 high) and open.
enum class PanelButton : int32_t { None = 0, Collapse = 1, Open = 2 };

// What a size request (TableWindow::MeasureColumn) asks about the grid, for printing and pictures: the
// table's width (the request's `result` comes in as the room there is and goes out limited to what the
// table needs), the lines of a column definition printed above the titles (measured, then drawn into
// `frame`, the band count or index in `bands`), the column titles' height, and the titles drawn into
// `frame`. The base answers TableWidth and TitlesHeight; the windows that print more answer the rest.
enum class ColumnMeasure : int32_t {
    TableWidth = 0,
    DefinitionLines = 1,
    DrawDefinition = 2,
    TitlesHeight = 3,
    DrawTitles = 4,
};
struct ColumnMeasureRequest {
    ColumnMeasure kind = ColumnMeasure::TableWidth;
    Rect frame;
    int32_t result = 0;
    int32_t bands = 0;
};
// The narrowest table a size request leaves: page headers stay readable above a narrow grid.
constexpr int32_t kMinimumMeasuredTableWidth = 350;

// A document window of rows and columns: the grid's two views (header strip and body) with their
// scroll bars, the column list, the cell cursor with its anchor, in-place editing in row mode, and the
// virtual operations through which a subclass supplies its rows and columns.
//
// Everything that lays out, formats, selects, edits or writes works on the window's own state and the
// subclass's FormatRow, without drawing: a hidden window (opened by a command or a web page) computes
// and copies without a display, and only the views' Draw ever calls DrawGrid and DrawHeader. Every
// operation touches the rows on screen only, whatever the row count, except the copy and the fitting,
// which run over the rows they are given.
//
// Export: every table window writes its table as text, HTML or XML into a file (ExportToFile, through
// the one atomic file writer: a failed export leaves the old file as it was) or as text onto the
// clipboard (CopyTableAsText). The rows are formatted and written one at a time, so an export never
// holds the whole text. The window is its own HtmlTableSource for the HTML writers; the analysis
// windows supply their definition sections, row titles and XML bodies through the virtual operations.
class TableWindow : public DocumentWindow, public HtmlTableSource {
public:
    // The template becomes the shown object (null for windows that show none).
    TableWindow(DocumentKind kind, const OriginSize& frame, Template* shownTemplate, Base* base, WindowOpen flags);
    ~TableWindow() override;

    CommandTarget* Notify(int32_t code) override;
    void UpdateMenus() override;
    int32_t DoCommand(MenuItem& item) override;
    CommandTarget* ScrollChanged(ScrollNotice& record) override;
    // The subset item (3133) is enabled only while the base or the window has subsets.
    bool IsItemEnabled(int32_t item) override;
    // A link's new name (change 63) is written into the notes and the pending edit text.
    void BaseChanged(const ChangeNotification& notification) override;
    // Return or Enter with a modifier opens or closes the panel (TogglePanel); the rest as every
    // document window.
    int32_t KeyDown(InputEvent& event, Pane* pane) override;
    // With a vertical scroll bar and no modifiers, steps -9, -1, 1 and 9 scroll to the first row,
    // one row back, one row on and the last; otherwise as every document window.
    void MoveToAdjacentRow(int32_t step, uint32_t modifiers) override;
    void Resized(int32_t dw, int32_t dh) override;

    // --- the grid's views and layout ----------------------------------------------------------------
    // A panel height of 0 or less takes GetPanelHeight when that is positive. The header view spans
    // the window at the panel's bottom; the body view lies below it down to the bottom margin.
    void CreateGridViews(int32_t panelHeight, int32_t headerHeight, int32_t bottomMargin);
    // Lays the grid out again when forced or when something changed since the last time: the scroll
    // bars' ranges, and the horizontal bar shown only while the columns are wider than the body.
    void UpdateGrid(bool force);
    // Sets the row count (at least 0) and lays the grid out; the cell cursor, the anchor and the edit
    // position stay only while they are inside the new count.
    void SetRowCount(int32_t count);
    int32_t RowCount() const { return rowCount; }
    // The largest right edge of the columns without their own width, at least 64, plus 2.
    int32_t ContentWidth() const;
    // The sum of the row heights, counted until it passes 3000, and at least 52.
    int32_t PreferredGridHeight();
    int32_t PanelHeight() const { return panelHeight; }
    int32_t HeaderHeight() const { return headerHeight; }
    int32_t ViewMode() const { return viewMode; }
    void SetViewMode(int32_t mode);
    GridBodyView* BodyView() const { return bodyView; }
    GridHeaderView* HeaderView() const { return headerView; }
    ScrollBar* VerticalBar() const { return verticalBar; }
    ScrollBar* HorizontalBar() const { return horizontalBar; }

    // --- the panel, the header and the bottom margin -------------------------------------------------
    // Which borders the user may drag: GridBorder values or'ed together; none by default.
    void SetResizableBorders(uint32_t borders)
    {
        resizableBorders = borders;
        PlacePanelButtons();
    }
    // The panel grows by `panelGrowth` (the header and body views move down with it, never above the
    // header bar) and the area below the grid by `growthBelow`; the body view takes up the difference.
    virtual void AdjustLayout(int32_t panelGrowth, int32_t growthBelow);
    void SetTopAreaHeight(int32_t height) { AdjustLayout(height - panelHeight, 0); }
    // Collapses a fully open panel to 1 pixel (below the header bar, where the window has one), opens a
    // lower one to GetPanelHeight, and takes a collapsed one back to the height (and window width) it
    // had; only with a positive GetPanelHeight.
    void TogglePanel();
    // The header's height, not below the minimum; the body view and the titles move with it.
    void SetHeaderHeight(int32_t height);
    void SetMinimumHeaderHeight(int32_t height) { minimumHeaderHeight = std::max(height, 1); }
    int32_t BottomMargin() const { return bottomMargin; }
    void SetBottomMargin(int32_t margin);
    void SetMinimumBottomMargin(int32_t margin) { minimumBottomMargin = std::max(margin, 0); }
    // The enabled border whose band holds the point (window coordinates): the panel's from 3 above to
    // 2 below its bottom edge, the header's the same around its bottom edge while it is shown, and the
    // bottom area's from 1 to 18 below its top while the margin is at least its minimum.
    GridBorder BorderAt(Point point) const;
    // The panel button at the point (window coordinates), for a window whose panel may be resized.
    PanelButton PanelButtonAt(Point point);
    Rect PanelButtonRect();
    // What the panel buttons do: Collapse takes the panel to 1 pixel below the header bar, if any
    // (remembering its height), Open to GetPanelHeight.
    void PressPanelButton(PanelButton button);
    // The button control (PanelResizeHandle) that shows the button; null while the window has none
    // (no resizable panel). Only the one that applies to the panel's height is visible.
    PanelResizeHandle* PanelHandle(PanelButton button) const;
    // Drags the border from the click: the panel between 1 pixel below the header bar (if any) and
    // GetPanelHeight + 100, the header not below its minimum, the bottom margin not below its minimum
    // (nor into the header).
    void TrackBorder(InputEvent& event, GridBorder border);
    int32_t AdjustCursor(InputEvent& event, Pane* pane) override;
    // The borders and the panel buttons take their clicks before the views under them.
    int32_t FirstClick(InputEvent& event, Pane* pane) override;

    // --- recalculation (TableWindowCalculate.cpp) -------------------------------------------------------
    // The result no longer matches the base: the calculate button is enabled and, while windows
    // recalculate automatically (the "AutoRecalc" preference, SetAutomaticRecalculation), the next
    // RecalculateIfNeeded computes. Without it only the button (a forced run) computes, so that a
    // user who turned it off decides when a long computation runs.
    void MarkOutOfDate();
    // A change of the base made the result out of date: while windows recalculate automatically, a
    // window on screen computes again at the next idle pass (a hidden one when it is asked); otherwise
    // its figures stay, drawn as stale (IsResultStale) until the calculate button computes.
    void RecalculateAfterChange();
    // The figures shown no longer match the base or the settings and no computation is on its way:
    // the grid draws them grey.
    bool IsResultStale() const { return resultStale && !recalculateWhenIdle; }
    static void SetAutomaticRecalculation(bool on);
    static bool AutomaticRecalculation();
    bool IsOutOfDate() const { return outOfDate; }
    // Enables the calculate button (DocumentWindow::CreateCalculateButton; nothing without one): the
    // user may want a change computed that does not make the result out of date by itself.
    void EnableCalculateButton();
    // Computes when out of date, or when forced; answers whether it computed. The calculate button is
    // disabled for the computation, so that only a run that ends out of date (failed or cancelled)
    // leaves it enabled.
    bool RecalculateIfNeeded(bool force);
    // The same for the document window's callers (the calculate button, the card commands): 1 when
    // it computed.
    int32_t RecalculateIfNeeded(int32_t force) override { return RecalculateIfNeeded(force != 0) ? 1 : 0; }

    // --- columns ------------------------------------------------------------------------------------
    ColumnHeader* FirstColumn() const { return firstColumn; }
    int32_t ColumnCount() const { return columnCount; }
    // Null outside 0 .. ColumnCount() - 1.
    ColumnHeader* FindColumn(int32_t index) const;
    // Sets the width (at least 16), lays the grid out, redraws and tells ColumnResized.
    void SetColumnWidth(ColumnHeader& column, int32_t width);
    // Fits one column, or every column without its own width, to the widest text their cells need
    // (at least 32 pixels, plus 4). Rows are measured in chunks; a cancel (the pending error's flag)
    // changes nothing, and after 8000 ms the widths measured so far are used. Answers whether the
    // widths were set.
    bool FitColumn(ColumnHeader& column);
    bool FitColumns();
    // Widths the window chooses itself, for the columns no user sized: Widen only grows a column to
    // its title and its cells' texts; Content makes it as wide as its title and its cells need,
    // measured over the first rows only. Neither reports a resize (ColumnResized), as no user resized anything.
    enum class ColumnFit : int32_t { Exact, Widen, Content };
    void FitColumnsByWindow(const std::function<bool(const ColumnHeader&)>& which, ColumnFit fit);
    // Widen over the rows given only (any order; rows out of range are passed over): a window that
    // knows which rows hold each column's widest text need not format every row of a long result.
    void WidenColumnsOverRows(const std::function<bool(const ColumnHeader&)>& which, std::span<const int32_t> rows);
    // The window's own widths of the columns no user sized, for their texts as they read now: after a
    // computation, and when the language changes. None by default.
    virtual void FitUnsizedColumns();

    // --- geometry (body-view coordinates) --------------------------------------------------------------
    // -1 outside the body view and past the last row.
    int32_t RowAtPoint(Point point);
    // -1 left of the first column and right of the last.
    int32_t ColumnAtPoint(Point point, int32_t row);
    // The cell's rectangle (column -1: the whole row) with both scrolls applied; rows above the first
    // visible one and below the last get an empty rectangle, and coordinates are clamped to 16 bits.
    Rect GetCellRect(int32_t row, int32_t column);
    // The union of the range's first and last cells.
    Rect GetRangeRect(const SelectionRange& range);
    int32_t GetHorizontalScroll() const;
    int32_t GetVerticalScroll() const;
    int32_t FirstVisibleRow() const { return GetVerticalScroll(); }
    // The last row wholly or partly on screen (-1 without rows).
    int32_t LastVisibleRow();
    // Scrolls so that the cell is wholly on screen, vertically and (for a column) horizontally.
    void ScrollCellIntoView(int32_t row, int32_t column);
    void SetVerticalScroll(int32_t row);
    void SetHorizontalScroll(int32_t pixels);
    void InvalidateGrid();
    void InvalidateRowRange(int32_t first, int32_t last);

    // --- formatting -----------------------------------------------------------------------------------
    // Resets every column's cell and the row record, then FormatRow fills them.
    void FormatRowCells(int32_t row);
    const RowRecord& CurrentRow() const { return rowRecord; }

    // --- the cell cursor and the selection (key mode 2) -----------------------------------------------
    void SelectCell(int32_t row, int32_t column, SelectionExtend extend);
    void ClearCellSelection() { SelectCell(-1, -1, SelectionExtend::No); }
    GridCell CellCursor() const { return cursor; }
    GridCell Anchor() const { return anchor; }
    // Whether the cell lies between the anchor and the cursor.
    bool IsInSelectionRange(int32_t row, int32_t column) const;
    // The cursor on the first selectable cell from the first visible row on; false when none.
    bool PlaceCursorAtFirstCell();
    // Writes the rows between anchor and cursor, the columns between them (all columns for a cursor
    // column of -1): cells separated by the stream's field separator, rows ended by its line end (the
    // last one too when more than one cell was written).
    void WriteCellRange(TextWriter& stream, CellTextSource source);
    // The selection as text on the clipboard; false when nothing is selected.
    bool CopySelectedCells();

    GridKeyMode KeyMode() const { return keyMode; }
    void SetKeyMode(GridKeyMode mode) { keyMode = mode; }

    // --- in-place editing (key mode 1) ------------------------------------------------------------------
    // Ends the edit in progress (CommitCellEdit with its text when it changed) and starts one at the
    // cell (-1, -1: none). While the window is shown an edit field lies over the cell; a hidden window
    // keeps the text as its pending edit text.
    void BeginCellEdit(int32_t row, int32_t column);
    GridCell EditPosition() const { return editPosition; }
    bool IsEditCell(int32_t row, int32_t column) const { return editPosition == GridCell{row, column}; }
    std::string EditText() const;
    int32_t GetEditTextLength() const { return static_cast<int32_t>(EditText().size()); }
    void ReplaceEditText(std::string_view text);
    void SelectAllEditText();
    int32_t GetEditSelectionStart() const;
    int32_t GetEditSelectionEnd() const;
    // The keyboard's focus move from the edit cell: direction codes 0, 2, 3 along the row onwards, 1
    // down the column, 4, 6, 7 backwards, 5 up; answers whether another cell took the edit.
    bool MoveEditCell(int32_t direction);
    CellEditField* EditField() const { return editField; }
    // Whether the command is one of the clipboard's while the cell's edit field has the keyboard: the
    // Edit menu then names the field's choice, and the command is the field's, not the rows'.
    bool EditFieldTakes(const MenuItem& item) const;

    // --- virtual operations (the subclasses supply rows, columns and what clicks mean) --------------------
    // Fills the cells of the columns and the row record for the row.
    virtual void FormatRow(int32_t row, RowRecord& record) = 0;
    virtual void GetRowTreeInfo(RowTreeInfo& out, int32_t row);
    virtual void Compute();
    virtual int32_t GetRowHeight(int32_t row);
    // Whether the row begins a record of the window's own (a card with its groups and lines below
    // it); every row does by default.
    virtual bool IsCardRow(int32_t row);
    virtual int32_t GetPanelHeight();
    // The narrowest the window is with its panel open (0: any width); opening the panel widens a
    // narrower window to it, so the panel's controls are not cut off.
    virtual int32_t GetMinimumWidth() { return 0; }
    virtual void DrawGrid(const Rect& area);
    // The second drawing pass over the body view, after DrawGrid, so that no cell covers what it
    // draws: in view modes 0, 3 and 4 the frame of the selection of an inactive window and the drop
    // target's frame; nothing in other view modes.
    virtual void DrawGridOverlay(const Rect& area);
    // A view other than the table (view mode not 0) printed on a page: draws itself into the page's
    // area below the column titles and answers true, or answers false (the default) to print the rows.
    virtual bool DrawPrintedView(const Rect& area, int32_t page);
    // Whether the view shown prints itself (DrawPrintedView): its pages then run down the rows only,
    // in one column page, under the titles its size request draws (ColumnMeasure::DrawTitles).
    virtual bool PrintsOwnView() { return false; }
    // Whether the window draws its printed definition itself: its height and band count
    // (ColumnMeasure::DefinitionLines over the page's width, a height in pixels) and each band
    // (ColumnMeasure::DrawDefinition with the band's index in `bands`) in place of DefinitionQuery's lines.
    virtual bool PrintsOwnDefinition() { return false; }
    virtual void ColumnResized(ColumnHeader& column, int32_t width);
    virtual void ViewModeChanged(int32_t oldMode);
    // The tool a click uses: the tool strip's selected tool, 0 without a tool strip. A window with
    // cell selection (key mode 2) selects kSelectCellsTool in its strip for dragging and cell drags.
    virtual int32_t GetClickTool(const InputEvent& event);
    virtual int32_t GridClick(InputEvent& event);
    virtual int32_t GridKeyDown(InputEvent& event);
    virtual int32_t GridWheel(InputEvent& event, int32_t lines);
    virtual void ClickCell(InputEvent& event, int32_t row, int32_t column, int32_t tool);
    virtual void MakeSelectionRange(SelectionRange& range);
    virtual void ExtendSelectionRange(SelectionRange& range, int32_t row, int32_t column);
    virtual void DoubleClickCell(int32_t row, int32_t column);
    virtual bool IsCellSelectable(int32_t row, int32_t column);
    virtual void GetCellText(std::string& out, int32_t row, int32_t column);
    virtual void WriteTextCell(TextWriter& stream, const ColumnHeader& column, const CellRecord& cell);
    // A cell edit ended with a changed text.
    virtual void CommitCellEdit(int32_t row, int32_t column, std::string_view text);
    virtual int32_t ClickColumnTitle(InputEvent& event, ColumnHeader& column);
    // A click in the column's sort area (ColumnHeader::sortAreaWidth); 1 when taken, else the click
    // goes on to ClickColumnTitle.
    virtual int32_t ClickColumnSortArea(InputEvent& event, ColumnHeader& column);
    // A context click (secondary button or control key) on the column's title: the window's menu
    // for the column; 1 when it showed one.
    virtual int32_t AddContextCommands(InputEvent& event, ColumnHeader& column);
    // Over a cell whose links are drawn (link formats 1 and 2), the link under the pointer is
    // highlighted and the cursor is the link cursor; 1 while over a link.
    virtual int32_t GridAdjustCursor(InputEvent& event);
    // The first click in the body view: in key mode 2 with the select tool, a plain click held still
    // on a cell drags the selected cells out (StartCellDrag); 1 when it did.
    virtual int32_t GridFirstClick(InputEvent& event);
    virtual int32_t GetPageRowCount() { return rowCount; }
    virtual int32_t GetPageRow(int32_t index) { return index; }

    // --- the grid's context menu (TableWindowContextMenu.cpp) -------------------------------------------
    // A context click (the secondary button or the control key) in the body view: the menu of the place
    // (the cell; {-1, -1} outside the cells), with the window's clipboard commands that apply there and
    // the window's own (AddContextCommands); the chosen one goes to ContextCommand. Answers whether a
    // menu was shown: a place without commands shows none.
    bool OpenGridContextMenu(InputEvent& event, GridCell at);
    // The cell of the grid's menu while it is shown, or being collected ({-1, -1} otherwise).
    GridCell ContextCell() const { return contextCell; }
    // The grid's menu: phase 0 collects its commands (CollectGridContextCommands), phase 3 performs the
    // chosen one (ContextCommand); every other menu goes on as in every document window.
    void HandleMessage(MenuRequest& record) override;
    // The grid menu's commands at the cell: the window's clipboard commands (those the edit menu has
    // enabled for the window, AddPasteMenuCommands), then the window's own.
    void CollectGridContextCommands(MenuRequest& record, GridCell at);
    // The window's own commands of the grid's menu at the cell, after the clipboard commands; none by
    // default.
    virtual void AddContextCommands(MenuRequest& record, GridCell at);
    // A command chosen in the grid's menu at the cell: the clipboard commands go to
    // HandleListContextCommand; a window takes its own first and passes the rest on. True when taken.
    virtual bool ContextCommand(int32_t command, GridCell at);
    // The clipboard commands of a context menu (214-219) run as the edit menu's items on the window
    // (DoClipboardCommand): copy the selected cells or the table, select every cell. False for other
    // commands and for an item the window has not enabled.
    bool HandleListContextCommand(int32_t command);
    // Every cell selected (key mode 2): from the first selectable cell of the first row to the last
    // selectable cell of the last row; false when there is none.
    bool SelectAllCells();
    // The message kind of the grid's menu.
    static constexpr int32_t kGridMenuKind = 13;

    // --- export -------------------------------------------------------------------------------------
    ExportOptions& GetExportOptions() { return exportOptions; }
    const ExportOptions& GetExportOptions() const { return exportOptions; }
    // The window's notes, lines separated by CR (exports, copies and web pages write them).
    const std::string& Notes() const { return notes; }
    void SetNotes(std::string_view text) { notes = std::string(text); }
    // The rows before this one are header rows (the options' "headers" and "datarows" choose).
    int32_t FirstDataRow() const { return firstDataRow; }
    void SetFirstDataRow(int32_t row) { firstDataRow = std::max(row, 0); }
    // The export file: made by MakeExportFilePath on first use; null until then.
    const FilePath* ExportPath() const { return exportPath.get(); }
    // "txt", "html" or "xml" for the formats in view mode 0; empty in other view modes.
    std::string_view GetExportExtension() const;
    // A new export file path whose name comes from the window title (ExportFileName.h), beside the
    // base file (in the home folder for a base without a file).
    void MakeExportFilePath();
    // Stores the format and gives the export file the format's extension when the title has none.
    void SetExportFormat(int32_t format);
    // The export command: recalculates when needed, asks where to save (stops on cancel), exports.
    bool Export(const FilePath* file, int32_t flags) override;
    // Writes the export into the file: kExportAppend adds to a file of 7 bytes or more as a
    // continuation and makes a new file of a shorter or missing one. An XML file is never appended
    // to (it holds one root element): that is refused with message 7660 and the file stays as it was.
    // A chart view (view mode other than 0) writes its picture instead (SaveAsPicture), and never
    // appends. False when nothing was written or the write failed (reported by the file writer); the
    // old file is then unchanged.
    [[nodiscard]] bool ExportToFile(const FilePath& file, int32_t flags);
    // The export in the options' format, with the options' separators set for its own time and the
    // amount scaling off; nothing for a window without columns.
    void WriteExport(TextWriter& stream, int32_t flags) override;
    // The plain-text export: title, notes, definition, column titles and rows as fields.
    void WriteTextExport(TextWriter& stream);
    // The HTML document (without its document-type line).
    void WriteHtmlExport(TextWriter& stream);
    // The clipboard copy of the table as text (CopyTableSettings); the separators are set for its
    // time and put back. The settings' size limit (CopyLimitBytes) ends the copy after the row at
    // which the text reaches it, so the last row is always whole; limit kCopyVisibleRows copies the
    // rows on screen only.
    void CopyTableAsText(ChunkedTextWriter& stream);
    // Puts CopyTableAsText on the clipboard (in a chart view mode, CopyAsPicture); false when the
    // window has no columns or the copy could not be had whole. A copy that runs out of memory leaves
    // the clipboard as it was, with the pending error 600: half a table is never copied.
    bool CopyTable();

    // --- the export-options panel ---------------------------------------------------------------------
    // Builds the export options' controls (ExportOptionsPanel) with their top left at `at` (window
    // coordinates), replacing any built before; they show the window's ExportOptions and write every
    // change back into them. A window that sets its options after building the panel shows them
    // with ExportPanel()->Load().
    void BuildExportOptionsPanel(Point at);
    // One part alone for a page of its own (TablePanelPart), replacing what was built before.
    void BuildPanelPart(TablePanelPart part, Point at);
    void RemoveExportOptionsPanel();
    ExportOptionsPanel* ExportPanel() const { return exportPanel.get(); }
    // The panel's own controls beside the export options (the window's subsets and notes, the grid
    // and print groups); built and removed with them.
    TablePanelControls* PanelControls() const { return panelControls.get(); }
    // The window's own subsets, made for its base and copied from the template's; null without a base.
    SubsetList* WindowSubsets() const { return windowSubsets.get(); }
    // --- the window subsets at work (TableWindowSubsets.cpp) -------------------------------------------
    // Whether the panel shows the window's subsets (its subsets popup is built and fits the panel);
    // only then do the clipboard commands take them.
    bool PanelShowsSubsets() const;
    // Every window subset onto the clipboard as a "## Subset" block; false when the window has none.
    bool CopyWindowSubsets();
    // The clipboard's "## Subset" blocks read into the window subsets (one of a name the window has is
    // read again), and the panel's popup follows. The count of subsets added; a damaged block keeps
    // what was read before it. Out of memory: 600 reported, the subsets read so far kept.
    int32_t PasteWindowSubsets();
    // Set when one of the subsets the window's result may depend on changed (the window's own, the
    // base's, or a deleted one) while the window has subsets; the shown window then recalculates at
    // its next tick, when the base is not busy.
    bool SubsetsChangedSinceComputed() const { return subsetsChanged; }
    // The grid's two settings (kRowLinesSetting, kColumnLinesSetting in TablePanelControls.h): which
    // rows get a line along their bottom, and whether the cells of the data rows get one at their
    // right edge. A change redraws the grid in view modes 0 and 3.
    int32_t GridSetting(int32_t which) const { return which == 0 || which == 1 ? gridSettings[size_t(which)] : 0; }
    void SetGridSetting(int32_t which, int32_t value);
    // Whether the row gets a grid line along its bottom: by the row-lines setting's rule by default.
    virtual bool IsLinedRow(int32_t row);
    // The panel's controls store their values; the export button runs the export command.
    CommandTarget* ControlChanged(Control& control) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;
    CommandTarget* FormatControlText(String& text, Control& control) override;
    CommandTarget* ControlCommand(Control& control) override;
    // The panel's groups that no longer fit above the grid are hidden.
    void PanelResized(int32_t dw, int32_t dh) override;
    // The window's export options become the template's, which it stores and later windows take.
    void StoreExportOptions(AnalysisTemplate& target) const;
    // Into an analysis template: the window's place and size, its export options, its notes when it
    // has its own, and from the template it shows (when that is another) the page options, the notes
    // and the subset references, which the window keeps there (TableWindowTemplate.cpp).
    void StoreInTemplate(Template& target) override;

    // What the text export writes before the title, the definition section, and the title part of a
    // row (row -1: the column-title row), which is the first column's title or cell by default.
    virtual void WriteTextHeader(TextWriter& stream);
    virtual void WriteTextDefinition(TextWriter& stream);
    virtual void WriteTextTable(TableTextWriter& writer, int32_t row);
    // The XML body after the declaration: the kinds write their result files ("<VEK-Cards" ...); the
    // base writes the table as "<VEK-Table>" of "<row>" elements of "<cell>" texts in the shared frame.
    virtual void WriteXml(TextWriter& stream);
    // The definition section of the XML results, written after the notes block when the options ask
    // for the definition (WriteXmlStart and the kinds' own writers call it); nothing by default.
    virtual void WriteXmlDefinition(TextWriter& stream);
    // The definition block that prints and pictures of the window show below the column titles, one
    // entry a printed line: by default the text export's definition section line by line (tabs as
    // blanks, trailing empty lines left out). Empty when there is none or it could not be had.
    virtual std::vector<std::string> DefinitionQuery();
    // The shared frame of the XML results: the root element with the title attribute when titles are
    // exported, then the notes block; and the closing root element.
    void WriteXmlStart(TextWriter& stream, const char* rootName);
    void WriteXmlEnd(TextWriter& stream, const char* rootName);
    // The "<notes>" block of the XML results.
    void WriteXmlNotes(TextWriter& stream);

    // --- HtmlTableSource -------------------------------------------------------------------------------
    HtmlExportFlags HtmlFlags() const override;
    std::string HtmlTitle() const override;
    std::string HtmlBaseFileName() const override;
    std::string HtmlBasePath() const override;
    std::string HtmlNotes() const override { return notes; }
    const LinkRegistry& HtmlLinks() const override;
    int32_t HtmlWindowKind() const override { return int32_t(WindowKind()); }
    int32_t HtmlColumnCount() const override { return columnCount; }
    HtmlColumn HtmlColumnAt(int32_t column) const override;
    int32_t HtmlRowCount() const override { return rowCount; }
    int32_t HtmlFirstDataRow() const override { return std::min(firstDataRow, rowCount); }
    int32_t FormatHtmlRow(int32_t row, std::vector<HtmlCell>& cells) override;
    int32_t HtmlRowTreeLevel(int32_t row) const override;
    int32_t HtmlLevelCount() const override;
    int32_t HtmlRowHeight(int32_t row) const override;
    bool IsHtmlPageBreakRow(int32_t row) const override;
    HtmlSeparatorCodes HtmlSeparators() const override;
    // The tree level of a row for the HTML level classes (0: none), and how many there are.
    virtual int32_t GetRowTreeLevel(int32_t row);
    virtual int32_t GetLevelCount();
    // Whether a printed or web page may end after the row.
    virtual bool IsPageBreakRow(int32_t row);
    // Whether a fit of the window's own (ColumnFit::Content) measures the row: not a row whose text
    // runs across the columns, as notes do. Every row by default.
    virtual bool IsMeasuredForFit(int32_t row);

    // --- the header view ------------------------------------------------------------------------------
    void DrawHeader(const Rect& area);
    // The second drawing pass over the header view, after the titles (a title dragged to another
    // place marks its gap there); nothing by default.
    virtual void DrawHeaderOverlay(const Rect& area);
    virtual int32_t HeaderClick(InputEvent& event);
    // The column whose resize edge holds the point (header-view coordinates), or null.
    ColumnHeader* ResizeEdgeAt(Point point);

    // --- dragging cells out --------------------------------------------------------------------------
    // A click outside the selection first selects the clicked cell. Held for 800 ms (400 ms when the
    // last cell drag began less than a minute before) while the pointer stays less than 4 pixels
    // away, the selection goes out as a drag: its cells as text, and as the cell writer writes them
    // for the program's link type, with the selection as the outline. Released or moved earlier,
    // nothing is dragged and the click goes on as usual. Answers whether a drag started.
    bool StartCellDrag(InputEvent& event, int32_t row, int32_t column);
    static constexpr int64_t kCellDragHoldMs = 800;
    static constexpr int64_t kQuickCellDragHoldMs = 400;
    static constexpr int64_t kQuickCellDragWindowMs = 60000;
    static constexpr int32_t kCellDragSlop = 4;

    // --- links in cells ----------------------------------------------------------------------------------
    // Whether the cell's text is drawn with links (its column's link format 1 or 2, links in the text,
    // and a link registry for the window); formats the row.
    bool CellShowsLinks(int32_t row, int32_t column);
    // The cell whose link is highlighted, and how ((-1, -1): none).
    GridCell LinkCell() const { return linkCell; }
    const LinkHighlight& CellLinkHighlight() const { return linkHighlight; }

    // How often DrawGrid ran (a hidden window must never draw).
    int64_t DrawCount() const { return drawCount; }

    // --- printing (TableWindowPrint.cpp) ------------------------------------------------------------
    // What the window prints: the template's page options, taken at construction.
    PrintOptions& GetPrintOptions() { return printOptions; }
    // Phase 1 lays the pages out (TablePrintLayout) in the page's size; phase 2 draws the current one:
    // its header (title at the left; date and time and page number at the right; a line under them),
    // the notes on the pages of the first rows, the column titles and the rows of its column page.
    void PrintPhase(PrintJob& job) override;
    // The layout of the job being printed; null outside a job.
    const TablePrintLayout* CurrentPrintLayout() const { return printLayout.get(); }
    // The rows [firstRow, endRow) of printed page `page` (from 1) as the job's layout cut them; every row
    // outside a job or for a page it does not have.
    void GetPrintedPageRows(int32_t page, int32_t& firstRow, int32_t& endRow);
    // Prints every page into the PDF file at once, on any thread and with or without a display.
    // Answers the pages written; 0 when none were (a file that could not be written is reported).
    [[nodiscard]] int32_t PrintToPdf(const FilePath& file);
    // The command `print` (the window recomputed): on a display to the printer without a dialog;
    // without one into a PDF file beside the base, named as the export file is, with the extension
    // "pdf". Answers the pages the printer took; 0 when it took none: nothing to print, a job the user
    // cancelled (the cancel flag set, nothing shown) or one that failed (its reason pending, 7930 where
    // the printer gave none). -1 when the print request could not be served. On the main thread the job
    // runs there and then.
    [[nodiscard]] int32_t PrintByCommand();
    // The picture of a chart view saved as a file: the chart alone (ChartPicture), as a PDF when the
    // file's name ends in ".pdf", else as a PNG, as wide as the body view and as tall as the body view
    // or the whole chart (ChartPictureHeight), whichever is more, or of the export options' picture
    // width and height where not 0. A window without a chart of its own saves itself as it draws, at
    // least 100 × 48 pixels. Written through the atomic file writer, so a failed save keeps the old
    // file; false when nothing was written (the file layer's message pending).
    [[nodiscard]] bool SaveAsPicture(const FilePath& file);
    // The chart a chart view shows, laid out and drawn alone on a white page of the size: PNG bytes,
    // or PDF with `pdf`; empty when the window draws no chart of its own.
    virtual std::string ChartPicture(bool pdf, int32_t width, int32_t height);
    // The height that shows every row of the chart a chart view draws (a picture of it, a web page's,
    // is cut through no row): 0 for a chart that fits any height, and where there is none.
    virtual int32_t ChartPictureHeight() { return 0; }
    // The same picture put on the clipboard in place of its text (the copy of a chart view); false
    // when it could not be made (600 pending) and the clipboard kept what it held.
    [[nodiscard]] bool CopyAsPicture();

    // --- size requests, the preferred size and the panel's own controls (TableWindowMeasure.cpp) -------
    // Answers a size request (ColumnMeasureRequest): TableWidth limits `result` to the content width,
    // at least kMinimumMeasuredTableWidth, in the table view of a window without subsets or printed
    // notes and without a column of its own width (those span the room they get); TitlesHeight is the
    // header view's height (0 without one). The other requests are left as they came.
    virtual void MeasureColumn(ColumnMeasureRequest& request);
    // Invalidates the columns first..last (clamped to the columns there are; either order) across the
    // body view and the header view, where they are on screen after the horizontal scroll.
    void InvalidateColumnRange(int32_t first, int32_t last);
    // The window's preferred size (the zoom's size) as the point {height - 1, width - 1}: in the table
    // view the content width + 16 wide, and the preferred grid height with the room around the body
    // view high (less the horizontal scroll bar's, which the preferred width makes unneeded); in the
    // other views as every pane. Clamped to 16-bit coordinates.
    void GetChildrenBounds(Point& point) override;
    // Whether the control belongs to the window's content (the panel's own controls) rather than to its
    // frame: not the grid's views, their scroll bars, the panel buttons, the header bar, the content
    // view, tab controls and container panes.
    virtual bool IsContentControl(const Control& control) const;
    // In a window with an outline view and notes, the outline's notes node (kNotesNodeId, when it has
    // one) becomes the current node: the window opens on its notes. Runs when the window opens.
    void OpenOnNotesNode();
    static constexpr int32_t kNotesNodeId = 903;

    // --- links under the pointer (TableWindowLinks.cpp) -----------------------------------------------
    // The pointer entered or moved over the body view (kHoverEntered, kHoverMoved): the link under it in
    // a cell whose links are drawn (not the edit cell) is highlighted and the cursor is the link cursor;
    // elsewhere, and when the pointer left (kHoverLeft), the highlight goes. Answers 1 while over a link.
    virtual int32_t UpdateLinkHover(const InputEvent& event, int32_t code);

    // --- drops on the grid (TableWindowDrop.cpp) ------------------------------------------------------
    // A drag over the body view (DragFeedbackCode): by default a drop frame shown for it goes when the
    // drag leaves or drops; windows that take drops on cells show theirs with DrawDropFrame.
    virtual void GridDragFeedback(int32_t code, DragReference* drag);
    // Frames the cell as the drop target (drawn as the selection is, inverted), or removes the frame
    // ({-1, -1}); the frame follows the scrolls.
    void DrawDropFrame(GridCell target);
    GridCell DropTargetCell() const { return dropTargetCell; }
    // A drop on the body view; 1 when taken. None by default: the drop goes on to the window.
    virtual int32_t GridAcceptDrop(TransferData& package);

protected:
    // A text of one line in the window's style, measured without drawing.
    int32_t MeasureCellText(std::string_view text) const;
    // A cell's text in its frame, on screen and on paper alike: a right-aligned text too wide for the
    // frame shows the cut (TextCutAtLeft) instead of losing its left part unseen.
    static void DrawCellText(const Rect& frame, std::string_view text, bool rightAligned);
    void LayoutViews();
    // The part of the top area the header bar (DocumentWindow::CreatePanel) takes; 0 without one. The
    // panel lies below it, and a collapsed panel leaves it shown.
    int32_t HeaderBarHeight() const;

    int64_t drawCount = 0;

private:
    friend class ColumnHeader;

    void AppendColumn(ColumnHeader& column);
    void RemoveColumn(ColumnHeader& column);
    void ShiftColumnsAfter(ColumnHeader& column, int32_t delta);
    // The columns' title controls follow the columns and the horizontal scroll (ColumnHeader.cpp).
    void PlaceTitleControls();
    // Measures the listed rows when a list is given, else the rows the fit takes.
    bool FitColumnList(const std::function<bool(const ColumnHeader&)>& which, ColumnFit fit,
                       const std::span<const int32_t>* listedRows = nullptr);
    void InvalidateSelectionDifference(GridCell oldAnchor, GridCell oldCursor);
    Rect SelectionBounds(GridCell from, GridCell to);
    void TrackCellSelection(InputEvent& event);
    int32_t ClickCellLink(InputEvent& event, int32_t row, int32_t column);
    void ForgetLinkHighlight();
    void TrackColumnResize(InputEvent& event, ColumnHeader& column);
    int32_t MoveCursorByKey(int32_t key, SelectionExtend extend);
    int32_t FirstSelectableColumn(int32_t row);
    void PlaceEditField();
    bool EditFieldShown() const;
    void ShowHorizontalBar(bool show);
    // Closes the windows that show a subset of the window's own (they edit it in place).
    void CloseWindowSubsetWindows();
    // The window subsets' part of Query, Notify, UpdateMenus and DoCommand (TableWindowSubsets.cpp);
    // the command answers -1 when it was not theirs.
    void WindowSubsetsChanged(const ChangeRecord& record);
    void WindowSubsetsTick();
    void UpdateWindowSubsetMenus();
    int32_t WindowSubsetsCommand(MenuItem& item);
    // Makes, places and shows the panel buttons as the panel's height and the window's width ask.
    void PlacePanelButtons();
    int32_t BodyWidth() const;
    int32_t BodyHeight() const;

    // The last column of the formatted row that holds text (-1: none).
    int32_t LastFilledColumn() const;
    void WriteTextExportRows(TextWriter& stream, TableTextWriter& writer, int32_t from, int32_t to);
    void WriteTextExportRow(TextWriter& stream, TableTextWriter& writer, int32_t row);

    ExportOptions exportOptions;
    std::unique_ptr<ExportOptionsPanel> exportPanel;
    std::unique_ptr<TablePanelControls> panelControls;
    std::unique_ptr<SubsetList> windowSubsets;
    bool subsetsChanged = false;
    // The computation the window owes once it is on screen (Notify, opened and visibility).
    enum class ShownCalculation : int32_t { None, IfOutOfDate, Forced };
    ShownCalculation calculateWhenShown = ShownCalculation::None;
    std::array<int32_t, 2> gridSettings{};
    std::string notes;
    int32_t firstDataRow = 0;
    std::unique_ptr<FilePath> exportPath;

    int32_t rowCount = 0;
    bool outOfDate = false;
    // Set by every MarkOutOfDate, cleared by each computation (IsResultStale).
    bool resultStale = false;
    // Whether the window has computed once: only then can its figures be out of date.
    bool computedOnce = false;
    // A computation owed at the next idle pass (RecalculateAfterChange).
    bool recalculateWhenIdle = false;
    int32_t viewMode = 0;
    int32_t panelHeight = 0;
    int32_t headerHeight = 0;
    int32_t bottomMargin = 0;
    int32_t fontLineHeight = 0;
    bool gridLaidOut = false;
    GridKeyMode keyMode = GridKeyMode::None;
    GridCell cursor;
    GridCell anchor;
    SelectionRange range;
    GridCell editPosition;
    std::string pendingEditText;
    std::string editOriginal;
    int32_t pendingSelectionStart = 0;
    int32_t pendingSelectionEnd = 0;
    bool committingEdit = false;
    RowRecord rowRecord;
    ColumnHeader* firstColumn = nullptr;
    int32_t columnCount = 0;
    GridBodyView* bodyView = nullptr;
    GridHeaderView* headerView = nullptr;
    ScrollBar* verticalBar = nullptr;
    ScrollBar* horizontalBar = nullptr;
    int32_t rememberedHorizontalScroll = 0;
    CellEditField* editField = nullptr;
    uint32_t resizableBorders = 0;
    // Collapse and open; children of the window.
    std::array<PanelResizeHandle*, 2> panelHandles{};
    GridCell linkCell;
    LinkHighlight linkHighlight;
    int64_t lastCellDragMs = -1;
    int32_t minimumHeaderHeight = 8;
    int32_t minimumBottomMargin = 0;
    // The panel's height and the window's width before the panel was collapsed (0: none remembered).
    int32_t rememberedPanelHeight = 0;
    int32_t rememberedWindowWidth = 0;
    PrintOptions printOptions;
    std::unique_ptr<TablePrintLayout> printLayout;
    GridCell dropTargetCell;
    GridCell contextCell;
};

}  // namespace vek
