// ComponentsChart: the chart view of a components analysis: the rows of the level tree as a list with
// their chart values and colour swatches, beside a ring chart of the negative and one of the positive
// values of the focus node's visible subtree, with percentage labels and the totals bars.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "drawing/charts/ChartContent.h"
#include "drawing/charts/RingLayout.h"
#include "drawing/charts/TotalsBars.h"
#include "gui/dialogs/ValueColour.h"

namespace vek {

class Base;
class ComponentsComputation;
struct ComponentValues;

// The colours the chart gives its nodes, by palette position (colour indices of the drawing layer).
inline constexpr std::array<int32_t, 14> kComponentsChartPalette = {21, 15, 17, 19, 22, 13, 10,
                                                                    18, 6, 11, 4, 16, 8, 20};
// The same colours in the order of the swatch colour popup.
inline constexpr std::array<int32_t, 14> kComponentsChartColourList = {4, 6, 8, 10, 11, 21, 22,
                                                                       20, 15, 13, 16, 19, 18, 17};

// The palette positions of a tree's nodes from their depths in pre-order (the first node is the top
// node, depth 0). A node deeper than the one before takes its parent's position + 2; any other the
// position after the last one used at its depth, stepping on past its parent's and past the last
// position of every deeper level it has just left. Positions wrap round the 14 colours.
std::vector<int32_t> AssignPalettePositions(std::span<const int32_t> preorderDepths);
// The walk above repeats colours well before it has used all 14 (a child two on from its parent meets
// a later sibling of that parent), so two wedges of one disc could share a colour. This keeps each
// node's walk position unless its colour is taken already, and then steps on to the next position not
// yet used; only nodes that can get a wedge (`charted`, one per depth) use a colour up. Once all 14 are
// used a new round begins, still never on the parent's colour, the charted node before's, nor that of
// the last charted node of any level just left.
std::vector<int32_t> AssignDistinctPalettePositions(std::span<const int32_t> preorderDepths,
                                                    std::span<const bool> charted);

// How the chart view shows its values; the window and the template keep these.
struct ComponentsChartSettings {
    int32_t chartKind = 3;  // the value kind charted (index of "BNPR%KCEAT")
    SignColouring colourMode = SignColouring::None;
    // Every row shows its total set and every charted node with children paints its subtree as a
    // band; otherwise an expanded row shows its own set and a collapsed one its total.
    bool totalsOnly = false;
    int32_t chartDecimals = 0;  // a FormatScaledNumber style
    int32_t chartStyle = 0;     // sector labels: 0 none, 1 whole percentages, 2 one decimal
    bool chartOption = false;   // the totals bars below the discs
    int32_t indentStyle = 0;    // the tree indentation of the row labels (0-2)
};

// The value a row of the chart view shows beside its label: the chart kind's value of the row's own
// set while it is expanded and the settings do not ask for totals only, else of its total set.
double ComponentsChartRowValue(const ComponentsComputation& result, const ComponentsChartSettings& settings, int32_t treeRow);
// A chart value as the chart view writes it, with the chart's decimals (a FormatScaledNumber style).
std::string FormatComponentsChartValue(double value, int32_t decimals);

// Where a point of the chart view lies (the series of a ChartHit).
enum class ComponentsChartPart : int32_t { RowList = 0, PositiveDisc = 1, NegativeDisc = 2 };

// A swatch slot under a point: the row and which chart's swatch column.
struct ComponentsSwatchHit {
    int32_t row = -1;
    int32_t sign = 0;  // +1 positive column, -1 negative, 0 none
};

// The chart view over a components result (which outlives it). The owner gives the rows shown (tree
// rows in display order) and the focus after every computation, expansion or focus change; LayOut
// then computes the totals, sectors, rings and geometry as pure arithmetic over the result and the
// area, Draw draws that layout into the current focus, and HitTest names the row under a point (the
// series is a ComponentsChartPart, the item the row's position among the rows shown).
class ComponentsChart final : public ChartContent {
public:
    static constexpr int32_t kRowHeight = 12;
    static constexpr int32_t kDefaultTitleWidth = 128;

    ComponentsChart(Base& base, const ComponentsComputation& result);
    ~ComponentsChart() override;

    ComponentsChartSettings& Settings() { return settings; }
    const ComponentsChartSettings& Settings() const { return settings; }

    // Gives every tree row its colour from the palette, walking the tree in pre-order so that a child
    // never shares its parent's colour nor a node its neighbours', and no two charted nodes share one
    // while the palette has colours left (AssignDistinctPalettePositions), and measures the widest value text
    // of any row. After every computation and every change of the chart kind or its decimals.
    void AssignChartColours();
    int32_t ChartColour(int32_t treeRow) const;
    void SetChartColour(int32_t treeRow, int32_t colour);

    // The rows shown, the focus (a tree row; the top row when it is not shown) and the first row at
    // the top of the list (its scroll position).
    void SetRows(std::vector<int32_t> treeRows);
    const std::vector<int32_t>& Rows() const { return rows; }
    // The owner keeps the focus shown (an ancestor collapsed takes it over).
    void SetFocus(int32_t treeRow) { focus = treeRow; }
    int32_t Focus() const { return focus; }
    void SetFirstVisibleRow(int32_t row) { firstVisibleRow = row < 0 ? 0 : row; }
    // The row list ends before this row (a printed page's last row is the one before it); by default
    // it runs to the last row that reaches into the area.
    void SetVisibleRowEnd(int32_t end) { visibleRowEnd = end; }
    // The title column's width, as the window's column has it.
    void SetTitleWidth(int32_t width) { titleWidth = width; }
    // The label of a row (without its indent); the default is the component's code and text, or the
    // dimension's plural name for a dimension root.
    void SetRowLabeler(std::function<std::string(int32_t treeRow)> labeler) { rowLabel = std::move(labeler); }
    // Draws a row's disclosure marker within the title rectangle (the window's level tree has them).
    void SetRowMarker(std::function<void(int32_t treeRow, const Rect& titleRect)> marker) { rowMarker = std::move(marker); }
    // The rows painted as selected (first to last, positions among the rows shown; none when first > last).
    void SetSelectedRows(int32_t first, int32_t last);
    // The row held pressed (-1: none): its wedges are drawn inverted over the discs.
    void SetPressedRow(int32_t row) { pressedRow = row; }
    int32_t PressedRow() const { return pressedRow; }

    // The value a node is charted with: its chart kind value of its own set when it is expanded, of
    // its total set when collapsed.
    double NodeChartValue(int32_t treeRow) const;
    // The value shown in a row's value column (ComponentsChartRowValue).
    double RowShownValue(int32_t treeRow) const;
    // How far a row's label stands from the title column's left at a depth, by the indent style:
    // where its disclosure marker ends.
    int32_t TreeIndent(int32_t depth) const;

    // --- ChartContent ---------------------------------------------------------------------------
    void LayOut(const Rect& area) override;
    void Draw() const override;
    ChartHit HitTest(Point point) const override;

    // --- The layout of the last LayOut ----------------------------------------------------------------
    const RingChartLayout& Rings() const { return rings; }
    const RingChartPlacement& Placement() const { return placement; }
    // A shown row's ring (its depth below the focus) and its sectors' index in Rings(); -1 for a row
    // outside the chart.
    int32_t RingOfRow(int32_t row) const;
    int32_t SectorOfRow(int32_t row) const;
    // The rows of the chart: the focus's position among the rows shown and the count of its visible
    // subtree (0 without rows).
    int32_t FocusPosition() const { return chartedFirst; }
    int32_t ChartedCount() const { return int32_t(rings.rings.size()); }
    double NetTotal() const { return netTotal; }
    int32_t MaxValueWidth() const { return maxValueWidth; }
    // The row of the list under a point (-1 outside the list or below its last row).
    int32_t RowAtPoint(Point point) const;
    // The swatch slot (drawn as a swatch, not a percentage) under a point.
    ComponentsSwatchHit SwatchAt(Point point) const;
    // The slot of a row's swatch in the positive (sign +1) or negative column; empty for a row
    // outside the chart.
    Rect SwatchRect(int32_t row, int32_t sign) const;
    // What a row's wedges cover in both discs (empty for a row outside the chart): the highlight while
    // a click on the row or its wedge is held.
    Region HighlightRegion(int32_t row) const;
    // The last row of a row's subtree among the rows shown (the row itself when none of its
    // descendants is shown); -1 for a row that is not shown.
    int32_t LastSubtreeRow(int32_t row) const;
    // Where a press on a row stays inside while it is held: the band of its subtree's rows across the
    // list (from the focus rows' left edge when the focus is not the top node) and its wedges, cut to
    // the area. Empty for a row that is not shown.
    Region HotRegion(int32_t row) const;
    // The frame around the focus rows; empty with the top node as focus.
    Rect FocusFrame() const;
    // The percentage labels of one chart.
    std::vector<RingLabelPlace> SectorLabels(const RingPlacement& ring) const;
    // The totals bars (not drawn when the option is off or there is no room).
    TotalsBarsLayout TotalsBars() const;

private:
    double KindValue(const ComponentValues& values) const;
    std::string FormatChartValue(double value) const;
    // The positive or negative total's percentage of the net total beside its bar; empty without one.
    std::string TotalsPercent(double total) const;
    std::string DefaultRowLabel(int32_t treeRow) const;
    Rect SwatchSlot(const RingSector& sector, int32_t rowBottom, int32_t columnLeft) const;
    void DrawRow(int32_t row, int32_t top) const;
    void DrawSwatch(const RingSector& sector, int32_t rowBottom, int32_t columnLeft, int32_t colour) const;
    void DrawTotals() const;
    void DrawClipped() const;

    Base& base;
    const ComponentsComputation& result;
    ComponentsChartSettings settings;
    std::vector<int32_t> colours;  // per tree row
    std::vector<int32_t> rows;
    int32_t focus = 0;
    int32_t firstVisibleRow = 0;
    int32_t titleWidth = kDefaultTitleWidth;
    int32_t selectedFirst = 0;
    int32_t selectedLast = -1;
    int32_t visibleRowEnd = INT32_MAX;
    int32_t pressedRow = -1;
    std::function<std::string(int32_t)> rowLabel;
    std::function<void(int32_t, const Rect&)> rowMarker;

    // The layout.
    Rect area;
    int32_t maxValueWidth = 0;
    int32_t chartedFirst = 0;
    double netTotal = 0.0;
    RingChartLayout rings;
    RingChartPlacement placement;
};

}  // namespace vek
