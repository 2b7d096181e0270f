// ComponentsAnalysisWindowTest: the components window over the components fixture base (its two-level
// template "Accounts by cost centre" over 240110-240119, every value column shown): the exports as
// text, HTML and "<VEK-Components" against golden files and xmllint, the values a row shows while it
// is expanded or collapsed, the web page's expansion and drill links and where following them
// leads, the expansion kept through the template, sorting by a value column, and the lines template
// of a cell.
#include "analysiswindows/components/ComponentsAnalysisWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis/AnalysisHost.h"
#include "analysis/LevelTree.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/lines/LinesAnalysis.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysiswindows/AnalysisWindows.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/commands/CommandInterpreter.h"
#include "files/xmlinterface/XmlInterface.h"
#include "gui/dialogs/BusyIndicator.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/QueryString.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/dimensions/Component.h"
#include "model/dimensions/Dimension.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/numbers/CardKey.h"
#include "model/cards/Card.h"
#include "model/selections/SelectionTexts.h"
#include "model/templates/TemplateTree.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

constexpr const char* kTwoLevels = "Two levels: Accounts by cost centre";
constexpr int32_t kComponentsWindowNoKind = ComponentsAnalysisWindow::kTitleColumn;

std::string ComponentsWindowFixture(const std::string& name)
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/componentswindow/" + name;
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

// The href values of the links of a page whose start is `start` ("<a href=" or "<a class=\"data\"").
std::vector<std::string> LinkTargets(const std::string& page, const std::string& start)
{
    std::vector<std::string> targets;
    for (size_t at = page.find(start); at != std::string::npos; at = page.find(start, at + 1)) {
        const size_t open = page.find("href=\"", at);
        const size_t close = page.find('"', open + 6);
        std::string target = page.substr(open + 6, close - open - 6);
        // The attribute's escapes.
        for (size_t amp = target.find("&amp;"); amp != std::string::npos; amp = target.find("&amp;", amp + 1))
            target.replace(amp, 5, "&");
        targets.push_back(target);
    }
    return targets;
}

// "none", "root", or 7-character path codes joined by ":".
bool IsExpansionList(const std::string& list)
{
    if (list == "none" || list == "root")
        return true;
    for (size_t from = 0; from <= list.size(); from += 8) {
        if (from + 7 > list.size() || list.find(':', from) < from + 7 || (from + 7 < list.size() && list[from + 7] != ':'))
            return false;
        if (from + 7 == list.size())
            return true;
    }
    return false;
}

class ComponentsAnalysisWindowTest : public ::testing::Test {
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

    // The fixture base with its two-level template over the period and every value column shown.
    Base* OpenFixture()
    {
        std::string copy = folder.Write(
            "base.vkx", ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/components/components.vkx"));
        Base* base = OpenBaseFile(FilePath(copy), nullptr, 0);
        EXPECT_NE(base, nullptr);
        if (base == nullptr)
            return nullptr;
        ComponentsTemplate& shown = TemplateOf(*base, kTwoLevels);
        EXPECT_TRUE(shown.Selection().SetOption("cardfrom", "240110"));
        EXPECT_TRUE(shown.Selection().SetOption("cardto", "240119"));
        for (ComponentsColumn& column : shown.Columns())
            column.shown = true;
        return base;
    }

    static ComponentsTemplate& TemplateOf(Base& base, const char* path)
    {
        auto* found = dynamic_cast<ComponentsTemplate*>(base.FindTemplate(path));
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }

    ScratchFolder folder;
};

// The labels and the cells of every row the grid shows, tab-separated.
std::vector<std::string> GridRows(ComponentsAnalysisWindow& window)
{
    std::vector<std::string> rows;
    for (int32_t row = 0; row < window.RowCount(); ++row) {
        window.FormatRowCells(row);
        std::string text;
        for (const ColumnHeader* column = window.FirstColumn(); column != nullptr; column = column->Next()) {
            if (column != window.FirstColumn())
                text += '\t';
            text += column->cell.text;
        }
        rows.push_back(text);
    }
    return rows;
}

// The window the kind table opens for the template, hidden and computed.
ComponentsAnalysisWindow* OpenHidden(ComponentsTemplate& shown)
{
    auto* window = dynamic_cast<ComponentsAnalysisWindow*>(OpenAnalysisWindow(shown, WindowOpenBits(WindowOpen::Hidden)));
    EXPECT_NE(window, nullptr);
    if (window != nullptr)
        window->Recalculate(true);
    return window;
}

// The row whose label begins with the text.
int32_t RowLabelled(ComponentsAnalysisWindow& window, const std::string& label)
{
    for (int32_t row = 0; row < window.RowCount(); ++row) {
        if (window.NodeLabel(window.NodeOfRow(row)).rfind(label, 0) == 0)
            return row;
    }
    return -1;
}

// The export command writes the golden text, HTML and "<VEK-Components" files of the two-level tree
// with every value column (percentages and counts among them), notes with markup, the title and the
// selection; the HTML and XML are well formed.
TEST_F(ComponentsAnalysisWindowTest, ExportsGiveTheGoldenFiles)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentsTemplate& shown = TemplateOf(*base, kTwoLevels);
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
        {kExportFormatText, "components.txt", nullptr},
        {kExportFormatHtml, "components.html", "xmllint --html --noout '"},
        {kExportFormatXml, "components.xml", "xmllint --noout '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        shown.Export().format = c.format;
        RunCommandText(*base, std::string("export \"") + kTwoLevels + "\" -file " + c.golden);
        EXPECT_FALSE(IsErrorPending());
        EXPECT_EQ(folder.Read(c.golden), ScratchFolder::ReadFileBytes(ComponentsWindowFixture(c.golden)));
        if (c.checker != nullptr) {
            EXPECT_EQ(RunChecker(std::string(c.checker) + folder.Path(c.golden) + "'"), "");
        }
    }
    // The windows were only opened for the commands.
    EXPECT_EQ(DocumentWindow::First(), nullptr);
}

// An expanded row shows its own lines' values (none of its own on an account whose lines all lie on
// cost centres), a collapsed one its own and its descendants'; a column that asks for totals always
// shows those.
TEST_F(ComponentsAnalysisWindowTest, ExpandedRowsShowTheirOwnValuesCollapsedRowsTheirTotals)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentsAnalysisWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    const int32_t period = int32_t(ComponentsValue::Period);
    const int32_t cash = window->NodeOfRow(RowLabelled(*window, "1910"));
    ASSERT_GT(cash, 0);
    EXPECT_EQ(window->Node(cash).expanded, 1);
    EXPECT_DOUBLE_EQ(window->NodeValue(cash, period), 0.0);
    window->ToggleNode(cash, NodeToggle::Plain);
    EXPECT_DOUBLE_EQ(window->NodeValue(cash, period), 70.0);
    shown.Column(ComponentsValue::Period).sublevels = true;
    window->ToggleNode(cash, NodeToggle::Plain);
    EXPECT_DOUBLE_EQ(window->NodeValue(cash, period), 70.0);
    // The root's percentage is the whole period's.
    EXPECT_DOUBLE_EQ(window->NodeValue(0, int32_t(ComponentsValue::Percentage)), 0.0);
    window->ToggleNode(0, NodeToggle::Plain);
    EXPECT_DOUBLE_EQ(window->NodeValue(0, int32_t(ComponentsValue::Percentage)), 100.0);
    EXPECT_EQ(window->RowCount(), 1);
}

// The web page: every row with children has an expansion link whose "exp" names path codes (or
// "root"/"none" for the top node), every other row a plain node image; drill links stand exactly on
// the non-zero value cells. Following an expansion link gives the tree it promised; following a
// drill link gives the lines template of that cell.
TEST_F(ComponentsAnalysisWindowTest, WebPageLinksExpandCollapseAndDrill)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentsAnalysisWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    const std::string address = "vek-cgi?comps=ABC&title=a+b%26c";
    const std::string page = Written([&](TextWriter& w) { window->WriteWebPage(w, 1, address); });
    EXPECT_EQ(RunChecker("echo '" + page + "' | xmllint --html --noout -"), "") << page;

    const std::vector<std::string> expansions = LinkTargets(page, "<a href=");
    int32_t withChildren = 0;
    int32_t nonZero = 0;
    for (int32_t row = 0; row < window->RowCount(); ++row) {
        const int32_t node = window->NodeOfRow(row);
        withChildren += window->Node(node).firstChild >= 0 ? 1 : 0;
        for (int32_t kind = 0; kind < kLevelValueKindCount; ++kind)
            nonZero += std::fabs(window->NodeValue(node, kind)) >= 5.2e-7 ? 1 : 0;
    }
    ASSERT_EQ(int32_t(expansions.size()), withChildren);
    EXPECT_EQ(int32_t(LinkTargets(page, "<a class=\"data\"").size()), nonZero);
    for (const std::string& target : expansions) {
        // The rest of the query stays as it came; "exp" is its last field, percent-encoded.
        EXPECT_EQ(target.rfind("vek-cgi?comps=ABC&title=a+b%26c&exp=", 0), 0u) << target;
        String exp;
        QueryGetParam(target, "exp", exp);
        EXPECT_TRUE(IsExpansionList(std::string(exp.View()))) << exp.View();
    }
    EXPECT_NE(page.find("exp=none"), std::string::npos);

    // Collapsing the first account: a copy with its "exp" shows that account collapsed, every other
    // row as before.
    const int32_t cashRow = RowLabelled(*window, "1910");
    const int32_t cash = window->NodeOfRow(cashRow);
    const std::string list = window->ExpansionListAfterToggle(cash);
    std::unique_ptr<Template> copy = base->Templates().Duplicate(shown);
    copy->SetOption("exp", list.c_str());
    std::vector<std::string> before = GridRows(*window);
    window->ToggleNode(cash, NodeToggle::Plain);
    const std::vector<std::string> toggled = GridRows(*window);
    EXPECT_LT(toggled.size(), before.size());
    ComponentsAnalysisWindow* followed = OpenHidden(*dynamic_cast<ComponentsTemplate*>(copy.get()));
    ASSERT_NE(followed, nullptr);
    EXPECT_EQ(GridRows(*followed), toggled);
    delete followed;

    // The drill link of the cash row's period (collapsed: the account with its cost centres).
    const std::string drill = std::string("R:") + window->DrillPath(cash, false);
    std::unique_ptr<Template> lines = shown.MakeDerivedTemplate(drill);
    auto* linesTemplate = dynamic_cast<LinesTemplate*>(lines.get());
    ASSERT_NE(linesTemplate, nullptr);
    ASSERT_NE(linesTemplate->Selection().DimensionText(1), nullptr);
    EXPECT_STREQ(linesTemplate->Selection().DimensionText(1), "1910");
}

// The expansion the user left is stored into the template and shown again by the next window.
TEST_F(ComponentsAnalysisWindowTest, ExpansionSurvivesAStoreAndAReopen)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentsAnalysisWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    window->ToggleNode(window->NodeOfRow(RowLabelled(*window, "1910")), NodeToggle::Plain);
    window->ToggleNode(window->NodeOfRow(RowLabelled(*window, "3 ")), NodeToggle::Plain);
    const std::vector<std::string> left = GridRows(*window);
    window->StoreInTemplate(shown);
    delete window;
    ComponentsAnalysisWindow* again = OpenHidden(shown);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GridRows(*again), left);
    // Through the file too: saved and read again.
    const std::string saved = folder.Path("saved.vkx");
    ASSERT_TRUE(SaveBaseFile(*base, FilePath(saved), nullptr));
    Base* reread = OpenBaseFile(FilePath(saved), nullptr, 0);
    ASSERT_NE(reread, nullptr);
    ComponentsAnalysisWindow* third = OpenHidden(TemplateOf(*reread, kTwoLevels));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(GridRows(*third), left);
}

// A click on a value column's sort area sorts its siblings by it, falling; a second click rising.
TEST_F(ComponentsAnalysisWindowTest, SortingByAValueColumn)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentsTemplate& shown = TemplateOf(*base, kTwoLevels);
    shown.Column(ComponentsValue::Period).sublevels = true;
    ComponentsAnalysisWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    const int32_t period = int32_t(ComponentsValue::Period);
    auto childValues = [&](int32_t parent) {
        std::vector<double> values;
        for (int32_t c = window->Node(parent).firstChild; c >= 0; c = window->Node(c).nextSibling)
            values.push_back(window->NodeValue(c, period));
        return values;
    };
    window->SortByKind(period);
    std::vector<double> falling = childValues(0);
    EXPECT_TRUE(std::is_sorted(falling.rbegin(), falling.rend()));
    EXPECT_EQ(window->HtmlColumnSortLink(window->ColumnOfKind(period)->Index()), "RA");
    window->SortByKind(period);
    std::vector<double> rising = childValues(0);
    EXPECT_TRUE(std::is_sorted(rising.begin(), rising.end()));
    EXPECT_EQ(window->HtmlColumnSortLink(window->ColumnOfKind(period)->Index()), "RD");
    EXPECT_EQ(window->HtmlColumnSortLink(0), "-N");
}

// The column titles' menu: hiding a value column drops it from the grid and the template (and its
// sort); the computation animates the header bar's busy indicator to its last frame.
TEST_F(ComponentsAnalysisWindowTest, ColumnCommandsAndTheBusyIndicator)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentsAnalysisWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->Busy(), nullptr);
    EXPECT_EQ(window->Busy()->Icon(), BusyIndicator::kLastFrame);
    const int32_t period = int32_t(ComponentsValue::Period);
    EXPECT_TRUE(window->PerformColumnCommand(text::kSortComponents, period));
    EXPECT_EQ(shown.sortValueField, period);
    const int32_t columns = window->ColumnCount();
    EXPECT_TRUE(window->PerformColumnCommand(text::kHideColumn, period));
    EXPECT_EQ(window->ColumnCount(), columns - 1);
    EXPECT_EQ(window->ColumnOfKind(period), nullptr);
    EXPECT_FALSE(shown.Column(ComponentsValue::Period).shown);
    EXPECT_EQ(shown.sortValueField, -1);
    EXPECT_TRUE(window->PerformColumnCommand(text::kColumnSettings, period));
    EXPECT_EQ(window->CurrentColumn(), period);
}

// A double click on a value cell opens the lines behind it in a lines window (when lines windows
// exist) from a lines template named as the components template, with the row's selection.
TEST_F(ComponentsAnalysisWindowTest, TemplateFromACellListsItsLines)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentsAnalysisWindow* window = OpenHidden(TemplateOf(*base, kTwoLevels));
    ASSERT_NE(window, nullptr);
    // The south cost centre under the bank account.
    const int32_t south = RowLabelled(*window, "1920") + 1;
    ASSERT_GT(south, 1);
    ASSERT_EQ(window->NodeLabel(window->NodeOfRow(south)), "S South");
    std::unique_ptr<Template> made = window->MakeTemplateFromCell(south, int32_t(ComponentsValue::Negative));
    auto* lines = dynamic_cast<LinesTemplate*>(made.get());
    ASSERT_NE(lines, nullptr);
    EXPECT_STREQ(lines->NameCStr(), TemplateOf(*base, kTwoLevels).NameCStr());
    // Neither the bank account nor the cost centre has sub-components: each is taken as it is.
    EXPECT_STREQ(lines->Selection().DimensionText(1), "1920");
    EXPECT_STREQ(lines->Selection().DimensionText(2), "S");
    EXPECT_EQ(window->MakeTemplateFromCell(south, kComponentsWindowNoKind), nullptr);
}

// What the lines a drill lists add up to: the sum of a value field, their count and their cards'.
class DrilledLines final : public ShownLineReader {
public:
    DrilledLines(const Base& base, int32_t field) : base(base), field(field) {}
    bool Line(Card* card, CardGroup*, CardLine* line) override
    {
        sum += base.GetLineValue(line, field);
        ++count;
        cards.insert(card);
        return true;
    }
    double Figure(int32_t kind) const
    {
        if (kind == int32_t(ComponentsValue::LineCount))
            return double(count);
        return kind == int32_t(ComponentsValue::CardCount) ? double(cards.size()) : sum;
    }

private:
    const Base& base;
    int32_t field;
    double sum = 0.0;
    int32_t count = 0;
    std::set<const Card*> cards;
};

// The figure of the lines a lines template lists, as a cell of the value kind counts them.
double DrilledFigure(const Template* made, int32_t field, int32_t kind)
{
    auto* lines = dynamic_cast<const LinesTemplate*>(made);
    if (lines == nullptr)
        return std::nan("");
    LinesAnalysis analysis(*lines);
    analysis.SetPeriod(AnalysisPeriod{});
    AnalysisHost host;
    analysis.Compute(host);
    DrilledLines drilled(lines->GetBase(), field);
    if (!analysis.ReadShownLines(drilled))
        return std::nan("");
    return drilled.Figure(kind);
}

// A line on a card of the fixture (a null code: no component of that dimension).
void AddFixtureLine(Base& base, int32_t day, const char* account, const char* costCentre, double amount)
{
    Card* card = base.FindCardAtOrAfter(CardKey{MakePackedDate(2024, 1, day), 1});
    ASSERT_NE(card, nullptr);
    CardLine* line = base.CreateLine(base.FirstGroup(card));
    ASSERT_NE(line, nullptr);
    // Accounts and cost centres are dimensions 1 and 2 counted from 0; a line keeps dimension d in
    // slot d - 1, and a dimension's root has its number.
    const char* codes[] = {account, costCentre};
    for (int32_t d = 1; d <= 2; ++d) {
        const Component* component = codes[d - 1] != nullptr ? base.GetDimension(d).FindByCode(codes[d - 1]) : nullptr;
        ASSERT_TRUE(codes[d - 1] == nullptr || component != nullptr) << codes[d - 1];
        base.SetLineComponent(line, d - 1, component != nullptr ? component->number : uint32_t(d));
    }
    const double values[] = {amount, 0.0};
    base.SetLineValues(line, values);
}

// A cell's drill lists exactly the lines the cell counts, for every row of the two-level tree and
// every value kind but the percentage, whether rows are expanded (their own lines) or collapsed
// (their subtree's), and for columns that count the sublevels of expanded rows too; the drill link
// of a web page lists the same lines. The fixture gets a line on 19 (which has sub-accounts) and one
// without an account, so that rows have children of both levels. Regression: the expanded top row
// shows its own lines (none), but its drill listed every line of the period.
TEST_F(ComponentsAnalysisWindowTest, ACellsDrillListsExactlyTheLinesItCounts)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    AddFixtureLine(*base, 12, "19", "S", 5.0);
    AddFixtureLine(*base, 15, nullptr, "N", 7.0);
    ComponentsTemplate& shown = TemplateOf(*base, kTwoLevels);
    ComponentsAnalysisWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    auto collapse = [window](const char* label) {
        const int32_t node = window->NodeOfRow(RowLabelled(*window, label));
        ASSERT_GE(node, 0) << label;
        window->ToggleNode(node, NodeToggle::Plain);
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        bool sublevels;
    };
    const Case cases[] = {
        {"every row expanded", [] {}, false},
        {"accounts with sub-accounts collapsed", [&] { collapse("19 "); collapse("30 "); }, false},
        {"sublevels counted", [&] { for (ComponentsColumn& column : shown.Columns()) column.sublevels = true; }, true},
        {"the top row collapsed", [&] { window->ToggleNode(0, NodeToggle::Plain); }, true},
    };
    int32_t compared = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        for (int32_t row = 0; row < window->RowCount(); ++row) {
            const int32_t node = window->NodeOfRow(row);
            for (int32_t kind = 0; kind < kComponentsValueCount; ++kind) {
                if (kind == int32_t(ComponentsValue::Percentage))
                    continue;
                SCOPED_TRACE(window->NodeLabel(node) + " " + kComponentsValueLetters[kind]);
                const double cell = window->NodeValue(node, kind);
                std::unique_ptr<Template> made = window->MakeTemplateFromCell(row, kind);
                EXPECT_DOUBLE_EQ(DrilledFigure(made.get(), shown.valueField, kind), cell);
                if (!c.sublevels) {
                    const std::string link = std::string(1, kComponentsValueLetters[kind]) + ":" + window->DrillPath(node, false);
                    std::unique_ptr<Template> followed = shown.MakeDerivedTemplate(link);
                    EXPECT_DOUBLE_EQ(DrilledFigure(followed.get(), shown.valueField, kind), cell) << link;
                }
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 4 * 9);
}

// The XML interface's "template" request of kind 3 answers with the result the window writes for the
// same settings (the request starts from cleared settings: the period column alone).
TEST_F(ComponentsAnalysisWindowTest, XmlRequestAnswersTheWindowsResult)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ComponentsTemplate& shown = TemplateOf(*base, kTwoLevels);
    shown.ClearSettings();
    ComponentsAnalysisWindow* window = OpenHidden(shown);
    ASSERT_NE(window, nullptr);
    const std::string result = Written([&](TextWriter& w) { window->WriteXml(w); });
    delete window;
    const std::string request =
        std::string("<VEK-xml-input>\r<template name=\"") + kTwoLevels + "\"/>\r</VEK-xml-input>\r";
    TextReader requests(request.data(), int64_t(request.size()));
    const std::string answer = Written([&](TextWriter& w) { WriteXmlInterfaceOutput(base, w, requests, "request.xml"); });
    EXPECT_EQ(answer.find("<error"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<component code=\"S\" text=\"South\" host=\"\">\n<period>-150</period>"), std::string::npos)
        << answer;
    EXPECT_NE(answer.find(result), std::string::npos) << answer << "\n----\n" << result;
    EXPECT_EQ(DocumentWindow::First(), nullptr);
}

// openTemplate opens the window computed; print writes its pages.
TEST_F(ComponentsAnalysisWindowTest, OpenTemplateAndPrint)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    RunCommandText(*base, std::string("openTemplate \"") + kTwoLevels + "\"");
    EXPECT_FALSE(IsErrorPending());
    auto* window = dynamic_cast<ComponentsAnalysisWindow*>(DocumentWindow::First());
    ASSERT_NE(window, nullptr);
    EXPECT_GT(window->RowCount(), 1);
    EXPECT_GE(window->PrintToPdf(FilePath(folder.Path("print.pdf"))), 1);
}

}  // namespace
}  // namespace vek
