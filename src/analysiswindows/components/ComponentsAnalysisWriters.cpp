// ComponentsAnalysisWindow's writers: the "<VEK-Components" result (ComponentsXmlResult) and the chart
// view's picture on its web pages.
#include "analysiswindows/components/ComponentsAnalysisWindow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/components/ComponentsXmlResult.h"
#include "analysiswindows/AnalysisWebPages.h"
#include "docwindows/table/GridBodyView.h"
#include "foundation/streams/TextWriter.h"

namespace vek {

void ComponentsAnalysisWindow::WriteXml(TextWriter& writer)
{
    // The rows and columns as the grid shows them.
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < RowCount(); ++row)
        rows.push_back(NodeOfRow(row));
    std::vector<int32_t> kinds;
    for (int32_t kind : ColumnKinds()) {
        if (ValueKindOfColumnKind(kind) >= 0)
            kinds.push_back(ValueKindOfColumnKind(kind));
    }
    WriteComponentsXml(writer, ComponentsXmlSource{*shownTemplate, Engine(), GetExportOptions(), Title(), rows, kinds});
}

namespace {

// The web picture of a chart is at least this wide, and never taller than this.
constexpr int32_t kWebChartMinimumWidth = 400;
constexpr int32_t kWebChartMaximumHeight = 4000;

}  // namespace

void ComponentsAnalysisWindow::WriteWebPage(TextWriter& writer, int32_t page, std::string_view pageAddress)
{
    if (PrintsOwnView())
        WriteWebChart(writer);
    LevelTreeWindow::WriteWebPage(writer, page, pageAddress);
}

void ComponentsAnalysisWindow::WriteWebChart(TextWriter& writer)
{
    // The picture the window shows, as wide as its chart pane and tall enough for every row, carried
    // inside the page: the page and its picture come from the same computation.
    const Rect body = BodyView() != nullptr ? BodyView()->Bounds() : Rect{};
    const int32_t width = std::max<int32_t>(body.Width(), kWebChartMinimumWidth);
    const int32_t height = std::clamp<int32_t>(std::max<int32_t>(body.Height(), ChartPictureHeight()), 1, kWebChartMaximumHeight);
    WriteWebChartPicture(writer, Title(), chartView->RenderPicture(*this, width, height, false), width, height);
}

int32_t ComponentsAnalysisWindow::ChartPictureHeight()
{
    return PrintsOwnView() ? RowCount() * GetRowHeight(0) + 4 : 0;
}

std::string ComponentsAnalysisWindow::ChartPicture(bool pdf, int32_t width, int32_t height)
{
    return PrintsOwnView() ? chartView->RenderPicture(*this, width, height, pdf) : std::string();
}

}  // namespace vek
