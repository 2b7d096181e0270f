// AxisSteps: the steps between the ticks of a value axis, for the charts and the engines that fit
// their ranges to them.
#pragma once

#include <cstdint>

namespace vek {

// A tick every `step` units, labelled with `decimals` decimals.
struct AxisStep {
    double step = 1.0;
    int32_t decimals = 0;
};

// The step of an axis laid along `pixels` pixels with a tick about every 32 pixels: 1, 2, 2.5, 5 or 10
// times a power of ten, with the decimals that show it (2.5 needs one more, 10 one fewer). A range
// that is empty or not finite gives a step of 1 with no decimals.
AxisStep AxisStepForLength(double low, double high, int32_t pixels);

// The ticks of a value axis beside a plot of `height` pixels: a tick step 2, 2.5, 5 or 10 times a
// power of ten whose spacing is at least trunc(3 ln(height - 19)) + 2 pixels (14 at least), a label
// step of 5, 4, 5 or 5 ticks (250 for 5: every 2.5 units when the range holds two such steps, else
// every other tick), and 0-6 decimals. An empty or not finite range gives a tick step of 1.
struct AxisTickSteps {
    double tick = 1.0;
    double label = 5.0;
    int32_t decimals = 0;
};
AxisTickSteps AxisTickStepsForHeight(double low, double high, int32_t height);

// The multiple of three at or below the decimal exponent of the larger magnitude (an axis scaled by
// thousands shows its values divided by ten to this power): 2 500 000 gives 6, 4 000 gives 3.
int32_t ThousandsExponent(double low, double high);

// A range too flat to scale (high - low <= 0.0001, or the magnitudes 10 000 times the spread) is
// widened by a thousandth of each end's magnitude plus one; true when it was.
bool WidenFlatRange(double& low, double& high);

}  // namespace vek
