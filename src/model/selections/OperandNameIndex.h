// OperandNameIndex: the names of a list's formula operands in upper-case order, for finding the
// names that match best at a place of a formula's text without trying every one.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

class SubsetOperand;

// A subset formula's compiler matches each name against its text character by character through
// the upper-case table and takes the longest agreement, less the blanks that end it (SubsetFormula).
// Sorted by their upper-case characters, the names that agree longest with a text lie beside the
// place the text would take among them, and all that agree as long share that stretch as a prefix:
// so they are found by halving, however many names there are. An operand is filed under its name as
// it is when added, in the form a normalized text holds it (FormulaFormOfName); empty names are never
// matched and not filed.
class OperandNameIndex {
public:
    void Add(const SubsetOperand* operand);
    // The operand's name must be the one it was added under (else it is sought among all).
    void Remove(const SubsetOperand* operand);
    void Clear();

    // Adds to `out`, in no particular order, every operand whose name agrees with the start of the
    // text for the longest stretch (less ending blanks) that any name does; none when no name agrees
    // with even the first character.
    void FindBestCandidates(std::string_view text, std::vector<const SubsetOperand*>& out) const;

private:
    struct Entry {
        std::u32string key;  // the name's characters through the upper-case table
        const SubsetOperand* operand = nullptr;
    };
    struct Order {
        using is_transparent = void;
        bool operator()(const Entry& a, const Entry& b) const
        {
            return a.key != b.key ? a.key < b.key : std::less<const SubsetOperand*>()(a.operand, b.operand);
        }
        bool operator()(const Entry& a, std::u32string_view b) const { return std::u32string_view(a.key) < b; }
        bool operator()(std::u32string_view a, const Entry& b) const { return a < std::u32string_view(b.key); }
    };

    std::set<Entry, Order> entries;
    size_t longestKey = 0;  // no key filed since the last Clear was longer
};

}  // namespace vek
