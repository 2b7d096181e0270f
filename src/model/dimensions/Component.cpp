/*
 * Navigates and edits trees of components kept in a record pool, where every link is a pool index
 * resolved through pool.Get and a missing link resolves to null. The walks (pre-order, bounded to
 * a subtree, depth-counting and reverse) depend on one invariant: the first child's prevSibling
 * names the last child. AppendChild, InsertAfter and Unlink keep that invariant as they relink.
 * SortChildren copies a node's children into a vector, sorts it through comparison and swap
 * callbacks, then rebuilds the sibling chain by appending the children in sorted order. Ancestor
 * queries climb parent links up to a root.
 */
#include "model/dimensions/Component.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "foundation/memory/BitSet.h"
#include "foundation/memory/CallbackSort.h"
#include "text/TableOptions.h"

namespace vek {

Component* Component::LastChild(const RecordPool& pool) const
{
    const Component* first = FirstChild(pool);
    // Because the first child's prevSibling wraps around to the last child, finding the last child
    // takes one lookup.
    return first == nullptr ? nullptr : pool.Get<Component>(first->prevSibling);
}

uint32_t Component::Dimension(const RecordPool& pool) const
{
    const Component* c = this;
    // Climbs parent links until it reaches a component with no parent.
    while (!c->IsRoot())
        c = c->Parent(pool);
    return c->number;
}

Component* Component::NextInPreorder(const RecordPool& pool) const
{
    // Children come first in pre-order; otherwise the walk climbs until some ancestor has a later
    // sibling.
    if (firstChild != kNoRecord)
        return FirstChild(pool);
    const Component* c = this;
    while (c != nullptr) {
        if (c->nextSibling != kNoRecord)
            return c->NextSibling(pool);
        c = c->Parent(pool);
    }
    return nullptr;
}

Component* Component::NextInSubtree(const RecordPool& pool, const Component* top) const
{
    if (firstChild != kNoRecord)
        return FirstChild(pool);
    const Component* c = this;
    // Stopping at top keeps the walk inside top's subtree. For example, take top T with children A
    // (child A1) and B: from A1 the walk climbs to A and gives B, and from B it climbs to T and
    // returns T as the end marker.
    while (c != top && c != nullptr) {
        if (c->nextSibling != kNoRecord)
            return c->NextSibling(pool);
        c = c->Parent(pool);
    }
    return const_cast<Component*>(top);
}

Component* Component::NextInPreorderWithDepth(const RecordPool& pool, int32_t& depth) const
{
    if (firstChild != kNoRecord) {
        ++depth;
        return FirstChild(pool);
    }
    const Component* c = this;
    while (c != nullptr) {
        if (c->nextSibling != kNoRecord)
            return c->NextSibling(pool);
        c = c->Parent(pool);
        // Lowers depth once per level climbed, so it can end below its start value when the walk
        // leaves the deeper branch.
        --depth;
    }
    return nullptr;
}

Component* Component::NextInSubtreeWithDepth(const RecordPool& pool, const Component* top, int32_t& depth) const
{
    if (firstChild != kNoRecord) {
        ++depth;
        return FirstChild(pool);
    }
    // Once the first-child step is ruled out, the rest matches NextAfterSubtree, which callers can
    // also use to skip a component's children.
    return NextAfterSubtree(pool, top, depth);
}

Component* Component::NextAfterSubtree(const RecordPool& pool, const Component* top, int32_t& depth) const
{
    const Component* c = this;
    while (c != top && c != nullptr) {
        if (c->nextSibling != kNoRecord)
            return c->NextSibling(pool);
        c = c->Parent(pool);
        --depth;
    }
    return const_cast<Component*>(top);
}

Component* Component::NextInReverseOrder(const RecordPool& pool) const
{
    if (firstChild != kNoRecord)
        return LastChild(pool);
    const Component* c = this;
    while (!c->IsRoot()) {
        const Component* parentComponent = c->Parent(pool);
        // Only a non-first child has a real previous sibling; the first child's prevSibling wraps
        // around to the last child, so the test against firstChild tells the two cases apart.
        if (parentComponent->firstChild != c->number)
            return pool.Get<Component>(c->prevSibling);
        c = parentComponent;
    }
    // Reached only at a root, which is where the reverse walk ends.
    return const_cast<Component*>(c);
}

void Component::AppendChild(const RecordPool& pool, Component* newParent)
{
    parent = newParent->number;
    nextSibling = kNoRecord;
    Component* first = newParent->FirstChild(pool);
    if (first == nullptr) {
        newParent->firstChild = number;
        // A sole child is also the last child, so its prevSibling names itself.
        prevSibling = number;
        return;
    }
    Component* last = pool.Get<Component>(first->prevSibling);
    last->nextSibling = number;
    prevSibling = last->number;
    // The first child's prevSibling must now name the newly appended last child.
    first->prevSibling = number;
}

void Component::InsertAfter(const RecordPool& pool, Component* sibling)
{
    Component* newParent = sibling->Parent(pool);
    if (newParent == nullptr) {
        // A root has no siblings: the component goes under it instead.
        AppendChild(pool, sibling);
        return;
    }
    parent = newParent->number;
    prevSibling = sibling->number;
    nextSibling = sibling->nextSibling;
    // If sibling was the last child, the new component becomes the last one, and the first child's
    // wrap-around link must name it.
    if (Component* next = sibling->NextSibling(pool))
        next->prevSibling = number;
    else
        newParent->FirstChild(pool)->prevSibling = number;
    sibling->nextSibling = number;
}

void Component::Unlink(const RecordPool& pool)
{
    Component* oldParent = Parent(pool);
    if (oldParent == nullptr)
        return;
    Component* next = NextSibling(pool);
    if (oldParent->firstChild == number) {
        // Removing the first child makes its next sibling the new first child, or leaves the
        // parent childless (kNoRecord) when it was the only child.
        oldParent->firstChild = nextSibling;
        if (next != nullptr)
            next->prevSibling = prevSibling;  // the new first child keeps the last child
    } else {
        Component* previous = pool.Get<Component>(prevSibling);
        previous->nextSibling = nextSibling;
        if (next != nullptr)
            next->prevSibling = prevSibling;
        else
            oldParent->FirstChild(pool)->prevSibling = prevSibling;
    }
    parent = kNoRecord;
    nextSibling = kNoRecord;
    // The component is left in a root-like state, with no parent and its prevSibling naming
    // itself.
    prevSibling = number;
}

int32_t Component::GetLevel(const RecordPool& pool) const
{
    int32_t level = 0;
    // Starts at the parent and stops before the root. A top-level component never enters the loop,
    // so it gets 0; its child gets 1.
    for (const Component* c = Parent(pool); c != nullptr && !c->IsRoot(); c = c->Parent(pool))
        ++level;
    return level;
}

namespace {

// The steps up to the root: unlike the level, it tells a root from its top-level children.
int32_t StepsToRoot(const RecordPool& pool, const Component* component)
{
    int32_t steps = 0;
    // A root gets 0 and a top-level component gets 1, where GetLevel would give 0 to both.
    for (const Component* c = component; !c->IsRoot(); c = c->Parent(pool))
        ++steps;
    return steps;
}

}  // namespace

bool Component::IsAncestorOrSelf(const RecordPool& pool, const Component* a, const Component* b)
{
    // The climb starts at b itself, so a == b counts as a match.
    for (const Component* c = b; c != nullptr; c = c->Parent(pool)) {
        if (c == a)
            return true;
    }
    return false;
}

Component* Component::CommonAncestor(const RecordPool& pool, const Component* a, const Component* b)
{
    // Steps to the root are used rather than GetLevel, because GetLevel would give a root and its
    // children the same number and misalign the climb. For example, with a root a (0) and a
    // top-level b (1), b is raised once and the two meet.
    int32_t levelA = StepsToRoot(pool, a);
    int32_t levelB = StepsToRoot(pool, b);
    while (levelA > levelB) {
        a = a->Parent(pool);
        --levelA;
    }
    while (levelB > levelA) {
        b = b->Parent(pool);
        --levelB;
    }
    // Components in different trees climb past their roots to null without meeting, which yields
    // null.
    while (a != b && a != nullptr && b != nullptr) {
        a = a->Parent(pool);
        b = b->Parent(pool);
    }
    return a == b ? const_cast<Component*>(a) : nullptr;
}

void Component::MarkSubtree(const RecordPool& pool, const Component* top, BitSet& set)
{
    const Component* c = top;
    // The do-while marks top before the walk returns to it, so a childless top still gets its own
    // bit.
    do {
        set.SetBit(int32_t(c->number), true);
        c = c->NextInSubtree(pool, top);
    } while (c != top);
}

namespace {

// Null texts sort first (last when reversed); two texts compare as the table sort does.
int32_t CompareComponentTexts(const char* a, const char* b, bool reverse)
{
    int32_t result;
    // Two nulls give 0. With a null and b "X", the result is 0 - 1 = -1, so null sorts first;
    // reverse flips it to 1.
    if (a == nullptr || b == nullptr)
        result = (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
    else
        return CompareTextsForSort(a, b, reverse ? SortDirection::Descending : SortDirection::Ascending);
    return reverse ? -result : result;
}

struct ChildSortContext {
    std::vector<Component*> children;
    int32_t flags;
};

int32_t CompareChildren(void* context, int32_t i, int32_t j)
{
    auto& sort = *static_cast<ChildSortContext*>(context);
    const Component* a = sort.children[std::size_t(i)];
    const Component* b = sort.children[std::size_t(j)];
    bool reverse = (sort.flags & kSortReverse) != 0;
    int32_t result = 0;
    // When both flags are set, text wins over host. Ties, and the case where neither flag is set,
    // fall back to the code.
    if (sort.flags & kSortByText)
        result = CompareComponentTexts(a->text, b->text, reverse);
    else if (sort.flags & kSortByHost)
        result = CompareComponentTexts(a->host, b->host, reverse);
    if (result == 0)
        result = CompareComponentTexts(a->code, b->code, reverse);
    return result;
}

void SwapChildren(void* context, int32_t i, int32_t j)
{
    auto& sort = *static_cast<ChildSortContext*>(context);
    std::swap(sort.children[std::size_t(i)], sort.children[std::size_t(j)]);
}

}  // namespace

void Component::SortChildren(const RecordPool& pool, int32_t flags)
{
    if ((flags & kSortRecursive) == 0) {
        SortOwnChildren(pool, flags);
        return;
    }
    // Every level of the subtree, without recursion: a node's children are sorted before the walk
    // steps into them, and sorting one node never changes which children another node has.
    Component* c = this;
    // Starting at this sorts this component's own children first, and NextInSubtree gives this
    // back once the subtree is done.
    do {
        c->SortOwnChildren(pool, flags);
        c = c->NextInSubtree(pool, this);
    } while (c != this);
}

void Component::SortOwnChildren(const RecordPool& pool, int32_t flags)
{
    Component* first = FirstChild(pool);
    // With no child or a single child there is nothing to reorder.
    if (first == nullptr || first->nextSibling == kNoRecord)
        return;
    ChildSortContext sort;
    sort.flags = flags;
    for (Component* child = first; child != nullptr; child = child->NextSibling(pool))
        sort.children.push_back(child);
    SortCallbacks callbacks;
    callbacks.compare = CompareChildren;
    callbacks.compareContext = &sort;
    callbacks.swap = SwapChildren;
    callbacks.swapContext = &sort;
    // The sort only permutes the vector through SwapChildren; the tree links stay untouched until
    // the relinking below.
    SortWithCallbacks(callbacks, int32_t(sort.children.size()));
    // Clearing firstChild makes the first AppendChild treat this component as childless. Each
    // later append then rebuilds the sibling chain, overwriting each child's old links in sorted
    // order.
    firstChild = kNoRecord;
    for (Component* child : sort.children)
        child->AppendChild(pool, this);
}

}  // namespace vek
