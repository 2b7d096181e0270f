// CardWindowTest: the card window driven headless: lines typed with injected keys, line formulas,
// saving with the user stamp as one change that keeps the old card when the new one cannot be made,
// texts cut at character boundaries, and the card's HTML against its golden file.
#include "editors/card/CardWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AnalysisHost.h"
#include "analysis/batch/BatchLineSource.h"
#include "analysis/batch/CardTransformation.h"
#include "analysis/cardlayout/CardTemplate.h"
#include "app/ProgramMenus.h"
#include "app/UserCode.h"
#include "docwindows/table/CellEditField.h"
#include "docwindows/table/GridBodyView.h"
#include "drawing/ClipboardText.h"
#include "editors/card/CardChangeDialog.h"
#include "editors/dimension/DimensionEditorWindow.h"
#include "foundation/messages/LocalizedText.h"
#include "gui/MenuRefresh.h"
#include "gui/MenuRequest.h"
#include "gui/controls/CheckBox.h"
#include "model/templates/TemplateTree.h"
#include "foundation/memory/BitSet.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "gui/Application.h"
#include "gui/DragSource.h"
#include "gui/MenuItem.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/base/ModelServices.h"
#include "model/dimensions/Dimension.h"
#include "model/links/BaseLinkRegistry.h"
#include "model/links/LinkRename.h"
#include "platform/FilePath.h"
#include "support/HeadlessInput.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

// Answers every question with a chosen button and records what it was asked.
class Answers final : public MessageHandler {
public:
    // Besides the code, the formatted text of each message is kept, so cases can check what it
    // names, such as the pasted line and the amount that were refused.
    explicit Answers(int32_t answer) : answer(answer) {}
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        String text;
        message.Format(text);
        texts.emplace_back(text.CStr());
        return answer;
    }
    int32_t IsUnattended() override { return 1; }

    int32_t answer;
    std::vector<int32_t> codes;
    std::vector<std::string> texts;
};

// The key every test card is made at; CardAt looks a card up again by the same key after a save.
const CardKey kCardKey{MakePackedDate(2024, 1, 15), 1};

class CardWindowTest : public ::testing::Test {
public:
    // Each test gets a new Application and the user code "ABC", which later shows up in the
    // modified and signature stamps. Value field 0 is named "Amount" so that line formulas can use
    // the name. One group component is added in dimension 0 and three accounts in dimension 1.
    void SetUp() override
    {
        ResetMouseState();
        ClearError();
        application = std::make_unique<Application>(true);
        ASSERT_TRUE(Service<ModelServices>::Get().SetUserCode("ABC"));
        base.SetUnattended(true);
        base.SetValueFieldName(0, "Amount");
        base.SetValueFormat(0, 2);
        sales = base.AddComponent(0, "S", "Sales", nullptr);
        cash = base.AddComponent(1, "1910", "Cash", nullptr);
        revenue = base.AddComponent(1, "3010", "Revenue", nullptr);
        bank = base.AddComponent(1, "1930", "Bank", nullptr);
        ASSERT_TRUE(sales && cash && revenue && bank);
    }
    void TearDown() override
    {
        // Any allocation failure switched on by a test is turned off before the windows are
        // deleted, so the deletion itself cannot fail.
        MemFailAllocationsAfter(-1);
        // Every open window is deleted before the Application is reset.
        while (DocumentWindow* w = DocumentWindow::First())
            delete w;
        application.reset();
        ClearError();
    }

    // Card 240115-1 "Till", group S: 1910 "takings" 100, 3010 -30.
    Card* MakeCard()
    {
        CardKey key = kCardKey;
        Card* card = base.CreateCard(key);
        EXPECT_NE(card, nullptr);
        SetHeapText(card->title, "Till");
        // The created stamp carries the code "XY", which differs from the run's user code. Tests
        // can then check that a save keeps it.
        StampedText created{MakePackedTimestamp(2024, 1, 15, 9, 30), {}};
        std::snprintf(created.code, sizeof created.code, "%s", "XY");
        EXPECT_TRUE(card->SetStamp(kStampCreated, created));
        // The group is keyed by the sales component's number, which RowsShown later shows as "S".
        CardGroup* group = base.FindOrAddGroup(card, int32_t(sales->number));
        AddLine(group, cash, "takings", 100);
        AddLine(group, revenue, nullptr, -30);
        return card;
    }

    // The account goes into component slot 0 and the amount into value field 0. A null text leaves
    // the line's text unset, which LinesOf reports as "".
    void AddLine(CardGroup* group, Component* account, const char* text, double value)
    {
        CardLine* line = base.CreateLine(group);
        ASSERT_NE(line, nullptr);
        base.SetLineComponent(line, 0, account->number);
        base.SetLineValue(line, 0, value);
        if (text != nullptr)
            base.SetLineText(line, text);
    }

    struct LineSeen {
        uint32_t account;
        std::string text;
        double value;
        bool operator==(const LineSeen&) const = default;
    };
    // Walks every group and every line in the order the base keeps them, giving one flat list.
    // Tests compare these lists before and after a step.
    std::vector<LineSeen> LinesOf(const Card* card) const
    {
        std::vector<LineSeen> seen;
        for (CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
            for (CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
                HeapText text = base.LineText(line);
                seen.push_back({base.GetLineComponent(line, 0), text ? text : "", base.GetLineValue(line, 0)});
            }
        }
        return seen;
    }

    // FindCardAtOrAfter may return a later card, or the chain end when there is none. The key
    // comparison makes sure only a card exactly at the key is returned.
    Card* CardAt(const CardKey& key) const
    {
        Card* card = base.FindCardAtOrAfter(key);
        if (card == base.ChainEnd())
            return nullptr;
        CardKey found;
        base.GetCardKey(card, found);
        return CardKeyEquals(found, key) ? card : nullptr;
    }

    // The column the tests type amounts into is the one whose data index is 67.
    int32_t ValueColumn(CardWindow& window) const { return window.ColumnForData(67)->Index(); }

    test::Watchdog watchdog{"card window test", 120};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
    Component* sales = nullptr;
    Component* cash = nullptr;
    Component* revenue = nullptr;
    Component* bank = nullptr;
};

TEST_F(CardWindowTest, ALineTypedWithABalanceFormulaIsSavedWithTheUserStamp)
{
    Card* card = MakeCard();
    CardWindow* window = OpenCardWindow(base, card, CardFocus::Line, 2, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown), window) << "an open window on the card is brought forward";
    input.RunUntilQuiet();
    ASSERT_EQ(window->Rows().size(), 3u);
    EXPECT_EQ(window->EditPosition(), (GridCell{2, 1})) << "focused on the card's second line";

    // After Return, the typed text goes into the new row: the account 1930, a tab, the line text,
    // a tab, and "bal" in the value cell, where it is still being edited.
    input.Key(13);  // Return: a new line after the current one
    input.Type("1930\tto the bank\tbal");
    ASSERT_EQ(window->Rows().size(), 4u);
    EXPECT_EQ(window->EditText(), "bal");

    // Answer 0 chooses the first button of the save question, so the close stores the card.
    Answers answers(0);  // 712: save
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
    EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kSaveCardChanges});
    EXPECT_EQ(DocumentWindow::First(), nullptr);

    EXPECT_EQ(base.CardCount(), 1);
    Card* saved = CardAt(kCardKey);
    ASSERT_NE(saved, nullptr) << "the saved card keeps its key";
    // "bal" is the negated sum of the group's other lines: -(100 + -30) = -70.
    const std::vector<LineSeen> expected = {
        {cash->number, "takings", 100}, {revenue->number, "", -30}, {bank->number, "to the bank", -70}};
    EXPECT_EQ(LinesOf(saved), expected);
    EXPECT_EQ(std::string(saved->title), "Till");
    // The modified stamp takes the user code set in SetUp. The created stamp, "XY", is left alone.
    EXPECT_EQ(std::string(saved->Stamp(kStampModified).code), "ABC") << "changed by the user of the run";
    EXPECT_NE(saved->Stamp(kStampModified).timestamp, 0u);
    EXPECT_EQ(std::string(saved->Stamp(kStampCreated).code), "XY") << "the created stamp stays";
    EXPECT_TRUE(base.IsModified());
}

TEST_F(CardWindowTest, LineFormulasReadTheGroupAndThePreviousLine)
{
    struct Case {
        const char* what;
        int32_t row;  // 1 and 2 hold 100 and -30, 3 holds 5; row 0 is the group
        const char* entry;
        double stored;
        int32_t told = 0;  // the message of a refused entry
    };
    // Worked examples: "sum/2+prev" on row 3 is (100 - 30)/2 + (-30) = 5. "Amount*2" uses the
    // row's own value 5, giving 10. A refused entry leaves the 5 that was typed before it.
    const Case cases[] = {
        {"bal is the negated sum of the group's other lines", 3, "bal", -70},
        {"= is bal", 3, "=", -70},
        {"sum is the sum of the group's other lines", 3, "sum", 70},
        {"prev is the line above", 3, "prev", -30},
        {"a double quote is prev", 3, "\"", -30},
        {"prev on the group's first line is 0", 1, "prev", 0},
        {"a value field's name is the row's own value", 3, "Amount*2", 10},
        {"arithmetic over the words", 3, "sum/2+prev", 5},
        {"a plain number is a formula too", 3, "12.5", 12.5},
        {"the largest amount a base holds", 3, "1e300", 1e300},
        {"an empty entry clears the value", 3, "", 0},
        // Regression: a result no base file holds became 0, and one beyond 1E300 was kept for a save
        // the base could then not be opened with; a text that does not compile became 0.
        {"a result that is no number is refused", 3, "1/0", 5, message::kLineFormulaAmountNotHeld},
        {"an amount beyond 1E300 is refused", 3, "prev*1e300", 5, message::kLineFormulaAmountNotHeld},
        {"a text that does not compile is refused", 3, "1 +", 5, message::kFormulaNotRead},
        // Typed amounts are refused as pasted ones are: beyond 1E300 or beyond any double, told.
        {"a typed amount beyond 1E300 is refused", 3, "1e301", 5, message::kLineFormulaAmountNotHeld},
        {"a typed amount beyond any double is refused", 3, "1e400", 5, message::kLineFormulaAmountNotHeld},
        {"forty typed digits are held", 3, "9999999999999999999999999999999999999999", 1e40},
        {"a word touching a typed number is refused", 3, "12abc", 5, message::kFormulaNotRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answers answers(0);
        Card* card = MakeCard();
        CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        // (-1, -1) ends any cell edit, and (2, 1) makes row 2 current. AddLineAfterCurrent
        // therefore puts the new line at row 3.
        window->BeginCellEdit(-1, -1);
        window->BeginCellEdit(2, 1);
        window->AddLineAfterCurrent();
        window->BeginCellEdit(-1, -1);
        window->CommitCellEdit(3, 1, "1930");
        // Row 3 holds 5 before each case's entry. That is the value a refused entry must leave,
        // and the value that "Amount" and "prev" read.
        window->CommitCellEdit(3, ValueColumn(*window), "5");
        window->CommitCellEdit(c.row, ValueColumn(*window), c.entry);
        EXPECT_DOUBLE_EQ(window->Rows()[size_t(c.row)].values[0], c.stored);
        EXPECT_EQ(answers.codes, c.told == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.told});
        // A refused entry is reported through the message handler only, never as a pending error.
        EXPECT_FALSE(IsErrorPending());
        // Closing with WindowsOnly drops the window's edits. Deleting every card lets the next
        // case's MakeCard create its card at the same key.
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
        base.DeleteAllCards();
    }
}

TEST_F(CardWindowTest, AFormulaThatShowsAsTheValueAlreadyDoesKeepsTheStoredDigits)
{
    Card* card = MakeCard();
    // With two decimals the stored 100.004 shows as "100.00".
    base.SetLineValue(base.FirstLine(base.FirstGroup(card)), 0, 100.004);
    CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    window->BeginCellEdit(-1, -1);
    // "100" evaluates to a number that shows the same as the stored value, so the stored digits
    // are kept. "100.01" shows differently and replaces them.
    window->CommitCellEdit(1, ValueColumn(*window), "100");
    EXPECT_DOUBLE_EQ(window->Rows()[1].values[0], 100.004) << "100.00 either way";
    window->CommitCellEdit(1, ValueColumn(*window), "100.01");
    EXPECT_DOUBLE_EQ(window->Rows()[1].values[0], 100.01);
}

// The fault: the old card was deleted before the new one existed, so a new card that could not be
// made lost the card. Every record the save adds fails in turn, then every allocation: the old card
// stays whole, the window stays open, and message 600 says why.
TEST_F(CardWindowTest, ASaveThatCannotMakeTheNewCardKeepsTheOldOne)
{
    Card* card = MakeCard();
    const std::vector<LineSeen> before = LinesOf(card);
    CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    window->BeginCellEdit(-1, -1);
    window->CommitCellEdit(2, ValueColumn(*window), "-40");
    window->TitleField().SetText("Till, corrected");
    // FailSaveAfterAdds makes the save fail after the given number of record additions. Failing
    // after 0 to 3 additions covers every record this save adds, and each failure must leave the
    // old card untouched.
    for (int32_t failing = 0; failing < 4; ++failing) {
        SCOPED_TRACE(failing);
        ClearError();
        window->FailSaveAfterAdds(failing);
        Answers answers(0);
        EXPECT_EQ(window->Save(false), CardSaveResult::Failed);
        EXPECT_EQ(GetPendingError().message.code, 600);
        EXPECT_EQ(base.CardCount(), 1);
        // A pointer comparison: the card at the key is still the very record that was opened, not
        // a replacement.
        ASSERT_EQ(CardAt(kCardKey), card) << "the old card is still there";
        EXPECT_EQ(LinesOf(card), before);
        EXPECT_EQ(std::string(card->title), "Till");
        // The base still has only the old card's two lines, so no line of the half-made new card
        // was left behind.
        EXPECT_EQ(base.LineCount(), 2) << "nothing of the new card is left";
    }
    window->FailSaveAfterAdds(-1);
    // The allowed allocation count grows from 0 until the save succeeds. Every failing attempt
    // must leave the old card whole, and 64 bounds the search.
    for (int32_t allowed = 0; allowed < 64; ++allowed) {
        ClearError();
        MemFailAllocationsAfter(allowed);
        const CardSaveResult result = window->Save(false);
        // Allocation failure is switched off again at once, so the checks below and the next
        // attempt allocate normally.
        MemFailAllocationsAfter(-1);
        if (result == CardSaveResult::Saved)
            break;
        SCOPED_TRACE(allowed);
        ASSERT_EQ(result, CardSaveResult::Failed);
        ASSERT_EQ(CardAt(kCardKey), card);
        EXPECT_EQ(LinesOf(card), before);
    }
    ClearError();
    Card* saved = CardAt(kCardKey);
    ASSERT_NE(saved, nullptr);
    // The second line, revenue, now has the -40 typed into row 2.
    EXPECT_EQ(LinesOf(saved)[1].value, -40);
    EXPECT_EQ(std::string(saved->title), "Till, corrected");
    EXPECT_EQ(base.CardCount(), 1);
    EXPECT_EQ(base.LineCount(), 2);
}

TEST_F(CardWindowTest, ClosingAsksOnlyWhenSomethingChangedAndNeedsTheUserCode)
{
    // A new, empty card window asks nothing.
    CardWindow* window = OpenCardWindow(base, nullptr, CardFocus::Title, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    {
        Answers answers(0);
        EXPECT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
        EXPECT_TRUE(answers.codes.empty());
        EXPECT_EQ(base.CardCount(), 0);
    }
    // Without a user code nothing is saved and the window stays open.
    ClearUserCode();
    window = OpenCardWindow(base, nullptr, CardFocus::Title, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    window->BeginCellEdit(-1, -1);
    // In a new card window, row 0 is the empty row. Typing an account and an amount into it makes
    // it a line.
    window->CommitCellEdit(0, 1, "1910");
    window->CommitCellEdit(0, ValueColumn(*window), "12");
    {
        Answers answers(0);
        EXPECT_FALSE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
        EXPECT_EQ(base.CardCount(), 0);
    }
    // With one, the new card is made with the created stamp; its line goes into group 0.
    ASSERT_TRUE(Service<ModelServices>::Get().SetUserCode("ÅB"));
    {
        Answers answers(0);
        EXPECT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
        EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kSaveNewCard});
    }
    ASSERT_EQ(base.CardCount(), 1);
    Card* made = base.FirstCard();
    EXPECT_EQ(std::string(made->Stamp(kStampCreated).code), "ÅB");
    // The new line goes into group 0 because the window had no group row for it.
    EXPECT_EQ(base.FirstGroup(made)->key, 0);
    EXPECT_EQ(LinesOf(made), (std::vector<LineSeen>{{cash->number, "", 12}}));
}

// The fault: Return put a line row in the window at once, so the saved card gained a line with no
// account and the amount 0 (and a required account refused the save). The row made by Return is kept
// only once something is typed into it.
TEST_F(CardWindowTest, AnEmptyRowMadeByReturnIsNotSaved)
{
    struct Case {
        const char* what;
        bool required;      // the accounts dimension must be named on every line
        const char* title;  // typed into the title as well (null: nothing else changes)
    };
    const Case cases[] = {
        {"Return alone changes nothing", false, nullptr},
        {"a required account is not asked for on the empty row", true, nullptr},
        {"a saved card keeps its own lines", false, "Till 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetOptionX on dimension 1 makes an account required on every line. The first case leaves
        // it off, the second turns it on.
        base.GetDimension(1).SetOptionX(c.required);
        Card* card = MakeCard();
        const std::vector<LineSeen> before = LinesOf(card);
        CardWindow* window = OpenCardWindow(base, card, CardFocus::Line, 2, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        input.RunUntilQuiet();
        // The two Returns add two rows, giving five rows in all (three of the card plus two), but
        // neither row is typed into.
        input.Key(13);  // Return in the last line
        input.Key(13);  // and in the row it made
        ASSERT_EQ(window->Rows().size(), 5u);
        if (c.title != nullptr)
            window->TitleField().SetTextAfterLink(c.title);
        // The empty rows alone are no change; only the typed title makes the window ask.
        EXPECT_EQ(window->HasChanges(), c.title != nullptr);
        Answers answers(0);  // 712: save
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
        EXPECT_EQ(answers.codes, c.title != nullptr ? std::vector<int32_t>{message::kSaveCardChanges} : std::vector<int32_t>{});
        Card* saved = CardAt(kCardKey);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(LinesOf(saved), before);
        base.DeleteAllCards();
    }
    // Turns the required option off again after the last case, so the base keeps it off for the
    // rest of this test.
    base.GetDimension(1).SetOptionX(false);
}

TEST_F(CardWindowTest, ARequiredDimensionIsCheckedBeforeSaving)
{
    base.GetDimension(1).SetOptionX(true);
    struct Case {
        const char* what;
        int32_t answer;  // 0 go on (700), 1 cancel (701), 2 close without saving (713)
        bool closed;
        bool saved;
    };
    const Case cases[] = {
        {"go on saves the card all the same", 0, true, true},
        {"cancel keeps the window open", 1, false, false},
        {"close without saving", 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardWindow* window = OpenCardWindow(base, nullptr, CardFocus::None, 0, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        window->BeginCellEdit(-1, -1);
        // The line gets a text and an amount but no account, which the required option then
        // refuses before the save.
        window->CommitCellEdit(0, window->ColumnForData(66)->Index(), "no account");
        window->CommitCellEdit(0, ValueColumn(*window), "5");
        Answers answers(c.answer);
        EXPECT_EQ(CommandTarget::CloseIfAllowed(window, CloseMode::Normal) != 0, c.closed);
        ASSERT_FALSE(answers.codes.empty());
        EXPECT_EQ(answers.codes.front(), message::kDimensionRequired);
        EXPECT_EQ(base.CardCount(), c.saved ? 1 : 0);
        if (!c.closed) {
            // After a cancel the cell cursor is moved to row 0, the line that lacks the account.
            EXPECT_EQ(window->CellCursor().row, 0) << "the row without an account is selected";
            ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
        }
        base.DeleteAllCards();
    }
}

// The fault: texts cut at a fixed byte count split a character in two.
TEST_F(CardWindowTest, LongTextsAreCutAtCharacterBoundaries)
{
    Card* card = MakeCard();
    CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    window->BeginCellEdit(-1, -1);
    // Each "é" is two bytes, so the loop stops at 550 characters, 1100 bytes. With "x" in front, a
    // cut below 1024 bytes that falls between characters keeps "x" plus 511 of them: 1 + 2*511 =
    // 1023 bytes.
    std::string longText;
    while (longText.size() < 1100)
        longText += "é";
    Answers answers(0);
    window->CommitCellEdit(1, window->ColumnForData(66)->Index(), "x" + longText);
    EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kTextTooLong});
    const std::string& kept = window->Rows()[1].text;
    EXPECT_LE(kept.size(), 1023u);
    EXPECT_GE(kept.size(), 1022u);
    EXPECT_TRUE(Utf8IsValid(kept));
    // The same text is used as the title and saved, which checks the title's cut in the stored
    // card as well.
    window->TitleField().SetText(("x" + longText).c_str());
    ASSERT_EQ(window->Save(false), CardSaveResult::Saved);
    Card* saved = CardAt(kCardKey);
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(Utf8IsValid(saved->title));
    EXPECT_LE(std::string(saved->title).size(), 1023u);
}

TEST_F(CardWindowTest, PastedLinesStartGroupsAndSkipEmptyOnes)
{
    CardWindow* window = OpenCardWindow(base, nullptr, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    // Each pasted line holds the group, account, text and value separated by tabs. The third line
    // has no account and only a zero value, so it is skipped. The last line has no group, so it
    // starts group 0. The rows become: group S, 1910, 3010, group 0, 1930.
    const int32_t taken = window->PasteLines("S\t1910\tcash\t10\n"
                                             "S\t3010\t\t-10\n"
                                             "S\t\tnothing\t0\n"
                                             "\t1930\tbank\t0\n");
    EXPECT_EQ(taken, 3) << "a line with only zero values and no account is skipped";
    ASSERT_EQ(window->Rows().size(), 5u);
    EXPECT_EQ(window->Rows()[0].kind, CardRowKind::Group) << "the empty row is reused for the group";
    EXPECT_EQ(window->Rows()[0].groupKey, int32_t(sales->number));
    EXPECT_EQ(window->Rows()[2].values[0], -10);
    EXPECT_EQ(window->Rows()[3].kind, CardRowKind::Group) << "a line without a group starts group 0";
    EXPECT_EQ(window->Rows()[3].groupKey, 0);
    EXPECT_EQ(window->Rows()[4].components[0], bank->number);
}

// The fault: a pasted amount that no base holds (beyond 1E300, no number at all) became 0 without a
// word, and "12abc" was read as 12. Now such an amount refuses the whole paste, told with its line;
// the rows stay as they were.
TEST_F(CardWindowTest, PastedAmountsAreReadAsWrittenOrRefuseThePaste)
{
    // Forty nines still fit a double (about 1e40). Four hundred nines go beyond any double, so a
    // paste of them is refused.
    const std::string forty(40, '9');
    const std::string fourHundred(400, '9');
    struct Case {
        const char* what;
        std::string text;
        double value;                 // the pasted line's value when the paste is taken
        int32_t told = 0;             // the message of a refused paste
        const char* named = nullptr;  // in its text
    };
    const Case cases[] = {
        {"an ordinary amount", "S\t1910\tcash\t12.5\n", 12.5},
        {"a negative amount with a grouping mark", "S\t1910\tcash\t-1 234.50\n", -1234.5},
        {"brackets make it negative", "S\t1910\tcash\t(12.00)\n", -12},
        {"an empty value is 0", "S\t1910\tcash\t\n", 0},
        {"a large amount a base holds", "S\t1910\tcash\t1e30\n", 1e30},
        {"forty digits", "S\t1910\tcash\t" + forty + "\n", 1e40},
        {"the largest amount a base holds", "S\t1910\tcash\t1e300\n", 1e300},
        {"beyond 1E300", "S\t1910\tcash\t1e301\n", 0, message::kPastedAmountNotHeld, "Line 1 of the pasted text: “1e301”"},
        {"beyond any double", "S\t1910\tcash\t1e400\n", 0, message::kPastedAmountNotHeld},
        {"four hundred digits", "S\t1910\tcash\t" + fourHundred + "\n", 0, message::kPastedAmountNotHeld},
        {"not a number", "S\t1910\tcash\tabc\n", 0, message::kPastedAmountNotHeld},
        {"a word touching the number", "S\t1910\tcash\t12abc\n", 0, message::kPastedAmountNotHeld},
        {"a bad second line refuses the first too", "S\t1910\tcash\t5\nS\t3010\t\t1e999\n", 0,
         message::kPastedAmountNotHeld, "Line 2 of the pasted text: “1e999”"},
    };
    // The separators are saved and set to a point and a space, which makes "-1 234.50" read as
    // -1234.5. They are restored after the loop.
    const SeparatorPair separators = GetSeparators();
    SetSeparators(SeparatorPair{u'.', u' '});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answers answers(0);
        CardWindow* window = OpenCardWindow(base, nullptr, CardFocus::None, 0, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        const int32_t taken = window->PasteLines(c.text);
        EXPECT_EQ(answers.codes, c.told == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.told});
        // The message text is checked only in the cases that name it and only if a message was
        // shown; its absence already fails the codes check.
        if (c.named != nullptr && !answers.texts.empty()) {
            EXPECT_NE(answers.texts[0].find(c.named), std::string::npos) << answers.texts[0];
        }
        if (c.told != 0) {
            EXPECT_EQ(taken, 0);
            // A refused paste adds nothing, so the window keeps its single empty row.
            ASSERT_EQ(window->Rows().size(), 1u) << "no row was added";
            EXPECT_EQ(window->Rows()[0].kind, CardRowKind::Empty);
        } else {
            EXPECT_EQ(taken, 1);
            ASSERT_EQ(window->Rows().size(), 2u);
            EXPECT_EQ(window->Rows()[1].components[0], cash->number);
            EXPECT_DOUBLE_EQ(window->Rows()[1].values[0], c.value);
        }
        EXPECT_FALSE(IsErrorPending());
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
    }
    SetSeparators(separators);
}

TEST_F(CardWindowTest, ColumnWidthsGoBackIntoTheLayoutTemplate)
{
    CardWindow* window = OpenCardWindow(base, nullptr, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    // Closing the window puts its column widths back into the layout template, and the next window
    // opens with them.
    window->SetColumnWidth(*window->ColumnForData(67), 140);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
    window = OpenCardWindow(base, nullptr, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ColumnForData(67)->Width(), 140) << "the next window opens with the stored width";
}

// A column nobody sized once cut its texts short ("Paid by ca"); a width the user chose stays.
TEST_F(CardWindowTest, ColumnsNobodySizedShowTheirTextsWhole)
{
    Card* card = MakeCard();
    // This longer text is put in the column with data index 66, so that column cannot show it at
    // its default width.
    AddLine(base.FirstGroup(card), bank, "paid by card at the till", 70);
    CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    ColumnHeader* text = window->ColumnForData(66);
    const int32_t unsized = text->Width();
    EXPECT_GT(unsized, 55) << "wider than its default";
    // A width set by the user is kept as given, even though it is narrower than the text needs.
    window->SetColumnWidth(*text, 40);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
    window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ColumnForData(66)->Width(), 40) << "the user's width is kept";
    EXPECT_EQ(window->ColumnForData(67)->Width(), 83) << "a column whose texts fit keeps its default";
}

// A row that kept naming a component the base removed would reach a freed record when drawn.
TEST_F(CardWindowTest, RowsNamingRemovedComponentsNameNoneInstead)
{
    Card* card = MakeCard();
    CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    // The bit set is as large as the component pool and marks only revenue's number. Passing it to
    // HandleChange as a deletion in dimension 1 lets the window see the removal.
    BitSet doomed(base.ComponentPool().ElementCount());
    doomed.SetBit(int32_t(revenue->number), true);
    ChangeRecord record(kChangeComponentsDeleted, &base, DeletedComponentsPayload{&doomed});
    record.dimension = 1;
    base.HandleChange(record);
    EXPECT_EQ(window->Rows()[1].components[0], cash->number);
    // 1 is the component number these tests treat as no component; RowsShown writes it as "-".
    EXPECT_EQ(window->Rows()[2].components[0], 1u) << "the removed account became none";
    EXPECT_EQ(window->Rows()[2].values[0], -30) << "the line keeps its value";
}

TEST_F(CardWindowTest, ARowMovesUpAndDownWithTheModifierArrows)
{
    Card* card = MakeCard();
    CardWindow* window = OpenCardWindow(base, card, CardFocus::Line, 2, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    input.RunUntilQuiet();
    ASSERT_EQ(window->EditPosition().row, 2);
    // Key 30 with the command modifier moves the edited row up one: row 2 to 1, then to 0. A third
    // press stays at 0, and the moved line is now above the group row.
    input.Key(30, kModifierCommand);
    EXPECT_EQ(window->EditPosition().row, 1);
    EXPECT_EQ(window->Rows()[1].components[0], revenue->number);
    EXPECT_EQ(window->Rows()[2].components[0], cash->number);
    input.Key(30, kModifierCommand);
    input.Key(30, kModifierCommand);
    EXPECT_EQ(window->EditPosition().row, 0) << "the top stops the move";
    EXPECT_EQ(window->Rows()[0].kind, CardRowKind::Line);
}

TEST_F(CardWindowTest, AWebUsersFilterNeverShowsMoreThanItNames)
{
    Card* card = MakeCard();
    // The window is opened hidden and as a new window; the filter is applied to this window's copy
    // of the card.
    CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Hidden | WindowOpen::NewWindow);
    ASSERT_NE(window, nullptr);
    // An empty filter shows all three rows: the group and its two lines.
    window->SetWebUserFilter("");
    EXPECT_EQ(window->Rows().size(), 3u) << "no filter";
    window->SetWebUserFilter("No such subset");
    EXPECT_TRUE(window->Rows().empty()) << "an unknown subset shows no line, and no group without lines";
    EXPECT_EQ(window->HtmlPageCount(), 0);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal)) << "the filtered copy asks nothing";
    EXPECT_EQ(LinesOf(card).size(), 2u) << "and changes nothing";
}

TEST_F(CardWindowTest, DeletingTheCardAsksFirst)
{
    // Answer 1 cancels and keeps the card, so the second pass finds it at the key again instead of
    // making another. Answer 0 then deletes it.
    for (const auto& [answer, deleted] : {std::pair{1, false}, std::pair{0, true}}) {
        SCOPED_TRACE(answer);
        Card* card = CardAt(kCardKey) != nullptr ? CardAt(kCardKey) : MakeCard();
        CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        Answers answers(answer);  // 718 delete, 701 cancel
        // A bare menu item carrying command 2527; DoCommand returns 1 for it whether the deletion
        // is confirmed or cancelled.
        MenuItem item(nullptr, 0, 2527);
        EXPECT_EQ(window->DoCommand(item), 1);
        EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kConfirmDeleteCard});
        EXPECT_EQ(base.CardCount(), deleted ? 0 : 1);
        // Once the card is deleted its window closes too, so no window is left open.
        EXPECT_EQ(DocumentWindow::First() == nullptr, deleted) << "the window goes with its card";
        if (!deleted) {
            ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
        }
    }
}

// Reads the whole file in binary, so line ends reach the comparison unchanged.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST_F(CardWindowTest, TheCardsHtmlMatchesItsGoldenFileAndIsValidHtml)
{
    Card* card = MakeCard();
    // The notes contain characters that HTML must escape. Both the golden file and the xmllint
    // check below see how they are written.
    EXPECT_TRUE(card->SetNotes(NewHeapText("Counted <twice> & checked")));
    StampedText signature{MakePackedTimestamp(2024, 1, 16, 8, 5), {}};
    std::snprintf(signature.code, sizeof signature.code, "%s", "QQ");
    EXPECT_TRUE(card->SetStamp(kStampSignatureE, signature));
    CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Hidden);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->HtmlPageCount(), 1);
    TextWriter writer;
    // Line ends are set to '\n' so the output can be compared with the golden file byte for byte.
    writer.SetLineEndChar('\n');
    window->WriteHtmlPage(writer, 1);
    const std::string table(writer.BufferedBytes());
    const std::string golden = ReadFile(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/editors/card-window.html");
    EXPECT_EQ(table, golden);

    // The table rows are wrapped in a minimal page so that xmllint can check the markup as a whole
    // document.
    const std::string page = "<!DOCTYPE html>\n<html><head><title>card</title></head><body>\n<table>\n" + table +
                             "</table>\n</body></html>\n";
    // The process id in the name keeps concurrent runs from writing the same file.
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "-card-window-page.html";
    std::ofstream(path, std::ios::binary) << page;
    // xmllint runs in HTML mode with no output of the document, and its error stream is merged
    // into the pipe. A clean page gives exit status 0 and no text.
    const std::string command = "xmllint --html --noout " + path + " 2>&1";
    FILE* checker = popen(command.c_str(), "r");
    ASSERT_NE(checker, nullptr);
    std::string complaints;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, checker) != nullptr)
        complaints += buffer;
    EXPECT_EQ(pclose(checker), 0) << complaints;
    EXPECT_EQ(complaints, "");
}

TEST_F(CardWindowTest, TheModelsHooksOpenTheCardWindow)
{
    Card* card = MakeCard();
    // The service opens a card window with the edit on the card's second line, row 2.
    Service<NoteLinkServices>::Get().OpenCardWindow(base, *card, 2);
    auto* window = dynamic_cast<CardWindow*>(DocumentWindow::First());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetShownCard(), card);
    EXPECT_EQ(window->EditPosition().row, 2) << "at the card's second line";

    // A card window opened from the base, with 0, shows a new card. It opens beside the first
    // window rather than bringing that one forward.
    ASSERT_TRUE(Service<ModelServices>::Get().OpenBaseWindow(base, BaseWindowKind::Card, 0));
    int32_t cardWindows = 0;
    for (DocumentWindow* w = DocumentWindow::First(); w; w = w->NextOpenWindow())
        cardWindows += w->WindowKind() == DocumentKind::Card ? 1 : 0;
    EXPECT_EQ(cardWindows, 2) << "a window on a new card beside the first";

    ClearError();
    // An id with no card returns null and leaves kCardNotFound pending. The card's own id returns
    // the window that is already open on it.
    EXPECT_EQ(FindCardById(base, "240115-7", 0), nullptr);
    EXPECT_EQ(GetPendingError().message.code, message::kCardNotFound);
    ClearError();
    EXPECT_EQ(FindCardById(base, "240115-1", 0), window);
}

TEST_F(CardWindowTest, AWindowAnswersTheCardItShowsUntilTheCardIsDeletedElsewhere)
{
    Card* card = MakeCard();
    CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    CardWindow* fresh = OpenCardWindow(base, nullptr, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(fresh, nullptr);
    // The loop keeps the last dimension-editor window it meets.
    DocumentWindow* editor = nullptr;
    ASSERT_TRUE(Service<ModelServices>::Get().OpenBaseWindow(base, BaseWindowKind::DimensionEditor, 1));
    for (DocumentWindow* w = DocumentWindow::First(); w; w = w->NextOpenWindow())
        editor = w->WindowKind() == DocumentKind::DimensionEditor ? w : editor;
    ASSERT_NE(editor, nullptr);
    // Only the window on a stored card answers with that card. The new-card window and the
    // dimension editor answer null.
    const std::vector<std::pair<const DocumentWindow*, const Card*>> shown = {
        {window, card}, {fresh, nullptr}, {editor, nullptr}};
    for (const auto& [w, expected] : shown)
        EXPECT_EQ(w->GetShownCard(), expected) << int32_t(w->WindowKind());

    // Deleted by another window or a command: the window goes on as a new card, and neither the
    // opener nor the card operations take it for the deleted card any more.
    base.DeleteCard(card);
    base.FlushCardChanges();
    EXPECT_EQ(window->GetShownCard(), nullptr);
    Card* again = MakeCard();
    // A card made again at the same key opens its own window; the old window is no longer matched
    // to it.
    CardWindow* opened = OpenCardWindow(base, again, CardFocus::None, 0, WindowOpen::Shown);
    EXPECT_NE(opened, window);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetShownCard(), again);
    int32_t asked = 0;
    // The callback is called exactly once, with the newly made card; the old window no longer
    // offers a card to close.
    EXPECT_TRUE(CloseCardWindowsOfCards(base, [&](const Card* listed) {
        ++asked;
        EXPECT_EQ(listed, again);
        return false;
    }));
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace vek

namespace vek {
namespace {

// Card 240115-1 as MakeCard makes it, with a second group P: bank 5. Rows: 0 group S, 1 cash,
// 2 revenue, 3 group P, 4 bank.
class CardWindowEditingTest : public CardWindowTest {
public:
    // A second group component "P" is added, with a group keyed by it that holds bank 5. This
    // gives the five rows described above.
    Card* MakeTwoGroupCard()
    {
        Card* card = MakeCard();
        projects = base.AddComponent(0, "P", "Projects", nullptr);
        EXPECT_NE(projects, nullptr);
        CardGroup* group = base.FindOrAddGroup(card, int32_t(projects->number));
        AddLine(group, bank, nullptr, 5);
        return card;
    }

    // The rows as letters: a group row by its key's code, a line row by its account's code.
    std::string RowsShown(const CardWindow& window) const
    {
        // Example: the two-group card shows as "S 1910 3010 P 1930". A line without an account
        // shows as "-" and an empty row as ".".
        std::string shown;
        for (const CardRow& row : window.Rows()) {
            if (!shown.empty())
                shown += ' ';
            if (row.kind == CardRowKind::Group)
                shown += base.ComponentAt(uint32_t(row.groupKey))->code;
            else if (row.kind == CardRowKind::Line)
                shown += row.components[0] == 1u ? "-" : base.ComponentAt(row.components[0])->code;
            else
                shown += '.';
        }
        return shown;
    }

    // A press with the secondary button at a cell, then the keys, then the release.
    void ContextClick(CardWindow& window, int32_t row, int32_t column, std::initializer_list<uint32_t> keys)
    {
        // The cell rectangle is relative to the body view. Adding the body's offset and the
        // window's position gives the point in screen terms, 3 pixels down and 20 right into the
        // cell.
        const Rect cell = window.GetCellRect(row, column);
        const Point offset = window.BodyView()->WindowOffset();
        PlatformEvent event;
        event.kind = PlatformEventKind::MouseDown;
        event.button = 2;
        event.clickCount = 1;
        event.location = Point{int16_t(window.Position().v + offset.v + cell.top + 3),
                               int16_t(window.Position().h + offset.h + cell.left + 20)};
        system.Inject(event, &window);
        // Keys injected between the press and the release are read by the menu's own loop, so they
        // choose an item before the release arrives.
        for (uint32_t key : keys) {
            PlatformEvent k;
            k.kind = PlatformEventKind::KeyDown;
            k.character = key;
            system.Inject(k, &window);
        }
        event.kind = PlatformEventKind::MouseUp;
        system.Inject(event, &window);
        input.RunUntilQuiet();
    }

    // A point of the body view in window coordinates.
    Point InWindow(CardWindow& window, Point body) const
    {
        // Adds the body view's offset within the window, so that points computed from cell
        // rectangles can be handed to the input driver.
        const Point offset = window.BodyView()->WindowOffset();
        return Point{int16_t(offset.v + body.v), int16_t(offset.h + body.h)};
    }

    Component* projects = nullptr;
};

// The fault: the Base menu's card items carry no command of their own, only their text numbers, so
// "Delete Card" never reached the window that shows the card.
TEST_F(CardWindowEditingTest, TheMenusFollowTheRowTheClipboardAndTheCard)
{
    // The real program menus are built so that the window's UpdateMenus sets their state. They are
    // forgotten at the end so later tests start without them.
    BuildProgramMenus();
    MenuItem* clear = FindMenuItemByCommand(kCommandClear);
    MenuItem* paste = FindMenuItemByCommand(kCommandPaste);
    MenuItem* deleteCard = FindMenuItemByText(text::kMenuDeleteCard);
    MenuItem* changeCards = FindMenuItemByText(text::kMenuChangeCards);
    MenuItem* deleteCards = FindMenuItemByText(text::kMenuDeleteCards);
    ASSERT_TRUE(clear && paste && deleteCard && changeCards && deleteCards);
    struct Case {
        const char* what;
        bool stored;
        bool rowCurrent;
        bool clipboard;
    };
    const Case cases[] = {
        {"a stored card, a row current, text on the clipboard", true, true, true},
        {"a stored card, no row current, no text", true, false, false},
        {"a new card without lines", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardWindow* window = OpenCardWindow(base, c.stored ? MakeCard() : nullptr, CardFocus::None, 0, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        window->BeginCellEdit(-1, -1);
        if (c.rowCurrent)
            window->BeginCellEdit(0, 1);
        // An empty clipboard text stands for the case with nothing to paste, which keeps Paste
        // Lines disabled.
        PutClipboardText(c.clipboard ? "S\t1910\tcash\t12" : "");
        window->UpdateMenus();
        EXPECT_EQ(clear->IsEnabled(), c.rowCurrent);
        // With a row current, Clear names the card line; with none, it is plain "Clear" and
        // disabled.
        EXPECT_EQ(clear->Text(), c.rowCurrent ? "Clear " + std::string(LoadText(text::kMenuCardLine)) : "Clear");
        EXPECT_EQ(paste->Text(), LoadText(text::kMenuPasteLines));
        EXPECT_EQ(paste->IsEnabled(), c.clipboard);
        EXPECT_EQ(deleteCard->IsEnabled(), c.stored);
        EXPECT_EQ(changeCards->IsEnabled(), c.stored) << "only a window with lines offers them";
        EXPECT_EQ(deleteCards->IsEnabled(), c.stored);
        if (c.stored) {
            // Answer 1 cancels the deletion, so the window and its card stay for the closing
            // below.
            Answers answers(1);  // cancel
            EXPECT_EQ(window->DoCommand(*deleteCard), 1);
            EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kConfirmDeleteCard}) << "the menu's item reaches it";
        }
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
        base.DeleteAllCards();
    }
    ForgetProgramMenus();
}

// File ▸ Save is offered while the window has changes the base has not, and stores the card before
// the base is saved. It followed only the base's own changes, so a card edit could not be saved.
TEST_F(CardWindowEditingTest, FileSaveIsOfferedForTheWindowsChangesAndStoresTheCard)
{
    BuildProgramMenus();
    MenuItem* save = FindMenuItemByCommand(kCommandSave);
    ASSERT_NE(save, nullptr);
    CardWindow* window = OpenCardWindow(base, MakeCard(), CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    // The base is marked unmodified, so only the window's own changes can enable Save.
    base.SetModified(false);
    window->BeginCellEdit(-1, -1);
    window->UpdateMenus();
    EXPECT_FALSE(save->IsEnabled()) << "nothing to save";

    window->BeginCellEdit(2, 1);
    input.Key(13);  // Return: a new line after the current one
    input.Type("1930\tto the bank\t5");
    window->UpdateMenus();
    EXPECT_TRUE(save->IsEnabled()) << "the typed line is to be saved";
    (void)window->DoCommand(*save);
    Card* saved = CardAt(kCardKey);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(LinesOf(saved).size(), 3u) << "the typed line is in the base";
    EXPECT_FALSE(window->HasChanges());
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal)) << "nothing left to ask";
    ForgetProgramMenus();
}

// Typing in a card's texts makes Edit > Undo available, and its key takes the typing back. It stayed
// disabled in the line cells: the cell edit that Tab or Return moved on to replaced the field's text
// and cleared its history, so the typing had nothing to go back to.
TEST_F(CardWindowEditingTest, TypingInATextMakesUndoAvailableAndItsKeyTakesTheTypingBack)
{
    BuildProgramMenus();
    MenuItem* undo = FindMenuItemByCommand(kCommandUndo);
    ASSERT_NE(undo, nullptr);
    CardWindow* window = OpenCardWindow(base, MakeCard(), CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    const int32_t textColumn = window->ColumnForData(kCardDataText)->Index();
    // Reads the grid's cell edit field, the field that the line cells type into.
    const auto cellText = [window] { return std::string(window->EditField()->Text()); };
    struct Case {
        const char* what;
        std::function<void()> reach;
        std::function<std::string()> text;
    } cases[] = {
        {"the title field", [&] { window->TitleField().TakeFocus(); input.RunUntilQuiet(); },
         [&] { return std::string(window->TitleField().Text()); }},
        {"a line's text, reached by Tab from the cell before",
         [&] {
             // Editing the cell just before the text column, Tab then moves the edit into the text
             // column.
             window->BeginCellEdit(1, textColumn - 1);
             input.Key(9);
         },
         cellText},
        {"the text of a line that Return added",
         [&] {
             window->BeginCellEdit(2, 1);
             input.Key(13);
             // Return adds a row, and "1930" with a tab fills its account and moves on to its text
             // cell.
             input.Type("1930\t");
         },
         cellText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.reach();
        const std::string before = c.text();
        input.Type("Zebra");
        ASSERT_NE(c.text(), before) << "the typing went elsewhere";
        // Resetting the interval makes UpdateMenusIfNeeded update the menus now rather than after
        // a delay.
        ResetMenuUpdateInterval();
        UpdateMenusIfNeeded();
        EXPECT_TRUE(undo->IsEnabled());
        input.Key('z', kModifierCommand);
        EXPECT_EQ(c.text(), before);
    }
    ForgetProgramMenus();
}

TEST_F(CardWindowEditingTest, TheGridsContextMenuInsertsDeletesAndOpensTheComponent)
{
    struct Case {
        const char* what;
        int32_t row;
        std::initializer_list<uint32_t> keys;  // down arrows move over the enabled items; Return chooses
        const char* rows;
        bool editorOpened;
    };
    // Examples: on row 1, down and Return choose the first item and insert a copy ("S 1910 1910
    // 3010"). On row 2, a second down chooses the row deletion, which removes the 3010 line.
    // Escape chooses nothing and leaves the rows alone.
    const Case cases[] = {
        {"insert a copy of the line", 1, {31, 13}, "S 1910 1910 3010", false},
        {"delete the row", 2, {31, 31, 13}, "S 1910", false},
        {"open the account in the dimension editor", 1, {31, 31, 31, 13}, "S 1910 3010", true},
        {"nothing chosen", 1, {27}, "S 1910 3010", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardWindow* window = OpenCardWindow(base, MakeCard(), CardFocus::None, 0, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        input.RunUntilQuiet();
        ContextClick(*window, c.row, window->ColumnForData(kCardDataFirstDimension)->Index(), c.keys);
        EXPECT_EQ(RowsShown(*window), c.rows);
        DimensionEditorWindow* editor = FindDimensionEditor(base, 1);
        EXPECT_EQ(editor != nullptr, c.editorOpened);
        if (editor != nullptr) {
            ASSERT_GE(editor->CurrentRow(), 0);
            EXPECT_EQ(editor->Node(editor->RowNode(editor->CurrentRow())).component, cash->number)
                << "at the cell's component";
            ASSERT_TRUE(CommandTarget::CloseIfAllowed(editor, CloseMode::WindowsOnly));
        }
        // Only the insert case has row 1 and two keys. The copy sits at row 2 just below its
        // source.
        if (c.row == 1 && c.keys.size() == 2) {
            EXPECT_EQ(window->Rows()[2].text, "takings") << "the copy keeps text and values";
            EXPECT_EQ(window->Rows()[2].values[0], 100);
            // kNoRecord in source means the copy is tied to no stored line; it is saved as a new
            // line of its own.
            EXPECT_EQ(window->Rows()[2].source, kNoRecord) << "and is a line of its own";
        }
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
        base.DeleteAllCards();
    }
    // The editor command is offered only on a cell that names a component.
    CardWindow* window = OpenCardWindow(base, MakeCard(), CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    // The request is passed to the window directly, without a click. HandleMessage fills its
    // command list, and the first four entries are compared.
    MenuRequest request;
    request.messageKind = 12;
    request.phase = 0;
    window->HandleMessage(request);
    const std::vector<uint16_t> expected{text::kMenuInsertLine, text::kMenuDeleteRow, kMenuSeparator,
                                         text::kOpenComponent};
    EXPECT_EQ(std::vector<uint16_t>(request.commands, request.commands + 4), expected);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
}

TEST_F(CardWindowEditingTest, TheShowNotesBoxShowsTheNotesAndTheSignatures)
{
    Card* card = MakeCard();
    // Five note lines separated by returns.
    EXPECT_TRUE(card->SetNotes(NewHeapText("one\rtwo\rthree\rfour\rfive")));
    CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    input.RunUntilQuiet();
    ASSERT_FALSE(window->NotesShown());
    EXPECT_FALSE(window->NotesField().IsVisible());
    EXPECT_EQ(window->PanelHeight(), CardWindow::kPanelClosedHeight);
    const int32_t gridTop = window->BodyView()->WindowOffset().v;

    // A click at 8, 8 inside the box toggles it; the second click below hides the notes again.
    input.Click(window->ShowNotesBox(), Point{8, 8});
    EXPECT_TRUE(window->NotesShown());
    EXPECT_TRUE(window->NotesField().IsVisible());
    // 5 * 14 + 6 = 76: fourteen pixels for each of the five lines plus six.
    EXPECT_EQ(window->NotesField().Size().v, 5 * 14 + 6) << "five lines of notes";
    // The panel grows to hold the notes: their top, the 76 of the field and 8 below it.
    EXPECT_EQ(window->PanelHeight(), CardWindow::kNotesTop + 5 * 14 + 6 + 8);
    // The grid moves down by exactly as much as the panel grew.
    EXPECT_EQ(window->BodyView()->WindowOffset().v, gridTop + window->PanelHeight() - CardWindow::kPanelClosedHeight)
        << "the grid moves down under the notes";
    auto* layout = dynamic_cast<CardTemplate*>(base.Templates().GetDefault(TemplateKind::Card));
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->Layout().notesShown) << "the next card window opens with the notes";
    EXPECT_FALSE(window->RenderPng().empty()) << "the signatures draw beside them";

    struct Case {
        std::string notes;
        int32_t height;
    };
    // Empty notes give the smallest height, 60. Sixty returns need more than the largest height,
    // so they get 600.
    const Case heights[] = {{"", 60}, {std::string(60, '\r'), 600}};
    for (const Case& c : heights) {
        SCOPED_TRACE(c.height);
        window->NotesField().SetText(c.notes.c_str());
        String committed;
        committed.AssignCStr(c.notes.c_str());
        // Formatting the committed text is the step that resizes the notes field to the new text.
        window->FormatControlText(committed, window->NotesField());
        EXPECT_EQ(window->NotesField().Size().v, c.height) << "between 60 and 600 pixels";
    }

    input.Click(window->ShowNotesBox(), Point{8, 8});
    EXPECT_FALSE(window->NotesShown());
    EXPECT_EQ(window->PanelHeight(), CardWindow::kPanelClosedHeight);
    EXPECT_EQ(window->BodyView()->WindowOffset().v, gridTop);
    EXPECT_FALSE(layout->Layout().notesShown);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
}

TEST_F(CardWindowEditingTest, TheKeyFieldStepsWithModifiedKeysAndLeavesAFreeKey)
{
    Card* card = MakeCard();
    // Another card holds 240116-002; the end of the test steps onto that key.
    CardKey taken{MakePackedDate(2024, 1, 16), 2};
    ASSERT_NE(base.CreateCard(taken), nullptr);
    struct Case {
        const char* what;
        uint32_t key;
        uint32_t modifiers;
        const char* shown;  // after the key, from 240115-001 (the base writes three digits)
    };
    const Case cases[] = {
        {"right: the next number", 29, kModifierCommand, "240115-002"},
        {"left stops at number 1", 28, kModifierCommand, "240115-001"},
        {"down: the next date", 31, kModifierCommand, "240116-001"},
        {"up: the previous date", 30, kModifierControl, "240114-001"},
        {"page down: the next date", 12, kModifierOption, "240116-001"},
        {"page up: the previous date", 11, kModifierCommand, "240114-001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        // Clicking at 8, 20 puts the focus in the key field before the modified key is sent.
        input.Click(window->KeyField(), Point{8, 20});
        input.Key(c.key, c.modifiers);
        EXPECT_EQ(std::string(window->KeyField().Text()), c.shown);
        EXPECT_EQ(window->KeyText(), c.shown);
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
    }

    // Stepped onto a key another card holds, leaving the field takes the date's next free number.
    CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    input.Click(window->KeyField(), Point{8, 20});
    // Down then right steps 240115-001 to 240116-001 and then to 240116-002, the key the other
    // card holds. Leaving the field moves on to 240116-003, the date's next free number.
    input.Key(31, kModifierCommand);
    input.Key(29, kModifierCommand);
    EXPECT_EQ(std::string(window->KeyField().Text()), "240116-002");
    input.Key(9);  // Tab leaves the field
    EXPECT_EQ(std::string(window->KeyField().Text()), "240116-003");
    EXPECT_EQ(window->KeyText(), "240116-003");
    // Only the shown key changes; the card's date in the base stays until a save.
    EXPECT_EQ(base.CardDate(card), kCardKey.date) << "the card moves only when saved";
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
}

TEST_F(CardWindowEditingTest, RowsDragToAnotherPlaceAndAGroupTakesItsLines)
{
    struct Case {
        const char* what;
        int32_t row;
        int32_t target;  // the row whose upper half the drag ends on (the row count: below the last)
        const char* rows;
    };
    const Case cases[] = {
        {"a line below the next one", 1, 3, "S 3010 1910 P 1930"},
        {"a line into the other group", 4, 1, "S 1930 1910 3010 P"},
        {"a group to the top with its line", 3, 0, "P 1930 S 1910 3010"},
        {"a group to the end with its lines", 0, 5, "P 1930 S 1910 3010"},
        {"a group dropped inside another goes to that group's end", 0, 4, "P 1930 S 1910 3010"},
        {"a group onto itself stays", 3, 4, "S 1910 3010 P 1930"},
        {"a line onto itself stays", 2, 2, "S 1910 3010 P 1930"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardWindow* window = OpenCardWindow(base, MakeTwoGroupCard(), CardFocus::None, 0, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        input.RunUntilQuiet();
        ASSERT_EQ(RowsShown(*window), "S 1910 3010 P 1930");
        // A press 2 pixels in from the row's left edge is on the drag handle; one 30 pixels in is
        // not.
        const Rect from = window->GetCellRect(c.row, 0);
        ASSERT_TRUE(window->IsRowDragHandle(c.row, Point{int16_t(from.top + 3), int16_t(from.left + 2)}));
        EXPECT_FALSE(window->IsRowDragHandle(c.row, Point{int16_t(from.top + 3), int16_t(from.left + 30)}));
        // A target equal to the row count means below the last row. The drag then ends 2 pixels
        // above that row's bottom; otherwise it ends 2 pixels into the target row's upper half.
        const bool below = c.target >= int32_t(window->Rows().size());
        const Rect to = window->GetCellRect(below ? c.target - 1 : c.target, 0);
        const Point end{int16_t(below ? to.bottom - 2 : to.top + 2), int16_t(to.left + 40)};
        input.Drag(*window, InWindow(*window, Point{int16_t(from.top + 3), int16_t(from.left + 2)}), InWindow(*window, end));
        EXPECT_EQ(RowsShown(*window), c.rows);
        EXPECT_EQ(window->CurrentDropRow(), -1) << "the drop line goes with the drag";
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
        base.DeleteAllCards();
    }

    // Saved, the lines keep the order they were dragged into.
    Card* card = MakeTwoGroupCard();
    CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    // Rows 4 to 4, the bank line, move before row 1. This puts it first in group S, and the save
    // keeps the order bank, cash, revenue.
    ASSERT_TRUE(window->MoveRows(4, 4, 1));
    EXPECT_EQ(window->Save(false), CardSaveResult::Saved);
    const std::vector<uint32_t> accounts = [&] {
        std::vector<uint32_t> seen;
        for (const LineSeen& line : LinesOf(CardAt(kCardKey)))
            seen.push_back(line.account);
        return seen;
    }();
    EXPECT_EQ(accounts, (std::vector<uint32_t>{bank->number, cash->number, revenue->number}));
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
}

// A change-cards run over the window: the working copy changes, the base only when it is saved.
TEST_F(CardWindowEditingTest, ChangeCardsChangesTheWorkingCopyUntilItIsSaved)
{
    struct Case {
        const char* what;
        std::vector<const char*> words;
        const char* title;
        const char* rows;
        std::vector<double> values;  // of the line rows
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"a title replaced", {"TF=Till", "TT=Cash count"}, "Cash count", "S 1910 3010 P 1930", {100, -30, 5},
         {"takings", "", ""}},
        {"every line to one account", {"D2=1930"}, "Till", "S 1930 1930 P 1930", {100, -30, 5}, {"takings", "", ""}},
        {"every group to one key", {"D1=P"}, "Till", "P 1910 3010 P 1930", {100, -30, 5}, {"takings", "", ""}},
        {"values by a formula", {"V=Amount*2"}, "Till", "S 1910 3010 P 1930", {200, -60, 10}, {"takings", "", ""}},
        // Regression: a formula without a number set every amount to 0; the run is refused whole.
        {"a formula without a number changes nothing", {"V=1/0"}, "Till", "S 1910 3010 P 1930", {100, -30, 5},
         {"takings", "", ""}},
        {"line texts found and replaced", {"LF=takings", "LT=  receipts "}, "Till", "S 1910 3010 P 1930",
         {100, -30, 5}, {"receipts", "", ""}},
        {"empty line texts filled", {"LF=\\", "LT=bank"}, "Till", "S 1910 3010 P 1930", {100, -30, 5},
         {"takings", "bank", "bank"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Card* card = MakeTwoGroupCard();
        const std::vector<LineSeen> before = LinesOf(card);
        CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        // What the dialog does with its fields set: the run, over the window's own lines.
        class Fields final : public CardChangeDialog {
        public:
            explicit Fields(const std::vector<const char*>& words) : words(words) {}
            bool Run(Base& base, BatchLineSource& lines, Window&) override
            {
                EXPECT_EQ(lines.OwnLineCount(), 3) << "the dialog counts the window's line rows";
                CardTransformation transformation(base);
                for (const char* word : words)
                    EXPECT_TRUE(transformation.ParseOption(word)) << word;
                AnalysisHost host;
                return transformation.Run(lines, host);
            }
            std::vector<const char*> words;
        } fields(c.words);
        ScopedService<CardChangeDialog> dialog(&fields);
        // The command is reached through the DocumentWindow interface, the way the program's menus
        // reach it.
        static_cast<DocumentWindow&>(*window).ChangeCards();
        EXPECT_EQ(std::string(window->TitleField().Text()), c.title);
        EXPECT_EQ(RowsShown(*window), c.rows);
        std::vector<double> values;
        std::vector<std::string> texts;
        for (const CardRow& row : window->Rows()) {
            if (row.kind == CardRowKind::Line) {
                values.push_back(row.values[0]);
                texts.push_back(row.text);
            }
        }
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(texts, c.texts);
        // The run changes only the window's working copy; the stored card keeps its lines and
        // title until a save.
        EXPECT_EQ(LinesOf(card), before) << "the base waits for the save";
        EXPECT_EQ(std::string(card->title), "Till");
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
        base.DeleteAllCards();
        // Any error the run left pending is cleared so the next case starts clean.
        ClearError();
    }
}

TEST_F(CardWindowEditingTest, DeleteCardsLeavesOneEmptyRowAndTheCardUntilSaved)
{
    struct Case {
        const char* what;
        bool ask;
        int32_t answer;  // 718 delete, 701 cancel
        bool emptied;
    };
    const Case cases[] = {
        {"asked and confirmed", true, 0, true},
        {"asked and cancelled", true, 1, false},
        {"not asked (a command)", false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Card* card = MakeTwoGroupCard();
        CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        Answers answers(c.answer);
        // With ask false nothing is asked and the rows are emptied at once.
        static_cast<DocumentWindow&>(*window).DeleteCards(c.ask);
        EXPECT_EQ(answers.codes, c.ask ? std::vector<int32_t>{message::kConfirmDelete} : std::vector<int32_t>{});
        // "." is the single empty row left when the card's rows are deleted.
        EXPECT_EQ(RowsShown(*window), c.emptied ? "." : "S 1910 3010 P 1930");
        EXPECT_EQ(LinesOf(card).size(), 3u) << "the card changes only when saved";
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
        base.DeleteAllCards();
    }
}

// Events queued before the window takes them: the opening key or modified click first, then what the
// popup's own loop reads (arrows, type-ahead, Return to choose, Escape to choose nothing).
TEST_F(CardWindowEditingTest, TheCascadingComponentPopupPutsTheChosenComponentInTheCell)
{
    struct Case {
        const char* what;
        int32_t row;
        int32_t dataIndex;
        const char* typed;  // typed into the cell before the popup opens (null: nothing)
        bool click;         // opened by a click with a modifier, else by the modified right arrow
        std::initializer_list<uint32_t> keys;
        const char* rows;
    };
    // Worked example: row 2 holds 3010, and down moves to the next account in tree order, 1930.
    // With "3010" typed on row 1 the popup starts at the typed code, so down also gives 1930.
    const Case cases[] = {
        // The accounts in tree order: 1910, 3010, 1930.
        {"starts at the row's account: down, Return", 2, kCardDataFirstDimension, nullptr, false, {31, 13},
         "S 1910 1930 P 1930"},
        {"starts at a typed code, not the row's: down, Return", 1, kCardDataFirstDimension, "3010", false, {31, 13},
         "S 1930 3010 P 1930"},
        {"the group cell of a group row: type-ahead", 0, kCardDataGroup, nullptr, false, {'P', 13},
         "P 1910 3010 P 1930"},
        {"Escape keeps the cell", 1, kCardDataFirstDimension, nullptr, false, {31, 27}, "S 1910 3010 P 1930"},
        {"a click with a modifier", 1, kCardDataFirstDimension, nullptr, true, {31, 31, 13}, "S 1930 3010 P 1930"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardWindow* window = OpenCardWindow(base, MakeTwoGroupCard(), CardFocus::None, 0, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        input.RunUntilQuiet();
        const int32_t column = window->ColumnForData(c.dataIndex)->Index();
        if (c.click) {
            const Rect cell = window->GetCellRect(c.row, column);
            const Point at = InWindow(*window, Point{int16_t(cell.top + 3), int16_t(cell.left + 30)});
            // A press and release with the command modifier at 30 pixels into the cell opens the
            // popup, as the modified right arrow does.
            system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseDown, *window, at, kModifierCommand), window);
            system.Inject(test::HeadlessInput::Mouse(PlatformEventKind::MouseUp, *window, at, kModifierCommand), window);
        } else {
            window->BeginCellEdit(c.row, column);
            if (c.typed != nullptr)
                window->ReplaceEditText(c.typed);
            PlatformEvent open;
            open.kind = PlatformEventKind::KeyDown;
            // Character 29 with the command modifier is the modified right arrow that opens the
            // popup.
            open.character = 29;
            open.hasModifiers = true;
            open.modifiers = kModifierCommand;
            system.Inject(open, nullptr);
        }
        for (uint32_t key : c.keys) {
            PlatformEvent event;
            event.kind = PlatformEventKind::KeyDown;
            event.character = key;
            system.Inject(event, nullptr);
        }
        input.RunUntilQuiet();
        EXPECT_EQ(RowsShown(*window), c.rows);
        // Choosing a component, or choosing nothing with Escape, leaves the edit in the same cell.
        EXPECT_EQ(window->EditPosition(), (GridCell{c.row, column})) << "the edit stays in the cell";
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
        base.DeleteAllCards();
    }
}

TEST_F(CardWindowEditingTest, OnlyComponentCellsOpenThePopup)
{
    Card* card = MakeCard();
    CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* what;
        int32_t row;
        int32_t dataIndex;
        bool picks;
    };
    const Case cases[] = {
        {"the account of a line row", 1, kCardDataFirstDimension, true},
        {"the group of a group row", 0, kCardDataGroup, true},
        {"the group column of a line row", 1, kCardDataGroup, false},
        {"the account column of a group row", 0, kCardDataFirstDimension, false},
        {"the line text", 1, kCardDataText, false},
        {"a value", 1, kCardDataFirstValue, false},
        {"past the last row", 3, kCardDataFirstDimension, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(window->CanPickComponent(c.row, window->ColumnForData(c.dataIndex)->Index()), c.picks);
    }
    // The modified right arrow in the text cell is the text field's: nothing opens and nothing changes.
    window->BeginCellEdit(1, window->ColumnForData(kCardDataText)->Index());
    // The text cell keeps the modified right arrow for its own field; the rows and the line text
    // stay as they were.
    input.Key(29, kModifierCommand);
    EXPECT_EQ(RowsShown(*window), "S 1910 3010");
    EXPECT_EQ(window->Rows()[1].text, "takings");
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));

    // A dimension without components has nothing to offer.
    Base empty{FilePath(), 1};
    empty.SetUnattended(true);
    CardWindow* bare = OpenCardWindow(empty, nullptr, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->CanPickComponent(0, bare->ColumnForData(kCardDataFirstDimension)->Index()));
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(bare, CloseMode::WindowsOnly));
}

TEST_F(CardWindowEditingTest, TheKeyFieldIsAsWideAsTheKeysFormat)
{
    Card* card = MakeCard();
    CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    // The title's right edge is recorded once; every layout below must keep it while the key
    // field's width changes.
    const int32_t right = window->TitleField().Position().h + window->TitleField().Size().h;
    auto expectLayout = [&](int32_t width) {
        EXPECT_EQ(window->KeyField().Size().h, width);
        // The title begins 10 pixels after the key field ends, so it grows or shrinks as the key
        // field changes width.
        EXPECT_EQ(window->TitleField().Position().h, window->KeyField().Position().h + width + 10);
        EXPECT_EQ(window->TitleField().Position().h + window->TitleField().Size().h, right) << "the title keeps its right edge";
    };
    // 7 pixels a character of "240115-001" plus 60.
    expectLayout(7 * 10 + 60);
    struct Case {
        const char* what;
        int32_t digits;
        const char* typed;  // a key typed and the field left (null: none)
        int32_t width;
    };
    // Examples: five number digits give "240115-00001", 12 characters, so 7 * 12 + 60 = 144. An
    // eight-digit date gives 14 characters. A six-digit date with one digit gives "240115-1", 8
    // characters, so 116.
    const Case cases[] = {
        {"five number digits", 5, nullptr, 7 * 12 + 60},
        {"a date written with eight digits", 5, "20300102-1", 7 * 14 + 60},
        {"back to a six-digit date and one digit", 1, "240115-1", 7 * 8 + 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        base.SetCardNumberDigits(c.digits);
        if (c.typed != nullptr) {
            input.Click(window->KeyField(), Point{8, 20});
            window->KeyField().SelectAll();
            input.Type(c.typed);
            input.Key(9);  // Tab leaves the field
        }
        expectLayout(c.width);
    }
    // A global setting re-lays the header fields, whatever moved them.
    window->KeyField().ResizeBy(25, 0);
    (void)window->Notify(kNotifyGlobalSetting);
    expectLayout(7 * 8 + 60);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
}

TEST_F(CardWindowEditingTest, SigningSetsTheWorkingCopysStampsWhichTheSaveKeeps)
{
    struct Case {
        const char* what;
        int32_t command;
        int32_t answer;  // 0 sign, 1 cancel
        int32_t slot;    // the stamp that takes the user's (-1: none)
    };
    const Case cases[] = {
        {"sign: the examined stamp", kCommandSignCards, 0, kStampSignatureE},
        {"countersign: the approved stamp", kCommandCountersignCards, 0, kStampSignatureP},
        {"cancelled: nothing", kCommandSignCards, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Card* card = MakeCard();
        CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        Answers answers(c.answer);
        // The confirmed command puts the user code into the window's signature stamp for the
        // command. The stored card gets it only when the window is saved.
        window->ApplyCardCommand(c.command);
        EXPECT_EQ(answers.codes, std::vector<int32_t>{c.command == kCommandSignCards ? message::kConfirmSignCards
                                                                                      : message::kConfirmCountersignCards});
        for (int32_t slot : {kStampSignatureE, kStampSignatureP}) {
            EXPECT_EQ(std::string(window->Stamps()[size_t(slot)].code), slot == c.slot ? "ABC" : "");
            EXPECT_TRUE(card->Stamp(slot).IsEmpty()) << "the card is signed only when saved";
        }
        EXPECT_EQ(window->HasChanges(), c.slot >= 0);
        // A cancelled sign leaves nothing to store, so the save reports Unchanged.
        EXPECT_EQ(window->Save(false), c.slot >= 0 ? CardSaveResult::Saved : CardSaveResult::Unchanged);
        if (c.slot >= 0) {
            EXPECT_EQ(std::string(card->Stamp(c.slot).code), "ABC");
            EXPECT_EQ(LinesOf(card).size(), 2u) << "the lines stay as they were";
        }
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
        base.DeleteAllCards();
    }
}

TEST_F(CardWindowEditingTest, APressOnTheKeyLabelDragsTheCardsLink)
{
    // The drag source records the last link it was offered, so a click with no drag can still be
    // checked.
    DragSource& drags = Service<DragSource>::Get();
    CardWindow* window = OpenCardWindow(base, MakeCard(), CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    // A press at 12, 20 in the window lands on the key label and offers a link to the card's
    // stored key.
    input.Click(*window, Point{12, 20});
    EXPECT_EQ(drags.LastOffer().link, "<a card=\"240115-001\">240115-001</a>");
    EXPECT_EQ(drags.LastOffer().text, "240115-001");
    // A key typed over but not saved names no card yet: the link is the stored key's.
    window->KeyField().SetText("240120-5");
    input.Click(*window, Point{12, 20});
    EXPECT_EQ(drags.LastOffer().text, "240115-001");
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));

    // A new card has no link to give.
    CardWindow* fresh = OpenCardWindow(base, nullptr, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(fresh, nullptr);
    // A new card has no stored key, so the press offers nothing and the last offer stays as it
    // was.
    const DragOffer before = drags.LastOffer();
    input.Click(*fresh, Point{12, 20});
    EXPECT_EQ(drags.LastOffer(), before);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(fresh, CloseMode::WindowsOnly));
}

TEST_F(CardWindowEditingTest, LinksInTheTitleNotesAndLinesFollowARenamedCard)
{
    Card* card = MakeCard();
    CardWindow* window = OpenCardWindow(base, card, CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    window->TitleField().SetText("Till, see <a card=\"240110-001\">the float</a>");
    window->NotesField().SetText("<a card=\"240110-001\">float</a> counted");
    window->BeginCellEdit(1, window->ColumnForData(kCardDataText)->Index());
    window->ReplaceEditText("as <a card=\"240110-001\">before</a>");
    window->BeginCellEdit(-1, -1);
    // The rename reaches the open window and rewrites the card links in its title, its notes and
    // its line rows.
    LinkRename::Begin(base, LinkRenameKind::Card, "240110-001", "240111-002");
    EXPECT_EQ(std::string(window->TitleField().Text()), "Till, see <a card=\"240111-002\">the float</a>");
    EXPECT_EQ(std::string(window->NotesField().Text()), "<a card=\"240111-002\">float</a> counted");
    EXPECT_EQ(window->Rows()[1].text, "as <a card=\"240111-002\">before</a>");
    EXPECT_EQ(window->Rows()[2].text, "") << "a text without the link stays";

    // A longer name in a full line text: the text is cut to what a line keeps, between characters.
    std::string full = "<a card=\"240111-002\">f</a>:";  // 27 bytes, then 2-byte characters up to 1023
    while (full.size() + 2 <= 1023)
        full += "\u00e9";
    window->BeginCellEdit(2, window->ColumnForData(kCardDataText)->Index());
    window->ReplaceEditText(full);
    window->BeginCellEdit(-1, -1);
    ASSERT_EQ(window->Rows()[2].text, full);
    ASSERT_EQ(full.size(), 1023u);
    LinkRename::Begin(base, LinkRenameKind::Card, "240111-002", "240111-0002");
    EXPECT_EQ(window->Rows()[2].text.size(), 1022u);
    EXPECT_TRUE(window->Rows()[2].text.starts_with("<a card=\"240111-0002\">"));
    EXPECT_TRUE(window->Rows()[2].text.ends_with("\u00e9"));
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
}

// The fault: a rebuilt column set came back at the default widths, losing those the user had set.
TEST_F(CardWindowEditingTest, TheColumnSetFollowsTheBaseAndKeepsTheWidthsGiven)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        int32_t newColumn;  // the data index of the column the change adds
    };
    const Case cases[] = {
        {"a further dimension gets components",
         [this] {
             // A component in dimension 2 gives that dimension a column once the dimension is
             // notified.
             ASSERT_NE(base.AddComponent(2, "K1", "Kiosk", nullptr), nullptr);
             base.NotifyDimension(kChangeComponents, 2);
         },
         kCardDataFirstFurtherDimension},
        {"a value field is added", [this] { base.SetValueCount(2); }, kCardDataFirstValue + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardWindow* window = OpenCardWindow(base, MakeCard(), CardFocus::None, 0, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        // The group column's width is set before the change so the test can check that the rebuilt
        // column set keeps it.
        window->SetColumnWidth(*window->ColumnForData(kCardDataGroup), 201);
        EXPECT_EQ(window->ColumnForData(c.newColumn), nullptr);
        c.change();
        EXPECT_NE(window->ColumnForData(c.newColumn), nullptr);
        EXPECT_EQ(window->ColumnForData(kCardDataGroup)->Width(), 201);
        // Rebuilding the columns leaves the card's three rows as they were.
        EXPECT_EQ(window->Rows().size(), 3u);
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
        base.DeleteAllCards();
    }
}

TEST_F(CardWindowEditingTest, APrintedPageEndsOnlyAfterALineRow)
{
    CardWindow* window = OpenCardWindow(base, MakeTwoGroupCard(), CardFocus::None, 0, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    std::string breaks;
    // The loop runs one past the last row, so the end position is checked as well.
    for (int32_t row = 0; row <= int32_t(window->Rows().size()); ++row)
        breaks += window->IsPageBreakRow(row) ? 'y' : 'n';
    EXPECT_EQ(breaks, "nyynyn");  // S 1910 3010 P 1930, then past the end
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
}

}  // namespace
}  // namespace vek
