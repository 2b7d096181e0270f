// vek-tool expr condition: a number condition's canonical text and its result for each --test value.
#include "ExprCommand.h"

#include <cstdio>
#include <vector>

#include "VekToolCommon.h"
#include "foundation/messages/TextIds.h"

#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"
#include "model/expressions/ValueCondition.h"

namespace vektool {

// A test value is a decimal number as written; any other text is bad usage, told before anything is
// printed (the tolerant reader would take "abc" as the undefined value and "1x" as 1).
int ExprCondition(const ExprOptions& options)
{
    std::vector<double> values;
    for (const std::string& test : options.tests) {
        double value = 0.0;
        if (!vek::ReadDecimalNumber(test, value))
            return PrintMessage(kExitUsage, vek::message::kToolTestNumber, test.c_str());
        values.push_back(value);
    }
    vek::String text;
    text.AssignBytes(options.text);
    vek::ValueCondition condition;
    if (int32_t refused = condition.Compile(text))
        return ReportConditionRefused(refused, options.text);
    std::printf("%s\n", text.CStr());
    for (size_t i = 0; i < values.size(); ++i)
        std::printf("%s\t%s\n", options.tests[i].c_str(), condition.Matches(values[i]) ? "true" : "false");
    return 0;
}

}  // namespace vektool
