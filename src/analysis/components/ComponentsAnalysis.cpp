// ComponentsAnalysis: a components analysis behind the computation interface.
#include "analysis/components/ComponentsAnalysis.h"

#include <vector>

#include "analysis/CompiledSelection.h"
#include "analysis/LevelRowCells.h"
#include "analysis/LevelValueKinds.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/components/ComponentsXmlResult.h"
#include "model/base/Base.h"
#include "model/dates/DateExpression.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

const char* ComponentsColumnTitle(ComponentsValue value)
{
    // The title is the level value kind's name for the same code, so ComponentsValue codes must be
    // numbered like the level value kinds.
    return LevelValueKindName(int32_t(value));
}

ComponentsAnalysis::ComponentsAnalysis(const ComponentsTemplate& source)
    : definition(source), computation(source.GetBase())
{
    // Settings and expansion are taken from the template here only; Compute does not take them
    // again.
    computation.Settings().CopyFrom(source);
    computation.SeedExpansion(source.ExpansionText());
}

ComponentsAnalysis::~ComponentsAnalysis() = default;

void ComponentsAnalysis::SetPeriod(const AnalysisPeriod& period)
{
    // The ends not given are the selection's period dates, where it states them.
    const auto [from, to] = period.WithSelectionEnds(definition.Selection()).OverCardDates(definition.GetBase());
    computation.SetPeriod(from, to);
}

void ComponentsAnalysis::Compute(AnalysisHost& host)
{
    // Each Compute builds the selection anew with the host's subsets and no checking. The line
    // filter is set before the recalculation uses it, and a template without a name gives an empty
    // owner name.
    CompiledSelection selection(definition.GetBase(), definition.Selection(), SelectionCheck::None, host.SelectionSubsets());
    selection.SetLineFilter(lineFilter);
    ConstHeapText name = definition.GetName();
    selection.SetOwnerName(name != nullptr ? name : "");
    computation.Recalculate(host, selection);
}

void ComponentsAnalysis::ReadRows(ResultRowReader& reader) const
{
    Base& base = definition.GetBase();
    const ComponentsSettings& settings = computation.Settings();
    std::vector<ResultCell> cells;
    // The header row has "level", "component", then the titles of the shown value columns in code
    // order. The data rows below push their numbers in the same order, so headers and cells line
    // up.
    cells.push_back(ResultCell::OfText("level"));
    cells.push_back(ResultCell::OfText("component"));
    for (int32_t code = 0; code < kComponentsValueCount; ++code) {
        if (settings.columns[size_t(code)].shown)
            cells.push_back(ResultCell::OfText(ComponentsColumnTitle(ComponentsValue(code))));
    }
    reader.Row(cells);

    const LevelTree& tree = computation.Tree();
    std::vector<int32_t> visible;
    tree.CollectVisibleRows(visible);
    for (int32_t i : visible) {
        const LevelRow& row = tree.Row(i);
        cells.clear();
        AppendLevelRowCells(base, row, cells);
        // The window's figures: an expanded row shows its own set unless its column takes the
        // sublevels in, and each number has its column's decimals.
        for (int32_t code = 0; code < kComponentsValueCount; ++code) {
            if (!settings.columns[size_t(code)].shown)
                continue;
            // Card and line counts always have 0 decimals; every other value takes its column's
            // decimals.
            const bool count = code == int32_t(ComponentsValue::CardCount) || code == int32_t(ComponentsValue::LineCount);
            cells.push_back(ResultCell::OfNumber(ComponentsShownValue(definition, computation, i, code),
                                                 count ? 0 : definition.Columns()[size_t(code)].decimals));
        }
        reader.Row(cells);
    }
}

}  // namespace vek
