// CairoStreams: the write callback that collects what Cairo encodes (PNG, PDF) in memory.
#pragma once

#include <cairo.h>

namespace vek {

// Appends to the std::string that `closure` points to. No exception may unwind through Cairo's frames,
// so a failed append becomes Cairo's own error status, which ends the encoding and makes the caller
// return empty bytes.
cairo_status_t AppendToCairoString(void* closure, const unsigned char* data, unsigned int length) noexcept;

}  // namespace vek
