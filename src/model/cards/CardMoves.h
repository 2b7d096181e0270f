// CardMoves: many cards given new dates at once, numbered as one move after the other would number them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/memory/LargeTable.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/PackedDate.h"

namespace vek {

// What CardModel::PlanCardMoves works out and ApplyCardMoves makes so. A move takes a card out of its
// date and files it under the lowest number its new date has free at that moment; the cards move in
// list order (chain order), so a date's numbering depends only on the cards that leave it and reach it,
// in that order. Each date is therefore worked out on its own, on the worker threads, and the chain
// is then linked again from the dates' new card lists.
struct CardMovePlan {
    // A stretch [first, end) of the list whose cards all leave one date for another.
    struct Stretch {
        size_t first = 0;
        size_t end = 0;
        bool arriving = false;  // the stretch reaches the date (else it leaves it)
    };
    // A date that cards leave or reach, with its cards afterwards in number order.
    struct DatePlan {
        PackedDate date = 0;
        uint32_t bucket = 0;  // its bucket now, or none (kNoRecord) when the moves make it
        std::vector<Stretch> stretches;  // in list order
        std::vector<uint32_t> cards;     // afterwards, by number
        std::vector<int32_t> numbers;
    };

    // Per card, millions of entries: tables, whose memory the system supplies in large pages; the
    // plan's own are first written by the workers that fill them.
    size_t count = 0;
    LargeArray<uint32_t> cards;       // the cards, in chain order
    LargeTable<PackedDate> newDates;  // each card's new date (its own: it stays), until stamped
    LargeArray<CardKey> oldKeys;      // each card's key before
    std::vector<DatePlan> dates;      // the dates cards leave or reach, ascending
    size_t moved = 0;                 // cards whose date changes

    bool Moves(size_t i) const { return newDates[i] != oldKeys[i].date; }
};

}  // namespace vek
