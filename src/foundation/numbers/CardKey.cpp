// CardKey: writing keys as text and the period keys counted from today's month.
#include "foundation/numbers/CardKey.h"

#include <algorithm>

#include "foundation/numbers/CursorWriters.h"
#include "foundation/numbers/DateTime.h"
#include "foundation/numbers/IntegerText.h"
#include "foundation/strings/String.h"

namespace vek {

namespace {

// The number of a card key as written: 1 to 10 decimal digits of a value in 1..kOpenEndNumber.
bool ReadCardKeyNumber(std::string_view digits, int32_t& number)
{
    if (digits.empty() || digits.size() > 10)
        return false;
    // Accumulated in 64 bits so ten nines cannot overflow before the range check; "0000000005"
    // reads 5, while "0" fails for being below 1.
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > int64_t(kOpenEndNumber))
        return false;
    number = int32_t(value);
    return true;
}

int32_t NumberForDirection(int32_t direction)
{
    // A key written without a number takes kOpenEndNumber, the number after which NextCardKey
    // moves to the next day, when direction is positive; otherwise it takes 1.
    return direction > 0 ? kOpenEndNumber : 1;
}

void SetPeriodKey(CardKey& key, int32_t direction, PackedDate date)
{
    key.date = date;
    key.number = NumberForDirection(direction);
}

int64_t CardKeyFloorDivide(int64_t value, int64_t divisor)
{
    int64_t q = value / divisor;
    // Rounds toward negative infinity: -1 over 7 gives q = 0 with remainder -1 and unlike signs,
    // so -1.
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? q - 1 : q;
}

DateTime CardKeyToday()
{
    DateTime now;
    GetCurrentDateTime(now);
    return now;
}

// The first month (0-based, counted from year 0) of the month `offset` months from today's, kept
// within 1900..9999.
int64_t MonthIndexFromToday(const DateTime& today, int64_t offset)
{
    // The month is clamped first so a bad month cannot shift the index; year 2024, month 3 and
    // offset -3 give 2024*12 + 2 - 3, which is December 2023.
    int64_t index = int64_t(today.year) * 12 + (std::clamp(int32_t(today.month), 1, 12) - 1) + offset;
    return std::clamp(index, int64_t(kFirstPackedYear) * 12, int64_t(kLastPackedYear) * 12 + 11);
}

PackedDate FirstDayOfMonthIndex(int64_t index)
{
    // The index is non-negative after the clamp, so index / 12 is the year and index % 12 + 1 the
    // month.
    return PackDateClamped(index / 12, int32_t(index % 12) + 1, 1);
}

PackedDate LastDayOfMonthIndex(int64_t index)
{
    return PackDateClamped(index / 12, int32_t(index % 12) + 1, 31);
}

}  // namespace

int32_t MaxForDigits(int32_t n)
{
    int32_t max = 0;
    // Capped at nine digits so the result fits int32: 3 gives 999, 12 gives 999999999, and 0 or
    // less gives 0.
    for (int32_t k = 0; k < std::min(n, int32_t(9)); ++k)
        max = max * 10 + 9;
    return max;
}

void CursorPutCardKey(char*& cursor, const CardKey& key, int32_t digits)
{
    // A date of 0 writes nothing at all, not even the dash.
    if (key.date == 0)
        return;
    int32_t width = std::clamp(digits, int32_t(1), int32_t(9));
    CursorPutPackedDateDigits(cursor, key.date);
    *cursor++ = '-';
    // The number is clamped to what the width shows: 1234 in width 3 is written as 999.
    CursorPutIntDigits(cursor, std::clamp(key.number, int32_t(0), MaxForDigits(width)), width);
}

void CursorPutCardKeyPlain(char*& cursor, const CardKey& key)
{
    if (key.date == 0)
        return;
    CursorPutPackedDateDigits(cursor, key.date);
    *cursor++ = '-';
    // The number goes out as it is, with no width and no cap.
    CursorPutInt(cursor, key.number);
}

void FormatCardKey(char* buffer, const CardKey& key, int32_t digits)
{
    char* cursor = buffer;
    CursorPutCardKey(cursor, key, digits);
    *cursor = '\0';
}

void FormatCardKeyPlain(char* buffer, const CardKey& key)
{
    char* cursor = buffer;
    CursorPutCardKeyPlain(cursor, key);
    *cursor = '\0';
}

void FormatCardKey(String& text, const CardKey& key, int32_t digits)
{
    char buffer[kCardKeyTextCapacity];
    FormatCardKey(buffer, key, digits);
    text.AssignCStr(buffer);
}

void FormatCardKeyPlain(String& text, const CardKey& key)
{
    char buffer[kCardKeyTextCapacity];
    FormatCardKeyPlain(buffer, key);
    text.AssignCStr(buffer);
}

namespace {

// A key as a base file writes it, "YYMMDD-" and a number of at most nine digits (or none), read
// straight to what the general reading below gives it: six digits before the "-" are always a
// two-digit year there, a month and a day, clamped alike. Opening a base reads one for every card,
// and the general reading cost several times what the rest of the card's line does. False, the key
// untouched, for any other text.
bool ParsePlainCardKey(CardKey& key, const char* bytes, int32_t n, int32_t direction, DateTextFit& fit)
{
    // Six date digits, the dash, then at most nine number digits; bytes[6] is tested only after n
    // >= 7.
    if (n < 7 || n > 16 || bytes[6] != '-')
        return false;
    uint32_t d[6];
    for (int32_t i = 0; i < 6; ++i) {
        // Unsigned subtraction makes a byte below '0' wrap to a large value, so one test rejects
        // both sides of the digit range.
        d[i] = uint32_t(uint8_t(bytes[i])) - '0';
        if (d[i] > 9)
            return false;
    }
    int32_t number = 0;
    for (int32_t i = 7; i < n; ++i) {
        const uint32_t digit = uint32_t(uint8_t(bytes[i])) - '0';
        if (digit > 9)
            return false;
        number = number * 10 + int32_t(digit);
    }
    const int32_t year = YearOfTwoDigits(int32_t(d[0] * 10 + d[1]));
    const int32_t writtenMonth = int32_t(d[2] * 10 + d[3]);
    const int32_t month = std::clamp(writtenMonth, int32_t(1), int32_t(12));
    const int32_t writtenDay = int32_t(d[4] * 10 + d[5]);
    // The day is clamped against the clamped month: "241331-5" reads as month 12, day 31, with fit
    // Adjusted.
    const int32_t day = std::clamp(writtenDay, int32_t(1), DaysInMonth(year, month));
    fit = month == writtenMonth && day == writtenDay ? DateTextFit::AsWritten : DateTextFit::Adjusted;
    key.date = MakePackedDate(year, month, day);
    // "YYMMDD-" alone takes the direction's number; "-0" or "-000" gives 1.
    key.number = n == 7 ? NumberForDirection(direction) : std::max(number, int32_t(1));
    return true;
}

}  // namespace

void ParseCardKey(CardKey& key, const char* bytes, int32_t n, int32_t direction)
{
    DateTextFit fit = DateTextFit::AsWritten;
    ParseCardKey(key, bytes, n, direction, fit);
}

void ParseCardKey(CardKey& key, const char* bytes, int32_t n, int32_t direction, DateTextFit& fit)
{
    // Reset so the caller sees AsWritten unless a reading reports an adjustment.
    fit = DateTextFit::AsWritten;
    if (bytes != nullptr && ParsePlainCardKey(key, bytes, n, direction, fit))
        return;
    detail::DateTextValue date = detail::ReadDateText(bytes, n, direction, detail::DateTextField::CardKey);
    if (!date.found) {
        key = CardKey{};
        return;
    }
    fit = date.fit;
    key.date = MakePackedDate(date.year, date.month, date.day);
    // Nothing after the date takes the direction's number; otherwise the rest is read rounded, and
    // never below 1.
    if (date.end >= n)
        key.number = NumberForDirection(direction);
    else
        key.number = std::max(BytesToIntRounded(bytes + date.end, n - date.end), int32_t(1));
}

// Strict reading: 1..8 date digits that must be read whole and unadjusted, and an optional number
// of 1..10 digits within 1..kOpenEndNumber; "2024-0" fails on its number.
bool ReadCardKeyAsWritten(std::string_view text, int32_t direction, CardKey& key)
{
    const size_t dash = text.find('-');
    const std::string_view date = text.substr(0, dash);
    const std::string_view number = dash == std::string_view::npos ? std::string_view() : text.substr(dash + 1);
    if (date.empty() || date.size() > 8)
        return false;
    for (char c : date) {
        if (c < '0' || c > '9')
            return false;
    }
    int32_t value = 0;
    if (!number.empty() && !ReadCardKeyNumber(number, value))
        return false;
    PackedDate day = 0;
    if (date.size() == 6) {
        // As a base file writes every key of 1928..2027, read straight (a base reads one per card).
        if (!detail::ReadSixDigitDate(date, day))
            return false;
    } else {
        const detail::DateTextValue read =
            detail::ReadDateText(date.data(), int32_t(date.size()), direction, detail::DateTextField::CardKey);
        // Rejects a date the reader adjusted or did not take whole, so such a text is not accepted
        // as its key.
        if (!read.found || read.fit != DateTextFit::AsWritten || !detail::DateTextTakenWhole(date, read))
            return false;
        day = MakePackedDate(read.year, read.month, read.day);
    }
    key.date = day;
    key.number = number.empty() ? NumberForDirection(direction) : value;
    return true;
}

bool ReadStoredCardKey(std::string_view text, CardKey& key, CardNumberForm* numberForm)
{
    // Nearly every card line of a base file holds "YYMMDD-number": read where its parts stand, without
    // searching the text for its dash twice (an open reads millions of them).
    if (text.size() > 7 && text[6] == '-') {
        const std::string_view number = text.substr(7);
        PackedDate day = 0;
        int32_t value = 0;
        if (!ReadCardKeyNumber(number, value) || !detail::ReadSixDigitDate(text.substr(0, 6), day))
            return false;
        key.date = day;
        key.number = value;
        // Records digit count and zero padding: "240105-007" gives 3 digits, padded.
        if (numberForm != nullptr)
            *numberForm = CardNumberForm{int32_t(number.size()), number[0] == '0'};
        return true;
    }
    const size_t dash = text.find('-');
    // A dash at 6 that reaches here ends the text and is rejected, so this path reads eight-digit
    // dates with a number, such as "20240105-3".
    if ((dash != 6 && dash != 8) || dash + 1 == text.size() || !ReadCardKeyAsWritten(text, 0, key))
        return false;
    if (numberForm != nullptr)
        *numberForm = CardNumberForm{int32_t(text.size() - dash - 1), text[dash + 1] == '0'};
    return true;
}

bool CardNumberFitsWidth(CardNumberForm form, int32_t width)
{
    // A padded number must fill the width exactly; an unpadded one may be shorter: 3 padded digits
    // fit only width 3, 2 unpadded digits fit width 3.
    return form.padded ? form.digits == width : form.digits <= width;
}

bool IsCardKeyStoredInWidth(std::string_view text, const CardKey& key, int32_t width)
{
    char written[kCardKeyTextCapacity];
    FormatCardKeyPlain(written, key);
    if (text == written)
        return true;
    // FormatCardKey caps a wider number at the largest the width shows: that text is another key.
    if (key.number > MaxForDigits(width) || width < 1 || width > 9)
        return false;
    FormatCardKey(written, key, width);
    return text == written;
}

void NextCardKey(CardKey& key)
{
    if (key.date == 0)
        return;
    // Below kOpenEndNumber the number grows; at it the key moves to number 1 of the next day, and
    // stays as it is on the last day.
    if (key.number != kOpenEndNumber) {
        ++key.number;
        return;
    }
    PackedDate next = NextPackedDate(key.date);
    if (next == key.date)
        return;
    key.date = next;
    key.number = 1;
}

void PreviousCardKey(CardKey& key)
{
    if (key.date == 0)
        return;
    // At 1 or below the key moves to kOpenEndNumber of the previous day.
    if (key.number >= 2) {
        --key.number;
        return;
    }
    PackedDate previous = PreviousPackedDate(key.date);
    if (previous == key.date) {
        // Nothing lies before the first day: stop before its first card.
        key.number = std::min(key.number, int32_t(0));
        return;
    }
    key.date = previous;
    key.number = kOpenEndNumber;
}

void CardKeyOfDay(CardKey& key, int32_t direction, int32_t days, const DateTime& today)
{
    if (!today.HasDate()) {
        key = CardKey{};
        return;
    }
    DateTime moved = today;
    moved.AddDays(days);
    SetPeriodKey(key, direction, PackDateClamped(moved.year, moved.month, moved.day));
}

void CardKeyOfWeek(CardKey& key, int32_t direction, int32_t weeks, const DateTime& today)
{
    if (!today.HasDate()) {
        key = CardKey{};
        return;
    }
    // DateTime day numbers of Mondays are 3 more than a multiple of 7.
    int64_t t = today.DayNumber();
    // Subtracting 3 aligns Mondays to multiples of 7, and the floor division keeps that true
    // before day 3: t = 12 gives floor(9/7) = 1 and w = 7, the week whose Monday is day number 10.
    int64_t w = (CardKeyFloorDivide(t - 3, 7) + weeks) * 7;
    // Day w + 3 is the week's Monday and w + 9 its Sunday, six days later.
    int64_t day = direction < 1 ? w + 3 : w + 9;
    SetPeriodKey(key, direction, DayNumberToPackedDate(day - kPackedDayNumberOffset));
}

void CardKeyOfMonth(CardKey& key, int32_t direction, int32_t months, const DateTime& today)
{
    if (!today.HasDate()) {
        key = CardKey{};
        return;
    }
    int64_t index = MonthIndexFromToday(today, months);
    SetPeriodKey(key, direction, direction < 1 ? FirstDayOfMonthIndex(index) : LastDayOfMonthIndex(index));
}

void CardKeyOfQuarter(CardKey& key, int32_t direction, int32_t quarters, const DateTime& today)
{
    if (!today.HasDate()) {
        key = CardKey{};
        return;
    }
    int64_t index = MonthIndexFromToday(today, int64_t(quarters) * 3);
    // Whole years are 12 months, a multiple of 3, so removing index % 3 gives the first month of
    // the calendar quarter: March goes to January, and the end is the last day of March.
    int64_t first = index - index % 3;
    SetPeriodKey(key, direction, direction < 1 ? FirstDayOfMonthIndex(first) : LastDayOfMonthIndex(first + 2));
}

void CardKeyOfYearEdge(CardKey& key, int32_t direction, int32_t years, const DateTime& today)
{
    if (!today.HasDate()) {
        key = CardKey{};
        return;
    }
    int64_t year = int64_t(today.year) + years;
    SetPeriodKey(key, direction, direction < 1 ? PackDateClamped(year, 1, 1) : PackDateClamped(year, 12, 31));
}

void CardKeyOfDay(CardKey& key, int32_t direction, int32_t days)
{
    // The clock is read once for each call, so a caller that needs several keys for the same day
    // should pass one DateTime to the overloads above.
    CardKeyOfDay(key, direction, days, CardKeyToday());
}

void CardKeyOfWeek(CardKey& key, int32_t direction, int32_t weeks)
{
    CardKeyOfWeek(key, direction, weeks, CardKeyToday());
}

void CardKeyOfMonth(CardKey& key, int32_t direction, int32_t months)
{
    CardKeyOfMonth(key, direction, months, CardKeyToday());
}

void CardKeyOfQuarter(CardKey& key, int32_t direction, int32_t quarters)
{
    CardKeyOfQuarter(key, direction, quarters, CardKeyToday());
}

void CardKeyOfYearEdge(CardKey& key, int32_t direction, int32_t years)
{
    CardKeyOfYearEdge(key, direction, years, CardKeyToday());
}

void CardKeyOfDayNumber(CardKey& key, int32_t direction, PackedDate date, int32_t days)
{
    if (date == 0) {
        key = CardKey{};
        return;
    }
    // The shift is done on day numbers, so it crosses month and year ends.
    SetPeriodKey(key, direction, DayNumberToPackedDate(int64_t(PackedDateToDayNumber(date)) + days));
}

}  // namespace vek
