// DerivedTemplates: the templates that drill-down links of the web pages make while a request is answered.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vek {

class Template;

// Owns the templates that Template::DeriveTemplate makes for one web request. A derived template lives
// outside every base's template tree, and a page may drill from it again, so each stays alive until the
// request ends and the registry with it; nothing derived outlives the request that asked for it. Only
// the web request owns one; ModelServices::WebDerivedTemplates finds it (null outside a request).
class DerivedTemplates {
public:
    DerivedTemplates();
    ~DerivedTemplates();
    DerivedTemplates(const DerivedTemplates&) = delete;
    DerivedTemplates& operator=(const DerivedTemplates&) = delete;

    // Takes the template and answers it.
    Template& Adopt(std::unique_ptr<Template> derived);
    bool Owns(const Template& node) const;
    int32_t Count() const { return int32_t(templates.size()); }
    // Frees every template taken (the latest first, as a later one may be derived from an earlier one).
    void Clear();

private:
    std::vector<std::unique_ptr<Template>> templates;
};

}  // namespace vek
