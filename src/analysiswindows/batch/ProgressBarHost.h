// ProgressBarHost: the host a batch dialog runs its engine with: the source window's host, with the
// dialog's progress bar in place of the window's progress.
#pragma once

#include <cstdint>

#include "analysis/AnalysisHost.h"

namespace vek {

class ProgressBar;

class ProgressBarHost final : public AnalysisHost {
public:
    ProgressBarHost(AnalysisHost& inner, ProgressBar& bar) : inner(inner), bar(bar) {}
    ~ProgressBarHost() override;

    void StartProgress(int32_t total) override;
    void StepProgress() override;
    void StepProgressBy(int64_t steps) override;
    void EndProgress() override;
    bool CancelRequested() const override { return inner.CancelRequested(); }
    void EndRun(AnalysisRunEnd end) override { inner.EndRun(end); }
    void SortKeysChanged() override { inner.SortKeysChanged(); }
    int32_t CompareRowValues(const Base& base, uint32_t a, uint32_t b, int32_t itemDisplay) const override
    {
        return inner.CompareRowValues(base, a, b, itemDisplay);
    }
    int32_t CompareDisplayTexts(const char* a, const char* b, SortDirection direction) const override
    {
        return inner.CompareDisplayTexts(a, b, direction);
    }
    SubsetOperandList* SelectionSubsets() const override { return inner.SelectionSubsets(); }

private:
    AnalysisHost& inner;
    ProgressBar& bar;
};

}  // namespace vek
