// TemplateFromWindowTest: new analyses of every kind made from a cards analysis window: what each
// template takes from the window and from the base's defaults, the subsets its selection names, and
// the new window, which keeps its template.
#include "analysiswindows/TemplateFromWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/cards/CardsTemplate.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/cards/CardsAnalysisWindow.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "gui/MenuItem.h"
#include "model/base/Base.h"
#include "model/templates/AnalysisTemplate.h"
#include "model/templates/TemplateTree.h"
#include "platform/FilePath.h"
#include "support/DefinitionKeyLines.h"

namespace vek {
namespace {

using test::ScratchFolder;

// The cards-window fixture with two subsets kept in "Sales only": "Bank" and "Rent".
std::string FixtureWithSubsetRefs()
{
    std::string bytes =
        ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/cardswindow/base.vkx");
    const std::string header = "#C\tSales only\r";
    bytes.insert(bytes.find(header) + header.size(), "sn\tBank\rsf\tBank\rsn\tRent\rsf\tRent\r");
    return bytes;
}

class TemplateFromWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override
    {
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
    }
    Base* OpenFixture()
    {
        Base* base = OpenBaseFile(FilePath(folder.Write("base.vkx", FixtureWithSubsetRefs())), nullptr, 0);
        EXPECT_NE(base, nullptr);
        return base;
    }
    static CardsTemplate& SalesOnly(Base& base)
    {
        auto* found = dynamic_cast<CardsTemplate*>(base.FindTemplate("Sales only"));
        EXPECT_NE(found, nullptr);
        return *found;
    }
    ScratchFolder folder;
};

// Every kind is made outside the tree with the window's selection where the kind keeps one; a cards
// analysis also takes the window's settings and export options, the others the base's defaults.
TEST_F(TemplateFromWindowTest, EveryKindTakesTheSelection)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsTemplate& shown = SalesOnly(*base);
    ASSERT_EQ(shown.SubsetRefs().Count(), 2);
    auto* lineDefaults = dynamic_cast<AnalysisTemplate*>(base->Templates().GetDefault(TemplateKind::Lines));
    ASSERT_NE(lineDefaults, nullptr);
    lineDefaults->Export().columnTitles = true;
    CardsAnalysisWindow window(shown, WindowOpen::Hidden);
    window.Options().notes = true;
    struct Case {
        TemplateKind kind;
        bool selection;       // the definition holds the selection's "BD2" line
        bool windowExport;    // the window's export options
        bool defaultsExport;  // the lines defaults' export options
    };
    const Case cases[] = {
        {TemplateKind::Cards, true, true, false},
        {TemplateKind::Lines, true, false, true},
        {TemplateKind::Components, true, false, false},
        {TemplateKind::TimeFunctions, false, false, false},
        {TemplateKind::ComponentFunctions, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int32_t(c.kind));
        std::unique_ptr<Template> made = MakeTemplateFromCardsWindow(window, c.kind);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Kind(), c.kind);
        EXPECT_EQ(made->Parent(), nullptr) << "no tree holds it";
        const std::string keys = test::DefinitionKeyLines(*made);
        EXPECT_EQ(keys.find("BD2\t3010") != std::string::npos, c.selection) << keys;
        const auto& analysis = static_cast<const AnalysisTemplate&>(*made);
        EXPECT_EQ(analysis.Export().notes, c.windowExport);
        EXPECT_EQ(analysis.Export().columnTitles, c.defaultsExport);
        EXPECT_TRUE(analysis.flagC) << "a new analysis calculates when opened";
        EXPECT_EQ(analysis.SubsetRefs().Count(), 0) << "the selection names no subset";
    }
    // The time functions take the selection's dates as their period.
    EXPECT_TRUE(shown.Selection().From().ParseCString("240101"));
    std::unique_ptr<Template> timed = MakeTemplateFromCardsWindow(window, TemplateKind::TimeFunctions);
    ASSERT_NE(timed, nullptr);
    auto& functions = static_cast<TimeFunctionsTemplate&>(*timed);
    String from;
    functions.AxisFrom().ToText(from);
    String expected;
    shown.Selection().From().ToText(expected);
    EXPECT_EQ(from.View(), expected.View());
    // The base's defaults have no rows: nothing to take the selection (a defaults row would).
    EXPECT_TRUE(functions.SelectionRows().empty());
    std::unique_ptr<Template> cards = MakeTemplateFromCardsWindow(window, TemplateKind::Cards);
    EXPECT_EQ(static_cast<CardsTemplate&>(*cards).Settings(), window.Engine().Settings());
    EXPECT_EQ(MakeTemplateFromCardsWindow(window, TemplateKind::Card), nullptr);
}

// Only the subsets the selection's formula names go with the new template, whole words only.
TEST_F(TemplateFromWindowTest, OnlyTheSubsetsTheSelectionNamesAreCopied)
{
    struct Case {
        const char* formula;
        const char* names;  // the copied references' names, joined by ","
    };
    const Case cases[] = {
        {"", ""},
        {"bank", "Bank"},
        {"Bank | Rent", "Bank,Rent"},
        {"Banking", ""},
        {"G1 & rent", "Rent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Base* base = OpenFixture();
        ASSERT_NE(base, nullptr);
        CardsTemplate& shown = SalesOnly(*base);
        shown.Selection().SetSubsetText(c.formula);
        {
            CardsAnalysisWindow window(shown, WindowOpen::Hidden);
            std::unique_ptr<Template> made = MakeTemplateFromCardsWindow(window, TemplateKind::Components);
            ASSERT_NE(made, nullptr);
            const SubsetRefList& refs = static_cast<AnalysisTemplate&>(*made).SubsetRefs();
            std::string names;
            for (int32_t i = 0; i < refs.Count(); ++i)
                names += std::string(i > 0 ? "," : "") + refs.At(i)->GetName();
            EXPECT_EQ(names, c.names);
        }
        delete base;
    }
}

// 3141 opens a new cards analysis that keeps its own template (the window's whole settings) until it
// closes; a kind without a window opens nothing.
TEST_F(TemplateFromWindowTest, TheNewWindowKeepsItsTemplate)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsAnalysisWindow window(SalesOnly(*base), WindowOpen::Hidden);
    const int32_t before = DocumentWindow::OpenCount();
    MenuItem item(nullptr, 0, kCommandNewCardsFromWindow);
    EXPECT_EQ(window.DoCommand(item), 1);
    ASSERT_EQ(DocumentWindow::OpenCount(), before + 1);
    DocumentWindow* opened = nullptr;
    for (DocumentWindow* w = DocumentWindow::First(); w != nullptr; w = w->NextOpenWindow())
        opened = w;
    ASSERT_NE(opened, nullptr);
    auto* cards = dynamic_cast<CardsAnalysisWindow*>(opened);
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->ShownTemplate().Parent(), nullptr);
    EXPECT_EQ(cards->NamedTemplate(), nullptr);
    EXPECT_EQ(cards->Engine().Settings(), window.Engine().Settings());
    cards->Recalculate(true);
    window.Recalculate(true);
    EXPECT_GT(window.RowCount(), 0);
    EXPECT_EQ(cards->RowCount(), window.RowCount()) << "the same cards over the same selection";
    delete cards;  // its template goes with it
    EXPECT_EQ(DocumentWindow::OpenCount(), before);
    // The component-functions kind opens its window too, and the template goes with it.
    EXPECT_TRUE(OpenAnalysisFromWindow(window, MakeTemplateFromCardsWindow(window, TemplateKind::ComponentFunctions)));
    EXPECT_EQ(DocumentWindow::OpenCount(), before + 1);
}

}  // namespace
}  // namespace vek
