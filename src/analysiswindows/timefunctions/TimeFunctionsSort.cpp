// TimeFunctionsWindow's order of the periods: by date either way, by name, or by a function's values,
// and the sort links of the web pages' column titles.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"


#include "analysis/timefunctions/TimeFunctionsResultTable.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "foundation/streams/LinkCode.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "text/TableOptions.h"

namespace vek {

namespace {

constexpr int32_t kTimeFunctionsSortAreaWidth = 12;
// Value-sort directions above this sort upwards ("CBA").
constexpr int32_t kLastDownwardValueSort = 2;

}  // namespace

const TimeFunctionRowDefinition* TimeFunctionsWindow::SortRow() const
{
    return TimeFunctionsSortRow(*shownTemplate);
}

// Only one column carries a mark (-1 is none): the sort row's column while a row sorts, otherwise
// the period column unless the order is by name.
void TimeFunctionsWindow::ShowSortMarks()
{
    const TimeFunctionRowDefinition* sortRow = SortRow();
    for (size_t c = 0; c < columnRows.size(); ++c) {
        ColumnHeader* column = ColumnOfKind(1 + int32_t(c));
        if (column == nullptr)
            continue;
        column->sortAreaWidth = kTimeFunctionsSortAreaWidth;
        // Value-sort directions above kLastDownwardValueSort mark the column as sorted up, the
        // others as sorted down.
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
    ShowSortMarks();
    const TimeFunctionRowDefinition* sortRow = SortRow();
    // Stays -1 when no shown column's row is the sort row, for instance a hidden sort row, and
    // TimeFunctionsGridRows then gets -1.
    int32_t sortColumn = -1;
    for (size_t c = 0; c < columnRows.size(); ++c) {
        if (columnRows[c] == sortRow)
            sortColumn = int32_t(c);
    }
    // SortRow() is read from the template's stored name, so callers must store that name before
    // calling this.
    gridRows = TimeFunctionsGridRows(ResultView(), sortColumn);
    Web().Forget();
    InvalidateGrid();
}

void TimeFunctionsWindow::SetSortRow(const TimeFunctionRowDefinition* row)
{
    // A click on the row that already sorts turns its direction over; a different row keeps the
    // current direction.
    if (row != nullptr && row == SortRow())
        InvertValueSort(settings.valueSort);
    // The name goes into the template before SortPeriods, because SortRow() reads it back from
    // there.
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
    // Kinds that match no function column and are not the period column change nothing, yet the
    // click still counts as handled.
    if (kind > 0 && kind - 1 < int32_t(columnRows.size())) {
        SetSortRow(columnRows[size_t(kind - 1)]);
    } else if (kind == 0) {
        // The period column sorts by date, the other way round when it does already.
        const bool dated = SortRow() == nullptr && settings.periodOrder != PeriodOrder::ByName;
        // dated is taken before the sort row is cleared, because SortRow() is null afterwards. For
        // example, DateAscending with no sort row gives DateDescending; while a row sorts it gives
        // DateAscending.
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
        // The link carries the order a click would choose: the current one inverted while the
        // periods sort themselves.
        if (sortRow == nullptr)
            InvertSvQualifier(order);
        const char letter = SvQualifierCode(order);
        // A code without a letter gives no link.
        return letter != 0 ? std::string("-:") + letter : std::string();
    }
    if (kind < 1 || kind - 1 >= int32_t(columnRows.size()))
        return {};
    const TimeFunctionRowDefinition* row = columnRows[size_t(kind - 1)];
    String code;
    code.AssignBytes(std::string_view(row->NameCStr()));
    MakeLinkCode(code);
    int32_t direction = settings.valueSort;
    // This matches SetSortRow: the sort row's link asks for the other direction, and any other
    // row's link asks for the current one.
    if (row == sortRow)
        InvertValueSort(direction);
    const char letter = ValueSortCode(direction);
    // The link is the row's link-coded name, a colon, then the direction letter, with 'D' when the
    // direction has none.
    return std::string(code.View()) + ":" + (letter != 0 ? letter : 'D');
}

}  // namespace vek
