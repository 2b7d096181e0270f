// IconButtonStripTest: cells, pressing and releasing, and the action sent, headless.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "drawing/DrawingPort.h"
#include "gui/Application.h"
#include "gui/Window.h"
#include "gui/containers/IconButtonStrip.h"
#include "support/HeadlessInput.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

class StripOwner final : public Window {
public:
    // FinishConstruction runs once the window is built and PrepareDestruction before it is torn
    // down, one after the other, as the other windows in these tests do.
    StripOwner() : Window(1, OriginSize{100, 100, 200, 300}, 0, nullptr, false) { FinishConstruction(); }
    ~StripOwner() override { PrepareDestruction(); }
    // Counts each action the strip sends. The check on the id confirms that only the strip,
    // created with id 1, sends one.
    CommandTarget* ControlAction(Control& control) override
    {
        EXPECT_EQ(control.ControlId(), 1);
        ++actions;
        return this;
    }
    int32_t actions = 0;
};

class IconButtonStripTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ResetMouseState();
        application = std::make_unique<Application>(true);
        owner = new StripOwner;
        // The list ends with 0, and the next test expects only seven of its nine icons to be kept.
        const int32_t icons[] = {5800, 5801, 5802, 5803, 5804, 5805, 5806, 5807, 5811, 0};
        strip = new IconButtonStrip(*owner, OriginSize{20, 20, 24, 100}, 1, icons, 5800, true);
        owner->Update();
    }
    void TearDown() override { application.reset(); }

    // Points are {v, h}. Row 32 is the middle of the 24-high strip placed at 20, and each cell's
    // middle is 12 pixels into it at a 28-pixel pitch. For example, Cell(2) gives {32, 88}.
    static Point Cell(int32_t index) { return Point{int16_t(20 + 12), int16_t(20 + index * 28 + 12)}; }

    test::Watchdog watchdog{"icon strip test", 60};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    StripOwner* owner = nullptr;
    IconButtonStrip* strip = nullptr;
};

TEST_F(IconButtonStripTest, KeepsSevenIconsAndFindsThemByCell)
{
    EXPECT_EQ(strip->IconCount(), 7);
    // Six full pitches plus the last cell's 25 pixels make 193.
    EXPECT_EQ(strip->Bounds().Width(), 6 * 28 + 25);
    struct Case {
        Point point;
        bool inside;
        int32_t icon;
    };
    // These are local points checked by their h. Pixels 0-23 hit the first cell and 24-27 are the
    // gap. 180 = 6 × 28 + 12 falls in the seventh cell, while 197 lies past the width of 193. With
    // the inside flag false, even a point on a cell gives 0.
    const Case cases[] = {
        {{5, 0}, true, 5800},   {{5, 23}, true, 5800}, {{5, 24}, true, 0},  {{5, 27}, true, 0},
        {{5, 28}, true, 5801},  {{5, 180}, true, 5806}, {{5, 197}, true, 0}, {{5, 30}, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.point.h);
        EXPECT_EQ(strip->IconAt(k.point, k.inside), k.icon);
    }
    EXPECT_FALSE(owner->RenderPng().empty());
}

TEST_F(IconButtonStripTest, ReleasingOverAnotherIconSelectsIt)
{
    // The drag is pressed on cell 2 and released over cell 4, whose icon is 5804. The release
    // selects it, clears the pressed icon and sends exactly one action.
    input.Drag(*owner, Cell(2), Cell(4), 4);
    EXPECT_EQ(strip->SelectedIcon(), 5804);
    EXPECT_EQ(strip->PressedIcon(), 0);
    EXPECT_EQ(owner->actions, 1);
    // Released between cells: nothing.
    input.Drag(*owner, Cell(1), Point{Cell(1).v, int16_t(Cell(1).h + 14)}, 2);
    EXPECT_EQ(strip->SelectedIcon(), 5804);
    // The selected icon again: no action.
    input.Click(*owner, Cell(4));
    EXPECT_EQ(owner->actions, 1);
    input.Click(*owner, Cell(0));
    EXPECT_EQ(strip->SelectedIcon(), 5800);
    EXPECT_EQ(owner->actions, 2);
}

// The analysis windows' tools (zoom in, zoom out, drill, select cells) and views (table, bar chart)
// each show a picture of their own, selected or not. Regression: their cells were empty squares, the
// tools and views having no pictures.
TEST_F(IconButtonStripTest, EachToolShowsItsOwnPicture)
{
    const int32_t tools[] = {4100, 4101, 4102, 4103, 3000, 3060};
    for (const int32_t selected : {4100, 4103}) {
        SCOPED_TRACE(selected);
        strip->SetIconsAndSelection(tools, selected);
        (void)owner->RenderPng();
        const DrawingPort* port = owner->Platform().Port();
        ASSERT_NE(port, nullptr);
        // Each cell's 16-pixel picture, 4 pixels inside its top-left corner, against the cell's own
        // colour just left of it.
        std::vector<std::vector<uint32_t>> pictures;
        for (int32_t i = 0; i < int32_t(std::size(tools)); ++i) {
            // Each picture starts 4 pixels into its cell. The ground is sampled one pixel left of
            // it at the strip's middle row, and the mask keeps only the red, green and blue bytes.
            const int32_t left = 20 + i * IconButtonStrip::kPitch + 4;
            const uint32_t ground = port->PixelAt(left - 1, 20 + 12) & 0xFFFFFF;
            std::vector<uint32_t> picture;
            int32_t ink = 0;
            for (int32_t y = 20 + 4; y < 20 + 20; ++y) {
                for (int32_t x = left; x < left + 16; ++x) {
                    picture.push_back(port->PixelAt(x, y) & 0xFFFFFF);
                    ink += picture.back() != ground ? 1 : 0;
                }
            }
            // At least 20 of the 256 pixels must differ from the ground, so a plain square fails.
            EXPECT_GE(ink, 20) << "tool " << tools[i];
            pictures.push_back(std::move(picture));
        }
        // Every pair of pictures must differ, so two tools that share a picture also fail.
        for (size_t a = 0; a < pictures.size(); ++a)
            for (size_t b = a + 1; b < pictures.size(); ++b)
                EXPECT_NE(pictures[a], pictures[b]) << "tools " << tools[a] << " and " << tools[b];
    }
}

}  // namespace
}  // namespace vek
