// ChartLegend: legend lines and hit testing.
#include "drawing/charts/ChartLegend.h"

namespace vek {

std::vector<LegendEntryPlace> LayOutLegend(std::span<const int32_t> textWidths, const Rect& area)
{
    std::vector<LegendEntryPlace> places;
    places.reserve(textWidths.size());
    int32_t x = area.left;
    int32_t y = area.top;
    for (int32_t width : textWidths) {
        const int32_t entryWidth = kLegendSwatchWidth + kLegendTextGap + width;
        // The x > area.left test keeps an entry that is wider than the whole area on the line
        // where it starts instead of moving it down; only entries after the first of a line can
        // wrap. For example, with text width 30 the entry takes 22 + 4 + 30 = 56 pixels, and the
        // next entry starts 12 pixels later, at x + 68.
        if (x > area.left && x + entryWidth > area.right) {
            x = area.left;
            y += kLegendLineHeight;
        }
        // Centres the swatch in its line: (14 - 11) / 2 = 1, so the swatch runs from y + 1 to y +
        // 12.
        const int32_t swatchTop = y + (kLegendLineHeight - kLegendSwatchHeight) / 2;
        LegendEntryPlace place;
        place.swatch = MakeRect(x, swatchTop, x + kLegendSwatchWidth, swatchTop + kLegendSwatchHeight);
        const int32_t textLeft = x + kLegendSwatchWidth + kLegendTextGap;
        place.text = MakeRect(textLeft, y, textLeft + width, y + kLegendLineHeight);
        places.push_back(place);
        x += entryWidth + kLegendEntryGap;
    }
    return places;
}

int32_t HitTestLegend(std::span<const LegendEntryPlace> places, Point point)
{
    // Places are tried in index order, and the first whose swatch or text holds the point gives
    // the returned index. That index is the same as the entry's index in the widths passed to
    // LayOutLegend.
    for (size_t i = 0; i < places.size(); ++i) {
        if (IsPointInRect(point, places[i].swatch) || IsPointInRect(point, places[i].text))
            return int32_t(i);
    }
    return -1;
}

}  // namespace vek
