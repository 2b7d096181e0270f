// The component-functions template the engine, window and gateway benchmarks share: two levels
// (accounts, then cost centres under each account), six selection columns of mixed value modes and
// four formula columns, one of each tree function.
#pragma once

#include <memory>

#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "model/base/Base.h"

namespace vek::bench {

inline std::unique_ptr<ComponentFunctionsTemplate> TwoLevelFunctionsTemplate(Base& base)
{
    auto made = std::make_unique<ComponentFunctionsTemplate>(base);
    made->Levels().levelCount = 2;
    made->Levels().dimension = {1, 2, 3, 4};
    const struct {
        const char* name;
        int32_t mode;
    } selections[] = {{"S", 3}, {"C", 0}, {"A", 6}, {"M", 11}, {"N", 12}, {"s", 4}};
    for (const auto& column : selections)
        made->AppendSelectionColumn(column.name).SetValueMode(column.mode);
    const struct {
        const char* name;
        const char* formula;
        TreeFunction function;
    } formulas[] = {{"F1", "S/C", TreeFunction::None},
                    {"F2", "S*2", TreeFunction::Sum},
                    {"F3", "M-N", TreeFunction::Maximum},
                    {"F4", "A+s", TreeFunction::Average}};
    for (const auto& column : formulas) {
        ComponentFunctionFormulaDefinition& added = made->AppendFormulaColumn(column.name);
        added.SetFormulaText(column.formula);
        added.SetFunction(column.function);
    }
    return made;
}

}  // namespace vek::bench
