// UserCode: the user's code of this run, and the stamps editors put on what they change.
#pragma once

#include <string>
#include <string_view>

namespace vek {

class Window;
struct StampedText;

// The most bytes a user code holds (a stamp keeps it in 3 bytes).
constexpr int32_t kUserCodeMaxLength = 3;

// Sets the user code from a text, taken as given (IsUserCodeAsWritten): a longer text is offered for
// cutting to 3 bytes (message 2100), and a refusal keeps the old code and answers false; any other
// text that is no user code (empty, a control character, a first character a stamp's time would take)
// is told (8601) and refused the same way. A code that differs from the current one is broadcast as
// change 1.
bool SetUserInitials(std::string_view text);
bool HasUserCode();
const std::string& CurrentUserCode();
// Forgets the code (the start of a run).
void ClearUserCode();

// Asks the user for a code in the user-code dialog (UserInitialsDialog) on a display with a user
// attending. Nobody can be asked in a run without a display: the code then comes from the command
// line (--user) or the command "signature".
void AskUserInitials(Window* parent);

// The current time and the user code; when no code was given it is asked for first, and without one
// nothing is written and the answer is false (callers then leave the object unchanged).
bool GetUserStamp(StampedText& stamp, Window* parent);

}  // namespace vek
