// BaseInfoFigures: counting cards, texts and the components the lines use, with their hosts.
#include "basewindows/info/BaseInfoFigures.h"

#include "docwindows/DocumentWindow.h"

#include <vector>

#include "files/format/BaseFileRecord.h"
#include "foundation/memory/BitSet.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/dimensions/Component.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

// Null and an empty text both count as no text, so a card or line whose text is only allocated but
// empty adds nothing to the "with text" figures.
bool HasBaseInfoText(ConstHeapText text)
{
    return text != nullptr && text[0] != '\0';
}

// The key comes from the base and is formatted with the base's own card number digits, so it reads
// the way the base shows its keys elsewhere.
std::string BaseInfoCardKey(const Base& base, const Card* card)
{
    CardKey key;
    base.GetCardKey(card, key);
    String text;
    FormatCardKey(text, key, base.CardNumberDigits());
    return text.CStr();
}

}  // namespace

BaseInfoFigures BaseInfoFigures::Compute(Base& base, const BitSet* admitted)
{
    BaseInfoFigures figures;
    figures.memoryUse = base.GetMemoryUse().used;
    if (!base.Path().IsEmpty()) {
        figures.fileSize = base.Path().GetDataSize();
        figures.fileTime = base.Path().GetModificationTime();
    }
    // Every open document window is visited; only those showing this base add to the count and to
    // the window memory.
    for (DocumentWindow* window = DocumentWindow::First(); window != nullptr; window = window->NextOpenWindow()) {
        if (window->GetBase() != &base)
            continue;
        ++figures.windowCount;
        figures.windowMemory += window->GetMemoryUse();
    }
    if (const BaseFileRecord* record = BaseFileRecord::Find(base)) {
        const BaseFileInfo& saved = record->Info();
        auto text = [&saved](BaseFileInfo::Item item) {
            // Text may give null for an item the record lacks; that becomes an empty string, since
            // a std::string cannot be built from a null pointer.
            return saved.Text(item) != nullptr ? std::string(saved.Text(item)) : std::string();
        };
        figures.saveTime = saved.saveTime;
        figures.savedWith = text(BaseFileInfo::programVersion);
        // The system's name and release; the platform (its name and the machine) when that is all.
        figures.savedOnSystem = text(BaseFileInfo::system);
        if (figures.savedOnSystem.empty())
            figures.savedOnSystem = text(BaseFileInfo::platform);
        figures.savedOnComputer = text(BaseFileInfo::computer);
        figures.savedByUser = text(BaseFileInfo::user);
    }
    // Without a set, the whole-base counts come straight from the base, and the walk below adds to
    // them only when a set is given, so no figure is counted twice.
    if (admitted == nullptr) {
        figures.cards = base.CardCount();
        figures.groups = base.GroupCount();
        figures.lines = base.LineCount();
    }
    auto admits = [admitted](const CardLine* line) {
        // A line's pool index is its bit in the set.
        return admitted == nullptr || admitted->GetBit(int32_t(line->index));
    };

    const RecordPool& pool = base.ComponentPool();
    // Marks by component number (pool index): 1 used by a line, 2 counted with the hosts.
    std::vector<uint8_t> marks(size_t(pool.ElementCount()), 0);
    auto mark = [&marks](uint32_t number) {
        if (number < marks.size())
            marks[number] |= 1;
    };
    const int32_t slots = base.DimsInUse();
    Card* end = base.ChainEnd();
    const Card* lastCounted = nullptr;
    for (Card* card = base.FirstCard(); card != end; card = base.NextCard(card)) {
        // With no set every card and group counts, even one without lines; with a set a group
        // counts only when it holds an admitted line, and a card only when one of its groups
        // counts.
        bool cardCounts = admitted == nullptr;
        for (CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
            bool groupCounts = admitted == nullptr;
            for (CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
                if (!admits(line))
                    continue;
                groupCounts = true;
                if (admitted != nullptr)
                    ++figures.lines;
                if (HasBaseInfoText(base.LineText(line)))
                    ++figures.linesWithText;
                // Every slot up to the base's dimensions in use is marked, so a component that any
                // admitted line names in any slot counts as used.
                for (int32_t slot = 0; slot < slots; ++slot)
                    mark(base.GetLineComponent(line, slot));
            }
            if (!groupCounts)
                continue;
            cardCounts = true;
            // The group's key is marked as a component too; this is how dimension 0's used count
            // is filled.
            mark(uint32_t(group->key));
            if (admitted != nullptr)
                ++figures.groups;
        }
        if (!cardCounts)
            continue;
        if (admitted != nullptr)
            ++figures.cards;
        // The first counted card in walk order gives the first key; the last is formatted once
        // after the loop, from the card kept here.
        if (figures.firstCardKey.empty())
            figures.firstCardKey = BaseInfoCardKey(base, card);
        lastCounted = card;
        if (HasBaseInfoText(card->title))
            ++figures.cardsWithText;
        if (HasBaseInfoText(card->Notes()))
            ++figures.cardsWithNotes;
    }
    if (lastCounted != nullptr)
        figures.lastCardKey = BaseInfoCardKey(base, lastCounted);

    for (int32_t d = 0; d < kBaseInfoTotal; ++d) {
        const Component* root = base.Root(d);
        if (root == nullptr)
            continue;
        BaseInfoDimensionFigures& counts = figures.dimensions[size_t(d)];
        // The preorder walk starts after the root and stops at the next root or at the end, so
        // only this dimension's components are counted.
        for (const Component* c = root->NextInPreorder(pool); c != nullptr && !c->IsRoot(); c = c->NextInPreorder(pool)) {
            ++counts.components;
            if (c->number >= marks.size() || (marks[c->number] & 1) == 0)
                continue;
            ++counts.used;
            // The component and its hosts up to the first one already counted.
            for (const Component* up = c; up != nullptr && !up->IsRoot() && (marks[up->number] & 2) == 0;
                 up = pool.Get<Component>(up->parent)) {
                marks[up->number] |= 2;
                ++counts.usedWithHosts;
            }
        }
        // Dimensions ascend, so this ends as the highest with components, and stays 0 when none
        // above 0 has any.
        if (counts.components > 0)
            figures.highestWithComponents = d;
        // The totals at kBaseInfoTotal sum every dimension with a root.
        BaseInfoDimensionFigures& total = figures.dimensions[kBaseInfoTotal];
        total.components += counts.components;
        total.used += counts.used;
        total.usedWithHosts += counts.usedWithHosts;
    }
    return figures;
}

int32_t BaseInfoDimensionRowCount(const Base& base)
{
    // The scan runs down from the highest dimension and stops at the first in use: with dimension
    // 15 in use the answer is 16; with none from 12 up it is 12.
    for (int32_t d = int32_t(kDimensionCount) - 1; d >= kBaseInfoLeastDimensionRows; --d) {
        // In use: with components, or with names or settings of its own.
        if (base.IsDimensionInUse(d))
            return d + 1;
    }
    return kBaseInfoLeastDimensionRows;
}

}  // namespace vek
