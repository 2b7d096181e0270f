// CardsAnalysisWindow's writers: the "##Cards" text header, the "<VEK-Cards" result, the definition,
// and the table as the HTML writers read it.
//
// The "<VEK-Cards" result:
//
//   <VEK-Cards title="...">           title only with the option "wintitle" and a title
//                                     (empty line)
//   <notes> ... </notes>              option "notes" and notes present
//   <selection> ... </selection>      option "definition"
//   <card>                            per card row, then its cells
//   <id>..</id><date>..</date><title>..</title>
//   <group>                           per group row
//     <dim num="1">..</dim>
//     <line>                          per line row (two blanks), its cells indented by four
//       <dim num="2">..</dim> <text>..</text> <value num="2">..</value> <origin>..</origin>
//     </line>
//   </group>
//   <notes>..</notes>                 the notes row
//   <created>..</created> ...         the signatures row: each stamp that is set
//   </card>                           and an empty line
//   </VEK-Cards>
//
// Elements are closed only when they were opened, whatever order the rows come in, and every text
// (titles, cells, stamps) is escaped: the result is well-formed XML for every base.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <algorithm>

#include "analysis/CompiledSelection.h"
#include "analysis/cards/CardsTemplate.h"
#include "docwindows/html/HtmlTableWriter.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"

namespace vek {

namespace {

constexpr uint32_t kCardsTabSeparator = 9;
constexpr int32_t kCardsNoQuote = 1;

// The XML element of a column kind, and whether it carries a "num" attribute (dimensions always,
// values only when the base has more than one value field).
const char* CardsXmlElement(int32_t kind)
{
    if (DimensionOfCardsColumn(kind) >= 0)
        return "dim";
    if (ValueFieldOfCardsColumn(kind) >= 0)
        return "value";
    switch (kind) {
    case cards_column::kCardId: return "id";
    case cards_column::kDate: return "date";
    case cards_column::kTitle: return "title";
    case cards_column::kLineText: return "text";
    case cards_column::kOrigin: return "origin";
    case cards_column::kNotes: return "notes";
    default: return nullptr;
    }
}

struct CardsXmlStamp {
    int32_t slot;
    const char* element;
};
constexpr CardsXmlStamp kCardsXmlStamps[] = {
    {kStampCreated, "created"}, {kStampModified, "modified"}, {kStampSignatureE, "examined"}, {kStampSignatureP, "approved"}};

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

void CardsAnalysisWindow::WriteXmlRowElements(TextWriter& writer, CardsRowKind kind, const Card* card) const
{
    const char* indent = kind == CardsRowKind::Group ? "  " : kind == CardsRowKind::Line ? "    " : "";
    const bool valueNumbers = shownTemplate->GetBase().ValueCount() > 1;
    for (int32_t column : columnKinds) {
        if (column == cards_column::kSignatures) {
            if (kind != CardsRowKind::Signatures || card == nullptr)
                continue;
            for (const CardsXmlStamp& stamp : kCardsXmlStamps) {
                const StampedText& set = card->stamps[stamp.slot];
                if (set.IsEmpty())
                    continue;
                char text[kStampedTextCapacity];
                set.Format(text);
                writer.PutText("<");
                writer.PutText(stamp.element);
                writer.PutText(">");
                writer.PutMarkupEscaped(text);
                writer.PutText("</");
                writer.PutText(stamp.element);
                writer.PutText(">");
                writer.EndRow();
            }
            continue;
        }
        const std::string& text = cellTexts[size_t(column)];
        const char* element = CardsXmlElement(column);
        if (text.empty() || element == nullptr)
            continue;
        writer.PutText(indent);
        writer.PutText("<");
        writer.PutText(element);
        if (const int32_t d = DimensionOfCardsColumn(column); d >= 0)
            writer.PutIntAttribute("num", d + 1);
        else if (const int32_t field = ValueFieldOfCardsColumn(column); field >= 0 && valueNumbers)
            writer.PutIntAttribute("num", field + 1);
        writer.PutText(">");
        writer.PutMarkupEscaped(text.c_str());
        writer.PutText("</");
        writer.PutText(element);
        writer.PutText(">");
        writer.EndRow();
    }
}

void CardsAnalysisWindow::WriteXml(TextWriter& writer)
{
    writer.PutText("<VEK-Cards");
    if (GetExportOptions().windowTitle && !Title().empty())
        writer.PutAttribute("title", Title().c_str());
    writer.PutText(">");
    writer.EndRow();
    writer.EndRow();
    HtmlTableWriter(writer, *this).WriteXmlNotes();
    if (GetExportOptions().definition)
        WriteXmlDefinition(writer);
    if (!GetExportOptions().dataRows) {
        writer.WriteLine("</VEK-Cards>");
        return;
    }
    bool cardOpen = false;
    bool groupOpen = false;
    bool lineOpen = false;
    auto closeFor = [&](bool newCard, bool newLine) {
        if (lineOpen) {
            writer.WriteLine("  </line>");
            lineOpen = false;
        }
        if (groupOpen && !newLine) {
            writer.WriteLine("</group>");
            groupOpen = false;
        }
        if (cardOpen && newCard) {
            writer.WriteLine("</card>");
            writer.EndRow();
            cardOpen = false;
        }
    };
    const int32_t rows = RowCount();
    for (int32_t row = 0; row < rows && !IsErrorPending(); ++row) {
        FormatRowCells(row);
        const CardsRowKind kind = RowKind(row);
        closeFor(kind == CardsRowKind::Card, kind == CardsRowKind::Line);
        if (kind == CardsRowKind::Card) {
            writer.WriteLine("<card>");
            cardOpen = true;
        } else if (kind == CardsRowKind::Group) {
            writer.WriteLine("<group>");
            groupOpen = true;
        } else if (kind == CardsRowKind::Line) {
            writer.WriteLine("  <line>");
            lineOpen = true;
        }
        WriteXmlRowElements(writer, kind, formattedCard);
    }
    closeFor(true, false);
    writer.WriteLine("</VEK-Cards>");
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
