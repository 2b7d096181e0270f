/*
 * Combines the selection's parts into one line filter: a per-dimension ComponentSelection, a
 * from/to date range, three text patterns (card title, line text, notes), per-value conditions and
 * a subset formula. Texts are compiled as they are set, and the normalised text of each part is
 * kept beside it for summaries and saving. A refused pattern or value condition is reported and
 * passed on through SetOtherPartRefused, so the component set then admits nothing and no line
 * passes. The object registers as a change receiver in its constructor and unregisters in its
 * destructor, forwarding each base change to its parts.
 */
#include "model/selections/Selection.h"

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/memory/BitSet.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/expressions/ConditionCompiler.h"
#include "model/dimensions/Dimension.h"
#include "model/base/ModelServices.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

namespace {

// Case mode of the selection's patterns: the text as typed.
constexpr int32_t kSelectionPatternCase = kTextMatcherKeepCase;

// A refused condition (nested too deep, too large) is reported, and its selection admits nothing: it
// would otherwise pass every line while its text says it restricts them. True when refused.
bool ReportRefusedCondition(Base& base, int32_t code, const String& text)
{
    // Code 0 means the condition was accepted, so there is nothing to report.
    if (code == 0)
        return false;
    Message message;
    MakeConditionMessage(message, code, text.View());
    base.ShowErrorAlert(message);
    return true;
}

// Compiles one pattern from its stored text; on refusal the matcher passes no text. `kept`
// receives the text as it stands after compiling, or null when it is empty.
void CompilePattern(Base& base, TextMatcher& matcher, OwnedText& kept, ConstHeapText source)
{
    String text;
    text.AssignHeapText(source);
    matcher.Clear();
    if (!text.IsEmpty() &&
        ReportRefusedCondition(base, matcher.Compile(text, kSelectionPatternCase, TextMatcherMode::Expression), text))
        matcher.PassNone();
    kept.Set(text.IsEmpty() ? nullptr : text.CStr());
}

}  // namespace

// `from` is built with -1 and `to` with +1, the start and end of a range, in the same way
// KeyPattern builds its first and last date. Both are set to the file unit, which IsPlainFile
// treats as no restriction.
Selection::Selection(Base& base, SubsetOperandList* subsets)
    : base(base),
      subsets(subsets),
      components(base),
      from(&base, -1),
      to(&base, +1),
      formula(base, base.GlobalSubsetOperands(), subsets, nullptr)
{
    from.SetUnit(DateUnit::File);
    to.SetUnit(DateUnit::File);
    base.AddReceiver(ChangeStage::Selections, this);
}

Selection::~Selection()
{
    base.RemoveReceiver(ChangeStage::Selections, this);
}

// Resets every part, including the refusal flags, so that the components admit lines again once
// their own texts allow it.
void Selection::Clear()
{
    components.Clear();
    from.SetUnit(DateUnit::File);
    to.SetUnit(DateUnit::File);
    refusedValues = 0;
    textsAdmitNothing = false;
    components.SetOtherPartRefused(false);
    cardTitle.Clear();
    cardTitleText.Set(nullptr);
    lineText.Clear();
    lineTextText.Set(nullptr);
    notes.Clear();
    notesText.Set(nullptr);
    for (size_t i = 0; i < values.size(); ++i) {
        values[i].Clear();
        valueTexts[i].Set(nullptr);
    }
    formula.Free();
    subsetText.Set(nullptr);
    setValueCount = 0;
}

// Applies a stored selection. The parts are compiled in order, and each refused value updates the
// refusal state as it goes. The formula's operand lists are set before its text, so names resolve
// against the current lists. The last UpdateRefusedParts runs once all the patterns and values are
// in.
void Selection::ApplyTexts(const SelectionTexts& texts, OperandReport report)
{
    textsAdmitNothing = texts.AdmitsNothing();
    std::array<const char*, kDimensionCount> dimensionTexts{};
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
        dimensionTexts[size_t(d)] = texts.DimensionText(d);
    components.ApplyTexts(dimensionTexts);
    from.Assign(texts.From());
    to.Assign(texts.To());
    CompilePattern(base, cardTitle, cardTitleText, texts.CardTitleText());
    CompilePattern(base, lineText, lineTextText, texts.LineText());
    CompilePattern(base, notes, notesText, texts.NotesText());
    String text;
    // Every slot up to kMaxValueCount is set, including empty ones, so conditions left from an
    // earlier selection are cleared.
    for (int32_t i = 0; i < kMaxValueCount; ++i) {
        text.AssignHeapText(texts.ValueText(i));
        SetValueText(i, text);
    }
    formula.SetLists(base.GlobalSubsetOperands(), subsets, nullptr);
    text.AssignHeapText(texts.SubsetText());
    SetSubsetText(text, report);
    UpdateRefusedParts();
}

void Selection::SetValueText(int32_t i, String& text)
{
    if (i < 0 || i >= kMaxValueCount)
        return;
    values[size_t(i)].Clear();
    // Bit i of refusedValues follows slot i. For example, a refused text in slot 3 sets bit 8 (1
    // << 3), and a later accepted or empty text there clears it.
    const bool refused = !text.IsEmpty() && ReportRefusedCondition(base, values[size_t(i)].Compile(text), text);
    refusedValues = refused ? refusedValues | (uint32_t(1) << i) : refusedValues & ~(uint32_t(1) << i);
    valueTexts[size_t(i)].Set(text.IsEmpty() ? nullptr : text.CStr());
    UpdateSetValues();
    UpdateRefusedParts();
}

void Selection::UpdateRefusedParts()
{
    // A refusal in any of these parts makes ComponentSelection clear its admitted set, so
    // AdmitsLine fails for every line.
    components.SetOtherPartRefused(textsAdmitNothing || refusedValues != 0 || cardTitle.PassesNone() ||
                                   lineText.PassesNone() || notes.PassesNone());
}

void Selection::SetSubsetText(String& text, OperandReport report)
{
    if (text.IsEmpty())
        formula.Free();
    else
        formula.SetText(text, report);
    subsetText.Set(text.IsEmpty() ? nullptr : text.CStr());
}

// Lists the indices of the non-empty conditions below the base's value count, so MatchesLine tests
// only those. For example, conditions in slots 0 and 2 give setValues {0, 2} and setValueCount 2.
// This is rerun when the value count changes.
void Selection::UpdateSetValues()
{
    setValueCount = 0;
    for (int32_t i = 0; i < base.ValueCount() && i < kMaxValueCount; ++i)
        if (!values[size_t(i)].IsEmpty())
            setValues[size_t(setValueCount++)] = int8_t(i);
}

// The formula is evaluated first because its result is read by MatchesLine. A pending error stops
// preparation. SelectionCheck::None, or an active web request, skips the range and
// required-dimension checks. Outside Interactive, a failed check returns false without setting an
// error code.
bool Selection::Prepare(SelectionCheck check)
{
    // A condition that cannot be computed is evaluated too: its result is no line.
    if (formula.HasCode() || formula.CannotBeComputed())
        (void)formula.Evaluate(nullptr);
    if (IsErrorPending())
        return false;
    if (check == SelectionCheck::None || Service<ModelServices>::Get().IsWebRequestActive())
        return true;
    bool interactive = check == SelectionCheck::Interactive;
    // A start after the end would select no card.
    if (CardKeyGreater(from.Value(), to.Value())) {
        if (interactive)
            SetErrorCode(message::kEmptyDateRange);
        return false;
    }
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        // A dimension whose OptionX is set must have an expression.
        if (!base.GetDimension(d).OptionX() || components.HasExpression(d))
            continue;
        if (interactive) {
            SetErrorCode(message::kDimensionRequired);
            String name;
            base.DimensionSingularName(d, name);
            GetPendingError().message.AddText(name.CStr());
        }
        return false;
    }
    return true;
}

bool Selection::MatchesLine(const CardLine* line) const
{
    // A null formula result means the formula does not restrict lines. The cheap bit lookups come
    // before the value and text tests.
    if (const BitSet* lines = formula.Result(); lines != nullptr && !lines->GetBit(int32_t(line->index)))
        return false;
    if (!components.AdmitsLine(line))
        return false;
    for (int32_t k = 0; k < setValueCount; ++k) {
        int32_t i = setValues[size_t(k)];
        if (!values[size_t(i)].Matches(base.GetLineValue(line, i)))
            return false;
    }
    return lineText.IsEmpty() || lineText.MatchesHeapText(base.LineText(line));
}

bool Selection::MatchesEveryLine() const
{
    // True only when the admitted set has at least as many bits as the pool has elements and every
    // one of those bits is set.
    if (!MatchesLinesByComponents() || components.HasAnyExpression())
        return false;
    const BitSet& admitted = components.Admitted();
    return admitted.Count() >= base.ComponentPool().ElementCount() && admitted.BitCount() == admitted.Count();
}

bool Selection::KeyInRange(const CardKey& key) const
{
    return CardKeyGreaterOrEqual(key, from.Value()) && CardKeyLessOrEqual(key, to.Value());
}

bool Selection::MarkMatchingLines(BitSet& lines) const
{
    Card* card = nullptr;
    Card* end = nullptr;
    // The walk ends at `end`, at a null card or at the chain's end. A pending error aborts it with
    // false, leaving `lines` partly marked.
    base.FindCardsInDateRange(from.Value(), to.Value(), card, end);
    for (; card != nullptr && card != end && card != base.ChainEnd(); card = base.NextCard(card)) {
        if (IsErrorPending())
            return false;
        if (!MatchesCard(card))
            continue;
        for (CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group)) {
            if (!AdmitsGroup(group))
                continue;
            for (CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line))
                if (MatchesLine(line))
                    lines.SetBit(int32_t(line->index), true);
        }
    }
    return true;
}

// A selection whose stored texts admit nothing also counts as restricted.
bool Selection::IsRestricted() const
{
    if (components.HasAnyExpression() || !from.IsPlainFile() || !to.IsPlainFile() || !cardTitle.IsEmpty() ||
        !lineText.IsEmpty() || !notes.IsEmpty() || formula.HasCode() || formula.CannotBeComputed() ||
        textsAdmitNothing)
        return true;
    for (const ValueCondition& condition : values)
        if (!condition.IsEmpty())
            return true;
    return false;
}

// Collects caption and value pairs for the parts in use. Dimensions use field code d + 1, the card
// title 65, the line text 66 and the values 67 + i. Empty kept texts and plain-file dates are
// skipped.
void Selection::CollectSummary(std::vector<SelectionSummaryItem>& items) const
{
    items.clear();
    String caption;
    auto add = [&](int32_t fieldCode, std::string_view value) {
        SelectionSummaryItem& item = items.emplace_back();
        item.fieldCode = fieldCode;
        base.GetFieldCaption(fieldCode, caption);
        item.caption.assign(caption.View());
        item.value.assign(value);
    };
    auto addText = [&](int32_t fieldCode, ConstHeapText value) {
        if (value != nullptr)
            add(fieldCode, value);
    };
    String value;
    for (const auto& [fieldCode, date] : {std::pair{int32_t(text::kFromDate), &from}, std::pair{int32_t(text::kToDate), &to}}) {
        if (date->IsPlainFile())
            continue;
        date->ToText(value);
        add(fieldCode, value.View());
    }
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (!components.HasExpression(d))
            continue;
        // The canonical text with blanks around the operators, the same form SetFromString hands
        // back.
        components.FormatDimension(d, value, " ");
        add(d + 1, value.View());
    }
    addText(65, cardTitleText.Get());
    addText(66, lineTextText.Get());
    addText(text::kNotesCaption, notesText.Get());
    for (int32_t i = 0; i < base.ValueCount() && i < kMaxValueCount; ++i)
        addText(67 + i, valueTexts[size_t(i)].Get());
    addText(text::kSubsetCondition, subsetText.Get());
}

void Selection::WriteHtml(TextWriter& writer) const
{
    std::vector<SelectionSummaryItem> items;
    CollectSummary(items);
    // One row holding the title, followed by a nested table with one escaped caption and value row
    // per summary item.
    writer.PutText("<tr><td class=\"definition\">");
    writer.PutMarkupEscaped(LoadText(text::kSelectionTitle));
    writer.EndRow();
    writer.WriteLine("<table border=\"0\" cellspacing=\"0\" cellpadding=\"1\" class=\"definition\">");
    for (const SelectionSummaryItem& item : items) {
        writer.PutText("<tr><td>");
        writer.PutMarkupEscaped(item.caption.c_str());
        writer.PutText("</td><td>");
        writer.PutMarkupEscaped(item.value.c_str());
        writer.WriteLine("</td></tr>");
    }
    writer.WriteLine("</table>");
    writer.WriteLine("</td></tr>");
}

void Selection::WriteXml(TextWriter& writer) const
{
    // The XML goes through SelectionTexts, the same holder that ApplyTexts reads from.
    SelectionTexts texts(base);
    texts.Capture(*this);
    texts.WriteXml(writer);
}

void Selection::OnBaseChange(const ChangeRecord& record)
{
    // Receivers hear the changes of every base, so records for other bases are ignored.
    if (record.base != &base)
        return;
    components.HandleChange(record);
    (void)from.DependsOnChange(record, nullptr);
    (void)to.DependsOnChange(record, nullptr);
    formula.OnBaseChange(record);
    if (record.code == kChangeValueCount)
        UpdateSetValues();
}

// Names the part that cannot be computed: the subset text first, otherwise the first refused
// dimension's text as typed. When neither is the cause, the result is true and `part` stays empty.
bool Selection::CannotBeComputed(std::string& part) const
{
    part.clear();
    if (!CannotBeComputed())
        return false;
    if (formula.CannotBeComputed()) {
        ConstHeapText text = SubsetText();
        part.assign(text != nullptr ? text : "");
        return true;
    }
    for (int32_t d = 0; d < int32_t(kDimensionCount) && part.empty(); ++d) {
        if (!components.IsRefused(d))
            continue;
        String text;
        components.FormatDimension(d, text, " ");
        part.assign(text.CStr());
    }
    return true;
}

}  // namespace vek
