// Subset and SubsetSelection: naming, matching, evaluating, and their lines in base files and on the
// clipboard.
//
// A subset's lines, after its marker line (key TAB name):
//
//   | key        | fields                      | meaning                                            |
//   |------------|-----------------------------|----------------------------------------------------|
//   | "VN"       | name                        | the selection of that name (made when new) becomes |
//   |            |                             | current                                            |
//   | "V-"       |                             | (deletes the current selection: never written, and |
//   |            |                             | kept as written, it deletes none)                  |
//   | "Vk"       | pattern                     | the current selection's card-key pattern           |
//   | "Vc" "Vm"  | date pattern, user pattern  | stamp conditions: created, modified, e, p, notes   |
//   | "Ve" "Vp"  |                             |                                                    |
//   | "Va"       |                             |                                                    |
//   | "V" other  | as SelectionTexts           | the current selection's text form (prefix V)       |
//   | "F"        | formula                     | the subset formula                                 |
//   | "xo"       |                             | open the subset when the base opens                |
//   | "xp"       | int, int                    | the view pair, in the order written                |
//   | "N"        | long text                   | notes                                              |
//
// A "V" line other than "VN" before any selection is current is damage. Whatever the writer would
// not write back as it stands is noted on the reader (TextReader::NoteFieldNotAsWritten), for a file's
// reader to tell at its line: a key it does not know, a key given twice for the subset or for one
// selection, a field after the key's own, an empty text, a name or text that is not in the form it
// is kept in, "V-" (which drops the lines before it), "xp" without its two numbers or with two zeros.
// Such a line sets nothing (the first of a key given twice stands), is kept as written where the
// writer writes its key, and makes the subset admit nothing.
// A formula is in its form whatever the blanks around its operators (SubsetFormula::SpacedAsWritten),
// and names the subset's selections wherever they stand in the section.
#include "model/selections/Subset.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "foundation/memory/BitSet.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Clock.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/Identifiers.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/dimensions/ComponentCodeRewriter.h"
#include "model/named/NamedObjects.h"
#include "model/selections/SubsetList.h"
#include "model/selections/SubsetRefList.h"

namespace vek {

namespace {

// Whether the text is one bracketed part: its first "(" closes at its last character.
bool WholeInBrackets(std::string_view text)
{
    if (text.size() < 2 || text.front() != '(' || text.back() != ')')
        return false;
    int32_t depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
        if (depth == 0)
            return i + 1 == text.size();
    }
    return false;
}

std::string_view SubsetFieldView(const TextReader& reader)
{
    return {reader.Token() != nullptr ? reader.Token() : "", size_t(reader.TokenLength())};
}

// A number of the view pair as the writer writes it (decimal, no sign but "-", no leading zero, within
// 32 bits); false, the number left, for any other field, which would be written back otherwise.
bool NextViewNumber(TextReader& reader, int32_t& number)
{
    if (!reader.NextFieldRaw())
        return false;
    const std::string_view field = SubsetFieldView(reader);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || std::to_string(value) != field)
        return false;
    number = value;
    return true;
}

// Change codes that can move the dates a pattern names.
bool MovesPatternDates(int32_t code)
{
    return code == 0 || code == kChangeCardContents || code == kChangeCards || code == kChangeReferenceDate ||
           code == kChangeTimeScaleRead;
}

// Change codes after which the lines a selection admitted may differ: the cards, the components
// and the value fields.
bool ChangesAdmittedLines(int32_t code)
{
    return MovesPatternDates(code) || code == kChangeComponents || code == kChangeComponentsDeleted ||
           code == kChangeValueCount || code == kChangeDimensionsInUse;
}

}  // namespace

// --- SubsetSelection ------------------------------------------------------------------------------

SubsetSelection::SubsetSelection(Subset& owner, const char* selectionName)
    : owner(owner),
      texts(owner.GetBase()),
      selection(owner.GetBase(), owner.List().Kind() == SubsetListKind::Local ? &owner.List() : nullptr)
{
    name.Set(selectionName);
}

SubsetSelection::~SubsetSelection() = default;

int32_t SubsetSelection::Index() const
{
    for (int32_t i = 0; i < owner.SelectionCount(); ++i) {
        if (owner.SelectionAt(i) == this)
            return i;
    }
    return -1;
}

void SubsetSelection::Apply()
{
    // The texts stay as they were written or typed (an editor keeps the canonical texts it shows):
    // they are what the next save writes.
    selection.ApplyTexts(texts);
    ForgetLines();
    // The subset's result was made from what the selection admitted before.
    owner.Changed(0);
}

int32_t SubsetSelection::SetKeyPatternText(const char* text, ConditionReading reading)
{
    ForgetLines();
    keyPattern.Clear();
    String work;
    work.AssignCStr(text);
    int32_t refused = work.IsEmpty() ? 0 : keyPattern.Compile(work, &owner.GetBase(), reading);
    keyPatternText.Set(work.IsEmpty() ? nullptr : work.CStr());
    return refused;
}

bool SubsetSelection::HasStampConditions() const
{
    return std::any_of(stamps.begin(), stamps.end(), [](const StampCondition& c) { return c.IsPresent(); });
}

void SubsetSelection::Recompile()
{
    ForgetLines();
    if (!keyPatternText.IsNull()) {
        String work;
        work.AssignCStr(keyPatternText.CStr());
        // Compiled before, so within the compiler's limits.
        (void)keyPattern.Compile(work, &owner.GetBase());
    }
    for (StampCondition& stamp : stamps)
        stamp.Recompile(&owner.GetBase());
}

bool SubsetSelection::Prepare()
{
    return selection.Prepare(SelectionCheck::None);
}

bool SubsetSelection::MatchesCard(const Card* card) const
{
    if (!selection.MatchesCard(card))
        return false;
    Base& base = owner.GetBase();
    if (!keyPattern.IsEmpty()) {
        CardKey key;
        base.GetCardKey(card, key);
        if (!keyPattern.Matches(key))
            return false;
    }
    for (size_t i = 0; i < stamps.size(); ++i) {
        if (stamps[i].IsPresent() && !stamps[i].Matches(card->Stamp(kStampConditionKeys[i].slot)))
            return false;
    }
    return true;
}

bool SubsetSelection::MarkOperandLines(BitSet& lines)
{
    // Kept lines stand while the selection's own subset condition is as it was: asked before Prepare,
    // which makes the condition up to date.
    bool conditionStale = selection.Formula().NeedsEvaluation();
    if (!Prepare())
        return false;
    if (keptLines && keptLines->Count() == lines.Count() && !conditionStale) {
        lines.Or(*keptLines);
        return true;
    }
    keptLines.reset();
    auto marked = std::make_unique<BitSet>(lines.Count());
    if (marked->Count() != lines.Count()) {
        SetOutOfMemoryError();
        return false;
    }
    marked->SetAll(0);
    Base& base = owner.GetBase();
    Card* first = nullptr;
    Card* end = nullptr;
    base.FindCardsInDateRange(selection.From().Value(), selection.To().Value(), first, end);
    int32_t lineCount = marked->Count();
    int32_t walked = 0;
    for (Card* card = first; card != nullptr && card != end && card != base.ChainEnd(); card = base.NextCard(card)) {
        if ((++walked & 4095) == 0 && IsErrorPending())
            return false;
        if (!MatchesCard(card))
            continue;
        for (CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group)) {
            if (!selection.AdmitsGroup(group))
                continue;
            for (CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line)) {
                if (int32_t(line->index) < lineCount && selection.MatchesLine(line))
                    marked->SetBit(int32_t(line->index), true);
            }
        }
    }
    lines.Or(*marked);
    keptLines = std::move(marked);
    return true;
}

int32_t SubsetLineMessage(SubsetLineError error)
{
    switch (error) {
    case SubsetLineError::None: return 0;
    case SubsetLineError::NoSelection: return message::kSubsetLineWithoutSelection;
    case SubsetLineError::PatternRefused: return message::kSubsetPatternRefused;
    case SubsetLineError::StampNotTime: return message::kSubsetStampNotTime;
    }
    return message::kSubsetPatternRefused;
}

SubsetLineError SubsetSelection::ReadLine(std::string_view key, TextReader& reader)
{
    ForgetLines();
    Base* base = &owner.GetBase();
    const int64_t notedBefore = reader.NotAsWrittenCount();
    // What the line may set, put back when the line is not taken as written: a kept line sets
    // nothing. Taken in part, it would be written beside the kept line, and the selection would hold
    // what the file never said.
    const std::string patternBefore(keyPatternText.IsNull() ? std::string_view() : keyPatternText.View());
    std::array<std::pair<std::string, std::string>, kStampConditionCount> stampsBefore;
    for (size_t i = 0; i < stamps.size(); ++i)
        stampsBefore[i] = {stamps[i].DateText() != nullptr ? stamps[i].DateText() : "",
                           stamps[i].UserText() != nullptr ? stamps[i].UserText() : ""};
    SelectionTexts textsBefore(*base);
    textsBefore.Assign(texts);
    // A U+FFFD stands for bytes that were no UTF-8 (the reader replaces them), which the save would
    // not write back.
    if (std::string_view(reader.LineStart(), size_t(reader.LineLength())).find("\xEF\xBF\xBD") != std::string_view::npos)
        reader.NoteFieldNotAsWritten();
    SubsetLineError error = SubsetLineError::None;
    bool known = false;
    if (key == "k") {
        known = true;
        String text;
        reader.NextFieldRawToString(text);
        const std::string given(text.View());
        int32_t refused = SetKeyPatternText(text.CStr(), ConditionReading::AsWritten);
        if (refused != 0) {
            // A part that would be repaired ("240101…" read as "240101") is not read as written; the
            // pattern is still the repaired one.
            if (refused == message::kConditionNotRead)
                reader.NoteFieldNotAsWritten();
            refused = SetKeyPatternText(text.CStr());
        }
        if (refused != 0)
            return SubsetLineError::PatternRefused;
        // Kept in its normal form (another spelling of the same pattern, "..2402" for "…2402", is the
        // same value), and not written when empty: one of blanks alone is empty too.
        if (given.find_first_not_of(' ') == std::string::npos)
            reader.NoteFieldNotAsWritten();
    }
    for (size_t i = 0; !known && key.size() == 1 && i < kStampConditionKeys.size(); ++i) {
        if (key[0] != kStampConditionKeys[i].letter)
            continue;
        known = true;
        const int32_t refusal = stamps[i].ReadFields(base, reader);
        if (refusal != 0)
            return refusal == message::kStampValueNotTime ? SubsetLineError::StampNotTime
                                                          : SubsetLineError::PatternRefused;
    }
    // A key the text form does not know would be lost.
    if (!known && !texts.ReadKeyLine(key, reader))
        reader.NoteFieldNotAsWritten();
    // A field after the key's own would be lost.
    if (reader.NextFieldRaw())
        reader.NoteFieldNotAsWritten(NotAsWritten::extraField);
    if (reader.NotAsWrittenCount() != notedBefore) {
        (void)SetKeyPatternText(patternBefore.c_str());  // compiled before, so within the limits
        for (size_t i = 0; i < stamps.size(); ++i)
            (void)stamps[i].SetTexts(base, stampsBefore[i].first.c_str(), stampsBefore[i].second.c_str());
        texts.Assign(textsBefore);
    }
    return error;
}

void SubsetSelection::Write(TextWriter& writer, bool alone) const
{
    writer.PutText(alone ? "## Selection" : "VN");
    writer.PutSeparator();
    writer.PutFieldHeapText(name.Get());
    writer.EndRow();
    texts.Write(writer, 'V');
    writer.WriteKeyHeapTextLine("Vk", keyPatternText.Get());
    char key[3] = {'V', 0, 0};
    for (size_t i = 0; i < stamps.size(); ++i) {
        key[1] = kStampConditionKeys[i].letter;
        stamps[i].Write(writer, key);
    }
    linesKept.Write(writer);
}

void SubsetSelection::ApplyRef(const SelectionRef& ref)
{
    texts.Assign(ref.Texts());
    Apply();
    (void)SetKeyPatternText(ref.KeyPatternText());
    for (size_t i = 0; i < stamps.size(); ++i)
        (void)stamps[i].SetTexts(&owner.GetBase(), ref.StampDateText(int32_t(i)), ref.StampUserText(int32_t(i)));
    ForgetLines();
}

// --- Subset -----------------------------------------------------------------------------------------

Subset::Subset(SubsetList& owner, const char* subsetName)
    : list(&owner),
      formula(owner.GetBase(), owner.Kind() == SubsetListKind::Local ? &owner.GetBase().Subsets() : nullptr, nullptr,
              this)
{
    name.Set(subsetName);
    lastUse = CurrentTimeMs();
}

Subset::~Subset()
{
    current = nullptr;
    // The selections' formulas may name subsets, this one's formula its selections: the formula's
    // code goes first.
    formula.Free();
    selections.clear();
}

Base& Subset::GetBase() const
{
    return list->GetBase();
}

void Subset::Post(int32_t code, const char* oldName)
{
    if (!list->Posts())
        return;
    SubsetPayload payload;
    payload.subset = this;
    payload.templateOwn = list->Kind() == SubsetListKind::Local;
    payload.oldName = oldName;
    GetBase().HandleChange(ChangeRecord(code, &GetBase(), payload));
}

void Subset::SetFormulaText(const char* text)
{
    String work;
    work.AssignCStr(text);
    formula.SetText(work);
}

void Subset::CollectComponents(BitSet& set) const
{
    for (const auto& selection : selections)
        selection->Texts().CollectNamedComponents(set);
}

SubsetSelection* Subset::SelectionAt(int32_t i) const
{
    return i >= 0 && i < SelectionCount() ? selections[size_t(i)].get() : nullptr;
}

SubsetSelection* Subset::FindSelection(std::string_view selectionName) const
{
    String key;
    if (!NameLookupKey(selectionName.data(), int32_t(selectionName.size()), key))
        return nullptr;
    for (const auto& selection : selections) {
        if (CStrEqualNoCase(selection->OperandName(), key.View()))
            return selection.get();
    }
    return nullptr;
}

void Subset::UniqueSelectionName(String& text) const
{
    MakeIdentifier(text, "A", kIdentifierBlanks);
    (void)MakeNameUnique(text, NameVariantStep::Suffix, SelectionCount() + 1,
                         [this](const String& name) { return FindSelection(name.View()) != nullptr; });
}

SubsetSelection* Subset::CreateSelection(const char* selectionName)
{
    String text;
    text.AssignCStr(selectionName);
    UniqueSelectionName(text);
    selections.push_back(std::make_unique<SubsetSelection>(*this, text.CStr()));
    return selections.back().get();
}

SubsetSelection* Subset::CreateSelectionAt(const char* selectionName, int32_t position)
{
    SubsetSelection* made = CreateSelection(selectionName);
    // The formula names its operands by pointer, so moving one changes no reference.
    if (made != nullptr && position >= 0 && position < SelectionCount() - 1)
        std::rotate(selections.begin() + position, selections.end() - 1, selections.end());
    return made;
}

void Subset::DeleteSelection(SubsetSelection* selection)
{
    if (current == selection)
        current = nullptr;
    // The formula may name it: compiled again from its text without it.
    String text;
    bool named = formula.RefersToSelection(selection);
    if (named)
        formula.FormatText(text, FormulaSpacing::Written);
    auto at = std::find_if(selections.begin(), selections.end(),
                           [selection](const auto& held) { return held.get() == selection; });
    if (at == selections.end())
        return;
    if (named)
        formula.Free();
    selections.erase(at);
    if (named)
        formula.SetText(text);
}

void Subset::DeleteSelections()
{
    current = nullptr;
    // The formula names the selections: it goes with them, and the caller sets it again.
    formula.Free();
    selections.clear();
}

bool Subset::IsReservedName(std::string_view text)
{
    return CStrStartsWithNoCase(text, "cards") || CStrStartsWithNoCase(text, "groups") ||
           CStrStartsWithNoCase(text, "unbalanced");
}

void Subset::Rename(const char* newName)
{
    String text;
    text.AssignCStr(newName);
    list->UniqueName(text, this);
    if (CStrEqual(text.View(), name.View()) || IsReservedName(text.View()))
        return;
    // Out of its place by the old name, back in by the new one.
    std::unique_ptr<Subset> held = list->Unlink(this);
    OwnedText oldName(std::move(name));
    name.Set(text.CStr());
    if (held != nullptr)
        list->Place(held.release());
    Post(kChangeSubset, oldName.CStr());
}

bool Subset::Evaluate()
{
    lastUse = CurrentTimeMs();
    bool changed = false;
    bool done = formula.Evaluate(&changed);
    GetBase().LogOperation("subset", name.CStr(), 9);
    if (changed)
        Post(kChangeSubsetOther);
    return done;
}

void Subset::Changed(int32_t)
{
    // Without a window the change is announced, so that formulas naming this subset follow; when the
    // result was not up to date nobody holds one made from it.
    bool wasCurrent = formula.Result() != nullptr && !formula.NeedsEvaluation();
    formula.Invalidate();
    if (wasCurrent)
        Post(kChangeSubsetOther);
}

void Subset::ReleaseResults()
{
    formula.ReleaseResult();
    for (const auto& selection : selections) {
        selection->OperandFormula()->ReleaseResult();
        selection->ForgetLines();
    }
}

bool Subset::MarkOperandLines(BitSet& lines)
{
    if (!Evaluate())
        return false;
    if (const BitSet* result = formula.Result(); result != nullptr && result->Count() == lines.Count())
        lines.Or(*result);
    return true;
}

bool Subset::MarkLinesAnew(BitSet& lines)
{
    if (lines.Resize(GetBase().CardRecords().linePool.ElementCount())) {
        lines.SetAll(0);
        if (MarkOperandLines(lines))
            return true;
        lines.SetAll(0);
        return false;
    }
    // A set that could not be sized keeps its old count and bits: none of them may pass.
    lines.Free();
    SetOutOfMemoryError();
    return false;
}

void Subset::ReadSection(TextReader& reader, SubsetLineError& error)
{
    error = SubsetLineError::None;
    DeleteSelections();
    for (KeptLines& kept : keptLines)
        kept.Clear();
    readFormulaLine = false;
    autoOpen = false;
    viewFirst = 0;
    viewSecond = 0;
    // Whether the lines after the last "VN" line belong to a selection whose name would not be kept.
    bool unnamed = false;
    // The keys read so far, each with the selection it was read for (null: the subset's own), so
    // that a key given twice is noted: only one of the two would be kept. The second sets nothing.
    std::vector<std::pair<const SubsetSelection*, std::string>> seen;
    auto firstTime = [&seen](const SubsetSelection* owner, std::string_view key) {
        const std::pair<const SubsetSelection*, std::string> entry(owner, std::string(key));
        if (std::find(seen.begin(), seen.end(), entry) != seen.end())
            return false;
        seen.push_back(entry);
        return true;
    };
    // The formula names the subset's selections wherever in the section they stand: it is compiled
    // once they are all read.
    String formulaText;
    bool formulaGivenTwice = false;
    int64_t formulaLine = 0;
    std::string formulaLineText;
    while (!IsErrorPending() && reader.ReadLine()) {
        reader.RestartLine();
        if (!reader.NextField())
            continue;
        std::string_view key = SubsetFieldView(reader);
        if (IsSectionMarker(key.data(), int32_t(key.size())) || (key.size() >= 2 && key[0] == '#' && key[1] == '#')) {
            reader.RestartLine();
            break;
        }
        const std::string keyText(key);
        const int64_t notedBefore = reader.NotAsWrittenCount();
        bool asWritten = true;
        bool unknownKey = false;
        // Where a line kept as written goes: with the selection it was read for, or at its key's place.
        KeptLines* keptAt = &keptLines[kKeptAtEnd];
        if (keyText == "N") {
            asWritten = firstTime(nullptr, keyText);
            OwnedText read;
            if (!reader.NextLongTextField(read.Field()) && IsErrorPending())
                break;
            // Empty notes are not written.
            asWritten = asWritten && !read.IsNull();
            if (asWritten)
                notes = std::move(read);
        } else if (keyText == "F") {
            keptAt = &keptLines[kKeptAfterFormula];
            asWritten = firstTime(nullptr, keyText);
            formulaGivenTwice = formulaGivenTwice || !asWritten;
            readFormulaLine = true;
            if (asWritten) {
                reader.NextFieldRawToString(formulaText);
                formulaLine = reader.LineCount();
                formulaLineText.assign(reader.LineStart(), size_t(reader.LineLength()));
            }
        } else if (keyText == "V-") {
            // Never written: it would drop the lines of the selection before it. Kept, it drops none.
            asWritten = false;
            keptAt = current != nullptr ? &current->LinesKept() : &keptLines[kKeptAfterSelections];
        } else if (keyText == "VN") {
            String selectionName;
            reader.NextFieldRawToString(selectionName);
            // A text that is no name as it stands ("A " for "A") names no selection, whichever the
            // subset has by then: found or not by its cleaned name, its lines would go elsewhere at
            // the next open.
            String identifier;
            identifier.Assign(selectionName);
            MakeIdentifier(identifier, "A", kIdentifierBlanks);
            current = identifier.View() == selectionName.View() ? FindSelection(selectionName.View()) : nullptr;
            unnamed = false;
            // A selection named twice takes the lines of both; the second "VN" line is kept with it.
            // One whose name would not be kept as given is made under none: written under another
            // name, beside its line kept as written, it would come back as a second selection at every
            // save. Its lines are kept as written, after the selections.
            asWritten = current == nullptr;
            if (current == nullptr) {
                String kept;
                kept.Assign(selectionName);
                UniqueSelectionName(kept);
                unnamed = kept.View() != selectionName.View();
                if (!unnamed)
                    current = CreateSelection(selectionName.CStr());
            }
            asWritten = asWritten && current != nullptr && current->OperandName() == selectionName.View();
            keptAt = current != nullptr ? &current->LinesKept() : &keptLines[kKeptAfterSelections];
        } else if (key.size() >= 2 && key[0] == 'V' && current == nullptr && unnamed) {
            asWritten = false;
            keptAt = &keptLines[kKeptAfterSelections];
        } else if (key.size() >= 2 && key[0] == 'V') {
            if (current == nullptr) {
                error = SubsetLineError::NoSelection;
                reader.RestartLine();
                break;
            }
            keptAt = &current->LinesKept();
            asWritten = firstTime(current, keyText);
            if (asWritten) {
                error = current->ReadLine(key.substr(1), reader);
                if (error != SubsetLineError::None) {
                    reader.RestartLine();
                    break;
                }
            }
        } else if (keyText == "xo") {
            keptAt = &keptLines[kKeptAfterAutoOpen];
            asWritten = firstTime(nullptr, keyText);
            autoOpen = true;
        } else if (keyText == "xp") {
            keptAt = &keptLines[kKeptAfterView];
            asWritten = firstTime(nullptr, keyText);
            int32_t first = 0;
            int32_t second = 0;
            // Two numbers as written, not both zero (which is not written), or the view stays as it was.
            asWritten = asWritten && NextViewNumber(reader, first) && NextViewNumber(reader, second) &&
                        (first != 0 || second != 0);
            if (asWritten) {
                viewFirst = first;
                viewSecond = second;
            }
        } else {
            asWritten = false;
            unknownKey = true;
        }
        // A field after the key's own would be lost. A U+FFFD stands for bytes that were no UTF-8 (the
        // reader replaces them), which the save would not write back.
        const std::string_view line(reader.LineStart(), size_t(reader.LineLength()));
        if (unknownKey)
            reader.NoteFieldNotAsWritten(NotAsWritten::unknownKey);
        else if (!asWritten || line.find("\xEF\xBF\xBD") != std::string_view::npos)
            reader.NoteFieldNotAsWritten();
        else if (reader.NextFieldRaw())
            reader.NoteFieldNotAsWritten(NotAsWritten::extraField);
        if (keptAt->KeepIfNoted(reader, notedBefore)) {
            // What the line set goes with it: the notes, the view pair and the open flag as before.
            if (keyText == "N" && asWritten)
                notes.Set(nullptr);
            else if (keyText == "xp" && asWritten)
                viewFirst = viewSecond = 0;
            else if (keyText == "xo" && asWritten)
                autoOpen = false;
            else if (keyText == "F" && asWritten)
                formulaLine = 0;
        }
    }
    current = nullptr;
    if (formulaLine != 0) {
        const std::string given(formulaText.View());
        formula.SetText(formulaText);
        // The formula is written in its normal form, without the operands it left out; the blanks
        // around its operators are no part of it.
        String written;
        formula.FormatText(written, FormulaSpacing::Written);
        // Brackets around the whole formula change nothing either ("(A|B)" is "A|B").
        std::string spaced = SubsetFormula::SpacedAsWritten(given);
        while (spaced != written.View() && WholeInBrackets(spaced))
            spaced = spaced.substr(1, spaced.size() - 2);
        // An empty formula stated is the empty formula the writer leaves out, unless a second "F"
        // line follows it: that one, kept, would be the first at the next open. One that left a part
        // out is kept as it stood, and not also written from what it compiled to.
        const bool leftOutAsWritten = spaced.empty() && !formulaGivenTwice;
        if (formula.LeftOut() || !(leftOutAsWritten || (!written.IsEmpty() && spaced == written.View()))) {
            reader.NoteLineNotAsWritten(formulaLine, NotAsWritten::value, formulaLineText);
            // Before the formula lines kept already: those came after it.
            const std::vector<std::string> after = keptLines[kKeptAfterFormula].Lines();
            keptLines[kKeptAfterFormula].Clear();
            keptLines[kKeptAfterFormula].Keep(formulaLineText);
            for (const std::string& kept : after)
                keptLines[kKeptAfterFormula].Keep(kept);
            String none;
            formula.SetText(none, OperandReport::Quiet);
        }
    }
    formula.SetAdmitsNothing(HasLinesKept());
    Post(kChangeSubsetModified);
    Changed(0);
}

bool Subset::HasLinesKept() const
{
    return std::any_of(keptLines.begin(), keptLines.end(), [](const KeptLines& kept) { return !kept.IsEmpty(); }) ||
           std::any_of(selections.begin(), selections.end(),
                       [](const auto& selection) { return !selection->LinesKept().IsEmpty(); });
}

void Subset::ReadSelectionBlock(TextReader& reader, std::string_view selectionName, SubsetLineError& error)
{
    error = SubsetLineError::None;
    String text;
    text.AssignBytes(selectionName);
    current = FindSelection(text.View());
    if (current == nullptr)
        current = CreateSelection(text.CStr());
    while (!IsErrorPending() && reader.ReadLine()) {
        reader.RestartLine();
        if (!reader.NextField() || reader.TokenLength() < 2 || reader.Token()[0] != 'V') {
            reader.RestartLine();
            break;
        }
        std::string_view key = SubsetFieldView(reader);
        if (key == "VN" || key == "V-")
            continue;
        error = current->ReadLine(key.substr(1), reader);
        if (error != SubsetLineError::None) {
            reader.RestartLine();
            break;
        }
    }
    current = nullptr;
    Changed(0);
}

void Subset::Write(TextWriter& writer, const char* key) const
{
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutFieldHeapText(name.Get());
    writer.EndRow();
    for (const auto& selection : selections)
        selection->Write(writer, false);
    keptLines[kKeptAfterSelections].Write(writer);
    formula.WriteLine(writer, "F");
    keptLines[kKeptAfterFormula].Write(writer);
    if (autoOpen)
        writer.WriteLine("xo");
    keptLines[kKeptAfterAutoOpen].Write(writer);
    if (viewFirst != 0 || viewSecond != 0) {
        writer.PutText("xp");
        writer.PutSeparator();
        writer.PutInt(viewFirst);
        writer.PutSeparator();
        writer.PutInt(viewSecond);
        writer.EndRow();
    }
    keptLines[kKeptAfterView].Write(writer);
    if (!notes.IsNull()) {
        writer.PutRawChar('N');
        writer.PutSeparator();
        writer.PutLongText(notes.Get());
        writer.EndRow();
    }
    keptLines[kKeptAtEnd].Write(writer);
}

void Subset::ApplySelections()
{
    for (const auto& selection : selections)
        selection->Apply();
    Changed(0);  // also without selections: a formula of no selections is made again
}

void Subset::OnBaseChange(const ChangeRecord& record)
{
    if (record.base != &GetBase())
        return;
    if (MovesPatternDates(record.code)) {
        for (const auto& selection : selections)
            selection->Recompile();
        Changed(1);
    } else if (ChangesAdmittedLines(record.code)) {
        for (const auto& selection : selections)
            selection->ForgetLines();
    }
    // The selections' texts are what gets stored: they follow the codes an editor's apply gives.
    if (const ComponentCodeRewriter* rewriter = record.GetCodeRewriter(); rewriter != nullptr) {
        for (const auto& selection : selections)
            (void)selection->Texts().RewriteComponentCodes(record.dimension, *rewriter);
    }
    formula.OnBaseChange(record);
}

void Subset::ApplyRef(const SubsetRef& ref)
{
    DeleteSelections();
    for (int32_t i = 0; i < ref.SelectionCount(); ++i) {
        const SelectionRef& selectionRef = *ref.SelectionAt(i);
        SubsetSelection* selection = CreateSelection(selectionRef.GetName());
        selection->ApplyRef(selectionRef);
    }
    SetFormulaText(ref.FormulaText());
    notes.Set(ref.Notes());
    Changed(0);
}

}  // namespace vek
