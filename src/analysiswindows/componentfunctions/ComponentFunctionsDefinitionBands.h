// ComponentFunctionsDefinitionBands: how the column definitions of a component-functions window fall
// into bands across a header or a printed page. Pure arithmetic.
#pragma once

#include <cstdint>
#include <vector>

namespace vek {

// Each part of the definitions (the selection columns', the formula columns') is a label column and
// then one 101-pixel column (100 and a 1-pixel gap) per defined column. The first band holds the
// part's labels, 12 pixels in, and 84 pixels wide, before its columns; every further band holds
// columns only, from the band's left edge.
inline constexpr int32_t kDefinitionBandIndent = 12;
inline constexpr int32_t kDefinitionBandLabelWidth = 84;
inline constexpr int32_t kDefinitionBandColumnPitch = 101;
inline constexpr int32_t kDefinitionBandColumnWidth = 100;

// The defined columns [firstColumn, endColumn) of one band, the first of them `columnsLeft` pixels
// right of the band's left edge.
struct FunctionsDefinitionBand {
    int32_t firstColumn = 0;
    int32_t endColumn = 0;
    int32_t columnsLeft = 0;
    bool operator==(const FunctionsDefinitionBand&) const = default;
};

// The bands of a part of `columnCount` columns over `width` pixels: a column that no longer fits the
// band opens the next one. Every band after the first holds at least one column, so a page too narrow
// for one still ends; a part without columns has its first band (its heading and labels) alone.
std::vector<FunctionsDefinitionBand> LayOutDefinitionBands(int32_t width, int32_t columnCount);

}  // namespace vek
