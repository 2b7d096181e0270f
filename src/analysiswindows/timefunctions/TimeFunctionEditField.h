// TimeFunctionEditField: the formula field of a time functions window's formula row, with a menu of
// what a formula may hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docwindows/controls/SelectorRow.h"

namespace vek {

class TimeFunctionsWindow;

// The menu (opened as every selector row's) inserts at the caret: the operators and functions of
// formulas, then the built-in variables of the periods ("year" .. "perioddays"), then the names of the
// window's other rows (selection rows first, then formula rows). A choice is committed as typing is;
// so is a row's name dragged onto the field (a function's title let go over it).
class TimeFunctionEditField final : public SelectorRow {
public:
    TimeFunctionEditField(TimeFunctionsWindow& window, const OriginSize& frame, int32_t id);
    ~TimeFunctionEditField() override;

    int32_t OpenSelectorMenu(InputEvent& event, int32_t start, int32_t end) override;

    // The menu's entries as it stands (the names point into this field and last until the next call).
    std::vector<SelectorMenuEntry> MenuEntries();
    // The row's name put in place of the selection (at the caret) and committed; false for an empty
    // name or while the field edits no formula (hidden).
    bool InsertRowName(std::string_view name);
    // True when the tracked point (as input events carry it) lies on the shown field.
    bool Contains(Point tracked) const;

private:
    TimeFunctionsWindow& window;
    std::vector<std::string> rowNames;
};

}  // namespace vek
