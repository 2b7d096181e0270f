// vek-tool import-text-summary DATA --into FILE --setup NAME [--save OUT]: a text import through a setup.
#include "VekToolCommands.h"

#include "files/format/BaseFileRecord.h"
#include "files/basefiles/BaseFiles.h"
#include "files/setups/ImportSetup.h"
#include "files/textimport/TextImport.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"

#include <cstdio>
#include <cstring>

namespace vektool {

// DATA comes first; the options after it come in name/value pairs, in any order.
int TextImportSummary(Arguments arguments)
{
    const char* data = arguments[0];
    const char* into = nullptr;
    const char* setupName = nullptr;
    const char* out = nullptr;
    // Stops at the last full pair; a trailing word without a value is caught by the size check
    // below.
    for (size_t i = 1; i + 1 < arguments.size(); i += 2) {
        const char* option = arguments[i];
        const char* value = arguments[i + 1];
        // Each option is taken once; a repeat or an unknown name is a usage fault.
        if (std::strcmp(option, "--into") == 0 && into == nullptr)
            into = value;
        else if (std::strcmp(option, "--setup") == 0 && setupName == nullptr)
            setupName = value;
        else if (std::strcmp(option, "--save") == 0 && out == nullptr)
            out = value;
        else
            return ReportUsage();
    }
    // DATA --into F --setup S is 5 arguments and passes; adding a lone "--save" makes 6, an even
    // count, and is refused.
    if (into == nullptr || setupName == nullptr || arguments.size() % 2 == 0)
        return ReportUsage();
    const int32_t kind = InputKind(into);
    OpenedBase base = LoadFile(CommandLinePath(into));
    if (!base)
        return ReportFailure(vek::message::kCannotOpen, into);
    // A target it may not replace (the data file among them) is refused before the import.
    if (out != nullptr) {
        if (int status = CheckSaveTarget(*base, into, kind, out); status != kExitDone)
            return status;
    }
    // The setup is looked up by name among the import setups of the base's file record.
    const vek::ImportSetup* setup = vek::BaseFileRecord::Of(*base).ImportSetups().Find(setupName);
    if (setup == nullptr) {
        // Sets a pending error carrying the setup's name before the read failure of DATA is
        // reported.
        vek::SetErrorCode(vek::message::kImportSetupUnknown);
        vek::GetPendingError().message.AddText(setupName);
        return ReportFailure(vek::message::kReadFailed, data);
    }
    if (!vek::ImportTextFileWithUndo(*base, CommandLinePath(data), *setup))
        return ReportFailure(vek::message::kReadFailed, data);
    // Printed before any save, so the summary shows even when the save that follows fails.
    PrintImportSummary(*base);
    return out != nullptr ? SaveToTarget(*base, into, kind, out) : kExitDone;
}

}  // namespace vektool
