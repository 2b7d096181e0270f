// vek and vek-tool tell the faults of their command lines in the user's language, in each of the 13: the
// language is chosen before the options are read.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "platform/TestFolder.h"

namespace vek {
namespace {

// The localization each language's user has in LANGUAGE, by language index.
constexpr const char* kLocalizations[kLanguageCount] = {"en", "cs", "da", "nl", "et", "fi", "fr",
                                                        "de", "it", "no", "sk", "es", "sv"};

// A message as the language tells it, with its one argument (none when null).
std::string MessageIn(int32_t language, int32_t code, const char* argument)
{
    const int32_t saved = UiLanguage();
    SetUiLanguage(language);
    Message message;
    message.code = code;
    if (argument != nullptr)
        message.AddText(argument);
    String text;
    message.Format(text);
    SetUiLanguage(saved);
    return std::string(text.View());
}

// A line vek-tool writes of its own: the program, the number, the text.
std::string ToolLineIn(int32_t language, int32_t code, const char* argument)
{
    return "vek-tool: " + std::to_string(code) + ": " + MessageIn(language, code, argument) + "\n";
}

std::string TextIn(int32_t language, int32_t number)
{
    const int32_t saved = UiLanguage();
    SetUiLanguage(language);
    std::string text = LoadText(number);
    SetUiLanguage(saved);
    return text;
}

int32_t LanguageOf(const char* localization)
{
    for (int32_t language = 0; language < kLanguageCount; ++language) {
        if (std::string(kLocalizations[language]) == localization)
            return language;
    }
    return 0;
}

// What a run wrote and how it ended.
struct ProgramRun {
    std::string out;
    std::string errors;
    int status = -1;
};

class CommandLineLanguagesTest : public ::testing::Test {
protected:
    // A program started with the user's language set to `localization`.
    ProgramRun RunIn(const std::string& command, const char* localization)
    {
        const std::string out = folder.Path("out.txt");
        const std::string errors = folder.Path("errors.txt");
        const std::string line = "env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 LANGUAGE=" + std::string(localization) +
                                 " DISPLAY= " + command + " >'" + out + "' 2>'" + errors + "'";
        ProgramRun run;
        const int status = std::system(line.c_str());
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = Contents(out);
        run.errors = Contents(errors);
        return run;
    }

    std::string ErrorsOf(const std::string& command, const char* localization)
    {
        return RunIn(command, localization).errors;
    }

    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TestFolder folder;  // the programs' preferences stay in it
};

// A failed open is told once, under vek-tool's name, numbered and in the user's language (not also
// in English).
TEST_F(CommandLineLanguagesTest, EachLanguageHearsItsOwn)
{
    const std::string missing = folder.Path("missing.vkx");
    for (int32_t language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE(LanguageName(language));
        EXPECT_EQ(ErrorsOf(std::string("'") + VEK_PROGRAM + "' --bogus", kLocalizations[language]),
                  MessageIn(language, message::kUsageUnknownOption, "--bogus") + "\n");
        EXPECT_EQ(ErrorsOf(std::string("'") + VEK_TOOL_PROGRAM + "' summary '" + missing + "'", kLocalizations[language]),
                  ToolLineIn(language, message::kCannotOpen, "missing.vkx"));
    }
}

// Every fault of a vek-tool command line is one numbered message from the catalogs, in the user's
// language. Regression: the usage, the expression kinds and options, a missing template or subset and
// the "message NNNN:" prefix were English, and a failed open had no number.
TEST_F(CommandLineLanguagesTest, ToolFaultsAreNumberedAndTranslated)
{
    const std::string example = std::string("'") + VEK_SOURCE_DIR "/tools/examples/example.vkx'";
    const std::string tool = std::string("'") + VEK_TOOL_PROGRAM + "' ";
    struct Case {
        const char* what;
        std::string arguments;
        int32_t code;
        const char* argument;
        int status;
    };
    const Case cases[] = {
        {"missing file", "summary '" + folder.Path("missing.vkx") + "'", message::kCannotOpen, "missing.vkx", 1},
        {"arguments that fit no form", "summary a b", message::kToolArgumentsUnfit, nullptr, 2},
        {"no such template", "analyze " + example + " 'No such template'", message::kNoSuchObject,
         "No such template", 1},
        {"no such subset", "save " + example + " '" + folder.Path("copy.vkx") + "' --selection Nowhere",
         message::kNoSuchObject, "Nowhere", 1},
        {"expression kind", "expr colour red", message::kToolExprKind, "colour", 2},
        {"subset without a base", "expr subset 1", message::kToolSubsetNeedsBase, nullptr, 2},
        {"dimension number", "expr subset 1 --dimension 40", message::kToolDimensionNumber, "40", 2},
        {"variable without a number", "expr formula x --var x=ten", message::kToolVariableValue, "x=ten", 2},
        {"unknown option", "expr formula 1 --colour red", message::kToolExprOption, "--colour", 2},
        {"option without its value", "expr formula 1 --test", message::kToolOptionNeedsValue, "--test", 2},
        // Regression: these printed "nan" (and "1 2" 12) with status 0.
        {"formula with an operand missing", "expr formula '1 +'", message::kFormulaNotRead, "1 +", 1},
        {"formula of an operator alone", "expr formula '*'", message::kFormulaNotRead, "*", 1},
        {"formula with a bracket and nothing in it", "expr formula 'abs('", message::kFormulaNotRead, "abs(", 1},
        {"formula of two numbers side by side", "expr formula '1 2'", message::kFormulaNotRead, "1 2", 1},
        // Regression: these were taken in silence (another thread count, the undefined value, the
        // nearest day) and the run ended with 0.
        {"thread count", "summary " + example + " --threads abc", message::kUsageThreadCount, "abc", 2},
        {"test value", "expr condition \">100\" --test abc", message::kToolTestNumber, "abc", 2},
        {"period end", "analyze " + example + " 'Sales by month' --to 240230", message::kDateNotAsWritten, "240230", 2},
        // Regression: days 30-31 of February started the period at 240229, and "1,5" was 1.5: the
        // option, the condition and the formula call the readers every road calls.
        {"period start", "analyze " + example + " 'Sales by month' --from 24023", message::kDateNotAsWritten, "24023", 2},
        {"condition with a comma", "expr condition '>1,500' --test 2", message::kConditionNotRead, ">1,500", 1},
        {"formula with a comma", "expr formula '1,5*2'", message::kFormulaNotRead, "1,5*2", 1},
    };
    for (const char* localization : {"de", "fr"}) {
        const int32_t language = LanguageOf(localization);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(localization) + ": " + c.what);
            const ProgramRun run = RunIn(tool + c.arguments, localization);
            EXPECT_EQ(run.errors, ToolLineIn(language, c.code, c.argument));
            EXPECT_EQ(run.status, c.status);
        }
    }
    // Regression: what a base tells while it is read was written without the program's name. A base
    // read only as far as it went fails the run, as everything a read passes over does.
    const std::string cut = folder.Write("cut.vkx", "##VEK-Text\t121122\r\r##Cards\rC240101-001\rG\rL1\r");
    const ProgramRun run = RunIn(tool + "summary '" + cut + "'", "de");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.rfind("vek-tool: " + std::to_string(message::kBaseFileIncomplete) + ": ", 0), 0u)
        << run.errors;
}

// A word that is no command is told, then the usage follows, its "usage:" and its FILE in the user's
// language as the help's prose writes them. Regression: the synopsis stayed English.
TEST_F(CommandLineLanguagesTest, ToolUsageSpeaksTheLanguage)
{
    const std::string tool = std::string("'") + VEK_TOOL_PROGRAM + "' ";
    for (const char* localization : {"de", "fr"}) {
        SCOPED_TRACE(localization);
        const int32_t language = LanguageOf(localization);
        const std::string lead = TextIn(language, text::kHelpUsage);
        const std::string file = TextIn(language, text::kHelpFileArgument);
        ASSERT_NE(file, "FILE");
        const std::string first = lead + " vek-tool import-summary " + file + " [--password TEXT]\n";

        const ProgramRun bogus = RunIn(tool + "bogus", localization);
        EXPECT_EQ(bogus.status, 2);
        EXPECT_EQ(bogus.errors.substr(0, bogus.errors.find('\n') + 1), ToolLineIn(language, message::kToolUnknownCommand, "bogus"));
        EXPECT_NE(bogus.errors.find("\n" + first), std::string::npos) << bogus.errors;

        const ProgramRun help = RunIn(tool + "--help", localization);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.substr(0, first.size()), first);
        // The further synopses stand under the first, and no FILE is left in them.
        EXPECT_NE(help.out.find("\n" + std::string(lead.size(), ' ') + " vek-tool summary " + file + " "), std::string::npos);
        EXPECT_EQ(help.out.find(" FILE"), std::string::npos) << help.out;
    }
}

// The help of vek and of vek-tool tells the same things in every language: the same options, message
// numbers, limits and sections as the English help. Regression: the exit statuses, the refusals of
// save and export-sie and the XML run's promises were added in English only.
TEST_F(CommandLineLanguagesTest, EveryLanguageHelpTellsWhatTheEnglishTells)
{
    // The words a translation keeps as they are: options, numbers and section names.
    const auto keptWords = [](const std::string& text) {
        std::set<std::string> words;
        const std::regex kept("--[a-z-]+|##[A-Za-z]+|[0-9]+");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kept); it != std::sregex_iterator(); ++it)
            words.insert(it->str());
        return words;
    };
    for (const char* program : {VEK_PROGRAM, VEK_TOOL_PROGRAM}) {
        const std::string command = std::string("'") + program + "' --help";
        const ProgramRun english = RunIn(command, "en");
        ASSERT_EQ(english.status, 0);
        const std::set<std::string> expected = keptWords(english.out);
        ASSERT_TRUE(expected.contains("--threads")) << english.out;
        for (int32_t language = 1; language < kLanguageCount; ++language) {
            SCOPED_TRACE(std::string(program) + " " + kLocalizations[language]);
            const ProgramRun help = RunIn(command, kLocalizations[language]);
            EXPECT_EQ(help.status, 0);
            EXPECT_NE(help.out, english.out);
            EXPECT_EQ(keptWords(help.out), expected);
        }
    }
}

}  // namespace
}  // namespace vek
