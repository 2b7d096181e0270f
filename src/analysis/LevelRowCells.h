// LevelRowCells: the level and label cells that every hierarchical analysis prints before its values.
#pragma once

#include <string>
#include <vector>

#include "analysis/AnalysisComputation.h"

namespace vek {

class Base;
struct LevelRow;

// The label of a row: the dimension's plural name for a dimension root; else the component as the
// display code says (0-6, the combinations of "CHTNMPR": code, host code, text, code and text, ...),
// or for a negative code its code and text joined by a blank (either alone when the other is empty).
std::string LevelRowLabel(const Base& base, const LevelRow& row, int32_t displayCode = -1);

// Appends the row's level (1-based) and its label: two blanks of indent per depth, then the dimension's
// plural name for a dimension root, or the component's code and text.
void AppendLevelRowCells(Base& base, const LevelRow& row, std::vector<ResultCell>& cells);

}  // namespace vek
