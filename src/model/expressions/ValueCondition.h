// ValueCondition: a compiled condition over numbers ("5", ">100", "1…10", "<0|>1000", "\").
#pragma once

#include <cmath>
#include <cstdint>

#include "model/expressions/ConditionProgram.h"

namespace vek {

class String;

// A condition over numbers as the user typed it, compiled into a comparison program whose values are
// single numbers (empty when the condition is: every value passes). "\" asks for an undefined value
// (NaN), which every comparison leaves out. A condition is taken only as written: the typing
// shortcuts, comparison spellings and doubled operators of the language are normalised, and numbers
// are rewritten in their canonical form, but nothing is repaired; a text that cannot be read so is
// refused, and a refused condition admits no value at all.
class ValueCondition {
public:
    ValueCondition() = default;
    ~ValueCondition();
    ValueCondition(const ValueCondition&) = delete;
    ValueCondition& operator=(const ValueCondition&) = delete;
    // Moving hands the program over; the source is left empty.
    ValueCondition(ValueCondition&& other) noexcept;
    ValueCondition& operator=(ValueCondition&& other) noexcept;

    // Compiles the text (typing shortcuts allowed, blanks between operators ignored) and replaces it
    // by its canonical form: operators in one spelling, numbers in the default number format with "."
    // as the decimal point whatever the locale. Returns 0. A number that is not written as one
    // (ReadDecimalNumber, the reader of numbers in files: "12x5", "1.2.3", "1,5", "1 500"), a
    // comparison without its number or with a sign twice (">", ">>5"), a bracket left open or text
    // after the end is refused with message::kConditionNotRead; a text nested deeper than
    // kMaxConditionNesting, or whose canonical form would exceed kConditionTextLimit bytes, with
    // message::kConditionTooDeep or message::kConditionTooLarge. A refused condition admits nothing
    // and keeps the text as given. When memory runs short the condition is left empty and the text as
    // given, and the result is 0.
    [[nodiscard]] int32_t Compile(String& text);
    // Whether the value passes. Runs in constant stack space and allocates nothing.
    bool Matches(double value) const { return !refused && program.Matches(value, std::isnan(value)); }
    // True when there is no program and nothing was refused (every value passes; callers may skip
    // Matches).
    bool IsEmpty() const { return program.IsEmpty() && !refused; }
    void Clear()
    {
        program.Clear();
        refused = false;
    }

private:
    ConditionProgram<double> program;
    bool refused = false;
};

}  // namespace vek
