// On several threads the "##Cards" section is written in pieces that are joined in card order: the
// saved text must be the bytes one thread writes, and the message about texts written with blanks
// must count the same texts and name the same first one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/sections/BaseSectionWriter.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/HeapText.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/WorkerThreads.h"
#include "synthetic/SyntheticBase.h"

namespace vek {
namespace {

struct SaveOutcome {
    std::string text;
    std::vector<std::string> messages;
};

SaveOutcome SaveAsText(Base& base, int32_t threads, int32_t cardsPerPiece, const test::ScratchFolder& scratch)
{
    SetWorkerThreadCount(threads);
    SetSaveCardsPerPiece(cardsPerPiece);
    ClearError();
    SaveOutcome outcome;
    {
        test::MessageLog log;
        EXPECT_TRUE(SaveBaseToPath(base, FilePath(scratch.Path("saved.vkx")), nullptr));
        outcome.messages = log.texts;
    }
    SetSaveCardsPerPiece(0);
    SetWorkerThreadCount(0);
    outcome.text = scratch.Read("saved.vkx");
    return outcome;
}

void ReplaceText(HeapText& field, std::string_view bytes)
{
    MemFree(field);
    field = NewHeapTextFromBytes(bytes.data(), int32_t(bytes.size()));
}

// Texts that no field can hold as they stand: a NUL byte in every seventh line text, in every
// eleventh title; a component whose code holds a tab (its texts are then looked up as the lines
// name them, as on one thread).
void NulInLineTexts(Base& base)
{
    int32_t n = 0;
    for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
        for (CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
            for (CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
                if (n++ % 7 == 3) {
                    HeapText text = base.LineText(line);
                    ReplaceText(text, std::string("li\0ne ", 6) + std::to_string(n));
                    base.SetLineTextField(line, text);
                }
            }
        }
    }
}

void NulInTitles(Base& base)
{
    int32_t n = 0;
    for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
        if (n++ % 11 == 5)
            ReplaceText(card->title, std::string("ti\0tle ", 7) + std::to_string(n));
    }
}

void TabInAComponentCode(Base& base)
{
    Component* root = base.Root(2);
    Component* component = root->NextInSubtree(base.ComponentPool(), root);
    ASSERT_NE(component, nullptr);
    ReplaceText(component->code, "co\tde");
}

TEST(CardsSectionPiecesTest, PiecesJoinIntoTheBytesAndMessagesOfOneThread)
{
    struct Case {
        const char* name;
        void (*change)(Base&);
        size_t messages;  // on one thread
    };
    const Case kCases[] = {
        {"plain", [](Base&) {}, 0},
        {"NUL bytes in line texts", NulInLineTexts, 1},
        {"NUL bytes in titles", NulInTitles, 1},
        {"a tab in a component code", TabInAComponentCode, 1},
        {"all of them", [](Base& base) { NulInTitles(base); TabInAComponentCode(base); NulInLineTexts(base); }, 1},
    };
    test::ScratchFolder scratch;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Base base{FilePath(), 1};
        base.SetUnattended(true);
        ASSERT_TRUE(BuildSyntheticBase(
            base, {.cards = 300, .linesPerCard = 3, .componentsPerDimension = 20, .dimensionsUsed = 3, .lineTexts = true}));
        c.change(base);
        SaveOutcome one = SaveAsText(base, 1, 1, scratch);
        ASSERT_FALSE(one.text.empty());
        EXPECT_EQ(one.messages.size(), c.messages);
        for (int32_t threads : {2, 8}) {
            for (int32_t cardsPerPiece : {1, 7, 64}) {
                SCOPED_TRACE(testing::Message() << threads << " threads, " << cardsPerPiece << " cards a piece");
                SaveOutcome several = SaveAsText(base, threads, cardsPerPiece, scratch);
                EXPECT_TRUE(several.text == one.text) << "the saved texts differ";
                EXPECT_EQ(several.messages, one.messages);
            }
        }
    }
}

}  // namespace
}  // namespace vek
