// TimeFunctionsWindow's panel: the pages of all rows, a selection row, a formula row, the dates and
// axis values, and the display settings; each control bound where it is made to what it sets.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/TimeFunctionFormulaDefinition.h"
#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/timefunctions/TimeFunctionEditField.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "drawing/TextStyle.h"
#include "foundation/strings/String.h"
#include "gui/FormLayout.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/containers/GroupBox.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/dates/DateExpression.h"
#include "model/dates/TimeScale.h"

namespace vek {

namespace {

namespace time_item {
constexpr int32_t kNewFormula = -12;
constexpr int32_t kNewSelection = -13;
constexpr int32_t kName = -11;
constexpr int32_t kShown = -10;
constexpr int32_t kLabel = -9;
constexpr int32_t kFormula = 66;
constexpr int32_t kEmphasis = 72;
constexpr int32_t kTotal = 73;
constexpr int32_t kFrom = 90;
constexpr int32_t kTo = 91;
constexpr int32_t kMaximum = 92;
constexpr int32_t kMinimum = 93;
constexpr int32_t kOrder = 83;
constexpr int32_t kOpeningRow = 85;
constexpr int32_t kCardText = 86;
constexpr int32_t kPlainDates = 87;
constexpr int32_t kPeriods = 88;
constexpr int32_t kShift = 65;
}  // namespace time_item

// The nine pages CreatePages builds: the first five are this window's own, and the rest are
// AnalysisWindow's shared pages.
constexpr std::array<AnalysisWindow::PageNode, 9> kTimeFunctionsPageNodes{{
    {TimeFunctionsWindow::kRowsPage, text::kAllRowsItem},
    {TimeFunctionsWindow::kSelectionRowPage, text::kSelectionItem},
    {TimeFunctionsWindow::kFormulaRowPage, text::kFormulaLabel},
    {TimeFunctionsWindow::kDatesPage, text::kPageSettings},
    {TimeFunctionsWindow::kDisplayPage, text::kOptionsPage},
    {AnalysisWindow::kExportPage, text::kPageExport},
    {AnalysisWindow::kPrintingPage, text::kPagePrinting},
    {AnalysisWindow::kGridPage, text::kPageGrid},
    {AnalysisWindow::kNotesPage, text::kPageNotes},
}};

// The row pages (RowPageLayout): the group of the selection's rows at the right, as wide as a row
// needs, with room beside it for the scroll bar it shows while its rows are more than it holds; the
// options' columns from the page's left, and their chart row under them.
constexpr int32_t kStripGroupWidth = 180;
// Subtracted with the group's width from the page width, so the group's scroll bar still fits
// inside the page.
constexpr int32_t kStripGroupScrollBar = 15;
constexpr int32_t kStripGroupTop = 14;
constexpr int32_t kStripGroupBottomMargin = 6;
constexpr int32_t kLeastOptionsWidth = 360;
constexpr int32_t kRowPageLeft = 6;
constexpr int32_t kRowPageGap = 6;
constexpr int32_t kRowPageChartTop = 106;
constexpr int32_t kShiftCaptionTop = 48;
// A popup's edges and arrow beside its item, and the least the middle column keeps.
constexpr int32_t kPopupChrome = 24;
constexpr int32_t kLeastMiddleWidth = 110;

// The period-shift popup: the fixed shifts with their dividers, then one or two items.
constexpr int32_t kShiftItems = 11;

// The period popup's items: the sixteen period types, then a divider and the base's time scales.
constexpr int32_t kPeriodTypeItems = 16;

// A non-finite value, which the axis fields store for an empty (automatic) entry, becomes empty
// text. This mirrors the axis fields' change handler, which turns empty text back into NaN.
std::string AxisValueText(double value)
{
    if (!std::isfinite(value))
        return {};
    String text;
    FormatScaledNumber(text, value, 7);
    return std::string(text.View());
}

}  // namespace

// Creates one static text and registers it on each listed page, so a single label can serve both
// row pages. Callers ignore the returned pointer.
StaticText* TimeFunctionsWindow::PageLabel(std::initializer_list<int32_t> pages, const OriginSize& frame, int32_t textId)
{
    auto* label = new StaticText(*this, frame, true);
    label->SetTextById(textId);
    for (int32_t page : pages)
        (void)OnPage(page, label);
    return label;
}

// Derives the row pages' columns from the page width and the shown template's base. BuildPanel
// places the left, middle and strip columns with it.
TimeFunctionsWindow::RowPageColumns TimeFunctionsWindow::RowPageLayout() const
{
    RowPageColumns columns{};
    const int32_t width = PageWidth();
    columns.stripWidth = kStripGroupWidth;
    // With a page 600 wide, 600 − 15 − 180 gives a strip left of 405. A page 500 wide gives 305,
    // which is raised to 360, so the group keeps its place at the expense of the right margin.
    columns.stripLeft = std::max(width - kStripGroupScrollBar - kStripGroupWidth, kLeastOptionsWidth);
    // The options take what the group leaves them: the left column a little more than half, or what
    // its row of three popups needs (their items, the value mode's sum), the middle keeping its least.
    const int32_t options = columns.stripLeft - kRowPageGap - kRowPageLeft;
    const TextStyle style = GetPresetStyle(PresetStyle::Geneva10);
    Base& base = shownTemplate->GetBase();
    std::vector<std::string> names;
    // Value-field names are only gathered when the base has more than one value field, capped at
    // kMaxValueCount. With a single field, no value popup is counted in the width.
    for (int32_t v = 0; base.ValueCount() > 1 && v < base.ValueCount() && v < kMaxValueCount; ++v) {
        String name;
        base.GetValueFieldName(v, name);
        names.emplace_back(name.View());
    }
    const std::vector<std::string_view> fieldTexts(names.begin(), names.end());
    // Sums up to three popups side by side: the value-field popup (only when names were gathered),
    // the value-mode popup measured on its sum text, and the accumulation popup. Each popup gets
    // its chrome, with 4 pixels between neighbours.
    const int32_t needed = (names.empty() ? 0 : LabelWidth(style, fieldTexts) + kPopupChrome + 4) +
                           LabelWidthOfTexts(style, {text::kValueModeSum}) + kPopupChrome + 4 +
                           LabelWidthOfTexts(style, {text::kAccumulationMovement, text::kAccumulationBalance}) + kPopupChrome;
    // With 393 for the options, the bounds are 393 × 5 / 9 = 218 and 393 − 6 − 110 = 277. A need
    // of 250 stays 250, and a need of 150 becomes 218.
    columns.leftWidth = std::clamp(needed, options * 5 / 9, options - kRowPageGap - kLeastMiddleWidth);
    // The middle column fills what lies between the left column and the group. With a left width
    // of 250 it starts at 6 + 250 + 6 = 262 and is 405 − 6 − 262 = 137 wide.
    columns.middleLeft = kRowPageLeft + columns.leftWidth + kRowPageGap;
    columns.middleWidth = columns.stripLeft - kRowPageGap - columns.middleLeft;
    columns.chartTop = kRowPageChartTop;
    return columns;
}

// Builds the pages first, then the control struct, then each control on its page or pages with its
// handler bound as it is made. Afterwards it fills the controls from the template and settings and
// shows the rows page.
void TimeFunctionsWindow::BuildPanel()
{
    CreatePages(kTimeFunctionsPageNodes);
    // LoadPanel returns early while panel is null, and the handlers read their controls through
    // panel, so the struct must exist before any control is loaded.
    panel = std::make_unique<PanelControls>();
    PanelControls& controls = *panel;
    ControlCallbacks& on = Callbacks();

    FormLayout rows = PageLayout();
    rows.Column(20, 130, 10);
    controls.newSelection = on.OnCommand(OnPage(kRowsPage, new PushButton(*this, rows.Row(20), time_item::kNewSelection)),
                                         [this] { (void)NewSelectionRow(); });
    controls.newSelection->SetLabel(text::kNewSelection);
    controls.newFormula = on.OnCommand(OnPage(kRowsPage, new PushButton(*this, rows.Row(20), time_item::kNewFormula)),
                                       [this] { (void)NewFormulaRow(); });
    controls.newFormula->SetLabel(text::kNewFormula);

    // The row pages share their controls: the page of the current row's kind shows them.
    auto onRowPages = [this](auto* control) {
        (void)OnPage(kSelectionRowPage, control);
        return OnPage(kFormulaRowPage, control);
    };
    const RowPageColumns columns = RowPageLayout();
    FormLayout row = PageLayout();
    row.Column(kRowPageLeft, columns.leftWidth, 6);
    // The captions take what their texts need in the language shown, at least their English width.
    const TextStyle captions = GetPresetStyle(PresetStyle::Geneva10);
    // The caption column is as wide as the widest of the three captions plus 2, and never narrower
    // than 50.
    const int32_t captionWidth = std::max(50, LabelWidthOfTexts(captions, {text::kRowNameLabel, text::kRowLabelLabel,
                                                                           text::kFormulaLabel}) + 2);
    row.SetLabelWidth(captionWidth);
    (void)PageLabel({kSelectionRowPage, kFormulaRowPage}, row.Label(14), text::kRowNameLabel);
    // The name field is at most 120 wide, and it is narrower when the left column leaves less
    // after the caption and its gap.
    controls.name = on.OnChange(onRowPages(new TextField(*this, row.Field(14, std::min(120, columns.leftWidth - captionWidth - FormLayout::kLabelGap)), time_item::kName, true, true)), [this] {
        (void)RenameRow(currentRow, panel->name->Text());
    });
    (void)PageLabel({kSelectionRowPage, kFormulaRowPage}, row.Label(14), text::kRowLabelLabel);
    // Does nothing when no row is current, such as an index of -1. Otherwise it stores the label,
    // commits, and rebuilds the columns before redrawing the grid.
    controls.label = on.OnChange(onRowPages(new TextField(*this, row.Field(14, 0), time_item::kLabel, true, true)), [this] {
        const auto& all = shownTemplate->Rows();
        if (currentRow < 0 || currentRow >= int32_t(all.size()))
            return;
        all[size_t(currentRow)]->SetLabel(std::string(panel->label->Text()).c_str());
        Commit();
        BuildColumns();
        InvalidateGrid();
    });
    (void)PageLabel({kFormulaRowPage}, row.Label(14), text::kFormulaLabel);
    // The formula field exists only on the formula row's page. Its text goes to SetFormula for the
    // current row.
    controls.formula = on.OnChange(OnPage(kFormulaRowPage, new TimeFunctionEditField(*this, row.Field(14, 0), time_item::kFormula)),
                                   [this] { (void)SetFormula(currentRow, panel->formula->Text()); });
    // The shift's caption stands above it, in the row the formula takes on a formula row's page, so
    // that the popup has the column's width for its longest choices.
    FormLayout shiftCaption = PageLayout();
    shiftCaption.Column(kRowPageLeft, columns.leftWidth, kShiftCaptionTop);
    (void)PageLabel({kSelectionRowPage}, shiftCaption.Row(14), text::kPeriodShiftTitle);
    // The popup takes the next row of the shared row layout, below the formula row. It is created
    // with eleven items, and LoadPanel adds a twelfth while the current row has a custom shift.
    controls.shift = new PopupButton(*this, row.Row(15), time_item::kShift, kShiftItems, 0, true);
    on.OnDescribe(OnPage(kSelectionRowPage, controls.shift), [this](int32_t item) -> const char* {
        // Items 0, 2-4 and 6-8 the fixed shifts (texts 5327 + mode), 1, 5 and 9 dividers; then the
        // custom shift when one is set, and the dialog.
        constexpr std::array<int32_t, 9> kShiftTexts{text::kShiftNone, 0, text::kShiftYearBack, text::kShiftQuarterBack,
                                                     text::kShiftMonthBack, 0, text::kShiftYearForward,
                                                     text::kShiftQuarterForward, text::kShiftMonthForward};
        if (item >= 0 && item < int32_t(kShiftTexts.size()))
            return kShiftTexts[size_t(item)] != 0 ? LoadText(kShiftTexts[size_t(item)]) : nullptr;
        const PeriodShift* custom = CurrentCustomShift();
        // The custom shift's name is built into the window's shiftText, so the returned pointer
        // stays valid after the handler returns.
        if (item == 10 && custom != nullptr) {
            shiftText.Truncate(0);
            custom->AppendDisplayName(shiftText);
            return shiftText.CStr();
        }
        // Item 9 is a divider. Without a custom shift, item 10 is the dialog item; with one, item
        // 10 names the shift and item 11 is the dialog item.
        return item == 9 ? nullptr : LoadText(text::kShiftCustom);
    });
    on.OnChoose(controls.shift, [this] { ChooseShiftItem(panel->shift->CurrentItem()); });
    // The check boxes move to the middle column, in the same layout that the left column's fields
    // used.
    row.Column(columns.middleLeft, columns.middleWidth, 6);
    controls.shown = on.OnChange(onRowPages(new CheckBox(*this, row.Row(14), time_item::kShown, true)),
                                 [this] { SetRowShown(currentRow, panel->shown->Value()); });
    controls.shown->SetLabel(text::kRowShown);
    controls.emphasis = on.OnChange(onRowPages(new CheckBox(*this, row.Row(14), time_item::kEmphasis, true)), [this] {
        const auto& all = shownTemplate->Rows();
        if (currentRow < 0 || currentRow >= int32_t(all.size()))
            return;
        // flagB holds the emphasis, and LoadPanel reads it back into the box.
        all[size_t(currentRow)]->Display().flagB = panel->emphasis->Value();
        Commit();
        BuildColumns();
        InvalidateGrid();
    });
    controls.emphasis->SetLabel(text::kRowEmphasis);
    // LoadPanel shows the total box from the row's flagS.
    controls.total = on.OnChange(onRowPages(new CheckBox(*this, row.Row(14), time_item::kTotal, true)),
                                 [this] { SetRowTotal(currentRow, panel->total->Value()); });
    controls.total->SetLabel(text::kTotalColumn);

    // The selection row's own selection: the strip's rows are the group's.
    FormLayout strip = PageLayout();
    strip.Column(columns.stripLeft, columns.stripWidth, kStripGroupTop);
    // The group reaches from its top of 14 pixels down to 6 pixels above the bottom of the pages.
    stripGroup = OnPage(kSelectionRowPage, new GroupBox(*this, strip.Row(PagesHeight() - kStripGroupTop - kStripGroupBottomMargin), 0, true));
    stripGroup->SetTitle(text::kSelectionItem);
    // The selection strip's rows are placed inside this group.
    SetStripParent(*stripGroup);

    FormLayout dates = PageLayout();
    dates.Column(6, 220, 6);
    // The date and axis captions share one width: the widest of the four texts plus 2, and at
    // least 60.
    dates.SetLabelWidth(std::max(60, LabelWidthOfTexts(captions, {text::kFromDate, text::kToDate, text::kAxisMaximum,
                                                                  text::kAxisMinimum}) + 2));
    // Each date field writes its parsed text into the template's from or to expression, commits,
    // and marks the results out of date. The settings are not touched.
    auto dateField = [&](int32_t id, bool from) {
        (void)PageLabel({kDatesPage}, dates.Label(14), from ? text::kFromDate : text::kToDate);
        return on.OnChange(OnPage(kDatesPage, new TextField(*this, dates.Field(14, 140), id, true, true)), [this, from] {
            // The captured flag chooses the field through panel when the change arrives, not when
            // the handler is made.
            TextField* field = from ? panel->from : panel->to;
            DateExpression& expression = from ? shownTemplate->AxisFrom() : shownTemplate->AxisTo();
            String text;
            text.AssignBytes(field->Text());
            expression.ParseAndNormalize(text);
            Commit();
            MarkOutOfDate();
        });
    };
    controls.from = dateField(time_item::kFrom, true);
    controls.to = dateField(time_item::kTo, false);
    auto axisField = [&](int32_t id, bool maximum) {
        (void)PageLabel({kDatesPage}, dates.Label(14), maximum ? text::kAxisMaximum : text::kAxisMinimum);
        return on.OnChange(OnPage(kDatesPage, new TextField(*this, dates.Field(14, 100), id, true, true)), [this, maximum] {
            // Empty is automatic: a value that is not finite.
            const std::string typed(maximum ? panel->maximum->Text() : panel->minimum->Text());
            // A copy is changed and handed to ChangeSettings, which compares it with the current
            // settings to choose how much to redo.
            TimeFunctionsSettings changed = settings;
            (maximum ? changed.axisMaximum : changed.axisMinimum) = typed.empty() ? std::nan("") : TextToDouble(typed.c_str());
            ChangeSettings(changed);
        });
    };
    controls.maximum = axisField(time_item::kMaximum, true);
    controls.minimum = axisField(time_item::kMinimum, false);

    FormLayout display = PageLayout();
    display.Column(6, 220, 6);
    // Created with the sixteen period types only. LoadPanel adds a divider and the base's time
    // scales when the base has any.
    controls.periods = new PopupButton(*this, display.Row(15), time_item::kPeriods, kPeriodTypeItems, 0, true);
    controls.periods->SetTitle(text::kAnalysisPeriodTitle);
    on.OnDescribe(OnPage(kDisplayPage, controls.periods), [this](int32_t item) -> const char* {
        // The sixteen period texts are consecutive ids starting at kPeriodYears.
        if (item < kPeriodTypeItems)
            return LoadText(text::kPeriodYears + item);
        // Item 16 is the divider, so item 17 is scale 0.
        const TimeScale* scale = shownTemplate->GetBase().TimeScales().At(item - kPeriodTypeItems - 1);
        return scale != nullptr ? scale->GetName() : nullptr;
    });
    on.OnChoose(controls.periods, [this] {
        const int32_t item = panel->periods->CurrentItem();
        // Items above 16 are time scales, for example item 18 is scale 1. The divider item 16
        // falls through and is clamped to the last period type, 15.
        if (item > kPeriodTypeItems) {
            SetTimeScalePeriods(shownTemplate->GetBase().TimeScales().At(item - kPeriodTypeItems - 1));
            return;
        }
        TimeFunctionsSettings changed = settings;
        changed.periodType = TimeFunctionPeriodKind(std::min(item, kPeriodTypeItems - 1));
        ChangeSettings(changed);
    });
    controls.order = new PopupButton(*this, display.Row(15), time_item::kOrder, 3, 0, true);
    controls.order->SetTitle(text::kPeriodOrderLabel);
    on.OnDescribe(OnPage(kDisplayPage, controls.order), [](int32_t item) -> const char* {
        constexpr std::array<int32_t, 3> kOrderTexts{text::kSortAscending, text::kSortDescending, text::kOrderByName};
        return item >= 0 && item < 3 ? LoadText(kOrderTexts[size_t(item)]) : nullptr;
    });
    on.OnChoose(controls.order, [this] {
        // Choosing an order first clears the sort row name, then clamps the item to the three
        // orders, 0 to 2.
        shownTemplate->SetSortRowName(nullptr);
        SetPeriodOrder(PeriodOrder(std::clamp(panel->order->CurrentItem(), 0, 2)));
    });
    // Binds a check box to one bool member of TimeFunctionsSettings. A change copies the settings,
    // sets that member, and passes the copy to ChangeSettings.
    auto settingBox = [&](int32_t id, int32_t label, bool TimeFunctionsSettings::*member) {
        auto* box = new CheckBox(*this, display.Row(14), id, true);
        box->SetLabel(label);
        return on.OnChange(OnPage(kDisplayPage, box), [this, box, member] {
            TimeFunctionsSettings changed = settings;
            changed.*member = box->Value();
            ChangeSettings(changed);
        });
    };
    controls.openingRow = settingBox(time_item::kOpeningRow, text::kShowOpeningRow, &TimeFunctionsSettings::openingRow);
    controls.cardText = settingBox(time_item::kCardText, text::kShowCardText, &TimeFunctionsSettings::cardText);
    controls.plainDates = settingBox(time_item::kPlainDates, text::kShowPlainDates, &TimeFunctionsSettings::plainDates);

    // LoadPanel runs after every control exists, because it sets each one unconditionally.
    BuildRowOptions();
    LoadPanel();
    ShowPanelPage(kRowsPage);
}

// Does nothing before BuildPanel. The row controls are only filled while the current row index is
// valid, and otherwise keep what they showed. The dates, axis values, periods, order and boxes are
// always reloaded.
void TimeFunctionsWindow::LoadPanel()
{
    if (panel == nullptr)
        return;
    PanelControls& controls = *panel;
    const auto& all = shownTemplate->Rows();
    if (currentRow >= 0 && currentRow < int32_t(all.size())) {
        const TimeFunctionRowDefinition& row = *all[size_t(currentRow)];
        controls.name->SetText(row.NameCStr());
        controls.label->SetText(row.LabelCStr());
        controls.shown->SetValue(row.Display().visible);
        controls.emphasis->SetValue(row.Display().flagB);
        controls.total->SetValue(row.Display().flagS);
        // A row that is not a formula row empties the formula field.
        controls.formula->SetText(row.IsFormula() ? static_cast<const TimeFunctionFormulaDefinition&>(row).FormulaCStr() : "");
        const PeriodShift* custom = CurrentCustomShift();
        controls.shift->SetItemCount(kShiftItems + (custom != nullptr ? 1 : 0));
        if (row.IsSelection()) {
            const PeriodShift& shift = static_cast<const TimeFunctionSelectionDefinition&>(row).Shift();
            // Maps a shift kind to its popup item, for example kind 1 to item 2 and kind 2 to item
            // 6. A kind outside 0–6 selects item 10, which names the custom shift.
            constexpr std::array<int32_t, 7> kItemOfMode{0, 2, 6, 3, 7, 4, 8};
            const int32_t mode = int32_t(shift.kind);
            controls.shift->SelectItem(mode >= 0 && mode < int32_t(kItemOfMode.size()) ? kItemOfMode[size_t(mode)] : 10, 0);
        }
    }
    String from;
    shownTemplate->AxisFrom().ToText(from);
    controls.from->SetText(from.CStr());
    String to;
    shownTemplate->AxisTo().ToText(to);
    controls.to->SetText(to.CStr());
    // A NaN (automatic) axis value shows as an empty field.
    controls.maximum->SetText(AxisValueText(settings.axisMaximum).c_str());
    controls.minimum->SetText(AxisValueText(settings.axisMinimum).c_str());
    const int32_t scales = shownTemplate->GetBase().TimeScales().Count();
    // Three scales give 16 + 1 + 3 = 20 items, and no scales give 16.
    controls.periods->SetItemCount(kPeriodTypeItems + (scales > 0 ? 1 + scales : 0));
    const int32_t scaleIndex = shownTemplate->GetBase().TimeScales().IndexOf(timeScale);
    // A time-scale period whose scale is found selects 17 + its index. Otherwise the period type
    // is shown, clamped to item 15.
    controls.periods->SelectItem(settings.periodType == TimeFunctionPeriodKind::TimeScale && scaleIndex >= 0
                                     ? kPeriodTypeItems + 1 + scaleIndex
                                     : std::min(int32_t(settings.periodType), kPeriodTypeItems - 1),
                                 0);
    controls.order->SelectItem(int32_t(settings.periodOrder), 0);
    controls.openingRow->SetValue(settings.openingRow);
    controls.cardText->SetValue(settings.cardText);
    controls.plainDates->SetValue(settings.plainDates);
    LoadRowOptions();
    LoadSelectionStrip();
}

// Returns the current row's shift only when that row is a selection row and its kind is Count, and
// null in every other case. The shift popup's item count and its item 10 depend on it.
const PeriodShift* TimeFunctionsWindow::CurrentCustomShift() const
{
    const auto& all = shownTemplate->Rows();
    if (currentRow < 0 || currentRow >= int32_t(all.size()) || !all[size_t(currentRow)]->IsSelection())
        return nullptr;
    const PeriodShift& shift = static_cast<const TimeFunctionSelectionDefinition&>(*all[size_t(currentRow)]).Shift();
    return shift.kind == PeriodShiftKind::Count ? &shift : nullptr;
}

// Stores the settings into the template and commits them. It then picks one level of work by
// comparing with the earlier settings, and finally reloads every control.
void TimeFunctionsWindow::ChangeSettings(const TimeFunctionsSettings& changed)
{
    const TimeFunctionsSettings before = settings;
    settings = changed;
    // Stored into the template before Commit, so the commit carries the new settings.
    settings.StoreInto(*shownTemplate);
    Commit();
    if (settings.periodType != before.periodType || settings.openingRow != before.openingRow) {
        // Other periods, or totals that take the opening row in: computed again.
        if (settings.periodType != TimeFunctionPeriodKind::TimeScale)
            timeScale = nullptr;
        // The time scale is cleared whenever the period type is not TimeScale, so a scale is only
        // kept under that type.
        ResolveTimeScale();
        BuildColumns();
        // The grid is emptied so that no rows from the old periods remain while the results are
        // marked out of date.
        SetRowCount(0);
        gridRows.clear();
        MarkOutOfDate();
    } else if (settings.periodOrder != before.periodOrder || settings.valueSort != before.valueSort) {
        // Only results that are up to date are resorted here.
        if (!IsOutOfDate())
            SortPeriods();
    } else {
        // This branch covers changes to anything other than the period type, the opening row, the
        // period order or the value sort.
        Web().Forget();
        // The chart kind and the axis values give the chart another range.
        if (ViewMode() != kTableView && !IsOutOfDate())
            ComputeChartRange();
        InvalidateGrid();
    }
    LoadPanel();
}

void TimeFunctionsWindow::SetTimeScalePeriods(const TimeScale* scale)
{
    shownTemplate->SetTimeScaleName(scale != nullptr ? scale->GetName() : nullptr);
    TimeFunctionsSettings changed = settings;
    changed.periodType = TimeFunctionPeriodKind::TimeScale;
    // Another scale under the same type is a new period table all the same.
    settings.periodType = TimeFunctionPeriodKind::CardDates;
    // Because settings' type was set to CardDates just before, the copy ChangeSettings takes
    // differs from TimeScale, so it always takes the recompute branch.
    ChangeSettings(changed);
}

}  // namespace vek
