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

// Where a column's cell edits go: the group, a dimension 1-31, the line text or a value field.
struct CardColumn {
    std::unique_ptr<ColumnHeader> header;
    int32_t dataIndex = 0;  // 1 group; 2-32 dimension (index - 1); 66 text; 67-90 value field (index - 67)
};

// What a save did: nothing to save, saved, failed with the base unchanged (no user stamp, or no
// memory for the new card: the old card stays as it was), or saved rows without a line, so that no
// card results (the shown card is deleted).
enum class CardSaveResult : int32_t { Unchanged = 0, Saved = 1, NoStamp = 2, Failed = 3, NoCard = 4 };

// The card window (window kind 10). It edits a working copy: the base changes only when the window is
// saved, and then as one change that is kept whole or not at all. Rows are edited in place (row key
// mode): Tab moves along the row, Return adds a line row after the current one. Value cells take line
// formulas: "=" and "bal" (the negated sum of the group's other lines), "sum" (that sum), "prev" and
// the double quote (the value of the line above in the group) and the value fields' names.
class CardWindow final : public TableWindow {
public:
    // `card` null: a new card. flags 0x01 or 0x10: hidden (the web's windows).
    CardWindow(Base& base, Card* card, int32_t flags);
    ~CardWindow() override;

    CommandTarget* Query(void* request) override;
    int32_t DoCommand(MenuItem& item) override;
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

    Card* ShownCard() const { return card; }
    const CardKey& Key() const { return key; }
    const std::vector<CardRow>& Rows() const { return rows; }
    const std::vector<CardColumn>& Columns() const { return columns; }
    TextField& TitleField() const { return *titleField; }
    TextField& NotesField() const { return *notesField; }
    TextField& KeyField() const { return *keyField; }
    const std::array<StampedText, kCardStampCount>& Stamps() const { return stamps; }
    // The column whose edits go to a data index (null when the window has none).
    ColumnHeader* ColumnForData(int32_t dataIndex) const;
    int32_t DataIndexOf(int32_t column) const;

    // The web user's filter (its "SG" subset name; empty: none): only the lines the subset holds are
    // shown, and groups left without lines go. A subset the base does not have shows no line, so a
    // filter never lets more through than it names. The rows are a working copy: nothing is saved.
    void SetWebUserFilter(std::string_view subsetName);

    // Writes the column widths and the notes setting into the base's card layout template, which
    // every card window of the base is opened with.
    void StoreInTemplate();

    // A line row after the current row (at the end without one), in the current row's group, edited
    // at its first component cell.
    void AddLineAfterCurrent();
    void DeleteCurrentRow();
    // Swaps the current row with the one above (-1) or below (1); the edit stays in its column.
    void MoveCurrentRow(int32_t step);
    // Tab-separated card lines (the clipboard's form); answers how many lines were taken.
    int32_t PasteLines(std::string_view text);

    // The line formula of value field `field` on `row`: the result, 0 for one that is NaN or beyond
    // ±1e308.
    double EvaluateLineFormula(int32_t row, int32_t field, std::string_view text);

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

private:
    void BuildColumns();
    void LoadCard();
    void ApplyLayout(const CardLayout& layout);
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
    [[nodiscard]] bool FillCard(Card* target);
    void ParseKeyField();

    Base& base;
    Card* card;
    CardKey key{};
    std::vector<CardRow> rows;
    std::vector<CardColumn> columns;
    std::array<StampedText, kCardStampCount> stamps{};
    TextField* keyField = nullptr;
    TextField* titleField = nullptr;
    TextField* notesField = nullptr;
    bool notesShown = false;
    int32_t failAfterAdds = -1;
    bool filtered = false;  // rows left out by a web user's filter: never saved
};

// An open window on the card is brought forward and returned (unless flag 8 is given); otherwise a
// new one is made when 16384 bytes of memory can be had (null when not). Null opens a new card.
// Focus codes: 2 the title, 3 the notes, 4 the row of line `line` (counted from 1 through the groups).
CardWindow* OpenCardWindow(Base& base, Card* card, int32_t focus, int32_t line, int32_t flags);
// The card at the key text (YYMMDD-number) opened at line `line` (0: none); null with message 3822
// pending when the base has no card of exactly that key.
CardWindow* FindCardById(Base& base, std::string_view text, int32_t line);

}  // namespace vek
