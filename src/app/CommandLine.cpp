// CommandLine: reading vek's options, answering --version, --help and bad usage.
#include "app/CommandLine.h"

#include <cstring>
#include <string>
#include <string_view>

#include "app/HeadlessXmlRun.h"
#include "app/UserCode.h"
#include "files/ProgramVersion.h"
#include "foundation/messages/HelpText.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/StampCode.h"
#include "foundation/strings/String.h"

namespace vek {

namespace {

constexpr std::string_view kUsageLines[] = {
    "[--headless] [--user CODE] [--threads N] [FILE...]",
    "[--headless] --xml-request IN --xml-answer OUT FILE",
    "--version | --help",
};

// The options in the order of the usage lines, each with a run that uses it.
constexpr HelpEntry kOptionHelp[] = {
    {"--headless", text::kHelpVekHeadless, "vek --headless tools/examples/example.vkx"},
    {"--user CODE", text::kHelpVekUser, "vek --user ABC tools/examples/example.vkx"},
    {"--threads N", text::kHelpVekThreads, "vek --threads 1 tools/examples/example.vkx"},
    {"--xml-request IN --xml-answer OUT", text::kHelpVekXml,
     "vek --xml-request tests/fixtures/xml/version.request.xml --xml-answer answer.xml "
     "tools/examples/example.vkx"},
    {"--version", text::kHelpVekVersion, "vek --version"},
    {"--help", text::kHelpVekHelp, "vek --help"},
    {"--", text::kHelpVekOptionsEnd, "vek --headless -- tools/examples/example.vkx"},
};

std::string ProgramHelp()
{
    std::string help = FormatUsage("vek", kUsageLines);
    help += "\n";
    help += WrapHelpText(LoadText(text::kHelpVekIntro), 0, 78);
    help += "\n";
    help += FormatHelpEntries(kOptionHelp);
    help += "\n";
    help += WrapHelpText(LoadText(text::kHelpVekExitStatus), 0, 78);
    return help;
}

void SetUsageError(CommandLine& line, int32_t message, std::string_view word)
{
    if (line.action == CommandLineAction::BadUsage)
        return;  // the first fault is the one reported
    line.action = CommandLineAction::BadUsage;
    line.usageMessage = message;
    line.usageWord = word;
}

// An option's value, given once: a second one would silently replace the first.
void TakeOnce(CommandLine& line, std::string& target, std::string_view option, std::string_view value)
{
    if (!target.empty())
        SetUsageError(line, message::kUsageOptionTwice, option);
    else
        target = value;
}

// The user code as SetUserInitials will take it, as given: a longer one would be offered for cutting,
// which nobody can agree to before the run, and any other text that is no user code is bad usage.
void TakeUserCode(CommandLine& line, std::string_view value)
{
    if (line.hasUserCode) {
        SetUsageError(line, message::kUsageOptionTwice, "--user");
        return;
    }
    if (!IsUserCodeAsWritten(value)) {
        SetUsageError(line, message::kUsageUserCode, value);
        return;
    }
    line.userCode = value;
    line.hasUserCode = true;
}

}  // namespace

CommandLine ParseCommandLine(std::span<char* const> arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    bool versionAsked = false;
    bool helpAsked = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view word = arguments[i] ? arguments[i] : "";
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            if (!word.empty())
                line.files.emplace_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
        } else if (word == "--headless") {
            line.headless = true;
        } else if (word == "--version") {
            versionAsked = true;
        } else if (word == "--help" || word == "-h") {
            helpAsked = true;
        } else if (word == "--user" || word == "--threads" || word == "--xml-request" || word == "--xml-answer") {
            if (i + 1 >= arguments.size() || arguments[i + 1] == nullptr) {
                SetUsageError(line, message::kUsageMissingValue, word);
                continue;
            }
            std::string_view value = arguments[++i];
            if (word == "--user") {
                TakeUserCode(line, value);
            } else if (word == "--xml-request") {
                TakeOnce(line, line.xmlRequest, word, value);
            } else if (word == "--xml-answer") {
                TakeOnce(line, line.xmlAnswer, word, value);
            }
        } else if (word.substr(0, 7) == "--user=") {
            TakeUserCode(line, word.substr(7));
        } else {
            SetUsageError(line, message::kUsageUnknownOption, word);
        }
    }
    // The XML run answers from one base, into one file: both files or neither, and one base.
    if (!line.xmlRequest.empty() || !line.xmlAnswer.empty()) {
        if (line.xmlRequest.empty() || line.xmlAnswer.empty() || line.files.size() != 1)
            SetUsageError(line, message::kUsageXmlRequest, "");
        line.headless = true;
    }
    // --help and --version answer whatever else the line holds, as users expect of them.
    if (helpAsked)
        line.action = CommandLineAction::ShowHelp;
    else if (versionAsked)
        line.action = CommandLineAction::ShowVersion;
    return line;
}

void CheckHeadlessFiles(CommandLine& line)
{
    if (line.action == CommandLineAction::Run && line.headless && line.files.empty())
        SetUsageError(line, message::kUsageNoFile, "");
}

int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* errors)
{
    switch (line.action) {
    case CommandLineAction::ShowVersion:
        std::fprintf(out, "%s\n", kProgramVersionText);
        return kExitDone;
    case CommandLineAction::ShowHelp:
        std::fputs(ProgramHelp().c_str(), out);
        return kExitDone;
    case CommandLineAction::BadUsage: {
        Message message;
        message.code = line.usageMessage;
        message.AddText(line.usageWord.c_str());
        String text;
        message.Format(text);
        std::fprintf(errors, "%s\n", text.CStr());
        return kExitBadUsage;
    }
    case CommandLineAction::Run:
        break;
    }
    return -1;
}

int ReadProgramCommandLine(int argc, char** argv, bool displayUsable, CommandLine& line,
                           const ThreadsOptionFault& threads)
{
    line = ParseCommandLine(std::span<char* const>(argv + (argc > 0 ? 1 : 0), static_cast<size_t>(argc > 1 ? argc - 1 : 0)));
    if (threads.message != 0 && line.action == CommandLineAction::Run) {
        line.action = CommandLineAction::BadUsage;
        line.usageMessage = threads.message;
        line.usageWord = threads.word != nullptr ? threads.word : "";
    }
    if (!displayUsable)
        line.headless = true;
    CheckHeadlessFiles(line);
    int answer = AnswerCommandLine(line, stdout, stderr);
    if (answer >= 0)
        return answer;
    // A code too long was refused above as bad usage.
    if (line.hasUserCode)
        (void)SetUserInitials(line.userCode);
    if (!line.xmlRequest.empty())
        SetHeadlessXmlRun(line.xmlRequest, line.xmlAnswer);
    return -1;
}

ProgramArguments::ProgramArguments(const char* programName, const std::vector<std::string>& files)
{
    texts.emplace_back(programName ? programName : "vek");
    // The open requests pass over words that begin with "-": such a file (given after "--") is named
    // through its folder instead.
    for (const std::string& file : files)
        texts.push_back(file[0] == '-' ? "./" + file : file);
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
}

}  // namespace vek
