// Tests of RecordPool: every record handed out is zero but for its header, new or reused.
#include "model/cards/RecordPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

namespace vek {
namespace {

struct TestRecord {
    PoolRecordHeader header;
    uint8_t body[40];
};

bool BodyIsZero(const TestRecord& record)
{
    static const uint8_t zero[sizeof record.body] = {};
    return std::memcmp(record.body, zero, sizeof zero) == 0;
}

TEST(RecordPoolTest, NewAndReusedRecordsStartZeroed)
{
    RecordPool pool(int32_t(sizeof(TestRecord)), 20);
    for (int32_t i = 0; i < 2500; ++i) {
        auto* record = static_cast<TestRecord*>(pool.Alloc());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->header.index, uint32_t(i));
        EXPECT_EQ(record->header.next, kNoRecord);
        ASSERT_TRUE(BodyIsZero(*record)) << "new record " << i;
        std::memset(record->body, 0xC3, sizeof record->body);
    }
    // Freed records come back first, cleared of what they held.
    for (uint32_t index : {7u, 1500u, 2499u})
        pool.Free(index);
    for (uint32_t index : {2499u, 1500u, 7u}) {
        auto* record = static_cast<TestRecord*>(pool.Alloc());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->header.index, index);
        EXPECT_TRUE(BodyIsZero(*record)) << "reused record " << index;
    }
    // After the pool is cleared, its new records are zero again.
    pool.Clear();
    auto* record = static_cast<TestRecord*>(pool.Alloc());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->header.index, 0u);
    EXPECT_TRUE(BodyIsZero(*record));
    EXPECT_EQ(pool.LiveCount(), 1);
}

// A run gives the records that as many Allocs would give, in the same order: the free list's head
// alone while it has one, else new records up to the end of their page.
TEST(RecordPoolTest, RunsGiveTheRecordsOfAllocOneByOne)
{
    RecordPool pool(int32_t(sizeof(TestRecord)), 20);
    RecordPool single(int32_t(sizeof(TestRecord)), 20);
    const int32_t kWanted[] = {1, 3, 1000, 100, 2000, 5};  // the fourth and fifth end at a page's end
    const int32_t kGot[] = {1, 3, 1000, 20, 1024, 5};
    for (size_t r = 0; r < std::size(kWanted); ++r) {
        SCOPED_TRACE(::testing::Message() << "run " << r);
        if (r == 5) {
            for (RecordPool* each : {&pool, &single}) {
                each->Free(4);
                each->Free(2000);
            }
        }
        int32_t got = 0;
        auto* run = static_cast<TestRecord*>(pool.AllocRun(kWanted[r], got));
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(got, r == 5 ? 1 : kGot[r]);  // a freed record comes alone
        for (int32_t k = 0; k < got; ++k) {
            auto* expected = static_cast<TestRecord*>(single.Alloc());
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(run[k].header.index, expected->header.index);
            EXPECT_EQ(static_cast<void*>(&run[k]), pool.At(expected->header.index));
            EXPECT_EQ(run[k].header.next, kNoRecord);
            EXPECT_TRUE(BodyIsZero(run[k]));
            std::memset(run[k].body, 0xC3, sizeof run[k].body);
        }
        EXPECT_EQ(pool.LiveCount(), single.LiveCount());
        EXPECT_EQ(pool.ElementCount(), single.ElementCount());
        EXPECT_EQ(pool.FreeCount(), single.FreeCount());
    }
}

// A walk's step reaches the record a link names, whether the record follows on the same page (taken
// by the record size), starts the next page, lies past the last record, elsewhere or nowhere.
TEST(RecordPoolTest, FollowingGivesTheRecordALinkNames)
{
    RecordPool pool(int32_t(sizeof(TestRecord)), 20);
    const int32_t count = 2 * PagedArray::kPageElements + 40;
    for (int32_t i = 0; i < count; ++i)
        ASSERT_NE(pool.Alloc(), nullptr);
    const uint32_t last = uint32_t(count - 1);
    const uint32_t pageEnd = uint32_t(PagedArray::kPageElements - 1);
    const struct {
        uint32_t from;
        uint32_t next;
    } kSteps[] = {
        {0, 1}, {5, 6}, {pageEnd - 1, pageEnd}, {pageEnd, pageEnd + 1}, {pageEnd + 1, pageEnd + 2},
        {last, last + 1}, {last - 1, last}, {3, 2000}, {2000, 3}, {7, kNoRecord}, {9, 9},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(::testing::Message() << step.from << " -> " << step.next);
        const auto* record = pool.Get<TestRecord>(step.from);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(pool.Following(record, step.from, step.next), pool.Get<TestRecord>(step.next));
    }
}

}  // namespace
}  // namespace vek
