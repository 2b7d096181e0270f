// ChartContent: what a chart pane, a printout or a web page asks of a chart, and the rendering of one
// into a PNG or a PDF without a window.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/Geometry.h"

namespace vek {

// What lies under a point: a series (a column, a row of the definition) and an item of it (a period,
// a node), either -1 when the point names none, and the element's bounds for tracking.
struct ChartHit {
    int32_t series = -1;
    int32_t item = -1;
    Rect bounds;
    bool IsHit() const { return series >= 0 || item >= 0; }
};

// A chart of some kind: it lays itself out for an area from its result and settings (pure arithmetic,
// kept until the next layout), draws that layout into the current focus through ChartDrawer, and tells
// what lies under a point of it.
class ChartContent {
public:
    virtual ~ChartContent();
    virtual void LayOut(const Rect& area) = 0;
    virtual void Draw() const = 0;
    virtual ChartHit HitTest(Point point) const = 0;
};

// The chart laid out and drawn on a white image of the size; empty when the size is not 1-32767 or
// encoding failed.
std::string RenderChartPng(ChartContent& chart, int32_t width, int32_t height);
// The same as a one-page PDF of the size.
std::string RenderChartPdf(ChartContent& chart, int32_t width, int32_t height);

}  // namespace vek
