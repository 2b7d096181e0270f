// KeywordCardOperation: one engine run per command, whichever window lists the lines.
#include "analysis/batch/KeywordCardOperation.h"

#include "analysis/batch/CardAggregation.h"
#include "analysis/batch/CardTransformation.h"
#include "foundation/messages/PendingError.h"

namespace vek {

namespace {

// A word the engine refused with a number of its own (a formula that cannot be read, a date that
// is no calendar day) refuses the run, its message pending: the operation would change the lines
// otherwise than asked. Any other refused word is told and passed over. False when the run stops.
bool RefusedWord(const std::string& word, const std::function<void(const std::string&)>& refused)
{
    if (IsErrorPending())
        return false;
    refused(word);
    return true;
}

}  // namespace

bool RunKeywordCardOperation(CardOperation operation, Base& base, BatchLineSource& lines, AnalysisHost& host,
                             const std::vector<std::string>& words,
                             const std::function<void(const std::string&)>& refused)
{
    if (operation == CardOperation::Aggregate) {
        CardAggregation engine(base);
        for (const std::string& word : words) {
            if (!engine.ParseOptions(word.c_str()) && !RefusedWord(word, refused))
                return false;
        }
        return engine.Run(lines, host);
    }
    if (operation != CardOperation::Transform)
        return false;
    CardTransformation engine(base);
    for (const std::string& word : words) {
        if (!engine.ParseOption(word.c_str()) && !RefusedWord(word, refused))
            return false;
    }
    return engine.Run(lines, host);
}

}  // namespace vek
