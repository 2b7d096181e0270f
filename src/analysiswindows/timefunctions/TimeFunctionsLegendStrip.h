// TimeFunctionsLegendStrip: the legend strip of a time functions window's chart view, laid out as
// pure arithmetic so that a hidden window and the tests place its entries as a shown one does.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drawing/Geometry.h"

namespace vek {

// One entry per function column, in column order: the function's colour swatch and its title.
struct TimeFunctionsLegendEntry {
    Rect frame;
    Rect swatch;
    Rect title;
};

// The strip across the top of the chart (header-view coordinates). Each entry is its title's width
// plus 18 pixels wide, 12 pixels after the one before; when the entries need more than six pixels a
// piece in all, each start (from the left inset) is rounded up to a multiple of 16, so the entries
// of several lines stand in columns. An entry that would pass the right edge less 14 pixels begins a new line 13 pixels
// lower (the first entry of a line stays, however wide). One line is 19 pixels high.
class TimeFunctionsLegendStrip {
public:
    static constexpr int32_t kTitleExtra = 18;
    static constexpr int32_t kEntryGap = 12;
    static constexpr int32_t kLineStep = 13;
    static constexpr int32_t kRightInset = 14;
    static constexpr int32_t kOneLineHeight = 19;
    static constexpr int32_t kStartStep = 16;
    static constexpr int32_t kWidthPerEntry = 6;
    static constexpr int32_t kLeft = 3;
    static constexpr int32_t kTop = 3;

    TimeFunctionsLegendStrip() = default;
    // Lays out entries whose titles are `titleWidths` wide in a strip `width` wide.
    TimeFunctionsLegendStrip(std::span<const int32_t> titleWidths, int32_t width);

    const std::vector<TimeFunctionsLegendEntry>& Entries() const { return entries; }
    int32_t LineCount() const { return lines; }
    // 19 pixels for one line (and for none), 13 more for each further line.
    int32_t Height() const { return kOneLineHeight + (lines > 1 ? (lines - 1) * kLineStep : 0); }
    // The entry whose frame holds the point, -1 for none.
    int32_t EntryAt(Point point) const;
    bool IsOnSwatch(int32_t entry, Point point) const;

private:
    std::vector<TimeFunctionsLegendEntry> entries;
    int32_t lines = 1;
};

}  // namespace vek
