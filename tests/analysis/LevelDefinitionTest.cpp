// LevelDefinitionTest: the edits of a level definition (move, swap, remove, add, reverse, all flat,
// dimensions clamped) keep each level's dimension and options together and never touch the levels
// beyond the count; and a dimension that is not the base's first in order is written as its number.
#include "analysis/LevelDefinition.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

// Four levels whose options tell them apart: level i has dimension d_i, depth i, colour 10 + i.
LevelDefinition FourLevels()
{
    LevelDefinition levels;
    levels.levelCount = 4;
    levels.dimension = {5, 2, 7, 3};
    for (int32_t i = 0; i < kMaxLevels; ++i) {
        levels.depthLimit[size_t(i)] = uint16_t(i);
        levels.flat[size_t(i)] = i % 2;
        levels.levelCode[size_t(i)] = 10 + i;
        levels.displayCode[size_t(i)] = i;
        levels.filter[size_t(i)] = LevelFilter(i % 3);
    }
    return levels;
}

// The levels in use as "dimension/depth" words: each level's options follow its dimension.
std::string Levels(const LevelDefinition& levels)
{
    std::string text;
    for (int32_t i = 0; i < levels.levelCount; ++i) {
        const size_t at = size_t(i);
        // Every option was made from the level's place: they stay consistent only when moved together.
        const int32_t origin = levels.depthLimit[at];
        EXPECT_EQ(levels.levelCode[at], 10 + origin) << i;
        EXPECT_EQ(levels.displayCode[at], origin) << i;
        EXPECT_EQ(levels.flat[at], origin % 2) << i;
        if (!text.empty())
            text += ' ';
        text += std::to_string(levels.dimension[at]);
    }
    return text;
}

TEST(LevelDefinitionTest, EditsKeepALevelTogether)
{
    struct Case {
        const char* name;
        std::function<void(LevelDefinition&)> edit;
        const char* expected;
    };
    const Case cases[] = {
        {"move down", [](LevelDefinition& l) { l.MoveLevel(0, 2); }, "2 7 5 3"},
        {"move up", [](LevelDefinition& l) { l.MoveLevel(3, 0); }, "3 5 2 7"},
        {"move onto itself", [](LevelDefinition& l) { l.MoveLevel(1, 1); }, "5 2 7 3"},
        {"move beyond the count", [](LevelDefinition& l) { l.MoveLevel(1, 4); }, "5 2 7 3"},
        {"swap", [](LevelDefinition& l) { l.SwapLevels(0, 3); }, "3 2 7 5"},
        {"reverse", [](LevelDefinition& l) { l.ReverseLevels(); }, "3 7 2 5"},
        {"remove the first", [](LevelDefinition& l) { l.RemoveLevel(0); }, "2 7 3"},
        {"remove one outside", [](LevelDefinition& l) { l.RemoveLevel(4); }, "5 2 7 3"},
        {"add to four", [](LevelDefinition& l) { EXPECT_FALSE(l.AddLevel(31)); }, "5 2 7 3"},
        {"remove down to one, and no further",
         [](LevelDefinition& l) {
             for (int32_t i = 0; i < 5; ++i)
                 l.RemoveLevel(l.levelCount - 1);
         },
         "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelDefinition levels = FourLevels();
        c.edit(levels);
        EXPECT_EQ(Levels(levels), c.expected);
    }
}

TEST(LevelDefinitionTest, AddingTakesTheFirstFreeDimensionWithItsPlacesDefaults)
{
    LevelDefinition levels;
    levels.dimension = {2, 1, 3, 4};
    levels.levelCount = 2;
    levels.flat = {1, 1, 1, 1};
    ASSERT_TRUE(levels.AddLevel(5));
    EXPECT_EQ(levels.levelCount, 3);
    EXPECT_EQ(levels.dimension[2], 3);
    EXPECT_EQ(levels.flat[2], 0) << "a fresh level is nested";
    EXPECT_EQ(levels.levelCode[2], 19) << "the colour of the third level";
    // The card groups come after every other dimension; with all taken, none is added.
    LevelDefinition full;
    full.dimension = {1, 2, 3, 4};
    full.levelCount = 2;
    ASSERT_TRUE(full.AddLevel(2));
    EXPECT_EQ(full.dimension[2], 0);
    EXPECT_FALSE(full.AddLevel(2));
    EXPECT_EQ(full.levelCount, 3);
}

TEST(LevelDefinitionTest, FlatAndClampedDimensions)
{
    LevelDefinition levels = FourLevels();
    levels.SetAllFlat(true);
    EXPECT_EQ(levels.flat, (std::array<int32_t, kMaxLevels>{1, 1, 1, 1}));
    levels.SetAllFlat(false);
    EXPECT_EQ(levels.flat, (std::array<int32_t, kMaxLevels>{0, 0, 0, 0}));
    levels.ClampDimensions(4);
    EXPECT_EQ(levels.dimension, (std::array<int32_t, kMaxLevels>{1, 2, 1, 3}));
}

// In a base of the natural dimension order the dimensions line holds the dimensions' own numbers
// (a save that orders them otherwise writes their numbers in that file, as SavedDimensionsTest shows).
TEST(LevelDefinitionTest, DimensionsLineReadsBackAsWritten)
{
    LevelDefinition levels = FourLevels();
    Base base(FilePath(), 1);
    TextWriter writer;
    writer.SetLineEnd("\r");
    levels.WriteDimensionsLine(writer, "P", base);
    const std::string line(writer.BufferedBytes());
    EXPECT_EQ(line, "P\t6\t3\t8\t4\r");
    TextReader reader(line.data(), int64_t(line.size()));
    ASSERT_TRUE(reader.ReadLine());
    ASSERT_TRUE(reader.NextFieldRaw());
    LevelDefinition read;
    read.ReadDimensionsLine(reader);
    EXPECT_EQ(read.levelCount, 4);
    EXPECT_EQ(read.dimension, levels.dimension);
}

}  // namespace
}  // namespace vek
