// Tests of Message and its handlers: arguments, formatting, catching, alerts and pending errors.
#include "foundation/messages/Message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/messages/AlertMessageHandler.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/services/DisplayServices.h"
#include "foundation/strings/HeapText.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"

namespace vek {
namespace {

// Texts of the English catalog the tests rely on.
constexpr const char* kOpened605 = "The file “a.txt” could not be opened.";

// Copies the formatted String into a std::string so that EXPECT_EQ compares texts rather than
// pointers.
std::string Formatted(const Message& message)
{
    String text;
    message.Format(text);
    return text.CStr();
}

// A handler that records what reaches it and either shows messages (answering `answer`) or passes them
// down like the base class.
class RecordingHandler : public MessageHandler {
public:
    // `shows` chooses between showing and passing down. `unattended` is what IsUnattended reports,
    // 1 unless given.
    explicit RecordingHandler(bool shows, int32_t answer = 0, int32_t unattended = 1)
        : shows(shows), answer(answer), unattended(unattended)
    {
    }
    ~RecordingHandler() override = default;

    // Records the code first, then defers to the base class so that its handling of the note still
    // runs.
    void NoteMessage(const Message& message) override
    {
        noted.push_back(message.code);
        MessageHandler::NoteMessage(message);
    }
    int32_t ShowMessage(const Message& message) override
    {
        // A handler that does not show hands the message to the base class, which passes it down
        // the stack.
        if (!shows)
            return MessageHandler::ShowMessage(message);
        shown.push_back(message.code);
        return answer;
    }
    int32_t IsUnattended() override { return unattended; }

    bool shows;
    int32_t answer;
    int32_t unattended;
    std::vector<int32_t> noted;
    std::vector<int32_t> shown;
};

// The expected texts come from the English catalog, and leftover pending errors would leak between
// tests, so both are reset around each test.
class MessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        SetUiLanguage(0);
    }
    void TearDown() override
    {
        ClearError();
        SetUiLanguage(0);
    }
};

TEST_F(MessageTest, NewMessageHasDocumentedDefaults)
{
    Message message;
    EXPECT_EQ(message.code, 0);
    EXPECT_EQ(message.titleNumber, 0);
    EXPECT_EQ(message.beeps, 0);
    EXPECT_EQ(message.kind, 2);
    EXPECT_EQ(message.owner, nullptr);
    EXPECT_EQ(message.textCount, 0);
    EXPECT_EQ(message.numberCount, 0);
    EXPECT_EQ(message.answer, 0);
}

TEST_F(MessageTest, TextArgumentsAreKeptWholeUpTo79BytesAndCutBeyond)
{
    struct Case {
        const char* name;
        std::string argument;
        std::string expected;
    };
    const std::string e79(79, 'e');
    const std::string e80(80, 'e');
    // 76 ASCII bytes, then a 2-byte "é" that the cut at 77 would split.
    const std::string accented = std::string(76, 'a') + "é" + "bbbb";
    // Up to 79 bytes are kept whole. Anything longer is cut to 77 bytes plus "..", which is 79
    // bytes in all. In the accented case the "é" occupies bytes 76 and 77, so a cut after 77 bytes
    // would keep half of it; the cut falls back to 76 bytes.
    const Case cases[] = {
        {"empty", "", ""},
        {"79 bytes", e79, e79},
        {"80 bytes", e80, std::string(77, 'e') + ".."},
        {"200 bytes", std::string(200, 'x'), std::string(77, 'x') + ".."},
        {"cut inside a character", accented, std::string(76, 'a') + ".."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Message message;
        // The argument is passed as a pointer and a byte count, so it does not need a terminator.
        message.AddTextBytes(c.argument.data(), int32_t(c.argument.size()));
        ASSERT_EQ(message.textCount, 1);
        EXPECT_EQ(std::string(message.texts[0]), c.expected);
    }
}

TEST_F(MessageTest, AppendersFillFourSlotsAndDropTheFifth)
{
    Message message;
    HeapText heap = NewHeapText("heap");
    message.AddText("one");
    message.AddHeapText(heap);
    // With English as the UI language this fills the slot with "Cancel".
    message.AddLoadedText(text::kCancel);
    // A null text still takes a slot, which holds "".
    message.AddText(nullptr);
    message.AddText("fifth");
    for (int32_t n = 1; n <= 5; ++n)
        message.AddNumber(700 + n);
    // The heap text is freed before the checks, which still expect "heap" in slot 1.
    MemFree(heap);

    // Of the five texts, "fifth" found no free slot. Of the numbers 701 to 705 only the first four
    // are kept, so the last kept is 704.
    ASSERT_EQ(message.textCount, 4);
    EXPECT_STREQ(message.texts[0], "one");
    EXPECT_STREQ(message.texts[1], "heap");
    EXPECT_STREQ(message.texts[2], "Cancel");
    EXPECT_STREQ(message.texts[3], "");
    ASSERT_EQ(message.numberCount, 4);
    EXPECT_EQ(message.numbers[3], 704);
}

TEST_F(MessageTest, EmptyArgumentsFromNullAndMissingTexts)
{
    Message message;
    message.AddHeapText(nullptr);
    message.AddLoadedText(32000);  // no text has this number
    message.AddEmptyText();
    message.AddFileName(nullptr);
    // A null heap text, a number without a text, an explicit empty text and a null file name each
    // take a slot holding "".
    ASSERT_EQ(message.textCount, 4);
    for (const auto& text : message.texts)
        EXPECT_STREQ(text, "");
}

TEST_F(MessageTest, FileNameArgumentIsTheLastPathComponent)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    // A trailing slash is ignored, so "/home/user/Bases/" gives "Bases". A bare "/" and an empty
    // path both give "".
    const Case cases[] = {
        {"/home/user/Bases/Sales.vek", "Sales.vek"},
        {"Sales.vek", "Sales.vek"},
        {"/home/user/Bases/", "Bases"},
        {"/", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Message message;
        message.AddFileName(c.path);
        EXPECT_STREQ(message.texts[0], c.expected);
    }
}

TEST_F(MessageTest, FormatSubstitutesArgumentsIntoTheLoadedText)
{
    Message message;
    message.code = message::kCannotOpen;
    // With no arguments, "@0" is left in the text as it stands.
    EXPECT_EQ(Formatted(message), "The file “@0” could not be opened.") << "a placeholder without argument stays";

    message.AddText("a.txt");
    EXPECT_EQ(Formatted(message), kOpened605) << "@0 takes the first argument";

    // An argument's text is not scanned for placeholders: a file named "a@0b" once grew the message
    // to the 32600-byte limit by substituting itself into itself.
    Message selfReferring;
    selfReferring.code = message::kCannotOpen;
    selfReferring.AddText("a@0b");
    EXPECT_EQ(Formatted(selfReferring), "The file “a@0b” could not be opened.");
    Message other;
    other.code = message::kCannotOpen;
    // "@1" is the first argument, so it replaces "@0" and is not itself replaced. "b" has no
    // placeholder in this text and is unused.
    other.AddText("@1");
    other.AddText("b");
    other.AddNumber(text::kCancel);  // numeric arguments are never substituted
    EXPECT_EQ(Formatted(other), "The file “@1” could not be opened.");
}

TEST_F(MessageTest, FormatUsesTheUiLanguage)
{
    Message cancel;
    cancel.code = text::kCancel;
    // Both the words and the quotation marks of the expected texts below are the Svenska
    // catalog's, so the whole template follows the UI language.
    SetUiLanguage(12);  // Svenska
    EXPECT_EQ(Formatted(cancel), "Avbryt");
    Message cannotOpen;
    cannotOpen.code = message::kCannotOpen;
    cannotOpen.AddText("a.txt");
    EXPECT_EQ(Formatted(cannotOpen), "Filen ”a.txt” kunde inte öppnas.");
}

TEST_F(MessageTest, MessageWithoutTextFormatsToEmpty)
{
    Message message;
    // A code without a text formats to "" even when an argument is present.
    message.code = 32000;
    message.AddText("ignored");
    EXPECT_EQ(Formatted(message), "");
}

// The handler stack as a sequence of steps: push or destroy named handlers, report a message, and
// check which handlers noted and showed it and what was answered.
TEST_F(MessageTest, HandlerStackDeliversToTheTopAndPassesDown)
{
    enum class Op { PushCatcher, PushPasser, PushShower, Destroy, Report };
    struct Step {
        Op op;
        const char* name;
        int32_t code;              // Report: the code; the preset answer is code % 10
        int32_t expectedAnswer;    // Report
        const char* caughtBy;      // Report: the catcher expected to record `code`, or ""
        int32_t expectedUnattended;
    };
    // Trace: with an empty stack, 605 answers its preset 5. A catcher records the message and also
    // answers the preset. The passer hands 606 down to "low". The shower answers 42 and makes the
    // stack attended (0). The catcher "top" above it catches 608. Removing "shower" from the
    // middle keeps the chain, so 609 reaches "low" again. With the passer alone, 610 gets its
    // preset answer 0.
    const Step steps[] = {
        {Op::Report, "", 605, 5, "", 1},                // empty stack: the preset answer
        {Op::PushCatcher, "low", 0, 0, "", 1},
        {Op::Report, "", 605, 5, "low", 1},
        {Op::PushPasser, "passer", 0, 0, "", 1},
        {Op::Report, "", 606, 6, "low", 1},             // passed down to the catcher
        {Op::PushShower, "shower", 0, 0, "", 0},
        {Op::Report, "", 607, 42, "", 0},                // shown on top, answered 42
        {Op::PushCatcher, "top", 0, 0, "", 1},
        {Op::Report, "", 608, 8, "top", 1},
        {Op::Destroy, "shower", 0, 0, "", 1},           // from the middle of the stack
        {Op::Destroy, "top", 0, 0, "", 1},
        {Op::Report, "", 609, 9, "low", 1},             // the chain stayed intact
        {Op::Destroy, "low", 0, 0, "", 1},
        {Op::Report, "", 610, 0, "", 1},                // passer alone: the preset answer
        {Op::Destroy, "passer", 0, 0, "", 1},
    };
    // Each handler joins the stack when make_unique constructs it and leaves it when erase
    // destroys it. The map only lets steps find handlers by name; its order says nothing about
    // stack order.
    std::map<std::string, std::unique_ptr<MessageHandler>> handlers;
    int stepIndex = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(stepIndex++));
        switch (step.op) {
        case Op::PushCatcher: handlers[step.name] = std::make_unique<MessageCatcher>(); break;
        case Op::PushPasser: handlers[step.name] = std::make_unique<RecordingHandler>(false); break;
        case Op::PushShower: handlers[step.name] = std::make_unique<RecordingHandler>(true, 42, 0); break;
        case Op::Destroy: handlers.erase(step.name); break;
        case Op::Report: {
            Message message;
            message.code = step.code;
            message.answer = step.code % 10;
            message.AddText("a.txt");
            EXPECT_EQ(ReportMessage(message), step.expectedAnswer);
            // Each Report uses a new code, so a code a catcher recorded in an earlier step can
            // never match the current one by accident.
            for (auto& [name, handler] : handlers) {
                auto* catcher = dynamic_cast<MessageCatcher*>(handler.get());
                if (!catcher)
                    continue;
                if (name == step.caughtBy) {
                    EXPECT_EQ(catcher->Code(), step.code) << name;
                } else {
                    EXPECT_NE(catcher->Code(), step.code) << name;
                }
            }
            // The passer must note every message reported while it exists, even one caught by
            // "top" above it (608).
            if (handlers.count("passer")) {
                EXPECT_EQ(static_cast<RecordingHandler&>(*handlers["passer"]).noted.back(), step.code);
            }
            break;
        }
        }
        // Checked after every step, so pushes and removals that change which handler answers are
        // covered too.
        EXPECT_EQ(QueryUnattended(), step.expectedUnattended);
    }
    // Every handler has been destroyed, so the stack is empty again.
    EXPECT_EQ(TopMessageHandler(), nullptr);
}

TEST_F(MessageTest, EveryHandlerFromTheTopNotesTheMessageBeforeOneShowsIt)
{
    // Handlers constructed later sit higher, so `bottom` is lowest and is the only one that shows;
    // it answers 1.
    RecordingHandler bottom(true, 1);
    RecordingHandler middle(false);
    RecordingHandler top(false);
    Message message;
    message.code = message::kReadFailed;
    EXPECT_EQ(ReportMessage(message), 1);
    EXPECT_EQ(top.noted, std::vector<int32_t>{message::kReadFailed});
    EXPECT_EQ(middle.noted, std::vector<int32_t>{message::kReadFailed});
    EXPECT_EQ(bottom.noted, std::vector<int32_t>{message::kReadFailed});
    EXPECT_EQ(bottom.shown, std::vector<int32_t>{message::kReadFailed});
    EXPECT_EQ(TopMessageHandler(), &top);
    EXPECT_EQ(top.Next(), &middle);
}

TEST_F(MessageTest, CatcherRecordsCodeAndFormattedTextWithBlanksForCarriageReturns)
{
    MessageCatcher catcher;
    // A catcher that has caught nothing reports code 0 and an empty text.
    EXPECT_EQ(catcher.Code(), 0);
    EXPECT_STREQ(catcher.Text(), "");
    Message message;
    message.code = message::kCannotOpen;
    message.answer = 3;
    message.AddText("a\rb");
    // The catcher returns the message's preset answer, 3 here.
    EXPECT_EQ(ReportMessage(message), 3);
    EXPECT_EQ(catcher.Code(), message::kCannotOpen);
    EXPECT_STREQ(catcher.Text(), "The file “a b” could not be opened.");
}

// --- The pending error ------------------------------------------------------------------------------

TEST_F(MessageTest, ErrorSettersFillTheRecordAndTheFlag)
{
    struct Case {
        const char* name;
        // A plain function pointer, so captureless lambdas and the setter functions can share the
        // column.
        void (*set)();
        int32_t code;
        int32_t kind;
        int32_t beeps;
    };
    const Case cases[] = {
        {"code", [] { SetErrorCode(message::kCannotOpen); }, message::kCannotOpen, 0, 1},
        {"out of memory", SetOutOfMemoryError, message::kOutOfMemory, 0, 0},
        {"resource missing", SetResourceMissingError, message::kResourceMissing, 0, 1},
        {"cancelled", SetCancelledError, -1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A record left over from earlier is cleared first.
        GetPendingError().message.AddText("old");
        GetPendingError().message.AddNumber(text::kCancel);
        c.set();
        const PendingError& pending = GetPendingError();
        EXPECT_TRUE(IsErrorPending());
        EXPECT_EQ(pending.message.code, c.code);
        EXPECT_EQ(pending.message.kind, c.kind);
        EXPECT_EQ(pending.message.beeps, c.beeps);
        EXPECT_EQ(pending.message.textCount, 0);
        EXPECT_EQ(pending.message.numberCount, 0);
        // After clearing, both the flag and the record's code are back to 0.
        ClearError();
        EXPECT_FALSE(IsErrorPending());
        EXPECT_EQ(GetPendingError().message.code, 0);
    }
}

TEST_F(MessageTest, SavedErrorStateIsClearedAndRestoredWhole)
{
    SetErrorCode(message::kWriteFailed);
    GetPendingError().message.AddText("x.txt");
    {
        // Constructing the guard clears the pending error. Destroying it puts the saved record
        // back whole, text argument included, and discards the out-of-memory error raised inside.
        PreservedErrorState preserved;
        EXPECT_FALSE(IsErrorPending());
        SetOutOfMemoryError();  // a failure of the bracketed work
    }
    EXPECT_TRUE(IsErrorPending());
    EXPECT_EQ(GetPendingError().message.code, message::kWriteFailed);
    EXPECT_STREQ(GetPendingError().message.texts[0], "x.txt");
}

TEST_F(MessageTest, ReportPendingErrorShowsPositiveCodesOnly)
{
    MessageCatcher catcher;
    // A cancellation has code -1, which is not positive: it is cleared without reaching the
    // catcher.
    SetCancelledError();
    ReportPendingErrorAt(1000);
    EXPECT_EQ(catcher.Code(), 0) << "a cancellation is never shown";
    EXPECT_FALSE(IsErrorPending());

    ReportPendingErrorAt(1000);  // nothing pending
    EXPECT_EQ(catcher.Code(), 0);

    SetErrorCode(message::kCannotOpen);
    GetPendingError().message.AddText("a.txt");
    // A positive code is formatted with its arguments, shown and then cleared.
    ReportPendingErrorAt(1000);
    EXPECT_EQ(catcher.Code(), message::kCannotOpen);
    EXPECT_STREQ(catcher.Text(), kOpened605);
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(GetPendingError().message.code, 0);
}

TEST_F(MessageTest, OutOfMemoryIsShownAtMostOncePer3000Ms)
{
    struct Case {
        int64_t secondAfterMs;
        size_t expectedShown;
    };
    // Each case starts far from the last so that earlier reports do not count.
    const Case cases[] = {{2000, 1}, {2999, 1}, {3000, 2}, {4000, 2}};
    // Starting at 2^40 ms and moving 1000000 ms further for each case leaves the previous case's
    // report far outside the 3000 ms window. A second report 2000 or 2999 ms after the first is
    // suppressed; at 3000 ms or later it is shown.
    int64_t base = int64_t(1) << 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondAfterMs);
        base += 1000000;
        // A new shower for each case starts with an empty `shown` and is destroyed at the end of
        // the iteration.
        RecordingHandler shower(true);
        SetOutOfMemoryError();
        ReportPendingErrorAt(base);
        SetOutOfMemoryError();
        ReportPendingErrorAt(base + c.secondAfterMs);
        EXPECT_EQ(shower.shown.size(), c.expectedShown);
        EXPECT_FALSE(IsErrorPending()) << "a suppressed report still clears the error";
    }
}

// Raises another pending error while it shows one and reports it at once.
class ReentrantHandler : public MessageHandler {
public:
    ~ReentrantHandler() override = default;
    // Raises and reports a second error while the first is being shown.
    int32_t ShowMessage(const Message& message) override
    {
        shown.push_back(message.code);
        SetErrorCode(message::kReadFailed);
        ReportPendingErrorAt(0);
        return 0;
    }
    std::vector<int32_t> shown;
};

TEST_F(MessageTest, ReportRaisedWhileOneIsShownIsDropped)
{
    ReentrantHandler handler;
    SetErrorCode(message::kCannotOpen);
    // The nested kReadFailed report is dropped, and afterwards no error is pending, not even the
    // nested one.
    ReportPendingErrorAt(0);
    EXPECT_EQ(handler.shown, std::vector<int32_t>{message::kCannotOpen});
    EXPECT_FALSE(IsErrorPending());
    // The guard is released afterwards.
    SetErrorCode(message::kWriteFailed);
    // A later report is shown again, so the guard against nesting was released; its own nested
    // report is dropped as well.
    ReportPendingErrorAt(0);
    EXPECT_EQ(handler.shown, (std::vector<int32_t>{message::kCannotOpen, message::kWriteFailed}))
        << "the nested reports were dropped";
}

// --- The alert handler ------------------------------------------------------------------------------

class FakeDisplay : public DisplayServices {
public:
    ~FakeDisplay() override = default;
    // Claims a display, counts beeps and bring-to-front calls, and records the alert text; the
    // alert's answer is always 2.
    bool HasDisplay() const override { return true; }
    void Beep() override { ++beeps; }
    void FlushFrontWindow() override {}
    void BringApplicationToFront() override { ++broughtForward; }
    int32_t PresentAlert(const Message&, const String& text) override
    {
        alertText = text.CStr();
        return 2;
    }
    int beeps = 0;
    int broughtForward = 0;
    std::string alertText;
};

TEST_F(MessageTest, AlertHandlerWithoutDisplayWritesToStderrAndTakesThePresetAnswer)
{
    AlertMessageHandler alert;
    // No display service is registered here, so the alert handler reports itself unattended.
    EXPECT_EQ(QueryUnattended(), 1);
    Message message;
    message.code = message::kCannotOpen;
    message.answer = 1;
    message.AddText("a.txt");
    // The numeric arguments do not appear in the stderr line, which holds only the code, ": " and
    // the formatted text.
    message.AddNumber(text::kOk);
    message.AddNumber(text::kCancel);
    ::testing::internal::CaptureStderr();
    // Without a display the preset answer 1 is returned.
    EXPECT_EQ(ReportMessage(message), 1);
    // Regression: the command line printed the text without its number.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string("605: ") + kOpened605 + "\n");
}

TEST_F(MessageTest, AlertHandlerWithDisplayBeepsAndAsksTheDisplay)
{
    FakeDisplay display;
    {
        // The fake display is registered only for this block. The alert handler is constructed
        // inside it and so is destroyed first.
        ScopedService<DisplayServices> replaced(&display);
        AlertMessageHandler alert;
        // With a display the alert handler reports itself attended.
        EXPECT_EQ(QueryUnattended(), 0);
        SetErrorCode(message::kCannotOpen);  // one beep
        GetPendingError().message.AddText("a.txt");
        // The count of 3 set here replaces the single beep that SetErrorCode stored, and the
        // display beeps that many times.
        GetPendingError().message.beeps = 3;
        ReportPendingErrorAt(0);
    }
    EXPECT_EQ(display.beeps, 3);
    EXPECT_EQ(display.broughtForward, 1);
    EXPECT_EQ(display.alertText, kOpened605);
}

}  // namespace
}  // namespace vek
