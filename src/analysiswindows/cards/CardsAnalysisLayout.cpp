// CardsAnalysisWindow's rows on screen: row heights and styles.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <algorithm>
#include <memory>

#include "analysis/cards/CardsTemplate.h"
#include "drawing/Geometry.h"
#include "drawing/TextLayout.h"
#include "drawing/TextStyle.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"

namespace vek {

namespace {

// The inset of a cell's text on each side, as the grid draws it.
constexpr int32_t kCardsCellInset = 2;
// The background of a shaded card row: the colour table's light grey.
constexpr int32_t kShadedCardRowColour = 4;

}  // namespace

int32_t CardsAnalysisWindow::GetRowStyle(int32_t row) const
{
    if (row < 0 || row >= Engine().RowCount() || RowKind(row) != CardsRowKind::Card)
        return 0;
    return Settings().gcFlag != 0 ? kShadedCardRow : 0;
}

int32_t CardsAnalysisWindow::CardRowBackground(int32_t row) const
{
    return GetRowStyle(row) == kShadedCardRow ? kShadedCardRowColour : -1;
}

int32_t CardsAnalysisWindow::GetRowHeight(int32_t row)
{
    const int32_t plain = TableWindow::GetRowHeight(row);
    if (row < 0 || row >= Engine().RowCount() || RowKind(row) != CardsRowKind::Notes)
        return plain;
    const ColumnHeader* column = ColumnOfKind(cards_column::kNotes);
    const Card* card = shownTemplate->GetBase().CardAt(Engine().RowAt(row).object);
    if (column == nullptr || card == nullptr || card->Notes() == nullptr)
        return plain;
    String notes;
    CleanNotesForCell(card->Notes(), notes);
    // Laid out as the grid draws the cell: in the window's style, inside the column's insets.
    const int32_t width = std::max(column->Right() - column->Left() - 2 * kCardsCellInset, 1);
    auto table = std::make_unique<LineTable>();
    const int32_t lines = LayoutTextLinesInStyle(*table, notes.View(), MakeRect(0, 0, width, 1), GetTextStyle());
    return plain * std::max(lines, 1);
}

}  // namespace vek
