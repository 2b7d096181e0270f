// ComponentFunctionsWindowTest: the component-functions window over the component-functions fixture
// base (its two-level template over 240110-240119, with selection columns of several value modes,
// formula columns of several tree functions and labels with markup added here): the exports as text,
// HTML and "<VEK-ComponentFunctions" against golden files and xmllint, the definition rows that are
// always written, the escaping of the result's cells, the sort links and sorting, the drill targets
// and the templates they give, the web page's drill links, the XML interface's request and openTemplate.
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/AnalysisWindows.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/commands/CommandInterpreter.h"
#include "files/xmlinterface/XmlInterface.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/streams/LinkCode.h"
#include "foundation/streams/QueryString.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"
#include "model/templates/KindTable.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

constexpr const char* kTwoLevels = "Two levels: accounts by cost centre";

std::string FunctionsWindowFixture(const std::string& name)
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/componentfunctionswindow/" + name;
}

std::string RunChecker(const std::string& command)
{
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return "the checker could not be run";
    std::string report;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        report.append(buffer, n);
    if (pclose(pipe) != 0 && report.empty())
        report = "the checker failed";
    return report;
}

std::string Written(const std::function<void(TextWriter&)>& write)
{
    TextWriter writer;
    writer.SetLineEnd("\n");
    write(writer);
    return std::string(writer.BufferedBytes());
}

std::string LinkCodeText(const char* name)
{
    String code;
    code.AssignCStr(name);
    MakeLinkCode(code);
    return std::string(code.View());
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class ComponentFunctionsWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override
    {
        MainNumberFormat() = NumberFormat{};
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
    }

    // The fixture base; its two-level template gets a narrowed selection column with a label holding
    // markup, and formula columns with a sum, a largest value and a product tree function.
    Base* OpenFixture()
    {
        std::string copy = folder.Write("base.vkx", ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) +
                                                                                 "/tests/fixtures/componentfunctions/componentfunctions.vkx"));
        Base* base = OpenBaseFile(FilePath(copy), nullptr, 0);
        EXPECT_NE(base, nullptr);
        if (base == nullptr)
            return nullptr;
        ComponentFunctionsTemplate& shown = TemplateOf(*base, kTwoLevels);
        ComponentFunctionSelectionDefinition& north = shown.AppendSelectionColumn("N");
        north.SetLabel("North <&> only");
        north.Selection().Assign(shown.SelectionColumns().front()->Selection());
        north.Selection().SetDimensionText(2, "N");
        north.Selection().SetValueText(0, ">0");
        ComponentFunctionFormulaDefinition& twice = shown.AppendFormulaColumn("F");
        twice.SetFormulaText("S*2");
        twice.SetFunction(TreeFunction::Sum);
        ComponentFunctionFormulaDefinition& largest = shown.AppendFormulaColumn("FM");
        largest.SetLabel("Largest & <biggest>");
        largest.SetFormulaText("S");
        largest.SetFunction(TreeFunction::Maximum);
        ComponentFunctionFormulaDefinition& product = shown.AppendFormulaColumn("FP");
        product.SetFormulaText("#S");
        product.SetFunction(TreeFunction::Product);
        return base;
    }

    static ComponentFunctionsTemplate& TemplateOf(Base& base, const char* path)
    {
        auto* found = dynamic_cast<ComponentFunctionsTemplate*>(base.FindTemplate(path));
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }

    ScratchFolder folder;
};

// The window the kind table opens for the template, hidden and computed.
ComponentFunctionsWindow* OpenHidden(ComponentFunctionsTemplate& shown)
{
    auto* window = dynamic_cast<ComponentFunctionsWindow*>(OpenAnalysisWindow(shown, WindowOpenBits(WindowOpen::Hidden)));
    EXPECT_NE(window, nullptr);
    if (window != nullptr)
        window->Recalculate(true);
    return window;
}

// The row whose label begins with the text.
int32_t RowLabelled(ComponentFunctionsWindow& window, const std::string& label)
{
    for (int32_t row = 0; row < window.RowCount(); ++row) {
        if (window.NodeLabel(window.NodeOfRow(row)).rfind(label, 0) == 0)
            return row;
    }
    return -1;
}

// The grid column of the defined column of that name (-1: not shown).
int32_t GridColumnNamed(ComponentFunctionsWindow& window, const char* name)
{
    for (int32_t column = 0; column < int32_t(window.ColumnKinds().size()); ++column) {
        const ComponentFunctionColumnDefinition* defined = window.ColumnOfGridKind(window.KindOfColumn(column));
        if (defined != nullptr && defined->NameView() == name)
            return column;
    }
    return -1;
}

// The export command writes the golden text, HTML and "<VEK-ComponentFunctions" files with the title,
// notes with markup and the definition; the HTML and XML are well formed.
TEST_F(ComponentFunctionsWindowTest, ExportsGiveTheGoldenFiles)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kTwoLevels);
    shown.SetNotesText("Notes <with> & markup");
    shown.Export().windowTitle = true;
    shown.Export().notes = true;
    shown.Export().definition = true;
    shown.Export().columnTitles = true;
    struct Case {
        int32_t format;
        const char* golden;
        const char* checker;
    };
    const Case cases[] = {
        {kExportFormatText, "functions.txt", nullptr},
        {kExportFormatHtml, "functions.html", "xmllint --html --noout '"},
        {kExportFormatXml, "functions.xml", "xmllint --noout '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        shown.Export().format = c.format;
        RunCommandText(*base, std::string("export \"") + kTwoLevels + "\" -file " + c.golden);
        EXPECT_FALSE(IsErrorPending());
        EXPECT_EQ(folder.Read(c.golden), ScratchFolder::ReadFileBytes(FunctionsWindowFixture(c.golden)));
        if (c.checker != nullptr) {
            EXPECT_EQ(RunChecker(std::string(c.checker) + folder.Path(c.golden) + "'"), "");
        }
    }
    // The windows were only opened for the commands.
    EXPECT_EQ(DocumentWindow::First(), nullptr);
}

// The selection table always has the rows of the names and of both dates, even when no column is
// left or every date is empty; without formula columns no formula table follows, and each HTML block
// closes the row it opens.
TEST_F(ComponentFunctionsWindowTest, DefinitionTablesKeepTheirFixedRows)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentFunctionsWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    const std::string full = Written([&](TextWriter& w) { window->WriteHtmlDefinition(w); });
    EXPECT_EQ(Occurrences(full, "<tr><td class=\"definition\">"), 2u) << full;
    EXPECT_EQ(Occurrences(full, "</td></tr>"), 2u) << full;

    struct Case {
        const char* name;
        bool keepColumn;  // one selection column with empty dates, else none at all
    };
    for (const Case& c : {Case{"empty dates", true}, Case{"no columns", false}}) {
        SCOPED_TRACE(c.name);
        while (!shown.Columns().empty())
            shown.RemoveColumn(*shown.Columns().back());
        if (c.keepColumn)
            (void)shown.AppendSelectionColumn("S");
        const std::string text = Written([&](TextWriter& w) { window->WriteTextDefinition(w); });
        // The heading, a row per label (its first field empty, then the label and a cell per column),
        // and the empty line that ends the definition.
        std::vector<std::string> lines;
        for (size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
            lines.push_back(text.substr(from, end - from));
        ASSERT_EQ(lines.size(), 5u) << text;
        EXPECT_EQ(lines[0], "Selections");
        EXPECT_EQ(lines[1], c.keepColumn ? "\tName\tS" : "\tName");
        EXPECT_EQ(lines[2].rfind(c.keepColumn ? "\tFrom\t" : "\tFrom", 0), 0u) << lines[2];
        EXPECT_EQ(lines[3].rfind(c.keepColumn ? "\tTo\t" : "\tTo", 0), 0u) << lines[3];
        EXPECT_EQ(lines[4], "");
        const std::string html = Written([&](TextWriter& w) { window->WriteHtmlDefinition(w); });
        EXPECT_NE(html.find("<td width=\"80\"> Name </td>"), std::string::npos) << html;
        EXPECT_NE(html.find("<td> From </td>"), std::string::npos) << html;
        EXPECT_NE(html.find("<td> To </td>"), std::string::npos) << html;
        EXPECT_EQ(html.find("Formulas"), std::string::npos) << html;
        EXPECT_EQ(Occurrences(html, "<tr><td class=\"definition\">"), 1u);
        EXPECT_EQ(Occurrences(html, "</td></tr>"), 1u);
    }
}

// A cell's text goes into "<column>" escaped: with "&" as the thousands separator the file stays
// well formed; a dimension root writes only "root".
TEST_F(ComponentFunctionsWindowTest, ResultCellsAreEscaped)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kTwoLevels);
    shown.FindFormulaColumn("F")->SetFormulaText("S*1000");
    ComponentFunctionsWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    MainNumberFormat().thousandsSeparator = u'&';
    const std::string result = Written([&](TextWriter& w) { window->WriteXml(w); });
    EXPECT_NE(result.find("&amp;000"), std::string::npos) << result;
    EXPECT_NE(result.find("<component root=\"Accounts\">\n"), std::string::npos) << result;
    EXPECT_NE(result.find("name=\"Largest &amp; &lt;biggest&gt;\""), std::string::npos) << result;
    const std::string file = folder.Write("result.xml", result);
    EXPECT_EQ(RunChecker("xmllint --noout '" + file + "'"), "");
}

// Sort links: the title column's names the order mode with 0 and 1 exchanged while the titles sort;
// a defined column's names its link code and the sort mode, turned over on the sort column. Sorting
// by a column puts the children of every row in falling order of its values.
TEST_F(ComponentFunctionsWindowTest, SortLinksAndSorting)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsWindow* window = OpenHidden(TemplateOf(*base, kTwoLevels));
    ASSERT_NE(window, nullptr);
    const int32_t sumColumn = GridColumnNamed(*window, "S");
    ASSERT_GT(sumColumn, 0);
    struct Case {
        ComponentFunctionColumnDefinition* sortColumn;
        int32_t mode;
        int32_t column;
        std::string link;
    };
    ComponentFunctionColumnDefinition* sum = window->ColumnOfGridKind(window->KindOfColumn(sumColumn));
    const std::string code = LinkCodeText("S");
    const Case cases[] = {
        {nullptr, 0, 0, "-:R"},
        {nullptr, 1, 0, "-:N"},
        {nullptr, 2, 0, "-:C"},
        {nullptr, 0, sumColumn, code + ":D"},
        {sum, 0, sumColumn, code + ":A"},
        {sum, 4, sumColumn, code + ":E"},
        {sum, 0, 0, "-:N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        window->SortBy(c.sortColumn, c.mode);
        EXPECT_EQ(window->HtmlColumnSortLink(c.column), c.link);
    }
    window->SortBy(sum, 0);
    const int32_t kind = window->KindOfColumn(sumColumn);
    for (int32_t row = 0; row < window->RowCount(); ++row) {
        const int32_t node = window->NodeOfRow(row);
        for (int32_t child = window->Node(node).firstChild; child >= 0 && window->Node(child).nextSibling >= 0;
             child = window->Node(child).nextSibling) {
            const double here = window->NodeValue(child, kind);
            const double next = window->NodeValue(window->Node(child).nextSibling, kind);
            if (window->Node(child).expanded == 0 && window->Node(window->Node(child).nextSibling).expanded == 0) {
                EXPECT_GE(here, next) << window->NodeLabel(child);
            }
        }
    }
}

// A web user tied to a subset the base does not have sees no line through any column: every value
// of the page's window is zero.
TEST_F(ComponentFunctionsWindowTest, WebUserFilterNarrowsEveryColumn)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsWindow* window = OpenHidden(TemplateOf(*base, kTwoLevels));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsEmptyResult());
    window->SetWebUserFilter("No such subset");
    window->Recalculate(true);
    EXPECT_TRUE(window->IsEmptyResult());
}

// Every column written as its block and read back makes a new column of a stepped name with the same
// definition; text outside the blocks is passed over.
TEST_F(ComponentFunctionsWindowTest, ColumnBlocksReadBackAsNewColumns)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentFunctionsWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    const size_t before = shown.Columns().size();
    const std::string blocks = window->ColumnBlocks(nullptr);
    EXPECT_NE(blocks.find("## Selection\tS\tSum\r"), std::string::npos) << blocks;
    EXPECT_NE(blocks.find("## Formula\tFM\tLargest & <biggest>\r"), std::string::npos) << blocks;
    EXPECT_EQ(window->ReadColumnBlocks("## Other\rVN\tX\r" + blocks), int32_t(before));
    ASSERT_EQ(shown.Columns().size(), 2 * before);
    for (size_t i = 0; i < before; ++i) {
        const ComponentFunctionColumnDefinition& original = *shown.Columns()[i];
        const ComponentFunctionColumnDefinition& copy = *shown.Columns()[before + i];
        SCOPED_TRACE(original.NameView());
        EXPECT_EQ(copy.Kind(), original.Kind());
        EXPECT_NE(copy.NameView(), original.NameView());
        const std::string originalBlock = window->ColumnBlocks(&original);
        const std::string copyBlock = window->ColumnBlocks(&copy);
        EXPECT_EQ(copyBlock.substr(copyBlock.find('\r')), originalBlock.substr(originalBlock.find('\r')));
    }
}

// The kind a drill opens, by the column's kind, the drill setting and the value mode.
TEST_F(ComponentFunctionsWindowTest, DrillKindTable)
{
    struct Case {
        ComponentFunctionColumnKind column;
        int32_t setting;
        int32_t mode;
        TemplateKind opens;
    };
    using K = ComponentFunctionColumnKind;
    const Case cases[] = {
        {K::Selection, 0, 0, TemplateKind::Lines},
        {K::Selection, 1, 4, TemplateKind::Lines},
        {K::Selection, 0, 6, TemplateKind::Lines},
        {K::Selection, 0, 8, TemplateKind::Lines},
        {K::Selection, 0, 12, TemplateKind::Lines},
        {K::Selection, 0, 2, TemplateKind::TimeFunctions},
        {K::Selection, 0, 5, TemplateKind::TimeFunctions},
        {K::Selection, 0, 7, TemplateKind::TimeFunctions},
        {K::Selection, 0, 13, TemplateKind::TimeFunctions},
        {K::Selection, 2, 0, TemplateKind::Components},
        {K::Selection, 5, 4, TemplateKind::Components},
        {K::Selection, 2, 2, TemplateKind::ComponentFunctions},
        {K::Selection, 2, 6, TemplateKind::ComponentFunctions},
        {K::Formula, 0, 0, TemplateKind::TimeFunctions},
        {K::Formula, 1, 3, TemplateKind::TimeFunctions},
        {K::Formula, 2, 0, TemplateKind::ComponentFunctions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int32_t(c.column) << " " << c.setting << " " << c.mode);
        EXPECT_EQ(ComponentFunctionsDrillKind(c.column, c.setting, c.mode), c.opens);
    }
}

// The templates a drill into a cell gives: the lines of a selection column narrowed to the row, the
// time functions of a formula and the columns it uses, and with a breakdown by cost centre the
// components or a finer component-functions analysis over it; nothing on the title column. A
// breakdown by a dimension without components counts as none.
TEST_F(ComponentFunctionsWindowTest, DrillTemplatesNarrowToTheRow)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsWindow* window = OpenHidden(TemplateOf(*base, kTwoLevels));
    ASSERT_NE(window, nullptr);
    const int32_t bank = RowLabelled(*window, "1920");
    ASSERT_GT(bank, 0);
    const int32_t sum = GridColumnNamed(*window, "S");
    const int32_t twice = GridColumnNamed(*window, "F");
    const int32_t costCentres = 2 + 2;

    EXPECT_EQ(window->MakeDrillTemplate(bank, 0, 0), nullptr);
    std::unique_ptr<Template> lines = window->MakeDrillTemplate(bank, sum, 0);
    auto* linesTemplate = dynamic_cast<LinesTemplate*>(lines.get());
    ASSERT_NE(linesTemplate, nullptr);
    EXPECT_STREQ(linesTemplate->Selection().DimensionText(1), "1920");

    std::unique_ptr<Template> trend = window->MakeDrillTemplate(bank, twice, 0);
    auto* trendTemplate = dynamic_cast<TimeFunctionsTemplate*>(trend.get());
    ASSERT_NE(trendTemplate, nullptr);
    EXPECT_EQ(trendTemplate->Rows().size(), 2u);

    std::unique_ptr<Template> components = window->MakeDrillTemplate(bank, sum, costCentres);
    auto* componentsTemplate = dynamic_cast<ComponentsTemplate*>(components.get());
    ASSERT_NE(componentsTemplate, nullptr);
    EXPECT_EQ(componentsTemplate->Levels().dimension[0], 2);
    EXPECT_STREQ(componentsTemplate->Selection().DimensionText(1), "1920");

    std::unique_ptr<Template> finer = window->MakeDrillTemplate(bank, twice, costCentres);
    auto* finerTemplate = dynamic_cast<ComponentFunctionsTemplate*>(finer.get());
    ASSERT_NE(finerTemplate, nullptr);
    EXPECT_EQ(finerTemplate->Levels().dimension[0], 2);
    ASSERT_NE(finerTemplate->FindSelectionColumn("S"), nullptr);
    EXPECT_STREQ(finerTemplate->FindSelectionColumn("S")->Selection().DimensionText(1), "1920");

    // Dimension 5 has no components: the setting counts as none.
    window->SetDrillSetting(2 + 5);
    EXPECT_EQ(window->GetDrillSetting(), 0);
    window->SetDrillSetting(costCentres);
    EXPECT_EQ(window->GetDrillSetting(), costCentres);
}

// The web page: drill links stand exactly on the cells with a value, carry the page's query
// percent-encoded as it came (never raw) and lead, through the template's drill, to the lines of the
// cell; the page is well formed.
TEST_F(ComponentFunctionsWindowTest, WebPageDrillLinks)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentFunctionsWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    const std::string address = "vek-cgi?cfunc=ABC&title=a+b%26c%22%3E";
    const std::string page = Written([&](TextWriter& w) { window->WriteWebPage(w, 1, address); });
    const std::string file = folder.Write("page.html", page);
    EXPECT_EQ(RunChecker("xmllint --html --noout '" + file + "'"), "") << page;
    EXPECT_EQ(page.find("title=a+b&c"), std::string::npos);
    EXPECT_EQ(page.find("\">\"&"), std::string::npos);

    int32_t withValue = 0;
    for (int32_t row = 0; row < window->RowCount(); ++row) {
        for (int32_t column = 1; column < int32_t(window->ColumnKinds().size()); ++column)
            withValue += std::fabs(window->NodeValue(window->NodeOfRow(row), window->KindOfColumn(column))) >= 5.2e-7 ? 1 : 0;
    }
    std::vector<std::string> drills;
    for (size_t at = page.find("<a class=\"data\" href=\""); at != std::string::npos;
         at = page.find("<a class=\"data\" href=\"", at + 1)) {
        const size_t open = at + 22;
        std::string target = page.substr(open, page.find('"', open) - open);
        for (size_t amp = target.find("&amp;"); amp != std::string::npos; amp = target.find("&amp;", amp + 1))
            target.replace(amp, 5, "&");
        drills.push_back(target);
    }
    EXPECT_EQ(int32_t(drills.size()), withValue);
    ASSERT_FALSE(drills.empty());
    for (const std::string& target : drills)
        EXPECT_EQ(target.rfind("vek-cgi?cfunc=ABC&title=a+b%26c%22%3E&drill=", 0), 0u) << target;
    // Following the first drill of the sum column: the lines behind it.
    const std::string prefix = LinkCodeText("S") + ":";
    for (const std::string& target : drills) {
        String drill;
        QueryGetParam(target, "drill", drill);
        if (drill.View().substr(0, prefix.size()) != prefix)
            continue;
        std::unique_ptr<Template> lines = shown.MakeDerivedTemplate(drill.View());
        EXPECT_NE(dynamic_cast<LinesTemplate*>(lines.get()), nullptr) << drill.View();
        break;
    }
}

// The XML interface's "template" request of kind 5 answers with the result the window writes for the
// same settings; openTemplate opens the window computed, and it prints.
TEST_F(ComponentFunctionsWindowTest, XmlRequestOpenTemplateAndPrint)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentFunctionsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentFunctionsWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    const std::string result = Written([&](TextWriter& w) { window->WriteXml(w); });
    delete window;
    const std::string request = std::string("<VEK-xml-input>\r<template name=\"") + kTwoLevels + "\"/>\r</VEK-xml-input>\r";
    TextReader requests(request.data(), int64_t(request.size()));
    const std::string answer = Written([&](TextWriter& w) { WriteXmlInterfaceOutput(base, w, requests, "request.xml"); });
    EXPECT_EQ(answer.find("<error"), std::string::npos) << answer;
    EXPECT_NE(answer.find(result), std::string::npos) << answer << "\n----\n" << result;
    EXPECT_EQ(DocumentWindow::First(), nullptr);

    RunCommandText(*base, std::string("openTemplate \"") + kTwoLevels + "\"");
    EXPECT_FALSE(IsErrorPending());
    auto* opened = dynamic_cast<ComponentFunctionsWindow*>(DocumentWindow::First());
    ASSERT_NE(opened, nullptr);
    EXPECT_GT(opened->RowCount(), 1);
    EXPECT_GE(opened->PrintToPdf(FilePath(folder.Path("print.pdf"))), 1);
}

}  // namespace
}  // namespace vek
