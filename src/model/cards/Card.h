#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "foundation/memory/BlockAllocator.h"
#include "foundation/memory/LargeTable.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/strings/HeapText.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "model/cards/CardSourceTable.h"
#include "model/cards/RecordPool.h"

namespace vek {

class Base;
struct CardMovePlan;

// Record sizes that memory reports count (the stored records differ: text fields are 64-bit pointers
// here, a line's text is kept beside its record, and line records are padded to a multiple of 4 bytes
// so that their words align).
constexpr int32_t kCardRecordSize = 72;
constexpr int32_t kGroupRecordSize = 20;
constexpr int32_t kDateBucketRecordSize = 24;
constexpr int32_t kLineHeaderSize = 12;

constexpr int32_t kMaxValueCount = 24;
constexpr int32_t kLineSlotCount = 31;  // dimensions 1..31; dimension 0 is never stored in lines

// Each slot holding the root of its dimension (component number d for dimension d): a line that
// names no component there.
inline constexpr std::array<uint32_t, kLineSlotCount> kLineSlotRoots = [] {
    std::array<uint32_t, kLineSlotCount> roots{};
    for (int32_t slot = 0; slot < kLineSlotCount; ++slot)
        roots[size_t(slot)] = uint32_t(slot + 1);
    return roots;
}();
constexpr int32_t kBucketCacheSize = 13;
constexpr int32_t kCardStampCount = 5;
// The date of the bucket ring's end node and the number of the chain end card: after every key.
constexpr PackedDate kEndDate = 0x7fffffff;
// The highest number a card can have; kOpenEndNumber itself means "after every card of the day".
constexpr int32_t kMaxCardNumber = kOpenEndNumber - 1;

// Stamp slots of a card.
constexpr int32_t kStampCreated = 0;
constexpr int32_t kStampModified = 1;
constexpr int32_t kStampNotes = 2;
constexpr int32_t kStampSignatureE = 3;
constexpr int32_t kStampSignatureP = 4;
// The commands that sign the selected cards of an analysis window.
constexpr int32_t kCommandSignE = 2531;
constexpr int32_t kCommandSignP = 2532;

// The notes and stamps of a card. Few cards have any (a base of millions of imported cards often has
// none), so they live in a block of their own beside the card record: made by the first write of notes
// or of a non-empty stamp, and kept until the card is freed, so that putting back what a card had (an
// undo, a rollback) never needs memory.
struct CardExtras {
    HeapText notes;  // owned, null when empty
    StampedText stamps[kCardStampCount];
};

// A card (voucher) in the base's card pool. Pool index 0 is the chain end: it closes the card chain
// into a ring, sorts after every card (number 0x7fffffff) and lies in the bucket ring's end node.
// On the free list `next` links the free cards.
struct Card {
    uint32_t index;
    uint32_t next;        // next card of the chain (ascending by date, then number)
    uint32_t prev;
    uint32_t bucket;      // the DateBucket; the card's date is the bucket's
    int32_t number;       // 1 or more, unique within the date
    uint32_t firstGroup;  // kNoRecord when none
    HeapText title;       // owned, null when empty
    CardExtras* extras;   // owned (a MemAlloc block), null while the card never had notes or a stamp

    // The stamp of a slot (kStampCreated ... kStampSignatureP); empty when the card has none.
    StampedText Stamp(int32_t slot) const { return extras != nullptr ? extras->stamps[slot] : StampedText{}; }
    // The notes; null when none.
    HeapText Notes() const { return extras != nullptr ? extras->notes : nullptr; }

    // The writers need the extras only for notes or a non-empty stamp. When memory runs short for
    // them the result is false (or -1) and the card is unchanged; no error is raised (the writers run
    // on worker threads too), the caller reports 600. A card that has its extras never fails.
    [[nodiscard]] bool MakeExtras();
    [[nodiscard]] bool SetStamp(int32_t slot, const StampedText& stamp);
    // Takes `notes` (an owned block, or null) as the card's notes and frees the old ones; on failure
    // `notes` is freed.
    [[nodiscard]] bool SetNotes(HeapText notes);
    // Hands the notes over to the caller: the card has none afterwards (and keeps its extras, so that
    // giving them back with SetNotes cannot fail).
    [[nodiscard]] HeapText TakeNotes();

    // Records a change stamp: equal to slot 0 clears slot 1; an empty slot 0 takes it (clearing slot
    // 1); else slot 1 takes it. Slots 3 and 4 are always cleared, slot 2 is left. Returns 1 when slot 0
    // holds the stamp afterwards, else 0; -1 when memory ran short (the card unchanged).
    [[nodiscard]] int32_t SetChangeStamp(const StampedText& stamp);
    // Command 2531 stores the stamp in slot 3, 2532 in slot 4; other commands change nothing.
    [[nodiscard]] bool SetSignatureStamp(const StampedText& stamp, int32_t command);
};
static_assert(sizeof(Card) == 40);

// The cards of one date: consecutive in the card chain. The bucket's last card is the card before
// the next bucket's first. `runEnd` is the card numbered k that ends the run 1, 2, ..., k at the start
// of the bucket (kNoRecord when no card has number 1). Buckets form a ring ascending by date through
// an end node (pool index 0, date 0x7fffffff, whose `first` is the chain end card).
struct DateBucket {
    uint32_t index;
    uint32_t next;
    uint32_t prev;
    PackedDate date;
    int32_t count;
    uint32_t first;
    uint32_t runEnd;
};

// A group of lines inside a card, found by its key (a component of dimension 0), not ordered by it.
struct CardGroup {
    uint32_t index;
    uint32_t next;  // next group of the card (free list link when free)
    uint32_t firstLine;
    uint32_t lastLine;
    int32_t key;
};

// The head of a line record. The record goes on as the base lays it out:
//
//   | offset                   | contents                                                      |
//   |--------------------------|---------------------------------------------------------------|
//   | 0                        | pool index, 32-bit                                            |
//   | 4                        | next line of the group (free list link when free), 32-bit     |
//   | 8                        | valueCount doubles, native order, value field 0 first         |
//   | 8 + 8 x valueCount       | dimsInUse component numbers (dimensions 1, 2, ...), each       |
//   |                          | unsigned big-endian in componentWidth bytes                    |
//   | end                      | padding to a multiple of 4 bytes                              |
//
// Values are not necessarily aligned to 8 bytes and are read and written by copying. Everything past
// the head is reached only through the accessors of Base. The line's text is not in the record: few
// lines have one, and a pointer in each record of a ten-million-line base would take a tenth of its
// memory; CardModel keeps the texts by pool index (Base::LineText).
struct CardLine {
    uint32_t index;
    uint32_t next;
};
static_assert(sizeof(CardLine) == 8 && alignof(CardLine) == 4);
constexpr int32_t kLineValueAreaOffset = 8;

// The card model of a base: the record pools, the bucket ring with its cache, the layout of line
// records, the default rows and the batch-deletion state. The base owns one; its operations are
// members of Base (Base.h, block "Cards, groups and lines").
struct CardModel {
    CardModel();
    ~CardModel();
    CardModel(const CardModel&) = delete;
    CardModel& operator=(const CardModel&) = delete;

    RecordPool cardPool;
    RecordPool groupPool;
    RecordPool linePool;
    RecordPool bucketPool;
    // The line texts by line pool index (HeapText, owned, null for none). Pages of the table exist
    // only where some line has a text, so a base without line texts keeps none.
    PagedArray lineTexts;
    uint32_t chainEnd = 0;   // card pool index of the chain end
    uint32_t bucketEnd = 0;  // bucket pool index of the ring's end node
    // The same two records (pool records never move): a base read in key order appends every card
    // next to them.
    Card* chainEndCard = nullptr;
    DateBucket* endNode = nullptr;
    int32_t bucketCount = 0;
    // Recently found buckets; searches start from the one nearest in date.
    mutable std::array<uint32_t, kBucketCacheSize> bucketCache{};
    mutable int32_t bucketCacheCount = 0;
    // The bucket last found for each date modulo the table size (kNoRecord when none), so that a
    // date met again is found without a walk; DeleteBucket takes a bucket out.
    static constexpr int32_t kDatedBucketSlots = 1024;
    mutable std::array<uint32_t, kDatedBucketSlots> datedBuckets{};

    int32_t valueCount = 1;
    int32_t dimsInUse = 1;
    int32_t componentWidth = 2;
    int32_t valueAreaOffset = kLineValueAreaOffset;
    int32_t componentAreaOffset = kLineValueAreaOffset + 8;
    // Slot i holds i + 1: the root of dimension i + 1, which stands for no component.
    std::array<uint32_t, kLineSlotCount> defaultComponents{};
    std::array<double, kMaxValueCount> defaultValues{};

    // Batch line deletion (Base::BeginLineDeletion ... EndLineDeletion). The texts of the lines and
    // cards it deletes are freed a run at a time (batchTexts, while batchTextsOpen).
    MemFreeRun batchTexts;
    bool batchTextsOpen = false;
    StampedText batchStamp;
    uint32_t batchCard = kNoRecord;
    uint32_t batchGroup = kNoRecord;
    uint32_t batchPredecessor = kNoRecord;

    int64_t cardTextMemory = 0;       // 0 when not computed
    bool cardsChanged = false;        // set by card creation and deletion, cleared on change 28
    CardSourceTable sources;

    // Line record sizes: the documented one (12 + 8 x values + slots x width, even) and the stored
    // one (8 + 8 x values + slots x width, rounded up to 4).
    static int32_t DocumentedLineSize(int32_t values, int32_t slots, int32_t width);
    static int32_t StoredLineSize(int32_t values, int32_t slots, int32_t width);

    // Bytes of the card model's records as memory reports count them: 24 per bucket and the
    // documented sizes of every pool element; FreeRecordBytes the unused pool elements.
    int64_t RecordBytes() const;
    int64_t FreeRecordBytes() const;
    // Live counts (the chain end is not a card).
    int32_t CardCount() const { return cardPool.LiveCount() - 1; }
    int32_t GroupCount() const { return groupPool.LiveCount(); }
    int32_t LineCount() const { return linePool.LiveCount(); }

    // Frees the titles, extras and line texts of every live record (each left null).
    void ReleaseTexts();

    // The text of the line with this pool index; null for none.
    HeapText LineText(uint32_t line) const
    {
        const void* slot = lineTexts.At(int32_t(line));
        HeapText text = nullptr;
        if (slot != nullptr)
            std::memcpy(&text, slot, sizeof text);
        return text;
    }
    // Makes `text` (a block or null) the line's text, without freeing the one it had. When memory runs
    // short for the table, the text is freed, the line keeps no text, error 600 is pending and the
    // result is false.
    bool StoreLineText(uint32_t line, HeapText text);
    // Frees the line's text; the line then has none.
    void FreeLineText(uint32_t line);
    // The same, the text freed at once whether or not the batch deletion gathers texts: for lines
    // freed on several threads. Lines of different calls may be taken on different threads at once.
    void ReleaseLineText(uint32_t line);
    // The line's text, which the line then has not (null when it has none).
    HeapText TakeLineText(uint32_t line);
    // Frees a text of a record: with the batch deletion's run while it is open.
    void FreeRecordText(void* text)
    {
        if (batchTextsOpen)
            batchTexts.Free(text);
        else
            MemFree(text);
    }
    // Frees the card's title and extras (each left null), as FreeRecordText frees texts.
    void FreeCardTexts(Card* card)
    {
        ReleaseCardTexts(card, [this](void* text) { FreeRecordText(text); });
    }
    // Hands the card's title, notes and extras to `release` in that order (each left null).
    template <typename Release>
    static void ReleaseCardTexts(Card* card, Release&& release)
    {
        release(card->title);
        card->title = nullptr;
        if (card->extras != nullptr) {
            release(card->extras->notes);
            release(card->extras);
            card->extras = nullptr;
        }
    }

    Card* CardAt(uint32_t index) const { return cardPool.Get<Card>(index); }
    DateBucket* BucketAt(uint32_t index) const { return bucketPool.Get<DateBucket>(index); }
    CardGroup* GroupAt(uint32_t index) const { return groupPool.Get<CardGroup>(index); }
    CardLine* LineAt(uint32_t index) const { return linePool.Get<CardLine>(index); }
    DateBucket* EndNode() const { return endNode; }

    // --- The bucket ring and the card chain (DateBucket.cpp) ---------------------------------------
    // The last bucket dated at or before `date`, or the end node (also for date 0). Starts from the
    // cached bucket nearest in date and caches what it finds.
    DateBucket* FindBucketAtOrBefore(PackedDate date) const;
    // The bucket of `date`, made (empty) when there is none; null when memory runs short.
    DateBucket* FindOrCreateBucket(PackedDate date);
    // Unlinks an empty bucket from the ring and the cache and frees it.
    void DeleteBucket(DateBucket* bucket);
    // Files an unfiled card into a bucket under the lowest free number at or above `wanted` (0 and
    // below count as 1); false (nothing changed) when no number up to kMaxCardNumber is free.
    [[nodiscard]] bool InsertCard(DateBucket* bucket, Card* card, int32_t wanted);
    // Takes a card out of the chain and its bucket; an emptied bucket is deleted.
    void RemoveCard(Card* card);
    // Takes `count` cards that follow one another in the chain, all of one date, from `first` to
    // `last`, out of the chain and their bucket, leaving the chain and the buckets as RemoveCard of
    // each in turn does, but without touching the cards themselves (their links are the caller's).
    void RemoveCardRun(Card* first, Card* last, int32_t count);
    Card* FindCardAtOrAfter(const CardKey& key) const;
    int32_t FindCardsInDateRange(const CardKey& from, const CardKey& to, Card*& first, Card*& end) const;

    // --- Many cards to new dates at once (CardMoves.cpp) -------------------------------------------
    // Works out, on the worker threads, the keys that moving the cards (pool indices, in chain order,
    // each once) to their dates one after the other gives, each taking the lowest number free on its
    // new date; changes nothing. False where the moves must be made one by one: the list out of
    // order, a date out of range, a date whose numbers lie far apart or would pass kMaxCardNumber.
    // Memory running short raises std::bad_alloc.
    [[nodiscard]] bool PlanCardMoves(std::span<const uint32_t> cards, LargeTable<PackedDate> dates,
                                     CardMovePlan& plan) const;
    // Files the planned cards under their new keys and links the chain again, the same chain and
    // buckets as the moves one by one give. False, nothing changed, when a new date's bucket cannot
    // be made.
    [[nodiscard]] bool ApplyCardMoves(CardMovePlan& plan);

    // Calls function(CardLine*) for every element of the line pool (free ones too), page by page.
    template <typename Function>
    void ForEachLineRecord(Function&& function)
    {
        linePool.ForEachRecordOfPages<CardLine>(0, linePool.PageCount(), function);
    }
};

}  // namespace vek
