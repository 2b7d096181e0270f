// SubsetWindow's card operations on the subset's cards (change, summarize, delete), its own context
// menu, and deleting the subset itself.
#include <set>
#include <string>
#include <vector>

#include "analysis/AnalysisHost.h"
#include "analysis/batch/BatchLineSource.h"
#include "analysis/batch/KeywordCardOperation.h"
#include "docwindows/DefinitionBlocks.h"
#include "docwindows/dialogs/BaseCardDialogs.h"
#include "editors/subset/SubsetWindow.h"
#include "foundation/memory/BitSet.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "gui/MenuRequest.h"
#include "gui/controls/PopupMenu.h"
#include "gui/lists/ListSupport.h"
#include "gui/lists/OutlineView.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/cards/Card.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// Message kind of the window's own context menu: Click hands it to TrackPaneDrag, and
// HandleMessage answers only requests of this kind, passing every other kind on to DocumentWindow.
constexpr int32_t kSubsetMenuKind = 6;

// The lines of a subset's result as the batch dialogs read them: card by card in key order, each
// card's marked lines in their groups' order.
class SubsetResultLines final : public BatchLineSource {
public:
    // Keeps references to the base and the bit set, so both must outlive the source; each caller
    // builds it on the stack beside its `lines` and uses it only within the same call.
    SubsetResultLines(Base& base, const BitSet& lines, std::string name) : base(base), lines(lines), name(std::move(name))
    {
    }
    ~SubsetResultLines() override = default;

    // Walks every card up to ChainEnd, each of its groups and each group's lines, and hands on
    // only lines whose index bit is set. It returns false as soon as the reader refuses a line.
    // With no bit set the reader is never called and the result is true.
    bool ReadLines(ShownLineReader& reader) override
    {
        for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
            for (CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group)) {
                for (CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line)) {
                    if (lines.GetBit(int32_t(line->index)) && !reader.Line(card, group, line))
                        return false;
                }
            }
        }
        return true;
    }
    // The pointer stays valid only while the source lives, since it points into the owned string.
    const char* Name() const override { return name.c_str(); }

private:
    Base& base;
    const BitSet& lines;
    std::string name;
};

// Answers true at the first line of the card whose index bit is set; a card with no groups or no
// lines gives false. It is the predicate for closing card windows, for counting cards and for
// choosing the cards to delete.
bool SubsetCardHasMarkedLine(const Base& base, const Card* card, const BitSet& lines)
{
    for (CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group)) {
        for (CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line)) {
            if (lines.GetBit(int32_t(line->index)))
                return true;
        }
    }
    return false;
}

}  // namespace

// Marks the lines twice. The first marking tells which cards' windows must close. The second
// catches what those windows saved as they closed. Skipping the second would run the operation on
// a result that may no longer match the cards.
bool SubsetWindow::PrepareCardOperation(BitSet& lines)
{
    Base& base = subset.GetBase();
    // False when the marking stopped (the evaluation was stopped); no window has been touched yet.
    if (!subset.MarkLinesAnew(lines))
        return false;
    // A card window must not outlive (or overwrite) what the operation does to its card.
    if (!CloseCardWindowsOfCards(base, [&](const Card* card) { return SubsetCardHasMarkedLine(base, card, lines); })) {
        // The user kept a card window open: nothing is done, and a command text stops here.
        SetCancelledError();
        // The cancelled error stays pending, so RunCardOperation's caller sees the operation as
        // not completed.
        return false;
    }
    // A card window that saved as it closed changed its card: mark what the subset holds now.
    return subset.MarkLinesAnew(lines);
}

// Counts first so the question can carry the number. For example, three cards with marked lines on
// the first and third give 2. Only then are the windows closed and the lines marked again.
void SubsetWindow::DeleteCards(bool ask)
{
    Base& base = subset.GetBase();
    BitSet lines;
    if (!subset.MarkLinesAnew(lines))
        return;
    int64_t cardCount = 0;
    for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card))
        cardCount += SubsetCardHasMarkedLine(base, card, lines) ? 1 : 0;
    // No card in the result: returns before asking, so nothing changes and no change is noted.
    if (cardCount == 0)
        return;
    // Unattended nothing is deleted: the cards cannot be had back.
    if (ask && !ConfirmWithCount(text::kCountOfCards, cardCount))
        return;
    // Whole cards go, so no card takes the user's stamp and none is asked for.
    if (!PrepareCardOperation(lines))
        return;
    // The cards are collected first and deleted afterwards, so the chain walk never steps from a
    // card that has already been deleted. They come from the second marking, which can differ from
    // the count the user was asked about.
    std::vector<Card*> chosen;
    for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
        if (SubsetCardHasMarkedLine(base, card, lines))
            chosen.push_back(card);
    }
    for (Card* card : chosen)
        base.DeleteCard(card);
    // Flushes once after all deletions. The status then follows at once, because this is the
    // user's own edit.
    base.FlushCardChanges();
    NoteChange(SubsetRefresh::Now);
}

void SubsetWindow::ChangeCards()
{
    // Starts empty; PrepareCardOperation fills it with the result's lines.
    BitSet lines(0);
    if (!PrepareCardOperation(lines))
        return;
    // The window's title names the line source. The source borrows `lines`, which must stay
    // unchanged while the dialog reads it.
    SubsetResultLines source(subset.GetBase(), lines, Title());
    // A local host that lives only for this one dialog run.
    AnalysisHost host;
    (void)Service<BaseCardDialogs>::Get().RunChange(subset.GetBase(), source, host, *this);
    // The run announced change 28 when it changed the base, which made the count stale.
}

void SubsetWindow::SummarizeCards()
{
    BitSet lines(0);
    if (!PrepareCardOperation(lines))
        return;
    SubsetResultLines source(subset.GetBase(), lines, Title());
    AnalysisHost host;
    (void)Service<BaseCardDialogs>::Get().RunSummarize(subset.GetBase(), source, host, *this);
}

// Delete goes through DeleteCards without a question. Because DeleteCards returns nothing, success
// is read from whether an error is pending: a card window that refused leaves the cancelled error,
// so the answer is false. An empty result leaves no error, so the answer is true.
bool SubsetWindow::RunCardOperation(CardOperation operation, const std::vector<std::string>& words,
                                    const std::function<void(const std::string&)>& refused)
{
    if (operation == CardOperation::Delete) {
        DeleteCards(false);
        return !IsErrorPending();
    }
    BitSet lines(0);
    if (!PrepareCardOperation(lines))
        return false;
    SubsetResultLines source(subset.GetBase(), lines, Title());
    AnalysisHost host;
    // The keyword engine gets the command's words and the refusal callback, and its answer is this
    // method's.
    return RunKeywordCardOperation(operation, subset.GetBase(), source, host, words, refused);
}

// --- the context menu ------------------------------------------------------------------------------------

int32_t SubsetWindow::Click(InputEvent& event, Pane* pane)
{
    // Only a context click inside the outline opens this menu; any other click goes to
    // DocumentWindow.
    OutlineView* outline = Outline();
    if (outline == nullptr || pane != outline || !IsContextClick(event))
        return DocumentWindow::Click(event, pane);
    // The menu acts on the node under the pointer: it is chosen first (its page shown).
    InputEvent at = event;
    // Makes the point relative to the outline by subtracting its position (v vertical, h
    // horizontal). For example, a click at v 120, h 40 with the outline at v 100, h 10 becomes v
    // 20, h 30.
    at.point = Point{int16_t(event.point.v - outline->Position().v), int16_t(event.point.h - outline->Position().h)};
    const int32_t row = outline->RowAtPoint(at.point);
    // Below the last row the row is negative and no node is chosen; the menu then acts on the page
    // already shown.
    if (OutlineNode* node = row >= 0 ? outline->NodeOfRow(row) : nullptr)
        outline->RevealAndSelect(node);
    (void)TrackPaneDrag(*outline, kSubsetMenuKind, at, -1);
    // The click is consumed even when the menu was dismissed.
    return 1;
}

void SubsetWindow::HandleMessage(MenuRequest& record)
{
    if (record.messageKind != kSubsetMenuKind) {
        DocumentWindow::HandleMessage(record);
        return;
    }
    // The selection commands need a selection page with a chosen selection; this is computed once
    // for all phases.
    const bool onSelection = page == SubsetPage::Selection && currentSelection >= 0;
    switch (record.phase) {
    // Phase 0 lists the items, phase 1 asks whether one is enabled, and phase 3 runs the chosen
    // one.
    case 0:
        AddMenuCommand(record, text::kNewSelection, false);
        AddMenuCommand(record, text::kMenuCopySelection, true);
        AddMenuCommand(record, text::kMenuCopySelections, false);
        AddMenuCommand(record, text::kMenuPasteSelections, false);
        AddMenuCommand(record, text::kMenuDuplicateSelection, false);
        AddMenuCommand(record, text::kMenuDeleteSelection, false);
        AddMenuCommand(record, kCommandChangeCards, true);
        AddMenuCommand(record, kCommandSummarizeCards, false);
        AddMenuCommand(record, kCommandDeleteCards, false);
        break;
    case 1: {
        // An index outside the inline commands gives command 0, which matches no item, so
        // `enabled` is left as it was.
        const int32_t command = record.index >= 0 && record.index < MenuRequest::kInlineCommands
                                    ? int32_t(record.commands[record.index])
                                    : 0;
        if (command == text::kMenuCopySelection || command == text::kMenuDuplicateSelection ||
            command == text::kMenuDeleteSelection)
            record.enabled = onSelection ? 1 : 0;
        else if (command == text::kMenuCopySelections)
            record.enabled = subset.SelectionCount() > 0 ? 1 : 0;
        else if (command == text::kMenuPasteSelections)
            record.enabled = GetClipboardSectionKind() == kPasteSelection || GetClipboardSectionKind() == kPasteSelections ? 1 : 0;
        else if (command == kCommandChangeCards || command == kCommandSummarizeCards || command == kCommandDeleteCards)
            record.enabled = subset.Formula().HasCode() && subset.GetBase().CardCount() > 0 ? 1 : 0;
        break;
    }
    case 3:
        switch (record.index) {
        // In phase 3 the record's index carries the chosen command id itself.
        case text::kNewSelection: (void)NewSelection(); break;
        case text::kMenuCopySelection: (void)CopyCurrentSelection(); break;
        case text::kMenuCopySelections: CopyAllSelections(); break;
        case text::kMenuPasteSelections: (void)PasteSelections(); break;
        case text::kMenuDuplicateSelection: (void)DuplicateCurrentSelection(); break;
        case text::kMenuDeleteSelection: (void)DeleteCurrentSelection(); break;
        case kCommandChangeCards: ChangeCards(); break;
        case kCommandSummarizeCards: SummarizeCards(); break;
        case kCommandDeleteCards: DeleteCards(true); break;
        default: DocumentWindow::HandleMessage(record); break;
        }
        break;
    default: DocumentWindow::HandleMessage(record); break;
    }
}

int32_t SubsetWindow::DeleteObjectCommand() const { return text::kMenuDeleteSubset; }

bool SubsetWindow::DeleteShownObject()
{
    // The window and its members are gone once it agreed to close.
    Subset& shown = subset;
    // Without a base there is nothing to delete from, and the subset stays.
    Base* base = GetBase();
    if (base == nullptr)
        return false;
    // A subset without a name is shown with empty text in the messages.
    const char* name = shown.GetName() != nullptr ? shown.GetName() : "";
    Message message;
    message.owner = this;
    // A subset that something else names is kept. The message offers only Cancel, and the window
    // stays open.
    if (base->Subsets().IsReferredTo(&shown)) {
        message.code = message::kSubsetInUse;
        message.AddText(name);
        message.AddNumber(text::kCancel);
        (void)ReportMessage(message);
        return false;
    }
    message.code = message::kConfirmDelete;
    message.AddText(name);
    message.AddNumber(text::kDelete);
    message.AddNumber(text::kCancel);
    // Answer 1 is Cancel, the second button, so an unattended run deletes nothing.
    message.answer = 1;  // unattended: nothing is deleted
    if (ReportMessage(message) == 1)
        return false;
    // Once the window agrees to close, `this` may be gone, so only the locals `shown` and `base`
    // are used after this line. If the window refuses to close, the subset is kept.
    if (!CommandTarget::CloseIfAllowed(this, CloseMode::WindowsOnly))
        return false;
    // The subset is deleted only after its window has closed.
    base->Subsets().Delete(&shown);
    return true;
}

}  // namespace vek
