// IntegerText: tolerant reading of typed integers, rounded at the decimal point, and check digits.
#include "foundation/numbers/IntegerText.h"

#include <charconv>
#include <cstring>

#include "foundation/strings/TextView.h"

namespace vek {

namespace {

// Reads up to n bytes, stopping early at a NUL when stopAtNul is set. The magnitude accumulates in
// unsigned arithmetic so that overlong numbers wrap instead of overflowing.
template <typename Unsigned>
Unsigned ReadRounded(const char* bytes, int64_t n, bool stopAtNul, bool& negative)
{
    // Reads digits, a "-" flips the sign, and other bytes are skipped until the first "."; a NUL
    // here returns at once, so no rounding step runs.
    Unsigned magnitude = 0;
    negative = false;
    int64_t i = 0;
    for (; i < n; ++i) {
        char c = bytes[i];
        if (stopAtNul && c == '\0')
            return magnitude;
        if (c >= '0' && c <= '9')
            magnitude = magnitude * 10 + Unsigned(c - '0');
        else if (c == '-')
            negative = !negative;
        else if (c == '.')
            break;
    }
    // Without a ".", i is already n, so ++i skips this loop; otherwise the first digit after the
    // point decides rounding: "2.5" gives 3, "2.49" gives 2, "-2.5" gives magnitude 3 and then -3.
    for (++i; i < n; ++i) {
        char c = bytes[i];
        if (stopAtNul && c == '\0')
            break;
        if (c >= '0' && c <= '9') {
            if (c >= '5')
                ++magnitude;
            break;
        }
    }
    return magnitude;
}

template <typename Signed, typename Unsigned>
Signed Rounded(const char* bytes, int64_t n, bool stopAtNul)
{
    if (!bytes)
        return 0;
    bool negative = false;
    Unsigned magnitude = ReadRounded<Unsigned>(bytes, n, stopAtNul, negative);
    // Unsigned negation wraps: magnitude 5 becomes 4294967291 for 32 bits, which converts to -5.
    if (negative)
        magnitude = Unsigned(0) - magnitude;
    return Signed(magnitude);
}

bool IsCheckDigitFiller(unsigned char c)
{
    // Blanks, "-", "_" and control bytes 1..31 separate groups of a reference and carry no weight.
    return c == ' ' || c == '-' || c == '_' || (c >= 1 && c <= 31);
}

int CheckDigitOfBytes(const char* text, size_t n)
{
    static constexpr int weights[3] = {7, 3, 1};
    int64_t sum = 0;
    int k = 0;
    // Walks backwards so the last digit gets weight 7, the one before it 3, then 1, repeating; for
    // "123" the sum is 3*7 + 2*3 + 1*1 = 28.
    for (size_t i = n; i-- > 0;) {
        auto c = static_cast<unsigned char>(text[i]);
        if (IsCheckDigitFiller(c))
            continue;
        // Returns the number 0, not '0', so a caller can tell a bad text from a check digit.
        if (c < '0' || c > '9')
            return 0;
        sum += int64_t(c - '0') * weights[k];
        k = (k + 1) % 3;
    }
    // (9000 - sum) mod 10, kept non-negative for sums beyond 9000 (texts of thousands of digits).
    int64_t digit = (10 - sum % 10) % 10;
    // For the sum 28: (10 - 8) % 10 = 2, giving '2', so "1232" is valid.
    return '0' + int(digit);
}

}  // namespace

int32_t BytesToIntRounded(const char* bytes, int32_t n)
{
    return Rounded<int32_t, uint32_t>(bytes, n, false);
}

int32_t TextToIntRounded(const char* text)
{
    // INT64_MAX as the length means only the NUL ends the text.
    return Rounded<int32_t, uint32_t>(text, INT64_MAX, true);
}

int64_t TextToInt64Rounded(const char* text)
{
    return Rounded<int64_t, uint64_t>(text, INT64_MAX, true);
}

int ReferenceCheckDigit(const char* text)
{
    if (!text)
        return '0';
    return CheckDigitOfBytes(text, std::strlen(text));
}

bool ReferenceCheckDigitValid(const char* text)
{
    if (!text)
        return false;
    size_t n = std::strlen(text);
    // Needs at least one byte before the check digit.
    if (n < 2)
        return false;
    // A non-digit before the check digit gives 0, which no byte counted by strlen equals, so the
    // result is false.
    return static_cast<unsigned char>(text[n - 1]) == CheckDigitOfBytes(text, n - 1);
}

int32_t BytesToIntRounded(std::string_view bytes)
{
    return BytesToIntRounded(bytes.data(), ViewLength(bytes));
}

bool ReadWholeNumber(std::string_view text, int64_t& value)
{
    const char* p = text.data();
    const char* end = p + text.size();
    // from_chars takes a "-" but no "+"; one sign, followed by a digit.
    const bool plus = p < end && *p == '+';
    if (plus)
        ++p;
    // Requires a digit right after the one sign, so "-", "+-5" and "- 5" fail here.
    const char* digits = !plus && p < end && *p == '-' ? p + 1 : p;
    if (digits == end || *digits < '0' || *digits > '9')
        return false;
    int64_t read = 0;
    auto [stop, error] = std::from_chars(p, end, read);
    // Overflow, or any byte left after the digits, fails and leaves value unchanged.
    if (error != std::errc() || stop != end)
        return false;
    value = read;
    return true;
}

bool ReadWholeNumber(std::string_view text, int32_t& value)
{
    int64_t read = 0;
    // Reads in 64 bits first so that a number beyond int32 is refused, not wrapped.
    if (!ReadWholeNumber(text, read) || read < INT32_MIN || read > INT32_MAX)
        return false;
    value = int32_t(read);
    return true;
}

}  // namespace vek
