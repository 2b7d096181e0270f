// TimeScaleWindowTest: the time scale editor driven headless by injected keys, its close question, the
// unique names, tidying, import and the texts cut at character boundaries.
#include "editors/timescale/TimeScaleWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "drawing/ClipboardText.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/strings/Utf8.h"
#include "gui/Application.h"
#include "gui/DrawingRoutines.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/dates/TimeScale.h"
#include "platform/FileDialogs.h"
#include "platform/FilePath.h"
#include "support/HeadlessInput.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

// Answers the close question with a chosen button and records what it was asked.
class CloseAnswers final : public MessageHandler {
public:
    // The chosen index is returned for every question. The tests' expectations show what each
    // value does: 0 saves, 1 cancels and keeps the window, 2 closes without saving, and 3 saves as
    // a new time scale.
    explicit CloseAnswers(int32_t answer) : answer(answer) {}
    int32_t ShowMessage(const Message& message) override
    {
        // Codes are recorded in the order they are asked. A test can then check both whether a
        // question came and which one, and an empty vector means nothing was asked.
        codes.push_back(message.code);
        return answer;
    }
    int32_t IsUnattended() override { return 1; }

    int32_t answer;
    std::vector<int32_t> codes;
};

// A null label becomes "", so a period without a label compares equal to an empty expectation and
// no std::string is built from a null pointer.
std::string Label(const TimeScale& scale, int32_t i)
{
    ConstHeapText label = scale.PeriodLabel(i);
    return label != nullptr ? label : "";
}

// The start is formatted with FormatCardKeyPlain, so expectations compare against the plain key:
// date digits, a dash and the card number, as in "240101-1".
std::string Start(const TimeScale& scale, int32_t i)
{
    String text;
    FormatCardKeyPlain(text, scale.PeriodStart(i));
    return std::string(text.View());
}

class TimeScaleWindowTest : public ::testing::Test {
public:
    // Mouse state is reset before the Application is built, so no pressed state from an earlier
    // test reaches the new windows.
    void SetUp() override
    {
        ResetMouseState();
        application = std::make_unique<Application>(true);
    }
    // The loop ends only because deleting a window takes it off the list that First walks. Windows
    // go before the Application that they belong to.
    void TearDown() override
    {
        while (DocumentWindow* w = DocumentWindow::First())
            delete w;
        application.reset();
    }

    // Each byte becomes one key. In the first test a tab moves from the start cell to the text
    // cell and a carriage return moves on to a new row.
    void Type(std::string_view text)
    {
        for (char c : text)
            input.Key(uint8_t(c));
    }

    // Returns the first time scale editor in window order, or null once none is open; tests use
    // this to confirm a close took effect.
    TimeScaleWindow* FrontEditor()
    {
        for (DocumentWindow* w = DocumentWindow::First(); w != nullptr; w = w->NextOpenWindow()) {
            if (w->WindowKind() == DocumentKind::TimeScale)
                return static_cast<TimeScaleWindow*>(w);
        }
        return nullptr;
    }

    test::Watchdog watchdog{"time scale window test", 120};
    // Members are built in declaration order: the headless system exists before it is registered
    // as the WindowSystem service and before HeadlessInput binds to it. Destruction runs in
    // reverse, so the registration ends before the system is destroyed.
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
};

TEST_F(TimeScaleWindowTest, PeriodsTypedOutOfOrderAreSavedInKeyOrderUnderAUniqueName)
{
    // The fixture base already has a time scale under the default name.
    TimeScale* existing = base.TimeScales().Create(LoadText(text::kTimeScaleName));
    // This stored scale holds the default name, so the new one must be saved under a numbered
    // name. Its single period must survive untouched.
    ASSERT_TRUE(existing->AddPeriod(CardKey{MakePackedDate(2020, 1, 1), 1}, "Old"));

    ASSERT_TRUE(Service<ModelServices>::Get().OpenBaseWindow(base, BaseWindowKind::TimeScale, 0));
    TimeScaleWindow* editor = FrontEditor();
    ASSERT_NE(editor, nullptr);
    // Pending events are run first so the editor's opening focus has settled at cell (0,0) before
    // any key arrives.
    input.RunUntilQuiet();
    EXPECT_EQ(editor->EditPosition(), (GridCell{0, 0}));

    // Rows are typed out of key order (240401, 240101, 240701). The last text gets no carriage
    // return, so it is still only in the edit field when the rows are checked.
    Type("240401\tQ2\r");
    Type("240101\tQ1\r");
    Type("240701\tSummer");
    ASSERT_EQ(editor->Rows().size(), 3u);
    EXPECT_EQ(editor->Rows()[2].text, "") << "the last text is still in its field";
    EXPECT_EQ(editor->EditText(), "Summer");

    CloseAnswers answers(0);  // 714: save
    // Closing must commit the pending "Summer" from the field. A time scale not yet stored gets
    // the save-new question.
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(editor, CloseMode::Normal));
    EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kSaveNewObject});
    EXPECT_EQ(FrontEditor(), nullptr);

    // The count is two: the stored scale plus the new one. Saving sorts the periods by key, so
    // 240101 comes first even though it was typed second.
    ASSERT_EQ(base.TimeScales().Count(), 2);
    const TimeScale* saved = base.TimeScales().Last();
    EXPECT_EQ(std::string(saved->GetName()), std::string(LoadText(text::kTimeScaleName)) + " 1");
    ASSERT_EQ(saved->PeriodCount(), 3);
    EXPECT_EQ(Start(*saved, 0), "240101-1");
    EXPECT_EQ(Label(*saved, 0), "Q1");
    EXPECT_EQ(Start(*saved, 1), "240401-1");
    EXPECT_EQ(Label(*saved, 1), "Q2");
    EXPECT_EQ(Start(*saved, 2), "240701-1");
    EXPECT_EQ(Label(*saved, 2), "Summer");
    EXPECT_EQ(existing->PeriodCount(), 1) << "the time scale of the same name stays as it was";
}

TEST_F(TimeScaleWindowTest, ClosingAsksOnlyWhenSomethingChanged)
{
    struct Case {
        const char* what;
        std::vector<TimeScaleRow> rows;
        int32_t answer;
        std::vector<int32_t> asked;
        int32_t timeScalesAfter;
        bool closed;
    };
    // A case asks a question only when a row has a key and a text. Empty rows, whether one or
    // several, close silently. In the "save" case the trailing empty row does not stop the save.
    const Case cases[] = {
        {"one empty row asks nothing", {}, 0, {}, 0, true},
        {"rows left empty ask nothing", {{}, {}, {}}, 0, {}, 0, true},
        {"cancel keeps the window open", {{CardKey{MakePackedDate(2024, 1, 1), 1}, "Q1"}}, 1, {message::kSaveNewObject}, 0, false},
        {"close without saving", {{CardKey{MakePackedDate(2024, 1, 1), 1}, "Q1"}}, 2, {message::kSaveNewObject}, 0, true},
        {"save", {{CardKey{MakePackedDate(2024, 1, 1), 1}, "Q1"}, {}}, 0, {message::kSaveNewObject}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimeScaleWindow* editor = OpenTimeScaleEditor(base, nullptr, WindowOpen::Shown);
        ASSERT_NE(editor, nullptr);
        // Passing (-1,-1) leaves no row current, so the commits below write straight into the
        // rows.
        editor->BeginCellEdit(-1, -1);
        // The editor opens with one row, so adding size minus one rows gives one row per case row.
        // An empty case keeps the single starting row.
        for (size_t i = 1; i < c.rows.size(); ++i)
            editor->AddRowAfterCurrent();
        for (size_t i = 0; i < c.rows.size(); ++i) {
            // Any nonzero start date is entered as the same key; the case only says whether a key
            // is present.
            editor->CommitCellEdit(int32_t(i), 0, c.rows[i].start.date != 0 ? "240101" : "");
            editor->CommitCellEdit(int32_t(i), 1, c.rows[i].text);
        }
        CloseAnswers answers(c.answer);
        EXPECT_EQ(CommandTarget::CloseIfAllowed(editor, CloseMode::Normal) != 0, c.closed);
        EXPECT_EQ(answers.codes, c.asked);
        EXPECT_EQ(base.TimeScales().Count(), c.timeScalesAfter);
        // After a cancel the window is still open. Closing it in WindowsOnly mode ends it without
        // a question, so the next case opens a fresh editor.
        if (!c.closed)
            CommandTarget::CloseIfAllowed(editor, CloseMode::WindowsOnly);
        // Deleting every scale resets the count that the next case checks.
        base.TimeScales().DeleteAll();
    }
}

TEST_F(TimeScaleWindowTest, NewTimeScalesUnderATakenNameAreNumbered)
{
    // Because "Quarters" is taken, the first save becomes "Quarters 1". The second save then finds
    // that name taken too and becomes "Quarters 2".
    base.TimeScales().Create("Quarters");
    for (const char* expected : {"Quarters 1", "Quarters 2"}) {
        TimeScaleWindow* editor = OpenTimeScaleEditor(base, nullptr, WindowOpen::Shown);
        ASSERT_NE(editor, nullptr);
        editor->NameField().SetText("Quarters");
        editor->CommitCellEdit(0, 0, "2401");
        editor->CommitCellEdit(0, 1, "Q1");
        CloseAnswers answers(0);
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(editor, CloseMode::Normal));
        EXPECT_EQ(std::string(base.TimeScales().Last()->GetName()), expected);
    }
}

TEST_F(TimeScaleWindowTest, AStoredTimeScaleIsSavedOrSavedAsNew)
{
    TimeScale* stored = base.TimeScales().Create("Seasons");
    ASSERT_TRUE(stored->AddPeriod(CardKey{MakePackedDate(2024, 3, 1), 1}, "Spring"));
    ASSERT_TRUE(stored->AddPeriod(CardKey{MakePackedDate(2024, 6, 1), 1}, "Summer"));

    // Saving renames and rewrites the periods in place.
    TimeScaleWindow* editor = OpenTimeScaleEditor(base, stored, WindowOpen::Shown);
    ASSERT_NE(editor, nullptr);
    // Opening the same stored scale again returns the window already open instead of a second
    // editor.
    EXPECT_EQ(OpenTimeScaleEditor(base, stored, WindowOpen::Shown), editor) << "an open editor is brought forward";
    ASSERT_EQ(editor->Rows().size(), 2u);
    // The surrounding spaces are trimmed on save, as the "Hot" expectation below shows.
    editor->CommitCellEdit(1, 1, "  Hot  ");
    editor->NameField().SetText("Year seasons");
    {
        CloseAnswers answers(0);
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(editor, CloseMode::Normal));
        // A scale that is already stored gets the save-changes question, not the save-new one.
        EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kSaveObjectChanges});
    }
    EXPECT_EQ(base.TimeScales().Count(), 1);
    EXPECT_EQ(std::string(stored->GetName()), "Year seasons");
    EXPECT_EQ(Label(*stored, 1), "Hot");

    // Save as new leaves the stored one as it was.
    editor = OpenTimeScaleEditor(base, stored, WindowOpen::Shown);
    editor->CommitCellEdit(0, 1, "Early");
    {
        // Answer 3 saves as new. The stored scale is already named "Year seasons", so the copy
        // gets " 1".
        CloseAnswers answers(3);
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(editor, CloseMode::Normal));
    }
    ASSERT_EQ(base.TimeScales().Count(), 2);
    EXPECT_EQ(Label(*stored, 0), "Spring");
    const TimeScale* copy = base.TimeScales().Last();
    EXPECT_EQ(std::string(copy->GetName()), "Year seasons 1");
    EXPECT_EQ(Label(*copy, 0), "Early");

    // Close mode 3 closes without asking and without saving.
    editor = OpenTimeScaleEditor(base, stored, WindowOpen::Shown);
    editor->CommitCellEdit(0, 1, "Lost");
    {
        CloseAnswers answers(0);
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(editor, CloseMode::WindowsOnly));
        EXPECT_TRUE(answers.codes.empty());
    }
    EXPECT_EQ(Label(*stored, 0), "Spring");
}

TEST_F(TimeScaleWindowTest, ImportFillsTheEmptyRowAndCutsTextsAtCharacterBoundaries)
{
    // 40 two-byte characters: 80 bytes, cut at 64 on import and at 63 in the time scale. Regression:
    // fixed byte counts cut a character in half and left invalid UTF-8 behind.
    std::string longText;
    // The byte pair repeated 40 times makes 80 bytes. Any cut at an even byte count falls between
    // characters.
    for (int i = 0; i < 40; ++i)
        longText += "\xC3\xA9";
    // The clipboard holds four lines: one valid, one whose key cannot be read, one with the long
    // text, and one with a key but no text. Only two rows import, and the first fills the editor's
    // empty starting row.
    PutClipboardText("240401\tQ2\rnot a key\tX\r240101\t" + longText + "\r240701\t\r");
    TimeScaleWindow* editor = OpenTimeScaleEditor(base, nullptr, WindowOpen::Shown);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ImportPeriodsFromClipboard(), 2);
    ASSERT_EQ(editor->Rows().size(), 2u) << "the empty row was filled, lines without key or text skipped";
    // The 80 bytes are cut to 64, which is 32 whole characters.
    EXPECT_EQ(editor->Rows()[1].text.size(), 64u);
    EXPECT_TRUE(Utf8IsValid(editor->Rows()[1].text));
    // Tidying sorts by key, so the 240101 row with the long text moves ahead of 240401.
    EXPECT_TRUE(editor->TidyRows());
    EXPECT_EQ(editor->Rows()[0].text.size(), 64u) << "sorted by key";
    // The name is 160 bytes. Since 63 is odd, a cut at a character boundary keeps at most 62 bytes
    // (31 characters).
    editor->NameField().SetText((longText + longText).c_str());
    const std::string name = editor->SaveName();
    EXPECT_LE(name.size(), 63u);
    EXPECT_TRUE(Utf8IsValid(name));
    CloseAnswers answers(0);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(editor, CloseMode::PressDefault));
    EXPECT_TRUE(answers.codes.empty()) << "close mode 2 saves without asking";
    const TimeScale* saved = base.TimeScales().Last();
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(Utf8IsValid(std::string(saved->GetName())));
    EXPECT_TRUE(Utf8IsValid(Label(*saved, 0)));
    // On save the 64-byte label is cut again, from 64 to 62 bytes, to fit the 63-byte limit
    // without splitting a character.
    EXPECT_LE(Label(*saved, 0).size(), 63u);
}

TEST_F(TimeScaleWindowTest, ImportFromAFileAndAnUnreadableOne)
{
    // The process id in the name keeps parallel test runs from sharing one file.
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-periods.txt";
    // The lines end in CRLF. The second key carries card number 2 after its dash.
    std::ofstream(path, std::ios::binary) << "241001\tQ4\r\n240701-2\tQ3\r\n";
    TimeScaleWindow* editor = OpenTimeScaleEditor(base, nullptr, WindowOpen::Shown);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ImportPeriodsFromFile(path.c_str()), 2);
    ASSERT_EQ(editor->Rows().size(), 2u);
    // The rows keep the file's order: row 1 is the second line, whose key ends in card number 2.
    EXPECT_EQ(editor->Rows()[1].start.number, 2);
    std::remove(path.c_str());
    {
        MessageCatcher quiet;
        // Once the file is removed, the import returns -1, leaves the rows as they were, and
        // leaves its error pending to be read below.
        EXPECT_EQ(editor->ImportPeriodsFromFile(path.c_str()), -1);
    }
    EXPECT_EQ(GetPendingError().message.code, message::kImportFileUnreadable);
    EXPECT_EQ(editor->Rows().size(), 2u);
    ClearError();
    CommandTarget::CloseIfAllowed(editor, CloseMode::WindowsOnly);
}

// A start shows in its cell as its edit and its copy show it: the card key in the base's card-number
// digits, whatever the language and the date style it brings. Guards against the cell showing the
// language's date ("2024-04-01-1", "01.04.2024-1") while its edit showed the key ("240401-1"): one key
// shown two ways. The column is wide enough for the key, and the shown text committed keeps the key.
TEST_F(TimeScaleWindowTest, AStartShowsInItsCellAsItsEditShowsIt)
{
    struct Case {
        const char* language;
        int32_t digits;
        const char* shown;
    };
    // The card number is padded to the base's digit count: 1 digit gives "-1", 3 gives "-001" and
    // 5 gives "-00001", whatever the language.
    const Case cases[] = {
        {"en", 3, "240401-001"}, {"sv", 3, "240401-001"}, {"de", 3, "240401-001"},
        {"sv", 1, "240401-1"},   {"de", 5, "240401-00001"},
    };
    // The date style and the base's card-number digits are changed by each case. They are saved
    // here and restored after the loop.
    const int32_t savedStyle = GetDateStyle();
    const int32_t savedDigits = base.CardNumberDigits();
    TimeScale* stored = base.TimeScales().Create("Quarters");
    ASSERT_TRUE(stored->AddPeriod(CardKey{MakePackedDate(2024, 4, 1), 1}, "Q2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.digits));
        const int32_t language = LanguageOfLocalization(c.language);
        SetUiLanguage(language);
        SetDateStyle(ConventionsOfLanguage(language).dateStyle);
        base.SetCardNumberDigits(c.digits);
        TimeScaleWindow* editor = OpenTimeScaleEditor(base, stored, WindowOpen::Shown);
        ASSERT_NE(editor, nullptr);
        editor->FormatRowCells(0);
        const std::string cell = editor->FindColumn(0)->cell.text;
        EXPECT_EQ(cell, c.shown);
        EXPECT_GE(editor->FindColumn(0)->Width(), MeasureTextWidthInStyle(TextStyle{}, c.shown));
        std::string copied;
        // The copied text, the edit text and the shown cell must all match. Committing the shown
        // text must read back the original key.
        editor->GetCellText(copied, 0, 0);
        EXPECT_EQ(copied, cell);
        editor->BeginCellEdit(0, 0);
        EXPECT_EQ(editor->EditText(), cell);
        editor->CommitCellEdit(0, 0, cell);
        EXPECT_FALSE(CardKeyDiffers(editor->Rows()[0].start, CardKey{MakePackedDate(2024, 4, 1), 1}))
            << "the shown key read back is the key";
        // No row is left current before the window closes.
        editor->BeginCellEdit(-1, -1);
        CommandTarget::CloseIfAllowed(editor, CloseMode::WindowsOnly);
    }
    SetUiLanguage(0);
    SetDateStyle(savedStyle);
    base.SetCardNumberDigits(savedDigits);
}

TEST_F(TimeScaleWindowTest, SaveAsImportsPeriodsFromTheChosenTextFile)
{
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-chosen-periods.txt";
    std::ofstream(path, std::ios::binary) << "241001\tQ4\n";
    HeadlessFileDialogs dialogs;
    ScopedService<FileDialogService> dialogScope{&dialogs};
    TimeScaleWindow* editor = OpenTimeScaleEditor(base, nullptr, WindowOpen::Shown);
    ASSERT_NE(editor, nullptr);
    // The next dialog answers cancel, so the import returns false and the starting row stays
    // empty.
    dialogs.QueueCancel();
    EXPECT_FALSE(editor->ImportPeriodsFromChosenFile());
    EXPECT_TRUE(editor->Rows()[0].IsEmpty()) << "a cancelled dialog imports nothing";
    ClearError();
    // The next dialog answers with the file, whose single line fills the one empty row.
    dialogs.QueueAnswer(path);
    EXPECT_TRUE(editor->ImportPeriodsFromChosenFile());
    ASSERT_EQ(editor->Rows().size(), 1u);
    EXPECT_EQ(editor->Rows()[0].text, "Q4");
    std::remove(path.c_str());
    CommandTarget::CloseIfAllowed(editor, CloseMode::WindowsOnly);
}

TEST_F(TimeScaleWindowTest, TheMenusNameThePeriodAndTheImport)
{
    TimeScaleWindow* editor = OpenTimeScaleEditor(base, nullptr, WindowOpen::Shown);
    ASSERT_NE(editor, nullptr);
    input.RunUntilQuiet();
    MenuItem* clear = FindMenuItemByCommand(kCommandClear);
    MenuItem* paste = FindMenuItemByCommand(kCommandPaste);
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(paste, nullptr);
    struct Case {
        bool rowCurrent;
        bool clipboardText;
    };
    // The two cases are a current row with text on the clipboard, and no current row with an empty
    // clipboard.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.rowCurrent);
        editor->BeginCellEdit(c.rowCurrent ? 0 : -1, c.rowCurrent ? 0 : -1);
        if (c.clipboardText)
            PutClipboardText("240401\tQ2");
        else
            PutClipboardText("");
        // The menus are refreshed after the selection and the clipboard change, because the menu
        // text and enabled state are read right after.
        editor->UpdateMenus();
        EXPECT_EQ(clear->Text(), c.rowCurrent ? "Clear " + std::string(LoadText(text::kPeriodMenu)) : "Clear");
        EXPECT_EQ(clear->IsEnabled(), c.rowCurrent);
        EXPECT_EQ(paste->Text(), LoadText(text::kImportPeriods));
        EXPECT_EQ(paste->IsEnabled(), c.clipboardText);
    }
    CommandTarget::CloseIfAllowed(editor, CloseMode::WindowsOnly);
}

TEST_F(TimeScaleWindowTest, DeletingAskedAndConfirmed)
{
    TimeScale* stored = base.TimeScales().Create("Halves");
    TimeScaleWindow* editor = OpenTimeScaleEditor(base, stored, WindowOpen::Shown);
    ASSERT_NE(editor, nullptr);
    {
        // Answer 1 refuses the deletion, so the stored scale stays.
        CloseAnswers answers(1);  // cancel
        EXPECT_FALSE(DeleteTimeScale(*editor));
        EXPECT_EQ(base.TimeScales().Count(), 1);
    }
    CloseAnswers answers(0);
    // Answer 0 confirms: the scale is removed and its editor is closed with it.
    EXPECT_TRUE(DeleteTimeScale(*editor));
    EXPECT_EQ(base.TimeScales().Count(), 0);
    EXPECT_EQ(FrontEditor(), nullptr);
}

}  // namespace
}  // namespace vek
