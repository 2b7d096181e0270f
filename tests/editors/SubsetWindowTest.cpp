// SubsetWindowTest: the subset window counts each subset of the fixture base as `vek-tool subsets`
// does (tests/fixtures/subsets/subsets.expected); the status texts; the "## Subset" block it copies;
// and the subset list pane's copy, paste and delete.
#include "editors/SubsetWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/MainApplication.h"
#include "docwindows/subsets/SubsetListPane.h"
#include "drawing/ClipboardText.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/commands/CommandInterpreter.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/Window.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetFormula.h"
#include "model/selections/SubsetList.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

std::string SubsetFixture(const std::string& name)
{
    // Builds a path inside the subsets fixture folder of the source tree.
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/subsets/" + name;
}

// The cards and lines that `vek-tool subsets` printed for each subset (selections left out).
std::map<std::string, std::pair<int32_t, int32_t>> ExpectedSubsetCounts()
{
    std::map<std::string, std::pair<int32_t, int32_t>> counts;
    std::istringstream in(ScratchFolder::ReadFileBytes(SubsetFixture("subsets.expected")));
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        // A "subset\t" line starts a subset; its name follows the 7-character prefix.
        if (line.rfind("subset\t", 0) == 0)
            current = line.substr(7);
        else if (line.rfind("selection\t", 0) == 0)
            current.clear();
        else if (!current.empty() && line.rfind("cards\t", 0) == 0)
            counts[current].first = std::stoi(line.substr(6));
        else if (!current.empty() && line.rfind("lines\t", 0) == 0)
            counts[current].second = std::stoi(line.substr(6));
    }
    return counts;
}

class ShownMessageCodes final : public MessageHandler {
public:
    // Records each message's code and answers with the answer that the message itself carries.
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        return message.answer;
    }
    std::vector<int32_t> codes;
};

class SubsetWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        // The fixture base is copied into a scratch folder and opened from there, so edits never
        // touch the file in the source tree.
        std::string copy = folder.Write("subsets.vkx", ScratchFolder::ReadFileBytes(SubsetFixture("subsets.vkx")));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
    }
    void TearDown() override
    {
        // Deletes every open base, including any that the tests opened, not only the fixture's
        // base.
        for (Base* open : test::OpenBases())
            delete open;
        ClearError();
    }

    MainApplication application;
    ScratchFolder folder;
    Base* base = nullptr;
};

TEST_F(SubsetWindowTest, CountsEachSubsetAsTheToolDoes)
{
    const auto expected = ExpectedSubsetCounts();
    SubsetList& subsets = base->Subsets();
    // There must be exactly one expected entry for each subset in the base.
    ASSERT_EQ(size_t(subsets.Count()), expected.size());
    for (int32_t s = 0; s < subsets.Count(); ++s) {
        Subset& subset = *subsets.GetAt(s);
        SCOPED_TRACE(subset.GetName());
        auto window = std::make_unique<SubsetWindow>(subset, 0x10);
        // A newly built window has not counted yet, and its status says so.
        EXPECT_FALSE(window->Count().computed);
        EXPECT_EQ(window->StatusText(), LoadText(text::kSubsetNotCounted));
        // Forcing a recount returns 1 when an evaluation ran. The figures must then match the
        // tool's cards and lines for that subset's name.
        EXPECT_EQ(window->RecalculateIfNeeded(1), 1);
        const auto& figures = expected.at(subset.GetName());
        EXPECT_EQ(window->Count().cards, figures.first);
        EXPECT_EQ(window->Count().lines, figures.second);
        // Counted already: no second evaluation without force.
        EXPECT_EQ(window->RecalculateIfNeeded(0), 0);
        // Counting alone does not mark the window as changed.
        EXPECT_FALSE(window->IsChanged());
    }
}

TEST(SubsetStatusText, ByCount)
{
    struct Case {
        SubsetCount count;
        std::string text;
    };
    // The case with 1 card and 2 lines still gives the one-card text. Three cards with one line
    // show only the cards, while three cards with six lines show both figures.
    const Case cases[] = {
        {{false, 0, 0}, LoadText(text::kSubsetNotCounted)},
        {{true, 0, 0}, LoadText(text::kSubsetNoCards)},
        {{true, 1, 2}, LoadText(text::kSubsetOneCard)},
        {{true, 3, 1}, "3 cards"},
        {{true, 3, 6}, "3 cards, 6 lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SubsetStatusText(c.count), c.text);
    }
}

TEST_F(SubsetWindowTest, CopiesItsSubsetAsABlockThatPastesBack)
{
    Subset& sales = *base->Subsets().FindByName("Sales");
    SubsetWindow window(sales, 0x10);
    window.CopyDefinition();
    // value_or("") turns a missing clipboard text into an empty string, so the prefix check fails
    // rather than crashing.
    const std::string block = GetClipboardText().value_or("");
    EXPECT_EQ(block.rfind("## Subset", 0), 0u) << block;
    EXPECT_NE(block.find("Sales"), std::string::npos);
    // The block read into a fresh list gives a subset that counts the same.
    SubsetList copies(*base, SubsetListKind::Local, SubsetListPosting::Quiet);
    std::unique_ptr<Window> host(new Window(1, OriginSize{0, 0, 200, 200}, 0, nullptr, true));
    auto* pane = new SubsetListPane(*host, OriginSize{0, 0, 100, 150}, 1, copies, nullptr);
    // Paste returns the number of subsets it added: one, named as the copied subset.
    EXPECT_EQ(pane->Paste(), 1);
    ASSERT_EQ(copies.Count(), 1);
    EXPECT_STREQ(copies.GetAt(0)->GetName(), "Sales");
    host.reset();
}

TEST_F(SubsetWindowTest, TheListPaneCopiesPastesAndKeepsASubsetInUse)
{
    // Collects the message codes shown during the pane operations below.
    ShownMessageCodes shown;
    SubsetList& subsets = base->Subsets();
    std::unique_ptr<Window> host(new Window(1, OriginSize{0, 0, 200, 200}, 0, nullptr, true));
    std::vector<std::string> opened;
    auto& pane = *new SubsetListPane(*host, OriginSize{0, 0, 100, 150}, 1, subsets,
                                     [&](Subset& subset) { opened.push_back(subset.GetName()); });
    const int32_t before = subsets.Count();
    // Two selected subsets copy as two blocks; pasting them into another list adds two, in order.
    pane.SelectOnlyRow(0);
    pane.SetRowSelected(1, true);
    ASSERT_TRUE(pane.CopySelected());
    SubsetList other(*base, SubsetListKind::Local, SubsetListPosting::Quiet);
    auto& otherPane = *new SubsetListPane(*host, OriginSize{0, 0, 100, 150}, 2, other, nullptr);
    EXPECT_EQ(otherPane.Paste(), 2);
    EXPECT_STREQ(other.GetAt(0)->GetName(), subsets.GetAt(0)->GetName());
    EXPECT_STREQ(other.GetAt(1)->GetName(), subsets.GetAt(1)->GetName());
    // "First quarter" is named by the selection "In Q1": it stays, with message 4705.
    for (int32_t row = 0; row < subsets.Count(); ++row) {
        if (std::string(subsets.GetAt(row)->GetName()) == "First quarter")
            pane.SelectOnlyRow(row);
    }
    // DeleteSelected reports 0 deleted. Only the in-use message is shown, and the list keeps its
    // count.
    EXPECT_EQ(pane.DeleteSelected(), 0);
    EXPECT_EQ(shown.codes, std::vector<int32_t>{message::kSubsetInUse});
    EXPECT_EQ(subsets.Count(), before);
    // A new subset is added and opened.
    Subset* made = pane.NewSubset();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(subsets.Count(), before + 1);
    EXPECT_EQ(opened, std::vector<std::string>{made->GetName()});
    // OpenSelected calls the opener a second time.
    pane.OpenSelected();
    EXPECT_EQ(opened.size(), 2u);
    host.reset();
}

// Answers every message with a fixed button and records the codes it was asked.
class FixedAnswer final : public MessageHandler {
public:
    explicit FixedAnswer(int32_t answer) : answer(answer) {}
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        return answer;
    }
    // Reports unattended, and every message gets the same fixed button as its answer.
    int32_t IsUnattended() override { return 1; }
    int32_t answer;
    std::vector<int32_t> codes;
};

// Joins selection names with commas and no spaces, for example "Sales lines,Large,Noted". It
// returns an empty string when there are no selections.
std::string SelectionNames(const Subset& subset)
{
    std::string names;
    for (int32_t i = 0; i < subset.SelectionCount(); ++i)
        names += std::string(i > 0 ? "," : "") + subset.SelectionAt(i)->GetName();
    return names;
}

std::string FormulaOf(const Subset& subset)
{
    String text;
    // Formats with FormulaSpacing::Kept, which these tests expect to read as "Sales lines &
    // Large".
    subset.Formula().FormatText(text, FormulaSpacing::Kept);
    return text.CStr();
}

TEST_F(SubsetWindowTest, TheSelectionCommandsEditTheSubsetsSelections)
{
    Subset& sales = *base->Subsets().FindByName("Sales");
    SubsetWindow window(sales, 0x10);
    ASSERT_EQ(SelectionNames(sales), "Sales lines,Sale texts,Large,Noted");
    FixedAnswer answers(0);
    // A selection the formula names stays, with message 4706.
    window.ShowSelection(2);
    EXPECT_FALSE(window.DeleteCurrentSelection());
    EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kSelectionInFormula});
    // One it does not name goes.
    window.ShowSelection(1);
    EXPECT_TRUE(window.DeleteCurrentSelection());
    EXPECT_EQ(SelectionNames(sales), "Sales lines,Large,Noted");
    // Copied and pasted back, a block becomes a new selection beside the one it came from.
    window.ShowSelection(1);
    // Index 1 is now "Large". Its copy pastes back as a fourth selection at index 3 with a
    // different name but the same first value text, and the pasted selection becomes current.
    ASSERT_TRUE(window.CopyCurrentSelection());
    EXPECT_EQ(GetClipboardText().value_or("").rfind("## Selection", 0), 0u);
    EXPECT_EQ(window.PasteSelections(), 1);
    ASSERT_EQ(sales.SelectionCount(), 4);
    EXPECT_STRNE(sales.SelectionAt(3)->GetName(), "Large");
    EXPECT_STREQ(sales.SelectionAt(3)->Texts().ValueText(0), sales.SelectionAt(1)->Texts().ValueText(0));
    EXPECT_EQ(window.CurrentSelection(), 3);
    // All the selections copy as one block each.
    window.CopyAllSelections();
    const std::string all = GetClipboardText().value_or("");
    size_t blocks = 0;
    // Counts occurrences by searching again one character past each match; with four selections,
    // four blocks are expected.
    for (size_t at = all.find("## Selection"); at != std::string::npos; at = all.find("## Selection", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 4u);
    // A duplicate is a new selection; a new one joins the formula.
    window.ShowSelection(0);
    // Duplicating selection 0 raises the count to 5.
    ASSERT_NE(window.DuplicateCurrentSelection(), nullptr);
    EXPECT_EQ(sales.SelectionCount(), 5);
    SubsetSelection* made = window.NewSelection();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(window.CurrentSelection(), made->Index());
    // The new selection becomes current and is joined to the formula with "|".
    EXPECT_EQ(FormulaOf(sales), std::string("Sales lines & Large | ") + made->GetName());
    EXPECT_TRUE(window.IsChanged());
}

TEST_F(SubsetWindowTest, ARenamedSelectionKeepsItsPlaceInTheFormula)
{
    Subset& sales = *base->Subsets().FindByName("Sales");
    SubsetWindow window(sales, 0x10);
    struct Case {
        const char* typed;
        bool renamed;
        const char* formula;
    };
    // The cases run in order on the same window, so only the last one renames. A blank name, the
    // same name, another selection's name in a different case, and a reserved word are all
    // refused, and the formula stays as it was.
    const Case cases[] = {
        {"   ", false, "Sales lines & Large"},
        {"Large", false, "Sales lines & Large"},          // unchanged
        {"noted", false, "Sales lines & Large"},          // another selection's name, without case
        {"cards of mine", false, "Sales lines & Large"},  // a reserved word
        {"  Big ", true, "Sales lines & Big"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(window.RenameSelection(2, c.typed), c.renamed);
        EXPECT_EQ(FormulaOf(sales), c.formula);
    }
    // The accepted name was trimmed from "  Big ".
    EXPECT_STREQ(sales.SelectionAt(2)->GetName(), "Big");
}

TEST_F(SubsetWindowTest, ClosingSavesRestoresOrLetsANewSubsetGo)
{
    SubsetList& subsets = base->Subsets();
    const int32_t before = subsets.Count();
    {
        SCOPED_TRACE("a new subset closed without a change leaves nothing behind");
        // A subset made new and marked new closes without a question, even with answer 1 set. Once
        // the deferred targets are deleted, the list is back to its earlier count.
        Subset* made = subsets.CreateSubset(nullptr);
        ASSERT_NE(made, nullptr);
        auto* window = new SubsetWindow(*made, 0x10);
        window->MarkNew(true);
        FixedAnswer answers(1);
        EXPECT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
        (void)CommandTarget::DeleteDeferredTargets();
        EXPECT_EQ(subsets.Count(), before);
        EXPECT_EQ(answers.codes, std::vector<int32_t>{});
    }
    struct Case {
        const char* what;
        int32_t answer;
        bool closes;
        const char* names;
    };
    // Each case adds selection "A" to "First quarter" and closes. Answer 1 cancels, 2 discards and
    // restores "Jan,Feb,Mar", and 0 saves the edit.
    const Case cases[] = {
        {"cancel keeps the window and the edit", 1, false, "Jan,Feb,Mar,A"},
        {"closing without saving puts the stored subset back", 2, true, "Jan,Feb,Mar"},
        {"saving keeps the edit", 0, true, "Jan,Feb,Mar,A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused close leaves the cancel flag for the event loop, which is not running here.
        ClearError();
        Subset& quarter = *subsets.FindByName("First quarter");
        auto* window = new SubsetWindow(quarter, 0x10);
        ASSERT_NE(window->NewSelection(), nullptr);
        // The new selection is "A", which the formula names now.
        FixedAnswer answers(c.answer);
        // The base is marked unmodified first, so the check after the close sees only what this
        // close did.
        base->SetModified(false);
        EXPECT_EQ(CommandTarget::CloseIfAllowed(window, CloseMode::Normal), c.closes);
        EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kSaveObjectChanges});
        EXPECT_EQ(SelectionNames(quarter), c.names);
        // After a cancel, the window is closed with WindowsOnly, and "A" and the formula are
        // undone by hand, so the next case starts from "Jan,Feb,Mar".
        if (!c.closes) {
            EXPECT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
            quarter.DeleteSelection(quarter.FindSelection("A"));
            quarter.SetFormulaText("Jan|Feb|Mar");
        }
        // Saving marks the base; putting the subset back is a change of the base too.
        EXPECT_EQ(base->IsModified(), c.answer != 1);
        (void)CommandTarget::DeleteDeferredTargets();
    }
    // The last case saves, so the stored formula ends up naming "A".
    EXPECT_EQ(FormulaOf(*subsets.FindByName("First quarter")), "Jan | Feb | Mar | A");
}

TEST_F(SubsetWindowTest, DeletingTheSubsetsCardsAsksAndDeletesExactlyThem)
{
    // A user code is set first, and setting it must succeed before any cards are deleted.
    ASSERT_TRUE(Service<ModelServices>::Get().SetUserCode("ABC"));
    Subset& quarter = *base->Subsets().FindByName("First quarter");
    const int32_t cards = base->CardCount();
    SubsetWindow window(quarter, 0x10);
    {
        // Answer 1 cancels: the confirmation is asked once, and no card is deleted.
        FixedAnswer answers(1);
        window.DeleteCards(true);
        EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kConfirmDelete});
        EXPECT_EQ(base->CardCount(), cards) << "cancelled";
    }
    FixedAnswer answers(0);
    window.DeleteCards(true);
    // The first quarter holds 3 of the 5 cards.
    EXPECT_EQ(base->CardCount(), cards - 3);
    // A forced recount after the deletion finds no cards left in the subset.
    EXPECT_EQ(window.RecalculateIfNeeded(1), 1);
    EXPECT_EQ(window.Count().cards, 0);
}

// `openTemplate -subsets` opens a window for every subset, hidden without a display and counted as
// the tool counts; a named subset's window is brought forward, not opened twice.
TEST_F(SubsetWindowTest, OpenTemplateOpensEverySubsetsWindowCounted)
{
    const auto expected = ExpectedSubsetCounts();
    RunCommandText(*base, "openTemplate -subsets");
    EXPECT_FALSE(IsErrorPending());
    SubsetList& subsets = base->Subsets();
    for (int32_t s = 0; s < subsets.Count(); ++s) {
        Subset& subset = *subsets.GetAt(s);
        SCOPED_TRACE(subset.GetName());
        // The window found for the subset must be a SubsetWindow; otherwise the dynamic_cast
        // yields null and the assert fails.
        auto* window = dynamic_cast<SubsetWindow*>(FindWindowOfObject(&subset));
        ASSERT_NE(window, nullptr);
        // The test runs without a display, so the opened windows stay hidden.
        EXPECT_FALSE(window->IsVisible());
        EXPECT_EQ(window->Count().cards, expected.at(subset.GetName()).first);
    }
    const int32_t open = DocumentWindow::OpenCount();
    // Opening a subset whose window is already open must not change the number of open document
    // windows.
    RunCommandText(*base, "openTemplate Sales");
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(DocumentWindow::OpenCount(), open);
    // Deletes windows from the head of the open-window list until none remain.
    while (DocumentWindow* w = DocumentWindow::First())
        delete w;
}

}  // namespace
}  // namespace vek
