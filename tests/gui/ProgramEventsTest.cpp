// ProgramEventsTest: requests served on the main thread for action threads and workers, with the
// errors raised meanwhile; the system's quit and open-documents requests.
#include "platform/events/ProgramEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/messages/PendingError.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "gui/Window.h"
#include "platform/FileDialogs.h"
#include "platform/FilePath.h"
#include "platform/events/ActionThreads.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/EventLoop.h"
#include "support/Watchdog.h"
#include "support/Patience.h"

namespace vek {
namespace {

// Dialogs that note where they ran, answer with a fixed path, and may fail with a pending error.
class MainThreadDialogs final : public FileDialogService {
public:
    // Both dialog entry points go through Answer, so the open and save cases differ only in which
    // request the requester made; the open dialog's flags are ignored.
    bool RunOpenFileDialog(FilePath& path, uint32_t) override { return Answer(path); }
    bool RunSaveFileDialog(FilePath& path) override { return Answer(path); }

    // Atomic because a worker thread may issue the request while the test reads the count
    // afterwards; every case expects exactly one run.
    std::atomic<int32_t> runs{0};
    // Set if Answer ran off the main POSIX thread or outside the main cooperative thread; an
    // action thread runs on the main POSIX thread, so only the second check catches it.
    std::atomic<bool> ranElsewhere{false};
    // Nonzero makes Answer raise this code as a pending error and return false, leaving the path
    // as proposed.
    int32_t failWith = 0;

private:
    bool Answer(FilePath& path)
    {
        ++runs;
        if (!OnMainPosixThread() || CurrentCooperativeThread() != kMainThreadId)
            ranElsewhere = true;
        if (failWith != 0) {
            SetErrorCode(failWith);
            return false;
        }
        // The path is replaced only on success, so the requester can tell a served choice from a
        // failed one by the path it reads back.
        path = FilePath("/tmp/chosen.vek");
        return true;
    }
};

// Shared between the test and the requesting thread; done is atomic because a worker std::thread
// sets it while the main loop polls it.
struct Request {
    bool save = false;
    bool chosen = false;
    int32_t errorSeen = 0;
    std::string path;
    std::atomic<bool> done{false};
};

// Runs on the requesting thread; it copies the outcome into the request before clearing the error,
// so the test can see the main thread's error and no error stays pending into the next case.
void Ask(Request& request)
{
    FilePath path("/tmp/proposed.vek");
    request.chosen = request.save ? AskSaveFileOnMainThread(path) : AskOpenFileOnMainThread(path, 0);
    // Read before ClearError below; 0 means no error reached this thread.
    request.errorSeen = IsErrorPending() ? GetPendingError().message.code : 0;
    request.path = path.CStr();
    ClearError();
    request.done = true;
}

TEST(ProgramEvents, DialogRequestsAreServedOnTheMainThreadAndCarryTheirErrorBack)
{
    test::Watchdog watchdog("program events", 30);
    struct Case {
        const char* name;
        bool fromWorker;
        bool save;
        int32_t failWith;
    };
    // The two failing cases use different codes, so an equal errorSeen shows that this case's own
    // code came back.
    const Case cases[] = {
        {"action thread, open dialog", false, false, 0},
        {"action thread, save dialog failing", false, true, 607},
        {"worker thread, open dialog failing", true, false, 605},
        {"worker thread, save dialog", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainThreadDialogs dialogs;
        dialogs.failWith = c.failWith;
        // The dialogs are installed only for this case and removed when the scope ends.
        ScopedService<FileDialogService> dialogScope{&dialogs};
        Request request;
        request.save = c.save;
        std::thread worker;
        if (c.fromWorker) {
            // The worker's answer wakes the loop that waits for it: without, the loop slept until its
            // time limit, and the test waited on the clock.
            worker = std::thread([&request] {
                // Ask blocks in the worker until the main loop below serves the dialog.
                Ask(request);
                PostToMainThread([] {});
            });
        } else {
            // Switching to the new action thread runs Ask until it waits for the main thread, so
            // control comes back here before done is set.
            const CooperativeThreadId thread = NewCooperativeThread([](void* raw) { Ask(*static_cast<Request*>(raw)); }, &request);
            SwitchToThread(thread);
            EXPECT_FALSE(request.done) << "the action thread waits until the main thread served it";
        }
        // Waiting until no cooperative thread is alive as well ensures the action thread has ended
        // before the case's stack objects go away.
        ASSERT_TRUE(RunEventLoopUntil([&] { return request.done.load() && LiveThreadCount() == 0; }, test::kPatienceMs));
        if (worker.joinable())
            worker.join();
        EXPECT_EQ(dialogs.runs.load(), 1);
        EXPECT_FALSE(dialogs.ranElsewhere.load());
        EXPECT_EQ(request.chosen, c.failWith == 0);
        EXPECT_EQ(request.errorSeen, c.failWith) << "the error raised on the main thread is seen by the requester";
        // On failure the path keeps its proposed value, since Answer returns before writing it.
        EXPECT_EQ(request.path, c.failWith == 0 ? "/tmp/chosen.vek" : "/tmp/proposed.vek");
        EXPECT_FALSE(IsErrorPending());
    }
}

TEST(ProgramEvents, MainThreadRunsTheDialogItselfAndPrintRequestsCompleteWithoutPrinting)
{
    test::Watchdog watchdog("program events on the main thread", 30);
    MainThreadDialogs dialogs;
    ScopedService<FileDialogService> dialogScope{&dialogs};
    FilePath path("/tmp/proposed.vek");
    EXPECT_TRUE(AskOpenFileOnMainThread(path, 0));
    EXPECT_EQ(dialogs.runs.load(), 1);
    // Posting from the main thread is refused with kEventNotHandled instead of blocking.
    EXPECT_EQ(PostProgramEvent(ProgramEventKind::GetFile, nullptr, nullptr), kEventNotHandled)
        << "the main thread would wait for itself";

    struct Outcome {
        // Started at -1 so a call that never returned cannot pass as the expected 0.
        int32_t results[3] = {-1, -1, -1};
        bool done = false;
    } outcome;
    const CooperativeThreadId thread = NewCooperativeThread(
        [](void* raw) {
            auto& o = *static_cast<Outcome*>(raw);
            o.results[0] = PostProgramEvent(ProgramEventKind::Print, nullptr, nullptr);
            o.results[1] = PostProgramEvent(ProgramEventKind::PageSetup, nullptr, &o);
            // With no subject the request completes with 0 and runs no dialog, which the run count
            // still at 1 confirms.
            o.results[2] = PostProgramEvent(ProgramEventKind::GetFile, nullptr, nullptr);  // no subject
            o.done = true;
        },
        &outcome);
    SwitchToThread(thread);
    ASSERT_TRUE(RunEventLoopUntil([&] { return outcome.done && LiveThreadCount() == 0; }, test::kPatienceMs));
    for (int32_t result : outcome.results)
        EXPECT_EQ(result, 0);
    EXPECT_EQ(dialogs.runs.load(), 1) << "a dialog request without a subject runs no dialog";
}

class RefusingWindow final : public Window {
public:
    RefusingWindow() : Window(1, OriginSize{40, 40, 100, 100}, 0, nullptr, true) {}
    // Notes the command text in effect when asked, then refuses (0) or accepts (1) as refuse says.
    int32_t CanClose(CloseMode) override
    {
        askedUnder = CurrentCommandText();
        return refuse ? 0 : 1;
    }
    bool refuse = true;
    std::string askedUnder;  // the command a question asked now is titled after
};

class OpeningApplication final : public Application {
public:
    OpeningApplication() : Application(true) {}
    // Records "mode path" and raises error 603 on the failOn-th call, counting from 1; failOn 0
    // never fails.
    void OpenDocument(int32_t mode, const FilePath& file) override
    {
        opened.push_back(std::to_string(mode) + " " + std::string(file.Text()));
        if (failOn == int32_t(opened.size()))
            SetErrorCode(603);
    }
    std::vector<std::string> opened;
    int32_t failOn = 0;
};

TEST(ProgramEvents, QuitRequestAsksTheApplicationAndRunsOneIdleAction)
{
    OpeningApplication application;
    auto* window = new RefusingWindow();
    const int64_t idleBefore = IdleActionsStarted();
    // Each quit request starts one idle action, refused or not, as the counts after both calls
    // show.
    EXPECT_FALSE(HandleQuitRequest()) << "a window that refuses keeps the program running";
    // An untitled question on quitting could not be told from any other window.
    EXPECT_EQ(window->askedUnder, "Quit");
    EXPECT_EQ(application.LoopState().quitFlag, 0);
    EXPECT_EQ(IdleActionsStarted(), idleBefore + 1);
    window->refuse = false;
    EXPECT_TRUE(HandleQuitRequest());
    EXPECT_EQ(application.LoopState().quitFlag, 1);
    EXPECT_EQ(IdleActionsStarted(), idleBefore + 2);
    // Clears the quit flag set by the accepted request.
    ResetEventLoopQuit();
}

TEST(ProgramEvents, OpenDocumentsRequestStopsAtAPendingError)
{
    OpeningApplication application;
    const std::vector<FilePath> paths{FilePath("/tmp/a.vek"), FilePath("/tmp/b.vek"), FilePath("/tmp/c.vek")};
    application.failOn = 2;
    // The error raised while opening b stops the run: 2 documents were handled and c is never
    // opened.
    EXPECT_EQ(HandleOpenDocumentsRequest(paths, 1), 2);
    EXPECT_EQ(application.opened, (std::vector<std::string>{"1 /tmp/a.vek", "1 /tmp/b.vek"}));
    // Cleared before the second run so the earlier error is no longer pending.
    ClearError();
    application.opened.clear();
    application.failOn = 0;
    EXPECT_EQ(HandleOpenDocumentsRequest(paths, 0), 3);
    EXPECT_EQ(application.opened.size(), 3u);
}

}  // namespace
}  // namespace vek
