// AxisSteps: tick steps of value axes.
#include "foundation/numbers/AxisSteps.h"

#include <algorithm>
#include <cmath>

#include "foundation/numbers/NumberMath.h"

namespace vek {

namespace {

constexpr int32_t kPixelsPerAxisTick = 32;
// The height a plot loses to its frame before its ticks are spaced.
constexpr int32_t kTickFrameHeight = 19;
constexpr int32_t kLeastTickSpacing = 14;
constexpr int32_t kMostAxisDecimals = 6;

bool IsUsableRange(double range) { return std::isfinite(range) && range > 0.0; }

}  // namespace

AxisStep AxisStepForLength(double low, double high, int32_t pixels)
{
    AxisStep result;
    double range = high - low;
    // An empty or non-finite range made a step of 0 (10 to the power of the smallest integer), and
    // drawing the ticks never ended.
    if (!IsUsableRange(range))
        return result;
    int32_t ticks = std::max(pixels / kPixelsPerAxisTick, 1);
    double t10 = 10.0 * std::log10(range / ticks);
    if (!std::isfinite(t10) || t10 < -900.0 || t10 > 900.0)
        return result;
    int32_t t = int32_t(t10);
    int32_t q = (t + 1000) / 10;
    int32_t r = (t + 1000) - 10 * q;
    double mantissa = r == 0 ? 1.0 : r <= 2 ? 2.0 : r == 3 ? 2.5 : r <= 6 ? 5.0 : 10.0;
    int32_t e = mantissa == 2.5 ? 1 : mantissa == 10.0 ? -1 : 0;
    result.step = mantissa * PowerOfTen(q - 100);
    result.decimals = std::max(0, e - (q - 100));
    return result;
}

AxisTickSteps AxisTickStepsForHeight(double low, double high, int32_t height)
{
    AxisTickSteps result;
    double range = high - low;
    if (!IsUsableRange(range))
        return result;
    double h = std::max(height - kTickFrameHeight, 1);
    int32_t wanted = std::max(int32_t(3.0 * std::log(h)) + 2, kLeastTickSpacing);
    // The tick mantissas in the order they are tried, each with its label multiple; after the last
    // the exponent grows by one.
    struct Mantissa {
        int32_t tick;
        int32_t label;
    };
    constexpr Mantissa kMantissas[] = {{20, 100}, {25, 100}, {50, 250}, {100, 500}};
    int32_t exponent = DecimalExponent(range) - 3;
    Mantissa chosen = kMantissas[0];
    // Each round of four multiplies the spacing by five; 64 rounds pass any finite range.
    for (int32_t attempt = 0; attempt < 256; ++attempt) {
        const Mantissa& m = kMantissas[attempt % 4];
        int32_t e = exponent + attempt / 4;
        double spacing = std::trunc(m.tick * PowerOfTen(e) / range * h);
        if (spacing >= wanted) {
            chosen = m;
            exponent = e;
            break;
        }
    }
    // A mantissa of 100 is written as 10 with the exponent one higher.
    int32_t tick = chosen.tick;
    int32_t label = chosen.label;
    if (tick == 100) {
        tick = 10;
        label = 50;
        ++exponent;
    }
    result.tick = tick * PowerOfTen(exponent);
    result.label = label * PowerOfTen(exponent);
    if (label == 250 && range / result.label < 2.0)
        result.label = 2.0 * result.tick;
    int32_t decimals = -exponent - 1 + (tick == 25 ? 1 : 0);
    result.decimals = std::clamp(decimals, 0, kMostAxisDecimals);
    return result;
}

int32_t ThousandsExponent(double low, double high)
{
    double largest = std::max(std::fabs(low), std::fabs(high));
    if (largest == 0.0 || !std::isfinite(largest))
        largest = 1.0;
    int32_t k = DecimalExponent(largest);
    return k - ((k + 30) % 3);
}

bool WidenFlatRange(double& low, double& high)
{
    double spread = high - low;
    if (spread > 0.0001 && std::fabs(high) + std::fabs(low) < 10000.0 * spread)
        return false;
    high += std::fabs(high) * 0.001 + 1.0;
    low -= std::fabs(low) * 0.001 + 1.0;
    return true;
}

}  // namespace vek
