// LegendStrip: the legend's entries on screen and in print, and the drop places of a dragged entry.
#include "drawing/charts/LegendStrip.h"

#include <algorithm>

namespace vek {

namespace {

// On screen: the entries' line and its gap, the room kept at the strip's right end, and how far the
// gaps may narrow (per entry) before the entries wrap.
constexpr int32_t kOneLineTop = 4;
constexpr int32_t kEntryHeight = 12;
constexpr int32_t kEntryGap = 12;
constexpr int32_t kLineRightRoom = 20;
constexpr int32_t kOverflowPerEntry = 6;
constexpr int32_t kWrappedTop = 1;
constexpr int32_t kLineStep = 13;
constexpr int32_t kWrappedRightRoom = 6;
constexpr int32_t kFirstLineExtraRoom = 14;
constexpr int32_t kWrappedPitch = 16;
constexpr int32_t kWrappedPad = 22;
constexpr int32_t kEntryLeftInset = 3;
constexpr int32_t kEntryRightPad = 5;
// The strip grows with its lines once the last line's top passes this.
constexpr int32_t kTallestOneLineTop = 9;
constexpr int32_t kLastLinePad = 14;
// In print.
constexpr int32_t kPrintRightRoom = 14;
constexpr int32_t kPrintLeftInset = 10;
constexpr int32_t kPrintRightPad = 14;
constexpr int32_t kPrintWrappedPad = 38;
constexpr int32_t kPrintWrappedPitch = 32;
// Drop places: a gap's band from 5 to 2 pixels before an entry, 1 above it to 2 below it, found
// within 24 pixels to each side.
constexpr int32_t kGapFar = 5;
constexpr int32_t kGapNear = 2;
constexpr int32_t kGapCatch = 24;

Rect GapBefore(const Rect& entry)
{
    return MakeRect(entry.left - kGapFar, entry.top - 1, entry.left - kGapNear, entry.bottom + 2);
}

Rect GapAfter(const Rect& entry)
{
    return MakeRect(entry.right + kGapNear, entry.top - 1, entry.right + kGapFar, entry.bottom + 2);
}

}  // namespace

LegendStripLayout LayOutLegendStrip(std::span<const int32_t> titleWidths, int32_t width)
{
    LegendStripLayout layout;
    const int32_t n = int32_t(titleWidths.size());
    // The trial on one line: how far it overflows, and whether that is too far.
    int32_t overflow = 0;
    int32_t x = 0;
    for (int32_t w : titleWidths) {
        w += kLegendStripTitlePad;
        const int32_t over = x + w - (width - kLineRightRoom);
        if (over >= 0)
            overflow = over;
        if (over >= kOverflowPerEntry * n) {
            layout.wrapped = true;
            break;
        }
        x += w + kEntryGap;
    }
    layout.entries.reserve(size_t(n));
    int32_t top = layout.wrapped ? kWrappedTop : kOneLineTop;
    x = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t w = titleWidths[size_t(i)] + kLegendStripTitlePad;
        if (layout.wrapped) {
            const int32_t room = top == kWrappedTop ? kFirstLineExtraRoom : 0;
            if (x != 0 && x + w >= width - kWrappedRightRoom - room) {
                top += kLineStep;
                x = 0;
            }
            layout.entries.push_back(MakeRect(x + kEntryLeftInset, top, x + w + kEntryRightPad, top + kEntryHeight));
            x = (x + w + kWrappedPad) / kWrappedPitch * kWrappedPitch;
            continue;
        }
        layout.entries.push_back(MakeRect(x + kEntryLeftInset, top, x + w + kEntryRightPad, top + kEntryHeight));
        int32_t gap = kEntryGap;
        const int32_t remaining = n - i - 1;
        if (overflow > 0 && remaining > 0) {
            const int32_t cut = (overflow + remaining - 1) / remaining;
            gap -= cut;
            overflow -= cut;
        }
        x += w + gap;
    }
    layout.height = top > kTallestOneLineTop ? top + kLastLinePad : kLegendStripOneLineHeight;
    return layout;
}

LegendStripLayout LayOutPrintedLegend(std::span<const int32_t> titleWidths, int32_t width)
{
    LegendStripLayout layout;
    int32_t x = 0;
    for (int32_t w : titleWidths) {
        w += kLegendStripTitlePad;
        if (x + w >= width - kPrintRightRoom) {
            layout.wrapped = true;
            break;
        }
        x += w + kEntryGap;
    }
    if (titleWidths.empty()) {
        layout.height = kPrintedLegendEmptyHeight;
        return layout;
    }
    int32_t top = kWrappedTop;
    x = 0;
    for (int32_t w : titleWidths) {
        w += kLegendStripTitlePad;
        if (x != 0 && x + w >= width - kPrintRightRoom) {
            top += kLineStep;
            x = 0;
        }
        layout.entries.push_back(MakeRect(x + kPrintLeftInset, top, x + w + kPrintRightPad, top + kEntryHeight));
        x = layout.wrapped ? (x + w + kPrintWrappedPad) / kPrintWrappedPitch * kPrintWrappedPitch : x + w + kEntryGap;
    }
    layout.height = top + kLastLinePad;
    return layout;
}

Rect LegendStripSwatch(const Rect& entry)
{
    return MakeRect(entry.left, entry.top + 1, entry.left + kLegendStripSwatchWidth, entry.bottom);
}

Rect LegendStripTitle(const Rect& entry)
{
    return MakeRect(std::min<int32_t>(entry.left + kLegendStripTitleInset, entry.right), entry.top, entry.right,
                    entry.bottom);
}

int32_t LegendStripEntryAt(std::span<const Rect> entries, Point point)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (IsPointInRect(point, entries[i]))
            return int32_t(i);
    }
    return -1;
}

LegendDropPlace FindLegendDropPlace(std::span<const Rect> entries, int32_t dragged, Point point)
{
    const int32_t n = int32_t(entries.size());
    for (int32_t i = 0; i < n; ++i) {
        if (i == dragged)
            continue;
        Rect band;
        int32_t after = -1;
        if (i < dragged) {
            band = GapBefore(entries[size_t(i)]);
            after = i - 1;
        } else {
            band = i + 1 < n ? GapBefore(entries[size_t(i + 1)]) : GapAfter(entries[size_t(i)]);
            after = i;
        }
        Rect catchment = band;
        OutsetRectHV(catchment, kGapCatch, 0);
        if (!IsPointInRect(point, catchment))
            continue;
        // The first gap near the point decides; the one before the first entry takes nothing.
        return after < 0 ? LegendDropPlace{} : LegendDropPlace{after, band};
    }
    return {};
}

}  // namespace vek
