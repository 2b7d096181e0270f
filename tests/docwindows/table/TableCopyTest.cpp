// TableCopyTest: the table copy's size limits (whole rows up to the limit, or the rows on screen), a
// copy that runs out of memory, which must leave the clipboard as it was, and the copy of a chart
// view, which is a picture.
#include "docwindows/table/TableWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "drawing/ClipboardText.h"
#include "drawing/DrawingPort.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/streams/TextStreams.h"
#include "gui/Application.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

// Rows of 24 bytes each ("row 00000\tcell 00000\tx" and the line end), enough for every limit.
constexpr int32_t kCopyRows = 6000;

class CopyTableWindow final : public TableWindow {
public:
    explicit CopyTableWindow(Base& base)
        : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 300, 400}, nullptr, &base, WindowOpen::DropEmpty)
    {
        for (int32_t c = 0; c < 3; ++c)
            new ColumnHeader(*this, 0, 80);
        CreateGridViews(0, 16, 0);
        SetRowCount(kCopyRows);
        FinishConstruction();
    }
    ~CopyTableWindow() override { PrepareDestruction(); }

    void FormatRow(int32_t row, RowRecord&) override
    {
        char number[8];
        std::snprintf(number, sizeof number, "%05d", row);
        FindColumn(0)->cell.text = std::string("row ") + number;
        FindColumn(1)->cell.text = std::string("cell ") + number;
        FindColumn(2)->cell.text = "x";
    }
};

class TableCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        saved = ProcessCopyTableSettings();
        ProcessCopyTableSettings() = CopyTableSettings();
        application = std::make_unique<Application>(true);
        window = std::make_unique<CopyTableWindow>(base);
    }
    void TearDown() override
    {
        MemFailAllocationsAfter(-1);
        window.reset();
        application.reset();
        ProcessCopyTableSettings() = saved;
        ClearError();
    }
    // The copy as the clipboard would get it, with the limit.
    std::string Copied(int32_t limit)
    {
        ProcessCopyTableSettings().charSetIndex = limit;
        ChunkedTextWriter writer;
        window->CopyTableAsText(writer);
        char* joined = writer.JoinChunks();
        std::string text(joined, size_t(writer.TotalSize()));
        MemFree(joined);
        return text;
    }

    CopyTableSettings saved;
    Base base{FilePath(), 1};
    std::unique_ptr<Application> application;
    std::unique_ptr<CopyTableWindow> window;
};

TEST_F(TableCopyTest, ASizeLimitStopsAfterTheRowThatReachesIt)
{
    const std::string everything = Copied(0);
    const size_t rowBytes = everything.find('\r') + 1;
    ASSERT_EQ(everything.size(), rowBytes * kCopyRows) << "every row alike, ended by CR";
    struct Case {
        int32_t limit;
        int64_t bytes;
    };
    const Case cases[] = {{1, 102400}, {2, 30720}, {3, 10240}, {4, 3072}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(CopyLimitBytes(c.limit), c.bytes);
        const std::string text = Copied(c.limit);
        // Whole rows, the first of them reaching the limit.
        ASSERT_EQ(text.size() % rowBytes, 0u);
        EXPECT_GE(int64_t(text.size()), c.bytes);
        EXPECT_LT(int64_t(text.size() - rowBytes), c.bytes);
        EXPECT_EQ(everything.compare(0, text.size(), text), 0);
    }
    EXPECT_EQ(CopyLimitBytes(kCopyVisibleRows), 0);
    EXPECT_EQ(CopyLimitBytes(9), 0) << "a limit the settings do not know copies everything";
}

TEST_F(TableCopyTest, TheVisibleRowsLimitCopiesTheRowsOnScreen)
{
    window->SetVerticalScroll(100);
    const int32_t first = window->FirstVisibleRow();
    const int32_t last = window->LastVisibleRow();
    ASSERT_EQ(first, 100);
    ASSERT_GT(last, first);
    const std::string text = Copied(kCopyVisibleRows);
    EXPECT_EQ(text.find("row 00100\t"), 0u) << text.substr(0, 40);
    // Room for any int: unoptimised, the compiler cannot tell that a row number has five digits.
    char lastRow[24];
    std::snprintf(lastRow, sizeof lastRow, "row %05d\t", last);
    EXPECT_NE(text.find(lastRow), std::string::npos);
    std::snprintf(lastRow, sizeof lastRow, "row %05d\t", last + 1);
    EXPECT_EQ(text.find(lastRow), std::string::npos);
}

// Guards against the fault of a copy that ran out of memory midway: the writer dropped what it could
// not hold and the rest went onto the clipboard as if it were the whole table.
TEST_F(TableCopyTest, ACopyWithoutMemoryLeavesTheClipboardAsItWas)
{
    for (int32_t allowed : {0, 1, 3, 8}) {
        SCOPED_TRACE(allowed);
        PutClipboardText("before");
        ClearError();
        MemFailAllocationsAfter(allowed);
        const bool copied = window->CopyTable();
        MemFailAllocationsAfter(-1);
        EXPECT_FALSE(copied);
        EXPECT_EQ(GetClipboardText().value_or(""), "before");
        EXPECT_EQ(GetPendingError().message.code, message::kOutOfMemory);
    }
    ClearError();
    // Selected cells go the same way.
    window->SetKeyMode(GridKeyMode::Cells);
    window->SelectCell(0, 0, SelectionExtend::No);
    window->SelectCell(kCopyRows - 1, 2, SelectionExtend::Yes);
    PutClipboardText("before");
    MemFailAllocationsAfter(2);
    EXPECT_FALSE(window->CopySelectedCells());
    MemFailAllocationsAfter(-1);
    EXPECT_EQ(GetClipboardText().value_or(""), "before");
    ClearError();
    ASSERT_TRUE(window->CopySelectedCells());
    EXPECT_EQ(GetClipboardText().value_or("").find("row 00000\tcell 00000\tx\r"), 0u);
    ASSERT_TRUE(window->CopyTable());
    EXPECT_EQ(GetClipboardText().value_or("").size(), Copied(0).size());
}

// In a chart view mode the copy is a picture of the window (at least 100 × 48, or the export options'
// size) in place of the clipboard's text; back in the table view it is text again, and the picture
// is gone. Before, the in-memory clipboard dropped every picture.
TEST_F(TableCopyTest, AChartViewIsCopiedAsAPicture)
{
    struct Case {
        const char* name;
        int32_t width;   // the export options' picture size; 0 keeps the window's
        int32_t height;
        int32_t expectedWidth;
        int32_t expectedHeight;
    };
    const Case cases[] = {
        {"the window's size", 0, 0, 400, 300},
        {"the options' size", 240, 120, 240, 120},
        {"at least 100 x 48", 60, 20, 100, 48},
    };
    window->SetViewMode(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->GetExportOptions().width = c.width;
        window->GetExportOptions().height = c.height;
        PutClipboardText("before");
        ASSERT_TRUE(window->CopyTable());
        EXPECT_FALSE(GetClipboardText().has_value()) << "the picture replaces the text";
        EXPECT_EQ(GetClipboardContents(), ClipboardContents::Picture);
        const std::optional<std::string> png = GetClipboardPicture();
        ASSERT_TRUE(png.has_value());
        std::unique_ptr<DrawingPort> picture = DrawingPort::DecodePng(*png);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), c.expectedWidth);
        EXPECT_EQ(picture->Height(), c.expectedHeight);
    }
    window->SetViewMode(0);
    ASSERT_TRUE(window->CopyTable());
    EXPECT_TRUE(GetClipboardText().has_value());
    EXPECT_FALSE(GetClipboardPicture().has_value());
}

}  // namespace
}  // namespace vek
