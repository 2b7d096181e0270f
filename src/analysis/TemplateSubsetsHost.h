// TemplateSubsetsHost: the host of a template's computation without a window.
#pragma once

#include "analysis/AnalysisHost.h"
#include "model/selections/SubsetList.h"
#include "model/templates/AnalysisTemplate.h"

namespace vek {

// The run of a template without a window (the XML interface's results): the selection may name the
// template's own subsets, as a window of it would hold them.
class TemplateSubsetsHost final : public AnalysisHost {
public:
    explicit TemplateSubsetsHost(const AnalysisTemplate& shown) : subsets(shown.GetBase(), SubsetListKind::Local)
    {
        subsets.CopyFrom(shown.SubsetRefs());
    }
    SubsetOperandList* SelectionSubsets() const override { return &subsets; }

private:
    mutable SubsetList subsets;
};

}  // namespace vek
