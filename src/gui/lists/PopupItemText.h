// PopupItemText: puts an item's text into a popup record's own buffer.
#pragma once

#include <string_view>

namespace vek {

struct PopupItemRecord;

// Copies the text into the record's buffer and points the record at it. A text longer than the
// buffer is cut before the character that would not fit whole, never inside one.
void SetPopupItemText(PopupItemRecord& record, std::string_view text);

}  // namespace vek
