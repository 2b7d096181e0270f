// SubsetWindow: the editor of one subset of a base, with the count of the cards it holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "docwindows/DocumentWindow.h"

namespace vek {

class Subset;
class TextReader;
class SubsetSelection;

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
    void UpdateMenus() override;
    int32_t DoCommand(MenuItem& item) override;
    // Close mode 3 closes at once. Unchanged, a stored subset closes and a new one that is not in use
    // goes with the window. Otherwise the question: 3203 for a stored subset, 4705 for a new one in
    // use, 3205 for another new one; close mode 2 saves without asking. Closing without saving
    // restores a stored subset from its definition at opening and lets a new one go.
    int32_t CanClose(CloseMode mode) override;
    void Draw() override;
    // Evaluates the subset when its count is out of date (always with force); answers 1 when it
    // counted. A stopped evaluation leaves the count not computed.
    int32_t RecalculateIfNeeded(int32_t force) override;
    // Deletes the cards with a line in the subset's result (asking message 3624 with their count
    // when `ask`); needs the user's code. Every card window of those cards is closed first; when
    // one refuses, nothing is deleted. Change 28 follows.
    void DeleteCards(bool ask) override;

    Subset& ShownSubset() const { return subset; }
    const SubsetCount& Count() const { return count; }
    std::string StatusText() const { return SubsetStatusText(count); }
    // The subset as a "## Subset" block on the clipboard.
    void CopyDefinition();
    // The subset's definition text differs from the one it had when the window opened.
    bool IsChanged() const;
    // A subset made for this window: closing it unchanged or without saving deletes it.
    void MarkNew(bool made) { isNew = made; }
    bool IsNew() const { return isNew; }

    // --- the selections (the outline's choice; -1 the subset page) ---------------------------------
    int32_t CurrentSelection() const { return currentSelection; }
    void ShowSelection(int32_t index);
    // "## Selection" blocks on the clipboard: the current selection's, or every selection's.
    bool CopyCurrentSelection();
    void CopyAllSelections();
    // Refused with message 4706 while the subset formula names the selection.
    bool DeleteCurrentSelection();
    // The current selection read back from its own block as a new selection.
    SubsetSelection* DuplicateCurrentSelection();
    // A new selection, made current, with "|" and its name added to the subset formula.
    SubsetSelection* NewSelection();
    // Each "## Selection" block of the clipboard as a new selection; the number added.
    int32_t PasteSelections();
    // The name field of a selection: trimmed; an invalid or unchanged name, or one another selection
    // has (without case), leaves the old one. The formula follows a new name. False when unchanged.
    bool RenameSelection(int32_t index, std::string_view typed);

private:
    std::string DefinitionText() const;
    void RestoreOpenedDefinition();
    SubsetSelection* ReadSelectionBlocks(TextReader& reader, int32_t& added);

    Subset& subset;
    SubsetCount count;
    std::string openedDefinition;
    int32_t currentSelection = -1;
    bool isNew = false;
    // Set when closing lets a new subset go: the window's end deletes it.
    bool deleteSubsetAtEnd = false;
};

}  // namespace vek
