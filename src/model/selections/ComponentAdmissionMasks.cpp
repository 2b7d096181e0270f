// ComponentAdmissionMasks: the table of admitting selections per component.
#include "model/selections/ComponentAdmissionMasks.h"

#include <algorithm>
#include <array>
#include <bit>

#include "foundation/memory/BitSet.h"
#include "model/base/Base.h"
#include "model/selections/Selection.h"

namespace vek {

// Every member is reset before building, so a second Make keeps nothing of the first; covered
// always ends with one entry per selection.
void ComponentAdmissionMasks::Make(const Base& owner, std::span<const Selection* const> selections)
{
    base = &owner;
    words = 0;
    components = 0;
    covered.assign(selections.size(), 0);
    table.clear();
    all.clear();
    // A component beyond every covered set's count is admitted by none of them, as the sets say.
    uint32_t largest = 0;
    bool any = false;
    for (size_t i = 0; i < selections.size(); ++i) {
        if (selections[i] == nullptr || !selections[i]->MatchesLinesByComponents())
            continue;
        covered[i] = 1;
        any = true;
        // A negative Count is taken as 0, so largest is the highest component count among covered
        // selections.
        largest = std::max(largest, uint32_t(std::max(selections[i]->Components().Admitted().Count(), 0)));
    }
    // One bit per selection, rounded up to whole words: 65 selections take 2 words.
    const size_t maskWords = (selections.size() + 63) / 64;
    // The table would take largest × words × 8 bytes; with one word, 64 MiB allows up to 8,388,608
    // components. When refused, covered is cleared and words stays 0, so Words() tells callers
    // there is no table.
    if (!any || int64_t(largest) * int64_t(maskWords) * 8 > kMostTableBytes) {
        std::fill(covered.begin(), covered.end(), 0);
        return;
    }
    words = maskWords;
    components = largest;
    table.assign(size_t(largest) * words, 0);
    all.assign(words, 0);
    for (size_t i = 0; i < selections.size(); ++i) {
        if (covered[i] == 0)
            continue;
        // Selection 70, for instance, sets bit 6 of word 1.
        const uint64_t bit = uint64_t(1) << (i % 64);
        all[i / 64] |= bit;
        const BitSet& admitted = selections[i]->Components().Admitted();
        const uint32_t* bits = admitted.Words();
        const uint32_t count = uint32_t(admitted.Count());
        // A set without words keeps its bit in `all` but sets none in the table, so it admits no
        // line that has a component slot.
        if (bits == nullptr)
            continue;
        for (uint32_t w = 0; w * 32 < count; ++w) {
            // set &= set - 1 clears the lowest bit and countr_zero gives its place: word 1 holding
            // 0b1010 yields components 33 and 35.
            for (uint32_t set = bits[w]; set != 0; set &= set - 1) {
                uint32_t number = w * 32 + uint32_t(std::countr_zero(set));
                // Skips bits of the last word that lie beyond the set's count.
                if (number < count)
                    table[size_t(number) * words + i / 64] |= bit;
            }
        }
    }
}

// Needs Make first, since base is read here; `mask` must hold Words() words. Only the first
// DimsInUse numbers are read.
void ComponentAdmissionMasks::Admitting(const CardLine* line, uint64_t* mask) const
{
    std::copy(all.begin(), all.end(), mask);
    std::array<uint32_t, kDimensionCount> numbers;
    const int32_t slots = base->DimsInUse();
    base->GetLineComponents(line, numbers.data());
    if (words == 1) {
        // Up to 64 selections, as nearly every template has: the intersection in a register, where
        // through the pointer it was stored and read again for every component.
        uint64_t admitting = all[0];
        for (int32_t k = 0; k < slots; ++k) {
            const uint32_t number = numbers[size_t(k)];
            // A component past the table is admitted by no covered selection, and the zero then
            // stays for the remaining slots.
            admitting = number < components ? admitting & table[number] : 0;
        }
        mask[0] = admitting;
        return;
    }
    for (int32_t k = 0; k < slots; ++k) {
        const uint32_t number = numbers[size_t(k)];
        // Past the table the whole mask is cleared and the remaining slots are not read.
        if (number >= components) {
            std::fill(mask, mask + words, 0);
            return;
        }
        const uint64_t* row = table.data() + size_t(number) * words;
        for (size_t w = 0; w < words; ++w)
            mask[w] &= row[w];
    }
}

}  // namespace vek
