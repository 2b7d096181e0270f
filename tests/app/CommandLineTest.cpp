// CommandLineTest: what vek's arguments ask for, and how --version, --help and bad usage are answered.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/ProgramVersion.h"

namespace vek {
namespace {

// Parse takes its words by value so that word.data() gives mutable char* for ParseCommandLine. No
// program name is put in front: the list holds just the words given, and no words gives an empty
// list.
CommandLine Parse(std::vector<std::string> words)
{
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    return ParseCommandLine(pointers);
}

// Rewinds first, because the stream sits at its end after AnswerCommandLine has written. It then
// reads byte by byte up to EOF, so an untouched stream yields an empty string.
std::string ReadBack(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text.push_back(static_cast<char>(c));
    return text;
}

TEST(CommandLine, ArgumentsTable)
{
    // Each row pairs words with the fields expected from them. "--" makes every later word a file,
    // even "--headless" and "-". "--help" wins over an unknown option before it. "--version" still
    // records the files. An unknown option, or a "--user" at the end with no value, gives BadUsage
    // but keeps the files.
    struct Case {
        std::vector<std::string> words;
        CommandLineAction action;
        bool headless;
        std::vector<std::string> files;
        const char* userCode;  // null: none given
    };
    const Case cases[] = {
        {{}, CommandLineAction::Run, false, {}, nullptr},
        {{"a.vkx", "b.vek"}, CommandLineAction::Run, false, {"a.vkx", "b.vek"}, nullptr},
        {{"--headless", "a.vkx"}, CommandLineAction::Run, true, {"a.vkx"}, nullptr},
        {{"--user", "AB", "a.vkx"}, CommandLineAction::Run, false, {"a.vkx"}, "AB"},
        {{"--user=XY"}, CommandLineAction::Run, false, {}, "XY"},
        {{"--threads", "4", "a.vkx"}, CommandLineAction::Run, false, {"a.vkx"}, nullptr},
        {{"--", "--headless", "-"}, CommandLineAction::Run, false, {"--headless", "-"}, nullptr},
        {{"--version", "a.vkx"}, CommandLineAction::ShowVersion, false, {"a.vkx"}, nullptr},
        {{"--bogus", "--help"}, CommandLineAction::ShowHelp, false, {}, nullptr},
        {{"--bogus", "a.vkx"}, CommandLineAction::BadUsage, false, {"a.vkx"}, nullptr},
        {{"a.vkx", "--user"}, CommandLineAction::BadUsage, false, {"a.vkx"}, nullptr},
    };
    for (const Case& c : cases) {
        // The empty row has no first word, so it is traced as "(none)".
        SCOPED_TRACE(c.words.empty() ? std::string("(none)") : c.words[0]);
        CommandLine line = Parse(c.words);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.headless, c.headless);
        EXPECT_EQ(line.files, c.files);
        // Whether a code was given is checked on its own; the code's text is compared only for
        // rows that name one.
        EXPECT_EQ(line.hasUserCode, c.userCode != nullptr);
        if (c.userCode) {
            EXPECT_EQ(line.userCode, c.userCode);
        }
    }
}

TEST(CommandLine, HeadlessRunWithoutFileIsBadUsage)
{
    CommandLine line = Parse({"--headless"});
    // These expectations rest on CheckHeadlessFiles being called after parsing. With no files, a
    // headless line becomes BadUsage while a windowed one stays Run.
    CheckHeadlessFiles(line);
    EXPECT_EQ(line.action, CommandLineAction::BadUsage);
    CommandLine windowed = Parse({});
    CheckHeadlessFiles(windowed);
    EXPECT_EQ(windowed.action, CommandLineAction::Run) << "a windowed run starts without files";
}

TEST(CommandLine, AnswersAndExitCodes)
{
    struct Case {
        std::vector<std::string> words;
        int exitCode;
        const char* out;
        const char* errors;
    };
    // Each row gives the exit code and a piece of text expected in each stream. A headless line
    // with a file expects -1 and nothing on either stream. Wrong "--user" values and a repeated
    // "--xml-request" expect BadUsage, with the word that caused it named on the error stream.
    const Case cases[] = {
        {{"--version"}, kExitDone, kProgramVersionText, ""},
        {{"--help"}, kExitDone, "usage: vek", ""},
        {{"--nonsense"}, kExitBadUsage, "", "--nonsense"},
        {{"--user"}, kExitBadUsage, "", "--user"},
        {{"--headless"}, kExitBadUsage, "", "no base file"},
        {{"--headless", "a.vkx"}, -1, "", ""},
        // Regression: a code too long ran without one, and a second value replaced the first; both
        // in silence.
        {{"--user", "TOOLONG", "a.vkx"}, kExitBadUsage, "", "TOOLONG"},
        {{"--user=ABCD", "a.vkx"}, kExitBadUsage, "", "ABCD"},
        {{"--user", "ABC", "--user", "XYZ", "a.vkx"}, kExitBadUsage, "", "--user"},
        {{"--xml-request", "a.xml", "--xml-request", "b.xml", "--xml-answer", "c.xml", "a.vkx"}, kExitBadUsage, "",
         "--xml-request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0]);
        CommandLine line = Parse(c.words);
        // The check runs before answering, so that "--headless" alone reaches the "no base file"
        // answer.
        CheckHeadlessFiles(line);
        // Temporary files catch what AnswerCommandLine writes, so both streams can be read back
        // and searched.
        std::FILE* out = std::tmpfile();
        std::FILE* errors = std::tmpfile();
        ASSERT_TRUE(out && errors);
        EXPECT_EQ(AnswerCommandLine(line, out, errors), c.exitCode);
        std::string outText = ReadBack(out);
        std::string errorText = ReadBack(errors);
        // An empty expected text is found at position 0 of any string, so this passes for such
        // rows. The check below then demands a truly empty output stream.
        EXPECT_NE(outText.find(c.out), std::string::npos) << outText;
        EXPECT_NE(errorText.find(c.errors), std::string::npos) << errorText;
        if (*c.out == '\0') {
            EXPECT_EQ(outText, "");
        }
        std::fclose(out);
        std::fclose(errors);
    }
}

// The XML interface run: both files and exactly one base, and the run is headless.
TEST(CommandLine, XmlRequestRunTakesBothFilesAndOneBase)
{
    struct Case {
        std::vector<std::string> words;
        CommandLineAction action;
    };
    const Case cases[] = {
        {{"--xml-request", "in.xml", "--xml-answer", "out.xml", "a.vkx"}, CommandLineAction::Run},
        {{"--headless", "--xml-answer", "out.xml", "--xml-request", "in.xml", "a.vkx"}, CommandLineAction::Run},
        {{"--xml-request", "in.xml", "a.vkx"}, CommandLineAction::BadUsage},
        {{"--xml-answer", "out.xml", "a.vkx"}, CommandLineAction::BadUsage},
        {{"--xml-request", "in.xml", "--xml-answer", "out.xml"}, CommandLineAction::BadUsage},
        {{"--xml-request", "in.xml", "--xml-answer", "out.xml", "a.vkx", "b.vkx"}, CommandLineAction::BadUsage},
        {{"--xml-answer", "out.xml", "a.vkx", "--xml-request"}, CommandLineAction::BadUsage},
    };
    for (const Case& c : cases) {
        // Many rows start with the same word, so the trace names the row by its word count.
        SCOPED_TRACE(c.words.size());
        CommandLine line = Parse(c.words);
        EXPECT_EQ(line.action, c.action);
        // Every row, BadUsage ones included, expects headless to be set, even without
        // "--headless".
        EXPECT_TRUE(line.headless) << "the run answers once and ends";
        if (c.action == CommandLineAction::Run) {
            EXPECT_EQ(line.xmlRequest, "in.xml");
            EXPECT_EQ(line.xmlAnswer, "out.xml");
            EXPECT_EQ(line.files, std::vector<std::string>{"a.vkx"});
        }
    }
}

TEST(CommandLine, ProgramArgumentsHoldOnlyTheFiles)
{
    // The program name comes first, so two files give a count of 3. A file beginning with "-" is
    // written as "./-dash.vkx", and the vector ends with a null pointer at index 3.
    ProgramArguments arguments("vek", {"a.vkx", "-dash.vkx"});
    ASSERT_EQ(arguments.Count(), 3);
    EXPECT_STREQ(arguments.Vector()[1], "a.vkx");
    EXPECT_STREQ(arguments.Vector()[2], "./-dash.vkx") << "the open requests pass over words beginning with -";
    EXPECT_EQ(arguments.Vector()[3], nullptr);
}

}  // namespace
}  // namespace vek
