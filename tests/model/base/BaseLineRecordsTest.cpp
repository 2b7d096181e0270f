// Lines made from records laid out ahead must be the lines CreateLine makes: the same records (from
// the free list first, then fresh ones, over a page's end), links, values and numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/messages/PendingError.h"
#include "model/CardTestSupport.h"
#include "model/base/Base.h"
#include "model/base/BaseLineRecords.h"
#include "platform/FilePath.h"
#include "synthetic/SyntheticBase.h"

namespace vek {
namespace {

TEST(BaseLineRecordsTest, LinesMadeFromLaidOutRecordsAreThoseCreateLineMakes)
{
    const struct {
        int32_t freed;  // lines deleted first, whose records the free list then holds
        int32_t count;  // lines made
    } cases[] = {
        {0, 1},
        {0, 3},
        {2, 5},     // two from the free list, then fresh ones
        {0, 1000},  // past the end of the pool's first page
        {0, 2500},  // runs of new records over two pages' ends
        {2, 2},     // from the free list alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.freed << " freed, " << c.count << " made");
        ClearError();
        Base one{FilePath(), 1};
        Base laid{FilePath(), 1};
        SyntheticBaseOptions options;
        options.cards = 40;
        options.linesPerCard = 3;
        options.componentsPerDimension = 30;
        options.dimensionsUsed = 3;
        options.valuesPerLine = 2;
        ASSERT_TRUE(BuildSyntheticBase(one, options));
        ASSERT_TRUE(BuildSyntheticBase(laid, options));
        for (Base* base : {&one, &laid}) {
            Card* card = base->FirstCard();
            for (int32_t i = 0; i < c.freed; ++i) {
                CardGroup* group = base->FirstGroup(card);
                base->DeleteLine(card, group, base->FirstLine(group));
            }
        }
        const LineRecordShape shape = LineShapeOf(laid);
        ASSERT_EQ(shape, LineShapeOf(one));
        ASSERT_EQ(shape.valueCount, 2);
        std::vector<uint8_t> payloads(size_t(c.count) * size_t(shape.PayloadBytes()));
        CardGroup* oneGroup = one.FirstGroup(one.LastCard());
        for (int32_t i = 0; i < c.count; ++i) {
            const double values[] = {i + 0.5, -i - 0.25};
            const uint32_t numbers[] = {uint32_t(5 + i % 20), 6, uint32_t(7 + i % 3)};
            ASSERT_NE(one.CreateLine(oneGroup, values, numbers), nullptr);
            uint8_t* payload = payloads.data() + size_t(i) * size_t(shape.PayloadBytes());
            std::memcpy(payload, values, sizeof values);
            WriteLineComponentNumbers(payload + sizeof values, numbers, shape.dimsInUse, shape.componentWidth);
        }
        CardGroup* laidGroup = laid.FirstGroup(laid.LastCard());
        EXPECT_EQ(CreateLinesFromRecords(laid, laidGroup, payloads.data(), c.count), c.count);
        EXPECT_EQ(testing::CardPicture(laid), testing::CardPicture(one));
        EXPECT_EQ(laid.CardRecords().linePool.ElementCount(), one.CardRecords().linePool.ElementCount());
        EXPECT_EQ(laid.LineCount(), one.LineCount());
        // Record for record, padding included.
        const size_t recordBytes = size_t(one.CardRecords().linePool.ElementSize());
        for (CardLine *a = one.FirstLine(oneGroup), *b = laid.FirstLine(laidGroup); a != nullptr || b != nullptr;
             a = one.NextLine(a), b = laid.NextLine(b)) {
            ASSERT_TRUE(a != nullptr && b != nullptr);
            EXPECT_EQ(std::memcmp(a, b, recordBytes), 0) << "line " << a->index;
        }
        EXPECT_EQ(laidGroup->lastLine, oneGroup->lastLine);
    }
}

}  // namespace
}  // namespace vek
