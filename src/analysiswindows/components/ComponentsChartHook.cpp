// ComponentsChartHook: the chart view of a components window, drawn and clicked through ComponentsChart.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "analysis/components/ComponentsTemplate.h"
#include "analysiswindows/ColorPopup.h"
#include "analysiswindows/components/ComponentsAnalysisWindow.h"
#include "analysiswindows/components/ComponentsChart.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridBodyView.h"
#include "drawing/Region.h"
#include "drawing/charts/ChartContent.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/InputEvent.h"

namespace vek {

ComponentsChartView::~ComponentsChartView() = default;

namespace {

// The W option's letter "P" of "NLBPR": the template opens in the chart view.
constexpr int32_t kChartViewOption = 3;
// The id of the swatch's colour list, made for the time of a choice.
constexpr int32_t kSwatchPopupId = 78;
// Its list's rows are 12 pixels high.
constexpr int16_t kSwatchPopupHeight = 14;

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
        Recolour(window);
    }

    void SettingsChanged(ComponentsAnalysisWindow& window) override
    {
        const ComponentsChartSettings before = chart.Settings();
        chart.Settings() = ChartSettingsOf(window.ShownTemplate());
        // The widest value text follows what the values are and how they are written.
        if (!coloured || before.chartKind != chart.Settings().chartKind ||
            before.chartDecimals != chart.Settings().chartDecimals)
            Recolour(window);
    }

    int32_t NodeColour(int32_t node) const override { return chart.ChartColour(node); }

    void SetNodeColour(ComponentsAnalysisWindow& window, int32_t node, int32_t colour) override
    {
        if (node < 0 || node >= window.NodeCount())
            return;
        chart.SetChartColour(node, colour);
        chosenColours[NodeKey(window, node)] = colour;
    }

    void Draw(ComponentsAnalysisWindow& window, const Rect&) override
    {
        LayOut(window);
        chart.Draw();
    }

    void DrawPrinted(ComponentsAnalysisWindow& window, const Rect& area, int32_t firstRow, int32_t endRow) override
    {
        LayOut(window);
        chart.SetFirstVisibleRow(firstRow);
        chart.SetVisibleRowEnd(endRow);
        chart.LayOut(area);
        chart.Draw();
        chart.SetVisibleRowEnd(INT32_MAX);
    }

    std::string RenderPicture(ComponentsAnalysisWindow& window, int32_t width, int32_t height, bool pdf) override
    {
        LayOut(window);
        chart.SetFirstVisibleRow(0);
        return pdf ? RenderChartPdf(chart, width, height) : RenderChartPng(chart, width, height);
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
            event.point.h < title.left + chart.TreeIndent(window.Node(node).depth)) {
            window.ToggleNode(node, toggle);
            return 1;
        }
        const int32_t tool = window.GetClickTool(event);
        // With the select tool a swatch chooses its node's colour.
        if (tool == kSelectCellsTool && hit.series == int32_t(ComponentsChartPart::RowList)) {
            const ComponentsSwatchHit swatch = chart.SwatchAt(event.point);
            if (swatch.row >= 0) {
                ChooseSwatchColour(window, swatch, event);
                return 1;
            }
        }
        if (!TrackPress(window, event, row))
            return 1;
        if (tool == kDrillTool) {
            (void)window.OpenTemplateFromCell(row, chart.Settings().chartKind);
            return 1;
        }
        window.ToggleNode(node, toggle);
        return 1;
    }

private:
    // Holds the press: while the pointer stays on the row's subtree rows or its wedges they show
    // selected and inverted. Answers whether the button came up there.
    bool TrackPress(ComponentsAnalysisWindow& window, InputEvent& event, int32_t row)
    {
        const Region hot = chart.HotRegion(row);
        const int32_t last = chart.LastSubtreeRow(row);
        InputEvent tracked = event;
        Point local = event.point;
        for (;;) {
            const bool inside = hot.Contains(local);
            if (inside != (chart.PressedRow() == row)) {
                chart.SetPressedRow(inside ? row : -1);
                chart.SetSelectedRows(inside ? row : 0, inside ? last : -1);
                window.InvalidateGrid();
                window.Update();
            }
            if (!tracked.WaitMouseStillDown())
                break;
            if (window.BodyView() != nullptr)
                local = TrackedPointToLocal(*window.BodyView(), tracked.point);
        }
        chart.SetPressedRow(-1);
        chart.SetSelectedRows(0, -1);
        window.InvalidateGrid();
        return hot.Contains(local);
    }

    // The colour list beside the swatch; a colour chosen there becomes the node's in both discs.
    void ChooseSwatchColour(ComponentsAnalysisWindow& window, const ComponentsSwatchHit& swatch, const InputEvent& event)
    {
        GridBodyView* body = window.BodyView();
        if (body == nullptr)
            return;
        // The list opens once the click is over: it stays open for a choice by click or by keys,
        // where the click's own release beside it would have closed it again.
        InputEvent released = event;
        while (released.WaitMouseStillDown()) {
        }
        const int32_t node = window.NodeOfRow(swatch.row);
        const int32_t before = chart.ChartColour(node);
        Rect slot = chart.SwatchRect(swatch.row, swatch.sign);
        const Point offset = body->WindowOffset();
        ShiftRect(slot, offset.h, offset.v);
        // The list's rows are as high as the popup less its frame: a popup of the usual height over
        // the swatch, never drawn itself (its list is an image of its own).
        const int32_t middle = (slot.top + slot.bottom) / 2 - offset.v;
        auto* popup = new ColorPopup(*body,
                                     OriginSize{ClampCoordinate(middle - kSwatchPopupHeight / 2),
                                                ClampCoordinate(slot.left - offset.h), kSwatchPopupHeight,
                                                ClampCoordinate(slot.Width())},
                                     kSwatchPopupId, before, kComponentsChartColourList);
        popup->SetVisible(false);
        popup->PopUpAt(slot);
        const int32_t chosen = popup->CurrentColor();
        delete popup;
        if (chosen >= 0 && chosen != before) {
            SetNodeColour(window, node, chosen);
            window.InvalidateGrid();
        }
    }

    // A node as a later computation finds it again: its component and those of its ancestors.
    static std::vector<uint32_t> NodeKey(const ComponentsAnalysisWindow& window, int32_t node)
    {
        std::vector<uint32_t> key;
        for (int32_t n = node; n >= 0; n = window.Node(n).parent)
            key.push_back(window.Node(n).component);
        return key;
    }

    // The palette's colours, then those the user chose for nodes the result still has.
    void Recolour(ComponentsAnalysisWindow& window)
    {
        chart.AssignChartColours();
        coloured = true;
        if (chosenColours.empty())
            return;
        for (int32_t node = 0; node < window.NodeCount(); ++node) {
            const auto chosen = chosenColours.find(NodeKey(window, node));
            if (chosen != chosenColours.end())
                chart.SetChartColour(node, chosen->second);
        }
    }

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
    // The swatch colours the user chose, by node: they outlast a computation.
    std::map<std::vector<uint32_t>, int32_t> chosenColours;
};

}  // namespace

bool OpensInChartView(const ComponentsTemplate& shown) { return shown.wOption == kChartViewOption; }

// What the template keeps for the chart view: the charted value kind ("VP"), its decimals ("D"),
// the sign colours ("ZM" 1, "ZN" 2), totals only (the sublevels flag), the sector labels (the
// percentage option, "-ID": none, whole, one decimal), the totals bars (the ZC flag) and the tree's
// indent style (the R option, "FSD").
ComponentsChartSettings ChartSettingsOf(const ComponentsTemplate& shown)
{
    ComponentsChartSettings settings;
    settings.chartKind = std::clamp(shown.viewValueField, 0, kLevelValueKindCount - 1);
    settings.chartDecimals = shown.decimals;
    settings.colourMode = SignColouring(std::clamp(shown.zmOption, 0, 2));
    settings.totalsOnly = shown.sublevels;
    settings.chartStyle = std::clamp(shown.percentageOption, 0, 2);
    settings.chartOption = shown.zcFlag;
    settings.indentStyle = std::clamp(shown.rOption, 0, 2);
    return settings;
}

std::unique_ptr<ComponentsChartView> MakeComponentsChartView(ComponentsAnalysisWindow& window)
{
    return std::make_unique<ComponentsWindowChart>(window);
}

}  // namespace vek
