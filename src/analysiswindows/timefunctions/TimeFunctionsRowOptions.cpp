// TimeFunctionsWindow's row options: the popups of the row pages (value field, value mode,
// accumulation, decimals, colour mode, chart colour, chart style and line width) and what each sets.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/AnalysisCodeLetters.h"
#include "analysis/TimeFunctionFormulaDefinition.h"
#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/ColorPopup.h"
#include "analysiswindows/ValueModePopup.h"
#include "docwindows/controls/ColumnPopup.h"
#include "docwindows/controls/DecimalsPopup.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "drawing/TextStyle.h"
#include "foundation/strings/String.h"
#include "gui/FormLayout.h"
#include "gui/dialogs/TripleChoicePopup.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"

namespace vek {

namespace {

namespace option_item {
// Item numbers given to each row-option control when it is built; the popups are told apart by
// these.
constexpr int32_t kValueField = 62;
constexpr int32_t kValueMode = 63;
constexpr int32_t kAccumulation = 64;
constexpr int32_t kDecimals = 70;
constexpr int32_t kColourMode = 71;
constexpr int32_t kChartColour = 74;
constexpr int32_t kChartStyle = 75;
constexpr int32_t kLineWidth = 76;
constexpr int32_t kCombination = 67;
}  // namespace option_item

// The value modes a selection row computes (mode 2 folds into the sum, so it is not offered).
constexpr std::array<int32_t, 14> kTimeFunctionValueModes{
    text::kValueModeLines,   text::kValueModeCards,         text::kValueModeSum,          text::kValueModeNegatedSum,
    text::kValueModeProduct, text::kValueModeAverage,       text::kValueModeGeometricMean, text::kValueModeMedian,
    text::kValueModeTurnoverTime, text::kValueModeTurnoverRate, text::kValueModeMaximum, text::kValueModeMinimum,
    text::kValueModeFirst,   text::kValueModeLast};

// The order of these texts is the order of the popup items, so an item's index is the PeriodBasis
// value stored, and the array's size bounds what SetRowOption accepts for Accumulation.
constexpr std::array<int32_t, 2> kAccumulationTexts{text::kAccumulationMovement, text::kAccumulationBalance};
// Item index equals the RowChartStyle value: 0 none, 1 line, 2 bars. The size gives SetRowOption's
// upper bound.
constexpr std::array<int32_t, 3> kChartStyleTexts{text::kChartStyleNone, text::kChartStyleLine, text::kChartStyleBars};

// The row of what a selection row sums: a popup's edges and arrow beside its item, the gap between
// the popups; the value mode keeps at least its sum's width.
constexpr int32_t kCellChrome = 24;
// Example of the row's widths: with whole.width 300, a value-field cell of 80 and an accumulation
// cell of 70, the value mode gets 300 - 80 - 70 - 2*4 = 142, unless the sum's label plus the
// chrome is wider.
constexpr int32_t kCellGap = 4;

// Line widths 1 to 6 pixels; the display line's digit item carries them.
constexpr int32_t kLineWidths = 6;
// Decimals codes run over "0123456FTM".
constexpr int32_t kDecimalsCodes = 10;
// The formula's combinations over the periods: none, running sum, difference, running product, ratio.
constexpr int32_t kCombinations = 5;

}  // namespace

// Reads one option of a row as a plain number for the popups. It returns -1 for an index outside
// the rows, and for an option the row's kind lacks: the three selection options on a formula row,
// or the combination on a selection row.
int32_t TimeFunctionsWindow::RowOptionValue(int32_t index, RowOption option) const
{
    const auto& rows = shownTemplate->Rows();
    if (index < 0 || index >= int32_t(rows.size()))
        return -1;
    const TimeFunctionRowDefinition& row = *rows[size_t(index)];
    const auto* selection = row.IsSelection() ? static_cast<const TimeFunctionSelectionDefinition*>(&row) : nullptr;
    const TimeFunctionRowDisplay& display = row.Display();
    switch (option) {
    case RowOption::ValueField: return selection != nullptr ? selection->ValueField() : -1;
    case RowOption::ValueMode: return selection != nullptr ? selection->ValueMode() : -1;
    case RowOption::Accumulation: return selection != nullptr ? int32_t(selection->Basis()) : -1;
    // The decimals code lives in display.columnCode and the line width in display.decimals.
    // SetRowOption writes the same fields, so the two must change together.
    case RowOption::Decimals: return display.columnCode;
    case RowOption::ColourMode: return display.rCode;
    case RowOption::ChartColour: return display.colour;
    // A formula row keeps its chart style on the formula definition and any other row in
    // display.legacyChartStyle; SetRowOption picks the same place by the same test.
    case RowOption::ChartStyle:
        return int32_t(row.IsFormula() ? static_cast<const TimeFunctionFormulaDefinition&>(row).ChartStyle()
                                       : display.legacyChartStyle);
    case RowOption::LineWidth: return display.decimals;
    case RowOption::Combination:
        return row.IsFormula() ? int32_t(static_cast<const TimeFunctionFormulaDefinition&>(row).Combination()) : -1;
    }
    return -1;
}

// Validates the value for the row's kind and stores it in the same field RowOptionValue reads. On
// any rejection it returns false before Commit, so nothing is marked modified. On success the
// template is committed, and the result is either marked out of date or only redrawn.
bool TimeFunctionsWindow::SetRowOption(int32_t index, RowOption option, int32_t value)
{
    const auto& rows = shownTemplate->Rows();
    if (index < 0 || index >= int32_t(rows.size()))
        return false;
    TimeFunctionRowDefinition& row = *rows[size_t(index)];
    auto* selection = row.IsSelection() ? static_cast<TimeFunctionSelectionDefinition*>(&row) : nullptr;
    TimeFunctionRowDisplay& display = row.Display();
    // What the engine computes from changes the result; what the cells or the chart only show draws again.
    bool computed = false;
    switch (option) {
    case RowOption::ValueField:
        // The field number is checked against the base's own value count. A row of a base with 3
        // value fields accepts 0, 1 or 2.
        if (selection == nullptr || value < 0 || value >= shownTemplate->GetBase().ValueCount())
            return false;
        selection->SetValueField(value);
        computed = true;
        break;
    case RowOption::ValueMode:
        if (selection == nullptr || value < 0 || value >= kValueModeCount)
            return false;
        selection->SetValueMode(value);
        computed = true;
        break;
    case RowOption::Accumulation:
        if (selection == nullptr || value < 0 || value >= int32_t(kAccumulationTexts.size()))
            return false;
        selection->SetBasis(PeriodBasis(value));
        computed = true;
        break;
    case RowOption::Decimals:
        if (value < 0 || value >= kDecimalsCodes)
            return false;
        display.columnCode = value;
        break;
    case RowOption::ColourMode:
        if (value < 0 || value >= TripleChoicePopup::kChoiceCount)
            return false;
        display.rCode = value;
        break;
    case RowOption::ChartColour:
        // A colour of the chart colours' list (IndexOfColor gives 0 for white and for any other).
        if (value != kChartColors[0] && ColorPopup::IndexOfColor(value) == 0)
            return false;
        display.colour = value;
        break;
    case RowOption::ChartStyle:
        if (value < 0 || value >= int32_t(kChartStyleTexts.size()))
            return false;
        if (row.IsFormula())
            static_cast<TimeFunctionFormulaDefinition&>(row).SetChartStyle(RowChartStyle(value));
        else
            display.legacyChartStyle = RowChartStyle(value);
        break;
    case RowOption::LineWidth:
        // Widths are stored as pixels 1 to kLineWidths, not as popup items; the line-width popup
        // adds 1 to its item when it calls here.
        if (value < 1 || value > kLineWidths)
            return false;
        display.decimals = value;
        break;
    case RowOption::Combination:
        if (!row.IsFormula() || value < 0 || value >= kCombinations)
            return false;
        static_cast<TimeFunctionFormulaDefinition&>(row).SetCombination(FormulaCombination(value));
        computed = true;
        break;
    }
    // Each branch that did not return falls through to here, so every accepted change marks the
    // base modified once.
    Commit();
    if (computed) {
        MarkOutOfDate();
    } else {
        // Display-only options keep the computed result: the engine is not rerun, only the cells
        // are invalidated.
        Web().Forget();
        // How a function is drawn gives the chart another range and other margins.
        if ((option == RowOption::ChartStyle || option == RowOption::LineWidth) && ViewMode() != kTableView &&
            !IsOutOfDate())
            ComputeChartRange();
        InvalidateGrid();
    }
    // The panel is reloaded for the current row so the popups show what was stored. For instance,
    // a chart style change enables or disables the line-width popup through LoadRowOptions.
    if (index == currentRow)
        LoadRowOptions();
    return true;
}

// Creates the row pages' option controls and wires each control's choice to SetRowOption on the
// current row. The selection-only and formula-only controls are registered on one page; the
// decimals, colour mode and chart controls on both.
void TimeFunctionsWindow::BuildRowOptions()
{
    PanelControls& controls = *panel;
    ControlCallbacks& on = Callbacks();
    Base& base = shownTemplate->GetBase();
    // Registers a control on both row pages and hands back what the formula page's OnPage returns,
    // which the calls below pass on as the control.
    auto onRowPages = [this](auto* control) {
        (void)OnPage(kSelectionRowPage, control);
        return OnPage(kFormulaRowPage, control);
    };
    // The value is read through value() when the user chooses, not when the control is built, so
    // each callback sees the control's item at that moment and applies it to whatever row is then
    // current.
    auto choose = [this](RowOption option, auto value) { return [this, option, value] { (void)SetRowOption(currentRow, option, value()); }; };

    const RowPageColumns columns = RowPageLayout();
    // Under the period shift, in one row: what a selection row sums and how.
    FormLayout row = PageLayout();
    row.Column(6, columns.leftWidth, 86);
    // With one value field there is nothing to choose. No value-field popup is made,
    // controls.valueField stays unset, and the value mode starts at the left edge.
    const bool fields = base.ValueCount() > 1;
    // The value field's and the accumulation's cells as wide as their choices need; the value mode,
    // whose choices run long, takes the rest (its list shows them whole).
    const TextStyle style = GetPresetStyle(PresetStyle::Geneva10);
    const OriginSize whole = row.Row(15);
    std::vector<std::string> fieldNames;
    // Names are taken only when the popup will exist, and no more than kMaxValueCount of them.
    for (int32_t v = 0; fields && v < base.ValueCount() && v < kMaxValueCount; ++v) {
        String name;
        base.GetValueFieldName(v, name);
        fieldNames.emplace_back(name.View());
    }
    // These views point into fieldNames, which stays alive while LabelWidth measures them.
    const std::vector<std::string_view> fieldTexts(fieldNames.begin(), fieldNames.end());
    const int32_t fieldWidth = fields ? LabelWidth(style, fieldTexts) + kCellChrome : 0;
    const int32_t accumulationWidth = LabelWidthOfTexts(style, {kAccumulationTexts[0], kAccumulationTexts[1]}) + kCellChrome;
    // One gap between mode and accumulation, and one more before the mode when the value-field
    // cell stands first.
    const int32_t gaps = fields ? 2 * kCellGap : kCellGap;
    const int32_t modeWidth = std::max(whole.width - fieldWidth - accumulationWidth - gaps,
                                       LabelWidthOfTexts(style, {text::kValueModeSum}) + kCellChrome);
    auto cellAt = [&whole](int32_t left, int32_t width) {
        return OriginSize{whole.top, int16_t(whole.left + left), whole.height, int16_t(width)};
    };
    int32_t left = 0;
    if (fields) {
        controls.valueField = new ColumnPopup(*this, cellAt(0, fieldWidth), option_item::kValueField, base, 0);
        left = fieldWidth + kCellGap;
        (void)on.OnChoose(OnPage(kSelectionRowPage, controls.valueField),
                          choose(RowOption::ValueField, [this] { return panel->valueField->Field(); }));
    }
    // The value mode starts after the value field and its gap, or at 0 when there is no value
    // field.
    controls.valueMode = new ValueModePopup(*this, cellAt(left, modeWidth), option_item::kValueMode,
                                            kTimeFunctionValueModes, kValueModeFirstText + 3);
    (void)on.OnChoose(OnPage(kSelectionRowPage, controls.valueMode),
                      choose(RowOption::ValueMode, [this] { return panel->valueMode->CurrentMode(); }));
    controls.accumulation = new PopupButton(*this, cellAt(left + modeWidth + kCellGap, accumulationWidth), option_item::kAccumulation,
                                            int32_t(kAccumulationTexts.size()), 0, true);
    on.OnDescribe(OnPage(kSelectionRowPage, controls.accumulation), [](int32_t item) -> const char* {
        return item >= 0 && item < int32_t(kAccumulationTexts.size()) ? LoadText(kAccumulationTexts[size_t(item)]) : nullptr;
    });
    on.OnChoose(controls.accumulation, choose(RowOption::Accumulation, [this] { return panel->accumulation->CurrentItem(); }));
    // In the same place on a formula row's page: how the formula's values combine over the periods.
    FormLayout formula = PageLayout();
    formula.Column(6, columns.leftWidth, 86);
    // The combination popup takes the same first row of an identically set-up layout, so it stands
    // where the selection page's row of popups does.
    controls.combination = new PopupButton(*this, formula.Row(15), option_item::kCombination, kCombinations, 0, true);
    on.OnDescribe(OnPage(kFormulaRowPage, controls.combination), [](int32_t item) -> const char* {
        // The item texts are read as consecutive text ids counted from kCombinationNone, one per
        // combination, for items 0 to kCombinations - 1.
        return item >= 0 && item < kCombinations ? LoadText(text::kCombinationNone + item) : nullptr;
    });
    on.OnChoose(controls.combination, choose(RowOption::Combination, [this] { return panel->combination->CurrentItem(); }));

    // Under the switches: how the column shows its numbers.
    FormLayout column = PageLayout();
    column.Column(columns.middleLeft, columns.middleWidth, 66);
    controls.decimals = on.OnChoose(onRowPages(new DecimalsPopup(*this, column.Row(15), option_item::kDecimals, 0, 1)),
                                    choose(RowOption::Decimals, [this] { return panel->decimals->Value(); }));
    controls.decimals->SetTitle(text::kDecimalsColumn);
    controls.colourMode = on.OnChoose(onRowPages(new TripleChoicePopup(*this, column.Row(15), option_item::kColourMode, 0)),
                                      choose(RowOption::ColourMode, [this] { return panel->colourMode->Value(); }));
    controls.colourMode->SetTitle(text::kColourModeCaption);
    // The decimals and colour-mode popups share one title width, so their fields line up.
    AlignPopupTitles({controls.decimals, controls.colourMode});

    // Under both, in one row: how the chart draws the row.
    FormLayout chart = PageLayout();
    chart.Column(6, columns.middleLeft + columns.middleWidth - 6, columns.chartTop);
    controls.chartColour = on.OnChoose(onRowPages(new ColorPopup(*this, chart.Cell(15, 0, 3, 6), option_item::kChartColour, 0)),
                                       choose(RowOption::ChartColour, [this] { return panel->chartColour->CurrentColor(); }));
    // The three chart controls take cells 0, 1 and 2 of one row; the chart style's popup starts on
    // item 1.
    controls.chartStyle = new PopupButton(*this, chart.Cell(15, 1, 3, 6), option_item::kChartStyle, int32_t(kChartStyleTexts.size()), 1, true);
    on.OnDescribe(onRowPages(controls.chartStyle), [](int32_t item) -> const char* {
        return item >= 0 && item < int32_t(kChartStyleTexts.size()) ? LoadText(kChartStyleTexts[size_t(item)]) : nullptr;
    });
    on.OnChoose(controls.chartStyle, choose(RowOption::ChartStyle, [this] { return panel->chartStyle->CurrentItem(); }));
    controls.lineWidth = new PopupButton(*this, chart.Cell(15, 2, 3, 6), option_item::kLineWidth, kLineWidths, 0, true);
    controls.lineWidth->SetTitle(text::kLineWidthTitle);
    // The label is built into the member lineWidthText, so the returned pointer stays valid only
    // until the next describe call rewrites that string. Item 0 reads "1", item 5 reads "6".
    on.OnDescribe(onRowPages(controls.lineWidth), [this](int32_t item) -> const char* {
        if (item < 0 || item >= kLineWidths)
            return nullptr;
        lineWidthText = std::to_string(item + 1);
        return lineWidthText.c_str();
    });
    on.OnChoose(controls.lineWidth, choose(RowOption::LineWidth, [this] { return panel->lineWidth->CurrentItem() + 1; }));
}

// Shows the current row's stored options in the popups. It does nothing until BuildRowOptions has
// made the controls (decimals is the one tested) or when currentRow is outside the rows.
void TimeFunctionsWindow::LoadRowOptions()
{
    if (panel == nullptr || panel->decimals == nullptr)
        return;
    PanelControls& controls = *panel;
    const auto& rows = shownTemplate->Rows();
    if (currentRow < 0 || currentRow >= int32_t(rows.size()))
        return;
    const TimeFunctionRowDefinition& row = *rows[size_t(currentRow)];
    if (row.IsSelection()) {
        const auto& selection = static_cast<const TimeFunctionSelectionDefinition&>(row);
        // There is no value-field popup when the base has a single value field.
        if (controls.valueField != nullptr)
            controls.valueField->SelectItem(selection.ValueField(), 0);
        controls.valueMode->SetMode(selection.ValueMode());
        controls.accumulation->SelectItem(int32_t(selection.Basis()), 0);
    }
    if (row.IsFormula())
        controls.combination->SelectItem(RowOptionValue(currentRow, RowOption::Combination), 0);
    controls.decimals->SetValue(RowOptionValue(currentRow, RowOption::Decimals));
    controls.colourMode->SelectItem(RowOptionValue(currentRow, RowOption::ColourMode), 0);
    // The popup is selected by the colour's index in the chart colours. A colour not in that list
    // selects item 0.
    controls.chartColour->SelectItem(ColorPopup::IndexOfColor(RowOptionValue(currentRow, RowOption::ChartColour)), 0);
    const int32_t style = RowOptionValue(currentRow, RowOption::ChartStyle);
    controls.chartStyle->SelectItem(style, 0);
    // A width is drawn only by a line.
    controls.lineWidth->SetEnabled(style == int32_t(RowChartStyle::Line));
    // Stored widths run from 1, items from 0: a stored width of 3 selects item 2.
    controls.lineWidth->SelectItem(RowOptionValue(currentRow, RowOption::LineWidth) - 1, 0);
}

}  // namespace vek
