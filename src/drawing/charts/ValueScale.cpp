// ValueScale: value to pixel, ticks and the labels that fit.
#include "drawing/charts/ValueScale.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

int32_t ClampPixel(double pixel)
{
    return int32_t(std::clamp(pixel, double(-kLargestChartPixel), double(kLargestChartPixel)));
}

}  // namespace

ValueScale::ValueScale(double lowValue, double highValue, int32_t lowPixel, int32_t highPixel)
    : low(lowValue), high(highValue), zeroPixel(lowPixel)
{
    double range = high - low;
    if (!std::isfinite(range) || range <= 0.0)
        return;
    pixelsPerUnit = double(highPixel - lowPixel) / range;
    zeroPixel = ClampPixel(std::round(lowPixel - low * pixelsPerUnit));
}

int32_t ValueScale::Pixel(double value) const
{
    if (!std::isfinite(value))
        return kUndrawablePixel;
    return ClampPixel(std::round(value * pixelsPerUnit + zeroPixel));
}

int32_t ValueScale::Length(double value) const
{
    if (!std::isfinite(value))
        return 0;
    return ClampPixel(std::round(value * pixelsPerUnit));
}

double ValueScale::Value(int32_t pixel) const
{
    return pixelsPerUnit != 0.0 ? (pixel - zeroPixel) / pixelsPerUnit : low;
}

std::vector<double> AxisTickValues(double low, double high, double step)
{
    std::vector<double> ticks;
    if (!std::isfinite(step) || step <= 0.0 || !std::isfinite(low) || !std::isfinite(high))
        return ticks;
    // Each tick is the next multiple of the step; the small excess keeps a tick that lies on a
    // multiple from being found again.
    double t = low - step / 1000.0;
    while (int32_t(ticks.size()) < kMostAxisTicks) {
        t = std::floor(t / step + 1.00001) * step;
        ticks.push_back(t);
        if (high < t + step)
            break;
    }
    return ticks;
}

std::vector<int32_t> FittingAxisLabels(std::span<const double> values, double step, std::span<const int32_t> pixels,
                                       std::span<const int32_t> widths, int32_t firstPixel, int32_t lastPixel,
                                       int32_t gap)
{
    const size_t count = std::min({values.size(), pixels.size(), widths.size()});
    const bool forward = lastPixel >= firstPixel;
    // The labels every `stride` ticks from zero, or nothing when two of them come too close.
    auto every = [&](int64_t stride, std::vector<int32_t>& kept) {
        kept.clear();
        int32_t limit = firstPixel;
        for (size_t i = 0; i < count; ++i) {
            const double multiple = step > 0.0 && std::isfinite(values[i] / step) ? std::round(values[i] / step) : 0.0;
            if (std::fmod(std::fabs(multiple), double(stride)) != 0.0)
                continue;
            const int32_t half = (widths[i] - 1) / 2;
            const int32_t x = pixels[i];
            const bool inside = forward ? x - half > firstPixel && x + half < lastPixel
                                        : x + half < firstPixel && x - half > lastPixel;
            if (!inside)
                continue;
            if (forward ? x - half <= limit : x + half >= limit)
                return false;
            kept.push_back(int32_t(i));
            limit = forward ? x + half + gap : x - half - gap;
        }
        return true;
    };
    std::vector<int32_t> kept;
    for (int64_t decade = 1; decade <= int64_t(kMostAxisTicks); decade *= 10) {
        for (int64_t factor : {1, 2, 5}) {
            if (every(decade * factor, kept))
                return kept;
        }
    }
    // Not even one label in a thousand ticks keeps clear: the first that fits alone.
    (void)every(int64_t(kMostAxisTicks) * 10, kept);
    kept.resize(std::min<size_t>(kept.size(), 1));
    return kept;
}

}  // namespace vek
