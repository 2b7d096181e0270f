// LinesAnalysisWindow's panel: the columns page (a list of the columns, a click on a mark shows or
// hides one), the options page (the chart options, the chosen value field and the histogram) and the
// statistics page (a check box a statistic); every change is written back into the template.
#include "analysiswindows/lines/LinesAnalysisWindow.h"

#include <array>
#include <string>
#include <vector>

#include "analysis/lines/LinesTemplate.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/PushButton.h"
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
constexpr int32_t kValueField = 65;
constexpr int32_t kFirstStatistic = 69;
constexpr int32_t kHistogram = 88;
}  // namespace lines_item

constexpr std::array<AnalysisWindow::PageNode, 8> kLinesPageNodes{{
    {AnalysisWindow::kSelectionPage, text::kPageSelection},
    {AnalysisWindow::kExportPage, text::kPageExport},
    {LinesAnalysisWindow::kColumnsPage, text::kPageColumns},
    {LinesAnalysisWindow::kOptionsPage, text::kPageOptions},
    {LinesAnalysisWindow::kStatisticsPage, text::kPageStatistics},
    {901, text::kPagePrinting},
    {902, text::kPageGrid},
    {903, text::kPageNotes},
}};

constexpr int32_t kColumnListRowHeight = 14;
constexpr int32_t kColumnMarkWidth = 14;
constexpr int32_t kStatisticRowHeight = 14;
constexpr int32_t kStatisticsPerColumn = 8;

}  // namespace

LinesAnalysisWindow::~LinesAnalysisWindow() { PrepareDestruction(); }

void LinesAnalysisWindow::BuildPanel()
{
    CreatePages(kLinesPageNodes);
    panel = std::make_unique<PanelControls>();
    PanelControls& controls = *panel;
    ControlCallbacks& on = Callbacks();

    FormLayout columnsPage = PageLayout();
    columnsPage.Column(0, 200, 4);
    PanelList columns;
    columns.rowHeight = kColumnListRowHeight;
    columns.count = [this] { return int32_t(panel->listed.size()); };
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
    columns.selected = [this](int32_t row) { SetCurrentColumn(panel->listed[size_t(row)]); };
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

    FormLayout optionsPage = PageLayout();
    optionsPage.Column(0, 180, 4);
    BuildChartOptions(kOptionsPage, optionsPage, 180);
    optionsPage.Column(370, 140, 4);
    controls.valueField = on.OnChoose(
        OnPage(kOptionsPage, new PopupButton(*this, optionsPage.Row(15), lines_item::kValueField, 0, 0, true)),
        [this] { SetMainValueField(panel->valueField->CurrentItem()); });
    on.OnDescribe(controls.valueField, [this](int32_t index) -> const char* {
        const std::vector<std::string>& names = panel->fieldNames;
        return index >= 0 && index < int32_t(names.size()) ? names[size_t(index)].c_str() : nullptr;
    });
    controls.histogram = on.OnCommand(OnPage(kOptionsPage, new PushButton(*this, optionsPage.Row(20), lines_item::kHistogram)),
                                      [this] { ShowHistogram(); });
    controls.histogram->SetLabel(text::kShowHistogram);

    // The statistics page: two columns of check boxes.
    FormLayout statisticsPage = PageLayout();
    for (int32_t i = 0; i < kLinesStatisticCount; ++i) {
        if (i % kStatisticsPerColumn == 0)
            statisticsPage.Column(i / kStatisticsPerColumn * 200, 190, 4);
        const LinesStatisticEntry& entry = FlaggedLinesStatistics()[size_t(i)];
        CheckBox* box = OnPage(kStatisticsPage, new CheckBox(*this, statisticsPage.Row(kStatisticRowHeight),
                                                            lines_item::kFirstStatistic + i, true));
        box->SetLabel(entry.textNumber);
        controls.statistics[size_t(i)] = on.OnChange(box, [this, box, statistic = entry.statistic] {
            SetStatisticShown(statistic, box->Value());
        });
    }
    LoadPanel();
    ShowPanelPage(kOptionsPage);
}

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
        if ((d >= 0 && d > base.DimsInUse()) || (field >= 0 && field >= base.ValueCount()))
            continue;
        controls.listed.push_back(kind);
    }
    controls.columnList->UpdateRowCount();
    controls.fieldNames.clear();
    for (int32_t field = 0; field < base.ValueCount(); ++field) {
        String name;
        base.GetValueFieldName(field, name);
        controls.fieldNames.emplace_back(name.View());
    }
    controls.valueField->SetItemCount(base.ValueCount());
    controls.valueField->SelectItem(Settings().mainValueField, 0);
    for (int32_t i = 0; i < kLinesStatisticCount; ++i)
        controls.statistics[size_t(i)]->SetValue(Settings().statistics.on[size_t(i)] != 0);
    LoadChartOptions();
}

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
    UpdateGrid(true);
    InvalidateGrid();
    if (panel)
        panel->columnList->Invalidate();
}

void LinesAnalysisWindow::SetColumnShown(int32_t kind, bool shown)
{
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
    uint8_t& flag = analysis.Settings().statistics[statistic];
    if ((flag != 0) == shown)
        return;
    flag = shown ? 1 : 0;
    CommitSettings(true);
}

void LinesAnalysisWindow::SetMainValueField(int32_t field)
{
    if (field < 0 || field >= shownTemplate->GetBase().ValueCount() || field == Settings().mainValueField)
        return;
    analysis.Settings().mainValueField = field;
    CommitSettings(true);
}

}  // namespace vek
