// CardsWindowSubsetsTest: a cards window computes its template's selection with the window's own
// subsets: a subset formula naming "S1" takes the window's S1 (the template's stored subset, copied
// into the window), one naming a subset of the base takes that, and both mix. The window is the
// host that hands its subsets to the computation; a run without a window knows the base's only.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/cards/CardsAnalysis.h"
#include "analysis/cards/CardsTemplate.h"
#include "analysiswindows/TemplateFromWindow.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "model/selections/SubsetRefList.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

// The codes of the messages shown while it lives.
class SubsetRunMessages final : public MessageHandler {
public:
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        return message.answer;
    }
    std::vector<int32_t> codes;
};

// The card ids of the window's card rows, in order, joined by blanks.
std::string ListedCards(CardsAnalysisWindow& window)
{
    std::string cards;
    for (int32_t row = 0; row < window.RowCount(); ++row) {
        if (window.RowKind(row) != CardsRowKind::Card)
            continue;
        window.FormatRowCells(row);
        if (!cards.empty())
            cards += ' ';
        cards += window.CellOfKind(cards_column::kCardId);
    }
    return cards;
}

class CardsWindowSubsetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        // Two cards: 240105-001 on the sales account 3010, 240106-001 on the rent account 5010.
        const std::string fixture = std::string(VEK_SOURCE_DIR) + "/tests/fixtures/cardswindow/base.vkx";
        const std::string copy = folder.Write("base.vkx", ScratchFolder::ReadFileBytes(fixture));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
        shown = dynamic_cast<CardsTemplate*>(base->FindTemplate("Cards template"));
        ASSERT_NE(shown, nullptr);
        // The template's own subset S1: the lines on account 3010.
        SubsetRef* sales = shown->SubsetRefs().Add("S1");
        ASSERT_NE(sales, nullptr);
        SelectionRef* onSales = sales->AddSelection("A");
        ASSERT_NE(onSales, nullptr);
        onSales->Texts().SetDimensionText(1, "3010");
        sales->SetFormulaText("A");
        // The base's subset G1: the lines on account 5010.
        Subset* rent = base->Subsets().CreateSubset("G1");
        ASSERT_NE(rent, nullptr);
        SubsetSelection* onRent = rent->CreateSelection("A");
        ASSERT_NE(onRent, nullptr);
        onRent->Texts().SetDimensionText(1, "5010");
        onRent->Apply();
        rent->SetFormulaText("A");
    }
    void TearDown() override
    {
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* open : test::OpenBases())
            delete open;
        ClearError();
    }

    ScratchFolder folder;
    Base* base = nullptr;
    CardsTemplate* shown = nullptr;
};

TEST_F(CardsWindowSubsetsTest, TheSelectionFormulaNamesTheWindowsSubsetsAndTheBases)
{
    struct Case {
        const char* formula;
        const char* cards;
    };
    const Case cases[] = {
        {nullptr, "240105-001 240106-001"},
        {"S1", "240105-001"},
        {"G1", "240106-001"},
        {"S1|G1", "240105-001 240106-001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula != nullptr ? c.formula : "no formula");
        shown->Selection().SetSubsetText(c.formula);
        SubsetRunMessages messages;
        CardsAnalysisWindow window(*shown, WindowOpen::Hidden);
        ASSERT_NE(window.WindowSubsets(), nullptr);
        ASSERT_EQ(window.WindowSubsets()->Count(), 1);
        window.Recalculate(true);
        EXPECT_FALSE(IsErrorPending());
        EXPECT_EQ(ListedCards(window), c.cards);
        EXPECT_TRUE(messages.codes.empty()) << "no name went unknown: " << messages.codes.front();
    }
}

TEST_F(CardsWindowSubsetsTest, TheWindowsSubsetsAreItsOwnToChange)
{
    shown->Selection().SetSubsetText("S1");
    CardsAnalysisWindow window(*shown, WindowOpen::Hidden);
    window.Recalculate(true);
    ASSERT_EQ(ListedCards(window), "240105-001");

    // The window's S1 now takes the rent account; its template's stays as it was.
    Subset* own = window.WindowSubsets()->FindByName("S1");
    ASSERT_NE(own, nullptr);
    own->SelectionAt(0)->Texts().SetDimensionText(1, "5010");
    own->SelectionAt(0)->Apply();
    own->Changed(0);
    window.Recalculate(true);
    EXPECT_EQ(ListedCards(window), "240106-001");
    EXPECT_STREQ(shown->SubsetRefs().Find("S1")->SelectionAt(0)->Texts().DimensionText(1), "3010");
}

// A new analysis from the window takes the window's subsets that its selection names, as the window
// holds them: one made in the window goes along, the template's unnamed one does not.
TEST_F(CardsWindowSubsetsTest, ANewAnalysisFromTheWindowTakesTheWindowsNamedSubsets)
{
    shown->Selection().SetSubsetText("S2");
    CardsAnalysisWindow window(*shown, WindowOpen::Hidden);
    Subset* made = window.WindowSubsets()->CreateSubset(nullptr);
    ASSERT_NE(made, nullptr);
    ASSERT_STREQ(made->GetName(), "S2");
    SubsetSelection* onRent = made->CreateSelection("A");
    ASSERT_NE(onRent, nullptr);
    onRent->Texts().SetDimensionText(1, "5010");
    onRent->Apply();
    made->SetFormulaText("A");
    window.Recalculate(true);
    ASSERT_EQ(ListedCards(window), "240106-001");

    std::unique_ptr<Template> lines = MakeTemplateFromCardsWindow(window, TemplateKind::Lines);
    ASSERT_NE(lines, nullptr);
    const SubsetRefList& refs = static_cast<const AnalysisTemplate&>(*lines).SubsetRefs();
    ASSERT_EQ(refs.Count(), 1);
    const SubsetRef* taken = refs.Find("S2");
    ASSERT_NE(taken, nullptr);
    ASSERT_EQ(taken->SelectionCount(), 1);
    // In its canonical form, which names the component's text too.
    EXPECT_EQ(std::string(taken->SelectionAt(0)->Texts().DimensionText(1)).rfind("5010", 0), 0u);
    EXPECT_EQ(refs.Find("S1"), nullptr) << "the selection does not name it";
}

TEST_F(CardsWindowSubsetsTest, ARunWithoutAWindowKnowsTheBasesSubsetsOnly)
{
    shown->Selection().SetSubsetText("G1");
    CardsAnalysis analysis(*shown);
    AnalysisHost host;
    EXPECT_EQ(host.SelectionSubsets(), nullptr);
    analysis.SetPeriod(AnalysisPeriod{});
    static_cast<AnalysisComputation&>(analysis).Compute(host);
    EXPECT_FALSE(IsErrorPending());
    int32_t cardRows = 0;
    for (int32_t row = 0; row < analysis.Engine().RowCount(); ++row)
        cardRows += analysis.Engine().RowAt(row).kind == CardsRowKind::Card ? 1 : 0;
    EXPECT_EQ(cardRows, 1);
}

}  // namespace
}  // namespace vek
