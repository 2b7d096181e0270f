// The chart view of a shown components window under the pointer and the keys (the components fixture's
// "One level: Accounts" over 240110-240119): a press acts only when released where it began, on the
// row's subtree rows or its wedges; a swatch opens the colour list, whose choice recolours the node.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/components/ComponentsTemplate.h"
#include "analysiswindows/AnalysisWindows.h"
#include "analysiswindows/components/ComponentsAnalysisWindow.h"
#include "analysiswindows/components/ComponentsChart.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridBodyView.h"
#include "drawing/ColorTable.h"
#include "drawing/DrawingPort.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "gui/Application.h"
#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"
#include "platform/FilePath.h"
#include "support/HeadlessInput.h"
#include "support/PinnedFonts.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

using test::ScratchFolder;

class ComponentsChartInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PinTestFonts();
        ClearError();
        application = std::make_unique<Application>(true);
        const std::string copy = folder.Write(
            "base.vkx", ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/components/components.vkx"));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
        auto* shown = dynamic_cast<ComponentsTemplate*>(base->FindTemplate("One level: Accounts"));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->Selection().SetOption("cardfrom", "240110"));
        EXPECT_TRUE(shown->Selection().SetOption("cardto", "240119"));
        shown->wOption = 3;
        window = dynamic_cast<ComponentsAnalysisWindow*>(OpenAnalysisWindow(*shown, WindowOpenBits(WindowOpen::Shown)));
        ASSERT_NE(window, nullptr);
        window->Recalculate(true);
        input.RunUntilQuiet();
        ASSERT_EQ(window->ViewMode(), int32_t(ComponentsView::Chart));
        ASSERT_EQ(window->RowCount(), 10);
    }
    void TearDown() override
    {
        while (DocumentWindow* open = DocumentWindow::First())
            delete open;
        for (Base* open : test::OpenBases())
            delete open;
        application.reset();
        ClearError();
    }

    // The chart as the window lays it out over its body view.
    std::unique_ptr<ComponentsChart> LaidOutChart() const
    {
        auto chart = std::make_unique<ComponentsChart>(window->ShownTemplate().GetBase(), window->Engine());
        std::vector<int32_t> rows;
        for (int32_t row = 0; row < window->RowCount(); ++row)
            rows.push_back(window->NodeOfRow(row));
        chart->SetRows(rows);
        chart->SetFocus(window->ChartFocus());
        chart->SetTitleWidth(window->FirstColumn()->Width());
        chart->Settings() = ChartSettingsOf(window->ShownTemplate());
        chart->AssignChartColours();
        chart->LayOut(Body());
        return chart;
    }
    Rect Body() const
    {
        const Rect bounds = window->BodyView()->Bounds();
        return MakeRect(0, 0, bounds.Width(), bounds.Height());
    }
    // A point of the body view in the window's content coordinates.
    Point InWindow(Point body) const
    {
        const Point offset = window->BodyView()->WindowOffset();
        return Point{int16_t(body.v + offset.v), int16_t(body.h + offset.h)};
    }
    void Inject(PlatformEventKind kind, Point body)
    {
        system.Inject(test::HeadlessInput::Mouse(kind, *window, InWindow(body)), window);
    }
    // The colour of a body point as the window's chart draws it.
    uint32_t ChartPixel(Point body) const
    {
        const Rect area = Body();
        std::unique_ptr<DrawingPort> picture =
            DrawingPort::DecodePng(window->ChartView()->RenderPicture(*window, area.right, area.bottom, false));
        return picture != nullptr ? picture->PixelAt(body.h, body.v) : 0x123456u;
    }
    static uint32_t Rgb(int32_t colour)
    {
        const RgbColor c = TableColor(colour);
        return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
    }

    test::Watchdog watchdog{"components chart input test", 120};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    ScratchFolder folder;
    Base* base = nullptr;
    ComponentsAnalysisWindow* window = nullptr;
};

// A press on a row acts (opens or closes it) only when released on the row's subtree rows, also
// after leaving them meanwhile.
TEST_F(ComponentsChartInputTest, APressActsOnlyWhereItIsReleased)
{
    std::unique_ptr<ComponentsChart> chart = LaidOutChart();
    const auto row = [&](int32_t shown) {
        return Point{int16_t(shown * 12 + 5), int16_t(chart->Placement().titleColumn.left + 60)};
    };
    struct Case {
        const char* what;
        std::vector<int32_t> path;  // the rows of the press, the moves and the release
        int32_t rowsAfter;
    } cases[] = {
        {"Revenue released on the next sibling's row", {5, 9}, 10},
        {"Revenue left for Costs and released back on it", {5, 9, 9, 5}, 7},
        {"Assets released on its descendant Bank", {1, 4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Inject(PlatformEventKind::MouseDown, row(c.path.front()));
        for (size_t i = 1; i < c.path.size(); ++i)
            Inject(PlatformEventKind::MouseDragged, row(c.path[i]));
        Inject(PlatformEventKind::MouseUp, row(c.path.back()));
        input.RunUntilQuiet();
        EXPECT_EQ(window->RowCount(), c.rowsAfter);
    }
    EXPECT_FALSE(IsErrorPending());
}

// Cash's swatch (row 3, black) opens the colour list on black; brown, typed and taken with Return,
// is then Cash's in its swatch and its wedge; Escape keeps black.
TEST_F(ComponentsChartInputTest, ASwatchChoosesItsNodesColour)
{
    std::unique_ptr<ComponentsChart> chart = LaidOutChart();
    const Rect slot = chart->SwatchRect(3, 1);
    const Point swatch{int16_t((slot.top + slot.bottom) / 2), int16_t((slot.left + slot.right) / 2)};
    const int32_t k = chart->SectorOfRow(3);
    const RingSector& sector = chart->Rings().positive[size_t(k)];
    const RingPlacement& disc = chart->Placement().positive;
    const double middle = (sector.start + sector.ownEnd) / 2;
    const Point wedge{int16_t(disc.centre.v - std::lround(std::cos(middle) * disc.radius * 0.7)),
                      int16_t(disc.centre.h + std::lround(std::sin(middle) * disc.radius * 0.7))};
    ASSERT_EQ(ChartPixel(swatch), Rgb(10));
    ASSERT_EQ(ChartPixel(wedge), Rgb(10));
    struct Case {
        const char* what;
        std::vector<uint32_t> keys;
        int32_t colour;
    } cases[] = {
        {"Escape", {27}, 10},
        {"typing brown and Return", {'B', 'r', 13}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list stays open after the click's release and takes the keys that follow.
        Inject(PlatformEventKind::MouseDown, swatch);
        Inject(PlatformEventKind::MouseUp, swatch);
        for (uint32_t key : c.keys) {
            PlatformEvent event;
            event.kind = PlatformEventKind::KeyDown;
            event.character = key;
            system.Inject(event, window);
        }
        input.RunUntilQuiet();
        EXPECT_EQ(ChartPixel(swatch), Rgb(c.colour));
        EXPECT_EQ(ChartPixel(wedge), Rgb(c.colour));
        EXPECT_EQ(window->RowCount(), 10) << "a swatch toggles nothing";
    }
}

}  // namespace
}  // namespace vek
