// StampCode: the user code a change stamp keeps, as a user gives it.
#pragma once

#include <string_view>

namespace vek {

// Whether a text is a user code as a stamp (StampedText) keeps it: 1 to 3 bytes of valid UTF-8, every
// character printable (no control character: a tab or a line break would add a field to the line a
// stamp is written on). Every road that takes a code from a user on the command line (`vek --user`,
// `vek-tool --user`) asks it, and refuses any other text whole (8601) rather than cut or empty it.
[[nodiscard]] bool IsUserCodeAsWritten(std::string_view code);

}  // namespace vek
