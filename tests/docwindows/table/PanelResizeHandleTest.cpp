// PanelResizeHandleTest: the panel buttons as they are drawn: the up arrow that collapses an open
// panel and the down arrow that opens a collapsed one.
#include "docwindows/table/PanelResizeHandle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "docwindows/table/TableWindow.h"
#include "gui/Application.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "support/GoldenPicture.h"
#include "support/HeadlessInput.h"
#include "support/PinnedFonts.h"

namespace vek {
namespace {

constexpr int32_t kSmallPanel = 30;

// A window of nothing but its panel, an empty header and an empty grid: only the buttons draw.
class HandleWindow final : public TableWindow {
public:
    explicit HandleWindow(Base& base)
        : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 70, 90}, nullptr, &base, WindowOpen::Shown)
    {
        new ColumnHeader(*this, 0, 40);
        SetResizableBorders(uint32_t(GridBorder::Panel));
        CreateGridViews(0, 4, 0);
        FinishConstruction();
    }
    ~HandleWindow() override { PrepareDestruction(); }
    int32_t GetPanelHeight() override { return kSmallPanel; }
    void FormatRow(int32_t, RowRecord&) override {}
};

class PanelResizeHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PinTestFonts();
        ResetMouseState();
        application = std::make_unique<Application>(true);
        window = std::make_unique<HandleWindow>(base);
        window->Update();
        input.RunUntilQuiet();
    }
    void TearDown() override
    {
        window.reset();
        application.reset();
    }
    void ExpectPicture(const std::string& name)
    {
        window->Invalidate();
        input.RunUntilQuiet();
        test::ExpectMatchesGoldenPicture(window->RenderPng(), VEK_SOURCE_DIR "/tests/fixtures/docwindows/" + name + ".png",
                                         name);
    }

    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
    std::unique_ptr<HandleWindow> window;
};

TEST_F(PanelResizeHandleTest, TheButtonsDrawTheirArrows)
{
    ExpectPicture("PanelHandleCollapse");
    window->PressPanelButton(PanelButton::Collapse);
    ASSERT_EQ(window->PanelHeight(), 1);
    ExpectPicture("PanelHandleOpen");
}

}  // namespace
}  // namespace vek
