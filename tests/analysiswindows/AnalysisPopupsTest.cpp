// AnalysisPopupsTest: the value-mode popup over a kind's list of modes, the chart-colour popup
// whose names are those of the colours its swatches paint, and its list opened beside a swatch.
#include "analysiswindows/ColorPopup.h"
#include "analysiswindows/ValueModePopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisCodeLetters.h"
#include "drawing/ColorTable.h"
#include "drawing/Geometry.h"
#include "gui/Application.h"
#include "gui/Window.h"
#include "gui/lists/PopupItemRecord.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/WindowSystem.h"
#include "support/HeadlessInput.h"
#include "support/ModalRun.h"
#include "support/PinnedFonts.h"

namespace vek {
namespace {

class AnalysisPopupHost final : public Window {
public:
    AnalysisPopupHost() : Window(kKindDialogWindow, OriginSize{100, 100, 200, 300}, 0, nullptr, false) { FinishConstruction(); }
    ~AnalysisPopupHost() override { PrepareDestruction(); }
    CommandTarget* PopupNotify(PopupItemRecord& record) override
    {
        if (record.kind == PopupItemKind::Chosen)
            ++choices;
        return this;
    }
    int32_t choices = 0;
};

PopupItemRecord AnalysisPopupItem(PopupButton& popup, int32_t index)
{
    PopupItemRecord record;
    popup.InitItemRecord(record);
    popup.GetItemInfo(record, index);
    return record;
}

class AnalysisPopupsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        PinTestFonts();
        application = std::make_unique<Application>(true);
        host = new AnalysisPopupHost;
    }
    void TearDown() override
    {
        application.reset();
        EXPECT_EQ(LiveThreadCount(), 0);
    }

    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    AnalysisPopupHost* host = nullptr;
};

TEST_F(AnalysisPopupsTest, ValueModePopupsShowTheirListAndFindTheMode)
{
    // Count, Sum, Average, Maximum; the -1 ends the list.
    const int32_t list[] = {5307, 5310, 5313, 5318, -1, 5320};
    struct Case {
        const char* name;
        int32_t mode;
        int32_t item;
        int32_t current;
    };
    const Case cases[] = {
        {"the sum", 3, 1, 3},
        {"the last of the list", 11, 3, 11},
        {"a mode the list does not hold starts on the first item", 12, 0, 0},
        {"a mode after the end mark is not in the list", 13, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* popup = new ValueModePopup(*host, OriginSize{10, 10, 15, 150}, 63, list, c.mode);
        EXPECT_EQ(popup->ItemCount(), 4);
        EXPECT_EQ(popup->CurrentItem(), c.item);
        EXPECT_EQ(popup->CurrentMode(), c.current);
        EXPECT_STREQ(AnalysisPopupItem(*popup, 2).text, "Average");
    }
    auto* popup = new ValueModePopup(*host, OriginSize{30, 10, 15, 150}, 64, list, 3);
    popup->SetMode(6);
    EXPECT_EQ(popup->CurrentMode(), 6);
    EXPECT_EQ(host->choices, 0) << "SetMode tells nobody";
    popup->SetMode(14);
    EXPECT_EQ(popup->CurrentItem(), 0);
}

TEST_F(AnalysisPopupsTest, ColourPopupsNameTheColoursTheirSwatchesPaint)
{
    // Regression: the names ran in the order of another table, so the white swatch read "Black".
    struct Case {
        int32_t color;
        const char* name;
    };
    const Case cases[] = {{0, "White"}, {4, "Light grey"}, {8, "Dark grey"}, {10, "Black"}, {13, "Red"},
                          {17, "Yellow"}, {19, "Green"}, {21, "Blue"}, {22, "Dark blue"}};
    auto* popup = new ColorPopup(*host, OriginSize{10, 10, 15, 150}, 73, 13);
    EXPECT_EQ(popup->ItemCount(), kChartColorCount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        const int32_t item = ColorPopup::IndexOfColor(c.color);
        EXPECT_EQ(kChartColors[item], c.color);
        const PopupItemRecord record = AnalysisPopupItem(*popup, item);
        EXPECT_STREQ(record.text, c.name);
        EXPECT_EQ(record.icon, kPopupSwatchIcon + c.color);
    }
    // Every named colour is as light or dark as its name says: white is the lightest, black the darkest.
    EXPECT_EQ(TableColor(kChartColors[ColorPopup::IndexOfColor(0)]).red, 0xFFFF);
    EXPECT_EQ(TableColor(kChartColors[ColorPopup::IndexOfColor(10)]).red, 0);
    EXPECT_EQ(popup->CurrentColor(), 13);
}

TEST_F(AnalysisPopupsTest, AColourNotAmongTheChartColoursStartsOnWhite)
{
    for (int32_t color : {1, 23, 99, -1}) {
        SCOPED_TRACE(color);
        auto* popup = new ColorPopup(*host, OriginSize{10, 10, 15, 150}, 73, color);
        EXPECT_EQ(popup->CurrentItem(), 0);
        EXPECT_EQ(popup->CurrentColor(), 0);
    }
}

TEST_F(AnalysisPopupsTest, AColourListOpenedBesideASwatchChoosesOrLeavesTheColour)
{
    // The swatch a window would have drawn, in window coordinates; the list opens 3 pixels left of
    // its right edge with the current colour's row centred on the swatch's middle.
    const Rect swatch = MakeRect(200, 100, 216, 112);
    const Point middle{int16_t((swatch.top + swatch.bottom) / 2), int16_t(swatch.right - 3 + 20)};
    struct Case {
        const char* name;
        int32_t rowsBelow;  // a click this many rows below the current one; 0: keys instead
        std::vector<uint32_t> keys;
        int32_t itemAfter;
        int32_t choices;
    };
    const int32_t start = ColorPopup::IndexOfColor(13);
    const Case cases[] = {
        {"down and Return choose the next colour", 0, {31, 13}, start + 1, 1},
        {"Escape leaves the colour", 0, {31, 27}, start, 0},
        {"a click two rows below the current one chooses that colour", 2, {}, start + 2, 1},
        {"a click on the current colour changes nothing", 0, {}, start, 0},
        {"a click left of the list changes nothing", -1, {}, start, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host->choices = 0;
        auto* popup = new ColorPopup(*host, OriginSize{10, 10, 15, 150}, 73, 13);
        const int32_t row = popup->PopupRect().Height() - 2;
        test::ModalRun run;
        run.Start([&] { popup->PopUpAt(swatch); });
        ASSERT_TRUE(popup->IsListOpen());
        if (!c.keys.empty()) {
            // The open list takes the keys of its window.
            for (uint32_t key : c.keys) {
                PlatformEvent event;
                event.kind = PlatformEventKind::KeyDown;
                event.character = key;
                system.Inject(event, host);
            }
            input.RunUntilQuiet();
        } else if (c.rowsBelow < 0) {
            input.Click(*host, Point{middle.v, int16_t(swatch.left - 40)});
        } else {
            input.Click(*host, Point{int16_t(middle.v + c.rowsBelow * row), middle.h});
        }
        run.Finish();
        EXPECT_FALSE(popup->IsListOpen());
        EXPECT_EQ(popup->CurrentItem(), c.itemAfter);
        EXPECT_EQ(host->choices, c.choices);
        delete popup;
    }
}

}  // namespace
}  // namespace vek
