// UserCode: setting, asking for and stamping with the user's code.
#include "app/UserCode.h"

#include <cstring>

#include "app/UserInitialsDialog.h"
#include "docwindows/DocumentWindow.h"
#include "foundation/messages/Message.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "foundation/services/Service.h"
#include "model/base/ChangeRecord.h"
#include "model/base/ModelServices.h"
#include "platform/events/WindowSystem.h"

namespace vek {

namespace {

std::string userCode;
bool userCodeGiven = false;

}  // namespace

bool SetUserInitials(std::string_view text)
{
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    std::string code = first == std::string_view::npos ? std::string() : std::string(text.substr(first, last - first + 1));
    if (!AskTruncateText(code, kUserCodeMaxLength, nullptr))
        return false;
    bool changed = code != userCode;
    userCode = code;
    userCodeGiven = true;
    if (changed)
        BroadcastChange(ChangeRecord(kChangeUserCode, nullptr));
    return true;
}

bool HasUserCode() { return userCodeGiven; }

const std::string& CurrentUserCode() { return userCode; }

void ClearUserCode()
{
    userCode.clear();
    userCodeGiven = false;
}

void AskUserInitials(Window* parent)
{
    // Without a display, or with nobody attending, nobody can answer: the code then comes from the
    // command line (--user) or the command "signature".
    if (!Service<WindowSystem>::Get().HasDisplay() || QueryUnattended() != 0)
        return;
    (void)UserInitialsDialog::Run(parent);
}

bool GetUserStamp(StampedText& stamp, Window* parent)
{
    if (!userCodeGiven)
        AskUserInitials(parent);
    if (!userCodeGiven)
        return false;
    stamp.Clear();
    stamp.timestamp = PackedTimestampNow();
    std::memcpy(stamp.code, userCode.data(), std::min<size_t>(userCode.size(), sizeof stamp.code - 1));
    return true;
}

}  // namespace vek
