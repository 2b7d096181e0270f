/*
 * Stateless helpers for the analysis kinds: reporting a value field the base lacks, spotting
 * column names that read as formula text, judging and describing value ranges, and finding a name
 * as a whole word in a formula. Only the range condition uses the two local helpers, which decide
 * which bounds count and how they are formatted.
 */
#include "analysis/AnalysisCodes.h"

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/numbers/NumberMath.h"
#include "foundation/strings/String.h"
#include "model/expressions/Formula.h"

namespace vek {

namespace {

bool IsFiniteBound(double value)
{
    // Only the classes 0, 1 and 2 of ClassifyDouble count as a bound; any other class leaves that
    // end of a range open.
    int32_t kind = ClassifyDouble(value);
    return kind == 0 || kind == 1 || kind == 2;
}

void AppendWholeNumber(String& text, double value)
{
    String number;
    FormatScaledNumber(number, value, 0);
    text.Append(number);
}

}  // namespace

void ReportUnknownValueField(std::string_view name, int32_t field)
{
    // An error already pending is kept: a second report neither replaces its code nor adds to its
    // message.
    if (IsErrorPending())
        return;
    SetErrorCode(message::kUnknownValueField);
    Message& message = GetPendingError().message;
    message.AddTextBytes(name.data(), int32_t(name.size()));
    // The field is counted from 0 but shown from 1, so field 0 is reported as 1.
    message.AddText(std::to_string(field + 1).c_str());
}

bool IsReservedColumnName(const char* text)
{
    if (!text)
        return false;
    if (StartsWithFormulaOperator(text))
        return true;
    // The first-character test is needed because std::strchr also finds the terminating null, so
    // an empty text would otherwise count as reserved.
    return text[0] != 0 && std::strchr("#!()", text[0]) != nullptr;
}

bool IsDegenerateRange(double low, double high)
{
    double width = high - low;
    // Example: low 100 and high 100.005 give a width of 0.005, above 0.0001, but 0.005 x 10000 =
    // 50 is at most 200.005, so the range is degenerate; low 0 and high 1 give 10000 > 1, so that
    // range is not.
    return width <= 0.0001 || width * 10000.0 <= std::fabs(high) + std::fabs(low);
}

void AppendValueRangeCondition(double low, double high, String& condition)
{
    String added;
    bool lowFinite = IsFiniteBound(low);
    bool highFinite = IsFiniteBound(high);
    if (lowFinite && highFinite) {
        AppendWholeNumber(added, low);
        added.AppendCStr("\xE2\x80\xA6");
        AppendWholeNumber(added, high);
    } else if (lowFinite) {
        added.AppendChar('>');
        AppendWholeNumber(added, low);
    } else if (highFinite) {
        added.AppendChar('<');
        AppendWholeNumber(added, high);
    }
    if (added.IsEmpty()) {
        return;
    }
    if (!condition.IsEmpty()) {
        String wrapped;
        wrapped.AppendChar('(');
        wrapped.Append(condition);
        wrapped.AppendCStr(")&");
        condition.Assign(wrapped);
    }
    condition.Append(added);
}

bool FormulaRefersToName(std::string_view formula, std::string_view name)
{
    if (name.empty() || formula.size() < name.size())
        return false;
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto folded = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    // Every occurrence counts: "AB + A" refers to "A" although its first "A" is part of another name.
    for (size_t at = 0; at + name.size() <= formula.size(); ++at) {
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = folded(formula[at + i]) == folded(name[i]);
        const size_t after = at + name.size();
        if (same && (at == 0 || !isLetter(formula[at - 1])) && (after >= formula.size() || !isLetter(formula[after])))
            return true;
    }
    return false;
}

}  // namespace vek
