// TimeFunctionsRowOptionsTest: the row pages' popups as they set a row (what is computed goes out of
// date, what is only shown does not; values outside a popup's list are refused), the options stored
// as the template writes them, and the Edit menu's and the keyboard's row commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/timefunctions/TimeFunctionRow.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/timefunctions/TimeFunctionEditField.h"
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/selections/Selection.h"
#include "model/selections/SelectionTexts.h"
#include "platform/FilePath.h"
#include "platform/events/InputEvent.h"

namespace vek {
namespace {

using test::ScratchFolder;
using Option = TimeFunctionsWindow::RowOption;

class TimeFunctionsRowOptionsTest : public ::testing::Test {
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

// Each popup's value on a row of the quarterly template (selection rows "Sales" and "Balance", formula
// row "Double"; the base has one value field). Read back from what the template writes, every option
// set is there again.
TEST_F(TimeFunctionsRowOptionsTest, PopupsSetTheRowAndAreStoredAsTheTemplateWritesThem)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    struct Case {
        const char* row;
        Option option;
        int32_t value;
        bool accepted;
        bool computed;
    };
    const Case cases[] = {
        {"Sales", Option::ValueMode, 11, true, true},
        {"Sales", Option::ValueMode, 15, false, false},
        {"Balance", Option::Accumulation, 0, true, true},
        {"Sales", Option::Accumulation, 2, false, false},
        {"Sales", Option::ValueField, 1, false, false},  // no second value field
        {"Double", Option::ValueField, 0, false, false},  // a formula sums nothing
        {"Balance", Option::Decimals, 2, true, false},
        {"Balance", Option::Decimals, 10, false, false},
        {"Balance", Option::ColourMode, 2, true, false},
        {"Balance", Option::ColourMode, 3, false, false},
        {"Double", Option::ChartColour, 21, true, false},
        {"Double", Option::ChartColour, 5, false, false},  // no chart colour
        {"Double", Option::ChartStyle, 2, true, false},
        {"Sales", Option::ChartStyle, 0, true, false},
        {"Sales", Option::ChartStyle, 3, false, false},
        {"Double", Option::Combination, 2, true, true},
        {"Double", Option::Combination, 5, false, false},
        {"Sales", Option::Combination, 1, false, false},  // a selection row combines nothing
        {"Sales", Option::LineWidth, 3, true, false},
        {"Sales", Option::LineWidth, 7, false, false},
        {"Sales", Option::LineWidth, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " option " + std::to_string(int32_t(c.option)) + " = " + std::to_string(c.value));
        window.Recalculate(true);
        ASSERT_FALSE(window.IsOutOfDate());
        const int32_t index = window.FindRowIndex(c.row);
        const int32_t before = window.RowOptionValue(index, c.option);
        EXPECT_EQ(window.SetRowOption(index, c.option, c.value), c.accepted);
        EXPECT_EQ(window.RowOptionValue(index, c.option), c.accepted ? c.value : before);
        EXPECT_EQ(window.IsOutOfDate(), c.computed);
    }
    EXPECT_EQ(window.RowOptionValue(window.FindRowIndex("Double"), Option::Accumulation), -1);

    // The template as written, read into another: every row's options come back.
    TextWriter writer;
    writer.SetLineEnd("\n");
    quarterly->WriteDefinition(writer);
    const std::string definition(writer.BufferedBytes());
    TimeFunctionsTemplate again(*base);
    TextReader reader(definition.data(), int64_t(definition.size()));
    const TemplateReadContext context;
    while (reader.ReadLine())
        again.ReadKeyLine(reader, context);
    TimeFunctionsWindow reread(again, WindowOpen::Hidden);
    for (const char* row : {"Sales", "Balance", "Double"}) {
        for (Option option : {Option::ValueField, Option::ValueMode, Option::Accumulation, Option::Decimals, Option::ColourMode,
                              Option::ChartColour, Option::ChartStyle, Option::LineWidth, Option::Combination}) {
            SCOPED_TRACE(std::string(row) + " option " + std::to_string(int32_t(option)));
            EXPECT_EQ(reread.RowOptionValue(reread.FindRowIndex(row), option),
                      window.RowOptionValue(window.FindRowIndex(row), option))
                << definition;
        }
    }
    EXPECT_EQ(reread.RowOptionValue(reread.FindRowIndex("Double"), Option::ChartStyle), 2);
    // A selection row's chosen style is what its chart draws; the balance turned per period took the
    // bars of its new basis with it.
    EXPECT_EQ(reread.RowOptionValue(reread.FindRowIndex("Sales"), Option::ChartStyle), 0);
    EXPECT_EQ(reread.RowOptionValue(reread.FindRowIndex("Balance"), Option::ChartStyle), 2);
    reread.Recalculate(true);
    EXPECT_EQ(reread.Engine().Columns()[0]->ChartStyle(), 0);
}

// A selection row's page shows its selection in the dimension strip; an edit there goes back into the
// row (and only into it) and makes the result out of date; a formula row's page has no strip.
TEST_F(TimeFunctionsRowOptionsTest, TheStripEditsTheCurrentSelectionRow)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    const int32_t sales = window.FindRowIndex("Sales");
    window.SetCurrentRow(sales);
    ASSERT_NE(window.StripRows(), nullptr);
    ASSERT_NE(window.StripSelection(), nullptr);
    EXPECT_NE(window.StripRows()->DateRow(0), nullptr);
    EXPECT_NE(window.StripRows()->TextRow(StripTextRow::LineText), nullptr);
    EXPECT_NE(window.StripRows()->CompactRow(0), nullptr);
    window.Recalculate(true);
    EXPECT_FALSE(window.StoreStripSelection());  // nothing edited

    const std::string rowsBefore = window.RowBlocks(window.FindRowIndex("Balance"));
    SelectionTexts edited(*base);
    edited.Capture(*window.StripSelection());
    TextReader line("C\t240401\t240630\n", 16);
    ASSERT_TRUE(line.ReadLine() && line.NextField());
    ASSERT_TRUE(edited.ReadKeyLine("C", line));
    window.StripSelection()->ApplyTexts(edited);
    EXPECT_TRUE(window.StoreStripSelection());
    EXPECT_TRUE(window.IsOutOfDate());
    EXPECT_NE(window.RowBlocks(sales).find("VC\t240401\t240630"), std::string::npos) << window.RowBlocks(sales);
    EXPECT_EQ(window.RowBlocks(window.FindRowIndex("Balance")), rowsBefore);

    window.SetCurrentRow(window.FindRowIndex("Double"));
    EXPECT_EQ(window.StripSelection(), nullptr);
    EXPECT_EQ(window.StripRows()->DateRow(0), nullptr);

    // Regression: the strip kept its row by position, so an edit pending when its row was deleted went
    // into the row that took that position.
    const std::string salesBefore = window.RowBlocks(window.FindRowIndex("Sales"));
    const std::string balanceBefore = window.RowBlocks(window.FindRowIndex("Balance"));
    (void)window.NewSelectionRow("Extra");
    const int32_t extra = window.FindRowIndex("Extra");
    ASSERT_NE(window.StripSelection(), nullptr);
    window.StripSelection()->ApplyTexts(edited);
    EXPECT_TRUE(window.DeleteRow(extra));
    window.SetCurrentRow(window.FindRowIndex("Balance"));
    EXPECT_FALSE(window.StoreStripSelection());
    EXPECT_EQ(window.RowBlocks(window.FindRowIndex("Sales")), salesBefore);
    EXPECT_EQ(window.RowBlocks(window.FindRowIndex("Balance")), balanceBefore);
}

// The strip's value-condition row of each value field and its subset row: what is typed goes into the
// current selection row as the template writes it, computes, and reads back from the written template
// unchanged.
TEST_F(TimeFunctionsRowOptionsTest, ValueConditionAndSubsetRowsStoreIntoTheRow)
{
    struct Case {
        const char* name;
        const char* valueCondition;  // null: the row left alone
        const char* subset;          // null: the row left alone
        const char* line;            // in the row's block afterwards
        const char* absent;          // not in it (null: no check)
    };
    const Case cases[] = {
        {"a negative amount", "<0", nullptr, "VVA\t<0\r", nullptr},
        {"a range", ">=10 & <=20", nullptr, "VVA\t", nullptr},
        {"unbalanced cards", nullptr, "unbalanced", "VS\tunbalanced\r", "VVA"},
        {"both", ">0", "unbalanced", "VVA\t>0\r", nullptr},
    };
    const auto type = [](TextField& field, const char* text) {
        field.SelectAll();
        field.ReplaceSelection(text);
        field.CommitEdit();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
        const int32_t sales = window.FindRowIndex("Sales");
        window.SetCurrentRow(sales);
        window.Recalculate(true);
        ASSERT_NE(window.ValueConditionRow(0), nullptr);
        EXPECT_EQ(window.ValueConditionRow(1), nullptr);  // one value field
        ASSERT_NE(window.StripRows()->SubsetRow(), nullptr);
        if (c.valueCondition != nullptr)
            type(*window.ValueConditionRow(0), c.valueCondition);
        if (c.subset != nullptr)
            type(*window.StripRows()->SubsetRow(), c.subset);
        // Stored at the commit at the latest.
        (void)window.StoreStripSelection();
        EXPECT_TRUE(window.IsOutOfDate());
        const std::string block = window.RowBlocks(sales);
        EXPECT_NE(block.find(c.line), std::string::npos) << block;
        if (c.absent != nullptr) {
            EXPECT_EQ(block.find(c.absent), std::string::npos) << block;
        }

        // Written, read into another template and written again: the same lines (the name, which the
        // head line carries, apart).
        TextWriter written;
        written.SetLineEnd("\n");
        quarterly->WriteDefinition(written);
        const std::string text(written.BufferedBytes());
        TimeFunctionsTemplate reread(*base);
        TextReader reader(text.data(), int64_t(text.size()));
        const TemplateReadContext context;
        while (reader.ReadLine())
            reread.ReadKeyLine(reader, context);
        reread.FinishRead(context);
        TextWriter again;
        again.SetLineEnd("\n");
        reread.WriteDefinition(again);
        const std::string rewritten(again.BufferedBytes());
        EXPECT_EQ(rewritten.substr(rewritten.find('\n')), text.substr(text.find('\n')));
    }

    // A condition on the amount keeps only the lines it admits: Q3's 1500 goes, Q4's -30 stays.
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.SetCurrentRow(window.FindRowIndex("Sales"));
    type(*window.ValueConditionRow(0), "<0");
    window.Recalculate(true);
    EXPECT_EQ(window.Engine().Cell(kFirstPeriodRow + 2, 0), 0.0);
    EXPECT_EQ(window.Engine().Cell(kFirstPeriodRow + 3, 0), -30.0);
}

// A person's typing reaches the row through the field's commit (a text field sends no change notice
// of its own): the formula field sets the formula, the name field renames the row.
TEST_F(TimeFunctionsRowOptionsTest, TypedFormulaAndNameReachTheRow)
{
    constexpr int32_t kNameField = -11;
    constexpr int32_t kFormulaField = 66;
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.SetCurrentRow(window.FindRowIndex("Double"));
    auto* formula = dynamic_cast<TextField*>(window.FindById(kFormulaField));
    auto* name = dynamic_cast<TextField*>(window.FindById(kNameField));
    ASSERT_NE(formula, nullptr);
    ASSERT_NE(name, nullptr);

    const auto type = [](TextField& field, const char* text) {
        field.SelectAll();
        field.ReplaceSelection(text);
        field.CommitEdit();
    };
    type(*formula, "Sales*3");
    EXPECT_NE(window.RowBlocks(window.FindRowIndex("Double")).find("FF\tSales*3"), std::string::npos)
        << window.RowBlocks(window.FindRowIndex("Double"));
    type(*name, "Triple");
    EXPECT_GE(window.FindRowIndex("Triple"), 0);
    EXPECT_LT(window.FindRowIndex("Double"), 0);
}

// The Edit menu's items act on the current row on a row page: Clear and the Clear key delete it,
// Duplicate adds a copy; on the page of all rows only Copy and Paste act on rows.
TEST_F(TimeFunctionsRowOptionsTest, EditMenuAndKeysActOnTheRows)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    window.SetCurrentRow(window.FindRowIndex("Double"));
    ASSERT_EQ(window.PanelPage(), TimeFunctionsWindow::kFormulaRowPage);
    MenuItem duplicate(nullptr, 0, kCommandDuplicate);
    EXPECT_EQ(window.DoCommand(duplicate), 1);
    ASSERT_EQ(quarterly->Rows().size(), 4u);
    EXPECT_EQ(window.CurrentRow(), 3);
    MenuItem clear(nullptr, 0, kCommandClear);
    EXPECT_EQ(window.DoCommand(clear), 1);
    EXPECT_EQ(quarterly->Rows().size(), 3u);

    // The Clear key on a row page; Backspace only with a modifier.
    window.SetCurrentRow(window.FindRowIndex("Balance"));
    InputEvent backspace;
    backspace.key = 8;
    (void)window.KeyDown(backspace, nullptr);
    EXPECT_EQ(quarterly->Rows().size(), 3u);
    backspace.command = 1;
    EXPECT_EQ(window.KeyDown(backspace, nullptr), 1);
    EXPECT_EQ(quarterly->Rows().size(), 2u);
    EXPECT_EQ(window.FindRowIndex("Balance"), -1);

    window.ShowPanelPage(TimeFunctionsWindow::kRowsPage);
    (void)window.DoCommand(clear);
    InputEvent clearKey;
    clearKey.key = kKeyClear;
    (void)window.KeyDown(clearKey, nullptr);
    EXPECT_EQ(quarterly->Rows().size(), 2u) << "the page of all rows deletes nothing";
}

// The formula field's menu: the formulas' operators, the periods' built-in values, then the other
// rows' names, selection rows first; the row edited is not among them.
TEST_F(TimeFunctionsRowOptionsTest, FormulaMenuOffersOperatorsBuiltinsAndTheOtherRows)
{
    TimeFunctionsWindow window(*quarterly, WindowOpen::Hidden);
    (void)window.NewFormulaRow();
    window.SetCurrentRow(window.FindRowIndex("Double"));
    ASSERT_NE(window.Panel().formula, nullptr);
    const std::vector<SelectorMenuEntry> entries = window.Panel().formula->MenuEntries();
    std::vector<std::string> words;
    for (const SelectorMenuEntry& entry : entries)
        words.emplace_back(entry.insert != nullptr ? entry.insert : "");
    const auto at = [&words](const char* word) { return std::find(words.begin(), words.end(), word) - words.begin(); };
    EXPECT_LT(at("sqrt"), at("year"));
    EXPECT_LT(at("year"), at("perioddays"));
    EXPECT_EQ(at("perioddays") - at("year"), 6);
    const std::vector<std::string> names(words.end() - 3, words.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Sales", "Balance", "F1"}));
    EXPECT_EQ(at("Double"), std::ptrdiff_t(words.size())) << "the row edited names no entry";
}

}  // namespace
}  // namespace vek
