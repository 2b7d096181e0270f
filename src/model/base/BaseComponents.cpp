// Components of a base: the pool, creating and deleting, lookups, formatting, trees, generated codes.
#include "model/base/Base.h"

#include <cstring>
#include <string>

#include "foundation/memory/BitSet.h"
#include "foundation/strings/CString.h"
#include "foundation/numbers/CursorWriters.h"
#include "foundation/services/DisplayServices.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "model/base/BaseFileHooks.h"
#include "model/links/BaseLinkRegistry.h"
#include "model/cards/Card.h"
#include "model/cards/CardFilter.h"
#include "model/dimensions/Dimension.h"
#include "model/base/ModelServices.h"

namespace vek {

namespace {

// Typed texts are looked up with at most this many bytes.
constexpr int32_t kLookupLimit = 255;
// Passed to LogOperation when AddComponentLinked meets a code that already exists and creates
// nothing.
constexpr int32_t kLogSkipped = 8;

// UTF-8 continuation bytes have the form 10xxxxxx. Masking the top two bits leaves 0x80 only for
// them: for example, 0xA9 & 0xC0 = 0x80 gives true, and 'A' (0x41) & 0xC0 = 0x00 gives false.
bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Cuts a string to at most n bytes at a character boundary.
void CutAtCharacter(String& text, int32_t n)
{
    if (text.Length() <= n)
        return;
    // Steps back while the byte at n continues a character, so the cut falls before a lead byte.
    // For example, with n = 255 and a two-byte character at bytes 254 and 255, byte 255 is a
    // continuation byte, so n becomes 254 and 254 bytes remain.
    while (n > 0 && IsContinuationByte(text.CStr()[n]))
        --n;
    text.Truncate(n);
}

// Display combinations 1, 4, 5 and 6 are the ones whose case in FormatComponentExact writes the
// host.
bool DisplayShowsHost(int32_t display)
{
    return display == 1 || display == 4 || display == 5 || display == 6;
}

// Display combinations 2, 3, 4 and 6 are the ones whose case in FormatComponentExact writes the
// text.
bool DisplayShowsText(int32_t display)
{
    return display == 2 || display == 3 || display == 4 || display == 6;
}

}  // namespace

// --- Pool ------------------------------------------------------------------------------------------

Component* Base::AllocComponent()
{
    // A number is only new when the free list is empty. A reused number already fit the width that
    // was in force when it was first handed out.
    if (componentPool.FreeHead() == kNoRecord) {
        // A new number must fit the lines' component width; widen every line before it exists.
        uint32_t number = componentPool.NextNewIndex();
        // The width is picked from the thresholds: 4 bytes from kWidenTo4Bytes up, 3 bytes from
        // kWidenTo3Bytes up, and 2 bytes below that.
        int32_t width = number >= kWidenTo4Bytes ? 4 : number >= kWidenTo3Bytes ? 3 : 2;
        if (width > ComponentWidth()) {
            WidenComponentWidth(width);
            // If widening did not reach the needed width, nothing is allocated, so no component
            // gets a number that the lines cannot hold.
            if (ComponentWidth() < width)
                return nullptr;
        }
    }
    auto* component = static_cast<Component*>(componentPool.Alloc());
    if (component == nullptr) {
        // Keeps an earlier pending error instead of replacing it with out-of-memory.
        if (!IsErrorPending())
            SetOutOfMemoryError();
        return nullptr;
    }
    // Alloc zeroed the texts and set number and nextSibling.
    component->prevSibling = component->number;
    // The new component is detached. AddComponentLinked links it under a parent or after a
    // sibling.
    component->parent = kNoRecord;
    component->firstChild = kNoRecord;
    return component;
}

// The three heap texts are released before the number goes back onto the free list. DeleteSubtree
// unlinks the record from its tree before calling this.
void Base::FreeComponent(Component* component)
{
    SetHeapText(component->code, nullptr);
    SetHeapText(component->text, nullptr);
    SetHeapText(component->host, nullptr);
    componentPool.Free(component->number);
}

int32_t Base::CountComponentsInUse() const
{
    // The pool count includes one root per dimension and every free record, and both are taken
    // off. For example, 50 elements with 10 free leaves 40 minus the number of dimensions.
    return componentPool.ElementCount() - int32_t(kDimensionCount) - componentPool.FreeCount();
}

void Base::MarkLiveComponents(BitSet& set) const
{
    // The set is sized to every pool number, roots and free records included, so it can be indexed
    // by any component number.
    if (!set.Resize(componentPool.ElementCount())) {
        SetOutOfMemoryError();
        return;
    }
    if (IsErrorPending())
        return;
    // Every number starts out live, roots included. Then each record on the free list, which is
    // chained through nextSibling, is cleared.
    set.SetAll(1);
    for (uint32_t free = componentPool.FreeHead(); free != kNoRecord; free = ComponentAt(free)->nextSibling)
        set.SetBit(int32_t(free), false);
}

// --- Creating and deleting -------------------------------------------------------------------------

uint32_t Base::FindParentByCodePrefix(int32_t d, const char* code) const
{
    // Returns the component whose code is the longest proper prefix of code. For "3010", it tries
    // "301", "30" and "3", and returns the first one that exists. If none exists, it returns d,
    // which is the root's number.
    const Dimension& dimension = GetDimension(d);
    String prefix;
    prefix.AssignCStr(code);
    // Shorten by one character at a time, never leaving half a character.
    int32_t n = prefix.Length();
    // With n <= 1 no shorter prefix of at least one byte is left to try.
    while (n > 1) {
        --n;
        while (n > 0 && IsContinuationByte(prefix.CStr()[n]))
            --n;
        // Stepping back reached the start, so the first character is the whole remaining prefix.
        // For example, for the bytes C3 A9 31 ("é1") it tries "é" and then stops here.
        if (n == 0)
            break;
        prefix.Truncate(n);
        if (const Component* parent = dimension.FindByCode(prefix.CStr()))
            return parent->number;
    }
    return uint32_t(d);
}

Component* Base::AddComponent(int32_t d, const char* code, const char* text, const char* host)
{
    return AddComponentLinked(d, code, text, host, nullptr);
}

Component* Base::AddComponentAfter(int32_t d, const char* code, const char* text, const char* host,
                                   Component* sibling)
{
    // A null sibling is rejected so that placing by code prefix stays the job of AddComponent.
    if (sibling == nullptr)
        return nullptr;
    return AddComponentLinked(d, code, text, host, sibling);
}

Component* Base::AddComponentLinked(int32_t d, const char* code, const char* text, const char* host,
                                    Component* sibling)
{
    if (d < 0 || d >= int32_t(kDimensionCount))
        return nullptr;
    Dimension& dimension = GetDimension(d);
    String codeText;
    std::string textText(text != nullptr ? text : "");
    String hostText;
    codeText.AssignCStr(code);
    hostText.AssignCStr(host);
    // Normalizing can change all three texts. A code that becomes empty is refused below.
    dimension.NormalizeTexts(codeText, textText, hostText);
    if (codeText.IsEmpty())
        return nullptr;

    // An existing code returns that component without creating anything or changing its texts.
    // Only adds placed by code prefix are logged.
    if (Component* existing = dimension.FindByCode(codeText.CStr())) {
        if (sibling == nullptr && logHandler)
            LogOperation("duplicate component", codeText.CStr(), kLogSkipped);
        return existing;
    }
    // A host already in use is reported, and then the component is created without a host instead
    // of being refused.
    if (!hostText.IsEmpty() && dimension.FindByHost(hostText.CStr()) != nullptr) {
        Message message;
        message.code = message::kDuplicateHost;
        message.AddText(hostText.CStr());
        String name;
        DimensionSingularName(d, name);
        message.AddText(name.CStr());
        ShowErrorAlert(message);
        hostText.SetLength(0);
    }

    Component* component = AllocComponent();
    if (component == nullptr)
        return nullptr;
    SetHeapTextFromString(component->code, codeText);
    SetHeapTextFromBytes(component->text, textText.data(), int32_t(textText.size()));
    SetHeapTextFromString(component->host, hostText);
    // The code must be stored. A null text or host is accepted only when its source was empty.
    // Otherwise storing failed, and the half-made component is freed.
    if (component->code == nullptr || (component->text == nullptr && !textText.empty()) ||
        (component->host == nullptr && !hostText.IsEmpty())) {
        FreeComponent(component);
        if (!IsErrorPending())
            SetOutOfMemoryError();
        return nullptr;
    }
    // With a sibling, the new component goes right after it. Without one, it becomes the last
    // child of the component whose code is its longest existing prefix, or of the root.
    if (sibling != nullptr)
        component->InsertAfter(componentPool, sibling);
    else
        component->AppendChild(componentPool, ComponentAt(FindParentByCodePrefix(d, codeText.CStr())));

    dimension.IndexComponent(component);
    dimensionChanged[size_t(d)] = true;
    // A top-level component that is now the root's first child, that is the first one in an empty
    // dimension, changes which dimensions are in use.
    if (sibling == nullptr && component->parent == uint32_t(d) && Root(d)->firstChild == component->number)
        UpdateDimensionsInUse();
    return component;
}

void Base::DeleteSubtree(Component* top, bool& indexStale)
{
    // Roots are never deleted.
    if (top->IsRoot())
        return;
    uint32_t d = top->Dimension(componentPool);
    Dimension& dimension = GetDimension(int32_t(d));
    // Children first, without recursion: always delete a leaf of what remains.
    while (true) {
        Component* leaf = top;
        while (leaf->firstChild != kNoRecord)
            leaf = leaf->FirstChild(componentPool);
        // Deleting the top-level "#" component resets the counter, so the next NewGeneratedCode
        // creates the "#" parent again.
        if (leaf->parent == d && leaf->code != nullptr && std::strcmp(leaf->code, "#") == 0)
            generatedCodeCounters[d] = 0;
        // A failed unindex does not stop the deletion. The caller rebuilds both indexes once,
        // after all deletes.
        if (!dimension.UnindexComponent(leaf))
            indexStale = true;
        leaf->Unlink(componentPool);
        FreeComponent(leaf);
        // Only the address is compared here. The record has already been freed and is not read.
        if (leaf == top)
            break;
    }
    dimensionChanged[d] = true;
}

void Base::DeleteComponent(Component* component)
{
    if (component == nullptr || component->IsRoot())
        return;
    int32_t d = int32_t(component->Dimension(componentPool));
    bool indexStale = false;
    DeleteSubtree(component, indexStale);
    if (indexStale)
        RebuildComponentIndexes(d);
}

void Base::DeleteMarkedComponents(const BitSet& set, int32_t d)
{
    if (d < 0 || d >= int32_t(kDimensionCount))
        return;
    Component* root = Root(d);
    bool indexStale = false;
    int32_t depth = 0;
    // The walk starts at the first component after the root. The root is never tested or deleted.
    Component* c = root->NextInSubtree(componentPool, root);
    while (c != root) {
        if (set.GetBit(int32_t(c->number))) {
            // The position after the subtree is taken before the subtree is freed. Descendants of
            // a marked component are deleted with it, whatever their own bits are.
            Component* next = c->NextAfterSubtree(componentPool, root, depth);
            DeleteSubtree(c, indexStale);
            c = next;
        } else {
            c = c->NextInSubtree(componentPool, root);
        }
    }
    if (indexStale)
        RebuildComponentIndexes(d);
}

void Base::RebuildComponentIndexes(int32_t d)
{
    if (d < 0 || d >= int32_t(kDimensionCount))
        return;
    // Both the code index and the host index are rebuilt, because a stale entry in either would
    // turn up a freed component.
    GetDimension(d).RebuildCodeIndex(true);
    GetDimension(d).RebuildHostIndex(true);
}

// --- Lookups and formatting ------------------------------------------------------------------------

namespace {

// Whether what follows a component's code in a typed text ("3010 Sales", "3010 Sal") begins its text,
// its host code, or the two as a display form shows them: a code with another text after it does not
// name the component, however its first word does.
bool RestNamesComponent(const Component& c, const char* rest)
{
    // Blanks around the rest are ignored. A rest that is only blanks leaves the code alone, and
    // that names the component.
    while (*rest == ' ')
        ++rest;
    std::string_view typed(rest);
    while (!typed.empty() && typed.back() == ' ')
        typed.remove_suffix(1);
    if (typed.empty())
        return true;
    const std::string_view text = c.text != nullptr ? std::string_view(c.text) : std::string_view();
    const std::string_view host = c.host != nullptr ? std::string_view(c.host) : std::string_view();
    if (CStrStartsWithNoCase(text, typed) || CStrStartsWithNoCase(host, typed))
        return true;
    // The combined form is host, blank, text. For host "S1" and text "Sales", the rest "S1 Sa"
    // matches "S1 Sales". It is only tried when there is a host.
    return !host.empty() && CStrStartsWithNoCase(std::string(host) + " " + std::string(text), typed);
}

// The component of a subtree that `accept` admits and that `better` prefers to every other one
// admitted; the first of equals wins. Null when none is admitted.
template <typename Accept, typename Better>
Component* BestInSubtree(const RecordPool& pool, Component* root, Accept accept, Better better)
{
    Component* best = nullptr;
    for (Component* c = root->NextInSubtree(pool, root); c != root; c = c->NextInSubtree(pool, root)) {
        // better must be strictly true to replace best, so among equals the first one in preorder
        // stays.
        if (accept(*c) && (best == nullptr || better(*c, *best)))
            best = c;
    }
    return best;
}

}  // namespace

Component* Base::FindByTextPrefix(int32_t d, const char* text) const
{
    if (d < 0 || d >= int32_t(kDimensionCount) || text == nullptr)
        return nullptr;
    // Any text mode other than exact compares as kCaseKeep.
    int32_t kind = GetDimension(d).TextMode() == kCaseExact ? kCaseExact : kCaseKeep;
    // Texts compare in their display form: a text with links as it is shown.
    String shown;
    // The candidate's display text goes into shown and the current best's into shownBest, because
    // both are used in one comparison.
    String shownBest;
    // Of the texts that start with text, the one that sorts lowest in display form wins. For
    // example, "Sa" matches "Sales" and "Salaries", and returns "Salaries".
    return BestInSubtree(
        componentPool, Root(d),
        [&](const Component& c) {
            return c.text != nullptr && CStrStartsWithByKind(linkRegistry->DisplayText(c.text, shown), text, kind);
        },
        [&](const Component& c, const Component& best) {
            return CStrCompareByKind(linkRegistry->DisplayText(c.text, shown),
                                     linkRegistry->DisplayText(best.text, shownBest), kind) < 0;
        });
}

// Like FindByTextPrefix, but on stored hosts, with no display form.
Component* Base::FindByHostPrefix(int32_t d, const char* text) const
{
    if (d < 0 || d >= int32_t(kDimensionCount) || text == nullptr)
        return nullptr;
    int32_t kind = GetDimension(d).HostMode() == kCaseExact ? kCaseExact : kCaseKeep;
    return BestInSubtree(
        componentPool, Root(d),
        [&](const Component& c) { return c.host != nullptr && CStrStartsWithByKind(c.host, text, kind); },
        [&](const Component& c, const Component& best) { return CStrCompareByKind(c.host, best.host, kind) < 0; });
}

Component* Base::FindHostAtOrBelow(int32_t d, const char* text) const
{
    if (d < 0 || d >= int32_t(kDimensionCount) || text == nullptr)
        return nullptr;
    int32_t kind = GetDimension(d).HostMode() == kCaseExact ? kCaseExact : kCaseKeep;
    // Returns the greatest host that is not above text. For hosts "100", "200" and "300" and text
    // "250", this is "200". It returns null when every host is greater.
    return BestInSubtree(
        componentPool, Root(d),
        [&](const Component& c) { return c.host != nullptr && CStrCompareByKind(c.host, text, kind) <= 0; },
        [&](const Component& c, const Component& best) { return CStrCompareByKind(c.host, best.host, kind) > 0; });
}

uint32_t Base::LookupComponent(int32_t d, const char* text, int32_t length) const
{
    // An out-of-range dimension yields 0. Any other miss yields d, the root's number, which stands
    // for no component.
    if (d < 0 || d >= int32_t(kDimensionCount))
        return 0;
    String typed;
    if (text != nullptr && length > 0)
        typed.AssignBytes(text, length);
    typed.Trim(' ');
    if (typed.IsEmpty())
        return uint32_t(d);
    // Long input is cut to kLookupLimit bytes without splitting a character.
    CutAtCharacter(typed, kLookupLimit);
    const Dimension& dimension = GetDimension(d);
    const char* whole = typed.CStr();
    int32_t blank = CStrFindChar(whole, ' ');
    // A single word is tried as an exact code, then an exact host, then a text prefix, then a host
    // prefix.
    if (blank < 0) {
        const Component* found = dimension.FindByCode(whole);
        if (found == nullptr)
            found = dimension.FindByHost(whole);
        if (found == nullptr)
            found = FindByTextPrefix(d, whole);
        if (found == nullptr)
            found = FindByHostPrefix(d, whole);
        return found != nullptr ? found->number : uint32_t(d);
    }
    String first;
    first.AssignBytes(whole, blank);
    // With a blank, the first word counts as a code only if the rest begins its text or host. So
    // "3010 Sales" finds 3010 when its text is "Sales".
    const Component* found = dimension.FindByCode(first.CStr());
    if (found != nullptr && !RestNamesComponent(*found, whole + blank))
        found = nullptr;  // "3010 +" names no component: what follows the code is none of its names
    // Next come the exact host of the whole input, then of the first word, then prefixes of the
    // whole input.
    if (found == nullptr)
        found = dimension.FindByHost(whole);
    if (found == nullptr)
        found = dimension.FindByHost(first.CStr());
    if (found == nullptr)
        found = FindByTextPrefix(d, whole);
    if (found == nullptr)
        found = FindByHostPrefix(d, whole);
    if (found != nullptr)
        return found->number;
    // Last, the words after the first are taken as a text prefix. For example, "X Sales" finds the
    // component whose text starts with "Sales".
    const char* rest = whole + blank;
    while (*rest == ' ')
        ++rest;
    if (*rest == '\0')
        return uint32_t(d);
    found = FindByTextPrefix(d, rest);
    return found != nullptr ? found->number : uint32_t(d);
}

bool Base::IsInteractive() const
{
    return !unattended && QueryUnattended() == 0;
}

uint32_t Base::ResolveComponent(int32_t d, const char* text, int32_t length)
{
    uint32_t number = LookupComponent(d, text, length);
    // A found component, or an out-of-range dimension, returns as it is. Only a miss in a valid
    // dimension goes on.
    if (number != uint32_t(d) || d < 0 || d >= int32_t(kDimensionCount))
        return number;
    String typed;
    if (text != nullptr && length > 0)
        typed.AssignBytes(text, length);
    typed.Trim(' ');
    // An empty text means "no component" and is not unknown.
    if (typed.IsEmpty() || Service<ModelServices>::Get().IsWebRequestActive())
        return number;
    if (IsInteractive()) {
        BringApplicationToFront();
        Beep();
        // When interactive, the dialog decides which number is returned.
        return Service<ModelServices>::Get().RunUnknownComponentDialog(*this, d, typed.CStr(), typed.Length());
    }
    Message message;
    message.code = message::kUnknownComponent;
    message.AddText(typed.CStr());
    String name;
    DimensionSingularName(d, name);
    message.AddText(name.CStr());
    // When unattended, the miss is reported and the root is returned.
    ShowErrorAlert(message);
    return uint32_t(d);
}

void Base::FormatComponentPlain(String& out, const Component* component, int32_t d) const
{
    out.SetLength(0);
    if (component == nullptr || component->IsRoot() || d < 0 || d >= int32_t(kDimensionCount))
        return;
    // The code is always written first, followed by the host and then the text when the display
    // shows them and they exist. For example, display 6 gives "3010 S1 Sales".
    int32_t display = GetDimension(d).Display();
    out.AppendHeapText(component->code);
    if (DisplayShowsHost(display) && component->host != nullptr) {
        out.AppendChar(' ');
        out.AppendHeapText(component->host);
    }
    if (DisplayShowsText(display) && component->text != nullptr) {
        out.AppendChar(' ');
        out.AppendHeapText(component->text);
    }
}

void Base::FormatComponent(String& out, const Component* component, int32_t d) const
{
    FormatComponentPlain(out, component, d);
    // The plain form is built first, and then the registry rewrites the links in it.
    linkRegistry->FormatInPlace(out);
}

void Base::FormatComponentExact(char*& cursor, const Component* component, int32_t d, int32_t combination) const
{
    if (component == nullptr || component->IsRoot() || d < 0 || d >= int32_t(kDimensionCount))
        return;
    // A negative combination means the dimension's own display setting is used.
    if (combination < 0)
        combination = GetDimension(d).Display();
    // A part after the first is written with a leading blank, and only when it exists.
    auto later = [&cursor](ConstHeapText part) {
        if (part != nullptr) {
            CursorPutCStr(cursor, " ");
            CursorPutHeapText(cursor, part);
        }
    };
    // Writes at the cursor and leaves it after the last byte. An unknown combination writes
    // nothing.
    switch (combination) {
    case 0:
        CursorPutHeapText(cursor, component->code);
        break;
    case 1:
        CursorPutHeapText(cursor, component->host);
        break;
    case 2:
        CursorPutHeapText(cursor, component->text);
        break;
    case 3:
        CursorPutHeapText(cursor, component->code);
        later(component->text);
        break;
    case 4:
        CursorPutHeapText(cursor, component->host);
        later(component->text);
        break;
    case 5:
        CursorPutHeapText(cursor, component->code);
        later(component->host);
        break;
    case 6:
        CursorPutHeapText(cursor, component->code);
        later(component->host);
        later(component->text);
        break;
    default:
        break;
    }
}

int32_t Base::FormatComponentExactBound(const Component* component)
{
    if (component == nullptr)
        return 0;
    // The sum of all three lengths plus two blanks covers the longest case, 6. For example, a code
    // of 4 bytes, a host of 2 and a text of 5 give 13, which is exactly 4+1+2+1+5.
    return HeapTextLength(component->code) + HeapTextLength(component->host) + HeapTextLength(component->text) + 2;
}

// --- Trees -----------------------------------------------------------------------------------------

int32_t Base::CountComponents(int32_t d) const
{
    if (d < 0 || d >= int32_t(kDimensionCount))
        return 0;
    int32_t count = 0;
    Component* root = Root(d);
    // Counts every component below the root in preorder. The root itself is not counted.
    for (Component* c = root->NextInSubtree(componentPool, root); c != root;
         c = c->NextInSubtree(componentPool, root))
        ++count;
    return count;
}

int32_t Base::MaxComponentLevel(int32_t d) const
{
    if (d < 0 || d >= int32_t(kDimensionCount))
        return 0;
    int32_t deepest = 0;
    int32_t depth = 0;
    Component* root = Root(d);
    // Records the deepest depth the walk reports. An empty dimension gives 0.
    for (Component* c = root->NextInSubtreeWithDepth(componentPool, root, depth); c != root;
         c = c->NextInSubtreeWithDepth(componentPool, root, depth)) {
        if (depth > deepest)
            deepest = depth;
    }
    return deepest;
}

void Base::MarkUsedComponents(BitSet& set, int32_t d)
{
    // The set covers every pool number and starts empty, so every early return leaves nothing
    // marked.
    if (!set.Resize(componentPool.ElementCount())) {
        SetOutOfMemoryError();
        return;
    }
    set.SetAll(0);
    if (d < 0 || d >= int32_t(kDimensionCount) || !DimensionHasComponents(d))
        return;
    // A dimension past the ones in use has no column in the lines.
    if (d > 0 && d > DimsInUse())
        return;
    // The pass-all filter is used when there is no filter, so the loop below needs no null checks.
    static const CardFilter passAll;
    const CardFilter& filter = cardFilter != nullptr ? *cardFilter : passAll;
    Card* first = FirstCard();
    Card* end = ChainEnd();
    // With a filter, only cards within its key range are walked.
    if (cardFilter != nullptr) {
        CardKey from;
        CardKey to;
        filter.KeyRange(from, to);
        FindCardsInDateRange(from, to, first, end);
    }
    for (Card* card = first; card != end; card = NextCard(card)) {
        if (!filter.PassesCard(*card))
            continue;
        for (CardGroup* group = FirstGroup(card); group != nullptr; group = NextGroup(group)) {
            if (!filter.PassesGroup(*card, *group))
                continue;
            // Dimension 0 marks the key of each passing group. Any other dimension d reads column
            // d-1 of each passing line.
            if (d == 0) {
                set.SetBit(group->key, true);
                continue;
            }
            for (CardLine* line = FirstLine(group); line != nullptr; line = NextLine(line)) {
                if (filter.PassesLine(*card, *group, *line))
                    set.SetBit(int32_t(GetLineComponent(line, d - 1)), true);
            }
        }
    }
    // A line without a component of d records the root number d. Clearing it leaves only real
    // components marked.
    set.SetBit(d, false);
}

void Base::MarkAncestors(BitSet& set, int32_t d) const
{
    if (d < 0 || d >= int32_t(kDimensionCount))
        return;
    Component* root = Root(d);
    for (Component* c = root->NextInSubtree(componentPool, root); c != root;
         c = c->NextInSubtree(componentPool, root)) {
        if (!set.GetBit(int32_t(c->number)))
            continue;
        // Climbs from each marked component, marking its ancestors. It stops at an already marked
        // one: in preorder, that ancestor's own chain has already been marked.
        for (Component* p = c->Parent(componentPool); p != root && !set.GetBit(int32_t(p->number));
             p = p->Parent(componentPool))
            set.SetBit(int32_t(p->number), true);
    }
}

Component* Base::CommonAncestorOfMarked(const BitSet& set, int32_t d) const
{
    if (d < 0 || d >= int32_t(kDimensionCount))
        return nullptr;
    Component* root = Root(d);
    // The root's bit admits the lines without a component of d: they need the root as the top.
    if (set.GetBit(int32_t(root->number)))
        return root;
    Component* common = nullptr;
    for (Component* c = root->NextInSubtree(componentPool, root); c != root;
         c = c->NextInSubtree(componentPool, root)) {
        if (!set.GetBit(int32_t(c->number)))
            continue;
        common = common == nullptr ? c : Component::CommonAncestor(componentPool, common, c);
        // Once the common ancestor is the root, no later component can lower it.
        if (common == root)
            break;
    }
    // With nothing marked, the root is returned.
    return common != nullptr ? common : root;
}

Component* Base::NearestUnmarkedAncestor(const Component* component, const BitSet& set) const
{
    Component* p = component->Parent(componentPool);
    // Climbs past marked ancestors. It returns the first unmarked one, or the root if every
    // ancestor below the root is marked. For A>B>C with only B marked, it returns A for C.
    while (p != nullptr && !p->IsRoot() && set.GetBit(int32_t(p->number)))
        p = p->Parent(componentPool);
    return p != nullptr ? p : const_cast<Component*>(component);
}

// --- Generated codes and imported names ------------------------------------------------------------

Component* Base::CreateGeneratedCodeParent(int32_t d)
{
    if (Component* existing = GetDimension(d).FindByCode("#"))
        return existing;
    // Generated codes begin with "#", so prefix placement puts each one under this component.
    return AddComponent(d, "#", LoadText(text::kGeneratedCodes), nullptr);
}

void Base::NewGeneratedCode(int32_t d, String& out)
{
    out.SetLength(0);
    if (d < 0 || d >= int32_t(kDimensionCount))
        return;
    // A counter of 0 means the "#" parent may be missing: at first use, or after DeleteSubtree
    // removed it.
    if (generatedCodeCounters[size_t(d)] == 0)
        CreateGeneratedCodeParent(d);
    const Dimension& dimension = GetDimension(d);
    int32_t counter = generatedCodeCounters[size_t(d)];
    String code;
    do {
        if (counter == INT32_MAX)
            return;  // no code left: the caller creates nothing
        ++counter;
        code.AssignChar('#');
        // Up to 99999 the code is "#" followed by five zero-padded digits: for example, 42 gives
        // "#00042".
        if (counter <= 99999) {
            code.AppendIntDigits(counter, 5);
        } else {
            int32_t exponent = 0;
            for (int32_t rest = counter; rest >= 10; rest /= 10)
                ++exponent;
            // Above 99999 a character 60 plus (digits minus one) comes before the digits. For
            // example, 123456 has exponent 5, which gives 'A' and the code "#A123456". With more
            // digits the character is greater, so such codes compare after "#99999".
            code.AppendChar(char(60 + exponent));
            code.AppendInt(counter);
        }
    } while (dimension.FindByCode(code.CStr()) != nullptr);
    // The counter is saved only when a free code was found, and codes already in use are skipped.
    generatedCodeCounters[size_t(d)] = counter;
    out.Assign(code);
}

void Base::ReportUnknownReference(int32_t code, int32_t d, const char* value, const ReadPlace& place)
{
    // The message holds, in order: the value, the dimension's singular name, the file, and the
    // line.
    Message message;
    message.code = code;
    message.AddText(value);
    String text;
    DimensionSingularName(d, text);
    message.AddText(text.CStr());
    message.AddFileName(place.file);
    message.AddIntegerText(place.line);
    ShowErrorAlert(message);
}

const Component* Base::FindByReference(int32_t d, int32_t mode, const char* text) const
{
    if (d < 0 || d >= int32_t(kDimensionCount) || text == nullptr)
        return nullptr;
    const Dimension& dimension = GetDimension(d);
    // Mode 1 is an exact host and mode 2 a text prefix. Any other mode is a code, tried as given
    // and then with every blank removed, so "30 10" finds 3010.
    if (mode == 1)
        return dimension.FindByHost(text);
    if (mode == 2)
        return FindByTextPrefix(d, text);
    const Component* found = dimension.FindByCode(text);
    if (found == nullptr) {
        String packed;
        packed.AssignCStr(text);
        packed.RemoveAll(' ');
        found = dimension.FindByCode(packed.CStr());
    }
    return found;
}

uint32_t Base::ResolveImportComponent(int32_t d, const char* text, int32_t length, const ReadPlace& place,
                                      UnknownReferenceReport report, bool* added)
{
    if (added != nullptr)
        *added = false;
    if (d < 0 || d >= int32_t(kDimensionCount))
        return 0;
    // The mode comes from the save settings for d, and is 0 (codes) when there are none.
    int32_t mode = saveSettings ? saveSettings->CardsReferenceMode(d) : 0;
    String typed;
    if (text != nullptr && length > 0)
        typed.AssignBytes(text, length);
    // Hosts and texts are trimmed. A code is looked up untrimmed, and FindByReference then also
    // tries it without blanks.
    if (mode == 1 || mode == 2)
        typed.Trim(' ');
    if (typed.IsEmpty())
        return uint32_t(d);
    const Component* found = FindByReference(d, mode, typed.CStr());
    if (found != nullptr)
        return found->number;

    if (report == UnknownReferenceReport::show) {
        ReportUnknownReference(mode == 1   ? message::kImportHostUnknown
                               : mode == 2 ? message::kImportTextUnknown
                                           : message::kImportCodeUnknown,
                               d, typed.CStr(), place);
    }

    Component* created = nullptr;
    // An unknown host or text gets a generated code and becomes the new component's host or text.
    // An unknown code becomes the code itself. No code left means nothing is created.
    if (mode == 1 || mode == 2) {
        String code;
        NewGeneratedCode(d, code);
        if (!code.IsEmpty())
            created = mode == 1 ? AddComponent(d, code.CStr(), nullptr, typed.CStr())
                                : AddComponent(d, code.CStr(), typed.CStr(), nullptr);
    } else {
        created = AddComponent(d, typed.CStr(), nullptr, nullptr);
    }
    if (added != nullptr)
        *added = created != nullptr;
    return created != nullptr ? created->number : uint32_t(d);
}

uint32_t Base::CreateImportedComponent(int32_t d, const char* value, int32_t lookup, int32_t action,
                                       const ReadPlace& place)
{
    if (d < 0 || d >= int32_t(kDimensionCount) || value == nullptr)
        return 0;
    // Lookup 0 reports an unknown code, lookup 1 an unknown text, and any other value an unknown
    // host.
    ReportUnknownReference(lookup == 0   ? message::kImportCodeUnknown
                           : lookup == 1 ? message::kImportTextUnknown
                                         : message::kImportHostUnknown,
                           d, value, place);

    constexpr int32_t kActionGenerated = 0, kActionHash = 1, kActionHost = 2, kActionNearest = 3;
    // A value looked up as a code is itself taken as the new code.
    if (lookup == 0)
        action = kActionHost;
    const Dimension& dimension = GetDimension(d);
    // Looked up by text, the value is the text the next line looks for.
    const char* text = lookup == 1 ? value : nullptr;
    String code;
    Component* sibling = nullptr;
    switch (action) {
    case kActionHost:
        code.AssignCStr(value);
        break;
    case kActionHash:
        // "#" followed by the value is placed under the "#" parent, which is made if that code is
        // new.
        code.AssignChar('#');
        code.AppendCStr(value);
        if (dimension.FindByCode(code.CStr()) == nullptr)
            CreateGeneratedCodeParent(d);
        break;
    case kActionNearest:
        // The new code is the code of the parent of the component with the greatest host not above
        // the value, followed by the value. For example, a value "250" next to host "200" under
        // "30" gives "30250", added after that component. With no such component, the code is the
        // value alone.
        sibling = FindHostAtOrBelow(d, value);
        if (sibling != nullptr) {
            const Component* parent = ComponentAt(sibling->parent);
            if (parent != nullptr && parent->code != nullptr)
                code.AssignCStr(parent->code);
        }
        code.AppendCStr(value);
        break;
    default:
        break;
    }
    // Action 0, an unknown action, an empty code or a code already taken falls back to a generated
    // code. The sibling is then dropped, so the code's prefix places it under "#".
    if (action == kActionGenerated || code.IsEmpty() || dimension.FindByCode(code.CStr()) != nullptr) {
        NewGeneratedCode(d, code);
        sibling = nullptr;
    }
    Component* created = nullptr;
    if (!code.IsEmpty()) {
        created = sibling != nullptr ? AddComponentAfter(d, code.CStr(), text, value, sibling)
                                     : AddComponent(d, code.CStr(), text, value);
    }
    // If nothing was created, for example because no generated code was left, the root's number d
    // is returned.
    return created != nullptr ? created->number : uint32_t(d);
}

}  // namespace vek
