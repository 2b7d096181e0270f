// BaseCardDialogs: the change-cards and summarize dialogs as the base's status window opens them.
#pragma once

#include "foundation/services/Service.h"

namespace vek {

class AnalysisHost;
class Base;
class BatchLineSource;
class Window;

// The transform and aggregate dialogs belong to the analysis windows, which stand above this layer;
// the program registers the service that opens them. Without the program (the tools, this layer's own
// tests) no dialog opens and nothing changes.
class BaseCardDialogs {
public:
    virtual ~BaseCardDialogs();
    // The transform dialog over the lines; true when a transformation ran.
    virtual bool RunChange(Base& base, BatchLineSource& lines, AnalysisHost& host, Window& parent);
    // The aggregate dialog over the lines; true when an aggregation ran.
    virtual bool RunSummarize(Base& base, BatchLineSource& lines, AnalysisHost& host, Window& parent);
};

template <>
BaseCardDialogs& Service<BaseCardDialogs>::Headless();

}  // namespace vek
