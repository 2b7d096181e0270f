// LinesAnalysisWindow: the line rows in the order of the sort keys, the accumulated value in that order.
#include "analysiswindows/lines/LinesAnalysisWindow.h"

#include <algorithm>
#include <numeric>

#include "analysis/lines/LinesTemplate.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "docwindows/table/ColumnHeader.h"
#include "foundation/messages/TextIds.h"
#include "model/cards/Card.h"
#include "model/cards/CardSourceTable.h"
#include "gui/MenuRequest.h"
#include "text/SortDirection.h"
#include "text/TableOptions.h"

namespace vek {

namespace {

// The computed order is the card keys' ascending order: a sole key that asks for it needs no sort.
bool IsComputedOrder(const LinesSettings& settings)
{
    // No keys at all leaves the rows in the engine's computed order.
    if (settings.sortKeyCount <= 0)
        return true;
    // Two or more keys always need a sort, even when the first of them asks for the card key
    // ascending.
    if (settings.sortKeyCount > 1)
        return false;
    // For example, a sole date key whose dateDirection gives Ascending returns true, and the same
    // key set to Descending returns false.
    const TableSortKey& key = settings.sortKeys[0];
    return (key.column == lines_column::kCardId || key.column == lines_column::kDate) &&
           SortDirectionOfIndex(key.dateDirection) == SortDirection::Ascending;
}

// The width of a column title's sort area, at its right end.
constexpr int32_t kLinesSortAreaWidth = 12;

// Which mode word of a TableSortKey a column uses: Direction columns a two-way direction,
// Dimension columns an item display mode, Value columns a value sort mode.
enum class LinesSortModeKind : int32_t { Direction, Dimension, Value };

// A column that maps to a dimension counts as Dimension first, then one that maps to a value field
// as Value; card id, date, title, line text, origin and any other kind count as Direction.
LinesSortModeKind SortModeKindOfColumn(int32_t kind)
{
    if (LinesDimensionOfColumn(kind) >= 0)
        return LinesSortModeKind::Dimension;
    if (LinesValueFieldOfColumn(kind) >= 0)
        return LinesSortModeKind::Value;
    return LinesSortModeKind::Direction;
}

// The mode word of a key that its column uses.
int32_t& ModeWordOfKey(TableSortKey& key)
{
    // Returns a reference so callers can read or write the one word that the column uses; the
    // key's other words stay as they are.
    switch (SortModeKindOfColumn(key.column)) {
    case LinesSortModeKind::Dimension: return key.itemDisplay;
    case LinesSortModeKind::Value: return key.valueSort;
    case LinesSortModeKind::Direction: break;
    }
    // Card id and date keep their direction in dateDirection; title, line text, origin and every
    // other Direction column keep theirs in textDirection.
    return key.column == lines_column::kCardId || key.column == lines_column::kDate ? key.dateDirection : key.textDirection;
}

int32_t ModeOfKey(const TableSortKey& key)
{
    // The copy lets the non-const ModeWordOfKey serve a const key; only the value read from it
    // leaves.
    TableSortKey copy = key;
    return ModeWordOfKey(copy);
}

// The key's order turned over: a direction flips, a component order between normal and reversed
// (any other becomes reversed), a value order to its mirror.
void InvertLinesSortKey(TableSortKey& key)
{
    switch (SortModeKindOfColumn(key.column)) {
    case LinesSortModeKind::Dimension:
        // When InvertSortDirection reports that it could not turn the item display over, the mode
        // is set to 1, which the title shows as the descending mark.
        if (!InvertSortDirection(key.itemDisplay))
            key.itemDisplay = 1;
        break;
    case LinesSortModeKind::Value: InvertValueSort(key.valueSort); break;
    case LinesSortModeKind::Direction: FlipSortDirection(ModeWordOfKey(key)); break;
    }
}

// The mark of a key's order in its column's title.
int32_t LinesSortKeyDirectionText(const TableSortKey& key)
{
    const int32_t mode = ModeOfKey(key);
    switch (SortModeKindOfColumn(key.column)) {
    // Of a dimension key's five modes, only mode 1 shows the descending mark; all the others show
    // ascending.
    case LinesSortModeKind::Dimension: return mode == 1 ? text::kSortDescending : text::kSortAscending;
    // Value modes above 2 show the ascending mark, and modes 0 to 2 show descending.
    case LinesSortModeKind::Value: return mode > 2 ? text::kSortAscending : text::kSortDescending;
    case LinesSortModeKind::Direction: break;
    }
    // A direction of 0 shows ascending, and any positive direction shows descending.
    return mode > 0 ? text::kSortDescending : text::kSortAscending;
}

}  // namespace

// Fills order with the line rows' engine indices in key order, and orderBalances with the running
// main value in that order; ResultRow and SortedBalance read empty vectors as the computed order.
void LinesAnalysisWindow::SortRows()
{
    // Cleared first so that each early return leaves both vectors empty.
    order.clear();
    orderBalances.clear();
    const LinesSettings& settings = Settings();
    const LinesComputation& engine = Engine();
    // With fewer than two line rows there is nothing to reorder.
    if (IsComputedOrder(settings) || engine.LineRowCount() < 2)
        return;
    const Base& base = shownTemplate->GetBase();
    // The origins' order is built on first use, hence the table that is not const.
    CardSourceTable& sources = shownTemplate->GetBase().CardSources();
    // The line rows follow the statistics rows in the engine's numbering; for example, 3
    // statistics rows and 4 line rows give rows 3, 4, 5 and 6.
    const int32_t first = engine.StatisticsRowCount();
    std::vector<int32_t> rows(size_t(engine.LineRowCount()));
    std::iota(rows.begin(), rows.end(), first);
    struct Keyed {
        const Card* card;
        const CardGroup* group;
        const CardLine* line;
    };
    // Card, group and line are resolved once per row, so the comparison does not look them up on
    // every call; record i belongs to engine row first + i.
    std::vector<Keyed> records(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const LinesResultRow row = engine.RowAt(rows[i]);
        records[i] = Keyed{base.CardAt(row.card), base.GroupAt(row.group), base.LineAt(row.line)};
    }
    // Clamped so that a stored count outside 0..kMaxTableSortKeys cannot read past sortKeys.
    const int32_t keyCount = std::clamp(settings.sortKeyCount, 0, kMaxTableSortKeys);
    // Compares two engine row indices key by key: the first key with a non-zero result decides,
    // and a negative result puts a first.
    const auto compare = [&](int32_t a, int32_t b) {
        const Keyed& x = records[size_t(a - first)];
        const Keyed& y = records[size_t(b - first)];
        for (int32_t k = 0; k < keyCount; ++k) {
            const TableSortKey& key = settings.sortKeys[size_t(k)];
            int32_t result = 0;
            const int32_t d = LinesDimensionOfColumn(key.column);
            const int32_t field = LinesValueFieldOfColumn(key.column);
            // A pair in which either row lacks its card or its line counts as equal, whatever keys
            // are left.
            if (x.card == nullptr || y.card == nullptr || x.line == nullptr || y.line == nullptr)
                return false;
            if (key.column == lines_column::kCardId) {
                result = base.CompareCardsByKey(x.card, y.card, SortDirectionOfIndex(key.dateDirection));
            } else if (key.column == lines_column::kDate) {
                const PackedDate dateX = base.CardDate(x.card);
                const PackedDate dateY = base.CardDate(y.card);
                // Equal dates leave the result at 0, so the next key decides; Descending turns the
                // sign, so an earlier dateX gives -1 ascending and 1 descending.
                if (dateX != dateY)
                    result = (dateX < dateY ? -1 : 1) *
                             (SortDirectionOfIndex(key.dateDirection) == SortDirection::Descending ? -1 : 1);
            } else if (key.column == lines_column::kTitle) {
                result = CompareDisplayTexts(x.card->title, y.card->title, SortDirectionOfIndex(key.textDirection));
            } else if (key.column == lines_column::kLineText) {
                result = CompareDisplayTexts(base.LineText(x.line), base.LineText(y.line),
                                             SortDirectionOfIndex(key.textDirection));
            } else if (d == 0) {
                // Dimension 0 compares the lines' groups by their key; a missing group or equal
                // keys fall through to the next key.
                if (x.group != nullptr && y.group != nullptr && x.group->key != y.group->key)
                    result = CompareRowValues(base, uint32_t(x.group->key), uint32_t(y.group->key), key.itemDisplay);
            } else if (d > 0) {
                // Dimension column d above 0 reads line component d - 1, so the column of
                // dimension 2 reads component 1.
                const uint32_t cx = base.GetLineComponent(x.line, d - 1);
                const uint32_t cy = base.GetLineComponent(y.line, d - 1);
                if (cx != cy)
                    result = CompareRowValues(base, cx, cy, key.itemDisplay);
            } else if (field >= 0) {
                // The value sort mode is passed as it stands, so it alone chooses the direction.
                result = CompareValuesForSort(base.GetLineValue(x.line, field), base.GetLineValue(y.line, field),
                                              key.valueSort);
            } else if (key.column == lines_column::kOrigin) {
                // Compares the cards' places in the origin table, negated for a descending text
                // direction.
                result = sources.Compare(x.card->index, y.card->index) *
                         (SortDirectionOfIndex(key.textDirection) == SortDirection::Descending ? -1 : 1);
            }
            if (result != 0)
                return result < 0;
        }
        // Equal on every key is not less, so stable_sort keeps such rows where they were.
        return false;
    };
    // Rows equal on every key keep their computed order.
    std::stable_sort(rows.begin(), rows.end(), compare);
    order = std::move(rows);
    // The balance runs on in the shown order, from the balance before the period.
    const int32_t main = settings.mainValueField;
    // The start is the main field's before statistic when that field has an entry in Statistics(),
    // and 0 otherwise.
    double balance = main < int32_t(engine.Statistics().size()) ? engine.Statistics()[size_t(main)].before : 0.0;
    orderBalances.reserve(order.size());
    for (int32_t row : order) {
        const CardLine* line = base.LineAt(engine.RowAt(row).line);
        // A row whose line is missing, or a main field past ValueCount, adds nothing but still
        // gets an entry, so orderBalances stays parallel to order.
        if (line != nullptr && main < base.ValueCount())
            balance += base.GetLineValue(line, main);
        orderBalances.push_back(balance);
    }
}

// The same clamp as in SortRows, so every index loop over the keys stays inside sortKeys.
int32_t LinesAnalysisWindow::SortKeyCount() const { return std::clamp(Settings().sortKeyCount, 0, kMaxTableSortKeys); }

// Returns the first key on that column, or -1 when none has it; a duplicate column later in the
// list is not found.
int32_t LinesAnalysisWindow::SortKeyOfKind(int32_t kind) const
{
    for (int32_t k = 0; k < SortKeyCount(); ++k) {
        if (Settings().sortKeys[size_t(k)].column == kind)
            return k;
    }
    return -1;
}

// The number of modes a key on that column kind can take; SetSortKeyColumn resets, and
// SetSortKeyMode rejects, any mode at or above it.
int32_t LinesAnalysisWindow::SortModeCount(int32_t kind)
{
    switch (SortModeKindOfColumn(kind)) {
    case LinesSortModeKind::Dimension: return 5;
    case LinesSortModeKind::Value: return 6;
    case LinesSortModeKind::Direction: break;
    }
    return 2;
}

// The column kinds a key can choose, in menu order, with -1 as a separator; 2 dimensions and 3
// values give card id, date, title, -1, the dimensions, -1, line text, -1, the values, -1, origin.
std::vector<int32_t> LinesAnalysisWindow::SortColumnItems() const
{
    const Base& base = shownTemplate->GetBase();
    std::vector<int32_t> items{lines_column::kCardId, lines_column::kDate, lines_column::kTitle, -1};
    // At most 32 dimension columns are offered, however many the base uses.
    for (int32_t d = 0; d < base.DimsInUse() && d < 32; ++d)
        items.push_back(lines_column::kDimension1 + d);
    items.push_back(-1);
    items.push_back(lines_column::kLineText);
    // A separator stands before the values only when there is more than one value.
    if (base.ValueCount() > 1)
        items.push_back(-1);
    for (int32_t field = 0; field < base.ValueCount(); ++field)
        items.push_back(lines_column::kFirstValue + field);
    items.push_back(-1);
    items.push_back(lines_column::kOrigin);
    return items;
}

void LinesAnalysisWindow::ShowSortMarks()
{
    // A sole key equal to a default-constructed key counts as plain and shows no mark.
    const bool plain = SortKeyCount() == 1 && Settings().sortKeys[0] == TableSortKey{};
    for (int32_t kind : ColumnKinds()) {
        ColumnHeader* column = ColumnOfKind(kind);
        if (column == nullptr)
            continue;
        // The accumulated column gets no sort area, since SortByColumn and SetSortKeyColumn never
        // give it a key.
        column->sortAreaWidth = kind == lines_column::kAccumulated ? 0 : kLinesSortAreaWidth;
        const int32_t key = SortKeyOfKind(kind);
        // A sole key in its default state needs no mark: it is the computed order.
        column->sortState = key >= 0 && !plain ? LinesSortKeyDirectionText(Settings().sortKeys[size_t(key)]) : -1;
    }
}

// Every key edit ends here: the template takes the settings, the base is marked modified, and a
// current result is sorted again before the marks, the grid and the sort page are refreshed.
void LinesAnalysisWindow::CommitSortKeys()
{
    shownTemplate->Settings() = Settings();
    shownTemplate->GetBase().SetModified(true);
    // The rows of a result that is out of date are sorted by the next run anyway.
    if (!IsOutOfDate()) {
        SortRows();
        // The balance runs in the new order: its widest figure may be another.
        FitUnsizedColumns();
        // The Web's retained cells are dropped, because the rows now stand in another order.
        Web().Forget();
        if (ViewMode() != kLinesTableView)
            ComputeChartRange();
    }
    ShowSortMarks();
    InvalidateGrid();
    LoadSortPage();
}

bool LinesAnalysisWindow::AddSortKey()
{
    // Fails without a change once the list holds kMaxTableSortKeys keys.
    const int32_t count = SortKeyCount();
    if (count >= kMaxTableSortKeys)
        return false;
    TableSortKey key;
    // Takes the first listed kind that has no key yet, skipping the -1 separators; when every kind
    // has one, the key keeps its default column.
    for (int32_t kind : SortColumnItems()) {
        if (kind >= 0 && SortKeyOfKind(kind) < 0) {
            key.column = kind;
            break;
        }
    }
    LinesSettings& settings = analysis.Settings();
    settings.sortKeys[size_t(count)] = key;
    settings.sortKeyCount = count + 1;
    // The panel's current key becomes the new last one.
    if (panel)
        panel->currentKey = count;
    CommitSortKeys();
    return true;
}

bool LinesAnalysisWindow::RemoveSortKey(int32_t index)
{
    const int32_t count = SortKeyCount();
    if (index < 0 || index >= count)
        return false;
    LinesSettings& settings = analysis.Settings();
    auto first = settings.sortKeys.begin();
    // The rotate moves the removed key to the end and shifts the later ones up; keys A, B, C with
    // index 0 become B, C, A, and then A is reset.
    std::rotate(first + index, first + index + 1, first + count);
    settings.sortKeys[size_t(count - 1)] = TableSortKey{};
    settings.sortKeyCount = count - 1;
    if (panel)
        panel->currentKey = std::clamp(index, 0, std::max(count - 2, 0));
    CommitSortKeys();
    return true;
}

bool LinesAnalysisWindow::MoveSortKey(int32_t from, int32_t to)
{
    const int32_t count = SortKeyCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return false;
    auto first = analysis.Settings().sortKeys.begin();
    // Forward, keys A, B, C, D from 0 to 2 become B, C, A, D; backward, from 3 to 1 they become A,
    // D, B, C.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    if (panel)
        panel->currentKey = to;
    CommitSortKeys();
    return true;
}

bool LinesAnalysisWindow::SetSortKeyColumn(int32_t index, int32_t kind)
{
    // The accumulated column can never be a key.
    if (index < 0 || index >= SortKeyCount() || kind < 0 || kind >= lines_column::kCount ||
        kind == lines_column::kAccumulated)
        return false;
    TableSortKey& key = analysis.Settings().sortKeys[size_t(index)];
    // Choosing the column the key already has changes nothing and returns false without a commit.
    if (key.column == kind)
        return false;
    key.column = kind;
    // A mode left from another column type that this one does not have falls back to the default.
    int32_t& mode = ModeWordOfKey(key);
    // For example, a dimension key's itemDisplay of 4 stays 4 under another dimension column,
    // while a word at or above the new kind's SortModeCount drops to 0.
    if (mode < 0 || mode >= SortModeCount(kind))
        mode = 0;
    CommitSortKeys();
    return true;
}

bool LinesAnalysisWindow::SetSortKeyMode(int32_t index, int32_t mode)
{
    if (index < 0 || index >= SortKeyCount())
        return false;
    TableSortKey& key = analysis.Settings().sortKeys[size_t(index)];
    // A mode out of range, or equal to the current one, is rejected without a commit.
    if (mode < 0 || mode >= SortModeCount(key.column) || ModeWordOfKey(key) == mode)
        return false;
    ModeWordOfKey(key) = mode;
    CommitSortKeys();
    return true;
}

int32_t LinesAnalysisWindow::SortKeyMode(int32_t index) const
{
    // An index out of range reads as mode 0.
    if (index < 0 || index >= SortKeyCount())
        return 0;
    return ModeOfKey(Settings().sortKeys[size_t(index)]);
}

void LinesAnalysisWindow::SortByColumn(int32_t kind)
{
    if (kind < 0 || kind >= lines_column::kCount || kind == lines_column::kAccumulated)
        return;
    LinesSettings& settings = analysis.Settings();
    // Every slot is reset, so no key from before survives past the new sole one.
    settings.sortKeys.fill(TableSortKey{});
    settings.sortKeys[0].column = kind;
    settings.sortKeyCount = 1;
    if (panel)
        panel->currentKey = 0;
    CommitSortKeys();
    ShowPanelPage(kSortPage);
}

int32_t LinesAnalysisWindow::ClickColumnSortArea(InputEvent&, ColumnHeader& column)
{
    // Only a key already on the clicked column is turned over; a column without a key returns 0,
    // and a handled click returns 1.
    const int32_t key = SortKeyOfKind(KindOfColumn(column.Index()));
    if (key < 0)
        return 0;
    InvertLinesSortKey(analysis.Settings().sortKeys[size_t(key)]);
    if (panel)
        panel->currentKey = key;
    CommitSortKeys();
    ShowPanelPage(kSortPage);
    return 1;
}

void LinesAnalysisWindow::CollectColumnCommands(MenuRequest& record, int32_t kind) const
{
    AddMenuCommand(record, text::kHideColumn, false);
    // The accumulated column offers no sort command, in line with SortByColumn rejecting it.
    if (kind != lines_column::kAccumulated)
        AddMenuCommand(record, text::kSortComponents, false);
    AddMenuCommand(record, text::kColumnSettings, false);
}

bool LinesAnalysisWindow::PerformColumnCommand(int32_t command, int32_t kind)
{
    if (kind < 0 || kind >= lines_column::kCount)
        return false;
    switch (command) {
    case text::kHideColumn: SetColumnShown(kind, false); return true;
    case text::kSortComponents: SortByColumn(kind); return true;
    case text::kColumnSettings:
        SetCurrentColumn(kind);
        ShowPanelPage(kColumnsPage);
        return true;
    default: return false;
    }
}

// Builds the sort option text for a column title's HTML link: a default key on that column, or the
// leading key turned over; the result is empty for accumulated or unknown columns.
std::string LinesAnalysisWindow::HtmlColumnSortLink(int32_t column) const
{
    const int32_t kind = KindOfColumn(column);
    if (kind < 0 || kind == lines_column::kAccumulated)
        return {};
    TableSortKey key;
    key.column = kind;
    const LinesSettings& settings = Settings();
    // A click on the title of the column the rows are sorted by turns the order over.
    if (settings.sortKeyCount > 0 && settings.sortKeys[0].column == kind) {
        key = settings.sortKeys[0];
        InvertLinesSortKey(key);
    }
    String value;
    LinesTemplate::AppendSortOption(value, key);
    return std::string(value.View());
}

}  // namespace vek
