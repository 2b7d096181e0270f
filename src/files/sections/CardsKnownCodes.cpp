// CardsKnownCodes: a copy of the dimensions' code indexes that nothing changes while it is read.
#include "files/sections/CardsKnownCodes.h"

#include <atomic>
#include <cstring>

#include "model/base/Base.h"
#include "model/dimensions/Dimension.h"

namespace vek {

void CardsKnownCodes::Take(const Base& base, uint64_t dims, ComponentTextField which)
{
    // A process-wide counter, so the serial of each Take differs from every other one in the
    // process. The +1 keeps 0 for "none taken": the first Take anywhere gets serial 1.
    static std::atomic<uint64_t> takings{0};
    serial = takings.fetch_add(1, std::memory_order_relaxed) + 1;
    codes.clear();
    entries.clear();
    // Dropping every table means a dimension left out of this Take is never reported by Holds with
    // a table from an earlier one.
    for (auto& table : tables)
        table.reset();
    const bool hosts = which == ComponentTextField::Host;
    const RecordPool& pool = base.ComponentPool();
    // The codes first, so that the entries' pointers into them stay put.
    std::vector<std::pair<size_t, uint32_t>> taken;  // where each code starts, its component
    std::vector<std::pair<int32_t, const Component*>> shared;  // components whose code the index gives another
    // Dimension d's codes lie at taken[firstOf[d], firstOf[d+1]). The extra slot ends the last
    // range, and a skipped dimension gets an empty range.
    std::array<size_t, kDimensionCount + 1> firstOf{};
    std::array<int32_t, kDimensionCount> keyKinds;  // of the dimensions taken, else -1
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        firstOf[size_t(d)] = taken.size();
        const Dimension& dimension = base.GetDimension(d);
        keyKinds[size_t(d)] =
            (dims >> d & 1) == 0 ? -1 : hosts ? dimension.HostIndexKeyKind() : dimension.CodeIndexKeyKind();
        if (keyKinds[size_t(d)] < 0)
            continue;
        const Component* root = base.Root(d);
        // Visits the subtree below the root, leaving out the root itself. The loop ends when
        // NextInSubtree comes back to the root.
        for (const Component* c = root->NextInSubtree(pool, root); c != root; c = c->NextInSubtree(pool, root)) {
            const char* code = hosts ? c->host : c->code;
            if (code == nullptr)
                continue;
            // Only what the index itself gives: of components sharing a code, the one it finds.
            if ((hosts ? dimension.FindByHost(code) : dimension.FindByCode(code)) != c) {
                shared.emplace_back(d, c);
                continue;
            }
            // An offset is kept rather than a pointer, because appending to `codes` may move its
            // bytes.
            taken.emplace_back(codes.size(), c->number);
            codes.append(code);
            codes.push_back('\0');
        }
    }
    firstOf[kDimensionCount] = taken.size();
    entries.reserve(taken.size());
    for (const auto& [at, number] : taken)
        entries.push_back(Entry{codes.data() + at, number});
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        const size_t first = firstOf[size_t(d)], last = firstOf[size_t(d) + 1];
        if (keyKinds[size_t(d)] < 0)
            continue;
        auto table = std::make_unique<HashTable>(int32_t(last - first), 0, KeyOf, keyKinds[size_t(d)]);
        // A table reporting size 0 is not kept, so Holds(d) stays false for that dimension.
        if (table->Size() == 0)
            continue;
        bool complete = true;
        // One failed Add drops the whole table: a dimension is either fully known or not taken.
        for (size_t i = first; i < last && complete; ++i)
            complete = table->Add(&entries[i]);
        if (complete)
            tables[size_t(d)] = std::move(table);
    }
    // This runs only after all tables exist. The entry the index's own pick made for a shared code
    // becomes kUnknown.
    for (const auto& [d, c] : shared) {
        if (tables[size_t(d)] == nullptr)
            continue;
        if (auto* entry = static_cast<Entry*>(tables[size_t(d)]->Find(hosts ? c->host : c->code)))
            entry->number = kUnknown;
    }
}

uint32_t CardsKnownCodes::Find(int32_t d, const char* text, int32_t n) const
{
    if (!Holds(d) || n <= 0 || n > kLongestCode)
        return kUnknown;
    // The copy is NUL-ended because the table's keys are C strings. For text "AB;" with n 2, the
    // lookup is "AB"; an embedded NUL ends the lookup early.
    char code[kLongestCode + 1];
    std::memcpy(code, text, size_t(n));
    code[n] = '\0';
    const auto* entry = static_cast<const Entry*>(tables[size_t(d)]->Find(code));
    return entry != nullptr ? entry->number : kUnknown;
}

}  // namespace vek
