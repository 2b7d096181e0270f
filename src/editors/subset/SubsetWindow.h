// SubsetWindow: the editor of one subset of a base, with the count of the cards it holds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docwindows/DocumentWindow.h"
#include "model/base/ModelServices.h"

namespace vek {

class BitSet;
class CheckBox;
class DimensionStripRows;
class PushButton;
class Selection;
class StaticText;
class Subset;
class SubsetSelection;
class SubsetSelectorRow;
class TextField;
class TextReader;

// The pages of the subset window, chosen in its outline.
enum class SubsetPage : int32_t { Subset = 0, Selection = 1, Options = 2, Notes = 3 };

// Control ids of the subset window.
namespace subset_item {
constexpr int32_t kAddSelectionButton = -19;
constexpr int32_t kSelectionName = -18;
constexpr int32_t kFirstStampField = 61;  // 61-70: the date and user field of each stamp condition
constexpr int32_t kOpenWithBase = 71;
constexpr int32_t kKeepPlacement = 72;
constexpr int32_t kNotes = 73;
constexpr int32_t kFormulaRow = 400;
constexpr int32_t kNameField = 401;
// Row items of the selection page that are not the strip's (GetItemRect): the column labels of the
// stamp conditions, and the five stamp rows in kStampConditionKeys order.
constexpr int32_t kStampColumnLabels = -31;
constexpr int32_t kFirstStampRow = -30;
}  // namespace subset_item

// Outline node ids: the options and notes pages carry their icons' numbers; the selections follow.
constexpr int32_t kSubsetOptionsNode = 5823;
constexpr int32_t kSubsetNotesNode = 5826;
constexpr int32_t kSubsetFirstSelectionNode = 10000;

// What a subset admits, as its window's status shows it.
struct SubsetCount {
    bool computed = false;
    int32_t cards = 0;  // cards with at least one admitted line
    int32_t lines = 0;  // admitted lines
};

// Where a control of a selection page stands in its row: the label column, the row's field, or the
// date or user field of a stamp row (and the column labels above them).
enum class SubsetColumn : int32_t { Label, Field, StampDate, StampUser };

// Why SubsetWindow::Open made no window.
enum class SubsetOpenRefusal : int32_t { None, NoMemory, Empty };

// When a change reaches the window's count and status: at once (the user's own edit), or at the next
// idle tick, so that a run of changes redraws once.
enum class SubsetRefresh : int32_t { Now, AtTick };

// The window's frame: the size kept with the subset, else room for a selection page's rows.
OriginSize SubsetWindowFrame(const Subset& subset);

// The status text of a count: text 4708 before one is computed; 4709 for no cards, 4710 for one,
// 4711 with the count, or 4712 with the card and line counts when more than one line is admitted.
std::string SubsetStatusText(const SubsetCount& count);

// The subset window (kind 6): the subset's status (how many cards and lines it admits, counted as
// `vek-tool subsets` counts them) and its definition as a "## Subset" clipboard block. The window
// keeps the subset's definition text as it was at opening, so that closing can tell a change.
//
// The outline lists the options page (the base's own subsets only), the notes page and one node per
// selection; the page chosen there is built in the content view beside it (the subset page, with the
// button that adds a selection, when no node is chosen). The formula row and the name field stay at
// the bottom on every page. A selection page edits a working copy of the selection's compiled form
// through the dimension strip and writes each committed row back into the selection.
class SubsetWindow final : public DocumentWindow {
public:
    SubsetWindow(Subset& subset, WindowOpen flags);
    ~SubsetWindow() override;

    // Brings an open window of the subset to the front (after putting the subset back to its
    // definition as the window opened with Reopen: closing without saving), or makes one (always with
    // NewWindow). With DropEmpty a new window, hidden while it is made, counts first and is deleted
    // again when it admits no card, so that a dropped window is never seen. Null when the memory test
    // of 16384 bytes fails or the window was dropped; `refusal` tells which.
    static SubsetWindow* Open(Subset& subset, WindowOpen flags, SubsetOpenRefusal* refusal = nullptr);

    // Changes 11, 27 and 28 and 32 make the count stale; so does change 59 for this subset or one its
    // formula or selections name (the model posts it when a result it announced went stale). Change
    // 60 of this subset reloads the pages; 31, 33, 34 and 37 lay the page out again; 63 renames a link
    // in the notes page.
    void BaseChanged(const ChangeNotification& notification) override;
    // The idle tick (17) serves a refresh that changes asked for, and takes up a count of the subset
    // that someone else evaluated meanwhile; it redraws only then. A global setting (18) redraws the
    // status in the new language and number format.
    CommandTarget* Notify(int32_t code) override;
    void UpdateMenus() override;
    int32_t DoCommand(MenuItem& item) override;
    // A context click in the outline selects the node under it and opens the window's own menu: the
    // selection commands, then the card commands 2528-2530 on the subset's cards.
    int32_t Click(InputEvent& event, Pane* pane) override;
    void HandleMessage(MenuRequest& record) override;
    // In the outline (no text field holding the keys), Clear, or Backspace with a modifier, deletes
    // the current selection as the delete command does; Home, End, Page Up and Page Down step through
    // the outline's pages (DocumentWindow).
    int32_t KeyDown(InputEvent& event, Pane* pane) override;
    // Choosing a node shows its page; the titles are 3139 (options), 3506 (notes) and the names.
    CommandTarget* OutlineNotify(OutlineRequest& record) override;
    // A committed text: the name field renames the subset, a selection's name field the selection,
    // the notes field sets the notes, a stamp field its condition, a strip row the selection.
    CommandTarget* FormatControlText(String& text, Control& control) override;
    // A component row of the strip compiles its text itself; its reformatting notice writes the
    // working copy back into the selection.
    CommandTarget* TargetChanged(CommandTarget* target, int32_t code) override;
    // The button 3127 adds a selection; the calculate button counts.
    CommandTarget* ControlCommand(Control& control) override;
    // The two option boxes: open with the base, and keep the window's size.
    CommandTarget* ControlChanged(Control& control) override;
    // The bottom rows keep their distance from the bottom edge, and the notes page fills the window.
    void Resized(int32_t dw, int32_t dh) override;
    // The status text keeps its distance from the header bar's right edge: it is drawn again there.
    void PanelResized(int32_t dw, int32_t dh) override;
    // Item 3133 (the subset condition of a selection) only when the subset and the base allow it: a
    // subset of a template's or window's list may name the base's subsets and the other subsets of its
    // list, one of the base's own list the base's other subsets; a selection whose condition is set
    // keeps its row. The value rows 67 onwards while the base has that value field; the rest as every
    // document window.
    bool IsItemEnabled(int32_t item) override;
    // Close mode 3 closes at once. Unchanged, a stored subset closes and a new one that is not in use
    // goes with the window. Otherwise the question: 3203 for a stored subset, 4705 for a new one in
    // use, 3205 for another new one; close mode 2 saves without asking. Closing without saving
    // restores a stored subset from its definition at opening and lets a new one go.
    int32_t CanClose(CloseMode mode) override;
    // The status text in the header bar, beside the calculate button.
    void DrawPanel() override;
    // Evaluates the subset when its count is out of date (always with force); answers 1 when it
    // counted. A stopped evaluation leaves the count not computed.
    int32_t RecalculateIfNeeded(int32_t force) override;
    // Deletes the cards with a line in the subset's result (asking message 3624 with their count
    // when `ask`); needs the user's code. Every card window of those cards is closed first; when
    // one refuses, nothing is deleted. Change 28 follows.
    void DeleteCards(bool ask) override;
    // The window offers Delete Subset (2535): it asks 3208 and deletes the subset once the window
    // closed; a subset that formulas name is kept (4705), as the subset list keeps it.
    int32_t DeleteObjectCommand() const override;
    bool CanDeleteShownObject() const override { return true; }
    [[nodiscard]] bool DeleteShownObject() override;
    // The change-cards (transform) and summarize (aggregate) dialogs over the lines of the subset's
    // result, card by card in key order. Every card window of those cards is closed first; when one
    // refuses, nothing is done. The base's change 28 follows a run that changed it.
    void ChangeCards() override;
    void SummarizeCards() override;
    // The commands' card operations over the subset's cards: `deleteData` deletes them without asking,
    // "aggregate" and "transform" run their engines over the subset's lines with the command's words.
    // False when the operation did not complete (its message pending).
    [[nodiscard]] bool RunCardOperation(CardOperation operation, const std::vector<std::string>& words,
                                        const std::function<void(const std::string&)>& refused);
    // While nothing was counted, or the count found no card, the window is empty.
    bool IsEmpty() const { return !count.computed || count.cards == 0; }

    Subset& ShownSubset() const { return subset; }
    const SubsetCount& Count() const { return count; }
    std::string StatusText() const { return SubsetStatusText(count); }
    // The subset as a "## Subset" block on the clipboard.
    void CopyDefinition();
    // The subset's definition text differs from the one it had when the window opened.
    bool IsChanged() const;
    // A subset made for this window: closing it unchanged or without saving deletes it.
    void MarkNew(bool made) { isNew = made; }
    bool IsNew() const { return isNew; }

    // --- the pages ------------------------------------------------------------------------------------
    SubsetPage Page() const { return page; }
    // Where a row item of the selection page stands (its field; content view coordinates), from the
    // base and the label width, whatever page is shown: the selection's name field (-18) at 55, 6;
    // then rows of 17 pixels from 15: the date rows 3105 and 3106 and the text rows 65, 66 and 3506;
    // 21 pixels after the last text row, item 3133 while enabled and the value rows 67 onwards; the
    // stamp column labels and the stamp rows (subset_item::kStampColumnLabels, kFirstStampRow + n);
    // then the dimension rows 1-32 of the dimensions with components, 17 pixels apart by dimension.
    // Empty for an item the page does not show.
    Rect GetItemRect(int32_t item) const;
    // Places the bottom rows by the window's height, and the current page's controls: a selection
    // page's labels in the label column and its fields where GetItemRect puts them, the notes field
    // over the content view less 8 pixels each side.
    void LayoutControls();
    // The width of the selection page's label column (the widest of its captions, plus 5).
    int32_t LabelWidth() const { return labelWidth; }
    // Shows a page; for SubsetPage::Selection the selection's (an index out of range: the subset page).
    void ShowPage(SubsetPage shown, int32_t selection = -1);
    // The control of the current page (or of the bottom) with the id; null when none.
    Control* PageControl(int32_t id) const;
    // The field of a stamp condition (0-4, kStampConditionKeys order): the date (0) or user (1) part.
    TextField* StampField(int32_t condition, int32_t part) const;
    // The value condition of a value field; null when none is shown.
    TextField* ValueField(int32_t field) const
    {
        return field >= 0 && size_t(field) < valueFields.size() ? valueFields[size_t(field)] : nullptr;
    }
    DimensionStripRows* Strip() const { return strip.get(); }
    TextField* NameField() const { return nameField; }
    SubsetSelectorRow* FormulaRow() const { return formulaRow; }
    // The outline's nodes for the subset's selections and pages are made again (after a selection
    // was added, deleted or renamed); the shown page stays.
    void RebuildOutline();

    // --- the selections (the outline's choice; -1 the subset page) ---------------------------------
    int32_t CurrentSelection() const { return currentSelection; }
    void ShowSelection(int32_t index);
    // "## Selection" blocks on the clipboard: the current selection's, or every selection's.
    bool CopyCurrentSelection();
    void CopyAllSelections();
    // Refused with message 4706 while the subset formula names the selection. In a template's or a
    // window's own subset a new, empty selection takes the deleted one's place in the outline.
    bool DeleteCurrentSelection();
    // The current selection read back from its own block as a new selection.
    SubsetSelection* DuplicateCurrentSelection();
    // A new selection, made current, with "|" and its name added to the subset formula.
    SubsetSelection* NewSelection();
    // Each "## Selection" block of the clipboard as a new selection; the number added.
    int32_t PasteSelections();
    // The name field of a selection: trimmed; an invalid or unchanged name, or one another selection
    // has (without case), leaves the old one. The formula follows a new name. False when unchanged.
    bool RenameSelection(int32_t index, std::string_view typed);

private:
    std::string DefinitionText() const;
    // Puts the subset back to the definition kept at opening: its name, then its lines (the notes
    // too when the kept text has none).
    void RestoreOpenedDefinition();
    // After a read whose formula line left the formula empty, the formula names the first selection.
    void TakeFormulaAfterRead();
    // The count no longer holds; the status follows now or at the next tick.
    void NoteChange(SubsetRefresh how);
    // A result of the subset that is up to date, evaluated by whoever needed it, as the count.
    bool TakeCurrentResult();
    SubsetSelection* ReadSelectionBlocks(TextReader& reader, int32_t& added);
    // Change 59 about the subset, for whoever computed from it.
    void PostSubsetChanged();
    // SubsetWindowPages.cpp
    void BuildBottom();
    void BuildPage();
    void ClearPage();
    void BuildSelectionPage(SubsetSelection& selection);
    void BuildOptionsPage();
    void BuildNotesPage();
    // A label or a field of the selection page, in the row of the item; LayoutControls places it.
    StaticText* AddRowLabel(int32_t item, const char* text);
    void PlaceInRow(Control& control, int32_t item, SubsetColumn column);
    void PlaceControl(Control& control, int32_t item, SubsetColumn column) const;
    bool ShowsSubsetCondition() const;
    void MeasureLabelWidth();
    void WriteBackSelection();
    void UpdateCalculateButton();
    bool HasOptions() const;
    bool ConcernsSubset(const Subset* changed) const;
    // SubsetWindowCards.cpp
    // Marks the lines of the subset's result, after every card window of their cards was asked to
    // close. False (the evaluation stopped, or a window refused) stops the card operation.
    bool PrepareCardOperation(BitSet& lines);

    Subset& subset;
    SubsetCount count;
    std::string openedDefinition;
    int32_t currentSelection = -1;
    SubsetPage page = SubsetPage::Subset;
    bool isNew = false;
    // A change asked for the status to be redrawn at the next tick.
    bool refreshPending = false;
    // Set when closing lets a new subset go: the window's end deletes it.
    bool deleteSubsetAtEnd = false;
    // Set while the window itself selects an outline node, so that the notice does not rebuild.
    bool selectingNode = false;
    // Set by the destructor, or when the subset goes before the window: edits committed as the
    // controls go change nothing any more, and no notice reaches the subset.
    bool closing = false;
    // The controls of the current page (the strip's rows are the strip's), in the content view.
    std::vector<Control*> pageControls;
    std::unique_ptr<DimensionStripRows> strip;
    // The selection page's working copy of the shown selection's compiled form.
    std::unique_ptr<Selection> pageSelection;
    std::vector<TextField*> stampFields;
    // The selection page's controls with the row item each stands in and its column there (a label,
    // the field, or the stamp rows' date and user fields).
    struct RowControl {
        Control* control;
        int32_t item;
        SubsetColumn column;
    };
    std::vector<RowControl> rowControls;
    int32_t labelWidth = 0;
    // Set while the window puts its subset back: the subset's read must not be answered by a change.
    bool restoring = false;
    // The value conditions, one per value field of the base.
    std::vector<TextField*> valueFields;
    // The control whose command is being served: it is not deleted under itself.
    Control* servingControl = nullptr;
    PushButton* calculateButton = nullptr;
    // The formula row, the name field and their labels, which keep their distance from the bottom.
    std::vector<Control*> bottomControls;
    SubsetSelectorRow* formulaRow = nullptr;
    TextField* nameField = nullptr;
};

}  // namespace vek
