// ColorPopup: the popup of a chart colour, each item a swatch and the colour's name.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gui/lists/PopupButton.h"

namespace vek {

// The 17 chart colours (kChartColors) in their order. A colour that is not among them starts on
// item 0 (white). A popup may list other colours of the chart colours' table instead, in the order
// given; then a colour not among them starts on no item.
class ColorPopup final : public PopupButton {
public:
    ColorPopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t color);
    ColorPopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t color, std::span<const int32_t> listed);
    ~ColorPopup() override;

    CommandTarget* PopupNotify(PopupItemRecord& record) override;

    // Opens the list beside a rectangle of the window's coordinates (a swatch the user clicked): the
    // list's left edge 3 pixels left of the rectangle's right edge, the current item's row centred
    // on the rectangle's middle. A chosen colour becomes current and the owner is told (Chosen); no
    // choice (Escape, a release outside) changes nothing. Runs on an action thread, as a click does.
    void PopUpAt(const Rect& rect);

    // The colour index of the current item (-1 for none, in a popup of listed colours).
    int32_t CurrentColor() const;
    // The item of a colour: positions 16 down to 1 are compared and the first match taken; 0 when
    // none matches.
    static int32_t IndexOfColor(int32_t color);

private:
    // The colours of the items; empty: the chart colours.
    std::vector<int32_t> colors;
};

}  // namespace vek
