// TemplateSubsetsHost: the host of a template's run without a window.
#pragma once

#include "analysis/AnalysisHost.h"
#include "model/selections/SubsetList.h"

namespace vek {

class AnalysisTemplate;

// The run of a template without a window (the XML interface's template request): the selection may
// name the template's own subsets, copied here as a window copies them.
class TemplateSubsetsHost final : public AnalysisHost {
public:
    explicit TemplateSubsetsHost(const AnalysisTemplate& shown);
    ~TemplateSubsetsHost() override;
    SubsetOperandList* SelectionSubsets() const override { return &subsets; }

private:
    mutable SubsetList subsets;
};

}  // namespace vek
