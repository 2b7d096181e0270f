// GraphWindow's web pages and exported pictures: a chart view's first page shows the chart above the
// rows, drawn by the same chart content as the window, the printed page and the exported file.
#include "analysiswindows/graph/GraphWindow.h"

#include <string>

#include "analysiswindows/AnalysisWebPages.h"
#include "docwindows/table/GridBodyView.h"
#include "drawing/charts/ChartContent.h"
#include "foundation/streams/TextWriter.h"

namespace vek {

namespace {

// The picture when the window has no body of a sensible size (a window that was never shown).
constexpr int32_t kWebChartWidth = 600;
constexpr int32_t kWebChartHeight = 300;
constexpr int32_t kLeastWebChartSide = 60;

}  // namespace

void GraphWindow::WriteWebPage(TextWriter& writer, int32_t page, std::string_view pageAddress)
{
    // Only the first page (or all of them at once) carries the chart, as it carries the notes.
    if (ViewMode() != kTableView && page <= 1) {
        int32_t width = kWebChartWidth;
        int32_t height = kWebChartHeight;
        if (BodyView() != nullptr && BodyView()->Bounds().Width() >= kLeastWebChartSide &&
            BodyView()->Bounds().Height() >= kLeastWebChartSide) {
            width = BodyView()->Bounds().Width();
            height = BodyView()->Bounds().Height();
        }
        WriteWebChartPicture(writer, Title(), RenderChartPng(Chart(), width, height), width, height);
    }
    AnalysisWindow::WriteWebPage(writer, page, pageAddress);
}

std::string GraphWindow::ChartPicture(bool pdf, int32_t width, int32_t height)
{
    if (ViewMode() == kTableView)
        return {};
    return pdf ? RenderChartPdf(Chart(), width, height) : RenderChartPng(Chart(), width, height);
}

}  // namespace vek
