// vek-tool aggregate and transform: a batch operation over the lines a template's analysis shows.
#include "VekToolCommands.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisComputation.h"
#include "analysis/AnalysisHost.h"
#include "analysis/batch/BatchLineSource.h"
#include "analysis/batch/CardAggregation.h"
#include "analysis/batch/CardTransformation.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "foundation/numbers/StampCode.h"
#include "model/templates/Template.h"

namespace vektool {

namespace {

// The options after the keywords, in any order: --save OUT (required), --user CODE (the initials of
// the change stamp, which nobody can be asked for here) and --password TEXT.
struct BatchOptions {
    const char* out = nullptr;
    const char* user = nullptr;
    const char* password = nullptr;
};

// The options, taken off the end of the arguments; the exit status of a usage fault (told), else 0.
int TakeBatchOptions(Arguments& arguments, BatchOptions& options)
{
    struct Named {
        const char* name;
        const char*& value;
    };
    Named named[] = {{"--save", options.out}, {"--user", options.user}, {"--password", options.password}};
    for (bool taken = true; taken;) {
        taken = false;
        for (Named& option : named) {
            const char* value = TakeOption(arguments, option.name);
            if (value == nullptr)
                continue;
            // A second one would silently replace what the first said.
            if (option.value != nullptr)
                return PrintMessage(kExitUsage, vek::message::kUsageOptionTwice, option.name);
            option.value = value;
            taken = true;
        }
    }
    if (options.out == nullptr || arguments.size() < 2)
        return ReportUsage();
    // A longer code would be cut to one nobody gave, an empty one stamp nobody, and a tab or a line
    // break would add a field to the stamp's line.
    if (options.user != nullptr && !vek::IsUserCodeAsWritten(options.user))
        return PrintMessage(kExitUsage, vek::message::kUsageUserCode, options.user);
    return kExitDone;
}

void ReportRefusedWord(const std::string& word)
{
    vek::Message message;
    message.code = vek::message::kCommandWordRefused;
    message.AddText(word.c_str());
    (void)vek::ReportMessage(message);
}

// Runs the engine over the computed template; the base is saved only when it succeeded.
template <typename Engine>
int RunBatch(Arguments arguments)
{
    using namespace vek;
    BatchOptions options;
    if (int status = TakeBatchOptions(arguments, options); status != kExitDone)
        return status;
    const char* file = arguments[0];
    const char* path = arguments[1];
    const int32_t kind = InputKind(file);
    OpenedBase base = LoadFile(CommandLinePath(file), options.password);
    if (!base)
        return ReportFailure(message::kCannotOpen, file);
    // A target it may not replace is refused before any work.
    if (int status = CheckSaveTarget(*base, file, kind, options.out); status != kExitDone)
        return status;
    std::unique_ptr<AnalysisComputation> computation = TemplateComputation(*base, path);
    if (!computation)
        return kExitFailed;
    computation->SetPeriod(AnalysisPeriod{});
    AnalysisHost host;
    computation->Compute(host);
    if (IsErrorPending())
        return ReportUnfinished(path);

    // The words are read as the command's are, so that each refused one is told; then an operation
    // that cannot be taken as written changes nothing and saves nothing.
    Engine engine(*base);
    const std::vector<std::string> words(arguments.begin() + 2, arguments.end());
    if (!engine.TakeWords(words, ReportRefusedWord)) {
        // A word refused with a number of its own (a formula that cannot be read) is told by it.
        if (IsErrorPending())
            return ReportUnfinished(path);
        return kExitFailed;
    }
    if (options.user) {
        StampedText stamp;
        PackedDate today = TodayPackedDate();
        stamp.timestamp = MakePackedTimestamp(PackedDateYear(today), PackedDateMonth(today), PackedDateDay(today), 0, 0);
        std::memcpy(stamp.code, options.user, std::strlen(options.user));
        engine.SetChangeStamp(stamp);
    }
    ComputationLineSource source(*computation, path);
    if (!engine.Run(source, host))
        return ReportUnfinished(path);
    computation.reset();
    return SaveToTarget(*base, file, kind, options.out);
}

}  // namespace

int Aggregate(Arguments arguments)
{
    return RunBatch<vek::CardAggregation>(arguments);
}

int Transform(Arguments arguments)
{
    return RunBatch<vek::CardTransformation>(arguments);
}

}  // namespace vektool
