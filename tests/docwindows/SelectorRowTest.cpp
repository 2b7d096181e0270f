// SelectorRowTest: which click or key opens which menu, the token ranges of component and subset
// texts, and rows driven headless: inserting a word, replacing a quoted code through the component
// popup, compiling typed selections and normalising date expressions.
#include "docwindows/controls/SelectorRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "docwindows/controls/ComponentSelectorRow.h"
#include "docwindows/controls/DateExpressionField.h"
#include "docwindows/controls/SelectorRowOpeners.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/MenuRequest.h"
#include "gui/Window.h"
#include "model/base/Base.h"
#include "model/dates/DateExpression.h"
#include "model/selections/ComponentSelection.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "platform/FilePath.h"
#include "support/HeadlessInput.h"
#include "support/PinnedFonts.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

constexpr int32_t kAccounts = 1;  // "##Dimension 2" of the file

// Records the menus it is asked to open instead of opening them.
class RecordingRow final : public SelectorRow {
public:
    // The extra arguments are passed through unchanged to SelectorRow.
    RecordingRow(Pane& enclosure, const OriginSize& frame) : SelectorRow(enclosure, frame, 1, true) {}
    ~RecordingRow() override { PrepareDestruction(); }
    // The override records the mode that is in force while the menu would be open, plus the token
    // range. It returns -1, so no item is taken and the text stays as it was.
    int32_t OpenSelectorMenu(InputEvent&, int32_t start, int32_t end) override
    {
        opened.push_back(MenuMode());
        ranges.emplace_back(start, end);
        return -1;
    }
    std::vector<SelectorMenuMode> opened;
    std::vector<std::pair<int32_t, int32_t>> ranges;
};

class SelectorRowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Fonts, mouse state and any pending error are reset before the application starts, so
        // state left by an earlier test cannot move clicks or show up in its results.
        PinTestFonts();
        ResetMouseState();
        ClearError();
        application = std::make_unique<Application>(true);
        // The fixture owns the opened base through the unique_ptr, and the assertion stops the
        // test if the file cannot be read.
        base.reset(OpenBaseFile(FilePath(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/components/components.vkx"), nullptr, 0));
        ASSERT_NE(base, nullptr);
        window = std::make_unique<Window>(kKindDialogWindow, OriginSize{100, 100, 200, 420}, 0, nullptr, true);
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the window and its rows go while the base
        // they refer to still exists.
        window.reset();
        base.reset();
        application.reset();
    }

    // A click (down and up) at a point of the row with modifiers, and keys queued behind it for the
    // menu the click opens; all of it runs before this returns.
    void ClickThenKeys(Control& row, Point local, uint32_t modifiers, std::initializer_list<uint32_t> keys = {})
    {
        // Point holds the vertical value first. The row-local point is moved into window
        // coordinates, field by field, before the events are injected.
        const Point at{int16_t(row.WindowOffset().v + local.v), int16_t(row.WindowOffset().h + local.h)};
        system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseDown, *window, at, modifiers), window.get());
        system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseUp, *window, at, modifiers), window.get());
        // The keys are queued behind both mouse events, so they reach the menu the click opens;
        // RunUntilQuiet then handles all of it before the call returns.
        QueueKeys(keys);
        input.RunUntilQuiet();
    }
    void QueueKeys(std::initializer_list<uint32_t> keys, uint32_t modifiers = 0)
    {
        for (uint32_t key : keys) {
            PlatformEvent event;
            event.kind = PlatformEventKind::KeyDown;
            event.character = key;
            event.hasModifiers = true;
            event.modifiers = modifiers;
            system.Inject(event, nullptr);
            modifiers = 0;  // only the key that opens the menu carries them
        }
    }

    test::Watchdog watchdog{"selector row test", 120};
    HeadlessWindowSystem system;
    // Members are built in declaration order, so the headless system exists before it is installed
    // as the WindowSystem and before input uses it. It is also destroyed after both.
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    std::unique_ptr<Base> base;
    std::unique_ptr<Window> window;
};

TEST(SelectorRowModes, ClickModesFollowButtonsModifiersAndTheMark)
{
    struct Case {
        const char* name;
        bool secondary, option, command, insideMark;
        int32_t mode;
        bool pending;
    };
    const Case cases[] = {
        {"plain click in the text edits", false, false, false, false, -1, false},
        {"plain click on the mark: token menu", false, false, false, true, 1, false},
        {"command-click in the text: token menu", false, false, true, false, 1, false},
        {"option-click in the text: insert menu", false, true, false, false, 2, false},
        {"option-click on the mark: insert menu", false, true, false, true, 2, false},
        {"secondary click in the text: context menu", true, false, false, false, 0, false},
        {"secondary command-click in the text: token menu", true, false, true, false, 1, false},
        {"secondary click on the mark: insert menu, pending", true, false, false, true, 2, true},
        {"secondary option-click in the text: insert menu", true, true, false, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputEvent event;
        event.rightButton = c.secondary ? 1 : 0;
        event.option = c.option ? 1 : 0;
        event.command = c.command ? 1 : 0;
        // Starting `pending` at the opposite of the expected value shows that ClickMenuMode writes
        // it in every case, not only when it becomes true.
        bool pending = !c.pending;
        // In these cases -1 means a plain edit, 0 the context menu, 1 the token menu and 2 the
        // insert menu. For example, a secondary click on the mark gives 2 and also sets `pending`.
        EXPECT_EQ(SelectorRow::ClickMenuMode(event, c.insideMark, pending), c.mode);
        EXPECT_EQ(pending, c.pending);
    }
}

TEST(SelectorRowModes, MenuTablesHaveTheirEntryCounts)
{
    EXPECT_EQ(PatternMenuEntries().size(), 19u);
    EXPECT_EQ(ShortPatternMenuEntries().size(), 12u);
    EXPECT_EQ(ComponentOperatorEntries().size(), 17u);
    EXPECT_EQ(SubsetOperatorEntries().size(), 11u);
    EXPECT_EQ(DateUnitRowEntries().size(), 20u);
    EXPECT_EQ(DateUnitEntries().size(), 7u);
}

TEST_F(SelectorRowTest, APlainClickEditsAndTheMarkOpensTheTokenMenu)
{
    auto* row = new RecordingRow(*window, OriginSize{20, 20, 16, 200});
    row->SetText("1910 | 3");
    // The point {8, 3} lies in the text near its left edge; {8, right - 2} lands inside the mark
    // at the right end.
    ClickThenKeys(*row, Point{8, 3}, 0);
    EXPECT_TRUE(row->opened.empty()) << "a plain click in the text opens nothing";
    EXPECT_TRUE(row->IsFocused());
    ClickThenKeys(*row, Point{8, int16_t(row->Bounds().right - 2)}, 0);
    ASSERT_EQ(row->opened.size(), 1u);
    EXPECT_EQ(row->opened[0], SelectorMenuMode::Token);
    ClickThenKeys(*row, Point{8, 3}, kModifierOption);
    ASSERT_EQ(row->opened.size(), 2u);
    EXPECT_EQ(row->opened[1], SelectorMenuMode::Insert);
    // A click 3 pixels into "1910 | 3" falls before the first character, so the insert range
    // starts at offset 0.
    EXPECT_EQ(row->ranges[1].first, 0) << "the insert menu replaces at the offset clicked";
    // From the keyboard: an arrow with option, with command.
    QueueKeys({29}, kModifierOption);
    input.RunUntilQuiet();
    QueueKeys({28}, kModifierCommand);
    input.RunUntilQuiet();
    ASSERT_EQ(row->opened.size(), 4u);
    EXPECT_EQ(row->opened[2], SelectorMenuMode::Insert);
    EXPECT_EQ(row->opened[3], SelectorMenuMode::Token);
    // Both keyboard menus have returned, so the mode is back to None.
    EXPECT_EQ(row->MenuMode(), SelectorMenuMode::None) << "the mode ends with its menu";
    // A mode that is not allowed opens nothing.
    row->SetModesAllowed(false, true);
    QueueKeys({28}, kModifierCommand);
    input.RunUntilQuiet();
    EXPECT_EQ(row->opened.size(), 4u);
}

TEST_F(SelectorRowTest, ADisabledRowHasNoMarkAndUsesTheFullWidth)
{
    auto* row = new RecordingRow(*window, OriginSize{20, 20, 16, 200});
    // An enabled row keeps kSelectorMarkWidth at its right end for the mark; the text gets the
    // rest.
    EXPECT_EQ(row->TextRect().right, row->Bounds().right - kSelectorMarkWidth);
    EXPECT_EQ(row->MarkRect().Width(), kSelectorMarkWidth);
    row->SetEnabled(false);
    EXPECT_EQ(row->TextRect().right, row->Bounds().right);
    EXPECT_TRUE(row->MarkRect().IsEmpty());
    // The click lands where the mark was; with the row disabled it reaches the text, so no menu is
    // opened.
    ClickThenKeys(*row, Point{8, int16_t(row->Bounds().right - 2)}, 0);
    EXPECT_TRUE(row->opened.empty());
    row->SetEnabled(true);
    EXPECT_EQ(row->TextRect().right, row->Bounds().right - kSelectorMarkWidth);
}

TEST_F(SelectorRowTest, ComponentTokensTakeQuotesWholeAndLeaveTrailingBlanks)
{
    auto* row = new ComponentSelectorRow(*window, OriginSize{20, 20, 16, 300}, 1, *base, kAccounts);
    // Offsets are in bytes. "¬" takes two bytes, 18 and 19, so the final "30" starts at 21 and an
    // offset of 22 falls inside it.
    row->SetText("'19 10' | 3010  & ¬ 30");
    struct Case {
        int32_t at;
        int32_t start, length;
    } const cases[] = {
        {0, 0, 7}, {3, 0, 7}, {7, 0, 7},   // the quoted code, quotes included
        {10, 10, 4}, {14, 10, 4},          // "3010" without the blanks behind it
        {8, 8, 0},                          // on an operator: unchanged
        {22, 21, 2},                        // after "¬"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        int32_t start = c.at;
        int32_t length = 0;
        row->GetTokenRange(start, length);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(length, c.length);
    }
    row->SetSelection(nullptr);
    row->SetText("'1910' | 3");
    // The qualified call is needed because ComponentSelectorRow's SetSelection, which takes a
    // selection, hides TextField's caret form. It puts the caret at 2, inside the quotes.
    row->TextField::SetSelection(2, 0);
    // The final argument is the code's length, 4 for "1910".
    EXPECT_EQ(row->TokenComponent(), base->LookupComponent(kAccounts, "1910", 4)) << "quotes removed when needed";
}

TEST_F(SelectorRowTest, PickingAComponentReplacesTheQuotedTokenWhole)
{
    auto* row = new ComponentSelectorRow(*window, OriginSize{20, 20, 16, 300}, 1, *base, kAccounts);
    row->SetText("'1910' | 3");
    row->TakeFocus();
    input.RunUntilQuiet();
    row->TextField::SetSelection(2, 0);
    // Command-right selects the token, shows it for a moment and opens the component popup cascaded
    // to 1910; down moves to 1920, Return picks it. The keys for the popup wait until it is open.
    QueueKeys({29}, kModifierCommand);
    RunEventLoopFor(600);
    QueueKeys({31, 13});
    input.RunUntilQuiet();
    EXPECT_EQ(row->Text(), "1920 | 3");
    // The caret ends at 4, the length of "1920".
    EXPECT_EQ(row->SelectionStart(), 4) << "the caret stays behind the inserted code";
}

TEST_F(SelectorRowTest, ATypedSelectionIsCompiledForTheDimension)
{
    ComponentSelection selection(*base);
    auto* row = new ComponentSelectorRow(*window, OriginSize{20, 20, 16, 300}, 1, *base, kAccounts);
    row->SetSelection(&selection);
    EXPECT_EQ(row->Text(), "");
    // The typed text is compiled into the bound selection for kAccounts: it admits 1920 and not
    // 3020, and the row then shows the text in canonical form.
    row->SetTextAfterLink("19|3010");
    EXPECT_TRUE(selection.HasExpression(kAccounts));
    EXPECT_TRUE(selection.Admits(base->LookupComponent(kAccounts, "1920", 4)));
    EXPECT_FALSE(selection.Admits(base->LookupComponent(kAccounts, "3020", 4)));
    EXPECT_EQ(row->Text(), "19 | 3010") << "shown in its canonical form";
    row->SetSelection(nullptr);  // the selection goes before the window
}

TEST_F(SelectorRowTest, ChoosingUnbalancedInsertsTheWord)
{
    Subset* sales = base->Subsets().CreateSubset("Sales");
    ASSERT_NE(sales, nullptr);
    ASSERT_NE(sales->CreateSelection("North"), nullptr);
    ASSERT_NE(sales->CreateSelection("South"), nullptr);
    auto* row = new SubsetSelectorRow(*window, OriginSize{20, 20, 16, 300}, 1);
    row->SetFormula(&sales->Formula());
    // The operand names are the subset's selections, in the order they were created.
    EXPECT_EQ(row->OperandNames(), (std::vector<std::string>{"North", "South"}));
    row->SetText("North | ");
    // Option-click behind the text, then Up (from nothing: the last entry) and Return.
    ClickThenKeys(*row, Point{8, 150}, kModifierOption, {30, 13});
    EXPECT_EQ(row->Text(), "North | unbalanced");
}

TEST_F(SelectorRowTest, SubsetTokensSkipOperatorsAndKeywords)
{
    auto* row = new SubsetSelectorRow(*window, OriginSize{20, 20, 16, 300}, 1);
    // Offsets: "Big sales" spans 6-14, "Costs" 18-22, "groups" 26-31 and "North" 33-37. A keyword
    // (offsets 0 and 30) leads to the next name, and the trailing blank at 38 falls back to
    // "North".
    row->SetText("cards Big sales | Costs & groups North ");
    struct Case {
        int32_t at;
        const char* token;
    } const cases[] = {{8, "Big sales"}, {0, "Big sales"}, {19, "Costs"}, {30, "North"}, {38, "North"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        int32_t start = c.at;
        int32_t length = 0;
        row->GetTokenRange(start, length);
        EXPECT_EQ(row->Text().substr(size_t(start), size_t(length)), c.token);
    }
}

TEST_F(SelectorRowTest, ADateExpressionIsReadAndShownNormalised)
{
    DateExpression expression(base.get(), 1);
    auto* field = new DateExpressionField(*window, OriginSize{20, 20, 16, 200}, 1);
    field->SetExpression(&expression);
    // The text "mon-1" is read as unit Month with offset -1, and the field then shows the
    // expression's own ToText form rather than the text typed.
    field->SetTextAfterLink("mon-1");
    EXPECT_EQ(expression.Unit(), DateUnit::Month);
    EXPECT_EQ(expression.Offset(), -1);
    String shown;
    expression.ToText(shown);
    EXPECT_EQ(field->Text(), shown.View());
    // A chosen unit replaces the whole text: Down, Return picks the first unit, "Day".
    field->TakeFocus();
    input.RunUntilQuiet();
    // Only key 29 carries option, because QueueKeys clears the modifiers after the first key; 31
    // and 13 go to the menu that key opens.
    QueueKeys({29, 31, 13}, kModifierOption);
    input.RunUntilQuiet();
    EXPECT_EQ(field->Text(), "Day");
    field->SetExpression(nullptr);  // the expression goes before the window
}

}  // namespace
}  // namespace vek

namespace vek {
namespace {

// Records what the rows' context commands ask to open.
class RecordedOpeners final : public SelectorRowOpeners {
public:
    // Each request is recorded and reported as handled. Time scales are refused, since no test
    // here opens one.
    bool OpenComponent(Base&, int32_t dimension, uint32_t component) override
    {
        components.emplace_back(dimension, component);
        return true;
    }
    bool OpenSubset(Subset& subset) override
    {
        subsets.push_back(&subset);
        return true;
    }
    bool OpenTimeScale(Base&, TimeScale&) override { return false; }
    std::vector<std::pair<int32_t, uint32_t>> components;
    std::vector<Subset*> subsets;
};

// The commands of the context menu the row offers with the caret at `caret`.
std::vector<int32_t> ContextCommands(SelectorRow& row, int32_t caret)
{
    // The caret is set first because the commands offered depend on the token under it.
    row.TextField::SetSelection(caret, 0);
    MenuRequest request;
    request.pane = &row;
    request.phase = 0;
    // With phase 0 the row fills request.commands, a list ended by 0, which is read up to that 0.
    row.HandleMessage(request);
    std::vector<int32_t> commands;
    for (const uint16_t* c = request.commands; *c != 0; ++c)
        commands.push_back(int32_t(*c));
    return commands;
}

void PerformContextCommand(SelectorRow& row, int32_t command)
{
    MenuRequest request;
    request.pane = &row;
    // Phase 3 performs the command given in `index`. Each test first builds the menu at the caret,
    // throws the list away, and only then performs.
    request.phase = 3;
    request.index = command;
    row.HandleMessage(request);
}

bool Offers(const std::vector<int32_t>& commands, int32_t command)
{
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

TEST_F(SelectorRowTest, TheComponentRowsContextMenuOpensTheNamedComponent)
{
    RecordedOpeners openers;
    ScopedService<SelectorRowOpeners> scope(&openers);
    auto* row = new ComponentSelectorRow(*window, OriginSize{20, 20, 16, 300}, 1, *base, kAccounts);
    row->SetText("1910 | 77");
    struct Case {
        int32_t caret;
        bool offered;
    } const cases[] = {{2, true}, {8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        EXPECT_EQ(Offers(ContextCommands(*row, c.caret), text::kOpenComponent), c.offered);
    }
    (void)ContextCommands(*row, 2);
    PerformContextCommand(*row, text::kOpenComponent);
    const uint32_t till = base->LookupComponent(kAccounts, "1910", 4);
    EXPECT_EQ(openers.components, (std::vector<std::pair<int32_t, uint32_t>>{{kAccounts, till}}));
}

TEST_F(SelectorRowTest, TheSubsetRowsContextMenuMakesAndOpensSubsets)
{
    RecordedOpeners openers;
    ScopedService<SelectorRowOpeners> scope(&openers);
    Subset* big = base->Subsets().CreateSubset("Big");
    ASSERT_NE(big, nullptr);
    // A template's own list: its formulas name the base's subsets.
    SubsetList own(*base, SubsetListKind::Local, SubsetListPosting::Quiet);
    Subset* local = own.CreateSubset("Mine");
    ASSERT_NE(local, nullptr);
    auto* row = new SubsetSelectorRow(*window, OriginSize{20, 20, 16, 300}, 1);
    row->SetFormula(&local->Formula());
    row->SetText("Big | Other");
    const std::vector<int32_t> onBig = ContextCommands(*row, 1);
    EXPECT_TRUE(Offers(onBig, text::kNewSubset));
    EXPECT_TRUE(Offers(onBig, text::kOpenSubset));
    // Offset 8 lies in "Other", which no subset in the base is named.
    EXPECT_FALSE(Offers(ContextCommands(*row, 8), text::kOpenSubset)) << "no subset is named Other";
    (void)ContextCommands(*row, 1);
    PerformContextCommand(*row, text::kOpenSubset);
    EXPECT_EQ(openers.subsets, std::vector<Subset*>{big});
    // A new subset goes into the base's list, is opened, and names itself in an empty row.
    row->SetText("");
    // The count is taken beforehand to show that the new subset went into the base's list, not
    // into the local one.
    const int32_t before = base->Subsets().Count();
    (void)ContextCommands(*row, 0);
    PerformContextCommand(*row, text::kNewSubset);
    ASSERT_EQ(base->Subsets().Count(), before + 1);
    ASSERT_EQ(openers.subsets.size(), 2u);
    EXPECT_EQ(row->Text(), openers.subsets[1]->GetName());
    // The formula is unbound here because `own`, and with it "Mine", ends with the test, while the
    // row lasts until teardown.
    row->SetFormula(nullptr);
}

}  // namespace
}  // namespace vek
