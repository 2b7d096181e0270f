/*
 * Converts integer settings (value modes, the "L" setting and chart colours) to and from the
 * single letters that templates store them under, and picks colours for series. Index-keyed
 * settings use their position in a letter string through LetterAt and ParseLetterOf, while colours
 * go through a fixed table searched in both directions. Parsing an unknown letter leaves the
 * target unchanged, so callers keep whatever value they set beforehand.
 */
#include "analysis/AnalysisCodeLetters.h"

#include <cstring>
#include <iterator>

#include "foundation/streams/TextReader.h"
#include "foundation/strings/OptionLetters.h"

namespace vek {

char LetterAt(const char* letters, int32_t index)
{
    // The strlen bound means an empty table yields 0 for every index.
    if (index < 0 || index >= int32_t(std::strlen(letters)))
        return 0;
    return letters[index];
}

bool ReadLetterFieldOf(TextReader& reader, std::string_view letters, int32_t& index)
{
    (void)reader.NextFieldRaw();
    const int32_t read = ReadCodeLetter({reader.Token(), size_t(reader.TokenLength())}, letters);
    // A negative result leaves the index untouched and flags the field on the reader.
    if (read < 0) {
        reader.NoteFieldNotAsWritten();
        return false;
    }
    index = read;
    return true;
}

void ParseLetterOf(const char* letters, int32_t& index, char letter)
{
    // Without this check strchr would match the terminator and set the index to the table's
    // length.
    if (letter == 0)
        return;
    if (const char* found = std::strchr(letters, letter))
        index = int32_t(found - letters);
}

namespace {

struct ChartColorEntry {
    int32_t color;
    char letter;
    int32_t nameText;
};

// The popup's order; letters and names are fixed in both directions.
constexpr ChartColorEntry kColorTable[kChartColorCount] = {
    {0, '-', 2400},  {4, '2', 2401},  {6, '5', 2402},  {8, '7', 2403},  {10, 'B', 2404}, {11, 'N', 2405},
    {21, 'U', 2408}, {22, 'D', 2409}, {20, 'C', 2410}, {15, 'M', 2411}, {12, 'O', 2406}, {14, 'P', 2407},
    {13, 'R', 2412}, {16, 'V', 2413}, {19, 'G', 2414}, {18, 'L', 2415}, {17, 'Y', 2416},
};

// The ten default series colours; each is also an entry of kColorTable.
constexpr int32_t kSeriesColors[10] = {21, 15, 10, 20, 19, 13, 6, 11, 8, 18};

}  // namespace

const int32_t kChartColors[kChartColorCount] = {0, 4, 6, 8, 10, 11, 21, 22, 20, 15, 12, 14, 13, 16, 19, 18, 17};

char ValueModeLetter(int32_t mode) { return LetterAt(kValueModeLetters, mode); }
void ParseValueModeLetter(int32_t& mode, char letter) { ParseLetterOf(kValueModeLetters, mode, letter); }
int32_t FoldMode2(int32_t mode) { return mode == 2 ? 3 : mode; }
int32_t FoldModes13And14(int32_t mode) { return mode == 13 || mode == 14 ? 3 : mode; }

char LKeyLetter(int32_t value) { return LetterAt(kLKeyLetters, value); }
void ParseLKeyLetter(int32_t& value, char letter) { ParseLetterOf(kLKeyLetters, value, letter); }

char ColorLetter(int32_t color)
{
    for (const ChartColorEntry& entry : kColorTable) {
        if (entry.color == color)
            return entry.letter;
    }
    // '-' is also colour 0's letter, so an unknown colour reads back as colour 0.
    return '-';
}

void ParseColorLetter(int32_t& color, char letter)
{
    for (const ChartColorEntry& entry : kColorTable) {
        if (entry.letter == letter) {
            color = entry.color;
            return;
        }
    }
}

int32_t ColorNameText(int32_t color)
{
    for (const ChartColorEntry& entry : kColorTable) {
        if (entry.color == color)
            return entry.nameText;
    }
    return 0;
}

int32_t DefaultSeriesColor(int32_t series)
{
    int32_t i = series % 10;
    // Negative series wrap upward, e.g. -3 % 10 is -3, plus 10 gives 7, so the colour is 11.
    return kSeriesColors[i < 0 ? i + 10 : i];
}

int32_t LeastUsedSeriesColor(const SeriesColorUse* uses, int32_t count)
{
    constexpr int32_t kShownWeight = 3;
    constexpr int32_t kHiddenWeight = 1;
    // Counts follow kSeriesColors order; uses whose colour is not among the ten add nothing.
    int32_t counts[std::size(kSeriesColors)] = {};
    for (int32_t u = 0; u < count; ++u) {
        for (size_t i = 0; i < std::size(kSeriesColors); ++i) {
            if (uses[u].color == kSeriesColors[i]) {
                counts[i] += uses[u].shown ? kShownWeight : kHiddenWeight;
                break;
            }
        }
    }
    size_t least = 0;
    for (size_t i = 1; i < std::size(kSeriesColors); ++i) {
        // Strict less-than keeps the earlier colour on a tie, so with no uses it returns 21.
        if (counts[i] < counts[least])
            least = i;
    }
    return kSeriesColors[least];
}

}  // namespace vek
