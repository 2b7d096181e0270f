// LevelDefinition: the row definition of the hierarchical analyses and its "P" and "K" lines.
#include "analysis/LevelDefinition.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/AnalysisCodeLetters.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/numbers/IntegerText.h"
#include "foundation/strings/OptionLetters.h"
#include "model/base/Base.h"

namespace vek {

namespace {

struct LevelCodeEntry {
    int32_t code;
    char letter;
};

// Codes and letters are both unique here, so LevelCodeOfLetter and LevelCodeLetter invert each
// other for every entry; both directions are a linear search over these ten pairs.
constexpr LevelCodeEntry kLevelCodeLetters[] = {{6, '5'},   {10, 'B'}, {11, 'N'}, {12, 'O'}, {13, 'R'},
                                                {15, 'M'},  {16, 'V'}, {19, 'G'}, {21, 'U'}, {22, 'D'}};
// A display code of 0 to 6 indexes this string ('C' is 0). The reader's set "-CHTNMPR" is shifted
// by one, so '-' reads back as -1.
constexpr const char* kLevelDisplayLetters = "CHTNMPR";

}  // namespace

char LevelCodeLetter(int32_t code)
{
    for (const LevelCodeEntry& entry : kLevelCodeLetters) {
        if (entry.code == code)
            return entry.letter;
    }
    // Codes outside the table, 0 among them, are written as '-', which ParseLevelCodeLetter reads
    // back as 0.
    return '-';
}

int32_t LevelCodeOfLetter(char letter)
{
    for (const LevelCodeEntry& entry : kLevelCodeLetters) {
        if (entry.letter == letter)
            return entry.code;
    }
    return -1;
}

void ParseLevelCodeLetter(int32_t& code, char letter)
{
    // "-" is what the writer puts for a code without a letter: it reads back as no code, so that a
    // stored definition keeps its bytes.
    if (letter == '-') {
        code = 0;
        return;
    }
    // A letter not in the table matches no entry and leaves `code` as it was.
    for (const LevelCodeEntry& entry : kLevelCodeLetters) {
        if (entry.letter == letter)
            code = entry.code;
    }
}

void LevelDefinition::RemoveRepeatedDimensions()
{
    // Levels [0, kept) are the compacted result. For example, dimensions 2, 3, 2, 5 with count 4
    // become 2, 3, 5 with count 3. Slots from the new count on keep their old values.
    int32_t kept = 0;
    for (int32_t level = 0; level < levelCount; ++level) {
        bool repeated = false;
        // Compared only against levels already kept, so the first level with a dimension survives
        // and later repeats go.
        for (int32_t earlier = 0; earlier < kept; ++earlier)
            repeated = repeated || dimension[size_t(earlier)] == dimension[size_t(level)];
        if (repeated)
            continue;
        // Copying happens only once a gap has opened; before the first repeat, every level is
        // already in place.
        if (kept != level) {
            size_t to = size_t(kept);
            size_t from = size_t(level);
            dimension[to] = dimension[from];
            depthLimit[to] = depthLimit[from];
            flat[to] = flat[from];
            filter[to] = filter[from];
            levelCode[to] = levelCode[from];
            displayCode[to] = displayCode[from];
        }
        ++kept;
    }
    levelCount = kept;
}

void LevelDefinition::SwapLevels(int32_t first, int32_t second)
{
    // Indices outside [0, levelCount), or equal ones, leave the definition unchanged.
    if (first < 0 || second < 0 || first >= levelCount || second >= levelCount || first == second)
        return;
    const size_t a = size_t(first);
    const size_t b = size_t(second);
    std::swap(dimension[a], dimension[b]);
    std::swap(depthLimit[a], depthLimit[b]);
    std::swap(flat[a], flat[b]);
    std::swap(filter[a], filter[b]);
    std::swap(levelCode[a], levelCode[b]);
    std::swap(displayCode[a], displayCode[b]);
}

void LevelDefinition::MoveLevel(int32_t from, int32_t to)
{
    if (from < 0 || to < 0 || from >= levelCount || to >= levelCount)
        return;
    // Adjacent swaps carry the level step by step. For A, B, C moving 0 to 2: B, A, C, then B, C,
    // A.
    for (; from < to; ++from)
        SwapLevels(from, from + 1);
    for (; from > to; --from)
        SwapLevels(from, from - 1);
}

void LevelDefinition::RemoveLevel(int32_t level)
{
    // The only remaining level is never removed, so levelCount stays at least 1.
    if (level < 0 || level >= levelCount || levelCount <= 1)
        return;
    // Moving the level to the end keeps the order of the others; dropping the count then hides it,
    // while its values stay in that slot.
    MoveLevel(level, levelCount - 1);
    --levelCount;
}

bool LevelDefinition::AddLevel(int32_t lastDimension)
{
    if (levelCount >= kMaxLevels || levelCount < 0)
        return false;
    // The card groups (dimension 0) come last: a level of them is the exception.
    for (int32_t step = 1; step <= lastDimension + 1 && step <= 32; ++step) {
        // Steps 1 to lastDimension give those dimensions, and the final step gives 0. With
        // lastDimension 3 and levels on 1 and 2: step 1 used, step 2 used, step 3 picks 3; if 1 to
        // 3 are all used, step 4 picks 0.
        const int32_t d = step % (lastDimension + 1);
        bool used = false;
        for (int32_t level = 0; level < levelCount; ++level)
            used = used || dimension[size_t(level)] == d;
        if (used)
            continue;
        // The new level takes the options a fresh definition has at its place.
        const LevelDefinition defaults;
        const size_t at = size_t(levelCount);
        dimension[at] = d;
        // The slot's options come from a default-constructed definition, so a third level (slot 2)
        // gets level code 19, filter InUse and no depth limit.
        depthLimit[at] = defaults.depthLimit[at];
        flat[at] = defaults.flat[at];
        filter[at] = defaults.filter[at];
        levelCode[at] = defaults.levelCode[at];
        displayCode[at] = defaults.displayCode[at];
        ++levelCount;
        return true;
    }
    return false;
}

void LevelDefinition::ReverseLevels()
{
    // Swapping the ends inward reverses the levels; with an odd count the middle level stays where
    // it is.
    for (int32_t low = 0, high = levelCount - 1; low < high; ++low, --high)
        SwapLevels(low, high);
}

void LevelDefinition::SetAllFlat(bool on)
{
    // All four slots are set, including those beyond levelCount.
    flat.fill(on ? 1 : 0);
}

void LevelDefinition::ClampDimensions(int32_t lastDimension)
{
    for (int32_t& d : dimension) {
        // All four slots are checked, used or not. With lastDimension 3, a dimension of 4 (or a
        // negative one) becomes 1.
        if (d < 0 || d > lastDimension)
            d = 1;
    }
}

bool LevelDefinition::ReadDimensionsLine(TextReader& reader)
{
    // Taken whole or not at all: one to four numbers 1-32, each as the writer writes it; a fifth
    // field is the caller's to tell as one left over.
    std::array<int32_t, kMaxLevels> numbers{};
    // The numbers are buffered so that a rejected field leaves `dimension` and `levelCount`
    // untouched.
    int32_t read = 0;
    for (; read < kMaxLevels; ++read) {
        std::string_view field;
        // The end of the fields or an empty field ends the list.
        if (!reader.NextFieldRaw() || (field = {reader.Token(), size_t(reader.TokenLength())}).empty())
            break;
        int32_t n = 0;
        // Writing the number back must give the field exactly, so any other spelling is refused:
        // "07" is not "7".
        if (!ReadWholeNumber(field, n) || n < 1 || n > 32 || std::to_string(n) != field) {
            reader.NoteFieldNotAsWritten();
            return false;
        }
        // Stored 0-based: "1" reads as dimension 0, the card groups.
        numbers[size_t(read)] = n - 1;
    }
    if (read == 0) {
        reader.NoteFieldNotAsWritten();
        return false;
    }
    for (int32_t level = 0; level < read; ++level)
        dimension[size_t(level)] = numbers[size_t(level)];
    // Only the levels read change; slots beyond the new count keep their values.
    levelCount = read;
    return true;
}

void LevelDefinition::WriteDimensionsLine(TextWriter& writer, const char* key, const Base& base) const
{
    writer.PutText(key);
    for (int32_t level = 0; level < levelCount && level < kMaxLevels; ++level) {
        writer.PutSeparator();
        // The writer's +1 mirrors the reader's -1.
        writer.PutInt(base.DimensionOrderIndex(dimension[size_t(level)]) + 1);
    }
    writer.EndRow();
}

int32_t LevelDefinition::ReadOptionsLine(TextReader& reader)
{
    // One field per level, each of up to the five letters the writer writes, each of its set; letters
    // left out at a field's end (and an empty field) keep the level's options. The fields are taken
    // only when every one is.
    LevelDefinition read = *this;
    // Fields are applied to the copy `read`, which replaces *this only once every field passes.
    int32_t count = 0;
    for (; count < kMaxLevels; ++count) {
        if (!reader.NextFieldRaw())
            break;
        const std::string_view letters(reader.Token(), size_t(reader.TokenLength()));
        const size_t l = size_t(count);
        // A field of more than five letters is never as written, though its first letters are
        // still parsed.
        bool asWritten = letters.size() <= 5;
        // Returns -1 for a position past the field's end, which is allowed and keeps the option,
        // or for a letter not in the set, which clears asWritten.
        auto letterOf = [&letters, &asWritten](size_t i, std::string_view set) {
            const int32_t at = i < letters.size() ? ReadCodeLetter(letters.substr(i, 1), set) : -1;
            asWritten = asWritten && (at >= 0 || i >= letters.size());
            return at;
        };
        if (const int32_t flat = letterOf(0, "HF"); flat >= 0)
            read.flat[l] = flat;
        if (const int32_t filter = letterOf(1, "AUZ"); filter >= 0)
            read.filter[l] = LevelFilter(filter);
        // 'A' is index 0, meaning no limit; '1' to '8' are indices 1 to 8, which are the limit
        // itself.
        if (const int32_t depth = letterOf(2, "A12345678"); depth >= 0)
            read.depthLimit[l] = uint16_t(depth);
        // The fourth letter is accepted only if it is '-' or a letter of the code table, checked
        // by a round trip through the table.
        if (letters.size() > 3) {
            const char codeLetter = letters[3];
            if (codeLetter == '-' || LevelCodeLetter(LevelCodeOfLetter(codeLetter)) == codeLetter)
                ParseLevelCodeLetter(read.levelCode[l], codeLetter);
            else
                asWritten = false;
        }
        // Index minus one: '-' gives -1 (none), 'C' gives 0 and 'R' gives 6.
        if (const int32_t display = letterOf(4, "-CHTNMPR"); display >= 0)
            read.displayCode[l] = display - 1;
        // Returning here drops every field of the line, since `read` is never copied back.
        if (!asWritten) {
            reader.NoteFieldNotAsWritten();
            return -1;
        }
    }
    *this = read;
    // The count may exceed levelCount; options for those slots are kept there until
    // ResetUnusedLevels.
    return count;
}

void LevelDefinition::ResetUnusedLevels()
{
    const LevelDefinition defaults;
    // Clamping at 0 keeps a negative levelCount from indexing below the arrays.
    for (int32_t level = std::max(levelCount, 0); level < kMaxLevels; ++level) {
        const size_t l = size_t(level);
        dimension[l] = defaults.dimension[l];
        depthLimit[l] = defaults.depthLimit[l];
        flat[l] = defaults.flat[l];
        filter[l] = defaults.filter[l];
        levelCode[l] = defaults.levelCode[l];
        displayCode[l] = defaults.displayCode[l];
    }
}

void LevelDefinition::WriteOptionsLine(TextWriter& writer) const
{
    writer.PutChar('K');
    for (int32_t level = 0; level < levelCount; ++level) {
        size_t l = size_t(level);
        writer.PutSeparator();
        writer.PutChar(flat[l] != 0 ? 'F' : 'H');
        writer.PutChar(filter[l] == LevelFilter::InUse ? 'U' : filter[l] == LevelFilter::NonZero ? 'Z' : 'A');
        // A depth of 0 (no limit), or any value outside 1 to 8, is written as 'A', which reads
        // back as 0.
        writer.PutChar(depthLimit[l] >= 1 && depthLimit[l] <= kMaxDepthLimit ? uint8_t('0' + depthLimit[l]) : 'A');
        writer.PutChar(uint8_t(LevelCodeLetter(levelCode[l])));
        char display = LetterAt(kLevelDisplayLetters, displayCode[l]);
        // A LetterAt result of 0 is written as '-', which reads back as display code -1.
        writer.PutChar(uint8_t(display != 0 ? display : '-'));
    }
    writer.EndRow();
}

}  // namespace vek
