// ApplicationServicesTest: the model's hooks reach the application (deferred tasks, questions as
// alert windows), and the program vek runs headless.
#include "app/ApplicationServices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/MainApplication.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/commands/BaseMenuCommands.h"
#include "files/commands/CommandInterpreter.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "model/base/BaseProtection.h"
#include "foundation/messages/Message.h"
#include "gui/Application.h"
#include "gui/Window.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/dimensions/Component.h"
#include "model/dimensions/Dimension.h"
#include "platform/FilePath.h"
#include "platform/events/EventLoop.h"
#include "support/AnsweringUser.h"
#include "support/StandInCardWindow.h"

namespace vek {
namespace {

TEST(ApplicationServices, DeferredTasksOfTheModelRunInTheApplicationsIdlePass)
{
    MainApplication application;
    Base* kept = new Base(FilePath(), 1);
    Base* closed = new Base(FilePath(), 2);
    PostDeferredTask(kTaskCloseDocument, closed);
    PostDeferredTask(kTaskCloseDocument, closed);  // already gone when its turn comes
    EXPECT_TRUE(application.HasPendingWork()) << "the tasks wait in the application's queue";
    EXPECT_EQ(Base::OpenBaseCount(), 2);
    application.RunIdleTasks();
    EXPECT_EQ(Base::FirstBase(), kept);
    EXPECT_EQ(Base::OpenBaseCount(), 1);
    EXPECT_FALSE(application.HasPendingWork());

    PostDeferredTask(kTaskQuit, nullptr);
    EXPECT_EQ(application.LoopState().quitFlag, 0);
    application.RunIdleTasks();
    EXPECT_EQ(application.LoopState().quitFlag, 1) << "quitting asks the windows and, as none refuses, quits";
    ResetEventLoopQuit();
    delete kept;
}

TEST(ApplicationServices, WithoutApplicationTasksWaitInTheHeadlessQueue)
{
    ASSERT_EQ(Application::Get(), nullptr);
    auto* services = static_cast<HeadlessModelServices*>(&Service<ModelServices>::Get());
    Base* closed = new Base(FilePath(), 3);
    PostDeferredTask(kTaskCloseDocument, closed);
    EXPECT_EQ(services->QueuedTasks(), 1);
    services->RunDeferredTasks();
    EXPECT_EQ(Base::OpenBaseCount(), 0);
}

TEST(ApplicationServices, ModelQuestionIsAnAlertWindowThatKeepsTheBaseWhenNobodyAnswers)
{
    MainApplication application;
    Base base(FilePath(), 4);
    base.SetModified(true);
    testing::internal::CaptureStderr();
    // "Save changes?": the alert's default button is Cancel, which neither saves nor loses anything.
    EXPECT_FALSE(base.CanClose(CloseMode::Normal));
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("save the changes"), std::string::npos);
    EXPECT_TRUE(base.IsModified());
    EXPECT_EQ(Window::FirstModalWindow(), nullptr);
    // The alert is gone: the one window left is the base's own status window.
    auto* only = dynamic_cast<DocumentWindow*>(application.FirstChild());
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->WindowKind(), DocumentKind::BaseStatus);
    EXPECT_EQ(only->Next(), nullptr);
}

// A window of the base that refuses to close while asked to.
class RefusingWindow final : public DocumentWindow {
public:
    explicit RefusingWindow(Base* base) : DocumentWindow(DocumentKind::Card, OriginSize{40, 40, 100, 100}, base, WindowOpen::Shown)
    {
        FinishConstruction();
    }
    ~RefusingWindow() override { PrepareDestruction(); }
    int32_t CanClose(CloseMode) override { return 0; }
};

TEST(ApplicationServices, ReopeningABaseReadsItsFileAgainWithItsPassword)
{
    MainApplication application;
    const FilePath file = FilePath::FromCommandLine(VEK_SOURCE_DIR "/tests/fixtures/templates/templates.vkx");
    Base* base = OpenBaseFile(file, "Open sesame", 0);
    ASSERT_NE(base, nullptr);
    base->SetModified(true);  // changed in memory since: reading again drops that
    {
        // A window that refuses to close keeps the base as it is.
        RefusingWindow refusing(base);
        PostDeferredTask(kTaskReopenBase, base);
        application.RunIdleTasks();
        ASSERT_EQ(Base::FirstBase(), base);
        EXPECT_TRUE(base->IsModified());
    }
    PostDeferredTask(kTaskReopenBase, base);
    application.RunIdleTasks();
    ASSERT_EQ(Base::OpenBaseCount(), 1);
    Base* reopened = Base::FirstBase();
    EXPECT_EQ(reopened->Path().Text(), file.Text());
    EXPECT_FALSE(reopened->IsModified());
    String password;
    reopened->Protection().PasswordText(password);
    EXPECT_STREQ(password.CStr(), "Open sesame") << "opened with the password it had";
    delete reopened;
}

// Regression: a base read again went to the end of the open bases, so that of two open bases whose
// file names share a web link code the other one became the first.
TEST(ApplicationServices, ABaseReadAgainKeepsItsPlaceAmongTheOpenBases)
{
    MainApplication application;
    const FilePath file = FilePath::FromCommandLine(VEK_SOURCE_DIR "/tests/fixtures/web/web-shop.vkx");
    Base* base = OpenBaseFile(file, nullptr, 0);
    ASSERT_NE(base, nullptr);
    Base* other = OpenBaseFile(FilePath::FromCommandLine(VEK_SOURCE_DIR "/tests/fixtures/templates/templates.vkx"),
                               "Open sesame", 0);
    ASSERT_NE(other, nullptr);
    PostDeferredTask(kTaskReopenBase, base);
    application.RunIdleTasks();
    ASSERT_EQ(Base::OpenBaseCount(), 2);
    Base* reopened = Base::FirstBase();
    EXPECT_EQ(reopened->Path().Text(), file.Text());
    EXPECT_EQ(reopened->NextBase(), other);
    delete other;
    delete reopened;
}

// A copy of a small base opened from the path, marked edited, and its file removed since; null when
// it could not be opened.
Base* OpenEditedBaseWhoseFileWentAway(const std::string& path)
{
    std::filesystem::copy_file(VEK_SOURCE_DIR "/tests/fixtures/web/web-shop.vkx", path,
                               std::filesystem::copy_options::overwrite_existing);
    Base* base = OpenBaseFile(FilePath::FromCommandLine(path.c_str()), nullptr, 0);
    if (base != nullptr)
        base->SetModified(true);
    std::filesystem::remove(path);
    return base;
}

// Regression: the reopen closed the base before reading its file, so a file that could no longer be
// read (taken away, half written by the other program) lost the open base with it.
TEST(ApplicationServices, AReopenThatCannotReadTheFileKeepsTheOpenBase)
{
    MainApplication application;
    const std::string path = testing::TempDir() + std::to_string(getpid()) + "-reopen-taken-away.vkx";
    Base* base = OpenEditedBaseWhoseFileWentAway(path);
    ASSERT_NE(base, nullptr);
    testing::internal::CaptureStderr();
    PostDeferredTask(kTaskReopenBase, base);
    application.RunIdleTasks();
    (void)testing::internal::GetCapturedStderr();
    ASSERT_EQ(Base::OpenBaseCount(), 1);
    EXPECT_EQ(Base::FirstBase(), base);
    EXPECT_TRUE(base->IsModified()) << "the base is as it was";
    delete base;
}

// Regression: the application left saving a base to the headless answer, which saves nothing, so
// File > Save of an edited base did nothing and Save answered to the base's question kept it open
// unsaved. Both write the file and leave the base unmodified.
TEST(ApplicationServices, SaveCommandAndSaveAnswerWriteTheBasesFile)
{
    struct Case {
        const char* name;
        bool byQuestion;  // else the menu's Save command
    };
    const Case cases[] = {{"File > Save", false}, {"Save answered to the close question", true}};
    MainApplication application;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testing::TempDir() + std::to_string(getpid()) + "-saved.vkx";
        // Gone from the disk: only a save brings it back.
        Base* base = OpenEditedBaseWhoseFileWentAway(path);
        ASSERT_NE(base, nullptr);
        if (c.byQuestion) {
            test::AnsweringUser user(0, true);
            EXPECT_TRUE(base->CanClose(CloseMode::Normal));
            EXPECT_EQ(user.codes.size(), 1u);
        } else {
            EXPECT_EQ(DoBaseMenuCommand(*base, 0, 205), 1);
        }
        EXPECT_FALSE(IsErrorPending());
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_FALSE(base->IsModified());
        delete base;
        std::filesystem::remove(path);
    }
}

// `deleteCards` asks the card windows of the cards in its range to close first: one that refuses
// keeps every card and stops the command text, without a further question; one that agrees is
// closed and its card deleted; a window of a card outside the range stays open.
TEST(ApplicationServices, DeleteCardsCommandClosesTheCardWindowsOfItsRangeFirst)
{
    struct Case {
        const char* name;
        int32_t windowCard;  // position in the card chain: 0 240105, 1 240110, 2 240301
        bool agrees;
        int32_t cardsLeft;
        bool windowLeft;
        bool ranOn;  // the command after it ran
    };
    const Case cases[] = {
        {"a window in the range refuses", 1, false, 3, true, false},
        {"a window in the range agrees", 0, true, 1, false, true},
        {"a window outside the range", 2, false, 1, true, true},
    };
    MainApplication application;
    test::ScratchFolder folder;
    std::string text = "\xEF\xBB\xBF";
    for (const char* line : {"##VEK-Text\t121122", "", "##Dimension\t2", "-N\tAccount\tAccounts", "11\tCash", "",
                             "##Cards", "C240105-001\tFirst", "G", "L10\t\t11", "", "C240110-001\tSecond", "G",
                             "L20\t\t11", "", "C240301-001\tThird", "G", "L30\t\t11", "", "##End"}) {
        text += line;
        text += '\r';
    }
    const std::string path = folder.Write("cards.vkx", text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearError();
        Base* base = OpenBaseFile(FilePath(path), nullptr, 0);
        ASSERT_NE(base, nullptr);
        ASSERT_EQ(base->CardCount(), 3);
        Card* shown = base->FirstCard();
        for (int32_t i = 0; i < c.windowCard; ++i)
            shown = base->NextCard(shown);
        auto* cardWindow = new test::StandInCardWindow(*base, shown, c.agrees);
        test::AnsweringUser user(0, true);
        RunCommandText(*base, "deleteCards 240101 240131\rnewComponent Accounts 12 Bank");
        EXPECT_TRUE(user.codes.empty()) << "the window was asked; nothing more is said";
        EXPECT_EQ(IsErrorPending(), !c.ranOn);
        ClearError();
        EXPECT_EQ(base->CardCount(), c.cardsLeft);
        EXPECT_EQ(base->GetDimension(1).FindByCode("12") != nullptr, c.ranOn);
        bool open = false;
        for (DocumentWindow* w = DocumentWindow::First(); w; w = w->NextOpenWindow())
            open = open || w == cardWindow;
        EXPECT_EQ(open, c.windowLeft);
        if (open)
            delete cardWindow;
        delete base;
    }
}

}  // namespace
}  // namespace vek
