// Drill-down templates: what each kind derives from the drill text of a web link (its key lines written
// out and compared), that nothing is derived outside a web request, and that the request's registry owns
// what is derived.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/cards/CardsTemplate.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/services/Service.h"
#include "foundation/streams/LinkCode.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/templates/DerivedTemplates.h"
#include "platform/FilePath.h"
#include "support/DefinitionKeyLines.h"

namespace vek {
namespace {

std::string ComponentsFixture()
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/components/components.vkx";
}

// A web request being answered, with its registry of derived templates.
class WebRequestServices final : public HeadlessModelServices {
public:
    bool IsWebRequestActive() override { return true; }
    DerivedTemplates* WebDerivedTemplates() override { return &derived; }

    DerivedTemplates derived;
};

// The key lines a template writes after its header line, those whose key begins with one of the
// prefixes, joined by line feeds.
std::string KeyLines(const Template& made, const std::vector<std::string>& prefixes)
{
    return test::DefinitionKeyLines(made, prefixes);
}

// One drill-path entry: the long link code of a component code and its mark.
std::string Entry(const char* code, char mark)
{
    String text;
    text.AssignCStr(code);
    MakeLongLinkCode(text);
    return std::string(text.View()) + mark;
}

class DerivedTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        base.reset(OpenBaseFile(FilePath(ComponentsFixture()), nullptr, 0));
        ASSERT_NE(base, nullptr);
    }
    void TearDown() override { ClearError(); }

    // A components template over accounts and cost centres of January 10 to 19, 2024, on the units.
    std::unique_ptr<ComponentsTemplate> AccountsByCostCentre()
    {
        auto made = std::make_unique<ComponentsTemplate>(*base);
        made->SetName("Accounts by cost centre");
        made->valueField = 1;
        made->Selection().From().SetValue({MakePackedDate(2024, 1, 10), 1});
        made->Selection().To().SetValue({MakePackedDate(2024, 1, 19), kOpenEndNumber});
        made->Selection().SetLineText("cash*");
        made->Levels().levelCount = 2;
        made->Levels().dimension[0] = 1;
        made->Levels().dimension[1] = 2;
        return made;
    }

    std::unique_ptr<Base> base;
};

// The selection lines, the main value field, the shown columns and the statistics of a derived lines
// template.
const std::vector<std::string> kLinesKeys = {"B", "Q\t", "P\t", "H\t"};

TEST_F(DerivedTemplateTest, AComponentsValueGivesTheLinesBehindIt)
{
    struct Case {
        const char* letter;
        const char* dates;      // the "BC" line, "" when both ends are "File"
        const char* condition;  // the value condition line, "" for none
        const char* statistic;
    };
    // The period is 240110-1 to 240119 (open end); the row is account 1910 under cost centre N.
    const Case cases[] = {
        {"B", "BC\t\t240109\n", "", "P"},           // before: from the file's start to the day before
        {"N", "BC\t240110\t240119\n", "BVB\t<0\n", "P"},
        {"P", "BC\t240110\t240119\n", "BVB\t>0\n", "P"},
        {"R", "BC\t240110\t240119\n", "", "P"},
        {"%", "BC\t240110\t240119\n", "", "P"},
        {"K", "BC\t240110\t240119\n", "", "C"},     // the card count
        {"C", "BC\t240110\t240119\n", "", "#"},     // the line count
        {"E", "BC\t\t240119\n", "", "P"},           // at the end: from the file's start
        {"A", "BC\t240120\n", "", "P"},             // after: from the next day to the file's end
        {"T", "", "", "P"},
    };
    WebRequestServices services;
    ScopedService<ModelServices> registered(&services);
    auto components = AccountsByCostCentre();
    auto column = [&](char letter) -> ComponentsColumn& {
        return components->Column(ComponentsValue(std::strchr(kComponentsValueLetters, letter) - kComponentsValueLetters));
    };
    // A value the template does not show is none of the page's to drill.
    column('%').shown = false;
    EXPECT_EQ(components->DeriveTemplate("%:" + Entry("1910", ':') + Entry("N", ':')), components.get());
    for (const Case& c : cases)
        column(c.letter[0]).shown = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        Template* made = components->DeriveTemplate(std::string(c.letter) + ":" + Entry("1910", ':') + Entry("N", ':'));
        ASSERT_NE(made, components.get());
        EXPECT_EQ(made->Kind(), TemplateKind::Lines);
        EXPECT_STREQ(made->NameCStr(), "Accounts by cost centre");
        EXPECT_TRUE(services.derived.Owns(*made));
        EXPECT_EQ(KeyLines(*made, kLinesKeys), std::string("BD2\t1910\nBD3\tN\n") + c.dates + "BL\tcash*\n" +
                                                   c.condition + "Q\tB\nP\tI,T,D2,L,VB,S\nH\t" + c.statistic);
    }
    EXPECT_EQ(services.derived.Count(), int32_t(std::size(cases)));
    // The template it was derived from is unchanged.
    EXPECT_EQ(components->Selection().DimensionText(1), nullptr);
}

TEST_F(DerivedTemplateTest, TheDrillPathNarrowsTheSelection)
{
    struct Case {
        const char* name;
        const char* accounts;  // the accounts text the template starts with
        std::string path;
        const char* expected;
    };
    const Case cases[] = {
        {"a component alone", nullptr, Entry("1910", ':'), "BD2\t1910\n"},
        {"with its sub-components", nullptr, Entry("19", '!'), "BD2\t19!\n"},
        {"both levels", nullptr, Entry("19", '!') + Entry("S", ':'), "BD2\t19!\nBD3\tS\n"},
        {"the deeper levels whole", nullptr, Entry("1920", ':') + "x", "BD2\t1920\nBD3\t\\\n"},
        {"within what the template admits", "1!", Entry("1910", ':'), "BD2\t(1!)&1910\n"},
        // A component outside what the template admits is not found there.
        {"outside what the template admits", "3!", Entry("1910", ':'), "BD2\t3!\n"},
        {"an entry that names nothing", nullptr, "zzzzzzz:" + Entry("N", ':'), ""},
        {"a second entry that names nothing", nullptr, Entry("1910", ':') + "zzzzzzz:", "BD2\t1910\n"},
        {"a short entry", nullptr, Entry("1910", ':').substr(0, 7), ""},
        {"more entries than levels", nullptr, Entry("1910", ':') + Entry("N", ':') + Entry("P1", ':'),
         "BD2\t1910\nBD3\tN\n"},
    };
    WebRequestServices services;
    ScopedService<ModelServices> registered(&services);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto components = AccountsByCostCentre();
        components->Selection().SetDimensionText(1, c.accounts);
        Template* made = components->DeriveTemplate("R:" + c.path);
        ASSERT_NE(made, components.get());
        EXPECT_EQ(KeyLines(*made, {"BD"}) + (KeyLines(*made, {"BD"}).empty() ? "" : "\n"), c.expected);
    }
}

TEST_F(DerivedTemplateTest, ATextThatNamesNoValueGivesTheTemplateItself)
{
    WebRequestServices services;
    ScopedService<ModelServices> registered(&services);
    auto components = AccountsByCostCentre();
    for (std::string drill : {std::string(), std::string("Z:") + Entry("1910", ':'), std::string("b:"),
                              std::string(1, '\0') + ":"}) {
        SCOPED_TRACE(drill);
        EXPECT_EQ(components->DeriveTemplate(drill), components.get());
    }
    EXPECT_EQ(services.derived.Count(), 0);
}

// A component-functions template over accounts and cost centres: two selection columns, a third that no
// formula uses, and two formulas, the second built on the first.
class ComponentFunctionsDrillTest : public DerivedTemplateTest {
protected:
    std::unique_ptr<ComponentFunctionsTemplate> Functions()
    {
        auto made = std::make_unique<ComponentFunctionsTemplate>(*base);
        made->SetName("Functions");
        made->Levels().levelCount = 2;
        made->Levels().dimension[0] = 1;
        made->Levels().dimension[1] = 2;
        ComponentFunctionSelectionDefinition& sales = made->AppendSelectionColumn("Sales");
        sales.SetLabel("Sales of the month");
        sales.SetValueField(1);
        sales.SetValueMode(8);
        sales.Selection().SetLineText("sale*");
        made->AppendSelectionColumn("Cost").SetLabel("Cost");
        made->AppendSelectionColumn("Unused").SetLabel("Unused");
        ComponentFunctionFormulaDefinition& margin = made->AppendFormulaColumn("Margin");
        margin.SetFormulaText("Sales - Cost");
        margin.SetLabel("Margin");
        ComponentFunctionFormulaDefinition& doubled = made->AppendFormulaColumn("Doubled");
        doubled.SetFormulaText("Margin * 2");
        doubled.SetLabel("Twice the margin");
        return made;
    }
    static std::string Row() { return Entry("1910", ':') + Entry("N", ':'); }
};

TEST_F(ComponentFunctionsDrillTest, ASelectionColumnGivesItsLines)
{
    WebRequestServices services;
    ScopedService<ModelServices> registered(&services);
    auto functions = Functions();
    // The column is named without regard to case.
    Template* made = functions->DeriveTemplate("sales:" + Row());
    ASSERT_NE(made, functions.get());
    EXPECT_EQ(made->Kind(), TemplateKind::Lines);
    EXPECT_STREQ(made->NameCStr(), "Sales of the month");
    // Value field B, and the column's mode 8 as the median ("E").
    EXPECT_EQ(KeyLines(*made, kLinesKeys), "BD2\t1910\nBD3\tN\nBL\tsale*\nQ\tB\nP\tI,T,D2,L,VB,S\nH\tE");
}

TEST_F(ComponentFunctionsDrillTest, AFormulaGivesACopyWithWhatItNeedsAndThenItsTimeFunctions)
{
    WebRequestServices services;
    ScopedService<ModelServices> registered(&services);
    auto functions = Functions();
    String code;
    code.AssignCStr("Doubled");
    MakeLinkCode(code);
    // Web links name the column by the link code of its name.
    Template* made = functions->DeriveTemplate(std::string(code.View()) + ":" + Row());
    auto* copy = dynamic_cast<ComponentFunctionsTemplate*>(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->NameCStr(), "Twice the margin = Margin * 2");
    EXPECT_EQ(copy->DrillFormulaName(), "Doubled");
    // Sales and Cost are needed through Margin only: hidden, without labels; Unused is left out.
    EXPECT_EQ(KeyLines(*copy, {"VN", "VD", "VL", "FN", "FF", "PD", "VZ", "FZ"}),
              "VN\tSales\nVD2\t1910\nVD3\tN\nVL\tsale*\nVZ\tD0\tCU\tcD\tV-\tB-\tR-\n"
              "VN\tCost\nVD2\t1910\nVD3\tN\nVZ\tD0\tCU\tcD\tV-\tB-\tR-\n"
              "FN\tMargin\tMargin\nFF\tSales - Cost\nFZ\tD0\tCU\tcD\tV+\tB-\tR-\n"
              "FN\tDoubled\tTwice the margin\nFF\tMargin * 2\nFZ\tD0\tCM\tcD\tV+\tB-\tR-\n"
              "PD\t2\t3");

    // Drilling the copy on the same formula goes on over time, with the same columns as rows.
    Template* overTime = copy->DeriveTemplate("Doubled:" + Row());
    auto* trend = dynamic_cast<TimeFunctionsTemplate*>(overTime);
    ASSERT_NE(trend, nullptr);
    EXPECT_STREQ(trend->NameCStr(), "Twice the margin = Margin * 2");
    ASSERT_EQ(trend->Rows().size(), 4u);
    EXPECT_EQ(trend->SelectionRows().size(), 2u);
    EXPECT_STREQ(trend->FindFormulaRow("Doubled")->FormulaCStr(), "Margin * 2");
    EXPECT_EQ(KeyLines(*trend, {"VN", "VD", "VL", "FN", "FF"}),
              "VN\tSales\nVD2\t1910\nVD3\tN\nVL\tsale*\nVN\tCost\nVD2\t1910\nVD3\tN\n"
              "FN\tMargin\tMargin\nFF\tSales - Cost\nFN\tDoubled\tTwice the margin\nFF\tMargin * 2");
    EXPECT_EQ(services.derived.Count(), 2);
    // Drilling the copy on another formula makes another copy, not a time-functions template.
    EXPECT_EQ(copy->DeriveTemplate("Margin:" + Row())->Kind(), TemplateKind::ComponentFunctions);
}

TEST_F(ComponentFunctionsDrillTest, ATextThatNamesNoColumnGivesTheTemplateItself)
{
    WebRequestServices services;
    ScopedService<ModelServices> registered(&services);
    auto functions = Functions();
    for (std::string drill : {std::string(), std::string("Nobody:") + Row(), std::string("Sales"), std::string(":")}) {
        SCOPED_TRACE(drill);
        EXPECT_EQ(functions->DeriveTemplate(drill), functions.get());
    }
}

// Outside a web request nothing is derived, and the cards and lines kinds derive nothing even inside one.
// The registry of the request owns what is derived, also from a template derived before.
TEST_F(ComponentFunctionsDrillTest, OnlyAWebRequestDerivesAndOnlyTheKindsThatDrill)
{
    auto components = AccountsByCostCentre();
    auto functions = Functions();
    TimeFunctionsTemplate trend(*base);
    trend.AppendSelectionRow("Sales");
    std::array<char, kLinkRangeBufferSize> start{};
    EncodeLinkRange(start, int32_t(MakePackedDate(2024, 1, 10)), 1, LinkRangeSide::Start);
    String salesCode;
    salesCode.AssignCStr("Sales");
    MakeLinkCode(salesCode);
    CardsTemplate cards(*base);
    LinesTemplate lines(*base);
    struct Case {
        const char* name;
        Template* node;
        std::string drill;
        bool derives;
    };
    const Case cases[] = {
        {"components", components.get(), "R:" + Row(), true},
        {"component functions", functions.get(), "Sales:" + Row(), true},
        {"time functions by name", &trend, std::string("Sales:") + start.data(), true},
        {"time functions by link code", &trend, std::string(salesCode.View()) + ":" + start.data(), true},
        {"cards", &cards, "R:" + Row(), false},
        {"lines", &lines, "R:" + Row(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.node->DeriveTemplate(c.drill), c.node) << "outside a web request";
        WebRequestServices services;
        ScopedService<ModelServices> registered(&services);
        Template* made = c.node->DeriveTemplate(c.drill);
        EXPECT_EQ(made != c.node, c.derives);
        EXPECT_EQ(services.derived.Count(), c.derives ? 1 : 0);
        if (c.derives) {
            EXPECT_TRUE(services.derived.Owns(*made));
        }
    }
}

}  // namespace
}  // namespace vek
