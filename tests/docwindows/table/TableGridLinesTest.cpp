// TableGridLinesTest: the grid settings as the grid draws them: a line along the bottom of each row the
// row-lines setting names, and a line at the right edge of each cell of the data rows with the column
// lines on; and the frame of an inactive window's selection, drawn over the rows. Read from the pixels of
// the drawn window (rows without text, so no font is involved).
#include "docwindows/table/TablePanelControls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/TableWindow.h"
#include "drawing/DrawingPort.h"
#include "gui/Application.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "support/HeadlessInput.h"
#include "support/PinnedFonts.h"

namespace vek {
namespace {

constexpr int32_t kLinesRowHeight = 12;
constexpr int32_t kLinesColumnWidth = 50;

class LinesTableWindow final : public TableWindow {
public:
    explicit LinesTableWindow(Base& base) : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 200, 200}, nullptr, &base, WindowOpen::Shown)
    {
        new ColumnHeader(*this, 0, kLinesColumnWidth);
        new ColumnHeader(*this, 0, kLinesColumnWidth);
        SetRowCount(12);
        SetFirstDataRow(2);
        CreateGridViews(10, 10, 0);
        FinishConstruction();
    }
    ~LinesTableWindow() override { PrepareDestruction(); }
    int32_t GetRowHeight(int32_t) override { return kLinesRowHeight; }
    void FormatRow(int32_t, RowRecord& record) override { record.background = rowBackground; }

    int32_t rowBackground = -1;
};

class TableGridLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PinTestFonts();
        ResetMouseState();
        application = std::make_unique<Application>(true);
        window = std::make_unique<LinesTableWindow>(base);
        input.RunUntilQuiet();
    }
    void TearDown() override
    {
        window.reset();
        application.reset();
    }
    // The drawn window; and whether the pixel at body-view coordinates differs from the background.
    void Draw()
    {
        window->Invalidate();
        input.RunUntilQuiet();
        picture = DrawingPort::DecodePng(window->RenderPng());
        ASSERT_NE(picture, nullptr);
    }
    bool IsLine(int32_t x, int32_t y) const
    {
        const OriginSize body = window->BodyView()->Frame();
        const uint32_t background = picture->PixelAt(body.left + kLinesColumnWidth / 2, body.top + 3);
        return picture->PixelAt(body.left + x, body.top + y) != background;
    }
    // The bottom line of a row, in the middle of the first column.
    bool RowLined(int32_t row) const { return IsLine(kLinesColumnWidth / 2, kLinesRowHeight * row + kLinesRowHeight - 1); }
    // The right edge of the first column, in the middle of a row.
    bool ColumnLined(int32_t row) const { return IsLine(kLinesColumnWidth - 1, kLinesRowHeight * row + 5); }

    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
    std::unique_ptr<LinesTableWindow> window;
    std::unique_ptr<DrawingPort> picture;
};

TEST_F(TableGridLinesTest, RowsAndColumnsAreLinedAsTheSettingsSay)
{
    Draw();
    for (int32_t row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(RowLined(row)) << "no lines by default";
        EXPECT_FALSE(ColumnLined(row));
    }
    // Every 2nd row, counted from the row before the first data row (row 1, n = 0).
    window->SetGridSetting(kRowLinesSetting, 2);
    window->SetGridSetting(kColumnLinesSetting, 1);
    Draw();
    const bool lined[] = {false, true, false, true, false, true};
    for (int32_t row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(RowLined(row), lined[row]);
        EXPECT_EQ(ColumnLined(row), row >= 2) << "column lines on the data rows only";
    }
}

// Guards against the fault of an inactive window's selection frame drawn before the rows: a row with a
// background of its own covered it. The frame is drawn by the second pass, over the rows.
TEST_F(TableGridLinesTest, AnInactiveWindowFramesItsSelectionOverTheRows)
{
    window->rowBackground = 13;
    window->SelectCell(2, 0, SelectionExtend::No);
    window->SelectCell(3, 0, SelectionExtend::Yes);
    (void)window->SetActive(false);
    ASSERT_FALSE(window->IsActive());
    Draw();
    const Rect first = window->GetCellRect(2, 0);
    const OriginSize body = window->BodyView()->Frame();
    const int32_t x = body.left + kLinesColumnWidth / 2;
    const uint32_t rowColour = picture->PixelAt(x, body.top + first.top + kLinesRowHeight / 2);
    EXPECT_NE(picture->PixelAt(x, body.top + first.top), rowColour) << "the frame's top edge";
    EXPECT_EQ(picture->PixelAt(x, body.top + first.top - kLinesRowHeight / 2), rowColour) << "the row above has no frame";
}

}  // namespace
}  // namespace vek
