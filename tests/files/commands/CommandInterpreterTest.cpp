// The command language: dispatch, words and options, the commands on components, cards, macros,
// error files, import and save, and the safety of untrusted command texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFileSettings.h"
#include "files/basefiles/BaseFiles.h"
#include "files/format/BaseFileType.h"
#include "files/setups/SaveSettings.h"
#include "files/commands/CommandInterpreter.h"
#include "foundation/messages/PendingError.h"
#include "foundation/services/DisplayServices.h"
#include "foundation/streams/TextReader.h"
#include "model/base/Base.h"
#include "model/base/BaseProtection.h"
#include "foundation/strings/String.h"
#include "foundation/streams/TextWriter.h"
#include "model/templates/TemplateTree.h"
#include "model/named/CommandSource.h"
#include "model/dimensions/Component.h"
#include "model/dimensions/Dimension.h"
#include "model/templates/AnalysisTemplate.h"
#include "model/named/Macro.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "model/templates/Template.h"
#include "model/base/ModelServices.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;
using test::TextBase;

// Dimension 2 ("Accounts"): 1 > 11, 12 and 2 > 21; the cards use 11 only. Two cards, 240105 and 240301.
std::string SmallBaseText(std::initializer_list<std::string_view> extra = {})
{
    std::vector<std::string_view> lines = {"##VEK-Text\t121122", "", "##Dimension\t2", "-N\tAccount\tAccounts",
                                           "1\tAssets", "11\tCash\tH11", "12\tBank\tH12", "2\tOther", "21\tSub", ""};
    lines.insert(lines.end(), extra.begin(), extra.end());
    for (std::string_view line : {"##Cards", "C240105-001\tFirst", "G", "L10\t\t11", "", "C240301-001\tSecond", "G",
                                  "L20\t\t11", "", "##End"})
        lines.push_back(line);
    std::string text = "\xEF\xBB\xBF";
    for (std::string_view line : lines) {
        text += line;
        text += '\r';
    }
    return text;
}

class CommandInterpreterTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override { ClearError(); }

    std::unique_ptr<Base> OpenSmallBase(std::initializer_list<std::string_view> extra = {})
    {
        std::string path = folder.Write("small.vkx", SmallBaseText(extra));
        auto base = std::make_unique<Base>(FilePath(path), 0);
        EXPECT_TRUE(LoadOwnFile(*base, nullptr, 0));
        return base;
    }
    Component* Find(Base& base, const char* code) { return base.GetDimension(1).FindByCode(code); }
    // The base as a save would write it, elsewhere (the base keeps its path and its marks).
    std::string SavedText(Base& base)
    {
        const FilePath path(snapshots.Path("snapshot.vkx"));
        std::unique_ptr<SaveSettings> settings = MakeSaveSettingsFromBase(base);
        settings->ApplyFileExtension(path);
        EXPECT_TRUE(SaveBaseFile(base, path, settings.get()));
        return snapshots.Read("snapshot.vkx");
    }

    ScratchFolder folder;
    ScratchFolder snapshots;
    test::MessageLog messages;
};

TEST_F(CommandInterpreterTest, CommandsChangeTheBaseAndReportBadWordsByNumber)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<int32_t> codes;
        std::vector<const char*> present;
        std::vector<const char*> absent;
        int32_t cards;
    };
    const Case cases[] = {
        {"an unknown command", "launch rockets", {3819}, {"11"}, {}, 2},
        {"capitals in commands and options", "NEWCOMPONENT accounts 13 Safe -SILENT", {}, {"13"}, {}, 2},
        {"a code that exists", "newComponent Accounts 12 Again", {3313}, {"12"}, {}, 2},
        {"a code that exists, silently", "newComponent Accounts 12 Again -silent", {}, {"12"}, {}, 2},
        {"an unknown dimension", "newComponent Planets 7 Mars", {3821}, {}, {"7"}, 2},
        {"a dimension by number", "newComponent 2 14 Till", {}, {"14"}, {}, 2},
        // Regression: the component was added all the same.
        {"an unknown option", "newComponent 2 15 Fifteen -loud", {3820}, {}, {"15"}, 2},
        {"a component in use", "deleteComponent Accounts 1", {3315}, {"1", "11", "12"}, {}, 2},
        {"a component in use, silently", "deleteComponent Accounts 1 -silent", {}, {"1", "11"}, {}, 2},
        {"an unused subtree", "deleteComponent Accounts 2", {}, {"1"}, {"2", "21"}, 2},
        {"the unused of a tree", "deleteComponent Accounts 1 -unused", {}, {"1", "11", "2"}, {"12"}, 2},
        {"every unused component", "deleteComponent Accounts -unused", {}, {"1", "11"}, {"12", "2", "21"}, 2},
        // Regression: the message of an unknown code was the import's ("... It is added.").
        {"an unknown code", "deleteComponent Accounts 99", {3862}, {"1"}, {}, 2},
        {"an unknown code to sort", "sortComponents Accounts 99", {3862}, {"1"}, {"99"}, 2},
        {"cards from a start on", "deleteCards 240201", {}, {"11"}, {}, 1},
        {"cards in a range", "deleteCards 240101 240131", {}, {"11"}, {}, 1},
        // Regression: a date that cannot be read deleted every card (read as the earliest key).
        {"an unreadable date deletes nothing", "deleteCards someday", {8606}, {}, {}, 2},
        // Regression: a date that is no calendar day was moved into the calendar and deleted other
        // cards (every card for 999999, those of 240301 on for 240230, December for 241301).
        {"a text that is no date deletes nothing", "deleteCards 999999", {8606}, {}, {}, 2},
        {"a day beyond the month deletes nothing", "deleteCards 240230", {8606}, {}, {}, 2},
        {"a month beyond the year deletes nothing", "deleteCards 240101 241301", {8606}, {}, {}, 2},
        // Shortened dates as their table completes them; one digit of a day or month that names none
        // of the calendar was moved to the nearest (24023 deleted from 240301 on).
        {"a shortened start", "deleteCards 2402", {}, {"11"}, {}, 1},
        {"days 30-31 of February delete nothing", "deleteCards 24023", {8606}, {}, {}, 2},
        {"months 30-32 delete nothing", "deleteCards 240101 243", {8606}, {}, {}, 2},
        {"a comment only", "// nothing\r/* nor\rthis */", {}, {}, {}, 2},
        {"a line continued", "newComponent Accounts \\\r 16 Sixteen", {}, {"16"}, {}, 2},
        {"an analysis command on no template", "openTemplate \"Sales by month\" -reopen", {3824}, {}, {}, 2},
        {"no such subset", "deleteSubset Large", {3824}, {}, {}, 2},
        {"no such template", "modify \"Reports: Sales\" W 1 1", {3824}, {}, {}, 2},
        {"a base-file section ends the text", "##Dimension\t3\rnewComponent Accounts 17 Late", {}, {}, {"17"}, 2},
        {"quit ends the run", "quit\rnewComponent Accounts 18 After", {}, {}, {"18"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Base> base = OpenSmallBase();
        messages.codes.clear();
        RunCommandText(*base, c.text);
        EXPECT_EQ(messages.codes, c.codes);
        for (const char* code : c.present)
            EXPECT_NE(Find(*base, code), nullptr) << code;
        for (const char* code : c.absent)
            EXPECT_EQ(Find(*base, code), nullptr) << code;
        EXPECT_EQ(base->CardCount(), c.cards);
        EXPECT_FALSE(IsErrorPending());
    }
}

// Without the program there are no analysis windows: the commands that compute, export or change a
// template's cards through its window answer 3880 for a template the base has, and leave the base as
// it was; so do the card commands on the whole base, whose status window exists only in the program.
TEST_F(CommandInterpreterTest, AnalysisCommandsWithoutWindowsAreNotAvailable)
{
    const char* commands[] = {
        "openTemplate \"Sales by card\"",
        "openTemplate -templates",
        "export \"Sales by card\" out.xml",
        "export -dir exported",
        "aggregate \"Sales by card\" -months",
        "transform \"Sales by card\" CB=240101",
        "print \"Sales by card\"",
        "deleteData base",
        "aggregate base -months",
    };
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        std::unique_ptr<Base> base = OpenSmallBase({"##Templates", "#C\tSales by card", ""});
        messages.codes.clear();
        RunCommandText(*base, command);
        EXPECT_EQ(messages.codes, std::vector<int32_t>{3880});
        EXPECT_EQ(base->CardCount(), 2);
        EXPECT_EQ(ScratchFolder::ReadFileBytes(folder.Path("out.xml")), "");
    }
}

// An error file is opened only over a log this program wrote (or a new file): opening empties it.
// Regression rows: any file was emptied or overwritten, the base's own file included.
TEST_F(CommandInterpreterTest, ErrorFilesAreOpenedOnlyOverLogs)
{
    struct Case {
        const char* name;
        const char* existing;  // the text of "target.txt" before, null: no such file
        const char* command;
        std::vector<int32_t> codes;
        bool keptWhole;  // the file afterwards begins with what it held
    };
    const Case cases[] = {
        {"a new file", nullptr, "errorFile target.txt", {}, false},
        {"the base's own file", nullptr, "errorFile small.vkx", {3884}, true},
        {"a folder", nullptr, "errorFile .", {3884}, true},
        {"a file that is no log", "my notes\n", "errorFile target.txt", {3884}, true},
        {"a file that is no log, appending", "my notes\n", "errorFile target.txt -append", {3884}, true},
        {"a log, appended to", "\xEF\xBB\xBFLogfile created at 2024-01-01 10:00:00\nold entry\n",
         "errorFile target.txt -append", {}, true},
        {"a log in another language, replaced", "Logfil oprettet 2024-01-01 10:00:00\nold entry\n",
         "errorFile target.txt", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Base> base = OpenSmallBase();
        std::string baseBytes = folder.Read("small.vkx");
        std::filesystem::remove(folder.Path("target.txt"));
        if (c.existing != nullptr)
            folder.Write("target.txt", c.existing);
        messages.codes.clear();
        RunCommandText(*base, std::string(c.command) + "\rbogus");
        base->CloseErrorFile(ErrorFileClose::Hard);
        // Without an error file the next error is shown; with one it goes into the file.
        std::vector<int32_t> codes = c.codes;
        if (!codes.empty())
            codes.push_back(3819);
        EXPECT_EQ(messages.codes, codes);
        EXPECT_EQ(folder.Read("small.vkx"), baseBytes);
        if (c.existing != nullptr) {
            std::string after = folder.Read("target.txt");
            EXPECT_EQ(after.starts_with(c.existing), c.keptWhole) << after;
            EXPECT_EQ(after.find("bogus") != std::string::npos, c.codes.empty()) << after;
        }
    }
}

// Words are taken whole or refused by number. Regression rows: `message` cut its text to 316 bytes;
// `password` set the first of several words and dropped the others silently, or the part of its word
// before a NUL byte.
TEST_F(CommandInterpreterTest, WordsAreTakenWholeOrRefused)
{
    std::string longText;
    for (int32_t i = 0; longText.size() < 1000; ++i)
        longText += "word" + std::to_string(i) + "\xC3\xA5 ";
    longText.pop_back();
    struct Case {
        std::string text;
        std::vector<int32_t> codes;
        std::string shown;        // the texts of the messages, joined
        const char* password;     // the base's password afterwards
    };
    const Case cases[] = {
        {"message " + longText, {3881, 3881, 3881, 3881}, longText, ""},
        {"message short text", {3881}, "short text", ""},
        {"message \"one//two\"", {3881}, "one\rtwo", ""},
        {"message \"a///b////\"", {3881}, "a\r/b\r\r", ""},
        // Regression: an unquoted "//" inside a word began a comment ("a" alone was shown).
        {"message a//b // not shown", {3881}, "a\rb", ""},
        // A quoted word is a word as written, "//" at its start too; only an unquoted "//" that starts
        // a word begins a comment. Regression: the quoted word and the rest of the line were cut off.
        {"message \"//x\" y", {3881}, "\rx y", ""},
        {"message '//x' \"a //b\" //c", {3881}, "\rx a \rb", ""},
        {"message a \"//\"", {3881}, "a \r", ""},
        {"password \"//secret\"", {}, "", "//secret"},
        // Where nobody sees the notice window, its title goes before the text. Regression: it was lost.
        {"message Done -title Note -seconds 2", {3881}, "Note\rDone", ""},
        // Regression: a count that is no number was taken as 0, and an option without its value as
        // empty, in silence; the notice is not shown then.
        {"message a -seconds abc", {3820}, "", ""},
        {"message a -seconds -4", {3820}, "", ""},
        {"message a -title", {3820}, "", ""},
        {"password my secret", {3820}, "", ""},
        {"password \"my secret\"", {}, "", "my secret"},
        // Regression: a NUL byte cut the password short where it stood, and the base took "ab".
        {std::string("password \"ab\0cd\"", 16), {8683}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        std::unique_ptr<Base> base = OpenSmallBase();
        messages.codes.clear();
        messages.texts.clear();
        RunCommandText(*base, c.text);
        EXPECT_EQ(messages.codes, c.codes);
        if (!c.shown.empty()) {
            std::string shown;
            for (const std::string& text : messages.texts)
                shown += text;
            EXPECT_EQ(shown, c.shown);
        }
        String password;
        base->Protection().PasswordText(password);
        EXPECT_EQ(std::string(password.View()), c.password);
    }
}

// Where a user attends the messages (the desktop), a notice is the display's timed message with its
// title and seconds, and the handlers only note it; where nobody does, it is reported as any message
// and nothing waits for it. Regression: both options were read and dropped.
TEST_F(CommandInterpreterTest, MessageShowsItsTitleAndSecondsWhereAUserAttends)
{
    class TimedMessages final : public DisplayServices {
    public:
        bool HasDisplay() const override { return true; }
        void Beep() override {}
        void FlushFrontWindow() override {}
        void BringApplicationToFront() override {}
        int32_t PresentAlert(const Message& message, const String&) override { return message.answer; }
        void ShowTimedMessage(const char* text, const char* title, int32_t seconds) override
        {
            shown.push_back(std::string(text) + "|" + title + "|" + std::to_string(seconds));
        }
        std::vector<std::string> shown;
    };
    class Attended final : public MessageHandler {
    public:
        void NoteMessage(const Message& message) override { noted.push_back(message.code); }
        int32_t ShowMessage(const Message& message) override
        {
            reported.push_back(message.code);
            return message.answer;
        }
        int32_t IsUnattended() override { return 0; }
        std::vector<int32_t> noted;
        std::vector<int32_t> reported;
    };
    struct Case {
        const char* command;
        const char* shown;  // text|title|seconds
    };
    const Case cases[] = {
        {"message \"Backup done\" -title Note -seconds 5", "Backup done|Note|5"},
        {"message Hello", "Hello||0"},
        {"MESSAGE -SECONDS 3 Hi -Title \"Two words\" there", "Hi there|Two words|3"},
        {"message \"one//two\" -seconds 0", "one\rtwo||0"},
        {"message -title Empty", nullptr},  // no text: nothing is shown
    };
    TimedMessages display;
    ScopedService<DisplayServices> displayScope{&display};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::unique_ptr<Base> base = OpenSmallBase();
        display.shown.clear();
        Attended attended;
        RunCommandText(*base, c.command);
        EXPECT_EQ(display.shown, c.shown != nullptr ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
        EXPECT_EQ(attended.noted, c.shown != nullptr ? std::vector<int32_t>{3881} : std::vector<int32_t>{});
        EXPECT_TRUE(attended.reported.empty());
    }
    // Nobody attends: the message goes to the handlers, and no notice waits.
    std::unique_ptr<Base> base = OpenSmallBase();
    display.shown.clear();
    messages.codes.clear();
    RunCommandText(*base, "message Hello -title Note -seconds 5");
    EXPECT_TRUE(display.shown.empty());
    EXPECT_EQ(messages.codes, std::vector<int32_t>{3881});
}

// The log: every command leaves its indentation where it found it, and no password is written.
// Regression: each import left the log two levels deeper, and "-pw" passwords went into the log.
TEST_F(CommandInterpreterTest, TheLogKeepsItsLevelAndNoPasswords)
{
    std::unique_ptr<Base> base = OpenSmallBase();
    folder.Write("in-1.vkx", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "61\tNew", "##End"}));
    std::string log = folder.Path("log.txt");
    base->SetLogFile(log.c_str(), LogFileOpen::Replace);
    RunCommandText(*base, "import in-1.vkx -pw SECRET\rimport 'in-1.vkx' -PW \"two words\"\rnewComponent Accounts 80 X\r"
                          "newComponent Accounts 81 Y");
    base->SetLogFile("", LogFileOpen::Replace);
    std::string text = folder.Read("log.txt");
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
    EXPECT_EQ(text.find("two words"), std::string::npos) << text;
    EXPECT_NE(text.find("command: import in-1.vkx -pw ****"), std::string::npos) << text;
    EXPECT_NE(text.find("command: import 'in-1.vkx' -PW ****"), std::string::npos) << text;
    std::vector<std::string> indents;
    for (size_t at = text.find("command: "); at != std::string::npos; at = text.find("command: ", at + 1)) {
        size_t lineStart = text.rfind('\n', at);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        indents.push_back(text.substr(lineStart, at - lineStart));
    }
    ASSERT_EQ(indents.size(), 4u) << text;
    for (const std::string& indent : indents)
        EXPECT_EQ(indent, indents.front()) << text;
}

// Regression: a base whose commands section imports the base's own file read itself into itself,
// doubling its cards on every open; the file being read is refused with 3826.
TEST_F(CommandInterpreterTest, ABaseNeverImportsItselfWhileItIsRead)
{
    std::string path = folder.Write("self.vkx", SmallBaseText({"##Commands", "import self.vkx", "newComponent Accounts 90 After", ""}));
    messages.codes.clear();
    Base* base = OpenBaseFile(FilePath(path), nullptr, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(messages.codes, std::vector<int32_t>{3826});
    EXPECT_EQ(base->CardCount(), 2);
    EXPECT_NE(Find(*base, "90"), nullptr);  // the command stops, the text goes on
    EXPECT_TRUE(CloseBase(base, CloseMode::WindowsOnly));
}

// `modify` gives a subset's key the rest of the line as one text. Regression: the words were fields
// of their own, so "modify Big F cards A" set the formula "cards" (refused, 4707).
TEST_F(CommandInterpreterTest, ModifyGivesASubsetTheWholeText)
{
    struct Case {
        const char* text;
        std::vector<int32_t> codes;
        int32_t formulaOps;
        const char* notes;
    };
    const Case cases[] = {
        {"modify Big F cards A", {}, 2, ""},
        {"modify Big F \"cards A\"", {}, 2, ""},
        {"modify Big F A", {}, 1, ""},
        {"modify Big F cards", {4707}, 0, ""},
        {"modify Big N two  words", {}, 1, "two words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Base> base = OpenSmallBase({"##Subset\tBig", "VN\tA", "F\tA", ""});
        ASSERT_NE(base->Subsets().FindByName("Big"), nullptr);
        messages.codes.clear();
        RunCommandText(*base, c.text);
        EXPECT_EQ(messages.codes, c.codes);
        Subset* big = base->Subsets().FindByName("Big");
        EXPECT_EQ(big->Formula().OpCount(), c.formulaOps);
        EXPECT_STREQ(big->Notes() != nullptr ? big->Notes() : "", c.notes);
    }
}

TEST_F(CommandInterpreterTest, NewComponentKeepsHostCodesUniqueAndMarksTheBaseModified)
{
    std::unique_ptr<Base> base = OpenSmallBase();
    ASSERT_FALSE(base->IsModified());
    RunCommandText(*base, "newComponent Accounts 13 Safe H11");
    EXPECT_EQ(messages.codes, std::vector<int32_t>{3314});
    Component* added = Find(*base, "13");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->host, nullptr);
    EXPECT_TRUE(base->IsModified());
}

TEST_F(CommandInterpreterTest, DimOptionsSetNamesAndDefaultRestoresThem)
{
    {
        // A refused word leaves every option as it was. Regression: the letter was dropped in silence
        // and the rest applied.
        std::unique_ptr<Base> base = OpenSmallBase();
        RunCommandText(*base, "dimOptions Accounts -plural Konton -textcase Q");
        EXPECT_EQ(messages.codes, std::vector<int32_t>{3820});
        String name;
        base->DimensionPluralName(1, name);
        EXPECT_STREQ(name.CStr(), "Accounts");
        messages.codes.clear();
    }
    std::unique_ptr<Base> base = OpenSmallBase();
    RunCommandText(*base, "dimOptions Accounts -singular Konto -plural Konton -strings CT");
    String name;
    base->DimensionPluralName(1, name);
    EXPECT_STREQ(name.CStr(), "Konton");
    EXPECT_EQ(base->GetDimension(1).Display(), 3);
    RunCommandText(*base, "dimOptions Konton -plural default -strings T");
    EXPECT_EQ(base->GetDimension(1).PluralNameField(), nullptr);
    EXPECT_EQ(base->GetDimension(1).Display(), 2);
    EXPECT_TRUE(messages.codes.empty());
}

TEST_F(CommandInterpreterTest, SortComponentsReversesTheChildren)
{
    std::unique_ptr<Base> base = OpenSmallBase();
    RunCommandText(*base, "sortComponents Accounts 1 -reverse");
    Component* parent = Find(*base, "1");
    ASSERT_NE(parent, nullptr);
    Component* first = parent->FirstChild(base->ComponentPool());
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->code, "12");
}

TEST_F(CommandInterpreterTest, MacrosNeverStartThemselvesAgain)
{
    std::unique_ptr<Base> base = OpenSmallBase();
    Macro* self = base->Macros().Create("Self");
    self->SetCommands("newComponent Accounts 30 Once -silent\rexecute Self\rnewComponent Accounts 31 After");
    Macro* ping = base->Macros().Create("Ping");
    ping->SetCommands("execute Pong");
    Macro* pong = base->Macros().Create("Pong");
    pong->SetCommands("execute Ping\rnewComponent Accounts 32 Pong");
    RunCommandText(*base, "execute self\rexecute Ping\rexecute Missing");
    EXPECT_EQ(messages.codes, (std::vector<int32_t>{7106, 7106, 3820}));
    EXPECT_NE(Find(*base, "30"), nullptr);
    EXPECT_NE(Find(*base, "31"), nullptr);  // the outer run went on
    EXPECT_NE(Find(*base, "32"), nullptr);
    EXPECT_FALSE(self->IsRunning());
    EXPECT_FALSE(ping->IsRunning());
}

// A failed command is counted; one that stops the text is followed by 3886, which names the failed
// line and the lines of the commands not run (a macro's and, after it, the text's that executed it),
// and the stop stays pending for the texts outside. A stop that a user chose is not told again.
// Regression: the commands after a failed save were skipped in silence.
TEST_F(CommandInterpreterTest, FailedCommandsAreCountedAndWhatTheyLeftUndoneIsNamed)
{
    struct Case {
        const char* name;
        const char* text;
        bool succeeded;
        std::vector<int32_t> codes;
        std::vector<std::string> notRun;  // the texts of the 3886 messages
        std::vector<const char*> present;
        std::vector<const char*> absent;
        bool stopped;
    };
    const Case cases[] = {
        {"every command succeeds", "newComponent Accounts 40 Forty", true, {}, {}, {"40"}, {}, false},
        // Regression: every numbered message but that of `message` counted as a failure.
        {"a notice is no failure", "newComponent Accounts 13 Safe H11\rmessage done", true, {3314, 3881}, {}, {"13"},
         {}, false},
        // Regression: these did nothing and said nothing.
        {"a command without a word it needs", "newComponent Accounts\rduplicateTemplate One\rexport\r"
         "newComponent Accounts 40 Forty", false, {8604, 8604, 8604}, {}, {"40"}, {}, false},
        {"a case letter not of the set", "dimOptions Accounts -codecase Q\rnewComponent Accounts 40 Forty", false,
         {3820}, {}, {"40"}, {}, false},
        {"a refused word lets the text go on", "launch rockets\rnewComponent Accounts 40 Forty", false, {3819}, {},
         {"40"}, {}, false},
        {"a failed save ends the text", "save nowhere/copy.vkx\r// a comment\rnewComponent Accounts 40 Forty\r\r"
         "newComponent Accounts 41 FortyOne", false, {603, 3886},
         {"Line 1 of “Script”, “save nowhere/copy.vkx”, failed, so the commands on the lines after it were not "
          "run: 3, 5."}, {}, {"40", "41"}, true},
        {"the last command fails", "newComponent Accounts 40 Forty\rsave nowhere/copy.vkx", false, {603}, {}, {"40"},
         {}, true},
        {"a macro that fails stops the text that executed it",
         "execute Failing\rnewComponent Accounts 42 FortyTwo", false, {603, 3886, 3886},
         {"Line 1 of “Failing”, “save nowhere/copy.vkx”, failed, so the commands on the lines after it were not "
          "run: 2.",
          "Line 1 of “Script”, “execute Failing”, failed, so the commands on the lines after it were not run: 2."},
         {}, {"41", "42"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Base> base = OpenSmallBase();
        base->Macros().Create("Failing")->SetCommands("save nowhere/copy.vkx\rnewComponent Accounts 41 FortyOne");
        messages.codes.clear();
        messages.texts.clear();
        EXPECT_EQ(base->RunCommandSource(c.text, "Script"), c.succeeded);
        EXPECT_EQ(messages.codes, c.codes);
        std::vector<std::string> notRun;
        for (size_t i = 0; i < messages.codes.size(); ++i) {
            if (messages.codes[i] == 3886)
                notRun.push_back(messages.texts[i]);
        }
        EXPECT_EQ(notRun, c.notRun);
        for (const char* code : c.present)
            EXPECT_NE(Find(*base, code), nullptr) << code;
        for (const char* code : c.absent)
            EXPECT_EQ(Find(*base, code), nullptr) << code;
        // What stopped the text was told: only the stop is left for the texts outside.
        EXPECT_EQ(IsErrorPending() ? GetPendingError().message.code : 0, c.stopped ? kMessageCancelled : 0);
        ClearError();
    }

    // A user who answers an error with "stop" has chosen: the text ends without a further word.
    std::unique_ptr<Base> base = OpenSmallBase();
    test::AnsweringHandler stop(1);
    EXPECT_FALSE(base->RunCommandSource("launch rockets\rnewComponent Accounts 40 Forty", "Script"));
    EXPECT_EQ(stop.codes, std::vector<int32_t>{3819});
    EXPECT_EQ(Find(*base, "40"), nullptr);
    ClearError();
}

// A command with one word it cannot take as written changes nothing: not the base (its text as it
// would be saved, before and after), not a file, and no window or task is opened or queued; it says
// why by number, and the run fails. Regression rows: each command acted on the words it took and
// refused the others (the fifth word of newComponent ignored, an unknown option told after the
// component was added, a surplus date after the cards were deleted, names deleted up to one not
// found, an export, a save or an import made whole while an option of it was refused).
TEST_F(CommandInterpreterTest, ACommandWithOneRefusedWordChangesNothing)
{
    HeadlessModelServices services;
    ScopedService<ModelServices> scoped(&services);
    struct Case {
        const char* text;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        {"newComponent Accounts 15 Fifteen -loud", {3820}},
        {"newComponent Accounts 15 Fifteen H15 extra", {3820}},
        {"deleteComponent Accounts 2 -loud", {3820}},
        {"deleteComponent Accounts 2 21", {3820}},
        {"sortComponents Accounts 1 -reverse -upward", {3820}},
        {"dimOptions Accounts -singular Konto -textcase Q", {3820}},
        {"deleteCards 240101 240131 240301", {3820}},
        {"deleteMacro Cleanup -loud", {3820}},
        {"deleteMacro Cleanup Nothere", {3820}},
        {"deleteSubset Big -loud", {3820}},
        {"deleteSubset Big Nothere", {3824}},
        {"deleteTemplate \"Sales by card\" Nothere", {3824}},
        {"deleteTemplate -all -loud", {3820}},
        {"duplicateTemplate \"Sales by card\" Copy extra", {3820}},
        {"errorFile log.txt -loud", {3820}},
        {"export \"Sales by card\" out.txt -loud", {3820}},
        {"export -dir . -loud", {3820}},
        {"print \"Sales by card\" extra", {3820}},
        {"openTemplate \"Sales by card\" Big", {3820}},
        {"deleteData base extra", {3820}},
        {"import other.vkx -loud", {3820}},
        {"save copy.vkx -loud", {3820}},
        {"execute Cleanup extra", {3820}},
        {"message shown -loud", {3820}},
        {"beep loud", {3820}},
        {"close Title extra", {3820}},
        {"quit now", {3820}},
        {"signature ABC extra", {3820}},
        {"webvekserver -start -loud", {3820}},
        {"openFile other.vkx extra", {3820}},
        {"openURL http://example.invalid/y extra", {3820}},
        // Regression: a quote the line did not close was taken as closed at its end.
        {"message \"abc", {3820}},
        {"newComponent Accounts 15 \"Fifteen H15", {3820}},
        // Regression: a name the base has already made nothing, and nothing was said.
        {"duplicateTemplate \"Sales by card\" \"Sales by card\"", {8963}},
        {"export -filter [", {8964}},
        // Regression: a port the service may not use was taken where no service runs, and another was
        // started on the old one where it does.
        {"webvekserver -port 80", {3820}},
        {"webvekserver -start -port 65536", {3820}},
    };
    folder.Write("other.vkx", SmallBaseText());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Base> base = OpenSmallBase({"##Templates", "#C\tSales by card", ""});
        ASSERT_NE(base->Subsets().CreateSubset("Big"), nullptr);
        base->Macros().Create("Cleanup")->SetCommands("newComponent Accounts 50 Fifty");
        base->SetModified(false);
        const std::string before = SavedText(*base);
        const int entries = folder.CountEntries();
        messages.codes.clear();
        EXPECT_FALSE(base->RunCommandSource(c.text, "Script"));
        EXPECT_EQ(messages.codes, c.codes);
        EXPECT_EQ(SavedText(*base), before);
        EXPECT_FALSE(base->IsModified());
        EXPECT_EQ(folder.CountEntries(), entries);
        EXPECT_EQ(services.QueuedTasks(), 0);
        EXPECT_FALSE(IsErrorPending());
    }
}

TEST_F(CommandInterpreterTest, DeleteMacroTakesGroupsAndSparesTheRunningMacro)
{
    std::unique_ptr<Base> base = OpenSmallBase();
    for (const char* name : {"Reports: Monthly", "Reports: Yearly", "Reportsx", "Cleanup", "Other"})
        base->Macros().Create(name);
    base->Macros().Find("Cleanup")->SetCommands("deleteMacro -all");
    RunCommandText(*base, "deleteMacro reports\rdeleteMacro Nothing");
    EXPECT_EQ(messages.codes, std::vector<int32_t>{3820});
    EXPECT_EQ(base->Macros().Find("Reports: Monthly"), nullptr);
    EXPECT_NE(base->Macros().Find("Reportsx"), nullptr);
    RunCommandText(*base, "execute Cleanup");
    EXPECT_EQ(base->Macros().Count(), 1);
    EXPECT_NE(base->Macros().Find("Cleanup"), nullptr);
}

TEST_F(CommandInterpreterTest, MacroChainsNestOnlySoDeep)
{
    std::unique_ptr<Base> base = OpenSmallBase();
    // M0 executes M1 ... each a macro of its own, so the running mark does not stop the chain.
    const int32_t count = kMaxCommandNesting + 4;
    for (int32_t i = 0; i < count; ++i) {
        Macro* macro = base->Macros().Create(("M" + std::to_string(i)).c_str());
        macro->SetCommands(("execute M" + std::to_string(i + 1)).c_str());
    }
    RunCommandText(*base, "execute M0");
    EXPECT_EQ(messages.codes, std::vector<int32_t>{3883});
    EXPECT_EQ(CommandNesting(), 0);
}

TEST_F(CommandInterpreterTest, LongLinesAndLongTextsRunOrAreRefused)
{
    std::unique_ptr<Base> base = OpenSmallBase();
    std::string atLimit = "newComponent Accounts 40 ";
    atLimit += std::string(size_t(kMaxCommandLineBytes) - atLimit.size(), 'x');
    std::string beyond = "newComponent Accounts 41 " + std::string(size_t(kMaxCommandLineBytes), 'y');
    RunCommandText(*base, atLimit + "\r" + beyond);
    EXPECT_NE(Find(*base, "40"), nullptr);
    EXPECT_EQ(Find(*base, "41"), nullptr);
    EXPECT_EQ(messages.codes, std::vector<int32_t>{3882});
    std::string many;
    for (int32_t i = 0; i < 200000; ++i)
        many += "// line\r";
    many += "newComponent Accounts 42 Last";
    messages.codes.clear();
    RunCommandText(*base, many);
    EXPECT_NE(Find(*base, "42"), nullptr);
    EXPECT_TRUE(messages.codes.empty());
}

TEST_F(CommandInterpreterTest, ErrorFileTakesErrorsAndAVerboseOneTheCommands)
{
    std::unique_ptr<Base> base = OpenSmallBase();
    RunCommandText(*base, "errorFile errors.txt\rbogus one\rerrorFile -nofile\rbogus two");
    base->CloseErrorFile(ErrorFileClose::Hard);
    std::string errors = folder.Read("errors.txt");
    EXPECT_NE(errors.find("bogus"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("two"), std::string::npos) << errors;

    RunCommandText(*base, "errorFile verbose.txt -verbose -persistent\rnewComponent Accounts 50 Fifty\rbogus three\r"
                          "Password \"s3cret\"");
    base->CloseErrorFile(ErrorFileClose::Soft);
    EXPECT_TRUE(base->HasErrorFile());  // persistent: kept through a soft close
    base->CloseErrorFile(ErrorFileClose::Hard);
    EXPECT_FALSE(base->HasErrorFile());
    std::string verbose = folder.Read("verbose.txt");
    EXPECT_NE(verbose.find("command: newComponent Accounts 50 Fifty"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("Error: "), std::string::npos) << verbose;
    // Regression: the log took every command line as it stood, the password's too.
    EXPECT_NE(verbose.find("command: Password"), std::string::npos) << verbose;
    EXPECT_EQ(verbose.find("s3cret"), std::string::npos) << verbose;
    RunCommandText(*base, "errorFile x.txt -language XX");
    base->CloseErrorFile(ErrorFileClose::Hard);
    EXPECT_EQ(messages.codes.back(), 3820);
}

TEST_F(CommandInterpreterTest, ImportOfAPatternLogsTheCount)
{
    std::unique_ptr<Base> base = OpenSmallBase();
    for (const char* name : {"in-1.vkx", "in-2.vkx"})
        folder.Write(name, TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", std::string("6") + name[3] + "\tNew", "##End"}));
    std::string log = folder.Path("log.txt");
    base->SetLogFile(log.c_str(), LogFileOpen::Replace);
    RunCommandText(*base, "import in-*.vkx");
    base->SetLogFile("", LogFileOpen::Replace);
    RunCommandText(*base, "import missing.vkx\rimport in-1.vkx -s Nonesuch");
    EXPECT_NE(Find(*base, "61"), nullptr);
    EXPECT_NE(Find(*base, "62"), nullptr);
    EXPECT_NE(folder.Read("log.txt").find("2 files imported"), std::string::npos);
    EXPECT_EQ(messages.codes, (std::vector<int32_t>{605, 3825}));
}

TEST_F(CommandInterpreterTest, SaveMakesTheFileTheBasesAndNeverReplacesWhatIsNoBase)
{
    std::unique_ptr<Base> base = OpenSmallBase();
    folder.Write("notes.txt", "my notes\n");
    RunCommandText(*base, "newComponent Accounts 60 Sixty\rsave notes.txt\rsave copy.vkx ZZ");
    EXPECT_EQ(messages.codes, (std::vector<int32_t>{3884, 3820}));
    EXPECT_EQ(folder.Read("notes.txt"), "my notes\n");
    // Regression: a save with an option refused was made all the same.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("copy.vkx")));
    EXPECT_TRUE(base->IsModified());
    RunCommandText(*base, "save copy.vkx");
    EXPECT_EQ(base->Path().Text(), folder.Path("copy.vkx"));
    EXPECT_FALSE(base->IsModified());
    Base copy{FilePath(folder.Path("copy.vkx")), 0};
    ASSERT_TRUE(LoadOwnFile(copy, nullptr, 0));
    EXPECT_NE(copy.GetDimension(1).FindByCode("60"), nullptr);
}

// A base read incomplete keeps its file: saved over it, the next open would no longer know it is
// damaged (8605, the file's bytes as they were), whether the commands came with the file or not; a
// save to another file takes the base there, and that file is whole. Regression: the command replaced
// the file, where vek-tool save refused.
TEST_F(CommandInterpreterTest, ABaseReadIncompleteIsNeverSavedOverItsFile)
{
    std::string cut = SmallBaseText();
    cut.resize(cut.rfind("##End"));
    const std::string withCommands = cut + "##Commands\rnewComponent Accounts 80 Eighty\rsave cut.vkx\r";
    folder.Write("cut.vkx", withCommands);
    Base* opened = OpenBaseFile(FilePath(folder.Path("cut.vkx")), nullptr, 0);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(messages.codes, (std::vector<int32_t>{3829, 8605}));
    EXPECT_EQ(folder.Read("cut.vkx"), withCommands);
    EXPECT_TRUE(FileCommandsFailed(*opened));
    EXPECT_TRUE(CloseBase(opened, CloseMode::WindowsOnly));

    folder.Write("cut.vkx", cut);
    Base base{FilePath(folder.Path("cut.vkx")), 0};
    ASSERT_TRUE(LoadOwnFile(base, nullptr, 0));
    messages.codes.clear();
    EXPECT_FALSE(base.RunCommandSource("save ./cut.vkx", "Script"));
    EXPECT_EQ(messages.codes, std::vector<int32_t>{8605});
    EXPECT_EQ(folder.Read("cut.vkx"), cut);
    messages.codes.clear();
    EXPECT_TRUE(base.RunCommandSource("save whole.vkx\rnewComponent Accounts 81 EightyOne\rsave whole.vkx", "Script"));
    EXPECT_EQ(messages.codes, std::vector<int32_t>{});
    EXPECT_EQ(base.Path().Text(), folder.Path("whole.vkx"));
    EXPECT_NE(folder.Read("whole.vkx").find("81\tEightyOne"), std::string::npos);
    EXPECT_EQ(folder.Read("cut.vkx"), cut);

    // The desktop's Save and Save As (and a save setup) refuse it alike: the same file, told by 8605.
    Base again{FilePath(folder.Path("cut.vkx")), 0};
    ASSERT_TRUE(LoadOwnFile(again, nullptr, 0));
    EXPECT_FALSE(SaveBase(again));
    EXPECT_TRUE(IsErrorPending());
    EXPECT_EQ(GetPendingError().message.code, 8605);
    ClearError();
    EXPECT_FALSE(SaveBaseToPath(again, FilePath(folder.Path("./cut.vkx")), nullptr));
    EXPECT_EQ(GetPendingError().message.code, 8605);
    ClearError();
    EXPECT_EQ(folder.Read("cut.vkx"), cut);
}

TEST_F(CommandInterpreterTest, ABaseRunsItsCommandsAndStartupMacrosWhenOpened)
{
    std::unique_ptr<Base> withCommands = OpenSmallBase({"##Commands", "newComponent Accounts 70 Seventy", ""});
    EXPECT_NE(Find(*withCommands, "70"), nullptr);
    EXPECT_TRUE(withCommands->IsModified());  // what the commands changed is not lost on closing
    EXPECT_FALSE(FileCommandsFailed(*withCommands));

    // An error that stops the commands is told with the command it left unrun, and the base stays
    // open without it pending; the failure is kept for the program's exit status.
    messages.codes.clear();
    std::string path = folder.Write("stops.vkx", SmallBaseText({"##Commands", "save no-such-folder/x.vkx", "newComponent Accounts 72 Never", ""}));
    Base* stopped = OpenBaseFile(FilePath(path), nullptr, 0);
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(messages.codes, (std::vector<int32_t>{603, 3886}));
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(Find(*stopped, "72"), nullptr);
    EXPECT_TRUE(FileCommandsFailed(*stopped));

    // Opened to be looked at (vek-tool), a base keeps its commands without running them.
    std::string keptPath = folder.Write("kept.vkx", SmallBaseText({"##Commands", "newComponent Accounts 73 Kept", ""}));
    Base* kept = OpenBaseFile(FilePath(keptPath), nullptr, kReadSkipCommands);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Find(*kept, "73"), nullptr);
    EXPECT_FALSE(kept->IsModified());
    EXPECT_TRUE(CloseBase(kept, CloseMode::WindowsOnly));
    EXPECT_TRUE(CloseBase(stopped, CloseMode::WindowsOnly));

    std::unique_ptr<Base> withMacro =
        OpenSmallBase({"##Macro\tStart", "M\tnewComponent Accounts 71 Started", "A-", "S+", "P-", ""});
    EXPECT_NE(Find(*withMacro, "71"), nullptr);
}

TEST_F(CommandInterpreterTest, CloseAndQuitAreOnlyQueued)
{
    HeadlessModelServices services;
    ScopedService<ModelServices> scoped(&services);
    std::unique_ptr<Base> base = OpenSmallBase();
    RunCommandText(*base, "close\rquit");
    EXPECT_EQ(services.QueuedTasks(), 2);
    EXPECT_FALSE(services.QuitRequested());
}

// The script of tests/fixtures/commands uses every command that needs no window; the base it saves
// is compared byte for byte with the expected one.
TEST_F(CommandInterpreterTest, TheFixtureScriptGivesTheExpectedBase)
{
    std::string fixtures = std::string(VEK_SOURCE_DIR) + "/tests/fixtures/commands/";
    for (const char* name : {"shop.vkx", "extra-1.vkx", "extra-2.vkx"})
        folder.Write(name, ScratchFolder::ReadFileBytes(fixtures + name));
    std::string script = ScratchFolder::ReadFileBytes(fixtures + "script.txt");
    Base base{FilePath(folder.Path("shop.vkx")), 0};
    ASSERT_TRUE(LoadOwnFile(base, nullptr, 0));
    // Its words that are refused on purpose (a host code taken, a subset that is not there) count as
    // failed commands; they do not end the script.
    EXPECT_FALSE(base.RunCommandSource(script, "script.txt"));
    base.CloseErrorFile(ErrorFileClose::Hard);
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(folder.Read("result.vkx"), ScratchFolder::ReadFileBytes(fixtures + "expected.vkx"));
    EXPECT_EQ(base.Path().Text(), folder.Path("result.vkx"));
    std::string errors = folder.Read("errors.txt");
    EXPECT_NE(errors.find("Imported and cleaned"), std::string::npos) << errors;
    EXPECT_EQ(base.GetDimension(1).FindByCode("9999"), nullptr);  // after quit nothing ran
}

// Commands reach the base's subsets and templates by name: deleted one by one, by pattern or all,
// duplicated under a new path, and modified by one definition line.
TEST_F(CommandInterpreterTest, SubsetsAndTemplatesAreReachedByName)
{
    std::unique_ptr<Base> base = OpenSmallBase();
    ASSERT_NE(base->Subsets().CreateSubset("Big"), nullptr);
    ASSERT_NE(base->Subsets().CreateSubset("Small"), nullptr);
    ASSERT_NE(base->Templates().Insert(base->NewTemplate(TemplateKind::Cards), "Reports: Sales"), nullptr);
    ASSERT_NE(base->Templates().Insert(base->NewTemplate(TemplateKind::Lines), "Reports: Costs"), nullptr);
    ASSERT_NE(base->Templates().Insert(base->NewTemplate(TemplateKind::Lines), "Other"), nullptr);

    RunCommandText(*base, "modify big N\tlarge\rmodify \"Reports: Sales\" xN\tchecked\r"
                          "duplicateTemplate \"Reports: Sales\" \"Copies: Sales\"\rdeleteSubset Small Missing");
    EXPECT_EQ(messages.codes, (std::vector<int32_t>{3824}));
    ASSERT_NE(base->Subsets().FindByName("Big"), nullptr);
    EXPECT_STREQ(base->Subsets().FindByName("Big")->Notes(), "large");
    // A name of nothing among the names deletes none of them.
    EXPECT_NE(base->Subsets().FindByName("Small"), nullptr);
    auto* copy = dynamic_cast<AnalysisTemplate*>(base->FindTemplate("Copies: Sales"));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->NotesText(), "checked");

    messages.codes.clear();
    RunCommandText(*base, "deleteTemplate Reports\rdeleteTemplate -filter \"Copies: Sales\"\rdeleteSubset -all");
    EXPECT_TRUE(messages.codes.empty());
    EXPECT_EQ(base->FindTemplate("Reports: Sales"), nullptr);
    EXPECT_EQ(base->FindTemplate("Copies: Sales"), nullptr);
    EXPECT_NE(base->FindTemplate("Other"), nullptr);
    EXPECT_EQ(base->Subsets().Count(), 0);
}

// Regression: `modify` read its line into the template in place: a key the kind does not read
// ("W x 1") or a value its reader cannot take as written ("BD40 11" dropped the selection's line,
// "PL X", "FS Q") changed nothing, or part of the template, in silence. Each is refused with 3820 and
// the line, and the template's definition stays byte for byte; a line taken as written changes it.
TEST_F(CommandInterpreterTest, ModifyRefusesALineTheTemplateCannotTakeAsWritten)
{
    struct Case {
        const char* path;
        const char* line;
        bool taken;
    };
    const Case cases[] = {
        {"Sales", "W x 1", false},
        {"Sales", "BD40 11", false},
        {"Sales", "BD2x 11", false},
        {"Sales", "BVa >0", false},
        {"Sales", "BC abc def", false},
        {"Sales", "BC 240230", false},
        {"Sales", "P QQ,V9", false},
        {"Sales", "xed 3", false},
        {"Months", "PL X", false},
        {"Months", "W x 1", false},
        {"Months", "VF A", false},  // a row's key: there is no row it sets
        {"Tree", "FS Q", false},
        {"Tree", "L X", false},
        {"Tree", "W x 1", false},
        {"Sales", "BD2 12", true},
        {"Sales", "BC 240101 240131", true},
        {"Months", "PL Q", true},
        {"Tree", "L B", true},
    };
    auto definition = [](const Template& node) {
        TextWriter writer;
        node.WriteDefinition(writer);
        return std::string(writer.BufferedBytes());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " " << c.line);
        std::unique_ptr<Base> base = OpenSmallBase({"##Templates", "#C\tSales", "BD2\t11", "#T\tMonths", "VN\tA",
                                                   "PL\tM", "#R\tTree", "FN\tShare", "FS\tB", ""});
        Template* node = base->FindTemplate(c.path);
        ASSERT_NE(node, nullptr);
        const std::string before = definition(*node);
        messages.codes.clear();
        messages.texts.clear();
        RunCommandText(*base, std::string("modify ") + c.path + " " + c.line);
        if (c.taken) {
            EXPECT_TRUE(messages.codes.empty()) << messages.texts.front();
            EXPECT_NE(definition(*node), before);
            continue;
        }
        ASSERT_EQ(messages.codes, std::vector<int32_t>{3820});
        EXPECT_NE(messages.texts[0].find(c.line), std::string::npos) << messages.texts[0];
        EXPECT_EQ(definition(*node), before);
        ClearError();
    }
}

}  // namespace
}  // namespace vek
