// SubsetWindow: the editor of one subset of a base, with the count of the cards it holds.
#pragma once

#include <cstdint>
#include <string>

#include "docwindows/DocumentWindow.h"

namespace vek {

class Subset;

// What a subset admits, as its window's status shows it.
struct SubsetCount {
    bool computed = false;
    int32_t cards = 0;  // cards with at least one admitted line
    int32_t lines = 0;  // admitted lines
};

// The status text of a count: text 4708 before one is computed; 4709 for no cards, 4710 for one,
// 4711 with the count, or 4712 with the card and line counts when more than one line is admitted.
std::string SubsetStatusText(const SubsetCount& count);

// The subset window (kind 6): the subset's status (how many cards and lines it admits, counted as
// `vek-tool subsets` counts them) and its definition as a "## Subset" clipboard block. The window
// keeps the subset's definition text as it was at opening, so that closing can tell a change.
class SubsetWindow final : public DocumentWindow {
public:
    SubsetWindow(Subset& subset, int32_t flags);
    ~SubsetWindow() override;

    // Brings an open window of the subset to the front, or makes one (null when the memory test of
    // 16384 bytes fails).
    static SubsetWindow* Open(Subset& subset, int32_t flags);

    CommandTarget* Query(void* request) override;
    int32_t DoCommand(MenuItem& item) override;
    void Draw() override;
    // Evaluates the subset when its count is out of date (always with force); answers 1 when it
    // counted. A stopped evaluation leaves the count not computed.
    int32_t RecalculateIfNeeded(int32_t force) override;

    Subset& ShownSubset() const { return subset; }
    const SubsetCount& Count() const { return count; }
    std::string StatusText() const { return SubsetStatusText(count); }
    // The subset as a "## Subset" block on the clipboard.
    void CopyDefinition();
    // The subset's definition text differs from the one it had when the window opened.
    bool IsChanged() const;

private:
    std::string DefinitionText() const;

    Subset& subset;
    SubsetCount count;
    std::string openedDefinition;
};

}  // namespace vek
