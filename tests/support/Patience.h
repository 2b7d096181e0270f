// Patience: how long a test lets the event loop run for something that must happen.
#pragma once

#include <cstdint>

namespace vek::test {

// The limit (ms) of a wait for a condition that a correct program always reaches: only a run that went
// wrong gets there, so it is far beyond what a sanitizer build on a loaded two-core machine needs. A
// short limit made such waits fail when the machine was busy.
inline constexpr int64_t kPatienceMs = 120000;

}  // namespace vek::test
