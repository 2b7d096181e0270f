// MainApplication: the program's application, as far as the program exists without document windows.
#pragma once

#include "gui/Application.h"

namespace vek {

class Base;

// How the program runs: with windows on a display, or without (asked for, or no display).
enum class RunMode { Windowed, Headless };

// The one application of the program `vek`. It opens the files it is asked to open as bases (every
// open mode opens; printing and the other modes' windows come with the document windows), puts each
// opened file first in the recent files, and keeps the bases open until the program ends. Windowed,
// it shows the start window while no base is open.
class MainApplication final : public Application {
public:
    explicit MainApplication(RunMode mode = RunMode::Headless);
    ~MainApplication() override;

    // The idle tick keeps the start window (windowed only).
    CommandTarget* Notify(int32_t code) override;
    void OpenDocument(int32_t mode, const FilePath& file) override;
    // Refuses while a progress window is open (its operation is still running), else asks as every
    // application does; the start window closes with the rest.
    int32_t CanClose(CloseMode mode) override;
    // The standard items, then the program's menus by whether a base is current; the current base
    // enables its own items.
    void UpdateMenus() override;
    // About shows the about box, New and Open make or open a base, the user-code item asks for the
    // code, the program's dialogs and windows take their commands (DoProgramCommand); the rest as
    // every application, then as a command of the current base.
    int32_t DoCommand(MenuItem& item) override;

    // How many files asked to be opened could not be.
    int32_t UnopenedFiles() const { return unopenedFiles; }
    // How many opened files told a failure while they were read, or brought a command that failed
    // ("##Commands", start-up macros).
    int32_t FilesWithFailedCommands() const { return filesWithFailedCommands; }

private:
    RunMode mode;
    int32_t unopenedFiles = 0;
    int32_t filesWithFailedCommands = 0;
};

// Makes memory ready in the background for the first analysis tables of a base of many lines
// (HeapMemory::PrepareTables), as every base the program opens does; nothing for a small base, or
// once some base has.
void PrepareAnalysisTables(const Base& base);

// Runs the program until it quits: the status texts, the application, the documents named on the
// command line, the event loop. Headless (no display, or asked for), the run ends once the documents
// are open and the work they queued is done, because no user can give it anything further to do.
// Every base still open at the end is closed without questions: deleted, or with
// BasesAtExit::LeaveToProcessEnd left to the system as CloseBaseAtExit leaves them (only for a
// process that ends right after the run; a process that runs the program again, or checks for leaks,
// closes them in full).
enum class BasesAtExit { Close, LeaveToProcessEnd };
void RunProgram(RunMode mode, BasesAtExit bases = BasesAtExit::Close);
// The exit code of the run that ended: kExitFileNotOpened when a file it was asked to open could not
// be opened (or the XML run failed), kExitCommandFailed when a command that came with a file failed,
// else kExitDone.
int ProgramExitCode();

}  // namespace vek
