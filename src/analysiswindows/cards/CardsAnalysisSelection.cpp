// CardsAnalysisWindow's selection: a click takes a whole card, and cells are taken only in the rows
// whose kind their column shows.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <algorithm>

namespace vek {

CardsRowKind CardsAnalysisWindow::RowKindOfColumn(int32_t kind)
{
    switch (kind) {
    case cards_column::kCardId:
    case cards_column::kDate:
    case cards_column::kTitle: return CardsRowKind::Card;
    case cards_column::kDimension1: return CardsRowKind::Group;
    case cards_column::kNotes: return CardsRowKind::Notes;
    case cards_column::kSignatures: return CardsRowKind::Signatures;
    default: return CardsRowKind::Line;
    }
}

int32_t CardsAnalysisWindow::CardFirstRow(int32_t row) const
{
    while (row > 0 && RowKind(row) != CardsRowKind::Card)
        --row;
    return row;
}

int32_t CardsAnalysisWindow::CardLastRow(int32_t row) const
{
    const int32_t count = analysis.Engine().RowCount();
    while (row + 1 < count && RowKind(row + 1) != CardsRowKind::Card)
        ++row;
    return row;
}

bool CardsAnalysisWindow::IsCellSelectable(int32_t row, int32_t column)
{
    if (row < 0 || row >= analysis.Engine().RowCount() || column < 0 || column >= int32_t(ColumnKinds().size()))
        return false;
    return RowKind(row) == RowKindOfColumn(ColumnKinds()[size_t(column)]);
}

void CardsAnalysisWindow::MakeSelectionRange(SelectionRange& range)
{
    const GridCell at = range.anchor;
    // Any cell of a card takes the card, so that a double click anywhere on it opens it.
    if (at.row < 0 || at.row >= analysis.Engine().RowCount() || at.column < 0 ||
        at.column >= int32_t(ColumnKinds().size())) {
        range.state = kNothingSelectable;
        return;
    }
    range.firstRow = CardFirstRow(at.row);
    range.lastRow = CardLastRow(at.row);
    range.firstColumn = range.lastColumn = at.column;
    range.state = 0;
}

void CardsAnalysisWindow::ExtendSelectionRange(SelectionRange& range, int32_t row, int32_t column)
{
    if (!IsCellSelectable(row, column))
        return;
    range.firstRow = std::min(range.firstRow, CardFirstRow(row));
    range.lastRow = std::max(range.lastRow, CardLastRow(row));
    range.firstColumn = std::min(range.firstColumn, column);
    range.lastColumn = std::max(range.lastColumn, column);
}

}  // namespace vek
