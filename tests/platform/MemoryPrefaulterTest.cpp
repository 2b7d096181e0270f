// Tests of MemoryPrefaulter and of the zeroed blocks the heap cuts while it prefaults: pages asked for
// become present without their contents changing, one worker thread asks for nothing, and zeroed
// blocks stay zero and apart across regions.
#include "platform/MemoryPrefaulter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "foundation/memory/Sanitizers.h"
#include "platform/LargePageHeap.h"
#include "platform/WorkerThreads.h"

namespace vek {
namespace {

constexpr std::size_t kMapBytes = std::size_t(16) << 20;

// An anonymous private mapping, unmapped at the end of the test.
class Mapping {
public:
    Mapping() : bytes(static_cast<char*>(mmap(nullptr, kMapBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {}
    ~Mapping()
    {
        if (bytes != MAP_FAILED)
            munmap(bytes, kMapBytes);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    // How many of the system pages in [from, to) are present.
    std::size_t PresentPages(std::size_t from, std::size_t to) const
    {
        const auto page = std::size_t(sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> present((to - from) / page);
        if (mincore(bytes + from, to - from, present.data()) != 0)
            return 0;
        return std::size_t(std::count_if(present.begin(), present.end(), [](unsigned char c) { return (c & 1) != 0; }));
    }

    char* const bytes;
};

class MemoryPrefaulterTest : public ::testing::Test {
protected:
    void TearDown() override { SetWorkerThreadCount(0); }
};

TEST_F(MemoryPrefaulterTest, AskedPagesBecomePresentWithTheirContentsKept)
{
    Mapping mapping;
    ASSERT_NE(mapping.bytes, MAP_FAILED);
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    // Small pages only, so that presence is counted page by page.
    (void)madvise(mapping.bytes, kMapBytes, MADV_NOHUGEPAGE);
    std::memcpy(mapping.bytes + 5 * page + 7, "kept", 4);
    SetWorkerThreadCount(2);
    MemoryPrefaulter prefaulter;
    // Unaligned ends: only the whole pages inside are asked for.
    ASSERT_TRUE(prefaulter.Request(0, reinterpret_cast<std::uintptr_t>(mapping.bytes) + 3,
                                   reinterpret_cast<std::uintptr_t>(mapping.bytes) + 6 * (std::size_t(1) << 20) + 5));
    ASSERT_TRUE(prefaulter.Request(1, reinterpret_cast<std::uintptr_t>(mapping.bytes) + 8 * (std::size_t(1) << 20),
                                   reinterpret_cast<std::uintptr_t>(mapping.bytes) + 10 * (std::size_t(1) << 20)));
    prefaulter.WaitUntilIdle();
    if (!prefaulter.Supported())
        GTEST_SKIP() << "this kernel cannot populate pages";
    const std::size_t mb = std::size_t(1) << 20;
    EXPECT_EQ(mapping.PresentPages(0, page), 0u) << "the partial page at the start";
    EXPECT_EQ(mapping.PresentPages(page, 6 * mb), 6 * mb / page - 1);
    EXPECT_EQ(mapping.PresentPages(6 * mb, 8 * mb), 0u) << "the partial page at the end and what lies between";
    EXPECT_EQ(mapping.PresentPages(8 * mb, 10 * mb), 2 * mb / page);
    EXPECT_EQ(mapping.PresentPages(10 * mb, kMapBytes), 0u);
    EXPECT_EQ(std::memcmp(mapping.bytes + 5 * page + 7, "kept", 4), 0);
    EXPECT_EQ(mapping.bytes[6 * mb - 1], 0);
}

TEST_F(MemoryPrefaulterTest, OneWorkerThreadOrNoWholePageAsksForNothing)
{
    Mapping mapping;
    ASSERT_NE(mapping.bytes, MAP_FAILED);
    (void)madvise(mapping.bytes, kMapBytes, MADV_NOHUGEPAGE);
    auto start = reinterpret_cast<std::uintptr_t>(mapping.bytes);
    MemoryPrefaulter prefaulter;
    SetWorkerThreadCount(1);
    EXPECT_FALSE(prefaulter.Request(0, start, start + kMapBytes));
    SetWorkerThreadCount(2);
    EXPECT_FALSE(prefaulter.Request(0, start + 1, start + 100)) << "inside one page";
    EXPECT_FALSE(prefaulter.Request(0, start + 100, start)) << "an empty range";
    EXPECT_FALSE(prefaulter.Request(MemoryPrefaulter::kLaneCount, start, start + kMapBytes)) << "no such lane";
    prefaulter.WaitUntilIdle();
    EXPECT_EQ(mapping.PresentPages(0, kMapBytes), 0u);
}

TEST_F(MemoryPrefaulterTest, ZeroedBlocksStayZeroAndApartAcrossRegions)
{
    // More than one region's worth of record pages of mixed sizes, cut while the pages ahead are being
    // made present and the next region is mapped early; every block comes zero and none overlaps.
    for (int32_t threads : {1, 4}) {
        SCOPED_TRACE(threads);
        SetWorkerThreadCount(threads);
        LargePageHeap heap;
        struct Block {
            unsigned char* bytes;
            std::size_t size;
        };
        std::vector<Block> blocks;
        std::size_t total = 0;
        for (std::size_t i = 0; total < (std::size_t(150) << 20); ++i) {
            std::size_t size = i % 7 == 6 ? (std::size_t(3) << 20) + 100 : 4096 + 8192 * (i % 5) + 64 * (i % 3);
            auto* bytes = static_cast<unsigned char*>(heap.AllocateZeroed(size));
            ASSERT_NE(bytes, nullptr);
            ASSERT_TRUE(std::all_of(bytes, bytes + size, [](unsigned char c) { return c == 0; })) << "block " << i;
            std::memset(bytes, int(i % 251) + 1, size);
            blocks.push_back({bytes, size});
            total += size;
        }
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const Block& block = blocks[i];
            ASSERT_TRUE(std::all_of(block.bytes, block.bytes + block.size, [&](unsigned char c) { return c == i % 251 + 1; }))
                << "block " << i << " was written by another";
        }
        // A released block comes back zero.
        heap.ReleaseZeroed(blocks[3].bytes, blocks[3].size);
        auto* again = static_cast<unsigned char*>(heap.AllocateZeroed(blocks[3].size));
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(std::all_of(again, again + blocks[3].size, [](unsigned char c) { return c == 0; }));
        heap.ReleaseZeroed(again, blocks[3].size);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (i != 3)
                heap.ReleaseZeroed(blocks[i].bytes, blocks[i].size);
        }
    }
}

// A read's working buffers come zero and take nothing of the record pages' region: the record page
// cut after them lies right after the one before, so the pages made present ahead of the records stay
// where the records need them.
TEST_F(MemoryPrefaulterTest, WorkingBuffersLeaveTheRecordRegionAlone)
{
    if (VEK_ASAN)
        GTEST_SKIP() << "sanitizer builds take every block from the C heap";
    LargePageHeap heap;
    const std::size_t page = 8192;
    auto* first = static_cast<unsigned char*>(heap.AllocateZeroed(page));
    ASSERT_NE(first, nullptr);
    std::vector<std::pair<unsigned char*, std::size_t>> working;
    for (std::size_t size : {std::size_t(4096), std::size_t(40000), std::size_t(300000)}) {
        auto* bytes = static_cast<unsigned char*>(heap.AllocateWorking(size));
        ASSERT_NE(bytes, nullptr);
        EXPECT_TRUE(std::all_of(bytes, bytes + size, [](unsigned char c) { return c == 0; }));
        std::memset(bytes, 0x5a, size);
        working.emplace_back(bytes, size);
    }
    auto* second = static_cast<unsigned char*>(heap.AllocateZeroed(page));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, first + page);
    for (const auto& [bytes, size] : working)
        heap.ReleaseWorking(bytes, size);
    heap.ReleaseZeroed(second, page);
    heap.ReleaseZeroed(first, page);
}

}  // namespace
}  // namespace vek
