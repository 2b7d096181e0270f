// TemplateSubsetsHost: the template's subsets for a run without a window.
#include "analysis/TemplateSubsetsHost.h"

#include "model/templates/AnalysisTemplate.h"

namespace vek {

TemplateSubsetsHost::TemplateSubsetsHost(const AnalysisTemplate& shown) : subsets(shown.GetBase(), SubsetListKind::Local)
{
    subsets.CopyFrom(shown.SubsetRefs());
}

TemplateSubsetsHost::~TemplateSubsetsHost() = default;

}  // namespace vek
