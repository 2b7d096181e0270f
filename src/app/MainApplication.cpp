// MainApplication: opening bases from open requests, and the run of the program from start to quit.
#include "app/MainApplication.h"

#include <algorithm>
#include <cstddef>

#include "app/AboutBox.h"
#include "app/CommandLine.h"
#include "app/HeadlessXmlRun.h"
#include "app/Preferences.h"
#include "app/ProgramCommands.h"
#include "app/ProgramMenus.h"
#include "app/RecentFiles.h"
#include "app/StartWindow.h"
#include "app/web/WebService.h"
#include "app/UserCode.h"
#include "basewindows/progress/ProgressWindow.h"

#include "files/basefiles/BaseFiles.h"
#include "files/format/BaseFileType.h"
#include "files/commands/BaseMenuCommands.h"
#include "files/ProgramVersion.h"
#include "foundation/messages/FailureWatch.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/HeapMemory.h"
#include "gui/MenuBar.h"
#include "gui/MenuItem.h"
#include "model/base/Base.h"
#include "platform/FileKindSniffer.h"
#include "platform/FilePath.h"
#include "platform/events/ActionThreads.h"
#include "platform/events/ApplicationLoop.h"
#include "platform/events/EventLoop.h"
#include "platform/events/ProgramEvents.h"
#include "platform/events/WindowSystem.h"

namespace vek {

namespace {

// A base of this many lines fills tables large enough that its first analysis (a web page's hidden
// window among them) would wait on memory fresh from the system: they are made ready in the
// background as it opens, about as many bytes a line as the largest common first analysis takes (a
// component-functions page of ten columns over two levels: 77 bytes a line, 382 MB over five million
// lines, with room here for a few more columns; a two-level components page takes 40), and at most a
// bound that a desktop program may hold unused (the heap keeps up to a gigabyte of released tables
// anyway).
constexpr int32_t kLeastLinesForPreparedTables = 100000;
constexpr std::size_t kPreparedTableBytesPerLine = 96;
constexpr std::size_t kMostPreparedTableBytes = std::size_t(512) << 20;

}  // namespace

void PrepareAnalysisTables(const Base& base)
{
    if (base.LineCount() < kLeastLinesForPreparedTables)
        return;
    Service<HeapMemory>::Get().PrepareTables(
        std::min(kMostPreparedTableBytes, std::size_t(base.LineCount()) * kPreparedTableBytesPerLine));
}

MainApplication::MainApplication(RunMode runMode) : Application(false), mode(runMode)
{
    BuildProgramMenus();
    FinishConstruction();
}

MainApplication::~MainApplication()
{
    // The menu bar goes with the application, and the recent files' and the program's items with it.
    ForgetRecentFilesMenu();
    ForgetProgramMenus();
    PrepareDestruction();
}

CommandTarget* MainApplication::Notify(int32_t code)
{
    CommandTarget* answer = Application::Notify(code);
    if (code == kNotifyTick && mode == RunMode::Windowed)
        KeepStartWindow();
    return answer;
}

void MainApplication::OpenDocument(int32_t, const FilePath& file)
{
    // A file that cannot be read has been reported by OpenBaseFile, which leaves no base behind. A
    // run that answers an XML request only asks: the base's "##Commands" and start-up steps stay
    // unrun, as for every reader of a base that is not its user.
    const int32_t flags = HasHeadlessXmlRun() ? kReadSkipCommands | kReadSkipOpenDirect : 0;
    Base* base = nullptr;
    bool told = false;
    {
        FailureWatch watch;
        base = OpenBaseFile(file, nullptr, flags);
        told = watch.Failed();
    }
    if (base == nullptr) {
        ++unopenedFiles;
        return;
    }
    // Something of the file passed over and told (a record, a section, an element) fails the run as a
    // command that failed does: the base holds less than the file.
    if (told || FileCommandsFailed(*base))
        ++filesWithFailedCommands;
    AddRecentFile(std::string(file.Text()));
    PrepareAnalysisTables(*base);
    // The base just opened is the one the menus show until another window comes to the front.
    Base::SetCurrentBase(base);
    // The base's status window came with it (hidden without a display, as nobody would see it).
    if (BaseWindowLink* status = base->StatusWindow())
        status->Activate(0);
}

int32_t MainApplication::CanClose(CloseMode closeMode)
{
    if (ProgressWindow::AnyOpen())
        return 0;
    // The quit closes the start window as any other; a refused quit leaves it as it was.
    if (StartWindow* start = StartWindow::Find())
        start->SetClosesProgram(false);
    const int32_t answer = Application::CanClose(closeMode);
    if (StartWindow* start = StartWindow::Find(); start != nullptr && answer == 0)
        start->SetClosesProgram(true);
    return answer;
}

void MainApplication::UpdateMenus()
{
    Application::UpdateMenus();
    Base* base = Base::CurrentBase();
    // The menus built from the base's objects catch up with changes to them (nothing when none).
    SetMenuBase(base);
    const bool document = base != nullptr;
    EnableProgramMenus(document);
    if (document) {
        base->EnableBaseMenus();
        EnableFrontObjectItems(*base);
    }
}

int32_t MainApplication::DoCommand(MenuItem& item)
{
    switch (item.Command()) {
    case kCommandStatus:
        ShowAboutBox();
        return 1;
    case kCommandNew:
        if (Base* base = NewBase())
            Base::SetCurrentBase(base);
        return 1;
    case kCommandOpen: {
        // As a file handed over by the desktop: the recent files and the window follow.
        FilePath path;
        if (path.AskOpenFile(kFileKindsBaseAndInterchange) && !IsErrorPending())
            OpenDocument(0, path);
        return 1;
    }
    default:
        break;
    }
    if (item.TextId() == text::kUserCode) {
        AskUserInitials(ActiveWindow());
        return 1;
    }
    if (DoProgramCommand(item, Base::CurrentBase(), ActiveWindow()) != 0)
        return 1;
    if (Application::DoCommand(item) != 0)
        return 1;
    if (Base* base = Base::CurrentBase())
        return DoBaseMenuCommand(*base, item.Command(), item.TextId());
    return 0;
}

namespace {

// Headless: once the documents are open, the queued work runs and the application is asked to quit.
// Nobody can answer a refusal, so the run ends even then. A run whose web service listens goes on
// serving until it is told to quit or ended by a signal: its users are the browsers.
bool xmlRunFailed = false;

void EndHeadlessRun(MainApplication& application)
{
    RunIdleTask();
    // The XML requests are answered once the base is open and its own commands have run.
    if (HasHeadlessXmlRun() && application.UnopenedFiles() == 0)
        xmlRunFailed = !RunHeadlessXmlRequest(stderr);
    if (IsWebServiceRunning())
        return;
    if (!HandleQuitRequest())
        QuitApplication(application.LoopState());
}

void CloseRemainingBases(BasesAtExit bases)
{
    if (bases == BasesAtExit::LeaveToProcessEnd) {
        for (Base* base = Base::FirstBase(); base != nullptr;) {
            Base* next = base->NextBase();
            LeaveBaseToProcessEnd(*base);
            base = next;
        }
        return;
    }
    while (Base* base = Base::FirstBase())
        delete base;
}

int programExitCode = kExitDone;

}  // namespace

int ProgramExitCode() { return programExitCode; }

void RunProgram(RunMode mode, BasesAtExit bases)
{
    // "VEK " and the version, as the status item shows them.
    SetStatusTexts("VEK ", GetProgramTitle() + 4);
    InitRecentFiles();
    LoadPreferences();
    if (IsWebServiceEnabled())
        (void)RestartWebService();  // a port that cannot be had has been reported
    {
        MainApplication application(mode);
        RebuildRecentFilesMenu();
        if (mode == RunMode::Headless)
            PostToMainThread([&application] { EndHeadlessRun(application); });
        RunApplication(application.LoopState());
        // Work posted for a loop that never ran (quit before it started) must not outlive the run.
        RunEventLoopPending();
        if (application.UnopenedFiles() > 0 || xmlRunFailed)
            programExitCode = kExitFileNotOpened;
        else if (application.FilesWithFailedCommands() > 0)
            programExitCode = kExitCommandFailed;
        else
            programExitCode = kExitDone;
    }
    // No request may reach the bases once they close.
    StopWebService();
    CloseRemainingBases(bases);
}

}  // namespace vek
