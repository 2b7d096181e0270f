// LinesXmlResult: the "<VEK-Lines" result.
//
//   <VEK-Lines title="...">           title only with the option "wintitle" and a title
//                                     (empty line)
//   <notes> ... </notes>              option "notes" and notes present
//   <selection> ... </selection>      option "definition"
//   <before>..</before>               option "headers": a statistic row each, with the text of the
//   <period-value>..</period-value>   cell of value field 1; "period", "after", "average", "max"
//   <period-accum>..</period-accum>   and "min" also with their accumulated cell ("-value", "-accum")
//                                     (empty line after the block)
//   <line>                            option "datarows": a line row each, the cells that have a text
//   <card-id>..</card-id>             in column order; "dim" with num always, "value" and "accum"
//   <value num="2">..</value>         with num only when the base has more than one value field
//   </line>                           and an empty line
//   </VEK-Lines>
//
// Every text is escaped: the result is well-formed XML for every base.
#include "analysis/XmlResultWriting.h"
#include "analysis/lines/LinesXmlResult.h"

#include <string>
#include <vector>

#include "analysis/TemplateSubsetsHost.h"
#include "analysis/lines/LinesAnalysis.h"
#include "analysis/lines/LinesRowCells.h"
#include "analysis/lines/LinesStatistics.h"
#include "analysis/lines/LinesTemplate.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"

namespace vek {

namespace {

// The element of a column kind, and its "num" (0: none).
const char* LinesXmlElement(int32_t kind)
{
    if (LinesDimensionOfColumn(kind) >= 0)
        return "dim";
    if (LinesValueFieldOfColumn(kind) >= 0)
        return "value";
    switch (kind) {
    case lines_column::kCardId: return "card-id";
    case lines_column::kDate: return "date";
    case lines_column::kTitle: return "cardtitle";
    case lines_column::kLineText: return "linetext";
    case lines_column::kAccumulated: return "accum";
    case lines_column::kOrigin: return "origin";
    default: return nullptr;
    }
}

int32_t LinesXmlNumber(int32_t kind, bool valueNumbers, int32_t mainField)
{
    if (const int32_t d = LinesDimensionOfColumn(kind); d >= 0)
        return d + 1;
    if (!valueNumbers)
        return 0;
    if (const int32_t field = LinesValueFieldOfColumn(kind); field >= 0)
        return field + 1;
    return kind == lines_column::kAccumulated ? mainField + 1 : 0;
}


// The statistics whose row also shows the accumulated balance's own figure.
bool HasAccumulatedElement(LinesStatistic statistic)
{
    return statistic == LinesStatistic::Period || statistic == LinesStatistic::After ||
           statistic == LinesStatistic::Average || statistic == LinesStatistic::Maximum ||
           statistic == LinesStatistic::Minimum;
}

void WriteStatistics(TextWriter& writer, const LinesXmlSource& source, LinesRowCells& cells,
                     const LinesRowCells::Kinds& kinds)
{
    // The statistic of value field 1, whichever field the window charts.
    const int32_t valueKind = lines_column::kFirstValue;
    bool any = false;
    for (int32_t row = 0; row < source.engine.StatisticsRowCount(); ++row) {
        cells.Format(row, kinds, false);
        LinesStatistic statistic;
        if (!LinesStatisticFromRowId(cells.StatisticId(), statistic))
            continue;
        any = true;
        const std::string key = LinesStatisticInfo(statistic).xmlName;
        // The counts stand in the first value column shown, else in the accum column.
        std::string value = cells.Text(valueKind);
        if (statistic == LinesStatistic::LineCount || statistic == LinesStatistic::CardCount) {
            for (int32_t kind : source.columns) {
                if (!cells.Text(kind).empty()) {
                    value = cells.Text(kind);
                    break;
                }
            }
        }
        if (HasAccumulatedElement(statistic)) {
            if (!value.empty())
                WriteXmlTextElement(writer, key + "-value", value.c_str());
            if (const std::string& accumulated = cells.Text(lines_column::kAccumulated); !accumulated.empty())
                WriteXmlTextElement(writer, key + "-accum", accumulated.c_str());
        } else if (!value.empty()) {
            WriteXmlTextElement(writer, key, value.c_str());
        }
    }
    if (any)
        writer.EndRow();
}

void WriteLineRow(TextWriter& writer, const LinesXmlSource& source, const LinesRowCells& cells, bool valueNumbers)
{
    bool opened = false;
    for (int32_t kind : source.columns) {
        const std::string& text = cells.Text(kind);
        const char* element = LinesXmlElement(kind);
        if (text.empty() || element == nullptr)
            continue;
        if (!opened) {
            writer.WriteLine("<line>");
            opened = true;
        }
        writer.PutText("<");
        writer.PutText(element);
        if (const int32_t number = LinesXmlNumber(kind, valueNumbers, source.engine.Settings().mainValueField); number > 0)
            writer.PutIntAttribute("num", number);
        writer.PutText(">");
        writer.PutMarkupEscaped(text.c_str());
        writer.PutText("</");
        writer.PutText(element);
        writer.PutText(">");
        writer.EndRow();
    }
    if (opened) {
        writer.WriteLine("</line>");
        writer.EndRow();
    }
}

}  // namespace

void WriteLinesXml(TextWriter& writer, const LinesXmlSource& source)
{
    const XmlResultForms forms(source.options);
    WriteXmlResultRoot(writer, "VEK-Lines", source.options, source.title);
    writer.EndRow();
    if (source.options.notes)
        WriteXmlNotesElement(writer, source.shown.NotesText());
    if (source.options.definition)
        source.shown.Selection().WriteXml(writer);
    LinesRowCells::Kinds kinds;
    for (int32_t column : source.columns)
        kinds.set(size_t(column));
    LinesRowCells cells(source.shown.GetBase(), source.engine);
    cells.SetDateStyle(kIsoDateStyle);
    if (source.options.headers)
        WriteStatistics(writer, source, cells, kinds);
    if (source.options.dataRows) {
        const bool valueNumbers = source.shown.GetBase().ValueCount() > 1;
        const int32_t first = source.engine.StatisticsRowCount();
        const int32_t lines = source.engine.LineRowCount();
        for (int32_t i = 0; i < lines && !IsErrorPending(); ++i) {
            if (source.lineOrder.empty()) {
                cells.Format(first + i, kinds, false);
            } else {
                // Shown in another order: the accumulation runs in that order.
                const double balance = i < int32_t(source.orderBalances.size()) ? source.orderBalances[size_t(i)]
                                                                                 : LinesRowCells::kNoNumber;
                cells.Format(source.lineOrder[size_t(i)], kinds, false, balance);
            }
            WriteLineRow(writer, source, cells, valueNumbers);
        }
    }
    writer.WriteLine("</VEK-Lines>");
}

bool WriteLinesTemplateXmlResult(Template& node, TextWriter& writer)
{
    auto* shown = dynamic_cast<LinesTemplate*>(&node);
    if (shown == nullptr)
        return false;
    LinesAnalysis analysis(*shown);
    TemplateSubsetsHost host(*shown);
    analysis.SetPeriod(AnalysisPeriod{});
    AnalysisComputation& computation = analysis;
    computation.Compute(host);
    const std::vector<int32_t> columns = LinesShownColumns(shown->GetBase(), analysis.Engine().Settings());
    const std::string title = XmlResultTitle(*shown, text::kKindLinesAnalysis);
    WriteLinesXml(writer, LinesXmlSource{*shown, analysis.Engine(), shown->Export(), title, columns, {}, {}});
    return true;
}

}  // namespace vek
