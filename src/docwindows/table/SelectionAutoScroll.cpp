// SelectionAutoScroll: the pacing of the scroll steps while a selection is dragged past the grid's edge.
#include "docwindows/table/SelectionAutoScroll.h"

#include <algorithm>

namespace vek {

int32_t SelectionAutoScroll::Step(int32_t y, int32_t height, int64_t nowMs)
{
    const bool above = y < 0;
    const bool below = y >= height - 2;
    if (!above && !below) {
        scrolling = false;
        return 0;
    }
    const int32_t direction = above ? -1 : 1;
    if (!scrolling) {
        scrolling = true;
        nextStepMs = nowMs + kFirstDelayMs;
        return direction;
    }
    if (nowMs < nextStepMs)
        return 0;
    nextStepMs = nowMs + kRepeatDelayMs;
    // 64-bit: a pointer far outside must not overflow the distance.
    const int64_t distance = above ? -int64_t(y) : std::max<int64_t>(int64_t(y) - height, 0);
    return direction * int32_t(std::min<int64_t>(distance / 16 + 1, 1 << 20));
}

}  // namespace vek
