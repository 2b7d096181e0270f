/*
 * Holds a selection row's compiled selection and the range of card keys it takes, and readies the
 * row for a run. The range is the selection's from and to keys narrowed by an optional period
 * limit; UpdateRange recomputes it after each change. Texts the row is given are kept together
 * with what the selection made of them, so UseFurtherSubsets can recompile them with a run's
 * further subsets. Prepare configures the aggregator once per run and hands the row to the owner.
 * ReadText and WriteText keep the row in text lines keyed by "V".
 */
#include "analysis/timefunctions/TimeFunctionSelectionRow.h"

#include <string_view>

#include "analysis/CompiledSelection.h"
#include "analysis/timefunctions/TimeFunctionsComputation.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/OptionLetters.h"
#include "analysis/AnalysisCodeLetters.h"
#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"
#include "analysis/TimeFunctionRowDisplay.h"
#include "analysis/TimeFunctionSelectionDefinition.h"

namespace vek {

TimeFunctionSelectionRow::TimeFunctionSelectionRow(TimeFunctionsComputation& computation)
    : TimeFunctionRow(computation, TimeFunctionRowKind::Selection),
      selection(computation.GetBase(), computation.GetBase().GlobalSubsetOperands())
{
    // The range is set from the new selection, so RangeStart and RangeEnd are valid before any
    // limit is applied.
    UpdateRange();
}

TimeFunctionSelectionRow::~TimeFunctionSelectionRow() = default;

int32_t TimeFunctionSelectionRow::Ordinal() const { return owner.PositionInKind(*this); }

void TimeFunctionSelectionRow::UpdateRange()
{
    // For example, a selection from 1 Jan to 31 Dec limited to 1 Mar to 31 Mar takes 1 Mar to 31
    // Mar. A limit wider than the selection leaves the selection's own ends.
    rangeStart = selection.From().Value();
    rangeEnd = selection.To().Value();
    if (limited) {
        if (CardKeyLess(rangeStart, limitStart))
            rangeStart = limitStart;
        if (CardKeyGreater(rangeEnd, limitEnd))
            rangeEnd = limitEnd;
    }
}

void TimeFunctionSelectionRow::LimitToPeriod(const CardKey& periodStart, const CardKey& periodEnd,
                                             TimeFunctionPeriodKind periodKind)
{
    // The shift moves the period's first key as a range start and its last key as a range end.
    CardKey start = shift.Apply(periodStart, periodKind, ShiftedKeyEdge::RangeStart);
    CardKey end = shift.Apply(periodEnd, periodKind, ShiftedKeyEdge::RangeEnd);
    limited = true;
    // Both limits start fully open: the zero key, and the last packed date with the open-end
    // number. An end that is not narrowed below therefore restricts nothing.
    limitStart = CardKey{};
    limitEnd = CardKey{kLastPackedDate, kOpenEndNumber};
    // Only a per-period row gets a start limit, so an accumulated row keeps counting from its
    // selection's start. Each end is narrowed only when the selection reaches past it.
    if (basis == PeriodBasis::PerPeriod && CardKeyLessOrEqual(selection.From().Value(), start))
        limitStart = start;
    if (CardKeyGreaterOrEqual(selection.To().Value(), end))
        limitEnd = end;
    UpdateRange();
}

void TimeFunctionSelectionRow::UseFurtherSubsets(SubsetOperandList* further)
{
    // The previous run's compilation is dropped first, so a call with no further subsets falls
    // back to the row's own selection.
    furtherSelection.reset();
    runSelection = &selection;
    // Without further subsets the row's own selection serves, unless its texts name subsets: their
    // compile on reading was quiet, as they may have named a window's own, so a run compiles them
    // again to report the names that nothing here knows.
    if (further == nullptr && (givenTexts == nullptr || givenTexts->SubsetText() == nullptr))
        return;
    SelectionTexts texts(owner.GetBase());
    texts.Capture(selection);
    // If the selection still equals what the given texts made of it, those texts are compiled,
    // with the names the quiet compile dropped. Otherwise the row changed since and its current
    // texts are used.
    const SelectionTexts& source = givenCapture && givenCapture->Equals(texts) ? *givenTexts : texts;
    furtherSelection = std::make_unique<CompiledSelection>(owner.GetBase(), source, SelectionCheck::None, further);
    runSelection = &furtherSelection->Compiled();
}

void TimeFunctionSelectionRow::ApplySelectionTexts(const SelectionTexts& texts)
{
    Base& base = owner.GetBase();
    // A copy is kept, so the caller's texts need not outlive the row.
    givenTexts = std::make_unique<SelectionTexts>(base);
    givenTexts->Assign(texts);
    // A name that only a run's further subsets know is no fault yet: UseFurtherSubsets reports.
    selection.ApplyTexts(texts, OperandReport::Quiet);
    // The capture taken after compiling is what UseFurtherSubsets compares the current selection
    // against.
    givenCapture = std::make_unique<SelectionTexts>(base);
    givenCapture->Capture(selection);
    UpdateRange();
}

void TimeFunctionSelectionRow::ClearLimit()
{
    limited = false;
    UpdateRange();
}

void TimeFunctionSelectionRow::Prepare()
{
    // BuildColumns clears the flag before each run. A formula row may prepare a hidden row it
    // uses, so a row can be reached more than once.
    if (prepared)
        return;
    prepared = true;
    UpdateRange();
    Base& base = owner.GetBase();
    // A value field outside the base's value fields gives decimals code 0.
    decimalsCode = valueField < base.ValueCount() ? base.ValueFormat(valueField) : 0;
    aggregator.Configure(mode, basis, decimalsCode);
    // The row joins the owner's accumulators in the order rows are prepared.
    owner.PushAccumulator(*this);
}

}  // namespace vek

namespace vek {

namespace {

std::string_view SelectionRowToken(const TextReader& reader) { return {reader.Token(), size_t(reader.TokenLength())}; }

}  // namespace

void TimeFunctionSelectionRow::SetBasis(PeriodBasis value)
{
    // The chart style follows the basis only while it still equals the old basis's style; a style
    // chosen otherwise is kept.
    if (display.legacyChartStyle == ChartStyleOfBasis(basis))
        display.legacyChartStyle = ChartStyleOfBasis(value);
    basis = value;
}

void TimeFunctionSelectionRow::CopyFromDefinition(const TimeFunctionRowDefinition& definition)
{
    // The display is copied from every definition; the rest only from a selection definition.
    display = definition.Display();
    if (!definition.IsSelection())
        return;
    const auto& source = static_cast<const TimeFunctionSelectionDefinition&>(definition);
    ApplySelectionTexts(source.Selection());
    valueField = source.ValueField();
    SetMode(source.ValueMode());
    // The basis is set directly, not through SetBasis, so the chart style stays as the
    // definition's display gives it.
    basis = source.Basis();
    shift = source.Shift();
    UpdateRange();
}

void TimeFunctionSelectionRow::WriteText(TextWriter& writer) const
{
    // The row is written as a "## Selection" line with name and label, then the selection texts
    // under key letter 'V', then the settings lines.
    writer.PutText("## Selection");
    writer.PutSeparator();
    writer.PutText(name.CStr());
    writer.PutSeparator();
    writer.PutText(label.CStr());
    writer.EndRow();
    SelectionTexts texts(owner.GetBase());
    texts.Capture(selection);
    texts.Write(writer, 'V');
    WriteTimeFunctionSelectionSettings(writer, valueField, mode, basis, shift, display, ValueModeLine::Always);
}

bool TimeFunctionSelectionRow::ReadText(TextReader& reader)
{
    SelectionTexts texts(owner.GetBase());
    // Reading starts from the current selection, so keys missing from the text keep their present
    // values.
    texts.Capture(selection);
    bool another = false;
    while (reader.ReadLine()) {
        // A line without a first field is skipped.
        if (!reader.NextField())
            continue;
        std::string_view key = SelectionRowToken(reader);
        // A line whose first field begins with '#' opens the next section. It is put back for the
        // caller, and true tells the caller there is more to read.
        if (!key.empty() && key[0] == '#') {
            reader.RestartLine();
            another = true;
            break;
        }
        char letter = 0;
        if (key == "VF") {
            if (reader.NextFieldChar(letter) && letter != 0) {
                // A value field outside the base's range is ignored and the old field is kept.
                int32_t field = IndexFromDigitOrLetter(letter);
                if (field >= 0 && field < owner.GetBase().ValueCount())
                    valueField = field;
            }
        } else if (key == "VM") {
            // The first letter gives the mode; an optional second letter, 'P' or 'A', sets the
            // basis through SetBasis.
            if (reader.NextFieldRaw()) {
                std::string_view letters = SelectionRowToken(reader);
                int32_t newMode = mode;
                if (!letters.empty())
                    ParseValueModeLetter(newMode, letters[0]);
                SetMode(newMode);
                if (letters.size() > 1 && (letters[1] == 'P' || letters[1] == 'A'))
                    SetBasis(letters[1] == 'P' ? PeriodBasis::PerPeriod : PeriodBasis::Accumulated);
            }
        } else if (key == "VT") {
            if (reader.NextFieldRaw())
                shift = PeriodShift::Parse(SelectionRowToken(reader));
        } else if (key == "VZ") {
            // Any other key starting with 'V' goes to the selection texts with the 'V' removed.
            ReadTimeFunctionSelectionDisplayLine(reader, display, basis);
        } else if (key.size() > 1 && key[0] == 'V') {
            (void)texts.ReadKeyLine(key.substr(1), reader);
        }
    }
    // The texts are compiled once, after every line is read, and are kept as the row's given
    // texts.
    ApplySelectionTexts(texts);
    UpdateRange();
    // Returns false when the reader ran out of lines.
    return another;
}

}  // namespace vek
