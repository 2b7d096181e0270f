// TableWindow: the window's own subsets at work: what their changes do to the result, their idle
// results, and the clipboard's "## Subset" blocks.
#include "docwindows/table/TableWindow.h"

#include "docwindows/DefinitionBlocks.h"
#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/TablePanelControls.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/OutOfMemory.h"
#include "foundation/messages/PendingError.h"
#include "foundation/services/Clock.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/selections/SubsetList.h"

namespace vek {

namespace {

bool ListHoldsSubset(const SubsetList& list, const Subset* subset)
{
    // By address only: the subset of a deletion may be gone by the time a queued change arrives.
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (list.GetAt(i) == subset)
            return true;
    }
    return false;
}

bool IsSubsetPasteKind(int32_t kind) { return kind == kPasteSubset || kind == kPasteSubsets; }

}  // namespace

bool TableWindow::PanelShowsSubsets() const
{
    return windowSubsets != nullptr && panelControls != nullptr && panelControls->HasSubsetPopup() &&
           panelControls->SubsetPopup().IsVisible();
}

bool TableWindow::CopyWindowSubsets()
{
    if (windowSubsets == nullptr || windowSubsets->Count() == 0)
        return false;
    return CatchOutOfMemory(false, [&] {
        WriteSubsetsToClipboard(*windowSubsets);
        return true;
    });
}

int32_t TableWindow::PasteWindowSubsets()
{
    if (windowSubsets == nullptr)
        return 0;
    const int32_t before = windowSubsets->Count();
    // A damaged block ends the reading; the blocks before it stay, as a paste into a list does.
    (void)CatchOutOfMemory(false, [&] { return ReadSubsetsFromClipboard(*windowSubsets); });
    if (panelControls != nullptr && panelControls->HasSubsetPopup())
        panelControls->SubsetPopup().SetItemCount(windowSubsets->Count());
    if (IsErrorPending())
        ReportPendingError();
    return windowSubsets->Count() - before;
}

void TableWindow::WindowSubsetsChanged(const ChangeRecord& record)
{
    if (windowSubsets == nullptr || windowSubsets->Count() == 0 || record.base != GetBase())
        return;
    if (record.code < kChangeSubset || record.code > kChangeSubsetDeleted)
        return;
    const SubsetPayload* payload = record.Get<SubsetPayload>();
    if (payload == nullptr)
        return;
    // Another window's own subsets are nothing to this one; a deleted subset may have been named by
    // any formula here, and is no longer in a list to be found.
    const bool ours = ListHoldsSubset(*windowSubsets, payload->subset) ||
                      ListHoldsSubset(record.base->Subsets(), payload->subset) || record.code == kChangeSubsetDeleted;
    if (!ours)
        return;
    subsetsChanged = true;
    MarkOutOfDate();
}

void TableWindow::WindowSubsetsTick()
{
    if (windowSubsets == nullptr)
        return;
    windowSubsets->ReleaseIdleResults(CurrentTimeMs());
    // Only a window on screen recalculates by itself; a hidden one computes when it is asked to.
    if (!subsetsChanged || windowSubsets->Count() == 0 || !IsVisible() || bodyView == nullptr || !bodyView->IsVisible())
        return;
    const Base* shownBase = GetBase();
    if (shownBase == nullptr || shownBase->IsBusy())
        return;
    subsetsChanged = false;
    (void)RecalculateIfNeeded(false);
}

void TableWindow::UpdateWindowSubsetMenus()
{
    if (!PanelShowsSubsets() || editField != nullptr)
        return;
    const Control* focused = FocusedControl();
    if (dynamic_cast<const TextField*>(focused) != nullptr)
        return;
    const int32_t kind = GetClipboardSectionKind();
    if (IsSubsetPasteKind(kind)) {
        MenuItem* paste = FindMenuItemByCommand(kCommandPaste);
        SetMenuItemNoun(paste, kind);
        EnableMenuItem(paste);
    }
    // Copy takes the subsets while their popup is the control in use; otherwise it copies the table.
    if (focused == &panelControls->SubsetPopup() && windowSubsets->Count() > 0) {
        MenuItem* copy = FindMenuItemByCommand(kCommandCopy);
        SetMenuItemNoun(copy, windowSubsets->Count() > 1 ? kPasteSubsets : kPasteSubset);
        EnableMenuItem(copy);
    }
}

int32_t TableWindow::WindowSubsetsCommand(MenuItem& item)
{
    if (!PanelShowsSubsets() || editField != nullptr || dynamic_cast<const TextField*>(FocusedControl()) != nullptr)
        return -1;
    if (item.Command() == kCommandPaste && IsSubsetPasteKind(GetClipboardSectionKind()))
        return PasteWindowSubsets() > 0 ? 1 : 0;
    if (item.Command() == kCommandCopy && FocusedControl() == &panelControls->SubsetPopup() && windowSubsets->Count() > 0)
        return CopyWindowSubsets() ? 1 : 0;
    return -1;
}

}  // namespace vek
