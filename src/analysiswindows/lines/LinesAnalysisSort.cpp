// LinesAnalysisWindow: the line rows in the order of the sort keys, the accumulated value in that order.
#include "analysiswindows/lines/LinesAnalysisWindow.h"

#include <algorithm>
#include <numeric>

#include "analysis/lines/LinesTemplate.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "text/SortDirection.h"
#include "text/TableOptions.h"

namespace vek {

namespace {

// The computed order is the card keys' ascending order: a sole key that asks for it needs no sort.
bool IsComputedOrder(const LinesSettings& settings)
{
    if (settings.sortKeyCount <= 0)
        return true;
    if (settings.sortKeyCount > 1)
        return false;
    const TableSortKey& key = settings.sortKeys[0];
    return (key.column == lines_column::kCardId || key.column == lines_column::kDate) &&
           SortDirectionOfIndex(key.dateDirection) == SortDirection::Ascending;
}

}  // namespace

void LinesAnalysisWindow::SortRows()
{
    order.clear();
    orderBalances.clear();
    const LinesSettings& settings = Settings();
    const LinesComputation& engine = Engine();
    if (IsComputedOrder(settings) || engine.LineRowCount() < 2)
        return;
    const Base& base = shownTemplate->GetBase();
    const int32_t first = engine.StatisticsRowCount();
    std::vector<int32_t> rows(size_t(engine.LineRowCount()));
    std::iota(rows.begin(), rows.end(), first);
    struct Keyed {
        const Card* card;
        const CardGroup* group;
        const CardLine* line;
    };
    std::vector<Keyed> records(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const LinesResultRow row = engine.RowAt(rows[i]);
        records[i] = Keyed{base.CardAt(row.card), base.GroupAt(row.group), base.LineAt(row.line)};
    }
    const int32_t keyCount = std::clamp(settings.sortKeyCount, 0, kMaxTableSortKeys);
    const auto compare = [&](int32_t a, int32_t b) {
        const Keyed& x = records[size_t(a - first)];
        const Keyed& y = records[size_t(b - first)];
        for (int32_t k = 0; k < keyCount; ++k) {
            const TableSortKey& key = settings.sortKeys[size_t(k)];
            int32_t result = 0;
            const int32_t d = LinesDimensionOfColumn(key.column);
            const int32_t field = LinesValueFieldOfColumn(key.column);
            if (x.card == nullptr || y.card == nullptr || x.line == nullptr || y.line == nullptr)
                return false;
            if (key.column == lines_column::kCardId) {
                result = base.CompareCardsByKey(x.card, y.card, SortDirectionOfIndex(key.dateDirection));
            } else if (key.column == lines_column::kDate) {
                const PackedDate dateX = base.CardDate(x.card);
                const PackedDate dateY = base.CardDate(y.card);
                if (dateX != dateY)
                    result = (dateX < dateY ? -1 : 1) *
                             (SortDirectionOfIndex(key.dateDirection) == SortDirection::Descending ? -1 : 1);
            } else if (key.column == lines_column::kTitle) {
                result = CompareDisplayTexts(x.card->title, y.card->title, SortDirectionOfIndex(key.textDirection));
            } else if (key.column == lines_column::kLineText) {
                result = CompareDisplayTexts(base.LineText(x.line), base.LineText(y.line),
                                             SortDirectionOfIndex(key.textDirection));
            } else if (d == 0) {
                if (x.group != nullptr && y.group != nullptr && x.group->key != y.group->key)
                    result = CompareRowValues(base, uint32_t(x.group->key), uint32_t(y.group->key), key.itemDisplay);
            } else if (d > 0) {
                const uint32_t cx = base.GetLineComponent(x.line, d - 1);
                const uint32_t cy = base.GetLineComponent(y.line, d - 1);
                if (cx != cy)
                    result = CompareRowValues(base, cx, cy, key.itemDisplay);
            } else if (field >= 0) {
                result = CompareValuesForSort(base.GetLineValue(x.line, field), base.GetLineValue(y.line, field),
                                              key.valueSort);
            }
            if (result != 0)
                return result < 0;
        }
        return false;
    };
    // Rows equal on every key keep their computed order.
    std::stable_sort(rows.begin(), rows.end(), compare);
    order = std::move(rows);
    // The balance runs on in the shown order, from the balance before the period.
    const int32_t main = settings.mainValueField;
    double balance = main < int32_t(engine.Statistics().size()) ? engine.Statistics()[size_t(main)].before : 0.0;
    orderBalances.reserve(order.size());
    for (int32_t row : order) {
        const CardLine* line = base.LineAt(engine.RowAt(row).line);
        if (line != nullptr && main < base.ValueCount())
            balance += base.GetLineValue(line, main);
        orderBalances.push_back(balance);
    }
}

std::string LinesAnalysisWindow::HtmlColumnSortLink(int32_t column) const
{
    const int32_t kind = KindOfColumn(column);
    if (kind < 0 || kind == lines_column::kAccumulated)
        return {};
    TableSortKey key;
    key.column = kind;
    const LinesSettings& settings = Settings();
    if (settings.sortKeyCount > 0 && settings.sortKeys[0].column == kind) {
        // A click on the title of the column the rows are sorted by turns the order over.
        key = settings.sortKeys[0];
        if (LinesDimensionOfColumn(kind) >= 0) {
            if (!InvertSortDirection(key.itemDisplay))
                key.itemDisplay = 1;
        } else if (LinesValueFieldOfColumn(kind) >= 0) {
            InvertValueSort(key.valueSort);
        } else if (kind == lines_column::kCardId || kind == lines_column::kDate) {
            FlipSortDirection(key.dateDirection);
        } else {
            FlipSortDirection(key.textDirection);
        }
    }
    String value;
    LinesTemplate::AppendSortOption(value, key);
    return std::string(value.View());
}

}  // namespace vek
