// DocumentWindow: the base of every window that shows one object of one open base.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gui/Window.h"
#include "docwindows/ChangeNotification.h"
#include "docwindows/WindowOpen.h"
#include "model/templates/KindTable.h"

namespace vek {

class Base;
class DimensionStripRows;
class DocumentContentView;
class FilePath;
class HeaderBar;
class IconButtonStrip;
class OutlineNode;
class OutlineView;
class BusyIndicator;
class PushButton;
class Selection;
class String;
class Template;
class TextWriter;
struct Card;

// The menu commands on the cards a window lists (the Base menu's items, by their text numbers).
constexpr int32_t kCommandChangeCards = 2528;
constexpr int32_t kCommandSummarizeCards = 2529;
constexpr int32_t kCommandDeleteCards = 2530;
constexpr int32_t kCommandSignCards = 2531;
constexpr int32_t kCommandCountersignCards = 2532;
// The template commands of analysis and card windows (the Analyses menu's items, by their text numbers).
constexpr int32_t kCommandSaveTemplate = 2552;
constexpr int32_t kCommandTemplateProperties = 2553;
constexpr int32_t kCommandDeleteTemplate = 2554;
// The program menus' commands that a table window takes: File ▸ Export… and Edit ▸ Fit Columns; and
// Edit ▸ New @0, which a window titles with what it makes (a ListMenu) and enables.
constexpr int32_t kCommandExport = 17;
constexpr int32_t kCommandNewObject = 20;
constexpr int32_t kCommandFitColumns = 24;
// The control id of the calculate button (text 3119), unless a window gives it another.
constexpr int32_t kCalculateButtonId = 3119;
constexpr int32_t kBusyIndicatorId = 5827;
// The result view's commands that open a new analysis of kind 1-5 over the window's data.
constexpr int32_t kCommandNewCardsFromWindow = 3141;
constexpr int32_t kCommandNewComponentFunctionsFromWindow = 3145;
// The time-functions window's command that opens the time scale of its periods.
constexpr int32_t kCommandOpenTimeScaleFromWindow = 3146;

// The kind name of operation-log lines ("cards analysis" ...); null for kinds without one, which
// write no log line.
const char* GetWindowKindName(DocumentKind kind);
// The localized title of the analysis kinds (the kind table's title texts); null for other kinds.
const char* GetAnalysisKindTitle(DocumentKind kind);

// A window that shows one object of one base. Every constructed document window is in one list, in
// order of construction; the destructor takes it out. The window logs "Opening" and "Closed" lines
// into the base's operation log and posts changes 66 (opened) and 68 (closing) to the base.
class DocumentWindow : public Window {
public:
    // Hidden or DropEmpty make the window hidden. The owner follows the owner rule.
    DocumentWindow(DocumentKind kind, const OriginSize& frame, Base* base, WindowOpen flags);
    ~DocumentWindow() override;

    CommandTarget* Notify(int32_t code) override;
    // The strip, the owner and the title follow the base's changes; the window notes its base's closing.
    void BaseChanged(const ChangeNotification& notification) override;
    // The card commands 2528-2532 (with a base): the window is recalculated first, and nothing more
    // happens when that set the cancel flag. The template commands (with a base): 2552 the save
    // template dialog, 2553 the template properties dialog, 2554 deletes the window's template after
    // the question 4409. The rest as every window.
    int32_t DoCommand(MenuItem& item) override;
    // The analysis windows (kinds 1-5) enable 2552 and 2553, and 2554 while their template is in the
    // base's tree; the card window enables 2552.
    void UpdateMenus() override;
    // A file dropped on the window that its panes and the window's own handling did not take is read
    // into the window's base (ReadIntoBase), the window activated first; 1 when taken. Without a base
    // or without a file 0, so that the application opens the file as a document.
    int32_t AcceptDrop(TransferData& package) override;
    // Over the divider beside the outline the cursor is the resize cursor, and a click drags it.
    int32_t AdjustCursor(InputEvent& event, Pane* pane) override;
    int32_t Click(InputEvent& event, Pane* pane) override;
    // The calculate button recalculates (RecalculateIfNeeded(1)); the rest as every pane.
    CommandTarget* ControlCommand(Control& control) override;
    // A tool chosen in the tool strip becomes the window's tool (SetTool); other controls' actions
    // go as in every window.
    CommandTarget* ControlAction(Control& control) override;
    // Home, End, Page Up and Page Down that nothing else took step through the rows (steps -9, 9, -1
    // and 1 with the modifier bits, MoveToAdjacentRow from the event loop); Home and End without
    // modifiers stay with a focused text field.
    int32_t KeyDown(InputEvent& event, Pane* pane) override;
    // The kModifier... bits of the event's modifier keys (caps lock left out).
    static uint32_t RowKeyModifiers(const InputEvent& event);
    // The header bar follows the width; the outline the height; the content view both.
    void Resized(int32_t dw, int32_t dh) override;

    // --- The parts subclasses make in their constructors (all rectangles in the window) ------------
    // The header bar across the top (0, 0, window width, 30).
    void CreatePanel();
    // The outline view (item 351) at the left, 3 in, from 35 under a header bar (else 3), at least 37
    // wide and 7 less than `height` high, and the content view beside it (from width + 8) to the
    // window's right edge.
    void CreateOutlineView(int32_t width, int32_t height);
    // Resizes the outline view to the width (at least 37, at most the window width − 6) and moves the
    // content view's left edge with it; nothing without an outline view.
    void SetOutlineWidth(int32_t width);
    int32_t GetOutlineWidth() const;
    // Widens the outline, and the window by as much, until every node's name shows whole, so that the
    // pages beside it keep their room; nothing when it is wide enough.
    void WidenToShowOutline();
    // Whether the point (window coordinates) lies on the divider: 2 to 7 pixels right of the outline
    // view, over its height.
    bool IsOnDivider(Point point) const;
    // The tool strip in the header bar at x, 3 (56 × 24, growing with its icons); null without a
    // header bar. The second strip, at 171, 3, is not kept by the window.
    IconButtonStrip* CreateToolStrip(int32_t x, std::span<const int32_t> icons, int32_t selected);
    IconButtonStrip* CreateSecondToolStrip(std::span<const int32_t> icons, int32_t selected);
    // Selects the tool strip's button and tells SetTool.
    void SelectTool(int32_t tool);
    // The default button "Calculate" (text 3119) at 33, 5, 70 × 20 in the header bar, with the control
    // id (kCalculateButtonId unless the window numbers its controls otherwise); null without a header
    // bar. Pressing it recalculates (RecalculateIfNeeded(1)), whatever its id.
    PushButton* CreateCalculateButton(int32_t controlId = kCalculateButtonId);
    // The calculate button; null until made.
    PushButton* CalculateButton() const { return calculateButton; }
    // The busy indicator at 127, 2, 26 × 26 in the header bar, which a computation of the window
    // animates over its expected work; null without a header bar.
    BusyIndicator* CreateBusyIndicator(int32_t controlId = kBusyIndicatorId);
    BusyIndicator* Busy() const { return busyIndicator; }
    // Stores a value in the content view, which redraws when it changed.
    void SetContentItem(int32_t value);
    // Outline operations; all do nothing (or answer null) without an outline view.
    OutlineNode* AddOutlineNode(OutlineNode* parent, int32_t id);
    void DeleteOutlineNode(OutlineNode* node);
    void RevealOutlineNode(OutlineNode* node);
    void RevealOutlineNodeById(int32_t id);
    void ReselectOutlineNode();
    void SelectOutlineNodeById(int32_t id);

    HeaderBar* Panel() const { return headerBar; }
    IconButtonStrip* ToolStrip() const { return toolStrip; }
    OutlineView* Outline() const { return outlineView; }
    DocumentContentView* ContentView() const { return contentView; }

    // --- The dimension strip (DimensionStripRows; DocumentWindowStrip.cpp) -----------------------------
    // The pane that holds the strip's rows: the window itself unless set before the strip is made.
    void SetStripParent(Pane& parent);
    // Clears the full strip's rows, keeps the frame and builds the full strip: a row for every
    // dimension with components, loaded from the strip selection when one is bound.
    void ResetDimensionStrip(const Rect& frame);
    // The from and to date rows (items item and item + 1), the card-title, line-text and notes rows,
    // the compact strip (its rows numbered from the item base) and the subset row below it.
    void CreateDateRows(const Rect& frame, int32_t item);
    void CreateTextRows(const Rect& frame);
    void InitCompactStrip(const Rect& frame, int32_t itemBase, int32_t captionWidth = 0);
    void CreateSubsetRow(const Rect& frame, int32_t item);
    // Binds the selection (null: none) and shows it in every row; the compact strip is rebuilt for
    // the dimensions that carry a condition. The selection must outlive its binding.
    void LoadDimensionStrip(Selection* selection);
    // Destroys every row of the strip and forgets its frames.
    void ClearDimensionStrip();
    // The strip's rows; null until a strip operation made them.
    DimensionStripRows* StripRows() const { return strip.get(); }
    Selection* StripSelection() const { return stripSelection; }
    // The rectangle of a strip item (GetItemRect of the strip's layout); empty without a strip.
    Rect GetStripItemRect(int32_t item) const;
    // Whether a window item is enabled: a compact strip row's item (67-90, the row of dimension
    // item - 67) only while its dimension is shown, and the last row's not while the add popup lies
    // over it; every other item is.
    virtual bool IsItemEnabled(int32_t item);
    // The strip's height for a panel: see DimensionStrip::GetStripHeight; `wanted` without a strip.
    int32_t GetStripHeight(int32_t wanted) const;
    // A committed text of a strip row goes into the strip selection; the add popup's items and choice.
    CommandTarget* FormatControlText(String& text, Control& control) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;

    // --- The window's own operations, with their defaults --------------------------------------------
    // Moves the outline's current node (1 next, −1 previous, −9 first, else last).
    virtual void MoveToAdjacentRow(int32_t step, uint32_t modifiers);
    // Tools 4100-4103 of the tool strips; nothing by default.
    virtual void SetTool(int32_t tool);
    // The header bar's own drawing, clicks and resizing; nothing (0: not handled) by default.
    virtual void DrawPanel();
    virtual void PanelResized(int32_t dw, int32_t dh);
    virtual int32_t ClickPanel(InputEvent& event);
    // Reads a file into the window's base, merging it as the Import command does (ImportBaseFile);
    // without a file the open dialog asks for one first (ImportWithDialog). A file that cannot be read
    // leaves the base as it was, with its numbered message pending. False then, when the dialog was
    // cancelled, and without a base.
    virtual bool ReadIntoBase(const FilePath* file);
    // Recalculates the window's content when it is out of date (always with force); 0 by default.
    virtual int32_t RecalculateIfNeeded(int32_t force);
    // Exports the window's content: with no file through the export command (which asks where),
    // else into the file; false when nothing was exported. Windows without exports answer false.
    virtual bool Export(const FilePath* file, int32_t flags);
    // Writes the export body into an open stream; nothing by default.
    virtual void WriteExport(TextWriter& stream, int32_t flags);
    // The memory the window holds beyond its panes, in bytes (the base info window sums it over the
    // base's windows); 0 by default.
    virtual int64_t GetMemoryUse() const;
    // The card operations on the cards, groups or lines the window lists; nothing by default. Each
    // leaves its message pending (and the base unchanged) when it does not happen.
    // The change-cards dialog over the listed objects.
    virtual void ChangeCards();
    // The summarize (aggregate) dialog over the listed lines.
    virtual void SummarizeCards();
    // Deletes the listed objects, after the question when `ask` is set.
    virtual void DeleteCards(bool ask);
    // Applies a card command (2531 sign, 2532 countersign) to each listed card.
    virtual void ApplyCardCommand(int32_t command);
    // The program menu's command that deletes the object the window shows (its text number), and
    // whether it is enabled now; 0 when the window offers none (the default).
    virtual int32_t DeleteObjectCommand() const;
    virtual bool CanDeleteShownObject() const;
    // Deletes the shown object after asking; true when it went (the window with it), false when it was
    // kept or the window offers no delete command.
    [[nodiscard]] virtual bool DeleteShownObject();
    // The value fields the window lists (a bound popup shows them) and the choice of one for the
    // window's current field slot; by default every value field of the base, and no slot.
    virtual int32_t ListedValueFieldCount() const;
    virtual int32_t ListedValueField(int32_t index) const { return index; }
    virtual void ChooseSlotField(int32_t field) { (void)field; }

    // --- The window's template (DocumentWindowTemplates.cpp) -------------------------------------------
    // Copies the window's current settings into a template of the window's kind (the template dialogs
    // store a window as a defaults template or as a named one); nothing by default.
    virtual void StoreInTemplate(Template& target);
    // Whether the window carries a page setup a template may keep (the template dialogs' "Page Setup…"
    // box): by default whether its template keeps one (a page layout block).
    virtual bool HasPageSetup() const;
    // The window's template while it is in the base's template tree; null otherwise.
    Template* NamedTemplate() const;
    // After a template was saved from the window under another name: the window shows it and takes
    // its name as its title. A window whose content is bound to the template it was opened with
    // answers false and keeps showing that one.
    virtual bool AdoptTemplate(Template& saved);
    // A new analysis of the kind over the window's data, in a window of its own (commands 3141-3145);
    // false when the window opens none (the default).
    virtual bool OpenAnalysisOfKind(TemplateKind kind);
    // Keeps a template no tree holds, which the window shows, as long as the window lives (a window
    // opened over another window's data owns its template).
    void KeepTemplate(std::unique_ptr<Template> kept);

    DocumentKind WindowKind() const { return kind; }
    Base* GetBase() const { return base; }
    void* ShownObject() const { return shownObject; }
    // The card a card window shows (null for a new card, and for every other kind of window): the
    // one way to ask any window for its card.
    Card* GetShownCard() const;
    // The shown object, and the template when the object is one (the title takes its path name).
    void SetShownObject(void* object, Template* shownTemplate);
    // The template the window shows (null when it shows none, or an object that is not a template).
    Template* GetShownTemplate() const { return shownTemplate; }
    DocumentWindow* NextOpenWindow() const { return nextOpen; }

    // The title: with a parent, the parent's title, " >> " and the kind title; else a named
    // template's path name; else the kind title, a blank and the lowest number n >= 1 that no open
    // document window has in its title.
    void SetWindowTitle(const DocumentWindow* parent);
    // The platform title: the titles of the owner chain from the top, each followed by ": ", then
    // the window's own.
    const std::string& PlatformTitle() const { return platformTitle; }

    // Posts a change about this window to its base (nothing without a base).
    void PostChange(int32_t code);
    // The "Calculated" log line; the computations call it when they finished.
    void LogCalculated();

    // A question 3208 with the text of the number, its count put in for argument 0; true for the
    // first answer (718).
    bool ConfirmWithCount(int32_t textNumber, int64_t count);
    // The question before a card command over `count` cards: 3626 for 2532, else 3625; true for the
    // first answer. Unattended the answer is no: nothing is signed.
    bool ConfirmCardCommand(int32_t command, int64_t count);

    // The first open document window, and the program-wide list.
    static DocumentWindow* First();
    static int32_t OpenCount();

protected:
    // The template commands 2552-2554 and the commands 3141-3145 that open a new analysis over the
    // window's data (menus and context menus); false for a command the window does not take.
    bool DoTemplateCommand(int32_t command);

private:
    void Log(int32_t verbCode);
    void RebuildPlatformTitle();
    // The question 4409, then (answer 0) the window's template leaves the tree at the next idle pass,
    // and the window closes with it; false when nothing is deleted.
    bool DeleteWindowTemplate();

    DocumentKind kind;
    void TrackDivider(InputEvent& event);

    // Change 15 (a dimension gained or lost its components) brings the full strip up to date; the
    // state notice 17 rebuilds a compact strip that gained a row.
    void UpdateStripOnChange(int32_t code);
    void UpdateStripOnNotice(int32_t code);
    DimensionStripRows& MakeStripRows();

    Base* base;
    Pane* stripParent = nullptr;
    Selection* stripSelection = nullptr;
    std::unique_ptr<DimensionStripRows> strip;
    // Set when the base announced its closing: a window that closes after it (a deferred close) must
    // not log or post through the freed base.
    bool baseGone = false;
    // Children, owned by the window as every pane; null until made.
    HeaderBar* headerBar = nullptr;
    IconButtonStrip* toolStrip = nullptr;
    PushButton* calculateButton = nullptr;
    BusyIndicator* busyIndicator = nullptr;
    std::vector<int32_t> toolIcons;  // the tool strip's, for selecting
    OutlineView* outlineView = nullptr;
    DocumentContentView* contentView = nullptr;
    void* shownObject = nullptr;
    Template* shownTemplate = nullptr;
    DocumentWindow* nextOpen = nullptr;
    std::string platformTitle;
    // Destroyed after the window has left the list of open windows, so that the template's going
    // closes no window (it is this one).
    std::unique_ptr<Template> keptTemplate;
};

// The owner of a new window of the kind for the base: none for no base, for the base status window
// (kind 8) and while the base is the only open base; otherwise the base's status window.
Window* GetOwnerForKind(Base* base, DocumentKind kind);

// Passes a change to every open document window of the base, in list order, then to every plain
// window and dialog of the application.
void NotifyWindowsOfBase(const ChangeNotification& notification, Base* base);
// The rest of a broadcast (changes 1, 2, 4 and 5): the open document windows without an open base.
// Those of an open base hear it through the base, which a broadcast reaches first.
void NotifyAllDocumentWindows(const ChangeNotification& notification);
void InvalidateAllWindows();
// Asks each document window of the base except its status window to close, first in the list first;
// false as soon as one refuses (or stays open), true when none is left.
bool CloseWindowsOfBase(Base& base, CloseMode mode);
// The first open document window showing the object; null for a null object.
DocumentWindow* FindWindowOfObject(const void* object);
// Asks every open card window of the base whose card `listed` names to close (CloseMode::Normal: it
// asks about unsaved changes); false as soon as one refuses or stays open. A card operation calls it
// first and does nothing when it answers false.
bool CloseCardWindowsOfCards(Base& base, const std::function<bool(const Card* card)>& listed);

// A byte count with its unit (texts 3147-3150): "999 bytes", "1.0 KB", "10 KB", "1.5 MB" ...;
// a negative count gives "-".
void FormatByteSize(String& out, int64_t bytes);
// The localized name of a colour index (texts 2400-2416); null for an index without one.
const char* GetColourName(int32_t colourIndex);
// A selector row request's window item: codes 15 and 16 the dimension + 1, 35 → 65, 36 → 66, 37 the
// row + 67, 61 and 62 → 3133; 0 otherwise.
int32_t GetItemIdOfRequest(int32_t requestCode, int32_t dimension, int32_t row);
// When the text is longer than maxLength, asks (message 2100) whether to cut it: answer 0 cuts it and
// answers true, answer 1 answers false (the caller stops), any other answer true without change.
bool AskTruncateText(std::string& text, int32_t maxLength, Window* object);
// The buttons of the question an editor asks before it closes with unsaved changes: a stored object
// offers Save, Cancel, Close without saving and Duplicate (save as new); a new one Save (as new),
// Cancel and Discard; Applied offers Save, Cancel and Close without saving.
enum class SaveChangesButtons { Stored, New, Applied };
// Asks message `code` about the object named `name`. Answers: 0 save, 1 cancel, 2 close without
// saving, 3 save a stored object as new. Unattended the answer is 0: saving destroys nothing typed.
int32_t AskSaveChanges(Window* owner, int32_t code, const char* name, SaveChangesButtons buttons);

}  // namespace vek
