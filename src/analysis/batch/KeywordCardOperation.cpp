// KeywordCardOperation: one engine run per command, whichever window lists the lines.
#include "analysis/batch/KeywordCardOperation.h"

#include "analysis/batch/CardAggregation.h"
#include "analysis/batch/CardTransformation.h"
#include "foundation/messages/PendingError.h"

namespace vek {

namespace {

// Every word to the engine's parser, so that each refused one is told; an operation with a word it
// cannot take as written does not run, since it would change the lines otherwise than asked. A word
// refused with a number of its own (a formula that cannot be read, a date that is no calendar day)
// ends the reading, its message pending. True when every word was taken.
template <typename Parse>
bool TakeEveryWord(const std::vector<std::string>& words, const std::function<void(const std::string&)>& refused,
                   Parse parse)
{
    bool taken = true;
    for (const std::string& word : words) {
        if (parse(word.c_str()))
            continue;
        if (IsErrorPending())
            return false;
        refused(word);
        taken = false;
    }
    return taken;
}

}  // namespace

bool RunKeywordCardOperation(CardOperation operation, Base& base, BatchLineSource& lines, AnalysisHost& host,
                             const std::vector<std::string>& words,
                             const std::function<void(const std::string&)>& refused)
{
    if (operation == CardOperation::Aggregate) {
        CardAggregation engine(base);
        return TakeEveryWord(words, refused, [&](const char* word) { return engine.ParseOptions(word); }) &&
               engine.Run(lines, host);
    }
    if (operation != CardOperation::Transform)
        return false;
    CardTransformation engine(base);
    return TakeEveryWord(words, refused, [&](const char* word) { return engine.ParseOption(word); }) &&
           engine.Run(lines, host);
}

}  // namespace vek
