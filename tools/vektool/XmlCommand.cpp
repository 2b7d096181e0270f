// vek-tool xml: answers an XML request file for a base, or without a base.
#include "VekToolCommands.h"

#include "files/xmlinterface/XmlInterface.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"

namespace vektool {

namespace {

// The messages the answer holds (its error elements), told on stderr as well: the answer's own handler
// shows them into the file and only notes them down the stack.
class AnswerMessages final : public vek::MessageHandler {
public:
    ~AnswerMessages() override;
    void NoteMessage(const vek::Message& message) override
    {
        if (message.code > 0)
            PrintMessage(message);
        vek::MessageHandler::NoteMessage(message);
    }
    // Printed as it was noted: shown nowhere else.
    int32_t ShowMessage(const vek::Message& message) override { return message.answer; }
};

AnswerMessages::~AnswerMessages() = default;

}  // namespace

int XmlRequest(Arguments arguments)
{
    const char* password = TakePassword(arguments);
    if (arguments.size() != 2 && arguments.size() != 3)
        return ReportUsage();
    OpenedBase base;
    if (arguments.size() == 3) {
        base = LoadFile(CommandLinePath(arguments[0]), password);
        if (!base)
            return ReportFailure(vek::message::kCannotOpen, arguments[0]);
        arguments = arguments.subspan(1);
    }
    bool written = false;
    {
        // An answer that holds errors did not answer all that was asked: the run fails (the watch of
        // the run notes them).
        AnswerMessages told;
        written = vek::WriteXmlInterfaceOutputFile(base.get(), CommandLinePath(arguments[0]),
                                                   CommandLinePath(arguments[1]));
    }
    if (!written)
        return ReportFailure(vek::message::kWriteFailed, arguments[1]);
    return kExitDone;
}

}  // namespace vektool
