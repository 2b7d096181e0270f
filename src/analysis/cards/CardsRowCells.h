// CardsRowCells: the texts of a cards result row, by column kind, as every writer of the result shows them.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "analysis/cards/CardsColumns.h"

namespace vek {

class Base;
class CardsComputation;
struct Card;
struct CardLine;

// Formats one result row of a cards computation into a text per column kind: the grid, the exports,
// the web pages and the XML result all read their cells from here, so a cell reads alike everywhere.
// Dimension, value and origin cells are made only for the kinds asked for; the card cells, the line
// text, the notes and the signatures always.
class CardsRowCells {
public:
    using Kinds = std::bitset<size_t(cards_column::kCount)>;

    CardsRowCells(Base& base, const CardsComputation& engine) : base(base), engine(engine) {}

    // Clears every text, then formats the display row (a row out of range leaves them empty). Card
    // ids become "<a card=...>" links when `cardLinks` is set.
    void Format(int32_t row, const Kinds& kinds, bool cardLinks);
    const std::string& Text(int32_t kind) const { return texts[size_t(kind)]; }
    // Card dates in this display style from now on rather than the template's (the XML forms write
    // ISO dates, whatever the template shows).
    void SetDateStyle(int32_t style) { dateStyle = style; }
    // The card of the last card, notes or signatures row formatted: group and line rows belong to it.
    const Card* RowCard() const { return card; }
    // The line of the row just formatted; null unless it was a line row.
    const CardLine* RowLine() const { return line; }

private:
    void FormatCard(bool cardLinks);
    void FormatLine(const Kinds& kinds);
    std::string ComponentText(uint32_t component, int32_t dimension, int32_t kind) const;

    Base& base;
    const CardsComputation& engine;
    std::array<std::string, cards_column::kCount> texts;
    const Card* card = nullptr;
    const CardLine* line = nullptr;
    int32_t dateStyle = -1;  // -1: the template's
};

}  // namespace vek
