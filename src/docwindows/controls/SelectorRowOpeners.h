// SelectorRowOpeners: the windows that the selector rows' context menus open.
#pragma once

#include <cstdint>

#include "foundation/services/Service.h"

namespace vek {

class Base;
class Subset;
class TimeScale;

// The dimension editor, the subset window and the time scale editor belong to the base editors, which register their
// implementation at start-up; without them (no editors linked, the tools) nothing opens.
class SelectorRowOpeners {
public:
    virtual ~SelectorRowOpeners();
    // The dimension's editor with the component revealed; false when none could be opened.
    virtual bool OpenComponent(Base& base, int32_t dimension, uint32_t component) = 0;
    // The subset's window, brought to the front or made; false when none could be opened.
    virtual bool OpenSubset(Subset& subset) = 0;
    // The time scale's editor, brought to the front or made; false when none could be opened.
    virtual bool OpenTimeScale(Base& base, TimeScale& scale) = 0;
};

template <>
SelectorRowOpeners& Service<SelectorRowOpeners>::Headless();

}  // namespace vek
