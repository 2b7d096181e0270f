// DrawingPort: QuickDraw-like pixel drawing on Cairo, without antialiasing, so that every shape covers
// exactly the pixels whose centres it holds and frames, inversions and XOR feedback stay exact.
#include "drawing/DrawingPort.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <utility>

#include "drawing/CairoStreams.h"
#include "platform/FilePath.h"
#include "platform/ForkFile.h"

namespace vek {

namespace {

// Every row byte has all bits set, so all 64 pixels of the tile are on. SetSource compares the pen
// pattern with this to use a plain colour instead of a tiled source.
constexpr PenPattern kSolidPattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Channels are 16-bit, 0 to 65535, and Cairo takes 0.0 to 1.0, so 65535 becomes 1.0 and 32768
// about 0.5.
void SetRgb(cairo_t* cr, RgbColor c) { cairo_set_source_rgb(cr, c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0); }

// Keeps the high byte of each 16-bit channel and packs them as 0xRRGGBB, the pixel layout without
// alpha. Red 0xFFFF, green 0x8000 and blue 0 give 0xFF8000.
uint32_t PackRgb(RgbColor c) { return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | (c.blue >> 8); }

// The same colour, fully opaque, as an ARGB32 pixel.
uint32_t Argb(RgbColor c) { return 0xFF000000u | PackRgb(c); }

// An 8 × 8 repeating source: bit 1 pixels take `on`, bit 0 pixels `off` (0 = transparent).
CairoPatternHandle MakePatternSource(const PenPattern& bits, uint32_t on, uint32_t off)
{
    CairoSurfaceHandle tile(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8));
    if (cairo_surface_status(tile.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Flushing before touching the pixels and marking them dirty afterwards keeps Cairo's view of
    // the tile in step with the direct writes.
    cairo_surface_flush(tile.get());
    unsigned char* data = cairo_image_surface_get_data(tile.get());
    int stride = cairo_image_surface_get_stride(tile.get());
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        // Bit 7 of each row byte is the leftmost pixel, so a row of 0xAA turns on x = 0, 2, 4 and
        // 6. Callers pass only opaque colours or 0, so the premultiplied ARGB32 format needs no
        // scaling.
        for (int x = 0; x < 8; ++x)
            row[x] = (bits[size_t(y)] & (0x80 >> x)) != 0 ? on : off;
    }
    cairo_surface_mark_dirty(tile.get());
    // The pattern takes its own reference to the tile.
    CairoPatternHandle pattern(cairo_pattern_create_for_surface(tile.get()));
    // Repeat tiles the 8 × 8 cell over any shape, and nearest filtering keeps each bit a hard
    // pixel.
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    return pattern;
}

void AddEllipse(cairo_t* cr, double left, double top, double right, double bottom)
{
    // Draws a unit circle scaled by the half-extents about the centre. Restoring the transform
    // afterwards leaves the path as drawn. A zero or negative half-extent adds nothing, so a frame
    // whose inner ellipse vanishes fills the whole oval.
    double rx = (right - left) / 2.0;
    double ry = (bottom - top) / 2.0;
    if (rx <= 0.0 || ry <= 0.0)
        return;
    cairo_save(cr);
    cairo_translate(cr, left + rx, top + ry);
    cairo_scale(cr, rx, ry);
    // A new sub-path keeps the arc from being joined by a line to a point already on the path,
    // which the second ellipse of FrameOval needs.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * std::numbers::pi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void AddRoundRect(cairo_t* cr, double left, double top, double right, double bottom, double ovalW, double ovalH)
{
    double w = right - left;
    double h = bottom - top;
    if (w <= 0.0 || h <= 0.0)
        return;
    // Each corner radius is half the corner size, capped at half the side. A 100 × 40 rectangle
    // with a corner of 60 gets rx 30 and ry 20.
    double rx = std::min(ovalW, w) / 2.0;
    double ry = std::min(ovalH, h) / 2.0;
    // FrameRoundRect can pass a shrunken corner size that is zero or negative for its inner edge,
    // which then becomes a square-cornered hole.
    if (rx <= 0.0 || ry <= 0.0) {
        cairo_rectangle(cr, left, top, w, h);
        return;
    }
    auto corner = [&](double cx, double cy, double a0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0.0, 0.0, 1.0, a0, a0 + std::numbers::pi / 2.0);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    // The four quarter arcs run clockwise from the top right. cairo_arc joins each arc to the last
    // with a straight line, and those lines are the sides.
    corner(right - rx, top + ry, -std::numbers::pi / 2.0);
    corner(right - rx, bottom - ry, 0.0);
    corner(left + rx, bottom - ry, std::numbers::pi / 2.0);
    corner(left + rx, top + ry, std::numbers::pi);
    cairo_close_path(cr);
}

void AddRegion(cairo_t* cr, const Region& region)
{
    // The rectangles are added in local coordinates; the context's translation takes them to the
    // device.
    for (int32_t i = 0, n = region.RectCount(); i < n; ++i) {
        Rect r = region.RectAt(i);
        cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    }
}

}  // namespace

std::unique_ptr<DrawingPort> DrawingPort::CreateImage(int32_t width, int32_t height, DepthRecord depth,
                                                      Background background)
{
    // A width or height outside 1 to 32767 gives no port.
    if (width < 1 || height < 1 || width > 32767 || height > 32767)
        return nullptr;
    bool transparent = background == Background::Transparent;
    // Without a transparent background the surface has no alpha channel.
    CairoSurfaceHandle surface(
        cairo_image_surface_create(transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    std::unique_ptr<DrawingPort> port(new DrawingPort());
    port->surface = std::move(surface);
    port->context.reset(cairo_create(port->surface.get()));
    port->width = width;
    port->height = height;
    port->depth = depth;
    // The frame runs from 0, 0 to the port's height and width.
    port->frame = Rect{0, 0, ClampCoordinate(height), ClampCoordinate(width)};
    port->clip.SetRect(port->frame);
    // A new image surface starts all zero, so an opaque port is painted white first, while a
    // transparent one stays fully clear.
    if (!transparent) {
        cairo_set_source_rgb(port->context.get(), 1.0, 1.0, 1.0);
        cairo_paint(port->context.get());
    }
    return port;
}

// A recording keeps drawing as commands over the frame's extents. Width and height are clamped at
// zero for an inverted frame. The pixel methods below turn away recordings, and HiliteRegion
// inverts on them instead of touching pixels.
std::unique_ptr<DrawingPort> DrawingPort::CreateRecording(const Rect& frame)
{
    cairo_rectangle_t extents{double(frame.left), double(frame.top), double(std::max(frame.Width(), 0)),
                              double(std::max(frame.Height(), 0))};
    CairoSurfaceHandle surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    std::unique_ptr<DrawingPort> port(new DrawingPort());
    port->surface = std::move(surface);
    port->context.reset(cairo_create(port->surface.get()));
    port->recording = true;
    port->width = std::max(frame.Width(), 0);
    port->height = std::max(frame.Height(), 0);
    port->frame = frame;
    port->depth = DepthRecord{8, 1};
    port->clip.SetRect(frame);
    return port;
}

DrawingPort::~DrawingPort() = default;

Rect DrawingPort::PortBounds() const
{
    // The frame moved by the origin, giving the port's bounds in the local coordinates callers
    // draw in.
    Rect r = frame;
    ShiftRect(r, origin.h, origin.v);
    return r;
}

void DrawingPort::SetOrigin(int32_t h, int32_t v)
{
    // Point is built vertical first.
    origin = Point{ClampCoordinate(v), ClampCoordinate(h)};
    Invalidate();
}

void DrawingPort::SetClip(const Region& region)
{
    clip = region;
    Invalidate();
}

void DrawingPort::SetClipRect(const Rect& rect)
{
    clip.SetRect(rect);
    Invalidate();
}

void DrawingPort::SetPenPattern(const PenPattern& pattern) { penPattern = pattern; }

void DrawingPort::SetPenSize(int32_t h, int32_t v)
{
    // Negative sizes become 0, and LineTo draws nothing while either side is 0.
    penSize = Point{ClampCoordinate(std::max(v, 0)), ClampCoordinate(std::max(h, 0))};
}

void DrawingPort::PenNormal()
{
    penSize = Point{1, 1};
    penMode = PenMode::Copy;
    penPattern = kSolidPattern;
}

void DrawingPort::MoveTo(int32_t h, int32_t v) { penLocation = Point{ClampCoordinate(v), ClampCoordinate(h)}; }

Rect DrawingPort::ToDevice(const Rect& rect) const
{
    Rect r = rect;
    ShiftRect(r, -origin.h, -origin.v);
    // Reverses the shift of PortBounds and cuts the result to the frame, so it lies within the
    // surface.
    return IntersectRects(r, frame);
}

// Clip, translation, antialiasing and fill rule are set once and kept while `prepared` holds.
// SetOrigin, SetClip, SetClipRect and MakeTransparent call Invalidate after changing what this
// setup uses. Each call still starts a fresh path, so no shape picks up a leftover one.
cairo_t* DrawingPort::PreparedContext()
{
    if (!prepared) {
        cairo_reset_clip(context.get());
        cairo_identity_matrix(context.get());
        // Subtracting the origin turns local coordinates into device ones. The clip region is
        // added after this, so it too is given in local coordinates.
        cairo_translate(context.get(), -origin.h, -origin.v);
        cairo_new_path(context.get());
        AddRegion(context.get(), clip);
        cairo_clip(context.get());
        cairo_set_antialias(context.get(), CAIRO_ANTIALIAS_NONE);
        // Under even-odd filling a second, inner path becomes a hole, which is how the Frame
        // methods fill only a rim.
        cairo_set_fill_rule(context.get(), CAIRO_FILL_RULE_EVEN_ODD);
        prepared = true;
    }
    cairo_new_path(context.get());
    return context.get();
}

void DrawingPort::SetSource(bool erase)
{
    cairo_t* cr = context.get();
    // Each call starts from OVER, so the DIFFERENCE of an Xor pen does not carry over to the next
    // shape.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (erase) {
        SetRgb(cr, backColor);
        return;
    }
    // A patterned Copy pen paints the off bits in the background colour. Or and Bic leave the off
    // bits transparent, so what lies below shows through.
    bool solid = penPattern == kSolidPattern;
    CairoPatternHandle source;
    switch (penMode) {
    case PenMode::Copy:
        if (solid)
            SetRgb(cr, foreColor);
        else
            source = MakePatternSource(penPattern, Argb(foreColor), Argb(backColor));
        break;
    case PenMode::Or:
        if (solid)
            SetRgb(cr, foreColor);
        else
            source = MakePatternSource(penPattern, Argb(foreColor), 0);
        break;
    case PenMode::Xor:
        // DIFFERENCE against white turns each channel c into 1 − c. Drawing the same shape twice
        // therefore restores the pixels, as XOR feedback needs.
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        if (solid)
            cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        else
            source = MakePatternSource(penPattern, 0xFFFFFFFFu, 0);
        break;
    // Bic paints the background colour where the pen's bits are on.
    case PenMode::Bic:
        if (solid)
            SetRgb(cr, backColor);
        else
            source = MakePatternSource(penPattern, Argb(backColor), 0);
        break;
    }
    if (source != nullptr)
        cairo_set_source(cr, source.get());
}

void DrawingPort::FillPath() { cairo_fill(context.get()); }

template <typename AddPath>
void DrawingPort::FillShape(bool erase, AddPath addPath)
{
    // The path comes first, then the source, then the fill. Setting the source leaves the path
    // alone, and the fill consumes it.
    cairo_t* cr = PreparedContext();
    addPath(cr);
    SetSource(erase);
    FillPath();
}

void DrawingPort::PaintRect(const Rect& rect)
{
    if (rect.IsEmpty())
        return;
    FillShape(false, [&](cairo_t* cr) {
        cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    });
}

void DrawingPort::EraseRect(const Rect& rect)
{
    if (rect.IsEmpty())
        return;
    FillShape(true, [&](cairo_t* cr) {
        cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    });
}

// Going through InvertRegion ignores the pen's mode and pattern, so the rectangle is always
// inverted.
void DrawingPort::InvertRect(const Rect& rect) { InvertRegion(Region(rect)); }

void DrawingPort::FrameRect(const Rect& rect)
{
    if (rect.IsEmpty())
        return;
    // Under even-odd filling the outer rectangle and the one inset by the pen make a ring: a 10 ×
    // 10 rectangle with a 1 × 1 pen fills 100 − 64 = 36 pixels. When the inset is empty, the whole
    // rectangle is filled.
    FillShape(false, [&](cairo_t* cr) {
        cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
        Rect inner = rect;
        InitRect(inner, rect.left + penSize.h, rect.top + penSize.v, rect.right - penSize.h, rect.bottom - penSize.v);
        if (!inner.IsEmpty())
            cairo_rectangle(cr, inner.left, inner.top, inner.Width(), inner.Height());
    });
}

void DrawingPort::PaintOval(const Rect& rect)
{
    if (rect.IsEmpty())
        return;
    FillShape(false, [&](cairo_t* cr) {
        AddEllipse(cr, rect.left, rect.top, rect.right, rect.bottom);
    });
}

void DrawingPort::EraseOval(const Rect& rect)
{
    if (rect.IsEmpty())
        return;
    FillShape(true, [&](cairo_t* cr) {
        AddEllipse(cr, rect.left, rect.top, rect.right, rect.bottom);
    });
}

void DrawingPort::FrameOval(const Rect& rect)
{
    if (rect.IsEmpty())
        return;
    FillShape(false, [&](cairo_t* cr) {
        AddEllipse(cr, rect.left, rect.top, rect.right, rect.bottom);
        // The inner ellipse is inset by the pen on each side and cut out by the even-odd rule.
        AddEllipse(cr, rect.left + penSize.h, rect.top + penSize.v, rect.right - penSize.h, rect.bottom - penSize.v);
    });
}

void DrawingPort::PaintRoundRect(const Rect& rect, int32_t cornerSize)
{
    if (rect.IsEmpty())
        return;
    FillShape(false, [&](cairo_t* cr) {
        AddRoundRect(cr, rect.left, rect.top, rect.right, rect.bottom, cornerSize, cornerSize);
    });
}

void DrawingPort::EraseRoundRect(const Rect& rect, int32_t cornerSize)
{
    if (rect.IsEmpty())
        return;
    FillShape(true, [&](cairo_t* cr) {
        AddRoundRect(cr, rect.left, rect.top, rect.right, rect.bottom, cornerSize, cornerSize);
    });
}

void DrawingPort::FrameRoundRect(const Rect& rect, int32_t cornerSize)
{
    if (rect.IsEmpty())
        return;
    FillShape(false, [&](cairo_t* cr) {
        AddRoundRect(cr, rect.left, rect.top, rect.right, rect.bottom, cornerSize, cornerSize);
        // The inner corner shrinks by twice the pen so the rim keeps the pen's thickness round the
        // curve: a corner of 16 with a 2 × 2 pen gives 12.
        AddRoundRect(cr, rect.left + penSize.h, rect.top + penSize.v, rect.right - penSize.h, rect.bottom - penSize.v,
                     cornerSize - 2 * penSize.h, cornerSize - 2 * penSize.v);
    });
}

void DrawingPort::PaintRegion(const Region& region)
{
    if (region.IsEmpty())
        return;
    FillShape(false, [&](cairo_t* cr) {
        AddRegion(cr, region);
    });
}

void DrawingPort::EraseRegion(const Region& region)
{
    if (region.IsEmpty())
        return;
    FillShape(true, [&](cairo_t* cr) {
        AddRegion(cr, region);
    });
}

void DrawingPort::InvertRegion(const Region& region)
{
    if (region.IsEmpty())
        return;
    cairo_t* cr = PreparedContext();
    AddRegion(cr, region);
    // The operator returns to OVER afterwards so later fills composite normally.
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void DrawingPort::FrameRegion(const Region& region)
{
    if (region.IsEmpty())
        return;
    // The frame is what erosion by the pen takes away: pixels whose pen-sized neighbourhood leaves
    // the region.
    Region inner(region);
    // A pixel stays inner only if the region shifted by the pen in all eight directions still
    // covers it. For a 10 × 10 square and a 1 × 1 pen, the shifts leave the 8 × 8 square inside,
    // and the frame is the 36-pixel ring around it.
    for (int32_t dv = -1; dv <= 1; ++dv) {
        for (int32_t dh = -1; dh <= 1; ++dh) {
            if (dv == 0 && dh == 0)
                continue;
            Region shifted(region);
            shifted.Offset(dh * penSize.h, dv * penSize.v);
            inner.Intersect(shifted);
        }
    }
    Region frameRegion(region);
    frameRegion.Subtract(inner);
    PaintRegion(frameRegion);
}

void DrawingPort::PaintPolygon(std::span<const Point> points)
{
    // Fewer than three points enclose no area.
    if (points.size() < 3)
        return;
    FillShape(false, [&](cairo_t* cr) {
        // Filled under the even-odd rule, so where a self-crossing outline overlaps itself an even
        // number of times the area stays unfilled.
        cairo_move_to(cr, points[0].h, points[0].v);
        for (size_t i = 1; i < points.size(); ++i)
            cairo_line_to(cr, points[i].h, points[i].v);
        cairo_close_path(cr);
    });
}

void DrawingPort::FramePolygon(std::span<const Point> points)
{
    if (points.empty())
        return;
    // Each edge is a pen stroke from LineTo, and the last one returns to the first point, so the
    // outline is closed and the pen ends where it started.
    MoveTo(points[0].h, points[0].v);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].h, points[i].v);
    LineTo(points[0].h, points[0].v);
}

void DrawingPort::LineTo(int32_t h, int32_t v)
{
    Point from = penLocation;
    // The pen moves even when it has no size to draw with.
    MoveTo(h, v);
    if (penSize.h <= 0 || penSize.v <= 0)
        return;
    // The area the pen's rectangle sweeps: the convex hull of its two end positions.
    int32_t pw = penSize.h;
    int32_t ph = penSize.v;
    std::array<std::array<double, 2>, 8> corners{{{double(from.h), double(from.v)},
                                                  {double(from.h + pw), double(from.v)},
                                                  {double(from.h), double(from.v + ph)},
                                                  {double(from.h + pw), double(from.v + ph)},
                                                  {double(h), double(v)},
                                                  {double(h + pw), double(v)},
                                                  {double(h), double(v + ph)},
                                                  {double(h + pw), double(v + ph)}}};
    // Sorting by h, then v, lets the two chains below run from the leftmost to the rightmost
    // corner.
    std::sort(corners.begin(), corners.end());
    auto cross = [](const std::array<double, 2>& o, const std::array<double, 2>& a, const std::array<double, 2>& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    std::array<std::array<double, 2>, 16> hull{};
    size_t k = 0;
    for (const auto& p : corners) {
        // Lower chain: points are dropped while the last two and the new one fail to turn left.
        // cross ≤ 0 also drops collinear and duplicate corners, which occur for horizontal,
        // vertical and zero-length lines.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // Upper chain, walking back from the second-to-last corner; `lower` keeps the finished lower
    // chain from being popped. The hull ends on its first point again, which the drawing loop
    // leaves out.
    for (size_t i = corners.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], corners[i]) <= 0)
            --k;
        hull[k++] = corners[i];
    }
    // From (0, 0) to (10, 0) with a 1 × 1 pen, the hull is (0, 0), (11, 0), (11, 1), (0, 1), which
    // covers pixels 0 to 10 of row 0, both ends included.
    FillShape(false, [&](cairo_t* cr) {
        cairo_move_to(cr, hull[0][0], hull[0][1]);
        for (size_t i = 1; i + 1 < k; ++i)
            cairo_line_to(cr, hull[i][0], hull[i][1]);
        cairo_close_path(cr);
    });
}

void DrawingPort::HiliteRegion(const Region& region, RgbColor highlight)
{
    // A recording has no pixels to compare, so highlighting becomes inversion.
    if (recording) {
        InvertRegion(region);
        return;
    }
    // The region is clipped in local coordinates, moved to device coordinates and cut to the
    // frame, so every pixel visited lies in the surface's buffer.
    Region area(region);
    area.Intersect(clip);
    area.Offset(-origin.h, -origin.v);
    IntersectRegionWithRect(area, frame);
    if (area.IsEmpty())
        return;
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    uint32_t back = PackRgb(backColor);
    uint32_t high = PackRgb(highlight);
    for (int32_t i = 0, n = area.RectCount(); i < n; ++i) {
        Rect r = area.RectAt(i);
        for (int32_t y = r.top; y < r.bottom; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride);
            for (int32_t x = r.left; x < r.right; ++x) {
                // Only exact matches swap: background pixels take the highlight colour, highlight
                // pixels take the background, and all others stay, so a second call restores the
                // first. Alpha is ignored when reading and set opaque when writing.
                uint32_t pixel = row[x] & 0xFFFFFF;
                if (pixel == back)
                    row[x] = 0xFF000000u | high;
                else if (pixel == high)
                    row[x] = 0xFF000000u | back;
            }
        }
    }
    cairo_surface_mark_dirty(surface.get());
}

void DrawingPort::CopyFrom(const DrawingPort& source, const Rect& sourceRect, const Rect& destRect, Transfer transfer,
                           RgbColor color)
{
    if (sourceRect.IsEmpty() || destRect.IsEmpty())
        return;
    cairo_t* cr = PreparedContext();
    // The destination clip and the scaling apply only to this copy, up to the restore.
    cairo_save(cr);
    cairo_rectangle(cr, destRect.left, destRect.top, destRect.Width(), destRect.Height());
    cairo_clip(cr);
    cairo_translate(cr, destRect.left, destRect.top);
    // Maps the source rectangle onto the destination. A 200 × 100 source into a 100 × 50
    // destination scales by 0.5 on each axis, sampling every other source pixel.
    double sx = double(destRect.Width()) / sourceRect.Width();
    double sy = double(destRect.Height()) / sourceRect.Height();
    cairo_scale(cr, sx, sy);
    // Point (0, 0) in the scaled space becomes the source rectangle's top left in the source
    // surface's device coordinates.
    double srcLeft = double(sourceRect.left) - source.origin.h;
    double srcTop = double(sourceRect.top) - source.origin.v;
    CairoPatternHandle pattern(cairo_pattern_create_for_surface(source.surface.get()));
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, srcLeft, srcTop);
    cairo_pattern_set_matrix(pattern.get(), &m);
    // Nearest pixels: a print offscreen shrinks by a whole factor, and blending would grey its edges.
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    switch (transfer) {
    case Transfer::Copy:
        // SOURCE replaces the destination, alpha included, while Or keeps the default OVER, so
        // transparent source pixels leave the destination unchanged.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source(cr, pattern.get());
        cairo_paint(cr);
        break;
    case Transfer::Or:
        cairo_set_source(cr, pattern.get());
        cairo_paint(cr);
        break;
    case Transfer::ColorThroughMask:
        // Paints the colour wherever the source has alpha, ignoring the source's own colours.
        SetRgb(cr, color);
        cairo_mask(cr, pattern.get());
        break;
    }
    cairo_restore(cr);
}

void DrawingPort::MakeTransparent()
{
    // The clip is lifted only for the clear, so the whole surface becomes transparent. The restore
    // brings back the operator and clip.
    cairo_save(context.get());
    cairo_reset_clip(context.get());
    cairo_set_operator(context.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(context.get());
    cairo_restore(context.get());
    Invalidate();
}

namespace {

struct PngSource {
    std::string_view bytes;
    size_t position = 0;
};

cairo_status_t ReadFromView(void* closure, unsigned char* data, unsigned int length)
{
    auto* source = static_cast<PngSource*>(closure);
    // position never passes the size, so the subtraction cannot wrap, and a request for more bytes
    // than remain fails the decode.
    if (source->bytes.size() - source->position < length)
        return CAIRO_STATUS_READ_ERROR;
    std::copy_n(source->bytes.data() + source->position, length, data);
    source->position += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::unique_ptr<DrawingPort> DrawingPort::DecodePng(std::string_view bytes)
{
    PngSource source{bytes};
    CairoSurfaceHandle png(cairo_image_surface_create_from_png_stream(ReadFromView, &source));
    if (cairo_surface_status(png.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // The decoded pixels are painted into a new port of the same size made with the default
    // arguments of CreateImage. A size CreateImage refuses gives nullptr.
    std::unique_ptr<DrawingPort> port =
        CreateImage(cairo_image_surface_get_width(png.get()), cairo_image_surface_get_height(png.get()));
    if (port != nullptr) {
        cairo_set_source_surface(port->context.get(), png.get(), 0, 0);
        cairo_paint(port->context.get());
    }
    return port;
}

void DrawingPort::SetPixel(int32_t x, int32_t y, uint32_t rgb)
{
    if (recording || x < 0 || y < 0 || x >= width || y >= height)
        return;
    // Writes outside the image or on a recording are ignored. Flushing before and marking dirty
    // after keeps Cairo in step with the direct write.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    // Only the low 24 bits of rgb are kept, and the pixel is made opaque.
    reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride)[x] = 0xFF000000u | (rgb & 0xFFFFFF);
    cairo_surface_mark_dirty(surface.get());
}

uint32_t DrawingPort::PixelAt(int32_t x, int32_t y) const
{
    // Outside the image and on a recording the answer is 0.
    if (recording || x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    // Alpha is masked off, giving 0xRRGGBB in the form PackRgb builds.
    return reinterpret_cast<const uint32_t*>(data + ptrdiff_t(y) * stride)[x] & 0xFFFFFF;
}

std::string DrawingPort::EncodePng() const
{
    std::string out;
    cairo_surface_flush(surface.get());
    if (!recording) {
        // A failed write empties the output, so callers get empty bytes rather than part of a
        // file.
        if (cairo_surface_write_to_png_stream(surface.get(), AppendToCairoString, &out) != CAIRO_STATUS_SUCCESS)
            out.clear();
        return out;
    }
    if (width < 1 || height < 1)
        return out;
    // A recording is first replayed into an ARGB image of its size. Painting at minus the frame's
    // top left puts the frame's corner at pixel (0, 0).
    CairoSurfaceHandle image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    {
        CairoContextHandle cr(cairo_create(image.get()));
        cairo_set_source_surface(cr.get(), surface.get(), -frame.left, -frame.top);
        cairo_paint(cr.get());
    }
    if (cairo_surface_write_to_png_stream(image.get(), AppendToCairoString, &out) != CAIRO_STATUS_SUCCESS)
        out.clear();
    return out;
}

std::string DrawingPort::EncodePdf() const
{
    std::string out;
    if (!recording || width < 1 || height < 1)
        return out;
    // Only recordings encode to PDF, and image ports give empty bytes. The page measures the
    // port's width and height in PDF points.
    CairoSurfaceHandle pdf(cairo_pdf_surface_create_for_stream(AppendToCairoString, &out, width, height));
    {
        // The page is drawn and its context released before the surface is finished.
        CairoContextHandle cr(cairo_create(pdf.get()));
        cairo_set_source_surface(cr.get(), surface.get(), -frame.left, -frame.top);
        cairo_paint(cr.get());
        cairo_show_page(cr.get());
    }
    // Finishing writes the rest of the document through AppendToCairoString, and the status read
    // afterwards covers every append.
    cairo_surface_finish(pdf.get());
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS)
        out.clear();
    return out;
}

bool DrawingPort::SavePng(const FilePath& path) const
{
    std::string bytes = EncodePng();
    // Empty bytes mean the encoding failed, and no file is opened.
    if (bytes.empty())
        return false;
    ForkFile file;
    if (!file.OpenForWrite(path))
        return false;
    file.Write(bytes.data(), int64_t(bytes.size()));
    file.SetSize();
    file.Close();
    // Success is read from the file once, after it is closed.
    return !file.HasFailed();
}

}  // namespace vek
