// SubsetListPane: the list of a base's subsets that the subset editors and the table windows' export
// panels place: new, copy, paste, delete and open.
#pragma once

#include <cstdint>
#include <functional>

#include "gui/lists/GridView.h"

namespace vek {

class Subset;
class SubsetList;

// A list of the subsets of one list by name. Return or Enter (or a double click) opens the selected
// subset through the opener that the placing window gives; copying writes each selected subset as a
// "## Subset" block to the clipboard; pasting adds a subset for each "## Subset" block of the
// clipboard; deleting removes each selected subset that is not in use (a subset in use is named in
// message 4705 and kept).
class SubsetListPane final : public GridView {
public:
    using Opener = std::function<void(Subset&)>;

    SubsetListPane(Pane& enclosure, const OriginSize& frame, int32_t id, SubsetList& list, Opener opener);
    ~SubsetListPane() override;

    CommandTarget* RowCount(RowRequest& record) override;

    SubsetList& List() const { return list; }
    // A new subset, added, selected and opened.
    Subset* NewSubset();
    // False when nothing is selected.
    bool CopySelected();
    // The number of subsets the clipboard's blocks added or read again.
    int32_t Paste();
    // The number of subsets deleted.
    int32_t DeleteSelected();
    void OpenSelected();

private:
    SubsetList& list;
    Opener opener;
};

}  // namespace vek
