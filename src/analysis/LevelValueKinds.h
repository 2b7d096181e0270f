// LevelValueKinds: the ten value kinds of the hierarchical analyses, their letters and names, and how
// their percentages are written.
#pragma once

#include <cstdint>
#include <string_view>

namespace vek {

class String;

// The value kinds of a level-tree row, by index: B before the period, N its negative amounts, P its
// positive amounts, R the period, % the period as a percentage, K the card count, C the line count,
// E at the end of the period, A after it, T the total.
inline constexpr int32_t kLevelValueKindCount = 10;
inline constexpr const char* kLevelValueKindLetters = "BNPR%KCEAT";

// The name of a kind as the XML results write it and the templates' XML reads it; one table both
// ways, so that every name written reads back as its kind. Empty outside 0-9.
const char* LevelValueKindName(int32_t kind);
// The kind of a name, compared without regard to case; -1 when none.
int32_t LevelValueKindFromName(std::string_view name);
// The kind of a letter of "BNPR%KCEAT"; -1 for any other byte.
int32_t LevelValueKindFromLetter(char letter);
// The letter of a kind; 0 outside 0-9.
char LevelValueKindLetter(int32_t kind);

// The index of the letter in "-ID" (none, rising, falling); any other letter leaves `direction`.
void SortDirectionFromLetter(int32_t& direction, char letter);

// A fraction written as a percentage: decimals mode 0 writes nothing, 2 one decimal, 3 one decimal
// below a magnitude of 0.1 and none above, any other none; sign mode 1 appends "%", 2 " %". The
// infinities write "+ inf" and "- inf", a value that is no number "0/0". A percentage beyond
// kLargestPercentage writes nothing: no share of a whole is that large, and its digits would come as
// an exponent.
void FormatPercentage(String& out, double fraction, int32_t decimalsMode, int32_t signMode);
inline constexpr double kLargestPercentage = 1e12;

// Whether a whole is too small to take shares of, so that its shares are the empty value: zero, not
// finite, below the smallest amount shown (ZeroIfNegligible), or no more than a billionth of `parts`,
// the magnitude of what makes it up (its positive and negative parts' magnitudes added). That is what
// rounding may leave of sums that cancel out: at most a unit in the last place of each of millions of
// additions.
bool IsNegligibleWhole(double whole, double parts);

}  // namespace vek
