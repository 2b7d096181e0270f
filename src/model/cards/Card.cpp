/*
 * Implements a card's notes and stamps writers, the card model's setup and teardown, its line-text
 * table and its memory counts, and the default CardFilter. Card writers make the extras block only
 * when they must store notes or a non-empty stamp, and report a shortage by their result. The
 * CardModel constructor makes index 0 of the card and bucket pools into the chain end and the
 * ring's end node, each linked to itself. Line texts sit in a paged table by line pool index, and
 * ReleaseTexts frees them and every card's texts when the model goes.
 */
#include "model/cards/Card.h"

#include <algorithm>
#include <new>

#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/PendingError.h"
#include "model/cards/CardFilter.h"

namespace vek {

bool Card::MakeExtras()
{
    if (extras != nullptr)
        return true;
    void* block = MemAlloc(int32_t(sizeof(CardExtras)));
    if (block == nullptr)
        return false;
    // Value-initialised, so the notes start null and all five stamps empty.
    extras = new (block) CardExtras{};
    return true;
}

bool Card::SetStamp(int32_t slot, const StampedText& stamp)
{
    // Without extras the slot is empty already.
    if (extras == nullptr && (stamp.IsEmpty() || !MakeExtras()))
        return stamp.IsEmpty();
    // The slot indexes the five-entry array unchecked, so callers pass 0 to 4.
    extras->stamps[slot] = stamp;
    return true;
}

bool Card::SetNotes(HeapText notes)
{
    if (extras == nullptr) {
        if (notes == nullptr)
            return true;
        // Failing here still takes ownership of `notes`, so it is freed rather than leaked.
        if (!MakeExtras()) {
            MemFree(notes);
            return false;
        }
    }
    // The old notes are freed first; the card then owns the new block.
    MemFree(extras->notes);
    extras->notes = notes;
    return true;
}

HeapText Card::TakeNotes()
{
    if (extras == nullptr)
        return nullptr;
    HeapText notes = extras->notes;
    extras->notes = nullptr;
    return notes;
}

// Example: with slot 0 empty, stamp S goes into slot 0 and the result is 1. With slot 0 holding A,
// stamp B goes into slot 1 and the result is 0.
int32_t Card::SetChangeStamp(const StampedText& stamp)
{
    // Without extras every slot is empty: an empty stamp equals slot 0 and changes nothing.
    if (extras == nullptr && (stamp.IsEmpty() || !MakeExtras()))
        return stamp.IsEmpty() ? 1 : -1;
    StampedText* stamps = extras->stamps;
    StampedText& created = stamps[kStampCreated];
    if (created.Equals(stamp)) {
        stamps[kStampModified].Clear();
    } else if (created.IsEmpty()) {
        created = stamp;
        stamps[kStampModified].Clear();
    } else {
        stamps[kStampModified] = stamp;
    }
    // A change voids the signatures; the notes stamp is the notes' own.
    stamps[kStampSignatureE].Clear();
    stamps[kStampSignatureP].Clear();
    return created.Equals(stamp) ? 1 : 0;
}

bool Card::SetSignatureStamp(const StampedText& stamp, int32_t command)
{
    if (command == kCommandSignE)
        return SetStamp(kStampSignatureE, stamp);
    if (command == kCommandSignP)
        return SetStamp(kStampSignatureP, stamp);
    // Any other command leaves the card as it was and still reports success.
    return true;
}

CardModel::CardModel()
    : cardPool(int32_t(sizeof(Card)), kCardRecordSize),
      groupPool(int32_t(sizeof(CardGroup)), kGroupRecordSize),
      linePool(StoredLineSize(1, 1, 2), DocumentedLineSize(1, 1, 2)),
      bucketPool(int32_t(sizeof(DateBucket)), kDateBucketRecordSize),
      lineTexts(int32_t(sizeof(HeapText)), 0, PageFill::Zero)
{
    for (int32_t i = 0; i < kLineSlotCount; ++i)
        defaultComponents[i] = uint32_t(i + 1);
    // No date has a remembered bucket yet.
    datedBuckets.fill(kNoRecord);
    // The chain end and the bucket ring's end node are the first records of their pools (index 0)
    // and refer to each other.
    auto* end = static_cast<Card*>(cardPool.Alloc());
    auto* node = static_cast<DateBucket*>(bucketPool.Alloc());
    chainEndCard = end;
    endNode = node;
    // When a pool gives no record, its pointer stays null and its index keeps the default 0.
    if (end) {
        chainEnd = end->index;
        end->next = end->index;
        end->prev = end->index;
        end->number = kOpenEndNumber;
        end->firstGroup = kNoRecord;
    }
    if (node) {
        bucketEnd = node->index;
        node->next = node->index;
        node->prev = node->index;
        node->date = kEndDate;
        node->count = 0;
        node->first = chainEnd;
        node->runEnd = kNoRecord;
    }
    // Set last because bucketEnd is known only once the node exists.
    if (end)
        end->bucket = bucketEnd;
}

CardModel::~CardModel()
{
    ReleaseTexts();
}

int32_t CardModel::DocumentedLineSize(int32_t values, int32_t slots, int32_t width)
{
    // Example: DocumentedLineSize(1, 1, 2) gives areas = 8 + 2 = 10, which is even, so the result
    // is 12 + 10 = 22.
    int32_t areas = 8 * values + slots * width;
    return kLineHeaderSize + areas + (areas & 1);
}

int32_t CardModel::StoredLineSize(int32_t values, int32_t slots, int32_t width)
{
    // Example: StoredLineSize(1, 1, 2) gives (8 + 8 + 2 + 3) & ~3, which is 21 & ~3 = 20.
    return (kLineValueAreaOffset + 8 * values + slots * width + 3) & ~3;
}

bool CardModel::StoreLineText(uint32_t line, HeapText text)
{
    // Only a non-null text may grow the table, so clearing a line's text never creates a page.
    void* slot = text != nullptr ? lineTexts.AtGrow(int32_t(line)) : lineTexts.At(int32_t(line));
    if (slot == nullptr) {
        if (text == nullptr)
            return true;
        // No page for the slot means the line had no text either: it keeps none.
        MemFree(text);
        SetOutOfMemoryError();
        return false;
    }
    std::memcpy(slot, &text, sizeof text);
    return true;
}

HeapText CardModel::TakeLineText(uint32_t line)
{
    void* slot = lineTexts.At(int32_t(line));
    if (slot == nullptr)
        return nullptr;
    HeapText text;
    std::memcpy(&text, slot, sizeof text);
    // The slot is written only when it held a text.
    if (text != nullptr) {
        HeapText none = nullptr;
        std::memcpy(slot, &none, sizeof none);
    }
    return text;
}

void CardModel::ReleaseLineText(uint32_t line)
{
    // Frees at once, bypassing the batch run that FreeLineText uses through FreeRecordText.
    MemFree(TakeLineText(line));
}

void CardModel::FreeLineText(uint32_t line)
{
    if (HeapText text = TakeLineText(line))
        FreeRecordText(text);
}

int64_t CardModel::RecordBytes() const
{
    // Buckets count 24 bytes each by bucketCount, while the other pools count their documented
    // element sizes.
    return int64_t(bucketCount) * kDateBucketRecordSize + cardPool.DocumentedBytes() + groupPool.DocumentedBytes() +
           linePool.DocumentedBytes();
}

int64_t CardModel::FreeRecordBytes() const
{
    return int64_t(cardPool.FreeCount()) * cardPool.DocumentedSize() +
           int64_t(groupPool.FreeCount()) * groupPool.DocumentedSize() +
           int64_t(linePool.FreeCount()) * linePool.DocumentedSize();
}

void CardModel::ReleaseTexts()
{
    // Free records hold no texts (freeing a record releases them), so every element can be visited.
    int32_t count = cardPool.ElementCount();
    for (int32_t i = 0; i < count; ++i) {
        Card* card = cardPool.Get<Card>(uint32_t(i));
        if (!card)
            continue;
        FreeCardTexts(card);
    }
    int32_t lines = lineTexts.Count();
    for (int32_t first = 0; first < lines; first += PagedArray::kPageElements) {
        // Pages that were never made hold no texts and are skipped whole.
        if (!lineTexts.HasPage(first >> PagedArray::kPageShift))
            continue;
        int32_t end = std::min(lines, first + PagedArray::kPageElements);
        for (int32_t i = first; i < end; ++i)
            FreeLineText(uint32_t(i));
    }
    // Zero marks the card text memory as not computed.
    cardTextMemory = 0;
}

}  // namespace vek

namespace vek {

CardFilter::~CardFilter() = default;

void CardFilter::KeyRange(CardKey& from, CardKey& to) const
{
    // The widest range: from the lowest key to the chain end's key, so the base filter keeps every
    // card.
    from = CardKey{0, 0};
    to = CardKey{kEndDate, kOpenEndNumber};
}

bool CardFilter::PassesCard(const Card&) const
{
    return true;
}

bool CardFilter::PassesGroup(const Card&, const CardGroup&) const
{
    return true;
}

bool CardFilter::PassesLine(const Card&, const CardGroup&, const CardLine&) const
{
    return true;
}

}  // namespace vek
