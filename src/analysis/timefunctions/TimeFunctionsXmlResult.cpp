// TimeFunctionsXmlResult: the "<VEK-TimeFunctions" result.
#include "analysis/timefunctions/TimeFunctionsXmlResult.h"

#include <cmath>
#include <string>
#include <vector>

#include "analysis/AnalysisComputation.h"
#include "analysis/TemplateSubsetsHost.h"
#include "analysis/TimeFunctionRowDefinition.h"
#include "analysis/XmlResultWriting.h"
#include "analysis/timefunctions/TimeFunctionsAnalysis.h"
#include "analysis/timefunctions/TimeFunctionsSettings.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/streams/TextWriter.h"
#include "model/templates/AnalysisTemplate.h"

namespace vek {

namespace {

constexpr const char* kTimeFunctionsRoot = "VEK-TimeFunctions";

}  // namespace

// Writes the root start and an empty line, the notes if asked for, then one element per listed
// grid row with a column child per function column, and finally the root end.
void WriteTimeFunctionsXml(TextWriter& writer, const TimeFunctionsXmlSource& source)
{
    const ExportOptions& options = source.options;
    const XmlResultForms forms(options);
    WriteXmlResultRoot(writer, kTimeFunctionsRoot, options, source.title);
    writer.EndRow();
    if (options.notes)
        WriteXmlNotesElement(writer, source.table.shown.NotesText());
    // With neither "datarows" nor "headers" no row can be written, so the root is closed at once.
    if (!options.dataRows && !options.headers) {
        WriteXmlResultEnd(writer, kTimeFunctionsRoot);
        return;
    }
    const TimeFunctionsComputation& engine = source.table.engine;
    const std::vector<const TimeFunctionRowDefinition*> columns = TimeFunctionsColumnRows(source.table.shown);
    for (const int32_t index : source.rows) {
        // A pending error stops the rows, but the root is still closed below, so the output stays
        // well-formed.
        if (IsErrorPending())
            break;
        // Skipped: negative indices, indices from kTotalsRow up when "datarows" is off, and the
        // opening row when "headers" is off.
        if (index < 0 || (index >= kTotalsRow && !options.dataRows) || (index == kOpeningRow && !options.headers))
            continue;
        // The opening row is written as "before" with the axis start date; every other row is
        // written as "period", named by its fixed-form label.
        const char* element = index == kOpeningRow ? "before" : "period";
        writer.PutText("<");
        writer.PutText(element);
        if (index == kOpeningRow) {
            char date[kPackedDateTextCapacity] = {};
            FormatPackedDate(date, engine.AxisStart().date);
            writer.PutAttribute("date", date);
        } else {
            writer.PutAttribute("name", TimeFunctionsPeriodLabel(source.table, index, PeriodLabelForm::Fixed).c_str());
        }
        writer.PutText(">");
        writer.EndRow();
        for (size_t c = 0; c < columns.size(); ++c) {
            // A cell the run has no value for is written empty, as the totals cell of a function that
            // does not sum.
            const double value = index < engine.RowCount() && int32_t(c) < engine.ColumnCount()
                                     ? engine.Cell(index, int32_t(c))
                                     : std::nan("");
            writer.PutText("<column");
            writer.PutAttribute("name", columns[c]->DisplayName());
            writer.PutText(">");
            // Escaped: a number formatted with "&" or "<" as its separator stays well-formed.
            writer.PutMarkupEscaped(TimeFunctionsCellText(value, columns[c]->Display()).c_str());
            writer.PutText("</column>");
            writer.EndRow();
        }
        writer.PutText("</");
        writer.PutText(element);
        writer.PutText(">");
        writer.EndRow();
        // The second EndRow leaves an empty line after each row's element.
        writer.EndRow();
    }
    WriteXmlResultEnd(writer, kTimeFunctionsRoot);
}

bool WriteTimeFunctionsTemplateXmlResult(Template& node, TextWriter& writer)
{
    // Any other template kind returns false before anything is computed or written.
    auto* shown = dynamic_cast<TimeFunctionsTemplate*>(&node);
    if (shown == nullptr)
        return false;
    // A template without a selection row computes as its window would: with an empty row "A".
    if (shown->SelectionRows().empty())
        (void)shown->AppendSelectionRow("A");
    // Settings and the period scale come from the template after the selection row is ensured, so
    // both see the same rows as the computation.
    TimeFunctionsSettings settings = TimeFunctionsSettings::From(*shown);
    const TimeScale* scale = ResolvePeriodTimeScale(*shown, settings);
    TimeFunctionsAnalysis analysis(*shown);
    TemplateSubsetsHost host(*shown);
    AnalysisComputation& computation = analysis;
    // The computation runs through its AnalysisComputation interface, with the host giving it the
    // template's subsets.
    computation.Compute(host);
    const TimeFunctionsResultView table{*shown, analysis.Engine(), settings, scale};
    const std::vector<int32_t> rows = TimeFunctionsGridRows(table, TimeFunctionsSortColumn(*shown));
    const std::string title = XmlResultTitle(*shown, text::kKindTimeFunctions);
    // The source holds views of the local title and rows, so it stays valid only for this call.
    WriteTimeFunctionsXml(writer, TimeFunctionsXmlSource{table, shown->Export(), title, rows});
    return true;
}

}  // namespace vek
