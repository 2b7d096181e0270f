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
    format.thousandsSeparator = 0;
    format.SetDecimals(decimals);
    String text;
    text.AppendDoubleFormat(value, format);
    return std::string(text.View());
}

ValueAxisLayout LayOutValueAxis(const ValueAxisSpec& spec, const TextMeasure& measure)
{
    ValueAxisLayout layout;
    layout.side = spec.side;
    layout.plot = spec.plot;
    const bool bottom = spec.side == AxisSide::Bottom;
    std::vector<double> values = AxisTickValues(spec.scale.Low(), spec.scale.High(), spec.step);
    std::vector<int32_t> pixels;
    std::vector<int32_t> extents;
    for (double value : values) {
        AxisTickPlace tick;
        tick.value = value;
        tick.pixel = spec.scale.Pixel(value);
        // A tick counts as zero when it lies within half a step of it.
        tick.isZero = std::fabs(value) * 2.0 < spec.step;
        tick.label = AxisLabelText(tick.isZero ? 0.0 : value, spec.decimals);
        pixels.push_back(tick.pixel);
        extents.push_back(bottom ? measure(tick.label) : kLabelHeight);
        layout.ticks.push_back(std::move(tick));
    }
    // The labels are walked from the low value's end of the axis towards the high one's.
    const int32_t lowPixel = spec.scale.Pixel(spec.scale.Low());
    const int32_t highPixel = spec.scale.Pixel(spec.scale.High());
    const bool forward = highPixel >= lowPixel;
    const int32_t first = bottom ? (forward ? spec.plot.left - spec.labelGap : spec.plot.right)
                                 : (forward ? spec.plot.top - kLabelHeight : spec.plot.bottom + kLabelHeight);
    const int32_t last = bottom ? (forward ? spec.plot.right : spec.plot.left - spec.labelGap)
                                : (forward ? spec.plot.bottom + kLabelHeight : spec.plot.top - kLabelHeight);
    for (int32_t index : FittingAxisLabels(pixels, extents, first, last, bottom ? spec.labelGap : 2)) {
        AxisTickPlace& tick = layout.ticks[size_t(index)];
        tick.labelled = true;
        if (bottom) {
            int32_t half = (extents[size_t(index)] - 1) / 2;
            tick.labelRect = MakeRect(tick.pixel - half, spec.plot.bottom + kBottomLabelOffset,
                                      tick.pixel + half + 4, spec.plot.bottom + kBottomLabelOffset + kLabelHeight);
        } else {
            int32_t width = measure(tick.label);
            int32_t right = spec.plot.left - kLeftLabelOffset;
            tick.labelRect = MakeRect(right - width - 1, tick.pixel - kLabelHeight / 2, right,
                                      tick.pixel + kLabelHeight / 2);
        }
    }
    return layout;
}

}  // namespace vek
