// ColorPopup: items from the chart colours.
#include "analysiswindows/ColorPopup.h"

#include "analysis/AnalysisCodeLetters.h"
#include "foundation/messages/LocalizedText.h"
#include "gui/lists/PopupItemRecord.h"

namespace vek {

ColorPopup::ColorPopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t color)
    : PopupButton(enclosure, frame, id, kChartColorCount, IndexOfColor(color), false)
{
    FinishConstruction();
}

ColorPopup::~ColorPopup() { PrepareDestruction(); }

int32_t ColorPopup::IndexOfColor(int32_t color)
{
    for (int32_t item = kChartColorCount - 1; item > 0; --item)
        if (kChartColors[item] == color)
            return item;
    return 0;
}

int32_t ColorPopup::CurrentColor() const
{
    const int32_t item = CurrentItem();
    return item >= 0 && item < kChartColorCount ? kChartColors[item] : kChartColors[0];
}

CommandTarget* ColorPopup::PopupNotify(PopupItemRecord& record)
{
    if (record.kind != PopupItemKind::Describe)
        return PopupButton::PopupNotify(record);
    if (record.index < 0 || record.index >= kChartColorCount)
        return this;
    const int32_t color = kChartColors[record.index];
    record.text = LoadText(ColorNameText(color));
    record.icon = kPopupSwatchIcon + color;
    return this;
}

}  // namespace vek
