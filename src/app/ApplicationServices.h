// ApplicationServices: the application layer's start-up step.
#pragma once

#include <cstdint>

#include "model/base/ModelServices.h"  // the task kinds the application runs (kTaskReopenBase)

namespace vek {

// Registers the application layer's implementations of the model's hooks (ModelServices): deferred
// tasks go to the application's task queue while an application exists; progress goes to progress
// windows; changes reach the document windows; stamps take the user code of the run; the base info,
// XML interface and time scale windows open; on a display with a user attending, an unknown component
// and the password are asked in their dialogs; every base gets its status window (hidden without a
// display), whose file check reads the program's "CheckFiles" setting and web service. The delete
// commands of the front window reach the subset and time scale windows, and the copy settings read and
// write their preference.
// Called by StartProgramServices.
void RegisterApplicationServices();

}  // namespace vek
