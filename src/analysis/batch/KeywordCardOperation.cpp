// KeywordCardOperation: one engine run per command, whichever window lists the lines.
#include "analysis/batch/KeywordCardOperation.h"

#include "analysis/batch/CardAggregation.h"
#include "analysis/batch/CardTransformation.h"

namespace vek {

// Aggregate and Transform each get a fresh engine per call; because of the &&, Run is reached only
// when TakeWords accepted every word.
bool RunKeywordCardOperation(CardOperation operation, Base& base, BatchLineSource& lines, AnalysisHost& host,
                             const std::vector<std::string>& words,
                             const std::function<void(const std::string&)>& refused)
{
    if (operation == CardOperation::Aggregate) {
        CardAggregation engine(base);
        return engine.TakeWords(words, refused) && engine.Run(lines, host);
    }
    // Any other operation, Delete among them, answers false before a word is read.
    if (operation != CardOperation::Transform)
        return false;
    CardTransformation engine(base);
    return engine.TakeWords(words, refused) && engine.Run(lines, host);
}

}  // namespace vek
