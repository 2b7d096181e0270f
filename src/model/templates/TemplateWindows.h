// TemplateWindows: what the model tells the windows of a template that goes.
#pragma once

#include "foundation/services/Service.h"

namespace vek {

class Template;

// The windows that show a template must not outlive it: the template tells them from its destructor.
// Without windows nothing is to be done; the application registers the real thing at start-up.
class TemplateWindows {
public:
    virtual ~TemplateWindows();
    // Every window that shows the template closes, without questions.
    virtual void TemplateGoing(Template& node);
};

template <>
TemplateWindows& Service<TemplateWindows>::Headless();

}  // namespace vek
