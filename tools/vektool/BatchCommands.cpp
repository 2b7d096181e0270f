// vek-tool aggregate and transform: a batch operation over the lines a template's analysis shows.
#include "VekToolCommands.h"

#include <cstdio>
#include <cstring>
#include <memory>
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
    // A stamp keeps three bytes of the code: a longer one would be cut to a code nobody gave.
    if (options.user != nullptr && std::strlen(options.user) >= sizeof(vek::StampedText::code))
        return PrintMessage(kExitUsage, vek::message::kUsageUserCode, options.user);
    return kExitDone;
}

void ReportRefusedWord(const char* word)
{
    vek::Message message;
    message.code = vek::message::kCommandWordRefused;
    message.AddText(word);
    (void)vek::ReportMessage(message);
}

// Runs `operation` over the computed template; the base is saved only when it succeeded.
template <typename Engine, typename Parse>
int RunBatch(Arguments arguments, Parse parse)
{
    using namespace vek;
    BatchOptions options;
    if (int status = TakeBatchOptions(arguments, options); status != kExitDone)
        return status;
    const char* file = arguments[0];
    const char* path = arguments[1];
    OpenedBase base = LoadFile(CommandLinePath(file), options.password);
    if (!base)
        return ReportFailure(message::kCannotOpen, file);
    std::unique_ptr<AnalysisComputation> computation = TemplateComputation(*base, path);
    if (!computation)
        return kExitFailed;
    computation->SetPeriod(AnalysisPeriod{});
    AnalysisHost host;
    computation->Compute(host);
    if (IsErrorPending())
        return ReportUnfinished(path);

    // Every word is read, so that each refused one is told; then an operation that cannot be taken
    // as written changes nothing and saves nothing.
    Engine engine(*base);
    bool refused = false;
    for (size_t i = 2; i < arguments.size(); ++i) {
        if (!parse(engine, arguments[i])) {
            // A word refused with a number of its own (a formula that cannot be read) refuses the
            // run: the operation would change the lines otherwise than asked.
            if (IsErrorPending())
                return ReportUnfinished(arguments[i]);
            ReportRefusedWord(arguments[i]);
            ClearError();
            refused = true;
        }
    }
    if (refused)
        return kExitFailed;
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
    if (!SaveBaseToPath(*base, CommandLinePath(options.out), nullptr))
        return ReportFailure(message::kWriteFailed, options.out);
    return kExitDone;
}

}  // namespace

int Aggregate(Arguments arguments)
{
    return RunBatch<vek::CardAggregation>(arguments, [](vek::CardAggregation& engine, const char* word) {
        return engine.ParseOptions(word);
    });
}

int Transform(Arguments arguments)
{
    return RunBatch<vek::CardTransformation>(arguments, [](vek::CardTransformation& engine, const char* word) {
        return engine.ParseOption(word);
    });
}

}  // namespace vektool
