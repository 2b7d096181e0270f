// ValueScale: where the values of a chart lie along one axis, and the ticks of that axis.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vek {

// Where a value that cannot be drawn (infinite, not a number) is put: far outside any window.
inline constexpr int32_t kUndrawablePixel = -16000;
// Bar edges and other pixels beyond this are clamped, so very long bars stay drawable.
inline constexpr int32_t kLargestChartPixel = 32760;

// A linear map from values to pixels: `low` lies at `lowPixel` and `high` at `highPixel`; a reversed
// axis (or a vertical one, which grows upwards) simply has lowPixel beyond highPixel. The pixel of
// zero is rounded first and every value placed from it, so bars that start at zero and the ticks meet
// exactly. An empty or not finite range maps everything to lowPixel.
class ValueScale {
public:
    ValueScale() = default;
    ValueScale(double low, double high, int32_t lowPixel, int32_t highPixel);

    double Low() const { return low; }
    double High() const { return high; }
    // Pixels per value unit, negative where the pixels run against the values.
    double PixelsPerUnit() const { return pixelsPerUnit; }
    int32_t ZeroPixel() const { return zeroPixel; }
    // The nearest pixel (halves away from zero), clamped to ±kLargestChartPixel; kUndrawablePixel for a
    // value that is not finite.
    int32_t Pixel(double value) const;
    // The signed distance in pixels of the value from the zero pixel (a bar's length).
    int32_t Length(double value) const;
    // The value at a pixel; low for a scale without a range.
    double Value(int32_t pixel) const;

private:
    double low = 0.0;
    double high = 1.0;
    double pixelsPerUnit = 0.0;
    int32_t zeroPixel = 0;
};

// The values of the ticks from the first multiple of the step at or above low up to the last one
// before high + step (the first one always); at most kMostAxisTicks, none for a step that is not
// positive and finite.
inline constexpr int32_t kMostAxisTicks = 1000;
std::vector<double> AxisTickValues(double low, double high, double step);

// The labels of an axis that fit, evenly: the ticks lie on multiples of `step` (values), and every
// k-th of them counted from zero is labelled, for the least k of 1, 2, 5, 10, 20, 50 ... at which each
// of those labels, of the given width centred on its tick, keeps `gap` pixels from the one before.
// Walking from the low end, a label that would pass the axis's pixels (first to last, either way
// round) is left out; no other is, so that no tick between two labels goes without one. The indices
// of the kept ticks.
std::vector<int32_t> FittingAxisLabels(std::span<const double> values, double step, std::span<const int32_t> pixels,
                                       std::span<const int32_t> widths, int32_t firstPixel, int32_t lastPixel,
                                       int32_t gap);

}  // namespace vek
