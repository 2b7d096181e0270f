// LargeTableTest: the per-row tables of the computations keep their elements' alignment, whatever
// the heap hands out, and give every block back (the sanitizer's leak check watches the last).
#include "foundation/memory/LargeTable.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vek {
namespace {

struct alignas(32) WideRow {
    double sum;
    int32_t count;
};

TEST(LargeTableTest, TablesKeepTheirAlignmentAsTheyGrow)
{
    const std::size_t counts[] = {1, 3, 1000, 100000, 300000};
    for (std::size_t count : counts) {
        SCOPED_TRACE(count);
        LargeTable<WideRow> rows(count, WideRow{1.5, 2});
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(rows.data()) % alignof(WideRow), 0u);
        rows.push_back(WideRow{2.5, 3});
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(rows.data()) % alignof(WideRow), 0u);
        EXPECT_EQ(rows.front().count, 2);
        EXPECT_EQ(rows.back().sum, 2.5);
        LargeTable<int32_t> plain(count, -1);
        EXPECT_EQ(plain[count - 1], -1);
    }
}

TEST(LargeTableTest, ArraysAreHadOrReportedMissing)
{
    LargeArray<WideRow> wide = AllocateLargeArray<WideRow>(5000);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.get()) % alignof(WideRow), 0u);
    wide[4999].count = 7;
    EXPECT_EQ(wide[4999].count, 7);
    EXPECT_EQ(AllocateLargeArray<int32_t>(SIZE_MAX / 2), nullptr) << "more than the address space";
    LargeArray<int32_t> empty;
    empty.reset();
}

}  // namespace
}  // namespace vek
