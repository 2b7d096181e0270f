// CardsAnalysisWindow's card operations on what it lists: deleting the listed cards, groups or lines,
// and opening a listed card.
//
// What is listed depends on the detail level of the last computation (CardsDetailOf): whole cards,
// the listed groups with all their lines, or the listed lines.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/cards/CardsTemplate.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/base/ModelServices.h"
#include "model/cards/Card.h"
#include "model/links/BaseLinkRegistry.h"

namespace vek {

namespace {

// A line to delete, by pool indices: the records stay put while other lines go.
struct CardsListedLine {
    uint32_t card;
    uint32_t group;
    uint32_t line;
};

CardsRowKind ListedRowKind(CardsDetail detail)
{
    switch (detail) {
    case CardsDetail::Cards: return CardsRowKind::Card;
    case CardsDetail::Groups: return CardsRowKind::Group;
    case CardsDetail::Lines: return CardsRowKind::Line;
    }
    return CardsRowKind::Card;
}

int32_t DeleteQuestionText(CardsDetail detail)
{
    switch (detail) {
    case CardsDetail::Cards: return text::kCountOfCards;
    case CardsDetail::Groups: return text::kCountOfGroups;
    case CardsDetail::Lines: return text::kCountOfLines;
    }
    return text::kCountOfCards;
}

}  // namespace

void CardsAnalysisWindow::DeleteCards(bool ask)
{
    Base& base = shownTemplate->GetBase();
    const CardsDetail detail = DetailLevel();
    const CardsRowKind listedKind = ListedRowKind(detail);
    auto countListed = [&]() {
        int64_t count = 0;
        for (int32_t row = 0; row < RowCount(); ++row)
            count += RowKind(row) == listedKind;
        return count;
    };
    const int64_t count = countListed();
    if (count == 0)
        return;
    // Cards that keep some of their lines are changed: they take the user's stamp.
    StampedText stamp;
    if (detail != CardsDetail::Cards && !GetUserStamp(stamp)) {
        SetErrorCode(message::kBatchNoChangeStamp);
        return;
    }
    if (ask && !ConfirmWithCount(DeleteQuestionText(detail), count))
        return;
    if (!PrepareCardOperation())
        return;

    std::vector<uint32_t> cards;
    std::vector<CardsListedLine> lines;
    uint32_t card = kNoRecord;
    uint32_t group = kNoRecord;
    for (int32_t row = 0; row < RowCount(); ++row) {
        const CardsResultRow result = Engine().RowAt(row);
        if (result.kind == CardsRowKind::Card) {
            card = result.object;
            group = kNoRecord;
            if (detail == CardsDetail::Cards)
                cards.push_back(card);
        } else if (result.kind == CardsRowKind::Group && card != kNoRecord) {
            group = result.object;
            if (detail == CardsDetail::Groups) {
                for (const CardLine* line = base.FirstLine(base.GroupAt(group)); line; line = base.NextLine(line))
                    lines.push_back({card, group, line->index});
            }
        } else if (result.kind == CardsRowKind::Line && detail == CardsDetail::Lines && card != kNoRecord) {
            // Without group rows the lines follow their card: their group is the one holding them.
            const CardGroup* holding =
                group != kNoRecord ? base.GroupAt(group) : Engine().GroupHoldingLine(base.CardAt(card), result.object);
            if (holding != nullptr)
                lines.push_back({card, holding->index, result.object});
        }
    }
    if (cards.empty() && lines.empty())
        return;
    for (uint32_t index : cards)
        base.DeleteCard(base.CardAt(index));
    if (!lines.empty()) {
        // The batch deletion finishes a card (drops its emptied groups, or the card when nothing is
        // left, and stamps it) when it moves on to the next: the lines of a card must come together.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const CardsListedLine& a, const CardsListedLine& b) { return a.card < b.card; });
        base.BeginLineDeletion(stamp);
        for (const CardsListedLine& listed : lines)
            base.DeleteLineInBatch(base.CardAt(listed.card), base.GroupAt(listed.group), base.LineAt(listed.line));
        base.EndLineDeletion();
    }
    MarkOutOfDate();
    base.HandleChange(ChangeRecord(kChangeCards, &base));
}

void CardsAnalysisWindow::DoubleClickCell(int32_t row, int32_t)
{
    if (row < 0 || row >= RowCount())
        return;
    Base& base = shownTemplate->GetBase();
    // The card the row belongs to is the nearest card row at or above it.
    int32_t cardRow = row;
    while (cardRow > 0 && RowKind(cardRow) != CardsRowKind::Card)
        --cardRow;
    const CardsResultRow cardResult = Engine().RowAt(cardRow);
    if (cardResult.kind != CardsRowKind::Card)
        return;
    Card* card = base.CardAt(cardResult.object);
    // A line row opens the card at that line, counted from 1 through the card's groups.
    int32_t linePlace = 0;
    const CardsResultRow clicked = Engine().RowAt(row);
    if (clicked.kind == CardsRowKind::Line) {
        int32_t place = 0;
        for (const CardGroup* g = base.FirstGroup(card); g && linePlace == 0; g = base.NextGroup(g)) {
            for (const CardLine* l = base.FirstLine(g); l; l = base.NextLine(l)) {
                ++place;
                if (l->index == clicked.object) {
                    linePlace = place;
                    break;
                }
            }
        }
    }
    Service<NoteLinkServices>::Get().OpenCardWindow(base, *card, linePlace);
}

}  // namespace vek
