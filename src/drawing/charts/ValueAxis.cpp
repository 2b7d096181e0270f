// ValueAxis: ticks, labels and their places.
#include "drawing/charts/ValueAxis.h"

#include <cmath>

#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"

namespace vek {

namespace {

constexpr int32_t kLabelHeight = 12;
// Below the plot: labels from 3 to 15 pixels under its bottom.
constexpr int32_t kBottomLabelOffset = 3;
// Left of the plot: labels end this far left of its edge.
constexpr int32_t kLeftLabelOffset = 4;

}  // namespace

std::string AxisLabelText(double value, int32_t decimals)
{
    NumberFormat format;
    format.mode = NumberMode::Fixed;
    format.SetDecimals(decimals);
    String text;
    text.AppendDoubleFormat(value, format);
    return std::string(text.View());
}

ValueAxisLayout LayOutValueAxis(const ValueAxisInput& input, const TextMeasure& measure)
{
    ValueAxisLayout layout;
    layout.side = input.side;
    layout.plot = input.plot;
    const bool bottom = input.side == AxisSide::Bottom;
    std::vector<double> values = AxisTickValues(input.scale.Low(), input.scale.High(), input.step);
    std::vector<int32_t> pixels;
    std::vector<int32_t> extents;
    for (double value : values) {
        AxisTickPlace tick;
        tick.value = value;
        tick.pixel = input.scale.Pixel(value);
        // A tick counts as zero when it lies within half a step of it.
        tick.isZero = std::fabs(value) * 2.0 < input.step;
        tick.label = AxisLabelText(tick.isZero ? 0.0 : value, input.decimals);
        pixels.push_back(tick.pixel);
        extents.push_back(bottom ? measure(tick.label) : kLabelHeight);
        layout.ticks.push_back(std::move(tick));
    }
    // The labels are walked from the low value's end of the axis towards the high one's.
    const int32_t lowPixel = input.scale.Pixel(input.scale.Low());
    const int32_t highPixel = input.scale.Pixel(input.scale.High());
    const bool forward = highPixel >= lowPixel;
    const int32_t first = bottom ? (forward ? input.plot.left - input.labelGap : input.plot.right)
                                 : (forward ? input.plot.top - kLabelHeight : input.plot.bottom + kLabelHeight);
    const int32_t last = bottom ? (forward ? input.plot.right : input.plot.left - input.labelGap)
                                : (forward ? input.plot.bottom + kLabelHeight : input.plot.top - kLabelHeight);
    for (int32_t index : FittingAxisLabels(values, input.step, pixels, extents, first, last, bottom ? input.labelGap : 2)) {
        AxisTickPlace& tick = layout.ticks[size_t(index)];
        tick.labelled = true;
        if (bottom) {
            int32_t half = (extents[size_t(index)] - 1) / 2;
            tick.labelRect = MakeRect(tick.pixel - half, input.plot.bottom + kBottomLabelOffset,
                                      tick.pixel + half + 4, input.plot.bottom + kBottomLabelOffset + kLabelHeight);
        } else {
            int32_t width = measure(tick.label);
            int32_t right = input.plot.left - kLeftLabelOffset;
            tick.labelRect = MakeRect(right - width - 1, tick.pixel - kLabelHeight / 2, right,
                                      tick.pixel + kLabelHeight / 2);
        }
    }
    return layout;
}

}  // namespace vek
