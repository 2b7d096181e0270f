// ComponentFunctionsColumnEditingTest: the columns of a component-functions window edited as a user
// does: the formula field's operand finding, its column list and its 59-item formula list; columns
// added (also by Edit > New), moved (the dragged title marking its gap), renamed, duplicated, copied,
// cut, pasted (also into a window of another base), deleted and reset, and a selection column's
// dimensions edited in the full strip, each kept by the template's text through a save and a reopen; a
// formula that reaches itself refused with its message while the window stays usable.
#include "analysiswindows/componentfunctions/ComponentFunctionEditField.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisCodeLetters.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysiswindows/AnalysisWindows.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/controls/ComponentSelectorRow.h"
#include "docwindows/controls/DateExpressionField.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/GridHeaderView.h"
#include "drawing/ClipboardText.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextWriter.h"
#include "gui/MenuItem.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

constexpr const char* kTwoLevels = "Two levels: accounts by cost centre";
constexpr const char* kEveryTreeFunction = "Every tree function";
constexpr const char* kCycle = "Cycle through two formulas";

class ShownMessages final : public MessageHandler {
public:
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        return message.answer;
    }
    std::vector<int32_t> codes;
};

// Every column's key lines, as the template writes them.
std::string ColumnsText(const ComponentFunctionsTemplate& shown)
{
    TextWriter writer;
    writer.SetLineEnd("\n");
    for (const auto& column : shown.Columns())
        column->Write(writer);
    return std::string(writer.BufferedBytes());
}

std::vector<std::string> ColumnNames(const ComponentFunctionsTemplate& shown)
{
    std::vector<std::string> names;
    for (const auto& column : shown.Columns())
        names.emplace_back(column->NameView());
    return names;
}

class ComponentFunctionsColumnEditingTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override
    {
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
    }

    Base* OpenCopy(const std::string& fixture, const char* name)
    {
        const std::string copy = folder.Write(name, ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + fixture));
        Base* base = OpenBaseFile(FilePath(copy), nullptr, 0);
        EXPECT_NE(base, nullptr);
        return base;
    }
    Base* OpenFixture() { return OpenCopy("/tests/fixtures/componentfunctions/componentfunctions.vkx", "base.vkx"); }

    static ComponentFunctionsTemplate& TemplateOf(Base& base, const char* path)
    {
        auto* found = dynamic_cast<ComponentFunctionsTemplate*>(base.FindTemplate(path));
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    static ComponentFunctionsWindow* OpenHidden(ComponentFunctionsTemplate& shown)
    {
        auto* window = dynamic_cast<ComponentFunctionsWindow*>(OpenAnalysisWindow(shown, WindowOpenBits(WindowOpen::Hidden)));
        EXPECT_NE(window, nullptr);
        if (window != nullptr)
            window->Recalculate(true);
        return window;
    }
    static ComponentFunctionColumnDefinition& Column(ComponentFunctionsTemplate& shown, const char* name)
    {
        ComponentFunctionColumnDefinition* found = shown.FindColumnNoCase(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    ScratchFolder folder;
};

// The operand around the caret: from after the token before it to the token after it, blanks
// dropped; a column's name is one operand however many words it has.
TEST(ComponentFunctionOperandTest, OperandAroundTheCaret)
{
    const std::vector<std::string> names{"A", "B", "Sum of A", "F1"};
    struct Case {
        const char* text;
        int32_t start;
        int32_t length;
        const char* operand;
    };
    const Case cases[] = {
        {"Sum of A + 1", 3, 0, "Sum of A"},
        {"Sum of A + 1", 10, 0, "1"},
        {"A+B", 3, 0, "B"},
        {"A+B", 0, 0, "A"},
        {"A+B", 1, 0, "A"},
        {"sqrt(A)", 6, 0, "A"},
        {"!A * 2", 2, 0, "A"},
        {"#B", 1, 0, "B"},
        {"A <= B", 6, 0, "B"},
        {"  A  ", 2, 0, "A"},
        {"A1+B", 1, 0, "A1"},
        {"year*leaf", 2, 0, "year"},
        {"A\xC2\xAC" "B", 3, 0, "B"},
        {"F1 - A", 0, 2, "F1"},
        {"", 0, 0, ""},
        {"A+B", 9, 4, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.start));
        int32_t start = c.start;
        int32_t length = c.length;
        FindFormulaOperand(c.text, names, start, length);
        ASSERT_GE(start, 0);
        ASSERT_GE(length, 0);
        ASSERT_LE(size_t(start + length), std::string_view(c.text).size());
        EXPECT_EQ(std::string_view(c.text).substr(size_t(start), size_t(length)), c.operand);
    }
}

// What stands at a place: a column's name beginning there is no token, even when it starts like a
// function word; operators, comparisons and function words are tokens of their length.
TEST(ComponentFunctionOperandTest, TokenTest)
{
    const std::vector<std::string> names{"A", "Sum of A", "sinus"};
    struct Case {
        const char* text;
        int32_t at;
        int32_t length;
    };
    const Case cases[] = {
        {"A+B", 0, 0},    {"A+B", 1, 1},       {"x<=y", 1, 2},    {"x<>y", 1, 2},  {"sqrt(x)", 0, 4},
        {"sqrtx", 0, 0},  {"sin x", 0, 3},     {"sinus", 0, 0},   {"(a", 0, 1},    {")", 0, 1},
        {"#a", 0, 1},     {"!a", 0, 1},        {"\xC2\xAC" "a", 0, 2}, {"a^2", 1, 1}, {"sum of a", 0, 0},
        {"x", 5, 0},      {"x", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.at));
        EXPECT_EQ(FormulaOperandTokenAt(c.text, c.at, names), c.length);
    }
}

// The formula list: the 44 formula items, then the row variables and the total and count prefixes,
// each after a separator, every item with its description.
TEST(ComponentFunctionOperandTest, FormulaItemList)
{
    const std::span<const SelectorMenuEntry> items = ComponentFunctionItemEntries();
    ASSERT_EQ(items.size(), 59u);
    struct Case {
        size_t item;
        const char* insert;
        int32_t textId;
    };
    const Case cases[] = {
        {0, "+", text::kOperatorAdd},     {43, "pi", text::kConstantPi},    {44, nullptr, 0},
        {45, "year", text::kBuiltinYear}, {50, "yearday", text::kBuiltinYearday}, {51, nullptr, 0},
        {52, "dim", text::kBuiltinDim},   {53, "level", text::kBuiltinLevel}, {54, "dimlevel", text::kBuiltinDimLevel},
        {55, "leaf", text::kBuiltinLeaf}, {56, nullptr, 0},                 {57, "!", text::kOperandColumnTotal},
        {58, "#", text::kOperandColumnCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        if (c.insert == nullptr) {
            EXPECT_EQ(items[c.item].insert, nullptr);
            continue;
        }
        ASSERT_NE(items[c.item].insert, nullptr);
        EXPECT_STREQ(items[c.item].insert, c.insert);
        EXPECT_EQ(items[c.item].textId, c.textId);
    }
    // Every item that inserts something says what it is.
    for (const SelectorMenuEntry& entry : items)
        EXPECT_TRUE(entry.insert == nullptr || entry.textId != 0) << entry.insert;
}

// The column list: the selection columns, a separator, the formula columns with the edited one
// disabled; typed text finds its column without regard to case, a formula other than the edited one
// first.
TEST_F(ComponentFunctionsColumnEditingTest, ColumnListAndItsCurrentItem)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentFunctionsWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    auto& f1 = static_cast<ComponentFunctionFormulaDefinition&>(window->NewFormulaColumn());
    (void)window->NewFormulaColumn();
    const std::vector<SelectorNameItem> items = ComponentFunctionColumnList(*window, &f1);
    ASSERT_EQ(items.size(), 5u);
    const char* names[] = {"S", "C", "", "F1", "F2"};
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].name, names[i]);
        EXPECT_EQ(items[i].separator, i == 2);
        EXPECT_EQ(items[i].enabled, i != 2 && i != 3);
    }
    struct Case {
        const char* typed;
        int32_t item;
    };
    const Case cases[] = {{"s", 0}, {"C", 1}, {"f2", 4}, {"F1", -1}, {"", -1}, {"S+C", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(FindCurrentColumnItem(*window, &f1, c.typed), c.item);
    }
}

// Columns added, moved, renamed, duplicated, copied and pasted in the window are the template's, and a
// save and a reopen keep them as the template wrote them. A column a formula names is not deleted.
TEST_F(ComponentFunctionsColumnEditingTest, ColumnEditsAreKeptByASaveAndAReopen)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentFunctionsWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);

    auto& formula = static_cast<ComponentFunctionFormulaDefinition&>(window->NewFormulaColumn());
    EXPECT_EQ(window->PaneColumn(), &formula);
    EXPECT_EQ(window->PanelPage(), ComponentFunctionsWindow::kFormulaColumnPage);
    window->SetFormula(formula, "S+#C");
    EXPECT_TRUE(window->SetColumnOption(formula, ComponentFunctionsWindow::ColumnOption::TreeFunction, 2));
    EXPECT_FALSE(window->SetColumnOption(formula, ComponentFunctionsWindow::ColumnOption::ValueMode, 2)) << "no mode";
    ASSERT_TRUE(window->MoveColumn(formula, shown.Columns().front().get()));
    EXPECT_FALSE(window->MoveColumn(formula, shown.Columns()[1].get())) << "before the column after it: stays";
    EXPECT_EQ(ColumnNames(shown), (std::vector<std::string>{"F1", "S", "C"}));
    EXPECT_EQ(shown.FormulaColumns().front(), &formula);

    // The formulas follow a rename, also behind "#"; a name another column has is refused.
    ASSERT_TRUE(window->RenameColumn(Column(shown, "C"), "Lines"));
    EXPECT_FALSE(window->RenameColumn(Column(shown, "Lines"), "s"));
    EXPECT_STREQ(formula.FormulaCStr(), "S+#Lines");

    ShownMessages messages;
    EXPECT_FALSE(window->DeleteColumn(Column(shown, "Lines")));
    ASSERT_EQ(messages.codes.size(), 1u);
    EXPECT_EQ(messages.codes[0], message::kRowInUse);
    EXPECT_EQ(shown.Columns().size(), 3u);

    // A duplicate is the same column under a stepped name, after the last.
    ComponentFunctionColumnDefinition* copy = window->DuplicateColumn(Column(shown, "S"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(shown.Columns().back().get(), copy);
    EXPECT_NE(copy->NameView(), "S");
    const std::string original = window->ColumnBlocks(&Column(shown, "S"));
    const std::string duplicate = window->ColumnBlocks(copy);
    EXPECT_EQ(duplicate.substr(duplicate.find('\r')), original.substr(original.find('\r')));

    // Copied and pasted on a selection column's page, a formula block is a new column; on the formula's
    // own page it replaces the formula shown.
    window->CopyColumn(formula);
    const std::optional<std::string> clipboard = GetClipboardText();
    ASSERT_TRUE(clipboard.has_value());
    window->RevealColumn(&Column(shown, "S"));
    EXPECT_EQ(window->PasteColumns(*clipboard), 1);
    EXPECT_EQ(shown.FormulaColumns().size(), 2u);
    window->RevealColumn(shown.FormulaColumns().back());
    ComponentFunctionFormulaDefinition* pasted = shown.FormulaColumns().back();
    pasted->SetFormulaText("0");
    EXPECT_EQ(window->PasteColumns(*clipboard), 1);
    EXPECT_EQ(shown.FormulaColumns().size(), 2u);
    EXPECT_STREQ(pasted->FormulaCStr(), "S+#Lines") << "the pane's column took the block";

    // Cut takes the duplicate away, also while its page shows its selection (the strip let go of it).
    window->RevealColumn(copy);
    EXPECT_EQ(window->PanelPage(), ComponentFunctionsWindow::kSelectionColumnPage);
    ASSERT_TRUE(window->CutColumn(*copy));
    EXPECT_NE(window->PaneColumn(), nullptr);
    EXPECT_EQ(ColumnNames(shown).size(), 4u);

    const std::string edited = ColumnsText(shown);
    const std::string saved = folder.Path("saved.vkx");
    ASSERT_TRUE(SaveBaseFile(*base, FilePath(saved), nullptr));
    delete window;
    Base* again = OpenBaseFile(FilePath(saved), nullptr, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ColumnsText(TemplateOf(*again, kTwoLevels)), edited);
}

// Pasted on the page of the result, the blocks replace every column: the last selection column is
// emptied and named "A", then takes the first selection block. Deleting the only selection column
// empties it instead.
TEST_F(ComponentFunctionsColumnEditingTest, PasteOnTheResultPageAndTheLastSelectionColumn)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsWindow* source = OpenHidden(TemplateOf(*base, kEveryTreeFunction));
    ASSERT_NE(source, nullptr);
    const std::string blocks = source->ColumnBlocks(nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentFunctionsWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    window->ShowPanelPage(ComponentFunctionsWindow::kResultPage);
    const int32_t read = window->PasteColumns(blocks);
    EXPECT_EQ(read, int32_t(TemplateOf(*base, kEveryTreeFunction).Columns().size()));
    EXPECT_EQ(ColumnsText(shown), ColumnsText(TemplateOf(*base, kEveryTreeFunction)));

    // Every formula goes first (they name S); then the only selection column stays, emptied, as "A".
    while (!shown.FormulaColumns().empty())
        ASSERT_TRUE(window->DeleteColumn(*shown.FormulaColumns().back()));
    ComponentFunctionSelectionDefinition& last = *shown.SelectionColumns().front();
    last.SetLabel("Sum");
    EXPECT_FALSE(window->DeleteColumn(last));
    ASSERT_EQ(shown.Columns().size(), 1u);
    EXPECT_EQ(last.NameView(), "A");
    EXPECT_EQ(last.LabelCStr() == nullptr || *last.LabelCStr() == 0, true);
    EXPECT_FALSE(last.Selection().IsRestricted());
    EXPECT_EQ(window->PaneColumn(), &last);
}

// A column copied in one base's window pastes into another base's: it keeps its definition, the
// component the other base lacks is reported when the column is computed, and the window goes on.
TEST_F(ComponentFunctionsColumnEditingTest, PasteIntoAnotherBasesWindow)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentFunctionsWindow* source = OpenHidden(shown);
    ASSERT_NE(source, nullptr);
    auto& north = static_cast<ComponentFunctionSelectionDefinition&>(Column(shown, "S"));
    north.Selection().SetDimensionText(2, "N");
    source->CopyColumn(north);

    Base* other = OpenCopy("/tools/examples/example.vkx", "example.vkx");
    ASSERT_NE(other, nullptr);
    ComponentFunctionsTemplate& turnover = TemplateOf(*other, "Turnover by cost centre");
    ComponentFunctionsWindow* window = OpenHidden(turnover);
    ASSERT_NE(window, nullptr);
    window->RevealColumn(turnover.SelectionColumns().front());
    const size_t before = turnover.Columns().size();
    ShownMessages messages;
    const std::optional<std::string> clipboard = GetClipboardText();
    ASSERT_TRUE(clipboard.has_value());
    EXPECT_EQ(window->PasteColumns(*clipboard), 1);
    EXPECT_EQ(turnover.Columns().size(), before) << "the pane's selection column took it";
    window->Recalculate(true);
    EXPECT_FALSE(messages.codes.empty()) << "the unknown component is reported";
    ClearError();
    EXPECT_NE(window->ColumnBlocks(turnover.SelectionColumns().front()).find("VD3\tN\r"), std::string::npos);
    // Still usable: the column emptied computes.
    turnover.SelectionColumns().front()->Selection().Clear();
    window->Recalculate(true);
    EXPECT_GT(window->RowCount(), 0);
}

// A formula that names itself, or reaches itself through another, is refused with 5304 or 5305 and
// nothing is computed; mended, the same window computes again.
TEST_F(ComponentFunctionsColumnEditingTest, FormulaReachingItselfIsRefused)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kCycle);
    ShownMessages messages;
    ComponentFunctionsWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    auto& x = static_cast<ComponentFunctionFormulaDefinition&>(Column(shown, "X"));
    auto& y = static_cast<ComponentFunctionFormulaDefinition&>(Column(shown, "Y"));
    struct Case {
        const char* x;
        const char* y;
        int32_t code;
    };
    const Case cases[] = {
        {"Y+S", "X*2", message::kFormulaDependsOnItself},
        {"X+1", "S", message::kFormulaRefersToItself},
        {"Y+S", "S*2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " / " + c.y);
        messages.codes.clear();
        ClearError();
        window->SetFormula(x, c.x);
        window->SetFormula(y, c.y);
        window->Recalculate(true);
        const bool refused = IsErrorPending() || !messages.codes.empty();
        if (c.code == 0) {
            EXPECT_FALSE(refused);
            EXPECT_GT(window->RowCount(), 0);
            continue;
        }
        EXPECT_TRUE(refused);
        const int32_t code = IsErrorPending() ? GetPendingError().message.code : messages.codes.front();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(window->RowCount(), 0);
    }
}

// A title let go in a gap moves its column there; the gaps beside it keep it in its place.
TEST_F(ComponentFunctionsColumnEditingTest, TitleDroppedInAGapMovesTheColumn)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kEveryTreeFunction);
    ComponentFunctionsWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    // The middle of a column's title, and its right edge.
    auto middle = [&](const char* name) {
        for (int32_t kind : window->ColumnKinds()) {
            const ComponentFunctionColumnDefinition* column = window->ColumnOfGridKind(kind);
            if (column != nullptr && column->NameView() == name)
                return (window->ColumnOfKind(kind)->Left() + window->ColumnOfKind(kind)->Right()) / 2;
        }
        return -1;
    };
    struct Case {
        const char* moved;
        const char* droppedLeftOf;  // the middle of that column, less one; null: far right
        bool moves;
        const char* firstThree;
    };
    const Case cases[] = {
        {"S", "S", false, "S F FC"},
        {"S", "F", false, "S F FC"},
        {"S", "FC", true, "F S FC"},
        {"FC", "S", true, "F FC S"},
        {"S", nullptr, true, "F FC FA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.moved) + " before " + (c.droppedLeftOf != nullptr ? c.droppedLeftOf : "the end"));
        const int32_t x = c.droppedLeftOf != nullptr ? middle(c.droppedLeftOf) - 1 : 99999;
        EXPECT_EQ(window->MoveColumnToX(Column(shown, c.moved), x), c.moves);
        const std::vector<std::string> names = ColumnNames(shown);
        ASSERT_GE(names.size(), 3u);
        EXPECT_EQ(names[0] + " " + names[1] + " " + names[2], c.firstThree);
    }
    EXPECT_EQ(ColumnNames(shown).back(), "S");
}

// A new column takes the series colour its window uses least: a shown column weighs 3, a hidden one 1.
TEST_F(ComponentFunctionsColumnEditingTest, NewColumnTakesTheLeastUsedColour)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentFunctionsWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    ComponentFunctionColumnDefinition& sum = Column(shown, "S");
    ComponentFunctionColumnDefinition& lines = Column(shown, "C");
    struct Case {
        int32_t sumSeries;
        int32_t linesSeries;
        bool linesShown;
        int32_t newSeries;
    };
    const Case cases[] = {
        {0, 1, true, 2},
        {1, 2, true, 0},
        {0, 0, true, 1},
        // Hidden, series 1 counts 1: still more than the unused series 2.
        {0, 1, false, 2},
        // A colour outside the ten counts for none of them.
        {0, 12, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sumSeries) + " " + std::to_string(c.linesSeries));
        sum.Display().colour = DefaultSeriesColor(c.sumSeries);
        lines.Display().colour = c.linesSeries < 10 ? DefaultSeriesColor(c.linesSeries) : -5;
        lines.Display().visible = c.linesShown;
        EXPECT_EQ(window->LeastUsedColour(), DefaultSeriesColor(c.newSeries));
    }
    // The last case's window: the new column takes series 1.
    EXPECT_EQ(window->NewSelectionColumn().Display().colour, DefaultSeriesColor(1));
}

// While a title is dragged, the gap under the pointer is marked in the header: a 3-pixel bar halfway
// between the titles beside it (10 pixels right of the last title for the end); the gaps beside the
// dragged column, which would keep it in its place, are not marked.
TEST_F(ComponentFunctionsColumnEditingTest, TitleDraggedMarksItsGap)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kEveryTreeFunction);
    ComponentFunctionsWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->HeaderView(), nullptr);
    auto header = [&](const char* name) -> const ColumnHeader& {
        for (int32_t kind : window->ColumnKinds()) {
            const ComponentFunctionColumnDefinition* column = window->ColumnOfGridKind(kind);
            if (column != nullptr && column->NameView() == name)
                return *window->ColumnOfKind(kind);
        }
        ADD_FAILURE() << name;
        return *window->ColumnOfKind(window->ColumnKinds().front());
    };
    const ColumnHeader& last = *window->ColumnOfKind(window->ColumnKinds().back());
    struct Case {
        const char* dragged;
        const char* droppedLeftOf;  // the middle of that column, less one; null: far right
        const char* leftTitle;      // the title left of the marked gap; null: no mark
    };
    const Case cases[] = {
        {"S", "S", nullptr},
        {"S", "F", nullptr},
        {"S", "FC", "F"},
        {"FC", "F", "S"},
        {"FC", "FA", nullptr},
        {"S", nullptr, ""},
    };
    const int32_t height = window->HeaderView()->Bounds().Height();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " before " + (c.droppedLeftOf != nullptr ? c.droppedLeftOf : "the end"));
        const int32_t x = c.droppedLeftOf != nullptr ? (header(c.droppedLeftOf).Left() + header(c.droppedLeftOf).Right()) / 2 - 1 : 99999;
        const Rect mark = window->ColumnGapMark(Column(shown, c.dragged), x);
        if (c.leftTitle == nullptr) {
            EXPECT_TRUE(mark.IsEmpty());
            continue;
        }
        const int32_t left = c.droppedLeftOf == nullptr ? last.Right() + 10
                                                        : (header(c.leftTitle).Right() + header(c.droppedLeftOf).Left() - 3) / 2;
        EXPECT_EQ(mark, MakeRect(left, 2, left + 3, height - 2));
    }
    EXPECT_EQ(ColumnNames(shown).front(), "S") << "marking moves nothing";
}

// Edit > New adds a column of the kind of the page shown: a selection column on a selection column's
// page, a formula column on a formula's; on the result page it leaves the columns alone.
TEST_F(ComponentFunctionsColumnEditingTest, EditMenuNewAddsAColumnOfThePagesKind)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentFunctionsWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* shownColumn;  // null: the result page
        const char* added;        // null: nothing added
        int32_t page;
    };
    const Case cases[] = {
        {"S", "A", ComponentFunctionsWindow::kSelectionColumnPage},
        {"F1", "F2", ComponentFunctionsWindow::kFormulaColumnPage},
        {nullptr, nullptr, ComponentFunctionsWindow::kResultPage},
    };
    (void)window->NewFormulaColumn();
    MenuItem newItem(nullptr, 0, kCommandNewObject);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownColumn != nullptr ? c.shownColumn : "result");
        if (c.shownColumn != nullptr)
            window->RevealColumn(&Column(shown, c.shownColumn));
        else
            window->ShowPanelPage(ComponentFunctionsWindow::kResultPage);
        const size_t before = shown.Columns().size();
        (void)window->DoCommand(newItem);
        if (c.added == nullptr) {
            EXPECT_EQ(shown.Columns().size(), before);
            continue;
        }
        ASSERT_EQ(shown.Columns().size(), before + 1);
        EXPECT_EQ(shown.Columns().back()->NameView(), c.added);
        EXPECT_EQ(window->PaneColumn(), shown.Columns().back().get());
        EXPECT_EQ(window->PanelPage(), c.page);
    }
}

// A selection column's page shows its selection in the full strip, a row for every dimension with
// components, beside the compact strip: an edit in either form goes into the column (and only it),
// shows in the other form, and a save and a reopen keep it as the template writes it.
TEST_F(ComponentFunctionsColumnEditingTest, SelectionPageEditsEveryDimensionInTheFullStrip)
{
    constexpr int32_t kAccounts = 1;
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentFunctionsWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    auto& sum = static_cast<ComponentFunctionSelectionDefinition&>(Column(shown, "S"));
    const std::string otherBefore = window->ColumnBlocks(&Column(shown, "C"));
    window->RevealColumn(&sum);
    DimensionStripRows* strip = window->StripRows();
    ASSERT_NE(strip, nullptr);
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
        EXPECT_EQ(strip->FullRow(d) != nullptr, base->DimensionHasComponents(d)) << d;
    ASSERT_NE(strip->FullRow(kAccounts), nullptr);
    // A dimension's full row takes its number as id, so the date rows keep clear of all 32.
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_NE(strip->DateRow(i), nullptr);
        EXPECT_GT(strip->DateRow(i)->ControlId(), int32_t(kDimensionCount)) << i;
    }

    const auto type = [](TextField& field, const char* text) {
        field.SelectAll();
        field.ReplaceSelection(text);
        field.CommitEdit();
    };
    struct Case {
        bool full;  // typed into the full strip's row, else into the compact strip's
        const char* typed;
        const char* shown;  // as both rows show it, and the column's line for the dimension keeps it
    };
    const Case cases[] = {
        {true, "1910", "1910 Cash"},
        {false, "3010", "3010 Goods"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ComponentSelectorRow* typedInto = c.full ? strip->FullRow(kAccounts) : strip->CompactRow(kAccounts);
        ASSERT_NE(typedInto, nullptr);
        type(*typedInto, c.typed);
        EXPECT_NE(window->ColumnBlocks(&sum).find("VD2\t" + std::string(c.shown) + "\r"), std::string::npos)
            << window->ColumnBlocks(&sum);
        EXPECT_TRUE(window->IsOutOfDate());
        // The window's next tick: a dimension that took a condition in the full strip gets a compact row.
        (void)strip->RebuildIfChanged();
        ComponentSelectorRow* other = c.full ? strip->CompactRow(kAccounts) : strip->FullRow(kAccounts);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->Text(), c.shown);
    }
    EXPECT_EQ(window->ColumnBlocks(&Column(shown, "C")), otherBefore);

    const std::string edited = ColumnsText(shown);
    const std::string saved = folder.Path("saved.vkx");
    ASSERT_TRUE(SaveBaseFile(*base, FilePath(saved), nullptr));
    delete window;
    Base* again = OpenBaseFile(FilePath(saved), nullptr, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ColumnsText(TemplateOf(*again, kTwoLevels)), edited);
}

}  // namespace
}  // namespace vek
