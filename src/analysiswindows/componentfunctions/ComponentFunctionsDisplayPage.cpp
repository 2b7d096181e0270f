// ComponentFunctionsWindow's display page beside its sorting: the grid's row and column lines, the
// indent of the row titles, the chart's bar style and its reversed scale. Every choice is a word of the
// display block, kept by the template at once; the grid lines are the table window's own two settings.
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"

#include <algorithm>
#include <array>

#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "docwindows/table/TablePanelControls.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/controls/CheckBox.h"
#include "gui/FormLayout.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"

namespace vek {

namespace {

namespace display_item {
constexpr int32_t kRowLines = 78;
constexpr int32_t kColumnLines = 79;
constexpr int32_t kIndent = 80;
constexpr int32_t kBarStyle = 81;
constexpr int32_t kReversedScale = 83;
}  // namespace display_item

// The rows popup lists the table's row-line items up to "every data row": a component-functions grid
// has no group lines.
constexpr int32_t kFunctionsRowLineItems = kRowLinesDataRows + 1;
constexpr std::array<int32_t, 2> kColumnLineTexts{text::kGridLinesNone, text::kGridLinesVertical};
// The indent styles are those of the dimension editor's view: flat, narrow and wide indents.
constexpr std::array<int32_t, 3> kIndentTexts{text::kViewFlat, text::kViewIndented, text::kViewIndentedWide};
constexpr std::array<int32_t, 5> kBarStyleTexts{text::kBarStyleRows, text::kBarStyleStaggered, text::kBarStyleNested,
                                                text::kBarStyleOverlaid, text::kBarStyleStacked};
constexpr int32_t kDisplayPopupHeight = 15;
constexpr int32_t kDisplayBoxHeight = 16;
constexpr int32_t kDisplayLabelWidth = 60;

template <size_t N>
const char* ListedText(const std::array<int32_t, N>& texts, int32_t item)
{
    return item >= 0 && item < int32_t(N) ? LoadText(texts[size_t(item)]) : nullptr;
}

}  // namespace

void ComponentFunctionsWindow::BuildDisplayPopups(int32_t left)
{
    ControlCallbacks& on = Callbacks();
    FormLayout column = PageLayout();
    column.Column(left, 200, 6);
    // Every word goes to the template at once: a save keeps it, the next window shows it.
    auto keep = [this] {
        display.StoreIn(*shownTemplate);
        shownTemplate->GetBase().SetModified(true);
    };

    rowLinesPopup = new PopupButton(*this, column.Row(kDisplayPopupHeight), display_item::kRowLines,
                                    kFunctionsRowLineItems, 0, true);
    rowLinesPopup->SetTitle(text::kGridRowLinesLabel);
    rowLinesPopup->SetLabelWidth(kDisplayLabelWidth);
    on.OnDescribe(OnPage(kDisplayPage, rowLinesPopup), [](int32_t item) -> const char* {
        const int32_t text = item < kFunctionsRowLineItems ? RowLinesItemText(item) : 0;
        return text != 0 ? LoadText(text) : nullptr;
    });
    on.OnChoose(rowLinesPopup, [this] {
        // The divider is no setting: the popup goes back to the one in force.
        const int32_t item = rowLinesPopup->CurrentItem();
        if (item == kRowLinesDivider || RowLinesItemText(item) == 0) {
            rowLinesPopup->SelectItem(GridSetting(kRowLinesSetting), 0);
            return;
        }
        SetGridSetting(kRowLinesSetting, item);
    });

    columnLinesPopup = new PopupButton(*this, column.Row(kDisplayPopupHeight), display_item::kColumnLines,
                                       int32_t(kColumnLineTexts.size()), 0, true);
    columnLinesPopup->SetTitle(text::kGridColumnLinesLabel);
    columnLinesPopup->SetLabelWidth(kDisplayLabelWidth);
    on.OnDescribe(OnPage(kDisplayPage, columnLinesPopup), [](int32_t item) { return ListedText(kColumnLineTexts, item); });
    on.OnChoose(columnLinesPopup, [this, keep] {
        const int32_t lines = std::clamp(columnLinesPopup->CurrentItem(), 0, 1);
        // The chart view has its own switch: its vertical tick lines.
        if (ViewMode() == int32_t(ComponentFunctionsView::Chart)) {
            display.chartGrid = lines;
            keep();
            InvalidateGrid();
        } else {
            SetGridSetting(kColumnLinesSetting, lines);
        }
    });

    indentPopup = new PopupButton(*this, column.Cell(kDisplayPopupHeight, 0, 2, 4), display_item::kIndent,
                                  int32_t(kIndentTexts.size()), 0, true);
    on.OnDescribe(OnPage(kDisplayPage, indentPopup), [](int32_t item) { return ListedText(kIndentTexts, item); });
    on.OnChoose(indentPopup, [this, keep] {
        display.indentStyle = std::clamp(indentPopup->CurrentItem(), 0, int32_t(kIndentTexts.size()) - 1);
        keep();
        SetIndentStyle(display.indentStyle);
    });
    barStylePopup = new PopupButton(*this, column.Cell(kDisplayPopupHeight, 1, 2, 4), display_item::kBarStyle,
                                    int32_t(kBarStyleTexts.size()), 0, true);
    on.OnDescribe(OnPage(kDisplayPage, barStylePopup), [](int32_t item) { return ListedText(kBarStyleTexts, item); });
    on.OnChoose(barStylePopup, [this] {
        // The chart keeps its range fitted to the style's bars.
        ComponentFunctionsDisplay changed = display;
        changed.barStyle = std::clamp(barStylePopup->CurrentItem(), 0, int32_t(kBarStyleTexts.size()) - 1);
        SetChartDisplay(changed);
    });
    column.SkipRow();

    reversedScaleBox = new CheckBox(*this, column.Row(kDisplayBoxHeight), display_item::kReversedScale, true);
    reversedScaleBox->SetLabel(text::kReversedValueAxis);
    on.OnChange(OnPage(kDisplayPage, reversedScaleBox), [this, keep] {
        display.reversedScale = reversedScaleBox->Value() ? 1 : 0;
        keep();
        InvalidateGrid();
    });
}

void ComponentFunctionsWindow::LoadDisplayPopups()
{
    if (rowLinesPopup == nullptr)
        return;
    const bool chart = ViewMode() == int32_t(ComponentFunctionsView::Chart);
    const int32_t rowLines = GridSetting(kRowLinesSetting);
    rowLinesPopup->SelectItem(rowLines >= 0 && rowLines < kFunctionsRowLineItems ? rowLines : 0, 0);
    columnLinesPopup->SelectItem(std::clamp(chart ? display.chartGrid : GridSetting(kColumnLinesSetting), 0, 1), 0);
    indentPopup->SelectItem(std::clamp(display.indentStyle, 0, int32_t(kIndentTexts.size()) - 1), 0);
    barStylePopup->SelectItem(std::clamp(display.barStyle, 0, int32_t(kBarStyleTexts.size()) - 1), 0);
    reversedScaleBox->SetValue(display.reversedScale != 0);
    // The chart's own settings show with the chart only.
    const bool shown = PanelPage() == kDisplayPage;
    barStylePopup->SetVisible(shown && chart);
    reversedScaleBox->SetVisible(shown && chart);
}

}  // namespace vek
