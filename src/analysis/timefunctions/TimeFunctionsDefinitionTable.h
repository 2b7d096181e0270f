// TimeFunctionsDefinitionTable: the definition of a time-functions template as two tables, one of its
// selection rows and one of its formula rows, as the exports write them and the grid header shows them.
#pragma once

#include <string>
#include <vector>

namespace vek {

class TimeFunctionsTemplate;

// One line of a definition table: its caption, then a cell per row of the table's kind.
struct TimeFunctionsDefinitionLine {
    std::string label;
    std::vector<std::string> cells;
    bool names = false;  // the line of the rows' names
};

// The selection rows' lines in their order, each only when a row has a value for it (names and both
// dates always): names, labels, value field and mode, period shift, dates, the dimensions selected,
// card text, line text, notes, value conditions and the subset.
std::vector<TimeFunctionsDefinitionLine> TimeFunctionsSelectionLines(const TimeFunctionsTemplate& shown);
// The formula rows' lines: names, labels (when any has one) and formulas.
std::vector<TimeFunctionsDefinitionLine> TimeFunctionsFormulaLines(const TimeFunctionsTemplate& shown);

}  // namespace vek
