// LevelTreeDrill: how a drill-down link of a level-tree analysis becomes the selection of the lines behind
// one of its cells.
#pragma once

#include <cstdint>
#include <string_view>

namespace vek {

class LinesTemplate;
class SelectionTexts;
class String;
struct LevelDefinition;

// Adds a condition to dimension d's text: "(" old ")&" text when d already has one, else the text alone.
void AddDimensionCondition(SelectionTexts& texts, int32_t d, std::string_view text);

// Narrows the selection texts to the row a drill path names. The path holds one entry of 8 characters
// per level, outermost first: the long link code of a component's code and a mark ("!" takes the
// component with its sub-components, ":" the component alone); an "x" after the entries takes every
// remaining level's dimension whole. Each entry is looked up in pre-order below the deepest component
// that holds everything the dimension's current text admits. The work ends at the first entry that
// matches nothing, or at an entry beyond the level count; what was added until then stays. A dimension
// root narrows nothing, unless marked "!": then it takes the lines without a component of its
// dimension. The title gets the row's texts (component text, else code; a root's dimension
// name) joined by " / ".
void ApplyDrillPath(SelectionTexts& texts, String& title, const LevelDefinition& levels, std::string_view path);

// Prepares a lines template to list the lines behind one value kind of a level-tree row (the letters
// "BNPR%KCEAT", 0-9): the period's dates moved to the kind's phase, the sign condition of N and P on the
// value field, and one statistic shown: the card count for K, the line count for C, else the period sum.
// The value field becomes the main one. A kind outside 0-9 changes only the value field.
void DeriveFromValueKind(LinesTemplate& lines, int32_t valueKind, int32_t valueField);

}  // namespace vek
