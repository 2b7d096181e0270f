// ComponentFunctionsAnalysis: a component-functions analysis behind the computation interface.
#include "analysis/componentfunctions/ComponentFunctionsAnalysis.h"

#include <vector>

#include "analysis/LevelRowCells.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysis/componentfunctions/ComponentFunctionsXmlResult.h"
#include "model/base/Base.h"

namespace vek {

// The engine is built on the template's base, then CopyFrom takes the template's levels, columns,
// sort settings and expansion text; ReadRows still reads the base through the kept template
// reference.
ComponentFunctionsAnalysis::ComponentFunctionsAnalysis(const ComponentFunctionsTemplate& source)
    : definition(source), computation(source.GetBase())
{
    computation.CopyFrom(source);
}

ComponentFunctionsAnalysis::~ComponentFunctionsAnalysis() = default;

void ComponentFunctionsAnalysis::SetPeriod(const AnalysisPeriod& period)
{
    // Either end may be absent; Recalculate then narrows each queued selection column's card range
    // only at the ends given.
    computation.SetPeriodLimit(period.from, period.to);
}

void ComponentFunctionsAnalysis::Compute(AnalysisHost& host)
{
    // Recalculate runs variables, checks, aggregation and row evaluation in turn, and reports how
    // the run ended through the host's EndRun.
    computation.Recalculate(host);
}

void ComponentFunctionsAnalysis::ReadRows(ResultRowReader& reader) const
{
    Base& base = definition.GetBase();
    std::vector<ResultCell> cells;
    cells.push_back(ResultCell::OfText("level"));
    cells.push_back(ResultCell::OfText("component"));
    // The header's value titles follow ShownTitle's order, which is the same index k the figures
    // below use.
    for (int32_t k = 0; k < computation.ShownColumnCount(); ++k)
        cells.push_back(ResultCell::OfText(computation.ShownTitle(k)));
    reader.Row(cells);

    const LevelTree& tree = computation.Tree();
    std::vector<int32_t> visible;
    // The indices come in display order; each one selects both the tree row and its values in the
    // computation.
    tree.CollectVisibleRows(visible);
    for (int32_t i : visible) {
        const LevelRow& row = tree.Row(i);
        // The vector is reused for every row to keep its memory, so it must be emptied before the
        // row's cells are appended.
        cells.clear();
        AppendLevelRowCells(base, row, cells);
        // The window's figures: an expanded row shows its own value unless its column sums the
        // sublevels, with the column's decimals.
        for (int32_t k = 0; k < computation.ShownColumnCount(); ++k)
            cells.push_back(ResultCell::OfNumber(ComponentFunctionsShownValue(computation, i, k),
                                                 computation.ShownDisplay(k).decimals));
        reader.Row(cells);
    }
}

}  // namespace vek
