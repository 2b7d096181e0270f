// ChartPane: drawing a chart over the pane and handing on its hits.
#include "gui/charts/ChartPane.h"

#include "drawing/charts/LineLayout.h"
#include "platform/events/InputEvent.h"

namespace vek {

ChartPane::ChartPane(Pane& enclosure, const OriginSize& frame, int32_t id, ChartContent& content)
    : Control(kKindCustomView, enclosure, frame, id), chart(content)
{
    FinishConstruction();
}

ChartPane::~ChartPane() { PrepareDestruction(); }

void ChartPane::Draw()
{
    chart.LayOut(bounds);
    chart.Draw();
}

void ChartPane::Resized(int32_t dw, int32_t dh)
{
    Invalidate();
    Control::Resized(dw, dh);
}

ChartHit ChartPane::HitTestAt(Point point)
{
    chart.LayOut(bounds);
    for (int32_t offset : kHitProbeOffsets) {
        Point tried{ClampCoordinate(point.v + offset), point.h};
        ChartHit hit = chart.HitTest(tried);
        if (hit.IsHit()) {
            // Widened by the offset it took, so that a thin element can still be tracked.
            OutsetRectHV(hit.bounds, offset < 0 ? -offset : offset, 0);
            return hit;
        }
    }
    return {};
}

int32_t ChartPane::Click(InputEvent& event, Pane* pane)
{
    if (int32_t taken = Control::Click(event, pane))
        return taken;
    if (!IsEnabled() || event.rightButton || event.control)
        return 1;
    ChartHit hit = HitTestAt(event.point);
    if (hit.IsHit() && onHit)
        onHit(hit, event);
    return 1;
}

}  // namespace vek
