// TimeFunctionEditField: the formula field of a time functions window's formula row, with a menu of
// what a formula may hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "docwindows/controls/SelectorRow.h"

namespace vek {

class TimeFunctionsWindow;

// The menu (opened as every selector row's) inserts at the caret: the operators and functions of
// formulas, then the built-in variables of the periods ("year" .. "perioddays"), then the names of the
// window's other rows (selection rows first, then formula rows). A choice is committed as typing is.
class TimeFunctionEditField final : public SelectorRow {
public:
    TimeFunctionEditField(TimeFunctionsWindow& window, const OriginSize& frame, int32_t id);
    ~TimeFunctionEditField() override;

    int32_t OpenSelectorMenu(InputEvent& event, int32_t start, int32_t end) override;

    // The menu's entries as it stands (the names point into this field and last until the next call).
    std::vector<SelectorMenuEntry> MenuEntries();

private:
    TimeFunctionsWindow& window;
    std::vector<std::string> rowNames;
};

}  // namespace vek
