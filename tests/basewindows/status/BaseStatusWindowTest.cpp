// BaseStatusWindowTest: every base opened under the application has its status window (hidden without
// a display), with its figures; closing one closes the other; the file check: a file changed by
// another program while the web service runs is read again without a question, the question is asked
// once per change, and no check runs while anything forbids it; and the card operations over every
// card of the base, from the menu and by command.
#include "basewindows/status/BaseStatusWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/MainApplication.h"
#include "basewindows/progress/ProgressWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/commands/CommandInterpreter.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "gui/CommandTarget.h"
#include "gui/DrawingRoutines.h"
#include "gui/MenuItem.h"
#include "gui/PdfPrinting.h"
#include "gui/PrintJob.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/cards/Card.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "platform/FileKindSniffer.h"
#include "platform/FilePath.h"
#include "support/PdfPages.h"
#include "support/AnsweringUser.h"
#include "support/StandInCardWindow.h"

namespace vek {
namespace {

// The program's answers, as a test sets them.
class FakeStatusServices final : public StatusWindowServices {
public:
    bool CheckFilesEnabled() override { return checkFiles; }
    bool IsWebServiceRunning() override { return webRunning; }
    bool IsApplicationBusy() override { return busy; }

    bool checkFiles = true;
    bool webRunning = false;
    bool busy = false;
};

// Three cards in two months, each a sale booked against cash.
constexpr char kThreeCardsBase[] =
    "##VEK-Text\t121122\r\r"
    "##Dimension\t1\r-EC\t10\rHQ\tHead office\r\r"
    "##Dimension\t2\r-EC\t10\r1910\tCash\r3010\tSales\r\r"
    "##Cards\r"
    "C240105-001\tFirst\rGHQ\rL100\tSale\t3010\rL-100\t\t1910\r"
    "C240110-001\tSecond\rGHQ\rL50\tSale\t3010\rL-50\t\t1910\r"
    "C240203-001\tThird\rGHQ\rL20\tSale\t3010\rL-20\t\t1910\r"
    "\r##End\r";

// Answers every question with one button and counts the file-changed questions.
class AnsweringHandler final : public MessageHandler {
public:
    explicit AnsweringHandler(int32_t answer) : answer(answer) {}
    int32_t ShowMessage(const Message& message) override
    {
        if (message.code == message::kBaseFileChangedOutside) {
            ++asked;
            title = message.titleNumber;
        }
        return answer;
    }
    int32_t IsUnattended() override { return 0; }

    int32_t answer;
    int32_t asked = 0;
    int32_t title = 0;
};

class BaseStatusWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        FreshFile();
    }
    void TearDown() override
    {
        CloseAll();
        std::filesystem::remove(path);
        ClearError();
    }

    void FreshFile()
    {
        std::filesystem::copy_file(VEK_SOURCE_DIR "/tests/fixtures/web/web-shop.vkx", path,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    static void CloseAll()
    {
        while (Base* base = Base::FirstBase())
            delete base;
    }

    Base* Open() { return OpenBaseFile(FilePath::FromCommandLine(path.c_str()), nullptr, 0); }

    // Another program writes the file: its time moves on.
    void TouchFile()
    {
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(10));
    }

    test::ScratchFolder folder;
    std::string path = folder.Path("status-window.vkx");
    MainApplication application;
    FakeStatusServices services;
    ScopedService<StatusWindowServices> registered{&services};
};

TEST_F(BaseStatusWindowTest, EveryBaseHasItsHiddenWindowWithItsFigures)
{
    Base* base = Open();
    ASSERT_NE(base, nullptr);
    BaseStatusWindow* window = BaseStatusWindow::Find(*base);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(static_cast<void*>(window), static_cast<void*>(BaseStatusWindow::Find(*base)));
    EXPECT_FALSE(window->IsVisible()) << "without a display the window is hidden";
    EXPECT_EQ(window->Title(), std::filesystem::path(path).filename().string());
    EXPECT_EQ(window->WindowKind(), DocumentKind::BaseStatus);
    // The figures are computed on the first idle tick, and again after a change of the cards.
    window->Notify(kNotifyTick);
    ASSERT_TRUE(window->FiguresValid());
    const int32_t cards = window->CardCount();
    EXPECT_EQ(cards, base->CardCount());
    EXPECT_EQ(window->LineCount(), int32_t(base->LineCount()));
    EXPECT_FALSE(window->FirstCardKey().empty());
    base->Notify(kChangeCards);
    EXPECT_FALSE(window->FiguresValid());
    window->Notify(kNotifyTick);
    EXPECT_TRUE(window->FiguresValid());
    EXPECT_EQ(window->StatusState(), base->SaveKind());
}

// Regression: the labels stood in a column 50 pixels wide and the file-kind caption in 70, so every
// language but English lost the ends of its words. Each text now fits the box it is drawn in, in
// every language, and the window is as wide as its texts need.
TEST_F(BaseStatusWindowTest, EveryTextFitsItsBoxInEveryLanguage)
{
    for (int32_t language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE(LanguageName(language));
        SetUiLanguage(language);
        Base* base = Open();
        ASSERT_NE(base, nullptr);
        BaseStatusWindow* window = BaseStatusWindow::Find(*base);
        ASSERT_NE(window, nullptr);
        window->Notify(kNotifyTick);
        const BaseStatusWindow::Layout layout = window->ComputeLayout();
        const TextStyle& style = window->GetTextStyle();
        for (const BaseStatusWindow::Row& row : window->Rows()) {
            SCOPED_TRACE(LoadText(row.label));
            EXPECT_LE(MeasureTextWidthInStyle(style, LoadText(row.label)), layout.labelRight - layout.labelLeft);
            EXPECT_LT(layout.labelRight, layout.valueLeft);
            EXPECT_LE(MeasureTextWidthInStyle(style, row.value), layout.valueRight - layout.valueLeft);
        }
        for (const int32_t caption : {text::kStatusContainerFile, text::kStatusTextFile}) {
            SCOPED_TRACE(LoadText(caption));
            EXPECT_LE(MeasureTextWidthInStyle(style, LoadText(caption)), layout.caption.Width());
        }
        EXPECT_LE(layout.caption.right, layout.width);
        EXPECT_LE(layout.icon.right, layout.width);
        EXPECT_GE(window->Frame().width, layout.width) << "the window is as wide as its texts need";
        CloseAll();
    }
    SetUiLanguage(0);
}

// The window's proxy is the base's file, shown as a text file for a plain text base and as a block
// container otherwise; a save under another name or in the other format moves it (changes 3, 6, 8).
TEST_F(BaseStatusWindowTest, TheProxyIsTheBasesFileShownByItsKind)
{
    Base* base = Open();
    ASSERT_NE(base, nullptr);
    BaseStatusWindow* window = BaseStatusWindow::Find(*base);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ProxyPath(), base->Path().Text());
    EXPECT_EQ(window->ProxyKind(), kFileKindBaseText);
    struct Case {
        const char* file;
        uint32_t kind;
    };
    const Case cases[] = {
        {"saved.vek", kFileKindContainer},
        {"saved-again.vkx", kFileKindBaseText},
        // The same kind, and the base was not modified: only change 3 tells of the new name.
        {"third.vkx", kFileKindBaseText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string saved = folder.Path(c.file);
        ASSERT_TRUE(SaveBaseToPath(*base, FilePath(saved), nullptr));
        EXPECT_EQ(window->ProxyPath(), base->Path().Text());
        EXPECT_NE(window->ProxyPath().find(c.file), std::string::npos);
        EXPECT_EQ(window->ProxyKind(), c.kind);
    }
}

// Subsets made or deleted in the base's own list change its memory use: the figures are computed
// again. Those of a template's or a window's list are not the base's and leave them.
TEST_F(BaseStatusWindowTest, TheBasesOwnSubsetsMakeTheFiguresStale)
{
    Base* base = Open();
    ASSERT_NE(base, nullptr);
    BaseStatusWindow* window = BaseStatusWindow::Find(*base);
    ASSERT_NE(window, nullptr);
    window->Notify(kNotifyTick);
    ASSERT_TRUE(window->FiguresValid());
    const int64_t before = window->MemoryUse();

    SubsetList local(*base, SubsetListKind::Local, SubsetListPosting::Posts);
    Subset* own = local.CreateSubset("Own");
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(window->FiguresValid()) << "a template's subset";
    local.Delete(own);
    EXPECT_TRUE(window->FiguresValid());

    Subset* made = base->Subsets().CreateSubset("Made");
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(window->FiguresValid()) << "change 61";
    // Each selection is documented as 1000 bytes: two of them weigh at least one kilobyte more.
    ASSERT_NE(made->CreateSelection(nullptr), nullptr);
    ASSERT_NE(made->CreateSelection(nullptr), nullptr);
    window->Notify(kNotifyTick);
    ASSERT_TRUE(window->FiguresValid());
    EXPECT_GE(window->MemoryUse(), before + 1024);
    base->Subsets().Delete(made);
    EXPECT_FALSE(window->FiguresValid()) << "change 62";
    window->Notify(kNotifyTick);
    EXPECT_EQ(window->MemoryUse(), before);
}

// Regression: the window's title never marked a base with changes not saved.
TEST_F(BaseStatusWindowTest, TheTitleMarksTheBaseWhileItHasChangesNotSaved)
{
    Base* base = Open();
    ASSERT_NE(base, nullptr);
    BaseStatusWindow* window = BaseStatusWindow::Find(*base);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->ModifiedMark());
    base->SetModified(true);
    EXPECT_TRUE(window->ModifiedMark()) << "an edit marks it";
    ASSERT_TRUE(SaveBaseToPath(*base, FilePath(path), nullptr));
    EXPECT_FALSE(window->ModifiedMark()) << "a save takes the mark away";
    base->SetModified(true);
    ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("elsewhere.vkx")), nullptr));
    EXPECT_FALSE(window->ModifiedMark()) << "so does a save under another name";
    EXPECT_EQ(window->Title(), "elsewhere.vkx");
}

TEST_F(BaseStatusWindowTest, ClosingTheBaseClosesTheWindowAndClosingTheWindowClosesTheBase)
{
    Base* first = Open();
    ASSERT_NE(first, nullptr);
    delete first;
    EXPECT_EQ(DocumentWindow::OpenCount(), 0) << "the base took its window with it";

    Base* second = Open();
    ASSERT_NE(second, nullptr);
    BaseStatusWindow* window = BaseStatusWindow::Find(*second);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
    EXPECT_EQ(Base::OpenBaseCount(), 1) << "the base closes once the action that closed its window ends";
    application.RunIdleTasks();
    EXPECT_EQ(Base::OpenBaseCount(), 0);
}

// Regression: a modified base whose status window was asked to close (the quit asks every window)
// went without its save question; now the base answers for it, and unattended it stays.
TEST_F(BaseStatusWindowTest, AModifiedBaseKeepsItsWindowWhenNobodyAnswersTheSaveQuestion)
{
    Base* base = Open();
    ASSERT_NE(base, nullptr);
    base->SetModified(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(application.CanClose(CloseMode::Normal), 0);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_NE(BaseStatusWindow::Find(*base), nullptr);
    EXPECT_EQ(Base::OpenBaseCount(), 1);
}

TEST_F(BaseStatusWindowTest, TheFileCheck)
{
    enum class Setting { Plain, WebRunning, WebRunningModified, CheckFilesOff, Busy, BaseBusy, Progress, Cancel };
    struct Case {
        const char* name;
        Setting setting;
        bool touch;
        int32_t answer;
        FileCheckResult result;
        int32_t questions;
        int32_t basesAfterTasks;  // -1: the same base is still open, unchanged
        bool reopened;
    };
    const Case cases[] = {
        {"an unchanged file", Setting::Plain, false, 0, FileCheckResult::Unchanged, 0, -1, false},
        {"keep the base", Setting::Plain, true, 0, FileCheckResult::Asked, 1, -1, false},
        {"close the base", Setting::Plain, true, 1, FileCheckResult::Asked, 1, 0, false},
        {"read it again", Setting::Plain, true, 2, FileCheckResult::Asked, 1, 1, true},
        {"web service, base unchanged: no question", Setting::WebRunning, true, 1, FileCheckResult::Reopening, 0, 1, true},
        {"web service, base modified: asked", Setting::WebRunningModified, true, 0, FileCheckResult::Asked, 1, -1, false},
        {"CheckFiles off", Setting::CheckFilesOff, true, 1, FileCheckResult::Skipped, 0, -1, false},
        {"application busy", Setting::Busy, true, 1, FileCheckResult::Skipped, 0, -1, false},
        {"base busy", Setting::BaseBusy, true, 1, FileCheckResult::Skipped, 0, -1, false},
        {"a progress window open", Setting::Progress, true, 1, FileCheckResult::Skipped, 0, -1, false},
        {"the cancel flag set", Setting::Cancel, true, 1, FileCheckResult::Skipped, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshFile();
        Base* base = Open();
        ASSERT_NE(base, nullptr);
        BaseStatusWindow* window = BaseStatusWindow::Find(*base);
        ASSERT_NE(window, nullptr);
        services.webRunning = c.setting == Setting::WebRunning || c.setting == Setting::WebRunningModified;
        services.checkFiles = c.setting != Setting::CheckFilesOff;
        services.busy = c.setting == Setting::Busy;
        if (c.setting == Setting::WebRunningModified)
            base->SetModified(true);
        if (c.setting == Setting::BaseBusy)
            base->BeginBusy();
        std::unique_ptr<ProgressDisplay> progress;
        if (c.setting == Setting::Progress)
            progress = OpenProgressWindow(1, base);
        if (c.setting == Setting::Cancel)
            SetErrorCode(-1);
        if (c.touch)
            TouchFile();
        AnsweringHandler handler(c.answer);
        EXPECT_EQ(window->CheckFile(1000), c.result);
        EXPECT_EQ(handler.asked, c.questions);
        // The question is titled by what happened (it had the program's name and a blank).
        if (c.questions > 0) {
            EXPECT_EQ(handler.title, text::kFileChangedTitle);
        }
        if (c.result == FileCheckResult::Asked || c.result == FileCheckResult::Reopening) {
            // The same change is never asked about twice.
            EXPECT_EQ(window->CheckFile(20000), FileCheckResult::Skipped);
            EXPECT_EQ(handler.asked, c.questions);
        }
        progress.reset();
        ClearError();
        if (c.setting == Setting::BaseBusy)
            base->EndBusy();
        application.RunIdleTasks();
        if (c.basesAfterTasks < 0) {
            ASSERT_EQ(Base::OpenBaseCount(), 1);
            EXPECT_EQ(Base::FirstBase(), base);
        } else {
            EXPECT_EQ(Base::OpenBaseCount(), c.basesAfterTasks);
            if (c.reopened && Base::FirstBase() != nullptr) {
                EXPECT_NE(BaseStatusWindow::Find(*Base::FirstBase()), nullptr) << "the base read again has its window";
                EXPECT_EQ(Base::FirstBase()->Path().Text(), FilePath::FromCommandLine(path.c_str()).Text());
            }
        }
        services.webRunning = services.busy = false;
        services.checkFiles = true;
        CloseAll();
    }
}

TEST_F(BaseStatusWindowTest, AStoredFileStateIsCheckedAgain)
{
    Base* base = Open();
    ASSERT_NE(base, nullptr);
    BaseStatusWindow* window = BaseStatusWindow::Find(*base);
    ASSERT_NE(window, nullptr);
    TouchFile();
    AnsweringHandler handler(0);
    EXPECT_EQ(window->CheckFile(1000), FileCheckResult::Asked);
    EXPECT_TRUE(window->IsAnswered());
    // A new name (change 3) stores the file as it is now: only a later change counts.
    base->Notify(kChangeBaseRenamed);
    EXPECT_FALSE(window->IsAnswered());
    EXPECT_EQ(window->CheckFile(2000), FileCheckResult::Unchanged);
    TouchFile();
    EXPECT_EQ(window->CheckFile(3000), FileCheckResult::Asked);
    EXPECT_EQ(handler.asked, 2);
}

TEST_F(BaseStatusWindowTest, TheIdleTickChecksOnlyAfterFifteenSeconds)
{
    Base* base = Open();
    ASSERT_NE(base, nullptr);
    BaseStatusWindow* window = BaseStatusWindow::Find(*base);
    ASSERT_NE(window, nullptr);
    const int64_t before = window->LastCheckMs();
    window->Notify(kNotifyTick);
    EXPECT_EQ(window->LastCheckMs(), before) << "a tick within 15 s of the last check runs none";
}

// The window prints its base: the title, the counts and one line per card, 42 lines a PDF page.
TEST_F(BaseStatusWindowTest, TheWindowPrintsItsBase)
{
    Base* base = Open();
    ASSERT_NE(base, nullptr);
    BaseStatusWindow* window = BaseStatusWindow::Find(*base);
    ASSERT_NE(window, nullptr);
    PrintJob job;
    job.mode = 1;
    const int32_t printed = PrintJobToPdf(*window, job, FilePath(folder.Path("base.pdf")));
    int32_t dimensions = 0;
    for (int32_t d = 0; d < 32; ++d)
        dimensions += base->IsDimensionInUse(d) ? 1 : 0;
    // Title and a blank line, the dimensions, cards and lines, a blank line, the cards.
    const int32_t lines = 2 + dimensions + 2 + 1 + base->CardCount();
    EXPECT_EQ(printed, (lines + 41) / 42);
    EXPECT_EQ(test::CountPdfPages(folder.Path("base.pdf")), printed);
}

class BaseStatusCardsTest : public BaseStatusWindowTest {
protected:
    void SetUp() override
    {
        BaseStatusWindowTest::SetUp();
        (void)folder.Write("status-window.vkx", kThreeCardsBase);
        ASSERT_TRUE(Service<ModelServices>::Get().SetUserCode("ABC"));
    }
};

// The commands on "base" act on every card through the status window: `deleteData` deletes them all
// without a question, `aggregate` sums every line into one card a month, `transform` changes every
// card. Before, each answered 3880 and did nothing. A word refused (3820) leaves every card as it was;
// before, the command acted on the words it took.
TEST_F(BaseStatusCardsTest, TheCardCommandsOnTheBaseTakeEveryCard)
{
    struct Case {
        const char* name;
        const char* command;
        std::vector<int32_t> shown;
        int32_t cardsLeft;
        int32_t linesLeft;
        const char* firstTitle;  // null: no card left
    };
    const Case cases[] = {
        {"delete every card", "deleteData base", {}, 0, 0, nullptr},
        {"a word too many", "deleteData base now", {message::kCommandWordRefused}, 3, 6, "First"},
        {"the name in capitals", "deleteData BASE", {}, 0, 0, nullptr},
        {"aggregate by month", "aggregate base -months", {}, 2, 4, nullptr},
        {"transform every title", "transform base TF=First TT=Start", {}, 3, 6, "Start"},
        {"a refused transform word", "transform base XX=1 TF=First TT=Start", {message::kCommandWordRefused}, 3, 6,
         "First"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Base* base = Open();
        ASSERT_NE(base, nullptr);
        ASSERT_EQ(base->CardCount(), 3);
        {
            test::AnsweringUser shown(0, true);
            RunCommandText(*base, c.command);
            EXPECT_EQ(shown.codes, c.shown);
        }
        EXPECT_FALSE(IsErrorPending());
        ClearError();
        EXPECT_EQ(base->CardCount(), c.cardsLeft);
        EXPECT_EQ(base->LineCount(), c.linesLeft);
        if (c.firstTitle != nullptr) {
            ASSERT_NE(base->FirstCard(), base->ChainEnd());
            EXPECT_STREQ(base->FirstCard()->title, c.firstTitle);
        }
        EXPECT_TRUE(base->IsModified() || c.cardsLeft == 3);
        BaseStatusWindow* window = BaseStatusWindow::Find(*base);
        ASSERT_NE(window, nullptr) << "the command leaves the base and its window open";
        EXPECT_FALSE(window->FiguresValid()) << "the window counts again";
        CloseAll();
    }
}

// Deleting from the menu asks first with the card count (unattended: no), and a card window that
// stays open stops the deletion; one that agrees is closed first.
TEST_F(BaseStatusCardsTest, DeletingEveryCardAsksAndClosesTheCardWindowsFirst)
{
    struct Case {
        const char* name;
        int32_t answer;       // to the question; -1: nobody attending
        int32_t cardWindow;   // -1 none, 0 one that refuses, 1 one that agrees
        int32_t cardsLeft;
        bool cancelled;       // the cancel flag is left set
    };
    const Case cases[] = {
        {"answered delete", 0, -1, 0, false},
        {"answered cancel", 1, -1, 3, false},
        {"nobody attending", -1, -1, 3, false},
        {"a card window refuses", 0, 0, 3, true},
        {"a card window agrees", 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Base* base = Open();
        ASSERT_NE(base, nullptr);
        BaseStatusWindow* window = BaseStatusWindow::Find(*base);
        ASSERT_NE(window, nullptr);
        test::StandInCardWindow* cardWindow =
            c.cardWindow >= 0 ? new test::StandInCardWindow(*base, base->LastCard(), c.cardWindow == 1) : nullptr;
        std::vector<int32_t> codes;
        if (c.answer >= 0) {
            test::AnsweringUser answers(c.answer, true);
            window->DeleteCards(true);
            codes = answers.codes;
            ASSERT_EQ(answers.texts.size(), 1u);
            EXPECT_NE(answers.texts[0].find('3'), std::string::npos) << answers.texts[0];
        } else {
            testing::internal::CaptureStderr();
            window->DeleteCards(true);
            (void)testing::internal::GetCapturedStderr();
        }
        if (c.answer >= 0) {
            EXPECT_EQ(codes, std::vector<int32_t>{message::kConfirmDelete});
        }
        EXPECT_EQ(IsErrorPending(), c.cancelled);
        ClearError();
        EXPECT_EQ(base->CardCount(), c.cardsLeft);
        bool open = false;
        for (DocumentWindow* w = DocumentWindow::First(); w; w = w->NextOpenWindow())
            open = open || w == cardWindow;
        EXPECT_EQ(open, c.cardWindow == 0);
        if (open)
            delete cardWindow;
        CloseAll();
    }
}

// The Base menu's Delete Cards reaches the status window's own deletion, by command or by the item's
// text, as the analysis windows' does.
TEST_F(BaseStatusCardsTest, TheMenusDeleteCommandReachesTheWindow)
{
    for (bool byText : {false, true}) {
        SCOPED_TRACE(byText ? "by text" : "by command");
        Base* base = Open();
        ASSERT_NE(base, nullptr);
        BaseStatusWindow* window = BaseStatusWindow::Find(*base);
        ASSERT_NE(window, nullptr);
        MenuItem item(nullptr, 0, byText ? 0 : kCommandDeleteCards);
        if (byText)
            item.SetText(kCommandDeleteCards);
        test::AnsweringUser answers(0, true);
        EXPECT_EQ(window->DoCommand(item), 1);
        EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kConfirmDelete});
        EXPECT_EQ(base->CardCount(), 0);
        CloseAll();
    }
}

// Change and summarize from the menu open the program's dialogs over every line of the base; nobody
// attending, each runs with its fields as set: the aggregation sums each card's lines into a card of
// its own, and the transformation changes nothing.
TEST_F(BaseStatusCardsTest, ChangeAndSummarizeRunTheDialogsOverEveryLine)
{
    Base* base = Open();
    ASSERT_NE(base, nullptr);
    BaseStatusWindow* window = BaseStatusWindow::Find(*base);
    ASSERT_NE(window, nullptr);
    testing::internal::CaptureStderr();
    window->ChangeCards();
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(base->CardCount(), 3);
    EXPECT_EQ(base->LineCount(), 6);
    window->SummarizeCards();
    (void)testing::internal::GetCapturedStderr();
    EXPECT_FALSE(IsErrorPending());
    ClearError();
    EXPECT_EQ(base->CardCount(), 3);
    EXPECT_EQ(DocumentWindow::First(), static_cast<DocumentWindow*>(window)) << "the dialogs are gone";
}

}  // namespace
}  // namespace vek
