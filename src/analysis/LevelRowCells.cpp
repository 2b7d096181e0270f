// LevelRowCells: the level and label cells that every hierarchical analysis prints before its values.
#include "analysis/LevelRowCells.h"

#include "analysis/LevelTree.h"
#include "analysis/RowCellTexts.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/dimensions/Component.h"
#include "model/dimensions/Dimension.h"

namespace vek {

std::string LevelRowLabel(const Base& base, const LevelRow& row, int32_t displayCode)
{
    // An unknown component number yields an empty label.
    const Component* component = base.ComponentAt(row.component);
    if (component == nullptr)
        return std::string();
    // For a root, the row's component number is passed as the dimension whose plural name is
    // shown.
    if (component->IsRoot()) {
        String name;
        base.DimensionPluralName(int32_t(row.component), name);
        return std::string(name.View());
    }
    // Display codes from 0 to kDisplayCombinationCount - 1 go through ComponentCellText with the
    // component's own dimension; other codes fall back to the joined code and text below.
    if (displayCode >= 0 && displayCode < kDisplayCombinationCount)
        return ComponentCellText(base, component, int32_t(component->Dimension(base.ComponentPool())), displayCode);
    // Code "A1" with text "North" gives "A1 North"; with only one present, it stands alone without
    // a blank.
    std::string label = component->code != nullptr ? std::string(component->code) : std::string();
    if (component->text != nullptr) {
        if (!label.empty())
            label += ' ';
        label += component->text;
    }
    return label;
}

void AppendLevelRowCells(Base& base, const LevelRow& row, std::vector<ResultCell>& cells)
{
    String level;
    level.AssignInt(row.level + 1);
    cells.push_back(ResultCell::OfText(level.CStr()));
    // Depth 2 gives four blanks before the label, which uses the default display code -1.
    std::string shown(size_t(2 * row.depth), ' ');
    shown += LevelRowLabel(base, row);
    cells.push_back(ResultCell::OfText(shown));
}

}  // namespace vek
