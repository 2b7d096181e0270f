// ComponentFunctionEditField: the formula field of a component functions window's formula column, with
// the lists of the window's columns and of the formula items, and a menu for the column under the
// pointer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docwindows/controls/SelectorRow.h"

namespace vek {

class ComponentFunctionColumnDefinition;
class ComponentFunctionFormulaDefinition;
class ComponentFunctionsWindow;

// What stands at byte `at` of a formula, for finding operands: 0 where a column's name begins (letter
// case ignored), else the length of the formula-language token there (FormulaTokenLength), else 1 for
// one of "#!()", else 0.
int32_t FormulaOperandTokenAt(std::string_view text, int32_t at, std::span<const std::string> columnNames);

// The operand around the range start..start + length (byte offsets, in and out): from after the
// nearest token before the start (or the text's start), blanks skipped, to the first token at or after
// the range's end and after that beginning (or the text's end), blanks before it dropped. A column
// name that holds blanks or operator words stays one operand, since a name is never a token.
void FindFormulaOperand(std::string_view text, std::span<const std::string> columnNames, int32_t& start,
                        int32_t& length);

// The formula item list: the 44 formula items of every formula of the program, then the row variables
// "year" .. "yearday", then "dim", "level", "dimlevel" and "leaf", then "!" and "#" (59 entries, the
// separators included).
std::span<const SelectorMenuEntry> ComponentFunctionItemEntries();

// The column list: the selection columns, a separator, the formula columns; the edited column's own
// entry is disabled.
std::vector<SelectorNameItem> ComponentFunctionColumnList(const ComponentFunctionsWindow& window,
                                                                   const ComponentFunctionColumnDefinition* edited);
// The list's entry the selected text names whole (letter case ignored): a formula column other than
// the edited one wins over a selection column; -1 for an empty text or one that names no column.
int32_t FindCurrentColumnItem(const ComponentFunctionsWindow& window, const ComponentFunctionColumnDefinition* edited,
                              std::string_view selected);

// The field (control 65). A token click or key opens the column list over the operand around the
// selection, an insert click or key the item list at the selection, a context click the field's own
// commands and, for the column whose name stands under the pointer, its show or hide command and its
// new analyses (3141-3145). A choice is committed as typing is.
class ComponentFunctionEditField final : public SelectorRow {
public:
    ComponentFunctionEditField(ComponentFunctionsWindow& window, const OriginSize& frame, int32_t id);
    ~ComponentFunctionEditField() override;

    // The formula column whose text the field shows (null: none); the field takes its text.
    void SetColumn(ComponentFunctionFormulaDefinition* column);
    ComponentFunctionFormulaDefinition* Column() const { return edited; }
    // The column of the word under the context click (null: none).
    ComponentFunctionColumnDefinition* PointedColumn() const { return pointed; }
    // The defined column whose name is exactly the operand around the byte offset; null when none.
    ComponentFunctionColumnDefinition* ColumnAtWord(int32_t offset);

    int32_t Click(InputEvent& event, Pane* pane) override;
    int32_t OpenSelectorMenu(InputEvent& event, int32_t start, int32_t end) override;
    void GetTokenRange(int32_t& start, int32_t& length) override;
    void HandleMessage(MenuRequest& record) override;

private:
    std::vector<std::string> ColumnNames() const;

    ComponentFunctionsWindow& window;
    ComponentFunctionFormulaDefinition* edited = nullptr;
    ComponentFunctionColumnDefinition* pointed = nullptr;
};

}  // namespace vek
