// SelectorRowOpeners: nothing opens until the editors register.
#include "docwindows/controls/SelectorRowOpeners.h"

namespace vek {

SelectorRowOpeners::~SelectorRowOpeners() = default;

namespace {

// Answers false to each request, so callers see that no component, subset or time scale window
// could be opened.
class HeadlessSelectorRowOpeners final : public SelectorRowOpeners {
public:
    bool OpenComponent(Base&, int32_t, uint32_t) override { return false; }
    bool OpenSubset(Subset&) override { return false; }
    bool OpenTimeScale(Base&, TimeScale&) override { return false; }
};

}  // namespace

template <>
SelectorRowOpeners& Service<SelectorRowOpeners>::Headless()
{
    // A function-local static, made on the first call, so every call answers the same object.
    static HeadlessSelectorRowOpeners headless;
    return headless;
}

}  // namespace vek
