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

bool LevelTreeWindow::HasChildInLevel(int32_t node, DrillChildLevel where) const
{
    const int32_t level = Node(node).level;
    for (int32_t child = Node(node).firstChild; child >= 0; child = Node(child).nextSibling) {
        if ((Node(child).level == level) == (where == DrillChildLevel::Same))
            return true;
    }
    return false;
}

std::string LevelTreeWindow::RowSelectionText(int32_t node, const BitSet& admitted, DrillComponentLines lines) const
{
    if (node < 0)
        return kWholeDimensionText;
    // The top row counting its whole subtree narrows nothing.
    if (node == 0 && lines == DrillComponentLines::WithSubtree)
        return {};
    const LevelRow& row = Node(node);
    const Base& base = ShownTemplateNode().GetBase();
    const Component* component = base.ComponentAt(row.component);
    if (component == nullptr || component->IsRoot())
        return kWholeDimensionText;
    std::string text = component->code != nullptr ? component->code : "";
    // A flat level's rows count their component's own lines too.
    if (lines == DrillComponentLines::Alone || ShownDefinition().flat[size_t(row.level)] != 0)
        return text + '!';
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

void LevelTreeWindow::BuildDrillSelection(SelectionTexts& texts, int32_t node, const BitSet& admitted,
                                          RowValues values) const
{
    if (node < 0 || node >= NodeCount())
        return;
    const LevelDefinition& levels = ShownDefinition();
    const LevelRow& row = Node(node);
    const bool ownLines = values == RowValues::Own && row.expanded != 0;
    // An expanded row's own lines have no component of the deeper levels: those are counted on the
    // rows of the next level under it.
    if (ownLines && HasChildInLevel(node, DrillChildLevel::Deeper)) {
        for (int32_t deeper = row.level + 1; deeper < levels.levelCount; ++deeper)
            CombineDrillText(texts, levels.dimension[size_t(deeper)], kWholeDimensionText, admitted);
    }
    for (int32_t column = row.level; column >= 0; --column) {
        // The node's ancestor in that level stands for its component alone where the component's
        // sub-components are rows of their own, and so does the node when the cell counts its own
        // lines only; otherwise the component goes with its subtree (what a depth limit folded in).
        const int32_t part = column == row.level ? node : FindAncestorAtLevel(node, column);
        const bool alone = part >= 0 && (part != node || ownLines) && HasChildInLevel(part, DrillChildLevel::Same);
        const std::string text =
            RowSelectionText(part, admitted, alone ? DrillComponentLines::Alone : DrillComponentLines::WithSubtree);
        if (!text.empty())
            CombineDrillText(texts, levels.dimension[size_t(column)], text, admitted);
    }
}

}  // namespace vek
