// CommandTarget: the target tree, activation, notification broadcast, closing, hover and drag tracking.
#include "gui/CommandTarget.h"

#include <sched.h>

#include <vector>

#include "gui/Application.h"
#include "gui/MenuRequest.h"
#include "gui/Pane.h"
#include "platform/Threads.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// Process-wide, main thread only.
CommandTarget* deferredHead = nullptr;
// Each holds one pane for the whole process. The drop target is cleared when its target is
// destroyed; the hover target through ClearHoverTarget or CanClose.
Pane* dragTarget = nullptr;
Pane* dropTarget = nullptr;
Pane* hoverTarget = nullptr;

// The nesting depth of panes that drag tracking follows (the chain's array held 32 entries, its
// terminator included).
constexpr int32_t kMaxChain = 31;

// Walks enclosures outward from the pane, stopping after the first target of kind 0 (the
// application) or at 31 entries. Deeper nesting loses its outermost levels. For a button in a
// panel in a window, the chain is application, window, panel, button, and the length is 4; a null
// pane gives 0.
int32_t BuildChain(Pane* pane, CommandTarget* (&chain)[kMaxChain + 1])
{
    // Innermost first, then reversed so that the application comes first.
    CommandTarget* reversed[kMaxChain + 1];
    int32_t n = 0;
    for (CommandTarget* t = pane; t != nullptr && n < kMaxChain; ++n) {
        reversed[n] = t;
        Pane* asPane = t->Kind() == 0 ? nullptr : static_cast<Pane*>(t);
        t = asPane ? asPane->Enclosure() : nullptr;
    }
    for (int32_t i = 0; i < n; ++i)
        chain[i] = reversed[n - 1 - i];
    chain[n] = nullptr;
    return n;
}

void TargetThreadEntry(void* raw)
{
    auto* record = static_cast<TargetThread*>(raw);
    record->target->RunThread(*record, record->argument);
    // The release store pairs with the acquire load in WaitTargetThread, so RunThread's writes are
    // visible once the waiter sees running become false.
    record->running.store(false, std::memory_order_release);
}

}  // namespace

CommandTarget::CommandTarget(int32_t kind) : kind(kind) {}

CommandTarget::~CommandTarget()
{
    // A queued target unlinks itself from the deferred list, so DeleteDeferredTargets never
    // reaches a deleted target.
    if (queued) {
        for (CommandTarget** link = &deferredHead; *link; link = &(*link)->nextDeferred)
            if (*link == this) {
                *link = nextDeferred;
                break;
            }
        queued = false;
    }
    if (dropTarget == static_cast<void*>(this))
        dropTarget = nullptr;
    // Relies on each child's destructor unlinking it; otherwise firstChild would not advance.
    while (firstChild)
        delete firstChild;  // each child unlinks itself
}

void CommandTarget::Open()
{
    Notify(kNotifyOpened);
    opened = true;
}

void CommandTarget::Close() { Notify(kNotifyClosing); }

// Codes below 16 reach only the direct children, through ParentChanged. Codes of 16 and up recurse
// through each child's Notify. Unconstructed children are skipped. The answer is the last visited
// child's (or the child itself), or this when none was visited.
CommandTarget* CommandTarget::Notify(int32_t code)
{
    CommandTarget* answer = this;
    for (Pane* child = firstChild; child; child = child->next) {
        if (!child->constructed)
            continue;
        if (code < 16) {
            child->ParentChanged(code);
            answer = child;
        } else {
            answer = child->Notify(code);
        }
    }
    return answer;
}

void CommandTarget::ParentChanged(int32_t) {}

void CommandTarget::ChildChanged(int32_t code, Pane* child)
{
    // Keeps at most one active child: a child that becomes active deactivates the previous one,
    // and one that resigns is forgotten.
    if (code != kNotifyActivation || !child)
        return;
    if (child->active) {
        if (activeChild && activeChild != child)
            activeChild->SetActive(false);
        activeChild = child;
    } else if (activeChild == child) {
        activeChild = nullptr;
    }
}

void CommandTarget::BaseChanged(const ChangeNotification& notification)
{
    for (Pane* child = firstChild; child; child = child->next)
        if (child->constructed)
            child->BaseChanged(notification);
}

void CommandTarget::RunThread(TargetThread&, void*) {}
void CommandTarget::UpdateMenus() {}
int32_t CommandTarget::DoCommand(MenuItem&) { return 0; }
void CommandTarget::OpenDocument(int32_t, const FilePath&) {}
void CommandTarget::DragFeedback(int32_t, DragReference*) {}
int32_t CommandTarget::AcceptDrop(TransferData&) { return 0; }
void CommandTarget::FocusChanged(InputEvent&, int32_t) {}
int32_t CommandTarget::AdjustCursor(InputEvent&, Pane*) { return 0; }
int32_t CommandTarget::FirstClick(InputEvent&, Pane*) { return 0; }
int32_t CommandTarget::Click(InputEvent&, Pane*) { return 0; }
int32_t CommandTarget::Wheel(InputEvent&, int32_t) { return 0; }
int32_t CommandTarget::KeyDown(InputEvent&, Pane*) { return 0; }

int32_t CommandTarget::CanClose(CloseMode mode)
{
    // A closing hover target is left with a synthetic event, so it gets kHoverLeft and the pointer
    // no longer refers to it.
    if (hoverTarget && static_cast<CommandTarget*>(hoverTarget) == this) {
        InputEvent synthetic;
        SetHoverTarget(synthetic, nullptr);
    }
    // Stops at the first child that refuses; the children after it are not asked.
    for (Pane* child = firstChild; child; child = child->next)
        if (!child->CanClose(mode))
            return 0;
    return 1;
}

CommandTarget* CommandTarget::TabNotify(TabNotice&) { return this; }
CommandTarget* CommandTarget::TargetChanged(CommandTarget*, int32_t) { return this; }
CommandTarget* CommandTarget::FormatControlText(String&, Control&) { return this; }
CommandTarget* CommandTarget::ControlCommand(Control&) { return this; }
CommandTarget* CommandTarget::ControlChanged(Control&) { return this; }
CommandTarget* CommandTarget::RadioChanged(Control*, Control*) { return this; }
CommandTarget* CommandTarget::PopupNotify(PopupItemRecord&) { return this; }
CommandTarget* CommandTarget::ControlAction(Control&) { return this; }
CommandTarget* CommandTarget::ScrollChanged(ScrollNotice&) { return this; }
CommandTarget* CommandTarget::RowCount(RowRequest&) { return this; }
CommandTarget* CommandTarget::OutlineNotify(OutlineRequest&) { return this; }
void CommandTarget::HandleMessage(MenuRequest&) {}
void CommandTarget::GetContentRect(Rect&) {}
void CommandTarget::GetChildrenBounds(Point&) {}
void CommandTarget::Activate() { SetActive(true); }
int32_t CommandTarget::CanActivate() { return 0; }
void CommandTarget::ResignActive() {}

void CommandTarget::FinishConstruction()
{
    // The flag is set before Open, so the kNotifyOpened broadcast and later parent broadcasts
    // reach this target. Activation comes last and only when CanActivate allows it.
    constructed = true;
    Open();
    if (CanActivate())
        Activate();
}

void CommandTarget::PrepareDestruction()
{
    // Runs at most once after an Open. Clearing constructed last makes parents' broadcasts pass
    // this target over.
    if (!opened)
        return;
    opened = false;
    if (active) {
        ResignActive();
        SetActive(false);
    }
    Close();
    constructed = false;
}

int32_t CommandTarget::SetActive(bool flag)
{
    // Setting the same state answers 1 without a broadcast. Activation is refused with 0 when
    // CanActivate says no; deactivation is never refused.
    if (active == flag)
        return 1;
    if (flag && !CanActivate())
        return 0;
    active = flag;
    Notify(kNotifyActivation);
    return 1;
}

void CommandTarget::ActivateFirstChild()
{
    for (Pane* child = firstChild; child; child = child->next)
        if (child->CanActivate()) {
            child->Activate();
            return;
        }
}

void CommandTarget::PrependChild(Pane& child)
{
    // The first child's prev points at the last child and the last's next is null, so appending
    // needs no walk; a lone child's prev is itself.
    child.enclosure = this;
    if (!firstChild) {
        child.next = nullptr;
        child.prev = &child;
    } else {
        child.next = firstChild;
        child.prev = firstChild->prev;
        firstChild->prev = &child;
    }
    firstChild = &child;
}

void CommandTarget::AppendChild(Pane& child)
{
    if (!firstChild) {
        PrependChild(child);
        return;
    }
    child.enclosure = this;
    Pane* last = firstChild->prev;
    last->next = &child;
    child.prev = last;
    child.next = nullptr;
    firstChild->prev = &child;
}

void CommandTarget::InsertChildAfter(Pane& child, Pane& sibling)
{
    // After the last sibling, appending keeps the firstChild->prev tail link right.
    if (!sibling.next) {
        AppendChild(child);
        return;
    }
    child.enclosure = this;
    child.next = sibling.next;
    child.prev = &sibling;
    sibling.next->prev = &child;
    sibling.next = &child;
}

void CommandTarget::InsertChild(Pane& child)
{
    // Floating children stay in front: [F1, F2, A] becomes [F1, F2, new, A]. With all children
    // floating the new child is appended, with none it is prepended.
    Pane* firstFixed = firstChild;
    while (firstFixed && firstFixed->floating)
        firstFixed = firstFixed->next;
    if (!firstFixed)
        AppendChild(child);
    else if (firstFixed == firstChild)
        PrependChild(child);
    else
        InsertChildAfter(child, *firstFixed->prev);
}

void CommandTarget::RemoveChild(Pane& child)
{
    // A pane enclosed elsewhere is ignored. Removing the last child moves the tail link to its
    // predecessor.
    if (child.enclosure != this)
        return;
    if (activeChild == &child)
        activeChild = nullptr;
    Pane* last = firstChild->prev;
    if (&child == firstChild) {
        firstChild = child.next;
        if (firstChild)
            firstChild->prev = last;
    } else {
        child.prev->next = child.next;
        if (child.next)
            child.next->prev = child.prev;
        else
            firstChild->prev = child.prev;
    }
    child.next = nullptr;
    child.prev = nullptr;
    child.enclosure = nullptr;
}

int32_t CommandTarget::CanCloseChildren(CloseMode mode)
{
    // A child's answer may close others at once (a base status window closes the base's other
    // windows): those are passed over, and no link of a closed child is followed.
    std::vector<Pane*> children;
    for (Pane* child = firstChild; child; child = child->next)
        children.push_back(child);
    for (Pane* child : children) {
        bool stillChild = false;
        for (Pane* present = firstChild; present && !stillChild; present = present->next)
            stillChild = present == child;
        if (stillChild && !DeferClose(*child, mode))
            return 0;
    }
    return 1;
}

int32_t CommandTarget::CloseIfAllowed(CommandTarget* target, CloseMode mode)
{
    // A null target counts as agreed, and an agreeing target is deleted at once.
    if (!target)
        return 1;
    if (!target->CanClose(mode))
        return 0;
    delete target;
    return 1;
}

int32_t CommandTarget::DeferClose(CommandTarget& target, CloseMode mode)
{
    // A target already queued answers 1 without being asked again, so it is never queued twice;
    // the queue is LIFO.
    if (target.queued)
        return 1;
    if (!target.CanClose(mode))
        return 0;
    target.nextDeferred = deferredHead;
    deferredHead = &target;
    target.queued = true;
    return 1;
}

int32_t CommandTarget::DeleteDeferredTargets()
{
    int32_t deleted = 0;
    while (deferredHead) {
        CommandTarget* target = deferredHead;
        deferredHead = target->nextDeferred;
        // Clearing queued before the delete makes the destructor skip its unlink search. Children
        // that are themselves queued unlink from the list when their parent deletes them.
        target->queued = false;
        delete target;
        ++deleted;
    }
    return deleted;
}

bool CommandTarget::HasDeferredTargets() { return deferredHead != nullptr; }

void CommandTarget::SetHoverTarget(InputEvent& event, Pane* pane)
{
    // The old pane gets kHoverLeft before the new one gets kHoverEntered. The same pane again gets
    // kHoverMoved; null twice calls nothing.
    if (pane != hoverTarget) {
        Pane* old = hoverTarget;
        hoverTarget = pane;
        if (old)
            old->FocusChanged(event, kHoverLeft);
        if (pane)
            pane->FocusChanged(event, kHoverEntered);
    } else if (pane) {
        pane->FocusChanged(event, kHoverMoved);
    }
}

Pane* CommandTarget::HoverTarget() { return hoverTarget; }

void CommandTarget::ClearHoverTarget(Pane& pane)
{
    if (hoverTarget == &pane)
        hoverTarget = nullptr;
}

void CommandTarget::SetDragTarget(Pane* pane, DragReference* drag)
{
    if (pane == dragTarget) {
        if (pane)
            pane->DragFeedback(kDragInside, drag);
        return;
    }
    CommandTarget* oldChain[kMaxChain + 1];
    CommandTarget* newChain[kMaxChain + 1];
    int32_t oldLength = BuildChain(dragTarget, oldChain);
    int32_t newLength = BuildChain(pane, newChain);
    // Only the non-shared tails get feedback, left innermost first and entered outermost first.
    // Moving from application, W, P, B to application, W, Q gives common 2: B then P are left, and
    // Q is entered.
    int32_t common = 0;
    while (common < oldLength && common < newLength && oldChain[common] == newChain[common])
        ++common;
    for (int32_t i = oldLength - 1; i >= common; --i)
        oldChain[i]->DragFeedback(kDragLeft, drag);
    for (int32_t i = common; i < newLength; ++i)
        newChain[i]->DragFeedback(kDragEntered, drag);
    dragTarget = pane;
}

void CommandTarget::DropOnDragTarget()
{
    // The drag target stays set; only a non-null target is told of the drop.
    dropTarget = dragTarget;
    if (dropTarget)
        dropTarget->DragFeedback(kDragDropped, nullptr);
}

Pane* CommandTarget::DragTarget() { return dragTarget; }
Pane* CommandTarget::DropTarget() { return dropTarget; }

void CommandTarget::StartTargetThread(TargetThread& record, CommandTarget& target, void* argument)
{
    record.target = &target;
    record.argument = argument;
    record.stopRequested.store(false, std::memory_order_relaxed);
    // running is set before the start so a wait begun at once still waits. A failed start,
    // signalled by a default pthread_t, resets it.
    record.running.store(true, std::memory_order_release);
    if (StartDetachedThread(TargetThreadEntry, &record) == pthread_t())
        record.running.store(false, std::memory_order_release);
}

void CommandTarget::WaitTargetThread(TargetThread& record)
{
    // The wait ends only when RunThread returns, spinning with sched_yield meanwhile.
    record.stopRequested.store(true, std::memory_order_release);
    while (record.running.load(std::memory_order_acquire))
        sched_yield();
}

void AddMenuCommand(MenuRequest& request, int32_t code, bool separator)
{
    // Commands held elsewhere are first copied into the inline buffer, up to kInlineCommands
    // entries or the first zero.
    if (request.commands != request.inlineCommands) {
        int32_t n = 0;
        while (n < MenuRequest::kInlineCommands && request.commands[n] != 0) {
            request.inlineCommands[n] = request.commands[n];
            ++n;
        }
        request.inlineCommands[n] = 0;
        request.commands = request.inlineCommands;
    }
    int32_t n = 0;
    while (request.commands[n] != 0)
        ++n;
    // With at most 61 entries present, a separator, the code and the terminator reach index 63 at
    // most.
    if (n > 61)
        return;
    // A separator only after a command (never first, never after another separator).
    if (separator && n > 0 && int16_t(request.commands[n - 1]) > 0)
        request.commands[n++] = kMenuSeparator;
    // The code is stored in 16 bits, so kCommandQuit (-14) is stored as 65522 and reads negative
    // as int16, which means no separator is ever added after a standard command.
    request.commands[n++] = uint16_t(code);
    request.commands[n] = 0;
}

}  // namespace vek
