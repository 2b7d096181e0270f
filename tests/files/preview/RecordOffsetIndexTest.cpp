// The record index of the import preview: record starts in groups of sixteen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "files/preview/RecordOffsetIndex.h"

namespace vek {
namespace {

// Guards against 16-bit deltas: sixteen records of 10,000 bytes span more than 65,536 bytes, and a
// delta cut to 16 bits gave every record after the sixth a wrong start.
TEST(RecordOffsetIndexTest, GroupsSpanningMoreThan64KibKeepExactStarts)
{
    RecordOffsetIndex index;
    std::vector<int64_t> starts;
    int64_t offset = 3;
    for (int32_t i = 0; i < 7 * RecordOffsetIndex::kGroupRecords; ++i) {
        starts.push_back(offset);
        ASSERT_TRUE(index.Append(offset));
        offset += i % 7 == 0 ? 10'000 : 17;
    }
    // Past 4 GiB in the file: a new group's first record and one after it.
    for (int64_t far : {int64_t(5) << 32, (int64_t(5) << 32) + 70'000}) {
        starts.push_back(far);
        ASSERT_TRUE(index.Append(far));
    }
    ASSERT_EQ(index.Count(), int64_t(starts.size()));
    for (size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(index.Start(int64_t(i)), starts[i]);
    }
    EXPECT_EQ(index.Start(-1), -1);
    EXPECT_EQ(index.Start(index.Count()), -1);

    index.Truncate(17);
    EXPECT_EQ(index.Count(), 17);
    EXPECT_EQ(index.Start(16), starts[16]);
    EXPECT_EQ(index.Start(17), -1);
    // Appending after a truncation continues the group that was cut.
    ASSERT_TRUE(index.Append(starts[16] + 1));
    EXPECT_EQ(index.Start(17), starts[16] + 1);
    // The cut index still refuses a start before its new last one.
    index.Truncate(3);
    EXPECT_FALSE(index.Append(starts[2] - 1));
    ASSERT_TRUE(index.Append(starts[2]));
    EXPECT_EQ(index.Start(3), starts[2]);
    index.Clear();
    EXPECT_EQ(index.Count(), 0);
    // An emptied index takes any start again.
    ASSERT_TRUE(index.Append(0));
    EXPECT_EQ(index.Start(0), 0);
}

TEST(RecordOffsetIndexTest, RefusesStartsItCannotHold)
{
    RecordOffsetIndex index;
    EXPECT_FALSE(index.Append(-1));
    ASSERT_TRUE(index.Append(100));
    EXPECT_FALSE(index.Append(99));  // before the previous record
    // 4 GiB after the group's first record does not fit a 32-bit delta; one byte less does.
    EXPECT_FALSE(index.Append(100 + (int64_t(1) << 32)));
    ASSERT_TRUE(index.Append(100 + (int64_t(1) << 32) - 1));
    EXPECT_EQ(index.Count(), 2);
    EXPECT_EQ(index.Start(1), 100 + (int64_t(1) << 32) - 1);
}

}  // namespace
}  // namespace vek
