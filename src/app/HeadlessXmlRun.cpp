// HeadlessXmlRun: the files of the run, and the one run through a hidden XML interface window.
#include "app/HeadlessXmlRun.h"

#include <string>

#include "basewindows/xml/XmlInterfaceWindow.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/events/CloseMode.h"

namespace vek {

namespace {

struct HeadlessXmlFiles {
    std::string request;
    std::string answer;
};

HeadlessXmlFiles& XmlRunFiles()
{
    static HeadlessXmlFiles files;
    return files;
}

// The result text keeps its lines apart with CR; a terminal wants LF.
void PrintResultLines(std::FILE* errors, const std::string& text)
{
    std::string lines = text;
    for (char& c : lines) {
        if (c == '\r')
            c = '\n';
    }
    std::fprintf(errors, "%s\n", lines.c_str());
}

}  // namespace

void SetHeadlessXmlRun(std::string_view request, std::string_view answer)
{
    XmlRunFiles().request = request;
    XmlRunFiles().answer = answer;
}

bool HasHeadlessXmlRun() { return !XmlRunFiles().request.empty(); }

bool RunHeadlessXmlRequest(std::FILE* errors)
{
    if (!HasHeadlessXmlRun())
        return true;
    Base* base = Base::FirstBase();
    if (base == nullptr)
        return false;
    // Hidden: nobody sees it, and it must not take the place of a window a user opened.
    auto* window = new XmlInterfaceWindow(*base, WindowOpen::Hidden);
    window->SetFile(XmlInterfaceWindow::kInputPane, FilePath::FromCommandLine(XmlRunFiles().request));
    window->SetFile(XmlInterfaceWindow::kOutputPane, FilePath::FromCommandLine(XmlRunFiles().answer));
    XmlRunResult result = window->Execute();
    if (result != XmlRunResult::answered) {
        // Why there is no answer: numbered, as every message on the command line. The window's own
        // words promise another try at its next check, which a run once never makes: it tells what
        // vek-tool xml tells.
        std::string previous;
        for (Message message : window->FailureMessages()) {
            if (message.code == message::kXmlRequestUnreadable)
                message.code = message::kCannotOpen;
            else if (message.code == message::kXmlAnswerNotWritten)
                message.code = message::kWriteFailed;
            String line;
            message.FormatNumbered(line);
            // The reason the file system gave may say the same again.
            if (line.View() != previous)
                std::fprintf(errors, "%s\n", line.CStr());
            previous = line.View();
        }
    }
    // An answer that holds errors (a selection refused, a template not found) did not answer all that
    // was asked: its errors, as they stand in it, and the run fails.
    const bool clean = window->ResultColour() == XmlInterfaceWindow::kColourGreen;
    if (result == XmlRunResult::answered && !clean)
        PrintResultLines(errors, window->ResultText());
    (void)CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly);
    return result == XmlRunResult::answered && clean;
}

}  // namespace vek
