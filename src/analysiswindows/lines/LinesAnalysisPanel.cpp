// LinesAnalysisWindow's panel: the columns page (a list of the columns, a click on a mark shows or
// hides one), the options page (the chart options, the chosen value field and the histogram) and the
// statistics page (a check box a statistic); every change is written back into the template.
#include "analysiswindows/lines/LinesAnalysisWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/lines/LinesTemplate.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "drawing/TextStyle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"
#include "gui/FormLayout.h"
#include "gui/StaticText.h"
#include "gui/editing/TextField.h"
#include "text/TableOptions.h"
#include "docwindows/controls/DecimalsPopup.h"
#include "docwindows/controls/DisplayCodePopup.h"
#include "gui/PushButton.h"
#include "gui/dialogs/CodedChoicePopup.h"
#include "gui/dialogs/TripleChoicePopup.h"
#include "gui/controls/CheckBox.h"
#include "gui/lists/GridView.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/RowRequest.h"
#include "model/base/Base.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

namespace lines_item {
constexpr int32_t kColumnList = 63;
constexpr int32_t kShown = 64;
constexpr int32_t kDates = 65;
constexpr int32_t kDisplay = 66;
constexpr int32_t kDecimals = 67;
constexpr int32_t kColours = 68;
constexpr int32_t kValueField = 65;
constexpr int32_t kFirstStatistic = 69;
constexpr int32_t kPositiveRate = 85;
constexpr int32_t kNegativeRate = 86;
constexpr int32_t kInterestMethod = 87;
constexpr int32_t kHistogram = 88;
constexpr int32_t kCardFields = 89;
constexpr int32_t kSortList = 90;
constexpr int32_t kSortColumn = 91;
constexpr int32_t kSortMode = 92;
constexpr int32_t kAddSortKey = 10333;
constexpr int32_t kRemoveSortKey = 10334;
}  // namespace lines_item

// Texts for the interest method popup; item 1 is compound, as BuildInterestPage and LoadPanel both
// read it.
constexpr std::array<int32_t, 2> kInterestMethodTexts{text::kSimpleInterest, text::kCompoundInterest};
// Order texts for a value-field sort key, indexed by the sort mode item.
constexpr std::array<int32_t, 6> kValueSortTexts{text::kValueSortLargestFirst,      text::kValueSortSignsLargestFirst,
                                                 text::kValueSortLargestSizeFirst,  text::kValueSortSmallestSizeFirst,
                                                 text::kValueSortSignsSmallestFirst, text::kValueSortSmallestFirst};
constexpr int32_t kSortListRowHeight = 19;
constexpr int32_t kRateFieldWidth = 60;

// A rate as the field shows it: plain decimals, nothing for none.
std::string RateText(double rate)
{
    // Zero and non-finite rates both show as an empty field.
    if (rate == 0.0 || !std::isfinite(rate))
        return {};
    NumberFormat format;
    // Thousands separators are turned off, so the field shows the digits without grouping.
    format.thousandsSeparator = 0;
    char buffer[kMaxNumberTextBytes + 1];
    char* cursor = buffer;
    // CursorPutDouble writes at the cursor and advances it, so the text is the bytes between
    // buffer and cursor.
    CursorPutDouble(cursor, rate, format);
    return std::string(buffer, cursor);
}

// A typed rate: a text without a number, or one that is not finite, is no rate.
double TypedRate(std::string_view text)
{
    // A non-finite result becomes 0, the same as no rate.
    const double rate = BytesToDouble(text);
    return std::isfinite(rate) ? rate : 0.0;
}

// The panel's pages in the order they are listed, each paired with its title text.
constexpr std::array<AnalysisWindow::PageNode, 10> kLinesPageNodes{{
    {AnalysisWindow::kSelectionPage, text::kPageSelection},
    {AnalysisWindow::kExportPage, text::kPageExport},
    {LinesAnalysisWindow::kColumnsPage, text::kPageColumns},
    {LinesAnalysisWindow::kOptionsPage, text::kPageOptions},
    {LinesAnalysisWindow::kStatisticsPage, text::kPageStatistics},
    {LinesAnalysisWindow::kInterestPage, text::kInterestGroup},
    {LinesAnalysisWindow::kSortPage, text::kPageSort},
    {AnalysisWindow::kPrintingPage, text::kPagePrinting},
    {AnalysisWindow::kGridPage, text::kPageGrid},
    {AnalysisWindow::kNotesPage, text::kPageNotes},
}};

constexpr int32_t kColumnListRowHeight = 14;
constexpr int32_t kColumnMarkWidth = 14;
constexpr int32_t kStatisticRowHeight = 14;
// A check box's caption starts this far right of the box's left edge; columns stand this far apart.
constexpr int32_t kCheckBoxCaptionInset = 20;
constexpr int32_t kStatisticColumnGap = 10;

}  // namespace

// PrepareDestruction runs in the destructor body, before any member is destroyed.
LinesAnalysisWindow::~LinesAnalysisWindow() { PrepareDestruction(); }

// Creates the pages and every control, and wires each control to a setter that writes its setting
// and commits it. LoadPanel runs only after every page exists, because it fills controls on all of
// them. The options page is shown first.
void LinesAnalysisWindow::BuildPanel()
{
    CreatePages(kLinesPageNodes);
    panel = std::make_unique<PanelControls>();
    PanelControls& controls = *panel;
    ControlCallbacks& on = Callbacks();

    BuildColumnsPage();

    FormLayout optionsPage = PageLayout();
    // The options page's own column starts 5 past the position that BuildChartOptions returns.
    optionsPage.Column(BuildChartOptions(kOptionsPage, optionsPage) + 5, 140, 4);
    controls.valueField = on.OnChoose(
        OnPage(kOptionsPage, new PopupButton(*this, optionsPage.Row(15), lines_item::kValueField, 0, 0, true)),
        [this] { SetMainValueField(panel->valueField->CurrentItem()); });
    // Item names come from fieldNames, which LoadPanel fills; an index outside it has no text.
    on.OnDescribe(controls.valueField, [this](int32_t index) -> const char* {
        const std::vector<std::string>& names = panel->fieldNames;
        return index >= 0 && index < int32_t(names.size()) ? names[size_t(index)].c_str() : nullptr;
    });
    controls.histogram = on.OnCommand(OnPage(kOptionsPage, new PushButton(*this, optionsPage.Row(20), lines_item::kHistogram)),
                                      [this] { ShowHistogram(); });
    controls.histogram->SetLabel(text::kShowHistogram);

    // The statistics page: columns of check boxes, as many rows each as the page holds and as wide as
    // the longest caption needs.
    FormLayout statisticsPage = PageLayout();
    // Each column holds at least one row, even on a very short page. For example, a page 200 high
    // with a pitch of 18 holds (200 - 4) / 18 = 10 boxes per column.
    const int32_t perColumn = std::max(1, (PagesHeight() - 4) / statisticsPage.Pitch());
    std::vector<std::string_view> captions;
    for (const LinesStatisticEntry& entry : FlaggedLinesStatistics())
        captions.push_back(LoadText(entry.textNumber));
    // All columns share one width: the widest caption plus the box's caption inset.
    const int32_t columnWidth = LabelWidth(GetPresetStyle(PresetStyle::Geneva10), captions) + kCheckBoxCaptionInset;
    for (int32_t i = 0; i < kLinesStatisticCount; ++i) {
        // A new column opens every perColumn boxes, shifted by one column width plus the gap each
        // time, so box i lands in column i / perColumn.
        if (i % perColumn == 0)
            statisticsPage.Column(i / perColumn * (columnWidth + kStatisticColumnGap), columnWidth, 4);
        const LinesStatisticEntry& entry = FlaggedLinesStatistics()[size_t(i)];
        CheckBox* box = OnPage(kStatisticsPage, new CheckBox(*this, statisticsPage.Row(kStatisticRowHeight),
                                                            lines_item::kFirstStatistic + i, true));
        box->SetLabel(entry.textNumber);
        // The statistic is captured by value, so each box toggles its own statistic through
        // SetStatisticShown.
        controls.statistics[size_t(i)] = on.OnChange(box, [this, box, statistic = entry.statistic] {
            SetStatisticShown(statistic, box->Value());
        });
    }
    BuildInterestPage();
    BuildSortPage();
    LoadPanel();
    ShowPanelPage(kOptionsPage);
}

// Builds the columns page: a list of the columns that LoadPanel found usable, and beside it the
// controls for the current column's settings.
void LinesAnalysisWindow::BuildColumnsPage()
{
    PanelControls& controls = *panel;
    ControlCallbacks& on = Callbacks();
    FormLayout columnsPage = PageLayout();
    columnsPage.Column(0, 200, 4);
    PanelList columns;
    columns.rowHeight = kColumnListRowHeight;
    columns.count = [this] { return int32_t(panel->listed.size()); };
    // A shown column gets a small filled square near the row's left edge, and its caption starts
    // kColumnMarkWidth in, to the right of the mark.
    columns.draw = [this](RowRequest& record) {
        if (record.row < 0 || record.row >= int32_t(panel->listed.size()))
            return;
        const int32_t kind = panel->listed[size_t(record.row)];
        if (Settings().columns[size_t(kind)].shown != 0) {
            const int32_t middle = (record.rowRect.top + record.rowRect.bottom) / 2;
            FillRectColor(MakeRect(record.rowRect.left + 4, middle - 3, record.rowRect.left + 10, middle + 3), 10);
        }
        Rect text = record.rowRect;
        text.left = ClampCoordinate(text.left + kColumnMarkWidth);
        String caption;
        shownTemplate->GetBase().GetFieldCaption(LinesColumnCaptionCode(kind), caption);
        DrawTextInRect(text, caption.View());
    };
    // Selecting a row makes its column current and reloads the page's controls for it.
    columns.selected = [this](int32_t row) {
        SetCurrentColumn(panel->listed[size_t(row)]);
        LoadColumnsPage();
    };
    // Only a click within the mark's width toggles the column's shown flag and is consumed. A
    // click further right returns false, which leaves it to row selection.
    columns.click = [this](RowRequest& record) {
        if (record.event == nullptr || record.row < 0 || record.row >= int32_t(panel->listed.size()) ||
            record.event->point.h >= record.view->RowRect(record.row).left + kColumnMarkWidth)
            return false;
        const int32_t kind = panel->listed[size_t(record.row)];
        SetColumnShown(kind, Settings().columns[size_t(kind)].shown == 0);
        return true;
    };
    controls.columnList = BindPanelList(
        OnPage(kColumnsPage, new GridView(*this, columnsPage.Rest(PagesHeight() - 6), lines_item::kColumnList, 16, true)),
        std::move(columns));

    columnsPage.Column(210, 240, 6);
    // The box applies only while a column is current.
    controls.shownBox = on.OnChange(OnPage(kColumnsPage, new CheckBox(*this, columnsPage.Row(14), lines_item::kShown, true)), [this] {
        if (CurrentColumn() >= 0)
            SetColumnShown(CurrentColumn(), panel->shownBox->Value());
    });
    controls.shownBox->SetLabel(text::kColumnShown);
    controls.dates = on.OnChoose(OnPage(kColumnsPage, new CodedChoicePopup(*this, columnsPage.Row(15), lines_item::kDates, 0)),
                                 [this] { SetDateStyle(panel->dates->Value()); });
    controls.dates->SetTitle(text::kCardsDateLabel);
    controls.display = on.OnChoose(OnPage(kColumnsPage, new DisplayCodePopup(*this, columnsPage.Row(15), lines_item::kDisplay, -1)),
                                   [this] { SetColumnSetting(&TableColumn::itemDisplay, panel->display->Value()); });
    controls.display->SetTitle(text::kColumnDisplayLabel);
    controls.decimals = on.OnChoose(OnPage(kColumnsPage, new DecimalsPopup(*this, columnsPage.Row(15), lines_item::kDecimals, 0, 0)),
                                    [this] { SetColumnSetting(&TableColumn::decimals, panel->decimals->Value()); });
    controls.decimals->SetTitle(text::kColumnDecimalsLabel);
    controls.colours = on.OnChoose(OnPage(kColumnsPage, new TripleChoicePopup(*this, columnsPage.Row(15), lines_item::kColours, 0)),
                                   [this] { SetColumnSetting(&TableColumn::signColouring, panel->colours->Value()); });
    controls.colours->SetTitle(text::kColourModeCaption);
    // Card fields popup: item 0 repeats the card fields on every line, item 1 shows them once and
    // sets zsFlag.
    controls.cardFields = new PopupButton(*this, columnsPage.Row(15), lines_item::kCardFields, 2, 0, true);
    controls.cardFields->SetTitle(text::kCardFieldsLabel);
    on.OnDescribe(OnPage(kColumnsPage, controls.cardFields), [](int32_t item) -> const char* {
        return item == 0 ? LoadText(text::kCardFieldsEveryLine) : item == 1 ? LoadText(text::kCardFieldsOnce) : nullptr;
    });
    on.OnChoose(controls.cardFields, [this] { SetCardFieldsOnce(panel->cardFields->CurrentItem() == 1); });
    AlignPopupTitles({controls.dates, controls.display, controls.decimals, controls.colours, controls.cardFields});
}

// Fills the columns page from the settings for the current column. With no valid current column
// the shown box is disabled, and its controls show neutral values. The display popup serves only
// dimension columns; decimals and colours serve only value-field columns.
void LinesAnalysisWindow::LoadColumnsPage()
{
    if (!panel)
        return;
    PanelControls& controls = *panel;
    const LinesSettings& settings = Settings();
    Base& base = shownTemplate->GetBase();
    const int32_t kind = CurrentColumn();
    const bool any = kind >= 0 && kind < lines_column::kCount;
    const bool dimension = any && LinesDimensionOfColumn(kind) >= 0;
    const int32_t field = any ? LinesValueFieldOfColumn(kind) : -1;
    const TableColumn column = any ? settings.columns[size_t(kind)] : TableColumn{};
    controls.shownBox->SetValue(column.shown != 0);
    controls.shownBox->SetEnabled(any);
    controls.dates->SelectItem(CodedChoicePopup::ItemOfValue(settings.dateStyle), 0);
    controls.display->SetValue(dimension ? column.itemDisplay : -1);
    controls.display->SetEnabled(dimension);
    controls.decimals->SetColumn(field >= 0 ? &base : nullptr, field);
    controls.decimals->SetValue(field >= 0 ? settings.ValueDecimals(base, field) : 0);
    controls.decimals->SetEnabled(field >= 0);
    // Sign colouring is clamped to the popup's three items, 0..2.
    controls.colours->SelectItem(field >= 0 ? std::clamp(column.signColouring, 0, 2) : 0, 0);
    controls.colours->SetEnabled(field >= 0);
    controls.cardFields->SelectItem(settings.zsFlag != 0 ? 1 : 0, 0);
    // Selects the current column's row if it is listed. It then invalidates every row (-1), so the
    // shown marks redraw.
    const auto at = std::find(controls.listed.begin(), controls.listed.end(), kind);
    if (at != controls.listed.end())
        controls.columnList->SelectOnlyRow(int32_t(at - controls.listed.begin()));
    controls.columnList->InvalidateRow(-1, false);
}

// Sets one integer member of the current column's TableColumn. itemDisplay applies only to
// dimension columns, and every other member only to value-field columns. A setting that does not
// apply, or is unchanged, commits nothing; column settings commit without a recompute.
void LinesAnalysisWindow::SetColumnSetting(int32_t TableColumn::*member, int32_t value)
{
    const int32_t kind = CurrentColumn();
    if (kind < 0 || kind >= lines_column::kCount)
        return;
    // Each setting applies to its own column type only.
    const bool applies = member == &TableColumn::itemDisplay ? LinesDimensionOfColumn(kind) >= 0
                                                              : LinesValueFieldOfColumn(kind) >= 0;
    int32_t& setting = analysis.Settings().columns[size_t(kind)].*member;
    if (!applies || setting == value)
        return;
    setting = value;
    CommitSettings(false);
}

void LinesAnalysisWindow::SetDateStyle(int32_t style)
{
    // A negative style, meaning no popup item, or the current style is ignored.
    if (style < 0 || style == Settings().dateStyle)
        return;
    analysis.Settings().dateStyle = style;
    CommitSettings(false);
}

void LinesAnalysisWindow::SetCardFieldsOnce(bool once)
{
    // The flag is compared as a boolean, so any non-zero zsFlag counts as once.
    if ((Settings().zsFlag != 0) == once)
        return;
    analysis.Settings().zsFlag = once ? 1 : 0;
    CommitSettings(false);
}

// Builds the interest page: two rate fields, each with a label and a percent sign, and the
// interest method popup.
void LinesAnalysisWindow::BuildInterestPage()
{
    PanelControls& controls = *panel;
    ControlCallbacks& on = Callbacks();
    FormLayout page = PageLayout();
    page.Column(0, 300, 6);
    // Both labels share the wider of the two texts' widths, so the two fields line up.
    page.SetLabelWidth(LabelWidthOfTexts(GetTextStyle(), {text::kPositiveRateLabel, text::kNegativeRateLabel}));
    auto rateRow = [&](int32_t labelText, int32_t id) {
        auto* label = OnPage(kInterestPage, new StaticText(*this, page.Label(14), true));
        label->SetTextById(labelText);
        const OriginSize field = page.FramedField(14, kRateFieldWidth);
        // The percent sign sits right of the field's frame, one label gap away.
        const int32_t percentLeft = field.left + field.width + TextField::kFrameOutset + FormLayout::kLabelGap;
        auto* percent = OnPage(kInterestPage, new StaticText(*this, OriginSize{field.top, int16_t(percentLeft), 14, 16}, true));
        percent->SetTextString("%");
        return OnPage(kInterestPage, new TextField(*this, field, id, true, true));
    };
    // A change in either field reads both fields and keeps the stored method, so both rates are
    // set together; an unreadable text counts as 0.
    const auto apply = [this] {
        SetInterest(TypedRate(panel->positiveRate->Text()), TypedRate(panel->negativeRate->Text()), Settings().interestMethod);
    };
    controls.positiveRate = on.OnChange(rateRow(text::kPositiveRateLabel, lines_item::kPositiveRate), apply);
    controls.negativeRate = on.OnChange(rateRow(text::kNegativeRateLabel, lines_item::kNegativeRate), apply);
    controls.interestMethod = new PopupButton(*this, page.Row(15), lines_item::kInterestMethod,
                                              int32_t(kInterestMethodTexts.size()), 0, true);
    on.OnDescribe(OnPage(kInterestPage, controls.interestMethod), [](int32_t item) -> const char* {
        return item >= 0 && item < int32_t(kInterestMethodTexts.size()) ? LoadText(kInterestMethodTexts[size_t(item)]) : nullptr;
    });
    // Choosing a method keeps the stored rates.
    on.OnChoose(controls.interestMethod, [this] {
        SetInterest(Settings().positiveRate, Settings().negativeRate,
                    panel->interestMethod->CurrentItem() == 1 ? InterestMethod::Compound : InterestMethod::Simple);
    });
}

// Builds the sort page: the list of sort keys, which dragging reorders, the current key's column
// and order popups, and buttons to add and remove keys.
void LinesAnalysisWindow::BuildSortPage()
{
    PanelControls& controls = *panel;
    ControlCallbacks& on = Callbacks();
    FormLayout page = PageLayout();
    page.Column(0, 200, 4);
    PanelList keys;
    keys.rowHeight = kSortListRowHeight;
    keys.count = [this] { return SortKeyCount(); };
    keys.draw = [this](RowRequest& record) { DrawSortKeyRow(record); };
    keys.selected = [this](int32_t row) {
        panel->currentKey = row;
        LoadSortPage();
    };
    // A click may start a drag; the drop moves the key between the two positions through
    // MoveSortKey.
    keys.click = [this](RowRequest& record) {
        return TrackRowDrag(record, [this](int32_t from, int32_t to) { return MoveSortKey(from, to); });
    };
    controls.sortList = BindPanelList(
        OnPage(kSortPage, new GridView(*this, page.Rest(PagesHeight() - 6), lines_item::kSortList, 16, true)), std::move(keys));

    page.Column(210, 250, 6);
    controls.sortColumn = new PopupButton(*this, page.Row(15), lines_item::kSortColumn, 0, 0, true);
    controls.sortColumn->SetTitle(text::kSortByLabel);
    // sortColumns and sortColumnNames run in parallel and are rebuilt by LoadSortPage; an item
    // whose column is negative has no text.
    on.OnDescribe(OnPage(kSortPage, controls.sortColumn), [this](int32_t item) -> const char* {
        const std::vector<std::string>& names = panel->sortColumnNames;
        if (item < 0 || item >= int32_t(names.size()) || panel->sortColumns[size_t(item)] < 0)
            return nullptr;
        return names[size_t(item)].c_str();
    });
    on.OnChoose(controls.sortColumn, [this] {
        const int32_t item = panel->sortColumn->CurrentItem();
        // An out-of-range item is ignored; otherwise the current key takes the column at that
        // item.
        if (item >= 0 && item < int32_t(panel->sortColumns.size()))
            (void)SetSortKeyColumn(panel->currentKey, panel->sortColumns[size_t(item)]);
    });
    controls.sortMode = new PopupButton(*this, page.Row(15), lines_item::kSortMode, 0, 0, true);
    controls.sortMode->SetTitle(text::kSortOrderLabel);
    // Order texts depend on the current key's column. Value fields use kValueSortTexts, which
    // holds six texts, dimensions use their sort setting texts, and any other column plain up or
    // down. Items at or past SortModeCount have no text.
    on.OnDescribe(OnPage(kSortPage, controls.sortMode), [this](int32_t item) -> const char* {
        const int32_t key = panel->currentKey;
        if (key < 0 || key >= SortKeyCount() || item < 0)
            return nullptr;
        const int32_t kind = Settings().sortKeys[size_t(key)].column;
        if (item >= SortModeCount(kind))
            return nullptr;
        if (LinesValueFieldOfColumn(kind) >= 0)
            return LoadText(kValueSortTexts[size_t(item)]);
        if (LinesDimensionOfColumn(kind) >= 0)
            return LoadText(SortSettingTextId(item));
        return LoadText(item == 0 ? text::kSortUp : text::kSortDown);
    });
    on.OnChoose(controls.sortMode, [this] { (void)SetSortKeyMode(panel->currentKey, panel->sortMode->CurrentItem()); });
    AlignPopupTitles({controls.sortColumn, controls.sortMode});
    // A blank row separates the popups from the add and remove buttons, which share the next row
    // in two cells.
    page.SkipRow();
    controls.addSortKey = on.OnCommand(OnPage(kSortPage, new PushButton(*this, page.Cell(20, 0, 2, 10), lines_item::kAddSortKey)),
                                       [this] { (void)AddSortKey(); });
    controls.addSortKey->SetLabelText("+");
    controls.removeSortKey =
        on.OnCommand(OnPage(kSortPage, new PushButton(*this, page.Cell(20, 1, 2, 10), lines_item::kRemoveSortKey)),
                     [this] { (void)RemoveSortKey(panel->currentKey); });
    controls.removeSortKey->SetLabelText("-");
}

// Draws one key as its 1-based position followed by its column's caption; the second key reads "2.
// " and the caption.
void LinesAnalysisWindow::DrawSortKeyRow(RowRequest& record)
{
    if (record.row < 0 || record.row >= SortKeyCount())
        return;
    const TableSortKey& key = Settings().sortKeys[size_t(record.row)];
    // While a key is dragged, the row it would go to is drawn inverted.
    record.answer = record.row == SortDropRow() || (SortDropRow() < 0 && record.row == panel->currentKey) ? 1 : 0;
    String caption;
    shownTemplate->GetBase().GetFieldCaption(LinesColumnCaptionCode(key.column), caption);
    const std::string line = std::to_string(record.row + 1) + ". " + std::string(caption.View());
    Rect text = record.rowRect;
    text.left = ClampCoordinate(text.left + 4);
    DrawTextInRect(text, line);
}

// Refreshes the sort page after the keys change. The current key is clamped into the key list, or
// to 0 when there are none. The column items and their names are rebuilt, the list is redrawn, and
// both popups are set for the current key.
void LinesAnalysisWindow::LoadSortPage()
{
    if (!panel)
        return;
    PanelControls& controls = *panel;
    const int32_t count = SortKeyCount();
    controls.currentKey = std::clamp(controls.currentKey, 0, std::max(count - 1, 0));
    controls.sortColumns = SortColumnItems();
    controls.sortColumnNames.clear();
    for (int32_t kind : controls.sortColumns) {
        String caption;
        // A negative entry keeps an empty name, so the names stay parallel to sortColumns.
        if (kind >= 0)
            shownTemplate->GetBase().GetFieldCaption(LinesColumnCaptionCode(kind), caption);
        controls.sortColumnNames.emplace_back(caption.View());
    }
    controls.sortList->UpdateRowCount();
    controls.sortList->InvalidateRow(-1, false);
    const bool any = count > 0;
    const int32_t kind = any ? Settings().sortKeys[size_t(controls.currentKey)].column : -1;
    controls.sortColumn->SetItemCount(int32_t(controls.sortColumns.size()));
    const auto at = std::find(controls.sortColumns.begin(), controls.sortColumns.end(), kind);
    // A column that is not among the items falls back to item 0.
    controls.sortColumn->SelectItem(at != controls.sortColumns.end() ? int32_t(at - controls.sortColumns.begin()) : 0, 0);
    controls.sortColumn->SetEnabled(any);
    controls.sortMode->SetItemCount(any ? SortModeCount(kind) : 0);
    controls.sortMode->SelectItem(SortKeyMode(controls.currentKey), 0);
    controls.sortMode->SetEnabled(any);
    // Adding stops at kMaxTableSortKeys keys, and removing needs at least one key.
    controls.addSortKey->SetEnabled(count < kMaxTableSortKeys);
    controls.removeSortKey->SetEnabled(count > 0);
}

// Fills every page from the settings and the base. It needs the controls BuildPanel made and does
// nothing without a panel.
void LinesAnalysisWindow::LoadPanel()
{
    if (!panel)
        return;
    PanelControls& controls = *panel;
    const Base& base = shownTemplate->GetBase();
    controls.listed.clear();
    for (int32_t kind = 0; kind < lines_column::kCount; ++kind) {
        const int32_t d = LinesDimensionOfColumn(kind);
        const int32_t field = LinesValueFieldOfColumn(kind);
        // Lists only columns the base can fill. A dimension index above DimsInUse, or a value
        // field at or past ValueCount, is skipped.
        if ((d >= 0 && d > base.DimsInUse()) || (field >= 0 && field >= base.ValueCount()))
            continue;
        controls.listed.push_back(kind);
    }
    // The list's row count is updated before LoadColumnsPage selects a row in it.
    controls.columnList->UpdateRowCount();
    LoadColumnsPage();
    controls.fieldNames.clear();
    // fieldNames keeps one name per value field, in item order, for the value field popup's
    // describe callback.
    for (int32_t field = 0; field < base.ValueCount(); ++field) {
        String name;
        base.GetValueFieldName(field, name);
        controls.fieldNames.emplace_back(name.View());
    }
    controls.valueField->SetItemCount(base.ValueCount());
    controls.valueField->SelectItem(Settings().mainValueField, 0);
    for (int32_t i = 0; i < kLinesStatisticCount; ++i)
        controls.statistics[size_t(i)]->SetValue(Settings().statistics.on[size_t(i)] != 0);
    // Rates show through RateText, so a rate of 0 leaves its field empty.
    controls.positiveRate->SetText(RateText(Settings().positiveRate).c_str());
    controls.negativeRate->SetText(RateText(Settings().negativeRate).c_str());
    controls.interestMethod->SelectItem(Settings().interestMethod == InterestMethod::Compound ? 1 : 0, 0);
    LoadChartOptions();
    LoadSortPage();
}

// Copies the window's settings into the shown template and marks the base modified. With
// recompute, the analysis is only marked out of date and nothing else runs here. Otherwise the
// columns are rebuilt, the rows resorted, the grid updated and redrawn, and the columns page
// reloaded.
void LinesAnalysisWindow::CommitSettings(bool recompute)
{
    shownTemplate->Settings() = Settings();
    shownTemplate->GetBase().SetModified(true);
    if (recompute) {
        MarkOutOfDate();
        return;
    }
    BuildColumns();
    SortRows();
    // The columns were made anew at their set widths: those nobody sized fit their texts again.
    FitUnsizedColumns();
    Web().Forget();
    UpdateGrid(true);
    InvalidateGrid();
    LoadColumnsPage();
}

void LinesAnalysisWindow::SetColumnShown(int32_t kind, bool shown)
{
    // Kinds outside the column table are ignored, as is an unchanged flag; showing or hiding a
    // column commits without a recompute.
    if (kind < 0 || kind >= lines_column::kCount)
        return;
    int32_t& flag = analysis.Settings().columns[size_t(kind)].shown;
    if ((flag != 0) == shown)
        return;
    flag = shown ? 1 : 0;
    CommitSettings(false);
}

void LinesAnalysisWindow::SetStatisticShown(LinesStatistic statistic, bool shown)
{
    // Unlike column settings, a change in a statistic commits with a recompute.
    uint8_t& flag = analysis.Settings().statistics[statistic];
    if ((flag != 0) == shown)
        return;
    flag = shown ? 1 : 0;
    CommitSettings(true);
}

void LinesAnalysisWindow::SetMainValueField(int32_t field)
{
    // Fields outside the base's value fields are rejected, as is the current field; a new main
    // field commits with a recompute.
    if (field < 0 || field >= shownTemplate->GetBase().ValueCount() || field == Settings().mainValueField)
        return;
    analysis.Settings().mainValueField = field;
    CommitSettings(true);
}

void LinesAnalysisWindow::SetInterest(double positiveRate, double negativeRate, InterestMethod method)
{
    LinesSettings& settings = analysis.Settings();
    // Non-finite rates are stored as 0. Only a change in either rate or in the method commits, and
    // it commits with a recompute.
    positiveRate = std::isfinite(positiveRate) ? positiveRate : 0.0;
    negativeRate = std::isfinite(negativeRate) ? negativeRate : 0.0;
    if (settings.positiveRate == positiveRate && settings.negativeRate == negativeRate && settings.interestMethod == method)
        return;
    settings.positiveRate = positiveRate;
    settings.negativeRate = negativeRate;
    settings.interestMethod = method;
    CommitSettings(true);
}

}  // namespace vek
