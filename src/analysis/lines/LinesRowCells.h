// LinesRowCells: the texts of a lines result row, by column kind, as every writer of the result shows them.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <limits>
#include <string>

#include "analysis/lines/LinesTemplate.h"

namespace vek {

class Base;
class LinesComputation;
struct Card;
struct CardLine;

// Formats one result row of a lines computation into a text per column kind: the grid, the exports,
// the web pages and the XML result all read their cells here, so a cell reads alike everywhere.
//
// A line row: the card's id, date and text, dimension 1 the key of the line's group, the line's
// components, its text, its values, the accumulated value of the chosen field and the origin. A
// statistic row: the statistic of each value column's field; the line and card counts in the first
// value column shown (else the accum column); the accumulated balance's own statistic in the accum
// column for "period", "after", "average", "max" and "min". A number that is not finite gives no text.
class LinesRowCells {
public:
    using Kinds = std::bitset<size_t(lines_column::kCount)>;
    static constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

    LinesRowCells(Base& base, const LinesComputation& engine) : base(base), engine(engine) {}

    // Clears every text, then formats the result row (a row out of range leaves them empty). The card
    // id becomes an "<a card=...>" link with `cardLinks`; `accumulated`, when a number, stands in the
    // accum cell of a line row in place of the computed one (the rows shown in another order).
    void Format(int32_t row, const Kinds& kinds, bool cardLinks, double accumulated = kNoNumber);
    const std::string& Text(int32_t kind) const { return texts[size_t(kind)]; }
    // Card dates in this display style from now on rather than the template's (the XML forms write
    // ISO dates, whatever the template shows).
    void SetDateStyle(int32_t style) { dateStyle = style; }
    // The number behind a value or accum cell (kNoNumber for none), for the colouring of its sign.
    double Number(int32_t kind) const { return numbers[size_t(kind)]; }
    // The statistic id (5103-5119) of a statistic row, 0 for a line row or the blank row.
    int32_t StatisticId() const { return statisticId; }
    const Card* RowCard() const { return card; }
    const CardLine* RowLine() const { return line; }
    // Leaves the card's id, date and text empty (a further line of the card shown above it).
    void ClearCardCells();

private:
    void FormatLine(const Kinds& kinds, bool cardLinks, double balance);
    void FormatStatistic(const Kinds& kinds);
    void PutNumber(int32_t kind, double value, int32_t decimals);
    std::string ComponentText(uint32_t component, int32_t dimension, int32_t kind) const;

    Base& base;
    const LinesComputation& engine;
    std::array<std::string, lines_column::kCount> texts;
    std::array<double, lines_column::kCount> numbers{};
    int32_t statisticId = 0;
    const Card* card = nullptr;
    const CardLine* line = nullptr;
    int32_t dateStyle = -1;  // -1: the template's
};

// The value of a statistic for one value field, by statistic row id (5103-5119); NaN for another id.
double LinesStatisticValue(const LinesComputation& engine, int32_t field, int32_t statisticId);

}  // namespace vek
