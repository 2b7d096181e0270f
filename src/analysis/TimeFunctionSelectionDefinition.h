// TimeFunctionSelectionDefinition: a selection row of a time-functions template.
#pragma once

#include <cstdint>

#include "model/dates/PeriodShift.h"
#include "model/dates/TimeFunctionPeriodKind.h"
#include "analysis/SelectionColumnDefinition.h"
#include "analysis/TimeFunctionRowDefinition.h"

namespace vek {

inline constexpr const char* kPeriodBasisLetters = "PA";

// How the time functions store a row's basis: "P" per period, "A" accumulated (the default), and
// mode 2 kept as S.
extern const SelectionColumnRules kTimeFunctionSelectionRules;

// A row that aggregates the card lines its selection admits, per period, with its basis and shift.
//
// Key lines: "VN" name, label; the selection, "VF" and "VM" lines (SelectionColumnDefinition; "VM" is
// omitted for S and A); "VT" shift text (when set); "VZ" display line.
class TimeFunctionSelectionDefinition final : public TimeFunctionRowDefinition, public SelectionColumnDefinition {
public:
    explicit TimeFunctionSelectionDefinition(TimeFunctionsTemplate& owner);
    ~TimeFunctionSelectionDefinition() override;

    PeriodBasis Basis() const { return PeriodBasis(SecondItem()); }
    void SetBasis(PeriodBasis newBasis) { SetSecondItem(int32_t(newBasis)); }
    const PeriodShift& Shift() const { return shift; }
    void SetShift(const PeriodShift& newShift) { shift = newShift; }
    // Rows of the older files that start at the axis start (their selection's start is set from the
    // axis when the definition is finished).
    bool StartsAtAxisStart() const { return startsAtAxisStart; }
    void SetStartsAtAxisStart(bool on) { startsAtAxisStart = on; }

    void Write(TextWriter& writer) const override;
    int64_t StoredSize() const override;
    std::unique_ptr<TimeFunctionRowDefinition> CopyFor(TimeFunctionsTemplate& newOwner) const override;

private:
    PeriodShift shift;
    bool startsAtAxisStart = false;
};

// The lines of a selection row after its selection texts: "VF", "VM", "VT" and "VZ".
void WriteTimeFunctionSelectionSettings(TextWriter& writer, int32_t valueField, int32_t mode, PeriodBasis basis,
                                        const PeriodShift& shift, const TimeFunctionRowDisplay& display,
                                        ValueModeLine when);

}  // namespace vek
