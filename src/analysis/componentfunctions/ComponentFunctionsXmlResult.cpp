// ComponentFunctionsXmlResult: the "<VEK-ComponentFunctions" result.
#include "analysis/componentfunctions/ComponentFunctionsXmlResult.h"

#include <vector>

#include "analysis/XmlResultWriting.h"
#include "analysis/AnalysisComputation.h"
#include "analysis/LevelRowCells.h"
#include "analysis/LevelTree.h"
#include "analysis/TemplateSubsetsHost.h"
#include "analysis/componentfunctions/ComponentFunctionsAnalysis.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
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

constexpr const char* kComponentFunctionsRoot = "VEK-ComponentFunctions";

}  // namespace

// Answers 0.0 for a row or column outside the computation. A collapsed row, or a column whose "c"
// switch asks for totals, gives the rolled-up value of the row and its descendants. Only an
// expanded row in a column without totals gives its own value, so expanding a row moves its
// descendants' share into their own rows.
double ComponentFunctionsShownValue(const ComponentFunctionsComputation& engine, int32_t row, int32_t k)
{
    if (row < 0 || row >= engine.RowCount() || k < 0 || k >= engine.ShownColumnCount())
        return 0.0;
    const bool totals = engine.ShownDisplay(k).cFlag;
    return engine.Tree().Row(row).expanded != 0 && !totals ? engine.OwnValue(row, k) : engine.RolledUpValue(row, k);
}

// A column outside gives empty text. A row outside still gets a formatted zero, because
// ComponentFunctionsShownValue answers 0.0 for it.
std::string ComponentFunctionsCellText(const ComponentFunctionsComputation& engine, int32_t row, int32_t k)
{
    if (k < 0 || k >= engine.ShownColumnCount())
        return std::string();
    String text;
    FormatScaledNumber(text, ComponentFunctionsShownValue(engine, row, k), engine.ShownDisplay(k).decimals);
    return std::string(text.View());
}

void WriteComponentFunctionsXml(TextWriter& writer, const ComponentFunctionsXmlSource& source)
{
    const XmlResultForms forms(source.options);
    WriteXmlResultRoot(writer, kComponentFunctionsRoot, source.options, source.title);
    // The empty line after the root element comes before the notes and the first component.
    writer.EndRow();
    if (source.options.notes)
        WriteXmlNotesElement(writer, source.shown.NotesText());
    Base& base = source.shown.GetBase();
    const ComponentFunctionsComputation& engine = source.engine;
    // Rows are written in the order given. The first row outside the computation, or any pending
    // error, stops the loop, but the root is still closed, so a cut-short result stays
    // well-formed.
    for (int32_t row : source.rows) {
        if (IsErrorPending() || row < 0 || row >= engine.RowCount())
            break;
        WriteXmlComponentStart(writer, base, engine.Tree().Row(row));
        for (int32_t k = 0; k < engine.ShownColumnCount(); ++k) {
            writer.PutText("<column");
            // A column's title is written even when it is empty, so every cell keeps its name
            // attribute.
            writer.PutAttributeAllowEmpty("name", engine.ShownTitle(k).c_str());
            writer.PutText(">");
            // Escaped: a number format whose separators are "&" or "<" keeps the file well-formed.
            writer.PutMarkupEscaped(ComponentFunctionsCellText(engine, row, k).c_str());
            writer.PutText("</column>");
            writer.EndRow();
        }
        writer.PutText("</component>");
        writer.EndRow();
        // The second row end leaves an empty line between components.
        writer.EndRow();
    }
    WriteXmlResultEnd(writer, kComponentFunctionsRoot);
}

bool WriteComponentFunctionsTemplateXmlResult(Template& node, TextWriter& writer)
{
    // A template of any other class answers false before anything is computed or written.
    auto* shown = dynamic_cast<ComponentFunctionsTemplate*>(&node);
    if (shown == nullptr)
        return false;
    ComponentFunctionsAnalysis analysis(*shown);
    TemplateSubsetsHost host(*shown);
    // The period is set before Compute so that the run uses it.
    analysis.SetPeriod(AnalysisPeriod{});
    AnalysisComputation& computation = analysis;
    computation.Compute(host);
    std::vector<int32_t> rows;
    // Only the rows the tree shows are written, in display order, so the result follows the
    // expansion state the computation holds.
    analysis.Engine().Tree().CollectVisibleRows(rows);
    const std::string title = XmlResultTitle(*shown, text::kKindComponentFunctions);
    // The source only refers to the title and rows. Both are locals here and outlive the write.
    WriteComponentFunctionsXml(writer, ComponentFunctionsXmlSource{*shown, analysis.Engine(), shown->Export(), title, rows});
    return true;
}

}  // namespace vek
