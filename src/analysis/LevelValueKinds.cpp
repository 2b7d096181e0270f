// LevelValueKinds: the names and letters of the level-tree value kinds, and percentages.
#include "analysis/LevelValueKinds.h"

#include <cmath>
#include <cstring>

#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"

namespace vek {

namespace {

// Kinds 7-9 are named by what they mean ("atend" the balance at the end of the period, "after" the
// amounts after it, "total" all of them); the line count, which had no name, is "lines".
constexpr const char* kLevelValueKindNames[kLevelValueKindCount] = {
    "before", "negative", "positive", "period", "percentage", "count", "lines", "atend", "after", "total",
};

}  // namespace

const char* LevelValueKindName(int32_t kind)
{
    return kind >= 0 && kind < kLevelValueKindCount ? kLevelValueKindNames[kind] : "";
}

int32_t LevelValueKindFromName(std::string_view name)
{
    for (int32_t kind = 0; kind < kLevelValueKindCount; ++kind) {
        if (CStrEqualNoCase(name, kLevelValueKindNames[kind]))
            return kind;
    }
    return -1;
}

int32_t LevelValueKindFromLetter(char letter)
{
    const char* found = letter != 0 ? std::strchr(kLevelValueKindLetters, letter) : nullptr;
    return found != nullptr ? int32_t(found - kLevelValueKindLetters) : -1;
}

char LevelValueKindLetter(int32_t kind)
{
    return kind >= 0 && kind < kLevelValueKindCount ? kLevelValueKindLetters[kind] : 0;
}

void SortDirectionFromLetter(int32_t& direction, char letter)
{
    constexpr const char* kDirectionLetters = "-ID";
    const char* found = letter != 0 ? std::strchr(kDirectionLetters, letter) : nullptr;
    if (found != nullptr)
        direction = int32_t(found - kDirectionLetters);
}

void FormatPercentage(String& out, double fraction, int32_t decimalsMode, int32_t signMode)
{
    out.AssignCStr("");
    if (decimalsMode == 0)
        return;
    if (std::isnan(fraction)) {
        out.AssignCStr("0/0");
        return;
    }
    if (std::isinf(fraction)) {
        out.AssignCStr(fraction > 0 ? "+ inf" : "- inf");
        return;
    }
    if (std::fabs(fraction * 100.0) > kLargestPercentage)
        return;
    int32_t decimals = 0;
    if (decimalsMode == 2 || (decimalsMode == 3 && std::fabs(fraction) < 0.1))
        decimals = 1;
    FormatScaledNumber(out, fraction * 100.0, decimals);
    if (signMode == 1)
        out.AppendCStr("%");
    else if (signMode == 2)
        out.AppendCStr(" %");
}

bool IsNegligibleWhole(double whole, double parts)
{
    // Rounding leaves at most a unit in the last place of each addition: a billionth of the parts
    // covers sums of millions of lines.
    constexpr double kCancellationShare = 1e-9;
    if (!std::isfinite(whole) || ZeroIfNegligible(whole) == 0.0)
        return true;
    return std::isfinite(parts) && std::fabs(whole) <= std::fabs(parts) * kCancellationShare;
}

}  // namespace vek
