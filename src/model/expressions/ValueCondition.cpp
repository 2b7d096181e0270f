// ValueCondition: reading and writing the numbers of a number condition.
#include "model/expressions/ValueCondition.h"

#include <cmath>
#include <utility>

#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"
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
    double number = 0.0;
    if (!ReadGroupedNumber(value, number))
        return false;
    lower = number;
    upper = number;
    written.AssignDoubleFormat(number, numberFormat);
    return true;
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
    const int32_t refusal = program.Compile(text, NumberOperandReader(), ConditionReading::AsWritten);
    refused = refusal != 0;
    return refusal;
}

}  // namespace vek
