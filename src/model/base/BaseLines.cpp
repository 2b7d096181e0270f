// The layout of line records: values and component numbers, the shape changes that widen component
// numbers, change the dimensions in use or the number of value fields, and the memory totals.
#include "model/base/Base.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/memory/BitSet.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/numbers/IntegerText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "model/base/BaseLineRecords.h"
#include "model/base/ModelServices.h"

namespace vek {

namespace {

constexpr int32_t kReleaseProgressKind = 5;
constexpr int32_t kReleaseProgressInterval = 131072;

// Component numbers are big-endian in 2, 3 or 4 bytes.
inline uint32_t ReadComponentNumber(const uint8_t* p, int32_t width)
{
    switch (width) {
    case 2:
        return uint32_t(p[0]) << 8 | p[1];
    case 3:
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    default:
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
}

inline void WriteComponentNumber(uint8_t* p, int32_t width, uint32_t number)
{
    WriteLineComponentNumbers(p, &number, 1, width);
}

// The bits of the first `count` numbers of a line's row or-ed together (0 for none). Every width's
// largest number (LineComponentWidthMaximum) is all ones, so a number is too wide for a width exactly
// when this is above that width's largest: every line made asks, and an or of a few numbers costs a
// fraction of an unsigned maximum taken with vector instructions that have no unsigned compare.
inline uint32_t NumberBits(const uint32_t* numbers, int32_t count)
{
    uint32_t bits = 0;
    for (int32_t slot = 0; slot < count; ++slot)
        bits |= numbers[slot];
    return bits;
}
static_assert(LineComponentWidthMaximum(2) == 0xFFFFu && LineComponentWidthMaximum(3) == 0xFFFFFFu &&
              LineComponentWidthMaximum(4) == 0xFFFFFFFFu);

inline uint8_t* RecordBytes(CardLine* line)
{
    return reinterpret_cast<uint8_t*>(line);
}

inline const uint8_t* RecordBytes(const CardLine* line)
{
    return reinterpret_cast<const uint8_t*>(line);
}

}  // namespace

// --- Accessors ---------------------------------------------------------------------------------------

uint32_t Base::GetLineComponent(const CardLine* line, int32_t slot) const
{
    if (slot < 0 || slot >= cards.dimsInUse)
        return slot >= 0 && slot < kLineSlotCount ? uint32_t(slot + 1) : 0;
    return ReadComponentNumber(RecordBytes(line) + cards.componentAreaOffset + slot * cards.componentWidth,
                               cards.componentWidth);
}

void Base::SetLineComponent(CardLine* line, int32_t slot, uint32_t number)
{
    if (slot < 0 || slot >= cards.dimsInUse)
        return;
    if (number > LineComponentWidthMaximum(cards.componentWidth)) {
        // A number the lines cannot hold yet would be cut and name another component: widen first.
        uint32_t index = line->index;
        WidenComponentWidth(number > LineComponentWidthMaximum(3) ? 4 : 3);
        if (number > LineComponentWidthMaximum(cards.componentWidth))
            return;
        line = LineAt(index);
    }
    WriteComponentNumber(RecordBytes(line) + cards.componentAreaOffset + slot * cards.componentWidth,
                         cards.componentWidth, number);
}

void Base::GetLineComponents(const CardLine* line, uint32_t* out) const
{
    const uint8_t* p = RecordBytes(line) + cards.componentAreaOffset;
    // The count and the width held here: the numbers written to `out` might be them as far as the
    // compiler knows, which read them again and chose the width again for every number. The usual
    // width has a loop of its own (the scans of the analyses and the aggregation ask every line).
    const int32_t count = cards.dimsInUse;
    const int32_t width = cards.componentWidth;
    if (width == 2) {
        for (int32_t slot = 0; slot < count; ++slot, p += 2)
            out[slot] = ReadComponentNumber(p, 2);
        return;
    }
    for (int32_t slot = 0; slot < count; ++slot, p += width)
        out[slot] = ReadComponentNumber(p, width);
}

void Base::SetLineComponents(CardLine* line, const uint32_t* numbers)
{
    const uint32_t bits = NumberBits(numbers, cards.dimsInUse);
    if (bits > LineComponentWidthMaximum(cards.componentWidth)) {
        uint32_t index = line->index;
        WidenComponentWidth(bits > LineComponentWidthMaximum(3) ? 4 : 3);
        if (bits > LineComponentWidthMaximum(cards.componentWidth))
            return;
        line = LineAt(index);
    }
    WriteLineComponentNumbers(RecordBytes(line) + cards.componentAreaOffset, numbers, cards.dimsInUse,
                              cards.componentWidth);
}

CardLine* Base::CreateLine(CardGroup* group, const double* values, const uint32_t* numbers)
{
    CardLine* line = AllocLine();
    if (!line)
        return nullptr;
    const uint32_t index = line->index;
    SetLineValues(line, values);
    if (NumberBits(numbers, cards.dimsInUse) > LineComponentWidthMaximum(cards.componentWidth)) {
        // The records are widened (and move); should that fail, the line keeps the defaults.
        SetLineComponents(line, cards.defaultComponents.data());
        SetLineComponents(line, numbers);
        line = LineAt(index);
    } else {
        // Every number fits the records' width: SetLineComponents would only look again.
        WriteLineComponentNumbers(RecordBytes(line) + cards.componentAreaOffset, numbers, cards.dimsInUse,
                                  cards.componentWidth);
    }
    if (group->lastLine != kNoRecord)
        LineAt(group->lastLine)->next = index;
    else
        group->firstLine = index;
    group->lastLine = index;
    return line;
}

void Base::CopyLineComponents(CardLine* target, const CardLine* source)
{
    std::memcpy(RecordBytes(target) + cards.componentAreaOffset, RecordBytes(source) + cards.componentAreaOffset,
                size_t(cards.dimsInUse) * size_t(cards.componentWidth));
}

bool Base::LineComponentsAllIn(const CardLine* line, const BitSet& set) const
{
    return set.ContainsAllComponents(RecordBytes(line) + cards.componentAreaOffset, cards.componentWidth,
                                     cards.dimsInUse);
}

double Base::GetLineValue(const CardLine* line, int32_t i) const
{
    if (i < 0 || i >= cards.valueCount)
        return 0.0;
    double value;
    std::memcpy(&value, RecordBytes(line) + cards.valueAreaOffset + 8 * i, sizeof value);
    return value;
}

void Base::SetLineValue(CardLine* line, int32_t i, double value)
{
    if (i < 0 || i >= cards.valueCount)
        return;
    std::memcpy(RecordBytes(line) + cards.valueAreaOffset + 8 * i, &value, sizeof value);
}

void Base::GetLineValues(const CardLine* line, double* out) const
{
    const uint8_t* const area = RecordBytes(line) + cards.valueAreaOffset;
    // As SetLineValues: one value field, as most bases have, is one load.
    if (cards.valueCount == 1)
        std::memcpy(out, area, sizeof(double));
    else
        std::memcpy(out, area, size_t(cards.valueCount) * sizeof(double));
}

void Base::SetLineValues(CardLine* line, const double* values)
{
    uint8_t* const area = RecordBytes(line) + cards.valueAreaOffset;
    // Most bases have one value field: its amount is one store, not a call of the library's copy
    // (every line read or made comes here).
    if (cards.valueCount == 1)
        std::memcpy(area, values, sizeof(double));
    else
        std::memcpy(area, values, size_t(cards.valueCount) * sizeof(double));
}

// --- Shape changes -----------------------------------------------------------------------------------
//
// Records link by pool indices, so a resize of the line pool (whose pages are reallocated) needs no
// conversion of links; only pointers to line records held across it go stale.

namespace {

// Resizes every line record to the stored size of the new layout, inserting or removing bytes at
// `position` (the end of the area that changes). False with error 600 pending when memory runs short;
// the records are then as they were. Changes 40 and 41 bracket the resize, so that whoever holds line
// addresses can turn them into pool indices and back (the pages may be reallocated).
bool ResizeLineRecords(Base& base, RecordPool& pool, int32_t newSize, int32_t position)
{
    PagedArray& elements = pool.Elements();
    int32_t oldSize = elements.ElementSize();
    if (newSize == oldSize)
        return true;
    base.Notify(kChangeLineLinksToIndices);
    bool done = true;
    if (newSize > oldSize)
        done = elements.InsertElementBytes(newSize - oldSize, position);
    else
        elements.RemoveElementBytes(oldSize - newSize, position);
    base.Notify(kChangeLineLinksBack);
    if (!done)
        SetOutOfMemoryError();
    return done;
}

}  // namespace

void Base::WidenComponentWidth(int32_t width)
{
    int32_t oldWidth = cards.componentWidth;
    if (width <= oldWidth || width > 4)
        return;
    int32_t slots = cards.dimsInUse;
    int32_t newSize = CardModel::StoredLineSize(cards.valueCount, slots, width);
    if (!ResizeLineRecords(*this, cards.linePool, newSize, cards.linePool.ElementSize()))
        return;
    if (IsErrorPending())
        return;
    // Last slot first: each number moves to a higher offset, so no number is overwritten before it
    // has been read.
    int32_t area = cards.componentAreaOffset;
    cards.ForEachLineRecord([=](CardLine* line) {
        uint8_t* p = RecordBytes(line) + area;
        for (int32_t slot = slots - 1; slot >= 0; --slot)
            WriteComponentNumber(p + slot * width, width, ReadComponentNumber(p + slot * oldWidth, oldWidth));
    });
    cards.componentWidth = width;
    cards.linePool.SetDocumentedSize(CardModel::DocumentedLineSize(cards.valueCount, slots, width));
}

void Base::UpdateDimensionsInUse()
{
    int32_t wanted = 1;
    for (int32_t d = kLineSlotCount; d >= 2; --d) {
        if (DimensionHasComponents(d)) {
            wanted = d;
            break;
        }
    }
    int32_t old = cards.dimsInUse;
    if (wanted == old)
        return;
    int32_t width = cards.componentWidth;
    int32_t newSize = CardModel::StoredLineSize(cards.valueCount, wanted, width);
    int32_t oldSize = cards.linePool.ElementSize();
    if (!ResizeLineRecords(*this, cards.linePool, newSize, newSize > oldSize ? oldSize : newSize))
        return;
    if (IsErrorPending())
        return;
    if (wanted > old) {
        int32_t area = cards.componentAreaOffset;
        cards.ForEachLineRecord([=](CardLine* line) {
            uint8_t* p = RecordBytes(line) + area;
            for (int32_t slot = old; slot < wanted; ++slot)
                WriteComponentNumber(p + slot * width, width, uint32_t(slot + 1));
        });
    }
    cards.dimsInUse = wanted;
    cards.linePool.SetDocumentedSize(CardModel::DocumentedLineSize(cards.valueCount, wanted, width));
    Notify(kChangeDimensionsInUse);
}

void Base::SetValueCount(int32_t n)
{
    int32_t old = cards.valueCount;
    if (n < 1 || n > kMaxValueCount || n == old)
        return;
    int32_t newSize = CardModel::StoredLineSize(n, cards.dimsInUse, cards.componentWidth);
    // The value area grows or shrinks at its end, where the component area starts.
    int32_t position = n > old ? cards.componentAreaOffset : cards.componentAreaOffset - 8 * (old - n);
    if (!ResizeLineRecords(*this, cards.linePool, newSize, position))
        return;
    if (IsErrorPending())
        return;
    cards.componentAreaOffset += 8 * (n - old);
    cards.valueCount = n;
    if (n > old) {
        int32_t values = cards.valueAreaOffset;
        cards.ForEachLineRecord([=](CardLine* line) {
            const double zero = 0.0;
            for (int32_t i = old; i < n; ++i)
                std::memcpy(RecordBytes(line) + values + 8 * i, &zero, sizeof zero);
        });
    }
    cards.linePool.SetDocumentedSize(CardModel::DocumentedLineSize(n, cards.dimsInUse, cards.componentWidth));
    HandleChange(ChangeRecord(kChangeValueCount, this, DifferencePayload{n - old}));
}

void Base::SetLineText(CardLine* line, const char* text)
{
    HeapText field = cards.LineText(line->index);
    SetHeapText(field, text);
    (void)cards.StoreLineText(line->index, field);
}

void Base::SetLineTextFromBytes(CardLine* line, const char* bytes, int32_t n)
{
    SetLineTextFromBytes(line->index, bytes, n);
}

void Base::SetLineTextFromBytes(uint32_t line, const char* bytes, int32_t n)
{
    HeapText field = cards.LineText(line);
    SetHeapTextFromBytes(field, bytes, n);
    (void)cards.StoreLineText(line, field);
}

int32_t Base::FindValueFieldByName(const char* text) const
{
    String wanted;
    wanted.AssignCStr(text);
    wanted.Trim(' ');
    if (wanted.IsEmpty())
        return -1;
    String name;
    for (int32_t i = 0; i < kValueFieldCount; ++i) {
        GetValueFieldName(i, name);
        if (CompareHeapTextNoCase(name.CStr(), wanted.CStr()) == 0)
            return i;
    }
    int32_t number = BytesToIntRounded(wanted.CStr(), wanted.Length());
    return number >= 1 && number <= kValueFieldCount ? number - 1 : -1;
}

// --- References to deleted components ------------------------------------------------------------------

void Base::ClearDeletedReferences(int32_t d, const BitSet& deleted)
{
    if (d < 0 || d >= int32_t(kDimensionCount))
        return;
    if (d == 0) {
        int32_t count = cards.groupPool.ElementCount();
        for (int32_t i = 0; i < count; ++i) {
            CardGroup* group = GroupAt(uint32_t(i));
            if (group && group->key > 0 && deleted.GetBit(group->key))
                group->key = 0;
        }
        return;
    }
    int32_t slot = d - 1;
    if (slot >= cards.dimsInUse)
        return;
    int32_t width = cards.componentWidth;
    int32_t offset = cards.componentAreaOffset + slot * width;
    cards.ForEachLineRecord([&](CardLine* line) {
        uint8_t* p = RecordBytes(line) + offset;
        uint32_t number = ReadComponentNumber(p, width);
        if (number < 0x80000000u && deleted.GetBit(int32_t(number)))
            WriteComponentNumber(p, width, uint32_t(d));
    });
}

// --- Memory ------------------------------------------------------------------------------------------

int64_t Base::ComponentTextMemory()
{
    if (componentTextMemory != 0)
        return componentTextMemory;
    int64_t total = 0;
    const RecordPool& pool = componentPool;
    for (uint32_t d = 0; d < kDimensionCount; ++d) {
        for (Component* component = Root(int32_t(d))->NextInPreorder(pool); component && !component->IsRoot();
             component = component->NextInPreorder(pool))
            total += MemBlockFootprint(component->code) + MemBlockFootprint(component->text) +
                     MemBlockFootprint(component->host);
    }
    componentTextMemory = total;
    return total;
}

int64_t Base::CardTextMemory()
{
    if (cards.cardTextMemory != 0)
        return cards.cardTextMemory;
    int64_t total = 0;
    for (Card* card = FirstCard(); card->index != cards.chainEnd; card = NextCard(card)) {
        total += MemBlockFootprint(card->title) + MemBlockFootprint(card->Notes());
        for (CardGroup* group = FirstGroup(card); group; group = NextGroup(group)) {
            for (CardLine* line = FirstLine(group); line; line = NextLine(line))
                total += MemBlockFootprint(LineText(line));
        }
    }
    cards.cardTextMemory = total;
    return total;
}

void Base::ReleaseCardTexts()
{
    std::unique_ptr<ProgressDisplay> progress = Service<ModelServices>::Get().OpenProgress(kReleaseProgressKind, this);
    progress->SetStep(text::kCards);
    progress->SetTotal(cards.LineCount());
    int64_t released = 0;
    for (Card* card = FirstCard(); card->index != cards.chainEnd; card = NextCard(card)) {
        MemFree(card->title);
        card->title = nullptr;
        MemFree(card->TakeNotes());
        for (CardGroup* group = FirstGroup(card); group; group = NextGroup(group)) {
            for (CardLine* line = FirstLine(group); line; line = NextLine(line)) {
                FreeLineText(line);
                if (++released % kReleaseProgressInterval == 0)
                    progress->SetCount(released);
            }
        }
    }
    cards.cardTextMemory = 0;
}

}  // namespace vek
