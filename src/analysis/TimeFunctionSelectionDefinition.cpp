// TimeFunctionSelectionDefinition: a selection row and its key lines.
#include "analysis/TimeFunctionSelectionDefinition.h"

#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "analysis/AnalysisCodeLetters.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"

namespace vek {

namespace {

// Value field, mode, basis, shift and flags beside the common record.
constexpr int64_t kSelectionRowExtraSize = 32;

}  // namespace

// The basis letters, default basis and fold mode shared by every selection row's column and by
// WriteTimeFunctionSelectionSettings, so the basis is written and read with the same letters and
// the same default wherever the lines are written.
const SelectionColumnRules kTimeFunctionSelectionRules{kPeriodBasisLetters, int32_t(PeriodBasis::Accumulated),
                                                       FoldMode2};

// The row part is registered with the owner as a selection row, and the selection column is bound
// to the owner's base under these rules.
TimeFunctionSelectionDefinition::TimeFunctionSelectionDefinition(TimeFunctionsTemplate& owner)
    : TimeFunctionRowDefinition(owner, TimeFunctionRowKind::Selection),
      SelectionColumnDefinition(owner.GetBase(), kTimeFunctionSelectionRules)
{
}

TimeFunctionSelectionDefinition::~TimeFunctionSelectionDefinition() = default;

// The name line comes first, then the selection texts keyed with 'V', then the settings; the kept
// lines go last.
void TimeFunctionSelectionDefinition::Write(TextWriter& writer) const
{
    WriteNameLine(writer, "VN");
    Selection().Write(writer, 'V');
    WriteTimeFunctionSelectionSettings(writer, ValueField(), ValueMode(), Basis(), shift, Display(),
                                       ValueModeLine::OnlyWhenSet);
    KeptLines().Write(writer);
}

void WriteTimeFunctionSelectionSettings(TextWriter& writer, int32_t valueField, int32_t mode, PeriodBasis basis,
                                        const PeriodShift& shift, const TimeFunctionRowDisplay& display,
                                        ValueModeLine when)
{
    WriteSelectionValueLines(writer, kTimeFunctionSelectionRules, valueField, mode, int32_t(basis), when);
    // An unset shift writes no "VT" line at all.
    if (shift.IsSet()) {
        String text;
        shift.AppendText(text);
        writer.WriteKeyTextLine("VT", text.CStr());
    }
    // A chart style is passed only when it differs from the basis's own, so only a chosen style
    // adds an "L" item. For example, an accumulated row showing a line writes none, while the same
    // row showing bars writes "L" with 'B'.
    const RowChartStyle own = ChartStyleOfBasis(basis);
    WriteTimeFunctionDisplayLine(writer, "VZ", display, display.legacyChartStyle != own ? &display.legacyChartStyle : nullptr);
}

void ReadTimeFunctionSelectionDisplayLine(TextReader& reader, TimeFunctionRowDisplay& display, PeriodBasis basis,
                                          DisplayLineForm form)
{
    // The basis's own style is set before reading, so a line without an "L" item leaves the row
    // following its basis. Passing its address lets the AsWritten form accept an "L" item.
    const RowChartStyle own = ChartStyleOfBasis(basis);
    display.legacyChartStyle = own;
    ReadTimeFunctionDisplayLine(reader, display, form, &own);
}

void TimeFunctionSelectionDefinition::SetBasis(PeriodBasis newBasis)
{
    // The old basis is taken before SetSecondItem changes what Basis() returns, since FollowBasis
    // compares against it.
    const PeriodBasis before = Basis();
    SetSecondItem(int32_t(newBasis));
    FollowBasis(before);
}

void TimeFunctionSelectionDefinition::FollowBasis(PeriodBasis before)
{
    // For example, a per-period row showing bars that is switched to accumulated gets a line. If
    // it had a chosen line while per-period, its style does not match the old basis's bars and
    // stays as it was.
    if (ChartStyle() == ChartStyleOfBasis(before))
        SetChartStyle(ChartStyleOfBasis(Basis()));
}

int64_t TimeFunctionSelectionDefinition::StoredSize() const
{
    return CommonStoredSize() + kSelectionRowExtraSize + Selection().StoredSize();
}

std::unique_ptr<TimeFunctionRowDefinition> TimeFunctionSelectionDefinition::CopyFor(
    TimeFunctionsTemplate& newOwner) const
{
    auto copy = std::make_unique<TimeFunctionSelectionDefinition>(newOwner);
    copy->CopyCommonFrom(*this);
    copy->CopySelectionColumnFrom(*this);
    copy->shift = shift;
    copy->startsAtAxisStart = startsAtAxisStart;
    return copy;
}

}  // namespace vek
