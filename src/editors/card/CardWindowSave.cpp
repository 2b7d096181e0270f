// CardWindow: the component checks, the comparison with the stored card, and saving the card as one
// change that is kept whole or not at all.
#include "editors/card/CardWindow.h"

#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/Assert.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/OutOfMemory.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/HeapText.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/base/ModelServices.h"
#include "model/dimensions/Dimension.h"

namespace vek {

namespace {

// The operation-log verb of a saved card.
constexpr int32_t kLogVerbCard = 14;
// Bytes a card title keeps; the notes are not cut.
constexpr int32_t kMaxCardTitleBytes = 1023;

std::string CardText(ConstHeapText text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// A heap text for a window text; false when memory ran short for a text that is not empty.
bool NewCardText(HeapText& out, const std::string& text)
{
    out = NewHeapText(text.c_str());
    return text.empty() || out != nullptr;
}

}  // namespace

std::string CardWindow::TitleText() const
{
    const std::string_view typed = titleField->Text();
    std::string_view text = typed;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text.substr(0, size_t(Utf8SafeCut(text, kMaxCardTitleBytes))));
}

std::string CardWindow::NotesText() const
{
    return std::string(notesField->Text());
}

bool CardWindow::CheckComponents(bool& closeWithoutSaving)
{
    closeWithoutSaving = false;
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (!base.IsDimensionInUse(d) || !base.GetDimension(d).OptionX())
            continue;
        bool groupSeen = false;
        for (int32_t r = 0; r < int32_t(rows.size()); ++r) {
            const CardRow& row = rows[size_t(r)];
            if (row.kind == CardRowKind::Group)
                groupSeen = true;
            if (row.kind != CardRowKind::Line)
                continue;
            const bool missing = d == 0 ? !groupSeen : row.components[size_t(d - 1)] == uint32_t(d);
            if (!missing)
                continue;
            if (ColumnHeader* column = ColumnForData(d == 0 ? 1 : d + 1)) {
                SelectCell(r, column->Index(), SelectionExtend::No);
                ScrollCellIntoView(r, column->Index());
            }
            Message message;
            message.code = message::kDimensionRequired;
            String name;
            base.DimensionSingularName(d, name);
            message.AddText(name.CStr());
            message.AddNumber(text::kOk);
            message.AddNumber(text::kCancel);
            message.AddNumber(text::kCloseWithoutSaving);
            message.owner = this;
            message.answer = 1;  // unattended: nothing is saved that misses a required component
            const int32_t answer = ReportMessage(message);
            if (answer == 1)
                return false;
            if (answer == 2) {
                closeWithoutSaving = true;
                return true;
            }
            break;  // 700: go on with the next dimension
        }
    }
    return true;
}

bool CardWindow::RowsDiffer() const
{
    if (GetShownCard() == nullptr)
        return false;
    size_t r = 0;
    uint32_t numbers[kLineSlotCount];
    double values[kMaxValueCount];
    auto nextRow = [this, &r]() -> const CardRow* {
        while (r < rows.size() && rows[r].kind == CardRowKind::Empty)
            ++r;
        return r < rows.size() ? &rows[r++] : nullptr;
    };
    for (CardGroup* group = base.FirstGroup(GetShownCard()); group != nullptr; group = base.NextGroup(group)) {
        const CardRow* groupRow = nextRow();
        if (groupRow == nullptr || groupRow->kind != CardRowKind::Group || groupRow->groupKey != group->key)
            return true;
        for (CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line)) {
            const CardRow* lineRow = nextRow();
            if (lineRow == nullptr || lineRow->kind != CardRowKind::Line)
                return true;
            base.GetLineComponents(line, numbers);
            for (int32_t slot = 0; slot < base.DimsInUse() && slot < kLineSlotCount; ++slot) {
                if (numbers[slot] != lineRow->components[size_t(slot)])
                    return true;
            }
            base.GetLineValues(line, values);
            for (int32_t i = 0; i < base.ValueCount(); ++i) {
                if (values[i] != lineRow->values[size_t(i)])
                    return true;
            }
            if (CardText(base.LineText(line)) != lineRow->text)
                return true;
        }
    }
    return nextRow() != nullptr;
}

bool CardWindow::HasChanges() const
{
    if (GetShownCard() == nullptr) {
        for (const CardRow& row : rows) {
            if (row.kind != CardRowKind::Empty)
                return true;
        }
        if (!TitleText().empty() || !NotesText().empty())
            return true;
        for (const StampedText& stamp : stamps) {
            if (!stamp.IsEmpty())
                return true;
        }
        return false;
    }
    CardKey stored;
    const Card* shown = GetShownCard();
    base.GetCardKey(shown, stored);
    return CardKeyDiffers(stored, key) || RowsDiffer() || TitleText() != CardText(shown->title) ||
           NotesText() != CardText(shown->Notes()) || !stamps[kStampSignatureE].Equals(shown->Stamp(kStampSignatureE)) ||
           !stamps[kStampSignatureP].Equals(shown->Stamp(kStampSignatureP));
}

bool CardWindow::TakeAdd()
{
    if (failAfterAdds < 0)
        return true;
    if (failAfterAdds == 0)
        return false;
    --failAfterAdds;
    return true;
}

bool CardWindow::FillCard(Card* target)
{
    CardGroup* group = nullptr;
    uint32_t numbers[kLineSlotCount];
    for (const CardRow& row : rows) {
        if (row.kind == CardRowKind::Group) {
            group = TakeAdd() ? base.FindOrAddGroup(target, row.groupKey) : nullptr;
            if (group == nullptr)
                return false;
            continue;
        }
        if (row.kind != CardRowKind::Line)
            continue;
        if (group == nullptr) {
            group = TakeAdd() ? base.FindOrAddGroup(target, 0) : nullptr;
            if (group == nullptr)
                return false;
        }
        CardLine* line = TakeAdd() ? base.CreateLine(group) : nullptr;
        if (line == nullptr)
            return false;
        for (int32_t slot = 0; slot < kLineSlotCount; ++slot)
            numbers[slot] = row.components[size_t(slot)];
        base.SetLineComponents(line, numbers);
        base.SetLineValues(line, row.values.data());
        if (!row.text.empty()) {
            base.SetLineText(line, row.text.c_str());
            if (base.LineText(line) == nullptr)
                return false;
        }
    }
    return true;
}

CardSaveResult CardWindow::Save(bool asNew)
{
    // A filtered window lacks the lines the filter left out: saving it would delete them.
    if (filtered)
        return CardSaveResult::Unchanged;
    if (asNew && GetShownCard() != nullptr) {
        // Saved as a new card: the stored card stays as it is, and its signatures stay with it.
        stamps = {};
        SetShownObject(nullptr, nullptr);
    }
    if (!HasChanges())
        return CardSaveResult::Unchanged;
    StampedText user;
    if (!GetUserStamp(user))
        return CardSaveResult::NoStamp;

    CardKey stored{};
    if (GetShownCard() != nullptr)
        base.GetCardKey(GetShownCard(), stored);
    const bool rowsChanged = GetShownCard() == nullptr || CardKeyDiffers(stored, key) || RowsDiffer();
    std::array<StampedText, kCardStampCount> next = stamps;
    if (rowsChanged && GetShownCard() != nullptr) {
        next[kStampModified] = user;
        // Signatures given in this window stay; those copied from the card no longer sign it.
        for (int32_t slot : {kStampSignatureE, kStampSignatureP}) {
            if (next[size_t(slot)].Equals(GetShownCard()->Stamp(slot)))
                next[size_t(slot)].Clear();
        }
    } else if (GetShownCard() == nullptr) {
        next[kStampCreated] = user;
    }
    const std::string title = TitleText();
    const std::string notes = NotesText();
    if (notes != (GetShownCard() != nullptr ? CardText(GetShownCard()->Notes()) : std::string())) {
        if (notes.empty())
            next[kStampNotes].Clear();
        else
            next[kStampNotes] = user;
    }

    // Everything that needs memory comes first; the base changes only once all of it is there.
    HeapText newTitle = nullptr;
    HeapText newNotes = nullptr;
    bool needsExtras = !notes.empty();
    for (const StampedText& stamp : next)
        needsExtras = needsExtras || !stamp.IsEmpty();
    if (!NewCardText(newTitle, title) || !NewCardText(newNotes, notes) ||
        (needsExtras && !rowsChanged && !GetShownCard()->MakeExtras())) {
        MemFree(newTitle);
        MemFree(newNotes);
        SetOutOfMemoryError();
        return CardSaveResult::Failed;
    }
    Card* target = GetShownCard();
    if (rowsChanged) {
        CardKey made = key;
        target = TakeAdd() ? base.CreateCard(made) : nullptr;
        if (target != nullptr && (!FillCard(target) || (needsExtras && !target->MakeExtras()))) {
            base.DeleteCard(target);
            target = nullptr;
        }
        if (target == nullptr) {
            MemFree(newTitle);
            MemFree(newNotes);
            SetOutOfMemoryError();
            return CardSaveResult::Failed;
        }
        // Groups the rows left without lines go; a card without any line is no card.
        Card* kept = base.DropEmptyGroups(target);
        if (GetShownCard() != nullptr) {
            base.DeleteCard(GetShownCard());
            // The new card was made beside the old one; it takes the old one's number now that it is
            // free. Its date has a bucket (the new card is in it), so this needs no memory.
            CardKey wanted = key;
            if (kept != nullptr && CardKeyDiffers(made, wanted))
                (void)base.ChangeCardKey(kept, wanted, CardLinkRenaming::Skip);
        }
        if (kept == nullptr) {
            MemFree(newTitle);
            MemFree(newNotes);
            stamps = {};
            SetShownObject(nullptr, nullptr);
            base.SetModified(true);
            base.HandleChange(ChangeRecord(kChangeCards, &base));
            return CardSaveResult::NoCard;
        }
        base.GetCardKey(target, key);
    }
    MemFree(target->title);
    target->title = newTitle;
    stamps = next;
    // The card has its extras where the notes or a stamp need them (made above): this takes no memory.
    bool written = target->SetNotes(newNotes);
    for (int32_t i = 0; i < kCardStampCount; ++i)
        written = target->SetStamp(i, stamps[size_t(i)]) && written;
    VEK_ASSERT(written);
    SetShownObject(target, nullptr);
    LoadCard();
    keyField->SetText(KeyText().c_str());
    SetTitle(KeyText().c_str());
    base.LogOperation("card", KeyText().c_str(), kLogVerbCard);
    base.SetModified(true);
    base.HandleChange(ChangeRecord(kChangeCardContents, &base));
    return CardSaveResult::Saved;
}

}  // namespace vek
