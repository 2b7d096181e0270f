// SubsetWindowTest: the subset window counts each subset of the fixture base as `vek-tool subsets`
// does (tests/fixtures/subsets/subsets.expected); the status texts; the "## Subset" block it copies;
// the subset list pane's copy, paste and delete; the outline's pages and what they write into the
// subset; the context menu; the card dialogs' lines; and change 59.
#include "editors/subset/SubsetWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/MainApplication.h"
#include "analysis/AnalysisComputation.h"
#include "analysis/batch/BatchLineSource.h"
#include "docwindows/HeaderBar.h"
#include "docwindows/controls/ComponentSelectorRow.h"
#include "docwindows/controls/DateExpressionField.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "docwindows/dialogs/BaseCardDialogs.h"
#include "editors/card/CardWindow.h"
#include "foundation/memory/BitSet.h"
#include "foundation/services/Service.h"
#include "foundation/streams/TextWriter.h"
#include "gui/MenuRequest.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/OutlineView.h"
#include "model/base/ChangeRecord.h"
#include "model/cards/Card.h"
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
#include "platform/events/InputEvent.h"
#include "platform/events/WindowSystem.h"
#include "foundation/streams/TextReader.h"
#include "support/HeadlessInput.h"

namespace vek {
namespace {

using test::ScratchFolder;

std::string SubsetFixture(const std::string& name)
{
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
        std::string copy = folder.Write("subsets.vkx", ScratchFolder::ReadFileBytes(SubsetFixture("subsets.vkx")));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
    }
    void TearDown() override
    {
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
    ASSERT_EQ(size_t(subsets.Count()), expected.size());
    for (int32_t s = 0; s < subsets.Count(); ++s) {
        Subset& subset = *subsets.GetAt(s);
        SCOPED_TRACE(subset.GetName());
        auto window = std::make_unique<SubsetWindow>(subset, WindowOpen::DropEmpty);
        EXPECT_FALSE(window->Count().computed);
        EXPECT_EQ(window->StatusText(), LoadText(text::kSubsetNotCounted));
        EXPECT_EQ(window->RecalculateIfNeeded(1), 1);
        const auto& figures = expected.at(subset.GetName());
        EXPECT_EQ(window->Count().cards, figures.first);
        EXPECT_EQ(window->Count().lines, figures.second);
        // Counted already: no second evaluation without force.
        EXPECT_EQ(window->RecalculateIfNeeded(0), 0);
        EXPECT_FALSE(window->IsChanged());
    }
}

TEST(SubsetStatusText, ByCount)
{
    struct Case {
        SubsetCount count;
        std::string text;
    };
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
    SubsetWindow window(sales, WindowOpen::DropEmpty);
    window.CopyDefinition();
    const std::string block = GetClipboardText().value_or("");
    EXPECT_EQ(block.rfind("## Subset", 0), 0u) << block;
    EXPECT_NE(block.find("Sales"), std::string::npos);
    // The block read into a fresh list gives a subset that counts the same.
    SubsetList copies(*base, SubsetListKind::Local, SubsetListPosting::Quiet);
    std::unique_ptr<Window> host(new Window(1, OriginSize{0, 0, 200, 200}, 0, nullptr, true));
    auto* pane = new SubsetListPane(*host, OriginSize{0, 0, 100, 150}, 1, copies, nullptr);
    EXPECT_EQ(pane->Paste(), 1);
    ASSERT_EQ(copies.Count(), 1);
    EXPECT_STREQ(copies.GetAt(0)->GetName(), "Sales");
    host.reset();
}

TEST_F(SubsetWindowTest, TheListPaneCopiesPastesAndKeepsASubsetInUse)
{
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
    EXPECT_EQ(pane.DeleteSelected(), 0);
    EXPECT_EQ(shown.codes, std::vector<int32_t>{message::kSubsetInUse});
    EXPECT_EQ(subsets.Count(), before);
    // A new subset is added and opened.
    Subset* made = pane.NewSubset();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(subsets.Count(), before + 1);
    EXPECT_EQ(opened, std::vector<std::string>{made->GetName()});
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
    int32_t IsUnattended() override { return 1; }
    int32_t answer;
    std::vector<int32_t> codes;
};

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
    subset.Formula().FormatText(text, FormulaSpacing::Kept);
    return text.CStr();
}

TEST_F(SubsetWindowTest, TheSelectionCommandsEditTheSubsetsSelections)
{
    Subset& sales = *base->Subsets().FindByName("Sales");
    SubsetWindow window(sales, WindowOpen::DropEmpty);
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
    for (size_t at = all.find("## Selection"); at != std::string::npos; at = all.find("## Selection", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 4u);
    // A duplicate is a new selection; a new one joins the formula.
    window.ShowSelection(0);
    ASSERT_NE(window.DuplicateCurrentSelection(), nullptr);
    EXPECT_EQ(sales.SelectionCount(), 5);
    SubsetSelection* made = window.NewSelection();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(window.CurrentSelection(), made->Index());
    EXPECT_EQ(FormulaOf(sales), std::string("Sales lines & Large | ") + made->GetName());
    EXPECT_TRUE(window.IsChanged());
}

TEST_F(SubsetWindowTest, ARenamedSelectionKeepsItsPlaceInTheFormula)
{
    Subset& sales = *base->Subsets().FindByName("Sales");
    SubsetWindow window(sales, WindowOpen::DropEmpty);
    struct Case {
        const char* typed;
        bool renamed;
        const char* formula;
    };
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
    EXPECT_STREQ(sales.SelectionAt(2)->GetName(), "Big");
}

TEST_F(SubsetWindowTest, ClosingSavesRestoresOrLetsANewSubsetGo)
{
    SubsetList& subsets = base->Subsets();
    const int32_t before = subsets.Count();
    {
        SCOPED_TRACE("a new subset closed without a change leaves nothing behind");
        Subset* made = subsets.CreateSubset(nullptr);
        ASSERT_NE(made, nullptr);
        auto* window = new SubsetWindow(*made, WindowOpen::DropEmpty);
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
        auto* window = new SubsetWindow(quarter, WindowOpen::DropEmpty);
        ASSERT_NE(window->NewSelection(), nullptr);
        // The new selection is "A", which the formula names now.
        FixedAnswer answers(c.answer);
        base->SetModified(false);
        EXPECT_EQ(CommandTarget::CloseIfAllowed(window, CloseMode::Normal), c.closes);
        EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kSaveObjectChanges});
        EXPECT_EQ(SelectionNames(quarter), c.names);
        if (!c.closes) {
            EXPECT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
            quarter.DeleteSelection(quarter.FindSelection("A"));
            quarter.SetFormulaText("Jan|Feb|Mar");
        }
        // Saving marks the base; putting the subset back is a change of the base too.
        EXPECT_EQ(base->IsModified(), c.answer != 1);
        (void)CommandTarget::DeleteDeferredTargets();
    }
    EXPECT_EQ(FormulaOf(*subsets.FindByName("First quarter")), "Jan | Feb | Mar | A");
}

TEST_F(SubsetWindowTest, DeletingTheSubsetsCardsAsksAndDeletesExactlyThem)
{
    ASSERT_TRUE(Service<ModelServices>::Get().SetUserCode("ABC"));
    Subset& quarter = *base->Subsets().FindByName("First quarter");
    const int32_t cards = base->CardCount();
    SubsetWindow window(quarter, WindowOpen::DropEmpty);
    {
        FixedAnswer answers(1);
        window.DeleteCards(true);
        EXPECT_EQ(answers.codes, std::vector<int32_t>{message::kConfirmDelete});
        EXPECT_EQ(base->CardCount(), cards) << "cancelled";
    }
    FixedAnswer answers(0);
    window.DeleteCards(true);
    // The first quarter holds 3 of the 5 cards.
    EXPECT_EQ(base->CardCount(), cards - 3);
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
        auto* window = dynamic_cast<SubsetWindow*>(FindWindowOfObject(&subset));
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->IsVisible());
        EXPECT_EQ(window->Count().cards, expected.at(subset.GetName()).first);
    }
    const int32_t open = DocumentWindow::OpenCount();
    RunCommandText(*base, "openTemplate Sales");
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(DocumentWindow::OpenCount(), open);
    while (DocumentWindow* w = DocumentWindow::First())
        delete w;
}

// `deleteData` on a subset deletes the subset's cards through a window opened for the command and
// closed again; a window the user has open stays open. Whole cards go, so no user code is needed.
TEST_F(SubsetWindowTest, DeleteDataOnASubsetDeletesItsCards)
{
    auto cardCount = [&] {
        int32_t n = 0;
        for (Card* card = base->FirstCard(); card != base->ChainEnd(); card = base->NextCard(card))
            ++n;
        return n;
    };
    const int32_t before = cardCount();
    const int32_t sales = ExpectedSubsetCounts().at("Sales").first;
    ASSERT_GT(sales, 0);
    const int32_t open = DocumentWindow::OpenCount();
    RunCommandText(*base, "deleteData Sales");
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(cardCount(), before - sales);
    EXPECT_EQ(DocumentWindow::OpenCount(), open);
    EXPECT_EQ(FindWindowOfObject(base->Subsets().FindByName("Sales")), nullptr);

    Subset& quarter = *base->Subsets().FindByName("First quarter");
    auto* kept = new SubsetWindow(quarter, WindowOpen::Hidden);
    RunCommandText(*base, "deleteData \"First quarter\"");
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(FindWindowOfObject(&quarter), kept);
    kept->RecalculateIfNeeded(1);
    EXPECT_EQ(kept->Count().cards, 0);
    delete kept;
}

// --- the outline and its pages -------------------------------------------------------------------------

std::vector<int32_t> OutlineIds(OutlineView& outline)
{
    std::vector<int32_t> ids;
    for (OutlineNode* node = outline.Root().firstChild; node != nullptr; node = node->nextSibling)
        ids.push_back(node->id);
    return ids;
}

std::string NodeTitle(SubsetWindow& window, int32_t id)
{
    OutlineRequest ask;
    ask.kind = OutlineRequestKind::Text;
    ask.view = window.Outline();
    ask.node = window.Outline()->FindNodeById(id);
    window.OutlineNotify(ask);
    return ask.text != nullptr ? ask.text : "";
}

TEST_F(SubsetWindowTest, TheOutlineListsThePagesAndChoosingANodeBuildsItsPage)
{
    Subset& sales = *base->Subsets().FindByName("Sales");
    SubsetWindow window(sales, WindowOpen::DropEmpty);
    OutlineView& outline = *window.Outline();
    constexpr int32_t first = kSubsetFirstSelectionNode;
    EXPECT_EQ(OutlineIds(outline), (std::vector<int32_t>{kSubsetOptionsNode, kSubsetNotesNode, first, first + 1,
                                                         first + 2, first + 3}));
    // No node chosen: the subset page, with the button that adds a selection.
    EXPECT_EQ(window.Page(), SubsetPage::Subset);
    EXPECT_NE(window.PageControl(subset_item::kAddSelectionButton), nullptr);
    EXPECT_NE(window.PageControl(subset_item::kFormulaRow), nullptr);
    EXPECT_EQ(dynamic_cast<TextField*>(window.PageControl(subset_item::kNameField))->Text(), "Sales");

    struct Case {
        int32_t node;
        std::string title;
        SubsetPage page;
        int32_t selection;
        int32_t control;  // a control the page holds
    };
    const Case cases[] = {
        {kSubsetOptionsNode, LoadText(text::kOptionsPage), SubsetPage::Options, -1, subset_item::kKeepPlacement},
        {kSubsetNotesNode, LoadText(text::kNotesCaption), SubsetPage::Notes, -1, subset_item::kNotes},
        {first + 2, "Large", SubsetPage::Selection, 2, subset_item::kSelectionName},
        {first, "Sales lines", SubsetPage::Selection, 0, subset_item::kFirstStampField + 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(NodeTitle(window, c.node), c.title);
        outline.RevealAndSelectId(c.node);
        EXPECT_EQ(window.Page(), c.page);
        EXPECT_EQ(window.CurrentSelection(), c.selection);
        EXPECT_NE(window.PageControl(c.control), nullptr);
        // The bottom stays; the subset page's button went.
        EXPECT_NE(window.PageControl(subset_item::kFormulaRow), nullptr);
        EXPECT_EQ(window.PageControl(subset_item::kAddSelectionButton), nullptr);
    }
    // A selection page shows the selection: its name, its stamp conditions, a row per dimension with
    // components.
    outline.RevealAndSelectId(first);
    EXPECT_EQ(dynamic_cast<TextField*>(window.PageControl(subset_item::kSelectionName))->Text(), "Sales lines");
    ASSERT_NE(window.Strip(), nullptr);
    EXPECT_NE(window.Strip()->FullRow(1), nullptr);
    EXPECT_EQ(window.Strip()->FullRow(1)->Text(), "3010 Sales");
    EXPECT_EQ(window.Strip()->FullRow(0), nullptr);
    ASSERT_NE(window.StampField(4, 1), nullptr);
    EXPECT_EQ(window.StampField(5, 0), nullptr);
    // A subset of a template's list has no options.
    SubsetList local(*base, SubsetListKind::Local, SubsetListPosting::Quiet);
    Subset* own = local.CreateSubset("Own");
    ASSERT_NE(own, nullptr);
    SubsetWindow ownWindow(*own, WindowOpen::DropEmpty);
    EXPECT_EQ(OutlineIds(*ownWindow.Outline()), std::vector<int32_t>{kSubsetNotesNode});
    ownWindow.ShowPage(SubsetPage::Options);
    EXPECT_EQ(ownWindow.Page(), SubsetPage::Subset);
}

TEST_F(SubsetWindowTest, ThePagesWriteWhatIsTypedIntoTheSubset)
{
    Subset& sales = *base->Subsets().FindByName("Sales");
    SubsetWindow window(sales, WindowOpen::DropEmpty);
    ASSERT_EQ(window.RecalculateIfNeeded(1), 1);
    EXPECT_EQ(window.Count().cards, 3);
    window.ShowSelection(0);
    SubsetSelection& lines = *sales.SelectionAt(0);
    {
        SCOPED_TRACE("a dimension row of the strip");
        // The cash lines are none of them large: the subset is empty now.
        window.Strip()->FullRow(1)->SetTextAfterLink("1910");
        EXPECT_FALSE(window.Count().computed);
        EXPECT_EQ(window.RecalculateIfNeeded(0), 1);
        EXPECT_EQ(window.Count().cards, 0);
        EXPECT_TRUE(window.IsChanged());
        window.Strip()->FullRow(1)->SetTextAfterLink("3010");
        EXPECT_EQ(window.RecalculateIfNeeded(0), 1);
        EXPECT_EQ(window.Count().cards, 3);
    }
    {
        SCOPED_TRACE("a stamp condition");
        // Changed in March 2024: only the refund, which is not large.
        window.StampField(1, 0)->SetTextAfterLink("2403");
        EXPECT_NE(lines.Stamp(1).DateText(), nullptr);
        EXPECT_EQ(window.RecalculateIfNeeded(0), 1);
        EXPECT_EQ(window.Count().cards, 0);
        window.StampField(1, 0)->SetTextAfterLink("");
        EXPECT_EQ(lines.Stamp(1).DateText(), nullptr);
        EXPECT_EQ(window.RecalculateIfNeeded(0), 1);
        EXPECT_EQ(window.Count().cards, 3);
    }
    {
        SCOPED_TRACE("a subset condition");
        // The row compiles into the page's formula alone; the selection's texts keep it too, also
        // after another row wrote the page back.
        auto* condition = dynamic_cast<SubsetSelectorRow*>(window.PageControl(kStripSubsetItem));
        ASSERT_NE(condition, nullptr);
        condition->SetTextAfterLink("First quarter");
        ASSERT_NE(lines.Texts().SubsetText(), nullptr);
        EXPECT_STREQ(lines.Texts().SubsetText(), "First quarter");
        window.Strip()->FullRow(1)->SetTextAfterLink("3010");
        ASSERT_NE(lines.Texts().SubsetText(), nullptr);
        EXPECT_STREQ(lines.Texts().SubsetText(), "First quarter");
        condition->SetTextAfterLink("");
        EXPECT_EQ(lines.Texts().SubsetText(), nullptr);
        EXPECT_EQ(window.RecalculateIfNeeded(0), 1);
        EXPECT_EQ(window.Count().cards, 3);
    }
    {
        SCOPED_TRACE("a value condition");
        window.ShowSelection(2);
        ASSERT_NE(window.ValueField(0), nullptr);
        EXPECT_EQ(window.ValueField(1), nullptr);
        EXPECT_NE(window.ValueField(0)->Text().find("50"), std::string_view::npos);
        // Only the big sale is that large.
        window.ValueField(0)->SetTextAfterLink(">=200");
        EXPECT_EQ(window.RecalculateIfNeeded(0), 1);
        EXPECT_EQ(window.Count().cards, 1);
        // The strip writes the same working copy back: the condition stays.
        window.Strip()->FullRow(1)->SetTextAfterLink("3010");
        EXPECT_NE(std::string(sales.SelectionAt(2)->Texts().ValueText(0)).find("200"), std::string::npos);
        window.ShowSelection(0);
    }
    {
        SCOPED_TRACE("the names");
        auto* selectionName = dynamic_cast<TextField*>(window.PageControl(subset_item::kSelectionName));
        selectionName->SetTextAfterLink("Sold");
        EXPECT_EQ(NodeTitle(window, kSubsetFirstSelectionNode), "Sold");
        EXPECT_EQ(FormulaOf(sales), "Sold & Large");
        window.NameField()->SetTextAfterLink("Turnover");
        EXPECT_STREQ(sales.GetName(), "Turnover");
        EXPECT_EQ(window.Title(), "Turnover");
    }
    {
        SCOPED_TRACE("the notes and the options");
        window.ShowPage(SubsetPage::Notes);
        dynamic_cast<TextField*>(window.PageControl(subset_item::kNotes))->SetTextAfterLink("Kept for the audit");
        EXPECT_STREQ(sales.Notes(), "Kept for the audit");
        window.ShowPage(SubsetPage::Options);
        auto* openWithBase = dynamic_cast<CheckBox*>(window.PageControl(subset_item::kOpenWithBase));
        ASSERT_NE(openWithBase, nullptr);
        EXPECT_TRUE(openWithBase->Value());
        openWithBase->Toggle();
        EXPECT_FALSE(sales.AutoOpen());
        auto* keep = dynamic_cast<CheckBox*>(window.PageControl(subset_item::kKeepPlacement));
        keep->Toggle();
        EXPECT_EQ(sales.ViewFirst(), 0);
        keep->Toggle();
        EXPECT_EQ(sales.ViewFirst(), window.Bounds().Width());
        EXPECT_EQ(sales.ViewSecond(), window.Bounds().Height());
    }
    // Written and read back, the subset keeps what was typed.
    std::string written;
    {
        TextWriter writer;
        sales.Write(writer, "## Subset");
        written = std::string(writer.BufferedBytes());
    }
    EXPECT_NE(written.find("Kept for the audit"), std::string::npos) << written;
    EXPECT_EQ(written.find("xo"), std::string::npos) << written;
    EXPECT_NE(written.find("Sold"), std::string::npos) << written;
}

TEST_F(SubsetWindowTest, TheAddButtonMakesASelectionAndGoesWithItsPage)
{
    Subset& quarter = *base->Subsets().FindByName("First quarter");
    auto* window = new SubsetWindow(quarter, WindowOpen::DropEmpty);
    auto* add = dynamic_cast<Control*>(window->PageControl(subset_item::kAddSelectionButton));
    ASSERT_NE(add, nullptr);
    // The button's own command switches the page: the button is deleted only afterwards.
    window->ControlCommand(*add);
    EXPECT_EQ(window->Page(), SubsetPage::Selection);
    EXPECT_EQ(SelectionNames(quarter), "Jan,Feb,Mar,A");
    EXPECT_EQ(window->PageControl(subset_item::kAddSelectionButton), nullptr);
    EXPECT_EQ(OutlineIds(*window->Outline()).size(), 2u + 4u);
    (void)CommandTarget::DeleteDeferredTargets();
    EXPECT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly));
    (void)CommandTarget::DeleteDeferredTargets();
}

// --- the context menu and the card operations ----------------------------------------------------------

std::vector<int32_t> MenuCommands(SubsetWindow& window, std::vector<int32_t>* enabled)
{
    MenuRequest request;
    request.messageKind = 6;
    request.phase = 0;
    window.HandleMessage(request);
    std::vector<int32_t> commands;
    for (int32_t i = 0; request.commands[i] != 0; ++i) {
        if (request.commands[i] == kMenuSeparator)
            continue;
        commands.push_back(request.commands[i]);
        request.phase = 1;
        request.index = i;
        request.enabled = 1;
        window.HandleMessage(request);
        if (enabled != nullptr && request.enabled != 0)
            enabled->push_back(request.commands[i]);
    }
    return commands;
}

void RunMenuCommand(SubsetWindow& window, int32_t command)
{
    MenuRequest request;
    request.messageKind = 6;
    request.phase = 3;
    request.index = command;
    window.HandleMessage(request);
}

TEST_F(SubsetWindowTest, TheContextMenuOffersWhatThePageAllowsAndRunsIt)
{
    Subset& quarter = *base->Subsets().FindByName("First quarter");
    SubsetWindow window(quarter, WindowOpen::DropEmpty);
    PutClipboardText("no definition");
    struct Case {
        const char* what;
        int32_t selection;
        std::vector<int32_t> enabled;
    };
    const std::vector<int32_t> cardCommands{kCommandChangeCards, kCommandSummarizeCards, kCommandDeleteCards};
    const Case cases[] = {
        {"the subset page", -1,
         {text::kNewSelection, text::kMenuCopySelections, kCommandChangeCards, kCommandSummarizeCards, kCommandDeleteCards}},
        {"a selection page", 1,
         {text::kNewSelection, text::kMenuCopySelection, text::kMenuCopySelections, text::kMenuDuplicateSelection,
          text::kMenuDeleteSelection, kCommandChangeCards, kCommandSummarizeCards, kCommandDeleteCards}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.ShowPage(c.selection >= 0 ? SubsetPage::Selection : SubsetPage::Subset, c.selection);
        std::vector<int32_t> enabled;
        EXPECT_EQ(MenuCommands(window, &enabled).size(), 9u);
        EXPECT_EQ(enabled, c.enabled);
    }
    // Copy, then paste: the pasted block is enabled and becomes a selection of its own.
    RunMenuCommand(window, text::kMenuCopySelection);
    std::vector<int32_t> enabled;
    (void)MenuCommands(window, &enabled);
    EXPECT_NE(std::find(enabled.begin(), enabled.end(), text::kMenuPasteSelections), enabled.end());
    RunMenuCommand(window, text::kMenuPasteSelections);
    EXPECT_EQ(quarter.SelectionCount(), 4);
    EXPECT_EQ(window.CurrentSelection(), 3);
    // Deleting the pasted one (the formula does not name it) takes it and its node away.
    RunMenuCommand(window, text::kMenuDeleteSelection);
    EXPECT_EQ(SelectionNames(quarter), "Jan,Feb,Mar");
    EXPECT_EQ(OutlineIds(*window.Outline()).size(), 2u + 3u);
}

// The card dialogs as the program opens them, recording the lines each is given.
class RecordingCardDialogs final : public BaseCardDialogs {
public:
    class Reader final : public ShownLineReader {
    public:
        explicit Reader(std::vector<std::pair<uint32_t, uint32_t>>& into) : into(into) {}
        bool Line(Card* card, CardGroup*, CardLine* line) override
        {
            into.emplace_back(card->index, line->index);
            return true;
        }
        std::vector<std::pair<uint32_t, uint32_t>>& into;
    };
    bool RunChange(Base&, BatchLineSource& lines, AnalysisHost&, Window&) override
    {
        ++changes;
        Reader reader(read);
        return lines.ReadLines(reader);
    }
    bool RunSummarize(Base&, BatchLineSource& lines, AnalysisHost&, Window&) override
    {
        ++summaries;
        Reader reader(read);
        return lines.ReadLines(reader);
    }
    int32_t changes = 0;
    int32_t summaries = 0;
    std::vector<std::pair<uint32_t, uint32_t>> read;
};

TEST_F(SubsetWindowTest, ChangeAndSummarizeGetExactlyTheSubsetsLinesInCardOrder)
{
    RecordingCardDialogs dialogs;
    ScopedService<BaseCardDialogs> scoped(&dialogs);
    struct Case {
        const char* subset;
        int32_t command;
    };
    const Case cases[] = {{"First quarter", kCommandChangeCards}, {"Sales", kCommandSummarizeCards},
                          {"Stamped by XY", kCommandChangeCards}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subset);
        Subset& subset = *base->Subsets().FindByName(c.subset);
        SubsetWindow window(subset, WindowOpen::DropEmpty);
        dialogs.read.clear();
        RunMenuCommand(window, c.command);
        // The lines given are the subset's, each once, card by card in key order.
        BitSet marked(base->CardRecords().linePool.ElementCount());
        marked.SetAll(0);
        ASSERT_TRUE(subset.MarkOperandLines(marked));
        std::vector<std::pair<uint32_t, uint32_t>> expected;
        for (Card* card = base->FirstCard(); card != base->ChainEnd(); card = base->NextCard(card)) {
            for (CardGroup* group = base->FirstGroup(card); group; group = base->NextGroup(group)) {
                for (CardLine* line = base->FirstLine(group); line; line = base->NextLine(line)) {
                    if (marked.GetBit(int32_t(line->index)))
                        expected.emplace_back(card->index, line->index);
                }
            }
        }
        EXPECT_EQ(dialogs.read, expected);
        EXPECT_EQ(int32_t(dialogs.read.size()), ExpectedSubsetCounts().at(c.subset).second);
    }
    EXPECT_EQ(dialogs.changes, 2);
    EXPECT_EQ(dialogs.summaries, 1);
}

TEST_F(SubsetWindowTest, ACardWindowThatWillNotCloseStopsTheCardOperations)
{
    RecordingCardDialogs dialogs;
    ScopedService<BaseCardDialogs> scoped(&dialogs);
    Subset& quarter = *base->Subsets().FindByName("First quarter");
    SubsetWindow window(quarter, WindowOpen::DropEmpty);
    // The first card is the quarter's; its window holds a change not saved.
    CardWindow* cardWindow = OpenCardWindow(*base, base->FirstCard(), CardFocus::None, 0, WindowOpen::DropEmpty);
    ASSERT_NE(cardWindow, nullptr);
    cardWindow->TitleField().SetText("Cash sale, corrected");
    const int32_t cards = base->CardCount();
    {
        FixedAnswer answers(1);  // keep the card window open
        window.ChangeCards();
        window.SummarizeCards();
        window.DeleteCards(false);
        EXPECT_EQ(dialogs.changes + dialogs.summaries, 0);
        EXPECT_EQ(base->CardCount(), cards);
        EXPECT_NE(FindWindowOfObject(base->FirstCard()), nullptr);
        EXPECT_EQ(GetPendingError().message.code, -1) << "a command text stops where the user kept the window";
    }
    ClearError();
    FixedAnswer answers(2);  // close it without saving
    window.ChangeCards();
    EXPECT_EQ(dialogs.changes, 1);
    EXPECT_EQ(int32_t(dialogs.read.size()), ExpectedSubsetCounts().at("First quarter").second);
    (void)CommandTarget::DeleteDeferredTargets();
}

// --- change 59 ---------------------------------------------------------------------------------------------

void PostSubsetContentChanged(Base& base, Subset& subset)
{
    SubsetPayload payload;
    payload.subset = &subset;
    base.HandleChange(ChangeRecord(kChangeSubsetOther, &base, payload));
}

TEST_F(SubsetWindowTest, ChangeFiftyNineMakesStaleTheCountsMadeFromThatSubset)
{
    SubsetList& subsets = base->Subsets();
    Subset& quarter = *subsets.FindByName("First quarter");
    Subset& sales = *subsets.FindByName("Sales");
    Subset& stamped = *subsets.FindByName("Stamped by XY");  // its selection "In Q1" names the quarter
    SubsetWindow quarterWindow(quarter, WindowOpen::DropEmpty);
    SubsetWindow salesWindow(sales, WindowOpen::DropEmpty);
    SubsetWindow stampedWindow(stamped, WindowOpen::DropEmpty);
    struct Case {
        const char* what;
        Subset* changed;
        bool quarterStale;
        bool salesStale;
        bool stampedStale;
    };
    const Case cases[] = {
        {"its own subset", &sales, false, true, false},
        {"a subset a selection names", &quarter, true, false, true},
        {"a subset nobody names", &stamped, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (SubsetWindow* window : {&quarterWindow, &salesWindow, &stampedWindow})
            ASSERT_EQ(window->RecalculateIfNeeded(1), 1);
        PostSubsetContentChanged(*base, *c.changed);
        EXPECT_EQ(!quarterWindow.Count().computed, c.quarterStale);
        EXPECT_EQ(!salesWindow.Count().computed, c.salesStale);
        EXPECT_EQ(!stampedWindow.Count().computed, c.stampedStale);
    }
    // Counting announces no change of its own that would make the count stale again.
    EXPECT_EQ(quarterWindow.RecalculateIfNeeded(1), 1);
    EXPECT_TRUE(quarterWindow.Count().computed);
}

TEST_F(SubsetWindowTest, SavingASubsetInUseAnnouncesChangeFiftyNine)
{
    SubsetList& subsets = base->Subsets();
    Subset& quarter = *subsets.FindByName("First quarter");
    Subset& stamped = *subsets.FindByName("Stamped by XY");
    SubsetWindow stampedWindow(stamped, WindowOpen::DropEmpty);
    struct Case {
        const char* what;
        int32_t answer;
        bool stale;
    };
    const Case cases[] = {
        {"closed without saving", 2, false},
        {"saved", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearError();
        ASSERT_EQ(stampedWindow.RecalculateIfNeeded(1), 1);
        auto* window = new SubsetWindow(quarter, WindowOpen::DropEmpty);
        // A note changes the definition but not the result: only the announcement can tell.
        window->ShowPage(SubsetPage::Notes);
        dynamic_cast<TextField*>(window->PageControl(subset_item::kNotes))->SetTextAfterLink(c.what);
        FixedAnswer answers(c.answer);
        EXPECT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
        (void)CommandTarget::DeleteDeferredTargets();
        EXPECT_EQ(!stampedWindow.Count().computed, c.stale);
    }
}


// A copy of a subset of the fixture, read from its "## Subset" block into a list, so that each case
// edits its own.
Subset* CopySubset(SubsetList& list, const Subset& source)
{
    TextWriter writer;
    source.Write(writer, "## Subset");
    const std::string text(writer.BufferedBytes());
    Subset* made = list.CreateSubset(source.GetName());
    if (made == nullptr)
        return nullptr;
    TextReader reader(text.data(), int64_t(text.size()));
    if (!reader.ReadLine())
        return nullptr;
    SubsetLineError error = SubsetLineError::None;
    made->ReadSection(reader, error);
    made->ApplySelections();
    return made;
}

// The delete command in a template's (or a window's) own subset leaves a new, empty selection where
// the deleted one was; in the base's own subsets the selection just goes. A refused delete changes
// nothing in either.
TEST_F(SubsetWindowTest, DeletingASelectionOfATemplatesSubsetLeavesANewOneInItsPlace)
{
    const Subset& sales = *base->Subsets().FindByName("Sales");
    struct Case {
        const char* what;
        SubsetListKind kind;
        int32_t deleted;
        const char* names;
        std::vector<int32_t> messages;
    };
    const Case cases[] = {
        {"the base's own subset loses the selection", SubsetListKind::Global, 1, "Sales lines,Large,Noted", {}},
        {"a template's subset gets a new one in its place", SubsetListKind::Local, 1, "Sales lines,A,Large,Noted", {}},
        {"the last selection of a template's subset is replaced at the end", SubsetListKind::Local, 3,
         "Sales lines,Sale texts,Large,A", {}},
        {"one the formula names stays, in either", SubsetListKind::Local, 2, "Sales lines,Sale texts,Large,Noted",
         {message::kSelectionInFormula}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SubsetList list(*base, c.kind);
        Subset* copy = CopySubset(list, sales);
        ASSERT_NE(copy, nullptr);
        const std::string formula = FormulaOf(*copy);
        {
            SubsetWindow window(*copy, WindowOpen::DropEmpty);
            window.ShowSelection(c.deleted);
            FixedAnswer answers(0);
            EXPECT_EQ(window.DeleteCurrentSelection(), c.messages.empty());
            EXPECT_EQ(answers.codes, c.messages);
            EXPECT_EQ(SelectionNames(*copy), c.names);
            EXPECT_EQ(FormulaOf(*copy), formula) << "no selection the formula names was touched";
            // The page shown is the selection now in that place.
            EXPECT_EQ(window.CurrentSelection(), std::min(c.deleted, copy->SelectionCount() - 1));
            ASSERT_NE(window.Outline(), nullptr);
            EXPECT_NE(window.Outline()->FindNodeById(kSubsetFirstSelectionNode + copy->SelectionCount() - 1), nullptr);
            EXPECT_EQ(window.Outline()->FindNodeById(kSubsetFirstSelectionNode + copy->SelectionCount()), nullptr);
        }
        // The new selection is empty: it admits what an empty selection admits, and writes as such.
        if (c.kind == SubsetListKind::Local && c.messages.empty()) {
            const SubsetSelection* made = copy->FindSelection("A");
            ASSERT_NE(made, nullptr);
            TextWriter writer;
            made->Write(writer, true);
            EXPECT_EQ(std::string(writer.BufferedBytes()).find("\nV"), std::string::npos)
                << "a new selection carries no condition";
        }
    }
}

// Subset::OpenWindow's flags: without 8 an open window comes forward (4 first puts its subset back
// as the window opened it, name included); 8 always makes a new one; 16 counts a new window first and
// drops it when it finds no card.
TEST_F(SubsetWindowTest, OpeningFollowsTheFlagsOfOpenWindow)
{
    SubsetList& subsets = base->Subsets();
    Subset& sales = *subsets.FindByName("Sales");
    // A subset that admits no card: its one selection takes a card number no card has.
    Subset* none = subsets.CreateSubset("No cards");
    ASSERT_NE(none, nullptr);
    SubsetSelection* only = none->CreateSelection("K");
    ASSERT_NE(only, nullptr);
    only->Texts().SetValueText(0, ">=1000000");
    only->Apply();
    none->SetFormulaText("K");
    ASSERT_TRUE(none->Formula().HasCode());

    SubsetOpenRefusal refusal = SubsetOpenRefusal::NoMemory;
    SubsetWindow* first = SubsetWindow::Open(sales, WindowOpen::Hidden, &refusal);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(refusal, SubsetOpenRefusal::None);
    EXPECT_EQ(SubsetWindow::Open(sales, WindowOpen::Hidden), first) << "an open window comes forward";

    // An edit, then 4: the subset is put back, the window stays.
    FixedAnswer answers(0);
    ASSERT_NE(first->NewSelection(), nullptr);
    first->NameField()->SetText("Renamed");
    String typed;
    typed.AssignCStr("Renamed");
    (void)first->FormatControlText(typed, *first->NameField());
    ASSERT_STREQ(sales.GetName(), "Renamed");
    EXPECT_EQ(SubsetWindow::Open(sales, WindowOpen::Hidden | WindowOpen::Reopen), first);
    EXPECT_STREQ(sales.GetName(), "Sales");
    EXPECT_EQ(first->Title(), "Sales");
    EXPECT_EQ(std::string(first->NameField()->Text()), "Sales");
    EXPECT_EQ(SelectionNames(sales), "Sales lines,Sale texts,Large,Noted");
    EXPECT_EQ(FormulaOf(sales), "Sales lines & Large");
    EXPECT_FALSE(first->IsChanged());

    // 8: a second window of the same subset.
    SubsetWindow* second = SubsetWindow::Open(sales, WindowOpen::Hidden | WindowOpen::NewWindow);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    delete second;

    struct Case {
        const char* what;
        Subset* subset;
        WindowOpen flags;
        bool made;
        SubsetOpenRefusal refusal;
        bool visible;
    };
    const Case cases[] = {
        {"16 drops the window of a subset without cards", none, WindowOpen::DropEmpty, false,
         SubsetOpenRefusal::Empty, false},
        {"16 keeps a counted window and shows it", &sales, WindowOpen::NewWindow | WindowOpen::DropEmpty, true,
         SubsetOpenRefusal::None, true},
        {"16 with the hidden flag keeps it hidden", &sales,
         WindowOpen::NewWindow | WindowOpen::DropEmpty | WindowOpen::Hidden, true, SubsetOpenRefusal::None,
         false},
        {"without 16 an empty subset's window opens", none, WindowOpen::Hidden, true, SubsetOpenRefusal::None,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t before = DocumentWindow::OpenCount();
        SubsetWindow* window = SubsetWindow::Open(*c.subset, c.flags, &refusal);
        EXPECT_EQ(window != nullptr, c.made);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(DocumentWindow::OpenCount(), before + (c.made ? 1 : 0));
        if (window == nullptr)
            continue;
        EXPECT_EQ(window->IsVisible(), c.visible);
        if (Has(c.flags, WindowOpen::DropEmpty)) {
            EXPECT_TRUE(window->Count().computed) << "counted before it is shown";
            EXPECT_EQ(window->Count().cards, 3);
        }
        delete window;
    }
    delete first;
}

// `openTemplate -skipEmpty` opens only the windows of subsets that admit a card, and reports nothing
// for the others; `-reopen` puts an open window's subset back.
TEST_F(SubsetWindowTest, OpenTemplateSkipsEmptySubsetsAndReopens)
{
    SubsetList& subsets = base->Subsets();
    Subset* none = subsets.CreateSubset("No cards");
    ASSERT_NE(none, nullptr);
    SubsetSelection* only = none->CreateSelection("K");
    ASSERT_NE(only, nullptr);
    only->Texts().SetValueText(0, ">=1000000");
    only->Apply();
    none->SetFormulaText("K");

    RunCommandText(*base, "openTemplate -skipEmpty -subsets");
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(FindWindowOfObject(none), nullptr);
    for (const char* name : {"First quarter", "Sales", "Stamped by XY"}) {
        SCOPED_TRACE(name);
        auto* window = dynamic_cast<SubsetWindow*>(FindWindowOfObject(subsets.FindByName(name)));
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->Count().computed);
    }
    Subset& sales = *subsets.FindByName("Sales");
    auto* window = dynamic_cast<SubsetWindow*>(FindWindowOfObject(&sales));
    ASSERT_NE(window, nullptr);
    FixedAnswer answers(0);
    ASSERT_NE(window->NewSelection(), nullptr);
    RunCommandText(*base, "openTemplate -reopen Sales");
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(FindWindowOfObject(&sales), window);
    EXPECT_EQ(SelectionNames(sales), "Sales lines,Sale texts,Large,Noted");
    EXPECT_TRUE(window->Count().computed) << "the command counts the window again";
    while (DocumentWindow* w = DocumentWindow::First())
        delete w;
}

// The idle tick redraws the status only after something changed: a change that made the count stale,
// or a result of the subset that someone else evaluated meanwhile, which the status then shows. A
// global setting always redraws it.
TEST_F(SubsetWindowTest, TheTickRedrawsTheStatusOnlyWhenItChanged)
{
    Subset& quarter = *base->Subsets().FindByName("First quarter");
    SubsetWindow window(quarter, WindowOpen::Shown);
    ASSERT_TRUE(window.IsVisible());
    auto settle = [&] {
        window.Update();
        ASSERT_TRUE(window.UpdateRegion().IsEmpty());
    };
    ASSERT_EQ(window.RecalculateIfNeeded(1), 1);
    settle();
    (void)window.Notify(kNotifyTick);
    EXPECT_TRUE(window.UpdateRegion().IsEmpty()) << "nothing changed: no redraw";

    // A change of the cards: stale at once, redrawn at the tick, once.
    base->HandleChange(ChangeRecord(kChangeCards, base));
    EXPECT_FALSE(window.Count().computed);
    settle();
    (void)window.Notify(kNotifyTick);
    EXPECT_FALSE(window.UpdateRegion().IsEmpty());
    EXPECT_FALSE(window.Count().computed) << "the tick does not evaluate";
    settle();
    (void)window.Notify(kNotifyTick);
    EXPECT_TRUE(window.UpdateRegion().IsEmpty());

    // Someone else evaluates the subset: the next tick shows that count.
    BitSet lines(base->CardRecords().linePool.ElementCount());
    lines.SetAll(0);
    ASSERT_TRUE(quarter.MarkOperandLines(lines));
    (void)window.Notify(kNotifyTick);
    EXPECT_TRUE(window.Count().computed);
    EXPECT_EQ(window.Count().cards, 3);
    EXPECT_EQ(window.Count().lines, 6);
    EXPECT_FALSE(window.UpdateRegion().IsEmpty());
    settle();
    (void)window.Notify(kNotifyTick);
    EXPECT_TRUE(window.UpdateRegion().IsEmpty());

    (void)window.Notify(kNotifyGlobalSetting);
    EXPECT_FALSE(window.UpdateRegion().IsEmpty());

    // A subset that goes before its window (from its list, or with its base): no later notice may
    // reach it. Guards a use after free that a tick after the base's deletion found.
    Subset* gone = CopySubset(base->Subsets(), quarter);
    ASSERT_NE(gone, nullptr);
    auto* orphan = new SubsetWindow(*gone, WindowOpen::DropEmpty);
    base->Subsets().Delete(gone);
    (void)orphan->Notify(kNotifyTick);
    (void)orphan->Notify(kNotifyGlobalSetting);
    base->HandleChange(ChangeRecord(kChangeCards, base));
    delete orphan;
}

// Keys typed into the window: in the outline, Clear or Backspace with a modifier deletes the shown
// selection as the delete command does (refused while the formula names it); a text field keeps its
// keys; Page Down steps to the next page.
TEST_F(SubsetWindowTest, KeysInTheOutlineDeleteOrStepAndTextFieldsKeepTheirs)
{
    auto& system = dynamic_cast<HeadlessWindowSystem&>(Service<WindowSystem>::Get());
    test::HeadlessInput input(system);
    const Subset& sales = *base->Subsets().FindByName("Sales");
    enum class KeyFocus { None, Outline, NameField };
    struct Case {
        const char* what;
        int32_t shown;
        KeyFocus focus;
        int32_t virtualKey;
        uint32_t character;
        uint32_t modifiers;
        const char* names;
        std::vector<int32_t> messages;
    };
    const Case cases[] = {
        {"Clear deletes the shown selection", 1, KeyFocus::None, kVirtualKeyClear, 0, 0, "Sales lines,Large,Noted", {}},
        {"Clear in the focused outline deletes it", 1, KeyFocus::Outline, kVirtualKeyClear, 0, 0,
         "Sales lines,Large,Noted", {}},
        {"Backspace with Command deletes it", 3, KeyFocus::Outline, 0, 8, kModifierCommand,
         "Sales lines,Sale texts,Large", {}},
        {"Backspace alone does not", 1, KeyFocus::Outline, 0, 8, 0, "Sales lines,Sale texts,Large,Noted", {}},
        {"a selection the formula names stays", 2, KeyFocus::None, kVirtualKeyClear, 0, 0,
         "Sales lines,Sale texts,Large,Noted", {message::kSelectionInFormula}},
        {"in a text field the key is the field's", 1, KeyFocus::NameField, kVirtualKeyClear, 0, 0,
         "Sales lines,Sale texts,Large,Noted", {}},
        {"Backspace with Command in a text field too", 1, KeyFocus::NameField, 0, 8, kModifierCommand,
         "Sales lines,Sale texts,Large,Noted", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Subset* copy = CopySubset(base->Subsets(), sales);
        ASSERT_NE(copy, nullptr);
        auto* window = new SubsetWindow(*copy, WindowOpen::Shown);
        window->Activate();
        window->ShowSelection(c.shown);
        window->ClearFocusedControl();
        if (c.focus == KeyFocus::Outline)
            Control::FocusControl(window->Outline());
        else if (c.focus == KeyFocus::NameField)
            Control::FocusControl(window->PageControl(subset_item::kSelectionName));
        ASSERT_EQ(window->FocusedControl(), c.focus == KeyFocus::Outline     ? window->Outline()
                                            : c.focus == KeyFocus::NameField ? window->PageControl(subset_item::kSelectionName)
                                                                             : nullptr);
        FixedAnswer answers(0);
        PlatformEvent key;
        key.kind = PlatformEventKind::KeyDown;
        key.virtualKey = c.virtualKey;
        key.character = c.character;
        key.hasModifiers = true;
        key.modifiers = c.modifiers;
        system.Inject(key, nullptr);
        input.RunUntilQuiet();
        EXPECT_EQ(SelectionNames(*copy), c.names);
        EXPECT_EQ(answers.codes, c.messages);
        delete window;
        base->Subsets().Delete(copy);
    }

    // Page Down in the outline goes to the next selection's page, Page Up back.
    auto* window = new SubsetWindow(*base->Subsets().FindByName("Sales"), WindowOpen::Shown);
    window->Activate();
    window->ShowSelection(1);
    window->ClearFocusedControl();
    PlatformEvent pageDown;
    pageDown.kind = PlatformEventKind::KeyDown;
    pageDown.character = 12;
    pageDown.hasModifiers = true;
    system.Inject(pageDown, nullptr);
    input.RunUntilQuiet();
    // The step runs as a task of the event loop, after the key's own handling.
    application.RunIdleTasks();
    EXPECT_EQ(window->Page(), SubsetPage::Selection);
    EXPECT_EQ(window->CurrentSelection(), 2);
    input.Key(11);
    application.RunIdleTasks();
    EXPECT_EQ(window->CurrentSelection(), 1);
    delete window;
}

// The selection page's rows stand where GetItemRect says: rows of 17 pixels from 15 (the dates, then
// the card-title, line-text and notes rows), 21 after the last text row the subset condition (item
// 3133) and the value rows, then the stamp rows, then the dimension rows.
TEST_F(SubsetWindowTest, TheSelectionPagePlacesEachRowWhereGetItemRectSays)
{
    Subset& sales = *base->Subsets().FindByName("Sales");
    SubsetWindow window(sales, WindowOpen::DropEmpty);
    window.ShowSelection(0);
    ASSERT_NE(window.Strip(), nullptr);
    ASSERT_GE(base->ValueCount(), 1);
    const int32_t labelWidth = window.LabelWidth();
    EXPECT_GE(labelWidth, 55);
    struct Case {
        const char* what;
        int32_t item;
        Control* control;
        int32_t top;  // 0: not fixed here, only in order
    };
    const Case cases[] = {
        {"the selection's name", subset_item::kSelectionName, window.PageControl(subset_item::kSelectionName), 6},
        {"from", kStripFromDateItem, window.Strip()->DateRow(0), 32},
        {"to", kStripToDateItem, window.Strip()->DateRow(1), 49},
        {"card title", kStripCardTitleItem, window.Strip()->TextRow(StripTextRow::CardTitle), 66},
        {"line text", kStripLineTextItem, window.Strip()->TextRow(StripTextRow::LineText), 83},
        {"notes", kStripNotesItem, window.Strip()->TextRow(StripTextRow::Notes), 100},
        {"the subset condition", kStripSubsetItem, window.PageControl(text::kSubsetCondition), 121},
        {"the first value", kStripFirstCompactItem, window.ValueField(0), 138},
        {"the first stamp", subset_item::kFirstStampRow, window.StampField(0, 0), 0},
        {"the last stamp's user", subset_item::kFirstStampRow + 4, window.StampField(4, 1), 0},
        {"accounts", 2, window.Strip()->FullRow(1), 0},
    };
    int32_t previousTop = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.control, nullptr);
        const Rect rect = window.GetItemRect(c.item);
        ASSERT_FALSE(rect.IsEmpty());
        if (c.top != 0) {
            EXPECT_EQ(rect.top, c.top);
        }
        EXPECT_GT(rect.top, previousTop) << "each row below the one before";
        previousTop = rect.top;
        const OriginSize frame = c.control->Frame();
        EXPECT_EQ(frame.top, rect.top);
        // Fields stand right of the label column (the user field further right in its row).
        EXPECT_GE(frame.left, c.item == subset_item::kSelectionName ? 55 : labelWidth + 4);
    }
    // Items the page does not show have no place.
    for (int32_t item : {kStripFirstCompactItem + base->ValueCount(), 1, 32, 9999})
        EXPECT_TRUE(window.GetItemRect(item).IsEmpty()) << item;

    // A window of the base's only subset has no other subset to name: no item 3133, and the value
    // rows take its place right after the text rows.
    Base alone(FilePath(), 1);
    Subset* only = alone.Subsets().CreateSubset("Only");
    ASSERT_NE(only, nullptr);
    ASSERT_NE(only->CreateSelection(nullptr), nullptr);
    SubsetWindow onlyWindow(*only, WindowOpen::DropEmpty);
    onlyWindow.ShowSelection(0);
    struct Enabled {
        SubsetWindow* window;
        int32_t item;
        bool enabled;
    };
    const Enabled enabled[] = {
        {&window, kStripSubsetItem, true},
        {&window, kStripFirstCompactItem, true},
        {&window, kStripFirstCompactItem + base->ValueCount(), false},
        {&window, 1, true},
        {&onlyWindow, kStripSubsetItem, false},
    };
    for (const Enabled& e : enabled)
        EXPECT_EQ(e.window->IsItemEnabled(e.item), e.enabled) << e.item;
    EXPECT_EQ(onlyWindow.PageControl(text::kSubsetCondition), nullptr);
    EXPECT_TRUE(onlyWindow.GetItemRect(kStripSubsetItem).IsEmpty());
    ASSERT_GE(alone.ValueCount(), 1);
    EXPECT_EQ(onlyWindow.GetItemRect(kStripFirstCompactItem).top, 121);
    // A second subset of the base gives it one to name.
    ASSERT_NE(alone.Subsets().CreateSubset("Other"), nullptr);
    EXPECT_TRUE(onlyWindow.IsItemEnabled(kStripSubsetItem));
    ASSERT_NE(onlyWindow.PageControl(text::kSubsetCondition), nullptr) << "the page follows change 61";
    EXPECT_EQ(onlyWindow.PageControl(text::kSubsetCondition)->Frame().top, 121);
}

// Resizing keeps the formula row and the name field at their distance from the bottom, and the notes
// field over the content view less 8 pixels each side.
TEST_F(SubsetWindowTest, LayoutControlsFollowsTheWindowsSize)
{
    Subset& sales = *base->Subsets().FindByName("Sales");
    SubsetWindow window(sales, WindowOpen::DropEmpty);
    window.ShowPage(SubsetPage::Notes);
    struct Case {
        int32_t dw;
        int32_t dh;
    };
    for (const Case c : {Case{40, 60}, Case{-20, -30}, Case{0, 17}}) {
        SCOPED_TRACE(std::to_string(c.dw) + " " + std::to_string(c.dh));
        window.ResizeBy(c.dw, c.dh);
        const int32_t height = window.Bounds().Height();
        EXPECT_EQ(window.FormulaRow()->Frame().top, height - 69);
        EXPECT_EQ(window.NameField()->Frame().top, height - 21);
        const Rect area = window.ContentView()->Bounds();
        const OriginSize notes = window.PageControl(subset_item::kNotes)->Frame();
        EXPECT_EQ(notes.top, 8);
        EXPECT_EQ(notes.height, area.Height() - 16);
        EXPECT_EQ(notes.width, area.Width() - 16);
    }
}

// After a formula line that leaves the formula empty, a subset shown in a window takes the first
// selection's name as its formula, once the whole subset is read (a selection named after the line
// counts too). Without a formula line, or without a window, the formula stays as it was read.
TEST_F(SubsetWindowTest, AnEmptyFormulaLineTakesTheFirstSelectionOnceTheSubsetIsRead)
{
    struct Case {
        const char* what;
        const char* lines;
        bool window;
        const char* formula;
    };
    const Case cases[] = {
        {"an empty formula line", "VN\tFirst\nVN\tSecond\nF\t\n", true, "First"},
        {"the formula line before the selections", "F\t\nVN\tFirst\nVN\tSecond\n", true, "First"},
        {"a formula of unknown names", "VN\tFirst\nF\tNobody\n", true, "First"},
        {"a formula that names a selection", "VN\tFirst\nVN\tSecond\nF\tSecond\n", true, "Second"},
        {"no formula line", "VN\tFirst\n", true, ""},
        {"no selection to take", "F\t\n", true, ""},
        {"no window", "VN\tFirst\nF\t\n", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShownMessageCodes shown;
        Subset* probe = base->Subsets().CreateSubset("Probe");
        ASSERT_NE(probe, nullptr);
        std::unique_ptr<SubsetWindow> window;
        if (c.window)
            window = std::make_unique<SubsetWindow>(*probe, WindowOpen::DropEmpty);
        const std::string text = std::string("## Subset\tProbe\n") + c.lines + "##End\n";
        TextReader reader(text.data(), int64_t(text.size()));
        SubsetLineError error = SubsetLineError::None;
        base->Subsets().ReadBlocks(reader, error);
        ClearError();
        EXPECT_EQ(error, SubsetLineError::None);
        ASSERT_EQ(base->Subsets().FindByName("Probe"), probe) << "read into the subset shown";
        EXPECT_EQ(FormulaOf(*probe), c.formula);
        if (window != nullptr) {
            EXPECT_EQ(window->FormulaRow()->Text(), c.formula) << "the formula row shows it";
        }
        window.reset();
        base->Subsets().Delete(probe);
    }
}

// Closing without saving puts back the notes as they were at opening, also when there were none
// then: the subset's read keeps notes its text does not name. Before, the typed notes stayed.
TEST_F(SubsetWindowTest, ClosingWithoutSavingTakesBackNotesTypedSinceOpening)
{
    struct Case {
        const char* what;
        const char* before;
        const char* typed;
    };
    const Case cases[] = {
        {"none at opening", nullptr, "Typed"},
        {"other notes at opening", "Kept", "Typed"},
        {"notes cleared since opening", "Kept", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Subset& sales = *base->Subsets().FindByName("Sales");
        sales.SetNotes(c.before);
        auto* window = new SubsetWindow(sales, WindowOpen::DropEmpty);
        window->ShowPage(SubsetPage::Notes);
        dynamic_cast<TextField*>(window->PageControl(subset_item::kNotes))->SetTextAfterLink(c.typed);
        EXPECT_TRUE(window->IsChanged());
        FixedAnswer answers(2);
        EXPECT_TRUE(CommandTarget::CloseIfAllowed(window, CloseMode::Normal));
        (void)CommandTarget::DeleteDeferredTargets();
        if (c.before == nullptr) {
            EXPECT_EQ(sales.Notes(), nullptr);
        } else {
            EXPECT_STREQ(sales.Notes(), c.before);
        }
    }
}

}  // namespace
}  // namespace vek