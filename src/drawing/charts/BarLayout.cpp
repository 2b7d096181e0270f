// BarLayout: bar lists, their order and their extents across the value axis.
#include "drawing/charts/BarLayout.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

struct CrossExtent {
    int32_t start = 0;
    int32_t end = 0;
};

// The bar lengths in series order (0 for no bar).
std::vector<int32_t> BarLengths(const BarGroupInput& input)
{
    std::vector<int32_t> lengths(input.values.size(), 0);
    double positiveSum = 0.0;
    double negativeSum = 0.0;
    for (size_t i = 0; i < input.values.size(); ++i) {
        double v = input.values[i];
        if (!std::isfinite(v))
            continue;
        if (input.arrangement == BarArrangement::Stacked) {
            if (v > 0.0)
                v = positiveSum += v;
            else if (v < 0.0)
                v = negativeSum += v;
            else
                continue;
        }
        lengths[i] = input.scale.Length(v);
    }
    return lengths;
}

// Across the axis, for the bar at `position` among the series (`count` of them) that is the
// `order`-th drawn of its list (`listSize` bars).
CrossExtent RowExtent(const BarGroupInput& input, int32_t position, int32_t count, int32_t order, int32_t listSize)
{
    const int32_t y = input.crossStart;
    const int32_t h = input.crossWidth - 1;
    switch (input.arrangement) {
    case BarArrangement::Slots: {
        int32_t slot = h / count;
        if (slot >= kLeastRowBarThickness || h <= kLeastRowBarThickness || count < 2)
            return {y + position * slot, y + position * slot + slot};
        // Slots too thin to see: bars of the least thickness, spread evenly over the row and
        // overlapping; the shorter ones are drawn over the longer, so each shows whole at its end.
        const int32_t start = position * (h - kLeastRowBarThickness) / (count - 1);
        return {y + start, y + start + kLeastRowBarThickness};
    }
    case BarArrangement::Staggered: {
        int32_t step = count < h ? h / (count + 1) : count == h ? 1 : 0;
        int32_t height = count < h ? h - (count - 1) * step : 1;
        return {y + position * step, y + position * step + height};
    }
    case BarArrangement::Nested:
        return {y, y + std::min(h, std::max(h - order * (h / listSize), kLeastRowBarThickness))};
    case BarArrangement::Overlaid:
    case BarArrangement::Stacked:
        break;
    }
    return {y, y + h};
}

CrossExtent PeriodExtent(const BarGroupInput& input, int32_t position, int32_t count, int32_t order)
{
    const int32_t x = input.crossStart;
    const int32_t span = input.crossWidth;
    auto slotted = [&] {
        int32_t slot = (span - 1) / count;
        int32_t inset = slot > 2 ? 1 : 0;
        return CrossExtent{x + inset + position * slot, x + inset + position * slot + slot};
    };
    switch (input.arrangement) {
    case BarArrangement::Slots:
        return slotted();
    case BarArrangement::Staggered:
        if (span > 2 * count)
            return {x + position * (span / count), x + span};
        return slotted();
    case BarArrangement::Nested:
        return {x, x + span - order * (span / count)};
    case BarArrangement::Overlaid:
    case BarArrangement::Stacked:
        break;
    }
    return {x, x + span};
}

Rect BarRect(const BarGroupInput& input, int32_t length, CrossExtent cross)
{
    int32_t zero = input.scale.ZeroPixel();
    // A bar that runs back from zero keeps the zero pixel, as the one running forward starts on it.
    int32_t from = length > 0 ? zero : zero + length;
    int32_t to = length > 0 ? zero + length : zero + 1;
    from = std::clamp(from, -kLargestChartPixel, kLargestChartPixel);
    to = std::clamp(to, -kLargestChartPixel, kLargestChartPixel);
    if (input.direction == BarDirection::Horizontal)
        return MakeRect(from, cross.start, to, cross.end);
    return MakeRect(cross.start, from, cross.end, to);
}

}  // namespace

std::vector<PlacedBar> LayOutBarGroup(const BarGroupInput& input)
{
    std::vector<PlacedBar> bars;
    const int32_t count = int32_t(input.values.size());
    if (count == 0)
        return bars;
    std::vector<int32_t> lengths = BarLengths(input);
    for (int32_t sign : {-1, 1}) {
        std::vector<int32_t> list;
        for (int32_t i = 0; i < count; ++i) {
            if (lengths[size_t(i)] * sign > 0)
                list.push_back(i);
        }
        // Longest first; of equal lengths the later series first.
        std::stable_sort(list.begin(), list.end(), [&](int32_t a, int32_t b) {
            int32_t la = std::abs(lengths[size_t(a)]);
            int32_t lb = std::abs(lengths[size_t(b)]);
            return la != lb ? la > lb : a > b;
        });
        const int32_t listSize = int32_t(list.size());
        for (int32_t order = 0; order < listSize; ++order) {
            int32_t series = list[size_t(order)];
            CrossExtent cross = input.crossRule == BarCrossRule::Rows
                                    ? RowExtent(input, series, count, order, listSize)
                                    : PeriodExtent(input, series, count, order);
            int32_t length = lengths[size_t(series)];
            bars.push_back({series, length, BarRect(input, length, cross)});
        }
    }
    return bars;
}

int32_t HitTestBars(std::span<const PlacedBar> bars, Point point, const ValueScale& scale, BarDirection direction)
{
    int32_t along = direction == BarDirection::Horizontal ? point.h : point.v;
    if (along == scale.ZeroPixel())
        return -1;
    for (size_t i = bars.size(); i-- > 0;) {
        if (IsPointInRect(point, bars[i].rect))
            return int32_t(i);
    }
    return -1;
}

}  // namespace vek
