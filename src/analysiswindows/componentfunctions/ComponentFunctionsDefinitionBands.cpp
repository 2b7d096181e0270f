// ComponentFunctionsDefinitionBands: the bands of the column definitions.
#include "analysiswindows/componentfunctions/ComponentFunctionsDefinitionBands.h"

namespace vek {

std::vector<FunctionsDefinitionBand> LayOutDefinitionBands(int32_t width, int32_t columnCount)
{
    std::vector<FunctionsDefinitionBand> bands;
    FunctionsDefinitionBand band{0, 0, kDefinitionBandIndent + kDefinitionBandLabelWidth};
    int32_t used = band.columnsLeft;
    for (int32_t column = 0; column < columnCount; ++column) {
        // The first band may be left with its labels alone; any other takes at least one column.
        if (used + kDefinitionBandColumnPitch > width && (column > band.firstColumn || bands.empty())) {
            band.endColumn = column;
            bands.push_back(band);
            band = FunctionsDefinitionBand{column, column, 0};
            used = 0;
        }
        used += kDefinitionBandColumnPitch;
    }
    band.endColumn = columnCount;
    bands.push_back(band);
    return bands;
}

}  // namespace vek
