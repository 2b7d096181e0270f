// BaseInfoFigures: the figures of one open base that the base info window and its HTML page show.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vek {

class Base;
class BitSet;

// Per dimension 0-31 and, at kBaseInfoTotal, the sums over them.
constexpr int32_t kBaseInfoTotal = 32;

struct BaseInfoDimensionFigures {
    int32_t components = 0;
    // Components that a line (dimension 0: a group key) names.
    int32_t used = 0;
    // Those and every host above them, each counted once.
    int32_t usedWithHosts = 0;
};

// The figures, computed in one pass over the cards (BaseInfoFigures::Compute).
struct BaseInfoFigures {
    int64_t memoryUse = 0;  // bytes the base holds in memory (Base::GetMemoryUse)
    int64_t fileSize = 0;   // bytes of the base file; 0 without one
    double fileTime = 0;    // the file's modification time (seconds of the date-time epoch); 0 none
    int32_t cards = 0;
    int32_t groups = 0;
    int32_t lines = 0;
    int32_t cardsWithText = 0;
    int32_t cardsWithNotes = 0;
    int32_t linesWithText = 0;
    std::string firstCardKey;  // empty without cards
    std::string lastCardKey;
    // The highest dimension with components (0 when only dimension 0 or none has any).
    int32_t highestWithComponents = 0;
    std::array<BaseInfoDimensionFigures, kBaseInfoTotal + 1> dimensions{};
    // The base's open document windows and the memory they hold (DocumentWindow::GetMemoryUse).
    int32_t windowCount = 0;
    int64_t windowMemory = 0;
    // Who saved the base's file, as its "##Characters" section says (empty when it does not): when
    // (seconds of the date-time epoch; 0 none), with which program, on which system, on which
    // computer and by which user.
    double saveTime = 0;
    std::string savedWith;
    std::string savedOnSystem;
    std::string savedOnComputer;
    std::string savedByUser;

    // Walks the base's cards in date order once; standard containers let std::bad_alloc rise. With
    // `admitted` (a set over line pool indices, such as a web user's subset gives) the card, group,
    // line and text figures and the components used count only the lines in it and the cards and
    // groups that hold one; the base's own figures (memory, file, component counts) stay whole.
    static BaseInfoFigures Compute(Base& base, const BitSet* admitted = nullptr);
};

// The window lists the dimensions up to the highest from 12 to 31 that is in use or named, and at
// least 12 of them; the text and the web page only those up to the highest with components.
constexpr int32_t kBaseInfoLeastDimensionRows = 12;
int32_t BaseInfoDimensionRowCount(const Base& base);

}  // namespace vek
