#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "foundation/memory/BitSet.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/memory/Sanitizers.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "model/base/BaseCheckpoint.h"
#include "platform/FilePath.h"

#if VEK_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace vek {
namespace {

constexpr PackedDate kDay = MakePackedDate(2024, 3, 1);

StampedText StampOf(int32_t minute, const char* code)
{
    StampedText stamp;
    stamp.timestamp = MakePackedTimestamp(2024, 3, 1, 10, minute);
    std::snprintf(stamp.code, sizeof stamp.code, "%s", code);
    return stamp;
}

// Notes longer than the allocator's small blocks come from the C heap, where the sanitizer sees a
// block that is never freed, or freed twice.
const std::string kLongNotes(BlockAllocator::kSmallLimit + 100, 'n');

class CardExtrasTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override { MemFailAllocationsAfter(-1); }

    // A card with one group of one line.
    static Card* CardWithALine(Base& base)
    {
        CardKey key{kDay, 0};
        Card* card = base.CreateCard(key);
        EXPECT_NE(card, nullptr);
        CardGroup* group = card != nullptr ? base.FindOrAddGroup(card, 0) : nullptr;
        EXPECT_TRUE(group != nullptr && base.CreateLine(group) != nullptr);
        return card;
    }
    // Whether a small block is back with the allocator (known only under the sanitizer, which makes
    // free blocks unreadable).
    static bool Freed(const void* block)
    {
#if VEK_ASAN
        return __asan_address_is_poisoned(block) != 0;
#else
        (void)block;
        return true;
#endif
    }
    static void ExpectNothing(const Card* card)
    {
        EXPECT_EQ(card->Notes(), nullptr);
        for (int32_t slot = 0; slot < kCardStampCount; ++slot)
            EXPECT_TRUE(card->Stamp(slot).IsEmpty()) << "slot " << slot;
    }

    Base base{FilePath(), 1};
};

// Only notes and non-empty stamps take memory: a card that has neither reads as empty and is written
// empty without any; a write that needs memory and gets none leaves the card as it was.
TEST_F(CardExtrasTest, OnlyNotesAndStampsTakeMemory)
{
    enum class Write { Stamp, Notes, ChangeStamp, Signature };
    struct Case {
        const char* name;
        Write write;
        int32_t slot;  // a stamp slot, or the command of a signature
        StampedText stamp;
        const char* notes;
        bool needsMemory;
    };
    const StampedText stamp = StampOf(5, "AB");
    const Case cases[] = {
        {"an empty created stamp", Write::Stamp, kStampCreated, {}, nullptr, false},
        {"an empty notes stamp", Write::Stamp, kStampNotes, {}, nullptr, false},
        {"an empty signature", Write::Stamp, kStampSignatureP, {}, nullptr, false},
        {"no notes", Write::Notes, 0, {}, nullptr, false},
        {"an empty change stamp", Write::ChangeStamp, 0, {}, nullptr, false},
        {"an empty signature by command", Write::Signature, kCommandSignE, {}, nullptr, false},
        {"a signature by another command", Write::Signature, 2533, stamp, nullptr, false},
        {"a created stamp", Write::Stamp, kStampCreated, stamp, nullptr, true},
        {"a signature", Write::Stamp, kStampSignatureE, stamp, nullptr, true},
        {"a stamp of a time alone", Write::Stamp, kStampModified, StampOf(7, ""), nullptr, true},
        {"notes", Write::Notes, 0, {}, "Paid", true},
        {"long notes", Write::Notes, 0, {}, kLongNotes.c_str(), true},
        {"a change stamp", Write::ChangeStamp, 0, stamp, nullptr, true},
        {"a signature by command", Write::Signature, kCommandSignP, stamp, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool memory : {false, true}) {
            Card* card = CardWithALine(base);
            ASSERT_NE(card, nullptr);
            HeapText notes = NewHeapText(c.notes);
            MemFailAllocationsAfter(memory ? -1 : 0);
            bool written = false;
            switch (c.write) {
            case Write::Stamp:
                written = card->SetStamp(c.slot, c.stamp);
                break;
            case Write::Notes:
                written = card->SetNotes(notes);
                break;
            case Write::ChangeStamp:
                written = card->SetChangeStamp(c.stamp) >= 0;
                break;
            case Write::Signature:
                written = card->SetSignatureStamp(c.stamp, c.slot);
                break;
            }
            MemFailAllocationsAfter(-1);
            EXPECT_EQ(written, memory || !c.needsMemory) << (memory ? "with memory" : "without memory");
            EXPECT_EQ(card->extras != nullptr, memory && c.needsMemory) << "extras made only when needed";
            if (!memory || !c.needsMemory) {
                ExpectNothing(card);
            } else if (c.write == Write::Notes) {
                EXPECT_STREQ(card->Notes(), c.notes);
            } else {
                const int32_t slot = c.write == Write::ChangeStamp ? kStampCreated
                                     : c.write == Write::Signature
                                         ? (c.slot == kCommandSignE ? kStampSignatureE : kStampSignatureP)
                                         : c.slot;
                EXPECT_TRUE(card->Stamp(slot).Equals(c.stamp));
            }
            base.DeleteCard(card);
        }
    }
}

// Once a card has had notes or a stamp, clearing them and putting them back never needs memory: an
// undo or a rollback can always give a card back what it had.
TEST_F(CardExtrasTest, SetThenClearedAndPutBackWithoutMemory)
{
    Card* card = CardWithALine(base);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->SetNotes(NewHeapText(kLongNotes.c_str())));
    for (int32_t slot = 0; slot < kCardStampCount; ++slot)
        ASSERT_TRUE(card->SetStamp(slot, StampOf(slot, "X")));

    MemFailAllocationsAfter(0);
    HeapText notes = card->TakeNotes();
    EXPECT_EQ(card->Notes(), nullptr);
    for (int32_t slot = 0; slot < kCardStampCount; ++slot)
        EXPECT_TRUE(card->SetStamp(slot, StampedText{}));
    ExpectNothing(card);
    EXPECT_TRUE(card->SetNotes(notes));
    for (int32_t slot = 0; slot < kCardStampCount; ++slot)
        EXPECT_TRUE(card->SetStamp(slot, StampOf(slot, "Y")));
    EXPECT_EQ(card->SetChangeStamp(StampOf(30, "Z")), 0);
    MemFailAllocationsAfter(-1);

    EXPECT_EQ(card->Notes(), notes);
    EXPECT_TRUE(card->Stamp(kStampCreated).Equals(StampOf(kStampCreated, "Y")));
    EXPECT_TRUE(card->Stamp(kStampModified).Equals(StampOf(30, "Z")));
    EXPECT_TRUE(card->Stamp(kStampNotes).Equals(StampOf(kStampNotes, "Y")));
    EXPECT_TRUE(card->Stamp(kStampSignatureE).IsEmpty()) << "a change voids the signatures";

    // Notes replaced are freed (the sanitizer sees the long ones); other cards keep their own.
    Card* other = CardWithALine(base);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->SetNotes(NewHeapText(card->Notes())));
    EXPECT_NE(other->Notes(), card->Notes());
    ASSERT_TRUE(card->SetNotes(NewHeapText("short")));
    EXPECT_EQ(other->Notes(), kLongNotes);
    EXPECT_EQ(other->Stamp(kStampCreated).timestamp, 0u) << "stamps belong to their card";
}

// Every way a card goes frees its notes and stamps once: the long notes would be seen by the
// sanitizer as leaked or freed twice, and the extras' block is given back (unreadable again).
TEST_F(CardExtrasTest, EveryWayACardGoesFreesItsExtrasOnce)
{
    struct Case {
        const char* name;
        std::function<void(Base&, Card*)> go;  // may leave the card to the base's end
    };
    const Case cases[] = {
        {"deleted", [](Base& base, Card* card) { base.DeleteCard(card); }},
        {"deleted with every card", [](Base& base, Card*) { base.DeleteAllCards(); }},
        {"deleted as marked",
         [](Base& base, Card* card) {
             BitSet marked(base.CardRecords().cardPool.ElementCount());
             marked.SetAll(0);
             marked.SetBit(int32_t(card->index), true);
             base.DeleteMarkedCards(marked);
         }},
        {"emptied by a batch of line deletions",
         [](Base& base, Card* card) {
             base.BeginLineDeletion(StampOf(1, "B"));
             CardGroup* group = base.FirstGroup(card);
             base.DeleteLineInBatch(card, group, base.FirstLine(group));
             base.EndLineDeletion();
         }},
        {"texts released before the base goes", [](Base& base, Card*) { base.ReleaseCardTexts(); }},
        {"gone with the base", [](Base&, Card*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_unique<Base>(FilePath(), 1);
        Card* card = CardWithALine(*owner);
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->SetNotes(NewHeapText(kLongNotes.c_str())));
        ASSERT_TRUE(card->SetStamp(kStampSignatureE, StampOf(2, "S")));
        const CardExtras* extras = card->extras;
        c.go(*owner, card);
        // Looked at before the base goes too, since its end may take the block again.
        bool freed = Freed(extras);
        owner.reset();
        EXPECT_TRUE(freed || Freed(extras)) << "the extras' block is given back";
    }

    // Cards added after a checkpoint go when it is rolled back.
    BaseCheckpoint checkpoint;
    base.TakeCheckpoint(checkpoint);
    ASSERT_TRUE(checkpoint.IsValid());
    Card* card = CardWithALine(base);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->SetNotes(NewHeapText(kLongNotes.c_str())));
    const CardExtras* extras = card->extras;
    base.RollBack(checkpoint);
    EXPECT_EQ(base.CardCount(), 0);
    EXPECT_TRUE(Freed(extras));
}

}  // namespace
}  // namespace vek
