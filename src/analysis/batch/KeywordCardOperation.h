// KeywordCardOperation: the commands "aggregate" and "transform" over lines of a base, the engines the
// dialogs set up fed with the command's keywords instead.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/base/ModelServices.h"

namespace vek {

class AnalysisHost;
class Base;
class BatchLineSource;

// The words go to the operation's word reader (TakeWords: a word it refuses is handed to `refused`), then,
// when it took every word, the operation runs over `lines` as one change of the base. False when it
// did not run (a word refused) or did not complete (its message pending). CardOperation::Delete is the window's own and is not run here.
[[nodiscard]] bool RunKeywordCardOperation(CardOperation operation, Base& base, BatchLineSource& lines,
                                           AnalysisHost& host, const std::vector<std::string>& words,
                                           const std::function<void(const std::string&)>& refused);

}  // namespace vek
