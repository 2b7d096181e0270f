// ValueCondition: reading and writing the numbers of a number condition.
#include "model/expressions/ValueCondition.h"

#include <cmath>
#include <utility>

#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "model/expressions/ConditionCompiler.h"

namespace vek {

namespace {

// Numbers are written in the general format with "." and no grouping, so that a canonical text means
// the same on every machine and reads back as the same number (the reader takes "." everywhere).
NumberFormat CanonicalNumberFormat()
{
    NumberFormat format;
    format.decimalSeparator = u'.';
    format.thousandsSeparator = 0;
    return format;
}

class NumberOperandReader final : public ConditionProgram<double>::OperandReader {
public:
    ~NumberOperandReader() override;
    bool EndsValue(uint32_t c) const override;
    // A number stands for itself: both bounds are the number.
    [[nodiscard]] bool Read(std::string_view value, double& lower, double& upper, String& written) const override;

private:
    NumberFormat numberFormat = CanonicalNumberFormat();
};

NumberOperandReader::~NumberOperandReader() = default;

// Numbers also end at "_", the range shortcut as typed.
bool NumberOperandReader::EndsValue(uint32_t c) const
{
    return c == '_' || EndsConditionValue(c);
}

bool NumberOperandReader::Read(std::string_view value, double& lower, double& upper, String& written) const
{
    // The one reader of numbers that files hold: "1,5" and "1.500,25" are no numbers here either,
    // rather than one guessed reading of the marks of several.
    double number = 0.0;
    if (!ReadDecimalNumber(value, number) || !std::isfinite(number))
        return false;
    lower = number;
    upper = number;
    written.AssignDoubleFormat(number, numberFormat);
    return true;
}

// Whether a blank stands between two characters of one value ("1 500", "- 5"): the compiler drops
// blanks, which would join what was written apart into another number.
bool BlankSplitsValue(const String& text, const NumberOperandReader& reader)
{
    String normalized;
    normalized.Assign(text);
    NormalizeConditionText(normalized);
    const char* p = normalized.View().data();
    const char* end = p + normalized.View().size();
    uint32_t before = 0;  // the last character that is no blank, 0 at the start
    bool blankAfter = false;
    while (p < end) {
        const uint32_t c = Utf8NextCharIn(p, end);
        if (c == ' ') {
            blankAfter = before != 0;
            continue;
        }
        if (blankAfter && !reader.EndsValue(before) && !reader.EndsValue(c))
            return true;
        before = c;
        blankAfter = false;
    }
    return false;
}

}  // namespace

ValueCondition::~ValueCondition() = default;

ValueCondition::ValueCondition(ValueCondition&& other) noexcept
    : program(std::move(other.program)), refused(other.refused)
{
    other.refused = false;
}

ValueCondition& ValueCondition::operator=(ValueCondition&& other) noexcept
{
    if (this != &other) {
        program = std::move(other.program);
        refused = other.refused;
        other.refused = false;
    }
    return *this;
}

int32_t ValueCondition::Compile(String& text)
{
    refused = false;
    const NumberOperandReader reader;
    if (BlankSplitsValue(text, reader)) {
        program.Clear();
        refused = true;
        return message::kConditionNotRead;
    }
    const int32_t refusal = program.Compile(text, reader, ConditionReading::AsWritten);
    refused = refusal != 0;
    return refusal;
}

}  // namespace vek
