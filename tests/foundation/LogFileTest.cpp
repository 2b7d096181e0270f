// Tests of LogFileHandler: entries and their indents, headers, appending, messages and pending errors.
#include "foundation/messages/LogFileHandler.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/services/Clock.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/streams/MemoryByteFile.h"
#include "support/InMemoryFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"

namespace vek {
namespace {

// Lines() strips this prefix before splitting, and the first test requires every new log to begin
// with it; in an appended log the old content comes first.
const std::string kBom = "\xEF\xBB\xBF";
// Shapes of lines: "#" stands for any digit, "?" for any one byte, every other byte for itself.
const std::string kDateTime = "####-##-## ##:##:##";

// Any length mismatch fails at once, so a shape must have exactly as many bytes as the line; a
// multi-byte UTF-8 character in the line needs that many bytes in the shape. Example: "12:05:09"
// has the shape "##:##:##", but "1a" does not have the shape "##".
bool HasShape(const std::string& line, const std::string& shape)
{
    if (line.size() != shape.size())
        return false;
    for (size_t i = 0; i < line.size(); ++i) {
        bool digit = line[i] >= '0' && line[i] <= '9';
        // A '#' demands a digit. Any other shape byte passes if it is '?' or equals the line's
        // byte, so a literal '#' in a shape can never match itself.
        if (shape[i] == '#' ? !digit : shape[i] != '?' && shape[i] != line[i])
            return false;
    }
    return true;
}

// The logs are written to the in-memory files (MemoryByteFile.h), emptied after each test.
class LogFileTest : public ::testing::Test {
protected:
    // English is set because the expected header words, such as "Logfile created at", are the
    // English ones.
    void SetUp() override
    {
        ClearError();
        SetUiLanguage(0);
    }
    // Emptying the in-memory files gives the next test no leftover log to append to or replace.
    // The UI language is restored because the header test changes it.
    void TearDown() override
    {
        MemoryFiles().Clear();
        ClearError();
        SetUiLanguage(0);
    }

    // A missing file reads as "", the same as an empty one; use Exists() to tell the two apart.
    static std::string Read(const std::string& file) { return MemoryFiles().Get(file).value_or(""); }
    static bool Exists(const std::string& file) { return MemoryFiles().Get(file).has_value(); }
    static void Write(const std::string& file, const std::string& content) { MemoryFiles().Put(file, content); }
    // The lines of a log without its byte-order mark.
    static std::vector<std::string> Lines(std::string content)
    {
        // rfind at position 0 only finds a match that starts the string, so this tests for the
        // prefix.
        if (content.rfind(kBom, 0) == 0)
            content.erase(0, kBom.size());
        std::vector<std::string> lines;
        std::string line;
        std::istringstream in(content);
        // getline drops each '\n', and a final newline yields no extra empty element. An empty
        // line in the middle still comes back as "", and a last line without an end is still
        // returned.
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }
    static void ExpectShape(const std::string& line, const std::string& shape)
    {
        EXPECT_TRUE(HasShape(line, shape)) << "line:  " << line << "\nshape: " << shape;
    }

    // The trailing slash lets the tests build both file paths and "a folder/", which names no
    // file.
    std::string folder = "/logs/";
    std::string path = folder + "run.log";
};

TEST_F(LogFileTest, EntriesAreIndentedTwoBlanksPerLevelAndShapedByFlags)
{
    struct Entry {
        const char* text;
        int32_t flags;
        const char* expected;  // the shape of the line(s) written, "\n" between lines
    };
    // Trace of the levels: "start" is written at 0 and raises the level to 1. "one deep" is
    // written at 1 and raises it to 2. Everything from "two deep" to "spaced" is written at 2
    // (four blanks); kLogNoIndent only puts that one line at the margin. "back" first drops the
    // level to 1. The textless entry drops it to 0. "level 0" tries to go lower and stays at 0.
    const Entry entries[] = {
        {"start", kLogIndentAfter | 0x2A, "start"},  // the low byte is the caller's
        {"one deep", kLogIndentAfter, "  one deep"},
        {"two deep", 0, "    two deep"},
        {"margin", kLogNoIndent, "margin"},
        {"labelled", kLogWithLabel, "    [L] labelled"},
        {"timed", kLogWithTime, "    timed at ##:##:##"},
        {"tabs cut\t\t", 0, "    tabs cut"},
        {"spaced", kLogEmptyLineAfter, "    spaced\n"},
        {"back", kLogOutdentBefore, "  back"},
        {nullptr, kLogOutdentBefore, nullptr},  // no text: only the flags
        {"level 0", kLogOutdentBefore, "level 0"},  // not below 0
        {"still 0", 0, "still 0"},
    };
    {
        LogFileHandler log(path, false);
        log.SetLabel("[L] ");
        for (const Entry& entry : entries)
            log.WriteEntry(entry.text, entry.flags);
        // A final level of 0 confirms that the extra outdent was ignored and did not go negative.
        EXPECT_EQ(log.Indent(), 0);

        // The log is still open here, so this checks what has reached the file before the log
        // closes.
        std::string content = Read(path);
        ASSERT_EQ(content.rfind(kBom, 0), 0u) << "a new log starts with the byte-order mark";
        std::vector<std::string> lines = Lines(content);
        ASSERT_FALSE(lines.empty());
        ExpectShape(lines[0], "Logfile created at " + kDateTime);
        // "Logfile created at " is 19 bytes, so the rest of the line must be exactly the date and
        // time that CreatedText() returns.
        EXPECT_EQ(lines[0].substr(19), log.CreatedText());
        // Index 0 is the header, so entry lines start at 1.
        size_t next = 1;
        for (const Entry& entry : entries) {
            if (!entry.expected)
                continue;
            SCOPED_TRACE(entry.text);
            std::stringstream expected(entry.expected);
            std::string shape;
            // An expected value with several lines is split on '\n', and each piece is checked
            // against the next line of the file in order.
            while (std::getline(expected, shape)) {
                ASSERT_LT(next, lines.size());
                ExpectShape(lines[next++], shape);
            }
            // getline yields no empty piece after a trailing '\n', so the empty line written by
            // kLogEmptyLineAfter is checked here instead.
            if (std::string(entry.expected).back() == '\n') {
                ASSERT_LT(next, lines.size());
                EXPECT_EQ(lines[next++], "");
            }
        }
        // There is no closing line yet because the handler still exists.
        EXPECT_EQ(next, lines.size()) << "every entry is on disk before the log is closed";
    }
    // Destroying the handler at the end of the block appends the closing line last.
    std::vector<std::string> lines = Lines(Read(path));
    ExpectShape(lines.back(), "Logfile closed at " + kDateTime);
}

TEST_F(LogFileTest, HeaderWordsComeFromTheLogsLanguageWithoutALabel)
{
    {
        // The language in force at construction is kept by the log. Switching back to English
        // right away shows that later UI language changes do not alter its header words.
        SetUiLanguage(12);  // Svenska at construction
        LogFileHandler log(path, false);
        SetUiLanguage(0);
        EXPECT_EQ(log.Language(), 12);
        log.AdjustIndent(2);
        log.WriteEntry("entry", 0);
    }
    std::vector<std::string> lines = Lines(Read(path));
    // Three lines: the header, the entry and the closing line.
    ASSERT_EQ(lines.size(), 3u);
    ExpectShape(lines[0], "Loggfil skapad " + kDateTime);
    EXPECT_EQ(lines[1], "    entry");
    // The closing line uses the level left by AdjustIndent(2), which is four blanks.
    ExpectShape(lines[2], "    Loggfil stängd " + kDateTime);  // at the current level
}

TEST_F(LogFileTest, FirstEntryReplacesTheFileUnlessAppending)
{
    Write(path, "old run\n");
    {
        LogFileHandler log(path, false);
        // Constructing the handler does not touch the file; the old content survives until the
        // first entry.
        EXPECT_EQ(Read(path), "old run\n") << "nothing happens before the first entry";
        log.WriteEntry("new", 0);
    }
    std::vector<std::string> replaced = Lines(Read(path));
    // The old line is gone, leaving only the header, "new" and the closing line.
    ASSERT_EQ(replaced.size(), 3u);
    EXPECT_EQ(replaced[1], "new");

    Write(path, "old run\n");
    {
        LogFileHandler log(path, true);
        log.WriteEntry("added", 0);
    }
    std::string content = Read(path);
    ASSERT_EQ(content.rfind("old run\n\n", 0), 0u) << "an empty line sets the new run off: " << content;
    std::vector<std::string> lines = Lines(content);
    // Five lines: "old run", the separating empty line, the header, "added" and the closing line.
    ASSERT_EQ(lines.size(), 5u);
    ExpectShape(lines[2], "Logfile created at " + kDateTime);
    EXPECT_EQ(lines[3], "added");
}

TEST_F(LogFileTest, LogWithoutEntriesEmptiesTheOldFileUnlessAppending)
{
    struct Case {
        bool append;
        std::string expected;
    };
    // With no entries, a replacing log still empties the existing file to "", while an appending
    // log leaves it byte for byte.
    for (const Case& c : {Case{false, ""}, Case{true, "old run\n"}}) {
        SCOPED_TRACE(c.append);
        Write(path, "old run\n");
        { LogFileHandler log(path, c.append); }
        EXPECT_EQ(Read(path), c.expected);
    }
    // A missing file is not created.
    std::string missing = folder + "never.log";
    { LogFileHandler log(missing, false); }
    EXPECT_FALSE(Exists(missing));
}

TEST_F(LogFileTest, FileStaysOpenBetweenEntries)
{
    LogFileHandler log(path, false);
    log.WriteEntry("first", 0);
    std::string moved = folder + "moved.log";
    // The rename happens between two entries of the same handler.
    ASSERT_TRUE(MemoryFiles().Rename(path, moved));
    log.WriteEntry("second", 0);
    // The second entry went to the renamed file, so the handler kept its open file instead of
    // creating a new one at the old path.
    EXPECT_FALSE(Exists(path)) << "the log was opened again";
    std::vector<std::string> lines = Lines(Read(moved));
    // Three lines: the header, "first" and "second"; there is no closing line while the log is
    // open.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "second");
}

TEST_F(LogFileTest, MessagesAreLoggedWithTheLabelAndPassedOn)
{
    // The catcher is constructed before the log, so it sits below the log on the handler stack.
    MessageCatcher below;
    {
        LogFileHandler log(path, false);
        log.SetLabel("> ");
        Message message;
        message.code = message::kCannotOpen;
        message.answer = 1;
        // The carriage return inside the argument shows up as a blank in the logged line ("a
        // b.txt").
        message.AddText("a\rb.txt");
        // The log starts out unattended. It logs the message, answers with the message's preset
        // answer and keeps it from the catcher below.
        EXPECT_EQ(ReportMessage(message), 1) << "unattended: the preset answer";
        EXPECT_EQ(below.Code(), 0) << "an unattended log shows nothing below it";
        EXPECT_EQ(QueryUnattended(), 1);

        Message untitled;
        untitled.code = 32000;  // no text: nothing is written
        // Four lines in the file show that a code without a text adds no line at all.
        ReportMessage(untitled);

        log.SetUnattended(false);
        // Once the log is no longer unattended, QueryUnattended reaches the catcher, which answers
        // 1. The next message is then both logged and passed on.
        EXPECT_EQ(QueryUnattended(), 1) << "asks the catcher below";
        message.code = message::kReadFailed;
        ReportMessage(message);
        EXPECT_EQ(below.Code(), message::kReadFailed);
    }
    std::vector<std::string> lines = Lines(Read(path));
    ASSERT_EQ(lines.size(), 4u);
    ExpectShape(lines[0], "Logfile created at " + kDateTime);  // the literal: a label is set
    EXPECT_EQ(lines[1], "> The file “a b.txt” could not be opened.");
    EXPECT_EQ(lines[2], "> The file “a b.txt” could not be read.");
    ExpectShape(lines[3], "Logfile closed at " + kDateTime);
}

TEST_F(LogFileTest, WritingKeepsTheCallersPendingErrorAlsoWhenTheFileCannotBeOpened)
{
    // A path ending in a slash cannot be opened as a file, so every entry written to it is lost.
    const std::string unreachable = folder + "a folder/";  // names no file
    for (const std::string& file : {path, unreachable}) {
        SCOPED_TRACE(file);
        // The pending error is set before the log is used. After the log has been created, written
        // and destroyed, its code and first text argument must be unchanged.
        SetErrorCode(message::kWriteFailed);
        GetPendingError().message.AddText("data.vek");
        {
            LogFileHandler log(file, false);
            log.WriteEntry("entry", kLogIndentAfter);
            // Indent 1 even on the unreachable path shows that kLogIndentAfter is applied when the
            // entry cannot be written.
            EXPECT_EQ(log.Indent(), 1) << "flags apply even when the entry is lost";
        }
        EXPECT_TRUE(IsErrorPending());
        EXPECT_EQ(GetPendingError().message.code, message::kWriteFailed);
        EXPECT_STREQ(GetPendingError().message.texts[0], "data.vek");
        // The error is cleared so the next path starts from the same state.
        ClearError();
    }
    EXPECT_FALSE(Exists(unreachable));
}

// Regression: a log that could not be opened or written (a read-only folder, a full disk) swallowed
// every message, so a run failed without a word. It tells once that it is broken, then passes every
// message on to the handlers below it.
TEST_F(LogFileTest, ABrokenLogIsToldOnceAndPassesEveryMessageOn)
{
    // Records each code that reaches the bottom of the stack and returns the message's preset
    // answer.
    struct Recorder : MessageHandler {
        int32_t ShowMessage(const Message& message) override
        {
            codes.push_back(message.code);
            return message.answer;
        }
        std::vector<int32_t> codes;
    };
    struct Case {
        const char* name;
        std::string file;
        // A capacity of 0 lets no byte be written, which simulates a full disk. The writable case
        // uses -1, and -1 is also restored after the loop.
        int64_t capacity;
    };
    const Case cases[] = {
        {"full disk", path, 0},
        {"no such folder", folder + "a folder/", -1},
        {"writable", path, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFiles().Clear();
        MemoryFiles().SetCapacity(c.capacity);
        Recorder below;
        {
            LogFileHandler log(c.file, false);
            for (int32_t code : {message::kCannotOpen, message::kReadFailed}) {
                Message message;
                message.code = code;
                message.AddText("a.txt");
                ReportMessage(message);
            }
            // Only the writable case leaves the log working.
            bool broken = std::string(c.name) != "writable";
            EXPECT_EQ(log.IsBroken(), broken);
            // A broken log passes kErrorFileBroken on once, ahead of the two messages. A working
            // log is unattended, so it keeps both messages and nothing reaches the recorder.
            if (broken)
                EXPECT_EQ(below.codes, (std::vector<int32_t>{message::kErrorFileBroken, message::kCannotOpen, message::kReadFailed}));
            else
                EXPECT_TRUE(below.codes.empty());
        }
        // The failed writes leave no pending error behind in any case.
        EXPECT_FALSE(IsErrorPending());
    }
    // The capacity is reset so later tests can write to the in-memory files.
    MemoryFiles().SetCapacity(-1);
}

TEST_F(LogFileTest, EmptyPathWritesNothing)
{
    LogFileHandler log("", false);
    log.WriteEntry("entry", kLogIndentAfter);
    // Unlike the unreachable path above, an empty path keeps the level at 0; the flags are not
    // applied either.
    EXPECT_EQ(log.Indent(), 0);
    EXPECT_EQ(MemoryFiles().FileCount(), 0);
}

TEST_F(LogFileTest, ElapsedTimeWording)
{
    String text;
    text.AssignCStr("Loaded 12 cards");
    // A clock that stands still: on a loaded machine the real one moved on between the two readings.
    ManualClock still;
    // The manual clock is advanced to 10000 ms and registered as the Clock service for this scope
    // only.
    still.AdvanceMs(10'000);
    ScopedService<Clock> registered(&still);
    // The start is set 1500 ms before the current reading, so the elapsed time is 1.5 seconds.
    AppendElapsedSeconds(text, CurrentTimeMs() - 1500);
    // The '?' accepts any decimal separator and the two '#' accept the digits after it, so both
    // "1.500" and "1,500" match.
    ExpectShape(text.CStr(), "Loaded 12 cards in 1?5## seconds");
}

}  // namespace
}  // namespace vek
