// SubsetSelectorRow: the selector row of a subset formula.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "docwindows/controls/SelectorRow.h"

namespace vek {

class Subset;
class SubsetFormula;
class SubsetList;

// Typed text is a subset formula: names of subsets and selections joined by operators and the words
// "cards", "groups" and "unbalanced". The token menu lists the names the formula can use, the insert
// menu the operators and words. A committed text is compiled into the bound formula.
class SubsetSelectorRow : public SelectorRow {
public:
    SubsetSelectorRow(Pane& enclosure, const OriginSize& frame, int32_t id);
    ~SubsetSelectorRow() override;

    void BaseChanged(const ChangeNotification& notification) override;
    CommandTarget* FormatControlText(String& text, Control& control) override;
    int32_t OpenSelectorMenu(InputEvent& event, int32_t start, int32_t end) override;
    // The context menu: the text field's entries, 3135 that makes a subset in the formula's list of
    // subsets and opens it (its name typed into an empty row), and 3136 that opens the window of the
    // subset the token names.
    void HandleMessage(MenuRequest& record) override;
    // The name around the selection: from after the operator or keyword before it to the next
    // operator, blanks at both ends left out.
    void GetTokenRange(int32_t& start, int32_t& length) override;

    // Binds a formula (null: none) and shows its text.
    void SetFormula(SubsetFormula* formula);
    // Hidden while the formula's list of subsets is bound and empty.
    void UpdateVisibility();
    // The names the formula can use: its owner's selections, then the further and the global subsets.
    std::vector<std::string> OperandNames() const;

    SubsetFormula* BoundFormula() const { return formula; }

private:
    void ShowFormula();
    // The formula's list of the base's subsets, null when it has none.
    SubsetList* FormulaSubsets() const;
    // The subset of the formula's lists that the token around the selection names, or null.
    Subset* TokenSubset();

    SubsetFormula* formula = nullptr;
    // The subset under the token when the context menu opened.
    Subset* contextSubset = nullptr;
};

}  // namespace vek
