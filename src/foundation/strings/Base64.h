// Base64: bytes as text of the 64 characters "A-Z", "a-z", "0-9", "+" and "/", for data carried
// inside a text (a picture inside a web page's "data:" address).
#pragma once

#include <string>
#include <string_view>

namespace vek {

// Every 3 bytes become 4 characters; a last group of 1 or 2 bytes is padded with "==" or "=". No
// line breaks. Empty bytes give an empty text.
std::string EncodeBase64(std::string_view bytes);

}  // namespace vek
