// AmountText: how the amounts of the "##Cards" section are written and read back.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "foundation/numbers/NumberFormat.h"

namespace vek {

// The largest amount a base holds, in size: a hundred million such amounts still sum to a finite
// number, where amounts near the largest double would overflow every total they enter. Every reader
// that brings amounts into a base (base files, SIE files) refuses larger ones, so that what one of them
// lets in, a base file can hold and read back.
constexpr double kLargestBaseAmount = 1e300;

// What an amount field of a file gives a base.
enum class FileAmount : uint8_t {
    held,        // one number that a base holds
    notANumber,  // no number as written (ReadDecimalNumber), or none that is finite ("1e309")
    tooLarge,    // a finite number larger in size than kLargestBaseAmount
};
// Whether a base holds a value as a line's amount: every road that makes or changes a line (text
// import, transform, aggregate) asks it, so that a base never takes what its file would refuse.
[[nodiscard]] inline FileAmount BaseAmountOf(double value)
{
    if (!std::isfinite(value))
        return FileAmount::notANumber;
    return std::fabs(value) > kLargestBaseAmount ? FileAmount::tooLarge : FileAmount::held;
}

// Reads an amount field (blanks around it already trimmed): the value is set only when it is held.
// An empty field is no number here; readers whose empty fields mean 0 say so before asking. Inline:
// opening a base reads every amount through it.
[[nodiscard]] inline FileAmount ReadFileAmount(std::string_view text, double& value)
{
    double read = 0.0;
    if (!ReadDecimalNumber(text, read))
        return FileAmount::notANumber;
    FileAmount held = BaseAmountOf(read);
    if (held == FileAmount::held)
        value = read;
    return held;
}

// The amounts of the "##Cards" section: how a line's value is written so that reading it back gives
// the same double.
//
// The customary form rounds to the value column's decimals (codes 0-6; 7 "F" is full precision):
// 0.50001 units of the last decimal are added, the digits are cut there, and trailing zeros and a
// trailing point are dropped ("2.5" with 0 decimals is "3", 1234.5 with 2 is "1234.5"). Values of
// 10^17 and more are written as 15 significant digits with an exponent. That form is kept whenever
// the base-file reader (BytesToDouble) reads it back as the value itself, so files keep their bytes.
// When rounding would change the value (1/3 with 2 decimals, any value that was computed rather than
// typed), the shortest decimal text that the reader reads back as exactly that double is written
// instead: saving never loses a digit.
//
// Zero (of either sign) is "0"; infinities are "inf" and "-inf" (read back by the "i"); NaN writes
// nothing, an empty field, which reads as 0.
constexpr int32_t kMaxAmountTextBytes = 40;

// Writes at the cursor (at most kMaxAmountTextBytes bytes, no NUL). Decimals codes outside 0..7
// count as 0.
void CursorPutAmount(char*& cursor, double value, int32_t decimalsCode);

// The shortest text of the exact form alone (what CursorPutAmount falls back to).
void CursorPutExactAmount(char*& cursor, double value);

}  // namespace vek
