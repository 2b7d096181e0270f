// CardsAnalysisWindow's sorting: the sort areas and marks of the column titles, the keys a click or a
// context command changes, the web pages' sort links, and the window's settings written back into
// its template.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <algorithm>

#include "analysis/cards/CardsTemplate.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"

namespace vek {

namespace {

// The width of a sortable column's sort area, at the right end of its title.
constexpr int32_t kCardsSortAreaWidth = 12;

}  // namespace

int32_t CardsAnalysisWindow::SortKeyCount() const { return std::clamp(Settings().sortKeyCount, 1, kMaxCardsSortKeys); }

int32_t CardsAnalysisWindow::SortKeyOfKind(int32_t kind) const
{
    const CardsSettings& settings = Settings();
    const int32_t count = SortKeyCount();
    for (int32_t k = 0; k < count; ++k) {
        if (settings.sortKeys[size_t(k)].column == kind)
            return k;
    }
    return -1;
}

void CardsAnalysisWindow::ShowSortMarks()
{
    for (int32_t kind = 0; kind < cards_column::kCount; ++kind) {
        ColumnHeader* column = ColumnOfKind(kind);
        if (column == nullptr)
            continue;
        column->sortAreaWidth = IsSortableCardsColumn(kind) ? kCardsSortAreaWidth : 0;
        const int32_t key = SortKeyOfKind(kind);
        column->sortState = key >= 0 ? CardsSortKeyDirectionText(Settings().sortKeys[size_t(key)]) : -1;
    }
}

void CardsAnalysisWindow::CommitSettings(SettingsEffect effect)
{
    shownTemplate->Settings() = analysis.Settings();
    shownTemplate->GetBase().SetModified(true);
    switch (effect) {
    case SettingsEffect::None:
        break;
    case SettingsEffect::Resort:
        // Rows of a result that is out of date are sorted by the next run anyway.
        if (!IsOutOfDate() && RowCount() > 0) {
            analysis.SortRows(*this);
            Web().Forget();
        }
        ShowSortMarks();
        InvalidateGrid();
        break;
    case SettingsEffect::Recompute:
        MarkOutOfDate();
        break;
    case SettingsEffect::Relayout:
        RelayoutRows();
        break;
    }
    LoadPanel();
}

void CardsAnalysisWindow::RelayoutRows()
{
    BuildColumns();
    Web().Forget();
    UpdateGrid(true);
    InvalidateGrid();
}

void CardsAnalysisWindow::SortByColumn(int32_t kind)
{
    if (!IsSortableCardsColumn(kind))
        return;
    CardsSettings& settings = analysis.Settings();
    settings.sortKeys[0] = CardsSortKey{};
    settings.sortKeys[0].column = kind;
    settings.sortKeyCount = 1;
    CommitSettings(SettingsEffect::Resort);
    ShowPanelPage(kOptionsPage);
}

void CardsAnalysisWindow::InvertSortKey(int32_t index)
{
    CardsSettings& settings = analysis.Settings();
    if (index < 0 || index >= SortKeyCount())
        return;
    InvertCardsSortKey(settings.sortKeys[size_t(index)]);
    CommitSettings(SettingsEffect::Resort);
}

bool CardsAnalysisWindow::MoveSortKey(int32_t from, int32_t to)
{
    CardsSettings& settings = analysis.Settings();
    const int32_t count = SortKeyCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return false;
    auto first = settings.sortKeys.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    CommitSettings(SettingsEffect::Resort);
    return true;
}

bool CardsAnalysisWindow::AddSortKey()
{
    CardsSettings& settings = analysis.Settings();
    const int32_t count = SortKeyCount();
    if (count >= kMaxCardsSortKeys)
        return false;
    // The columns in the order the columns page lists them: those the base can show.
    for (int32_t kind : listedColumns) {
        if (!IsSortableCardsColumn(kind) || SortKeyOfKind(kind) >= 0)
            continue;
        settings.sortKeys[size_t(count)] = CardsSortKey{};
        settings.sortKeys[size_t(count)].column = kind;
        settings.sortKeyCount = count + 1;
        CommitSettings(SettingsEffect::Resort);
        return true;
    }
    return false;
}

bool CardsAnalysisWindow::RemoveSortKey(int32_t index)
{
    CardsSettings& settings = analysis.Settings();
    const int32_t count = SortKeyCount();
    if (count <= 1 || index < 0 || index >= count)
        return false;
    auto first = settings.sortKeys.begin();
    std::rotate(first + index, first + index + 1, first + count);
    // The place the last key left is a new key's again, as a template reads it.
    settings.sortKeys[size_t(count - 1)] = CardsSortKey{};
    settings.sortKeyCount = count - 1;
    CommitSettings(SettingsEffect::Resort);
    return true;
}

int32_t CardsAnalysisWindow::ClickColumnSortArea(InputEvent&, ColumnHeader& column)
{
    const int32_t kind = KindOfColumn(column.Index());
    if (kind < 0 || !IsSortableCardsColumn(kind))
        return 0;
    ShowPanelPage(kOptionsPage);
    InvertSortKey(SortKeyOfKind(kind));
    return 1;
}

std::string CardsAnalysisWindow::SortLinkOfKind(int32_t kind) const
{
    if (!IsSortableCardsColumn(kind))
        return {};
    const int32_t index = SortKeyOfKind(kind);
    CardsSortKey key;
    key.column = kind;
    if (index >= 0)
        key = Settings().sortKeys[size_t(index)];
    // A click on the title of the column the rows are sorted by turns the order over.
    if (index == 0)
        InvertCardsSortKey(key);
    String value;
    CardsTemplate::AppendSortOption(value, key);
    return std::string(value.View());
}

std::string CardsAnalysisWindow::HtmlColumnSortLink(int32_t column) const
{
    const int32_t kind = KindOfColumn(column);
    return kind >= 0 ? SortLinkOfKind(kind) : std::string();
}

}  // namespace vek
