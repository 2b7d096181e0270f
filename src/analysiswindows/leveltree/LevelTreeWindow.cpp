// LevelTreeWindow: the rows of a level tree in the grid, expanding and collapsing them, and the state
// a template keeps of it.
#include "analysiswindows/leveltree/LevelTreeWindow.h"

#include <algorithm>
#include <array>
#include <utility>

#include "analysis/LevelRowCells.h"
#include "analysis/LevelTree.h"
#include "analysis/LevelTreeTemplate.h"
#include "analysiswindows/leveltree/LevelPanelControls.h"
#include "docwindows/html/HtmlTableWriter.h"
#include "docwindows/table/TableTextWriter.h"
#include "foundation/streams/LinkCode.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/dialogs/NumberDialog.h"
#include "gui/lists/ListSupport.h"
#include "model/base/Base.h"
#include "model/dimensions/Component.h"
#include "model/links/BaseLinkRegistry.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// The two command numbers DoCommand handles itself; every other command goes on to
// AnalysisWindow::DoCommand.
constexpr int32_t kExpandAllCommand = 22;
constexpr int32_t kExpandToDepthCommand = 23;
// The texts UpdateMenus finds the two expansion menu items by, to enable them only when the tree
// has at least two rows.
constexpr int32_t kExpandAllText = 2521;
constexpr int32_t kExpandToDepthText = 2522;
// Pixels a depth indents its row's label, by the indent style: flat, narrow, wide.
constexpr std::array<int32_t, 3> kIndentPerDepth{0, 6, 12};
// The inset of a cell's text, as the grid draws it, and the slack of the disclosure area.
constexpr int32_t kCellInset = 2;
// InDisclosureArea adds this to the inset, the depth indent and the marker width; at depth 2 in
// the wide style the area runs from the cell's left edge to 2 + 24 + kTreeMarkerWidth + 2 pixels
// right of it.
constexpr int32_t kDisclosureSlack = 2;
// The colours a level's labels may take, in the order of the colour popup; black the first.
constexpr std::array<int32_t, 10> kLevelColours{10, 6, 11, 21, 22, 15, 12, 13, 16, 19};
// NodeColour falls back to this for a node out of range and for a level code that is not in
// kLevelColours.
constexpr int32_t kBlackLevelColour = 10;

}  // namespace

// The edited levels start as the template's. A stored expansion in the web form cannot be applied
// yet, as there are no rows, so it waits in pendingWebExpansion until TreeComputed.
LevelTreeWindow::LevelTreeWindow(DocumentKind kind, const OriginSize& frame, LevelTreeTemplate& shown,
                                 AnalysisComputation& computation, WindowOpen flags)
    : AnalysisWindow(kind, frame, shown, computation, flags), editedDefinition(shown.Levels())
{
    // A level of a dimension the base no longer uses would list nothing.
    editedDefinition.ClampDimensions(shown.GetBase().DimsInUse());
    // Only text starting with 'w' is kept: that is the form ApplyExpansionState reads.
    ConstHeapText expansion = shown.ExpansionText();
    if (expansion != nullptr && expansion[0] == 'w')
        pendingWebExpansion = expansion;
}

LevelTreeWindow::~LevelTreeWindow() = default;

LevelTreeTemplate& LevelTreeWindow::ShownLevelTemplate() const
{
    // The constructor takes a LevelTreeTemplate as the shown template, which is what makes this
    // cast hold.
    return static_cast<LevelTreeTemplate&>(ShownTemplateNode());
}

// The definition of the built tree, repeated dimensions removed; it trails editedDefinition until
// a rebuild after MarkOutOfDate.
const LevelDefinition& LevelTreeWindow::ShownDefinition() const { return Tree().Definition(); }

void LevelTreeWindow::ChangeLevels(const LevelDefinition& edited)
{
    // The edit is compared with the current one while ignoring levelCode and displayCode. If only
    // those two differ, the rows stay valid and only their looks change.
    LevelDefinition sameRows = edited;
    sameRows.levelCode = editedDefinition.levelCode;
    sameRows.displayCode = editedDefinition.displayCode;
    const bool looksOnly = sameRows == editedDefinition;
    editedDefinition = edited;
    // The template is the levels' home: a save keeps them, a reopened window shows them.
    LevelDefinition stored = edited;
    // The template gets the levels without repeated dimensions, while editedDefinition keeps them
    // as entered so the panel still shows them.
    stored.RemoveRepeatedDimensions();
    ShownLevelTemplate().Levels() = stored;
    ShownTemplateNode().GetBase().SetModified(true);
    // Looks can go straight to the rows only when the tree is current and has rows; in every other
    // case the tree is marked out of date and rebuilt.
    if (looksOnly && !IsOutOfDate() && NodeCount() > 0) {
        // The rows shown have the levels of the last build, repeated dimensions removed: a level's
        // looks go to the shown level of its dimension.
        LevelTree& tree = Tree();
        // Each edited level is matched by dimension against each shown level. With edited
        // dimensions {3, 5, 3} shown as {3, 5}, shown level 0 gets looks from edited level 0 and
        // then from edited level 2, the later call.
        for (int32_t level = 0; level < edited.levelCount; ++level) {
            for (int32_t shown = 0; shown < tree.Definition().levelCount; ++shown) {
                if (tree.Definition().dimension[size_t(shown)] == edited.dimension[size_t(level)])
                    tree.SetLevelLooks(shown, edited.levelCode[size_t(level)], edited.displayCode[size_t(level)]);
            }
        }
        // The rows are the same, so a redraw is enough.
        InvalidateGrid();
    } else {
        MarkOutOfDate();
    }
    // Both branches reload the panel so that it shows editedDefinition.
    LoadLevelPanel();
}

// --- Rows and nodes ----------------------------------------------------------------------------------------

int32_t LevelTreeWindow::NodeOfRow(int32_t row) const
{
    // Rows out of range give -1, which every caller here treats as no node.
    return row >= 0 && row < int32_t(visibleRows.size()) ? visibleRows[size_t(row)] : -1;
}

int32_t LevelTreeWindow::RowOfNode(int32_t node) const
{
    // A linear search; a node under a collapsed row is not shown and gives -1.
    const auto found = std::find(visibleRows.begin(), visibleRows.end(), node);
    return found != visibleRows.end() ? int32_t(found - visibleRows.begin()) : -1;
}

int32_t LevelTreeWindow::NodeCount() const { return Tree().RowCount(); }

const LevelRow& LevelTreeWindow::Node(int32_t node) const { return Tree().Row(node); }

// The shown rows are compared with the old list to find the first index that differs. Only rows
// from there to the end of the longer list are redrawn: old [0, 1, 2] against new [0, 1, 5, 6, 2]
// gives first 2 and last 5, so rows 1 to 4 are redrawn.
void LevelTreeWindow::RebuildVisibleRows()
{
    std::vector<int32_t> rows;
    Tree().CollectVisibleRows(rows);
    // Only the rows from the first that changed are drawn again.
    size_t first = 0;
    while (first < rows.size() && first < visibleRows.size() && rows[first] == visibleRows[first])
        ++first;
    const size_t oldCount = visibleRows.size();
    visibleRows = std::move(rows);
    // ExpansionFrontier caches its result from visibleRows, so the cache goes stale here.
    frontierKnown = false;
    SetRowCount(int32_t(visibleRows.size()));
    const size_t last = std::max(oldCount, visibleRows.size());
    if (first < last) {
        // Redrawing starts one row earlier because the first changed row is usually a child of the
        // row above it, and that row's disclosure mark has changed.
        InvalidateRowRange(std::max<int32_t>(int32_t(first) - 1, 0), int32_t(last) - 1);
        RowsChanged();
    }
}

// Rows are in pre-order, so a subtree is the node plus the run of following rows that are deeper.
// With withChildrenOnly set, leaves are left alone; otherwise leaves are set too, always to
// collapsed, because a row without children is never marked expanded.
void LevelTreeWindow::SetSubtreeExpanded(int32_t node, bool expanded, bool withChildrenOnly)
{
    LevelTree& tree = Tree();
    // The subtree is the node and the rows after it deeper than it: rows are in pre-order.
    const int32_t depth = tree.Row(node).depth;
    // The loop stops at the first row not deeper than the node, which is where its subtree ends.
    for (int32_t n = node; n < tree.RowCount() && (n == node || tree.Row(n).depth > depth); ++n) {
        if (!withChildrenOnly || tree.Row(n).firstChild >= 0)
            tree.SetExpanded(n, expanded && tree.Row(n).firstChild >= 0);
    }
}

// Out-of-range rows and leaves are ignored. A double-click opens the whole subtree and a
// shift-click opens only the node. A plain click on an open row collapses its whole subtree, so a
// later plain click shows the children closed again.
void LevelTreeWindow::ToggleNode(int32_t node, NodeToggle how)
{
    LevelTree& tree = Tree();
    if (node < 0 || node >= tree.RowCount() || tree.Row(node).firstChild < 0)
        return;
    switch (how) {
    case NodeToggle::WholeSubtree:
        SetSubtreeExpanded(node, true, true);
        break;
    case NodeToggle::Shift:
        tree.SetExpanded(node, true);
        break;
    case NodeToggle::Plain:
        if (tree.Row(node).expanded != 0)
            SetSubtreeExpanded(node, false, false);
        else
            tree.SetExpanded(node, true);
        break;
    }
    RebuildVisibleRows();
    // NodeExpandedWithShift runs after the rebuild, so it sees the new shown rows.
    if (how == NodeToggle::Shift)
        NodeExpandedWithShift(node);
}

void LevelTreeWindow::ExpandAll()
{
    // Row 0 is the top row, so toggling its whole subtree opens every row that has children.
    if (NodeCount() > 0)
        ToggleNode(0, NodeToggle::WholeSubtree);
}

// Each row with children is expanded exactly when its depth is below the limit. With depth 2, rows
// of depth 0 and 1 open and all others close; with depth 0, everything closes.
void LevelTreeWindow::ExpandToDepth(int32_t depth)
{
    LevelTree& tree = Tree();
    for (int32_t n = 0; n < tree.RowCount(); ++n)
        tree.SetExpanded(n, tree.Row(n).firstChild >= 0 && tree.Row(n).depth < depth);
    RebuildVisibleRows();
}

// A row opens only when its first child lies in an earlier level column. With level 1, rows whose
// children belong to level 0 open, and rows whose children start level 1 stay closed.
void LevelTreeWindow::ExpandToLevelColumn(int32_t level)
{
    LevelTree& tree = Tree();
    for (int32_t n = 0; n < tree.RowCount(); ++n) {
        const int32_t child = tree.Row(n).firstChild;
        tree.SetExpanded(n, child >= 0 && tree.Row(child).level < level);
    }
    RebuildVisibleRows();
}

// Scans every node, not only the shown ones; DoCommand offers the result to the depth dialog.
int32_t LevelTreeWindow::GreatestDepth() const
{
    int32_t depth = 0;
    for (int32_t n = 0; n < NodeCount(); ++n)
        depth = std::max(depth, Node(n).depth);
    return depth;
}

// Walks up from the node itself, so a node already at the level is returned. The result is -1 when
// no row on the chain is at that level.
int32_t LevelTreeWindow::FindAncestorAtLevel(int32_t node, int32_t level) const
{
    for (int32_t n = node; n >= 0; n = Node(n).parent) {
        // The top node stands for level 0's dimension only.
        if (Node(n).level == level && !(n == 0 && level != 0))
            return n;
    }
    return -1;
}

// A node counts as its own ancestor.
bool LevelTreeWindow::IsAncestorOrSelf(int32_t ancestor, int32_t node) const
{
    for (int32_t n = node; n >= 0; n = Node(n).parent) {
        if (n == ancestor)
            return true;
    }
    return false;
}

// --- Labels ------------------------------------------------------------------------------------------------

std::string LevelTreeWindow::NodeLabel(int32_t node) const
{
    if (node < 0 || node >= NodeCount())
        return std::string();
    return LevelRowLabel(ShownTemplateNode().GetBase(), Node(node));
}

int32_t LevelTreeWindow::NodeColour(int32_t node) const
{
    if (node < 0 || node >= NodeCount())
        return kBlackLevelColour;
    // The level is clamped before it indexes levelCode, and a code outside the colour popup's list
    // is drawn black.
    const int32_t code = ShownDefinition().levelCode[size_t(std::clamp<int32_t>(Node(node).level, 0, kMaxLevels - 1))];
    return std::find(kLevelColours.begin(), kLevelColours.end(), code) != kLevelColours.end() ? code : kBlackLevelColour;
}

// --- Expansion on web pages ------------------------------------------------------------------------------

std::string LevelTreeWindow::NodePathName(int32_t node) const
{
    // The top row and negative nodes are "root". Other rows are named by their own code, followed
    // by the code of each ancestor at a shallower level than the last one added. Ancestors in the
    // same level and the top row are skipped, so "B2" under "B" (level 1) under "A1" (level 0)
    // becomes "B2 A1" before MakeLongLinkCode.
    if (node <= 0)
        return "root";
    Base& base = ShownTemplateNode().GetBase();
    auto codeOf = [&base, this](int32_t n) {
        const Component* component = base.ComponentAt(Node(n).component);
        return component != nullptr && component->code != nullptr ? std::string(component->code) : std::string();
    };
    std::string text = codeOf(node);
    int32_t level = Node(node).level;
    for (int32_t n = Node(node).parent; n > 0; n = Node(n).parent) {
        if (Node(n).level >= level)
            continue;
        level = Node(n).level;
        text += ' ';
        text += codeOf(n);
    }
    String code;
    code.AssignBytes(text);
    MakeLongLinkCode(code);
    return std::string(code.View());
}

// Everything is collapsed first. Each row whose path name is in the list is then opened if it has
// children, and all its ancestors are opened so that it is shown. The shown rows are not rebuilt
// here.
void LevelTreeWindow::ApplyExpansionState(std::string_view text)
{
    if (text.empty() || text[0] != 'w')
        return;
    // Expansion changes here, so the cached frontier no longer holds.
    frontierKnown = false;
    LevelTree& tree = Tree();
    for (int32_t n = 0; n < tree.RowCount(); ++n)
        tree.SetExpanded(n, false);
    std::vector<std::string> names;
    // The bound is <= so that a last name with no ':' after it is read; empty names between two
    // colons are dropped.
    for (size_t from = 1; from <= text.size();) {
        size_t end = text.find(':', from);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > from)
            names.emplace_back(text.substr(from, end - from));
        from = end + 1;
    }
    if (names.empty())
        return;
    // Each row's path name is built and looked up in the list, so the cost grows with rows times
    // names.
    for (int32_t n = 0; n < tree.RowCount(); ++n) {
        const std::string name = NodePathName(n);
        if (std::find(names.begin(), names.end(), name) == names.end())
            continue;
        if (tree.Row(n).firstChild >= 0)
            tree.SetExpanded(n, true);
        for (int32_t a = tree.Row(n).parent; a >= 0; a = tree.Row(a).parent)
            tree.SetExpanded(a, true);
    }
}

const std::vector<int32_t>& LevelTreeWindow::ExpansionFrontier() const
{
    // Every expansion link of a page asks for it: worked out once for the rows as they are shown.
    if (frontierKnown)
        return frontier;
    // Expanded rows without an expanded child: every other expanded row is an ancestor of one. The
    // children of an expanded row are shown, so the rows shown hold them all.
    frontier.clear();
    // Only shown rows are walked, as the comment above explains.
    for (int32_t n : visibleRows) {
        if (Node(n).expanded == 0)
            continue;
        bool deeper = false;
        for (int32_t c = Node(n).firstChild; c >= 0 && !deeper; c = Node(c).nextSibling)
            deeper = Node(c).expanded != 0;
        if (!deeper)
            frontier.push_back(n);
    }
    frontierKnown = true;
    return frontier;
}

std::string LevelTreeWindow::JoinExpansionList(const std::vector<std::string>& names)
{
    // An empty frontier gives "none" rather than an empty list.
    if (names.empty())
        return "none";
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty())
            list += ':';
        list += name;
    }
    return list;
}

std::string LevelTreeWindow::ExpansionList() const
{
    std::vector<std::string> names;
    for (int32_t n : ExpansionFrontier())
        names.push_back(NodePathName(n));
    return JoinExpansionList(names);
}

// Gives the list the page would carry once the node is toggled. For the top row this is "none" or
// "root". Collapsing drops the frontier rows inside the node's subtree and adds the parent unless
// another frontier row still lies under it; expanding drops the frontier rows above the node and
// adds the node.
std::string LevelTreeWindow::ExpansionListAfterToggle(int32_t node) const
{
    if (node == 0)
        return Node(0).expanded != 0 ? "none" : "root";
    std::vector<int32_t> expanded = ExpansionFrontier();
    if (Node(node).expanded != 0) {
        std::erase_if(expanded, [&](int32_t n) { return IsAncestorOrSelf(node, n); });
        const int32_t parent = Node(node).parent;
        const bool parentHasOther =
            std::any_of(expanded.begin(), expanded.end(), [&](int32_t n) { return IsAncestorOrSelf(parent, n); });
        // Without this, collapsing the only open child would also close its parent. With frontier
        // {B2} where B2 is under B, collapsing B removes B2, and B's parent takes its place.
        if (parent >= 0 && !parentHasOther)
            expanded.push_back(parent);
    } else {
        std::erase_if(expanded, [&](int32_t n) { return IsAncestorOrSelf(n, node); });
        expanded.push_back(node);
    }
    std::vector<std::string> names;
    for (int32_t n : expanded)
        names.push_back(NodePathName(n));
    return JoinExpansionList(names);
}

// One entry per level, from the node's own level down to 0, each made of a component code and a
// mark. Each entry is put in front of the path, so level 0 comes first. A trailing 'x' marks an
// open row with deeper levels after it. With plain set, expansion is ignored.
std::string LevelTreeWindow::DrillPath(int32_t node, bool plain) const
{
    if (node < 0 || node >= NodeCount())
        return std::string();
    Base& base = ShownTemplateNode().GetBase();
    const LevelDefinition& levels = ShownDefinition();
    std::string path;
    for (int32_t level = Node(node).level; level >= 0; --level) {
        const int32_t part = level == Node(node).level ? node : FindAncestorAtLevel(node, level);
        const Component* component = part >= 0 ? base.ComponentAt(Node(part).component) : nullptr;
        String code;
        if (component != nullptr && component->code != nullptr)
            code.AssignCStr(component->code);
        MakeLongLinkCode(code);
        // ":" takes the component with its sub-components, "!" alone: an expanded row shows its own
        // lines (unless a depth limit folded deeper ones into it), a flat level's rows always do.
        char mark = ':';
        // Only a component with sub-components can take '!'; a leaf keeps ':'.
        const bool hasSubComponents = component != nullptr && component->firstChild != kNoRecord;
        if (hasSubComponents) {
            if (!plain && part >= 0 && Node(part).expanded != 0) {
                const int32_t limit = levels.depthLimit[size_t(level)];
                // A depth limit of 0, or one beyond the component's own level, means the open row
                // shows its own lines, so it takes '!'.
                if (limit == 0 || limit > component->GetLevel(base.ComponentPool()))
                    mark = '!';
            } else if (levels.IsFlat(level) && node != 0) {
                mark = '!';
            }
        }
        std::string entry(code.View());
        entry += mark;
        path.insert(0, entry);
    }
    if (!plain && Node(node).expanded != 0 && Node(node).level + 1 < levels.levelCount)
        path += 'x';
    return path;
}

bool LevelTreeWindow::WebLinksAllowed() { return !Service<NoteLinkServices>::Get().WebLinksPlain(); }

void LevelTreeWindow::WriteExpansionLink(TextWriter& writer, int32_t node, std::string_view pageAddress) const
{
    NoteLinkServices& links = Service<NoteLinkServices>::Get();
    auto image = [&writer, &links](const char* file) {
        writer.PutText("<img src=\"");
        links.PutWebImagePath(writer, file);
        writer.PutText("\"/>");
    };
    if (node < 0 || node >= NodeCount() || Node(node).firstChild < 0) {
        image("NodeNormal.gif");
        return;
    }
    String address;
    address.AssignBytes(pageAddress);
    // The old exp is removed before the new one is added, so the address carries exactly one.
    address.RemoveQueryParam("exp");
    address.AppendQueryParam("exp", ExpansionListAfterToggle(node).c_str());
    writer.PutText("<a");
    writer.PutAttributeAllowEmpty("href", address.CStr());
    writer.PutText(">");
    image(Node(node).expanded != 0 ? "NodeExpanded.gif" : "NodeCollapsed.gif");
    writer.PutText("</a>");
}

// The link opens a drill of the node's path, named by the prefix. Expansion, sort, page and any
// earlier drill are dropped from the address. The caller writes the link's text and closes the
// tag.
void LevelTreeWindow::WriteDrillLinkStart(TextWriter& writer, int32_t node, std::string_view prefix,
                                          std::string_view pageAddress) const
{
    String address;
    address.AssignBytes(pageAddress);
    address.RemoveQueryParam("exp");
    address.RemoveQueryParam("sort");
    address.RemoveQueryParam("page");
    address.RemoveQueryParam("drill");
    std::string drill(prefix);
    drill += ':';
    drill += DrillPath(node, false);
    address.AppendQueryParam("drill", drill.c_str());
    writer.PutText("<a class=\"data\"");
    writer.PutAttributeAllowEmpty("href", address.CStr());
    writer.PutText(">");
}

// --- Table window slots -------------------------------------------------------------------------------------

void LevelTreeWindow::GetRowTreeInfo(RowTreeInfo& out, int32_t row)
{
    const int32_t node = NodeOfRow(row);
    // A row without a node gets a default-constructed info.
    if (node < 0) {
        out = RowTreeInfo{};
        return;
    }
    out.state = Node(node).firstChild < 0 ? kTreeLeaf : Node(node).expanded != 0 ? kTreeOpen : kTreeClosed;
    // The indent is depth times the style's pixels; depth 3 in the narrow style gives 18.
    out.indent = Node(node).depth * kIndentPerDepth[size_t(indentStyle)];
}

int32_t LevelTreeWindow::GetRowTreeLevel(int32_t row)
{
    const int32_t node = NodeOfRow(row);
    return node >= 0 ? Node(node).depth : 0;
}

// Below two rows there is no tree to show. Otherwise this is the greatest depth among the shown
// rows, unlike GreatestDepth, which scans every node.
int32_t LevelTreeWindow::GetLevelCount()
{
    if (NodeCount() < 2)
        return 0;
    int32_t depth = 0;
    for (int32_t node : visibleRows)
        depth = std::max(depth, Node(node).depth);
    return depth;
}

void LevelTreeWindow::UpdateMenus()
{
    AnalysisWindow::UpdateMenus();
    if (NodeCount() < 2)
        return;
    EnableMenuItem(FindMenuItemByText(kExpandAllText));
    EnableMenuItem(FindMenuItemByText(kExpandToDepthText));
}

int32_t LevelTreeWindow::DoCommand(MenuItem& item)
{
    switch (item.Command()) {
    case kExpandAllCommand:
        ExpandAll();
        return 1;
    case kExpandToDepthCommand: {
        if (NodeCount() < 2)
            return 1;
        // A negative answer from the dialog leaves the rows as they are.
        const int32_t depth = NumberDialog::Run(this, GreatestDepth(), 1);
        if (depth >= 0)
            ExpandToDepth(depth);
        return 1;
    }
    default:
        return AnalysisWindow::DoCommand(item);
    }
}

void LevelTreeWindow::SetIndentStyle(int32_t style)
{
    // Styles outside 0 to 2 are clamped; an unchanged style skips the redraw.
    const int32_t clamped = std::clamp(style, 0, int32_t(kIndentPerDepth.size()) - 1);
    if (clamped == indentStyle)
        return;
    indentStyle = clamped;
    InvalidateGrid();
}

bool LevelTreeWindow::InDisclosureArea(int32_t row, Point point)
{
    const int32_t node = NodeOfRow(row);
    // Only column 0 has a disclosure area.
    if (node < 0 || ColumnAtPoint(point, row) != 0)
        return false;
    const Rect cell = GetCellRect(row, 0);
    const int32_t right = cell.left + kCellInset + Node(node).depth * kIndentPerDepth[size_t(indentStyle)] +
                          kTreeMarkerWidth + kDisclosureSlack;
    return point.h >= cell.left && point.h < right;
}

int32_t LevelTreeWindow::GridClick(InputEvent& event)
{
    const int32_t row = RowAtPoint(event.point);
    // Context clicks fall through to AnalysisWindow even inside the disclosure area.
    if (row >= 0 && !IsContextClick(event) && InDisclosureArea(row, event.point)) {
        const int32_t node = NodeOfRow(row);
        const NodeToggle how = event.doubleClick != 0 ? NodeToggle::WholeSubtree
                               : event.shift != 0      ? NodeToggle::Shift
                                                     : NodeToggle::Plain;
        ToggleNode(node, how);
        return 1;
    }
    return AnalysisWindow::GridClick(event);
}

int32_t LevelTreeWindow::GridFirstClick(InputEvent& event)
{
    const int32_t row = RowAtPoint(event.point);
    // Inside the disclosure area this returns 0 instead of passing the click to AnalysisWindow.
    if (row >= 0 && InDisclosureArea(row, event.point))
        return 0;
    return AnalysisWindow::GridFirstClick(event);
}

void LevelTreeWindow::WriteHtmlWebCell(HtmlTableWriter& html, TextWriter& writer, int32_t row, int32_t column,
                                       const HtmlCell& cell, std::string_view pageAddress)
{
    if (column != 0) {
        WriteHtmlValueCell(html, writer, row, column, cell, pageAddress);
        return;
    }
    const int32_t node = NodeOfRow(row);
    // Column 0 is wrapped in a paragraph whose class carries the row's depth, and the expansion
    // link comes before the cell text.
    writer.PutText("<p class=\"level");
    writer.PutInt(node >= 0 ? Node(node).depth : 0);
    writer.PutText("\">");
    WriteExpansionLink(writer, node, pageAddress);
    html.WriteCell(cell);
    writer.PutText("</p>");
}

// Here value cells are written with no link; the unused parameters give a subclass what it needs.
void LevelTreeWindow::WriteHtmlValueCell(HtmlTableWriter& html, TextWriter&, int32_t, int32_t, const HtmlCell& cell,
                                         std::string_view)
{
    html.WriteCell(cell);
}

void LevelTreeWindow::WriteTextTable(TableTextWriter& writer, int32_t row)
{
    const LevelDefinition& levels = ShownDefinition();
    // One field per level is written only with flagL set, at least two levels and some rows;
    // otherwise the base table is written.
    if (!GetExportOptions().flagL || levels.levelCount < 2 || NodeCount() == 0) {
        AnalysisWindow::WriteTextTable(writer, row);
        return;
    }
    Base& base = ShownTemplateNode().GetBase();
    const int32_t node = NodeOfRow(row);
    for (int32_t level = 0; level < levels.levelCount; ++level) {
        if (level > 0)
            writer.Stream().PutSeparator();
        // The header row (row < 0) names each level's dimension.
        if (row < 0) {
            String name;
            base.DimensionSingularName(levels.dimension[size_t(level)], name);
            writer.PutField(name.View());
            continue;
        }
        // A row gets the label of its ancestor at each level, so a level-0 row in a three-level
        // tree gets its label and then two empty fields.
        const int32_t at = node >= 0 ? FindAncestorAtLevel(node, level) : -1;
        writer.PutField(at >= 0 ? NodeLabel(at) : std::string());
    }
}

void LevelTreeWindow::StoreInTemplate(Template& target)
{
    // The base stores first; level data is added only when the target is a LevelTreeTemplate.
    AnalysisWindow::StoreInTemplate(target);
    auto* stored = dynamic_cast<LevelTreeTemplate*>(&target);
    if (stored == nullptr)
        return;
    LevelDefinition levels = editedDefinition;
    levels.RemoveRepeatedDimensions();
    stored->Levels() = levels;
    // The engine's form names rows by their components' codes, which a template keeps across a rename.
    if (NodeCount() > 0) {
        // Expansion is stored only when there are rows, and an empty state is stored as null.
        const std::string state = Tree().WriteExpansionState();
        stored->SetExpansionText(state.empty() ? nullptr : state.c_str());
    }
}

void LevelTreeWindow::TreeComputed()
{
    // The pending web expansion is applied once, on the first computation that yields rows, and
    // then cleared so that later recomputes keep the rows as the user left them.
    if (!pendingWebExpansion.empty() && NodeCount() > 0) {
        ApplyExpansionState(pendingWebExpansion);
        pendingWebExpansion.clear();
    }
    RebuildVisibleRows();
}

}  // namespace vek
