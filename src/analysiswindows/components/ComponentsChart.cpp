// ComponentsChart: colours, layout, hit testing and drawing of the components chart view.
#include "analysiswindows/components/ComponentsChart.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/LevelRowCells.h"
#include "analysis/LevelTree.h"
#include "analysis/LevelValueKinds.h"
#include "analysis/components/ComponentsComputation.h"
#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"
#include "drawing/Fonts.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "drawing/TextShaper.h"
#include "drawing/charts/ChartDrawer.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"

namespace vek {

namespace {

// The used-position mask in AssignDistinctPalettePositions holds one bit per palette position, so
// the palette must have fewer than 32 entries for that mask to cover it.
constexpr int32_t kPaletteSize = int32_t(kComponentsChartPalette.size());
constexpr int32_t kSelectionColour = 23;
constexpr int32_t kSelectedTextColour = 24;
// A swatch slot is 22 pixels wide, 8 more to the right for each ring below the shallowest.
constexpr int32_t kSwatchWidth = 22;
constexpr int32_t kSwatchStep = 8;
// The lowest coordinate the list's frames reach: HotRegion and FocusFrame cut their bottoms here
// when the rows run past it.
constexpr int32_t kListBottom = 30000;

// Maps any position, negative or past the end, into [0, kPaletteSize): -1 becomes kPaletteSize -
// 1, and kPaletteSize + 2 becomes 2.
int32_t WrapPalette(int32_t position) { return ((position % kPaletteSize) + kPaletteSize) % kPaletteSize; }

// The value column's style, right-aligned; AssignChartColours measures value widths in it and
// DrawSwatch writes thin wedges' shares in it, so the widths match what is drawn.
TextStyle ValueStyle()
{
    TextStyle style = GetPresetStyle(PresetStyle::Helvetica10);
    style.SetAlignment(kAlignRight);
    return style;
}

// The next tree row in pre-order over every row, expanded or not; -1 after the last.
int32_t NextInPreOrder(const LevelTree& tree, int32_t row)
{
    // Collapsed subtrees are walked too, because firstChild is followed whatever the row's
    // expansion; from a last child the walk climbs parents until one has a next sibling, and it
    // ends when it climbs past the top row.
    const LevelRow& current = tree.Row(row);
    if (current.firstChild >= 0)
        return current.firstChild;
    for (int32_t r = row; r >= 0; r = tree.Row(r).parent) {
        if (tree.Row(r).nextSibling >= 0)
            return tree.Row(r).nextSibling;
    }
    return -1;
}

// Draws in a text style and gives the view its own back.
class StyleScope {
public:
    // Needs a drawing state with a view; the deleted copy keeps the saved style from being put
    // back twice.
    explicit StyleScope(const TextStyle& style) : saved(GetDrawingState().view->style) { SetTextStyle(style); }
    ~StyleScope() { SetTextStyle(saved); }
    StyleScope(const StyleScope&) = delete;
    StyleScope& operator=(const StyleScope&) = delete;

private:
    TextStyle saved;
};

// Measures in the current text style, so callers set the style first (SectorLabels and TotalsBars
// open a StyleScope before measuring).
int32_t DrawnWidth(std::string_view text) { return MeasureTextWidth(text.data(), int32_t(text.size())); }

// FormatPercentage as a text.
std::string PercentText(double fraction, int32_t decimalsMode, int32_t signMode)
{
    String text;
    FormatPercentage(text, fraction, decimalsMode, signMode);
    return text.CStr();
}

void SetTextColour(int32_t colour)
{
    GetDrawingState().view->fore = colour;
    ApplyViewColors();
}

}  // namespace

// A child takes its parent's position plus two; a sibling or a node after shallower levels takes
// the last position at its depth plus one, moved on past the parent's. For depths {0,1,1,2,1} with
// six or more palette entries this gives {0,2,3,5,4}. A depth below zero counts as zero, and a
// level not yet seen holds -1.
std::vector<int32_t> AssignPalettePositions(std::span<const int32_t> preorderDepths)
{
    std::vector<int32_t> positions;
    positions.reserve(preorderDepths.size());
    // The last position used at each depth; the top node's depth holds -1 before the walk.
    std::vector<int32_t> lastAtDepth(1, -1);
    int32_t previousDepth = 0;
    for (int32_t depth : preorderDepths) {
        depth = std::max(depth, 0);
        if (size_t(depth) >= lastAtDepth.size())
            lastAtDepth.resize(size_t(depth) + 1, -1);
        int32_t position = 0;
        if (depth > previousDepth) {
            // A jump of more than one level reads a level never set (-1), which wraps to position
            // 1.
            position = WrapPalette(lastAtDepth[size_t(depth - 1)] + 2);
        } else {
            // Neither the parent's colour nor that of the last node of any level just left, the
            // neighbour whose wedge the new node's follows.
            position = WrapPalette(lastAtDepth[size_t(depth)] + 1);
            if (depth > 0 && position == lastAtDepth[size_t(depth - 1)])
                position = WrapPalette(position + 1);
            for (int32_t left = previousDepth; left > depth; --left) {
                if (position == lastAtDepth[size_t(left)])
                    position = WrapPalette(position + 1);
            }
        }
        lastAtDepth[size_t(depth)] = position;
        previousDepth = depth;
        positions.push_back(position);
    }
    return positions;
}

// Starts from AssignPalettePositions and moves each node forward to the first position that no
// earlier wedge used. It also avoids the previous wedge, the parent and the last node of each
// level just left. Nodes without a wedge still get a position, but they mark nothing as used and
// are no one's neighbour.
std::vector<int32_t> AssignDistinctPalettePositions(std::span<const int32_t> preorderDepths,
                                                    std::span<const bool> charted)
{
    std::vector<int32_t> positions = AssignPalettePositions(preorderDepths);
    constexpr uint32_t kAllUsed = (1u << kPaletteSize) - 1;
    // A position of -1 has no bit, so levels with no wedge add nothing to the neighbours.
    const auto bit = [](int32_t position) { return position < 0 ? 0u : 1u << position; };
    uint32_t used = 0;
    // The position of the last node at each depth (-1: none yet, or it has no wedge), and that of the
    // last charted node.
    std::vector<int32_t> lastAtDepth;
    int32_t previousCharted = -1;
    int32_t previousDepth = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        const int32_t depth = std::max(preorderDepths[i], 0);
        if (size_t(depth) >= lastAtDepth.size())
            lastAtDepth.resize(size_t(depth) + 1, -1);
        uint32_t neighbours = bit(previousCharted);
        if (depth > 0)
            neighbours |= bit(lastAtDepth[size_t(depth - 1)]);
        for (int32_t left = previousDepth; left > depth; --left)
            neighbours |= bit(lastAtDepth[size_t(left)]);
        uint32_t taken = used | neighbours;
        // Once every position has gone to a wedge, the used set starts again, so colours repeat
        // but still differ from the neighbours'.
        if (taken == kAllUsed) {
            used = 0;
            taken = neighbours;
        }
        int32_t position = positions[i];
        while ((taken & bit(position)) != 0)
            position = WrapPalette(position + 1);
        positions[i] = position;
        // A node without a wedge paints no band either: it keeps no colour from its neighbours.
        const bool wedge = i < charted.size() && charted[i];
        lastAtDepth[size_t(depth)] = wedge ? position : -1;
        previousDepth = depth;
        if (wedge) {
            used |= bit(position);
            previousCharted = position;
        }
    }
    return positions;
}

ComponentsChart::ComponentsChart(Base& base, const ComponentsComputation& result) : base(base), result(result) {}

ComponentsChart::~ComponentsChart() = default;

double ComponentsChart::KindValue(const ComponentValues& values) const
{
    return result.RowValue(values, settings.chartKind);
}

// Rows outside the result give 0. The own set shows only when totals are not forced and the row is
// expanded; otherwise the rolled-up set shows. This is the value column's figure.
double ComponentsChartRowValue(const ComponentsComputation& result, const ComponentsChartSettings& settings, int32_t treeRow)
{
    if (treeRow < 0 || treeRow >= result.RowCount())
        return 0.0;
    const ComponentRowValues& values = result.Values(treeRow);
    const bool own = !settings.totalsOnly && result.Tree().Row(treeRow).expanded;
    return result.RowValue(own ? values.own : values.rolledUp, settings.chartKind);
}

std::string FormatComponentsChartValue(double value, int32_t decimals)
{
    String text;
    FormatScaledNumber(text, value, decimals);
    return text.CStr();
}

std::string ComponentsChart::FormatChartValue(double value) const
{
    return FormatComponentsChartValue(value, settings.chartDecimals);
}

// The wedge's size, unlike RowShownValue, ignores totalsOnly: an expanded node's wedge is its own
// set, because its children have wedges of their own. The row must exist in the result.
double ComponentsChart::NodeChartValue(int32_t treeRow) const
{
    const ComponentRowValues& values = result.Values(treeRow);
    return KindValue(result.Tree().Row(treeRow).expanded ? values.own : values.rolledUp);
}

double ComponentsChart::RowShownValue(int32_t treeRow) const { return ComponentsChartRowValue(result, settings, treeRow); }

// Every row first gets palette entry 0 and the widest value text is reset; an empty tree stops
// there. The walk starts at row 0 as the top and relies on pre-order, so a parent's shown flag is
// set before its children read it.
void ComponentsChart::AssignChartColours()
{
    const LevelTree& tree = result.Tree();
    colours.assign(size_t(tree.RowCount()), kComponentsChartPalette[0]);
    maxValueWidth = 0;
    if (tree.RowCount() == 0)
        return;
    std::vector<int32_t> order;
    std::vector<int32_t> depths;
    // The colours go first to the wedges the chart shows now: a shown node's own set while it is
    // expanded, its total while collapsed, and with totals only the band of an expanded one's subtree.
    const auto charted = std::make_unique<bool[]>(size_t(tree.RowCount()));
    std::vector<bool> shown(size_t(tree.RowCount()), false);
    for (int32_t row = 0; row >= 0; row = NextInPreOrder(tree, row)) {
        const LevelRow& node = tree.Row(row);
        shown[size_t(row)] = node.parent < 0 || (shown[size_t(node.parent)] && tree.Row(node.parent).expanded);
        const bool band = settings.totalsOnly && node.expanded && node.firstChild >= 0 &&
                          KindValue(result.Values(row).rolledUp) != 0.0;
        // Indexed by walk position, matching depths and the positions the assignment returns.
        charted[order.size()] = shown[size_t(row)] && (NodeChartValue(row) != 0.0 || band);
        order.push_back(row);
        depths.push_back(node.depth);
    }
    const std::vector<int32_t> positions =
        AssignDistinctPalettePositions(depths, std::span<const bool>(charted.get(), order.size()));
    // Measured in the value style without touching the drawing state: this runs after a computation,
    // outside any drawing.
    const ResolvedFont font = ResolveTextFont(ValueStyle());
    const auto width = [&font](const std::string& text) { return UnitsToPixels(MeasureTextUnits(font, text)); };
    for (size_t i = 0; i < order.size(); ++i) {
        colours[size_t(order[i])] = kComponentsChartPalette[size_t(positions[i])];
        const ComponentRowValues& values = result.Values(order[i]);
        // Both the rolled-up and the own text of every row are measured, shown or not, so the
        // value column keeps its width when rows are expanded or collapsed.
        maxValueWidth = std::max(maxValueWidth, width(FormatChartValue(KindValue(values.rolledUp))));
        maxValueWidth = std::max(maxValueWidth, width(FormatChartValue(KindValue(values.own))));
    }
}

int32_t ComponentsChart::ChartColour(int32_t treeRow) const
{
    return treeRow >= 0 && size_t(treeRow) < colours.size() ? colours[size_t(treeRow)] : kComponentsChartPalette[0];
}

// Rows outside the colours are ignored; AssignChartColours overwrites every row's colour.
void ComponentsChart::SetChartColour(int32_t treeRow, int32_t colour)
{
    if (treeRow >= 0 && size_t(treeRow) < colours.size())
        colours[size_t(treeRow)] = colour;
}

// The list's rows in list order as tree rows; list indices elsewhere in this class index this
// vector.
void ComponentsChart::SetRows(std::vector<int32_t> treeRows) { rows = std::move(treeRows); }

// Inclusive list-row indices; first greater than last selects nothing, since every test needs
// first ≤ row ≤ last.
void ComponentsChart::SetSelectedRows(int32_t first, int32_t last)
{
    selectedFirst = first;
    selectedLast = last;
}

// --- Layout -----------------------------------------------------------------------------------------

void ComponentsChart::LayOut(const Rect& frame)
{
    // The charted span starts at the focus's list row (list row 0 when the focus is not listed).
    // It takes the following rows while they are deeper than the focus, with depths relative to
    // it: a focus at depth 1 followed by depths 2, 2, 1 gives nodes of depth 0, 1, 1.
    area = frame;
    rings = RingChartLayout{};
    rings.totalsOnly = settings.totalsOnly;
    chartedFirst = 0;
    netTotal = 0.0;
    std::vector<RingNode> nodes;
    if (!rows.empty()) {
        const auto found = std::find(rows.begin(), rows.end(), focus);
        chartedFirst = found == rows.end() ? 0 : int32_t(found - rows.begin());
        const LevelTree& tree = result.Tree();
        const int32_t focusDepth = tree.Row(rows[size_t(chartedFirst)]).depth;
        for (size_t i = size_t(chartedFirst); i < rows.size(); ++i) {
            const int32_t depth = tree.Row(rows[i]).depth - focusDepth;
            if (depth <= 0 && i > size_t(chartedFirst))
                break;
            nodes.push_back(RingNode{depth, NodeChartValue(rows[i])});
        }
        rings = LayOutRingSectors(nodes, settings.totalsOnly);
        // The net total is the top row's rolled-up value, the whole tree's, whatever the focus.
        netTotal = ZeroIfNegligible(KindValue(result.Values(0).rolledUp));
    }
    // Placement runs even with no rows, so the area is still laid out; MarkDrawnSectors then marks
    // which sectors are drawn as wedges.
    RingAreaInput input;
    input.area = area;
    input.titleWidth = titleWidth;
    input.maxValueWidth = maxValueWidth;
    input.labelMode = settings.chartStyle;
    input.totalsBars = settings.chartOption;
    placement = PlaceRingCharts(rings, input);
    MarkDrawnSectors(rings, placement);
}

// Sector k is list row chartedFirst + k; with chartedFirst 3, row 5 is sector 2. Rows before the
// focus or past its subtree give -1.
int32_t ComponentsChart::SectorOfRow(int32_t row) const
{
    const int32_t k = row - chartedFirst;
    return k >= 0 && k < ChartedCount() ? k : -1;
}

int32_t ComponentsChart::RingOfRow(int32_t row) const
{
    const int32_t k = SectorOfRow(row);
    return k < 0 ? -1 : rings.rings[size_t(k)];
}

// Only the left, right and top edges are checked; a point below the last row gives -1 through the
// row count. With firstVisibleRow 4, a point two and a half row heights below the top is row 6.
int32_t ComponentsChart::RowAtPoint(Point point) const
{
    if (point.h < placement.titleColumn.left || point.h >= placement.positive.swatchColumn.right ||
        point.v < area.top)
        return -1;
    const int32_t row = firstVisibleRow + (point.v - area.top) / kRowHeight;
    return row < int32_t(rows.size()) ? row : -1;
}

// The list is tried first, then the discs, positive before negative. The first disc whose
// rectangle holds the point decides, even when no sector of it is hit. The hit's item is a list
// row and its series the part.
ChartHit ComponentsChart::HitTest(Point point) const
{
    ChartHit hit;
    int32_t row = RowAtPoint(point);
    ComponentsChartPart part = ComponentsChartPart::RowList;
    if (row < 0) {
        for (const RingPlacement* ring : {&placement.positive, &placement.negative}) {
            if (!IsPointInRect(point, ring->disc))
                continue;
            const int32_t k = HitTestRing(rings, *ring, point);
            if (k >= 0) {
                row = chartedFirst + k;
                part = ring->sign > 0 ? ComponentsChartPart::PositiveDisc : ComponentsChartPart::NegativeDisc;
            }
            break;
        }
    }
    if (row < 0)
        return hit;
    hit.series = int32_t(part);
    hit.item = row;
    const int32_t top = area.top + (row - firstVisibleRow) * kRowHeight;
    hit.bounds = part == ComponentsChartPart::RowList
                     ? MakeRect(placement.titleColumn.left, top, placement.positive.swatchColumn.right, top + kRowHeight)
                     : (part == ComponentsChartPart::PositiveDisc ? placement.positive.disc : placement.negative.disc);
    return hit;
}

// Slots are 11 pixels tall and end at the row's bottom. With columnLeft 300 and swatchColumn 2 the
// slot runs from 316 to 338.
Rect ComponentsChart::SwatchSlot(const RingSector& sector, int32_t rowBottom, int32_t columnLeft) const
{
    const int32_t left = columnLeft + kSwatchStep * sector.swatchColumn;
    return MakeRect(left, rowBottom - 11, left + kSwatchWidth, rowBottom);
}

// Only drawn sectors have a swatch to hit; rows outside the charted span give an empty hit.
ComponentsSwatchHit ComponentsChart::SwatchAt(Point point) const
{
    const int32_t row = RowAtPoint(point);
    const int32_t k = SectorOfRow(row);
    if (k < 0)
        return {};
    if (rings.positive[size_t(k)].drawn && IsPointInRect(point, placement.positive.swatchColumn))
        return {row, 1};
    if (rings.negative[size_t(k)].drawn && IsPointInRect(point, placement.negative.swatchColumn))
        return {row, -1};
    return {};
}

// The row's bottom is one row height below its top, which is what SwatchSlot expects.
Rect ComponentsChart::SwatchRect(int32_t row, int32_t sign) const
{
    const int32_t k = SectorOfRow(row);
    if (k < 0)
        return Rect{};
    const bool positive = sign > 0;
    const RingSector& sector = positive ? rings.positive[size_t(k)] : rings.negative[size_t(k)];
    const Rect& column = positive ? placement.positive.swatchColumn : placement.negative.swatchColumn;
    return SwatchSlot(sector, area.top + (row - firstVisibleRow + 1) * kRowHeight, column.left);
}

Region ComponentsChart::HighlightRegion(int32_t row) const
{
    Region region;
    const int32_t k = SectorOfRow(row);
    if (k >= 0) {
        AddSectorRegion(region, rings, placement.positive, k);
        AddSectorRegion(region, rings, placement.negative, k);
    }
    return region;
}

// Extends over the following list rows while they are deeper. For list depths {1,2,3,2,1} from row
// 0 this gives 3; a row out of range gives -1.
int32_t ComponentsChart::LastSubtreeRow(int32_t row) const
{
    if (row < 0 || row >= int32_t(rows.size()))
        return -1;
    const LevelTree& tree = result.Tree();
    const int32_t depth = tree.Row(rows[size_t(row)]).depth;
    int32_t last = row;
    while (last + 1 < int32_t(rows.size()) && tree.Row(rows[size_t(last + 1)]).depth > depth)
        ++last;
    return last;
}

// The row's band down to its subtree's last row, plus its wedges in both discs, cut to the area.
// The band's top is kept within one pixel above the area and its bottom at kListBottom.
Region ComponentsChart::HotRegion(int32_t row) const
{
    const int32_t last = LastSubtreeRow(row);
    if (last < 0)
        return Region{};
    int32_t left = placement.titleColumn.left;
    // When a focus other than the top heads the charted rows, the band starts at its indent,
    // lining up with FocusFrame.
    if (!rows.empty() && focus != 0 && rows[size_t(chartedFirst)] == focus)
        left += result.Tree().Row(focus).depth * settings.indentStyle * 6 - 1;
    const int32_t top = area.top + (row - firstVisibleRow) * kRowHeight;
    const int32_t bottom = area.top + (last + 1 - firstVisibleRow) * kRowHeight;
    Region hot(MakeRect(left, std::max<int32_t>(top, area.top - 1), placement.positive.swatchColumn.right - 1,
                        std::min<int32_t>(bottom, kListBottom)));
    hot.Union(HighlightRegion(row));
    hot.Intersect(Region(area));
    return hot;
}

// Nothing is framed while the focus is the top node or the charted span starts at the top row.
// With indent style 2 and a focus at depth 3, the left edge is the title column's plus 35. A focus
// row scrolled above the list puts the top at the area's top.
Rect ComponentsChart::FocusFrame() const
{
    if (rows.empty() || rows[size_t(chartedFirst)] == 0 || focus == 0)
        return Rect{};
    const int32_t first = firstVisibleRow;
    const int32_t r0 = chartedFirst;
    const int32_t r1 = chartedFirst + ChartedCount();
    const int32_t focusDepth = result.Tree().Row(rows[size_t(r0)]).depth;
    const int32_t left = placement.titleColumn.left + focusDepth * settings.indentStyle * 6 - 1;
    const int32_t right = placement.positive.swatchColumn.right - 1;
    const int32_t top = r0 >= first ? area.top + (r0 - first) * kRowHeight : area.top;
    const int32_t bottom = r1 < first + (kListBottom - area.top) / kRowHeight ? area.top + (r1 - first) * kRowHeight
                                                                              : kListBottom;
    // Focus rows scrolled wholly above the list have no frame.
    if (bottom <= top)
        return Rect{};
    Rect frame = MakeRect(left, top, right, bottom);
    OutsetRect(frame, 1);
    return frame;
}

// Measured in Geneva10, the style DrawClipped's drawer writes the labels in, so the label places
// fit the drawn text.
std::vector<RingLabelPlace> ComponentsChart::SectorLabels(const RingPlacement& ring) const
{
    StyleScope style(GetPresetStyle(PresetStyle::Geneva10));
    const int32_t mode = settings.chartStyle;
    return LayOutRingLabels(
        rings, ring, mode, [mode](double fraction) { return PercentText(fraction, mode, 0); }, DrawnWidth);
}

// Empty when the totals bars are off. The widths are measured in Helvetica10, the style DrawTotals
// draws in, each the wider of the positive and negative texts.
TotalsBarsLayout ComponentsChart::TotalsBars() const
{
    if (!settings.chartOption)
        return {};
    StyleScope style(GetPresetStyle(PresetStyle::Helvetica10));
    TotalsBarsInput input;
    input.rect = placement.totalsBars;
    input.positiveTotal = rings.positiveTotal;
    input.negativeTotal = rings.negativeTotal;
    input.netTotal = netTotal;
    input.valueTextWidth = std::max(DrawnWidth(FormatChartValue(rings.positiveTotal)),
                                    DrawnWidth(FormatChartValue(rings.negativeTotal)));
    input.percentTextWidth = std::max(DrawnWidth(TotalsPercent(rings.positiveTotal)),
                                      DrawnWidth(TotalsPercent(rings.negativeTotal)));
    return LayOutTotalsBars(input);
}

std::string ComponentsChart::TotalsPercent(double total) const
{
    // A share of a net total of zero, or of what rounding left of totals that cancel out, has no
    // meaning: no percentage, rather than "inf" or a figure of seventeen digits.
    if (IsNegligibleWhole(netTotal, std::fabs(rings.positiveTotal) + std::fabs(rings.negativeTotal)))
        return {};
    return PercentText(total / netTotal, settings.chartStyle, 2);
}

// With depth 2, style 1 indents 20 pixels and style 2 indents 37; any other style indents 7 at
// every depth.
int32_t ComponentsChart::TreeIndent(int32_t depth) const
{
    switch (settings.indentStyle) {
    case 1: return depth * 6 + 8;
    case 2: return depth * 12 + 13;
    default: return 7;
    }
}

std::string ComponentsChart::DefaultRowLabel(int32_t treeRow) const
{
    // A copy of the row whose depth is zeroed, so AppendLevelRowCells adds no indent; the label is
    // the second cell's text, or empty with fewer cells.
    LevelRow row = result.Tree().Row(treeRow);
    row.depth = 0;  // the indent is the chart's own
    std::vector<ResultCell> cells;
    AppendLevelRowCells(base, row, cells);
    return cells.size() > 1 ? cells[1].text : std::string();
}

// --- Drawing ----------------------------------------------------------------------------------------

void ComponentsChart::DrawSwatch(const RingSector& sector, int32_t rowBottom, int32_t columnLeft, int32_t colour) const
{
    // A drawn sector gets a filled, framed slot one pixel shorter. Otherwise its share is written
    // as a percentage in a slightly wider slot: with totals only, a swatch column past the first
    // shows the subtree's band; otherwise it shows the node's own span. A quarter of kFullTurn
    // shows 25 per cent.
    Rect slot = SwatchSlot(sector, rowBottom, columnLeft);
    if (sector.drawn) {
        slot.bottom -= 1;
        FillAndFrameRect(slot, 1, colour);
        return;
    }
    // Too thin a wedge to see: its share as text instead.
    const double span = rings.totalsOnly && sector.swatchColumn > 0 ? sector.subtreeEnd - sector.start
                                                                     : sector.ownEnd - sector.start;
    if (!(span > 0.0))
        return;
    slot.left -= 5;
    slot.right += 1;
    slot.top -= 1;
    StyleScope style(ValueStyle());
    DrawTextInRect(slot, PercentText(span / kFullTurn, 3, 1));
}

void ComponentsChart::DrawRow(int32_t row, int32_t top) const
{
    // The marker hook sees the whole title cell before the label is drawn; a label whose indent
    // leaves no room is skipped.
    const int32_t treeRow = rows[size_t(row)];
    const bool selected = row >= selectedFirst && row <= selectedLast;
    const int32_t textColour = selected ? kSelectedTextColour : kColorBlack;
    const Rect titleRect = MakeRect(placement.titleColumn.left, top, placement.titleColumn.right, top + kRowHeight);
    SetTextColour(textColour);
    if (rowMarker)
        rowMarker(treeRow, titleRect);
    Rect labelRect = titleRect;
    labelRect.left = ClampCoordinate(labelRect.left + TreeIndent(result.Tree().Row(treeRow).depth));
    if (labelRect.left < labelRect.right)
        DrawTextInRect(labelRect, rowLabel ? rowLabel(treeRow) : DefaultRowLabel(treeRow));

    const double value = RowShownValue(treeRow);
    {
        StyleScope style(ValueStyle());
        // A selected row keeps the selected text colour; otherwise the value takes its sign colour
        // when the mode asks for one.
        if (!selected && settings.colourMode != SignColouring::None)
            SetTextColour(ValueColour(value, settings.colourMode));
        const Rect valueRect = MakeRect(placement.valueColumn.left, top, placement.valueColumn.right, top + kRowHeight);
        DrawTextInRect(valueRect, FormatChartValue(value));
        SetTextColour(textColour);
    }
    // Rows outside the charted span draw no swatches.
    const int32_t k = SectorOfRow(row);
    if (k >= 0) {
        const int32_t colour = ChartColour(treeRow);
        DrawSwatch(rings.positive[size_t(k)], top + kRowHeight, placement.positive.swatchColumn.left, colour);
        DrawSwatch(rings.negative[size_t(k)], top + kRowHeight, placement.negative.swatchColumn.left, colour);
    }
    SetTextColour(kColorBlack);
}

void ComponentsChart::DrawTotals() const
{
    const TotalsBarsLayout bars = TotalsBars();
    if (!bars.drawn)
        return;
    // Positive, net and negative in that order; the net total has no percentage.
    const double values[3] = {rings.positiveTotal, netTotal, rings.negativeTotal};
    std::array<std::string, 3> texts;
    std::array<std::string, 3> percents;
    std::array<int32_t, 3> textColours{};
    for (size_t i = 0; i < 3; ++i) {
        texts[i] = FormatChartValue(values[i]);
        if (i != 1)
            percents[i] = TotalsPercent(values[i]);
        textColours[i] = ValueColour(values[i], settings.colourMode);
    }
    ChartDrawer drawer(GetPresetStyle(PresetStyle::Helvetica10));
    drawer.DrawTotalsBars(bars, texts, percents, textColours);
}

void ComponentsChart::Draw() const
{
    // Nothing is drawn without a current port; the area's clip is laid over the existing one and
    // that one is put back after.
    DrawingPort* port = CurrentPort();
    if (port == nullptr)
        return;
    // Nothing strays out of the area: a printed page's margin, the rows of the next page.
    const Region savedClip = port->Clip();
    Region clip(area);
    clip.Intersect(savedClip);
    SetClipRegion(clip);
    DrawClipped();
    SetClipRegion(savedClip);
}

void ComponentsChart::DrawClipped() const
{
    // The selection band goes under the texts, the rows before the frame and the discs, and the
    // pressed row's inversion goes last over all of them; the caller's text colour is put back at
    // the end.
    StyleScope titleStyle(TextStyle{});
    const int32_t savedFore = GetDrawingState().view->fore;
    const int32_t listRight = placement.positive.swatchColumn.right;
    // The selected rows' band, under their texts.
    const int32_t rowEnd = std::min<int32_t>(visibleRowEnd, int32_t(rows.size()));
    for (int32_t row = std::max(selectedFirst, firstVisibleRow); row <= selectedLast && row < rowEnd; ++row) {
        const int32_t top = area.top + (row - firstVisibleRow) * kRowHeight;
        if (top >= area.bottom)
            break;
        FillRectColor(MakeRect(area.left, top, listRight, top + kRowHeight), kSelectionColour);
    }
    for (int32_t row = firstVisibleRow; row < rowEnd; ++row) {
        const int32_t top = area.top + (row - firstVisibleRow) * kRowHeight;
        if (top >= area.bottom)
            break;
        DrawRow(row, top);
    }
    const Rect frame = FocusFrame();
    if (frame.right > frame.left)
        FrameRectWidth(frame, 1);
    {
        ChartDrawer drawer(GetPresetStyle(PresetStyle::Geneva10));
        // Indexed by sector, the same order LayOut gave the ring nodes.
        std::vector<int32_t> nodeColours(static_cast<size_t>(ChartedCount()));
        for (size_t k = 0; k < nodeColours.size(); ++k)
            nodeColours[k] = ChartColour(rows[size_t(chartedFirst) + k]);
        drawer.DrawRingChart(rings, placement.positive, nodeColours);
        drawer.DrawRingChart(rings, placement.negative, nodeColours);
        for (const RingPlacement* ring : {&placement.positive, &placement.negative}) {
            // A value of +1 or -1 picks the colour mode's positive or negative colour for each
            // disc's labels.
            const int32_t colour = ValueColour(double(ring->sign), settings.colourMode);
            drawer.DrawRingLabels(SectorLabels(*ring), colour);
        }
    }
    DrawTotals();
    // A press held on a row shows what it would act on.
    if (pressedRow >= 0)
        CurrentPort()->InvertRegion(HighlightRegion(pressedRow));
    SetTextColour(savedFore);
}

}  // namespace vek
