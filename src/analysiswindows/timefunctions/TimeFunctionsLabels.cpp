// TimeFunctionsWindow's period labels: the text of the period column for each period index.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include "analysis/timefunctions/TimeFunctionPeriods.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/strings/HeapText.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/dates/TimeScale.h"

namespace vek {

namespace {

// A card title longer than this is cut to kCutTitleBytes bytes and ".." follows.
constexpr int32_t kLongestShownTitle = 511;
// So a 600-byte title shows as its first 510 bytes plus "..", 512 bytes in all, while a 511-byte
// title is kept whole.
constexpr int32_t kCutTitleBytes = 510;
// The months' names follow text kMonthNamesBase + month; two-month periods kTwoMonthNames + (M-1)/2.
constexpr int32_t kMonthNamesBase = 5437;
// For example, a two-month period ending in month 4 takes text kTwoMonthNames + (4-1)/2, that is
// kTwoMonthNames + 1.
constexpr int32_t kTwoMonthNames = 5450;

std::string DateText(PackedDate date)
{
    char buffer[kPackedDateTextCapacity] = {};
    // The zeroed buffer keeps the result terminated; the string is copied up to that terminator.
    FormatPackedDate(buffer, date);
    return buffer;
}

// The days from `from` to `to`: one date when `from` is not earlier.
std::string DateRangeText(PackedDate from, PackedDate to)
{
    // A zero start or one not before the end gives the end date alone.
    if (from == 0 || from >= to)
        return DateText(to);
    // Within one month the cursor writes a day range and advances; the text's length is how far it
    // moved.
    if (PackedDateYear(from) == PackedDateYear(to) && PackedDateMonth(from) == PackedDateMonth(to)) {
        char buffer[2 * kPackedDateTextCapacity] = {};
        char* cursor = buffer;
        CursorPutDayRange(cursor, from, to);
        return std::string(buffer, size_t(cursor - buffer));
    }
    // Across months or years both full dates are joined.
    return DateText(from) + " - " + DateText(to);
}

std::string YearText(PackedDate date) { return std::to_string(PackedDateYear(date)); }

}  // namespace

// The key is formatted with the base's card number digits; only with settings.cardText is a card
// title appended.
std::string TimeFunctionsWindow::CardPeriodLabel(const CardKey& key) const
{
    const Base& base = shownTemplate->GetBase();
    char buffer[kCardKeyTextCapacity] = {};
    FormatCardKey(buffer, key, base.CardNumberDigits());
    std::string label = buffer;
    if (!settings.cardText)
        return label;
    // This is the card at the key or, failing that, the next one after it.
    const Card* card = base.FindCardAtOrAfter(key);
    if (card == nullptr || card->title == nullptr)
        return label;
    // The title is appended by its heap length, not by a terminator.
    const int32_t length = HeapTextLength(card->title);
    label += ' ';
    if (length > kLongestShownTitle) {
        label.append(card->title, size_t(kCutTitleBytes));
        label += "..";
    } else {
        label.append(card->title, size_t(length));
    }
    return label;
}

std::string TimeFunctionsWindow::PeriodLabel(int32_t index) const
{
    const TimeFunctionsComputation& engine = Engine();
    // The opening and totals rows are tested before the range check, so they get labels even
    // outside the period rows.
    if (index == kOpeningRow)
        return std::string(LoadText(text::kOpeningPeriod)) + " " + DateText(engine.AxisStart().date);
    if (index == kTotalsRow)
        return LoadText(text::kTotalColumn);
    if (index < kFirstPeriodRow || index >= engine.RowCount())
        return {};
    const CardKey key = engine.RowKey(index);
    const TimeFunctionPeriods periods(settings.periodType, engine.AxisStart(), engine.AxisEnd(), timeScale);
    // The first period's previous key is the opening row's, so firstDay has a key before it to
    // start from.
    const CardKey previous = engine.RowKey(index == kFirstPeriodRow ? kOpeningRow : index - 1);
    const PackedDate firstDay = periods.PeriodStart(previous);
    const int32_t type = int32_t(settings.periodType);
    const int32_t month = PackedDateMonth(key.date);
    // A card-period key with the open-end number falls through to the date labels below.
    if (IsCardPeriodKind(settings.periodType) && key.number != kOpenEndNumber)
        return CardPeriodLabel(key);
    if (settings.plainDates)
        return DateText(key.date);
    if (settings.periodType == TimeFunctionPeriodKind::TimeScale && timeScale != nullptr) {
        if (const char* label = timeScale->GetLabel(key))
            return label;
        // Before the scale's first period: from the analysis start to the day before that period.
        std::string text = DateText(engine.AxisStart().date);
        const CardKey first = timeScale->PeriodStart(0);
        // A range is shown only when the day before the scale's first period is later than the
        // analysis start; otherwise the start date stands alone.
        if (first.date != 0 && PreviousPackedDate(first.date) > engine.AxisStart().date)
            text += " - " + DateText(PreviousPackedDate(first.date));
        return text;
    }
    switch (settings.periodType) {
    case TimeFunctionPeriodKind::Years:
        return YearText(key.date);
    case TimeFunctionPeriodKind::HalfYears:
        return YearText(key.date) + " " + LoadText(month <= 6 ? text::kFirstHalfYear : text::kSecondHalfYear);
    case TimeFunctionPeriodKind::Tertials:
        // Month 5 gives (5-1)/4+1 = 2, "T2"; for quarters, month 8 gives (8-1)/3+1 = 3, "Q3".
        return YearText(key.date) + " T" + std::to_string((month - 1) / 4 + 1);
    case TimeFunctionPeriodKind::Quarters:
        return YearText(key.date) + " Q" + std::to_string((month - 1) / 3 + 1);
    case TimeFunctionPeriodKind::TwoMonths:
        // A period whose first day is in another month than its key spans two months; month 6 then
        // takes kTwoMonthNames + 2.
        if (PackedDateMonth(firstDay) != month)
            return YearText(key.date) + " " + LoadText(kTwoMonthNames + (month - 1) / 2);
        return YearText(key.date) + " " + LoadText(kMonthNamesBase + month);
    case TimeFunctionPeriodKind::Months:
        return YearText(key.date) + " " + LoadText(kMonthNamesBase + month);
    default:
        break;
    }
    // The period kinds from HalfMonths through Weeks, by their enum order, show their days as a
    // range.
    if (type >= int32_t(TimeFunctionPeriodKind::HalfMonths) && type <= int32_t(TimeFunctionPeriodKind::Weeks))
        return DateRangeText(firstDay, key.date);
    return DateText(key.date);
}

}  // namespace vek
