// KeptTablesTest: which released tables the heap keeps for reuse, which one a new table takes, and
// which go back when the slots or the bytes run over. The blocks are fake addresses: nothing here
// touches them.
#include "platform/KeptTables.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vek {
namespace {

void* Fake(std::uintptr_t n) { return reinterpret_cast<void*>(n * 4096); }

constexpr std::size_t kLeast = 100;
constexpr std::size_t kLimit = 1000;

TEST(KeptTablesTest, ATableTakesTheSmallestKeptBlockUpToTwiceItsSize)
{
    KeptTables kept(kLeast, kLimit);
    KeptTables::Released released{};
    EXPECT_EQ(kept.Keep(Fake(1), 400, released), 0u);
    EXPECT_EQ(kept.Keep(Fake(2), 250, released), 0u);
    EXPECT_EQ(kept.Keep(Fake(3), 200, released), 0u);
    EXPECT_EQ(kept.KeptBytes(), 850u);
    struct Case {
        std::size_t bytes;
        void* taken;
    };
    const Case cases[] = {
        {99, nullptr},     // below the least size: never from the kept ones
        {401, nullptr},    // larger than every kept block
        {190, Fake(3)},    // 200 is the smallest that fits
        {190, Fake(2)},    // then 250
        {190, nullptr},    // 400 is more than twice
        {200, Fake(1)},    // exactly twice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(kept.Take(c.bytes), c.taken);
    }
    EXPECT_EQ(kept.KeptCount(), 0u);
    EXPECT_EQ(kept.KeptBytes(), 0u);
}

TEST(KeptTablesTest, TheOldestGoBackWhenBytesOrSlotsRunOver)
{
    KeptTables kept(kLeast, kLimit);
    KeptTables::Released released{};
    // Outside least..limit a block goes straight back.
    ASSERT_EQ(kept.Keep(Fake(1), 50, released), 1u);
    EXPECT_EQ(released[0], Fake(1));
    ASSERT_EQ(kept.Keep(Fake(2), 1001, released), 1u);
    EXPECT_EQ(released[0], Fake(2));
    // Over the bytes: the oldest go until the new one fits.
    EXPECT_EQ(kept.Keep(Fake(3), 400, released), 0u);
    EXPECT_EQ(kept.Keep(Fake(4), 400, released), 0u);
    ASSERT_EQ(kept.Keep(Fake(5), 300, released), 1u);
    EXPECT_EQ(released[0], Fake(3));
    EXPECT_EQ(kept.KeptBytes(), 700u);
    ASSERT_EQ(kept.Keep(Fake(6), 1000, released), 2u);
    EXPECT_EQ(released[0], Fake(4));
    EXPECT_EQ(released[1], Fake(5));
    EXPECT_EQ(kept.KeptCount(), 1u);
    // Over the slots: the oldest goes for each block past them.
    KeptTables many(1, std::size_t(1) << 20);
    for (std::uintptr_t i = 0; i < KeptTables::kSlots; ++i)
        ASSERT_EQ(many.Keep(Fake(10 + i), 10, released), 0u);
    ASSERT_EQ(many.Keep(Fake(99), 10, released), 1u);
    EXPECT_EQ(released[0], Fake(10));
    EXPECT_EQ(many.KeptCount(), KeptTables::kSlots);
    EXPECT_EQ(many.Take(10), Fake(11)) << "equal sizes: the first kept of them";
}

}  // namespace
}  // namespace vek
