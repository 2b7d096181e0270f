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
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/Window.h"
#include "model/base/Base.h"
#include "model/selections/SubsetList.h"
#include "platform/FilePath.h"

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
        auto window = std::make_unique<SubsetWindow>(subset, 0x10);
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
    SubsetWindow window(sales, 0x10);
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

}  // namespace
}  // namespace vek
