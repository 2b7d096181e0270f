// BaseStatusWindowTest: every base opened under the application has its status window (hidden without
// a display), with its figures; closing one closes the other; and the file check: a file changed by
// another program while the web service runs is read again without a question, the question is asked
// once per change, and no check runs while anything forbids it.
#include "docwindows/status/BaseStatusWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/MainApplication.h"
#include "docwindows/ProgressWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "gui/CommandTarget.h"
#include "gui/PdfPrinting.h"
#include "gui/PrintJob.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "support/PdfPages.h"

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

// Answers every question with one button and counts the file-changed questions.
class AnsweringHandler final : public MessageHandler {
public:
    explicit AnsweringHandler(int32_t answer) : answer(answer) {}
    int32_t ShowMessage(const Message& message) override
    {
        if (message.code == message::kBaseFileChangedOutside)
            ++asked;
        return answer;
    }
    int32_t IsUnattended() override { return 0; }

    int32_t answer;
    int32_t asked = 0;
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

}  // namespace
}  // namespace vek
