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

// The chart style of a selection row that keeps its basis's own: a balance is a line, the periods'
// movements are bars.
constexpr RowChartStyle ChartStyleOfBasis(PeriodBasis basis)
{
    return basis == PeriodBasis::Accumulated ? RowChartStyle::Line : RowChartStyle::Bar;
}

// A row that aggregates the card lines its selection admits, per period, with its basis and shift.
//
// Key lines: "VN" name, label; the selection, "VF" and "VM" lines (SelectionColumnDefinition; "VM" is
// omitted for S and A); "VT" shift text (when set); "VZ" display line. The row's chart style is the
// display's chart style (legacyChartStyle): it follows the basis (ChartStyleOfBasis) until another is
// chosen, and only a chosen one is written, as the display line's "L" item, so rows that keep their
// basis's style are written as they always were.
class TimeFunctionSelectionDefinition final : public TimeFunctionRowDefinition, public SelectionColumnDefinition {
public:
    explicit TimeFunctionSelectionDefinition(TimeFunctionsTemplate& owner);
    ~TimeFunctionSelectionDefinition() override;

    PeriodBasis Basis() const { return PeriodBasis(SecondItem()); }
    // A chart style that followed the old basis follows the new one.
    void SetBasis(PeriodBasis newBasis);
    // After the basis was read: a chart style that followed the basis before follows it still.
    void FollowBasis(PeriodBasis before);
    RowChartStyle ChartStyle() const { return Display().legacyChartStyle; }
    void SetChartStyle(RowChartStyle style) { Display().legacyChartStyle = style; }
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

// The lines of a selection row after its selection texts: "VF", "VM", "VT" and "VZ" (with the display's
// chart style when it is not the basis's own).
void WriteTimeFunctionSelectionSettings(TextWriter& writer, int32_t valueField, int32_t mode, PeriodBasis basis,
                                        const PeriodShift& shift, const TimeFunctionRowDisplay& display,
                                        ValueModeLine when);
// Reads a selection row's "VZ" line after its key: the chart style is the basis's own unless the line
// names another.
void ReadTimeFunctionSelectionDisplayLine(TextReader& reader, TimeFunctionRowDisplay& display, PeriodBasis basis,
                                          DisplayLineForm form = DisplayLineForm::Items);

}  // namespace vek
