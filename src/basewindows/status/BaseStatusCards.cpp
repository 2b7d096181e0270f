// BaseStatusWindow's card operations: the base's own window stands for every card of the base, so the
// card commands of its menu and the commands `aggregate`, `transform` and `deleteData` on "base" act
// on all of them.
#include <string>
#include <vector>

#include "analysis/AnalysisHost.h"
#include "analysis/batch/BatchLineSource.h"
#include "analysis/batch/KeywordCardOperation.h"
#include "docwindows/dialogs/BaseCardDialogs.h"
#include "basewindows/status/BaseStatusWindow.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"

namespace vek {

void BaseStatusWindow::UpdateMenus()
{
    DocumentWindow::UpdateMenus();
    if (link == nullptr || GetBase() == nullptr || GetBase()->CardCount() == 0)
        return;
    for (int32_t command : {kCommandChangeCards, kCommandSummarizeCards, kCommandDeleteCards})
        EnableMenuItem(FindMenuItemByText(command));
}

// Shared gate of every card operation: each card window of the base is asked to close, the filter
// accepting all cards. It returns false when one stays open, setting a cancelled error so a
// command text stops, or when an error is already pending.
bool BaseStatusWindow::PrepareCardOperation()
{
    Base* base = GetBase();
    if (base == nullptr || link == nullptr)
        return false;
    if (!CloseCardWindowsOfCards(*base, [](const Card*) { return true; })) {
        // The user kept a card window open: nothing is done, and a command text stops here.
        SetCancelledError();
        return false;
    }
    return !IsErrorPending();
}

void BaseStatusWindow::ChangeCards()
{
    // An empty base returns before any card window is asked to close.
    if (GetBase() == nullptr || GetBase()->CardCount() == 0 || !PrepareCardOperation())
        return;
    BaseLineSource lines(*GetBase(), Title().c_str());
    AnalysisHost host;
    (void)Service<BaseCardDialogs>::Get().RunChange(*GetBase(), lines, host, *this);
}

void BaseStatusWindow::SummarizeCards()
{
    if (GetBase() == nullptr || GetBase()->CardCount() == 0 || !PrepareCardOperation())
        return;
    BaseLineSource lines(*GetBase(), Title().c_str());
    AnalysisHost host;
    (void)Service<BaseCardDialogs>::Get().RunSummarize(*GetBase(), lines, host, *this);
}

void BaseStatusWindow::DeleteCards(bool ask)
{
    Base* base = GetBase();
    if (base == nullptr || link == nullptr)
        return;
    const int32_t count = base->CardCount();
    if (count == 0)
        return;
    // The question, showing the card count, comes before card windows are closed, so a refusal
    // leaves them open.
    if (ask && !ConfirmWithCount(text::kCountOfCards, count))
        return;
    if (!PrepareCardOperation())
        return;
    base->DeleteAllCards();
    // kChangeCards lets listeners react; this window's own BaseChanged marks its figures invalid,
    // so the next tick recounts them.
    base->HandleChange(ChangeRecord(kChangeCards, base));
}

bool BaseStatusWindow::RunCardOperation(CardOperation operation, const std::vector<std::string>& words,
                                        const std::function<void(const std::string&)>& refused)
{
    Base* base = GetBase();
    if (base == nullptr || link == nullptr)
        return false;
    if (operation == CardOperation::Delete) {
        // A command never asks. Success is judged only by no error pending afterwards, so an empty
        // base, where DeleteCards returns early, still counts as success.
        DeleteCards(false);
        return !IsErrorPending();
    }
    if (!PrepareCardOperation())
        return false;
    // The other operations read the base through a line source named with the window's title and
    // hand the words and the refusal callback on, returning the keyword runner's result.
    BaseLineSource lines(*base, Title().c_str());
    AnalysisHost host;
    return RunKeywordCardOperation(operation, *base, lines, host, words, refused);
}

}  // namespace vek
