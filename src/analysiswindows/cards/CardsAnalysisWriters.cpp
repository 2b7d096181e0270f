// CardsAnalysisWindow's writers: the "##Cards" text header and the "<VEK-Cards" result (CardsXmlResult).
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include "analysis/cards/CardsTemplate.h"
#include "analysis/cards/CardsXmlResult.h"
#include "foundation/streams/TextWriter.h"

namespace vek {

namespace {

// Tab as a character code; WriteTextHeader compares it with the export's field separator.
constexpr uint32_t kCardsTabSeparator = 9;
constexpr int32_t kCardsNoQuote = 1;

}  // namespace

// Writes the header only when every check below passes; otherwise the writer gets nothing at all,
// not even the separator.
void CardsAnalysisWindow::WriteTextHeader(TextWriter& writer)
{
    // Reads the contents recorded by the last ComputeResult, not the current settings, so a change
    // that has not yet been computed does not count.
    if (computedGroups == CardsContent::None || computedLines == CardsContent::None)
        return;
    if (GetExportOptions().fieldSeparator != int32_t(kCardsTabSeparator) || GetExportOptions().quote != kCardsNoQuote)
        return;
    if (!GetExportOptions().windowTitle || !GetExportOptions().dataRows)
        return;
    writer.PutText("##Cards");
    writer.PutSeparator();
}

void CardsAnalysisWindow::WriteXml(TextWriter& writer)
{
    WriteCardsXml(writer, CardsXmlSource{*shownTemplate, analysis.Engine(), GetExportOptions(), Title(), ColumnKinds()});
}

}  // namespace vek
