// FailureWatch: whether a failure was told while an operation ran, for the exit status of a run.
#pragma once

#include "foundation/messages/Message.h"

namespace vek {

// Notes, while it lives, whether a failure was told: a numbered message that is no notice
// (IsNoticeMessage), other than a question that a user was there to answer. It shows nothing itself.
// Every road that ends with an exit status (a command of a command text, a file opened by `vek`, a
// `vek-tool` command) takes that verdict from it, so that something refused, or passed over and told,
// fails alike on every road.
class FailureWatch : public MessageHandler {
public:
    FailureWatch() = default;
    ~FailureWatch() override;

    void NoteMessage(const Message& message) override;
    bool Failed() const { return failed; }

private:
    bool failed = false;
};

}  // namespace vek
