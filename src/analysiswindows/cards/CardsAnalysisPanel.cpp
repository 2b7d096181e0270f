// CardsAnalysisWindow's column commands: the column titles' context menu, and showing and hiding
// columns.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include "analysis/cards/CardsTemplate.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/MenuRequest.h"
#include "model/base/Base.h"

namespace vek {

std::string CardsAnalysisWindow::ColumnCaption(int32_t kind) const
{
    String caption;
    shownTemplate->GetBase().GetFieldCaption(CardsColumnCaptionCode(kind), caption);
    return std::string(caption.View());
}

void CardsAnalysisWindow::CollectColumnCommands(MenuRequest& record, int32_t kind) const
{
    // The group column cannot be hidden while groups are listed (CardsComputation::IsColumnHeldShown).
    if (!Engine().IsColumnHeldShown(kind))
        AddMenuCommand(record, text::kHideColumn, false);
    if (IsSortableCardsColumn(kind))
        AddMenuCommand(record, text::kSortComponents, false);
    AddMenuCommand(record, text::kColumnSettings, false);
}

bool CardsAnalysisWindow::PerformColumnCommand(int32_t command, int32_t kind)
{
    if (kind < 0 || kind >= cards_column::kCount)
        return false;
    switch (command) {
    case text::kHideColumn:
        SetColumnShown(kind, false);
        return true;
    case text::kSortComponents:
        SortByColumn(kind);
        return true;
    case text::kColumnSettings:
        SetCurrentColumn(kind);
        ShowPanelPage(kColumnsPage);
        return true;
    default:
        return false;
    }
}

void CardsAnalysisWindow::SetColumnShown(int32_t kind, bool shown)
{
    if (kind < 0 || kind >= cards_column::kCount)
        return;
    int32_t& flag = analysis.Settings().columns[size_t(kind)].shown;
    if ((flag != 0) == shown)
        return;
    flag = shown ? 1 : 0;
    // The notes and signatures columns bring rows of their own; the others only show more or less
    // of the rows there are.
    const bool rowsChange = kind == cards_column::kNotes || kind == cards_column::kSignatures;
    CommitSettings(rowsChange ? SettingsEffect::Recompute : SettingsEffect::Relayout);
    if (rowsChange)
        CommitSettings(SettingsEffect::Relayout);
}

}  // namespace vek
