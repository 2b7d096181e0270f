// The drawing sheet: every primitive drawn headless into one image and compared with the golden image
// tests/fixtures/drawing/sheet.png. A failing comparison writes drawing-sheet-actual.png and
// drawing-sheet-difference.png into the test's build folder; after an intended change, copy the
// actual image over the golden one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>

#include "gui/DrawingRoutines.h"
#include "drawing/DrawingState.h"
#include "drawing/Fonts.h"
#include "drawing/Icons.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "drawing/Theme.h"
#include "support/GoldenPicture.h"
#include "support/PinnedFonts.h"

namespace vek {
namespace {

// The sheet's size is fixed by the golden image: a change to either dimension makes every
// comparison fail until the golden picture is replaced.
constexpr int32_t kSheetWidth = 640;
constexpr int32_t kSheetHeight = 560;

// Label leaves its 9-point Geneva style current, so each later section that draws text of its own
// sets its style first. Its 600-pixel-wide box lets a label run almost the whole sheet.
void Label(int32_t left, int32_t top, const char* text)
{
    SetTextStyle(TextStyle{9, 0, 0, kFontGeneva});
    DrawTextInRect(MakeRect(left, top, left + 600, top + 11), text);
}

void DrawColoursAndShapes()
{
    Label(4, 2, "colours 0-30");
    // Each swatch is 18 pixels wide at a 20-pixel pitch, which leaves a 2-pixel gap. The whole row
    // must end inside the 640-pixel sheet.
    for (int32_t i = 0; i < kColorCount; ++i)
        FillAndFrameRect(MakeRect(4 + i * 20, 14, 4 + i * 20 + 18, 30), 1, i);

    Label(4, 34, "frames -1 0 1 3, ovals, round rects, wedges");
    // The non-positive widths are included so that the golden image also pins what the frame
    // routine draws for them.
    int32_t widths[] = {-1, 0, 1, 3};
    for (int32_t i = 0; i < 4; ++i)
        FrameRectWidth(MakeRect(4 + i * 30, 46, 30 + i * 30, 72), widths[i]);
    FillOvalColor(MakeRect(130, 46, 170, 72), 13);
    FrameOvalWidth(MakeRect(175, 46, 215, 72), 2);
    FillOvalColorMix(MakeRect(220, 46, 260, 72), 1, 21, 21);
    FillRoundRectColor(MakeRect(265, 46, 305, 72), 12, 19);
    FrameRoundRectWidth(MakeRect(310, 46, 350, 72), 12, 3);
    // This cleared round rectangle lies inside the framed one at 310-350, so it must be drawn
    // after that frame to show.
    ClearRoundRect(MakeRect(320, 54, 340, 64), 6, 1);
    // Five boundaries give four wedges, wedge i running from angles[i] to angles[i + 1]. The last
    // ends at 2π, so together they close the circle. The centre is Point{v, h}: row 59, the middle
    // of the 46-72 band, and column 380. A radius of 13 spans rows 46 to 72 exactly.
    const double angles[] = {0.0, 1.2, 2.9, 4.4, 2 * std::numbers::pi};
    const int32_t colours[] = {13, 17, 19, 21};
    for (int32_t i = 0; i < 4; ++i) {
        Region wedge;
        WedgeRegion(wedge, Point{59, 380}, 13, angles[i], angles[i + 1]);
        FillRegionColor(wedge, colours[i]);
    }
    FillAndFrameRect(MakeRect(400, 46, 440, 72), 1, 4);
    FrameRectShadow(MakeRect(445, 46, 480, 70));
    FrameRectPattern(MakeRect(487, 46, 520, 72));
    // The xor frame overlaps the filled and framed rectangle at 400-440, so it inverts pixels that
    // are already drawn. The overlap is where the result is visible.
    FrameRectXor(MakeRect(400, 50, 430, 68));
    HiliteRect(MakeRect(525, 46, 560, 72));
    FillRectColor(MakeRect(565, 46, 600, 72), 13);
    // This cleared rectangle is drawn after the fill at 565-600, so it leaves a hole in it.
    ClearRect(MakeRect(572, 52, 594, 66), 1);

    Label(4, 76, "regions: union, intersection, difference, xor; polygon; lines");
    // A rectangle region and an oval region that partly overlap, so each of the four operations
    // gives a different shape.
    Region a(MakeRect(4, 88, 34, 112));
    Region b;
    OvalRegion(b, MakeRect(18, 96, 48, 120));
    struct Op {
        int32_t dx;
        int32_t color;
    } ops[] = {{0, 21}, {50, 13}, {100, 19}, {150, 12}};
    for (int32_t i = 0; i < 4; ++i) {
        // Each pass copies a, so the operations do not build on one another.
        Region r(a);
        switch (i) {
        case 0:
            r.Union(b);
            break;
        case 1:
            r.Intersect(b);
            break;
        case 2:
            r.Subtract(b);
            break;
        default:
            r.Xor(b);
            break;
        }
        // The offsets 0, 50, 100 and 150 set the four results side by side in the same band.
        r.Offset(ops[i].dx, 0);
        FillRegionColor(r, ops[i].color);
        FrameRegionWidth(r, 1);
    }
    // The points are {v, h}, and their order makes the outline cross itself into a five-pointed
    // star. The golden image therefore also records how the overlapped middle is filled.
    const Point star[] = {{88, 230}, {118, 240}, {98, 216}, {98, 244}, {118, 220}};
    PaintPolygon(star);
    DrawLineRel(260, 90, 40, 28);
    DrawThickLine(310, 90, 0, 28, 3, 3);
    DrawHLinePattern(320, 95, 60, LineStyle::Dotted);
    DrawHLinePattern(320, 105, 60, LineStyle::Dashed);
    DrawVLinePattern(390, 90, 28, LineStyle::Dotted);
    Region slanted;
    SlantedBoxRegion(slanted, 420, 100, 20, 18, 8, -6, 1.0);
    FillRegionColor(slanted, 5);
    // This rectangle is drawn after the slanted box, so its colour covers the box wherever the two
    // overlap.
    FillRectColor(MakeRect(410, 91, 430, 109), 11);
}

void DrawTexts()
{
    Label(4, 124, "wrapped text in every alignment; a 1001-line text");
    const char* text = "The quick brown fox jumps over the lazy dog, well-known and thirty-two words long.";
    // Value 0 is the default placement. Each later entry tries another horizontal or vertical
    // alignment, one per box, and wrapping is added to all of them.
    const uint16_t alignments[] = {0,
                                   kAlignRight,
                                   kAlignCenterH,
                                   kAlignBottom,
                                   kAlignCenterV | kAlignCenterH,
                                   kAlignRight | kAlignBottom};
    for (int32_t i = 0; i < 6; ++i) {
        // The boxes are 86 pixels wide at a 90-pixel pitch, so the sixth runs from 454 to 540,
        // clear of the tall box at 548.
        Rect box = MakeRect(4 + i * 90, 136, 90 + i * 90, 200);
        FrameRectWidth(box, 1);
        SetTextStyle(TextStyle{10, 0, uint16_t(kTextWrap | alignments[i]), kFontGeneva});
        Rect inner = box;
        // The negative outset keeps the text 2 pixels clear of the box's frame.
        OutsetRect(inner, -2);
        DrawTextInRect(inner, text);
    }
    // The 1001 lines are joined by carriage returns. That is far more than the 64-pixel-high box
    // can show, so the image pins how an overlong text is drawn in it.
    std::string lines;
    for (int32_t i = 1; i <= 1001; ++i)
        lines += "line " + std::to_string(i) + "\r";
    Rect tall = MakeRect(548, 136, 636, 200);
    FrameRectWidth(tall, 1);
    SetTextStyle(TextStyle{9, 0, kTextWrap | kFaceBold, kFontMonaco});
    DrawTextInRect(tall, lines);
    SetTextStyle(TextStyle{10, 0, 0, kFontGeneva});
    const StyleRun runs[] = {{0, 0, 10}, {6, kFaceBold, 13}, {11, kFaceItalic | kFaceUnderline, 21}};
    DrawTextInRect(MakeRect(4, 204, 300, 218), "Plain, bold and italic underlined runs", runs);
    SetTextStyle(TextStyle{12, 0, 0, kFontHelvetica});
    // The non-ASCII characters are given as UTF-8 byte escapes, so the multi-byte sequences go
    // through text drawing unchanged.
    DrawTextInRect(MakeRect(310, 204, 636, 220), "\xC3\x85ngstr\xC3\xB6m \xE2\x80\x94 caf\xC3\xA9 \xE2\x82\xAC 100");
}

void DrawIcons()
{
    Label(4, 224, "icons 5800-5852, and selected");
    // There are 27 icons to a row at a 23-pixel pitch, with rows 28 pixels apart. For example, id
    // 5830 gives i = 30, which lands at h = 4 + 3 × 23 = 73 and v = 236 + 28 = 264.
    for (int32_t id = 5800; id <= kLastStripIcon; ++id) {
        int32_t i = id - 5800;
        int32_t h = 4 + (i % 27) * 23;
        int32_t v = 236 + (i / 27) * 28;
        DrawPictureAt(h, v, id);
    }
    // The first 27 icons are drawn again, selected, in their own row. Shifting the picture's own
    // bounds keeps each icon's origin offset within its cell.
    for (int32_t id = 5800; id <= 5826; ++id) {
        Rect bounds;
        GetPictureBounds(bounds, id);
        ShiftRect(bounds, 4 + (id - 5800) * 23, 294);
        DrawIcon(bounds, id, true);
    }
}

void DrawTheme()
{
    Label(4, 314, "theme controls in each state");
    SetTextStyle(TextStyle{10, 0, 0, kFontGeneva});
    struct ButtonState {
        bool enabled, pressed, isDefault;
    } buttons[] = {{false, false, false}, {true, false, false}, {true, true, false}, {true, false, true}};
    for (int32_t i = 0; i < 4; ++i)
        DrawPushButton(MakeRect(8 + i * 70, 330, 68 + i * 70, 350), buttons[i].enabled, buttons[i].pressed,
                       buttons[i].isDefault);
    // There are 2 × 2 × 3 = 12 check box and radio pairs at a 16-pixel pitch. The last starts at
    // 264 + 11 × 16 = 440. A radio button is only turned on for the middle value, while the check
    // box gets all three values.
    int32_t x = 264;
    for (bool enabled : {false, true}) {
        for (bool pressed : {false, true}) {
            for (int32_t value = 0; value < 3; ++value) {
                DrawSmallCheckBox(MakeRect(x, 330, x + 12, 342), enabled, pressed, value);
                DrawSmallRadioButton(MakeRect(x, 346, x + 12, 358), enabled, pressed, value == 1 ? 1 : 0);
                x += 16;
            }
        }
    }
    DrawPopupButtonFrame(MakeRect(8, 364, 128, 384), true);
    DrawPopupButtonFrame(MakeRect(136, 364, 256, 384), false);
    DrawScrollBarTrack(MakeRect(264, 368, 424, 383), true, 0, 100, 30, Orientation::Horizontal, 0);
    DrawScrollBarTrack(MakeRect(264, 388, 424, 403), true, 0, 100, 100, Orientation::Horizontal, 5);
    DrawScrollBarTrack(MakeRect(264, 408, 424, 423), false, 0, 100, 30, Orientation::Horizontal, 0);
    DrawScrollBarTrack(MakeRect(600, 370, 615, 450), true, 0, 10, 0, Orientation::Vertical, 1);
    DrawScrollBarTrack(MakeRect(620, 370, 635, 450), true, 5, 5, 5, Orientation::Vertical, 0);
    DrawProgressTrack(MakeRect(8, 392, 128, 402), 45);
    DrawProgressTrack(MakeRect(136, 392, 256, 402), 500);
    Rect focused = MakeRect(12, 412, 120, 428);
    FrameRectWidth(focused, 1);
    // Two frames of nearly the same size make the two focus rings, the plain one and the inset
    // one, easy to compare.
    DrawFocusRing(focused);
    Rect inset = MakeRect(140, 412, 250, 428);
    FrameRectWidth(inset, 1);
    DrawFocusRingInset(inset);
    const TabStyle styles[] = {TabStyle::NonFront, TabStyle::NonFrontPressed, TabStyle::NonFrontInactive,
                               TabStyle::Front};
    for (int32_t i = 0; i < 4; ++i)
        DrawTab(MakeRect(472 + i * 40, 336, 504 + i * 40, 352), styles[i]);
    // Five titled tabs sit in a grid three wide. For example, state 4 falls in column 1 and row 1,
    // which gives the box 494-536 by 398-416. The returned flag is expected to be false only for
    // state 0.
    for (int32_t state = 0; state < 5; ++state)
        EXPECT_EQ(DrawTabWithTitle(MakeRect(442 + (state % 3) * 52, 372 + (state / 3) * 26, 484 + (state % 3) * 52,
                                           390 + (state / 3) * 26),
                                   "Tab", state),
                  state != 0);
}

void DrawRoutines()
{
    Label(4, 456, "drawing routines");
    DrawArrowEnabled(20, 480, 6, kArrowLeft, true);
    DrawArrowEnabled(40, 480, 6, kArrowRight, true);
    DrawArrowEnabled(60, 476, 6, kArrowUp, false);
    DrawArrowEnabled(80, 484, 6, kArrowDown, false);
    DrawEtchedLine(100, 472, 60);
    DrawEtchedLineVertical(170, 468, 30);
    DrawEtchedLineInRect(MakeRect(100, 480, 160, 500));
    DrawBevelFrame(MakeRect(180, 468, 220, 500), 30, 6);
    DrawBevelBand(MakeRect(230, 468, 270, 500), 4, 4, 8);
    DrawDoubleBevel(MakeRect(280, 468, 320, 500), 4, 30, 8, 2, 6);
    // The coloured ground is 2 pixels larger on every side than the raised frame, so the frame's
    // shading shows against it.
    FillRectColor(MakeRect(328, 466, 374, 502), 27);
    DrawRaisedFrame(MakeRect(330, 468, 372, 500));
    DrawRecessedBox(MakeRect(380, 468, 420, 500), false);
    DrawRecessedBox(MakeRect(428, 468, 468, 500), true);
    DrawCheckMark(484, 484);
    DrawDoubleChevron(504, 484);
    SetTextStyle(TextStyle{10, 0, kAlignCenterH, kFontGeneva});
    DrawTextInRectEnabled(MakeRect(520, 470, 636, 484), "enabled", true);
    DrawTextInRectEnabled(MakeRect(520, 486, 636, 500), "disabled", false);
}

TEST(DrawingSheetTest, EveryPrimitiveMatchesTheGoldenImage)
{
    // The fonts are pinned before anything is drawn, because every label and text on the sheet
    // depends on them.
    PinTestFonts();
    auto sheet = DrawingPort::CreateImage(kSheetWidth, kSheetHeight);
    ASSERT_NE(sheet, nullptr);
    {
        SavedPortState focus;
        FocusWindowObject(focus, WindowTarget{nullptr, sheet.get(), DepthRecord{32, 1}});
        // The text style is saved because the sections leave their own styles current; it is
        // restored while the focus is still held.
        TextStyle savedStyle = GetDrawingState().view->style;
        // Black on white is set and applied explicitly, so the image does not depend on whatever
        // colours were current before.
        GetDrawingState().view->fore = kColorBlack;
        GetDrawingState().view->back = kColorWhite;
        ApplyViewColors();
        // The sections draw in separate bands whose labels sit at rows 2, 34, 76, 124, 224, 314
        // and 456. Reordering the calls changes nothing unless bands come to overlap.
        DrawColoursAndShapes();
        DrawTexts();
        DrawIcons();
        DrawTheme();
        DrawRoutines();
        SetTextStyle(savedStyle);
    }
    test::ExpectMatchesGoldenPicture(sheet->EncodePng(), VEK_SOURCE_DIR "/tests/fixtures/drawing/sheet.png",
                                     "drawing-sheet");
}

}  // namespace
}  // namespace vek
