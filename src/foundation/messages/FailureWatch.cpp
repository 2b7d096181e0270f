// FailureWatch: noting the failures told while it lives.
#include "foundation/messages/FailureWatch.h"

namespace vek {

FailureWatch::~FailureWatch() = default;

void FailureWatch::NoteMessage(const Message& message)
{
    // An error alert offers buttons as a question does, and is a failure all the same.
    const bool question = message.numberCount > 0 && message.kind != kMessageKindErrorAlert;
    if (message.code > 0 && !IsNoticeMessage(message.code) && (!question || QueryUnattended() != 0))
        failed = true;
    MessageHandler::NoteMessage(message);
}

}  // namespace vek
