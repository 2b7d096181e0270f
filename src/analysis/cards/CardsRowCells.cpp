// CardsRowCells: a result row's texts by column kind.
#include "analysis/cards/CardsRowCells.h"

#include "analysis/RowCellTexts.h"
#include "analysis/cards/CardsComputation.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"

namespace vek {

// The cell text of component `number` in dimension `dimension`, in the item display that the
// engine's settings give column `kind`, so a cell reads the same in every writer.
std::string CardsRowCells::ComponentText(uint32_t number, int32_t dimension, int32_t kind) const
{
    return ComponentCellText(base, base.ComponentAt(number), dimension,
                             engine.Settings().columns[size_t(kind)].itemDisplay);
}

void CardsRowCells::FormatCard(bool cardLinks)
{
    // A style of -1 (the default) means the template's date style; after SetDateStyle with a style
    // of 0 or more, every later card row uses that one.
    const int32_t style = dateStyle >= 0 ? dateStyle : engine.Settings().dateStyle;
    FormatCardHeadCells(base, card, style, cardLinks, texts[size_t(cards_column::kCardId)], texts[size_t(cards_column::kDate)],
                        texts[size_t(cards_column::kTitle)]);
}

void CardsRowCells::FormatLine(const Kinds& kinds)
{
    // A line keeps dimensions 2-32; its slot of dimension d (0-based) is d - 1.
    for (int32_t d = 1; d <= base.DimsInUse() && d < int32_t(kDimensionCount); ++d) {
        // A dimension with no cards column gives a negative kind and is skipped, as is any kind
        // not asked for; the line's component for dimension d is read from slot d - 1.
        const int32_t kind = CardsColumnOfDimension(d);
        if (kind >= 0 && kinds.test(size_t(kind)))
            texts[size_t(kind)] = ComponentText(base.GetLineComponent(line, d - 1), d, kind);
    }
    const char* lineText = base.LineText(line);
    // A null line text gives an empty cell, since a std::string cannot be built from null.
    texts[size_t(cards_column::kLineText)] = lineText != nullptr ? std::string(lineText) : std::string();
    const CardsSettings& settings = engine.Settings();
    // Only the value fields the base has, up to the columns' own limit, are formatted, each with
    // the column's decimals or the base's default (ValueDecimals).
    for (int32_t field = 0; field < base.ValueCount() && field < cards_column::kValueFields; ++field) {
        const int32_t kind = cards_column::kFirstValue + field;
        if (!kinds.test(size_t(kind)))
            continue;
        String text;
        FormatScaledNumber(text, base.GetLineValue(line, field), settings.ValueDecimals(base, field));
        texts[size_t(kind)].assign(text.View());
    }
    // `card` is the card of the last card, notes or signatures row formatted, kept across calls;
    // before any such row it is null and the origin cell stays empty.
    if (kinds.test(size_t(cards_column::kOrigin)) && card != nullptr) {
        String origin;
        base.CardSources().Format(origin, card->index);
        texts[size_t(cards_column::kOrigin)].assign(origin.View());
    }
}

void CardsRowCells::Format(int32_t row, const Kinds& kinds, bool cardLinks)
{
    // Every text is cleared and `line` reset, but `card` is kept, so a group or line row that
    // follows its card row still has that card.
    for (std::string& text : texts)
        text.clear();
    line = nullptr;
    if (row < 0 || row >= engine.RowCount())
        return;
    const CardsResultRow result = engine.RowAt(row);
    switch (result.kind) {
    case CardsRowKind::Card:
        card = base.CardAt(result.object);
        FormatCard(cardLinks);
        break;
    case CardsRowKind::Group:
        // A group row fills only the dimension-1 cell: its group's key is taken as a component
        // number and formatted as dimension 0.
        texts[size_t(cards_column::kDimension1)] =
            ComponentText(uint32_t(base.GroupAt(result.object)->key), 0, cards_column::kDimension1);
        break;
    case CardsRowKind::Line:
        line = base.LineAt(result.object);
        FormatLine(kinds);
        break;
    case CardsRowKind::Notes: {
        card = base.CardAt(result.object);
        String notes;
        CleanNotesForCell(card->Notes(), notes);
        texts[size_t(cards_column::kNotes)].assign(notes.View());
        break;
    }
    case CardsRowKind::Signatures: {
        card = base.CardAt(result.object);
        String text;
        engine.SignaturesText(card, text);
        texts[size_t(cards_column::kSignatures)].assign(text.View());
        break;
    }
    }
}

}  // namespace vek
