#include "model/selections/OperandNameIndex.h"

#include <algorithm>

#include "foundation/strings/Utf8.h"
#include "model/selections/SubsetFormula.h"

namespace vek {

namespace {

// The characters of the bytes as the formula's matcher compares them, at most `limit` of them.
std::u32string FoldOperandName(std::string_view bytes, size_t limit)
{
    std::u32string folded;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end && folded.size() < limit)
        folded.push_back(char32_t(Utf8NextUpperCharIn(p, end)));
    return folded;
}

size_t AgreeingLength(std::u32string_view a, std::u32string_view b)
{
    return size_t(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

}  // namespace

void OperandNameIndex::Add(const SubsetOperand* operand)
{
    std::string storage;
    std::string_view name = FormulaFormOfName(operand->OperandName(), storage);
    if (name.empty())
        return;
    Entry entry{FoldOperandName(name, name.size()), operand};
    longestKey = std::max(longestKey, entry.key.size());
    entries.insert(std::move(entry));
}

void OperandNameIndex::Remove(const SubsetOperand* operand)
{
    std::string storage;
    std::string_view name = FormulaFormOfName(operand->OperandName(), storage);
    if (name.empty())
        return;
    Entry probe{FoldOperandName(name, name.size()), operand};
    if (auto at = entries.find(probe); at != entries.end()) {
        entries.erase(at);
        return;
    }
    // Renamed behind the index's back: found by the operand instead.
    auto at = std::find_if(entries.begin(), entries.end(), [operand](const Entry& e) { return e.operand == operand; });
    if (at != entries.end())
        entries.erase(at);
}

void OperandNameIndex::Clear()
{
    entries.clear();
    longestKey = 0;
}

void OperandNameIndex::FindBestCandidates(std::string_view text, std::vector<const SubsetOperand*>& out) const
{
    if (entries.empty())
        return;
    // One character beyond the longest name decides every comparison.
    std::u32string folded = FoldOperandName(text, longestKey + 1);
    std::u32string_view wanted(folded);
    auto after = entries.lower_bound(wanted);
    size_t longest = 0;
    if (after != entries.end())
        longest = AgreeingLength(wanted, after->key);
    if (after != entries.begin())
        longest = std::max(longest, AgreeingLength(wanted, std::prev(after)->key));
    // The matcher does not count the blanks that end the agreeing stretch: every name agreeing up to
    // the last character before them matches as long.
    while (longest > 0 && folded[longest - 1] == U' ')
        --longest;
    if (longest == 0)
        return;
    std::u32string_view prefix = wanted.substr(0, longest);
    for (auto at = entries.lower_bound(prefix); at != entries.end() && std::u32string_view(at->key).starts_with(prefix); ++at)
        out.push_back(at->operand);
}

}  // namespace vek
