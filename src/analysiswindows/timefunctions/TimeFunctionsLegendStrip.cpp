// TimeFunctionsLegendStrip: the entries' places and the entry under a point.
#include "analysiswindows/timefunctions/TimeFunctionsLegendStrip.h"

namespace vek {

namespace {

// The swatch's place inside an entry: 2 pixels in, 12 × 9.
constexpr int32_t kEntrySwatchInset = 2;
constexpr int32_t kEntrySwatchWidth = 12;
constexpr int32_t kEntrySwatchHeight = 9;

// Rounds a non-negative value up to the next multiple of step: value 30, step 16 gives (30 + 15) /
// 16 * 16 = 32, and value 32 stays 32.
int32_t RoundUpToLegendStep(int32_t value, int32_t step) { return (value + step - 1) / step * step; }

}  // namespace

// Works in two passes over the widths: the first sums them to decide whether starts are rounded,
// and the second places each entry and wraps lines.
TimeFunctionsLegendStrip::TimeFunctionsLegendStrip(std::span<const int32_t> titleWidths, int32_t width)
{
    const int32_t count = int32_t(titleWidths.size());
    int64_t needed = 0;
    for (int32_t title : titleWidths)
        needed += int64_t(title) + kTitleExtra + kEntryGap;
    // The trailing gap after the last entry is left out. For example, two titles 20 wide need 2 ×
    // (20 + 18 + 12) − 12 = 88, which is more than 2 × 6 = 12, so starts are rounded.
    const bool rounded = count > 0 && needed - kEntryGap > int64_t(kWidthPerEntry) * count;
    entries.reserve(titleWidths.size());
    int32_t x = kLeft;
    int32_t line = 0;
    bool lineStarted = false;
    for (int32_t title : titleWidths) {
        const int32_t entryWidth = title + kTitleExtra;
        // Starts counted from the strip's left inset.
        if (rounded)
            x = kLeft + RoundUpToLegendStep(x - kLeft, kStartStep);
        // The first entry of a line stays on it, however wide.
        if (lineStarted && x + entryWidth > width - kRightInset) {
            // Wraps back to the left inset before the rounding of the next entry, so each line's
            // first entry starts at kLeft.
            x = kLeft;
            ++line;
        }
        lineStarted = true;
        const int32_t top = kTop + line * kLineStep;
        TimeFunctionsLegendEntry entry;
        // The frame is one line step (13 pixels) high, while Height() counts 19 for the first
        // line.
        entry.frame = MakeRect(x, top, x + entryWidth, top + kLineStep);
        entry.swatch = MakeRect(x + kEntrySwatchInset, top + kEntrySwatchInset, x + kEntrySwatchInset + kEntrySwatchWidth,
                                top + kEntrySwatchInset + kEntrySwatchHeight);
        entry.title = MakeRect(x + kTitleExtra, top, x + entryWidth, top + kLineStep);
        entries.push_back(entry);
        x += entryWidth + kEntryGap;
    }
    // The line index is zero-based, so this counts lines; with no entries it stays 1.
    lines = line + 1;
}

int32_t TimeFunctionsLegendStrip::EntryAt(Point point) const
{
    // Scans in column order and returns the first frame that holds the point.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (IsPointInRect(point, entries[i].frame))
            return int32_t(i);
    }
    return -1;
}

bool TimeFunctionsLegendStrip::IsOnSwatch(int32_t entry, Point point) const
{
    // The range check makes the -1 that EntryAt returns for no entry answer false.
    return entry >= 0 && entry < int32_t(entries.size()) && IsPointInRect(point, entries[size_t(entry)].swatch);
}

}  // namespace vek
