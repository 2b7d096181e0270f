/*
 * Exercises the line records of a card base: the default rows of new lines, lines made with their
 * values and components, widening component numbers from 2 to 3 or 4 bytes, value-count and
 * dimension changes, component membership tests and cleared references, value field names, and
 * line texts kept beside the records. Most tests build a synthetic base in CardLineTest and
 * compare CardPicture snapshots taken before and after a layout change. Allocation failures are
 * injected with MemFailAllocationsAfter and switched off again with -1, and pending errors are
 * cleared so one case cannot leak into the next. Line pointers move when the records are resized,
 * so the tests keep indices and fetch lines again with LineAt.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory/BitSet.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "model/base/Base.h"
#include "model/dimensions/Dimension.h"
#include "synthetic/SyntheticBase.h"
#include "platform/FilePath.h"
#include "model/CardTestSupport.h"

namespace vek {
namespace {

using vek::testing::CardPicture;

// A fixed date for the cards that the line-text tests create directly.
constexpr PackedDate kDay = MakePackedDate(2024, 5, 2);

// Lines of a small base, each with every value and component of the base set to something of its own.
class CardLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears any error still pending from an earlier test, so later checks of GetPendingError
        // see only this test's errors.
        ClearError();
        SyntheticBaseOptions options;
        options.cards = 40;
        options.linesPerCard = 3;
        options.componentsPerDimension = 30;
        options.dimensionsUsed = 3;
        options.valuesPerLine = 2;
        options.days = 10;
        options.lineTexts = true;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // half-built base.
        ASSERT_TRUE(BuildSyntheticBase(base, options));
    }
    // Switches failure injection off even when a test stopped before doing so itself, so later
    // tests allocate normally.
    void TearDown() override { MemFailAllocationsAfter(-1); }

    // Walks cards until the ChainEnd sentinel, and groups and lines until null, giving every line
    // in chain order; the pointers are only good until the line records are next resized.
    std::vector<CardLine*> Lines() const
    {
        std::vector<CardLine*> lines;
        for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card))
            for (CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group))
                for (CardLine* line = base.FirstLine(group); line; line = base.NextLine(line))
                    lines.push_back(line);
        return lines;
    }

    Base base{FilePath(), 1};
};

TEST_F(CardLineTest, NewLinesTakeTheDefaultRows)
{
    Card* card = base.FirstCard();
    CardLine* line = base.CreateLine(base.FirstGroup(card));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(base.LineText(line), nullptr);
    for (int32_t slot = 0; slot < base.DimsInUse(); ++slot)
        EXPECT_EQ(base.GetLineComponent(line, slot), uint32_t(slot + 1)) << "the root stands for no component";
    EXPECT_EQ(base.GetLineValue(line, 0), 0.0);
    EXPECT_EQ(base.GetLineValue(line, 1), 0.0);
    // Outside the layout: roots and zeros, never written.
    EXPECT_EQ(base.GetLineComponent(line, 10), 11u);
    EXPECT_EQ(base.GetLineValue(line, 5), 0.0);
    // Only two values are in the layout, so this write is dropped and the read below still gives
    // 0.
    base.SetLineValue(line, 5, 3.0);
    base.SetLineComponent(line, 10, 77);
    EXPECT_EQ(base.GetLineValue(line, 5), 0.0);
}

// A line made with its values and components at once ends its group with exactly those; a number
// too wide for the records widens them, and when that cannot be had the line keeps the defaults.
TEST_F(CardLineTest, LinesMadeWithTheirValuesAndComponents)
{
    // Each case starts from width 2; 70000 is above 0xFFFF and needs a third byte, and 0x1000000
    // is above 0xFFFFFF and needs a fourth.
    const struct {
        uint32_t wide;   // the number of the third slot
        bool failWiden;  // the widening's allocation fails
        int32_t width;   // the component width afterwards
        uint32_t third;  // what the third slot holds
    } cases[] = {
        {7, false, 2, 7},
        {70000, false, 3, 70000},
        {70000, true, 2, 3},  // the root
        // The widths' bounds, the numbers' bits or-ed with the other slots' (5 and 6).
        {0xFFFF, false, 2, 0xFFFF},
        {0x10000, false, 3, 0x10000},
        {0xFFFFFF, false, 3, 0xFFFFFF},
        {0x1000000, false, 4, 0x1000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wide);
        // Each case gets a fresh base, so the width left by one case does not carry into the next.
        Base made{FilePath(), 1};
        SyntheticBaseOptions options;
        options.cards = 2;
        options.componentsPerDimension = 30;
        options.dimensionsUsed = 3;
        options.valuesPerLine = 2;
        ASSERT_TRUE(BuildSyntheticBase(made, options));
        Card* card = made.FirstCard();
        CardGroup* group = made.FirstGroup(card);
        // Kept so the new line can be checked to follow the group's former last line.
        const uint32_t before = group->lastLine;
        const double values[] = {1.5, -2.25};
        const uint32_t numbers[] = {5, 6, c.wide};
        // The very next allocation fails, and the case table says that allocation is the
        // widening's.
        if (c.failWiden)
            MemFailAllocationsAfter(0);
        CardLine* line = made.CreateLine(group, values, numbers);
        // Switched off right after the call, so the checks and the next case allocate normally.
        MemFailAllocationsAfter(-1);
        // Even when the widening fails, the line is still made.
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(made.ComponentWidth(), c.width);
        EXPECT_EQ(made.LineAt(before)->next, line->index) << "linked after the group's last line";
        EXPECT_EQ(group->lastLine, line->index);
        EXPECT_EQ(made.GetLineValue(line, 0), 1.5);
        EXPECT_EQ(made.GetLineValue(line, 1), -2.25);
        // When the widening fails, the whole row stays at the roots 1, 2 and 3, not just the third
        // slot.
        EXPECT_EQ(made.GetLineComponent(line, 0), c.failWiden ? 1u : 5u);
        EXPECT_EQ(made.GetLineComponent(line, 1), c.failWiden ? 2u : 6u);
        EXPECT_EQ(made.GetLineComponent(line, 2), c.third);
        // A failed widening leaves an out-of-memory error pending, and it is cleared before the
        // next case.
        ClearError();
    }
}

// Counts the changes that bracket a resize of the line records.
class LineLinkWatcher : public ChangeReceiver {
public:
    void OnBaseChange(const ChangeRecord& record) override
    {
        // Only the two codes that bracket a resize are counted; every other change is ignored.
        if (record.code == kChangeLineLinksToIndices)
            ++toIndices;
        else if (record.code == kChangeLineLinksBack)
            ++back;
    }
    int32_t toIndices = 0;
    int32_t back = 0;
};

TEST_F(CardLineTest, WideningKeepsEveryNumberAndValue)
{
    LineLinkWatcher watcher;
    // Registered at the Dependents stage so the resize's change records reach the watcher.
    base.AddReceiver(ChangeStage::Dependents, &watcher);
    std::vector<std::string> before = CardPicture(base);
    base.WidenComponentWidth(2);  // smaller or equal: nothing
    EXPECT_EQ(base.ComponentWidth(), 2);
    base.WidenComponentWidth(3);
    EXPECT_EQ(base.ComponentWidth(), 3);
    // Identical pictures mean that every value and component number came through the move into the
    // wider records.
    EXPECT_EQ(CardPicture(base), before);
    base.WidenComponentWidth(4);
    EXPECT_EQ(base.ComponentWidth(), 4);
    EXPECT_EQ(CardPicture(base), before);
    // 12 bytes of head, 16 for two 8-byte values and 12 for three 4-byte numbers.
    EXPECT_EQ(base.CardRecords().linePool.DocumentedSize(), 12 + 16 + 3 * 4);
    base.WidenComponentWidth(5);
    // 5 is above the largest width, so the width stays at 4.
    EXPECT_EQ(base.ComponentWidth(), 4);
    // Three 4-byte numbers fit the padding of the 3-byte layout: only the first widening resized.
    EXPECT_EQ(watcher.toIndices, 1);
    // Each resize sends exactly one change before it and one after, so these counts also equal the
    // number of resizes.
    EXPECT_EQ(watcher.back, 1);
    // Removed before the test ends, because the watcher lives on the stack.
    base.RemoveReceiver(ChangeStage::Dependents, &watcher);
}

TEST_F(CardLineTest, AFailedWideningLeavesTheLinesAsTheyWere)
{
    std::vector<std::string> before = CardPicture(base);
    // The first allocation, which would hold the wider records, fails.
    MemFailAllocationsAfter(0);
    base.WidenComponentWidth(3);
    MemFailAllocationsAfter(-1);
    EXPECT_EQ(base.ComponentWidth(), 2);
    EXPECT_EQ(GetPendingError().message.code, message::kOutOfMemory);
    // The failed widening left every line exactly as it was before.
    EXPECT_EQ(CardPicture(base), before);
    ClearError();
}

TEST_F(CardLineTest, ANumberBeyondTheWidthWidensInsteadOfBeingCut)
{
    // Guards against a component number silently losing its high bytes and naming another component.
    CardLine* line = Lines().front();
    // The pointer can move when the records widen, so the index is kept to fetch the line again.
    uint32_t index = line->index;
    base.SetLineComponent(line, 1, 70000);
    line = base.LineAt(index);
    EXPECT_EQ(base.ComponentWidth(), 3);
    EXPECT_EQ(base.GetLineComponent(line, 1), 70000u);
    // 0x01020304 is above 0xFFFFFF, so writing the whole row widens the numbers to 4 bytes.
    std::vector<uint32_t> row = {5, 6, 0x01020304u};
    base.SetLineComponents(line, row.data());
    line = base.LineAt(index);
    EXPECT_EQ(base.ComponentWidth(), 4);
    std::vector<uint32_t> out(3);
    base.GetLineComponents(line, out.data());
    EXPECT_EQ(out, row);
}

TEST_F(CardLineTest, ValueCountGrowsAndShrinksAtTheEndOfTheValues)
{
    std::vector<CardLine*> lines = Lines();
    std::vector<std::vector<double>> values;
    std::vector<std::vector<uint32_t>> components;
    for (CardLine* line : lines) {
        // Both values and all three component numbers of every line are saved to compare after
        // each count change.
        values.push_back({base.GetLineValue(line, 0), base.GetLineValue(line, 1)});
        components.emplace_back(3);
        base.GetLineComponents(line, components.back().data());
    }
    // 0 is below the allowed range and 25 is above it, and 2 is the current count; none of them
    // changes anything.
    for (int32_t n : {0, 25, 2}) {
        base.SetValueCount(n);
        EXPECT_EQ(base.ValueCount(), 2) << n;
    }
    base.SetValueCount(5);
    EXPECT_EQ(base.ValueCount(), 5);
    // 12 bytes of head, 40 for five values and 6 for three 2-byte numbers.
    EXPECT_EQ(base.CardRecords().linePool.DocumentedSize(), 12 + 40 + 6);
    // After a count change, the leading values keep their numbers, any new values read 0, and the
    // components and texts are untouched.
    auto check = [&](int32_t count) {
        std::vector<CardLine*> now = Lines();
        for (size_t i = 0; i < now.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(base.GetLineValue(now[i], 0), values[i][0]);
            // Once the count has dropped to 1, the second value is no longer in the layout and is
            // skipped.
            if (count > 1) {
                EXPECT_EQ(base.GetLineValue(now[i], 1), values[i][1]);
            }
            for (int32_t v = 2; v < count; ++v)
                EXPECT_EQ(base.GetLineValue(now[i], v), 0.0);
            std::vector<uint32_t> row(3);
            base.GetLineComponents(now[i], row.data());
            EXPECT_EQ(row, components[i]);
            EXPECT_NE(base.LineText(now[i]), nullptr);
        }
    };
    check(5);
    // Shrinking drops values from the end, so value 0 survives.
    base.SetValueCount(1);
    EXPECT_EQ(base.ValueCount(), 1);
    check(1);
}

TEST_F(CardLineTest, DimensionsInUseFollowTheComponents)
{
    std::vector<std::string> before = CardPicture(base);
    // A component in dimension 7 makes dimensions 4 to 7 part of every line.
    ASSERT_NE(base.AddComponent(7, "G1", "Seventh", nullptr), nullptr);
    EXPECT_EQ(base.DimsInUse(), 7);
    for (CardLine* line : Lines()) {
        for (int32_t slot = 3; slot < 7; ++slot)
            EXPECT_EQ(base.GetLineComponent(line, slot), uint32_t(slot + 1));
    }
    // The row grows to seven 2-byte slots, which is 14 bytes.
    EXPECT_EQ(base.CardRecords().linePool.DocumentedSize(), 12 + 16 + 14);
    base.DeleteComponent(base.GetDimension(7).FindByCode("G1"));
    // Deleting the component alone does not lower the count; the recomputation brings it back to
    // 3.
    base.UpdateDimensionsInUse();
    EXPECT_EQ(base.DimsInUse(), 3);
    // Back at three dimensions, every line reads as it did before.
    EXPECT_EQ(CardPicture(base), before);
}

TEST_F(CardLineTest, LineComponentTestsAndDeletedReferences)
{
    CardLine* line = Lines().front();
    std::vector<uint32_t> row(3);
    base.GetLineComponents(line, row.data());
    // Sized by the component pool and indexed by component number.
    BitSet set(base.ComponentPool().ElementCount());
    set.SetAll(0);
    for (uint32_t number : row)
        set.SetBit(int32_t(number), true);
    EXPECT_TRUE(base.LineComponentsAllIn(line, set));
    set.SetBit(int32_t(row[1]), false);
    // A single number missing from the set is enough to give false.
    EXPECT_FALSE(base.LineComponentsAllIn(line, set));

    // Every line naming row[1] in dimension 2 falls back to the root 2; other dimensions keep theirs.
    BitSet deleted(base.ComponentPool().ElementCount());
    deleted.SetAll(0);
    deleted.SetBit(int32_t(row[1]), true);
    deleted.SetBit(int32_t(row[0]), true);
    // row[0] is marked too, but only dimension 2 is cleared, so slot 0 keeps its number.
    base.ClearDeletedReferences(2, deleted);
    EXPECT_EQ(base.GetLineComponent(line, 1), 2u);
    EXPECT_EQ(base.GetLineComponent(line, 0), row[0]);
    for (CardLine* other : Lines())
        EXPECT_NE(base.GetLineComponent(other, 1), row[1]);

    // With dimension 0, the marked bits stand for group keys: the group made with key 5 falls back
    // to key 0.
    Card* card = base.FirstCard();
    CardGroup* group = base.FindOrAddGroup(card, 5);
    ASSERT_NE(group, nullptr);
    BitSet groups(64);
    groups.SetAll(0);
    groups.SetBit(5, true);
    base.ClearDeletedReferences(0, groups);
    EXPECT_EQ(group->key, 0);
}

TEST_F(CardLineTest, ValueFieldsByName)
{
    // Field index 2 is the third field, which is named "3" when searched by number.
    base.SetValueFieldName(2, "Amount");
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"Amount", 2}, {"  amount ", 2}, {"3", 2}, {"1", 0}, {"24", 23}, {"25", -1}, {"0", -1}, {"   ", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base.FindValueFieldByName(c.text), c.expected);
    }
    String name;
    base.GetValueFieldName(4, name);
    // The name that the base reports for field 4 leads back to index 4.
    EXPECT_EQ(base.FindValueFieldByName(name.CStr()), 4);
}

// A base with one card and its first group, for the tests of line texts.
class CardLineTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        // Number 0 asks for the lowest free number on the date.
        CardKey key{kDay, 0};
        card = base.CreateCard(key);
        ASSERT_NE(card, nullptr);
        group = base.FindOrAddGroup(card, 0);
        ASSERT_NE(group, nullptr);
    }

    Base base{FilePath(), 1};
    Card* card = nullptr;
    CardGroup* group = nullptr;
};

// Line texts live beside the line records, by pool index: a base without texts keeps no table pages,
// a text far out in the pool takes only its own page, and a line that reuses a deleted line's index
// starts without the old text.
TEST_F(CardLineTexts, KeptByPoolIndexBesideTheRecords)
{
    // A reference, so the checks below see pages that are added after this line.
    const PagedArray& table = base.CardRecords().lineTexts;
    std::vector<uint32_t> indices;
    // Three pages' worth of lines, so that a line on page 2 exists.
    for (int32_t i = 0; i < 3 * PagedArray::kPageElements; ++i) {
        CardLine* line = base.CreateLine(group);
        ASSERT_NE(line, nullptr);
        indices.push_back(line->index);
    }
    EXPECT_EQ(base.CardRecords().linePool.ElementSize(), 20) << "head, one value, one number, padding: no text pointer";
    // No text has been set yet, so no page of the table exists.
    for (int32_t p = 0; p < table.PageSlots(); ++p)
        EXPECT_FALSE(table.HasPage(p)) << p;

    // This index is five past the start of page 2, so setting its text adds that page only.
    CardLine* far = base.LineAt(indices[size_t(2 * PagedArray::kPageElements + 5)]);
    base.SetLineText(far, "far out");
    EXPECT_STREQ(base.LineText(far), "far out");
    EXPECT_FALSE(table.HasPage(0));
    EXPECT_TRUE(table.HasPage(int32_t(far->index) >> PagedArray::kPageShift));
    EXPECT_EQ(base.LineText(base.LineAt(indices[0])), nullptr);
    // Setting an empty text clears it rather than storing an empty one.
    base.SetLineText(far, "");
    EXPECT_EQ(base.LineText(far), nullptr) << "an empty text is none";

    // Every length the allocator serves differently, up to a large block of its own.
    for (int32_t length : {1, 7, 8, 4095, 4096, 4097, 200000}) {
        SCOPED_TRACE(length);
        std::string text(size_t(length), 'x');
        // The changed last byte shows any text cut short by one.
        text.back() = 'y';
        base.SetLineTextFromBytes(far, text.data(), length);
        ASSERT_NE(base.LineText(far), nullptr);
        EXPECT_EQ(std::string(base.LineText(far)), text);
        // The stored length is checked against the bytes given, without the terminator.
        EXPECT_EQ(HeapTextLength(base.LineText(far)), length);
    }

    uint32_t reused = far->index;
    base.DeleteLine(card, group, far);
    CardLine* fresh = base.CreateLine(group);
    ASSERT_NE(fresh, nullptr);
    // The freed index is taken first, which is why the stale text must have gone with the deleted
    // line.
    EXPECT_EQ(fresh->index, reused);
    EXPECT_EQ(base.LineText(fresh), nullptr) << "a deleted line's text goes with it";
}

TEST_F(CardLineTexts, ATextWithoutRoomInTheTableIsDroppedWithError600)
{
    CardLine* line = base.CreateLine(group);
    ASSERT_NE(line, nullptr);
    MemFailAllocationsAfter(1);  // the text's block is made, the table's page is not
    base.SetLineText(line, "no room");
    MemFailAllocationsAfter(-1);
    // The table's page could not be made, so the text is dropped.
    EXPECT_EQ(base.LineText(line), nullptr);
    EXPECT_EQ(GetPendingError().message.code, message::kOutOfMemory);
    ClearError();
    // Once allocation works again, the same line takes a text.
    base.SetLineText(line, "room");
    EXPECT_STREQ(base.LineText(line), "room");
}

// The widest line layout: 24 value fields, 31 dimensions in use, 4-byte component numbers up to the
// largest a line holds; every field and the text keep their own bytes.
TEST_F(CardLineTexts, TheWidestLayoutKeepsEveryField)
{
    CardLine* line = base.CreateLine(group);
    ASSERT_NE(line, nullptr);
    uint32_t index = line->index;
    base.SetLineText(line, "widest");
    base.SetValueCount(kMaxValueCount);
    // A component in the last dimension brings every slot into use.
    ASSERT_NE(base.AddComponent(kLineSlotCount, "LAST", nullptr, nullptr), nullptr);
    EXPECT_EQ(base.DimsInUse(), kLineSlotCount);
    // The record moved when the layout grew, so the line is fetched again by index.
    line = base.LineAt(index);
    std::vector<uint32_t> numbers(static_cast<size_t>(kLineSlotCount));
    for (int32_t slot = 0; slot < kLineSlotCount; ++slot)
        numbers[size_t(slot)] = slot == 0 ? 0x7FFFFFFFu : uint32_t(0x01000000 + slot * 0x10203);
    base.SetLineComponents(line, numbers.data());
    line = base.LineAt(index);
    EXPECT_EQ(base.ComponentWidth(), 4);
    std::vector<double> values(static_cast<size_t>(kMaxValueCount));
    for (int32_t i = 0; i < kMaxValueCount; ++i)
        values[size_t(i)] = i == 0 ? -0.0 : (i % 2 ? 1e300 : -1.0 / 3) * i;
    base.SetLineValues(line, values.data());
    // 8-byte head, 24 values of 8 bytes and 31 numbers of 4 bytes.
    EXPECT_EQ(base.CardRecords().linePool.ElementSize(), 8 + 8 * kMaxValueCount + 4 * kLineSlotCount);

    std::vector<uint32_t> readNumbers(static_cast<size_t>(kLineSlotCount));
    base.GetLineComponents(line, readNumbers.data());
    EXPECT_EQ(readNumbers, numbers);
    for (int32_t i = 0; i < kMaxValueCount; ++i) {
        double value = base.GetLineValue(line, i);
        // Compared byte by byte, because EXPECT_EQ would count -0.0 as equal to 0.0.
        EXPECT_EQ(std::memcmp(&value, &values[size_t(i)], sizeof value), 0) << i;
    }
    EXPECT_STREQ(base.LineText(line), "widest");
}

// The 65531st component of a base widens every line's numbers to 3 bytes before it is created.
TEST(CardLineWidening, PastTheTwoByteLimitOfComponents)
{
    ClearError();
    Base base{FilePath(), 1};
    Card* card = nullptr;
    CardKey key{kDay, 0};
    card = base.CreateCard(key);
    ASSERT_NE(card, nullptr);
    CardGroup* group = base.FindOrAddGroup(card, 0);
    std::vector<uint32_t> rows;
    std::vector<uint32_t> lineIndices;
    char code[16];
    uint32_t last = 0;
    // Adds components until the pool is 10 past kWidenTo3Bytes, alternating between dimensions 1
    // and 2 by the count's parity.
    while (base.ComponentPool().ElementCount() < int32_t(kWidenTo3Bytes) + 10) {
        std::snprintf(code, sizeof code, "C%06d", base.ComponentPool().ElementCount());
        Component* component = base.AddComponent(1 + base.ComponentPool().ElementCount() % 2, code, nullptr, nullptr);
        ASSERT_NE(component, nullptr);
        // The width must already be 3 for the first component numbered kWidenTo3Bytes, so the
        // widening happens before that component exists.
        EXPECT_EQ(base.ComponentWidth(), component->number >= kWidenTo3Bytes ? 3 : 2);
        last = component->number;
        // A line is made for every 4096th component and for each one just under the limit, so
        // lines written before the widening are checked afterwards.
        if (component->number % 4096 == 0 || component->number + 2 >= kWidenTo3Bytes) {
            CardLine* line = base.CreateLine(group);
            ASSERT_NE(line, nullptr);
            base.SetLineComponent(line, int32_t(component->number % 2), component->number);
            base.SetLineValue(line, 0, component->number * 0.5);
            lineIndices.push_back(line->index);
            rows.push_back(component->number);
        }
    }
    EXPECT_EQ(base.ComponentWidth(), 3);
    EXPECT_GE(last, kWidenTo3Bytes);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]);
        CardLine* line = base.LineAt(lineIndices[i]);
        EXPECT_EQ(base.GetLineComponent(line, int32_t(rows[i] % 2)), rows[i]);
        // The other slot keeps its root: for an even number, slot 1 holds 2; for an odd one, slot
        // 0 holds 1.
        EXPECT_EQ(base.GetLineComponent(line, int32_t(1 - rows[i] % 2)), uint32_t(2 - rows[i] % 2)) << "the root";
        EXPECT_EQ(base.GetLineValue(line, 0), rows[i] * 0.5);
    }
}

}  // namespace
}  // namespace vek
