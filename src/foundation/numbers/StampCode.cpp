// StampCode: the user code a change stamp keeps.
#include "foundation/numbers/StampCode.h"

#include <cstdint>

#include "foundation/numbers/PackedTimestamp.h"
#include "foundation/strings/Utf8.h"

namespace vek {

bool IsUserCodeAsWritten(std::string_view code)
{
    if (code.empty() || code.size() >= sizeof(StampedText::code) || !Utf8IsValid(code))
        return false;
    if (IsStampTimeByte(code.front()))
        return false;
    const char* p = code.data();
    const char* end = p + code.size();
    while (p < end) {
        // A sequence the end cuts short reads as U+FFFD: no character the user gave.
        const uint32_t c = Utf8NextCharIn(p, end);
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFD)
            return false;
    }
    return true;
}

}  // namespace vek
