// vek-tool expr: reads the options and hands the text to its kind.
#include "ExprCommand.h"
#include "VekToolCommands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "model/expressions/ConditionCompiler.h"

namespace vektool {

namespace {

// One row of the expr kinds: the KIND word and the function that runs it on the options already
// read.
struct ExprKind {
    const char* word;
    int (*run)(const ExprOptions&);
};

// Searched in order by an exact, case-sensitive match of the KIND word.
constexpr ExprKind kExprKinds[] = {
    {"condition", ExprCondition},
    {"pattern", ExprPattern},
    {"formula", ExprFormula},
    {"subset", ExprSubset},
};

}  // namespace

// Builds the message for a condition's refusal code and its text, prints it, and gives the failure
// status for the caller to return.
int ReportConditionRefused(int32_t code, std::string_view text)
{
    vek::Message message;
    vek::MakeConditionMessage(message, code, text);
    PrintMessage(message);
    return kExitFailed;
}

// The command table gives expr at least two arguments, so KIND and TEXT are always present. The
// options are read before KIND is checked, so a bad option is told ahead of an unknown kind.
int Expr(Arguments arguments)
{
    const char* kindWord = arguments[0];
    ExprOptions options;
    options.text = arguments[1];
    for (size_t i = 2; i < arguments.size(); ++i) {
        std::string_view option = arguments[i];
        // An option word left last, with no value after it, is a usage fault.
        if (i + 1 >= arguments.size())
            return PrintMessage(kExitUsage, vek::message::kToolOptionNeedsValue, arguments[i]);
        const char* value = arguments[++i];
        if (option == "--base") {
            options.basePath = value;
        } else if (option == "--dimension") {
            char* end = nullptr;
            long number = std::strtol(value, &end, 10);
            // The whole value must be a decimal integer from 1 to 32: "3x", "" and "0" are
            // refused.
            if (end == value || *end != 0 || number < 1 || number > 32)
                return PrintMessage(kExitUsage, vek::message::kToolDimensionNumber, value);
            options.dimension = int(number);
        } else if (option == "--var") {
            const char* equals = std::strchr(value, '=');
            char* end = nullptr;
            double number = equals != nullptr ? std::strtod(equals + 1, &end) : 0.0;
            // A name before the first '=' and a number filling the rest: "A=2.5" gives ("A", 2.5);
            // "=2", "A=" and "A=2x" are refused.
            if (equals == nullptr || equals == value || end == equals + 1 || *end != 0)
                return PrintMessage(kExitUsage, vek::message::kToolVariableValue, value);
            options.variables.emplace_back(std::string(value, equals), number);
        } else if (option == "--test") {
            options.tests.emplace_back(value);
        } else {
            // i already points at the value, so the option word is at i - 1.
            return PrintMessage(kExitUsage, vek::message::kToolExprOption, arguments[i - 1]);
        }
    }
    for (const ExprKind& kind : kExprKinds) {
        if (std::strcmp(kind.word, kindWord) == 0)
            return kind.run(options);
    }
    return PrintMessage(kExitUsage, vek::message::kToolExprKind, kindWord);
}

}  // namespace vektool
