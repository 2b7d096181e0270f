// ImportFormatGuess: the encoding, record terminator, field separator and layout a sample suggests.
#pragma once

#include <cstdint>
#include <span>

namespace vek {

// The four things of an import setup that the guess may change.
struct ImportFileFormat {
    int32_t encoding = 0;  // CodePages.h ids 0-8
    uint16_t terminator = 13;
    uint16_t separator = 9;
    bool fixedPositions = false;
    bool operator==(const ImportFileFormat&) const = default;
};

// The bytes at the start of a file that the guess looks at.
inline constexpr int32_t kFormatGuessSampleBytes = 8080;

// What a sample of a new file (its first kFormatGuessSampleBytes or fewer) suggests, starting from
// the setup's present format: a pure function of the two.
//
// 1. Encoding: the detector's (DetectCharSet), except that an undecided sample (plain ASCII), or the
//    system code page while the setup names a page above UTF-16, keeps the setup's.
// 2. The sample after its byte-order mark, decoded in that encoding, is counted: CR, LF, tab, ";",
//    "," other than between digits (a decimal comma), the setup's terminator and its separator.
//    The threshold t is the decoded UTF-8 length / 32, at most 10.
// 3. Terminator: when the setup's occurs fewer than t times or not at all, CR if it occurs more
//    often, then LF if it occurs more often still. (Not at all: with fewer than 32 bytes t is 0, and
//    a terminator the sample never holds would make the whole file one record.)
// 4. Separator: when the setup's occurs less often than the terminator, tab, ";" and "," in turn,
//    each taken when it occurs more often than the best so far.
// 5. Layout: separated when the separator occurs at least as often as the terminator and more than
//    t times; when less often than the terminator, the setup's separator is kept, and the layout
//    becomes fixed positions when the separator also occurs fewer than t times; else unchanged.
ImportFileFormat GuessImportFileFormat(std::span<const uint8_t> sample, const ImportFileFormat& setup);

}  // namespace vek
