// ChangeNotification: a change of a base as the windows and their controls receive it.
#pragma once

#include "model/base/ChangeRecord.h"

namespace vek {

// What CommandTarget::BaseChanged carries down a window's pane tree: the base's change record, and
// the window it is about when a window posted it (null otherwise).
struct ChangeNotification {
    ChangeRecord record;
    const void* object = nullptr;
};

}  // namespace vek
