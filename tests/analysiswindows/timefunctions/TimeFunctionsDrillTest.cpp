// TimeFunctionsDrillTest: the drill rules without a window: the target by row kind, value mode and
// chooser item; the range of each kind of cell over a small period table; the dates a drilled
// template carries.
#include "analysiswindows/timefunctions/TimeFunctionsDrill.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek {
namespace {

TEST(TimeFunctionsDrillTargetTest, ValueModeAndItemChooseTheKind)
{
    struct Case {
        bool formula;
        int32_t mode;
        int32_t item;
        TimeFunctionsDrillTarget expected;
    };
    const Case cases[] = {
        // The periods: line modes open the lines, the others time functions.
        {false, 0, 0, {TemplateKind::Lines, -1}},
        {false, 3, 0, {TemplateKind::Lines, -1}},
        {false, 6, 0, {TemplateKind::Lines, -1}},
        {false, 12, 0, {TemplateKind::Lines, -1}},
        {false, 2, 0, {TemplateKind::TimeFunctions, -1}},
        {false, 5, 0, {TemplateKind::TimeFunctions, -1}},
        {false, 7, 0, {TemplateKind::TimeFunctions, -1}},
        {false, 13, 0, {TemplateKind::TimeFunctions, -1}},
        // The separator is the periods.
        {false, 4, 1, {TemplateKind::Lines, -1}},
        // A dimension: components for 0, 1, 3, 4; component functions otherwise.
        {false, 0, 2, {TemplateKind::Components, 0}},
        {false, 4, 7, {TemplateKind::Components, 5}},
        {false, 6, 3, {TemplateKind::ComponentFunctions, 1}},
        {false, 2, 2, {TemplateKind::ComponentFunctions, 0}},
        // A formula row never opens lines or components.
        {true, 0, 0, {TemplateKind::TimeFunctions, -1}},
        {true, 3, 4, {TemplateKind::ComponentFunctions, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseTimeFunctionsDrillTarget(c.formula, c.mode, c.item), c.expected)
            << "formula " << c.formula << " mode " << c.mode << " item " << c.item;
    }
}

constexpr int32_t kOpen = kOpenEndNumber;

constexpr PackedDate Day(int32_t year, int32_t month, int32_t day) { return MakePackedDate(year, month, day); }

TEST(TimeFunctionsDrillRangeTest, EachKindOfCellCoversItsCards)
{
    // Opening entry (the day before the start), totals, then three periods.
    const std::vector<CardKey> monthly = {
        {Day(2024, 1, 31), kOpen}, {Day(2024, 4, 30), kOpen}, {Day(2024, 2, 29), kOpen}, {Day(2024, 3, 31), kOpen}, {Day(2024, 4, 30), kOpen}};
    const std::vector<CardKey> cards = {{Day(2024, 1, 31), kOpen}, {Day(2024, 4, 30), kOpen}, {Day(2024, 2, 5), 3}, {Day(2024, 2, 5), 4}, {Day(2024, 3, 10), 1}};
    const CardKey start{Day(2024, 2, 1), 1};
    const CardKey end{Day(2024, 4, 30), kOpen};
    const CardKey first{Day(2023, 1, 2), 1};
    struct Case {
        const char* what;
        int32_t index;
        TimeFunctionPeriodKind type;
        const std::vector<CardKey>* keys;
        TimeFunctionsCellRange expected;
    };
    const Case cases[] = {
        {"column title", -1, TimeFunctionPeriodKind::Months, &monthly, {start, end}},
        {"totals", 1, TimeFunctionPeriodKind::Months, &monthly, {start, end}},
        {"past the table", 9, TimeFunctionPeriodKind::Months, &monthly, {start, end}},
        {"opening", 0, TimeFunctionPeriodKind::Months, &monthly, {first, {Day(2024, 1, 31), kOpen}}},
        {"first month", 2, TimeFunctionPeriodKind::Months, &monthly, {{Day(2024, 2, 1), 1}, {Day(2024, 2, 29), kOpen}}},
        {"later month", 3, TimeFunctionPeriodKind::Months, &monthly, {{Day(2024, 3, 1), 1}, {Day(2024, 3, 31), kOpen}}},
        {"day with data", 3, TimeFunctionPeriodKind::CardDates, &monthly, {{Day(2024, 3, 31), 1}, {Day(2024, 3, 31), kOpen}}},
        {"one card", 3, TimeFunctionPeriodKind::Cards, &cards, {{Day(2024, 2, 5), 4}, {Day(2024, 2, 5), 4}}},
        {"one line", 4, TimeFunctionPeriodKind::Lines, &cards, {{Day(2024, 3, 10), 1}, {Day(2024, 3, 10), 1}}},
    };
    for (const Case& c : cases) {
        TimeFunctionsCellInput input;
        input.periodIndex = c.index;
        input.periodType = c.type;
        input.analysisFrom = start;
        input.analysisTo = end;
        input.baseFirst = first;
        input.keys = *c.keys;
        EXPECT_EQ(TimeFunctionsCellRangeOf(input), c.expected) << c.what;
    }
}

TEST(TimeFunctionsDrillRangeTest, EdgesNeverRunBackwardsExceptTheEmptyOpening)
{
    // A period whose previous key lies after its own (keys out of order after a card period edit)
    // begins where it ends.
    const std::vector<CardKey> keys = {{Day(2024, 1, 31), kOpen}, {Day(2024, 4, 30), kOpen}, {Day(2024, 3, 31), kOpen}, {Day(2024, 2, 29), kOpen}};
    TimeFunctionsCellInput input;
    input.periodIndex = 3;
    input.analysisFrom = {Day(2024, 2, 1), 1};
    input.analysisTo = {Day(2024, 4, 30), kOpen};
    input.keys = keys;
    const TimeFunctionsCellRange range = TimeFunctionsCellRangeOf(input);
    EXPECT_TRUE(CardKeyEquals(range.from, range.to));
    // An analysis that starts on the base's first day: the opening cell ends before it begins, so the
    // analysis behind it finds nothing.
    input.periodIndex = 0;
    input.baseFirst = {Day(2024, 2, 1), 1};
    const TimeFunctionsCellRange opening = TimeFunctionsCellRangeOf(input);
    EXPECT_TRUE(CardKeyLess(opening.to, opening.from));
}

TEST(TimeFunctionsDrillDatesTest, CellNarrowsTheRowUnlessItAccumulates)
{
    const TimeFunctionsCellRange row{{Day(2024, 1, 1), 1}, {Day(2024, 12, 31), kOpen}};
    const TimeFunctionsCellRange inside{{Day(2024, 3, 1), 1}, {Day(2024, 3, 31), kOpen}};
    const TimeFunctionsCellRange wider{{Day(2023, 1, 1), 1}, {Day(2025, 12, 31), kOpen}};
    EXPECT_EQ(CarriedDrillDates(row, inside, false), inside);
    EXPECT_EQ(CarriedDrillDates(row, inside, true), (TimeFunctionsCellRange{row.from, inside.to}));
    EXPECT_EQ(CarriedDrillDates(row, wider, false), row);
    // Open row ends take the cell's; an accumulating row keeps its open start.
    const TimeFunctionsCellRange open{};
    EXPECT_EQ(CarriedDrillDates(open, inside, false), inside);
    EXPECT_EQ(CarriedDrillDates(open, inside, true), (TimeFunctionsCellRange{CardKey{}, inside.to}));
}

}  // namespace
}  // namespace vek
