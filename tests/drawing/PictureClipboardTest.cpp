// Tests of icons' sizes, recorded pictures and their files, and the clipboard's text.
#include "drawing/Picture.h"

#include <gtest/gtest.h>

#include "foundation/services/Clipboard.h"
#include "drawing/ClipboardText.h"
#include "drawing/Icons.h"
#include "drawing/Shapes.h"

namespace vek {
namespace {

// Each pair is an id and the side of the square its bounds should have, taken at both edges of
// each range: 299 gives 32, 300 gives 16, and ids of 0, below 0 or 6000 give an empty rectangle.
TEST(PictureClipboardTest, PictureBoundsByRange)
{
    struct Case {
        int32_t id;
        int32_t size;
    } cases[] = {{0, 0},     {-4, 0},     {1, 32},    {299, 32},  {300, 16},  {383, 16},  {384, 32},
                 {1499, 32}, {1500, 16},  {2500, 32}, {3500, 16}, {4500, 16}, {5000, 8},  {5799, 8},
                 {5800, 16}, {5803, 16},  {5804, 13}, {5807, 13}, {5808, 15}, {5826, 15}, {5827, 26},
                 {5830, 26}, {5999, 26},  {6000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Rect r;
        GetPictureBounds(r, c.id);
        EXPECT_EQ(r, MakeRect(0, 0, c.size, c.size));
    }
}

TEST(PictureClipboardTest, IconsDrawInsideTheirRectangleOnly)
{
    auto port = DrawingPort::CreateImage(40, 40);
    SavedPortState focus;
    // Points drawing at the 40 by 40 image port for the rest of the test.
    FocusWindowObject(focus, WindowTarget{nullptr, port.get(), DepthRecord{}});
    for (int32_t id = kFirstStripIcon; id <= kLastStripIcon; ++id) {
        SCOPED_TRACE(id);
        // Erasing leaves every pixel 0xFFFFFF, so any other value was drawn by the icon.
        port->EraseRect(MakeRect(0, 0, 40, 40));
        DrawPictureAt(10, 10, id);
        Rect bounds;
        GetPictureBounds(bounds, id);
        int32_t inside = 0;
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 40; ++x) {
                // Bounds start at 0, so right and bottom serve as width and height; the icon is
                // placed at (10, 10).
                bool in = x >= 10 && y >= 10 && x < 10 + bounds.right && y < 10 + bounds.bottom;
                if (!in)
                    EXPECT_EQ(port->PixelAt(x, y), 0xFFFFFFu);
                else if (port->PixelAt(x, y) != 0xFFFFFFu)
                    ++inside;
            }
        }
        // Each strip icon must set at least one pixel inside its own square.
        EXPECT_GT(inside, 0);
    }
    // Beyond the strips nothing is drawn.
    port->EraseRect(MakeRect(0, 0, 40, 40));
    // These ids fall outside the strip icons; the point (8, 8) must stay white.
    DrawPictureAt(0, 0, 5853);
    DrawPictureAt(0, 0, 128);
    EXPECT_EQ(port->PixelAt(8, 8), 0xFFFFFFu);
}

TEST(PictureClipboardTest, RecordedPicturesSaveAsPngPdfAndMacPaint)
{
    PictureRecord picture;
    // A record that holds no picture encodes to an empty string.
    EXPECT_TRUE(EncodePictureFile(picture).empty());
    {
        // The block ends the recording before the picture is read.
        SavedPortState record;
        FocusPicture(record, picture, MakeRect(0, 0, 60, 40));
        FillRectColor(MakeRect(0, 0, 30, 20), kColorBlack);
        FrameOvalWidth(MakeRect(10, 10, 50, 35), 2);
    }
    ASSERT_NE(picture.picture, nullptr);
    // With the default file type the encoding is PDF, checked by its "%PDF-" header.
    std::string pdf = EncodePictureFile(picture);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    picture.fileType = kPictureTypePng;
    std::string png = EncodePictureFile(picture);
    auto decoded = DrawingPort::DecodePng(png);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->Width(), 60);
    // The point (5, 5) lies inside the black fill of 30 by 20, so it decodes as 0.
    EXPECT_EQ(decoded->PixelAt(5, 5), 0u);

    // MacPaint: always the 512-byte header and 720 packed rows, whatever the frame; the black corner
    // is in the first rows.
    picture.fileType = kPictureTypeMacPaint;
    std::string paint = EncodePictureFile(picture);
    ASSERT_GT(paint.size(), 512u);
    EXPECT_EQ(paint.substr(0, 512), std::string(512, '\0'));
    size_t position = 512;
    int32_t rows = 0;
    std::string firstRow;
    while (position < paint.size()) {
        std::string row;
        while (row.size() < 72 && position < paint.size()) {
            // This follows PackBits: a header n of 0 or more is followed by n + 1 literal bytes,
            // and a negative n by one byte repeated 1 - n times, e.g. -71 gives 72 copies.
            int8_t header = int8_t(paint[position++]);
            if (header >= 0) {
                row.append(paint, position, size_t(header) + 1);
                position += size_t(header) + 1;
            } else {
                row.append(size_t(1 - header), paint[position++]);
            }
        }
        // A row is 72 bytes, 576 pixels at one bit each.
        ASSERT_EQ(row.size(), 72u);
        if (rows == 0)
            firstRow = row;
        ++rows;
    }
    EXPECT_EQ(rows, 720);
    // Byte 0 covers pixels 0 to 7, inside the black fill, so all its bits are set; byte 10 covers
    // pixels 80 to 87, beyond the frame's 60, so it is clear.
    EXPECT_EQ(uint8_t(firstRow[0]), 0xFF);
    EXPECT_EQ(uint8_t(firstRow[10]), 0x00);

    PictureRecord copy;
    CopyPicture(picture, copy);
    EXPECT_EQ(copy.frame, picture.frame);
    ASSERT_NE(copy.picture, nullptr);
    DisposePicture(copy);
    // Disposing clears the picture and sets the file type back to kPictureTypePict.
    EXPECT_EQ(copy.picture, nullptr);
    EXPECT_EQ(copy.fileType, kPictureTypePict);
}

TEST(PictureClipboardTest, PackBitsRuns)
{
    const uint8_t row[] = {1, 1, 1, 2, 3, 4, 4};
    // 0xFE is a run of three 1s, 0x01 a literal of the two bytes 2 and 3, and 0xFF a run of two
    // 4s.
    EXPECT_EQ(PackBitsRow(row, 7), std::string("\xFE\x01\x01\x02\x03\xFF\x04", 7));
    uint8_t zeros[72] = {};
    EXPECT_EQ(PackBitsRow(zeros, 72), std::string("\xB9\x00", 2));
}

TEST(PictureClipboardTest, ClipboardTextAndLineEnds)
{
    HeadlessClipboard clipboard;
    ScopedService<ClipboardService> scope(&clipboard);
    struct Case {
        std::string_view put;
        std::string_view got;
    } cases[] = {{"a\nb", "a\rb"}, {"a\r\nb\r\n", "a\rb\r"}, {"a\rb", "a\rb"}, {"\n\n", "\r\r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.put);
        PutClipboardText(c.put);
        EXPECT_TRUE(ClipboardHasText());
        EXPECT_EQ(GetClipboardText().value_or("none"), c.got);
    }
    // Putting empty text leaves the clipboard without text, and the getter returns no value.
    PutClipboardText("");
    EXPECT_FALSE(ClipboardHasText());
    EXPECT_FALSE(GetClipboardText().has_value());

    // The reader takes a copy when made; a picture leaves nothing to read.
    PutClipboardText("one\rtwo");
    // The reader was made before "changed" was put, so it still yields "one", then "two", then
    // nothing.
    ClipboardReader reader;
    PutClipboardText("changed");
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(std::string(reader.LineStart(), size_t(reader.LineLength())), "one");
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_FALSE(reader.ReadLine());

    PictureRecord picture;
    {
        SavedPortState record;
        FocusPicture(record, picture, MakeRect(0, 0, 10, 10));
    }
    CopyPictureToScrap(picture);
    EXPECT_EQ(GetClipboardContents(), ClipboardContents::Picture);
    EXPECT_FALSE(ClipboardHasText());
    ClipboardReader empty;
    EXPECT_FALSE(empty.ReadLine());

    clipboard.PutText("from elsewhere");
    // Text put straight into the service is reported once; the second probe finds nothing new.
    EXPECT_TRUE(ProbeClipboard());
    EXPECT_FALSE(ProbeClipboard());
    EXPECT_FALSE(ScrollArrowsTogether());
    EXPECT_FALSE(UpdateScrollArrowStyle());
}

// A clipboard whose content only comes by waiting for its owner, as the desktop's does.
class WaitingClipboard final : public ClipboardService {
public:
    void PutText(std::string_view text) override { held.assign(text); }
    // Each content read counts as one wait for the owner.
    std::string GetText() override
    {
        ++waits;
        return held;
    }
    // Answers from what is held without reading the content, so it never counts a wait.
    bool OffersText() override { return !held.empty(); }
    std::string held;
    int32_t waits = 0;
};

// Menu enabling asks whether the clipboard holds text and never waits for its content: the wait runs a
// nested loop, and one run from a menu refresh dispatched another refresh that waited again inside it.
TEST(PictureClipboardTest, WhetherTheClipboardHoldsTextIsKnownWithoutWaiting)
{
    WaitingClipboard clipboard;
    ScopedService<ClipboardService> scope(&clipboard);
    const struct {
        const char* held;
        bool text;
    } cases[] = {{"", false}, {"a line", true}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        clipboard.held = c.held;
        EXPECT_EQ(ClipboardHasText(), c.text);
        (void)ProbeClipboard();
        EXPECT_EQ(clipboard.waits, 0);
    }
    clipboard.held = "pasted";
    ASSERT_TRUE(GetClipboardText().has_value()) << "pasting reads the content";
    // Reading the text for a paste is the only wait in the test.
    EXPECT_EQ(clipboard.waits, 1);
}

}  // namespace
}  // namespace vek
