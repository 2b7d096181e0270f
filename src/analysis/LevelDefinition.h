// LevelDefinition: the row definition of the hierarchical analyses (components and component
// functions), and the "P" and "K" key lines that store it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vek {

class Base;

class TextReader;
class TextWriter;

inline constexpr int32_t kMaxLevels = 4;
// Components deeper than this many levels below their root can be folded by a depth limit.
inline constexpr int32_t kMaxDepthLimit = 8;

// Which rows of a level survive the filter after a computation.
enum class LevelFilter : int32_t {
    All = 0,      // "A": every row
    InUse = 1,    // "U": rows that the analysis marks (the components analysis: rows with lines of their own)
    NonZero = 2,  // "Z": rows with non-zero values
};

// One to four levels, each a dimension (0 = the card groups) with its options. The template copies
// it into the level tree at each build; the tree removes repeated dimensions from its copy.
//
//   | field        | default          | "K" letter                                              |
//   |--------------|------------------|---------------------------------------------------------|
//   | dimension    | 1, 2, 3, 4       | ("P": dimension + 1)                                    |
//   | flat         | no               | 1st: "F" flat, "H" nested                               |
//   | filter       | InUse            | 2nd: "A", "U", "Z"                                      |
//   | depth limit  | 0 (none)         | 3rd: "1"-"8", "A" none                                  |
//   | level code   | 10, 21, 19, 11   | 4th: 6 "5", 10 "B", 11 "N", 12 "O", 13 "R", 15 "M",     |
//   |              |                  | 16 "V", 19 "G", 21 "U", 22 "D"; other codes "-"          |
//   | display code | -1 (none)        | 5th: a letter of "CHTNMPR", "-" none                    |
struct LevelDefinition {
    int32_t levelCount = 1;
    std::array<int32_t, kMaxLevels> dimension{1, 2, 3, 4};
    std::array<uint16_t, kMaxLevels> depthLimit{};
    std::array<int32_t, kMaxLevels> flat{};
    std::array<LevelFilter, kMaxLevels> filter{LevelFilter::InUse, LevelFilter::InUse, LevelFilter::InUse,
                                               LevelFilter::InUse};
    std::array<int32_t, kMaxLevels> levelCode{10, 21, 19, 11};
    std::array<int32_t, kMaxLevels> displayCode{-1, -1, -1, -1};

    // A level whose dimension an earlier level already has is deleted; later levels move up.
    void RemoveRepeatedDimensions();
    // Every operation below keeps a level's dimension and options together. A level outside the
    // levels in use changes nothing.
    void SwapLevels(int32_t first, int32_t second);
    // The level moves to `to`, the levels between move up or down by one.
    void MoveLevel(int32_t from, int32_t to);
    // The level goes, later ones move up; the last level stays.
    void RemoveLevel(int32_t level);
    // A new last level (up to four): the first dimension from 1 to `lastDimension` no level has, else
    // the card groups (0), with the defaults of its position. False when there are four levels, or
    // no dimension is free.
    bool AddLevel(int32_t lastDimension);
    void ReverseLevels();
    // Every level flat (true) or nested.
    void SetAllFlat(bool on);
    // A dimension beyond the base's last dimension in use becomes 1.
    void ClampDimensions(int32_t lastDimension);
    bool IsFlat(int32_t level) const { return flat[size_t(level)] != 0; }

    // "P": one to four numbers 1-32 (dimension + 1), each as the writer writes it; the level count is
    // the count read. A line with no number or any other field is noted on the reader
    // (TextReader::NoteFieldNotAsWritten) and leaves the definition; false then. A fifth field is
    // left for the caller. The reader takes the numbers as the file's dimension numbers; the writer
    // writes under `key` ("P", or "PD" for component functions) the number the file gives each
    // level's dimension (Base::DimensionOrderIndex), which is the dimension's own number unless a
    // save setup orders the dimensions.
    bool ReadDimensionsLine(TextReader& reader);
    void WriteDimensionsLine(TextWriter& writer, const char* key, const Base& base) const;
    // "K": up to four fields, one per level, each of up to the five letters the writer writes, each of
    // its set; letters left out at a field's end keep the level's options. A field may stand for a
    // level beyond the level count (its options wait there; ResetUnusedLevels). The count of fields
    // read, or -1 (noted on the reader, the definition left) when a field holds a letter not of its
    // set or more than five. A fifth field is left for the caller.
    int32_t ReadOptionsLine(TextReader& reader);
    // The levels beyond the level count take their defaults, which is what a definition read back
    // has there (the lines hold only the levels in use; AddLevel gives a new level its defaults).
    void ResetUnusedLevels();
    void WriteOptionsLine(TextWriter& writer) const;

    bool operator==(const LevelDefinition&) const = default;
};

// The "K" letter of a level code ("-" for codes without one), and its reading: "-" reads as 0, a
// letter not in the table leaves the code.
char LevelCodeLetter(int32_t code);
void ParseLevelCodeLetter(int32_t& code, char letter);
// The level code of a "K" letter; -1 for a letter of no code (and for "-").
int32_t LevelCodeOfLetter(char letter);

}  // namespace vek
