// CairoStreams: in-memory output for Cairo's encoders.
#include "drawing/CairoStreams.h"

#include <new>
#include <string>

namespace vek {

cairo_status_t AppendToCairoString(void* closure, const unsigned char* data, unsigned int length) noexcept
{
    // Each call appends, so the whole encoding builds up in one string. Running out of memory
    // becomes NO_MEMORY, and any other exception becomes WRITE_ERROR.
    try {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    } catch (...) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace vek
