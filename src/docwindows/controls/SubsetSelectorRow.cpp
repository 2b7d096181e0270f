// SubsetSelectorRow: names, operators and compiling of subset formulas.
#include "docwindows/controls/SubsetSelectorRow.h"

#include <algorithm>

#include "docwindows/ChangeNotification.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/controls/SelectorRowOpeners.h"
#include "foundation/messages/OutOfMemory.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "gui/MenuRequest.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "model/base/ChangeRecord.h"
#include "model/selections/SubsetFormula.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// Bytes that end a name: the formula's operators ("±" and "¬" start with these lead bytes only
// inside their two-byte forms, which are checked whole).
bool IsSubsetOperatorAt(std::string_view text, size_t i)
{
    // Each single-byte operator ends a name by itself.
    switch (text[i]) {
    case '|': case '&': case '(': case ')': return true;
    default: break;
    }
    // At the last byte compare sees a one-byte substring, which never equals the two-byte forms,
    // so nothing is read past the end.
    return text.compare(i, 2, "\xC2\xB1") == 0 || text.compare(i, 2, "\xC2\xAC") == 0;
}

size_t SubsetOperatorLength(std::string_view text, size_t i)
{
    // Only called where IsSubsetOperatorAt holds, so a 0xC2 byte here starts one of the two-byte
    // forms, and every other operator is one byte.
    return uint8_t(text[i]) == 0xC2 ? 2 : 1;
}

// Leaves out a leading keyword of the formula ("cards name" names "name").
size_t SkipSubsetKeywords(std::string_view text, size_t begin, size_t end)
{
    static constexpr std::string_view kWords[] = {"cards", "groups", "unbalanced"};
    // Repeats until a pass removes nothing, so several keywords are skipped: in "cards name" begin
    // moves past "cards" to 5, the next pass skips the blank to 6, and "name" matches no word.
    for (bool again = true; again;) {
        again = false;
        while (begin < end && text[begin] == ' ')
            ++begin;
        for (std::string_view word : kWords) {
            // The text must be longer than the word and have a blank right after it, so a name
            // that is just "cards" or starts with "cardsX" is kept.
            if (end - begin > word.size() && CStrStartsWithNoCase(text.substr(begin, end - begin), word) &&
                text[begin + word.size()] == ' ') {
                begin += word.size();
                again = true;
            }
        }
    }
    return begin;
}

void AddSubsetOperandNames(std::vector<std::string>& names, const SubsetOperandList* list)
{
    // A list that is not bound adds nothing.
    if (list == nullptr)
        return;
    // Operands that are null or have an empty name are skipped.
    for (int32_t i = 0; i < list->OperandCount(); ++i)
        if (const SubsetOperand* operand = list->OperandAt(i); operand != nullptr && !operand->OperandName().empty())
            names.emplace_back(operand->OperandName());
}

}  // namespace

SubsetSelectorRow::SubsetSelectorRow(Pane& enclosure, const OriginSize& frame, int32_t id)
    : SelectorRow(enclosure, frame, id, false)
{
    FinishConstruction();
}

SubsetSelectorRow::~SubsetSelectorRow()
{
    PrepareDestruction();
}

void SubsetSelectorRow::SetFormula(SubsetFormula* bound)
{
    // Only the pointer is kept. A null formula leaves the shown text as it was.
    formula = bound;
    ShowFormula();
}

void SubsetSelectorRow::ShowFormula()
{
    if (formula == nullptr)
        return;
    String text;
    formula->FormatText(text, FormulaSpacing::Kept);
    SetTextBytes(text.CStr(), text.Length());
}

void SubsetSelectorRow::UpdateVisibility()
{
    const SubsetOperandList* list = formula != nullptr ? formula->GlobalList() : nullptr;
    // Shown when no global list is bound or it has operands, so it is hidden only when the list is
    // bound and empty.
    SetVisible(list == nullptr || list->OperandCount() > 0);
}

std::vector<std::string> SubsetSelectorRow::OperandNames() const
{
    std::vector<std::string> names;
    if (formula != nullptr) {
        // This order is the token menu's order, and an earlier name wins the initial mark when two
        // names match.
        AddSubsetOperandNames(names, formula->OwnerSelections());
        AddSubsetOperandNames(names, formula->FurtherList());
        AddSubsetOperandNames(names, formula->GlobalList());
    }
    return names;
}

void SubsetSelectorRow::BaseChanged(const ChangeNotification& notification)
{
    SelectorRow::BaseChanged(notification);
    // Only a subset change that the formula refers to shows the text again.
    if (formula != nullptr && notification.record.code == kChangeSubset) {
        const SubsetPayload* payload = notification.record.Get<SubsetPayload>();
        if (payload != nullptr && payload->subset != nullptr && formula->RefersToSubset(payload->subset))
            ShowFormula();
    }
}

CommandTarget* SubsetSelectorRow::FormatControlText(String& text, Control& control)
{
    // Only this row's own text is taken. It is compiled into the formula, and answering this marks
    // it handled.
    if (formula != nullptr && &control == this) {
        formula->SetText(text);
        return this;
    }
    return SelectorRow::FormatControlText(text, control);
}

void SubsetSelectorRow::GetTokenRange(int32_t& start, int32_t& length)
{
    const std::string_view text = Text();
    // The start is clamped to 0..size, so a stale or negative offset still gives a range inside
    // the text.
    const size_t at = size_t(std::clamp(start, 0, int32_t(text.size())));
    size_t begin = 0;
    // begin ends up just after the last operator before the caret, or at 0 when there is none.
    for (size_t i = 0; i < at; ++i)
        if (IsSubsetOperatorAt(text, i))
            begin = i + SubsetOperatorLength(text, i);
    size_t end = at;
    while (end < text.size() && !IsSubsetOperatorAt(text, end))
        ++end;
    // The min with at handles a two-byte operator ending past the caret. For "a|cards  b&c" with
    // the caret at 9, begin is 2 and end is 10; skipping "cards" and the blanks gives 9, so the
    // token is "b" (9, length 1).
    begin = std::min(SkipSubsetKeywords(text, std::min(begin, at), end), end);
    // Trailing blanks before the next operator are not part of the name.
    while (end > begin && text[end - 1] == ' ')
        --end;
    start = int32_t(begin);
    length = int32_t(end - begin);
}

int32_t SubsetSelectorRow::OpenSelectorMenu(InputEvent& event, int32_t, int32_t)
{
    if (formula == nullptr)
        return -1;
    switch (MenuMode()) {
    case SelectorMenuMode::Token: {
        const std::vector<std::string> names = OperandNames();
        // In token mode the token has already been selected, so this is the name under the caret.
        const std::string_view selected = Text().substr(size_t(SelectionStart()), size_t(SelectionLength()));
        int32_t initial = -1;
        // Marks the first name of equal length that matches case-insensitively ("north" marks
        // "North"), or -1 when none does.
        for (size_t i = 0; i < names.size() && initial < 0; ++i)
            if (names[i].size() == selected.size() && CStrStartsWithNoCase(std::string_view(names[i]), selected))
                initial = int32_t(i);
        const int32_t chosen = RunNameMenu(event, names, initial);
        // A chosen name stays selected where it was inserted, and the earlier selection is not
        // restored.
        if (chosen >= 0)
            ForgetSavedSelection();
        return chosen;
    }
    case SelectorMenuMode::Insert: return RunEntryMenu(event, SubsetOperatorEntries(), SelectorMenuLook::Operators);
    default: return -1;
    }
}

SubsetList* SubsetSelectorRow::FormulaSubsets() const
{
    // Null also when the global list is not a SubsetList.
    return formula != nullptr ? dynamic_cast<SubsetList*>(formula->GlobalList()) : nullptr;
}

Subset* SubsetSelectorRow::TokenSubset()
{
    if (formula == nullptr)
        return nullptr;
    int32_t start = SelectionStart();
    int32_t length = SelectionLength();
    // The lookup uses the whole name around the selection, not only the selected bytes.
    GetTokenRange(start, length);
    if (length <= 0)
        return nullptr;
    const std::string_view name = Text().substr(size_t(start), size_t(length));
    // The further list is searched before the global one. Owner selections are not searched, so
    // their names never yield a subset.
    for (SubsetOperandList* list : {formula->FurtherList(), formula->GlobalList()}) {
        if (auto* subsets = dynamic_cast<SubsetList*>(list))
            if (Subset* found = subsets->FindByName(name))
                return found;
    }
    return nullptr;
}

void SubsetSelectorRow::HandleMessage(MenuRequest& record)
{
    // Only the context menu of a row with a formula gets the extra commands. Insert-menu requests
    // and token or insert modes go to the base.
    if (record.messageKind != 0 || MenuMode() != SelectorMenuMode::None || formula == nullptr) {
        SelectorRow::HandleMessage(record);
        return;
    }
    if (record.phase == 0) {
        SelectorRow::HandleMessage(record);
        // Remembered so the open command acts on the subset that was named when the menu was
        // built.
        contextSubset = TokenSubset();
        bool first = true;
        if (FormulaSubsets() != nullptr) {
            // The third argument is true only for the first command added after the text field's
            // entries.
            AddMenuCommand(record, text::kNewSubset, true);
            first = false;
        }
        if (contextSubset != nullptr)
            AddMenuCommand(record, text::kOpenSubset, first);
        return;
    }
    if (record.phase == 3 && record.index == text::kNewSubset) {
        SubsetList* subsets = FormulaSubsets();
        Subset* made = subsets != nullptr ? CatchOutOfMemory<Subset*>(nullptr, [&] { return subsets->CreateSubset(nullptr); })
                                          : nullptr;
        // made is null both when there is no list of subsets and when creation fails. Either way
        // the pending error is reported and nothing opens.
        if (made == nullptr) {
            ReportPendingError();
            return;
        }
        // Only an empty row gets the new name. Both the field and the formula get it, so the shown
        // and compiled text agree.
        if (Text().empty() && made->GetName() != nullptr) {
            SetTextBytes(made->GetName(), int32_t(std::string_view(made->GetName()).size()));
            String typed;
            typed.AssignCStr(made->GetName());
            formula->SetText(typed);
        }
        (void)Service<SelectorRowOpeners>::Get().OpenSubset(*made);
        return;
    }
    if (record.phase == 3 && record.index == text::kOpenSubset) {
        // The subset may have gone while the menu was open: it is looked up again by the token.
        if (contextSubset != nullptr && contextSubset == TokenSubset())
            (void)Service<SelectorRowOpeners>::Get().OpenSubset(*contextSubset);
        return;
    }
    // Other phases and commands keep the text field's handling.
    SelectorRow::HandleMessage(record);
}

}  // namespace vek
