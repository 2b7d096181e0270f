// CardsAnalysisWindow's writers: the "##Cards" text header, the "<VEK-Cards" result (CardsXmlResult),
// the definition, and the table as the HTML writers read it.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <algorithm>

#include "analysis/CompiledSelection.h"
#include "analysis/cards/CardsTemplate.h"
#include "analysis/cards/CardsXmlResult.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"

namespace vek {

namespace {

constexpr uint32_t kCardsTabSeparator = 9;
constexpr int32_t kCardsNoQuote = 1;

}  // namespace

void CardsAnalysisWindow::WriteTextHeader(TextWriter& writer)
{
    if (computedGroups == CardsContent::None || computedLines == CardsContent::None)
        return;
    if (GetExportOptions().fieldSeparator != int32_t(kCardsTabSeparator) || GetExportOptions().quote != kCardsNoQuote)
        return;
    if (!GetExportOptions().windowTitle || !GetExportOptions().dataRows)
        return;
    writer.PutText("##Cards");
    writer.PutSeparator();
}

void CardsAnalysisWindow::WriteTextDefinition(TextWriter& writer)
{
    shownTemplate->Selection().Write(writer, 'B');
}

void CardsAnalysisWindow::WriteXmlDefinition(TextWriter& writer)
{
    shownTemplate->Selection().WriteXml(writer);
}

std::vector<std::string> CardsAnalysisWindow::DefinitionQuery()
{
    CompiledSelection selection(shownTemplate->GetBase(), shownTemplate->Selection());
    std::vector<SelectionSummaryItem> items;
    selection.Compiled().CollectSummary(items);
    std::vector<std::string> lines;
    if (items.empty())
        return lines;
    lines.reserve(items.size() + 1);
    lines.push_back(LoadText(text::kSelectionTitle));
    for (const SelectionSummaryItem& item : items) {
        std::string line = item.caption;
        line += ": ";
        line += item.value;
        // A pattern or formula may span lines; the printed block has one line an item.
        std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
        lines.push_back(std::move(line));
    }
    return lines;
}

void CardsAnalysisWindow::WriteXml(TextWriter& writer)
{
    WriteCardsXml(writer, CardsXmlSource{*shownTemplate, analysis.Engine(), GetExportOptions(), Title(), columnKinds});
}

// --- The table as the HTML writers read it ------------------------------------------------------------

std::string CardsAnalysisWindow::HtmlNotes() const
{
    ConstHeapText notes = shownTemplate->NotesText();
    return notes != nullptr ? std::string(notes) : std::string();
}

int32_t CardsAnalysisWindow::FormatHtmlRow(int32_t row, std::vector<HtmlCell>& cells)
{
    FormatRowCells(row);
    int32_t last = -1;
    int32_t index = 0;
    for (const ColumnHeader* column = FirstColumn(); column != nullptr; column = column->Next(), ++index) {
        HtmlCell cell;
        cell.text = column->cell.text;
        cell.colour = column->cell.colour;
        if (!cell.text.empty())
            last = index;
        cells.push_back(std::move(cell));
    }
    return last;
}

void CardsAnalysisWindow::WriteHtmlDefinition(TextWriter& writer)
{
    CompiledSelection selection(shownTemplate->GetBase(), shownTemplate->Selection());
    selection.Compiled().WriteHtml(writer);
}

}  // namespace vek
