// TransformCardsField: an edit row of the transform dialog (a find or replacement text, or a value
// field's formula) with a menu of ready-made tags.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "docwindows/controls/SelectorRow.h"

namespace vek {

class Base;

// Find fields (37, 39, 41) offer the tags "<" (put in front), ">" (append), "\" (fill empty texts)
// and "¬\" (replace the whole text); replacement fields (38, 40, 42) "\" (the empty text); both
// replace the whole field with the tag. Formula fields (43-66) insert at the caret: at the start of
// the field (the menu asked for the range 0..0) the operands "T" and the value fields' names,
// elsewhere the operators and functions of formulas.
class TransformCardsField final : public SelectorRow {
public:
    TransformCardsField(Pane& enclosure, const OriginSize& frame, int32_t field, Base& base);
    ~TransformCardsField() override;

    int32_t OpenSelectorMenu(InputEvent& event, int32_t start, int32_t end) override;

    int32_t FieldNumber() const { return field; }
    // The entries the menu offers for the selection range.
    std::span<const SelectorMenuEntry> MenuEntries(int32_t start, int32_t end);
    // Whether choosing an entry replaces the whole field (the tag menus) rather than the selection.
    bool ReplacesWholeField() const;

    static std::span<const SelectorMenuEntry> FindTagEntries();         // 4
    static std::span<const SelectorMenuEntry> ReplacementTagEntries();  // 1
    static std::span<const SelectorMenuEntry> FormulaOperatorEntries(); // 44, 7 of them separators

private:
    int32_t field;
    Base& base;
    // The operand menu: "T" and the value fields' names (kept while the menu runs).
    std::vector<std::string> operandNames;
    std::vector<SelectorMenuEntry> operandEntries;
};

}  // namespace vek
