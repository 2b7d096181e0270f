// DimensionEditorWindow: the node pool, the tree's links and the edits of the tree (new components,
// deleting, moves, opening and closing, reversing and sorting children).
#include "editors/dimension/DimensionEditorWindow.h"

#include <algorithm>

#include "foundation/memory/BitSet.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/DisplayServices.h"
#include "foundation/strings/CString.h"
#include "model/base/Base.h"
#include "model/dimensions/Dimension.h"
#include "text/TableOptions.h"

namespace vek {

namespace {

// Characters that step by adding one with no carry; '9', 'Z' and 'z' are left out because they
// roll over instead.
bool IsStepDigit(char c) { return c >= '0' && c <= '8'; }
bool IsStepUpper(char c) { return c >= 'A' && c <= 'Y'; }
bool IsStepLower(char c) { return c >= 'a' && c <= 'y'; }

// The odometer step of a code part: "Z", "z" and "9" roll over to the start character and carry;
// other characters outside A-Y, a-y and 0-8 become the start character without carry.
void StepCodePart(std::string& code, char start)
{
    // Scans from the last character toward the first, so the rightmost character changes first, as
    // on an odometer.
    size_t i = code.size();
    while (i > 0) {
        --i;
        const char c = code[i];
        // A plain step ends the work, e.g. "A7" becomes "A8" and "Bc" becomes "Bd".
        if (IsStepDigit(c) || IsStepUpper(c) || IsStepLower(c)) {
            code[i] = char(c + 1);
            return;
        }
        // Roll over and carry into the character on the left, e.g. with start 'A' the code "AZ"
        // goes to "AA" and then to "BA".
        if (c == 'Z' || c == 'z' || c == '9') {
            code[i] = start;
            if (i == 0) {
                // Counting on past the first character: Z gives AA, and 9 gives 10, not 00.
                code.insert(code.begin(), start == '0' ? '1' : start);
                return;
            }
            continue;
        }
        // A byte of a character beyond ASCII: the whole character becomes the start character.
        size_t first = i;
        // Walks back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so the whole
        // multi-byte character is replaced by one start character; for an ASCII character such as
        // '-' the loop does not move and only that byte is replaced.
        while (first > 0 && (static_cast<unsigned char>(code[first]) & 0xC0) == 0x80)
            --first;
        code.replace(first, 1 + (i - first), 1, start);
        return;
    }
}

// Empty fields come before every non-empty one and two empty fields are equal; only two non-empty
// fields reach CompareTextsForSort, always ascending, since the caller applies the direction.
int32_t CompareSortFields(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
    return CompareTextsForSort(a.c_str(), b.c_str(), SortDirection::Ascending);
}

}  // namespace

// --- the pool and the links ---------------------------------------------------------------------------------

uint32_t DimensionEditorWindow::TakeNode()
{
    // A freed slot is reused and reset to a default node, so no stale links or texts carry over;
    // otherwise the pool grows by one and the new index is its last slot.
    if (!freeNodes.empty()) {
        const uint32_t node = freeNodes.back();
        freeNodes.pop_back();
        nodes[node] = ComponentNode{};
        return node;
    }
    nodes.emplace_back();
    return static_cast<uint32_t>(nodes.size() - 1);
}

// Frees the node and its whole subtree; removed collects the components of the freed nodes.
void DimensionEditorWindow::ReleaseNode(uint32_t node)
{
    // Children first, without recursion: always release a leaf of what remains.
    while (true) {
        // Each pass descends by first children to a leaf and frees it, so one node goes per pass,
        // and the loop ends when the node itself has become a leaf.
        uint32_t leaf = node;
        while (nodes[leaf].firstChild != kNoNode)
            leaf = nodes[leaf].firstChild;
        Unlink(leaf);
        if (nodes[leaf].component != ComponentNode::kNoComponent)
            removed.push_back(nodes[leaf].component);
        nodes[leaf] = ComponentNode{};
        freeNodes.push_back(leaf);
        if (leaf == node)
            break;
    }
}

// The first child's prevSibling holds the last child, so the last child is found without walking
// the list.
uint32_t DimensionEditorWindow::LastChild(uint32_t node) const
{
    const uint32_t first = nodes[node].firstChild;
    return first == kNoNode ? kNoNode : nodes[first].prevSibling;
}

// The first child's prevSibling is the last child, not a previous sibling, so the first child (and
// a node without a parent) gives kNoNode.
uint32_t DimensionEditorWindow::PreviousSibling(uint32_t node) const
{
    const uint32_t parent = nodes[node].parent;
    if (parent == kNoNode || nodes[parent].firstChild == node)
        return kNoNode;
    return nodes[node].prevSibling;
}

// Expects an unlinked node. A lone child's prevSibling points to itself; with children A and B,
// appending C sets B.next to C, C.prev to B and A.prev to C.
void DimensionEditorWindow::AppendChild(uint32_t node, uint32_t parent)
{
    ComponentNode& n = nodes[node];
    n.parent = parent;
    n.nextSibling = kNoNode;
    const uint32_t first = nodes[parent].firstChild;
    if (first == kNoNode) {
        nodes[parent].firstChild = node;
        n.prevSibling = node;
        return;
    }
    const uint32_t last = nodes[first].prevSibling;
    nodes[last].nextSibling = node;
    n.prevSibling = last;
    nodes[first].prevSibling = node;
}

// The new first child takes over the old first child's back link to the last child, and the old
// first child now points back to it.
void DimensionEditorWindow::InsertFirst(uint32_t node, uint32_t parent)
{
    const uint32_t first = nodes[parent].firstChild;
    if (first == kNoNode) {
        AppendChild(node, parent);
        return;
    }
    ComponentNode& n = nodes[node];
    n.parent = parent;
    n.nextSibling = first;
    n.prevSibling = nodes[first].prevSibling;
    nodes[first].prevSibling = node;
    nodes[parent].firstChild = node;
}

// After the last sibling this falls back to AppendChild, which also moves the first child's back
// link to the new last child.
void DimensionEditorWindow::InsertAfter(uint32_t node, uint32_t sibling)
{
    const uint32_t parent = nodes[sibling].parent;
    const uint32_t next = nodes[sibling].nextSibling;
    if (next == kNoNode) {
        AppendChild(node, parent);
        return;
    }
    ComponentNode& n = nodes[node];
    n.parent = parent;
    n.nextSibling = next;
    n.prevSibling = sibling;
    nodes[sibling].nextSibling = node;
    nodes[next].prevSibling = node;
}

// Does nothing for a node with no parent, the root among them.
void DimensionEditorWindow::Unlink(uint32_t node)
{
    ComponentNode& n = nodes[node];
    const uint32_t parent = n.parent;
    if (parent == kNoNode)
        return;
    const uint32_t next = n.nextSibling;
    if (nodes[parent].firstChild == node) {
        nodes[parent].firstChild = next;
        if (next != kNoNode)
            nodes[next].prevSibling = n.prevSibling;  // the new first child keeps the last child
    } else {
        // For a middle or last child the previous sibling skips over the node; when the last child
        // goes, the first child's back link moves to the new last child.
        nodes[n.prevSibling].nextSibling = next;
        if (next != kNoNode)
            nodes[next].prevSibling = n.prevSibling;
        else
            nodes[nodes[parent].firstChild].prevSibling = n.prevSibling;
    }
    // A node left without children is shown closed.
    if (nodes[parent].firstChild == kNoNode)
        nodes[parent].open = false;
    // The node is left in the same state as a lone child (prevSibling pointing to itself) before
    // it is linked again.
    n.parent = kNoNode;
    n.nextSibling = kNoNode;
    n.prevSibling = node;
}

// Preorder step kept inside top's subtree: the climb stops at top, so top's own siblings and
// everything after them are never returned, and a top without children gives kNoNode at once.
uint32_t DimensionEditorWindow::NextInPreorder(uint32_t node, uint32_t top) const
{
    if (nodes[node].firstChild != kNoNode)
        return nodes[node].firstChild;
    while (node != top && node != kNoNode) {
        if (nodes[node].nextSibling != kNoNode)
            return nodes[node].nextSibling;
        node = nodes[node].parent;
    }
    return kNoNode;
}

// Counts the node itself as inside its own subtree.
bool DimensionEditorWindow::IsInSubtree(uint32_t node, uint32_t top) const
{
    for (uint32_t n = node; n != kNoNode; n = nodes[n].parent) {
        if (n == top)
            return true;
    }
    return false;
}

// Every node below the root in display order; the root itself is left out.
std::vector<uint32_t> DimensionEditorWindow::NodesInPreorder() const
{
    std::vector<uint32_t> out;
    for (uint32_t n = NextInPreorder(RootNode(), RootNode()); n != kNoNode; n = NextInPreorder(n, RootNode()))
        out.push_back(n);
    return out;
}

// Joins code parts from the top level down, leaving out the root's part, e.g. parts "1", "2" and
// "3" give "123".
std::string DimensionEditorWindow::FullCode(uint32_t node) const
{
    std::vector<uint32_t> chain;
    for (uint32_t n = node; n != kNoNode && n != RootNode(); n = nodes[n].parent)
        chain.push_back(n);
    std::string code;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        code += nodes[*it].codePart;
    return code;
}

// Top-level nodes have depth 0 and the root has depth -1.
int32_t DimensionEditorWindow::Depth(uint32_t node) const
{
    int32_t depth = -1;
    for (uint32_t n = node; n != kNoNode && n != RootNode(); n = nodes[n].parent)
        ++depth;
    return depth;
}

// Opens every ancestor, the root included.
void DimensionEditorWindow::OpenAncestors(uint32_t node)
{
    for (uint32_t n = nodes[node].parent; n != kNoNode; n = nodes[n].parent)
        nodes[n].open = true;
}

void DimensionEditorWindow::RevealNode(uint32_t node)
{
    if (node == kNoNode)
        return;
    OpenAncestors(node);
    // Rows are rebuilt before RowOfNode because opening ancestors changes which rows exist.
    RebuildRows();
    const int32_t row = RowOfNode(node);
    if (row >= 0) {
        SelectRow(row);
        ScrollCellIntoView(row, 0);
    }
}

// --- new components and deleting ---------------------------------------------------------------------------

std::string DimensionEditorWindow::UniqueCodePart(std::string seed, uint32_t parent, uint32_t except) const
{
    // The character a rollover restarts at follows the dimension's code case mode.
    char start = EditedDimension().CodeMode() == kCaseLower ? 'a' : 'A';
    if (seed.empty())
        seed = std::string(1, start);
    // A seed ending in a digit counts in digits, e.g. a taken "9" becomes "10".
    if (seed.back() >= '0' && seed.back() <= '9')
        start = '0';
    // Only codes among the parent's children conflict, and except leaves the node being named out
    // of the check.
    auto taken = [&](const std::string& code) {
        for (uint32_t c = nodes[parent].firstChild; c != kNoNode; c = nodes[c].nextSibling) {
            if (c != except && SameCode(nodes[c].codePart, code))
                return true;
        }
        return false;
    };
    // Each step makes a code no sibling had before it, so this ends within siblings + 1 steps.
    while (taken(seed))
        StepCodePart(seed, start);
    return seed;
}

// When the current node is open the new node becomes its first child, seeded from the old first
// child's code; otherwise it goes right after the current node, seeded from its code, e.g. "A"
// with "B" taken among its siblings steps to "C".
void DimensionEditorWindow::NewComponent(bool copyText)
{
    const uint32_t current = RowNode(CurrentRow());
    if (current == kNoNode)
        return;
    BeginCellEdit(-1, -1);
    const uint32_t node = TakeNode();
    nodes[node].proposed = true;
    if (copyText)
        nodes[node].text = nodes[current].text;
    if (nodes[current].open) {
        const uint32_t first = nodes[current].firstChild;
        const std::string seed = first != kNoNode ? nodes[first].codePart : std::string();
        nodes[node].codePart = UniqueCodePart(seed, current, node);
        InsertFirst(node, current);
    } else {
        nodes[node].codePart = UniqueCodePart(nodes[current].codePart, nodes[current].parent, node);
        InsertAfter(node, current);
    }
    RebuildRows();
    const int32_t row = RowOfNode(node);
    SelectRow(row);
    ScrollCellIntoView(row, 0);
}

bool DimensionEditorWindow::DeleteCurrent()
{
    const int32_t row = CurrentRow();
    const uint32_t current = RowNode(row);
    if (current == kNoNode)
        return false;
    // The whole subtree is checked before anything is released: the first component in use is
    // revealed and reported, and nothing is deleted.
    BitSet used;
    base.MarkUsedComponents(used, dimension);
    // If marking the used components fails, the delete stops here and leaves the tree as it was.
    if (IsErrorPending())
        return false;
    BeginCellEdit(-1, -1);
    for (uint32_t n = current; n != kNoNode; n = NextInPreorder(n, current)) {
        const uint32_t component = nodes[n].component;
        if (component == ComponentNode::kNoComponent || !used.GetBit(int32_t(component)))
            continue;
        RevealNode(n);
        Message message;
        message.code = message::kComponentInUse;
        message.AddText((FullCode(n) + " " + nodes[n].text).c_str());
        message.AddNumber(text::kOk);
        message.owner = this;
        ReportMessage(message);
        return false;
    }
    ReleaseNode(current);
    RebuildRows();
    // The selection keeps its row but is clamped to the last row once the subtree's rows are gone.
    SelectRow(std::min(row, VisibleRowCount() - 1));
    return true;
}

// --- moves ----------------------------------------------------------------------------------------------------

void DimensionEditorWindow::AfterMove(uint32_t node)
{
    RebuildRows();
    InvalidateGrid();
    const int32_t row = RowOfNode(node);
    SelectRow(row);
    if (row >= 0)
        ScrollCellIntoView(row, 0);
}

// The node becomes the last child of its previous sibling; a previous sibling with an empty code
// part is refused.
bool DimensionEditorWindow::Indent()
{
    const uint32_t node = RowNode(CurrentRow());
    const uint32_t previous = node == kNoNode ? kNoNode : PreviousSibling(node);
    if (previous == kNoNode || nodes[previous].codePart.empty()) {
        Beep();
        return false;
    }
    BeginCellEdit(-1, -1);
    Unlink(node);
    AppendChild(node, previous);
    // Opening the new parent keeps the moved node in view.
    nodes[previous].open = true;
    AfterMove(node);
    return true;
}

// The node moves out one level to sit right after its former parent; top-level nodes are refused
// with a beep.
bool DimensionEditorWindow::Outdent()
{
    const uint32_t node = RowNode(CurrentRow());
    if (node == kNoNode || nodes[node].parent == RootNode()) {
        Beep();
        return false;
    }
    BeginCellEdit(-1, -1);
    const uint32_t parent = nodes[node].parent;
    Unlink(node);
    InsertAfter(node, parent);
    AfterMove(node);
    return true;
}

// The root as target makes the node the first top-level node; an open target (or into) takes it as
// first child; otherwise it follows the target as a sibling.
void DimensionEditorWindow::PlaceRelativeTo(uint32_t node, uint32_t target, bool into)
{
    Unlink(node);
    if (target == RootNode()) {
        InsertFirst(node, RootNode());
    } else if (into || nodes[target].open) {
        nodes[target].open = true;
        InsertFirst(node, target);
    } else {
        InsertAfter(node, target);
    }
}

// Placing relative to the row two above lands the node just before the row directly above, e.g.
// with rows P, Q, N a closed P takes N after it and an open P takes it as first child, before Q in
// both cases.
bool DimensionEditorWindow::MoveUp()
{
    const int32_t row = CurrentRow();
    const uint32_t node = RowNode(row);
    if (node == kNoNode || row == 0)
        return false;
    BeginCellEdit(-1, -1);
    // Row 1 has only row 0 above it, so the node moves to the front of the top level.
    if (row == 1) {
        Unlink(node);
        InsertFirst(node, RootNode());
    } else {
        PlaceRelativeTo(node, RowNode(row - 2), false);
    }
    AfterMove(node);
    return true;
}

// The target is the next sibling of the node or of its nearest ancestor that has one; the node
// goes after it, or becomes its first child when it is open, so a last child can leave its parent.
bool DimensionEditorWindow::MoveDown()
{
    const uint32_t node = RowNode(CurrentRow());
    if (node == kNoNode)
        return false;
    uint32_t target = kNoNode;
    for (uint32_t n = node; n != kNoNode && n != RootNode(); n = nodes[n].parent) {
        if (nodes[n].nextSibling != kNoNode) {
            target = nodes[n].nextSibling;
            break;
        }
    }
    if (target == kNoNode)
        return false;
    BeginCellEdit(-1, -1);
    PlaceRelativeTo(node, target, false);
    AfterMove(node);
    return true;
}

// Leaves are ignored. With all set, the node and every descendant that has children are opened; a
// closed node is opened alone; an open node without all is closed together with its whole subtree.
void DimensionEditorWindow::ToggleOpen(bool all)
{
    const uint32_t node = RowNode(CurrentRow());
    if (node == kNoNode || nodes[node].firstChild == kNoNode)
        return;
    if (all || !nodes[node].open) {
        const bool deep = all;
        nodes[node].open = true;
        for (uint32_t n = nodes[node].firstChild; deep && n != kNoNode; n = NextInPreorder(n, node)) {
            if (nodes[n].firstChild != kNoNode)
                nodes[n].open = true;
        }
    } else {
        for (uint32_t n = node; n != kNoNode; n = NextInPreorder(n, node))
            nodes[n].open = false;
    }
    RebuildRows();
    InvalidateGrid();
    const int32_t row = RowOfNode(node);
    // As many of the node's now visible descendants as fit, the node's own row kept in view.
    uint32_t lastShown = node;
    // Scrolls to the last visible descendant first and then to the node's own row, so as much of
    // the subtree shows as fits while the node's row stays in view.
    for (uint32_t n = node; n != kNoNode; n = NextInPreorder(n, node)) {
        if (RowOfNode(n) >= 0)
            lastShown = n;
    }
    ScrollCellIntoView(RowOfNode(lastShown), 0);
    ScrollCellIntoView(row, 0);
    SelectRow(row);
}

void DimensionEditorWindow::OpenAll()
{
    // Every node with children is opened, and the root is opened even when it has none.
    for (ComponentNode& n : nodes)
        n.open = n.firstChild != kNoNode;
    nodes[RootNode()].open = true;
    RebuildRows();
    InvalidateGrid();
}

void DimensionEditorWindow::OpenToLevel(int32_t level)
{
    // Level 1 opens nothing, and level 2 opens the top-level nodes that have children so two
    // levels show; the root's own state is not touched.
    for (uint32_t n : NodesInPreorder())
        nodes[n].open = nodes[n].firstChild != kNoNode && Depth(n) + 1 < level;
    RebuildRows();
    InvalidateGrid();
}

void DimensionEditorWindow::ReverseOrder()
{
    const uint32_t current = RowNode(CurrentRow());
    if (current == kNoNode)
        return;
    BeginCellEdit(-1, -1);
    // Reverses the current node's children when it is open with children, otherwise its siblings;
    // the parent chosen always has at least one child.
    const uint32_t parent = nodes[current].open && nodes[current].firstChild != kNoNode ? current : nodes[current].parent;
    // Each child from the second on moves to the front in turn.
    uint32_t child = nodes[nodes[parent].firstChild].nextSibling;
    while (child != kNoNode) {
        const uint32_t next = nodes[child].nextSibling;
        Unlink(child);
        InsertFirst(child, parent);
        child = next;
    }
    RebuildRows();
    InvalidateGrid();
    SelectRow(RowOfNode(current));
}

// --- sorting -------------------------------------------------------------------------------------------------

void DimensionEditorWindow::SortChildrenOf(uint32_t parent, ComponentSortKey key, int32_t direction, bool sublevels)
{
    std::vector<uint32_t> children;
    for (uint32_t c = nodes[parent].firstChild; c != kNoNode; c = nodes[c].nextSibling)
        children.push_back(c);
    if (children.size() > 1) {
        auto field = [&](uint32_t n) -> const std::string& {
            return key == ComponentSortKey::Code ? nodes[n].codePart : key == ComponentSortKey::Text ? nodes[n].text : nodes[n].host;
        };
        // Equal fields keep their former order in both directions.
        std::stable_sort(children.begin(), children.end(), [&](uint32_t a, uint32_t b) {
            const int32_t order = CompareSortFields(field(a), field(b));
            // Direction 1 puts greater fields first, and any other value sorts ascending; empty
            // fields therefore come first ascending and last descending.
            return direction == 1 ? order > 0 : order < 0;
        });
        // Children are unlinked and appended again in sorted order; unlinking the last child
        // clears the parent's open state.
        for (uint32_t c : children)
            Unlink(c);
        for (uint32_t c : children)
            AppendChild(c, parent);
    }
    if (!sublevels)
        return;
    // Sublevels are sorted depth first with the same key and direction.
    for (uint32_t c : children) {
        if (nodes[c].firstChild != kNoNode)
            SortChildrenOf(c, key, direction, true);
    }
}

void DimensionEditorWindow::SortAtCurrent(ComponentSortKey key, int32_t direction, bool sublevels)
{
    const uint32_t current = RowNode(CurrentRow());
    if (current == kNoNode)
        return;
    BeginCellEdit(-1, -1);
    // The direction is stored per sort key.
    sortDirections[size_t(key)] = direction;
    const bool ownChildren = nodes[current].open && nodes[current].firstChild != kNoNode;
    const bool wasOpen = nodes[current].open;
    SortChildrenOf(ownChildren ? current : nodes[current].parent, key, direction, sublevels);
    // Restores the current node's open state, which unlinking all of its children clears when its
    // own children were sorted.
    nodes[current].open = wasOpen;
    RebuildRows();
    InvalidateGrid();
    SelectRow(RowOfNode(current));
}

}  // namespace vek
