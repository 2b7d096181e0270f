// TimeFunctionsWindow's order of the periods: by date either way, by name, or by a function's values,
// and the sort links of the web pages' column titles.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <algorithm>
#include <optional>

#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "foundation/streams/LinkCode.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/dates/TimeScale.h"
#include "text/TableOptions.h"

namespace vek {

namespace {

constexpr int32_t kTimeFunctionsSortAreaWidth = 12;
// Value-sort directions above this sort upwards ("CBA").
constexpr int32_t kLastDownwardValueSort = 2;

}  // namespace

const TimeFunctionRowDefinition* TimeFunctionsWindow::SortRow() const
{
    const char* name = shownTemplate->SortRowName();
    if (name == nullptr || name[0] == 0)
        return nullptr;
    const int32_t index = FindRowIndex(name);
    return index >= 0 ? shownTemplate->Rows()[size_t(index)].get() : nullptr;
}

void TimeFunctionsWindow::ShowSortMarks()
{
    const TimeFunctionRowDefinition* sortRow = SortRow();
    for (size_t c = 0; c < columnRows.size(); ++c) {
        ColumnHeader* column = ColumnOfKind(1 + int32_t(c));
        if (column == nullptr)
            continue;
        column->sortAreaWidth = kTimeFunctionsSortAreaWidth;
        column->sortState = columnRows[c] != sortRow ? -1
                            : settings.valueSort > kLastDownwardValueSort ? kHtmlSortedUp
                                                                           : kHtmlSortedDown;
    }
    if (ColumnHeader* period = ColumnOfKind(0)) {
        period->sortAreaWidth = kTimeFunctionsSortAreaWidth;
        period->sortState = sortRow != nullptr || settings.periodOrder == PeriodOrder::ByName ? -1
                            : settings.periodOrder == PeriodOrder::DateDescending        ? kHtmlSortedDown
                                                                                         : kHtmlSortedUp;
    }
}

void TimeFunctionsWindow::SortPeriods()
{
    BuildGridRows();
    ShowSortMarks();
    const TimeFunctionRowDefinition* sortRow = SortRow();
    int32_t sortColumn = -1;
    for (size_t c = 0; c < columnRows.size(); ++c) {
        if (columnRows[c] == sortRow)
            sortColumn = int32_t(c);
    }
    const bool byName = settings.periodOrder == PeriodOrder::ByName &&
                        int32_t(settings.periodType) >= int32_t(TimeFunctionPeriodKind::Cards);
    const TimeFunctionsComputation& engine = Engine();
    if ((sortColumn < 0 && !byName) || engine.RowCount() < 4) {
        Web().Forget();
        InvalidateGrid();
        return;
    }
    // The opening row stays first and the totals row last; only the periods between them move.
    auto first = gridRows.begin();
    auto last = gridRows.end();
    if (first != last && *first == kOpeningRow)
        ++first;
    if (first != last && *(last - 1) == kTotalsRow)
        --last;
    if (sortColumn >= 0) {
        std::stable_sort(first, last, [&](int32_t a, int32_t b) {
            return CompareValuesForSort(engine.Cell(a, sortColumn), engine.Cell(b, sortColumn), settings.valueSort) < 0;
        });
    } else {
        const Base& base = shownTemplate->GetBase();
        auto nameOf = [&](int32_t index) -> const char* {
            const CardKey key = engine.RowKey(index);
            if (settings.periodType == TimeFunctionPeriodKind::TimeScale)
                return timeScale != nullptr ? timeScale->GetLabel(key) : nullptr;
            const Card* card = base.FindCardAtOrAfter(key);
            return card != nullptr ? card->title : nullptr;
        };
        // A first period of a time scale that has no label (it lies before the scale) stays on top.
        if (settings.periodType == TimeFunctionPeriodKind::TimeScale && first != last && nameOf(*first) == nullptr)
            ++first;
        std::stable_sort(first, last, [&](int32_t a, int32_t b) {
            return CompareTextsForSort(nameOf(a), nameOf(b), SortDirection::Ascending) < 0;
        });
    }
    Web().Forget();
    InvalidateGrid();
}

void TimeFunctionsWindow::SetSortRow(const TimeFunctionRowDefinition* row)
{
    if (row != nullptr && row == SortRow())
        InvertValueSort(settings.valueSort);
    shownTemplate->SetSortRowName(row != nullptr ? row->NameCStr() : nullptr);
    Commit();
    SortPeriods();
    LoadPanel();
}

void TimeFunctionsWindow::SetPeriodOrder(PeriodOrder order)
{
    TimeFunctionsSettings changed = settings;
    changed.periodOrder = order;
    ChangeSettings(changed);
}

int32_t TimeFunctionsWindow::ClickColumnSortArea(InputEvent&, ColumnHeader& column)
{
    ShowPanelPage(kDisplayPage);
    const int32_t kind = KindOfColumn(column.Index());
    if (kind > 0 && kind - 1 < int32_t(columnRows.size())) {
        SetSortRow(columnRows[size_t(kind - 1)]);
    } else if (kind == 0) {
        // The period column sorts by date, the other way round when it does already.
        const bool dated = SortRow() == nullptr && settings.periodOrder != PeriodOrder::ByName;
        shownTemplate->SetSortRowName(nullptr);
        SetPeriodOrder(dated && settings.periodOrder == PeriodOrder::DateAscending ? PeriodOrder::DateDescending
                                                                                   : PeriodOrder::DateAscending);
    }
    return 1;
}

std::string TimeFunctionsWindow::HtmlColumnSortLink(int32_t column) const
{
    const int32_t kind = KindOfColumn(column);
    const TimeFunctionRowDefinition* sortRow = SortRow();
    if (kind == 0) {
        int32_t order = int32_t(settings.periodOrder);
        if (sortRow == nullptr)
            InvertSvQualifier(order);
        const char letter = SvQualifierCode(order);
        return letter != 0 ? std::string("-:") + letter : std::string();
    }
    if (kind < 1 || kind - 1 >= int32_t(columnRows.size()))
        return {};
    const TimeFunctionRowDefinition* row = columnRows[size_t(kind - 1)];
    String code;
    code.AssignBytes(std::string_view(row->NameCStr()));
    MakeLinkCode(code);
    int32_t direction = settings.valueSort;
    if (row == sortRow)
        InvertValueSort(direction);
    const char letter = ValueSortCode(direction);
    return std::string(code.View()) + ":" + (letter != 0 ? letter : 'D');
}

}  // namespace vek
