// ComponentNode: one node of the dimension editor's private copy of a component tree.
#pragma once

#include <cstdint>
#include <string>

namespace vek {

constexpr uint32_t kNoNode = 0xFFFFFFFFu;

// A node of the editor's tree, kept in the window's node pool by index. Links follow the base's
// components: the first child's `prevSibling` is the last child, so the last child is one step away,
// and an only child is its own previous sibling.
struct ComponentNode {
    uint32_t parent = kNoNode;
    uint32_t firstChild = kNoNode;
    uint32_t nextSibling = kNoNode;
    uint32_t prevSibling = kNoNode;
    // Only what this node's code adds to its parent's full code.
    std::string codePart;
    std::string text;
    std::string host;
    bool open = false;
    // Made by a new-component command and not typed into since: its code part is only the one the
    // editor proposed, so a leaf without a text or a host code is an empty row, which is not applied.
    bool proposed = false;
    // The base's component the node stands for; kNoComponent for a node made in the editor.
    uint32_t component = kNoComponent;

    static constexpr uint32_t kNoComponent = 0xFFFFFFFFu;
};

}  // namespace vek
