// DimensionEditorWindowTest: the dimension editor driven headless: edits of the tree checked by the
// dimension it applies, the duplicate check, the apply that is all or nothing, the import of
// components and entries cut between characters.
#include "editors/dimension/DimensionEditorWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/cards/CardsTemplate.h"
#include "analysis/componentfunctions/ComponentFunctionColumnDefinition.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysis/LevelTreeTemplate.h"
#include "analysis/TimeFunctionSelectionDefinition.h"
#include "basewindows/progress/ProgressWindow.h"
#include "docwindows/table/CellEditField.h"
#include "docwindows/table/GridBodyView.h"
#include "editors/dimension/CaseCodePopup.h"
#include "editors/dimension/DimensionEditorServices.h"
#include "editors/dimension/DimensionPropertiesDialog.h"
#include "editors/dimension/SortComponentsDialog.h"
#include "drawing/ClipboardText.h"
#include "files/basefiles/BaseFiles.h"
#include "files/format/BaseFileRecord.h"
#include "files/setups/ImportSetupSettings.h"
#include "files/setups/SaveSetup.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Clock.h"
#include "foundation/streams/TextReader.h"
#include "foundation/strings/HeapText.h"
#include "foundation/strings/Utf8.h"
#include "gui/Application.h"
#include "gui/Control.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/base/ModelServices.h"
#include "model/cards/Card.h"
#include "model/dimensions/Component.h"
#include "model/dimensions/Dimension.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "model/selections/SubsetRefList.h"
#include "model/templates/TemplateTree.h"
#include "platform/FileDialogs.h"
#include "platform/FilePath.h"
#include "platform/events/InputEvent.h"
#include "support/HeadlessInput.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

// The dimension every test edits. The tests also use kAccounts + 1 as a second dimension, either
// left empty or named as another level, and UseInCard subtracts one from it to get a line slot.
constexpr int32_t kAccounts = 1;

// Answers every message with a chosen button and records the codes it was asked.
class RecordedAnswers final : public MessageHandler {
public:
    // The chosen button is returned unchanged for every message, so one handler gives the same
    // answer to every alert of the action under test.
    explicit RecordedAnswers(int32_t answer) : answer(answer) {}
    // Records each message's code and first text before returning the fixed answer. A message
    // without texts records an empty string, so texts stays aligned with codes index by index; the
    // missing-code test reads texts[1] on that basis.
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        texts.emplace_back(message.textCount > 0 ? message.texts[0] : "");
        return answer;
    }
    // Reports the run as unattended for every message it is asked about.
    int32_t IsUnattended() override { return 1; }

    // The button index handed back to every alert; tests pass 0 or 1.
    int32_t answer;
    // Message codes in the order they were asked. A test creates a handler just before the action
    // it checks and compares this list with the exact sequence it expects.
    std::vector<int32_t> codes;
    std::vector<std::string> texts;
};

// The dimension as the base holds it, in pre-order: one ">" per level below the top, the code, and
// the text after a blank when there is one.
std::string DimensionPicture(const Base& base, int32_t d)
{
    // The walk needs the dimension's component pool, because the components are linked by their
    // place in it.
    const RecordPool& pool = base.ComponentPool();
    Component* root = base.Root(d);
    std::string picture;
    // NextInSubtreeWithDepth updates depth through the reference at each step, so a top-level
    // component reads depth 1.
    int32_t depth = 0;
    // The walk starts at the root's first successor and ends when it comes back to the root, so
    // the root itself never appears in the picture.
    for (Component* c = root->NextInSubtreeWithDepth(pool, root, depth); c != root;
         c = c->NextInSubtreeWithDepth(pool, root, depth)) {
        // The bar goes only between entries, so an empty dimension gives the empty string and one
        // component gives no bar at all.
        if (!picture.empty())
            picture += "|";
        // Depth 1 adds no marker and depth 2 adds one, so 19 with its child 1910 reads "19
        // Cash|>1910 Till". A component with a null code adds no code, and its entry begins with
        // the blank before its text.
        picture += std::string(size_t(depth - 1), '>') + (c->code != nullptr ? c->code : "");
        // Components without text end at their code, as in "A|B|C" for components added with
        // nullptr texts.
        if (c->text != nullptr)
            picture += std::string(" ") + c->text;
    }
    return picture;
}

// The fixture gives each test a headless window system, installed as the WindowSystem service for
// the fixture's lifetime. It also gives an Application and an in-memory Base whose Accounts
// dimension the tests fill, edit through an editor window, and check with DimensionPicture.
class DimensionEditorWindowTest : public ::testing::Test {
public:
    // The mouse state is reset before the application is made. That way no earlier test's drag can
    // carry over into the rows this test clicks.
    void SetUp() override
    {
        ResetMouseState();
        application = std::make_unique<Application>(true);
        // The plural name becomes the editor's title; the model-hook test expects exactly
        // "Accounts".
        base.GetDimension(kAccounts).SetPluralName("Accounts");
    }
    // Windows are deleted while the application and the base still exist. The loop ends only once
    // deleting a window removes it from the document window list.
    void TearDown() override
    {
        while (DocumentWindow* w = DocumentWindow::First())
            delete w;
        application.reset();
    }

    // Each component goes under the existing component whose code is the front of its own, as 1910
    // under 19 in the pictures. So the lists always name parents before their children.
    void AddComponents(const std::vector<std::pair<const char*, const char*>>& components)
    {
        // An ASSERT inside a void helper returns only from the helper. The test still runs on, but
        // the failure names the code that could not be added.
        for (const auto& [code, text] : components)
            ASSERT_NE(base.AddComponent(kAccounts, code, text, nullptr), nullptr) << code;
    }

    // OpenAll opens every node, so every row is visible. The row counts and the drag tests depend
    // on that. The window stays owned by the window list and is deleted when it closes or in
    // TearDown.
    DimensionEditorWindow& Open()
    {
        DimensionEditorWindow* editor = OpenDimensionEditor(base, kAccounts, WindowOpen::Shown);
        EXPECT_NE(editor, nullptr);
        editor->OpenAll();
        return *editor;
    }

    // Selects the row of the node with the full code.
    void Select(DimensionEditorWindow& editor, const char* code)
    {
        // FindNodeByCode takes the node's full code, "1910" rather than its own part "10".
        const uint32_t node = editor.FindNodeByCode(code);
        ASSERT_NE(node, kNoNode) << code;
        // Revealing opens the node's ancestors and makes its row current. The assertion after it
        // checks the second part, because every edit acts on the current row.
        editor.RevealNode(node);
        ASSERT_EQ(editor.RowNode(editor.CurrentRow()), node);
    }

    // A card whose line names the component.
    void UseInCard(const char* code)
    {
        // The card key and the group number 0 only need to be valid; the test cares only that one
        // card line names the component.
        CardKey key{MakePackedDate(2024, 1, 5), 0};
        Card* card = base.CreateCard(key);
        ASSERT_NE(card, nullptr);
        // The line is created in the card's group 0, made when it does not exist yet.
        CardLine* line = base.CreateLine(base.FindOrAddGroup(card, 0));
        ASSERT_NE(line, nullptr);
        // Line slots count from the second dimension (the first is the group key).
        base.SetLineComponent(line, kAccounts - 1, base.GetDimension(kAccounts).FindByCode(code)->number);
    }

    // Declared first, so it is constructed before and destroyed after everything else the fixture
    // holds.
    test::Watchdog watchdog{"dimension editor test", 120};
    HeadlessWindowSystem system;
    // Declared after system, so the service is installed only once the system exists and is
    // removed before the system is destroyed.
    ScopedService<WindowSystem> systemScope{&system};
    // Drives the same headless system, so drags and keys reach the windows the editor opens.
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    // A base with no file path. It is the last member, so it is destroyed first, after TearDown
    // has removed the windows that refer to it.
    Base base{FilePath(), 1};
};

TEST_F(DimensionEditorWindowTest, EditsOfTheTreeAreAppliedToTheDimension)
{
    // One row of the table: the components before, the edit made through the editor, and the
    // picture the base must show once the editor has closed.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> before;
        std::function<void(DimensionEditorWindowTest&, DimensionEditorWindow&)> edit;
        std::string after;
    };
    // Columns 0, 1 and 2 of CommitCellEdit are the code, the text and the host code, as the cases
    // here and in the new-row test show.
    const std::vector<Case> cases = {
        {"a code typed in full under its parent keeps only its own part",
         {{"19", "Cash"}, {"1910", "Till"}},
         [](auto& t, auto& e) {
             t.Select(e, "1910");
             // The typed code begins with the parent's 19, so only its own part 20 is kept and the
             // full code becomes 1920.
             e.CommitCellEdit(e.CurrentRow(), 0, "1920");
         },
         "19 Cash|>1920 Till"},
        {"a code typed without its parent's code gets it put in front",
         {{"19", "Cash"}, {"1910", "Till"}},
         [](auto& t, auto& e) {
             t.Select(e, "1910");
             // 30 does not begin with 19, so it is taken as the own part, and the full code is 19
             // followed by 30.
             e.CommitCellEdit(e.CurrentRow(), 0, "30");
         },
         "19 Cash|>1930 Till"},
        {"the parent's code alone leaves the code as it was",
         {{"19", "Cash"}, {"1910", "Till"}},
         [](auto& t, auto& e) {
             t.Select(e, "1910");
             // Typing exactly the parent's code leaves nothing of the own part, and the old part
             // 10 stays.
             e.CommitCellEdit(e.CurrentRow(), 0, "19");
         },
         "19 Cash|>1910 Till"},
        {"new components after B, AZ, Z and 9 get unique codes",
         {{"AZ", nullptr}, {"B", nullptr}, {"Z", nullptr}, {"9", nullptr}},
         [](auto& t, auto& e) {
             // Each new row goes right after the selected one, with the next code that is not
             // taken. After B that is C. After AZ, B is taken, so it is BA. After Z the code grows
             // to AA, and after 9 to 10.
             for (const char* code : {"B", "AZ", "Z", "9"}) {
                 t.Select(e, code);
                 e.NewComponent(false);
                 // The text makes each new row count as typed into, so the apply keeps it.
                 e.CommitCellEdit(e.CurrentRow(), 1, "new");
             }
         },
         "AZ|BA new|B|C new|Z|AA new|9|10 new"},
        {"moving the first row up does nothing, the second becomes the first",
         {{"A", nullptr}, {"B", nullptr}, {"C", nullptr}},
         [](auto& t, auto& e) {
             t.Select(e, "A");
             // The first row has no previous sibling, so MoveUp reports false and changes nothing.
             EXPECT_FALSE(e.MoveUp());
             t.Select(e, "B");
             EXPECT_TRUE(e.MoveUp());
         },
         "B|A|C"},
        {"moving down passes the next sibling",
         {{"A", nullptr}, {"B", nullptr}, {"C", nullptr}},
         [](auto& t, auto& e) {
             t.Select(e, "A");
             EXPECT_TRUE(e.MoveDown());
         },
         "B|A|C"},
        {"indent makes the node the last child of its previous sibling, its code following",
         {{"1", "Assets"}, {"15", "Claims"}, {"2", "Debts"}},
         [](auto& t, auto& e) {
             t.Select(e, "2");
             // Indenting 2 under 1 makes it 1's last child, after 15. Its own part stays 2, so its
             // full code becomes 12.
             EXPECT_TRUE(e.Indent());
         },
         "1 Assets|>15 Claims|>12 Debts"},
        {"outdent puts the node after its parent; the first row cannot indent",
         {{"1", "Assets"}, {"15", "Claims"}, {"19", "Cash"}},
         [](auto& t, auto& e) {
             t.Select(e, "1");
             // Row 1 has no previous sibling to go under, so Indent fails and leaves the tree as
             // it was.
             EXPECT_FALSE(e.Indent());
             t.Select(e, "15");
             // 15 moves to after its parent 1 with its own part 5, so 1 keeps only 19 as its
             // child.
             EXPECT_TRUE(e.Outdent());
         },
         "1 Assets|>19 Cash|5 Claims"},
        {"reversing an open node reverses its children",
         {{"1", nullptr}, {"11", nullptr}, {"12", nullptr}, {"13", nullptr}},
         [](auto& t, auto& e) {
             t.Select(e, "1");
             // With 1 open, the reversal acts on its children: 11, 12, 13 become 13, 12, 11, and 1
             // keeps its place.
             e.ReverseOrder();
         },
         "1|>13|>12|>11"},
        {"sorting by text keeps equal texts in their order, both ways",
         {{"A", "Pear"}, {"B", "Apple"}, {"C", "Pear"}, {"D", "Apple"}},
         [](auto& t, auto& e) {
             t.Select(e, "A");
             // With the second argument 1, the texts run from Pear to Apple. The two Pears keep A
             // before C, and the two Apples keep B before D.
             e.SortAtCurrent(ComponentSortKey::Text, 1, false);
         },
         "A Pear|C Pear|B Apple|D Apple"},
        {"sorting ascending by text, equal texts stable",
         {{"A", "Pear"}, {"B", "Apple"}, {"C", "Pear"}, {"D", "Apple"}},
         [](auto& t, auto& e) {
             t.Select(e, "C");
             // With argument 0 the order is ascending. Selecting C rather than A still sorts all
             // four top-level siblings.
             e.SortAtCurrent(ComponentSortKey::Text, 0, false);
         },
         "B Apple|D Apple|A Pear|C Pear"},
        {"sorting a closed node sorts it among its siblings",
         {{"B", nullptr}, {"B2", nullptr}, {"B1", nullptr}, {"A", nullptr}},
         [](auto& t, auto& e) {
             t.Select(e, "B");
             // Closing B turns the sort into one among B's siblings: A comes before B, and B2 and
             // B1 keep their order under B.
             e.ToggleOpen(false);
             e.SortAtCurrent(ComponentSortKey::Code, 0, false);
         },
         "A|B|>B2|>B1"},
        {"sorting with sublevels sorts every level below",
         {{"B", nullptr}, {"B2", nullptr}, {"B1", nullptr}, {"A", nullptr}},
         [](auto& t, auto& e) {
             t.Select(e, "A");
             // The third argument true also sorts the levels below, so B's children come out as B1
             // and B2.
             e.SortAtCurrent(ComponentSortKey::Code, 0, true);
         },
         "A|B|>B1|>B2"},
        {"a deleted subtree leaves the dimension",
         {{"1", nullptr}, {"11", nullptr}, {"2", nullptr}},
         [](auto& t, auto& e) {
             t.Select(e, "1");
             // Deleting 1 also takes its child 11, so only 2 is left once the editor closes.
             EXPECT_TRUE(e.DeleteCurrent());
         },
         "2"},
    };
    // The cases share one base. Each builds its components, edits, closes, and then empties the
    // dimension, so the next case starts from nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddComponents(c.before);
        DimensionEditorWindow& editor = Open();
        c.edit(*this, editor);
        RecordedAnswers answers(0);
        // PressDefault closes with the default answer, which applies the edit; the picture after
        // it shows each change reached the base.
        EXPECT_TRUE(CommandTarget::CloseIfAllowed(&editor, CloseMode::PressDefault));
        EXPECT_EQ(DimensionPicture(base, kAccounts), c.after);
        // None of these edits may raise an alert: no duplicate, no missing code, no question.
        EXPECT_EQ(answers.codes, std::vector<int32_t>{});
        // Removing the root's first child until none is left empties the dimension. The picture
        // after each case shows a deleted node takes its subtree with it.
        while (Component* first = base.Root(kAccounts)->FirstChild(base.ComponentPool()))
            base.DeleteComponent(first);
        // The indexes are rebuilt after every direct change of components, so the next case's
        // FindByCode sees only its own components.
        base.RebuildComponentIndexes(kAccounts);
    }
}

// Counts the changes of the components of one dimension that reach the base's dependants.
class ComponentChanges final : public ChangeReceiver {
public:
    // Only the two component codes are counted; any other change record passing through the
    // dependants' stage is ignored.
    void OnBaseChange(const ChangeRecord& record) override
    {
        if (record.code == kChangeComponents)
            ++changed;
        if (record.code == kChangeComponentsDeleted)
            ++deleted;
    }
    int32_t changed = 0;
    int32_t deleted = 0;
};

// Three edits are applied at once: a delete, a new component and an outdent. Dependants must
// receive exactly one components change and one deletion, not one per edit.
TEST_F(DimensionEditorWindowTest, AnApplyIsOneChangeOfTheBase)
{
    AddComponents({{"1", "Assets"}, {"15", "Claims"}, {"2", "Debts"}, {"24", "Suppliers"}});
    DimensionEditorWindow& editor = Open();
    Select(editor, "15");
    ASSERT_TRUE(editor.DeleteCurrent());
    Select(editor, "2");
    editor.NewComponent(false);
    editor.CommitCellEdit(editor.CurrentRow(), 1, "Loans");
    Select(editor, "24");
    ASSERT_TRUE(editor.Outdent());
    ComponentChanges changes;
    // The receiver is added only after the edits, so only what the apply sends is counted.
    base.AddReceiver(ChangeStage::Dependents, &changes);
    // Clearing the flag first lets IsModified after the apply prove that the apply set it.
    base.SetModified(false);
    ASSERT_TRUE(editor.Apply());
    base.RemoveReceiver(ChangeStage::Dependents, &changes);
    EXPECT_EQ(changes.changed, 1);
    EXPECT_EQ(changes.deleted, 1);
    EXPECT_TRUE(base.IsModified());
    // The new component went first under the open 2; 24 outdented keeps its own part 4.
    EXPECT_EQ(DimensionPicture(base, kAccounts), "1 Assets|2 Debts|>25 Loans|4 Suppliers");
    // The editor is looked up again rather than trusting the reference, since closing would have
    // deleted it.
    EXPECT_EQ(FindDimensionEditor(base, kAccounts), &editor) << "its own apply does not close the editor";
}

TEST_F(DimensionEditorWindowTest, KeysOfTheGridMoveAndMakeComponents)
{
    AddComponents({{"1", "Assets"}, {"2", "Debts"}});
    DimensionEditorWindow& editor = Open();
    Select(editor, "2");
    InputEvent indent;
    indent.key = 29;  // right arrow
    // With the command modifier, the right arrow indents the current row: 2 becomes 12 under 1.
    indent.command = 1;
    // GridKeyDown returns 1 for a key it handled.
    EXPECT_EQ(editor.GridKeyDown(indent), 1);
    EXPECT_EQ(editor.FullCode(editor.RowNode(editor.CurrentRow())), "12");
    InputEvent newRow;
    newRow.key = 13;  // Return
    // Return adds a row after the current one with the next free code, 13 after 12, and makes it
    // current.
    EXPECT_EQ(editor.GridKeyDown(newRow), 1);
    EXPECT_EQ(editor.FullCode(editor.RowNode(editor.CurrentRow())), "13");
    Select(editor, "1");
    InputEvent toggle;
    toggle.key = 3;  // Enter closes the open node
    EXPECT_EQ(editor.GridKeyDown(toggle), 1);
    // All rows were open. Closing 1, which now heads 12 and 13, leaves a single visible row.
    EXPECT_EQ(editor.VisibleRowCount(), 1);
}

// Regression: while a cell's text was edited, the Edit menu named the text's choice ("Paste Choice",
// "Clear Choice"), yet Paste imported the clipboard as components and Clear deleted the component.
TEST_F(DimensionEditorWindowTest, TheClipboardCommandsActOnTheEditedTextWhileACellIsEdited)
{
    AddComponents({{"1", "Assets"}, {"2", "Debts"}});
    DimensionEditorWindow& editor = Open();
    Select(editor, "2");
    // Editing column 1 opens an edit field on the text and gives it the focus. Both are asserted
    // before the menu commands are tried.
    editor.BeginCellEdit(editor.CurrentRow(), 1);
    ASSERT_NE(editor.EditField(), nullptr);
    ASSERT_EQ(editor.FocusedControl(), static_cast<Control*>(editor.EditField()));
    MenuItem* paste = FindMenuItemByCommand(kCommandPaste);
    MenuItem* clear = FindMenuItemByCommand(kCommandClear);
    ASSERT_TRUE(paste && clear);
    // The clipboard holds a code and a text separated by a tab, the form that the rows' Paste
    // imports as a component.
    PutClipboardText("9\tZebra");
    editor.SelectAllEditText();
    // Sent to the edit field, Paste replaces the selected text with the clipboard text as it is,
    // tab included.
    EXPECT_EQ(editor.EditField()->DoCommand(*paste), 1);
    EXPECT_EQ(editor.EditText(), "9\tZebra");
    EXPECT_EQ(editor.FindNodeByCode("9"), kNoNode) << "nothing was imported";
    editor.SelectAllEditText();
    // Clear empties the selected text of the field, and the component named 2 stays.
    EXPECT_EQ(editor.EditField()->DoCommand(*clear), 1);
    EXPECT_EQ(editor.EditText(), "");
    EXPECT_NE(editor.FindNodeByCode("2"), kNoNode) << "the component stays";
    // Once the edit field has gone, the commands are the rows' again.
    editor.BeginCellEdit(-1, -1);
    // Now Paste goes to the rows and imports 9 as a component, which FindNodeByCode then finds.
    EXPECT_EQ(editor.DoCommand(*paste), 1);
    EXPECT_NE(editor.FindNodeByCode("9"), kNoNode);
}

TEST_F(DimensionEditorWindowTest, AnEmptyDimensionOpensWithOneRowAndClosingAsksNothing)
{
    // Even an empty dimension opens with one row, ready for a first entry.
    DimensionEditorWindow& editor = Open();
    EXPECT_EQ(editor.VisibleRowCount(), 1);
    EXPECT_FALSE(editor.TreeDiffers());
    // The handler would answer 1, but the test expects it is never asked.
    RecordedAnswers answers(1);
    EXPECT_TRUE(CommandTarget::CloseIfAllowed(&editor, CloseMode::Normal));
    EXPECT_TRUE(answers.codes.empty());
    // The empty row was never typed into, so nothing reaches the base.
    EXPECT_EQ(DimensionPicture(base, kAccounts), "");
}

// The fault: Return made a component with a code of its own ("3" after "2"), which closing applied
// although nothing was typed into it. A new row is kept once something is typed into it, or once it
// heads components of its own.
TEST_F(DimensionEditorWindowTest, ANewRowIsKeptOnlyOnceSomethingIsTypedIntoIt)
{
    // Every case starts from Return at 2, which adds a third row. then is what follows, and after
    // is the picture once closing has applied.
    struct Case {
        const char* what;
        std::function<void(DimensionEditorWindowTest&, DimensionEditorWindow&)> then;  // after Return at "2"
        std::string after;
    };
    // The untouched new row proposes code 3. It is dropped on a repeated Return or when another
    // row takes code 3. It is kept with a text, a code, a host code, or a child moved under it.
    const std::vector<Case> cases = {
        {"Return alone", [](auto&, auto&) {}, "1 Assets|2 Debts"},
        {"Return twice", [](auto&, auto& e) { e.NewComponent(false); }, "1 Assets|2 Debts"},
        {"a text typed", [](auto&, auto& e) { e.CommitCellEdit(e.CurrentRow(), 1, "Loans"); }, "1 Assets|2 Debts|3 Loans"},
        {"its code typed", [](auto&, auto& e) { e.CommitCellEdit(e.CurrentRow(), 0, "7"); }, "1 Assets|2 Debts|7"},
        {"a host code typed", [](auto&, auto& e) { e.CommitCellEdit(e.CurrentRow(), 2, "H3"); }, "1 Assets|2 Debts|3"},
        {"the proposed code typed on another row clashes with nothing",
         [](auto& t, auto& e) {
             // 1 is renamed to 3, the code the untouched new row proposed. Since that row is
             // dropped, no duplicate is reported.
             t.Select(e, "1");
             e.CommitCellEdit(e.CurrentRow(), 0, "3");
         },
         "3 Assets|2 Debts"},
        {"a component moved under it",
         [](auto& t, auto& e) {
             t.Select(e, "1");
             // Two moves take 1 past 2 and past the new row 3. The indent then puts it under 3
             // with the full code 31, and that keeps row 3.
             EXPECT_TRUE(e.MoveDown());
             EXPECT_TRUE(e.MoveDown());
             EXPECT_TRUE(e.Indent());
         },
         "2 Debts|3|>31 Assets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddComponents({{"1", "Assets"}, {"2", "Debts"}});
        const std::string before = DimensionPicture(base, kAccounts);
        DimensionEditorWindow& editor = Open();
        Select(editor, "2");
        InputEvent newRow;
        newRow.key = 13;  // Return
        // The Return goes through the grid's key handling, as a user's key would.
        ASSERT_EQ(editor.GridKeyDown(newRow), 1);
        ASSERT_EQ(editor.VisibleRowCount(), 3);
        c.then(*this, editor);
        // The case's picture differing from the starting picture is what tells whether the new row
        // must survive.
        const bool kept = c.after != before;
        // TreeDiffers must match that exactly: an untouched new row does not count as a change.
        EXPECT_EQ(editor.TreeDiffers(), kept);
        RecordedAnswers answers(0);  // 712: apply
        EXPECT_TRUE(CommandTarget::CloseIfAllowed(&editor, CloseMode::Normal));
        // Only a tree that differs asks whether to save the changes; otherwise closing asks
        // nothing.
        EXPECT_EQ(answers.codes, kept ? std::vector<int32_t>{message::kSaveObjectChanges} : std::vector<int32_t>{});
        EXPECT_EQ(DimensionPicture(base, kAccounts), c.after);
        while (Component* first = base.Root(kAccounts)->FirstChild(base.ComponentPool()))
            base.DeleteComponent(first);
        base.RebuildComponentIndexes(kAccounts);
    }
}

TEST_F(DimensionEditorWindowTest, CodesThatDifferOnlyInCaseAreDuplicatesUnlessComparedExactly)
{
    // The same steps run twice: once comparing codes without case, once exactly.
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact" : "without case");
        // The mode is set at the start of each pass, so the second pass does not inherit the
        // first.
        base.GetDimension(kAccounts).SetCodeMode(exact ? kCaseExact : kCaseKeep);
        AddComponents({{"ab", "Lower"}});
        DimensionEditorWindow& editor = Open();
        Select(editor, "ab");
        editor.NewComponent(false);
        // The new row after ab is given the code AB, which differs from ab only in case.
        editor.CommitCellEdit(editor.CurrentRow(), 0, "AB");
        RecordedAnswers answers(0);  // 3318: show the duplicate and keep the window
        // CloseIfAllowed returns nonzero once the window may close.
        const bool closed = CommandTarget::CloseIfAllowed(&editor, CloseMode::Normal) != 0;
        if (exact) {
            EXPECT_TRUE(closed);
            EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kSaveObjectChanges});
            // Compared exactly, the two codes are distinct, so both are applied as top-level
            // components after the save question.
            EXPECT_EQ(DimensionPicture(base, kAccounts), "ab Lower|AB");
        } else {
            EXPECT_FALSE(closed);
            // Compared without case, closing reports the duplicate instead of the save question,
            // and the window refuses to close.
            EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kDuplicateComponentCode});
            EXPECT_EQ(DimensionPicture(base, kAccounts), "ab Lower");
            EXPECT_EQ(FindDimensionEditor(base, kAccounts), &editor) << "the edit is still there";
            // The refused edit is given up so the pass can empty the dimension; the picture above
            // showed the base untouched.
            CommandTarget::CloseIfAllowed(&editor, CloseMode::WindowsOnly);
        }
        while (Component* first = base.Root(kAccounts)->FirstChild(base.ComponentPool()))
            base.DeleteComponent(first);
        base.RebuildComponentIndexes(kAccounts);
    }
}

// Regression: the duplicate check whose table could not be made closed the window without applying,
// and the user's edit was gone.
TEST_F(DimensionEditorWindowTest, ADuplicateCheckWithoutMemoryKeepsTheWindowAndTheEdit)
{
    // Out-of-memory reports closer together than a few seconds are not shown again.
    ManualClock clock{10000};
    // The manual clock replaces the Clock service until the end of the test, so the out-of-memory
    // report's timing does not depend on real time.
    ScopedService<Clock> clockScope{&clock};
    AddComponents({{"1", "Assets"}});
    DimensionEditorWindow& editor = Open();
    Select(editor, "1");
    // Only the text of 1 changes, so the duplicate check is the one step that can fail.
    editor.CommitCellEdit(editor.CurrentRow(), 1, "Everything we own");
    // While this is on, the table that the duplicate check builds cannot be made.
    editor.FailDuplicateTables(true);
    RecordedAnswers answers(0);
    // The close is refused with one out-of-memory alert. The window stays, and the base keeps its
    // old text.
    EXPECT_FALSE(CommandTarget::CloseIfAllowed(&editor, CloseMode::Normal));
    EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kOutOfMemory});
    EXPECT_EQ(FindDimensionEditor(base, kAccounts), &editor);
    EXPECT_EQ(DimensionPicture(base, kAccounts), "1 Assets");
    // The failure leaves a pending error, which is cleared before the second close.
    ClearError();

    editor.FailDuplicateTables(false);
    // With the tables back, the same window's kept edit is applied by the default close.
    EXPECT_TRUE(CommandTarget::CloseIfAllowed(&editor, CloseMode::PressDefault));
    EXPECT_EQ(DimensionPicture(base, kAccounts), "1 Everything we own");
}

// Regression: the apply emptied the dimension first and stopped at the first new component that could
// not be made, so the rest of the tree was lost.
TEST_F(DimensionEditorWindowTest, AnApplyThatCannotMakeANewComponentChangesNothing)
{
    // As in the duplicate-check test, the manual clock governs when out-of-memory reports may
    // repeat.
    ManualClock clock{10000};
    ScopedService<Clock> clockScope{&clock};
    AddComponents({{"1", "Assets"}, {"15", "Claims"}, {"2", "Debts"}, {"24", "Suppliers"}});
    const std::string before = DimensionPicture(base, kAccounts);
    // With failing 0, the first new component, 16, cannot be made. With 1, 16 is made and 25
    // fails. The base must stay as it was either way.
    for (int32_t failing = 0; failing < 2; ++failing) {
        SCOPED_TRACE(failing);
        DimensionEditorWindow& editor = Open();
        Select(editor, "15");
        editor.NewComponent(false);
        // 16 goes right after 15, under 1. Later, 25 goes after 24, under 2, and 2 gets a new
        // text, so the apply has new components and a change of an existing one.
        editor.CommitCellEdit(editor.CurrentRow(), 0, "16");
        Select(editor, "24");
        editor.NewComponent(false);
        editor.CommitCellEdit(editor.CurrentRow(), 0, "25");
        Select(editor, "2");
        editor.CommitCellEdit(editor.CurrentRow(), 1, "Liabilities");
        // Lets that many new components be made, then fails the next; -1 below removes the limit.
        editor.FailNewComponentsAfter(failing);
        RecordedAnswers answers(0);
        // The apply reports failure with a single out-of-memory alert and leaves a pending error.
        EXPECT_FALSE(editor.Apply());
        EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kOutOfMemory});
        ClearError();
        EXPECT_EQ(DimensionPicture(base, kAccounts), before) << "nothing of the edit reached the base";
        // The text of 24 is read to show existing components kept their data as well as their
        // places.
        EXPECT_EQ(base.GetDimension(kAccounts).FindByCode("24")->text, std::string("Suppliers"));
        // The edit stays in the window, so the same window can apply it once components can be
        // made again.
        EXPECT_TRUE(editor.TreeDiffers()) << "the edit is still in the window";

        editor.FailNewComponentsAfter(-1);
        ASSERT_TRUE(editor.Apply());
        EXPECT_EQ(DimensionPicture(base, kAccounts), "1 Assets|>15 Claims|>16|2 Liabilities|>24 Suppliers|>25");
        // WindowsOnly removes the window; the base already holds the applied edit.
        CommandTarget::CloseIfAllowed(&editor, CloseMode::WindowsOnly);
        // The two new components are deleted, and 2 gets its old text back, so the next pass
        // starts from the picture kept in before.
        for (const char* code : {"16", "25"})
            base.DeleteComponent(base.GetDimension(kAccounts).FindByCode(code));
        SetHeapText(base.GetDimension(kAccounts).FindByCode("2")->text, "Debts");
    }
}

// Regression: a node without a code of its own was skipped while its children were linked under it,
// and the subtree was left hanging from nothing.
TEST_F(DimensionEditorWindowTest, ANodeWithoutACodeOfItsOwnIsRevealedAndNothingIsApplied)
{
    AddComponents({{"1", "Assets"}, {"15", "Claims"}, {"2", "Debts"}});
    // A component whose code is lost (a damaged file) still heads its subtree.
    Component* headless = base.GetDimension(kAccounts).FindByCode("1");
    // Clearing the code leaves the node heading 15 while no code names it, so FindByCode("1") can
    // no longer find it.
    SetHeapText(headless->code, nullptr);
    base.RebuildComponentIndexes(kAccounts);
    // In this picture the headless node shows no code, only the blank and its text.
    const std::string before = DimensionPicture(base, kAccounts);

    // The editor is opened without OpenAll, so the node is revealed by the check itself rather
    // than being on show already.
    DimensionEditorWindow* editor = OpenDimensionEditor(base, kAccounts, WindowOpen::Shown);
    ASSERT_NE(editor, nullptr);
    Select(*editor, "2");
    // Changing the text of 2 gives the close something to apply, so it reaches the check of codes.
    editor->CommitCellEdit(editor->CurrentRow(), 1, "Liabilities");
    RecordedAnswers answers(0);
    EXPECT_FALSE(CommandTarget::CloseIfAllowed(editor, CloseMode::Normal));
    // Closing first asks to save. The apply then stops at the node without a code, naming it by
    // its text "Assets", and the window stays.
    ASSERT_EQ(answers.codes, (std::vector<int32_t>{message::kSaveObjectChanges, message::kComponentWithoutCode}));
    EXPECT_EQ(answers.texts[1], "Assets");
    EXPECT_EQ(editor->Node(editor->RowNode(editor->CurrentRow())).text, "Assets") << "the node is revealed";
    EXPECT_EQ(DimensionPicture(base, kAccounts), before);

    // A row with a text but no code is refused the same way rather than dropped.
    DimensionEditorWindow* empty = OpenDimensionEditor(base, kAccounts + 1, WindowOpen::Shown);
    // The second dimension has no components, so the editor shows its single empty row, row 0.
    ASSERT_NE(empty, nullptr);
    // Only the text column of row 0 is filled; the code stays empty.
    empty->CommitCellEdit(0, 1, "Typed without a code");
    answers.codes.clear();
    // The apply refuses the row without a code and reports it once; the empty dimension stays
    // empty.
    EXPECT_FALSE(empty->Apply());
    EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kComponentWithoutCode});
    EXPECT_EQ(DimensionPicture(base, kAccounts + 1), "");
}

TEST_F(DimensionEditorWindowTest, AComponentUsedByCardsIsNotDeleted)
{
    // 1 heads 15, which heads 1510, so deleting 1 would take the component that the card uses.
    AddComponents({{"1", "Assets"}, {"15", "Claims"}, {"1510", "Customers"}, {"2", "Debts"}});
    UseInCard("1510");
    DimensionEditorWindow* editor = OpenDimensionEditor(base, kAccounts, WindowOpen::Shown);
    ASSERT_NE(editor, nullptr);
    Select(*editor, "1");
    RecordedAnswers answers(0);
    // The delete is refused with one in-use alert. The current row moves to 1510, whose ancestors
    // are opened to show it.
    EXPECT_FALSE(editor->DeleteCurrent());
    EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kComponentInUse});
    EXPECT_EQ(editor->FullCode(editor->RowNode(editor->CurrentRow())), "1510") << "the used component is revealed";
    // The refused delete leaves the window's tree as it was.
    EXPECT_FALSE(editor->TreeDiffers());
}

TEST_F(DimensionEditorWindowTest, ImportedComponentsFindTheirParentsAndDuplicatesAreSkipped)
{
    AddComponents({{"19", "Cash"}});
    DimensionEditorWindow& editor = Open();
    // Blanks inside the code are dropped and the text is trimmed, so " 1 9 2 0 " with "  Bank  "
    // becomes 1920 Bank under 19. The second 1910 and the empty line are skipped. 2 brings a host
    // already taken by 1920.
    const std::string lines = "1910\tTill\t\n 1 9 2 0 \t  Bank  \tB1\n1910\tAgain\n\n2\tDebts\tB1\n";
    TextReader reader(lines.data(), int64_t(lines.size()));
    RecordedAnswers answers(0);
    // Three components come in: 1910, 1920 and 2.
    EXPECT_EQ(editor.ImportComponents(reader), 3);
    // The repeated host B1 raises the one alert. The line is still imported, but without the host,
    // which the last check shows.
    EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kDuplicateHost});
    EXPECT_TRUE(CommandTarget::CloseIfAllowed(&editor, CloseMode::PressDefault));
    EXPECT_EQ(DimensionPicture(base, kAccounts), "19 Cash|>1910 Till|>1920 Bank|2 Debts");
    // The host is stored only on the component that first claimed it.
    EXPECT_EQ(base.GetDimension(kAccounts).FindByCode("1920")->host, std::string("B1"));
    EXPECT_EQ(base.GetDimension(kAccounts).FindByCode("2")->host, nullptr);
}

TEST_F(DimensionEditorWindowTest, LongEntriesAreCutBetweenCharacters)
{
    DimensionEditorWindow& editor = Open();
    // Each é is two bytes in UTF-8, so 1100 of them make 2200 bytes. Cutting at a byte count alone
    // could split a character.
    std::string text;
    for (int32_t i = 0; i < 1100; ++i)
        text += "é";
    RecordedAnswers answers(0);  // cut it
    // Row 0 of the empty dimension gets the long text.
    editor.CommitCellEdit(0, 1, text);
    // The one alert reports the text as too long, and the answer 0 keeps the shortened text.
    EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kTextTooLong});
    const std::string& kept = editor.Node(editor.RowNode(0)).text;
    EXPECT_TRUE(Utf8IsValid(kept));
    // 1023 characters are kept, and the check above shows no character was split.
    EXPECT_EQ(Utf8CharCount(kept.c_str()), 1023);

    // A code part ending in a character beyond ASCII steps to a new one without splitting it.
    editor.CommitCellEdit(0, 0, "KÄ");
    // Row 0 is made current, so the two new rows follow it, each taking the next code after the
    // previous one.
    editor.SelectRow(0);
    editor.NewComponent(false);
    editor.NewComponent(false);
    // Every node's own code part must be whole UTF-8, including the codes stepped from KÄ.
    for (uint32_t n : editor.NodesInPreorder())
        EXPECT_TRUE(Utf8IsValid(editor.Node(n).codePart)) << editor.Node(n).codePart;
}

TEST_F(DimensionEditorWindowTest, TheSortDialogOffersSublevelsOnlyWhereThereAreAny)
{
    // 1 has only the leaf 11 below it. 2 has 21, which has 211, so only 2 has a second level under
    // its children.
    AddComponents({{"1", nullptr}, {"11", nullptr}, {"2", nullptr}, {"21", nullptr}, {"211", nullptr}});
    DimensionEditorWindow& editor = Open();
    Select(editor, "1");
    // At 1, sorting sublevels would change nothing.
    EXPECT_FALSE(OffersSortSublevels(editor));
    Select(editor, "2");
    EXPECT_TRUE(OffersSortSublevels(editor));
    SortComponentsDialog dialog(editor);
    // Opened at 2, the dialog builds the sublevels box.
    EXPECT_NE(dialog.SublevelsBox(), nullptr);
}

TEST_F(DimensionEditorWindowTest, OneEditorPerDimensionOpensThroughTheModelsHook)
{
    AddComponents({{"1", "Assets"}});
    // The editor is opened through the model's service, the way the model asks for a base window,
    // not by OpenDimensionEditor.
    ASSERT_TRUE(Service<ModelServices>::Get().OpenBaseWindow(base, BaseWindowKind::DimensionEditor, kAccounts));
    DimensionEditorWindow* editor = FindDimensionEditor(base, kAccounts);
    ASSERT_NE(editor, nullptr);
    // Opening again for the same dimension returns the window already open rather than a second
    // one.
    EXPECT_EQ(OpenDimensionEditor(base, kAccounts, WindowOpen::Shown), editor);
    EXPECT_EQ(editor->Title(), "Accounts");
    // A change of the dimension from elsewhere closes the editor (its copy is out of date).
    base.NotifyDimension(kChangeComponents, kAccounts);
    // The close is deferred: only after the deferred targets are deleted does the editor stop
    // being found.
    CommandTarget::DeleteDeferredTargets();
    EXPECT_EQ(FindDimensionEditor(base, kAccounts), nullptr);
}

TEST_F(DimensionEditorWindowTest, ThePropertiesDialogStoresItsValuesInTheDimension)
{
    DimensionEditorWindow& editor = Open();
    DimensionPropertiesDialog dialog(editor);
    EXPECT_EQ(dialog.CodeCase().ItemOfMode(kCaseWords), -1) << "codes offer U, L, S and N only";
    // The text's popup offers the words mode as item 3.
    EXPECT_EQ(dialog.TextCase().ItemOfMode(kCaseWords), 3);
    dialog.PluralField().SetText("Ledger accounts");
    // ItemOfMode turns a mode into its item in the popup, so the code case is selected by mode
    // rather than by position.
    dialog.CodeCase().SelectItem(dialog.CodeCase().ItemOfMode(kCaseExact), 0);
    // Display item 5 is stored as display 5, as checked below.
    dialog.DisplayPopup().SelectItem(5, 0);
    // The Required box is stored as the dimension's OptionX.
    dialog.RequiredBox().SetValue(true);
    // Run returns true once the dialog's values are accepted and stored.
    EXPECT_TRUE(dialog.Run());
    const Dimension& accounts = base.GetDimension(kAccounts);
    EXPECT_EQ(accounts.CodeMode(), kCaseExact);
    EXPECT_EQ(accounts.Display(), 5);
    EXPECT_TRUE(accounts.OptionX());
    // Changing the plural name retitles the open editor without reopening it.
    EXPECT_EQ(editor.Title(), "Ledger accounts") << "the editor's title follows the plural name";
}

TEST_F(DimensionEditorWindowTest, HiddenComponentsFoldIntoTheirNearestVisibleAncestor)
{
    AddComponents({{"1", nullptr}, {"15", nullptr}, {"1510", nullptr}, {"2", nullptr}, {"24", nullptr}});
    // One slot per element of the component pool, each starting as the component's own number, so
    // a component that stays visible maps to itself.
    std::vector<uint32_t> map(size_t(base.ComponentPool().ElementCount()));
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = uint32_t(i);
    // With no editor open for the dimension, FoldToVisibleRows reports false.
    EXPECT_FALSE(FoldToVisibleRows(base, kAccounts, map)) << "no editor open";
    DimensionEditorWindow& editor = Open();
    Select(editor, "15");
    editor.ToggleOpen(false);  // 1510 hidden under 15; 2 open
    // With the editor open, each hidden component's slot is rewritten to the number of the nearest
    // visible ancestor.
    ASSERT_TRUE(FoldToVisibleRows(base, kAccounts, map));
    const Dimension& accounts = base.GetDimension(kAccounts);
    auto number = [&](const char* code) { return accounts.FindByCode(code)->number; };
    EXPECT_EQ(map[number("1510")], number("15"));
    EXPECT_EQ(map[number("15")], number("15"));
    // 24 is visible under the open 2, so its slot keeps its own number.
    EXPECT_EQ(map[number("24")], number("24"));
}

TEST_F(DimensionEditorWindowTest, ASetupImportFindsParentsByItsStructureMode)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> before;
        std::string data;
        // Fills in the settings for the case, starting from a default DimImportSettings.
        std::function<void(DimImportSettings&)> setup;
        // The count ImportComponentsWithSetup returns for the case.
        int32_t added;
        std::string after;
    };
    // The data lines are tab-separated. The code comes first, then the text, and in the level and
    // parent cases a structure field in column 4.
    const std::vector<Case> cases = {
        {"by code, the longest code that exists is the parent",
         {{"19", "Cash"}},
         "1910\tTill\n2\tDebts\n1910\tAgain\n",
         [](DimImportSettings&) {},
         2,
         "19 Cash|>1910 Till|2 Debts"},
        {"by code with one character per level, the missing levels are made",
         {},
         "19105\tPetty cash\n",
         [](DimImportSettings& s) { s.rpValue = 2; },
         3,
         "1|>19|>>19105 Petty cash"},
        {"by indentation, a line deeper than any level goes to the root",
         {},
         "1\tAssets\n 15\tClaims\n  1510\tCustomers\n        99\tDeep\n2\tDebts\n",
         [](DimImportSettings& s) { s.structureMode = 1; },
         5,
         "1 Assets|>15 Claims|>>1510 Customers|99 Deep|2 Debts"},
        {"by level number, other levels skip the line",
         {},
         "A\tTop\t\t1\nB\tUnder A\t\t2\nC\tNone\t\t0\nD\tTop again\t\t1.2\n",
         [](DimImportSettings& s) {
             // Structure mode 2 reads a level number from field 4. A 1 goes to the top, and a 2
             // goes under the last top-level row, so B becomes AB. Level 0 skips C, and 1.2 leaves
             // D at the top.
             s.structureMode = 2;
             s.structureField.parts.emplace_back().field = 4;
         },
         3,
         "A Top|>AB Under A|D Top again"},
        {"by parent field, an unknown parent skips the line",
         {{"1", "Assets"}},
         "15\tClaims\t\t1\n16\tLost\t\tX\n2\tDebts\t\t\n",
         [](DimImportSettings& s) {
             // Structure mode 3 reads the parent's code from field 4. A parent found gives 15
             // under 1. An unknown parent X skips 16. An empty parent puts 2 at the top.
             s.structureMode = 3;
             s.structureField.parts.emplace_back().field = 4;
         },
         2,
         "1 Assets|>15 Claims|2 Debts"},
        {"an existing component's text is replaced when the setup says so",
         {{"19", "Cash"}},
         "19\tCash and bank\n",
         [](DimImportSettings& s) { s.rMode = 2; },
         1,
         "19 Cash and bank"},
    };
    // The process id keeps test processes running at the same time from sharing the file.
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-components.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddComponents(c.before);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the import reads it.
        std::ofstream(path, std::ios::binary) << c.data;
        DimImportSettings settings;
        c.setup(settings);
        DimensionEditorWindow& editor = Open();
        RecordedAnswers answers(0);
        EXPECT_EQ(editor.ImportComponentsWithSetup(path.c_str(), settings), c.added);
        // A successful import leaves no pending error.
        EXPECT_FALSE(IsErrorPending());
        // The import only changes the window's tree. The default close applies it, and only then
        // does the picture show it.
        EXPECT_TRUE(CommandTarget::CloseIfAllowed(&editor, CloseMode::PressDefault));
        EXPECT_EQ(DimensionPicture(base, kAccounts), c.after);
        // The dimension is emptied after each case, so the next case's before is the whole
        // starting dimension.
        while (Component* first = base.Root(kAccounts)->FirstChild(base.ComponentPool()))
            base.DeleteComponent(first);
        base.RebuildComponentIndexes(kAccounts);
    }
    // The file is removed, so the last import below reads a path that is no longer there.
    std::remove(path.c_str());
    DimensionEditorWindow& editor = Open();
    {
        MessageCatcher quiet;
        // The missing file gives -1. The catcher lives only for that call, and the error is read
        // from the pending error afterwards.
        EXPECT_EQ(editor.ImportComponentsWithSetup(path.c_str(), DimImportSettings()), -1);
    }
    EXPECT_EQ(GetPendingError().message.code, message::kImportFileUnreadable);
    ClearError();
}

// A setup import tells what it read and made, as a text import tells its counts: records read,
// components added and changed, records passed over (an empty code, a duplicate the setup skips).
// It told nothing, and the tree changed behind the setup window that ran it.
TEST_F(DimensionEditorWindowTest, ASetupImportTellsItsCounts)
{
    AddComponents({{"19", "Cash"}});
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-counted-components.txt";
    // The file has four lines. 19 exists and is replaced, 20 and 21 are added, and the line
    // without a code is passed over.
    std::ofstream(path, std::ios::binary) << "19\tCash and bank\n20\tBank\n\tNo code\n21\tClaims\n";
    DimImportSettings settings;
    settings.rMode = 2;  // an existing component's text is replaced
    DimensionEditorWindow& editor = Open();
    RecordedAnswers answers(0);
    // Three is the two added plus the one replaced. In the earlier table, replacing alone returned
    // 1.
    EXPECT_EQ(editor.ImportComponentsWithSetup(path.c_str(), settings), 3);
    // The run ends with a single counts message and no other alert.
    ASSERT_EQ(answers.codes, std::vector<int32_t>{message::kDimImportCounts});
    EXPECT_TRUE(IsNoticeMessage(message::kDimImportCounts)) << "a count is no failure";
    EXPECT_TRUE(CommandTarget::CloseIfAllowed(&editor, CloseMode::PressDefault));
    std::remove(path.c_str());
}

// Settings that keep a line their setup could not read are not run: the import is refused with the
// dimension and the line, and the tree is left as it was.
TEST_F(DimensionEditorWindowTest, ASetupThatKeepsALineItCouldNotReadImportsNothing)
{
    AddComponents({{"1", "Assets"}});
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-kept-components.txt";
    std::ofstream(path, std::ios::binary) << "10\tCash\n";
    DimImportSettings kept;
    // Holds one line that the setup could not read; the import is refused before any line of the
    // file is taken.
    kept.keptLines.push_back("MX");
    DimensionEditorWindow& editor = Open();
    {
        MessageCatcher quiet;
        // The refusal returns -1, the same as a file that cannot be read.
        EXPECT_EQ(editor.ImportComponentsWithSetup(path.c_str(), kept), -1);
    }
    EXPECT_EQ(GetPendingError().message.code, message::kDimImportSetupNotAsWritten);
    // The second text of the pending error is the kept line itself.
    EXPECT_STREQ(GetPendingError().message.texts[1], "MX");
    ClearError();
    // Nothing was imported, so the default close leaves the dimension as it was.
    EXPECT_TRUE(CommandTarget::CloseIfAllowed(&editor, CloseMode::PressDefault));
    EXPECT_EQ(DimensionPicture(base, kAccounts), "1 Assets");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace vek

namespace vek {
namespace {

// Where a drag presses or releases in a row: on the tree handle left of the code text, on the row's
// tree marker, on the code text, or right of it in the code column.
enum class RowSpot { Handle, Marker, Code, RightOfCode };

// Returns a window point for a place in the code cell of a row. Point is built vertical first,
// then horizontal, at the middle of the cell's height.
Point WindowPointAt(DimensionEditorWindow& editor, int32_t row, RowSpot spot)
{
    const Rect cell = editor.GetCellRect(row, 0);
    // Only a row with children draws a marker, and the code text starts after it.
    const bool marker = editor.Node(editor.RowNode(row)).firstChild != kNoNode;
    int32_t h = cell.left + 1;
    if (spot == RowSpot::Marker) {
        RowTreeInfo tree;
        editor.GetRowTreeInfo(tree, row);
        // The middle of the marker: 2 pixels in, then the row's tree indent, then half the
        // marker's width.
        h = cell.left + 2 + tree.indent + kTreeMarkerWidth / 2;
    }
    else if (spot == RowSpot::Code)
        h = cell.left + 2 + (marker ? kTreeMarkerWidth : 0) + 2;
    else if (spot == RowSpot::RightOfCode)
        h = cell.right - 3;
    // The cell is in the body view's coordinates; adding the view's offset in the window gives the
    // point the drag needs.
    const Point offset = editor.BodyView()->WindowOffset();
    return Point{int16_t(offset.v + (cell.top + cell.bottom) / 2), int16_t(offset.h + h)};
}

TEST_F(DimensionEditorWindowTest, ADraggedRowGoesWhereItIsReleased)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> before;
        const char* dragged;
        const char* releasedOn;  // the row's code
        RowSpot spot;
        std::string after;
        // The press defaults to the handle, left of the code text. Only the marker case presses
        // elsewhere.
        RowSpot pressed = RowSpot::Handle;
    };
    const std::vector<Case> cases = {
        {"on another row's code: after that row", {{"A", nullptr}, {"B", nullptr}, {"C", nullptr}}, "C", "A", RowSpot::Code,
         "A|C|B"},
        {"right of another row's code: into it as its first child", {{"A", nullptr}, {"B", nullptr}, {"C", nullptr}}, "C", "A",
         RowSpot::RightOfCode, "A|>AC|B"},
        {"on the row just above: no move", {{"A", nullptr}, {"B", nullptr}, {"C", nullptr}}, "B", "A", RowSpot::Code,
         "A|B|C"},
        {"right of its own code: indented under the previous sibling", {{"A", nullptr}, {"B", nullptr}, {"C", nullptr}}, "B",
         "B", RowSpot::RightOfCode, "A|>AB|C"},
        {"left of its own code: outdented", {{"1", nullptr}, {"15", nullptr}, {"2", nullptr}}, "15", "15", RowSpot::Handle,
         "1|5|2"},
        {"on its own code: its children close", {{"1", nullptr}, {"15", nullptr}, {"2", nullptr}}, "1", "1", RowSpot::Code,
         "1|>15|2"},
        // A click on a row's tree marker once took the row out of its parent.
        {"a click on its own tree marker: its children close and it stays",
         {{"1", nullptr}, {"15", nullptr}, {"1510", nullptr}, {"2", nullptr}}, "15", "15", RowSpot::Marker, "1|>15|>>1510|2",
         RowSpot::Marker},
        {"into its own subtree: no move", {{"1", nullptr}, {"15", nullptr}, {"2", nullptr}}, "1", "15", RowSpot::RightOfCode,
         "1|>15|2"},
        {"a subtree moves whole", {{"1", nullptr}, {"15", nullptr}, {"2", nullptr}, {"3", nullptr}}, "1", "2", RowSpot::Code,
         "2|1|>15|3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddComponents(c.before);
        DimensionEditorWindow& editor = Open();
        // Rows are looked up after Open, so every node has a visible row and both row numbers must
        // be found.
        const int32_t from = editor.RowOfNode(editor.FindNodeByCode(c.dragged));
        const int32_t to = editor.RowOfNode(editor.FindNodeByCode(c.releasedOn));
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        const int32_t rowsBefore = editor.VisibleRowCount();
        // The drag goes through the headless input from the press point to the release point, as a
        // user's mouse would.
        input.Drag(editor, WindowPointAt(editor, from, c.pressed), WindowPointAt(editor, to, c.spot), 4);
        // After the release no drop remains pending.
        EXPECT_EQ(editor.CurrentDrop().kind, ComponentDropKind::None) << "the drag ended";
        // The cases whose names speak of closing must also show fewer rows once the drag is done.
        if (std::string(c.what).find("close") != std::string::npos) {
            EXPECT_LT(editor.VisibleRowCount(), rowsBefore);
        }
        RecordedAnswers answers(0);
        // Closing applies the moved tree, and the picture shows where the row went.
        EXPECT_TRUE(CommandTarget::CloseIfAllowed(&editor, CloseMode::PressDefault));
        EXPECT_EQ(DimensionPicture(base, kAccounts), c.after);
        while (Component* first = base.Root(kAccounts)->FirstChild(base.ComponentPool()))
            base.DeleteComponent(first);
        base.RebuildComponentIndexes(kAccounts);
    }
}

TEST_F(DimensionEditorWindowTest, TheDropKindFollowsThePointer)
{
    AddComponents({{"1", nullptr}, {"15", nullptr}, {"2", nullptr}});
    DimensionEditorWindow& editor = Open();
    const uint32_t one = editor.FindNodeByCode("1");
    const uint32_t two = editor.FindNodeByCode("2");
    const uint32_t fifteen = editor.FindNodeByCode("15");
    // Turns a window point back into body view coordinates, since DropAt takes points in the body
    // view.
    auto local = [&](uint32_t node, RowSpot spot) {
        const Point window = WindowPointAt(editor, editor.RowOfNode(node), spot);
        const Point offset = editor.BodyView()->WindowOffset();
        return Point{int16_t(window.v - offset.v), int16_t(window.h - offset.h)};
    };
    struct Case {
        const char* what;
        uint32_t dragged;
        Point at;
        ComponentDrop expected;
    };
    // A negative vertical coordinate lies above the first row, and 200 pixels below the last row
    // lies past the tree.
    const std::vector<Case> cases = {
        {"above the first row: the top of the tree", two, Point{-3, 20}, {ComponentDropKind::After, editor.RootNode()}},
        {"a top-level row left of its code cannot outdent", one, local(one, RowSpot::Handle), {ComponentDropKind::NoMove}},
        {"a first child right of its code cannot indent", fifteen, local(fifteen, RowSpot::RightOfCode),
         {ComponentDropKind::NoMove}},
        {"a parent's row for its first child: no move", fifteen, local(one, RowSpot::Code), {ComponentDropKind::NoMove}},
        {"the last row right of its code: indent", two, local(two, RowSpot::RightOfCode), {ComponentDropKind::Indent}},
        {"another row's code: after it", two, local(one, RowSpot::Code), {ComponentDropKind::After, one}},
        {"past the last row: no move", one, Point{int16_t(local(two, RowSpot::Code).v + 200), 20}, {ComponentDropKind::NoMove}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // DropAt only computes where the dragged node would go, and no case moves a row, so all
        // cases share one tree.
        EXPECT_EQ(editor.DropAt(c.dragged, c.at), c.expected);
    }
}

TEST_F(DimensionEditorWindowTest, OnlyRowsWithChildrenShowATreeMarker)
{
    AddComponents({{"1", nullptr}, {"15", nullptr}, {"2", nullptr}});
    DimensionEditorWindow& editor = Open();
    auto state = [&](const char* code) {
        RowTreeInfo tree;
        // The marker state is read from the row info, the way the grid draws it.
        editor.GetRowTreeInfo(tree, editor.RowOfNode(editor.FindNodeByCode(code)));
        return tree.state;
    };
    EXPECT_EQ(state("1"), kTreeOpen);
    EXPECT_EQ(state("15"), kTreeLeaf) << "a leaf once showed the closed marker";
    EXPECT_EQ(state("2"), kTreeLeaf);
    Select(editor, "1");
    editor.ToggleOpen(false);
    // Once closed, the row with children shows the closed marker.
    EXPECT_EQ(state("1"), kTreeClosed);
}

TEST_F(DimensionEditorWindowTest, TheTextColumnsAreIndentedByLevelInTheIndentedViews)
{
    AddComponents({{"1", "Assets"}, {"15", "Claims"}, {"151", "Old claims"}});
    DimensionEditorWindow& editor = Open();
    // 151 sits at the third level, under 1 and 15.
    const int32_t row = editor.RowOfNode(editor.FindNodeByCode("151"));
    // Display mode 0 gives the text columns no indent. Modes 1 and 2 indent the third-level row by
    // 12 and 20.
    for (const auto& [mode, indent] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 12}, {2, 20}}) {
        SCOPED_TRACE(mode);
        editor.SetDisplayMode(mode);
        // Formatting the row sets the columns' cell indents that are read next.
        editor.FormatRowCells(row);
        EXPECT_EQ(editor.FindColumn(1)->cell.indent, indent);
        EXPECT_EQ(editor.FindColumn(2)->cell.indent, indent);
        EXPECT_EQ(editor.FindColumn(0)->cell.indent, 0) << "the code column shows the tree by its own indent";
    }
}

TEST_F(DimensionEditorWindowTest, EnterWithAModifierOpensTheRowsSubtreeOrWithoutARowTheWholeTree)
{
    AddComponents({{"1", nullptr}, {"15", nullptr}, {"151", nullptr}, {"2", nullptr}, {"25", nullptr}, {"251", nullptr}});
    DimensionEditorWindow& editor = Open();
    // Opening to level 1 leaves only the top-level rows 1 and 2 visible.
    editor.OpenToLevel(1);
    ASSERT_EQ(editor.VisibleRowCount(), 2);
    // Typed into the current row's cell, the key opens that row's subtree only.
    Select(editor, "2");
    // The key goes through the headless input to the focused grid. It opens 2's subtree, 25 and
    // 251, so four rows are visible, and 2 stays current.
    input.Key(3, kModifierCommand);
    EXPECT_EQ(editor.VisibleRowCount(), 4);
    EXPECT_EQ(editor.FullCode(editor.RowNode(editor.CurrentRow())), "2");
    // Without a current row the window opens every node.
    editor.OpenToLevel(1);
    // The cell edit is ended, so the key below is sent to the window rather than to an edit field.
    editor.BeginCellEdit(-1, -1);
    InputEvent enter;
    enter.key = 3;
    enter.command = 1;
    // Sent to the window, the modified Enter opens all six nodes.
    EXPECT_EQ(editor.KeyDown(enter, nullptr), 1);
    EXPECT_EQ(editor.VisibleRowCount(), 6);
}

TEST_F(DimensionEditorWindowTest, TextsNamingComponentsFollowTheNewCodes)
{
    AddComponents({{"19", "Cash"}, {"1910", "Till"}, {"20", "Debts"}, {"21", "Debentures"}});
    DimensionEditorWindow& editor = Open();
    Select(editor, "1910");
    // Two renames before the rewrites: 1910 becomes 1920, and 20 becomes 30.
    editor.CommitCellEdit(editor.CurrentRow(), 0, "1920");
    Select(editor, "20");
    editor.CommitCellEdit(editor.CurrentRow(), 0, "30");
    struct Case {
        const char* text;
        const char* after;  // null: left as it was
    };
    // The rewrite returns true only when it changed the text. Quotes around a code are dropped,
    // both ends of a range follow, and an unknown code or an empty text are left unchanged.
    const std::vector<Case> cases = {
        {"1910", "1920"},
        {"19 | 1910", "19 | 1920"},
        {"'1910'", "1920"},
        {"1910 Till", "1920 Till"},
        {"99 Deb", "21 Debentures"},  // by text: of the two, the one that sorts first
        {"1910..20", "1920..30"},
        {"=Till & 1910", "=Till & 1920"},
        {"77", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // The text is changed in place; the return value tells whether anything changed.
        EXPECT_EQ(editor.RewriteComponentCodes(text), c.after != nullptr);
        EXPECT_EQ(text, c.after != nullptr ? c.after : c.text);
    }
}

TEST_F(DimensionEditorWindowTest, AnApplyRewritesTheCodesInTheSubsetsSelections)
{
    AddComponents({{"19", "Cash"}, {"1910", "Till"}});
    // The subset's selection names 1910 for the Accounts dimension, the component renamed below.
    Subset* subset = base.Subsets().CreateSubset("Tills");
    ASSERT_NE(subset, nullptr);
    SubsetSelection* selection = subset->CreateSelection("S");
    ASSERT_NE(selection, nullptr);
    selection->Texts().SetDimensionText(kAccounts, "1910");
    DimensionEditorWindow& editor = Open();
    Select(editor, "1910");
    editor.CommitCellEdit(editor.CurrentRow(), 0, "1920");
    RecordedAnswers answers(0);
    ASSERT_TRUE(editor.Apply());
    // The apply rewrote the selection's text to the new code.
    EXPECT_STREQ(selection->Texts().DimensionText(kAccounts), "1920");
    EXPECT_EQ(DimensionPicture(base, kAccounts), "19 Cash|>1920 Till");
}

// The fault: change 13 rewrote only the subsets' texts, so templates and save setups went on naming
// a renamed component by its old code, which after the save named another component or none.
TEST_F(DimensionEditorWindowTest, AnApplyRewritesTheCodesThatTemplatesAndSaveSetupsStore)
{
    AddComponents({{"19", "Cash"}, {"1910", "Till"}, {"1930", "Bank"}});
    TemplateTree& tree = base.Templates();
    // Each template kind stores its selection somewhere else, so five kinds are made to show every
    // place follows the rename.
    auto* cards = dynamic_cast<CardsTemplate*>(tree.Insert(base.NewTemplate(TemplateKind::Cards), "Till cards"));
    auto* lines = dynamic_cast<LinesTemplate*>(tree.Insert(base.NewTemplate(TemplateKind::Lines), "Till lines"));
    auto* components =
        dynamic_cast<ComponentsTemplate*>(tree.Insert(base.NewTemplate(TemplateKind::Components), "Till accounts"));
    auto* times =
        dynamic_cast<TimeFunctionsTemplate*>(tree.Insert(base.NewTemplate(TemplateKind::TimeFunctions), "Till months"));
    auto* functions = dynamic_cast<ComponentFunctionsTemplate*>(
        tree.Insert(base.NewTemplate(TemplateKind::ComponentFunctions), "Till functions"));
    ASSERT_TRUE(cards && lines && components && times && functions);
    cards->Selection().SetDimensionText(kAccounts, "1910");
    lines->Selection().SetDimensionText(kAccounts, "19 | 1910");
    components->Selection().SetDimensionText(kAccounts, "1910 Till");
    times->AppendSelectionRow("Takings").Selection().SetDimensionText(kAccounts, "1910");
    // The component functions column holds a range, whose first end, 1910, is renamed. Its other
    // end, 1930, is left.
    functions->AppendSelectionColumn("Takings").Selection().SetDimensionText(kAccounts, "1910..1930");
    // A subset reference owned by the cards template, with its own selection naming 1910.
    SubsetRef* own = cards->SubsetRefs().Add("Own");
    ASSERT_NE(own, nullptr);
    own->AddSelection("S")->Texts().SetDimensionText(kAccounts, "1910");
    SaveSetup* setup = BaseFileRecord::Of(base).SaveSetups().Create("Till only");
    ASSERT_NE(setup, nullptr);
    // The save setup's card selection, taken for editing against this base, also names 1910.
    setup->Settings().EditCardSelection(base).SetDimensionText(kAccounts, "1910");

    DimensionEditorWindow& editor = Open();
    Select(editor, "1910");
    editor.CommitCellEdit(editor.CurrentRow(), 0, "1920");
    RecordedAnswers answers(0);
    base.SetModified(false);
    ASSERT_TRUE(editor.Apply());
    EXPECT_TRUE(base.IsModified());

    // The base is written to a temporary file and read back, so the rewritten codes must survive a
    // save and a read, not just sit in memory.
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-renamed-codes.vkx";
    ASSERT_TRUE(SaveBaseToPath(base, FilePath(path), nullptr));
    // The base that was read is owned here and checked independently of the one edited.
    std::unique_ptr<Base> read(OpenBaseFile(FilePath(path), nullptr, 0));
    std::remove(path.c_str());
    ASSERT_NE(read, nullptr);
    // Finds the selection of each kind under the template's name. Time functions use their first
    // row, component functions their first column; an unknown name gives null.
    auto selectionOf = [&read](const char* name) -> const SelectionTexts* {
        Template* found = read->FindTemplate(name);
        if (auto* t = dynamic_cast<CardsTemplate*>(found))
            return &t->Selection();
        if (auto* t = dynamic_cast<LinesTemplate*>(found))
            return &t->Selection();
        if (auto* t = dynamic_cast<ComponentsTemplate*>(found))
            return &t->Selection();
        if (auto* t = dynamic_cast<TimeFunctionsTemplate*>(found); t && !t->SelectionRows().empty())
            return &t->SelectionRows().front()->Selection();
        if (auto* t = dynamic_cast<ComponentFunctionsTemplate*>(found); t && !t->SelectionColumns().empty())
            return &t->SelectionColumns().front()->Selection();
        return nullptr;
    };
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"Till cards", "1920"},
        {"Till lines", "19 | 1920"},
        {"Till accounts", "1920 Till"},
        {"Till months", "1920"},
        {"Till functions", "1920..1930"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SelectionTexts* texts = selectionOf(c.name);
        ASSERT_NE(texts, nullptr);
        ASSERT_NE(texts->DimensionText(kAccounts), nullptr);
        EXPECT_STREQ(texts->DimensionText(kAccounts), c.text);
    }
    auto* readCards = dynamic_cast<CardsTemplate*>(read->FindTemplate("Till cards"));
    ASSERT_NE(readCards, nullptr);
    const SubsetRef* readOwn = readCards->SubsetRefs().Find("Own");
    ASSERT_NE(readOwn, nullptr);
    ASSERT_EQ(readOwn->SelectionCount(), 1);
    EXPECT_STREQ(readOwn->SelectionAt(0)->Texts().DimensionText(kAccounts), "1920");
    const SaveSetup* readSetup = BaseFileRecord::Of(*read).SaveSetups().Find("Till only");
    ASSERT_NE(readSetup, nullptr);
    ASSERT_NE(readSetup->Settings().CardSelection(), nullptr);
    EXPECT_STREQ(readSetup->Settings().CardSelection()->DimensionText(kAccounts), "1920");
}

// The expansion text names rows by the codes of their components level by level: after a rename
// the rows it opened must still open, and codes of other levels' dimensions must stay as they are
// even where the renamed dimension has a component of the same code.
TEST_F(DimensionEditorWindowTest, AnApplyRewritesTheCodesInTheLevelTreeTemplatesExpansionTexts)
{
    AddComponents({{"19", "Cash"}, {"1910", "Till"}});
    struct Case {
        std::vector<int32_t> levels;
        const char* before;
        const char* after;
    };
    // Keys are separated by bars, and a dot joins the codes of successive levels. Only the parts
    // at levels of the Accounts dimension change: "1910.1910" over Accounts then another dimension
    // becomes "1920.1910".
    const std::vector<Case> cases = {
        {{kAccounts}, "|19|1910|", "|19|1920|"},
        {{kAccounts}, "\\1910\\", "\\1920\\"},
        {{kAccounts, kAccounts + 1}, "|1910|1910.1910|19.1910|", "|1920|1920.1910|19.1910|"},
        {{kAccounts + 1, kAccounts}, "|1910.1910|1910|", "|1910.1920|1910|"},
        // The tree drops a repeated dimension, and so the keys' levels are those that remain.
        {{kAccounts, kAccounts, kAccounts + 1}, "|1910.1910|", "|1920.1910|"},
        // Level and depth forms and the web form's link codes name no component by its code.
        {{kAccounts}, "-w2", "-w2"},
        {{kAccounts}, "-x1", "-x1"},
        {{kAccounts}, "w1910abc:1910abd", "w1910abc:1910abd"},
        {{kAccounts}, "|1911|19|", "|1911|19|"},
    };
    std::vector<LevelTreeTemplate*> templates;
    for (size_t i = 0; i < cases.size(); ++i) {
        // The kinds alternate, so both kinds of level-tree template see the rewrite.
        const TemplateKind kind = i % 2 == 0 ? TemplateKind::Components : TemplateKind::ComponentFunctions;
        auto* made = dynamic_cast<LevelTreeTemplate*>(
            base.Templates().Insert(base.NewTemplate(kind), ("Expanded " + std::to_string(i)).c_str()));
        ASSERT_NE(made, nullptr);
        // The level count and dimensions are set directly, one per entry in the case's levels.
        made->Levels().levelCount = int32_t(cases[i].levels.size());
        for (size_t l = 0; l < cases[i].levels.size(); ++l)
            made->Levels().dimension[l] = cases[i].levels[l];
        // The before text is stored on the template that the apply must rewrite.
        made->SetExpansionText(cases[i].before);
        templates.push_back(made);
    }

    DimensionEditorWindow& editor = Open();
    Select(editor, "1910");
    editor.CommitCellEdit(editor.CurrentRow(), 0, "1920");
    RecordedAnswers answers(0);
    base.SetModified(false);
    // One apply rewrites every template's expansion text and marks the base modified.
    ASSERT_TRUE(editor.Apply());
    EXPECT_TRUE(base.IsModified());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].before);
        ASSERT_NE(templates[i]->ExpansionText(), nullptr);
        EXPECT_STREQ(templates[i]->ExpansionText(), cases[i].after);
    }
}

TEST_F(DimensionEditorWindowTest, ARewriteLeavesOtherDimensionsAndSelectionsOfAnotherBaseAlone)
{
    AddComponents({{"19", "Cash"}, {"1910", "Till"}});
    auto* mine = dynamic_cast<CardsTemplate*>(base.Templates().Insert(base.NewTemplate(TemplateKind::Cards), "Mine"));
    ASSERT_NE(mine, nullptr);
    mine->Selection().SetDimensionText(kAccounts, "1910");
    // The same code under the second dimension names no Accounts component, so the rename must
    // leave it alone.
    mine->Selection().SetDimensionText(kAccounts + 1, "1910");
    // A setup whose selection was read for another base: taking it for editing would empty it.
    Base other{FilePath(), 1};
    SaveSetup* setup = BaseFileRecord::Of(base).SaveSetups().Create("Theirs");
    ASSERT_NE(setup, nullptr);
    // The setup's selection is taken for editing against the other base, so the apply on this base
    // leaves it naming 1910.
    setup->Settings().EditCardSelection(other).SetDimensionText(kAccounts, "1910");

    DimensionEditorWindow& editor = Open();
    Select(editor, "1910");
    editor.CommitCellEdit(editor.CurrentRow(), 0, "1920");
    RecordedAnswers answers(0);
    ASSERT_TRUE(editor.Apply());
    EXPECT_STREQ(mine->Selection().DimensionText(kAccounts), "1920");
    EXPECT_STREQ(mine->Selection().DimensionText(kAccounts + 1), "1910") << "another dimension's text";
    ASSERT_NE(setup->Settings().CardSelection(), nullptr);
    EXPECT_STREQ(setup->Settings().CardSelection()->DimensionText(kAccounts), "1910");
    setup->Settings().ClearSelection();  // it must not outlive the base it was read for
}

TEST_F(DimensionEditorWindowTest, SaveAsImportsComponentsFromAChosenTextFile)
{
    AddComponents({{"19", "Cash"}});
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-chosen-components.txt";
    // The lines end in CRLF, and the import reads them like plain line ends: the codes come in as
    // 1910 and 1930.
    std::ofstream(path, std::ios::binary) << "1910\tTill\r\n1930\tBank\r\n";
    HeadlessFileDialogs dialogs;
    ScopedService<FileDialogService> dialogScope{&dialogs};
    DimensionEditorWindow& editor = Open();
    // The queued cancel makes the next file dialog answer cancel; the import then returns 0.
    dialogs.QueueCancel();
    EXPECT_EQ(editor.ImportComponentsFromChosenFile(), 0);
    EXPECT_EQ(editor.FindNodeByCode("1910"), kNoNode) << "a cancelled dialog imports nothing";
    // The queued path answers the next dialog; both lines are imported into the window's tree.
    dialogs.QueueAnswer(path);
    EXPECT_EQ(editor.ImportComponentsFromChosenFile(), 2);
    std::remove(path.c_str());
    const uint32_t till = editor.FindNodeByCode("1910");
    ASSERT_NE(till, kNoNode);
    // The imported 1910 finds its parent 19 in the window's tree.
    EXPECT_EQ(editor.FullCode(editor.Node(till).parent), "19");
    EXPECT_EQ(DimensionPicture(base, kAccounts), "19 Cash") << "the base changes only when applied";
}

}  // namespace
}  // namespace vek

namespace vek {
namespace {

// What the user does while a setup import runs, at its first alert: press a button of the import's
// progress window, or answer the alert.
enum class DuringImport { Nothing, PressCancel, PressStop, CancelTheAlert };

// Answers the import's alerts; at the first one it does what the case says and notes the progress
// window it saw.
class ActDuringImport final : public MessageHandler {
public:
    // The action at the first alert is fixed when the handler is made.
    explicit ActDuringImport(DuringImport what) : what(what) {}
    // Acts only at the first alert; later alerts are answered with 0. If no progress window exists
    // then, it only records the code.
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        if (codes.size() > 1)
            return 0;
        // The progress window is noted at the first alert; the test checks after the import that
        // it was the import's own.
        window = ProgressWindow::First();
        if (window == nullptr)
            return 0;
        kind = window->OperationKind();
        shown = window->IsVisible();
        title = window->Title();
        const int32_t button = what == DuringImport::PressCancel ? ProgressWindow::kCancelButton
                               : what == DuringImport::PressStop ? ProgressWindow::kStopButton
                                                                 : 0;
        if (button != 0) {
            Control* control = window->FindById(button);
            EXPECT_NE(control, nullptr);
            // ControlCommand presses the button directly. Its return value is not needed, only the
            // effect on the import.
            if (control != nullptr)
                (void)window->ControlCommand(*control);
        }
        // Answer 1 is the alert's cancel; every other case answers 0.
        return what == DuringImport::CancelTheAlert ? 1 : 0;
    }
    int32_t IsUnattended() override { return 1; }

    DuringImport what;
    std::vector<int32_t> codes;
    ProgressWindow* window = nullptr;
    // Defaults left in place when no progress window was found; the test then fails on the null
    // window first.
    ProgressKind kind = ProgressKind::Reading;
    bool shown = true;
    std::string title;
};

TEST_F(DimensionEditorWindowTest, ASetupImportShowsItsProgressAndCanBeStoppedOrCancelled)
{
    struct Case {
        const char* what;
        DuringImport during;
        int32_t added;
        std::string after;
    };
    // The second line's host code is the first line's: its alert comes after one component was
    // added, and the line itself is still imported (without the host code).
    const std::vector<Case> cases = {
        {"left alone, the whole file is imported", DuringImport::Nothing, 3, "1 Assets|>10 Cash|>11 Bank|>12 Till"},
        {"Cancel gives back the tree as it was", DuringImport::PressCancel, 0, "1 Assets"},
        {"Stop keeps what came so far", DuringImport::PressStop, 2, "1 Assets|>10 Cash|>11 Bank"},
        {"the alert's Cancel keeps what came so far", DuringImport::CancelTheAlert, 2, "1 Assets|>10 Cash|>11 Bank"},
    };
    // The file is written once before the loop; each case imports it afresh into a dimension that
    // holds only 1 Assets.
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-progress-components.txt";
    std::ofstream(path, std::ios::binary) << "10\tCash\tH1\n11\tBank\tH1\n12\tTill\t\n";
    AddComponents({{"1", "Assets"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DimensionEditorWindow& editor = Open();
        {
            ActDuringImport user(c.during);
            // The count: 3 for the whole file, 0 after Cancel, and 2 after Stop, because the
            // alert's line, 11, is still imported before the stop takes effect.
            EXPECT_EQ(editor.ImportComponentsWithSetup(path.c_str(), DimImportSettings()), c.added);
            // An import that ran to its end tells its counts; a stopped or cancelled one does not.
            const std::vector<int32_t> told =
                c.during == DuringImport::Nothing
                    ? std::vector<int32_t>({message::kDuplicateHost, message::kDimImportCounts})
                    : std::vector<int32_t>({message::kDuplicateHost});
            // The duplicate host alert comes in every case. Only the import that ran to its end
            // adds the counts message.
            EXPECT_EQ(user.codes, told);
            ASSERT_NE(user.window, nullptr);
            EXPECT_EQ(user.kind, ProgressKind::Importing);
            EXPECT_FALSE(user.shown);  // nobody could see it headless
            EXPECT_NE(user.title.find("progress-components.txt"), std::string::npos) << user.title;
        }
        // The progress window is gone once the import returns, however it ended.
        EXPECT_EQ(ProgressWindow::First(), nullptr);
        // The stop ends this import only, not the base's next operation.
        EXPECT_FALSE(base.StopRequested());
        // Only an interrupted import leaves a pending error.
        EXPECT_EQ(IsErrorPending(), c.during != DuringImport::Nothing);
        ClearError();  // as the event loop does after the action
        // All rows are open, so the visible rows are the picture's entries: two bars in "1
        // Assets|>10 Cash|>11 Bank" mean three rows.
        EXPECT_EQ(editor.VisibleRowCount(), int32_t(std::count(c.after.begin(), c.after.end(), '|')) + 1);
        RecordedAnswers answers(0);
        EXPECT_TRUE(CommandTarget::CloseIfAllowed(&editor, CloseMode::PressDefault));
        EXPECT_EQ(DimensionPicture(base, kAccounts), c.after);
        while (Component* first = base.Root(kAccounts)->FirstChild(base.ComponentPool()))
            base.DeleteComponent(first);
        base.RebuildComponentIndexes(kAccounts);
        // 1 Assets is added again because the loop emptied the dimension; the next case needs the
        // same start.
        AddComponents({{"1", "Assets"}});
    }
    std::remove(path.c_str());
}

// At the import's first alert the user presses a button of its progress window or a cancel key; the
// press waits in the input queue, as it would while the import runs on, until a report serves it.
class PressDuringImport final : public MessageHandler {
public:
    // Keeps the headless system, so presses go into its input queue rather than being handled on
    // the spot.
    PressDuringImport(HeadlessWindowSystem& system, DuringImport what) : system(system), what(what) {}
    // Presses once, at the first alert that has a progress window; pressed stops any later alert
    // from pressing again.
    int32_t ShowMessage(const Message&) override
    {
        ProgressWindow* window = ProgressWindow::First();
        if (pressed || window == nullptr)
            return 0;
        pressed = true;
        if (what == DuringImport::PressCancel) {
            PlatformEvent escape;
            escape.kind = PlatformEventKind::KeyDown;
            // Character 27 is Escape, the key that cancels the import.
            escape.character = 27;
            system.Inject(escape, nullptr);
            return 0;
        }
        Control* stop = window->FindById(ProgressWindow::kStopButton);
        EXPECT_NE(stop, nullptr);
        if (stop == nullptr)
            return 0;
        // The press lands 5 pixels inside the Stop button, in window system coordinates: the
        // window's position plus the button's offset in the window.
        const Point at{int16_t(window->Position().v + stop->WindowOffset().v + 5),
                       int16_t(window->Position().h + stop->WindowOffset().h + 5)};
        // A press is a down followed by an up, both sent to the progress window.
        for (PlatformEventKind kind : {PlatformEventKind::MouseDown, PlatformEventKind::MouseUp}) {
            PlatformEvent event;
            event.kind = kind;
            event.location = at;
            event.button = 1;
            system.Inject(event, window);
        }
        return 0;
    }
    int32_t IsUnattended() override { return 1; }

    HeadlessWindowSystem& system;
    DuringImport what;
    bool pressed = false;
};

// Regression: the progress window's Stop and Cancel could not be pressed while an import ran (nothing
// let the event loop see them), so a long import could only be given up at an alert.
TEST_F(DimensionEditorWindowTest, StopPressedWhileASetupImportRunsKeepsWhatCameAndCancelGivesTheTreeBack)
{
    // Every reading of the clock is a millisecond: reports give the user a turn every 100 records or so.
    ManualClock clock(1);
    // The clock is installed for the whole test, so both passes see the same pace of reports.
    ScopedService<Clock> clockScope{&clock};
    // Enough lines that the import runs on past the alert, through several reports, before it
    // ends.
    constexpr int32_t kLines = 3000;
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-long-components.txt";
    {
        // The second line's host code is the first's: its alert is where the user presses.
        std::ofstream file(path, std::ios::binary);
        file << "A0000\tFirst\tH1\nA0001\tSecond\tH1\n";
        for (int32_t i = 2; i < kLines; ++i)
            file << "A" << std::string(4 - std::to_string(i).size(), '0') << i << "\tLine\t\n";
    }
    for (DuringImport what : {DuringImport::PressStop, DuringImport::PressCancel}) {
        SCOPED_TRACE(what == DuringImport::PressStop ? "Stop" : "Cancel");
        AddComponents({{"1", "Assets"}});
        DimensionEditorWindow& editor = Open();
        int32_t added = 0;
        {
            PressDuringImport user(system, what);
            // The import returns only once the queued press has been served or the file is done.
            added = editor.ImportComponentsWithSetup(path.c_str(), DimImportSettings());
            EXPECT_TRUE(user.pressed);
        }
        EXPECT_TRUE(IsErrorPending()) << "the press ended the import";
        ClearError();
        EXPECT_FALSE(base.StopRequested());
        // The report took the press out of the queue, so nothing is left for the event loop
        // afterwards.
        EXPECT_EQ(system.QueuedEvents(), 0) << "the report took the press out of the queue";
        if (what == DuringImport::PressStop) {
            // More than the two lines read by the alert were added, and fewer than all, so the
            // stop came from a later report.
            EXPECT_GT(added, 2) << "the import ran on after the alert until a report served the press";
            EXPECT_LT(added, kLines) << "and stopped there";
            // What came so far is the file's beginning, in order.
            for (int32_t i = 0; i < kLines; ++i) {
                const std::string digits = std::to_string(i);
                const std::string code = "A" + std::string(4 - digits.size(), '0') + digits;
                // A code is found exactly when its line came before the stop: the first added
                // lines of the file and none after them.
                EXPECT_EQ(editor.FindNodeByCode(code.c_str()) != kNoNode, i < added) << code;
            }
        } else {
            // Cancel gives back the tree as it was before the import, with 0 added, and 1 still
            // there.
            EXPECT_EQ(added, 0);
            EXPECT_EQ(editor.FindNodeByCode("A0000"), kNoNode) << "Cancel gives back the tree as it was";
            EXPECT_NE(editor.FindNodeByCode("1"), kNoNode);
        }
        // Any window events left over from the import are handled before the editor goes.
        RunEventLoopPending();
        // The editor is deleted directly, without a close, so nothing is applied and the base
        // keeps only 1 Assets.
        delete &editor;
        while (Component* first = base.Root(kAccounts)->FirstChild(base.ComponentPool()))
            base.DeleteComponent(first);
        // The dimension is emptied and reindexed, so the second pass starts again from 1 Assets
        // alone.
        base.RebuildComponentIndexes(kAccounts);
    }
    std::remove(path.c_str());
}

}  // namespace
}  // namespace vek
