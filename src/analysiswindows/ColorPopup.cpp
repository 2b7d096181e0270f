// ColorPopup: items from the chart colours.
#include "analysiswindows/ColorPopup.h"

#include "analysis/AnalysisCodeLetters.h"
#include "drawing/Geometry.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/services/Clock.h"
#include "gui/lists/PopupItemRecord.h"
#include "platform/events/InputEvent.h"

namespace vek {

// The item count is the whole chart colour table, and the starting item comes from IndexOfColor,
// so a colour outside the table starts on item 0.
ColorPopup::ColorPopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t color)
    : PopupButton(enclosure, frame, id, kChartColorCount, IndexOfColor(color), false)
{
    FinishConstruction();
}

// Starts on no item (-1), then selects the first listed position holding the colour; if the colour
// is listed twice, the earlier position wins, and if it is absent the popup stays on no item.
ColorPopup::ColorPopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t color,
                       std::span<const int32_t> listed)
    : PopupButton(enclosure, frame, id, int32_t(listed.size()), -1, false), colors(listed.begin(), listed.end())
{
    for (size_t item = 0; item < colors.size(); ++item)
        if (colors[item] == color) {
            SelectItem(int32_t(item), 0);
            break;
        }
    FinishConstruction();
}

ColorPopup::~ColorPopup() { PrepareDestruction(); }

int32_t ColorPopup::IndexOfColor(int32_t color)
{
    // Position 0 is never compared: a match there and no match both fall through to return 0.
    for (int32_t item = kChartColorCount - 1; item > 0; --item)
        if (kChartColors[item] == color)
            return item;
    return 0;
}

void ColorPopup::PopUpAt(const Rect& rect)
{
    // The anchor in the control's own coordinates, where the list places itself.
    const Point offset = WindowOffset();
    // The anchor's vertical is the rectangle's middle, e.g. top 40 and bottom 60 with offset.v 10
    // gives 40; its horizontal is 3 left of the right edge.
    const Point anchor{ClampCoordinate(int32_t(rect.top + rect.bottom) / 2 - offset.v),
                       ClampCoordinate(int32_t(rect.right) - 3 - offset.h)};
    // Opened as by keys: a click in the list still ends it at the release.
    InputEvent event;
    event.point = anchor;
    event.time = CurrentTimeMs();
    TrackList(event, false, &anchor);
}

int32_t ColorPopup::CurrentColor() const
{
    const int32_t item = CurrentItem();
    // With listed colours, no current item gives -1; with the chart table, an out-of-range item
    // falls back to kChartColors[0].
    if (!colors.empty())
        return item >= 0 && item < int32_t(colors.size()) ? colors[size_t(item)] : -1;
    return item >= 0 && item < kChartColorCount ? kChartColors[item] : kChartColors[0];
}

CommandTarget* ColorPopup::PopupNotify(PopupItemRecord& record)
{
    if (record.kind != PopupItemKind::Describe)
        return PopupButton::PopupNotify(record);
    const int32_t count = colors.empty() ? kChartColorCount : int32_t(colors.size());
    // An index outside the shown table is answered as handled but left undescribed.
    if (record.index < 0 || record.index >= count)
        return this;
    const int32_t color = colors.empty() ? kChartColors[record.index] : colors[size_t(record.index)];
    record.text = LoadText(ColorNameText(color));
    // The swatch icon's id is the base icon id plus the colour value.
    record.icon = kPopupSwatchIcon + color;
    return this;
}

}  // namespace vek
