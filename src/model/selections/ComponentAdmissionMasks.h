// ComponentAdmissionMasks: which of several selections admit a line by its components, told by one
// look-up per component of the line instead of one test per component and selection.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vek {

class Base;
class Selection;
struct CardLine;

// An analysis tests every line against each of its rows' selections; most of them ask only for the
// line's components (Selection::MatchesLinesByComponents). For those a table keeps, per component
// of the base, the set of selections that admit it, and a line's set is the intersection over its
// components: what each selection's Components().AdmitsLine would answer, with the same bits.
class ComponentAdmissionMasks {
public:
    // The table for `selections` (bit i of a mask for selections[i]; null entries and selections that
    // need more than components are not covered). No table is made when none is covered or when it
    // would take more than kMostTableBytes; then nothing is covered.
    void Make(const Base& base, std::span<const Selection* const> selections);
    static constexpr int64_t kMostTableBytes = int64_t(64) << 20;

    // 64-bit words of a mask (0 without table).
    size_t Words() const { return words; }
    bool Covers(size_t i) const { return i < covered.size() && covered[i] != 0; }
    // Sets words[0, Words()) to the covered selections that admit the line (bit i % 64 of word i / 64).
    void Admitting(const CardLine* line, uint64_t* mask) const;

private:
    const Base* base = nullptr;
    size_t words = 0;
    uint32_t components = 0;      // numbers below it have their masks in the table
    std::vector<uint8_t> covered;
    std::vector<uint64_t> table;  // per component number, Words() words
    std::vector<uint64_t> all;    // every covered selection: the start of an intersection
};

}  // namespace vek
