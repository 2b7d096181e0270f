// CardsComputation: the rows of a cards analysis for a period, a selection and the template's settings.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "analysis/AnalysisHost.h"
#include "analysis/cards/CardsSettings.h"
#include "foundation/memory/PagedArray.h"
#include "foundation/numbers/PackedDate.h"
#include "model/cards/RecordPool.h"

namespace vek {

class Base;
class BitSet;
class String;
struct Card;

// The kinds of result row.
enum class CardsRowKind : int32_t { Card = 0, Group = 1, Line = 2, Notes = 3, Signatures = 4 };

// One result row: two 32-bit words, the kind and the pool index of its object (the card for kinds
// 0, 3 and 4, the group for 1, the line for 2).
struct CardsResultRow {
    CardsRowKind kind;
    uint32_t object;
};
static_assert(sizeof(CardsResultRow) == 8);

// How the display order is made from the computation order (CardsComputation::PlanSort):
// 0 as computed; 1 reversed (card rows only); 2 card blocks reversed; 3 card rows sorted; 4 nested.
enum class CardsSortMethod : int32_t { None = 0, Reverse = 1, ReverseBlocks = 2, SortCards = 3, Nested = 4 };

struct CardsSortPlan {
    std::vector<CardsSortKey> cardKeys;
    std::vector<CardsSortKey> groupKeys;
    std::vector<CardsSortKey> lineKeys;
    bool reverse = false;
    CardsSortMethod method = CardsSortMethod::None;
};

// The engine of a cards analysis window. The window owns one, gives it its copy of the template's
// settings, its selection and its period, and implements the host; drawing, export and the web pages
// read the rows through RowAt.
//
// Computation order: for each admitted card in key order its card row; when groups are shown, each
// shown group's row followed by the rows of its shown lines; then its notes row and its signatures
// row. Rows are 8 bytes each in a paged array; sorting permutes row numbers only (4 bytes a row).
//
// A run never looks whole when it is not: when the row array cannot grow, the walk stops with the
// rows so far and message 3951 pending, and the host is told the result is incomplete.
class CardsComputation {
public:
    explicit CardsComputation(Base& base);
    ~CardsComputation();
    CardsComputation(const CardsComputation&) = delete;
    CardsComputation& operator=(const CardsComputation&) = delete;

    CardsSettings& Settings() { return settings; }
    const CardsSettings& Settings() const { return settings; }
    void SetPeriod(PackedDate fromDate, PackedDate toDate);
    // Lines outside the set (by line pool index) are never listed, whatever the contents settings,
    // and a group or card without a line in it is not listed either: a web user tied to a subset sees
    // nothing beyond it. Null: no such limit. The set is not owned and must outlive the runs.
    void SetLineFilter(const BitSet* admitted) { lineFilter = admitted; }
    // The runs list the card rows only, never a group, line, notes or signatures row, whatever the
    // settings: what a web user who may not see cards is shown.
    void SetCardRowsOnly(bool only) { cardRowsOnly = only; }
    // The runs list no notes row, whatever the settings: what a web user who may not read card notes
    // is shown.
    void SetNotesHidden(bool hidden) { notesHidden = hidden; }

    // Builds the rows and sorts them. The selection is prepared first; a refused selection leaves the
    // result empty and ends the run as failed.
    void Recalculate(AnalysisHost& host, AnalysisSelection& selection);
    // Re-plans and re-sorts the rows without computing them again (a changed sort key).
    void SortRows(AnalysisHost& host);

    int32_t RowCount() const { return rowCount; }
    // Whether the last run listed every group and line of each card it listed: each listed card then
    // stands for all of its lines, at any detail.
    bool ListsWholeCards() const { return wholeCardsListed; }
    // Whether the last run listed group rows. A group row carries its group's key in the dimension-1
    // column; where dimension 1 has no components there is no key to carry, each card has its lines
    // in one group without one, and the lines follow their card row directly.
    bool ListsGroupRows() const { return groupRowsListed; }
    // The group of the card that holds the line, one of the card's; null when none does.
    CardGroup* GroupHoldingLine(const Card* card, uint32_t line) const;
    // The row at display position i (0 <= i < RowCount()).
    CardsResultRow RowAt(int32_t i) const;
    // The row at computation position i. Inline: the batch operations read every row of millions.
    CardsResultRow RowInComputationOrder(int32_t i) const
    {
        CardsResultRow row{CardsRowKind::Card, kNoRecord};
        if (const void* stored = rows.At(i))
            std::memcpy(&row, stored, sizeof row);
        return row;
    }
    // The rows from i on that lie one after another in memory (to the end of i's page), for a walk
    // over millions of rows; empty past the last row.
    std::span<const CardsResultRow> RowsFrom(int32_t i) const
    {
        const void* stored = i < rowCount ? rows.At(i) : nullptr;
        if (stored == nullptr)
            return {};
        const int32_t onPage = std::min(PagedArray::kPageElements - (i & (PagedArray::kPageElements - 1)), rowCount - i);
        return {static_cast<const CardsResultRow*>(stored), size_t(onPage)};
    }
    const CardsSortPlan& SortPlan() const { return plan; }
    bool HasPermutation() const { return !permutation.empty(); }
    // Bytes the result takes beyond the base: the row pages and the display permutation.
    int64_t ResultBytes() const
    {
        return rows.MemorySize() + int64_t(permutation.capacity()) * int64_t(sizeof(int32_t));
    }

    // Whether the column is shown for this base and the content settings.
    bool IsColumnShown(int32_t column) const;
    // The group column (dimension 1) is shown while group rows are listed, whatever its shown flag: a
    // group row shows its key there and nothing else, so without it every group row would be empty.
    bool IsColumnHeldShown(int32_t column) const
    {
        return column == cards_column::kDimension1 && settings.groupsContent != CardsContent::None;
    }
    // The shown columns in column order, and for each column its position there or -1.
    void BuildShownColumns();
    const std::vector<int32_t>& ShownColumns() const { return shownColumns; }
    int32_t ShownPosition(int32_t column) const { return columnPositions[size_t(column)]; }
    // The columns offered as sort keys, -1 for a separator.
    void BuildSortColumnList(std::vector<int32_t>& out) const;
    // Drops trailing sort keys that add nothing; true when the count changed.
    bool TrimSortKeys();
    void PlanSort();

    // The text of a signatures row: the card's stamps with their labels, joined by ", ".
    void SignaturesText(const Card* card, String& out) const;

private:
    struct SortContext;

    bool CardHasAcceptedGroup(const Card* card, const AnalysisSelection& selection) const;
    bool GroupHasAcceptedLine(const CardGroup* group, const AnalysisSelection& selection) const;
    [[nodiscard]] bool AppendRow(CardsRowKind kind, uint32_t object);
    void SyncRowArray();
    // What a run lists of each card it takes, beside the card row.
    struct CardListing {
        bool groups = false;
        bool groupRows = false;  // the groups' own rows, beside their lines
        bool notes = false;
        bool signatures = false;
    };
    // The rows of one card in computation order, each given to `add(kind, object)`, which answers
    // false when it cannot take it (the listing then stops, false); a card the selection does not take
    // gives none. `whole` becomes false when a group or line of a listed card is left out. Reads only,
    // so that runs of cards are listed on several threads at once.
    template <typename Add>
    [[nodiscard]] bool ListCardRows(const Card* card, const AnalysisSelection& selection,
                                    const CardListing& listing, Add& add, bool& whole) const;
    template <typename Add>
    [[nodiscard]] bool ListGroupRows(const Card* card, const AnalysisSelection& selection,
                                     const CardListing& listing, Add& add, bool& whole) const;
    template <typename Add>
    [[nodiscard]] bool ListLineRows(const CardGroup* group, const AnalysisSelection& selection, Add& add,
                                    bool& whole) const;
    // The rows of the `cards` cards from `first` to `stop` listed on the worker threads: each run of
    // cards counted, then written in its place, the same rows in the same order as the walk on one
    // thread; the host then sees the cards as that walk shows them. A cancelled run keeps the rows of
    // the cards before, and a row array that cannot grow ends where that walk's ends; `end` says so.
    // False, with nothing listed, where that walk must run instead: one thread, a few cards, more rows
    // than the result can hold.
    [[nodiscard]] bool ListOnWorkers(AnalysisHost& host, const AnalysisSelection& selection,
                                     const CardListing& listing, Card* first, Card* stop, int32_t cards,
                                     AnalysisRunEnd& end);
    bool HasSignatures(const Card* card) const;
    bool LineAdmitted(const CardLine* line) const;
    bool GroupHasAdmittedLine(const CardGroup* group) const;
    bool OnlyCardRowsShown() const;

    int32_t CompareCards(uint32_t a, uint32_t b, const SortContext& context) const;
    int32_t CompareGroups(uint32_t a, uint32_t b, const SortContext& context) const;
    int32_t CompareLines(uint32_t a, uint32_t b, const SortContext& context) const;
    int32_t CompareComponents(uint32_t a, uint32_t b, int32_t itemDisplay, const SortContext& context) const;
    void PrepareTreeOrder(const std::vector<CardsSortKey>& keys, SortContext& context) const;
    void SortNested(SortContext& context);
    void SortPositions(std::vector<int32_t>& positions, int32_t first, int32_t count,
                       int32_t (CardsComputation::*compare)(uint32_t, uint32_t, const SortContext&) const,
                       const SortContext& context);

    Base& base;
    CardsSettings settings;
    PackedDate fromDate = 0;
    PackedDate toDate = 0;
    const BitSet* lineFilter = nullptr;
    bool cardRowsOnly = false;
    bool notesHidden = false;
    bool everyLineMatches = false;  // the run's selection takes every line: no test per line
    bool wholeCardsListed = false;  // no group or line of a listed card was left out
    bool groupRowsListed = false;

    PagedArray rows;
    int32_t rowCount = 0;
    CardsResultRow* appendCursor = nullptr;  // the next row's place in the current page
    int32_t appendRoom = 0;                  // rows left in that page
    std::vector<int32_t> permutation;  // display position -> computation position; empty: same order
    CardsSortPlan plan;
    std::vector<int32_t> shownColumns;
    std::array<int32_t, cards_column::kCount> columnPositions{};
};

}  // namespace vek
