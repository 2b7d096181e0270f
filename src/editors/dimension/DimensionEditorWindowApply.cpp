// DimensionEditorWindow: whether the tree differs from the dimension, the duplicate check, closing, and
// the apply that writes the tree into the base as one change.
#include "editors/dimension/DimensionEditorWindow.h"

#include <new>
#include <string>
#include <unordered_map>

#include "foundation/memory/BitSet.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/OutOfMemory.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/HeapText.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/dimensions/Component.h"
#include "model/dimensions/Dimension.h"

namespace vek {

namespace {

// A node is an empty row (the placeholder, or a new row nobody typed into) when it has no code part
// but the proposed one, no text, no host code, no children and stands for no component; such rows
// are not written, and do not count as a change.
bool IsEmptyComponentRow(const ComponentNode& n)
{
    return (n.codePart.empty() || n.proposed) && n.text.empty() && n.host.empty() && n.firstChild == kNoNode &&
           n.component == ComponentNode::kNoComponent;
}

std::string FoldedComponentKey(std::string_view text, int32_t mode)
{
    std::string key(text);
    if (mode != kCaseExact)
        CStrChangeCase(key.data(), kCaseUpper);
    return key;
}

// What an apply writes for one node, made before anything in the base changes.
struct PreparedComponentNode {
    uint32_t node = kNoNode;
    Component* component = nullptr;
    bool made = false;  // a new component, freed again when the apply gives up
    HeapText code = nullptr;
    HeapText text = nullptr;
    HeapText host = nullptr;
};

// Frees what a prepared node holds that is not yet in the base.
void ReleasePreparedComponent(Base& base, PreparedComponentNode& prepared)
{
    SetHeapText(prepared.code, nullptr);
    SetHeapText(prepared.text, nullptr);
    SetHeapText(prepared.host, nullptr);
    if (prepared.made && prepared.component != nullptr)
        base.FreeComponent(prepared.component);
    prepared.component = nullptr;
}

// A new heap text of the string; false only when a non-empty text could not be had.
bool MakeComponentHeapText(HeapText& out, const std::string& text)
{
    out = text.empty() ? nullptr : NewHeapTextFromBytes(text.data(), static_cast<int32_t>(text.size()));
    return text.empty() || out != nullptr;
}

}  // namespace

std::string DimensionEditorWindow::CodeKey(std::string_view code) const
{
    return FoldedComponentKey(code, EditedDimension().CodeMode());
}

std::string DimensionEditorWindow::HostKey(std::string_view host) const
{
    return FoldedComponentKey(host, EditedDimension().HostMode());
}

// --- changes against the dimension --------------------------------------------------------------------------

bool DimensionEditorWindow::TreeDiffers() const
{
    const Dimension& shown = EditedDimension();
    const RecordPool& pool = base.ComponentPool();
    Component* root = base.Root(dimension);
    Component* c = root->NextInSubtree(pool, root);
    for (uint32_t n : NodesInPreorder()) {
        const ComponentNode& node = nodes[n];
        if (IsEmptyComponentRow(node))
            continue;
        if (c == root || node.component != c->number)
            return true;
        const char* code = c->code != nullptr ? c->code : "";
        if (Converted(FullCode(n), shown.CodeMode()) != code ||
            Converted(node.text, shown.TextMode()) != (c->text != nullptr ? c->text : "") ||
            Converted(node.host, shown.HostMode()) != (c->host != nullptr ? c->host : ""))
            return true;
        c = c->NextInSubtree(pool, root);
    }
    return c != root;
}

bool DimensionEditorWindow::PropertiesDiffer() const
{
    const Dimension& shown = EditedDimension();
    return displayMode != shown.OptionI() || codeColumn->Width() != shown.GetCodeWidth() ||
           textColumn->Width() != shown.GetTextWidth() || hostColumn->Width() != shown.GetHostWidth();
}

void DimensionEditorWindow::WritePropertiesToDimension()
{
    Dimension& shown = EditedDimension();
    shown.SetOptionI(displayMode);
    shown.SetCodeWidth(codeColumn->Width());
    shown.SetTextWidth(textColumn->Width());
    shown.SetHostWidth(hostColumn->Width());
}

// --- the duplicate check ------------------------------------------------------------------------------------

DuplicateCheckAnswer DimensionEditorWindow::CheckDuplicates()
{
    std::unordered_map<std::string, uint32_t> codes;
    std::unordered_map<std::string, uint32_t> hosts;
    uint32_t first = kNoNode;
    uint32_t second = kNoNode;
    int32_t code = 0;
    std::string shown;
    const bool checked = CatchOutOfMemory(false, [&] {
        if (failDuplicateTables)
            throw std::bad_alloc();
        const std::vector<uint32_t> order = NodesInPreorder();
        codes.reserve(order.size());
        for (uint32_t n : order) {
            // A row that is not applied clashes with nothing.
            if (nodes[n].codePart.empty() || IsEmptyComponentRow(nodes[n]))
                continue;
            const std::string full = FullCode(n);
            const auto [at, fresh] = codes.emplace(CodeKey(full), n);
            if (!fresh) {
                first = at->second;
                second = n;
                code = message::kDuplicateComponentCode;
                shown = full;
                break;
            }
        }
        if (code == 0) {
            hosts.reserve(order.size());
            for (uint32_t n : order) {
                if (nodes[n].host.empty())
                    continue;
                const auto [at, fresh] = hosts.emplace(HostKey(nodes[n].host), n);
                if (!fresh) {
                    first = at->second;
                    second = n;
                    code = message::kDuplicateComponentHost;
                    shown = nodes[n].host;
                    break;
                }
            }
        }
        return true;
    });
    if (!checked) {
        // Without its tables the check cannot say the tree is clean; the edit stays in the window
        // for the user to apply once memory is back.
        ReportPendingError();
        return DuplicateCheckAnswer::KeepWindow;
    }
    if (code == 0)
        return DuplicateCheckAnswer::Clean;
    Message message;
    message.code = code;
    message.AddText(shown.c_str());
    message.AddText(Title().c_str());
    message.owner = this;
    if (quiet) {
        base.ShowErrorAlert(message);
        return DuplicateCheckAnswer::CloseWithoutApplying;
    }
    OpenAncestors(first);
    OpenAncestors(second);
    RebuildRows();
    message.AddNumber(text::kShowDuplicate);
    message.AddNumber(text::kCloseWithoutApplying);
    // Unattended, the edit stays: giving it up would destroy what was typed.
    message.answer = 0;
    if (ReportMessage(message) == 1)
        return DuplicateCheckAnswer::CloseWithoutApplying;
    RevealNode(first);
    return DuplicateCheckAnswer::KeepWindow;
}

// --- closing ------------------------------------------------------------------------------------------------

int32_t DimensionEditorWindow::CanClose(CloseMode mode)
{
    BeginCellEdit(-1, -1);
    if (mode == CloseMode::WindowsOnly || !constructed)
        return TableWindow::CanClose(mode);
    const bool treeChanged = TreeDiffers();
    if (!treeChanged && !PropertiesDiffer())
        return TableWindow::CanClose(mode);
    if (treeChanged) {
        const DuplicateCheckAnswer check = CheckDuplicates();
        if (check == DuplicateCheckAnswer::KeepWindow)
            return 0;
        if (check == DuplicateCheckAnswer::CloseWithoutApplying)
            return TableWindow::CanClose(mode);
    }
    if (mode != CloseMode::PressDefault) {
        const int32_t answer =
            AskSaveChanges(this, message::kSaveObjectChanges, Title().c_str(), SaveChangesButtons::Applied);
        if (answer == 1)
            return 0;
        if (answer == 2)
            return TableWindow::CanClose(mode);
    }
    if (PropertiesDiffer())
        WritePropertiesToDimension();
    if (treeChanged && !Apply())
        return 0;
    return TableWindow::CanClose(mode);
}

// --- the apply ----------------------------------------------------------------------------------------------

bool DimensionEditorWindow::ConfirmRemovedUnused(BitSet& gone)
{
    BitSet used;
    base.MarkUsedComponents(used, dimension);
    if (IsErrorPending())
        return false;
    const RecordPool& pool = base.ComponentPool();
    Component* root = base.Root(dimension);
    for (Component* c = root->NextInSubtree(pool, root); c != root; c = c->NextInSubtree(pool, root)) {
        if (!gone.GetBit(int32_t(c->number)) || !used.GetBit(int32_t(c->number)))
            continue;
        Message message;
        message.code = message::kComponentInUse;
        message.AddText(c->code != nullptr ? c->code : "");
        message.owner = this;
        if (quiet) {
            base.ShowErrorAlert(message);
        } else {
            message.AddNumber(text::kCancel);
            ReportMessage(message);
        }
        return false;
    }
    return true;
}

void DimensionEditorWindow::BroadcastOwn(int32_t code, const BitSet* gone)
{
    ++ownBroadcastDepth;
    ChangeRecord record(code, &base);
    record.dimension = dimension;
    if (gone != nullptr)
        record.payload = DeletedComponentsPayload{gone};
    base.HandleChange(record);
    --ownBroadcastDepth;
}

bool DimensionEditorWindow::Apply()
{
    BeginCellEdit(-1, -1);
    const Dimension& shown = EditedDimension();
    const RecordPool& pool = base.ComponentPool();
    Component* root = base.Root(dimension);
    std::vector<PreparedComponentNode> prepared;
    BitSet gone;
    enum class Preparation { Ready, Refused, Failed };
    const Preparation preparation = CatchOutOfMemory(Preparation::Failed, [&] {
        const std::vector<uint32_t> order = NodesInPreorder();
        // A node without a code of its own cannot be written, and its children would have no parent
        // to hang from: the apply is refused before anything changes.
        for (uint32_t n : order) {
            if (!nodes[n].codePart.empty() || IsEmptyComponentRow(nodes[n]))
                continue;
            RevealNode(n);
            Message message;
            message.code = message::kComponentWithoutCode;
            message.AddText(nodes[n].text.c_str());
            message.AddText(Title().c_str());
            message.owner = this;
            if (quiet)
                base.ShowErrorAlert(message);
            else
                ReportMessage(message);
            return Preparation::Refused;
        }
        // The components that leave the dimension: every one of it that no node stands for.
        if (!gone.Resize(pool.ElementCount())) {
            SetOutOfMemoryError();
            return Preparation::Failed;
        }
        for (Component* c = root->NextInSubtree(pool, root); c != root; c = c->NextInSubtree(pool, root))
            gone.SetBit(int32_t(c->number), true);
        for (uint32_t n : order) {
            const uint32_t component = nodes[n].component;
            if (component != ComponentNode::kNoComponent && component < uint32_t(pool.ElementCount()))
                gone.SetBit(int32_t(component), false);
        }
        if (!ConfirmRemovedUnused(gone))
            return Preparation::Refused;

        // Everything the base will hold is made first: a failure here frees it again and leaves the
        // dimension as it was.
        prepared.reserve(order.size());
        bool complete = true;
        for (uint32_t n : order) {
            const ComponentNode& node = nodes[n];
            if (IsEmptyComponentRow(node))
                continue;
            PreparedComponentNode& p = prepared.emplace_back();
            p.node = n;
            if (node.component != ComponentNode::kNoComponent) {
                p.component = base.ComponentAt(node.component);
            } else {
                if (newComponentsLeft == 0) {
                    complete = false;
                    break;
                }
                if (newComponentsLeft > 0)
                    --newComponentsLeft;
                p.component = base.AllocComponent();
                p.made = p.component != nullptr;
            }
            if (p.component == nullptr || !MakeComponentHeapText(p.code, Converted(FullCode(n), shown.CodeMode())) ||
                !MakeComponentHeapText(p.text, Converted(node.text, shown.TextMode())) ||
                !MakeComponentHeapText(p.host, Converted(node.host, shown.HostMode()))) {
                complete = false;
                break;
            }
        }
        if (!complete) {
            if (!IsErrorPending())
                SetOutOfMemoryError();
            return Preparation::Failed;
        }
        // The map that change 13 names the new codes by.
        nodeMap.clear();
        nodeMap.reserve(prepared.size());
        for (const PreparedComponentNode& p : prepared) {
            if (p.component != nullptr && !p.made)
                nodeMap.emplace(p.component->number, p.node);
        }
        return Preparation::Ready;
    });
    if (preparation != Preparation::Ready) {
        nodeMap.clear();
        for (PreparedComponentNode& p : prepared)
            ReleasePreparedComponent(base, p);
        if (preparation == Preparation::Failed)
            ReportPendingError();
        return false;
    }

    // From here on nothing is allocated, so nothing can fail halfway.
    bool anyGone = false;
    for (Component* c = root->NextInSubtree(pool, root); c != root && !anyGone; c = c->NextInSubtree(pool, root))
        anyGone = gone.GetBit(int32_t(c->number));
    if (anyGone)
        BroadcastOwn(kChangeComponentsDeleted, &gone);
    // Texts naming the components by their old codes follow while the dimension still holds them.
    BroadcastCodeRewrite();
    nodeMap.clear();
    std::vector<Component*> leaving;
    for (Component* c = root->NextInSubtree(pool, root); c != root; c = c->NextInSubtree(pool, root)) {
        if (gone.GetBit(int32_t(c->number)))
            leaving.push_back(c);
    }
    root->firstChild = kNoRecord;
    for (PreparedComponentNode& p : prepared) {
        Component* c = p.component;
        std::swap(c->code, p.code);
        std::swap(c->text, p.text);
        std::swap(c->host, p.host);
        c->firstChild = kNoRecord;
        c->nextSibling = kNoRecord;
        c->prevSibling = c->number;
        c->parent = kNoRecord;
        const uint32_t parentNode = nodes[p.node].parent;
        Component* parent = parentNode == RootNode() ? root : base.ComponentAt(nodes[parentNode].component);
        c->AppendChild(pool, parent);
        nodes[p.node].component = c->number;
        p.made = false;
        // The old texts are what the swap left here.
        ReleasePreparedComponent(base, p);
    }
    for (Component* c : leaving)
        base.FreeComponent(c);
    removed.clear();
    base.SetDimensionChanged(dimension);
    base.RebuildComponentIndexes(dimension);
    base.UpdateDimensionsInUse();
    BroadcastOwn(kChangeComponents, nullptr);
    // A text that could not follow for want of memory is said once the tree is in place.
    if (IsErrorPending())
        ReportPendingError();
    return true;
}

}  // namespace vek
