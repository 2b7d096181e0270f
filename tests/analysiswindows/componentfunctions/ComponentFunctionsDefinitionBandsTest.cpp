// The bands of the component-functions definitions: the first holds the labels (96 pixels) before its
// columns, every further one columns only, each column 101 pixels.
#include "analysiswindows/componentfunctions/ComponentFunctionsDefinitionBands.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek {
namespace {

TEST(ComponentFunctionsDefinitionBandsTest, ColumnsFallIntoBandsThatFitTheWidth)
{
    struct Case {
        const char* name;
        int32_t width;
        int32_t columns;
        std::vector<FunctionsDefinitionBand> bands;
    };
    const Case cases[] = {
        {"no columns: the labels alone", 500, 0, {{0, 0, 96}}},
        {"two columns fit exactly", 96 + 202, 2, {{0, 2, 96}}},
        {"one pixel less opens a band", 96 + 201, 2, {{0, 1, 96}, {1, 2, 0}}},
        {"later bands hold the whole width", 96 + 101, 5, {{0, 1, 96}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}, {4, 5, 0}}},
        {"the first band too narrow for a column", 150, 2, {{0, 0, 96}, {0, 1, 0}, {1, 2, 0}}},
        // Before, a page narrower than a column opened a band for ever: every band takes one.
        {"a page narrower than a column still ends", 50, 2, {{0, 0, 96}, {0, 1, 0}, {1, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayOutDefinitionBands(c.width, c.columns), c.bands);
    }
    // 400 pixels: three columns beside the labels, then three a band.
    EXPECT_EQ(LayOutDefinitionBands(400, 7), (std::vector<FunctionsDefinitionBand>{{0, 3, 96}, {3, 6, 0}, {6, 7, 0}}));
}

}  // namespace
}  // namespace vek
