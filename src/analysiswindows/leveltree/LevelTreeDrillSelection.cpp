// LevelTreeWindow: the selection of a row's lines, combined into selection texts dimension by
// dimension, for new analyses made from a row and for the drill into a cell.
#include "analysiswindows/leveltree/LevelTreeWindow.h"

#include <string>

#include "analysis/LevelDefinition.h"
#include "analysis/LevelTree.h"
#include "foundation/memory/BitSet.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/dimensions/Component.h"
#include "model/selections/ComponentSelection.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

namespace {

// A level's "every component" text, and the text of a dimension whose selection cannot be narrowed.
constexpr const char* kWholeDimensionText = "\\";
constexpr const char* kConflictingText = "\\\\";
constexpr const char* kRangeMark = "\xE2\x80\xA6";  // "…"

}  // namespace

std::string LevelTreeWindow::RowSelectionText(int32_t node, const BitSet& admitted) const
{
    if (node <= 0)
        return {};
    const LevelRow& row = Node(node);
    const Base& base = ShownTemplateNode().GetBase();
    const Component* component = base.ComponentAt(row.component);
    if (component == nullptr || component->IsRoot())
        return kWholeDimensionText;
    // A component the analysis admits only in part stands for the range of what it admits, in the
    // order the dimension lists them.
    const RecordPool& pool = base.ComponentPool();
    const Component* first = nullptr;
    const Component* last = nullptr;
    bool someNotAdmitted = false;
    const Component* c = component;
    do {
        if (admitted.GetBit(int32_t(c->number))) {
            first = first != nullptr ? first : c;
            last = c;
        } else {
            someNotAdmitted = true;
        }
        c = c->NextInSubtree(pool, component);
    } while (c != nullptr && c != component);
    if (someNotAdmitted && first != nullptr && first->code != nullptr && last->code != nullptr)
        return std::string(first->code) + kRangeMark + last->code;
    std::string text = component->code != nullptr ? component->code : "";
    // The row stands for the component with its sub-components: expanded into the same level, or a
    // flat level's row.
    const bool expandedInLevel = row.expanded != 0 && row.firstChild >= 0 && Node(row.firstChild).level == row.level;
    const bool flatLevel = ShownDefinition().flat[size_t(row.level)] != 0;
    if (expandedInLevel || flatLevel)
        text += '!';
    return text;
}

void LevelTreeWindow::CombineDrillText(SelectionTexts& texts, int32_t d, const std::string& text, const BitSet& admitted) const
{
    if (d < 0 || d >= int32_t(kDimensionCount))
        return;
    Base& base = ShownTemplateNode().GetBase();
    ConstHeapText current = texts.DimensionText(d);
    const std::string currentText = current != nullptr ? current : "";
    // What the current text selects, walked over every component of the dimension.
    ComponentSelection selected(base);
    if (!currentText.empty())
        (void)selected.SetDimensionText(d, currentText.c_str(), RefusedDimensionText::AdmitNothing);
    bool selectedNotAdmitted = false;
    bool selectedAdmitted = false;
    bool admittedNotSelected = false;
    const RecordPool& pool = base.ComponentPool();
    const Component* root = base.Root(d);
    for (const Component* c = root; c != nullptr; c = c->NextInPreorder(pool)) {
        if (c != root && c->IsRoot())
            break;
        const bool isSelected = selected.Admits(c->number);
        const bool isAdmitted = admitted.GetBit(int32_t(c->number));
        selectedNotAdmitted = selectedNotAdmitted || (isSelected && !isAdmitted);
        selectedAdmitted = selectedAdmitted || (isSelected && isAdmitted);
        admittedNotSelected = admittedNotSelected || (isAdmitted && !isSelected);
    }
    std::string combined = text;
    if (selectedNotAdmitted) {
        if (!admittedNotSelected)
            return;  // the dimension keeps its text
        combined = selectedAdmitted ? "(" + text + ")&(" + currentText + ")" : kConflictingText;
    }
    texts.SetDimensionText(d, combined.c_str());
}

void LevelTreeWindow::BuildDrillSelection(SelectionTexts& texts, int32_t node, const BitSet& admitted) const
{
    if (node < 0 || node >= NodeCount())
        return;
    const LevelDefinition& levels = ShownDefinition();
    const LevelRow& row = Node(node);
    const int32_t level = node == 0 ? -1 : int32_t(row.level);
    // An expanded row whose children lie in a deeper level takes every component of those levels.
    if (node > 0 && row.expanded != 0 && row.firstChild >= 0 && Node(row.firstChild).level > row.level) {
        for (int32_t deeper = level + 1; deeper < levels.levelCount; ++deeper)
            CombineDrillText(texts, levels.dimension[size_t(deeper)], kWholeDimensionText, admitted);
    }
    for (int32_t column = level; column >= 0; --column) {
        const int32_t ancestor = FindAncestorAtLevel(node, column);
        const std::string text = ancestor > 0 ? RowSelectionText(ancestor, admitted) : std::string(kWholeDimensionText);
        CombineDrillText(texts, levels.dimension[size_t(column)], text, admitted);
    }
}

}  // namespace vek
