// DimensionEditorServices: what the lower layers ask of the open dimension editors.
#pragma once

#include <cstdint>
#include <vector>

namespace vek {

class Base;

// When an editor of the dimension is open, gives every component hidden below a closed node the map
// entry of its parent component, in pre-order, so that each hidden component takes its nearest
// visible ancestor's entry; false (the map unchanged) when no editor is open.
bool FoldToVisibleRows(const Base& base, int32_t dimension, std::vector<uint32_t>& map);

// Registers the editors' answers to the batch operations (DimensionWindowServices) and the openers of
// the selector rows' context menus (SelectorRowOpeners); part of the
// program's start-up.
void RegisterEditorServices();

}  // namespace vek
