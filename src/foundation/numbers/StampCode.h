// StampCode: the user code a change stamp keeps, as a user gives it.
#pragma once

#include <string_view>

namespace vek {

// Whether a text is a user code as a stamp (StampedText) keeps it and a base file gives it back: 1 to
// 3 bytes of valid UTF-8, every character printable (no control character: a tab or a line break
// would add a field to the line a stamp is written on), and a first character that is no digit, "-",
// ".", ":" or blank (the stamp's line writes the code right after its timestamp digits, and a reader
// takes such a character for part of the time: "S2612170000 A" would read back as "A", so the base
// would be refused at its next open). Blanks after the first character are the code's own and kept.
// Every road that takes a code from a user (`vek --user`, `vek-tool --user`, the command "signature",
// the user-code dialog) asks it, and refuses any other text whole (8601) rather than cut, trim or
// empty it.
[[nodiscard]] bool IsUserCodeAsWritten(std::string_view code);

}  // namespace vek
