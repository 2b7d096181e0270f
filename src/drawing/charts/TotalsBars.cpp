// TotalsBars: the scale and rectangles of the totals bars.
#include "drawing/charts/TotalsBars.h"

#include <algorithm>
#include <cmath>

#include "foundation/numbers/NumberMath.h"

namespace vek {

namespace {

constexpr int32_t kBarColour = 10;     // black
constexpr int32_t kNetBarColour = 4;   // light grey
constexpr int32_t kBarPitch = 11;
constexpr int32_t kBarHeight = 12;
constexpr int32_t kTextGap = 4;
// ClassifyDouble's zero, positive and negative: the values of ordinary size.
constexpr int32_t kLastOrdinaryClass = 2;

}  // namespace

TotalsBarsLayout LayOutTotalsBars(const TotalsBarsInput& input)
{
    TotalsBarsLayout layout;
    const double positive = input.positiveTotal;
    const double negative = input.negativeTotal;
    const double net = input.netTotal;
    double lo = negative;
    double hi = positive;
    const bool netOrdinary = ClassifyDouble(net) <= kLastOrdinaryClass;
    if (netOrdinary) {
        lo = std::min(lo, net);
        hi = std::max(hi, net);
    }
    const int32_t left = input.rect.left + input.valueTextWidth + kTextGap;
    const int32_t right = input.rect.right - input.percentTextWidth - kTextGap;
    // All three totals zero leave no scale to divide by; nothing sensible can be drawn then.
    if (right - left <= 9 || !(hi > lo) || !std::isfinite(hi - lo))
        return layout;
    const double scale = (right - left - 1) / (hi - lo);
    // Every end is kept within the bars' span, so a huge net total cannot run a bar off the page.
    const auto place = [&](double value) {
        if (std::isnan(value))
            value = 0.0;
        const double pixel = std::clamp((value - lo) * scale, 0.0, double(right - left - 1));
        return left + int32_t(std::lround(pixel));
    };
    const int32_t zero = place(0.0);
    const double values[3] = {positive, net, negative};
    for (int32_t i = 0; i < 3; ++i) {
        PlacedTotalsBar& bar = layout.bars[size_t(i)];
        bar.value = values[i];
        bar.colour = i == 1 ? kNetBarColour : kBarColour;
        const int32_t end = place(values[i]);
        const int32_t top = input.rect.top + i * kBarPitch;
        bar.bar = MakeRect(std::min(zero, end), top, std::max(zero, end) + 1, top + kBarHeight);
        bar.showsValue = i == 1 || values[i] != 0.0;
        bar.valueText = MakeRect(input.rect.left, top, left - kTextGap + 1, top + kBarHeight);
        bar.showsPercent = i != 1 && input.percentTextWidth > 0;
        bar.percentText = MakeRect(input.rect.right - input.percentTextWidth - 1, top, input.rect.right, top + kBarHeight);
    }
    layout.drawn = true;
    return layout;
}

}  // namespace vek
