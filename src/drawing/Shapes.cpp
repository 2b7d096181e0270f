// Shapes: one implementation of the families over a shape descriptor; the black-and-white print path
// draws each layer into a print-resolution offscreen and lays its coverage onto the page.
#include "drawing/Shapes.h"

#include <cmath>

#include "drawing/DrawingState.h"
#include "drawing/Offscreen.h"
#include "drawing/PenKeeper.h"

namespace vek {

namespace {

// Sends the shape to the port's paint call for its kind. The Region case dereferences s.region, so
// callers first reject shapes for which Shape::IsEmpty is true, which covers a null region.
void PaintOn(DrawingPort& port, const Shape& s)
{
    switch (s.kind) {
    case Shape::Kind::Rectangle:
        port.PaintRect(s.rect);
        break;
    case Shape::Kind::Oval:
        port.PaintOval(s.rect);
        break;
    case Shape::Kind::RoundRect:
        port.PaintRoundRect(s.rect, s.cornerSize);
        break;
    case Shape::Kind::Region:
        port.PaintRegion(*s.region);
        break;
    }
}

// Same dispatch as PaintOn, to the erase calls; ClearShape uses it on the screen path.
void EraseOn(DrawingPort& port, const Shape& s)
{
    switch (s.kind) {
    case Shape::Kind::Rectangle:
        port.EraseRect(s.rect);
        break;
    case Shape::Kind::Oval:
        port.EraseOval(s.rect);
        break;
    case Shape::Kind::RoundRect:
        port.EraseRoundRect(s.rect, s.cornerSize);
        break;
    case Shape::Kind::Region:
        port.EraseRegion(*s.region);
        break;
    }
}

// Same dispatch again, to the frame calls, drawn with whatever pen size the port has at the time;
// FrameWithWidth sets that size when it needs to.
void FrameOn(DrawingPort& port, const Shape& s)
{
    switch (s.kind) {
    case Shape::Kind::Rectangle:
        port.FrameRect(s.rect);
        break;
    case Shape::Kind::Oval:
        port.FrameOval(s.rect);
        break;
    case Shape::Kind::RoundRect:
        port.FrameRoundRect(s.rect, s.cornerSize);
        break;
    case Shape::Kind::Region:
        port.FrameRegion(*s.region);
        break;
    }
}

// Frame with a width on the current port (screen path).
void FrameWithWidth(DrawingPort& port, const Shape& s, int32_t width)
{
    // A negative width means no frame at all, which is how FillShape asks MixShape for a fill
    // alone by passing -1. Widths 0 and 1 both frame with the port's pen size left as it is, so a
    // width of 0 still draws a frame.
    if (width < 0)
        return;
    if (width > 1) {
        // The pen-size change is made under a PenKeeper for this port, which lives only until the
        // return just below.
        PenKeeper keep(port);
        port.SetPenSize(width, width);
        FrameOn(port, s);
        return;
    }
    FrameOn(port, s);
}

// The shape mapped into the print offscreen, corner sizes scaled with it.
struct MappedShape {
    // A copy of the descriptor with its rect and corner size in offscreen coordinates; for Region
    // shapes, shape.region points at the region member next to it rather than at the caller's
    // region.
    Shape shape;
    Region region;
};

MappedShape MapShape(const OffscreenDrawing& context, const Shape& s)
{
    MappedShape m;
    m.shape = s;
    m.shape.rect = MapToOffscreen(context, s.rect);
    // Corner sizes scale by the same factor as the rect, e.g. a corner of 8 with a factor of 4
    // becomes 32, so the rounded corners keep their proportion at print resolution.
    m.shape.cornerSize = s.cornerSize * context.factor;
    if (s.kind == Shape::Kind::Region) {
        // Only Region shapes carry a region to map; for the other kinds the region member stays
        // default and unused.
        m.region = MapToOffscreen(context, *s.region);
        m.shape.region = &m.region;
    }
    return m;
}

// True only for black-and-white print output; every other output kind takes the direct drawing
// paths below.
bool PrintingBlackWhite() { return GetDrawingState().outputKind == OutputKind::PrintBlackWhite; }

enum class PrintLayer { Fill, Mix, Clear };

// The print path of fill, mix and clear: the area is made opaque white first, then the colour (or the
// frame only, for clear) is laid over it.
void PrintShape(const Shape& s, PrintLayer layer, int32_t width, int32_t a, int32_t b)
{
    OffscreenDrawing context;
    // If the offscreen's rect comes back empty, nothing is drawn and the function returns at once.
    if (BeginOffscreenRect(context, s.rect).IsEmpty())
        return;
    MappedShape m = MapShape(context, s);
    DrawingPort& world = *CurrentPort();
    world.SetForeColor(TableColor(kColorBlack));
    PaintOn(world, m.shape);
    CopyOffscreenDrawing(context, kOffscreenBitClear);
    // A negative width stays as it is so that "no frame" survives the scaling; otherwise the width
    // grows with the resolution, e.g. width 2 at factor 4 gives 8.
    int32_t scaledWidth = width >= 0 ? width * context.factor : width;
    if (layer == PrintLayer::Clear) {
        if (width >= 0) {
            // With width 0 the scaled width is also 0, so std::max raises it to 1 and the cleared
            // area still gets a one-offscreen-pixel frame; a negative width skips both the frame
            // and the second copy.
            FrameWithWidth(world, m.shape, std::max(scaledWidth, 1));
            CopyOffscreenDrawing(context, kOffscreenKeepFore);
        }
    } else {
        // The black set for the white pass is replaced by the foreground colour of the port saved
        // when the offscreen began, so the mix is laid in the caller's colour.
        world.SetForeColor(context.savedPort->ForeColor());
        // The colour layer goes through MixShape with the mapped shape and the scaled width, so
        // fill and frame are drawn at offscreen resolution before the copy.
        MixShape(m.shape, scaledWidth, a, b);
        CopyOffscreenDrawing(context, kOffscreenKeepFore);
    }
    CloseOffscreenDrawing(context);
}

}  // namespace

// A Region shape is empty when it has no region or its region is empty; every other kind is judged
// by its rect alone, so cornerSize plays no part.
bool Shape::IsEmpty() const
{
    if (kind == Kind::Region)
        return region == nullptr || region->IsEmpty();
    return rect.IsEmpty();
}

// Frames only, never fills; a negative width, a missing port or an empty shape draws nothing.
void FrameShape(const Shape& shape, int32_t width)
{
    DrawingPort* port = CurrentPort();
    if (port == nullptr || width < 0 || shape.IsEmpty())
        return;
    if (!PrintingBlackWhite()) {
        FrameWithWidth(*port, shape, width);
        return;
    }
    OffscreenDrawing context;
    // On the print path the shape's rect sets the offscreen's extent; an empty result means there
    // is nothing to draw.
    if (BeginOffscreenRect(context, shape.rect).IsEmpty())
        return;
    MappedShape m = MapShape(context, shape);
    DrawingPort& world = *CurrentPort();
    // port was taken before the offscreen began, so its foreground colour is the caller's, and it
    // is carried onto the port that is current now.
    world.SetForeColor(port->ForeColor());
    // Width 0 is raised to 1 before scaling, so e.g. width 0 at factor 3 frames 3 offscreen pixels
    // wide, the same as width 1.
    FrameWithWidth(world, m.shape, std::max(width, 1) * context.factor);
    CopyOffscreenDrawing(context, kOffscreenKeepFore);
    CloseOffscreenDrawing(context);
}

void FillShape(const Shape& shape, int32_t color)
{
    // Any output other than screen goes through MixShape with width -1, a fill with no frame and
    // both mix colours the same; MixShape itself decides whether the black-and-white print path
    // applies.
    if (GetDrawingState().outputKind != OutputKind::Screen) {
        MixShape(shape, -1, color, color);
        return;
    }
    DrawingPort* port = CurrentPort();
    if (port == nullptr || shape.IsEmpty())
        return;
    PenKeeper keep(*port);
    SetForeColorMix(color, color);
    PaintOn(*port, shape);
}

void FillAndFrameShape(const Shape& shape, int32_t width, int32_t color)
{
    // Only black-and-white printing is routed to MixShape here, which fills and frames in one call
    // with the width passed through; other print kinds draw directly as the screen does.
    if (PrintingBlackWhite()) {
        MixShape(shape, width, color, color);
        return;
    }
    DrawingPort* port = CurrentPort();
    if (port == nullptr || shape.IsEmpty())
        return;
    {
        // The fill sits in its own block so that the PenKeeper's scope ends before the frame is
        // drawn.
        PenKeeper keep(*port);
        SetForeColorMix(color, color);
        PaintOn(*port, shape);
    }
    FrameWithWidth(*port, shape, width);
}

// Fills with the mix of colorA and colorB and then frames at width; a negative width leaves the
// frame out. On the black-and-white print path both layers go through PrintShape instead.
void MixShape(const Shape& shape, int32_t width, int32_t colorA, int32_t colorB)
{
    DrawingPort* port = CurrentPort();
    if (port == nullptr || shape.IsEmpty())
        return;
    if (PrintingBlackWhite()) {
        PrintShape(shape, PrintLayer::Mix, width, colorA, colorB);
        return;
    }
    {
        PenKeeper keep(*port);
        SetForeColorMix(colorA, colorB);
        PaintOn(*port, shape);
    }
    FrameWithWidth(*port, shape, width);
}

void ClearShape(const Shape& shape, int32_t width)
{
    DrawingPort* port = CurrentPort();
    if (port == nullptr || shape.IsEmpty())
        return;
    if (PrintingBlackWhite()) {
        // Clear passes no colours: PrintShape only whitens the area and, for a width of 0 or more,
        // frames it.
        PrintShape(shape, PrintLayer::Clear, width, 0, 0);
        return;
    }
    // On screen the area is erased first and the frame drawn after, so the erase does not wipe the
    // frame.
    EraseOn(*port, shape);
    FrameWithWidth(*port, shape, width);
}

void FrameOvalShape(const Rect& r)
{
    if (DrawingPort* port = CurrentPort())
        port->FrameOval(r);
}

void FrameRoundRectShape(const Rect& r, int32_t corner)
{
    if (DrawingPort* port = CurrentPort())
        port->FrameRoundRect(r, corner);
}

// Draws the top edge from right to left, then the left edge down. Right and bottom are exclusive,
// so the lines end at right - 1 and bottom - 1; for rect (0, 0, 10, 10) the corners touched are
// (9, 0), (0, 0) and (0, 9).
void DrawTopLeftEdges(const Rect& rect)
{
    DrawingPort* port = CurrentPort();
    if (port == nullptr || rect.IsEmpty())
        return;
    port->MoveTo(rect.right - 1, rect.top);
    port->LineTo(rect.left, rect.top);
    port->LineTo(rect.left, rect.bottom - 1);
}

void DrawBottomRightEdges(const Rect& rect)
{
    DrawingPort* port = CurrentPort();
    if (port == nullptr || rect.IsEmpty())
        return;
    // Starts at the same top-right pixel as DrawTopLeftEdges but goes down the right edge and then
    // left along the bottom, so the two together trace the whole rim.
    port->MoveTo(rect.right - 1, rect.top);
    port->LineTo(rect.right - 1, rect.bottom - 1);
    port->LineTo(rect.left, rect.bottom - 1);
}

void FrameRectShadow(const Rect& rect)
{
    DrawingPort* port = CurrentPort();
    if (port == nullptr || rect.IsEmpty())
        return;
    port->FrameRect(rect);
    // The shadow lies one pixel outside the frame, at column right and row bottom, and starts 2
    // pixels in from the top and left; for rect (0, 0, 10, 10) it runs from (10, 2) down to (10,
    // 10) and across to (2, 10).
    port->MoveTo(rect.right, rect.top + 2);
    port->LineTo(rect.right, rect.bottom);
    port->LineTo(rect.left + 2, rect.bottom);
}

void FrameRectPattern(const Rect& rect)
{
    DrawingPort* port = CurrentPort();
    if (port == nullptr || rect.IsEmpty())
        return;
    PenKeeper keep(*port);
    SetPenPatternAligned(FixedPenPattern(FixedPen::Dotted));
    port->FrameRect(rect);
}

void FrameRegionPattern(const Region& region)
{
    DrawingPort* port = CurrentPort();
    if (port == nullptr || region.IsEmpty())
        return;
    PenKeeper keep(*port);
    SetPenPatternAligned(FixedPenPattern(FixedPen::Dotted));
    port->FrameRegion(region);
}

void FrameRectXor(const Rect& rect)
{
    DrawingPort* port = CurrentPort();
    if (port == nullptr || rect.IsEmpty())
        return;
    PenKeeper keep(*port);
    SetPenPatternAligned(FixedPenPattern(FixedPen::Dotted));
    // Xor mode over the dotted pattern means that framing the same rect a second time inverts the
    // same pixels back.
    port->SetPenMode(PenMode::Xor);
    port->FrameRect(rect);
}

// Turns the rect into a region so that rects and regions share one highlight call with the table's
// highlight colour.
void HiliteRect(const Rect& rect) { HiliteRegion(Region(rect)); }

void HiliteRegion(const Region& region)
{
    if (DrawingPort* port = CurrentPort())
        port->HiliteRegion(region, TableColor(kColorHighlight));
}

void PaintPolygon(std::span<const Point> points)
{
    DrawingPort* port = CurrentPort();
    if (port == nullptr)
        return;
    // The interior is painted and the outline then framed, both with the port's current pen; an
    // empty point list is passed on as it is.
    port->PaintPolygon(points);
    port->FramePolygon(points);
}

void DrawLine(Point from, Point to)
{
    if (DrawingPort* port = CurrentPort()) {
        port->MoveTo(from.h, from.v);
        port->LineTo(to.h, to.v);
    }
}

void DrawLineRel(int32_t h, int32_t v, int32_t dh, int32_t dv)
{
    if (DrawingPort* port = CurrentPort()) {
        port->MoveTo(h, v);
        port->LineTo(h + dh, v + dv);
    }
}

void DrawThickLine(int32_t h, int32_t v, int32_t dh, int32_t dv, int32_t penWidth, int32_t penHeight)
{
    DrawingPort* port = CurrentPort();
    if (port == nullptr)
        return;
    double lineWidth = GetDrawingState().printLineWidth;
    // The start is pulled back by half the pen size scaled by the print line width and rounded
    // down, e.g. pen 4 by 4 at a line width of 1.0 gives a shift of 2 each way, moving the stroke
    // up and left by about half its size.
    int32_t backH = int32_t(std::floor(penWidth * lineWidth * 0.5));
    int32_t backV = int32_t(std::floor(penHeight * lineWidth * 0.5));
    PenKeeper keep(*port);
    port->SetPenSize(penWidth, penHeight);
    port->MoveTo(h - backH, v - backV);
    port->LineTo(h - backH + dh, v - backV + dv);
    port->SetPenSize(1, 1);
}

namespace {

void PatternLine(int32_t h, int32_t v, int32_t dh, int32_t dv, LineStyle style)
{
    DrawingPort* port = CurrentPort();
    if (port == nullptr)
        return;
    PenKeeper keep(*port);
    // Dashed picks the dashed pen; Dotted and Xor both use the dotted pen, and Xor also switches
    // the pen mode below.
    SetPenPatternAligned(FixedPenPattern(style == LineStyle::Dashed ? FixedPen::Dashed : FixedPen::Dotted));
    port->SetPenSize(1, 1);
    port->SetPenMode(style == LineStyle::Xor ? PenMode::Xor : PenMode::Copy);
    port->MoveTo(h, v);
    port->LineTo(h + dh, v + dv);
}

}  // namespace

void DrawHLinePattern(int32_t h, int32_t v, int32_t length, LineStyle style)
{
    // The end point is length - 1 past the start, so a length of 5 at h = 10 ends at h = 14; zero
    // and negative lengths draw nothing.
    if (length > 0)
        PatternLine(h, v, length - 1, 0, style);
}

void DrawVLinePattern(int32_t h, int32_t v, int32_t length, LineStyle style)
{
    if (length > 0)
        PatternLine(h, v, 0, length - 1, style);
}

void PenPath::LineBy(int32_t dh, int32_t dv)
{
    // Segments are stored as offsets from the previous point, not as absolute points; current is
    // kept clamped so later LineTo and MoveTo calls measure from a valid coordinate.
    segments.push_back(Segment{dv, dh, false});
    current = Point{ClampCoordinate(current.v + dv), ClampCoordinate(current.h + dh)};
}

// Turns the absolute target into an offset from current, e.g. current (5, 5) and LineTo(8, 5)
// record dh 3, dv 0.
void PenPath::LineTo(int32_t h, int32_t v) { LineBy(h - current.h, v - current.v); }

void PenPath::MoveBy(int32_t dh, int32_t dv)
{
    segments.push_back(Segment{dv, dh, true});
    current = Point{ClampCoordinate(current.v + dv), ClampCoordinate(current.h + dh)};
}

void PenPath::MoveTo(int32_t h, int32_t v) { MoveBy(h - current.h, v - current.v); }

void PenPath::Offset(int32_t dh, int32_t dv)
{
    // Only start and current move: the segments are relative, so shifting the start carries the
    // whole path with it.
    start = Point{ClampCoordinate(start.v + dv), ClampCoordinate(start.h + dh)};
    current = Point{ClampCoordinate(current.v + dv), ClampCoordinate(current.h + dh)};
}

void PenPath::Draw() const
{
    DrawingPort* port = CurrentPort();
    if (port == nullptr)
        return;
    // The path is replayed from start by summing the stored offsets; move segments reposition the
    // pen without drawing, the rest draw lines.
    int32_t h = start.h;
    int32_t v = start.v;
    port->MoveTo(h, v);
    for (const Segment& s : segments) {
        h += s.dh;
        v += s.dv;
        if (s.move)
            port->MoveTo(h, v);
        else
            port->LineTo(h, v);
    }
}

}  // namespace vek
