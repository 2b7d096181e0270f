// ComponentCodeRewriter: what a dimension editor's apply hands to texts that name its components.
#pragma once

#include <string>

namespace vek {

// While change 13 of an apply runs, the dimension still holds the old codes; the rewriter replaces
// every component a text names (by code, or by code and text) with the code the apply gives it, so
// that stored selection texts keep naming the same components afterwards.
class ComponentCodeRewriter {
public:
    virtual ~ComponentCodeRewriter() = default;
    // False when the text was left as it was.
    virtual bool RewriteComponentCodes(std::string& text) const = 0;
};

}  // namespace vek
