// CardsAnalysisWindow's rows and panel on screen: row heights and styles, and the panel's lists
// following the panel's height.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <algorithm>
#include <memory>

#include "analysis/cards/CardsTemplate.h"
#include "docwindows/HeaderBar.h"
#include "drawing/Geometry.h"
#include "drawing/TextLayout.h"
#include "drawing/TextStyle.h"
#include "foundation/strings/String.h"
#include "gui/lists/GridView.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"

namespace vek {

namespace {

// The inset of a cell's text on each side, as the grid draws it.
constexpr int32_t kCardsCellInset = 2;
// The panel's lists keep this much of the pages (the panel below the header bar) below them, and never
// shrink below one row.
constexpr int32_t kCardsPanelListMargin = 10;
constexpr int32_t kCardsPanelListMinimum = 20;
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
    const ColumnHeader* column = columnOfKind[size_t(cards_column::kNotes)];
    const Card* card = shownTemplate->GetBase().CardAt(Engine().RowAt(row).object);
    if (column == nullptr || card == nullptr || card->notes == nullptr)
        return plain;
    String notes;
    CleanNotesForCell(card->notes, notes);
    // Laid out as the grid draws the cell: in the window's style, inside the column's insets.
    const int32_t width = std::max(column->Right() - column->Left() - 2 * kCardsCellInset, 1);
    auto table = std::make_unique<LineTable>();
    const int32_t lines = LayoutTextLinesInStyle(*table, notes.View(), MakeRect(0, 0, width, 1), GetTextStyle());
    return plain * std::max(lines, 1);
}

void CardsAnalysisWindow::AdjustLayout(int32_t panelGrowth, int32_t growthBelow)
{
    TableWindow::AdjustLayout(panelGrowth, growthBelow);
    if (panel == nullptr)
        return;
    const int32_t height = std::max(PanelHeight() - HeaderBar::kHeight - kCardsPanelListMargin, kCardsPanelListMinimum);
    for (GridView* list : {panel->columnList, panel->sortList}) {
        if (list == nullptr)
            continue;
        const int32_t now = list->Bounds().Height();
        if (now != height)
            list->ResizeBy(0, height - now);
    }
}

}  // namespace vek
