// ImportSetupWindowTest: the import setup window headless: the names new setups are saved under, the
// close question, the number fields' limits, and the line-field groups with their clipboard commands.
#include "editors/importsetup/ImportSetupWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drawing/ClipboardText.h"
#include "docwindows/HeaderBar.h"
#include "docwindows/controls/ComponentChooser.h"
#include "docwindows/table/ColumnHeader.h"
#include "editors/importpreview/FieldPartRow.h"
#include "editors/importpreview/ImportFileDropBox.h"
#include "editors/importsetup/ImportSetupOutline.h"
#include "files/format/BaseFileRecord.h"
#include "files/setups/ImportSetup.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Clock.h"
#include "foundation/services/Service.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/StaticText.h"
#include "gui/editing/TextField.h"
#include "gui/lists/OutlineView.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/events/InputEvent.h"
#include "platform/events/WindowSystem.h"
#include "support/FirstImportPage.h"
#include "support/HeadlessInput.h"

namespace vek {
namespace {

using namespace import_setup_node;

class Answers final : public MessageHandler {
public:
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

class ImportSetupWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ClearError();
        ResetMouseState();
        application = std::make_unique<Application>(true);
    }
    void TearDown() override
    {
        while (DocumentWindow* w = DocumentWindow::First())
            delete w;
        application.reset();
        ClearError();
    }

    ImportSetupList& Setups() { return BaseFileRecord::Of(base).ImportSetups(); }

    // Closes the window as the user would, answering the question with the button.
    bool Close(ImportSetupWindow* window, int32_t answer, std::vector<int32_t>* asked = nullptr)
    {
        Answers answers(answer);
        const bool closed = CommandTarget::CloseIfAllowed(window, CloseMode::Normal) != 0;
        if (asked)
            *asked = answers.codes;
        return closed;
    }

    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
};

TEST_F(ImportSetupWindowTest, NewSetupsSavedWithoutANameAreNumbered)
{
    for (const char* expected : {"Import Setup 1", "Import Setup 2"}) {
        ImportSetupWindow* window = OpenImportSetupWindow(base, nullptr, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->AddGroup());  // something to save
        std::vector<int32_t> asked;
        ASSERT_TRUE(Close(window, 0, &asked));
        EXPECT_EQ(asked, std::vector<int32_t>{message::kSaveNewObject});
        ASSERT_NE(Setups().Find(expected), nullptr) << expected;
    }
    // A taken name ending in a number is numbered on.
    ImportSetup* taken = new ImportSetup(Setups(), "Bank 7");
    ImportSetupWindow* window = OpenImportSetupWindow(base, nullptr, WindowOpen::Shown);
    window->ShowNode(kFile);
    auto* name = dynamic_cast<TextField*>(window->PageControl(1));
    ASSERT_NE(name, nullptr);
    String typed;
    typed.AssignCStr("Bank 7");
    window->FormatControlText(typed, *name);
    EXPECT_NE(window->Title().find("Bank 7"), std::string::npos);
    ASSERT_TRUE(window->AddGroup());
    ASSERT_TRUE(Close(window, 0));
    EXPECT_NE(Setups().Find("Bank 8"), nullptr);
    EXPECT_TRUE(taken->Settings().lineFields.empty()) << "the taken setup stays as it was";
}

TEST_F(ImportSetupWindowTest, AnUnchangedSetupClosesWithoutAQuestionAndChangesAreKeptOrNot)
{
    ImportSetup* stored = new ImportSetup(Setups(), "Bank");
    stored->Settings().recordsPerCard = 3;
    ImportSetupWindow* window = OpenImportSetupWindow(base, stored, WindowOpen::Shown);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(OpenImportSetupWindow(base, stored, WindowOpen::Shown), window) << "one window per setup";
    // Visiting pages builds empty parts: that is no change.
    window->ShowNode(kCardText);
    window->ShowNode(kRecords);
    std::vector<int32_t> asked;
    ASSERT_TRUE(Close(window, 0, &asked));
    EXPECT_TRUE(asked.empty());

    // The number fields keep their limits: records per card 1-99, skip 0-999.
    window = OpenImportSetupWindow(base, stored, WindowOpen::Shown);
    window->ShowNode(kRecords);
    struct Case {
        int32_t control;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{20, "100", "3"}, {20, "0", "3"}, {20, "12", "12"}, {21, "x", "1"},
                          {18, "1000", "0"}, {18, "-1", "0"}, {18, "999", "999"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        String text;
        text.AssignCStr(c.typed);
        window->FormatControlText(text, *window->PageControl(c.control));
        EXPECT_EQ(std::string(text.View()), c.shown);
    }
    EXPECT_EQ(window->WorkingCopy().recordsPerCard, 12);
    EXPECT_EQ(window->WorkingCopy().skipRecords, 999);
    // Closing without saving leaves the stored setup; saving stores the working copy.
    ASSERT_TRUE(Close(window, 2));
    EXPECT_EQ(stored->Settings().recordsPerCard, 3);
    window = OpenImportSetupWindow(base, stored, WindowOpen::Shown);
    window->WorkingCopy().recordsPerCard = 12;
    ASSERT_FALSE(Close(window, 1)) << "cancel keeps the window";
    ASSERT_TRUE(Close(window, 0));
    EXPECT_EQ(stored->Settings().recordsPerCard, 12);
}

TEST_F(ImportSetupWindowTest, GroupsAreMadeCopiedPastedAndDeleted)
{
    base.SetValueCount(2);
    ImportSetupWindow* window = OpenImportSetupWindow(base, nullptr, WindowOpen::Shown);
    ASSERT_TRUE(window->AddGroup());
    ASSERT_TRUE(window->AddGroup());
    EXPECT_EQ(window->ShownNode(), 14 + 1024) << "a new group is chosen";
    window->WorkingCopy().lineFields[1].amounts[1].parts.push_back(FieldSpec{4, 0, 0, "", ""});
    window->WorkingCopy().lineFields[1].factors[1] = -1;
    // A factor that is no number, or beyond 1e308, is the default factor.
    window->ShowNode(15 + 1 + 1024);
    for (const char* typed : {"abc", "1e309", "-2.5"}) {
        String text;
        text.AssignCStr(typed);
        window->FormatControlText(text, *window->PageControl(31));
    }
    EXPECT_EQ(window->WorkingCopy().lineFields[1].factors[1], -2.5);
    // Regression: under a decimal comma the field took only what the C library's locale wrote. It
    // shows the factor with the display's decimal separator and takes a comma and a point alike.
    const SeparatorPair program = GetSeparators();
    SetSeparators(SeparatorPair{u',', u'.'});
    for (const char* typed : {"1,5", "1.5"}) {
        SCOPED_TRACE(typed);
        String text;
        text.AssignCStr(typed);
        window->FormatControlText(text, *window->PageControl(31));
        EXPECT_EQ(window->WorkingCopy().lineFields[1].factors[1], 1.5);
        EXPECT_STREQ(text.CStr(), "1,5");
    }
    SetSeparators(program);

    window->ShowNode(14 + 1024);
    ASSERT_TRUE(window->CopyChosenGroup());
    const std::optional<std::string> copied = GetClipboardText();
    ASSERT_TRUE(copied.has_value());
    EXPECT_TRUE(copied->starts_with("## Linefields"));
    ASSERT_TRUE(window->PasteGroups());
    ASSERT_EQ(window->WorkingCopy().lineFields.size(), 3u);
    EXPECT_EQ(window->WorkingCopy().lineFields[2], window->WorkingCopy().lineFields[1]);
    EXPECT_EQ(window->ShownNode(), 14 + 2048);
    ASSERT_TRUE(window->DuplicateChosenGroup());
    EXPECT_EQ(window->WorkingCopy().lineFields.size(), 4u);
    // Deleting the chosen group chooses the one that took its place.
    window->ShowNode(14);
    ASSERT_TRUE(window->DeleteChosenGroup());
    EXPECT_EQ(window->WorkingCopy().lineFields.size(), 3u);
    EXPECT_EQ(window->ShownNode(), 14);
    // Without a group chosen there is nothing to copy or delete.
    window->ShowNode(kRecords);
    EXPECT_FALSE(window->CopyChosenGroup());
    EXPECT_FALSE(window->DeleteChosenGroup());
    // Not a line-fields block: nothing is pasted.
    PutClipboardText("LX\tF1");
    EXPECT_FALSE(window->PasteGroups());
    // Regression: Edit > New (command 20) added no group. It does where the groups are edited: on a
    // group's node and on the node that makes one; elsewhere it is not the window's.
    MenuItem newItem(nullptr, 0, kCommandNewObject);
    window->ShowNode(kRecords);
    EXPECT_EQ(window->WorkingCopy().lineFields.size(), 3u);
    window->ShowNode(14 + 1024);
    EXPECT_EQ(window->DoCommand(newItem), 1);
    EXPECT_EQ(window->WorkingCopy().lineFields.size(), 4u);
    EXPECT_EQ(window->ShownNode(), 14 + 3 * 1024) << "the new group is chosen";
    window->ShowNode(72);
    EXPECT_EQ(window->DoCommand(newItem), 1);
    EXPECT_EQ(window->WorkingCopy().lineFields.size(), 5u);
    ASSERT_TRUE(Close(window, 2));
}

// The fields mode counts records as the import joins them: a card record with the record after it
// (two records per card), the line records one by one; a file of one card and two lines is 3 rows.
TEST_F(ImportSetupWindowTest, TheFieldsModeJoinsRecordsAsTheImportWill)
{
    const std::string path = ::testing::TempDir() + "vek-setup-join-" + std::to_string(::getpid()) + ".txt";
    std::ofstream(path, std::ios::binary) << "H;240101\rcont\rL;1;100\rL;2;200\r";
    ImportSetupWindow* window = OpenImportSetupWindow(base, nullptr, WindowOpen::Shown);
    ImportSetupSettings& setup = window->WorkingCopy();
    setup.separator = ';';
    setup.terminator = 13;
    setup.recordsPerCard = 2;
    setup.fields[ImportSetupSettings::CardCondition].parts.push_back(FieldSpec{1, 0, 0, "H", ""});
    setup.fields[ImportSetupSettings::LineCondition].parts.push_back(FieldSpec{1, 0, 0, "L", ""});
    setup.fields[ImportSetupSettings::CardDate].parts.push_back(FieldSpec{2, 0, 0, "", ""});
    {
        Answers keep(1);  // the guessed format is not taken
        window->LoadFile(path.c_str());
    }
    window->SetPreviewMode(PreviewMode::fields);
    for (int32_t turn = 0; turn < 2000 && (window->IsCounting() || turn < 2); ++turn) {
        window->RunIdle(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    window->RunIdle(false);
    EXPECT_EQ(window->PreviewRowCount(), 3);
    window->StopCounting();
    ASSERT_TRUE(Close(window, 2));
    std::remove(path.c_str());
}

// Runs the idle handler until the counter has counted the whole file and the columns stand.
void CountAll(ImportSetupWindow& window)
{
    for (int32_t turn = 0; turn < 2000 && (window.IsCounting() || turn < 2); ++turn) {
        window.RunIdle(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    window.RunIdle(false);
}

std::vector<int32_t> ColumnWidths(ImportSetupWindow& window)
{
    std::vector<int32_t> widths;
    for (ColumnHeader* column = window.FirstColumn(); column != nullptr; column = column->Next())
        widths.push_back(column->Width());
    return widths;
}

// A row that joins several records shows what the import takes from all of them: here the card's
// text stands in the record after the card record (two records per card), and each line's amount in
// the record after its line record (two records per line).
TEST_F(ImportSetupWindowTest, AJoinedRowShowsEveryRecordItJoins)
{
    const std::string path = ::testing::TempDir() + "vek-setup-joined-" + std::to_string(::getpid()) + ".txt";
    std::ofstream(path, std::ios::binary) << "H;240131\rRent\rL;1\r100\rL;2\r200\r";
    ImportSetupWindow* window = OpenImportSetupWindow(base, nullptr, WindowOpen::Shown);
    ImportSetupSettings& setup = window->WorkingCopy();
    setup.separator = ';';
    setup.terminator = 13;
    setup.recordsPerCard = 2;
    setup.recordsPerLine = 2;
    setup.fields[ImportSetupSettings::CardCondition].parts.push_back(FieldSpec{1, 0, 0, "H", ""});
    setup.fields[ImportSetupSettings::LineCondition].parts.push_back(FieldSpec{1, 0, 0, "L", ""});
    setup.fields[ImportSetupSettings::CardText].parts.push_back(FieldSpec{3, 0, 0, "", ""});
    setup.lineFields.emplace_back();
    setup.lineFields.front().amounts[0].parts.push_back(FieldSpec{3, 0, 0, "", ""});
    {
        Answers keep(1);
        window->LoadFile(path.c_str());
    }
    window->SetPreviewMode(PreviewMode::fields);
    CountAll(*window);
    ASSERT_EQ(window->PreviewRowCount(), 3);
    // Columns: card records, line records, card text, the group's first amount.
    const std::vector<std::vector<std::string>> expected = {
        {"H", "H", "Rent", ""},
        {"L", "L", "", "100"},
        {"L", "L", "", "200"},
    };
    for (int32_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        window->FormatRowCells(row);
        std::vector<std::string> texts;
        for (ColumnHeader* column = window->FirstColumn(); column != nullptr; column = column->Next())
            texts.push_back(column->cell.text);
        EXPECT_EQ(texts, expected[size_t(row)]);
    }
    window->StopCounting();
    ASSERT_TRUE(Close(window, 2));
    std::remove(path.c_str());
}

// Every static label under a pane, in order, with whether it is drawn enabled.
void CollectLabels(Pane& pane, std::vector<std::pair<std::string, bool>>& labels)
{
    for (Pane* child = pane.FirstChild(); child != nullptr; child = child->Next()) {
        if (auto* label = dynamic_cast<StaticText*>(child))
            labels.emplace_back(label->Text(), label->IsEnabled());
        CollectLabels(*child, labels);
    }
}

bool HasLabel(const std::vector<std::pair<std::string, bool>>& labels, int32_t textId, bool enabled = true)
{
    for (const auto& [text, on] : labels)
        if (text == LoadText(textId) && on == enabled)
            return true;
    return false;
}

// The characters page keeps the translation fields in the legend box and the left-out characters in
// their own box; a definition page labels its part rows (the field number dimmed for fixed positions)
// and, where the field has a constant, the constant's row.
// The window opens on its first page (the name and the sample file), chosen in the outline, with
// the page's controls built; the keyboard focus is not taken by them. Guards against an outline with
// nothing chosen and an empty page area until a node was clicked.
TEST_F(ImportSetupWindowTest, OpensOnItsFirstPage)
{
    ImportSetup* stored = new ImportSetup(Setups(), "Bank");
    for (ImportSetup* shown : {static_cast<ImportSetup*>(nullptr), stored}) {
        SCOPED_TRACE(shown != nullptr ? "stored" : "new");
        ImportSetupWindow* window = OpenImportSetupWindow(base, shown, WindowOpen::Shown);
        ASSERT_NE(window, nullptr);
        test::ExpectFirstImportPageShown(*window, kFile);
        auto* name = dynamic_cast<TextField*>(window->PageControl(1));
        ASSERT_NE(name, nullptr) << "the name field";
        EXPECT_EQ(name->Text(), shown != nullptr ? "Bank" : "");
        EXPECT_NE(dynamic_cast<ImportFileDropBox*>(window->PageControl(2)), nullptr) << "the sample file's drop box";
        std::vector<int32_t> asked;
        EXPECT_TRUE(Close(window, 2, &asked));
        EXPECT_TRUE(asked.empty()) << "showing the first page changed nothing";
    }
}

TEST_F(ImportSetupWindowTest, PagesCarryTheirLabelsAndBoxes)
{
    ImportSetupWindow* window = OpenImportSetupWindow(base, nullptr, WindowOpen::Shown);
    window->ShowNode(kCharacters);
    Control* from = window->PageControl(7);
    ASSERT_NE(from, nullptr);
    EXPECT_NE(dynamic_cast<ImportLegendBox*>(from->EnclosingPane()), nullptr);
    ASSERT_NE(window->PageControl(10), nullptr);
    EXPECT_EQ(window->PageControl(10)->EnclosingPane(), window->PageControl(9));

    struct Case {
        int32_t node;
        bool fixed;
        int32_t partText;  // the label of the part's text row
        bool constant;
    };
    const Case cases[] = {
        {kCardCondition, false, text::kImportPartTextLabel, false},
        {kCardText, false, text::kImportPartSuffixLabel, true},
        {kCardText, true, text::kImportPartSuffixLabel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        window->WorkingCopy().fixedPositions = c.fixed;
        window->ShowNode(c.node);
        std::vector<std::pair<std::string, bool>> labels;
        CollectLabels(*window->ContentView(), labels);
        EXPECT_TRUE(HasLabel(labels, text::kImportPartFieldLabel, !c.fixed));
        EXPECT_TRUE(HasLabel(labels, text::kImportPartBeginLabel));
        EXPECT_TRUE(HasLabel(labels, text::kImportPartEndLabel));
        EXPECT_TRUE(HasLabel(labels, c.partText));
        EXPECT_EQ(HasLabel(labels, text::kImportConstantLabel), c.constant);
        EXPECT_EQ(window->PageControl(25) != nullptr, c.constant);
    }
    ASSERT_TRUE(Close(window, 2));
}

// A part's field number typed on the card date page goes into the definition as it is typed, and
// never renames the setup, whose name field carries the same number on the first page.
TEST_F(ImportSetupWindowTest, TypedPartFieldsGoIntoTheDefinitionOnly)
{
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    ImportSetupWindow* window = OpenImportSetupWindow(base, nullptr, WindowOpen::Shown);
    input.RunUntilQuiet();
    const std::string title = window->Title();
    window->ShowNode(kCardDate);
    ASSERT_FALSE(window->PartRows().empty());
    TextField* field = window->PartRows().front()->Field(FieldPartRow::kFieldNumber);
    ASSERT_NE(field, nullptr);
    field->TakeFocus();
    for (char c : std::string("1\t"))
        input.Key(uint8_t(c));
    input.RunUntilQuiet();
    // Typing alone stores: the part editor was told of no change before.
    const FieldDefinition& date = window->WorkingCopy().fields[ImportSetupSettings::CardDate];
    ASSERT_FALSE(date.IsEmpty());
    EXPECT_EQ(date.parts.front().field, 1);
    EXPECT_EQ(window->Title(), title);
    ASSERT_TRUE(Close(window, 2));
}

// The constant field keeps the first part's text: a number on a value page (in the one form the
// import reads); anything else is refused and the field shows what is kept.
TEST_F(ImportSetupWindowTest, ConstantsAreCheckedByTheirPage)
{
    ImportSetupWindow* window = OpenImportSetupWindow(base, nullptr, WindowOpen::Shown);
    ASSERT_TRUE(window->AddGroup());
    LineFields& group = window->WorkingCopy().lineFields.front();
    struct Case {
        int32_t node;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {kFirstValue, "12.50", "12.5"},
        {kFirstValue, "twelve", "12.5"},       // refused: the number stays
        {kCardText, "  Imported ", "Imported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " on " + std::to_string(c.node));
        window->ShowNode(c.node);  // group 0's pages carry no group offset
        auto* field = dynamic_cast<TextField*>(window->PageControl(25));
        ASSERT_NE(field, nullptr);
        field->SetTextAfterLink(c.typed);
        EXPECT_EQ(field->Text(), c.kept);
    }
    EXPECT_EQ(group.amounts[0].parts.front().text, "12.5");
    EXPECT_EQ(window->WorkingCopy().fields[ImportSetupSettings::CardText].parts.front().text, "Imported");
    ASSERT_TRUE(Close(window, 2));
}

// A dimension page's constant is a component of that dimension picked from the cascade (never a
// typed code), offered only while the group does not look the dimension's components up by code;
// Delete chooses none and the definition goes with it.
TEST_F(ImportSetupWindowTest, ADimensionsConstantIsPickedFromTheCascade)
{
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    ASSERT_NE(base.AddComponent(1, "K1", nullptr, nullptr), nullptr);
    ASSERT_NE(base.AddComponent(1, "K2", nullptr, nullptr), nullptr);
    base.UpdateDimensionsInUse();
    base.SetupDimensionOrder();
    ImportSetupWindow* window = OpenImportSetupWindow(base, nullptr, WindowOpen::Shown);
    ASSERT_TRUE(window->AddGroup());
    window->ShowNode(kFirstDimension + 1);
    auto* chooser = dynamic_cast<ComponentChooser*>(window->PageControl(25));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->Dimension(), 1);
    EXPECT_TRUE(chooser->IsVisible()) << "by host code at first";

    auto* lookup = dynamic_cast<PopupButton*>(window->PageControl(33));
    ASSERT_NE(lookup, nullptr);
    for (int32_t item : {0, 1, 2, 0}) {
        SCOPED_TRACE(item);
        lookup->SelectItem(item, 1);
        EXPECT_EQ(chooser->IsVisible(), item != 0);
    }
    lookup->SelectItem(2, 1);

    // Keys queued for the cascade, which opens as by a click released at once.
    auto pick = [&](std::initializer_list<uint32_t> keys) {
        for (uint32_t key : keys) {
            PlatformEvent event;
            event.kind = PlatformEventKind::KeyDown;
            event.character = key;
            system.Inject(event, window);
        }
        InputEvent click;
        click.point = Point{5, 5};
        click.time = CurrentTimeMs();
        return chooser->Choose(click);
    };
    const FieldDefinition& constant = window->WorkingCopy().lineFields.front().dimensions[1];
    struct Case {
        const char* what;
        std::initializer_list<uint32_t> keys;
        bool changed;
        const char* code;
    };
    const Case cases[] = {
        {"down twice, Return", {31, 31, 13}, true, "K2"},
        {"the cascade opens at the one chosen", {13}, false, "K2"},
        {"up, Return", {30, 13}, true, "K1"},
        {"Escape keeps it", {31, 27}, false, "K1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pick(c.keys), c.changed);
        EXPECT_EQ(chooser->Code(), c.code);
        ASSERT_FALSE(constant.IsEmpty());
        EXPECT_EQ(constant.parts.front().text, c.code);
    }
    // The page shows the stored choice again.
    window->ShowNode(kFirstDimension);
    window->ShowNode(kFirstDimension + 1);
    chooser = dynamic_cast<ComponentChooser*>(window->PageControl(25));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->Code(), "K1");
    EXPECT_TRUE(chooser->Clear());
    EXPECT_TRUE(constant.IsEmpty());
    ASSERT_TRUE(Close(window, 2));
}

// The fields preview shows a card's fields on card records only and a group's fields on line records
// only, each as the import reads it (the card date as a date); a column's title leads to its page.
TEST_F(ImportSetupWindowTest, FieldsPreviewKeepsCardAndLineFieldsToTheirRecords)
{
    const std::string path = ::testing::TempDir() + "vek-setup-kinds-" + std::to_string(::getpid()) + ".txt";
    std::ofstream(path, std::ios::binary) << "H;240131;Rent\rL;1;100\rL;2;200\r";
    ImportSetupWindow* window = OpenImportSetupWindow(base, nullptr, WindowOpen::Shown);
    ImportSetupSettings& setup = window->WorkingCopy();
    setup.separator = ';';
    setup.terminator = 13;
    setup.fields[ImportSetupSettings::CardCondition].parts.push_back(FieldSpec{1, 0, 0, "H", ""});
    setup.fields[ImportSetupSettings::LineCondition].parts.push_back(FieldSpec{1, 0, 0, "L", ""});
    setup.fields[ImportSetupSettings::CardDate].parts.push_back(FieldSpec{2, 0, 0, "", ""});
    setup.fields[ImportSetupSettings::CardText].parts.push_back(FieldSpec{3, 0, 0, "", ""});
    setup.lineFields.emplace_back();
    setup.lineFields.front().amounts[0].parts.push_back(FieldSpec{3, 0, 0, "", ""});
    {
        Answers keep(1);
        window->LoadFile(path.c_str());
    }
    window->SetPreviewMode(PreviewMode::fields);
    for (int32_t turn = 0; turn < 2000 && (window->IsCounting() || turn < 2); ++turn) {
        window->RunIdle(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    window->RunIdle(false);
    ASSERT_EQ(window->PreviewRowCount(), 3);
    auto cells = [&](int32_t row) {
        window->FormatRowCells(row);
        std::vector<std::string> texts;
        for (ColumnHeader* column = window->FirstColumn(); column != nullptr; column = column->Next())
            texts.push_back(column->cell.text);
        return texts;
    };
    char date[kPackedDateTextCapacity] = {};
    FormatPackedDate(date, MakePackedDate(2024, 1, 31));
    // Columns: card records, line records, card date, card text, the group's first amount.
    EXPECT_EQ(cells(0), (std::vector<std::string>{"H", "H", date, "Rent", ""}));
    EXPECT_EQ(cells(1), (std::vector<std::string>{"L", "L", "", "", "100"}));
    EXPECT_EQ(cells(2), (std::vector<std::string>{"L", "L", "", "", "200"}));
    // A click on a column's title shows the page of its field.
    ColumnHeader* text = window->FirstColumn()->Next()->Next()->Next();
    InputEvent click;
    EXPECT_EQ(window->ClickColumnTitle(click, *text), 1);
    EXPECT_EQ(window->ShownNode(), kCardText);
    window->StopCounting();
    ASSERT_TRUE(Close(window, 2));
    std::remove(path.c_str());
}

// The card's columns are made wider where their texts are longer (card text 110, notes 90), keep the
// width the user drags them to whenever the columns are made again, and go back to their widths when
// a file is loaded; the groups' columns are always 75 wide.
TEST_F(ImportSetupWindowTest, FieldColumnsKeepDraggedWidthsUntilAFileIsLoaded)
{
    const std::string path = ::testing::TempDir() + "vek-setup-widths-" + std::to_string(::getpid()) + ".txt";
    std::ofstream(path, std::ios::binary) << "H;240131;Rent;memo\rL;1;100\r";
    ImportSetupWindow* window = OpenImportSetupWindow(base, nullptr, WindowOpen::Shown);
    ImportSetupSettings& setup = window->WorkingCopy();
    setup.separator = ';';
    setup.terminator = 13;
    using Field = ImportSetupSettings::Field;
    for (Field field : {ImportSetupSettings::KeyText, ImportSetupSettings::CardCondition, ImportSetupSettings::LineCondition,
                        ImportSetupSettings::CardDate, ImportSetupSettings::CardText, ImportSetupSettings::StampCreated,
                        ImportSetupSettings::CardNotes})
        setup.fields[size_t(field)].parts.push_back(FieldSpec{1, 0, 0, "", ""});
    setup.lineFields.emplace_back();
    setup.lineFields.front().amounts[0].parts.push_back(FieldSpec{3, 0, 0, "", ""});
    auto load = [&] {
        Answers keep(1);
        window->LoadFile(path.c_str());
        window->SetPreviewMode(PreviewMode::fields);
        CountAll(*window);
    };
    load();
    // "LX", "LC", "LL", "LI", "LT", "Lc", "LN", then the group's first amount.
    const std::vector<int32_t> loaded = {75, 75, 75, 75, 110, 75, 90, 75};
    ASSERT_EQ(ColumnWidths(*window), loaded);

    struct Case {
        const char* what;
        size_t column;
        int32_t dragged;
        int32_t after;  // its width once the columns are made again
    };
    const Case cases[] = {
        {"the card text", 4, 200, 200},
        {"the notes", 6, 40, 40},
        {"the key text", 0, 120, 120},
        {"a group's amount", 7, 150, 75},
    };
    std::vector<int32_t> expected = loaded;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColumnHeader* column = window->FirstColumn();
        for (size_t i = 0; i < c.column; ++i)
            column = column->Next();
        column->SetWidth(c.dragged);
        expected[c.column] = c.after;
        window->MarkFieldsChanged();
        CountAll(*window);
        EXPECT_EQ(ColumnWidths(*window), expected);
    }
    // Another mode and back keeps them too; a load does not.
    window->SetPreviewMode(PreviewMode::records);
    window->SetPreviewMode(PreviewMode::fields);
    CountAll(*window);
    EXPECT_EQ(ColumnWidths(*window), expected);
    load();
    EXPECT_EQ(ColumnWidths(*window), loaded);
    window->StopCounting();
    ASSERT_TRUE(Close(window, 2));
    std::remove(path.c_str());
}

}  // namespace
}  // namespace vek
