// ChartDrawer: draws the laid-out parts of a chart (value axes, bars, lines, ring charts, legends)
// into the current focus, whatever it is: a window's pane, a printed page, a picture, an image.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "drawing/TextStyle.h"
#include "drawing/charts/BarLayout.h"
#include "drawing/charts/ChartLegend.h"
#include "drawing/charts/LineLayout.h"
#include "drawing/charts/RingLayout.h"
#include "drawing/charts/TimeAxis.h"
#include "drawing/charts/TotalsBars.h"
#include "drawing/charts/ValueAxis.h"

namespace vek {

class DrawingPort;

// Grid lines across the plot at the ticks: none, only the solid one at zero, or every tick (dotted
// but for zero).
enum class AxisGridLines : int32_t { None = 0, Zero = 1, Every = 2 };

// Colours are indices of the drawing layer's colour table. While it lives the drawer draws frames
// and lines in black and labels in its text style; it gives the port back its pen, fore colour and
// text style when it goes. Without a focus nothing is drawn.
class ChartDrawer {
public:
    explicit ChartDrawer(const TextStyle& labelStyle = TextStyle{0, 0, 0, kFontHelvetica});
    ~ChartDrawer();
    ChartDrawer(const ChartDrawer&) = delete;
    ChartDrawer& operator=(const ChartDrawer&) = delete;

    // The base line along the plot's edge, a 3-pixel tick at each labelled tick, the labels, and the
    // grid lines asked for across the plot.
    void DrawValueAxis(const ValueAxisLayout& axis, AxisGridLines grid) const;
    // The time axis along the plot's bottom: a 2-pixel tick below it at each tick (and with grid lines
    // a dotted line across the plot), and the labels.
    void DrawTimeAxis(const TimeAxisLayout& axis, const Rect& plot, AxisGridLines grid) const;
    // A day filled across the plot in the colour (today, the base's reference date), at least 2 pixels.
    void DrawDayBand(const TimePlot& plot, PackedDate date, int32_t colour) const;
    // Each bar in its series' colour, framed; a bar one pixel thin is a line.
    void DrawBars(std::span<const PlacedBar> bars, std::span<const int32_t> seriesColours) const;
    // The segments with a pen `width` pixels wide (1-6).
    void DrawLineSeries(std::span<const LineSegment> segments, int32_t colour, int32_t width) const;
    // One disc of a ring chart: its frame and drop shadow, the nodes' wedges (and with totals only
    // their bands) from the last node to the first so that each node paints over its descendants, and
    // the mark of the zero angle at the centre.
    void DrawRingChart(const RingChartLayout& layout, const RingPlacement& ring,
                       std::span<const int32_t> nodeColours) const;
    // The sector labels in the text colour.
    void DrawRingLabels(std::span<const RingLabelPlace> labels, int32_t textColour) const;
    // The totals bars with their value texts (right-aligned before the bars, in their colours) and
    // percentages (right-aligned at the rectangle's right); nothing when the layout is not drawn.
    void DrawTotalsBars(const TotalsBarsLayout& layout, std::span<const std::string, 3> values,
                        std::span<const std::string, 3> percents, std::span<const int32_t, 3> textColours) const;
    // Each entry's swatch in its colour and its text.
    void DrawLegend(std::span<const LegendEntryPlace> places, std::span<const int32_t> colours,
                    std::span<const std::string> texts) const;

private:
    void FillWedge(Point centre, int32_t radius, double start, double end, int32_t colour) const;
    void FrameArc(Point centre, int32_t radius, double start, double end) const;

    DrawingPort* port = nullptr;
    TextStyle savedStyle;
};

}  // namespace vek
