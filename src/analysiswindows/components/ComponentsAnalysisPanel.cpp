// ComponentsAnalysisWindow's panel: the pages (selection with the value field, levels, columns,
// options), the selection as a "## Selection" text block, and the title column's commands on the
// levels. Every change is written back into the template.
#include "analysiswindows/components/ComponentsAnalysisWindow.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "analysis/components/ComponentsTemplate.h"
#include "analysiswindows/AnalysisSelectionPage.h"
#include "analysiswindows/components/ComponentsChart.h"
#include "analysiswindows/components/ComponentsPanelControls.h"
#include "docwindows/DefinitionBlocks.h"
#include "docwindows/controls/BoundControls.h"
#include "docwindows/controls/DecimalsPopup.h"
#include "drawing/ClipboardText.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/OptionLetters.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/MenuRequest.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/TripleChoicePopup.h"
#include "gui/lists/GridView.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/RowRequest.h"
#include "model/base/Base.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

namespace components_item {
constexpr int32_t kValueField = 62;
constexpr int32_t kColumnList = 63;
constexpr int32_t kShown = 64;
constexpr int32_t kTotals = 65;
constexpr int32_t kDecimals = 66;
constexpr int32_t kColours = 67;
constexpr int32_t kBold = 68;
constexpr int32_t kSortColumn = 70;
constexpr int32_t kSortOrder = 71;
constexpr int32_t kIndentStyle = 73;
constexpr int32_t kChartStyle = 74;
constexpr int32_t kChartOption = 75;
}  // namespace components_item

// The pages (outline node ids) and their texts, in the outline's order.
constexpr std::array<AnalysisWindow::PageNode, 8> kComponentsPageNodes{{
    {AnalysisWindow::kSelectionPage, text::kPageSelection},
    {ComponentsAnalysisWindow::kLevelsPage, text::kLevelsTitle},
    {ComponentsAnalysisWindow::kColumnsPage, text::kPageColumns},
    {ComponentsAnalysisWindow::kOptionsPage, text::kPageOptions},
    {AnalysisWindow::kExportPage, text::kPageExport},
    {AnalysisWindow::kPrintingPage, text::kPagePrinting},
    {AnalysisWindow::kGridPage, text::kPageGrid},
    {AnalysisWindow::kNotesPage, text::kPageNotes},
}};

constexpr int32_t kComponentsListRowHeight = 14;
constexpr int32_t kComponentsMarkWidth = 14;
// The totals popup: a row's own values while it is expanded, or always its totals.
constexpr std::array<int32_t, 2> kTotalsTexts{text::kColumnValuesOwn, text::kColumnValuesTotals};
// The orders of the rows: by the components ("NRCTH") without a sort column, by the values
// ("DEFCBA") with one.
constexpr std::array<int32_t, 5> kItemOrderTexts{text::kItemOrderNormal, text::kItemOrderReversed, text::kItemOrderCode,
                                                 text::kItemOrderText, text::kItemOrderHost};
constexpr std::array<int32_t, 6> kValueOrderTexts{text::kValueOrderDescending,      text::kValueOrderSignDescending,
                                                  text::kValueOrderLargestFirst,    text::kValueOrderSmallestFirst,
                                                  text::kValueOrderSignAscending,   text::kValueOrderAscending};
// The indent styles of the title column and the sector labels of the chart.
constexpr std::array<int32_t, 3> kIndentStyleTexts{text::kViewFlat, text::kViewIndented, text::kViewIndentedWide};
constexpr std::array<int32_t, 3> kChartStyleTexts{text::kChartLabelsNone, text::kChartLabelsWhole,
                                                  text::kChartLabelsOneDecimal};
// The sort popup: the title column, a divider, then the shown value columns.
constexpr int32_t kFirstSortValueItem = 2;
// The last value field a "VF" letter may name.
constexpr int32_t kLastPastedValueField = 23;

}  // namespace

void ComponentsAnalysisWindow::BuildPanel()
{
    CreatePages(kComponentsPageNodes);
    panel = std::make_unique<PanelControls>();
    PanelControls& controls = *panel;
    ControlCallbacks& on = Callbacks();
    Base& base = shownTemplate->GetBase();

    // The selection page: the value field, when the base has several, under the value conditions
    // (AnalysisSelectionPage places the rest of the page).
    FormLayout selectionPage = PageLayout();
    selectionPage.Column(AnalysisSelectionPage::ValueColumnLeft(base), 140, AnalysisSelectionPage::ValueColumnBottom(base) + 4);
    if (base.ValueCount() > 1) {
        controls.valueField = OnPage(kSelectionPage, new BoundPopup(*this, selectionPage.Row(15), components_item::kValueField,
                                                                    base.ValueCount(), shownTemplate->valueField));
    }

    BuildLevelPanel(kLevelsPage);

    // The columns page: the ten value kinds, a click on a mark shows or hides one; the settings of the
    // current one beside them.
    FormLayout columnsPage = PageLayout();
    columnsPage.Column(0, 150, 4);
    PanelList columns;
    columns.rowHeight = kComponentsListRowHeight;
    columns.count = [] { return kLevelValueKindCount; };
    columns.draw = [this](RowRequest& record) {
        if (record.row < 0 || record.row >= kLevelValueKindCount)
            return;
        if (shownTemplate->Columns()[size_t(record.row)].shown) {
            const int32_t middle = (record.rowRect.top + record.rowRect.bottom) / 2;
            FillRectColor(MakeRect(record.rowRect.left + 4, middle - 3, record.rowRect.left + 10, middle + 3), 10);
        }
        Rect caption = record.rowRect;
        caption.left = ClampCoordinate(caption.left + kComponentsMarkWidth);
        DrawTextInRect(caption, LoadText(text::kValueKindBefore + record.row));
        record.answer = panel->columnList->IsRowSelected(record.row) ? 1 : 0;
    };
    columns.selected = [this](int32_t row) {
        SetCurrentColumn(row);
        LoadPanel();
    };
    columns.click = [this](RowRequest& record) {
        if (record.event == nullptr || record.row < 0 || record.row >= kLevelValueKindCount ||
            record.event->point.h >= record.view->RowRect(record.row).left + kComponentsMarkWidth)
            return false;
        SetColumnShown(record.row, !shownTemplate->Columns()[size_t(record.row)].shown);
        return true;
    };
    controls.columnList = BindPanelList(
        OnPage(kColumnsPage, new GridView(*this, columnsPage.Rest(PagesHeight() - 6), components_item::kColumnList, 16, true)),
        std::move(columns));
    // The list asked for its rows as it was made, before it had anyone to answer: it asks again.
    controls.columnList->UpdateRowCount();

    columnsPage.Column(160, 240, 4);
    // What the cells show changes, not which rows there are: the template takes it and the grid is
    // drawn again.
    auto setColumn = [this](auto change) {
        const int32_t kind = CurrentColumn();
        if (kind < 0 || kind >= kLevelValueKindCount)
            return;
        change(shownTemplate->Columns()[size_t(kind)]);
        shownTemplate->GetBase().SetModified(true);
        BuildColumns();
        InvalidateGrid();
    };
    controls.shown = on.OnChange(OnPage(kColumnsPage, new CheckBox(*this, columnsPage.Row(14), components_item::kShown, true)),
                                 [this] {
                                     if (CurrentColumn() >= 0 && CurrentColumn() < kLevelValueKindCount)
                                         SetColumnShown(CurrentColumn(), panel->shown->Value());
                                 });
    controls.shown->SetLabel(text::kRowShown);
    controls.bold = on.OnChange(OnPage(kColumnsPage, new CheckBox(*this, columnsPage.Row(14), components_item::kBold, true)),
                                [this, setColumn] { setColumn([this](ComponentsColumn& c) { c.bold = panel->bold->Value(); }); });
    controls.bold->SetLabel(text::kRowEmphasis);
    // In the chart view the same three set the chart's value cells.
    const auto chartView = [this] { return ViewMode() == int32_t(ComponentsView::Chart); };
    controls.totals = on.OnChoose(
        OnPage(kColumnsPage, new PopupButton(*this, columnsPage.Row(15), components_item::kTotals, int32_t(kTotalsTexts.size()), 0, true)),
        [this, setColumn, chartView] {
            const bool totals = panel->totals->CurrentItem() == 1;
            if (chartView())
                SetChartTotalsOnly(totals);
            else
                setColumn([totals](ComponentsColumn& c) { c.sublevels = totals; });
        });
    controls.totals->SetTitle(text::kColumnValuesTitle);
    on.OnDescribe(controls.totals, [](int32_t item) -> const char* {
        return item >= 0 && item < int32_t(kTotalsTexts.size()) ? LoadText(kTotalsTexts[size_t(item)]) : nullptr;
    });
    controls.decimals = on.OnChoose(
        OnPage(kColumnsPage, new DecimalsPopup(*this, columnsPage.Row(15), components_item::kDecimals, 0, 0)),
        [this, setColumn, chartView] {
            const int32_t decimals = panel->decimals->Value();
            if (chartView())
                SetChartDecimals(decimals);
            else
                setColumn([decimals](ComponentsColumn& c) { c.decimals = decimals; });
        });
    controls.decimals->SetTitle(text::kColumnDecimalsLabel);
    controls.colours = on.OnChoose(
        OnPage(kColumnsPage, new TripleChoicePopup(*this, columnsPage.Row(15), components_item::kColours, 0)),
        [this, setColumn, chartView] {
            const int32_t mode = panel->colours->Value();
            if (chartView())
                SetChartColourMode(mode);
            else
                setColumn([mode](ComponentsColumn& c) { c.mode = mode; });
        });
    AlignPopupTitles({controls.totals, controls.decimals, controls.colours});

    // The options page: the sort column and the order of the rows.
    FormLayout optionsPage = PageLayout();
    optionsPage.Column(0, 260, 4);
    controls.sortColumn = on.OnChoose(
        OnPage(kOptionsPage, new PopupButton(*this, optionsPage.Row(15), components_item::kSortColumn, 0, 0, true)), [this] {
            const int32_t item = panel->sortColumn->CurrentItem();
            const int32_t index = item - kFirstSortValueItem;
            const int32_t kind =
                index >= 0 && index < int32_t(panel->sortKinds.size()) ? panel->sortKinds[size_t(index)] : -1;
            if (kind == shownTemplate->sortValueField)
                return;
            shownTemplate->sortValueField = kind;
            CommitSettings();
        });
    controls.sortColumn->SetTitle(text::kSortByLabel);
    on.OnDescribe(controls.sortColumn, [this](int32_t item) -> const char* {
        if (item == 0)
            return panel->titleColumnName.c_str();
        const int32_t index = item - kFirstSortValueItem;
        if (index < 0 || index >= int32_t(panel->sortKinds.size()))
            return nullptr;
        return LoadText(text::kValueKindBefore + panel->sortKinds[size_t(index)]);
    });
    controls.sortOrder = on.OnChoose(
        OnPage(kOptionsPage, new PopupButton(*this, optionsPage.Row(15), components_item::kSortOrder, 0, 0, true)), [this] {
            const int32_t item = panel->sortOrder->CurrentItem();
            int32_t& order = shownTemplate->sortValueField >= 0 ? shownTemplate->sortValueOrder : shownTemplate->sortItemDisplay;
            if (item == order)
                return;
            order = item;
            CommitSettings();
        });
    controls.sortOrder->SetTitle(text::kSortOrderLabel);
    on.OnDescribe(controls.sortOrder, [this](int32_t item) -> const char* {
        if (shownTemplate->sortValueField >= 0)
            return item >= 0 && item < int32_t(kValueOrderTexts.size()) ? LoadText(kValueOrderTexts[size_t(item)]) : nullptr;
        return item >= 0 && item < int32_t(kItemOrderTexts.size()) ? LoadText(kItemOrderTexts[size_t(item)]) : nullptr;
    });

    // How deep rows stand in, and in the chart view the sector labels and the totals bars.
    auto textPopup = [&](int32_t id, std::span<const int32_t> texts, int32_t title, auto choose) {
        auto* popup = on.OnChoose(OnPage(kOptionsPage, new PopupButton(*this, optionsPage.Row(15), id, int32_t(texts.size()), 0, true)),
                                  std::move(choose));
        popup->SetTitle(title);
        on.OnDescribe(popup, [texts](int32_t item) -> const char* {
            return item >= 0 && item < int32_t(texts.size()) ? LoadText(texts[size_t(item)]) : nullptr;
        });
        return popup;
    };
    controls.indentStyle = textPopup(components_item::kIndentStyle, kIndentStyleTexts, text::kIndentStyleTitle,
                                     [this] { ChooseIndentStyle(panel->indentStyle->CurrentItem()); });
    controls.chartStyle = textPopup(components_item::kChartStyle, kChartStyleTexts, text::kChartLabelsTitle,
                                    [this] { SetChartStyle(panel->chartStyle->CurrentItem()); });
    controls.chartOption = on.OnChange(
        OnPage(kOptionsPage, new CheckBox(*this, optionsPage.Row(14), components_item::kChartOption, true)),
        [this] { SetChartOption(panel->chartOption->Value()); });
    controls.chartOption->SetLabel(text::kChartTotalsBars);
    AlignPopupTitles({controls.sortColumn, controls.sortOrder, controls.indentStyle, controls.chartStyle});

    ShowPanelPage(kSelectionPage);
}

void ComponentsAnalysisWindow::LoadPanel()
{
    LevelTreeWindow::LoadPanel();
    if (panel == nullptr)
        return;
    PanelControls& controls = *panel;
    Base& base = shownTemplate->GetBase();
    if (controls.valueField != nullptr) {
        controls.valueField->SetItemCount(base.ValueCount());
        controls.valueField->SelectItem(shownTemplate->valueField, 0);
    }

    // The chart view's columns page sets the chart's value cells: no list, no column of its own.
    const bool chart = ViewMode() == int32_t(ComponentsView::Chart);
    const int32_t page = PanelPage();
    for (Pane* tableOnly : std::initializer_list<Pane*>{controls.columnList, controls.shown, controls.bold})
        tableOnly->SetVisible(page == kColumnsPage && !chart);
    for (Pane* chartOnly : std::initializer_list<Pane*>{controls.chartStyle, controls.chartOption})
        chartOnly->SetVisible(page == kOptionsPage && chart);
    if (chart) {
        const ComponentsChartSettings settings = ChartSettingsOf(*shownTemplate);
        controls.totals->SelectItem(settings.totalsOnly ? 1 : 0, 0);
        controls.totals->SetEnabled(true);
        controls.decimals->SetValue(settings.chartDecimals);
        controls.decimals->SetEnabled(true);
        controls.colours->SelectItem(int32_t(settings.colourMode), 0);
        controls.colours->SetEnabled(true);
    } else {
        const int32_t kind = CurrentColumn() >= 0 && CurrentColumn() < kLevelValueKindCount ? CurrentColumn() : -1;
        const bool any = kind >= 0;
        const ComponentsColumn column = any ? shownTemplate->Columns()[size_t(kind)] : ComponentsColumn{};
        // The counts have no decimals and no colours.
        const bool amounts = any && kind != int32_t(ComponentsValue::CardCount) && kind != int32_t(ComponentsValue::LineCount);
        controls.shown->SetValue(column.shown);
        controls.shown->SetEnabled(any);
        controls.bold->SetValue(column.bold);
        controls.bold->SetEnabled(any);
        controls.totals->SelectItem(column.sublevels ? 1 : 0, 0);
        controls.totals->SetEnabled(any);
        controls.decimals->SetValue(column.decimals);
        controls.decimals->SetEnabled(amounts);
        controls.colours->SelectItem(std::clamp(column.mode, 0, 2), 0);
        controls.colours->SetEnabled(amounts);
        if (any)
            controls.columnList->SelectOnlyRow(kind);
        controls.columnList->InvalidateRow(-1, false);
    }
    controls.indentStyle->SelectItem(IndentStyle(), 0);
    controls.chartStyle->SelectItem(std::clamp(shownTemplate->percentageOption, 0, 2), 0);
    controls.chartOption->SetValue(shownTemplate->zcFlag);

    controls.titleColumnName = ColumnOfKind(kTitleColumn) != nullptr ? ColumnOfKind(kTitleColumn)->ShownTitle() : std::string();
    controls.sortKinds.clear();
    for (int32_t k = 0; k < kLevelValueKindCount; ++k) {
        // The chart view sorts by the charted kind alone.
        if (chart ? k == ChartSettingsOf(*shownTemplate).chartKind : shownTemplate->Columns()[size_t(k)].shown)
            controls.sortKinds.push_back(k);
    }
    controls.sortColumn->SetItemCount(kFirstSortValueItem + int32_t(controls.sortKinds.size()));
    const auto sorted = std::find(controls.sortKinds.begin(), controls.sortKinds.end(), shownTemplate->sortValueField);
    controls.sortColumn->SelectItem(
        sorted != controls.sortKinds.end() ? kFirstSortValueItem + int32_t(sorted - controls.sortKinds.begin()) : 0, 0);
    const bool byValue = shownTemplate->sortValueField >= 0;
    controls.sortOrder->SetItemCount(int32_t(byValue ? kValueOrderTexts.size() : kItemOrderTexts.size()));
    controls.sortOrder->SelectItem(byValue ? shownTemplate->sortValueOrder : shownTemplate->sortItemDisplay, 0);
    controls.sortOrder->Invalidate();
}

// --- The value field ---------------------------------------------------------------------------------------

void ComponentsAnalysisWindow::ChooseSlotField(int32_t field) { SetValueField(field); }

void ComponentsAnalysisWindow::SetValueField(int32_t field)
{
    if (field < 0 || field >= shownTemplate->GetBase().ValueCount() || field == shownTemplate->valueField)
        return;
    shownTemplate->valueField = field;
    shownTemplate->GetBase().SetModified(true);
    MarkOutOfDate();
    LoadPanel();
}

// --- The selection as a text block ---------------------------------------------------------------------

SelectionTexts* ComponentsAnalysisWindow::EditedSelection() { return &shownTemplate->Selection(); }

std::string ComponentsAnalysisWindow::SelectionBlock() const
{
    // What the selection page's rows changed is the selection's before it is copied.
    if (AnalysisSelectionPage* page = SelectionPage(); page != nullptr && page->Capture())
        const_cast<ComponentsAnalysisWindow*>(this)->SelectionEdited();
    TextWriter writer;
    writer.PutText("## Selection");
    writer.EndRow();
    shownTemplate->Selection().Write(writer, 'V');
    // The value field's letter as the template writes it; "VZ" ends the entry.
    writer.WriteKeyCharLine("VF", uint8_t(LetterFromIndex(shownTemplate->valueField)));
    writer.PutText("VZ");
    writer.EndRow();
    return std::string(writer.BufferedBytes());
}

bool ComponentsAnalysisWindow::PasteSelectionBlock(std::string_view text)
{
    Base& base = shownTemplate->GetBase();
    SelectionTexts selection(base);
    int32_t field = shownTemplate->valueField;
    bool read = false;
    bool inBlock = false;
    TextReader reader(text.data(), int64_t(text.size()));
    while (reader.ReadLine()) {
        if (!reader.NextFieldRaw())
            continue;
        const std::string_view key(reader.Token(), size_t(reader.TokenLength()));
        if (!key.empty() && key[0] == '#') {
            // Each block replaces what an earlier one read.
            inBlock = key.substr(0, 12) == "## Selection";
            if (inBlock) {
                selection.Clear();
                field = shownTemplate->valueField;
                read = true;
            }
            continue;
        }
        if (!inBlock || key.size() < 2 || key[0] != 'V')
            continue;
        if (key == "VF") {
            char letter = 0;
            if (reader.NextFieldChar(letter) && letter != 0) {
                const int32_t pasted = IndexFromDigitOrLetter(letter);
                // A field the base does not have would read amounts past the line's values.
                if (pasted >= 0 && pasted <= kLastPastedValueField && pasted < base.ValueCount())
                    field = pasted;
            }
        } else if (key != "VZ") {
            (void)selection.ReadKeyLine(key.substr(1), reader);
        }
    }
    if (!read)
        return false;
    shownTemplate->Selection().Assign(selection);
    shownTemplate->valueField = field;
    if (AnalysisSelectionPage* page = SelectionPage())
        page->Reload();
    SelectionEdited();
    LoadPanel();
    return true;
}

// --- The column titles' commands on the levels ----------------------------------------------------------

void ComponentsAnalysisWindow::CollectColumnCommands(MenuRequest& record, int32_t kind) const
{
    if (kind == kChartColumn) {
        // The chart column is the chart's: it is neither hidden nor set like a table's column.
        AddMenuCommand(record, text::kSortComponents, false);
        return;
    }
    const bool valueColumn = kind >= 0 && kind < kLevelValueKindCount;
    if (valueColumn)
        AddMenuCommand(record, text::kHideColumn, false);
    AddMenuCommand(record, text::kSortComponents, false);
    if (valueColumn) {
        AddMenuCommand(record, text::kColumnSettings, false);
        return;
    }
    // The title column: the levels all nested or all flat, and reversed when there are several.
    AddMenuCommand(record, text::kLevelsNested, true);
    AddMenuCommand(record, text::kLevelsFlat, false);
    if (EditedDefinition().levelCount > 1)
        AddMenuCommand(record, text::kReverseLevels, false);
}

bool ComponentsAnalysisWindow::PerformColumnCommand(int32_t command, int32_t kind)
{
    LevelDefinition levels = EditedDefinition();
    switch (command) {
    case text::kHideColumn:
        SetColumnShown(kind, false);
        return true;
    case text::kSortComponents:
        if (kind == kChartColumn) {
            // The chart's column (its kind popup's context menu) sorts by the charted kind in the first
            // order, however it was sorted, and shows the page that holds the sort.
            shownTemplate->sortValueField = ValueKindOfColumnKind(kind);
            shownTemplate->sortValueOrder = 0;
            CommitSettings();
            ShowPanelPage(kOptionsPage);
            return true;
        }
        SortByKind(kind);
        return true;
    case text::kColumnSettings:
        SetCurrentColumn(kind);
        ShowPanelPage(kColumnsPage);
        LoadPanel();
        return true;
    case text::kLevelsNested:
    case text::kLevelsFlat:
        levels.SetAllFlat(command == text::kLevelsFlat);
        ChangeLevels(levels);
        return true;
    case text::kReverseLevels:
        levels.ReverseLevels();
        ChangeLevels(levels);
        ShowPanelPage(kLevelsPage);
        return true;
    default:
        return false;
    }
}

}  // namespace vek
