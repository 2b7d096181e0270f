// BaseCardDialogs: without the program no dialog opens.
#include "docwindows/dialogs/BaseCardDialogs.h"

namespace vek {

BaseCardDialogs::~BaseCardDialogs() = default;

// Answers false without touching its arguments, so no change is run.
bool BaseCardDialogs::RunChange(Base&, BatchLineSource&, AnalysisHost&, Window&) { return false; }

bool BaseCardDialogs::RunSummarize(Base&, BatchLineSource&, AnalysisHost&, Window&) { return false; }

template <>
BaseCardDialogs& Service<BaseCardDialogs>::Headless()
{
    // One static object, answered by every call, whose runs answer false.
    static BaseCardDialogs dialogs;
    return dialogs;
}

}  // namespace vek
