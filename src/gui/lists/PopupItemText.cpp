// PopupItemText: the copy cut at a character boundary.
#include "gui/lists/PopupItemText.h"

#include <algorithm>
#include <cstring>

#include "foundation/strings/Utf8.h"
#include "gui/lists/PopupItemRecord.h"

namespace vek {

// Copies an item's text into the record's own buffer, keeping the buffer's last byte for the
// terminating zero. A text that does not fit is cut back by Utf8SafeCut before the split
// character, and the record's text is then pointed at the buffer.
void SetPopupItemText(PopupItemRecord& record, std::string_view text)
{
    const int32_t room = int32_t(sizeof record.textBuffer) - 1;
    int32_t length = int32_t(std::min(text.size(), size_t(room)));
    if (size_t(length) < text.size())
        length = Utf8SafeCut(text, length);
    std::memcpy(record.textBuffer, text.data(), size_t(length));
    record.textBuffer[length] = 0;
    record.text = record.textBuffer;
}

}  // namespace vek
