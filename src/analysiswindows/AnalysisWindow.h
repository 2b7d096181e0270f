// AnalysisWindow: what the window of every analysis kind does alike, between the table window and the
// kind's own window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/AnalysisHost.h"
#include "analysiswindows/AnalysisWebPages.h"
#include "docwindows/table/TableWindow.h"
#include "gui/ControlCallbacks.h"
#include "gui/FormLayout.h"
#include "model/base/ModelServices.h"

namespace vek {

class AnalysisComputation;
class AnalysisSelectionPage;
class AnalysisTemplate;
class BatchLineSource;
class GridView;
class SelectionTexts;
struct ChangeRecord;

// The window of an analysis template. The kind's window owns its engine (reached here as an
// AnalysisComputation) and formats its rows; this class is the engine's host and the model's link to
// the window (TemplateWindowLink), through which the commands, the XML interface and the web pages
// drive it and close it. A hidden window (flags 0x01) computes, exports and writes pages without ever
// drawing.
//
// Shared here: the web user's filter and the web pages; the card operations on the lines the result
// shows; the change notices every kind answers alike; adopting a saved template; the grid's menu of new
// analyses; the definition sections from the template's selection; the panel's outline of pages and
// the controls of each page (bound to callbacks where they are made); the grid columns by column
// kind, the column titles' menu and the current column; a sort list whose keys are dragged into
// their order; the drill tool.
class AnalysisWindow : public TableWindow, public AnalysisHost, public TemplateWindowLink {
public:
    // `computation` is the kind's engine, a member of the kind's window: it is only used after
    // construction.
    AnalysisWindow(DocumentKind kind, const OriginSize& frame, AnalysisTemplate& shown, AnalysisComputation& computation,
                   WindowOpen flags);
    ~AnalysisWindow() override;

    // A page of the panel: its outline node id and the text of the node.
    struct PageNode {
        int32_t page;
        int32_t textId;
    };

    // --- What a kind supplies (besides FormatRow) -----------------------------------------------------
    // Computes the result through the kind's engine, whose line filter is set already (Compute).
    virtual void ComputeResult() = 0;
    // The selection whose definition sections the exports, prints and pages show, and whose period
    // dates the change notices follow.
    virtual const SelectionTexts& ShownSelection() const = 0;
    // A template of the window's base saved under a new name becomes the window's: its engine reads
    // that one from then on. Null when it is not of the window's kind (the window keeps its own).
    virtual AnalysisTemplate* ShowTemplate(Template& saved) = 0;
    // The cards the result lists, in row order: the card operations ask their card windows to close
    // and sign them. By default the cards of the lines the engine shows (ReadShownLines).
    virtual std::vector<uint32_t> ListedCards() const;
    // Whether the rows name cards, groups or lines by their records (which a saved or deleted card
    // gives up), rather than holding figures of their own.
    virtual bool RowsNameCards() const { return false; }
    // The selection texts the selection page shows and edits (the template's own, which the engine
    // reads at each computation); null for a kind whose selections are its rows' or columns'.
    virtual SelectionTexts* EditedSelection() { return nullptr; }
    // The selection texts changed (on the selection page or by a paste): the template is the base's
    // and the result is out of date.
    virtual void SelectionEdited();
    // The selection as the clipboard holds it: "## Selection", the selection's "V" lines, then what
    // WriteSelectionBlockEnd writes ("VZ" here). Pasting reads each "## Selection" block in turn (the
    // last one counts): its "V" lines are the selection's. False when the text holds no block or the
    // kind edits no selection of its own.
    virtual std::string SelectionBlock() const;
    virtual bool PasteSelectionBlock(std::string_view text);
    virtual void WriteSelectionBlockEnd(TextWriter& writer) const;
    // The change notices a kind answers itself (those of its columns); the others are answered here.
    virtual void ColumnsChanged(const ChangeRecord& record);
    // The panel's controls show the settings as they stand.
    virtual void LoadPanel();
    // The column titles' menu: its commands for the column kind, and one of them chosen (false: not one).
    virtual void CollectColumnCommands(MenuRequest& record, int32_t kind) const;
    virtual bool PerformColumnCommand(int32_t command, int32_t kind);

    // --- Change notices -------------------------------------------------------------------------------
    // A moved reference date or time scale makes the result out of date where the selection's period
    // is stated from it; deleted components or changed subsets always; changed or deleted cards also
    // drop the rows, which name cards by records the change gave up. Caption widths lay the selection
    // page out again. The rest goes to ColumnsChanged.
    void BaseChanged(const ChangeNotification& notification) override;

    // --- Card operations on what the window lists ----------------------------------------------------
    // The Base menu's card commands are enabled while the window lists rows. Where the kind edits a
    // selection of its own, Copy takes it on the selection page and Paste takes a "## Selection" block.
    void UpdateMenus() override;
    int32_t DoCommand(MenuItem& item) override;
    // The transform and aggregate dialogs over the lines the result shows.
    void ChangeCards() override;
    void SummarizeCards() override;
    // Signs (2531) or countersigns (2532) every listed card with the user's stamp, after the question
    // with their count; then announces change 28.
    void ApplyCardCommand(int32_t command) override;
    // Asks the card windows of the listed cards to close; then, when that changed the base, computes
    // again. False when a window refused (the cancel flag set) or the computation failed.
    bool PrepareCardOperation();
    // Deletes the lines the result shows (after the question 3208 with text 3624 and their count when
    // `ask` is set): the cards that keep some lines take the user's stamp (message 4150 without
    // one), the emptied groups and cards go; then announces change 28.
    void DeleteShownLines(bool ask);
    // The template saved from the window (under a new name or its own) is the one closing compares.
    bool AdoptTemplate(Template& saved) override;
    // Opened: the window keeps its template's definition as it found it, for closing to compare.
    CommandTarget* Notify(int32_t code) override;
    // The panel's pages write into the template of the base's tree: a shown window whose template no
    // longer holds what it held when opened asks (message 3203: save, cancel, close without saving)
    // before it closes. Saving keeps the template as it is; closing without saving puts back what it
    // held; cancelling keeps the window open. Hidden windows, templates outside the tree and closes
    // that ask nobody (WindowsOnly) keep the template as it is, unasked.
    int32_t CanClose(CloseMode mode) override;

    // --- The grid -------------------------------------------------------------------------------------
    int32_t GetPageRowCount() override { return RowCount(); }
    // The tool strip's tool (the select tool without a strip), but the select tool becomes the drill
    // tool while the command or option key is held. Over a row the drill tool shows its cursor.
    int32_t GetClickTool(const InputEvent& event) override;
    int32_t GridAdjustCursor(InputEvent& event) override;
    // The grid's menu, after the clipboard commands: 3141-3145, each opening a new analysis of its
    // kind over the window's selection.
    void AddContextCommands(MenuRequest& record, GridCell at) override;
    bool ContextCommand(int32_t command, GridCell at) override;
    // The column titles' menu (CollectColumnCommands, PerformColumnCommand) on the clicked column.
    int32_t AddContextCommands(InputEvent& event, ColumnHeader& column) override;
    void HandleMessage(MenuRequest& record) override;
    // A click on a column title makes its column current, then follows a link in the title.
    int32_t ClickColumnTitle(InputEvent& event, ColumnHeader& column) override;

    // The column kind of each grid column, in grid order, and the grid column of a kind (null: not shown).
    const std::vector<int32_t>& ColumnKinds() const { return columnKinds; }
    ColumnHeader* ColumnOfKind(int32_t kind) const { return columnOfKind[size_t(kind)]; }
    // The column kind of grid column `index`, or -1.
    int32_t KindOfColumn(int32_t index) const;
    // The column kind the columns page edits (-1: none).
    int32_t CurrentColumn() const { return currentColumn; }
    void SetCurrentColumn(int32_t kind);

    // --- The definition sections, from ShownSelection -------------------------------------------------
    void WriteTextDefinition(TextWriter& writer) override;
    void WriteXmlDefinition(TextWriter& writer) override;
    // The printed definition block: the title, then a line "caption: value" for each part that
    // restricts the selection. Empty for a selection that takes everything.
    std::vector<std::string> DefinitionQuery() override;
    void WriteHtmlDefinition(TextWriter& writer) override;
    // The template's notes, as they stand when the export runs.
    std::string HtmlNotes() const override;
    // The cells of the grid's columns, as FormatRow gave them.
    int32_t FormatHtmlRow(int32_t row, std::vector<HtmlCell>& cells) override;

    // --- The panel ------------------------------------------------------------------------------------
    // The pages' part below the header bar, and the width the pages need.
    int32_t GetPanelHeight() override;
    int32_t GetMinimumWidth() override { return 550; }
    // The table window's layout; the panel's stretching lists then take the pages' new height.
    void AdjustLayout(int32_t panelGrowth, int32_t growthBelow) override;
    // The panel's page (an outline node id; kExportPage and 901-903 the table window's pages); -1 before
    // the first is shown. Selecting the page's outline node shows it.
    int32_t PanelPage() const { return panelPage; }
    static constexpr int32_t kSelectionPage = 0;
    static constexpr int32_t kExportPage = 900;
    static constexpr int32_t kPrintingPage = 901;
    static constexpr int32_t kGridPage = 902;
    static constexpr int32_t kNotesPage = 903;
    void ShowPanelPage(int32_t page);
    CommandTarget* OutlineNotify(OutlineRequest& record) override;
    using TableWindow::RowCount;
    CommandTarget* RowCount(RowRequest& record) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;
    CommandTarget* ControlChanged(Control& control) override;
    // A text field sends no ControlChanged: its committed text passes through here, and a field bound
    // with OnChange takes it then.
    CommandTarget* FormatControlText(String& text, Control& control) override;
    CommandTarget* ControlCommand(Control& control) override;
    // A row of the selection page that committed its text: the selection takes it.
    CommandTarget* TargetChanged(CommandTarget* target, int32_t code) override;
    // The selection page while it is shown; null otherwise.
    AnalysisSelectionPage* SelectionPage() const;
    // The sort list's row under the pointer while a key is dragged (-1: no drag).
    int32_t SortDropRow() const { return sortDropRow; }

    // --- AnalysisHost ---------------------------------------------------------------------------------
    // The header bar's busy indicator (when the window made one) spans the run's expected work.
    void StartProgress(int32_t total) override;
    void StepProgress() override;
    void StepProgressBy(int64_t steps) override;
    void EndProgress() override;
    void EndRun(AnalysisRunEnd end) override;
    // The window's own subsets, which the template's subset formula may name.
    SubsetOperandList* SelectionSubsets() const override;

    // Every run of every kind, for any caller (a page, a drill, a command), takes the lines the web user
    // and the page's narrowing admit: set here, in one place, before the kind computes.
    void Compute() final;

    // --- TemplateWindowLink ---------------------------------------------------------------------------
    void Activate(int32_t flags) override;
    void Recalculate(bool force) override;
    std::string WindowTitle() const override { return Title(); }
    [[nodiscard]] bool ExportToFile(const FilePath& path, int32_t flags) override
    {
        return TableWindow::ExportToFile(path, flags);
    }
    void WriteXmlResult(TextWriter& writer) override { WriteXml(writer); }
    void SetWebUserFilter(const char* filter) override;
    void NarrowWebLines(const BitSet& admitted) override;
    void HideWebCardContents() override;
    void HideWebCardNotes() override;
    void HideWebDrillLinks() override;
    int32_t WebPageCount() override;
    void WriteWebPage(TextWriter& writer, int32_t page, std::string_view pageAddress) override;
    // "deleteData" deletes the listed cards without a question; "aggregate" and "transform" feed the
    // command's words to the engines the dialogs feed, over the lines of the last computation.
    [[nodiscard]] bool RunCardOperation(CardOperation operation, const std::vector<std::string>& words,
                                        const std::function<void(const std::string&)>& refused) override;

protected:
    AnalysisTemplate& ShownTemplateNode() const { return *shownNode; }
    // The date style a window's dates take after a change of the program's (code 2), or -1 for
    // none: a window whose template keeps no style of its own (Template::KeepsOwnDateStyle: a new
    // analysis, made from the defaults, or a template that stores none) and whose dates were in the
    // program's old style takes the new one, as the window opened afresh would.
    int32_t FollowedDateStyle(const ChangeRecord& record, int32_t current) const;
    AnalysisWebPages& Web() { return web; }
    const AnalysisWebPages& Web() const { return web; }
    ControlCallbacks& Callbacks() { return callbacks; }

    // The grid's columns go; `kindCount` column kinds may come (AddKindColumn).
    void ClearColumns(int32_t kindCount);
    ColumnHeader& AddKindColumn(int32_t kind, int32_t width);

    // The outline (its nodes the pages, in order, with their texts) and the pages' area beside it.
    void CreatePages(std::span<const PageNode> nodes);
    // The layout of the pages' controls: rows and columns beside the outline, below the header bar.
    [[nodiscard]] FormLayout PageLayout() const;
    int32_t PagesHeight() const;
    // Where the pages start, right of the outline, and how wide their controls may be (from there) for
    // the window as wide as it is.
    int32_t PageLeft() const;
    int32_t PageWidth() const;
    // The control is shown on the page only (on each page it is given for, when given for several).
    template <class C>
    C* OnPage(int32_t page, C* control)
    {
        pagePanes.emplace_back(page, control);
        return control;
    }
    // A list of the panel: its rows' height and count, how a row is drawn (answer 1: drawn selected),
    // what a row selected means and what a click on a row does before it selects (true: taken; a list
    // without it selects). Every row may be selected. The list takes the pages' height whenever the
    // panel's changes.
    struct PanelList {
        int32_t rowHeight = 12;
        std::function<int32_t()> count;
        std::function<void(RowRequest&)> draw;
        std::function<void(int32_t row)> selected;
        std::function<bool(RowRequest&)> click;
    };
    GridView* BindPanelList(GridView* list, PanelList behaviour);
    // The page shown is laid out again, as the outline's reselection of its node does.
    void ReshowPanelPage();
    // A press on a row of the list drags it to the row where the pointer is let go, then `move` moves
    // it (false: nothing moved). False when the press was no drag: the list selects the row.
    bool TrackRowDrag(RowRequest& record, const std::function<bool(int32_t from, int32_t to)>& move);

private:
    // A card dialog over the lines the result shows, once the card windows of the listed cards closed;
    // the result is out of date afterwards.
    void RunCardDialog(const std::function<void(Base& base, BatchLineSource& source)>& run);

    // The shown template's definition as it is stored (Template::WriteStoredDefinition).
    std::string ShownDefinition() const;

    AnalysisTemplate* shownNode;
    // The definition closing compares with (empty until the window opened).
    std::string openedDefinition;
    AnalysisComputation& computation;
    AnalysisWebPages web;
    ControlCallbacks callbacks;
    std::vector<int32_t> columnKinds;
    std::vector<ColumnHeader*> columnOfKind;
    int32_t currentColumn = -1;
    // The column kind a column titles' menu was opened on (-1: none).
    int32_t contextColumn = -1;
    std::vector<PageNode> pageNodes;
    std::vector<std::pair<int32_t, Pane*>> pagePanes;
    std::vector<GridView*> stretchingLists;
    std::unique_ptr<AnalysisSelectionPage> selectionPage;
    int32_t panelPage = -1;
    int32_t sortDropRow = -1;
};

}  // namespace vek
