// TableRegionTest: tables cut from the region made ready ahead of use: front to back, aligned, never
// past its end, and which blocks it holds. The region is a fake address: nothing here touches it.
#include "platform/TableRegion.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vek {
namespace {

constexpr std::uintptr_t kStart = 0x100000;

void* At(std::uintptr_t offset) { return reinterpret_cast<void*>(kStart + offset); }

TEST(TableRegionTest, CutsFrontToBackAlignedUntilTheRestIsTooShort)
{
    TableRegion region;
    EXPECT_EQ(region.Cut(64), nullptr) << "nothing placed";
    region.Place(At(0), 1024);
    struct Case {
        std::size_t bytes;
        void* cut;
        std::size_t remaining;
    };
    const Case cases[] = {
        {0, nullptr, 1024},      // no table
        {100, At(0), 896},       // rounded up to 128
        {64, At(128), 832},      // exactly aligned
        {1000, nullptr, 832},    // longer than the rest: the rest stays
        {SIZE_MAX, nullptr, 832},  // rounding would wrap
        {832, At(192), 0},       // the rest exactly
        {1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(region.Cut(c.bytes), c.cut);
        EXPECT_EQ(region.RemainingBytes(), c.remaining);
    }
}

TEST(TableRegionTest, HoldsOnlyBlocksInsideTheRegion)
{
    TableRegion region;
    EXPECT_FALSE(region.Holds(At(0))) << "nothing placed";
    region.Place(At(0), 4096);
    EXPECT_TRUE(region.Holds(At(0)));
    EXPECT_TRUE(region.Holds(At(4095)));
    EXPECT_FALSE(region.Holds(At(4096)));
    EXPECT_FALSE(region.Holds(reinterpret_cast<void*>(kStart - 64)));
    EXPECT_FALSE(region.Holds(nullptr));
}

}  // namespace
}  // namespace vek
