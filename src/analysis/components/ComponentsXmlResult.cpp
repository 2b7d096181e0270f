// ComponentsXmlResult: the "<VEK-Components" result.
//
//   <VEK-Components title="...">        title only with the option "wintitle" and a title
//   <notes> ... </notes>                option "notes" and notes present
//   <selection> ... </selection>        option "definition"
//   <valuefield num="n" name="..."/>    only for a base of several value fields; n from 1
//   <component code="" text="" host=""> per shown row, in display order (the three attributes also
//                                       when empty); a dimension root's row: root="its label"
//                                       (left out when empty) in their place
//   <period>..</period> ...             per shown value kind with a text: the kind's name
//   </component>
//   </VEK-Components>
#include "analysis/XmlResultWriting.h"
#include "analysis/components/ComponentsXmlResult.h"

#include <vector>

#include "analysis/AnalysisComputation.h"
#include "analysis/LevelRowCells.h"
#include "analysis/LevelTree.h"
#include "analysis/LevelValueKinds.h"
#include "analysis/TemplateSubsetsHost.h"
#include "analysis/components/ComponentsAnalysis.h"
#include "analysis/components/ComponentsTemplate.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/dimensions/Component.h"
#include "model/templates/AnalysisTemplate.h"

namespace vek {

namespace {

constexpr const char* kComponentsRoot = "VEK-Components";

}  // namespace

RowValues ComponentsShownRowValues(const ComponentsTemplate& shown, const ComponentsComputation& engine, int32_t row,
                                   int32_t kind)
{
    // A kind outside 0..kLevelValueKindCount-1 never asks for totals, so for it only the row's
    // expanded state decides.
    const bool totals = kind >= 0 && kind < kLevelValueKindCount && shown.Columns()[size_t(kind)].sublevels;
    // A collapsed row always shows its rolled-up values; an expanded row shows its own lines'
    // values unless the column's sublevels flag is set (expanded 1, sublevels false gives Own;
    // expanded 1, sublevels true gives RolledUp).
    return engine.Tree().Row(row).expanded != 0 && !totals ? RowValues::Own : RowValues::RolledUp;
}

const ComponentValues& ComponentsShownValues(const ComponentsTemplate& shown, const ComponentsComputation& engine,
                                             int32_t row, int32_t kind)
{
    // The row's values hold both sets, own and rolledUp; the choice made for the row and kind
    // picks one of them by reference.
    const ComponentRowValues& values = engine.Values(row);
    return ComponentsShownRowValues(shown, engine, row, kind) == RowValues::Own ? values.own : values.rolledUp;
}

double ComponentsShownValue(const ComponentsTemplate& shown, const ComponentsComputation& engine, int32_t row,
                            int32_t kind)
{
    // An out-of-range row gives 0.0 before the tree or values are touched, so a valid kind still
    // formats it as a zero text.
    if (row < 0 || row >= engine.RowCount())
        return 0.0;
    return engine.RowValue(ComponentsShownValues(shown, engine, row, kind), kind);
}

std::string FormatComponentsValue(const ComponentsTemplate& shown, double value, int32_t kind)
{
    if (kind < 0 || kind >= kLevelValueKindCount)
        return std::string();
    // The card and line counts (kinds 5 and 6) ignore the column's decimals code and are always
    // written with 0 decimals.
    const bool count = kind == int32_t(ComponentsValue::CardCount) || kind == int32_t(ComponentsValue::LineCount);
    String text;
    FormatScaledNumber(text, value, count ? 0 : shown.Columns()[size_t(kind)].decimals);
    return std::string(text.View());
}

void WriteComponentsXml(TextWriter& writer, const ComponentsXmlSource& source)
{
    const XmlResultForms forms(source.options);
    // The root is opened before any optional element, and WriteXmlResultEnd closes it even when
    // the row loop stops early.
    WriteXmlResultRoot(writer, kComponentsRoot, source.options, source.title);
    if (source.options.notes)
        WriteXmlNotesElement(writer, source.shown.NotesText());
    if (source.options.definition)
        source.shown.Selection().WriteXml(writer);
    Base& base = source.shown.GetBase();
    // With a single value field the element is left out, so the field number only appears when
    // there is a choice.
    if (base.ValueCount() > 1) {
        String name;
        base.GetValueFieldName(source.shown.valueField, name);
        writer.PutText("<valuefield");
        // Numbered from 1, as every "num" of the results and of the XML interface's requests.
        writer.PutIntAttribute("num", source.shown.valueField + 1);
        writer.PutAttributeAllowEmpty("name", name.CStr());
        writer.PutText("/>");
        writer.EndRow();
    }
    if (source.options.dataRows) {
        for (int32_t row : source.rows) {
            // A pending error stops the rows between two components; the current component is
            // always finished with its closing tag before the check runs again.
            if (IsErrorPending())
                break;
            WriteXmlComponentStart(writer, base, source.engine.Tree().Row(row));
            for (int32_t kind : source.kinds) {
                const std::string text =
                    FormatComponentsValue(source.shown, ComponentsShownValue(source.shown, source.engine, row, kind), kind);
                // An empty text (as for a kind outside the value kinds) writes no element, so the
                // component may hold fewer elements than the kinds listed.
                if (text.empty())
                    continue;
                WriteXmlTextElement(writer, LevelValueKindName(kind), text.c_str());
            }
            writer.PutText("</component>");
            writer.EndRow();
        }
    }
    WriteXmlResultEnd(writer, kComponentsRoot);
}

bool WriteComponentsTemplateXmlResult(Template& node, TextWriter& writer)
{
    // Any other template class returns false before anything is computed or written.
    auto* shown = dynamic_cast<ComponentsTemplate*>(&node);
    if (shown == nullptr)
        return false;
    ComponentsAnalysis analysis(*shown);
    TemplateSubsetsHost host(*shown);
    // The template is computed with a default-constructed period rather than one taken from an
    // open window.
    analysis.SetPeriod(AnalysisPeriod{});
    AnalysisComputation& computation = analysis;
    computation.Compute(host);
    std::vector<int32_t> rows;
    // Only the rows the tree reports as visible are written, in the order CollectVisibleRows gives
    // them.
    analysis.Engine().Tree().CollectVisibleRows(rows);
    std::vector<int32_t> kinds;
    // Kinds are taken in column order; with only the Period and CardCount columns shown, kinds
    // becomes {3, 5}.
    for (int32_t kind = 0; kind < kLevelValueKindCount; ++kind) {
        if (shown->Columns()[size_t(kind)].shown)
            kinds.push_back(kind);
    }
    const std::string title = XmlResultTitle(*shown, text::kKindComponentsAnalysis);
    // The source refers to the local title, rows and kinds and to the analysis's engine; these
    // stay alive because the writing finishes before this function returns.
    WriteComponentsXml(writer, ComponentsXmlSource{*shown, analysis.Engine(), shown->Export(), title, rows, kinds});
    return true;
}

}  // namespace vek
