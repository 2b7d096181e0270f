// CardsAnalysisWindow: the window (kind 1) of a cards template: its rows in the grid, its text header,
// HTML tables and "<VEK-Cards" result.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/cards/CardsAnalysis.h"
#include "analysis/cards/CardsRowCells.h"
#include "analysiswindows/AnalysisWindow.h"

namespace vek {

class CardsTemplate;
class CheckBox;
class CodedChoicePopup;
class DecimalsPopup;
class DisplayCodePopup;
class PopupButton;
class PushButton;
class TripleChoicePopup;

// The window of a cards template over its cards engine (CardsAnalysis). The grid, the exports and the
// web pages read the engine's rows and format them here, so nothing is computed twice; what every
// analysis window does alike is AnalysisWindow's.
class CardsAnalysisWindow final : public AnalysisWindow {
public:
    CardsAnalysisWindow(CardsTemplate& shown, WindowOpen flags);
    ~CardsAnalysisWindow() override;

    // --- What the window shows ------------------------------------------------------------------------
    const SelectionTexts& ShownSelection() const override;
    // The selection page and the "## Selection" block edit the template's selection; the block ends
    // with "VZ", a separator, "D" and the decimals letter ("0123456FTM") of value field 1.
    SelectionTexts* EditedSelection() override;
    void WriteSelectionBlockEnd(TextWriter& writer) const override;
    // The card rows' cards.
    std::vector<uint32_t> ListedCards() const override;
    AnalysisTemplate* ShowTemplate(Template& saved) override;
    bool RowsNameCards() const override { return true; }
    // Component and dimension changes lay out the columns they concern; the value count and the
    // dimensions in use change which columns there are.
    void ColumnsChanged(const ChangeRecord& record) override;
    // The table window's part, the cards settings with the grid's column widths, and the selection.
    void StoreInTemplate(Template& target) override;
    // A new analysis of the kind over the window's selection (TemplateFromWindow.h).
    bool OpenAnalysisOfKind(TemplateKind kind) override;

    // --- The card operations, at the detail level of the last computation ----------------------------
    // Deletes the listed cards, groups or lines (after the question 3208 with text 3622, 3623 or
    // 3624 and their count when `ask` is set), then announces change 28. Groups and lines need the
    // user's stamp, which the changed cards get (message 4150 without one).
    void DeleteCards(bool ask) override;
    CardsDetail DetailLevel() const { return CardsDetailOf(computedGroups, computedLines, Engine().ListsGroupRows()); }
    // Opens the card of the row in its card window, at the line of a line row.
    void DoubleClickCell(int32_t row, int32_t column) override;

    // --- Selecting rows (CardsAnalysisSelection.cpp) --------------------------------------------------
    // A click on any cell takes the whole card; dragging on takes in the cards of the cells it passes,
    // where the cell can be selected: only in a row of the kind its column shows (the card id, date
    // and text on card rows, dimension 1 on group rows, notes and signatures on theirs, every other
    // column on line rows).
    void MakeSelectionRange(SelectionRange& range) override;
    void ExtendSelectionRange(SelectionRange& range, int32_t row, int32_t column) override;
    bool IsCellSelectable(int32_t row, int32_t column) override;
    bool IsCardRow(int32_t row) override { return row >= 0 && row < RowCount() && RowKind(row) == CardsRowKind::Card; }
    // Notes and signatures run across the columns: they do not size them.
    bool IsMeasuredForFit(int32_t row) override
    {
        return row >= 0 && row < RowCount() && RowKind(row) != CardsRowKind::Notes && RowKind(row) != CardsRowKind::Signatures;
    }
    static CardsRowKind RowKindOfColumn(int32_t kind);
    // The card row of the card a row belongs to, and the last row of that card.
    int32_t CardFirstRow(int32_t row) const;
    int32_t CardLastRow(int32_t row) const;

    // --- The grid (CardsAnalysisLayout.cpp) -----------------------------------------------------------
    void FormatRow(int32_t row, RowRecord& record) override;
    void ComputeResult() override;
    // A notes row is as high as its card's notes need, laid out in the notes column's width.
    int32_t GetRowHeight(int32_t row) override;
    // kShadedCardRow for a card row while the card-row style (the template's GC flag, control 76) is on.
    int32_t GetRowStyle(int32_t row) const;
    static constexpr int32_t kShadedCardRow = 1;
    // The result's rows and their display order (the base info window's memory figure).
    int64_t GetMemoryUse() const override { return Engine().ResultBytes(); }

    // --- The writers (CardsAnalysisWriters.cpp, CardsAnalysisHtml.cpp) ---------------------------------
    // "##Cards" and the field separator, when the last computation showed groups and lines, the
    // export uses tab and no quote character and the options "wintitle" and "datarows" are on.
    void WriteTextHeader(TextWriter& writer) override;
    // The "<VEK-Cards" result under the window's export options (no XML declaration).
    void WriteXml(TextWriter& writer) override;
    // A printed or web page may end before a card row only.
    bool IsPageBreakRow(int32_t row) override;
    // Every card a title row, its groups and lines an inner table. The web table links the card ids to
    // their card pages; signature tables there take the class "analysis".
    void WriteHtmlDataTable(TextWriter& writer) override;
    void WriteHtmlTable(TextWriter& writer, int32_t first, int32_t last, std::string_view pageAddress) override;

    // --- Sorting (CardsAnalysisSort.cpp) ---------------------------------------------------------------
    // A click on a sort area shows the options page; on a column that is a sort key it turns that
    // key's direction over and re-sorts.
    int32_t ClickColumnSortArea(InputEvent& event, ColumnHeader& column) override;
    // The "sort" value of a web page's column title: the column as the only sort key, its direction
    // turned over when it is the first key already; empty for notes and signatures.
    std::string HtmlColumnSortLink(int32_t column) const override;
    // Makes the column kind the only sort key with its default modes (context command 3620).
    void SortByColumn(int32_t kind);
    void InvertSortKey(int32_t index);
    // Moves sort key `from` to the place `to` (the keys between close up) and re-sorts; false when
    // either is not a key's place or they are the same.
    bool MoveSortKey(int32_t from, int32_t to);
    // Button 10314 adds a key on the first sortable column that is no key yet, after the last one
    // (at most eight); button 10315 removes the selected key, or the last one, keeping at least one.
    bool AddSortKey();
    bool RemoveSortKey(int32_t index);
    int32_t SortKeyOfKind(int32_t kind) const;
    // A copy of the template's settings, which every change of the panel, the column titles and the
    // context commands is written back into (CommitSettings).
    const CardsSettings& Settings() const { return analysis.Engine().Settings(); }

    // --- The columns and the panel (CardsAnalysisPanel.cpp, CardsAnalysisPages.cpp) -------------------
    // 3619 hides the column, 3620 (sortable kinds only) sorts by it, 3621 shows it on the columns page.
    void CollectColumnCommands(MenuRequest& record, int32_t kind) const override;
    bool PerformColumnCommand(int32_t command, int32_t kind) override;
    void SetColumnShown(int32_t kind, bool shown);
    // The pages: 0 selection, 1 columns, 2 options, 900-903 the table window's. The columns page lists
    // the column kinds (a click on a row's mark shows or hides the column) and edits the current one:
    // shown (66), component display (68), decimals (69) and colours (70). The options page holds the
    // groups (63) and lines (64) contents, the date format (67), the card-row style (76) and the sort
    // keys, dragged into their order, with the buttons that add (10314) and remove (10315) keys.
    static constexpr int32_t kColumnsPage = 1;
    static constexpr int32_t kOptionsPage = 2;
    void LoadPanel() override;
    // The column kinds the columns page lists, in order: those the base can show.
    const std::vector<int32_t>& ListedColumns() const { return listedColumns; }
    struct PanelControls;
    const PanelControls& Panel() const { return *panel; }

    CardsTemplate& ShownTemplate() const { return *shownTemplate; }
    const CardsComputation& Engine() const { return analysis.Engine(); }
    CardsRowKind RowKind(int32_t row) const { return Engine().RowAt(row).kind; }
    // The export options the window writes with (copied from the template).
    ExportOptions& Options() { return GetExportOptions(); }
    // The cell text FormatRow gave the column kind for the row last formatted (empty: none).
    const std::string& CellOfKind(int32_t kind) const { return cellTexts[size_t(kind)]; }

private:
    struct HtmlRun;

    void BuildColumns();
    void FitUnsizedColumns() override;
    // A shown column of the kind takes its title anew and is drawn again; its width stays.
    void RelayoutColumn(int32_t kind);
    void WriteHtmlRow(HtmlRun& run, int32_t row);
    void WriteHtmlCardTitle(HtmlRun& run);
    void WriteHtmlLine(HtmlRun& run);
    void WriteHtmlNotesRow(HtmlRun& run);
    void CloseHtmlInnerTable(HtmlRun& run);
    void PutCell(int32_t kind, std::string text, int32_t colour = 10);
    void WriteHtmlSignaturesRow(HtmlRun& run);
    // The window's settings changed: they become the template's (the base is modified, so a save
    // keeps them) and `effect` follows.
    enum class SettingsEffect : int32_t { None = 0, Resort = 1, Recompute = 2, Relayout = 3 };
    void CommitSettings(SettingsEffect effect);
    // What the rows show changed, not which rows: the columns are made anew and the cells formatted
    // anew as they draw.
    void RelayoutRows();
    void ShowSortMarks();
    void BuildPanel();
    void BuildColumnsPage();
    void BuildOptionsPage();
    void ListColumns();
    void DrawPanelListRow(RowRequest& record);
    // The background colour index of a row by its style (-1: none).
    int32_t CardRowBackground(int32_t row) const;
    void EnableSortButtons();
    int32_t SortKeyCount() const;
    std::string SortLinkOfKind(int32_t kind) const;
    std::string ColumnCaption(int32_t kind) const;

    CardsTemplate* shownTemplate;
    CardsAnalysis analysis;
    // The texts of the row last formatted, which the grid's cells and cellTexts copy.
    CardsRowCells rowCells;
    // The contents used by the last computation (the "##Cards" header reads these).
    CardsContent computedGroups = CardsContent::None;
    CardsContent computedLines = CardsContent::None;
    std::array<std::string, cards_column::kCount> cellTexts;
    // The card of the row last formatted.
    const Card* formattedCard = nullptr;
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
