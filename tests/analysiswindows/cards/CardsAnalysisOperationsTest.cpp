// CardsAnalysisOperationsTest: the cards analysis window's card operations on what it lists, over the
// cards-window fixture base with a second group in its first card: deleting the listed cards, groups or
// lines at each detail level, the question, the user's stamp, card windows that must close first, the
// command `deleteData`, signing, the lines the batch operations take, the web user's subset, and
// opening a card by double-click.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisHost.h"
#include "analysis/cards/CardsAnalysis.h"
#include "analysis/cards/CardsTemplate.h"
#include "app/UserCode.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/commands/CommandInterpreter.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/services/Service.h"
#include "foundation/streams/TextWriter.h"
#include "gui/MenuItem.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/base/ModelServices.h"
#include "model/cards/Card.h"
#include "model/links/BaseLinkRegistry.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "platform/FilePath.h"
#include "support/AnsweringUser.h"
#include "support/StandInCardWindow.h"

namespace vek {
namespace {

using test::ScratchFolder;

// The fixture's first card, 240105-001, holds group NB (3010 -100, 1930 100) and here also group NC
// (5010 7); the second, 240106-001, group NB (5010 500, 1930 -500). "Sales only" selects account 3010;
// "Cards template" shows all groups and lines, the notes and the signatures.
std::string TwoGroupFixture()
{
    std::string bytes =
        ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/cardswindow/base.vkx");
    const std::string component = "NB\tNordic & Sons\r";
    const std::string firstCardLines = "L100\t0\tPaid & done\t1930\r";
    bytes.insert(bytes.find(component) + component.size(), "NC\tNorth Co\r");
    bytes.insert(bytes.find(firstCardLines) + firstCardLines.size(), "GNC\rL7\t0\tExtra\t5010\r");
    // The subset of the bank lines: "Paid & done" and "Bank".
    bytes.insert(bytes.find("##Templates"), "##Subset\tBank lines\rVN\tBank\rVD2\t1930\rF\tBank\r");
    return bytes;
}

// Keeps the card links the window opens.
class CardsOpenedCards final : public NoteLinkServices {
public:
    void OpenCardWindow(Base& base, Card& card, int32_t line) override
    {
        CardKey key;
        base.GetCardKey(&card, key);
        String text;
        FormatCardKey(text, key, base.CardNumberDigits());
        opened.push_back(std::string(text.View()) + "#" + std::to_string(line));
    }
    std::vector<std::string> opened;
};

class CardsAnalysisOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        ASSERT_TRUE(Service<ModelServices>::Get().SetUserCode("ABC"));
    }
    void TearDown() override
    {
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
    }

    Base* OpenFixture()
    {
        std::string copy = folder.Write("base.vkx", TwoGroupFixture());
        Base* base = OpenBaseFile(FilePath(copy), nullptr, 0);
        EXPECT_NE(base, nullptr);
        return base;
    }

    static CardsTemplate& CardsTemplateOf(Base& base, const char* path)
    {
        auto* found = dynamic_cast<CardsTemplate*>(base.FindTemplate(path));
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }

    static Card* CardOf(Base& base, const char* keyText)
    {
        CardKey key{};
        ParseCardKey(key, keyText, int32_t(std::char_traits<char>::length(keyText)), 0);
        Card* card = base.FindCardAtOrAfter(key);
        CardKey found{};
        if (card == nullptr || card == base.ChainEnd())
            return nullptr;
        base.GetCardKey(card, found);
        return CardKeyEquals(found, key) ? card : nullptr;
    }

    ScratchFolder folder;
};

// Every detail level deletes what it lists and no more: whole cards, every line of the listed groups
// (a group's lines go with it even when they are not listed), or the listed lines; a card that keeps
// lines takes the user's stamp as its change stamp.
TEST_F(CardsAnalysisOperationsTest, DeletingRemovesWhatTheDetailLevelLists)
{
    struct Case {
        const char* name;
        CardsContent groups;
        CardsContent lines;
        CardsDetail detail;
        int32_t cardsLeft;
        int32_t linesLeft;
    };
    const Case cases[] = {
        {"no groups: cards", CardsContent::None, CardsContent::Selected, CardsDetail::Cards, 1, 2},
        {"matching groups and lines: lines", CardsContent::Selected, CardsContent::Selected, CardsDetail::Lines, 2, 4},
        {"matching groups without lines: groups", CardsContent::Selected, CardsContent::None, CardsDetail::Groups, 2, 3},
        {"matching groups, all lines: groups", CardsContent::Selected, CardsContent::All, CardsDetail::Groups, 2, 3},
        {"all groups, matching lines: lines", CardsContent::All, CardsContent::Selected, CardsDetail::Lines, 2, 4},
        {"all groups without lines: cards", CardsContent::All, CardsContent::None, CardsDetail::Cards, 1, 2},
        {"all groups and lines: cards", CardsContent::All, CardsContent::All, CardsDetail::Cards, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Base* base = OpenFixture();
        ASSERT_NE(base, nullptr);
        ASSERT_EQ(base->LineCount(), 5);
        CardsTemplate& shown = CardsTemplateOf(*base, "Sales only");
        shown.Settings().groupsContent = c.groups;
        shown.Settings().linesContent = c.lines;
        {
            CardsAnalysisWindow window(shown, WindowOpen::Hidden);
            window.Recalculate(true);
            EXPECT_EQ(window.DetailLevel(), c.detail);
            window.DeleteCards(false);
            EXPECT_FALSE(IsErrorPending());
            EXPECT_TRUE(window.IsOutOfDate());
        }
        EXPECT_EQ(base->CardCount(), c.cardsLeft);
        EXPECT_EQ(base->LineCount(), c.linesLeft);
        EXPECT_NE(CardOf(*base, "240106-001"), nullptr);
        if (Card* first = CardOf(*base, "240105-001")) {
            EXPECT_STREQ(first->Stamp(kStampModified).code, "ABC");
        }
        EXPECT_TRUE(base->IsModified());
        delete base;
    }
}

// The question names the count of what goes; unattended, or answered Cancel, nothing is deleted.
// Deleting lines without a known user code is refused (4150) before anything is asked.
TEST_F(CardsAnalysisOperationsTest, DeletingAsksAndNeedsTheUserStampForLines)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsTemplate& shown = CardsTemplateOf(*base, "Sales only");
    CardsAnalysisWindow window(shown, WindowOpen::Hidden);
    window.Recalculate(true);
    {
        test::AnsweringUser cancel(1);
        window.DeleteCards(true);
        EXPECT_EQ(cancel.codes, std::vector<int32_t>{message::kConfirmDelete});
        ASSERT_EQ(cancel.texts.size(), 1u);
        EXPECT_NE(cancel.texts[0].find('1'), std::string::npos) << cancel.texts[0];
    }
    window.DeleteCards(true);  // unattended
    EXPECT_EQ(base->LineCount(), 5);
    ClearUserCode();
    {
        test::AnsweringUser yes(0);
        window.DeleteCards(true);
        EXPECT_TRUE(yes.codes.empty());
        EXPECT_EQ(GetPendingError().message.code, message::kBatchNoChangeStamp);
        ClearError();
    }
    EXPECT_EQ(base->LineCount(), 5);
    ASSERT_TRUE(Service<ModelServices>::Get().SetUserCode("ABC"));
    test::AnsweringUser yes(0);
    window.DeleteCards(true);
    EXPECT_EQ(base->LineCount(), 4);
}

// Card windows of listed cards are asked to close first: one that refuses stops the operation with
// nothing deleted; one that agrees is closed; a window of a card not listed stays.
TEST_F(CardsAnalysisOperationsTest, CardWindowsOfListedCardsCloseFirst)
{
    struct Case {
        const char* name;
        const char* windowCard;
        bool agrees;
        int32_t linesLeft;
        bool windowLeft;
    };
    const Case cases[] = {
        {"a listed card's window refuses", "240105-001", false, 5, true},
        {"a listed card's window agrees", "240105-001", true, 4, false},
        {"another card's window", "240106-001", false, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Base* base = OpenFixture();
        ASSERT_NE(base, nullptr);
        auto* cardWindow = new test::StandInCardWindow(*base, CardOf(*base, c.windowCard), c.agrees);
        {
            CardsAnalysisWindow window(CardsTemplateOf(*base, "Sales only"), WindowOpen::Hidden);
            window.Recalculate(true);
            window.DeleteCards(false);
            EXPECT_EQ(IsErrorPending(), !c.agrees && c.linesLeft == 5);
            ClearError();
        }
        EXPECT_EQ(base->LineCount(), c.linesLeft);
        bool open = false;
        for (DocumentWindow* w = DocumentWindow::First(); w; w = w->NextOpenWindow())
            open = open || w == cardWindow;
        EXPECT_EQ(open, c.windowLeft);
        if (open)
            delete cardWindow;
        delete base;
    }
}

// `deleteData` opens the template's window for the command, deletes what it lists without asking and
// closes it again; a word after the name (3820) or a name of nothing deletes nothing.
TEST_F(CardsAnalysisOperationsTest, DeleteDataDeletesTheListedObjectsByCommand)
{
    struct Case {
        const char* name;
        const char* command;
        std::vector<int32_t> shown;
        int32_t cardsLeft;
        int32_t linesLeft;
    };
    const Case cases[] = {
        {"matching lines", "deleteData \"Sales only\"", {}, 2, 4},
        {"every card", "deleteData \"Cards template\"", {}, 0, 0},
        // Regression: the word was told and the lines deleted all the same.
        {"a word too many", "deleteData \"Sales only\" now", {message::kCommandWordRefused}, 2, 5},
        {"no such template", "deleteData \"Nothing\"", {message::kNoSuchObject}, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Base* base = OpenFixture();
        ASSERT_NE(base, nullptr);
        {
            test::AnsweringUser shown(0);
            RunCommandText(*base, c.command);
            EXPECT_EQ(shown.codes, c.shown);
        }
        ClearError();
        EXPECT_EQ(base->CardCount(), c.cardsLeft);
        EXPECT_EQ(base->LineCount(), c.linesLeft);
        EXPECT_EQ(DocumentWindow::First(), nullptr);
        delete base;
    }
}

// Signing stores the user's stamp in slot 3, countersigning in slot 4, on every listed card, after
// the question with their count; unattended nothing is signed.
TEST_F(CardsAnalysisOperationsTest, SigningStampsEveryListedCard)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsAnalysisWindow window(CardsTemplateOf(*base, "Cards template"), WindowOpen::Hidden);
    window.Recalculate(true);
    Card* second = CardOf(*base, "240106-001");
    ASSERT_NE(second, nullptr);
    window.ApplyCardCommand(kCommandCountersignCards);
    EXPECT_TRUE(second->Stamp(kStampSignatureP).IsEmpty());
    struct Case {
        int32_t command;
        int32_t question;
        int32_t slot;
    };
    const Case cases[] = {
        {kCommandSignCards, message::kConfirmSignCards, kStampSignatureE},
        {kCommandCountersignCards, message::kConfirmCountersignCards, kStampSignatureP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        test::AnsweringUser yes(0);
        window.Recalculate(false);
        window.ApplyCardCommand(c.command);
        EXPECT_EQ(yes.codes, std::vector<int32_t>{c.question});
        ASSERT_EQ(yes.texts.size(), 1u);
        EXPECT_EQ(yes.texts[0], "2");
        for (const char* key : {"240105-001", "240106-001"})
            EXPECT_STREQ(CardOf(*base, key)->Stamp(c.slot).code, "ABC") << key;
    }
}

// The Base menu's card commands reach the operations through the window's DoCommand, by their
// command or, as the menu bar's items carry them, by their text number; the window computes first.
TEST_F(CardsAnalysisOperationsTest, TheCardCommandsComputeFirstAndReachTheOperations)
{
    struct Case {
        const char* name;
        int32_t command;
        int32_t textId;
        int32_t answer;
        int32_t linesLeft;
        bool signedCard;
    };
    const Case cases[] = {
        {"delete, answered Delete", kCommandDeleteCards, 0, 0, 4, false},
        {"delete by the item's text, answered Delete", 0, kCommandDeleteCards, 0, 4, false},
        {"delete, answered Cancel", kCommandDeleteCards, 0, 1, 5, false},
        {"sign, answered OK", kCommandSignCards, 0, 0, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Base* base = OpenFixture();
        ASSERT_NE(base, nullptr);
        {
            CardsAnalysisWindow window(CardsTemplateOf(*base, "Sales only"), WindowOpen::Hidden);
            ASSERT_EQ(window.RowCount(), 0);
            MenuItem item(nullptr, 0, c.command);
            if (c.textId != 0)
                item.SetText(c.textId);
            test::AnsweringUser answers(c.answer);
            EXPECT_EQ(window.DoCommand(item), 1);
            EXPECT_EQ(answers.codes.size(), 1u);
        }
        EXPECT_EQ(base->LineCount(), c.linesLeft);
        EXPECT_EQ(std::string(CardOf(*base, "240105-001")->Stamp(kStampSignatureE).code), c.signedCard ? "ABC" : "");
        delete base;
    }
}

// The summarize command opens the aggregate dialog over the listed lines; nobody attending, its
// default button runs it with the default period, each card by itself: the card's lines are summed
// again into the card, which takes the user's stamp, and the base's values add up as before. A card
// window of a listed card that refuses to close stops it first, with the base as it was.
TEST_F(CardsAnalysisOperationsTest, SummarizingRunsTheAggregateDialogOverTheListedLines)
{
    auto valueSum = [](Base& base) {
        double sum = 0;
        for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
            for (CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
                for (CardLine* line = base.FirstLine(group); line; line = base.NextLine(line))
                    sum += base.GetLineValue(line, 0);
            }
        }
        return sum;
    };
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "a card window refuses" : "no card window");
        Base* base = OpenFixture();
        ASSERT_NE(base, nullptr);
        Card* first = CardOf(*base, "240105-001");
        if (refused)
            new test::StandInCardWindow(*base, first, false);
        {
            CardsAnalysisWindow window(CardsTemplateOf(*base, "Cards template"), WindowOpen::Hidden);
            window.Recalculate(true);
            test::AnsweringUser shown(0);
            window.SummarizeCards();
            EXPECT_TRUE(shown.codes.empty());
            EXPECT_EQ(IsErrorPending(), refused);
            ClearError();
        }
        EXPECT_DOUBLE_EQ(valueSum(*base), 7.0);
        EXPECT_EQ(base->CardCount(), 2);
        EXPECT_EQ(base->LineCount(), 5);
        EXPECT_STREQ(first->Stamp(kStampModified).code, refused ? "CD&" : "ABC");
        EXPECT_EQ(base->IsModified(), !refused);
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        delete base;
    }
}

// The lines the aggregate and transform operations take are those of what is listed: a listed group
// gives all its lines, an unlisted group of the same card none (regression: a card with listed groups
// but no listed lines gave every line it had).
TEST_F(CardsAnalysisOperationsTest, BatchOperationsTakeTheLinesOfWhatIsListed)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    struct Case {
        const char* name;
        CardsContent groups;
        CardsContent lines;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"lines", CardsContent::Selected, CardsContent::Selected, {"Bike <red>"}},
        {"groups without lines", CardsContent::Selected, CardsContent::None, {"Bike <red>", "Paid & done"}},
        {"cards", CardsContent::None, CardsContent::None, {"Bike <red>", "Paid & done", "Extra"}},
    };
    class Texts final : public ShownLineReader {
    public:
        explicit Texts(const Base& of) : of(of) {}
        bool Line(Card*, CardGroup*, CardLine* line) override
        {
            texts.emplace_back(of.LineText(line) ? of.LineText(line) : "");
            return true;
        }
        const Base& of;
        std::vector<std::string> texts;
    };
    CardsTemplate& shown = CardsTemplateOf(*base, "Sales only");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.Settings().groupsContent = c.groups;
        shown.Settings().linesContent = c.lines;
        CardsAnalysis analysis(shown);
        AnalysisHost host;
        analysis.SetPeriod(AnalysisPeriod{});
        analysis.Compute(host);
        Texts read(*base);
        EXPECT_TRUE(analysis.ReadShownLines(read));
        EXPECT_EQ(read.texts, c.texts);
    }
}

// A web user tied to a subset sees only the lines the subset holds, whatever the template's contents,
// and only the cards and groups that hold such a line; a subset the base does not have shows nothing.
TEST_F(CardsAnalysisOperationsTest, AWebUsersSubsetLimitsTheRows)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    struct Case {
        const char* name;
        const char* filter;
        std::vector<CardsRowKind> rows;
    };
    using K = CardsRowKind;
    const Case cases[] = {
        {"no filter", "",
         {K::Card, K::Group, K::Line, K::Line, K::Group, K::Line, K::Notes, K::Signatures, K::Card, K::Group, K::Line,
          K::Line}},
        {"the bank lines", "Bank lines",
         {K::Card, K::Group, K::Line, K::Notes, K::Signatures, K::Card, K::Group, K::Line}},
        {"a subset the base lacks", "Nobody's", {}},
    };
    CardsTemplate& shown = CardsTemplateOf(*base, "Cards template");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardsAnalysisWindow window(shown, WindowOpen::Hidden);
        window.SetWebUserFilter(c.filter);
        window.Recalculate(true);
        EXPECT_FALSE(IsErrorPending());
        std::vector<CardsRowKind> rows;
        for (int32_t row = 0; row < window.RowCount(); ++row)
            rows.push_back(window.RowKind(row));
        EXPECT_EQ(rows, c.rows);
        // The window's memory figure is what its result holds.
        EXPECT_EQ(window.GetMemoryUse(), window.Engine().ResultBytes());
        if (!c.rows.empty()) {
            EXPECT_GT(window.GetMemoryUse(), 0);
        }
        if (std::string(c.filter) == "Bank lines") {
            // Only the subset's lines are written on the page.
            TextWriter writer;
            window.WriteWebPage(writer, 1, "vek.cgi?x");
            const std::string page(writer.BufferedBytes());
            EXPECT_NE(page.find("Paid &amp; done"), std::string::npos);
            EXPECT_EQ(page.find("Bike"), std::string::npos);
            EXPECT_EQ(page.find("Extra"), std::string::npos);
        }
    }
}

// A web page of the window writes the card notes and the signatures when the template shows their
// columns, the signatures in a table of class "analysis".
TEST_F(CardsAnalysisOperationsTest, WebPagesWriteNotesAndSignatures)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsAnalysisWindow window(CardsTemplateOf(*base, "Cards template"), WindowOpen::Hidden);
    window.Recalculate(true);
    TextWriter writer;
    window.WriteWebPage(writer, 1, "vek.cgi?x");
    const std::string page(writer.BufferedBytes());
    EXPECT_NE(page.find("<p class=\"notes\">Check the "), std::string::npos) << page;
    EXPECT_NE(page.find("&amp; &lt;drawer&gt;.</p>"), std::string::npos) << page;
    EXPECT_NE(page.find("cellpadding=\"0\" class=\"analysis\">"), std::string::npos) << page;
    EXPECT_NE(page.find("A&lt;B"), std::string::npos) << page;
}

// Changes of the value count and of the line numbering leave the result out of date; a change of the
// dimensions in use only lays the columns out again.
TEST_F(CardsAnalysisOperationsTest, ChangesOfValuesAndLineNumbersMarkTheResultOutOfDate)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    struct Case {
        int32_t code;
        bool outOfDate;
    };
    const Case cases[] = {{kChangeValueCount, true}, {kChangeLineIndexMap, true}, {kChangeDimensionsInUse, false}};
    CardsAnalysisWindow window(CardsTemplateOf(*base, "Cards template"), WindowOpen::Hidden);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        window.Recalculate(true);
        const int32_t columns = window.ColumnCount();
        base->HandleChange(ChangeRecord(c.code, base));
        EXPECT_EQ(window.IsOutOfDate(), c.outOfDate);
        EXPECT_EQ(window.ColumnCount(), columns);
    }
}

// A double-click opens the row's card: at the clicked line for a line row, without one elsewhere.
TEST_F(CardsAnalysisOperationsTest, DoubleClickOpensTheRowsCard)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsOpenedCards opened;
    ScopedService<NoteLinkServices> scoped(&opened);
    CardsAnalysisWindow window(CardsTemplateOf(*base, "Cards template"), WindowOpen::Hidden);
    window.Recalculate(true);
    for (int32_t row = 0; row < window.RowCount(); ++row)
        window.DoubleClickCell(row, 0);
    const std::vector<std::string> expected = {
        "240105-001#0", "240105-001#0", "240105-001#1", "240105-001#2", "240105-001#0", "240105-001#3",
        "240105-001#0", "240105-001#0", "240106-001#0", "240106-001#0", "240106-001#1", "240106-001#2"};
    EXPECT_EQ(opened.opened, expected);
}

}  // namespace
}  // namespace vek
