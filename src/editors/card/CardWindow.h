// CardWindow: the editor of one card of a base (its key, title, notes, stamps and grouped lines).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docwindows/table/TableWindow.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "model/cards/Card.h"

namespace vek {

class Base;
class CardTransformation;
class CheckBox;
class LinkRename;
class StaticText;
class TextField;
class TextWriter;
struct CardLayout;

enum class CardRowKind : int32_t { Empty = 0, Group = 1, Line = 2 };

// One row of the window: a group row (its key a component of dimension 0) or a line row (its
// components of dimensions 1-31, text and values). `source` is the pool index of the group or line
// the row was loaded from (kNoRecord for rows made in the window).
struct CardRow {
    CardRowKind kind = CardRowKind::Empty;
    int32_t groupKey = 0;
    std::array<uint32_t, kLineSlotCount> components{};  // entry d - 1 for dimension d; d itself: none
    std::string text;
    std::array<double, kMaxValueCount> values{};
    uint32_t source = kNoRecord;
};

// The data indices of the columns: the group, dimensions 1-31 (index - 1), the line text and value
// fields 0-23 (index - 67).
constexpr int32_t kCardDataGroup = 1;
constexpr int32_t kCardDataFirstDimension = 2;
constexpr int32_t kCardDataFirstFurtherDimension = 3;
constexpr int32_t kCardDataLastDimension = 32;
constexpr int32_t kCardDataText = 66;
constexpr int32_t kCardDataFirstValue = 67;

// Where a column's cell edits go: the group, a dimension 1-31, the line text or a value field.
struct CardColumn {
    std::unique_ptr<ColumnHeader> header;
    int32_t dataIndex = 0;  // 1 group; 2-32 dimension (index - 1); 66 text; 67-90 value field (index - 67)
    bool widthStored = false;  // the layout template holds the user's width for it
};

// What a save did: nothing to save, saved, failed with the base unchanged (no user stamp, or no
// memory for the new card: the old card stays as it was), or saved rows without a line, so that no
// card results (the shown card is deleted).
enum class CardSaveResult : int32_t { Unchanged = 0, Saved = 1, NoStamp = 2, Failed = 3, NoCard = 4 };

// The card window (window kind 10). It edits a working copy: the base changes only when the window is
// saved, and then as one change that is kept whole or not at all. Rows are edited in place (row key
// mode): Tab moves along the row, Return adds a row after the current one, which is kept once
// something is typed into it. Value cells take line
// formulas: "=" and "bal" (the negated sum of the group's other lines), "sum" (that sum), "prev" and
// the double quote (the value of the line above in the group) and the value fields' names.
class CardWindow final : public TableWindow {
public:
    // `card` null: a new card. Hidden or DropEmpty: hidden (the web's windows).
    CardWindow(Base& base, Card* card, WindowOpen flags);
    ~CardWindow() override;

    // Opening and a global setting (a date style, a font) re-lay the header fields; the setting also
    // redraws.
    CommandTarget* Notify(int32_t code) override;
    void BaseChanged(const ChangeNotification& notification) override;
    void UpdateMenus() override;
    int32_t DoCommand(MenuItem& item) override;
    int32_t KeyDown(InputEvent& event, Pane* pane) override;
    CommandTarget* FormatControlText(String& text, Control& control) override;
    CommandTarget* ControlChanged(Control& control) override;
    void HandleMessage(MenuRequest& record) override;
    int32_t GridClick(InputEvent& event) override;
    // A press on the key label drags the card's link out (a stored card only).
    int32_t Click(InputEvent& event, Pane* pane) override;
    void DrawGrid(const Rect& area) override;
    int32_t CanClose(CloseMode mode) override;
    void Resized(int32_t dw, int32_t dh) override;
    void Draw() override;
    void FormatRow(int32_t row, RowRecord& record) override;
    int32_t GridKeyDown(InputEvent& event) override;
    bool IsCellSelectable(int32_t row, int32_t column) override;
    void CommitCellEdit(int32_t row, int32_t column, std::string_view text) override;
    void ColumnResized(ColumnHeader& column, int32_t width) override;
    int32_t GetPageRowCount() override;
    int32_t GetPageRow(int32_t index) override;
    // A printed page ends only after a line row, as the web pages do.
    bool IsPageBreakRow(int32_t row) override;
    // Sign (2531) or countersign (2532): after the question, the user stamp becomes the examined or
    // approved stamp of the working copy; the card takes it when the window is saved.
    void ApplyCardCommand(int32_t command) override;
    // The change-cards dialog over the window's lines (CardChangeDialog); the card changes only when
    // the window is saved.
    void ChangeCards() override;
    // Removes every row and leaves one empty row, after the question (text 3624 with the number of
    // line rows) when `ask` is set; the card changes only when the window is saved.
    void DeleteCards(bool ask) override;

    const CardKey& Key() const { return key; }
    const std::vector<CardRow>& Rows() const { return rows; }
    const std::vector<CardColumn>& Columns() const { return columns; }
    TextField& TitleField() const { return *titleField; }
    TextField& NotesField() const { return *notesField; }
    TextField& KeyField() const { return *keyField; }
    CheckBox& ShowNotesBox() const { return *showNotesBox; }
    // The key's caption, as wide as its text in the language shown; a press on it drags the card's link.
    StaticText& KeyLabel() const { return *keyLabel; }
    bool NotesShown() const { return notesShown; }
    const std::array<StampedText, kCardStampCount>& Stamps() const { return stamps; }
    // The column whose edits go to a data index (null when the window has none).
    ColumnHeader* ColumnForData(int32_t dataIndex) const;
    int32_t DataIndexOf(int32_t column) const;

    // The web user's filter (its "SG" subset name; empty: none): only the lines the subset holds are
    // shown, and groups left without lines go. A subset the base does not have shows no line, so a
    // filter never lets more through than it names. The rows are a working copy: nothing is saved.
    // A card none of whose lines the subset holds (a card without lines too) keeps no row at all, so
    // that no page of it is written.
    void SetWebUserFilter(std::string_view subsetName);
    // A web user without the card-notes right ("CN"): the pages carry no notes.
    void HideWebNotes() { webNotesHidden = true; }

    // Writes the column widths and the notes setting into the base's card layout template, which
    // every card window of the base is opened with.
    void StoreInTemplate();
    // The save-template dialog's form: a card window stores only into the card layout template (the
    // base's defaults of kind 10), and only its layout.
    void StoreInTemplate(Template& target) override
    {
        if (target.Kind() == TemplateKind::Card)
            StoreInTemplate();
    }

    // An empty row after the current row (at the end without one), in the current row's group, edited
    // at its first component cell; it becomes a line row once something is typed into it.
    void AddLineAfterCurrent();
    void DeleteCurrentRow();
    // Swaps the current row with the one above (-1) or below (1); the edit stays in its column.
    void MoveCurrentRow(int32_t step);
    // A copy of the current line row after it (context command 3510); nothing on other rows.
    void InsertCopyOfCurrent();
    // Tab-separated card lines (the clipboard's form); answers how many lines were taken. A value
    // field that is no amount a base holds (not a number, beyond 1E300) refuses the paste: message
    // 8730 names its line and text, and no row is added.
    int32_t PasteLines(std::string_view text);
    // The context command of the grid at a cell: 3510 insert a copy of the line, 3511 delete the
    // row, 3302 open the dimension editor at the cell's component; false for another command.
    bool PerformContextCommand(int32_t command, GridCell at);
    // Shows or hides the notes area (the show-notes box), which the panel grows or shrinks for; its
    // height follows the notes text between 60 and 600 pixels.
    void ShowNotes(bool show);

    // Steps the key field's key (the window's card key) as the modified keys do: key 28 and 29 the
    // previous and next number, 30 and 11 the previous date, 31 and 12 the next date; false for
    // another key. The field shows the stepped key; leaving it makes the key free.
    bool StepKey(int32_t key);
    // The key field's width: 7 pixels a character of the key's format (the date's digits as the key
    // writes them, the dash and the base's card-number digits), plus 60.
    int32_t KeyFieldWidth() const;

    // --- the cascading component popup ---------------------------------------------------------------
    // The dimension whose components a column's cells name: 0 the group column, 1-31 the others; -1
    // for the text and value columns.
    int32_t ComponentDimensionOf(int32_t column) const;
    // Whether the cell of the row takes a component from the popup: a component column whose cell
    // can be edited on that row, of a dimension that has components.
    bool CanPickComponent(int32_t row, int32_t column);
    // Opens the cascading component popup for the cell at `at` (body-view coordinates), for the event
    // that asked for it (a key or a click), starting at the component the cell's entry names. The
    // chosen component goes into the cell as if typed; false when the cell takes none or nothing was
    // chosen (the cell then keeps what it had).
    bool PickComponent(const InputEvent& event, int32_t row, int32_t column, Point at);

    // --- dragging rows ---------------------------------------------------------------------------------
    // Whether a press at the point (body-view coordinates) in the row lies in the left part of its
    // first column, where it starts a drag of the row.
    bool IsRowDragHandle(int32_t row, Point point);
    // The last row a drag of `row` carries: a group row takes its lines along, up to the next group.
    int32_t DragBlockEnd(int32_t row) const;
    // Where the rows first..last would go when released at the point (body-view coordinates): the
    // row they would come before (the row count: the end), moved to a group boundary when the block
    // is a group; -1 where they cannot go (into themselves, or no move).
    int32_t DropRowAt(int32_t first, int32_t last, Point point);
    // Moves rows first..last before row `before` (the row count: to the end); false when nothing
    // moved. The edit follows the moved row.
    bool MoveRows(int32_t first, int32_t last, int32_t before);
    // The drop row of the drag in progress (-1: none), marked by a line in the grid.
    int32_t CurrentDropRow() const { return dropRow; }

    // The working copy's part of a change-cards run: the title and notes, the group keys and the
    // line rows take the changes the transformation asks for; false when the window has no lines.
    bool ApplyTransformation(CardTransformation& transformation);
    int32_t LineRowCount() const;

    // The line formula of value field `field` on `row`: true with its result (0 for an empty entry),
    // or false after telling why it is refused: a text that does not compile (its formula message),
    // or a result no base holds as an amount (not a number, beyond 1E300: 8682).
    [[nodiscard]] bool EvaluateLineFormula(int32_t row, int32_t field, std::string_view text, double& result);

    // The component checks before saving: each dimension in use whose "required" option is set. The
    // first failing row is selected and message 2110 asked; false when the closing is to stop.
    // `closeWithoutSaving` is set when the answer was to close without saving.
    bool CheckComponents(bool& closeWithoutSaving);
    // Whether saving would change the base.
    bool HasChanges() const;
    // Saves the window into the base. The new card is made and filled while the old one is still
    // there; only when it is complete does the old card go (and the new one take its key), so a
    // failure leaves the base as it was. `asNew` keeps the shown card and saves a new one beside it.
    [[nodiscard]] CardSaveResult Save(bool asNew);
    // File ▸ Save: the edit in progress ends and the card is stored as the close question's Save
    // stores it; false when it could not be (a component refused, no user stamp, no memory).
    [[nodiscard]] bool StoreForSave();

    // The card as HTML rows (the "card data" table; the notes and signatures after the last row when
    // `withSignatures`), rows first to last.
    void WriteHtmlTable(TextWriter& writer, int32_t first, int32_t last, bool withSignatures);
    // Page `page` (1-based; below 1 all rows) of the card for the web: the rows of the page, the
    // signatures after the last one. A page ends only after a line row, 44 rows at most.
    void WriteHtmlPage(TextWriter& writer, int32_t page);
    int32_t HtmlPageCount();
    // The card key's text (YYMMDD-number) as the key field would show it.
    std::string KeyText() const;

    // Test hook: the n-th record the next save adds (card, group or line) fails as if memory ran
    // short; negative: none.
    void FailSaveAfterAdds(int32_t n) { failAfterAdds = n; }

    // The panel above the grid: its height with the notes hidden, and the top of the notes area.
    static constexpr int32_t kPanelClosedHeight = 52;
    static constexpr int32_t kNotesTop = 28;

private:
    void BuildColumns();
    // The column set made again (a dimension gained or lost its components, the value fields
    // changed), at the layout template's widths.
    void RebuildColumns();
    // Change 63: links in the title, the notes and the line texts follow a renamed card, template or
    // macro.
    void ApplyLinkRename(const LinkRename& rename);
    void LoadCard();
    void ApplyLayout(const CardLayout& layout);
    void WidenUnstoredColumns();
    void SetRowCountFromRows();
    int32_t GroupStart(int32_t row) const;
    double GroupSum(int32_t row, int32_t field) const;
    double PreviousValue(int32_t row, int32_t field) const;
    std::string FormatValue(int32_t field, double value) const;
    std::string FormatComponentText(int32_t d, uint32_t number) const;
    void ResetIfEmpty(CardRow& row) const;
    bool RowsDiffer() const;
    std::string TitleText() const;
    std::string NotesText() const;
    bool TakeAdd();
    void LayoutNotes();
    int32_t NotesAreaHeight();
    void TrackRowDrag(InputEvent& event, int32_t row);
    void SetDropRow(int32_t row);
    [[nodiscard]] bool FillCard(Card* target);
    void ParseKeyField();
    // Lays the key's caption out at its text's width, the key field after it at its width and the
    // title field after that.
    void LayoutKeyField();
    // Takes a typed key: a key another card holds moves to its date's next free number; a text that
    // is no key leaves the key as it was.
    void TakeKeyText(std::string_view typed);

    Base& base;
    CardKey key{};
    std::vector<CardRow> rows;
    std::vector<CardColumn> columns;
    std::array<StampedText, kCardStampCount> stamps{};
    StaticText* keyLabel = nullptr;
    TextField* keyField = nullptr;
    TextField* titleField = nullptr;
    TextField* notesField = nullptr;
    CheckBox* showNotesBox = nullptr;
    bool notesShown = false;
    // The notes area's height as laid out (0 while hidden).
    int32_t notesHeight = 0;
    int32_t dropRow = -1;
    // The cell the context menu was opened on.
    GridCell contextCell;
    int32_t failAfterAdds = -1;
    bool filtered = false;  // rows left out by a web user's filter: never saved
    bool webNotesHidden = false;
};

// Where a new card window puts the focus: the title, the notes, or the row of line `line` (counted
// from 1 through the groups).
enum class CardFocus : int32_t { None = 0, Title = 2, Notes = 3, Line = 4 };
// An open window on the card is brought forward and returned (unless NewWindow is given); otherwise a
// new one is made when 16384 bytes of memory can be had (null when not). Null opens a new card.
CardWindow* OpenCardWindow(Base& base, Card* card, CardFocus focus, int32_t line, WindowOpen flags);
// The card at the key text (YYMMDD-number) opened at line `line` (0: none); null with message 3822
// pending when the base has no card of exactly that key.
CardWindow* FindCardById(Base& base, std::string_view text, int32_t line);

}  // namespace vek
