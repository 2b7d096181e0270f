// DimensionEditorWindow: the editor of one dimension's component tree, on a private copy of the tree.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "docwindows/table/TableWindow.h"
#include "editors/dimension/ComponentNode.h"
#include "model/dimensions/ComponentCodeRewriter.h"
#include "platform/events/Coordinates.h"

namespace vek {

class Base;
class BitSet;
class Dimension;
class PopupButton;
class PushButton;
class TextReader;
struct Component;
struct DimImportSettings;

// What the duplicate check before an apply decided.
enum class DuplicateCheckAnswer : int32_t {
    Clean = 0,                // no code or host code occurs twice: the apply may go on
    KeepWindow = 1,           // the user goes back to the tree (or the check could not run)
    CloseWithoutApplying = 2, // the user (or the quiet mode) gives the edit up
};

// Where a dragged row goes when it is released: no move; the node opened or closed; after the target
// (its first child when the target is open); into the target as its first child; indented; outdented.
enum class ComponentDropKind : int32_t { None = 0, NoMove = 1, OpenClose = 2, After = 3, Into = 4, Indent = 5, Outdent = 6 };

struct ComponentDrop {
    ComponentDropKind kind = ComponentDropKind::None;
    uint32_t target = kNoNode;  // for After and Into (the root node: the top of the tree)
    friend bool operator==(const ComponentDrop&, const ComponentDrop&) = default;
};

// The keys a sort of children orders by (the editor's three columns).
enum class ComponentSortKey : int32_t { Code = 0, Text = 1, Host = 2 };

// The dimension editor (window kind 11): the components of one dimension as a tree of rows with three
// columns (code, text, host code), edited in a private copy. The base changes only when the edit is
// applied (closing with saving), and then as one change: every new component is made and every text
// allocated before anything in the base is touched, so an apply that cannot complete leaves the
// dimension as it was. At most one editor is open per base and dimension.
class DimensionEditorWindow final : public TableWindow, public ComponentCodeRewriter {
public:
    // IsConstructed() is false when the tree could not be copied.
    DimensionEditorWindow(Base& base, int32_t dimension, WindowOpen flags);
    ~DimensionEditorWindow() override;

    CommandTarget* Notify(int32_t code) override;
    void BaseChanged(const ChangeNotification& notification) override;
    void UpdateMenus() override;
    int32_t DoCommand(MenuItem& item) override;
    int32_t CanClose(CloseMode mode) override;
    CommandTarget* ControlCommand(Control& control) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;
    void FormatRow(int32_t row, RowRecord& record) override;
    void GetRowTreeInfo(RowTreeInfo& out, int32_t row) override;
    int32_t GridKeyDown(InputEvent& event) override;
    int32_t GridClick(InputEvent& event) override;
    int32_t KeyDown(InputEvent& event, Pane* pane) override;
    void HandleMessage(MenuRequest& record) override;
    void CommitCellEdit(int32_t row, int32_t column, std::string_view text) override;

    Base& GetEditedBase() const { return base; }
    int32_t DimensionIndex() const { return dimension; }
    Dimension& EditedDimension() const;
    bool IsConstructed() const { return constructed; }
    // Quiet: messages are only reported and the duplicate check gives the edit up (the command import).
    void SetQuiet(bool on) { quiet = on; }
    bool IsQuiet() const { return quiet; }
    int32_t DisplayMode() const { return displayMode; }
    void SetDisplayMode(int32_t mode);

    // --- the tree -------------------------------------------------------------------------------------
    const ComponentNode& Node(uint32_t index) const { return nodes[index]; }
    uint32_t RootNode() const { return 0; }
    // The node of a row (kNoNode outside the rows).
    uint32_t RowNode(int32_t row) const;
    int32_t RowOfNode(uint32_t node) const;
    int32_t VisibleRowCount() const { return static_cast<int32_t>(rows.size()); }
    // The code parts of the node's ancestors below the root and its own, in that order.
    std::string FullCode(uint32_t node) const;
    // Ancestors below the root: 0 for a top-level node.
    int32_t Depth(uint32_t node) const;
    // Every node in pre-order below the root (the placeholder too).
    std::vector<uint32_t> NodesInPreorder() const;
    // The node whose full code equals the text (compared by the code case mode), or kNoNode.
    uint32_t FindNodeByCode(std::string_view code) const;

    // --- editing at the current row ---------------------------------------------------------------------
    int32_t CurrentRow() const;
    void SelectRow(int32_t row);
    // Opens every ancestor of the node, rebuilds the rows and selects the node's row.
    void RevealNode(uint32_t node);
    // A new component after or under the current row (with the current row's text when asked).
    void NewComponent(bool copyText);
    // Deletes the current node with its subtree, unless a component in it is used by cards (message
    // 3315, that component revealed); false when nothing was deleted.
    bool DeleteCurrent();
    // The moves of the current node; false (with a beep) where not allowed or nothing moved.
    bool Indent();
    bool Outdent();
    bool MoveUp();
    bool MoveDown();
    // Opens or closes the current node; `all` opens the node and every descendant with children.
    void ToggleOpen(bool all);
    // Opens every node that has children.
    void OpenAll();
    // Nodes above the level (1 = top level) with children open, all others close.
    void OpenToLevel(int32_t level);
    // Reverses the children of the current node when it is open, else the node and its siblings.
    void ReverseOrder();
    // The sort of the sort dialog: the children of the current node when it is open and has
    // children, else the node and its siblings; stable, recursive with `sublevels`.
    void SortAtCurrent(ComponentSortKey key, int32_t direction, bool sublevels);
    int32_t LastSortDirection(ComponentSortKey key) const { return sortDirections[size_t(key)]; }
    ComponentSortKey CurrentSortKey() const;
    // The context menu's commands (texts 3303 new with the text, 3304 delete, 3620 sort, 3305
    // reverse); false for another number.
    bool PerformContextCommand(int32_t command);

    // --- dragging rows ---------------------------------------------------------------------------------
    // Whether a press at the point (body-view coordinates) lies left of the row's code text, within
    // its tree indent and 4 pixels, where it starts a drag of the row.
    bool IsDragHandle(int32_t row, Point point);
    // What releasing the dragged node at the point (body-view coordinates) would do.
    ComponentDrop DropAt(uint32_t dragged, Point point);
    // Makes the drop's move of the dragged node (selected first); false when nothing moved.
    bool PerformDrop(uint32_t dragged, const ComponentDrop& drop);
    // The drop the running drag would make (kind None outside a drag); its target row is highlighted.
    const ComponentDrop& CurrentDrop() const { return drop; }

    // --- import ---------------------------------------------------------------------------------------
    // One component per line: code, tab, text, tab, host code. Answers the number added.
    int32_t ImportComponents(TextReader& reader);
    int32_t ImportComponentsFromClipboard();
    // Error 2111 pending (and -1) when the file cannot be read as text.
    int32_t ImportComponentsFromFile(const char* path);
    // The window's Save As: the open dialog for a text file, then ImportComponentsFromFile. 0 when
    // the dialog was cancelled.
    int32_t ImportComponentsFromChosenFile();
    // The file read through a dimension import setup's reader, fields and structure mode (code,
    // indentation, level number or parent field); error 2111 pending (and -1) when it cannot be
    // opened, 3879 (and -1, nothing read) for settings that keep lines they could not read. Damage
    // in the file ends the import with its error pending; what was added stays.
    int32_t ImportComponentsWithSetup(const char* path, const DimImportSettings& settings);

    // --- texts that name components ------------------------------------------------------------------
    // Each component the text names, by code or by code and text, that a node stands for is named by
    // the node's full code (and text, where the text named it by both), quoted as the expressions
    // need. Dependants call it during the apply's change 13, while the dimension holds the old codes.
    bool RewriteComponentCodes(std::string& text) const override;

    // --- applying ---------------------------------------------------------------------------------------
    // Whether the tree or the column widths and view mode differ from the dimension.
    bool TreeDiffers() const;
    bool PropertiesDiffer() const;
    DuplicateCheckAnswer CheckDuplicates();
    // Writes the tree into the base as one change; false (nothing changed, a message reported) when a
    // removed component is still used (3315), a node with children has no code of its own (7640, the
    // node revealed) or memory ran short (600).
    [[nodiscard]] bool Apply();

    // Test hooks: the duplicate check's tables fail to be made; the n-th new component of the next
    // apply cannot be made (negative: none).
    void FailDuplicateTables(bool fail) { failDuplicateTables = fail; }
    void FailNewComponentsAfter(int32_t n) { newComponentsLeft = n; }

private:
    uint32_t TakeNode();
    void ReleaseNode(uint32_t node);
    void AppendChild(uint32_t node, uint32_t parent);
    void InsertAfter(uint32_t node, uint32_t sibling);
    void InsertFirst(uint32_t node, uint32_t parent);
    void Unlink(uint32_t node);
    uint32_t LastChild(uint32_t node) const;
    uint32_t PreviousSibling(uint32_t node) const;
    uint32_t NextInPreorder(uint32_t node, uint32_t top) const;
    bool IsInSubtree(uint32_t node, uint32_t top) const;
    bool CopyDimension();
    void RebuildRows();
    void AfterMove(uint32_t node);
    void PlaceRelativeTo(uint32_t node, uint32_t target, bool into);
    void OpenAncestors(uint32_t node);
    std::string UniqueCodePart(std::string seed, uint32_t parent, uint32_t except) const;
    bool SameCode(std::string_view a, std::string_view b) const;
    std::string CodeKey(std::string_view code) const;
    std::string HostKey(std::string_view host) const;
    std::string Converted(const std::string& text, int32_t mode) const;
    void SortChildrenOf(uint32_t parent, ComponentSortKey key, int32_t direction, bool sublevels);
    void ReportDuplicate(int32_t code, const std::string& shown);
    bool ConfirmRemovedUnused(BitSet& removed);
    void BroadcastOwn(int32_t code, const BitSet* removed);
    void BroadcastCodeRewrite();
    bool RewriteCodesOf(std::string& text) const;
    const Component* FindComponentForRewrite(std::string_view word, bool& withText) const;
    void WritePropertiesToDimension();
    void FitWindowTitle();
    void FinishImport(int32_t count);
    // The left and right edge of the row's code text (body-view coordinates).
    int32_t CodeTextLeft(int32_t row);
    int32_t CodeTextRight(int32_t row);
    // Pixels a node's text and host code are indented in the current view mode.
    int32_t LevelIndent(uint32_t node) const;
    void TrackRowDrag(InputEvent& event, uint32_t dragged);
    void ShowDrop(const ComponentDrop& next);

    Base& base;
    int32_t dimension;
    std::vector<ComponentNode> nodes;
    std::vector<uint32_t> freeNodes;
    std::vector<uint32_t> rows;
    // Components whose nodes were deleted in the editor; they go from the base at the apply.
    std::vector<uint32_t> removed;
    // Component number to node, made for the apply's change 13.
    std::unordered_map<uint32_t, uint32_t> nodeMap;
    int32_t ownBroadcastDepth = 0;
    // The dimension's view mode as the popup shows it: 0 flat, 1 and 2 indented by 6 and 10 pixels a
    // level (the table window's own view mode stays 0, the table).
    int32_t displayMode = 0;
    bool constructed = false;
    bool quiet = false;
    // The drop of the drag in progress and the row being dragged.
    ComponentDrop drop;
    uint32_t draggedNode = kNoNode;
    ColumnHeader* codeColumn = nullptr;
    ColumnHeader* textColumn = nullptr;
    ColumnHeader* hostColumn = nullptr;
    PopupButton* viewPopup = nullptr;
    PushButton* propertiesButton = nullptr;
    PushButton* setupButton = nullptr;
    std::array<int32_t, 3> sortDirections{};
    bool failDuplicateTables = false;
    int32_t newComponentsLeft = -1;
};

// The open editor of the base's dimension, or null.
DimensionEditorWindow* FindDimensionEditor(const Base& base, int32_t dimension);
// Brings an open editor forward, or makes one when 32768 bytes of memory can be had; null when none
// could be made or its tree could not be copied.
DimensionEditorWindow* OpenDimensionEditor(Base& base, int32_t dimension, WindowOpen flags);
// The same, then reveals the component (a number above the dimension index).
DimensionEditorWindow* OpenDimensionEditorAt(Base& base, int32_t dimension, uint32_t component, WindowOpen flags);
// Opens the editor and imports the file into it, through the setup when one is given; null when no
// editor could be made.
DimensionEditorWindow* OpenDimensionEditorAndImport(Base& base, int32_t dimension, const char* path,
                                                    const DimImportSettings* settings);
// The command language's dimension import: the file is read into a quietly opened editor (through the
// dimension's import setup when it has one), which then
// closes applying when the duplicate check finds nothing and without applying otherwise. False when
// no editor could be made or the file could not be read (error pending).
bool ImportComponentsByCommand(Base& base, int32_t dimension, const char* path);

}  // namespace vek
