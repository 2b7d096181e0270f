// UserCode: setting, asking for and stamping with the user's code.
#include "app/UserCode.h"

#include <cstring>

#include "app/UserInitialsDialog.h"
#include "docwindows/DocumentWindow.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "foundation/numbers/StampCode.h"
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
    // Taken as given: a blank before the code would be read back as part of its stamp's time, and one
    // trimmed in silence would stamp a code the user did not give.
    std::string code(text);
    if (!AskTruncateText(code, kUserCodeMaxLength, nullptr))
        return false;
    if (!IsUserCodeAsWritten(code)) {
        Message message;
        message.code = message::kUsageUserCode;
        message.AddTextBytes(code.data(), int32_t(code.size()));
        (void)ReportMessage(message);
        return false;
    }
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
