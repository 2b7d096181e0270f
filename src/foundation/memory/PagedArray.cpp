// PagedArray: allocating, copying and releasing the pages of fixed-size records.
#include "foundation/memory/PagedArray.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "foundation/memory/BlockAllocator.h"

namespace vek {

namespace {

// The largest record: a page of 1024 records stays below 2 GB.
constexpr int32_t kLargestElement = std::numeric_limits<int32_t>::max() / PagedArray::kPageElements;

// Rounds n records up to whole pages, in 64 bits so that n near the 32-bit limit cannot overflow:
// with 1024 records a page, n = 0 gives 0, n = 1024 gives 1 and n = 1025 gives 2.
int32_t PagesFor(int32_t n) { return int32_t((int64_t(n) + PagedArray::kPageElements - 1) >> PagedArray::kPageShift); }

// Narrows the records of a page from `from` to `to` bytes in place by dropping from - to bytes at
// offset `at`. Records move towards the page start, first to last, so no record is overwritten before
// it has moved.
void NarrowPageInPlace(uint8_t* page, int32_t from, int32_t to, int32_t at)
{
    const int32_t dropped = from - to;
    for (int32_t e = 0; e < PagedArray::kPageElements; ++e) {
        uint8_t* target = page + std::size_t(e) * std::size_t(to);
        const uint8_t* source = page + std::size_t(e) * std::size_t(from);
        std::memmove(target, source, std::size_t(at));
        // Each record moves in two parts, the first `at` bytes and then the bytes after the
        // dropped run; memmove is used because a target can overlap its own source.
        std::memmove(target + at, source + at + dropped, std::size_t(to - at));
    }
}

}  // namespace

// Sizes outside 0 .. kLargestElement are clamped. The table starts with kInitialPageSlots slots
// and no pages; each page is made on first use.
PagedArray::PagedArray(int32_t size, int32_t flags, PageFill pageFill)
    : elementSize(std::clamp(size, 0, kLargestElement)), fill(pageFill), pages(kInitialPageSlots, flags)
{
    // A null slot marks a page that does not exist, and every loop over the table tests for it.
    pages.Fill(nullptr);
}

PagedArray::~PagedArray() { Free(); }

// The page table moves whole, so only the new array owns the pages; the source's count drops to 0.
PagedArray::PagedArray(PagedArray&& other) noexcept
    : count(std::exchange(other.count, 0)), elementSize(other.elementSize), fill(other.fill),
      pages(std::move(other.pages))
{
}

PagedArray& PagedArray::operator=(PagedArray&& other) noexcept
{
    if (this != &other) {
        // Releases this array's own pages first, before the other's table replaces its own.
        Free();
        count = std::exchange(other.count, 0);
        elementSize = other.elementSize;
        fill = other.fill;
        pages = std::move(other.pages);
    }
    return *this;
}

uint8_t* PagedArray::AllocatePage(int32_t size) const
{
    // At least 1 byte is asked for, so a record size of 0 still gets a real page and a null result
    // keeps meaning failure.
    std::size_t bytes = std::max<std::size_t>(std::size_t(kPageElements) * std::size_t(size), 1);
    if (fill == PageFill::Zero)
        return static_cast<uint8_t*>(SystemHeapAllocZeroed(bytes));
    return static_cast<uint8_t*>(SystemHeapAlloc(bytes));
}

// `size` must be the record size the page was made with, because zeroed pages are freed with their
// byte count; InsertElementBytes and RemoveElementBytes pass the old size.
void PagedArray::ReleasePage(uint8_t* page, int32_t size) const
{
    if (fill == PageFill::Zero)
        SystemHeapFreeZeroed(page, std::max<std::size_t>(std::size_t(kPageElements) * std::size_t(size), 1));
    else
        SystemHeapFree(page);
}

void PagedArray::ReleasePagesFrom(int32_t first)
{
    // A negative start counts as 0. Each slot is nulled after its release, so a later call cannot
    // free the page twice.
    for (int32_t p = std::max(first, 0); p < pages.Count(); ++p) {
        ReleasePage(Page(p), elementSize);
        pages.Set(p, nullptr);
    }
}

bool PagedArray::GrowTable(int32_t slots)
{
    int32_t old = pages.Count();
    if (slots <= old)
        return true;
    if (!pages.Resize(slots))
        return false;
    // New slots are set to null so that they read as pages not yet made.
    for (int32_t p = old; p < slots; ++p)
        pages.Set(p, nullptr);
    return true;
}

// The copy's table takes the flags of the other array's table.
void PagedArray::PagedArrayCopy(const PagedArray& other) { InitCopy(other, other.pages.Flags()); }

void PagedArray::InitCopy(const PagedArray& other, int32_t flags)
{
    if (this == &other)
        return;
    Free();
    pages = PointerArray(PagesFor(other.count), flags);
    pages.Fill(nullptr);
    CopyPages(other);
    // CopyPages has already set count to the other's count; a table that could not be allocated
    // has no slots, so count falls back to 0.
    if (!pages.Data())
        count = 0;
}

void PagedArray::CopyPages(const PagedArray& other)
{
    if (this == &other)
        return;
    ReleasePagesFrom(0);
    elementSize = other.elementSize;
    count = other.count;
    // Only slots present in both tables are copied. A null source page stays null, and a page
    // whose allocation fails is stored as null.
    const int32_t slots = std::min(pages.Count(), other.pages.Count());
    for (int32_t p = 0; p < slots; ++p) {
        const uint8_t* source = other.Page(p);
        if (!source)
            continue;
        uint8_t* page = AllocatePage(elementSize);
        if (page)
            std::memcpy(page, source, std::size_t(kPageElements) * std::size_t(elementSize));
        pages.Set(p, page);
    }
}

void PagedArray::Free()
{
    ReleasePagesFrom(0);
    pages.Free();
    count = 0;
}

int64_t PagedArray::MemorySize() const
{
    // Each present page counts at full size, however few of its records are in use. With 8-byte
    // records and 3 pages, that is 3 × 1024 × 8 = 24576 bytes on top of the table.
    int64_t size = pages.MemorySize() + 20;
    for (int32_t p = 0; p < pages.Count(); ++p) {
        if (Page(p))
            size += int64_t(kPageElements) * elementSize;
    }
    return size;
}

void* PagedArray::AtGrowPage(int32_t i)
{
    if (i < 0)
        return nullptr;
    // The page is i >> kPageShift and the record within it is i & (kPageElements - 1); with 1024
    // records a page, i = 2050 is record 2 of page 2.
    const int32_t p = i >> kPageShift;
    if (p >= pages.Count()) {
        // Half the table again plus 12 keeps the table's reallocations rare.
        int64_t slots = int64_t(p) + pages.Count() / 2 + kInitialPageSlots;
        // With 24 slots and p = 24, the table grows to 24 + 12 + 12 = 48 slots; the size is capped
        // at the 32-bit limit.
        if (!GrowTable(int32_t(std::min<int64_t>(slots, std::numeric_limits<int32_t>::max()))))
            return nullptr;
    }
    uint8_t* page = Page(p);
    if (!page) {
        page = AllocatePage(elementSize);
        if (!page)
            return nullptr;
        pages.Set(p, page);
    }
    // Writing past the end extends count to i + 1. Pages between the old end and page p stay null.
    count = std::max(count, i + 1);
    return page + std::size_t(elementSize) * std::size_t(i & (kPageElements - 1));
}

bool PagedArray::Reserve(int32_t n)
{
    if (n < 0)
        return false;
    const int32_t needed = PagesFor(n);
    if (!GrowTable(needed))
        return false;
    // Pages are made from the last needed page down to the first. On failure it returns false,
    // keeps the pages made so far and leaves count as it was.
    for (int32_t p = needed - 1; p >= 0; --p) {
        if (Page(p))
            continue;
        uint8_t* page = AllocatePage(elementSize);
        if (!page)
            return false;
        pages.Set(p, page);
    }
    count = std::max(count, n);
    return true;
}

// Grows only the table of slots; no page is made.
bool PagedArray::ReserveTable(int32_t n) { return n >= 0 && GrowTable(PagesFor(n)); }

bool PagedArray::MakePage(int32_t page)
{
    // This does not grow the table; a page outside it is refused.
    if (page < 0 || page >= pages.Count())
        return false;
    if (Page(page))
        return true;
    uint8_t* made = AllocatePage(elementSize);
    pages.Set(page, made);
    return made != nullptr;
}

void PagedArray::Truncate(int32_t n)
{
    n = std::max(n, 0);
    // Keeps the pages that hold records 0 .. n-1. For n = 1500, pages 2 and later are released and
    // page 1 is zeroed from record 476 on; pages filled some other way keep their old bytes.
    ReleasePagesFrom(PagesFor(n));
    if (fill == PageFill::Zero && n < count && (n & (kPageElements - 1)) != 0) {
        // The page that keeps record n - 1 must hold zeros from record n on again.
        if (uint8_t* page = Page(n >> kPageShift)) {
            std::size_t from = std::size_t(elementSize) * std::size_t(n & (kPageElements - 1));
            std::memset(page + from, 0, std::size_t(kPageElements) * std::size_t(elementSize) - from);
        }
    }
    // count never rises here.
    count = std::min(count, n);
}

void PagedArray::SetElement(int32_t i, const void* buffer)
{
    // Where At gives null, the write is dropped.
    if (void* record = At(i))
        std::memcpy(record, buffer, std::size_t(elementSize));
}

void PagedArray::GetElement(void* buffer, int32_t i) const
{
    // A record with no page reads as all zeros.
    if (const void* record = At(i))
        std::memcpy(buffer, record, std::size_t(elementSize));
    else
        std::memset(buffer, 0, std::size_t(elementSize));
}

void PagedArray::CopyElement(int32_t i, int32_t j)
{
    void* target = At(i);
    const void* source = At(j);
    // memmove, because i = j names the same record.
    if (target && source)
        std::memmove(target, source, std::size_t(elementSize));
}

void PagedArray::ZeroElement(int32_t i)
{
    if (void* record = At(i))
        std::memset(record, 0, std::size_t(elementSize));
}

void PagedArray::SwapElements(int32_t i, int32_t j)
{
    auto* a = static_cast<uint8_t*>(At(i));
    auto* b = static_cast<uint8_t*>(At(j));
    if (a && b && a != b)
        std::swap_ranges(a, a + elementSize, b);
}

int32_t PagedArray::CompareElements(int32_t i, int32_t j) const
{
    const void* a = At(i);
    const void* b = At(j);
    // A missing record compares equal. Records compare as unsigned bytes, not as the values they
    // hold.
    if (!a || !b)
        return 0;
    int result = std::memcmp(a, b, std::size_t(elementSize));
    return result > 0 ? 1 : result < 0 ? -1 : 0;
}

void PagedArray::SetElementSize(int32_t size)
{
    // Records of existing pages would otherwise be addressed past their page.
    for (int32_t p = 0; p < pages.Count(); ++p) {
        // Once any page exists, the size stays as it is; a size out of range is also ignored.
        if (Page(p))
            return;
    }
    if (size >= 0 && size <= kLargestElement)
        elementSize = size;
}

// Opens k zero bytes at offset j of every record. With old = 12, k = 4 and j = 8, bytes 0..7 stay,
// 8..11 become zero, and the old 8..11 move to 12..15.
bool PagedArray::InsertElementBytes(int32_t k, int32_t j)
{
    const int32_t old = elementSize;
    if (k == 0)
        return true;
    // j may equal old, which appends at the end of the record. The bound on k keeps the wider size
    // within kLargestElement.
    if (k < 0 || j < 0 || j > old || k > kLargestElement - old)
        return false;
    const int32_t wide = old + k;
    for (int32_t p = 0; p < pages.Count(); ++p) {
        uint8_t* source = Page(p);
        if (!source)
            continue;
        uint8_t* page = AllocatePage(wide);
        if (!page) {
            // Pages already widened are narrowed back in place, so every record is back at the old
            // size and elementSize stays unchanged.
            for (int32_t q = 0; q < p; ++q) {
                if (uint8_t* widened = Page(q))
                    NarrowPageInPlace(widened, wide, old, j);
            }
            return false;
        }
        for (int32_t e = 0; e < kPageElements; ++e) {
            uint8_t* target = page + std::size_t(e) * std::size_t(wide);
            const uint8_t* record = source + std::size_t(e) * std::size_t(old);
            std::memcpy(target, record, std::size_t(j));
            std::memset(target + j, 0, std::size_t(k));
            std::memcpy(target + j + k, record + j, std::size_t(old - j));
        }
        // Released with the old size, the size the page was made with.
        ReleasePage(source, old);
        pages.Set(p, page);
    }
    elementSize = wide;
    return true;
}

// Drops k bytes at offset j of every record. With old = 16, k = 4 and j = 8, bytes 12..15 move to
// 8..11.
void PagedArray::RemoveElementBytes(int32_t k, int32_t j)
{
    const int32_t old = elementSize;
    if (k <= 0 || j < 0 || j > old - k)
        return;
    const int32_t narrow = old - k;
    for (int32_t p = 0; p < pages.Count(); ++p) {
        uint8_t* source = Page(p);
        if (!source)
            continue;
        uint8_t* page = AllocatePage(narrow);
        if (!page) {
            // A page that cannot be reallocated is narrowed inside its own, larger block, so every
            // page ends up at the narrow size.
            NarrowPageInPlace(source, old, narrow, j);
            continue;
        }
        for (int32_t e = 0; e < kPageElements; ++e) {
            uint8_t* target = page + std::size_t(e) * std::size_t(narrow);
            const uint8_t* record = source + std::size_t(e) * std::size_t(old);
            std::memcpy(target, record, std::size_t(j));
            std::memcpy(target + j, record + j + k, std::size_t(narrow - j));
        }
        ReleasePage(source, old);
        pages.Set(p, page);
    }
    elementSize = narrow;
}

}  // namespace vek
