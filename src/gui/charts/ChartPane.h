// ChartPane: the control that shows a chart in a window and tells its owner what a click hit.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "drawing/charts/ChartContent.h"
#include "gui/Control.h"

namespace vek {

// Shows a chart (not owned; it outlives the pane): lays it out over the pane's bounds and draws it
// whenever the pane is drawn, so a resize or a changed result needs only ChartChanged. A press over
// an element of the chart (tried at the point and up to three pixels above and below it, so that thin
// lines and bars can be hit) goes to the hit handler; a press over nothing, with the secondary button
// or with the control key, goes nowhere.
class ChartPane final : public Control {
public:
    using HitHandler = std::function<void(const ChartHit& hit, InputEvent& event)>;

    ChartPane(Pane& enclosure, const OriginSize& frame, int32_t id, ChartContent& chart);
    ~ChartPane() override;

    void SetHitHandler(HitHandler handler) { onHit = std::move(handler); }
    // The result or a setting changed: draws the chart again.
    void ChartChanged() { Invalidate(); }
    // What lies under a point of the pane (its own coordinates) in the chart as laid out for it now.
    ChartHit HitTestAt(Point point);

    void Draw() override;
    void Resized(int32_t dw, int32_t dh) override;
    int32_t Click(InputEvent& event, Pane* pane) override;

private:
    ChartContent& chart;
    HitHandler onHit;
};

}  // namespace vek
