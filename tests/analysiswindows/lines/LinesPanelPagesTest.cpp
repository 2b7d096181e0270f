// LinesPanelPagesTest: the lines window's panel pages: the sort keys as its sort page, its column
// titles and their menu change them (added, removed, moved, given a column and a mode, turned over),
// the rows they order and the balance accumulated in that order; the interest rates and method of
// its interest page; the current column's settings and the card fields of its columns page.
#include "analysiswindows/lines/LinesAnalysisWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "analysis/lines/LinesTemplate.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/table/ColumnHeader.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/events/InputEvent.h"

namespace vek {
namespace {

using test::ScratchFolder;

class LinesPanelPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        const std::string fixture = std::string(VEK_SOURCE_DIR) + "/tests/fixtures/lineswindow/base.vkx";
        std::string copy = folder.Write("base.vkx", ScratchFolder::ReadFileBytes(fixture));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
        shown = dynamic_cast<LinesTemplate*>(base->FindTemplate("Lines template"));
        ASSERT_NE(shown, nullptr);
        window = new LinesAnalysisWindow(*shown, WindowOpen::Hidden);
        window->Recalculate(true);
    }
    void TearDown() override
    {
        while (DocumentWindow* open = DocumentWindow::First())
            delete open;
        for (Base* open : test::OpenBases())
            delete open;
        ClearError();
    }

    // The value cells of the line rows in shown order, and the balance of the last one.
    std::vector<std::string> Amounts(int32_t field = 0)
    {
        std::vector<std::string> amounts;
        for (int32_t row = window->Engine().StatisticsRowCount(); row < window->RowCount(); ++row) {
            window->FormatRowCells(row);
            amounts.push_back(window->CellOfKind(lines_column::kFirstValue + field));
        }
        return amounts;
    }
    std::string LastBalance()
    {
        window->FormatRowCells(window->RowCount() - 1);
        return window->CellOfKind(lines_column::kAccumulated);
    }

    ScratchFolder folder;
    Base* base = nullptr;
    LinesTemplate* shown = nullptr;
    LinesAnalysisWindow* window = nullptr;
};

// The page's steps, each checked against the order of the rows, the balance that always ends where the
// period ends, and the keys the template keeps for its next opening.
TEST_F(LinesPanelPagesTest, TheKeysOrderTheRowsAndGoBackIntoTheTemplate)
{
    const std::vector<std::string> computed{"-100.00", "100.00", "500.00", "-500.00"};
    ASSERT_EQ(Amounts(), computed);
    struct Step {
        const char* what;
        std::function<bool(LinesAnalysisWindow&)> act;
        std::vector<std::string> amounts;
        int32_t keys;
    };
    const Step steps[] = {
        {"the first key on value 1, largest first",
         [](LinesAnalysisWindow& w) { return w.SetSortKeyColumn(0, lines_column::kFirstValue); },
         {"500.00", "100.00", "-100.00", "-500.00"}, 1},
        {"smallest first", [](LinesAnalysisWindow& w) { return w.SetSortKeyMode(0, 5); },
         {"-500.00", "-100.00", "100.00", "500.00"}, 1},
        // Equal sizes keep their computed order.
        {"by size, largest first", [](LinesAnalysisWindow& w) { return w.SetSortKeyMode(0, 2); },
         {"500.00", "-500.00", "-100.00", "100.00"}, 1},
        {"a mode the column has not", [](LinesAnalysisWindow& w) { return !w.SetSortKeyMode(0, 6); },
         {"500.00", "-500.00", "-100.00", "100.00"}, 1},
        {"a second key (card id) keeps the computed order of ties", [](LinesAnalysisWindow& w) { return w.AddSortKey(); },
         {"500.00", "-500.00", "-100.00", "100.00"}, 2},
        {"the card id made the first key", [](LinesAnalysisWindow& w) { return w.MoveSortKey(1, 0); }, computed, 2},
        {"the card id descending", [](LinesAnalysisWindow& w) { return w.SetSortKeyMode(0, 1); },
         {"500.00", "-500.00", "-100.00", "100.00"}, 2},
        {"no move onto itself", [](LinesAnalysisWindow& w) { return !w.MoveSortKey(1, 1) && !w.MoveSortKey(0, 2); },
         {"500.00", "-500.00", "-100.00", "100.00"}, 2},
        {"both keys removed: the computed order",
         [](LinesAnalysisWindow& w) { return w.RemoveSortKey(0) && w.RemoveSortKey(0) && !w.RemoveSortKey(0); },
         computed, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_TRUE(step.act(*window));
        EXPECT_EQ(window->SortKeyCount(), step.keys);
        EXPECT_EQ(Amounts(), step.amounts);
        EXPECT_EQ(LastBalance(), "0");
        EXPECT_EQ(shown->Settings().sortKeyCount, step.keys);
        EXPECT_EQ(shown->Settings().sortKeys, window->Settings().sortKeys);
    }
}

// "+" stops at eight keys and "-" at none; the key popup never offers the accumulated column, and a
// key cannot be put on it.
TEST_F(LinesPanelPagesTest, KeysRunFromNoneToEight)
{
    while (window->SortKeyCount() > 0)
        ASSERT_TRUE(window->RemoveSortKey(window->SortKeyCount() - 1));
    EXPECT_FALSE(window->RemoveSortKey(0));
    for (int32_t count = 1; count <= kMaxTableSortKeys; ++count) {
        ASSERT_TRUE(window->AddSortKey());
        EXPECT_EQ(window->SortKeyCount(), count);
    }
    EXPECT_FALSE(window->AddSortKey()) << "a ninth key";
    // Each key was put on a column no key had yet.
    for (int32_t k = 1; k < kMaxTableSortKeys; ++k)
        EXPECT_EQ(window->SortKeyOfKind(window->Settings().sortKeys[size_t(k)].column), k);
    const std::vector<int32_t> items = window->SortColumnItems();
    EXPECT_EQ(std::count(items.begin(), items.end(), lines_column::kAccumulated), 0);
    EXPECT_EQ(std::count(items.begin(), items.end(), lines_column::kFirstValue + 1), 1) << "both value fields";
    EXPECT_FALSE(window->SetSortKeyColumn(0, lines_column::kAccumulated));
    EXPECT_EQ(window->Engine().LineRowCount(), 4) << "eight keys sort the rows there are";
}

// The column titles: sorting by a column (its menu's 3620) makes it the sole key with its mark; a
// click on its sort area turns it over; the accumulated column is no key. The web page's title link
// asks for the order turned over.
TEST_F(LinesPanelPagesTest, TheColumnTitlesShowAndTurnTheKeys)
{
    ColumnHeader* value = window->ColumnOfKind(lines_column::kFirstValue);
    ColumnHeader* title = window->ColumnOfKind(lines_column::kTitle);
    ASSERT_NE(value, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(value->sortState, -1) << "the sole default key shows no mark";
    EXPECT_TRUE(window->PerformColumnCommand(text::kSortComponents, lines_column::kFirstValue));
    EXPECT_EQ(window->SortKeyCount(), 1);
    EXPECT_EQ(value->sortState, text::kSortDescending);
    EXPECT_EQ(title->sortState, -1);
    EXPECT_EQ(window->PanelPage(), LinesAnalysisWindow::kSortPage);
    EXPECT_EQ(window->HtmlColumnSortLink(value->Index()), "VA:A");
    InputEvent click{};
    EXPECT_EQ(window->ClickColumnSortArea(click, *value), 1);
    EXPECT_EQ(value->sortState, text::kSortAscending);
    EXPECT_EQ(Amounts(), (std::vector<std::string>{"-500.00", "-100.00", "100.00", "500.00"}));
    EXPECT_EQ(window->ClickColumnSortArea(click, *title), 0) << "no key on the card text";
    window->SortByColumn(lines_column::kAccumulated);
    EXPECT_EQ(window->Settings().sortKeys[0].column, lines_column::kFirstValue) << "the balance is no key";
}

// The interest page's rates and method go into the template and make the result out of date; computed
// again, a rate in force shows its interest row.
TEST_F(LinesPanelPagesTest, TheInterestRatesShowTheirRows)
{
    const auto hasRow = [this](int32_t id) {
        for (int32_t row = 0; row < window->Engine().StatisticsRowCount(); ++row) {
            if (window->StatisticOfRow(row) == id)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(hasRow(kPositiveInterestId));
    window->SetInterest(12.5, 0.0, InterestMethod::Compound);
    EXPECT_TRUE(window->IsOutOfDate());
    EXPECT_EQ(shown->Settings().positiveRate, 12.5);
    EXPECT_EQ(shown->Settings().interestMethod, InterestMethod::Compound);
    window->Recalculate(true);
    EXPECT_TRUE(hasRow(kPositiveInterestId));
    EXPECT_FALSE(hasRow(kNegativeInterestId));
    // A rate that is no finite number is none.
    window->SetInterest(std::numeric_limits<double>::infinity(), 3.0, InterestMethod::Simple);
    EXPECT_EQ(shown->Settings().positiveRate, 0.0);
    EXPECT_EQ(shown->Settings().negativeRate, 3.0);
    window->Recalculate(true);
    EXPECT_FALSE(hasRow(kPositiveInterestId));
    EXPECT_TRUE(hasRow(kNegativeInterestId));
}

// The columns page: a setting of the current column applies to its own column type only, and the
// card fields can stand on a card's first line only; each goes into the template.
TEST_F(LinesPanelPagesTest, TheColumnsPageSetsTheCurrentColumn)
{
    const int32_t first = window->Engine().StatisticsRowCount();
    window->SetCurrentColumn(lines_column::kFirstValue);
    const int32_t display = window->Settings().columns[size_t(lines_column::kFirstValue)].itemDisplay;
    window->SetColumnSetting(&TableColumn::itemDisplay, display + 1);
    EXPECT_EQ(shown->Settings().columns[size_t(lines_column::kFirstValue)].itemDisplay, display) << "no display for values";
    window->SetColumnSetting(&TableColumn::decimals, 0);
    EXPECT_EQ(shown->Settings().columns[size_t(lines_column::kFirstValue)].decimals, 0);
    EXPECT_EQ(Amounts(), (std::vector<std::string>{"-100", "100", "500", "-500"}));

    const auto cardIds = [&] {
        std::vector<std::string> ids;
        for (int32_t row = first; row < window->RowCount(); ++row) {
            window->FormatRowCells(row);
            ids.push_back(window->CellOfKind(lines_column::kCardId));
        }
        return ids;
    };
    const std::vector<std::string> every = cardIds();
    ASSERT_EQ(every.size(), 4u);
    EXPECT_EQ(every[0], every[1]) << "the fixture's first card has two lines";
    window->SetCardFieldsOnce(true);
    EXPECT_EQ(shown->Settings().zsFlag, 1);
    const std::vector<std::string> once = cardIds();
    EXPECT_EQ(once[0], every[0]);
    EXPECT_EQ(once[1], "") << "the card's second line";
    window->SetCardFieldsOnce(false);
    EXPECT_EQ(cardIds(), every);
}

}  // namespace
}  // namespace vek
