// ImportPreviewWindowTest: the sample file's preview headless: the format question, the modes, the
// rows counted in the background, the watch on the file, the skip count, the ruler and the part editor.
#include "editors/importpreview/ImportPreviewWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editors/importpreview/FieldPartRow.h"
#include "editors/importpreview/ImportFileDropBox.h"
#include "files/setups/ImportSetupSettings.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Service.h"
#include "foundation/strings/CodePages.h"
#include "gui/Application.h"
#include "gui/PushButton.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "platform/events/WindowSystem.h"
#include "support/HeadlessInput.h"
#include "support/Patience.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

// Answers every question with a chosen button and records what was asked.
class Answers final : public MessageHandler {
public:
    // Every question gets the same button, so one handler can drive a whole load; the recorded
    // codes let a test check which questions were asked and in what order.
    explicit Answers(int32_t answer) : answer(answer) {}
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        return answer;
    }
    int32_t IsUnattended() override { return 1; }

    int32_t answer;
    std::vector<int32_t> codes;
};

// The preview as the import setup windows make it: the grid under a panel that holds the drop box.
class PreviewWindow final : public ImportPreviewWindow {
public:
    // The grid views come first, then the drop box in the panel above them, and FinishConstruction
    // runs only after both exist.
    explicit PreviewWindow(ImportReaderSettings& settings)
        : ImportPreviewWindow(DocumentKind::ImportSetup, OriginSize{40, 40, 420, 640}, nullptr, settings, WindowOpen::Shown)
    {
        CreateGridViews(130, kHeaderHeight, 0);
        box = new ImportFileDropBox(*this, *this, OriginSize{10, 10, 90, 280}, 2);
        FinishConstruction();
    }
    // The background counter is stopped before the window is taken apart;
    // LargeFileIsCountedInTheBackground destroys a window whose counter is still running.
    ~PreviewWindow() override
    {
        StopCounting();
        PrepareDestruction();
    }

    // Only counts the calls; PartEditorStoresEditsAndAddsParts expects 0 right after the add
    // button fires and 1 after the next idle turn.
    void FieldPartsChanged() override { ++partsChanged; }

    // Kept so tests can reach the import button and the mode popup.
    ImportFileDropBox* box = nullptr;
    int32_t partsChanged = 0;
};

class ImportPreviewWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ClearError();
        ResetMouseState();
        application = std::make_unique<Application>(true);
        // The folder name carries the process id, so suites run in separate processes never share
        // sample files; TearDown removes the whole folder.
        folder = std::filesystem::temp_directory_path() / ("vek-preview-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The window goes before the application it was made under.
        window.reset();
        application.reset();
        std::filesystem::remove_all(folder);
        ClearError();
    }

    // Binary mode writes line ends exactly as given, and rewriting an existing name replaces its
    // bytes, which ChangedOrShrunkFileIsCountedAgain uses to grow the file under an open window.
    std::string Write(const char* name, const std::string& bytes)
    {
        std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    // A new window replaces any earlier one; it is handed `setup` itself, so what the window
    // guesses or changes can be read straight from the fixture.
    PreviewWindow& Open()
    {
        window = std::make_unique<PreviewWindow>(setup);
        return *window;
    }

    // Idle turns until the counter has ended, as the window's ticks would run them.
    void CountToTheEnd()
    {
        // The deadline keeps a counter that never ends from hanging the test; the loop body runs
        // at least once, and the extra idle turn after it takes in the counter's final result.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kPatienceMs);
        do {
            window->RunIdle(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (window->IsCounting() && std::chrono::steady_clock::now() < deadline);
        window->RunIdle(false);
    }

    // FormatRowCells fills each column header's cell for that row, and the texts are read left to
    // right.
    std::vector<std::string> Cells(int32_t row)
    {
        window->FormatRowCells(row);
        std::vector<std::string> texts;
        for (ColumnHeader* column = window->FirstColumn(); column != nullptr; column = column->Next())
            texts.push_back(column->cell.text);
        return texts;
    }

    static std::string SemicolonLines(int32_t count)
    {
        std::string text;
        for (int32_t i = 0; i < count; ++i)
            text += "2026-01-" + std::to_string(10 + i % 20) + ";Payment " + std::to_string(i) + ";-" + std::to_string(i) + ",50\n";
        return text;
    }

    test::Watchdog watchdog{"import preview window test", 300};
    // The headless window system is the WindowSystem service for the fixture's lifetime; both are
    // declared before the application and the window, so they are destroyed after them.
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    std::filesystem::path folder;
    ImportReaderSettings setup;  // a new setup: UTF-8, CR, tab, separated
    std::unique_ptr<PreviewWindow> window;
};

TEST_F(ImportPreviewWindowTest, ThousandSemicolonLinesAreGuessedAndCounted)
{
    std::string path = Write("bank.csv", SemicolonLines(1000));
    PreviewWindow& preview = Open();
    {
        Answers accept(0);
        preview.LoadFile(path.c_str());
        EXPECT_EQ(accept.codes, std::vector<int32_t>{message::kUseGuessedFormat});
    }
    // Accepting the guess writes the file's line end, separator and separated mode into the
    // fixture's setup.
    EXPECT_EQ(setup.terminator, '\n');
    EXPECT_EQ(setup.separator, ';');
    EXPECT_FALSE(setup.fixedPositions);
    EXPECT_EQ(preview.Mode(), PreviewMode::records);
    EXPECT_EQ(preview.FileName(), "bank.csv");
    CountToTheEnd();
    EXPECT_EQ(preview.PreviewRowCount(), 1000);
    EXPECT_EQ(preview.RowCount(), 1000);
    EXPECT_EQ(preview.ColumnCount(), 3);
    EXPECT_EQ(Cells(0), (std::vector<std::string>{"2026-01-10", "Payment 0", "-0,50"}));
    EXPECT_EQ(Cells(999), (std::vector<std::string>{"2026-01-29", "Payment 999", "-999,50"}));
    std::vector<std::string> lines = preview.InformationLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "bank.csv");
    EXPECT_NE(lines[1].find("1 000 records"), std::string::npos) << lines[1];
    // A five-digit size is grouped once, after its second digit (a count of 2 or 5 digits once got
    // a blank after its first as well).
    const std::string size = std::to_string(preview.FileSize());
    ASSERT_EQ(size.size(), 5u);
    // A size such as 27890 must start the line as "27 890 ", with one blank after the first two
    // digits and none after the first.
    EXPECT_EQ(lines[1].substr(0, 7), size.substr(0, 2) + " " + size.substr(2) + " ") << lines[1];
    EXPECT_TRUE(preview.box->ImportButton().IsOwnEnabled());
}

// The question's default button, its preset answer (what Return and a run nobody attends take), keeps
// the guess: the file just chosen is read as it is written. Return threw a correct guess away.
TEST_F(ImportPreviewWindowTest, TheGuessIsTheDefaultAnswer)
{
    // Answers with the message's own preset answer, so the test sees what the default button does.
    struct Preset final : MessageHandler {
        int32_t ShowMessage(const Message& message) override
        {
            code = message.code;
            return message.answer;
        }
        int32_t IsUnattended() override { return 1; }
        int32_t code = 0;
    };
    std::string path = Write("bank.csv", SemicolonLines(10));
    PreviewWindow& preview = Open();
    Preset preset;
    preview.LoadFile(path.c_str());
    EXPECT_EQ(preset.code, message::kUseGuessedFormat);
    EXPECT_EQ(setup.terminator, '\n');
    EXPECT_EQ(setup.separator, ';');
}

TEST_F(ImportPreviewWindowTest, DecliningTheGuessKeepsTheSetup)
{
    std::string path = Write("bank.csv", SemicolonLines(50));
    PreviewWindow& preview = Open();
    Answers decline(1);
    preview.LoadFile(path.c_str());
    EXPECT_EQ(decline.codes, std::vector<int32_t>{message::kUseGuessedFormat});
    // Declining leaves the setup equal to a fresh one.
    EXPECT_EQ(setup, ImportReaderSettings());
    CountToTheEnd();
    // A CR terminator stands for every line end, so the rows are there; the fields are not cut.
    EXPECT_EQ(preview.PreviewRowCount(), 50);
    EXPECT_EQ(preview.ColumnCount(), 1);

    // A file that fits the setup asks nothing.
    setup.terminator = '\n';
    setup.separator = ';';
    decline.codes.clear();
    preview.LoadFile(path.c_str());
    EXPECT_TRUE(decline.codes.empty());
}

TEST_F(ImportPreviewWindowTest, ByteModesAndUnloading)
{
    setup.terminator = '\n';
    std::string bytes;
    for (int32_t i = 0; i < 70000; ++i)
        bytes += char('a' + i % 26);
    std::string path = Write("bytes.txt", bytes);
    PreviewWindow& preview = Open();
    preview.ChooseDefaultMode(PreviewMode::hex);
    preview.LoadFile(path.c_str());
    EXPECT_EQ(preview.Mode(), PreviewMode::hex);
    // Hex rows hold 16 bytes: 70000 bytes make (70000 + 15) / 16 = 4375 rows.
    EXPECT_EQ(preview.PreviewRowCount(), (70000 + 15) / 16);
    // The last offset, 69999, is 1116F in hex, so 5 digits; an empty file keeps the least width,
    // 4.
    EXPECT_EQ(preview.OffsetDigits(), 5);
    // A byte mode counts nothing in the background: its rows follow from the file size as soon as
    // the file loads.
    EXPECT_FALSE(preview.IsCounting());
    // Row 1 starts at offset 16, byte 'a' + 16 = 'q' (71); the letters wrap back to 'a' (61) at
    // offset 26, and the bytes are grouped in fours.
    EXPECT_EQ(Cells(1), (std::vector<std::string>{"00010:", "71 72 73 74  75 76 77 78  79 7A 61 62  63 64 65 66", "qrstuvwxyzabcdef"}));

    // The popup switches at once and becomes the default.
    preview.box->ModePopup().SelectItem(int32_t(PreviewMode::decimal), 1);
    EXPECT_EQ(preview.Mode(), PreviewMode::decimal);
    EXPECT_EQ(preview.DefaultMode(), PreviewMode::decimal);
    // Decimal rows hold 10 bytes: 70000 / 10 = 7000.
    EXPECT_EQ(preview.PreviewRowCount(), 7000);
    EXPECT_EQ(Cells(0)[0], "0:");

    // An empty file has no rows in any mode; the offset keeps 4 digits.
    std::string empty = Write("empty.txt", "");
    for (PreviewMode mode : {PreviewMode::hex, PreviewMode::decimal, PreviewMode::records}) {
        preview.ChooseDefaultMode(mode);
        preview.LoadFile(empty.c_str());
        CountToTheEnd();
        EXPECT_EQ(preview.PreviewRowCount(), 0);
        EXPECT_EQ(preview.OffsetDigits(), 4);
    }

    // No path, or a file that is not there, unloads.
    preview.LoadFile(nullptr);
    EXPECT_EQ(preview.Mode(), PreviewMode::none);
    EXPECT_EQ(preview.ColumnCount(), 0);
    EXPECT_FALSE(preview.HasFile());
    EXPECT_FALSE(preview.box->ImportButton().IsOwnEnabled());
    preview.LoadFile((folder / "missing.txt").string().c_str());
    EXPECT_EQ(preview.Mode(), PreviewMode::none);
    // Unlike an unreadable path, this leaves an error pending.
    EXPECT_EQ(GetPendingError().message.code, message::kCannotOpen);
}

// The first screen of a large file shows while its records are still being counted, and a window
// closed meanwhile waits for its counter.
TEST_F(ImportPreviewWindowTest, LargeFileIsCountedInTheBackground)
{
    setup.terminator = '\n';
    setup.separator = ';';
    std::string line = "2026-01-02;A card payment with a long text;-1250,00\n";
    std::string big;
    // Each line is 52 bytes, so the file is 20 800 000 bytes; reserving once avoids growing the
    // string 400 000 times.
    big.reserve(line.size() * 400'000);
    for (int32_t i = 0; i < 400'000; ++i)
        big += line;
    std::string path = Write("big.csv", big);
    PreviewWindow& preview = Open();
    preview.LoadFile(path.c_str());
    EXPECT_EQ(preview.Mode(), PreviewMode::records);
    CountToTheEnd();
    EXPECT_EQ(preview.PreviewRowCount(), 400'000);
    EXPECT_EQ(Cells(399'999)[2], "-1250,00");

    // The reload starts a new count, and the reset closes the window before that count has ended.
    preview.LoadFile(path.c_str());
    window.reset();  // while counting
}

TEST_F(ImportPreviewWindowTest, ChangedOrShrunkFileIsCountedAgain)
{
    setup.terminator = '\n';
    setup.separator = ';';
    std::string path = Write("grow.csv", SemicolonLines(10));
    PreviewWindow& preview = Open();
    preview.LoadFile(path.c_str());
    CountToTheEnd();
    ASSERT_EQ(preview.PreviewRowCount(), 10);

    // After the rewrite, an idle turn passed true and the counter's turns bring the count from 10
    // to 25.
    Write("grow.csv", SemicolonLines(25));
    preview.RunIdle(true);
    CountToTheEnd();
    EXPECT_EQ(preview.PreviewRowCount(), 25);

    // Shrunk while rows beyond its end are on screen: they show empty, then the count follows.
    std::filesystem::resize_file(path, 40);
    EXPECT_NO_FATAL_FAILURE(Cells(24));
    preview.RunIdle(true);
    CountToTheEnd();
    // Each of the first lines is 27 bytes, so 40 bytes hold one whole line and 13 bytes of the
    // next: at most 2 rows.
    EXPECT_LE(preview.PreviewRowCount(), 2);

    // A file that disappears under an open window unloads it and, unlike the missing path in
    // ByteModesAndUnloading, leaves no error pending.
    std::filesystem::remove(path);
    preview.RunIdle(true);
    EXPECT_EQ(preview.Mode(), PreviewMode::none);
    EXPECT_FALSE(IsErrorPending());
}

TEST_F(ImportPreviewWindowTest, SkipCountAndFieldsMode)
{
    setup.terminator = '\n';
    setup.separator = ';';
    std::string path = Write("skip.csv", "head\n" + SemicolonLines(5));
    PreviewWindow& preview = Open();
    preview.LoadFile(path.c_str());
    CountToTheEnd();
    // Both counts lie outside 0 to 999 and are ignored, so the setup keeps 0.
    for (int32_t ignored : {-1, 1000})
        preview.SetSkipRecords(ignored);
    EXPECT_EQ(setup.skipRecords, 0);
    preview.SetSkipRecords(1);
    EXPECT_EQ(setup.skipRecords, 1);
    // With one record skipped, row 0 (the "head" line) is drawn in another colour, and row 1 in
    // colour 10.
    Cells(0);
    EXPECT_NE(preview.FirstColumn()->cell.colour, 10) << "a skipped record is dimmed";
    Cells(1);
    EXPECT_EQ(preview.FirstColumn()->cell.colour, 10);

    // The fields mode starts after the skipped records.
    preview.ChooseDefaultMode(PreviewMode::fields);
    CountToTheEnd();
    EXPECT_EQ(preview.PreviewRowCount(), 5);
}

TEST_F(ImportPreviewWindowTest, RulerOfFixedPositions)
{
    setup.terminator = '\n';
    setup.fixedPositions = true;
    // Lines of 45, 2500 and 1 characters: 3 rows, and the widest sets the ruler.
    std::string path = Write("fixed.txt", std::string(45, 'x') + "\n" + std::string(2500, 'y') + "\nz\n");
    PreviewWindow& preview = Open();
    preview.LoadFile(path.c_str());
    CountToTheEnd();
    EXPECT_EQ(preview.PreviewRowCount(), 3);
    EXPECT_EQ(preview.Widest(), 2500);
    ASSERT_EQ(preview.ColumnCount(), 1);
    // The ruler and a long row's cell are both cut to kRulerLimit characters, while Widest still
    // reports 2500.
    EXPECT_EQ(preview.RulerTitle().size(), size_t(kRulerLimit));
    // The ruler marks every fifth position with 'x' and every tenth with its digit, dots between.
    EXPECT_EQ(preview.FirstColumn()->Title().substr(0, 10), "....x....1");
    EXPECT_EQ(Cells(0)[0], std::string(45, 'x'));
    EXPECT_EQ(Cells(1)[0].size(), size_t(kRulerLimit));
    int32_t left = preview.FirstColumn()->Left();
    // Positions count from 1 at the column's left edge; a point left of the column gives 0.
    EXPECT_EQ(preview.RulerPositionAt(left + 1), 1);
    EXPECT_GT(preview.RulerPositionAt(left + 60), 1);
    EXPECT_EQ(preview.RulerPositionAt(left - 5), 0);
}

TEST_F(ImportPreviewWindowTest, PartEditorStoresEditsAndAddsParts)
{
    FieldDefinition definition;
    PreviewWindow& preview = Open();
    // Building rows for a definition without parts gives it one part, with one row to edit it.
    preview.BuildPartRows(preview, 17, definition, false, true);
    ASSERT_EQ(preview.PartRows().size(), 1u);
    ASSERT_EQ(definition.parts.size(), 1u);
    FieldPartRow& row = *preview.PartRows().front();
    struct Case {
        int32_t field;
        const char* typed;
    };
    const Case cases[] = {{FieldPartRow::kFieldNumber, "3"}, {FieldPartRow::kBegin, "5000"}, {FieldPartRow::kEnd, "12"},
                          {FieldPartRow::kTextS, " kr"}};
    for (const Case& c : cases) {
        TextField* field = row.Field(c.field);
        ASSERT_NE(field, nullptr) << c.field;
        field->SetText(c.typed);
        (void)row.ControlChanged(*field);
    }
    // Each typed field reaches the part only when ControlChanged is called for it.
    EXPECT_EQ(definition.parts[0].field, 3);
    EXPECT_EQ(definition.parts[0].begin, 0) << "a position above 4095 stores 0";
    EXPECT_EQ(definition.parts[0].end, 12);
    EXPECT_EQ(definition.parts[0].suffix, " kr");
    EXPECT_EQ(row.Field(FieldPartRow::kTextT), nullptr);

    auto* add = dynamic_cast<PushButton*>(row.FindById(FieldPartRow::kAddPart));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(row.FindById(FieldPartRow::kRemovePart), nullptr) << "one part cannot be removed";
    add->Fire();
    EXPECT_EQ(definition.parts.size(), 2u);
    EXPECT_EQ(preview.partsChanged, 0) << "the page is rebuilt at the next idle turn, not under the button";
    preview.RunIdle(false);
    EXPECT_EQ(preview.partsChanged, 1);
    // Rebuilding after the add shows one row per part.
    preview.BuildPartRows(preview, 17, definition, false, true);
    EXPECT_EQ(preview.PartRows().size(), 2u);
    EXPECT_NE(preview.PartRows()[1]->Field(FieldPartRow::kFieldNumber), nullptr);
    // Removing the rows leaves the definition's parts as they are; only the rows go.
    preview.RemovePartRows();
    EXPECT_TRUE(preview.PartRows().empty());
}

}  // namespace
}  // namespace vek
