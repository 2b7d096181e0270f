// LegendStrip: the legend that stands above a row bar chart in place of its column titles: one entry
// (a colour swatch and a title) per column, laid out on one line or wrapped, on screen and in print,
// and the drop places for reordering the entries by dragging one. Pure arithmetic.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drawing/Geometry.h"

namespace vek {

// An entry is its title's width plus the swatch and its gap; the swatch is the entry's left 17 pixels,
// one below its top, and the title starts 19 pixels in.
inline constexpr int32_t kLegendStripTitlePad = 18;
inline constexpr int32_t kLegendStripSwatchWidth = 17;
inline constexpr int32_t kLegendStripTitleInset = 19;
// The strip's height with its entries on one line.
inline constexpr int32_t kLegendStripOneLineHeight = 21;
// A printed legend without entries.
inline constexpr int32_t kPrintedLegendEmptyHeight = 15;

struct LegendStripLayout {
    std::vector<Rect> entries;
    bool wrapped = false;
    int32_t height = kLegendStripOneLineHeight;
};

// The strip of `width` pixels. On one line the entries stand at top 4, 12 pixels apart, the gaps
// narrowed evenly while they overflow the line by less than 6 pixels an entry; a larger overflow wraps
// them into lines 13 pixels apart, starting at top 1, each entry starting on a multiple of 16 (the
// first line leaves 14 pixels at its right end). The height is the last line's top + 14, or 21 for one
// line.
LegendStripLayout LayOutLegendStrip(std::span<const int32_t> titleWidths, int32_t width);
// The same for a printed page's width: wrapped when any entry on one line would reach the width less 14;
// wrapped entries start on multiples of 32. The height is the last top + 14 (15 without entries).
LegendStripLayout LayOutPrintedLegend(std::span<const int32_t> titleWidths, int32_t width);

// The swatch of an entry's rectangle, and where its title stands.
Rect LegendStripSwatch(const Rect& entry);
Rect LegendStripTitle(const Rect& entry);
// The first entry whose rectangle holds the point (-1: none).
int32_t LegendStripEntryAt(std::span<const Rect> entries, Point point);

// Where a dragged entry would go: the target entry it would follow (-1 for none) and the gap's band
// that shows it (empty with none). A gap is found within 24 pixels of the point. The gap before the
// first entry and the gaps on either side of the dragged entry are no drop places.
struct LegendDropPlace {
    int32_t after = -1;
    Rect band;
};
LegendDropPlace FindLegendDropPlace(std::span<const Rect> entries, int32_t dragged, Point point);

}  // namespace vek
