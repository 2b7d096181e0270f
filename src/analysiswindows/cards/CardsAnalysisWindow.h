// CardsAnalysisWindow: the window (kind 1) of a cards template: its rows in the grid, its text header,
// HTML tables and "<VEK-Cards" result.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/AnalysisHost.h"
#include "analysis/cards/CardsAnalysis.h"
#include "analysis/cards/CardsRowCells.h"
#include "docwindows/html/HtmlPageTable.h"
#include "docwindows/html/HtmlTableSource.h"
#include "docwindows/table/TableWindow.h"
#include "foundation/memory/BitSet.h"
#include "model/base/ModelServices.h"
#include "model/templates/AnalysisTemplate.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

class CardsTemplate;
class CheckBox;
class CodedChoicePopup;
class DecimalsPopup;
class DisplayCodePopup;
class FilePath;
class GridView;
class PopupButton;
class PushButton;
class TripleChoicePopup;
class String;
class TextWriter;

// The window of a cards template. It owns the template's cards engine (CardsAnalysis, reached as an
// AnalysisComputation) and is the engine's host; the grid, the exports and the web pages read the
// engine's rows and format them here, so nothing is computed twice.
//
// A hidden window (WindowOpen::Hidden: opened by a command, the XML interface or a web page) computes,
// exports and writes pages without ever drawing. The window shows its template; it is the model's
// link to it (TemplateWindowLink), through which those callers drive it and close it.
class CardsAnalysisWindow final : public TableWindow,
                                  public AnalysisHost,
                                  public TemplateWindowLink {
public:
    CardsAnalysisWindow(CardsTemplate& shown, WindowOpen flags);
    ~CardsAnalysisWindow() override;

    void BaseChanged(const ChangeNotification& notification) override;
    // The Base menu's card commands are enabled while the window lists cards.
    void UpdateMenus() override;

    // --- The card operations on what the window lists, at its detail level -------------------------
    // Each first asks every open card window of a listed card to close (a refusal stops it), and
    // leaves the window out of date when the base changed.
    // The transform dialog over the listed objects.
    void ChangeCards() override;
    // The aggregate dialog over the listed lines.
    void SummarizeCards() override;
    // Deletes the listed cards, groups or lines (after the question 3208 with text 3622, 3623 or
    // 3624 and their count when `ask` is set), then announces change 28. Groups and lines need the
    // user's stamp, which the changed cards get (message 4150 without one).
    void DeleteCards(bool ask) override;
    // Signs (2531) or countersigns (2532) every listed card with the user's stamp, after the question
    // with their count; then announces change 28.
    void ApplyCardCommand(int32_t command) override;
    // What the card operations act on: from the groups and lines modes of the last computation.
    CardsDetail DetailLevel() const { return CardsDetailOf(computedGroups, computedLines); }
    // Opens the card of the row in its card window, at the line of a line row.
    void DoubleClickCell(int32_t row, int32_t column) override;
    // The table window's part, the cards settings with the grid's column widths, and the selection
    // (CardsAnalysisTemplate.cpp).
    void StoreInTemplate(Template& target) override;
    // A template saved under a new name becomes the window's: its engine reads that one from then on
    // (CardsAnalysisTemplate.cpp).
    bool AdoptTemplate(Template& saved) override;
    // A new analysis of the kind over the window's selection (TemplateFromWindow.h).
    bool OpenAnalysisOfKind(TemplateKind kind) override;

    // --- Selecting rows (CardsAnalysisSelection.cpp) --------------------------------------------------
    // A click on any cell takes the whole card: from its card row to the last row before the next
    // card row.
    void MakeSelectionRange(SelectionRange& range) override;
    // Dragging on takes in the cards of the cells it passes, where the cell can be selected.
    void ExtendSelectionRange(SelectionRange& range, int32_t row, int32_t column) override;
    // A cell can be selected only in a row of the kind its column shows: the card id, date and text
    // on card rows, dimension 1 on group rows, the notes and signatures on their rows, every other
    // column on line rows.
    bool IsCellSelectable(int32_t row, int32_t column) override;
    // Card rows (row kind 0) only.
    bool IsCardRow(int32_t row) override { return row >= 0 && row < RowCount() && RowKind(row) == CardsRowKind::Card; }
    // Printed pages, as web pages, end before card rows only.
    bool IsPageBreakRow(int32_t row) override { return IsHtmlPageBreakRow(row); }
    // Notes and signatures run across the columns: they do not size them.
    bool IsMeasuredForFit(int32_t row) override
    {
        return row >= 0 && row < RowCount() && RowKind(row) != CardsRowKind::Notes && RowKind(row) != CardsRowKind::Signatures;
    }
    // The row kind whose cells a column kind shows.
    static CardsRowKind RowKindOfColumn(int32_t kind);
    // The card row of the card a row belongs to, and the last row of that card.
    int32_t CardFirstRow(int32_t row) const;
    int32_t CardLastRow(int32_t row) const;

    // --- TableWindow ------------------------------------------------------------------------------
    void FormatRow(int32_t row, RowRecord& record) override;
    void Compute() override;
    using TableWindow::RecalculateIfNeeded;
    int32_t RecalculateIfNeeded(int32_t force) override;
    int32_t GetPageRowCount() override { return RowCount(); }
    // A notes row is as high as its card's notes need, laid out in the notes column's width; every
    // other row as the table window has it.
    int32_t GetRowHeight(int32_t row) override;
    // The style of a row: kShadedCardRow for a card row while the card-row style (the template's GC
    // flag, control 76) is on; 0 for every other row.
    int32_t GetRowStyle(int32_t row) const;
    static constexpr int32_t kShadedCardRow = 1;
    // The panel's full height (what opening it gives: the header bar and the pages below it) and the
    // width its pages need.
    int32_t GetPanelHeight() override;
    int32_t GetMinimumWidth() override { return 550; }
    // The table window's layout; the panel's lists then take the panel's new height.
    void AdjustLayout(int32_t panelGrowth, int32_t growthBelow) override;
    // The tool strip's tool (the select tool 4103 without a strip), but the select tool becomes the
    // drill tool (4102, which opens the clicked card) while the command or option key is held
    // (CardsAnalysisTools.cpp). With the select tool a click selects and a double-click opens.
    int32_t GetClickTool(const InputEvent& event) override;
    // Over a row the drill tool shows its cursor (62); elsewhere as the table window.
    int32_t GridAdjustCursor(InputEvent& event) override;
    // The result's rows and their display order (the base info window's memory figure).
    int64_t GetMemoryUse() const override { return Engine().ResultBytes(); }

    // --- AnalysisHost -----------------------------------------------------------------------------
    void EndRun(AnalysisRunEnd end) override;
    // The window's own subsets, which the template's subset formula may name.
    SubsetOperandList* SelectionSubsets() const override;

    // --- The table export's slots (TableWindow::ExportToFile writes the file) -------------------------
    // "##Cards" and the field separator, when the last computation showed groups and lines, the
    // export uses tab and no quote character and the options "wintitle" and "datarows" are on.
    void WriteTextHeader(TextWriter& writer) override;
    // The selection in its text form (the definition block of text exports).
    void WriteTextDefinition(TextWriter& writer) override;
    // The "<VEK-Cards" result under the window's export options (no XML declaration).
    void WriteXml(TextWriter& writer) override;
    // The selection's "<selection>" element: the definition section of the result.
    void WriteXmlDefinition(TextWriter& writer) override;
    // The printed definition block, from the selection as the window's runs compile it: the title,
    // then a line "caption: value" for each part that restricts it. Empty for a selection that takes
    // everything, which has nothing to show.
    std::vector<std::string> DefinitionQuery() override;

    // --- HtmlTableSource ------------------------------------------------------------------------------
    // The template's notes, as they stand when the export runs.
    std::string HtmlNotes() const override;
    int32_t HtmlWindowKind() const override { return kHtmlCardsKind; }
    int32_t HtmlFirstDataRow() const override { return 0; }
    int32_t FormatHtmlRow(int32_t row, std::vector<HtmlCell>& cells) override;
    void WriteHtmlDefinition(TextWriter& writer) override;
    // A page may end before a card row only: every row that is not a card row is a page-break row.
    bool IsHtmlPageBreakRow(int32_t row) const override;
    // Every card a title row, its groups and lines an inner table (CardsAnalysisHtml.cpp). The web
    // table links the card ids to their card pages; signature tables there take the class "analysis".
    void WriteHtmlDataTable(TextWriter& writer) override;
    void WriteHtmlTable(TextWriter& writer, int32_t first, int32_t last, std::string_view pageAddress) override;

    // --- Sorting (CardsAnalysisSort.cpp) ---------------------------------------------------------------
    // The grid's column titles of the sort keys carry their direction; every sortable column has a
    // sort area at the right end of its title.
    // A click on a sort area shows the options page (the sort keys); on a column that is a sort key
    // it turns that key's direction over and re-sorts.
    int32_t ClickColumnSortArea(InputEvent& event, ColumnHeader& column) override;
    // The "sort" value of a web page's column title: the column as the only sort key, its direction
    // turned over when it is the first key already; empty for notes and signatures.
    std::string HtmlColumnSortLink(int32_t column) const override;
    std::string SortLinkOfKind(int32_t kind) const;
    // Makes the column kind the only sort key with its default modes (context command 3620).
    void SortByColumn(int32_t kind);
    // Turns the direction of sort key `index` over.
    void InvertSortKey(int32_t index);
    // Moves sort key `from` to the place `to` (the keys between close up) and re-sorts; false when
    // either is not a key's place or they are the same.
    bool MoveSortKey(int32_t from, int32_t to);
    // Button 10314 adds a key on the first sortable column that is no key yet, after the last one
    // (at most eight); button 10315 removes the selected key, or the last one, keeping at least one.
    // False when nothing changed.
    bool AddSortKey();
    bool RemoveSortKey(int32_t index);
    // The sort list's row under the pointer while a key is dragged (-1: no drag).
    int32_t SortDropRow() const { return sortDropRow; }
    // The first sort key on the column kind, or -1.
    int32_t SortKeyOfKind(int32_t kind) const;
    // The window's settings: a copy of the template's, which every change of the panel, the column
    // titles and the context commands is written back into (CommitSettings).
    const CardsSettings& Settings() const { return analysis.Engine().Settings(); }

    // --- The column titles' context menu (CardsAnalysisPanel.cpp) -------------------------------------
    // 3619 hides the column, 3620 (sortable kinds only) sorts by it, 3621 shows its settings on the
    // columns page.
    int32_t AddContextCommands(InputEvent& event, ColumnHeader& column) override;
    void HandleMessage(MenuRequest& record) override;
    // The grid's menu, after the clipboard commands: 3141-3145, each opening a new analysis of its kind
    // over the window's selection.
    void AddContextCommands(MenuRequest& record, GridCell at) override;
    bool ContextCommand(int32_t command, GridCell at) override;
    // The context menu's commands for the column kind.
    void CollectColumnCommands(MenuRequest& record, int32_t kind) const;
    // The command of the context menu on the column kind; false for a command that is not one.
    bool PerformColumnCommand(int32_t command, int32_t kind);
    // A click on a column title makes its column current on the columns page, then follows a link in
    // the title.
    int32_t ClickColumnTitle(InputEvent& event, ColumnHeader& column) override;
    // Shows or hides a column kind; the result is out of date.
    void SetColumnShown(int32_t kind, bool shown);
    // The column kind the columns page edits (-1: none).
    int32_t CurrentColumn() const { return currentColumn; }
    void SetCurrentColumn(int32_t kind);
    // The panel's page: 0 selection, 1 columns, 2 options, 900-903 the table window's pages; -1
    // before the first is shown. Selecting the page's outline node shows it.
    int32_t PanelPage() const { return panelPage; }
    static constexpr int32_t kSelectionPage = 0;
    static constexpr int32_t kColumnsPage = 1;
    static constexpr int32_t kOptionsPage = 2;
    static constexpr int32_t kExportPage = 900;
    void ShowPanelPage(int32_t page);

    // --- The panel's pages (CardsAnalysisPages.cpp) -------------------------------------------------
    // The outline lists the pages (0 selection 5816, 900 export 5819, 1 columns 5820, 2 options 5823,
    // 901-903 5824-5826); choosing one shows its controls. The columns page lists the column kinds
    // (control 65; a click on a row's mark shows or hides the column) and edits the current one:
    // shown (66), component display (68), decimals (69) and colours (70). The options page holds the
    // groups (63) and lines (64) contents, the date format (67), the card-row style (76) and the sort
    // keys: the sort list, whose keys are dragged into their order, and the buttons that add (10314)
    // and remove (10315) keys.
    CommandTarget* OutlineNotify(OutlineRequest& record) override;
    using TableWindow::RowCount;
    CommandTarget* RowCount(RowRequest& record) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;
    CommandTarget* ControlChanged(Control& control) override;
    CommandTarget* ControlCommand(Control& control) override;
    // The column kinds the columns page lists, in order: those the base can show.
    const std::vector<int32_t>& ListedColumns() const { return listedColumns; }
    struct PanelControls;
    const PanelControls& Panel() const { return *panel; }

    // --- TemplateWindowLink -----------------------------------------------------------------------------
    void Activate(int32_t flags) override;
    void Recalculate(bool force) override;
    std::string WindowTitle() const override { return Title(); }
    // The table export's file writing: append and continue as TableWindow::ExportToFile defines them.
    [[nodiscard]] bool ExportToFile(const FilePath& path, int32_t flags) override
    {
        return TableWindow::ExportToFile(path, flags);
    }
    void WriteXmlResult(TextWriter& writer) override { WriteXml(writer); }
    void SetWebUserFilter(const char* filter) override;
    void NarrowWebLines(const BitSet& admitted) override;
    void HideWebCardContents() override;
    int32_t WebPageCount() override;
    void WriteWebPage(TextWriter& writer, int32_t page, std::string_view pageAddress) override;
    [[nodiscard]] bool RunCardOperation(CardOperation operation, const std::vector<std::string>& words,
                                        const std::function<void(const std::string&)>& refused) override;

    CardsTemplate& ShownTemplate() const { return *shownTemplate; }
    const CardsComputation& Engine() const { return analysis.Engine(); }
    // The row kind of a display row.
    CardsRowKind RowKind(int32_t row) const { return Engine().RowAt(row).kind; }
    // The export options the window writes with (copied from the template).
    ExportOptions& Options() { return GetExportOptions(); }
    // The column kind of each grid column, in grid order.
    const std::vector<int32_t>& ColumnKinds() const { return columnKinds; }
    // The cell text FormatRow gave the column kind for the row last formatted (empty: none).
    const std::string& CellOfKind(int32_t kind) const;

private:
    struct HtmlRun;

    void BuildColumns();
    void FitUnsizedColumns();
    // The column's title: the base's caption of what it shows.
    void TitleColumn(ColumnHeader& column, int32_t kind);
    // A shown column of the kind takes its title anew and is drawn again; its width stays.
    void RelayoutColumn(int32_t kind);
    // The page shown is laid out again, as the outline's reselection of its node does.
    void ReshowPanelPage();
    void WriteHtmlRow(HtmlRun& run, int32_t row);
    void WriteHtmlCardTitle(HtmlRun& run);
    void WriteHtmlLine(HtmlRun& run);
    void WriteHtmlNotesRow(HtmlRun& run);
    void CloseHtmlInnerTable(HtmlRun& run);
    void PutCell(int32_t kind, std::string text, int32_t colour = 10);
    void WriteHtmlSignaturesRow(HtmlRun& run);
    // Asks the card windows of the listed cards to close; then, when that changed the base, computes
    // again. False when a window refused or the computation failed.
    bool PrepareCardOperation();
    void MarkWebUserLines();
    // The window's settings changed: they become the template's (the base is modified, so a save
    // keeps them) and `effect` follows.
    enum class SettingsEffect : int32_t { None = 0, Resort = 1, Recompute = 2, Relayout = 3 };
    void CommitSettings(SettingsEffect effect);
    void ShowSortMarks();
    void BuildPanel();
    void ListColumns();
    // The controls of the columns and options pages show the settings as they stand.
    void LoadPanel();
    void DrawPanelListRow(RowRequest& record);
    // The background colour index of a row by its style (-1: none).
    int32_t CardRowBackground(int32_t row) const;
    // The sort list's click: a press on a key drags it to the row where the pointer is let go.
    bool TrackSortKeyDrag(RowRequest& record);
    void EnableSortButtons();
    std::string ColumnCaption(int32_t kind) const;

    CardsTemplate* shownTemplate;
    CardsAnalysis analysis;
    // The texts of the row last formatted, which the grid's cells and cellTexts copy.
    CardsRowCells rowCells;
    // The web user's filter (the name of the subset the user is tied to), and the lines that subset
    // holds, to which this window's runs are limited.
    std::string webUserFilter;
    BitSet webUserLines;
    // The lines a web page's query narrows the result to (empty when it does not).
    BitSet webQueryLines;
    bool webQueryNarrows = false;
    // A web user without the cards right: card rows only, and no card links.
    bool webCardContentsHidden = false;
    // The contents used by the last computation (the "##Cards" header reads these).
    CardsContent computedGroups = CardsContent::None;
    CardsContent computedLines = CardsContent::None;
    std::vector<int32_t> columnKinds;
    std::vector<ColumnHeader*> columnOfKind;  // by kind; null when the kind is not in the grid
    std::array<std::string, cards_column::kCount> cellTexts;
    // Whether the row being formatted is written for a web page (card ids as card links).
    bool webCells = false;
    // The card of the row last formatted.
    const Card* formattedCard = nullptr;
    HtmlPageTable pages;
    bool pagesBuilt = false;
    // The column kind the columns page edits and the one a context menu was opened on (-1: none).
    int32_t currentColumn = -1;
    int32_t contextColumn = -1;
    int32_t panelPage = -1;
    int32_t sortDropRow = -1;
    std::vector<int32_t> listedColumns;
    std::unique_ptr<PanelControls> panel;
};

// The controls of the columns and options pages; children of the window, which destroys them.
struct CardsAnalysisWindow::PanelControls {
    GridView* columnList = nullptr;       // 65
    CheckBox* shownBox = nullptr;         // 66
    DisplayCodePopup* display = nullptr;  // 68
    DecimalsPopup* decimals = nullptr;    // 69
    TripleChoicePopup* colours = nullptr; // 70
    PopupButton* groups = nullptr;        // 63
    PopupButton* lines = nullptr;         // 64
    CodedChoicePopup* dates = nullptr;    // 67
    GridView* sortList = nullptr;
    CheckBox* shadedCards = nullptr;      // 76
    PushButton* addSortKey = nullptr;     // 10314
    PushButton* removeSortKey = nullptr;  // 10315
};

// Opens the window of a cards template, hidden with Hidden, and activates it with the flags; the
// cards kind's window opener.
CardsAnalysisWindow* OpenCardsAnalysisWindow(CardsTemplate& shown, WindowOpen flags);

}  // namespace vek
