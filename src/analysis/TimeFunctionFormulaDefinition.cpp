// TimeFunctionFormulaDefinition: a formula row and its key lines.
#include "analysis/TimeFunctionFormulaDefinition.h"

#include "analysis/AnalysisCodes.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/streams/TextWriter.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"

namespace vek {

namespace {

// Formula pointer, combination and chart style beside the common record.
constexpr int64_t kFormulaRowExtraSize = 16;

}  // namespace

TimeFunctionFormulaDefinition::TimeFunctionFormulaDefinition(TimeFunctionsTemplate& owner)
    : TimeFunctionRowDefinition(owner, TimeFunctionRowKind::Formula)
{
}

TimeFunctionFormulaDefinition::~TimeFunctionFormulaDefinition() = default;

bool TimeFunctionFormulaDefinition::RefersTo(std::string_view rowName) const
{
    // Whether the formula names the row is left entirely to FormulaRefersToName applied to the
    // formula text.
    return FormulaRefersToName(formula.View(), rowName);
}

void TimeFunctionFormulaDefinition::Write(TextWriter& writer) const
{
    // The line order is FN, FF, an optional FD, FG, then FZ. Kept lines come last, so that when
    // the file is read again they land in this same row.
    WriteNameLine(writer, "FN");
    writer.PutText("FF");
    writer.PutSeparator();
    writer.PutLongText(formula.Get());
    writer.EndRow();
    int32_t combinationIndex = int32_t(combination);
    // A combination of 0, or any index outside 1-4, writes no FD line.
    if (combinationIndex > 0 && combinationIndex <= 4)
        writer.WriteKeyCharLine("FD", uint8_t(kFormulaCombinationLetters[combinationIndex]));
    int32_t style = int32_t(chartStyle);
    // A chart style outside 0-2 is written as the letter at index 1.
    writer.WriteKeyCharLine("FG", uint8_t(kRowChartStyleLetters[style >= 0 && style <= 2 ? style : 1]));
    WriteTimeFunctionDisplayLine(writer, "FZ", Display());
    KeptLines().Write(writer);
}

int64_t TimeFunctionFormulaDefinition::StoredSize() const
{
    // The common record, plus 16 bytes for the formula pointer, combination and chart style, plus
    // the memory footprint of the formula text.
    return CommonStoredSize() + kFormulaRowExtraSize + MemBlockFootprint(formula.Get());
}

std::unique_ptr<TimeFunctionRowDefinition> TimeFunctionFormulaDefinition::CopyFor(
    TimeFunctionsTemplate& newOwner) const
{
    auto copy = std::make_unique<TimeFunctionFormulaDefinition>(newOwner);
    // Owner and kind come from the constructor. CopyCommonFrom copies the shared fields, and the
    // formula row's own three settings follow.
    copy->CopyCommonFrom(*this);
    copy->formula.Set(formula.Get());
    copy->combination = combination;
    copy->chartStyle = chartStyle;
    return copy;
}

}  // namespace vek
