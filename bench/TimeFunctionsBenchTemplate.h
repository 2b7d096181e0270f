// The time-functions template the window and gateway benchmarks share: over the million-card base, by
// month over two years, ten selection rows (sums per period and accumulated, counts, averages,
// extremes, two with value conditions) and five formula rows over them.
#pragma once

#include <memory>

#include "analysis/TimeFunctionFormulaDefinition.h"
#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/PackedDate.h"
#include "model/base/Base.h"

namespace vek::bench {

// Builds a monthly time-functions template over the given base, with an axis from 1 Jan 2018, card
// 1, to 31 Dec 2019 at the open end. Ten selection rows come from the setups table, each with a
// value mode, a per-period or accumulated basis and, for two rows, a condition written as the
// value text of selection item 0. Five formula rows follow, and their texts name selection rows
// such as Income, Costs, Largest and Balance, so renaming a row means changing those formulas too.
// FormulaRows()[3] is Growth only because of the append order, so reordering the formulas moves
// the Difference combination to another row.
inline std::unique_ptr<TimeFunctionsTemplate> MonthlyTimeFunctionsTemplate(Base& base)
{
    auto made = std::make_unique<TimeFunctionsTemplate>(base);
    made->AxisFrom().SetValue(CardKey{MakePackedDate(2018, 1, 1), 1});
    made->AxisTo().SetValue(CardKey{MakePackedDate(2019, 12, 31), kOpenEndNumber});
    made->SetPeriodKind(TimeFunctionPeriodKind::Months);
    struct RowSetup {
        const char* name;
        int32_t mode;
        PeriodBasis basis;
        const char* condition;
    };
    const RowSetup setups[] = {
        {"Sales", 3, PeriodBasis::PerPeriod, nullptr},  {"Balance", 3, PeriodBasis::Accumulated, nullptr},
        {"Lines", 0, PeriodBasis::PerPeriod, nullptr},  {"Cards", 1, PeriodBasis::PerPeriod, nullptr},
        {"Mean", 6, PeriodBasis::PerPeriod, nullptr},   {"Largest", 11, PeriodBasis::PerPeriod, nullptr},
        {"Smallest", 12, PeriodBasis::PerPeriod, nullptr}, {"Last", 14, PeriodBasis::PerPeriod, nullptr},
        {"Income", 3, PeriodBasis::PerPeriod, ">0"},    {"Costs", 3, PeriodBasis::PerPeriod, "<0"},
    };
    for (const RowSetup& setup : setups) {
        TimeFunctionSelectionDefinition& row = made->AppendSelectionRow(setup.name);
        row.SetValueMode(setup.mode);
        row.SetBasis(setup.basis);
        if (setup.condition != nullptr)
            row.Selection().SetValueText(0, setup.condition);
    }
    const char* formulas[][2] = {{"Net", "Income+Costs"}, {"PerLine", "Sales/#Sales"}, {"Spread", "Largest-Smallest"},
                                 {"Growth", "Balance"},   {"Daily", "Sales/perioddays"}};
    for (const auto& formula : formulas)
        made->AppendFormulaRow(formula[0]).SetFormulaText(formula[1]);
    made->FormulaRows()[3]->SetCombination(FormulaCombination::Difference);
    return made;
}

}  // namespace vek::bench
