// DimensionEditorServices: the open dimension editors as the batch operations see them.
#include "editors/dimension/DimensionEditorServices.h"

#include "analysis/batch/DimensionWindowServices.h"
#include "docwindows/controls/SelectorRowOpeners.h"
#include "editors/EditorOpeners.h"
#include "editors/dimension/DimensionEditorWindow.h"
#include "model/selections/Subset.h"
#include "model/base/Base.h"

namespace vek {

namespace {

class EditorDimensionWindows final : public DimensionWindowServices {
public:
    // An editor counts only when it is open for this base and this dimension.
    bool HasDimensionWindow(const Base& base, int32_t dimension) override
    {
        return FindDimensionEditor(base, dimension) != nullptr;
    }
    bool MapHiddenComponents(std::vector<uint32_t>& map, const Base& base, int32_t dimension) override
    {
        return FoldToVisibleRows(base, dimension, map);
    }
};

}  // namespace

bool FoldToVisibleRows(const Base& base, int32_t dimension, std::vector<uint32_t>& map)
{
    const DimensionEditorWindow* editor = FindDimensionEditor(base, dimension);
    if (editor == nullptr)
        return false;
    // Pre-order: a parent's entry is final before its children are reached.
    for (uint32_t n : editor->NodesInPreorder()) {
        const ComponentNode& node = editor->Node(n);
        // For a top-level node the parent is the root, whose component is the dimension index.
        // Nodes whose own or parent component is editor-only or beyond the map are skipped.
        const ComponentNode& parent = editor->Node(node.parent);
        if (node.component == ComponentNode::kNoComponent || node.component >= map.size() ||
            parent.component == ComponentNode::kNoComponent || parent.component >= map.size())
            continue;
        bool hidden = false;
        // Checks every ancestor from the parent up to, but not including, the root; any closed one
        // hides the node. Example: A closed, B under A, C under B. B takes map[A]; C then takes
        // map[B], which already holds A's entry.
        for (uint32_t a = node.parent; a != kNoNode && a != editor->RootNode(); a = editor->Node(a).parent)
            hidden = hidden || !editor->Node(a).open;
        if (hidden)
            map[node.component] = map[parent.component];
    }
    return true;
}

namespace {

// The selector rows' context menus open the component in its editor and the subset's window; the
// time-functions window opens its time scale.
class EditorSelectorRowOpeners final : public SelectorRowOpeners {
public:
    bool OpenComponent(Base& base, int32_t dimension, uint32_t component) override
    {
        return OpenDimensionEditorAt(base, dimension, component, WindowOpen::Shown) != nullptr;
    }
    // Subsets and time scales open through the general editor opener, keyed by their window kind.
    bool OpenSubset(Subset& subset) override { return OpenEditor(BaseWindowKind::Subset, subset.GetBase(), &subset); }
    bool OpenTimeScale(Base& base, TimeScale& scale) override { return OpenEditor(BaseWindowKind::TimeScale, base, &scale); }
};

}  // namespace

void RegisterEditorServices()
{
    // Static, so the registered pointers stay valid for the rest of the program.
    static EditorDimensionWindows windows;
    Service<DimensionWindowServices>::Register(&windows);
    static EditorSelectorRowOpeners openers;
    Service<SelectorRowOpeners>::Register(&openers);
}

}  // namespace vek
