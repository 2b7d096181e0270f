// CardsAnalysisWindow's column commands: the column titles' context menu, a click on a title, and
// showing and hiding columns.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include "analysis/cards/CardsTemplate.h"
#include "docwindows/table/GridHeaderView.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/MenuRequest.h"
#include "gui/controls/PopupMenu.h"
#include "model/base/Base.h"

namespace vek {

namespace {

// The message kind of the column titles' context menu.
constexpr int32_t kCardsColumnMenuKind = 14;

}  // namespace

std::string CardsAnalysisWindow::ColumnCaption(int32_t kind) const
{
    String caption;
    shownTemplate->GetBase().GetFieldCaption(CardsColumnCaptionCode(kind), caption);
    return std::string(caption.View());
}

int32_t CardsAnalysisWindow::AddContextCommands(InputEvent& event, ColumnHeader& column)
{
    const int32_t index = column.Index();
    if (HeaderView() == nullptr || index < 0 || index >= int32_t(columnKinds.size()))
        return 0;
    contextColumn = columnKinds[size_t(index)];
    (void)TrackPaneDrag(*HeaderView(), kCardsColumnMenuKind, event, -1);
    contextColumn = -1;
    return 1;
}

void CardsAnalysisWindow::HandleMessage(MenuRequest& record)
{
    if (record.messageKind != kCardsColumnMenuKind || contextColumn < 0) {
        TableWindow::HandleMessage(record);
        return;
    }
    switch (record.phase) {
    case 0:
        CollectColumnCommands(record, contextColumn);
        break;
    case 1:
        record.enabled = 1;
        break;
    case 3:
        if (!PerformColumnCommand(record.index, contextColumn))
            TableWindow::HandleMessage(record);
        break;
    default:
        TableWindow::HandleMessage(record);
        break;
    }
}

void CardsAnalysisWindow::AddContextCommands(MenuRequest& record, GridCell)
{
    for (int32_t command = kCommandNewCardsFromWindow; command <= kCommandNewComponentFunctionsFromWindow; ++command)
        AddMenuCommand(record, command, command == kCommandNewCardsFromWindow);
}

bool CardsAnalysisWindow::ContextCommand(int32_t command, GridCell at)
{
    if (command >= kCommandNewCardsFromWindow && command <= kCommandNewComponentFunctionsFromWindow)
        return DoTemplateCommand(command);
    return TableWindow::ContextCommand(command, at);
}

void CardsAnalysisWindow::CollectColumnCommands(MenuRequest& record, int32_t kind) const
{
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

int32_t CardsAnalysisWindow::ClickColumnTitle(InputEvent& event, ColumnHeader& column)
{
    const int32_t index = column.Index();
    if (index >= 0 && index < int32_t(columnKinds.size()))
        SetCurrentColumn(columnKinds[size_t(index)]);
    return TableWindow::ClickColumnTitle(event, column);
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

void CardsAnalysisWindow::SetCurrentColumn(int32_t kind)
{
    currentColumn = kind >= 0 && kind < cards_column::kCount ? kind : -1;
}

}  // namespace vek
