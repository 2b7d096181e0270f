/*
 * Holds derived templates in a vector of owning pointers: Adopt appends one and returns the stored
 * object, Owns matches by address, and Clear and the destructor free them.
 */
#include "model/templates/DerivedTemplates.h"

#include <algorithm>

#include "model/templates/Template.h"

namespace vek {

DerivedTemplates::DerivedTemplates() = default;

DerivedTemplates::~DerivedTemplates()
{
    Clear();
}

Template& DerivedTemplates::Adopt(std::unique_ptr<Template> derived)
{
    templates.push_back(std::move(derived));
    return *templates.back();
}

bool DerivedTemplates::Owns(const Template& node) const
{
    return std::any_of(templates.begin(), templates.end(),
                       [&node](const std::unique_ptr<Template>& owned) { return owned.get() == &node; });
}

void DerivedTemplates::Clear()
{
    // Popping from the back frees later templates before the earlier ones they may derive from.
    while (!templates.empty())
        templates.pop_back();
}

}  // namespace vek
