// SelectionAutoScroll: how far the grid scrolls while cells are selected with the pointer past its edge.
#pragma once

#include <cstdint>

namespace vek {

// A pointer above the body view, or less than 2 pixels above its bottom edge or below it, scrolls the
// grid by rows towards it: one row at once, then, from 450 ms later, distance / 16 + 1 rows (distance
// in pixels beyond the edge) every 100 ms. Back inside, the timing starts afresh.
class SelectionAutoScroll {
public:
    static constexpr int64_t kFirstDelayMs = 450;
    static constexpr int64_t kRepeatDelayMs = 100;

    // Rows to scroll now (negative: up) for the pointer's y in a body view `height` pixels high, at the
    // program clock's `nowMs`.
    [[nodiscard]] int32_t Step(int32_t y, int32_t height, int64_t nowMs);

private:
    bool scrolling = false;
    int64_t nextStepMs = 0;
};

}  // namespace vek
