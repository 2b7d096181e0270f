// What every vek-tool command shares: command-line paths, opening a base, reporting a failure, printing sums.
#include "VekToolCommon.h"

#include "analysis/AnalysisComputation.h"
#include "files/format/BaseFileType.h"
#include "files/basefiles/BaseFiles.h"
#include "files/setups/SaveSettings.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "model/templates/Template.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vektool {

using vek::FilePath;

// Formats the message with its number into one line and writes it to stderr behind the "vek-tool:
// " prefix.
void PrintMessage(const vek::Message& message)
{
    vek::String line;
    message.FormatNumbered(line);
    std::fprintf(stderr, "vek-tool: %s\n", line.CStr());
}

// Builds a bare message from the code and its optional argument and prints it. It hands back
// `status` so that callers can end with `return PrintMessage(...)`.
int PrintMessage(int status, int32_t code, const char* argument)
{
    vek::Message message;
    message.code = code;
    if (argument != nullptr)
        message.AddText(argument);
    PrintMessage(message);
    return status;
}

namespace {

// A pending error is used only when it carries a positive message code; otherwise `fallback` is
// printed. The pending error is cleared either way, so a later report cannot print it again. The
// result is always kExitFailed.
int ReportPendingOr(const vek::Message& fallback)
{
    vek::PendingError& error = vek::GetPendingError();
    PrintMessage(error.flag != 0 && error.message.code > 0 ? error.message : fallback);
    vek::ClearError();
    return kExitFailed;
}

}  // namespace

int ReportFailure(int32_t fallback, const char* path)
{
    vek::Message message;
    message.code = fallback;
    message.AddFileName(path);
    return ReportPendingOr(message);
}

int ReportUnfinished(const char* name)
{
    vek::Message message;
    message.code = vek::message::kToolWorkStopped;
    message.AddText(name);
    return ReportPendingOr(message);
}

FilePath CommandLinePath(const char* text) { return FilePath::FromCommandLine(text); }

void BaseCloser::operator()(vek::Base* base) const
{
    // vek-tool ends once its command is done.
    (void)vek::CloseBaseAtExit(base, vek::CloseMode::WindowsOnly);
}

HeldMessages::~HeldMessages() = default;

ToolMessages::~ToolMessages() = default;

int32_t ToolMessages::ShowMessage(const vek::Message& message)
{
    PrintMessage(message);
    return message.answer;
}

int32_t HeldMessages::ShowMessage(const vek::Message& message)
{
    held.push_back(message);
    return message.answer;
}

// Messages told while the file opens are caught and replayed afterwards. When the open fails with
// nothing pending, the first numbered message becomes the pending error and is left out of the
// replay, so ReportFailure prints it once instead of the generic fallback.
OpenedBase LoadFile(const FilePath& path, const char* password, FileCommands commands)
{
    std::vector<vek::Message> told;
    OpenedBase base;
    {
        // The holder lives only inside this block, and its messages are moved out before it ends.
        // The replay below therefore goes to whatever handler is active outside the block.
        HeldMessages holder;
        // Direct opening is always skipped. The base's commands are skipped only for
        // FileCommands::Keep.
        int32_t flags = vek::kReadSkipOpenDirect;
        if (commands == FileCommands::Keep)
            flags |= vek::kReadSkipCommands;
        base.reset(vek::OpenBaseFile(path, password, flags));
        told = std::move(holder.held);
    }
    // `failure` stays at end() when the base opened or an error was already pending, so every held
    // message is reported.
    auto failure = told.end();
    if (!base && !vek::IsErrorPending()) {
        failure = std::find_if(told.begin(), told.end(), [](const vek::Message& message) { return message.code > 0; });
        if (failure != told.end()) {
            vek::PendingError& error = vek::GetPendingError();
            error.flag = 1;
            error.message = *failure;
        }
    }
    for (auto message = told.begin(); message != told.end(); ++message) {
        if (message != failure)
            (void)vek::ReportMessage(*message);
    }
    return base;
}

// The password is taken first because TakeOption only looks at the last two arguments. For
// example, "FILE --password x" leaves exactly one argument.
OpenedBase OpenOnlyBase(Arguments& arguments, int& status)
{
    const char* password = TakePassword(arguments);
    if (arguments.size() != 1) {
        status = ReportUsage();
        return nullptr;
    }
    const char* file = arguments[0];
    OpenedBase base = LoadFile(CommandLinePath(file), password);
    if (!base)
        status = ReportFailure(vek::message::kCannotOpen, file);
    return base;
}

int32_t InputKind(const char* file)
{
    vek::BaseFileState state;
    vek::DetectBaseFileType(state, CommandLinePath(file));
    vek::ClearError();  // an input that cannot be read is reported by the load
    return state.kind;
}

int CheckSaveTarget(vek::Base& base, const char* input, int32_t inputKind, const char* out, int32_t format)
{
    const FilePath output = CommandLinePath(out);
    // A default format is resolved from the output path first, so both checks below judge the form
    // that will really be written.
    if (format == kFormatOfTarget)
        format = vek::SaveFormatForPath(base, output);
    if (!vek::MayWriteOverInput(CommandLinePath(input), inputKind, output, format))
        return ReportFailure(vek::message::kWriteFailed, out);
    // A nonzero refusal is itself a message code, printed with the output name.
    if (int32_t refusal = vek::SaveTargetRefusal(base, output, format); refusal != 0)
        return PrintMessage(kExitFailed, refusal, out);
    return kExitDone;
}

int SaveToTarget(vek::Base& base, const char* input, int32_t inputKind, const char* out,
                 const vek::SaveSettings* settings)
{
    const FilePath output = CommandLinePath(out);
    // Without settings the check and the save both use the form the target path names.
    const int32_t format = settings != nullptr ? settings->Format() : kFormatOfTarget;
    if (int status = CheckSaveTarget(base, input, inputKind, out, format); status != kExitDone)
        return status;
    if (!vek::SaveBaseToPath(base, output, settings))
        return ReportFailure(vek::message::kWriteFailed, out);
    return kExitDone;
}

int ReportUsage()
{
    return PrintMessage(kExitUsage, vek::message::kToolArgumentsUnfit);
}

std::unique_ptr<vek::AnalysisComputation> TemplateComputation(vek::Base& base, const char* path)
{
    vek::Template* node = base.FindTemplate(path);
    // A group template is refused like a missing one, with the same message.
    if (node == nullptr || node->IsGroup()) {
        (void)PrintMessage(kExitFailed, vek::message::kNoSuchObject, path);
        return nullptr;
    }
    std::unique_ptr<vek::AnalysisComputation> computation = vek::MakeAnalysisComputation(*node);
    if (!computation)
        (void)PrintMessage(kExitFailed, vek::message::kXmlTemplateResultUnavailable, path);
    return computation;
}

const char* TakeOption(Arguments& arguments, const char* name)
{
    // Only the trailing pair is examined. For example, with {"a.vek","--password","x"}, n=3 and
    // arguments[1] matches, so the call returns "x" and leaves {"a.vek"}. An option placed earlier
    // stays in the arguments.
    size_t n = arguments.size();
    if (n < 2 || std::strcmp(arguments[n - 2], name) != 0)
        return nullptr;
    const char* value = arguments[n - 1];
    arguments = arguments.first(n - 2);
    return value;
}

const char* TakePassword(Arguments& arguments)
{
    return TakeOption(arguments, "--password");
}

void PrintAmount(double value)
{
    vek::NumberFormat format;
    format.decimalSeparator = u'.';
    format.thousandsSeparator = 0;
    format.mode = vek::NumberMode::Fixed;
    format.decimals = 2;
    // The cent-rounded value only decides the zero case. For example, -0.004 rounds to -0.0, which
    // equals 0.0, so "0.00" is printed instead of a signed zero. Other values are formatted
    // unrounded.
    double rounded = std::round(value * 100.0) / 100.0;
    if (rounded == 0.0) {
        std::fputs("0.00", stdout);
        return;
    }
    // The buffer has one byte beyond the longest number text for the terminating zero written at
    // the cursor.
    char buffer[vek::kMaxNumberTextBytes + 1];
    char* cursor = buffer;
    vek::CursorPutDouble(cursor, value, format);
    *cursor = 0;
    std::fputs(buffer, stdout);
}

void PrintColumnSum(double value, int32_t decimals)
{
    vek::NumberFormat format;
    format.decimalSeparator = u'.';
    format.thousandsSeparator = 0;
    // Decimals outside 0..6 leave the format's default mode in place.
    if (decimals >= 0 && decimals <= 6) {
        format.mode = vek::NumberMode::Fixed;
        format.decimals = decimals;
    }
    char buffer[vek::kMaxNumberTextBytes + 1];
    char* cursor = buffer;
    // -0.0 compares equal to 0.0, so this turns a negative zero into +0.0 before it is formatted.
    vek::CursorPutDouble(cursor, value == 0.0 ? 0.0 : value, format);
    *cursor = 0;
    std::fputs(buffer, stdout);
}

}  // namespace vektool
