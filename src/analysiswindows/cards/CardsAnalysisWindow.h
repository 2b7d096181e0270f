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
#include "docwindows/html/HtmlPageTable.h"
#include "docwindows/html/HtmlTableSource.h"
#include "docwindows/table/TableWindow.h"
#include "foundation/memory/BitSet.h"
#include "model/base/ModelServices.h"
#include "model/templates/AnalysisTemplate.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

class CardsTemplate;
class FilePath;
class String;
class TextWriter;

// The window of a cards template. It owns the template's cards engine (CardsAnalysis, reached as an
// AnalysisComputation) and is the engine's host; the grid, the exports and the web pages read the
// engine's rows and format them here, so nothing is computed twice.
//
// A hidden window (flags 0x01: opened by a command, the XML interface or a web page) computes,
// exports and writes pages without ever drawing. The window shows its template; it is the model's
// link to it (TemplateWindowLink), through which those callers drive it and close it.
class CardsAnalysisWindow final : public TableWindow,
                                  public AnalysisHost,
                                  public TemplateWindowLink {
public:
    // flags: 0x01 hidden.
    CardsAnalysisWindow(CardsTemplate& shown, int32_t flags);
    ~CardsAnalysisWindow() override;

    CommandTarget* Query(void* request) override;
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
    // The window's engine reads the template it was opened with: it keeps showing that one.
    bool AdoptTemplate(Template&) override { return false; }
    // A new analysis of the kind over the window's selection (TemplateFromWindow.h).
    bool OpenAnalysisOfKind(TemplateKind kind) override;

    // --- TableWindow ------------------------------------------------------------------------------
    void FormatRow(int32_t row, RowRecord& record) override;
    void Compute() override;
    using TableWindow::RecalculateIfNeeded;
    int32_t RecalculateIfNeeded(int32_t force) override;
    int32_t GetPageRowCount() override { return RowCount(); }
    // The result's rows and their display order (the base info window's memory figure).
    int64_t GetMemoryUse() const override { return Engine().ResultBytes(); }

    // --- AnalysisHost -----------------------------------------------------------------------------
    void EndRun(AnalysisRunEnd end) override;

    // --- The table export's slots (TableWindow::ExportToFile writes the file) -------------------------
    // "##Cards" and the field separator, when the last computation showed groups and lines, the
    // export uses tab and no quote character and the options "wintitle" and "datarows" are on.
    void WriteTextHeader(TextWriter& writer) override;
    // The selection in its text form (the definition block of text exports).
    void WriteTextDefinition(TextWriter& writer) override;
    // The "<VEK-Cards" result under the window's export options (no XML declaration).
    void WriteXml(TextWriter& writer) override;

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
    int32_t WebPageCount() override;
    void WriteWebPage(TextWriter& writer, int32_t page, std::string_view pageAddress) override;
    [[nodiscard]] bool RunCardOperation(CardOperation operation, const std::vector<std::string>& words,
                                        const std::function<void(const std::string&)>& refused) override;

    CardsTemplate& ShownTemplate() const { return shownTemplate; }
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
    void WriteHtmlRow(HtmlRun& run, int32_t row);
    void WriteHtmlCardTitle(HtmlRun& run);
    void WriteHtmlLine(HtmlRun& run);
    void WriteHtmlNotesRow(HtmlRun& run);
    void CloseHtmlInnerTable(HtmlRun& run);
    void FormatCardCells(const Card* card);
    void FormatLineCells(const CardLine* line);
    void PutCell(int32_t kind, std::string text, int32_t colour = 10);
    void WriteXmlRowElements(TextWriter& writer, CardsRowKind kind, const Card* card) const;
    void WriteHtmlSignaturesRow(HtmlRun& run);
    // Asks the card windows of the listed cards to close; then, when that changed the base, computes
    // again. False when a window refused or the computation failed.
    bool PrepareCardOperation();
    void MarkWebUserLines();

    CardsTemplate& shownTemplate;
    CardsAnalysis analysis;
    // The web user's filter (the name of the subset the user is tied to), and the lines that subset
    // holds, to which this window's runs are limited.
    std::string webUserFilter;
    BitSet webUserLines;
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
};

// Opens the window of a cards template (flags 0x01: hidden); the model's window factory for kind 1.
CardsAnalysisWindow* OpenCardsAnalysisWindow(CardsTemplate& shown, int32_t flags);

}  // namespace vek
