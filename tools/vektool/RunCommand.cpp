// vek-tool run FILE SCRIPT [--save OUT]: a command text run against a base as a macro runs.
#include "VekToolCommands.h"

#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextStreams.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace vektool {

int RunScript(Arguments arguments)
{
    const char* password = TakePassword(arguments);
    const char* out = nullptr;
    if (arguments.size() == 4 && std::strcmp(arguments[2], "--save") == 0)
        out = arguments[3];
    else if (arguments.size() != 2)
        return ReportUsage();
    const char* file = arguments[0];
    const char* script = arguments[1];
    const int32_t kind = InputKind(file);
    // The base is opened as vek opens it: its own "##Commands" run before the script.
    OpenedBase base = LoadFile(CommandLinePath(file), password, FileCommands::Run);
    if (!base)
        return ReportFailure(vek::message::kCannotOpen, file);
    // A target it may not replace (the script among them) is refused before the script runs.
    if (out != nullptr) {
        if (int status = CheckSaveTarget(*base, file, kind, out); status != kExitDone)
            return status;
    }

    // The script's lines in UTF-8 whatever its encoding, joined by CR as a macro's text is.
    vek::FileTextReader reader;
    vek::FilePath scriptPath = CommandLinePath(script);
    if (!reader.Open(scriptPath.CStr()))
        return ReportFailure(vek::message::kCannotOpen, script);
    std::string text;
    while (reader.ReadLine()) {
        text.append(reader.LineStart(), size_t(reader.LineLength()));
        text += '\r';
    }
    if (vek::IsErrorPending())
        return ReportFailure(vek::message::kReadFailed, script);
    reader.Close();

    vek::String name;
    scriptPath.GetFileName(name);
    const bool succeeded = base->RunCommandSource(text, name.CStr()) && !vek::FileCommandsFailed(*base);
    // A soft close: a persistent verbose error file stays with the base; any other ends here.
    base->CloseErrorFile(vek::ErrorFileClose::Soft);
    if (vek::IsErrorPending()) {
        // The run stopped on an error (reported as it happened); the base is not saved.
        vek::ReportPendingError();
        return kExitFailed;
    }
    // A command that failed and let the others run was told as it happened; the run still failed,
    // and what the commands before it did is not what was asked: nothing is saved.
    if (!succeeded)
        return out != nullptr ? PrintMessage(kExitFailed, vek::message::kRunFailedNotSaved, out) : kExitFailed;
    return out != nullptr ? SaveToTarget(*base, file, kind, out) : kExitDone;
}

}  // namespace vektool
