// vek and vek-tool tell the faults of their command lines in the user's language, in each of the 13: the
// language is chosen before the options are read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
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

// A message as the language tells it, with its one argument.
std::string MessageIn(int32_t language, int32_t code, const std::string& argument)
{
    const int32_t saved = UiLanguage();
    SetUiLanguage(language);
    Message message;
    message.code = code;
    message.AddText(argument.c_str());
    String text;
    message.Format(text);
    SetUiLanguage(saved);
    return std::string(text.View());
}

class CommandLineLanguagesTest : public ::testing::Test {
protected:
    // What a program writes on stderr when started with the user's language set to `localization`.
    std::string ErrorsOf(const std::string& command, const char* localization)
    {
        const std::string errors = folder.Path("errors.txt");
        const std::string line = "env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 LANGUAGE=" + std::string(localization) +
                                 " DISPLAY= " + command + " >/dev/null 2>'" + errors + "'";
        (void)std::system(line.c_str());
        std::ifstream in(errors, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TestFolder folder;  // the programs' preferences stay in it
};

// A failed open is told once, under vek-tool's name, in the user's language (not also in English).
TEST_F(CommandLineLanguagesTest, EachLanguageHearsItsOwn)
{
    const std::string missing = folder.Path("missing.vkx");
    for (int32_t language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE(LanguageName(language));
        EXPECT_EQ(ErrorsOf(std::string("'") + VEK_PROGRAM + "' --bogus", kLocalizations[language]),
                  MessageIn(language, message::kUsageUnknownOption, "--bogus") + "\n");
        EXPECT_EQ(ErrorsOf(std::string("'") + VEK_TOOL_PROGRAM + "' summary '" + missing + "'", kLocalizations[language]),
                  "vek-tool: " + MessageIn(language, message::kCannotOpen, "missing.vkx") + "\n");
    }
}

}  // namespace
}  // namespace vek
