// TimeFunctionsHeaderLinesTest: the bands of the grid header's definition lines over the quarterly
// template (selection rows "Sales" and "Balance", formula row "Double"), and the window's size
// requests that keep the titles at the header's foot.
#include "analysiswindows/timefunctions/TimeFunctionsHeaderLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/TablePrintLayout.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;
using Lines = TimeFunctionsHeaderLines;

class TimeFunctionsHeaderLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        const std::string fixture = std::string(VEK_SOURCE_DIR) + "/tests/fixtures/timefunctionswindow/base.vkx";
        const std::string copy = folder.Write("base.vkx", ScratchFolder::ReadFileBytes(fixture));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
        quarterly = dynamic_cast<TimeFunctionsTemplate*>(base->FindTemplate("Quarterly"));
        ASSERT_NE(quarterly, nullptr);
    }
    void TearDown() override
    {
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* open : test::OpenBases())
            delete open;
        ClearError();
    }

    ScratchFolder folder;
    Base* base = nullptr;
    TimeFunctionsTemplate* quarterly = nullptr;
};

// Two selection rows take five lines each (names, labels, value, from, to) and one formula row two
// (names, formula), each table under its heading. A band holds as many functions as fit after the
// captions; the second selection row opens a band of its own when only one fits.
TEST_F(TimeFunctionsHeaderLinesTest, FunctionsThatDoNotFitOpenTheNextBand)
{
    const Lines lines(*quarterly);
    struct Case {
        int32_t width;
        int32_t perBand;
        int32_t bands;
        int32_t lineCount;
        Lines::Text balanceName;
    };
    const Case cases[] = {
        {Lines::kCaptionWidth + 2 * Lines::kFunctionPitch, 2, 1, 6 + 3, {1, 197, 99, "Balance", true}},
        {Lines::kCaptionWidth + 2 * Lines::kFunctionPitch - 1, 1, 2, 11 + 3, {6, 96, 99, "Balance", true}},
        {40, 1, 2, 11 + 3, {6, 96, 99, "Balance", true}},
        {2000, 18, 1, 6 + 3, {1, 197, 99, "Balance", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(Lines::FunctionsPerBand(c.width), c.perBand);
        EXPECT_EQ(lines.BandCount(c.width), c.bands);
        EXPECT_EQ(lines.LineCount(c.width), c.lineCount);
        const std::vector<Lines::Text> texts = lines.Layout(c.width);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.balanceName), texts.end());
        // Every text lies on a line the count gives, and none reaches past its band's cell.
        for (const Lines::Text& text : texts) {
            EXPECT_LT(text.line, c.lineCount) << text.text;
            EXPECT_LE(text.left + text.width, Lines::kCaptionWidth + c.perBand * Lines::kFunctionPitch) << text.text;
        }
    }
    // The formula table follows the selection table: its heading, names and the formula.
    const std::vector<Lines::Text> texts = lines.Layout(300);
    const auto formula = std::find_if(texts.begin(), texts.end(), [](const Lines::Text& t) { return t.text == "Sales*2"; });
    ASSERT_NE(formula, texts.end());
    EXPECT_EQ(formula->line, 8);
}

// A window answers the header's size requests: the titles keep 21 pixels at the foot of a header
// dragged open, and the definition needs the lines the layout counts.
TEST_F(TimeFunctionsHeaderLinesTest, WindowKeepsTheTitlesAtTheHeadersFoot)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.SetHeaderHeight(120);
    ColumnMeasureRequest titles{ColumnMeasure::TitlesHeight, Rect{}, 0, 0};
    window.MeasureColumn(titles);
    EXPECT_EQ(titles.result, 21);
    ColumnMeasureRequest definition{ColumnMeasure::DefinitionLines, Rect{}, 0, 0};
    window.MeasureColumn(definition);
    EXPECT_EQ(definition.result, Lines(*quarterly).LineCount(window.Bounds().Width()) * Lines::kLineHeight);
    EXPECT_GE(definition.result, 9 * Lines::kLineHeight);
}

// Printed, the definition is set as the header sets it, each function in its column over the page's
// width, in the table view and the chart view alike; it was printed as the text export's lines, its
// names and labels run together ("Name Sales Bank / Label Bicycle sales in the month ...").
TEST_F(TimeFunctionsHeaderLinesTest, APrintedPageSetsTheDefinitionInColumns)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    constexpr int32_t kPageWidth = 520;
    for (int32_t view : {0, 1}) {
        SCOPED_TRACE(view);
        window.SetViewMode(view);
        const TablePrintLayout layout = TablePrintLayout::Make(window, PrintOptions{}, kPageWidth, 700, 0, {"a", "b", "c", "d", "e"});
        EXPECT_TRUE(layout.definitionLines.empty());
        EXPECT_EQ(layout.definitionBands, 1);
        EXPECT_EQ(layout.definitionBandHeight, Lines(*quarterly).LineCount(kPageWidth) * Lines::kLineHeight);
    }
}

// A function's title let go in a gap moves its row there; hidden rows keep their places; let go
// beside itself it stays. The gap under a point is the count of function columns whose middle lies left.
TEST_F(TimeFunctionsHeaderLinesTest, TitlesDraggedToAGapMoveTheirFunctions)
{
    auto order = [this] {
        std::string names;
        for (const auto& row : quarterly->Rows())
            names += std::string(names.empty() ? "" : ",") + row->NameCStr();
        return names;
    };
    struct Case {
        const char* hidden;
        int32_t function;
        int32_t gap;
        bool moved;
        const char* order;
    };
    const Case cases[] = {
        {nullptr, 0, 3, true, "Balance,Double,Sales"},
        {nullptr, 2, 0, true, "Double,Sales,Balance"},
        {nullptr, 1, 1, false, "Sales,Balance,Double"},
        {nullptr, 1, 2, false, "Sales,Balance,Double"},
        {nullptr, 0, 4, false, "Sales,Balance,Double"},
        {"Balance", 1, 0, true, "Double,Sales,Balance"},
        {"Balance", 0, 2, true, "Balance,Double,Sales"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.function) + " to " + std::to_string(c.gap));
        SetUp();
        {
            TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
            if (c.hidden != nullptr)
                window.SetRowShown(window.FindRowIndex(c.hidden), false);
            window.Recalculate(true);
            EXPECT_EQ(window.MoveFunctionToGap(c.function, c.gap), c.moved);
            EXPECT_EQ(order(), c.order);
        }
        TearDown();
    }

    SetUp();
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.Recalculate(true);
    const ColumnHeader* second = window.ColumnOfKind(2);
    ASSERT_NE(second, nullptr);
    const int32_t middle = (second->Left() + second->Right()) / 2;
    EXPECT_EQ(window.FunctionGapAt(0), 0);
    EXPECT_EQ(window.FunctionGapAt(middle), 1);
    EXPECT_EQ(window.FunctionGapAt(middle + 1), 2);
    EXPECT_EQ(window.FunctionGapAt(100000), 3);
}

}  // namespace
}  // namespace vek
