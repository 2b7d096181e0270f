// LevelTreeWindow: the table window of the hierarchical analyses (components, component functions):
// the rows of a level tree, expanded and collapsed, their expansion links and drill links on web
// pages, and the expansion state a template keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/LevelDefinition.h"
#include "analysiswindows/AnalysisWindow.h"

namespace vek {

class HtmlTableWriter;
class BitSet;
class LevelTree;
class SelectionTexts;
class LevelTreeTemplate;
struct HtmlCell;
struct LevelRow;
enum class RowValues : int32_t;

// Which lines of a row's component a drill takes: the component alone, or with its subtree.
enum class DrillComponentLines : int32_t { Alone, WithSubtree };

// How a click on a disclosure triangle toggles its node.
enum class NodeToggle : int32_t {
    Plain,         // an expanded node closes with all its descendants; a collapsed one opens alone
    WholeSubtree,  // the node and every descendant with children open (a double click)
    Shift,         // the node opens, and NodeExpandedWithShift is told
};

// The window of a level-tree template over its kind's engine, which owns the tree (Tree()): the
// engine builds and sorts the rows, this class shows them. It knows no kind: the kind's window
// formats the rows, gives the value cells their drill links (WriteHtmlValueCell) and computes.
//
// Rows of the grid are the visible nodes: the top node (node 0), then in pre-order the children of
// expanded nodes. Node indices are the tree's row indices.
//
// The web form of the expansion ("exp", LevelTreeTemplate::SetOption) names expanded nodes by their
// path names (NodePathName) joined by ":", "root" for the top node and "none" for nothing expanded; a
// named node opens with all its ancestors.
class LevelTreeWindow : public AnalysisWindow {
public:
    LevelTreeWindow(DocumentKind kind, const OriginSize& frame, LevelTreeTemplate& shown, AnalysisComputation& computation,
                    WindowOpen flags);
    ~LevelTreeWindow() override;

    // The engine's tree of the last computation.
    virtual const LevelTree& Tree() const = 0;
    virtual LevelTree& Tree() = 0;

    // --- Rows and nodes ---------------------------------------------------------------------------------
    // The node shown in a grid row, -1 outside the rows.
    int32_t NodeOfRow(int32_t row) const;
    // The grid row of a visible node, -1 when it is hidden.
    int32_t RowOfNode(int32_t node) const;
    int32_t NodeCount() const;
    const LevelRow& Node(int32_t node) const;
    // The visible nodes written anew from the tree's expansion; the grid takes their count and is
    // redrawn from the first row that changed, and RowsChanged is told.
    void RebuildVisibleRows();
    // Nothing for a leaf or a node outside the tree (see NodeToggle).
    void ToggleNode(int32_t node, NodeToggle how);
    // Command 22: every node with children expanded.
    void ExpandAll();
    // Command 23: every node above the depth with children expanded, every other collapsed.
    void ExpandToDepth(int32_t depth);
    // Every node whose first child lies in a level column below `level` expanded, every other collapsed.
    void ExpandToLevelColumn(int32_t level);
    // The greatest depth of the tree (the top node's is 0).
    int32_t GreatestDepth() const;
    // The ancestor of the node (or the node itself) in the level column; -1 when none.
    int32_t FindAncestorAtLevel(int32_t node, int32_t level) const;
    bool IsAncestorOrSelf(int32_t ancestor, int32_t node) const;

    // --- Labels ------------------------------------------------------------------------------------------
    // A row's label: the dimension's plural name for a root; else the component as its level's
    // display code in the shown levels says (code, host code, text or a combination of them), its code
    // and text joined by a blank when the level has none.
    std::string NodeLabel(int32_t node) const;
    // The colour its label is drawn in: its level's colour in the shown definition; black for a level
    // code that is none of the ten level colours (a stored "-").
    int32_t NodeColour(int32_t node) const;

    // --- Expansion on web pages --------------------------------------------------------------------------
    // "root" for the top node; otherwise the long link code of the node's component code followed by
    // the codes of its ancestors in the level columns above (nearest first, blank-separated).
    std::string NodePathName(int32_t node) const;
    // The web expansion text ("w" and names joined by ":") applied: every node collapsed, then each
    // named node with children and all its ancestors expanded. Names are read between the ":", so a
    // list of names of any length reads back as written. Other texts change nothing.
    void ApplyExpansionState(std::string_view text);
    // The expansion list of the rows as they are shown: the expanded nodes without expanded
    // descendants (their ancestors follow), "root" when only the top node is, "none" when nothing is.
    std::string ExpansionList() const;
    // The list after the node's toggle: collapsing drops the node's subtree from the list (its parent
    // stays open), expanding drops its ancestors and adds the node. The top node gives "none" or "root".
    std::string ExpansionListAfterToggle(int32_t node) const;
    // The drill path of a node (LevelTreeDrill's form): from level 0 to the node's level column, the
    // long link code of each level's component and its mark, "!" for a component without its
    // sub-components; "x" after a node expanded into a deeper level column, unless `plain`.
    std::string DrillPath(int32_t node, bool plain) const;
    // The selection of the lines a cell of a row counts, combined into the texts
    // (LevelTreeDrillSelection.cpp): the row's own lines (`values` Own on an expanded row) or its
    // subtree's. For each level from the node's up to the first, the row or its ancestor there gives
    // its text: a component's code, with "!" for the component alone when its sub-components are rows
    // of their own; the range of the first to the last one admitted when `admitted` holds only some of
    // its sub-components; a backslash for a root or no row; nothing for the top row counting its
    // subtree. A row counting its own lines adds a backslash for every deeper level it has rows of. A
    // text replaces the dimension's, unless the dimension's text selects components the analysis does
    // not admit (`admitted`): then it keeps its text when it selects every admitted one, else the two
    // are joined by "&", or it becomes two backslashes when they share none.
    void BuildDrillSelection(SelectionTexts& texts, int32_t node, const BitSet& admitted, RowValues values) const;
    std::string RowSelectionText(int32_t node, const BitSet& admitted, DrillComponentLines lines) const;
    // A web page's expansion link of the node (its tree-node image alone for a leaf) and the start of
    // a value cell's drill link: the page's address with "exp" (and for a drill "sort" and "page")
    // replaced, the values escaped for the query and the address for the attribute.
    void WriteExpansionLink(TextWriter& writer, int32_t node, std::string_view pageAddress) const;
    void WriteDrillLinkStart(TextWriter& writer, int32_t node, std::string_view prefix, std::string_view pageAddress) const;
    // Whether a web page writes drill links (a request that does not ask for plain links).
    static bool WebLinksAllowed();

    // --- The levels --------------------------------------------------------------------------------------
    // The definition the panel edits (the next computation's), and that of the rows on display.
    LevelDefinition& EditedDefinition() { return editedDefinition; }
    const LevelDefinition& EditedDefinition() const { return editedDefinition; }
    const LevelDefinition& ShownDefinition() const;
    // The edited levels replaced, and kept in the template. Colours and display codes alone take
    // effect on the rows shown at once while the result is up to date; every other change makes the
    // result out of date.
    void ChangeLevels(const LevelDefinition& edited);

    // --- The level panel (LevelTreeWindowPanel.cpp) --------------------------------------------------------
    // The levels' controls on a page of the kind's panel, made once: titles over six popups a level
    // (dimension, depth, structure, rows, colour, display), a level's number at its row's left, which
    // drags the level to another place, and the "+" and "-" buttons. Only the rows of the levels in
    // use show.
    void BuildLevelPanel(int32_t page);
    // The controls show the edited definition.
    void LoadLevelPanel();
    void LoadPanel() override;

    // How far a depth indents its row's label: 0 not at all, 1 six pixels a depth (the default), 2
    // twelve. Other values are taken as 1. The grid is drawn again.
    void SetIndentStyle(int32_t style);
    int32_t IndentStyle() const { return indentStyle; }
    // The pixels a depth indents in the indent style.
    int32_t IndentPerDepth() const;

    // --- Table window slots --------------------------------------------------------------------------------
    // Leaf, open or closed marker; indented by the indent style.
    void GetRowTreeInfo(RowTreeInfo& out, int32_t row) override;
    // The HTML level classes: a row's depth, and the greatest depth of the visible rows (0 with fewer
    // than 2 nodes).
    int32_t GetRowTreeLevel(int32_t row) override;
    int32_t GetLevelCount() override;
    // Commands 22 and 23 with 2 or more nodes.
    void UpdateMenus() override;
    int32_t DoCommand(MenuItem& item) override;
    // A click on a row's disclosure triangle toggles its node: a double click the whole subtree, the
    // shift key with NodeExpandedWithShift. Other clicks go to the table window.
    int32_t GridClick(InputEvent& event) override;
    int32_t GridFirstClick(InputEvent& event) override;
    // Whether the point (body view) lies on the disclosure triangle of the row.
    bool InDisclosureArea(int32_t row, Point point);
    // The web table's cells: the first column a level paragraph with the row's expansion link and its
    // label, the other columns through WriteHtmlValueCell.
    void WriteHtmlWebCell(HtmlTableWriter& html, TextWriter& writer, int32_t row, int32_t column, const HtmlCell& cell,
                          std::string_view pageAddress) override;
    // The row titles of the text export: with the export's level-columns flag ("xel") and two or more
    // levels, one column per level (the header the levels' singular dimension names, a row the label
    // of its node or ancestor at each level, empty where it has none); otherwise the title column.
    void WriteTextTable(TableTextWriter& writer, int32_t row) override;
    // The table window's part, the edited levels, and the expansion as the engine keeps it.
    void StoreInTemplate(Template& target) override;
    // A dimension that has no components any more: every edited level of it falls back to dimension
    // 1 and the level panel shows it.
    void ColumnsChanged(const ChangeRecord& record) override;

protected:
    // After each computation: the web expansion the template came with applied (once), then the
    // visible rows built.
    void TreeComputed();
    LevelTreeTemplate& ShownLevelTemplate() const;
    // Called after the visible rows changed, and after a node was expanded with the shift key.
    virtual void RowsChanged() {}
    virtual void NodeExpandedWithShift(int32_t) {}
    // A value cell of a web page (column > 0); by default the table's cell.
    virtual void WriteHtmlValueCell(HtmlTableWriter& html, TextWriter& writer, int32_t row, int32_t column,
                                    const HtmlCell& cell, std::string_view pageAddress);

private:
    void CombineDrillText(SelectionTexts& texts, int32_t d, const std::string& text, const BitSet& admitted) const;
    // Whether the node has a child in its own level column (a sub-component's row) or in a deeper one.
    enum class DrillChildLevel : int32_t { Same, Deeper };
    bool HasChildInLevel(int32_t node, DrillChildLevel where) const;
    struct LevelPanel;

    void SetSubtreeExpanded(int32_t node, bool expanded, bool withChildrenOnly);
    const std::vector<int32_t>& ExpansionFrontier() const;
    static std::string JoinExpansionList(const std::vector<std::string>& names);

    LevelDefinition editedDefinition;
    std::vector<int32_t> visibleRows;
    // The web form of the template's expansion text, applied after the first computation.
    std::string pendingWebExpansion;
    std::unique_ptr<LevelPanel> levelPanel;
    // The expanded rows shown without an expanded child, while the rows shown stay as they are.
    mutable std::vector<int32_t> frontier;
    mutable bool frontierKnown = false;
    int32_t indentStyle = 1;
};

}  // namespace vek
