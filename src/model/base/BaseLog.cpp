// The operation log of a base and the alerts of its operations.
#include "model/base/Base.h"

#include "foundation/messages/LogFileHandler.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"

namespace vek {

namespace {

// Maps the low 8 bits of a code to a verb, and only 1 to 15 have one. For example, code 0x0203 has
// low byte 3 and gives "Reading", while a low byte of 0 or above 15 gives nullptr.
const char* VerbOfCode(int32_t code)
{
    // Verbs by the low 8 bits of the code.
    static constexpr const char* kVerbs[] = {"Opening", "Closing", "Reading", "Writing", "Executing",
                                             "Completed", "Loaded", "Skipped", "Calculated", "Installed",
                                             "Transformed", "Aggregated", "Deleted", "Changed", "Closed"};
    int32_t verb = code & 0xFF;
    return verb >= 1 && verb <= 15 ? kVerbs[verb - 1] : nullptr;
}

}  // namespace

// Drops the old handler first, so a null or empty path leaves the base with no log at all.
void Base::SetLogFile(const char* logPath, LogFileOpen how)
{
    logHandler.reset();
    if (logPath != nullptr && *logPath != '\0')
        logHandler = std::make_unique<LogFileHandler>(logPath, how == LogFileOpen::Append);
}

// Builds the entry as the verb, then " what", then the name in quotes, and writes it with the
// code. For example, "file", "a.txt" and a low byte of 2 give: Closing file "a.txt".
void Base::LogOperation(const char* what, const char* name, int32_t code)
{
    if (!logHandler)
        return;
    String line;
    line.AssignCStr(VerbOfCode(code));
    if (what != nullptr) {
        line.AppendChar(' ');
        line.AppendCStr(what);
    }
    if (name != nullptr) {
        line.AppendCStr(" \"");
        line.AppendCStr(name);
        line.AppendChar('"');
    }
    logHandler->WriteEntry(line.CStr(), code);
}

void Base::LogFileOperation(const FilePath* file, int32_t code)
{
    String name;
    // With no file the name stays empty, but the entry is still written.
    if (file != nullptr)
        file->GetFileName(name);
    LogOperation("file", name.CStr(), code);
}

// Writes "Loaded <count> <what>" plus the seconds elapsed since startTimeMs, always with code 0.
void Base::LogLoadTime(const char* what, int64_t count, int64_t startTimeMs)
{
    if (!logHandler)
        return;
    String line;
    line.AssignCStr("Loaded ");
    line.AppendInt64(count);
    line.AppendChar(' ');
    line.AppendCStr(what);
    AppendElapsedSeconds(line, startTimeMs);
    logHandler->WriteEntry(line.CStr(), 0);
}

void Base::SetSaveKind(int32_t fileKind)
{
    // Folds file kinds into three save kinds: 2 and 3 give 2, 5 and 7 give 5, and every other kind
    // gives 1.
    int32_t kind = fileKind == 2 || fileKind == 3 ? 2 : fileKind == 5 || fileKind == 7 ? 5 : 1;
    if (kind == saveKind)
        return;
    saveKind = kind;
    Notify(kChangeSaveKind);
}

// Adds four answer buttons after whatever the message holds and maps the answer it gets back to
// the base's stop and error state.
int32_t Base::ShowErrorAlert(Message& message)
{
    message.AddNumber(text::kContinue);
    message.AddNumber(text::kCancel);
    message.AddNumber(text::kStopAll);
    message.AddNumber(text::kErrorsToFile);
    message.kind = kMessageKindErrorAlert;
    // Marks that an alert went out while a log is open; FlushAlerts then keeps the log labelled as
    // alerts.
    if (logHandler)
        alertsPending = true;
    int32_t answer = ReportMessage(message);
    switch (answer) {
    case 1:  // stop this operation
        stopRequested = true;
        if (!IsErrorPending())
            SetCancelledError();
        break;
    // Unlike answer 1, this leaves stopRequested as it was and only sets the cancelled error.
    case 2:  // stop, without further questions
        if (!IsErrorPending())
            SetCancelledError();
        break;
    case 3:  // the rest of the operation's errors go to a file
        // Asking may open an error handler; if it did, the message is reported again so it lands
        // in the new file.
        AskErrorFile();
        ClearError();
        if (errorHandler)
            ReportMessage(message);
        break;
    default:
        break;
    }
    return answer;
}

int32_t Base::ReportError(int32_t number, const char* text)
{
    Message message;
    message.code = number;
    message.AddText(text);
    return ShowErrorAlert(message);
}

void Base::StopOperation()
{
    // The answer "Cancel" (701) is position 1 among the alert's buttons.
    GetPendingError().message.answer = 1;
    stopRequested = true;
    GetPendingError().flag = 1;
}

// Returns at once if an error handler already exists. The proposed path is the last error file,
// else "Errors" beside the base's path, else "Errors" in the home folder. Declining the dialog
// leaves no handler.
void Base::AskErrorFile()
{
    if (errorHandler)
        return;
    FilePath proposal;
    if (errorFilePath)
        proposal.Assign(*errorFilePath);
    else if (!path.IsEmpty())
        proposal.SetPathRelativeTo("Errors", &path);
    else
        MakeHomeFilePath(proposal, "Errors");
    if (!proposal.AskSaveFile())
        return;
    errorFilePath = std::make_unique<FilePath>(proposal);
    errorHandler = std::make_unique<LogFileHandler>(errorFilePath->Text(), false);
}

void Base::OpenErrorFile(const FilePath& file, const ErrorFileOptions& options)
{
    CloseErrorFile(ErrorFileClose::Hard);
    errorFilePath = std::make_unique<FilePath>(file);
    auto handler = std::make_unique<LogFileHandler>(file.Text(), options.append);
    // In verbose mode the error file replaces the operation log itself, and errorFileIsLog lets
    // CloseErrorFile drop it later.
    if (options.verbose) {
        handler->SetLabel("Error: ");
        handler->SetLanguage(0);
        logHandler = std::move(handler);
        errorFileIsLog = true;
        errorFilePersistent = options.persistent;
        return;
    }
    handler->SetLanguage(options.language);
    errorHandler = std::move(handler);
}

void Base::CatchErrors()
{
    CloseErrorFile(ErrorFileClose::Hard);
    // Replaces any error file with a catcher that holds messages instead of writing them.
    errorHandler = std::make_unique<MessageCatcher>();
}

void Base::CloseErrorFile(ErrorFileClose how)
{
    if (errorFileIsLog) {
        // A soft close of a persistent verbose log keeps it open, relabelled for alerts, and
        // returns before errorHandler is reset.
        if (how == ErrorFileClose::Soft && errorFilePersistent && logHandler) {
            logHandler->SetLabel("Alert: ");
            return;
        }
        logHandler.reset();
        errorFileIsLog = false;
        errorFilePersistent = false;
    }
    errorHandler.reset();
}

void Base::FlushAlerts(bool final)
{
    // Before the final flush, pending alerts keep both the error handler and the log, now labelled
    // for alerts. Otherwise alertsPending is cleared only when an error handler existed.
    if (!final && alertsPending && logHandler) {
        logHandler->SetLabel("Alert: ");
        return;
    }
    if (errorHandler) {
        errorHandler.reset();
        alertsPending = false;
    }
}

}  // namespace vek
