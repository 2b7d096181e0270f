// TimeFunctionsResultTable: period labels, the grid's order and the cells' texts of a time-functions
// result.
#include "analysis/timefunctions/TimeFunctionsResultTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "analysis/TimeFunctionRowDefinition.h"
#include "analysis/timefunctions/TimeFunctionPeriods.h"
#include "analysis/timefunctions/TimeFunctionsComputation.h"
#include "analysis/timefunctions/TimeFunctionsSettings.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/strings/HeapText.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/dates/TimeScale.h"
#include "text/TableOptions.h"

namespace vek {

namespace {

// A card title longer than this is cut to kCutTitleBytes bytes and ".." follows.
constexpr int32_t kLongestShownTitle = 511;
// A cut title plus its ".." takes 512 bytes, one more than the longest title shown uncut.
constexpr int32_t kCutTitleBytes = 510;
// The months' names follow text kMonthNamesBase + month; two-month periods kTwoMonthNames + (M-1)/2.
constexpr int32_t kMonthNamesBase = 5437;
// For two-month periods, (M-1)/2 gives one text per pair of months: months 3 and 4 both give
// offset 1.
constexpr int32_t kTwoMonthNames = 5450;
// The totals row in the fixed form: the word the components result gives its total kind.
constexpr const char* kFixedTotalsLabel = "total";

// The buffer starts zeroed, so the string ends at the formatter's terminator.
std::string PeriodDateText(PackedDate date)
{
    char buffer[kPackedDateTextCapacity] = {};
    FormatPackedDate(buffer, date);
    return buffer;
}

// The days from `from` to `to`: one date when `from` is not earlier.
std::string PeriodDateRangeText(PackedDate from, PackedDate to)
{
    // A zero `from` counts as no start. For example, from == to gives the single date of `to`.
    if (from == 0 || from >= to)
        return PeriodDateText(to);
    // Within one month, CursorPutDayRange writes a compact day range, and the text length is how
    // far the cursor moved. Otherwise both full dates are joined by " - ".
    if (PackedDateYear(from) == PackedDateYear(to) && PackedDateMonth(from) == PackedDateMonth(to)) {
        char buffer[2 * kPackedDateTextCapacity] = {};
        char* cursor = buffer;
        CursorPutDayRange(cursor, from, to);
        return std::string(buffer, size_t(cursor - buffer));
    }
    return PeriodDateText(from) + " - " + PeriodDateText(to);
}

std::string PeriodYearText(PackedDate date) { return std::to_string(PackedDateYear(date)); }

// The month of `to`, after the month of `from` when that is an earlier one of the same year.
std::string PeriodMonthsText(PackedDate from, PackedDate to)
{
    char buffer[2 * kPackedDateTextCapacity] = {};
    if (from != 0 && from < to && PackedDateYear(from) == PackedDateYear(to))
        FormatMonthRange(buffer, from, to);
    else
        FormatMonth(buffer, to);
    return buffer;
}

// The card key is formatted with the base's card number digits. A title is appended only with the
// card-text switch on and when the card found at or after the key has one.
std::string CardPeriodText(const TimeFunctionsResultView& view, const CardKey& key)
{
    const Base& base = view.shown.GetBase();
    char buffer[kCardKeyTextCapacity] = {};
    FormatCardKey(buffer, key, base.CardNumberDigits());
    std::string label = buffer;
    if (!view.settings.cardText)
        return label;
    const Card* card = base.FindCardAtOrAfter(key);
    if (card == nullptr || card->title == nullptr)
        return label;
    const int32_t length = HeapTextLength(card->title);
    label += ' ';
    // For example, a 600-byte title keeps its first 510 bytes, followed by "..".
    if (length > kLongestShownTitle) {
        label.append(card->title, size_t(kCutTitleBytes));
        label += "..";
    } else {
        label.append(card->title, size_t(length));
    }
    return label;
}

// Names match only when they have equal length and equal bytes under std::toupper.
bool SameRowName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// What the opening row is before. Where the analysis starts on the first day of a named calendar
// period, that period in the words of the rows below it ("2024 January": the row reads "Before 2024
// January", not "Before 240101", a key's form beside month names); otherwise the start's date.
std::string OpeningPeriodText(const TimeFunctionsResultView& view, PeriodLabelForm form)
{
    // The months of a period of the kinds Years to Months, which start in January.
    constexpr int32_t kMonthsPerPeriod[] = {12, 6, 4, 3, 2, 1};
    // Index `type` relies on Years through Months being numbered 0 to 5. A quarterly run starting
    // on April 1 is named, since (4-1) % 3 == 0; one starting on February 1 shows its date. At
    // least one period row must exist, because the first period's label is used.
    const PackedDate start = view.engine.AxisStart().date;
    const int32_t type = int32_t(view.settings.periodType);
    const bool named = form == PeriodLabelForm::Display && !view.settings.plainDates && type >= 0 &&
                       type <= int32_t(TimeFunctionPeriodKind::Months) && view.engine.RowCount() > kFirstPeriodRow;
    if (named && PackedDateDay(start) == 1 && (PackedDateMonth(start) - 1) % kMonthsPerPeriod[type] == 0)
        return TimeFunctionsPeriodLabel(view, kFirstPeriodRow, form);
    return PeriodDateText(start);
}

}  // namespace

// Has side effects: the resolved scale's name is written back into the template, and the fallback
// to card dates stores the changed settings into it.
const TimeScale* ResolvePeriodTimeScale(TimeFunctionsTemplate& shown, TimeFunctionsSettings& settings)
{
    if (settings.periodType != TimeFunctionPeriodKind::TimeScale)
        return nullptr;
    Base& base = shown.GetBase();
    const TimeScale* scale = nullptr;
    const char* name = shown.TimeScaleName();
    if (name != nullptr && name[0] != 0)
        scale = base.TimeScales().Find(name);
    // A time scale that is gone falls back to the base's first, and without one to the card dates.
    if (scale == nullptr)
        scale = base.TimeScales().At(0);
    if (scale == nullptr) {
        settings.periodType = TimeFunctionPeriodKind::CardDates;
        settings.StoreInto(shown);
        return nullptr;
    }
    shown.SetTimeScaleName(scale->GetName());
    return scale;
}

std::string TimeFunctionsPeriodLabel(const TimeFunctionsResultView& view, int32_t index, PeriodLabelForm form)
{
    const TimeFunctionsComputation& engine = view.engine;
    const TimeFunctionsSettings& settings = view.settings;
    const bool fixed = form == PeriodLabelForm::Fixed;
    if (index == kOpeningRow)
        return std::string(LoadText(text::kOpeningPeriod)) + " " + OpeningPeriodText(view, form);
    if (index == kTotalsRow)
        return fixed ? std::string(kFixedTotalsLabel) : std::string(LoadText(text::kTotalColumn));
    if (index < kFirstPeriodRow || index >= engine.RowCount())
        return {};
    const CardKey key = engine.RowKey(index);
    const TimeFunctionPeriods periods(settings.periodType, engine.AxisStart(), engine.AxisEnd(), view.timeScale);
    // The first period takes the opening row's key as its predecessor. firstDay is derived from
    // the previous row's key, so a label range runs from just after the previous period to this
    // row's key.
    const CardKey previous = engine.RowKey(index == kFirstPeriodRow ? kOpeningRow : index - 1);
    const PackedDate firstDay = periods.PeriodStart(previous);
    const int32_t type = int32_t(settings.periodType);
    const int32_t month = PackedDateMonth(key.date);
    // Card-period rows keyed by a real card number show the card. Rows keyed with kOpenEndNumber
    // fall through to the date forms.
    if (IsCardPeriodKind(settings.periodType) && key.number != kOpenEndNumber)
        return CardPeriodText(view, key);
    if (settings.plainDates)
        return PeriodDateText(key.date);
    if (settings.periodType == TimeFunctionPeriodKind::TimeScale && view.timeScale != nullptr) {
        if (const char* label = view.timeScale->GetLabel(key))
            return label;
        // Before the scale's first period: from the analysis start to the day before that period.
        std::string text = PeriodDateText(engine.AxisStart().date);
        const CardKey first = view.timeScale->PeriodStart(0);
        // A zero date means the scale gives no start. The range is added only when the day before
        // the scale's first period is after the analysis start; otherwise one date is shown.
        if (first.date != 0 && PreviousPackedDate(first.date) > engine.AxisStart().date)
            text += " - " + PeriodDateText(PreviousPackedDate(first.date));
        return text;
    }
    switch (settings.periodType) {
    case TimeFunctionPeriodKind::Years:
        return PeriodYearText(key.date);
    case TimeFunctionPeriodKind::HalfYears:
        if (fixed)
            return PeriodYearText(key.date) + (month <= 6 ? " H1" : " H2");
        return PeriodYearText(key.date) + " " + LoadText(month <= 6 ? text::kFirstHalfYear : text::kSecondHalfYear);
    case TimeFunctionPeriodKind::Tertials:
        // Tertial and quarter numbers come from the end month: month 5 gives T2, and month 8 gives
        // Q3 because (8-1)/3+1 = 3.
        return PeriodYearText(key.date) + " T" + std::to_string((month - 1) / 4 + 1);
    case TimeFunctionPeriodKind::Quarters:
        return PeriodYearText(key.date) + " Q" + std::to_string((month - 1) / 3 + 1);
    case TimeFunctionPeriodKind::TwoMonths:
        if (fixed)
            return PeriodMonthsText(firstDay, key.date);
        // A period whose first day falls in an earlier month gets the two-month name; a period
        // lying within a single month gets that month's name.
        if (PackedDateMonth(firstDay) != month)
            return PeriodYearText(key.date) + " " + LoadText(kTwoMonthNames + (month - 1) / 2);
        return PeriodYearText(key.date) + " " + LoadText(kMonthNamesBase + month);
    case TimeFunctionPeriodKind::Months:
        if (fixed)
            return PeriodMonthsText(key.date, key.date);
        return PeriodYearText(key.date) + " " + LoadText(kMonthNamesBase + month);
    default:
        break;
    }
    // Relies on HalfMonths through Weeks being contiguous in the enum.
    if (type >= int32_t(TimeFunctionPeriodKind::HalfMonths) && type <= int32_t(TimeFunctionPeriodKind::Weeks))
        return PeriodDateRangeText(firstDay, key.date);
    return PeriodDateText(key.date);
}

std::vector<const TimeFunctionRowDefinition*> TimeFunctionsColumnRows(const TimeFunctionsTemplate& shown)
{
    std::vector<const TimeFunctionRowDefinition*> columns;
    for (const auto& row : shown.Rows()) {
        // Only visible rows become columns, so a hidden row shifts no value index.
        if (row->Display().visible)
            columns.push_back(row.get());
    }
    return columns;
}

const TimeFunctionRowDefinition* TimeFunctionsSortRow(const TimeFunctionsTemplate& shown)
{
    const char* name = shown.SortRowName();
    if (name == nullptr || name[0] == 0)
        return nullptr;
    for (const auto& row : shown.Rows()) {
        if (SameRowName(row->NameCStr(), name))
            return row.get();
    }
    return nullptr;
}

int32_t TimeFunctionsSortColumn(const TimeFunctionsTemplate& shown)
{
    const TimeFunctionRowDefinition* sortRow = TimeFunctionsSortRow(shown);
    const std::vector<const TimeFunctionRowDefinition*> columns = TimeFunctionsColumnRows(shown);
    for (size_t c = 0; sortRow != nullptr && c < columns.size(); ++c) {
        if (columns[c] == sortRow)
            return int32_t(c);
    }
    return -1;
}

std::vector<int32_t> TimeFunctionsGridRows(const TimeFunctionsResultView& view, int32_t sortColumn)
{
    const TimeFunctionsComputation& engine = view.engine;
    const TimeFunctionsSettings& settings = view.settings;
    std::vector<int32_t> rows;
    // With no row beyond the totals index, the grid is empty.
    if (engine.RowCount() <= kTotalsRow)
        return rows;
    // A sort row overrides descending date order.
    const bool descending =
        settings.periodOrder == PeriodOrder::DateDescending && TimeFunctionsSortRow(view.shown) == nullptr;
    if (settings.openingRow && !descending)
        rows.push_back(kOpeningRow);
    // In descending order, the opening row is pushed after the periods rather than before them.
    if (descending) {
        for (int32_t p = engine.RowCount() - 1; p >= kFirstPeriodRow; --p)
            rows.push_back(p);
        if (settings.openingRow)
            rows.push_back(kOpeningRow);
    } else {
        for (int32_t p = kFirstPeriodRow; p < engine.RowCount(); ++p)
            rows.push_back(p);
    }
    if (engine.HasTotals())
        rows.push_back(kTotalsRow);

    const bool byName = settings.periodOrder == PeriodOrder::ByName &&
                        int32_t(settings.periodType) >= int32_t(TimeFunctionPeriodKind::Cards);
    // Below four rows there is at most one period row (index 2), so there is nothing to reorder.
    if ((sortColumn < 0 && !byName) || engine.RowCount() < 4)
        return rows;
    // The opening row stays first and the totals row last; only the periods between them move.
    auto first = rows.begin();
    auto last = rows.end();
    if (first != last && *first == kOpeningRow)
        ++first;
    if (first != last && *(last - 1) == kTotalsRow)
        --last;
    if (sortColumn >= 0) {
        // stable_sort keeps the date order for equal values.
        std::stable_sort(first, last, [&](int32_t a, int32_t b) {
            return CompareValuesForSort(engine.Cell(a, sortColumn), engine.Cell(b, sortColumn), settings.valueSort) < 0;
        });
        return rows;
    }
    const Base& base = view.shown.GetBase();
    // A period's name is its time-scale label, or else the title of the card found at or after its
    // key. Either may be null.
    auto nameOf = [&](int32_t index) -> const char* {
        const CardKey key = engine.RowKey(index);
        if (settings.periodType == TimeFunctionPeriodKind::TimeScale)
            return view.timeScale != nullptr ? view.timeScale->GetLabel(key) : nullptr;
        const Card* card = base.FindCardAtOrAfter(key);
        return card != nullptr ? card->title : nullptr;
    };
    // A first period of a time scale that has no label (it lies before the scale) stays on top.
    if (settings.periodType == TimeFunctionPeriodKind::TimeScale && first != last && nameOf(*first) == nullptr)
        ++first;
    std::stable_sort(first, last, [&](int32_t a, int32_t b) {
        return CompareTextsForSort(nameOf(a), nameOf(b), SortDirection::Ascending) < 0;
    });
    return rows;
}

// Non-finite values give empty text; finite ones are scaled and formatted by the column's code.
std::string TimeFunctionsCellText(double value, const TimeFunctionRowDisplay& display)
{
    if (!std::isfinite(value))
        return {};
    String text;
    FormatScaledNumber(text, value, display.columnCode);
    return std::string(text.View());
}

}  // namespace vek
