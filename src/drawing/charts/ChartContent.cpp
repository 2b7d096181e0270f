// ChartContent: rendering a chart outside any window.
#include "drawing/charts/ChartContent.h"

#include <memory>

#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"

namespace vek {

namespace {

// Focuses the port as a window of its own (black on white), lays the chart out over it and draws it.
void DrawChartInto(ChartContent& chart, DrawingPort& port, const Rect& area)
{
    SavedPortState focus;
    FocusWindowObject(focus, WindowTarget{nullptr, &port, port.Depth()});
    ViewColors& colours = *GetDrawingState().view;
    const ViewColors saved = colours;
    colours.fore = kColorBlack;
    colours.back = kColorWhite;
    ApplyViewColors();
    chart.LayOut(area);
    chart.Draw();
    colours = saved;
    RestorePortState(focus);
}

}  // namespace

ChartContent::~ChartContent() = default;

std::string RenderChartPng(ChartContent& chart, int32_t width, int32_t height)
{
    std::unique_ptr<DrawingPort> port = DrawingPort::CreateImage(width, height);
    if (port == nullptr)
        return {};
    DrawChartInto(chart, *port, port->PortBounds());
    return port->EncodePng();
}

std::string RenderChartPdf(ChartContent& chart, int32_t width, int32_t height)
{
    if (width < 1 || height < 1 || width > 32767 || height > 32767)
        return {};
    const Rect frame = MakeRect(0, 0, width, height);
    std::unique_ptr<DrawingPort> port = DrawingPort::CreateRecording(frame);
    if (port == nullptr)
        return {};
    DrawChartInto(chart, *port, frame);
    return port->EncodePdf();
}

}  // namespace vek
