// ComponentsChartHook: the chart view of a components window, drawn and clicked through ComponentsChart.
#include <algorithm>
#include <vector>

#include "analysis/components/ComponentsTemplate.h"
#include "analysiswindows/components/ComponentsAnalysisWindow.h"
#include "analysiswindows/components/ComponentsChart.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridBodyView.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/InputEvent.h"

namespace vek {

ComponentsChartView::~ComponentsChartView() = default;

namespace {

// The tree's indent in the chart's row list: 6 pixels a depth, as the grid indents its rows.
constexpr int32_t kChartIndentStyle = 1;
// The W option's letter "P" of "NLBPR": the template opens in the chart view.
constexpr int32_t kChartViewOption = 3;

class ComponentsWindowChart final : public ComponentsChartView {
public:
    explicit ComponentsWindowChart(ComponentsAnalysisWindow& window)
        : chart(window.ShownTemplate().GetBase(), window.Engine())
    {
        chart.SetRowLabeler([&window](int32_t node) { return window.NodeLabel(node); });
    }

    void ResultChanged(ComponentsAnalysisWindow& window) override
    {
        chart.Settings() = ChartSettingsOf(window.ShownTemplate());
        chart.AssignChartColours();
        coloured = true;
    }

    void Draw(ComponentsAnalysisWindow& window, const Rect&) override
    {
        LayOut(window);
        chart.Draw();
    }

    void DrawPrinted(ComponentsAnalysisWindow& window, const Rect& area) override
    {
        LayOut(window);
        chart.SetFirstVisibleRow(0);
        chart.LayOut(area);
        chart.Draw();
    }

    int32_t Click(ComponentsAnalysisWindow& window, InputEvent& event) override
    {
        if (IsContextClick(event))
            return 0;
        LayOut(window);
        const ChartHit hit = chart.HitTest(event.point);
        if (!hit.IsHit())
            return 1;
        const int32_t row = hit.item;
        const int32_t node = window.NodeOfRow(row);
        if (node < 0)
            return 1;
        const NodeToggle toggle = event.shift != 0 ? NodeToggle::Shift : NodeToggle::Plain;
        // The disclosure marker before a row's label opens and closes the row, whatever the tool.
        const Rect& title = chart.Placement().titleColumn;
        if (hit.series == int32_t(ComponentsChartPart::RowList) && event.point.h >= title.left &&
            event.point.h < title.left + window.Node(node).depth * 6 + 8) {
            window.ToggleNode(node, toggle);
            return 1;
        }
        if (window.GetClickTool(event) == kDrillTool) {
            (void)window.OpenTemplateFromCell(row, chart.Settings().chartKind);
            return 1;
        }
        window.ToggleNode(node, toggle);
        return 1;
    }

private:
    void LayOut(ComponentsAnalysisWindow& window)
    {
        if (!coloured)
            ResultChanged(window);
        std::vector<int32_t> rows;
        rows.reserve(size_t(window.RowCount()));
        for (int32_t row = 0; row < window.RowCount(); ++row)
            rows.push_back(window.NodeOfRow(row));
        chart.SetRows(std::move(rows));
        chart.SetFocus(window.ChartFocus());
        chart.SetFirstVisibleRow(window.FirstVisibleRow());
        if (const ColumnHeader* title = window.FirstColumn())
            chart.SetTitleWidth(title->Width());
        Rect frame;
        if (const GridBodyView* body = window.BodyView())
            frame = MakeRect(0, 0, body->Bounds().Width(), body->Bounds().Height());
        chart.LayOut(frame);
    }

    ComponentsChart chart;
    bool coloured = false;
};

}  // namespace

bool OpensInChartView(const ComponentsTemplate& shown) { return shown.wOption == kChartViewOption; }

// What the template keeps for the chart view: the charted value kind ("VP"), its decimals ("D"),
// the sign colours ("ZM" 1, "ZN" 2), totals only (the sublevels flag), the sector labels (the
// percentage option, "-ID": none, whole, one decimal) and the totals bars (the ZC flag).
ComponentsChartSettings ChartSettingsOf(const ComponentsTemplate& shown)
{
    ComponentsChartSettings settings;
    settings.chartKind = std::clamp(shown.viewValueField, 0, kLevelValueKindCount - 1);
    settings.chartDecimals = shown.decimals;
    settings.colourMode = SignColouring(std::clamp(shown.zmOption, 0, 2));
    settings.totalsOnly = shown.sublevels;
    settings.chartStyle = std::clamp(shown.percentageOption, 0, 2);
    settings.chartOption = shown.zcFlag;
    settings.indentStyle = kChartIndentStyle;
    return settings;
}

std::unique_ptr<ComponentsChartView> MakeComponentsChartView(ComponentsAnalysisWindow& window)
{
    return std::make_unique<ComponentsWindowChart>(window);
}

}  // namespace vek
