// AnsweringUser: a message handler that answers every question with one button and keeps what was
// asked, for tests of operations that ask before they act.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/messages/Message.h"

namespace vek::test {

class AnsweringUser final : public MessageHandler {
public:
    // `attended` makes the handler say a user is present, so questions that are skipped unattended
    // are asked.
    explicit AnsweringUser(int32_t answer, bool attended = false) : answer(answer), attended(attended) {}
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        if (message.textCount > 0)
            texts.emplace_back(message.texts[0]);
        return answer;
    }
    int32_t IsUnattended() override { return attended ? 0 : MessageHandler::IsUnattended(); }

    int32_t answer;
    bool attended;
    std::vector<int32_t> codes;
    std::vector<std::string> texts;
};

}  // namespace vek::test
