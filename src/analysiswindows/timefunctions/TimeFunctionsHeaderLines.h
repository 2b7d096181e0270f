// TimeFunctionsHeaderLines: the definition lines a time functions window's grid header shows above the
// column titles, laid out in bands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/timefunctions/TimeFunctionsDefinitionTable.h"

namespace vek {

class TimeFunctionsTemplate;

// The two definition tables (selection rows, then formula rows when there are any) as lines of 12
// pixels. Each table starts with its heading line; then come its lines band after band: a band is a
// column of captions 96 pixels wide and then one function every 101 pixels, and a function that does
// not fit in the width opens the next band. Pure layout: the window draws the texts.
class TimeFunctionsHeaderLines {
public:
    static constexpr int32_t kLineHeight = 12;
    static constexpr int32_t kCaptionWidth = 96;
    static constexpr int32_t kFunctionPitch = 101;

    // A text placed on the lines: its line (0 the first), its left edge and width; headings and the
    // names are bold.
    struct Text {
        int32_t line;
        int32_t left;
        int32_t width;
        std::string text;
        bool bold;
        bool operator==(const Text&) const = default;
    };

    explicit TimeFunctionsHeaderLines(const TimeFunctionsTemplate& shown);

    // The functions a band holds at the width: at least one.
    static int32_t FunctionsPerBand(int32_t width);
    // The bands of the table with more of them.
    int32_t BandCount(int32_t width) const;
    int32_t LineCount(int32_t width) const;
    std::vector<Text> Layout(int32_t width) const;

private:
    struct Table {
        std::string heading;
        std::vector<TimeFunctionsDefinitionLine> lines;
        int32_t functions = 0;
    };
    std::vector<Table> tables;
};

}  // namespace vek
