// CardsXmlResult: the "<VEK-Cards" result.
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
#include "analysis/XmlResultWriting.h"
#include "analysis/cards/CardsXmlResult.h"

#include <string>
#include <vector>

#include "analysis/TemplateSubsetsHost.h"
#include "analysis/cards/CardsAnalysis.h"
#include "analysis/cards/CardsRowCells.h"
#include "analysis/cards/CardsTemplate.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/selections/SubsetList.h"

namespace vek {

namespace {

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


void WriteSignatures(TextWriter& writer, const Card& card)
{
    for (const CardsXmlStamp& stamp : kCardsXmlStamps) {
        const StampedText set = card.Stamp(stamp.slot);
        if (set.IsEmpty())
            continue;
        char text[kStampedTextCapacity];
        set.Format(text);
        WriteXmlTextElement(writer, stamp.element, text);
    }
}

void WriteRowElements(TextWriter& writer, const CardsXmlSource& source, const CardsRowCells& cells, CardsRowKind kind)
{
    const char* indent = kind == CardsRowKind::Group ? "  " : kind == CardsRowKind::Line ? "    " : "";
    const bool valueNumbers = source.shown.GetBase().ValueCount() > 1;
    for (int32_t column : source.columns) {
        if (column == cards_column::kSignatures) {
            if (kind == CardsRowKind::Signatures && cells.RowCard() != nullptr)
                WriteSignatures(writer, *cells.RowCard());
            continue;
        }
        const std::string& text = cells.Text(column);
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

}  // namespace

void WriteCardsXml(TextWriter& writer, const CardsXmlSource& source)
{
    const XmlResultForms forms(source.options);
    WriteXmlResultRoot(writer, "VEK-Cards", source.options, source.title);
    writer.EndRow();
    if (source.options.notes)
        WriteXmlNotesElement(writer, source.shown.NotesText());
    if (source.options.definition)
        source.shown.Selection().WriteXml(writer);
    if (!source.options.dataRows) {
        writer.WriteLine("</VEK-Cards>");
        return;
    }
    CardsRowCells::Kinds kinds;
    for (int32_t column : source.columns)
        kinds.set(size_t(column));
    CardsRowCells cells(source.shown.GetBase(), source.engine);
    cells.SetDateStyle(kIsoDateStyle);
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
    const int32_t rows = source.engine.RowCount();
    for (int32_t row = 0; row < rows && !IsErrorPending(); ++row) {
        cells.Format(row, kinds, false);
        const CardsRowKind kind = source.engine.RowAt(row).kind;
        closeFor(kind == CardsRowKind::Card, kind == CardsRowKind::Line);
        if (kind == CardsRowKind::Card) {
            writer.WriteLine("<card>");
            cardOpen = true;
        } else if (kind == CardsRowKind::Group) {
            writer.WriteLine("<group>");
            groupOpen = true;
        } else if (kind == CardsRowKind::Line) {
            // Lines listed without group rows (dimension 1 has no components) are still a group's to
            // those who read the result: card, group, line, as always.
            if (!groupOpen) {
                writer.WriteLine("<group>");
                groupOpen = true;
            }
            writer.WriteLine("  <line>");
            lineOpen = true;
        }
        WriteRowElements(writer, source, cells, kind);
    }
    closeFor(true, false);
    writer.WriteLine("</VEK-Cards>");
}

bool WriteCardsTemplateXmlResult(Template& node, TextWriter& writer)
{
    auto* shown = dynamic_cast<CardsTemplate*>(&node);
    if (shown == nullptr)
        return false;
    CardsAnalysis analysis(*shown);
    TemplateSubsetsHost host(*shown);
    analysis.SetPeriod(AnalysisPeriod{});
    AnalysisComputation& computation = analysis;
    computation.Compute(host);
    std::vector<int32_t> columns;
    for (int32_t kind = 0; kind < cards_column::kCount; ++kind) {
        if (analysis.Engine().IsColumnShown(kind))
            columns.push_back(kind);
    }
    const std::string title = XmlResultTitle(*shown, text::kKindCardsAnalysis);
    WriteCardsXml(writer, CardsXmlSource{*shown, analysis.Engine(), shown->Export(), title, columns});
    return true;
}

}  // namespace vek
