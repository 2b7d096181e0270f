// CardsAnalysisWindowTest: the cards analysis window over a small fixture base whose texts, notes and
// signature stamps hold markup characters: its "<VEK-Cards" result by command against a golden file
// and xmllint, its HTML export against a golden file and an HTML checker, the "##Cards" header, the
// result's edge cases, the file export through the table export (text, append, XML append refused),
// the hidden window that commands open, and the XML interface's cards request.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/cards/CardsTemplate.h"
#include "app/UserCode.h"
#include "analysis/cards/CardsXmlResult.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/commands/CommandInterpreter.h"
#include "files/xmlinterface/XmlInterface.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/cards/Card.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

std::string CardsWindowFixture(const std::string& name)
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/cardswindow/" + name;
}

// What a checker says about a file: empty when it passed.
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

std::string XmlLint(const std::string& path) { return RunChecker("xmllint --noout '" + path + "'"); }
std::string HtmlLint(const std::string& path) { return RunChecker("xmllint --html --noout '" + path + "'"); }

// The text of a writer that keeps what it is given.
std::string Written(const std::function<void(TextWriter&)>& write)
{
    TextWriter writer;
    writer.SetLineEnd("\n");
    write(writer);
    return std::string(writer.BufferedBytes());
}

// The messages shown while it lives.
class CardsShownMessages final : public MessageHandler {
public:
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        return message.answer;
    }
    std::vector<int32_t> codes;
};

// The count of lines of a text, whatever the line end.
size_t CardsLineCount(const std::string& text)
{
    size_t lines = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    }
    return lines;
}

// A text without the byte order mark it starts with (a continued export writes none).
std::string CardsWithoutMark(const std::string& text)
{
    return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

class CardsAnalysisWindowTest : public ::testing::Test {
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
        std::string copy = folder.Write("base.vkx", ScratchFolder::ReadFileBytes(CardsWindowFixture("base.vkx")));
        Base* base = OpenBaseFile(FilePath(copy), nullptr, 0);
        EXPECT_NE(base, nullptr);
        return base;
    }

    static CardsTemplate& CardsTemplateOf(Base& base, const char* path)
    {
        auto* found = dynamic_cast<CardsTemplate*>(base.FindTemplate(path));
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }

    // Whether the row shows a text in one of the window's columns (the row is formatted).
    static bool RowShowsAText(CardsAnalysisWindow& window, int32_t row)
    {
        RowRecord record;
        window.FormatRow(row, record);
        bool any = false;
        for (int32_t kind : window.ColumnKinds())
            any = any || !window.CellOfKind(kind).empty();
        return any;
    }

    // The window's text export, tab-separated without quotes, into the scratch file; every row, the
    // export's last lines, must hold a text.
    std::string ExportTextExpectingNoEmptyRow(CardsAnalysisWindow& window, const char* fileName)
    {
        ExportOptions& options = window.Options();
        options.format = kExportFormatText;
        options.fieldSeparator = 9;
        options.quote = 1;
        options.lineEnd = '\n';
        const FilePath text(folder.Path(fileName));
        EXPECT_TRUE(window.ExportToFile(text, 0));
        const std::string written = ScratchFolder::ReadFileBytes(text.CStr());
        std::vector<std::string> lines;
        for (size_t start = 0, end; (end = written.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(written.substr(start, end - start));
        EXPECT_GE(lines.size(), size_t(window.RowCount()));
        for (size_t i = lines.size() - std::min(lines.size(), size_t(window.RowCount())); i < lines.size(); ++i)
            EXPECT_NE(lines[i].find_first_not_of('\t'), std::string::npos)
                << "row line " << i << " is empty:\n" << written;
        return written;
    }

    ScratchFolder folder;
};

// The export command opens the window hidden, computes it and writes the golden "<VEK-Cards" file:
// markup in titles, texts, notes and stamps escaped, value numbers for a base of two value fields,
// and no "</group>" without its "<group>" (the notes and signatures rows close the group first).
TEST_F(CardsAnalysisWindowTest, ExportByCommandGivesTheGoldenWellFormedResult)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsTemplateOf(*base, "Cards template").SetNotesText("Notes <with> & markup");
    RunCommandText(*base, "export \"Cards template\" out.xml");
    EXPECT_FALSE(IsErrorPending());
    const std::string written = folder.Read("out.xml");
    EXPECT_EQ(written, ScratchFolder::ReadFileBytes(CardsWindowFixture("cards.xml")));
    EXPECT_EQ(XmlLint(folder.Path("out.xml")), "");
    // The window was only opened for the command.
    EXPECT_EQ(DocumentWindow::First(), nullptr);
}

// The HTML export of the window against its golden file, and accepted by an HTML checker.
TEST_F(CardsAnalysisWindowTest, HtmlExportGivesTheGoldenPage)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsTemplate& shown = CardsTemplateOf(*base, "Cards template");
    shown.Export().format = 1;
    shown.Export().columnTitles = true;
    RunCommandText(*base, "export \"Cards template\" -file out.html");
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(folder.Read("out.html"), ScratchFolder::ReadFileBytes(CardsWindowFixture("cards.html")));
    EXPECT_EQ(HtmlLint(folder.Path("out.html")), "");
}

// The XML export is read by programs: the golden result, numbers with "." and ISO dates, whatever the
// display shows and whatever date style the template shows its dates in; the text export follows the
// display. Regression: the XML export wrote the display's "-100,00" and the template's "05.01.2024".
TEST_F(CardsAnalysisWindowTest, TheXmlExportIsTheSameWhateverTheDisplayShows)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsTemplate& shown = CardsTemplateOf(*base, "Cards template");
    shown.SetNotesText("Notes <with> & markup");
    FormatSettings display;
    SaveFormatSettings(display);
    SetSeparators(SeparatorPair{u',', u'.'});
    SetDateStyle(4);  // 01.03.2006
    shown.Settings().dateStyle = 4;
    RunCommandText(*base, "export \"Cards template\" out.xml");
    shown.Export().format = kExportFormatText;
    RunCommandText(*base, "export \"Cards template\" -file out.txt");
    RestoreFormatSettings(display);
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(folder.Read("out.xml"), ScratchFolder::ReadFileBytes(CardsWindowFixture("cards.xml")));
    EXPECT_NE(folder.Read("out.txt").find("-100,00"), std::string::npos) << folder.Read("out.txt");
}

// Guards against the HTML export's card-title row ending at 32600 bytes (the most a String holds),
// where the text and XML exports kept the whole card text.
TEST_F(CardsAnalysisWindowTest, EveryExportKeepsALongCardTextWhole)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    const std::string title = std::string(40000, 'x') + "END";
    for (Card* card = base->FirstCard(); card != base->ChainEnd(); card = base->NextCard(card))
        SetHeapText(card->title, title.c_str());
    CardsTemplate& shown = CardsTemplateOf(*base, "Cards template");
    for (int32_t format : {kExportFormatText, kExportFormatHtml, kExportFormatXml}) {
        SCOPED_TRACE(format);
        shown.Export().format = format;
        RunCommandText(*base, "export \"Cards template\" -file out.any");
        EXPECT_FALSE(IsErrorPending());
        EXPECT_NE(folder.Read("out.any").find(title), std::string::npos);
    }
}

// The "##Cards" header needs groups and lines computed, tab without quotes, "wintitle" and
// "datarows"; each row takes one of them away.
TEST_F(CardsAnalysisWindowTest, TextHeaderOnlyWhenEveryConditionHolds)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    struct Case {
        const char* name;
        const char* templatePath;
        int32_t separator;
        int32_t quote;
        bool windowTitle;
        bool dataRows;
        const char* header;
    };
    const Case cases[] = {
        {"all hold", "Cards template", 9, 1, true, true, "##Cards\t"},
        {"a semicolon", "Cards template", ';', 1, true, true, ""},
        {"a quote character", "Cards template", 9, '"', true, true, ""},
        {"no window title", "Cards template", 9, 1, false, true, ""},
        {"no data rows", "Cards template", 9, 1, true, false, ""},
        {"only matching groups and lines", "Sales only", 9, 1, true, true, "##Cards\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardsAnalysisWindow window(CardsTemplateOf(*base, c.templatePath), WindowOpen::Hidden);
        window.Recalculate(true);
        window.Options().fieldSeparator = c.separator;
        window.Options().quote = c.quote;
        window.Options().windowTitle = c.windowTitle;
        window.Options().dataRows = c.dataRows;
        EXPECT_EQ(Written([&](TextWriter& w) { window.WriteTextHeader(w); }), c.header);
    }
    // Groups not shown: no header, whatever the options.
    CardsTemplate& shown = CardsTemplateOf(*base, "Cards template");
    shown.Settings().groupsContent = CardsContent::None;
    CardsAnalysisWindow window(shown, WindowOpen::Hidden);
    window.Recalculate(true);
    window.Options().windowTitle = true;
    EXPECT_EQ(Written([&](TextWriter& w) { window.WriteTextHeader(w); }), "");
}

TEST_F(CardsAnalysisWindowTest, ResultEdgeCases)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsTemplate& shown = CardsTemplateOf(*base, "Cards template");
    shown.SetNotesText("A note");
    {
        // Without data rows: the root, the notes and the definition only.
        CardsAnalysisWindow window(shown, WindowOpen::Hidden);
        window.Recalculate(true);
        window.Options().dataRows = false;
        const std::string xml = Written([&](TextWriter& w) { window.WriteXml(w); });
        EXPECT_EQ(xml.find("<card>"), std::string::npos);
        EXPECT_NE(xml.find("<notes>\nA note\n</notes>"), std::string::npos);
        EXPECT_NE(xml.find("<selection"), std::string::npos);
        EXPECT_EQ(xml.substr(xml.size() - 13), "</VEK-Cards>\n");
    }
    {
        // Groups without lines: "<group>", its dimension-1 element indented by two, "</group>".
        shown.Settings().linesContent = CardsContent::None;
        CardsAnalysisWindow window(shown, WindowOpen::Hidden);
        window.Recalculate(true);
        window.Options().notes = false;
        window.Options().definition = false;
        const std::string xml = Written([&](TextWriter& w) { window.WriteXml(w); });
        EXPECT_NE(xml.find("<group>\n  <dim num=\"1\">NB Nordic &amp; Sons</dim>\n</group>\n"), std::string::npos) << xml;
        EXPECT_EQ(xml.find("<line>"), std::string::npos);
    }
    {
        // One value field: value elements without "num".
        CardsTemplate& sales = CardsTemplateOf(*base, "Sales only");
        base->SetValueCount(1);
        CardsAnalysisWindow window(sales, WindowOpen::Hidden);
        window.Recalculate(true);
        const std::string xml = Written([&](TextWriter& w) { window.WriteXml(w); });
        EXPECT_NE(xml.find("    <value>-100.00</value>"), std::string::npos) << xml;
        EXPECT_EQ(xml.find("<value num="), std::string::npos);
    }
}

// A group row shows its key in the group column (dimension 1) and nothing else. The example's
// "Sales by card" lists the matching groups but hides that column: the column is shown all the same,
// so each group row carries its key on screen, in the text export and in the result, and no row is
// empty. Guards against an empty row after every card; the columns page cannot clear the column
// while groups are listed, and it goes again with them.
TEST_F(CardsAnalysisWindowTest, GroupRowsCarryTheirKeyWhereTheTemplateHidesTheGroupColumn)
{
    folder.Write("example.vkx", ScratchFolder::ReadFileBytes(VEK_SOURCE_DIR "/tools/examples/example.vkx"));
    Base* base = OpenBaseFile(FilePath(folder.Path("example.vkx")), nullptr, 0);
    ASSERT_NE(base, nullptr);
    CardsTemplate& sales = CardsTemplateOf(*base, "Sales by card");
    ASSERT_EQ(sales.Settings().columns[size_t(cards_column::kDimension1)].shown, 0);
    CardsAnalysisWindow window(sales, WindowOpen::Hidden);
    window.Recalculate(true);
    ASSERT_NE(window.ColumnOfKind(cards_column::kDimension1), nullptr);
    int32_t groups = 0;
    for (int32_t row = 0; row < window.RowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(RowShowsAText(window, row));
        if (window.RowKind(row) == CardsRowKind::Group) {
            ++groups;
            EXPECT_EQ(window.CellOfKind(cards_column::kDimension1), "NB Nordic Bikes");
        }
    }
    EXPECT_GT(groups, 0);

    const std::string written = ExportTextExpectingNoEmptyRow(window, "sales.txt");
    EXPECT_NE(written.find("\n\t\tNB Nordic Bikes\n"), std::string::npos) << written;
    window.Options().definition = false;
    const std::string xml = Written([&](TextWriter& w) { window.WriteXml(w); });
    EXPECT_NE(xml.find("<group>\n  <dim num=\"1\">NB Nordic Bikes</dim>\n  <line>"), std::string::npos) << xml;

    // Without groups the column follows its own flag again.
    window.SetColumnShown(cards_column::kDimension1, false);
    sales.Settings().groupsContent = CardsContent::None;
    CardsAnalysisWindow cardsOnly(sales, WindowOpen::Hidden);
    cardsOnly.Recalculate(true);
    EXPECT_EQ(cardsOnly.ColumnOfKind(cards_column::kDimension1), nullptr);
}

// Where dimension 1 has no components there is no group key to carry: the template lists groups and
// lines, yet no group row is listed and no row is empty, on screen and in the text export; the lines
// follow their card, and the delete command takes them (not groups that have no rows). The result
// file keeps its card, group and line elements. Guards against an empty group row under every card.
TEST_F(CardsAnalysisWindowTest, NoEmptyGroupRowsWhereDimensionOneHasNoComponents)
{
    const std::string copy = folder.Write(
        "nodepartments.vkx",
        "##VEK-Text\t121122\n\n##BaseOptions\nCN\t3\nLN\t1\n\n"
        "##Dimension\t2\n-N\tAccount\tAccounts\n-EC\t10\n1910\tCash\n3010\tRevenue\n\n"
        "##Cards\n-LN\t1\n\nC240105-001\tInvoice A\nG\nL100\tcash in\t1910\nL-100\tsale\t3010\n\n"
        "C240110-001\tBill B\nG\nL50\tgoods\t3010\n\n"
        "##Templates\n#C\tCards\nP\tI,T,D1,D2,L,VA\n##End\n");
    Base* base = OpenBaseFile(FilePath(copy), nullptr, 0);
    ASSERT_NE(base, nullptr);
    ASSERT_FALSE(base->DimensionHasComponents(0));
    CardsTemplate& shown = CardsTemplateOf(*base, "Cards");
    ASSERT_NE(shown.Settings().groupsContent, CardsContent::None);
    CardsAnalysisWindow window(shown, WindowOpen::Hidden);
    window.Recalculate(true);
    EXPECT_EQ(window.ColumnOfKind(cards_column::kDimension1), nullptr);
    std::vector<CardsRowKind> kinds;
    for (int32_t row = 0; row < window.RowCount(); ++row) {
        kinds.push_back(window.RowKind(row));
        EXPECT_TRUE(RowShowsAText(window, row)) << "row " << row << " is empty";
    }
    const std::vector<CardsRowKind> expected = {CardsRowKind::Card, CardsRowKind::Line, CardsRowKind::Line,
                                                CardsRowKind::Card, CardsRowKind::Line};
    EXPECT_EQ(kinds, expected);

    const std::string written = ExportTextExpectingNoEmptyRow(window, "nodepartments.txt");
    EXPECT_NE(written.find("cash in"), std::string::npos) << written;
    window.Options().definition = false;
    const std::string xml = Written([&](TextWriter& w) { window.WriteXml(w); });
    // The result keeps its card, group and line elements for those who read it; the group has no key.
    EXPECT_NE(xml.find("<title>Invoice A</title>\n<group>\n  <line>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<dim num=\"1\">"), std::string::npos) << xml;

    // The listed lines are what Delete Cards takes, each from the group that holds it.
    ASSERT_EQ(window.DetailLevel(), CardsDetail::Lines);
    ASSERT_TRUE(Service<ModelServices>::Get().SetUserCode("ABC"));
    window.DeleteCards(false);
    ClearUserCode();
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(base->LineCount(), 0);
}

// `openTemplate` opens the template's window, hidden without a display, computed and never drawn;
// a second `openTemplate` brings the same window forward.
TEST_F(CardsAnalysisWindowTest, OpenTemplateOpensAHiddenComputedWindow)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsTemplate& shown = CardsTemplateOf(*base, "Cards template");
    RunCommandText(*base, "openTemplate \"Cards template\"");
    EXPECT_FALSE(IsErrorPending());
    auto* window = dynamic_cast<CardsAnalysisWindow*>(FindWindowOfObject(&shown));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsVisible());
    // Two cards: card, group, two lines, notes, signatures; card, group, two lines.
    EXPECT_EQ(window->RowCount(), 10);
    EXPECT_EQ(window->DrawCount(), 0);
    RunCommandText(*base, "openTemplate \"Cards template\"");
    EXPECT_EQ(DocumentWindow::OpenCount(), 1);
}

// Regression: every analysis window opened at its kind's size in the next free place, whatever the
// template kept. A window stores its place and size in its template and opens there again; a
// template without them opens at the kind's size.
TEST_F(CardsAnalysisWindowTest, AWindowOpensWhereAndAsLargeAsItsTemplateKeepsIt)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsTemplate& shown = CardsTemplateOf(*base, "Cards template");
    OriginSize kindFrame;
    {
        CardsAnalysisWindow window(shown, WindowOpen::Hidden);
        kindFrame = window.Frame();
        window.SetFrame(OriginSize{140, 120, 300, 520});
        window.StoreInTemplate(shown);
    }
    EXPECT_EQ(shown.bottom, 300);
    EXPECT_EQ(shown.right, 520);
    {
        CardsAnalysisWindow window(shown, WindowOpen::Hidden);
        EXPECT_EQ(window.Frame().top, 140);
        EXPECT_EQ(window.Frame().left, 120);
        EXPECT_EQ(window.Frame().height, 300);
        EXPECT_EQ(window.Frame().width, 520);
    }
    shown.top = shown.left = shown.bottom = shown.right = 0;
    CardsAnalysisWindow window(shown, WindowOpen::Hidden);
    EXPECT_EQ(window.Frame().height, kindFrame.height);
    EXPECT_EQ(window.Frame().width, kindFrame.width);
}

// A window opened on screen once stayed empty until Calculate although windows recalculate
// automatically; a hidden one (the web, a command text) still computes only when asked.
TEST_F(CardsAnalysisWindowTest, AWindowOnScreenShowsItsResultAtOnce)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsTemplate& shown = CardsTemplateOf(*base, "Cards template");
    const bool automatic = TableWindow::AutomaticRecalculation();
    struct Case {
        const char* what;
        bool automatic;
        bool calculateOnOpening;
        WindowOpen flags;
        bool computed;
    };
    const Case cases[] = {
        {"on screen, automatic", true, false, WindowOpen::Shown, true},
        {"on screen, the template asks", false, true, WindowOpen::Shown, true},
        {"on screen, neither", false, false, WindowOpen::Shown, false},
        {"hidden, automatic", true, true, WindowOpen::Hidden, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableWindow::SetAutomaticRecalculation(c.automatic);
        shown.flagC = c.calculateOnOpening;
        CardsAnalysisWindow window(shown, c.flags);
        EXPECT_EQ(window.RowCount() > 0, c.computed);
    }
    TableWindow::SetAutomaticRecalculation(automatic);
}

// Columns nobody sized take the width their title and texts need after each computation (the wide
// default text columns once pushed a printed table onto two pages); a width the template holds stays.
TEST_F(CardsAnalysisWindowTest, ColumnsNobodySizedFitTheirTextsAndSizedOnesKeepTheirWidth)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsTemplate& shown = CardsTemplateOf(*base, "Cards template");
    for (auto& column : shown.Settings().columns)
        column.width = 0;
    {
        CardsAnalysisWindow window(shown, WindowOpen::Hidden);
        window.Recalculate(true);
        ASSERT_GT(window.ColumnCount(), 1);
        // The fixture's texts are short: no column keeps the 140 and 146 pixels of the dimension
        // columns' defaults.
        for (ColumnHeader* column = window.FirstColumn(); column != nullptr; column = column->Next())
            EXPECT_LT(column->Width(), 140) << column->Index();
    }
    for (auto& column : shown.Settings().columns)
        column.width = 200;
    CardsAnalysisWindow window(shown, WindowOpen::Hidden);
    window.Recalculate(true);
    for (ColumnHeader* column = window.FirstColumn(); column != nullptr; column = column->Next())
        EXPECT_EQ(column->Width(), 200) << column->Index();
}

// File > Export and Edit > Fit Columns were never enabled for a table: only the panel's button exported.
TEST_F(CardsAnalysisWindowTest, TheMenusExportAndFitTheColumnsOfAComputedWindow)
{
    Application application(true);
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    ASSERT_NE(RootMenuItem(), nullptr);
    std::unique_ptr<MenuItem> menu = std::make_unique<MenuItem>(RootMenuItem(), 0, 0);
    auto* exportItem = new MenuItem(menu.get(), kMenuDisabled, kCommandExport);
    auto* fitItem = new MenuItem(menu.get(), kMenuDisabled, kCommandFitColumns);
    CardsAnalysisWindow window(CardsTemplateOf(*base, "Cards template"), WindowOpen::Hidden);
    window.UpdateMenus();
    EXPECT_TRUE(exportItem->IsEnabled());
    EXPECT_FALSE(fitItem->IsEnabled()) << "no rows to fit to yet";
    window.Recalculate(true);
    window.UpdateMenus();
    EXPECT_TRUE(fitItem->IsEnabled());
    ColumnHeader* first = window.FirstColumn();
    ASSERT_NE(first, nullptr);
    first->SetWidth(300);
    EXPECT_EQ(window.DoCommand(*fitItem), 1);
    EXPECT_LT(first->Width(), 300);
}

// Regression: a template deleted while its window was open left the window reading the freed template.
TEST_F(CardsAnalysisWindowTest, DeletingTheTemplateClosesItsWindow)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    RunCommandText(*base, "openTemplate \"Cards template\"\rdeleteTemplate \"Cards template\"");
    EXPECT_FALSE(IsErrorPending());
    EXPECT_EQ(base->FindTemplate("Cards template"), nullptr);
    EXPECT_EQ(DocumentWindow::OpenCount(), 0);
}

// The XML interface's "template" request of a cards template answers with its computed result.
TEST_F(CardsAnalysisWindowTest, XmlRequestForACardsTemplateAnswersTheResult)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    const std::string request = "<VEK-xml-input>\r<template name=\"Sales only\"/>\r</VEK-xml-input>\r";
    TextReader requests(request.data(), int64_t(request.size()));
    const std::string answer = Written([&](TextWriter& w) { WriteXmlInterfaceOutput(base, w, requests, "request.xml"); });
    EXPECT_NE(answer.find("<VEK-Cards>"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<title>Sale &lt;one&gt; &amp; &quot;more&quot;</title>"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("<error"), std::string::npos) << answer;
    // The request's window is gone with the request.
    EXPECT_EQ(DocumentWindow::First(), nullptr);
}

// The XML interface writes a cards result without a window (so vek-tool answers too); what it writes
// is the hidden window's result byte for byte, under every export option the result reads.
TEST_F(CardsAnalysisWindowTest, ResultWithoutAWindowIsTheWindowsResult)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    struct Case {
        const char* templatePath;
        bool windowTitle;
        bool notes;
        bool definition;
        bool dataRows;
    };
    const Case cases[] = {
        {"Cards template", true, true, true, true},
        {"Cards template", false, false, false, true},
        {"Cards template", true, true, true, false},
        {"Sales only", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templatePath) + (c.dataRows ? "" : " without rows"));
        CardsTemplate& shown = CardsTemplateOf(*base, c.templatePath);
        shown.SetNotesText("A note & <more>");
        ExportOptions& options = shown.Export();
        options.windowTitle = c.windowTitle;
        options.notes = c.notes;
        options.definition = c.definition;
        options.dataRows = c.dataRows;
        std::string byWindow;
        {
            CardsAnalysisWindow window(shown, WindowOpen::Hidden);
            window.Recalculate(true);
            byWindow = Written([&](TextWriter& w) { window.WriteXml(w); });
        }
        bool written = false;
        const std::string alone = Written([&](TextWriter& w) { written = WriteCardsTemplateXmlResult(shown, w); });
        EXPECT_TRUE(written);
        EXPECT_EQ(alone, byWindow);
        EXPECT_NE(byWindow.find("</VEK-Cards>"), std::string::npos);
    }
}

// The window's file export is the table export's: a text export holds the "##Cards" header and every
// row, a second text export is added after the first, and an XML result is never appended to (the
// file is left as it was and the user told).
TEST_F(CardsAnalysisWindowTest, FileExportFollowsTheTableExport)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsShownMessages shown;
    CardsAnalysisWindow window(CardsTemplateOf(*base, "Cards template"), WindowOpen::Hidden);
    window.Recalculate(true);
    ExportOptions& options = window.Options();
    options.fieldSeparator = 9;
    options.quote = 1;
    options.windowTitle = true;
    options.dataRows = true;
    options.lineEnd = '\n';
    const FilePath text(folder.Path("cards.txt"));
    const FilePath xml(folder.Path("cards.xml"));
    std::string single;
    struct Case {
        const char* name;
        int32_t format;
        int32_t flags;
        bool written;
    };
    const Case cases[] = {
        {"text", kExportFormatText, 0, true},
        {"text appended", kExportFormatText, kExportAppend, true},
        {"xml", kExportFormatXml, 0, true},
        {"xml appended", kExportFormatXml, kExportAppend, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.format = c.format;
        const FilePath& path = c.format == kExportFormatXml ? xml : text;
        const std::string before = ScratchFolder::ReadFileBytes(path.CStr());
        EXPECT_EQ(window.ExportToFile(path, c.flags), c.written);
        const std::string after = ScratchFolder::ReadFileBytes(path.CStr());
        if (c.format == kExportFormatText && c.flags == 0) {
            // The header, the title and an empty line, the definition, then one line per row.
            EXPECT_EQ(CardsWithoutMark(after).rfind("##Cards\tCards template\n\n", 0), 0u) << after;
            const std::string definition = Written([&](TextWriter& w) { window.WriteTextDefinition(w); });
            EXPECT_EQ(CardsLineCount(after), 2 + CardsLineCount(definition) + size_t(window.RowCount())) << after;
            EXPECT_NE(after.find("NB Nordic & Sons"), std::string::npos) << after;
            EXPECT_NE(after.find("Sale <one> & \"more\""), std::string::npos) << after;
            single = after;
        } else if (c.format == kExportFormatText) {
            // The first export, an empty line, the second.
            EXPECT_EQ(after, single + "\n" + CardsWithoutMark(single));
        } else if (c.written) {
            EXPECT_EQ(CardsWithoutMark(after).rfind("<?xml", 0), 0u) << after;
            EXPECT_EQ(XmlLint(folder.Path("cards.xml")), "");
        } else {
            EXPECT_EQ(after, before);
            EXPECT_EQ(shown.codes, std::vector<int32_t>{message::kXmlExportNotAppended});
        }
    }
    EXPECT_EQ(shown.codes.size(), 1u);
}

// The commands that come with a base file write only inside its folder: a path from the top or the
// home folder, "..", a link leading out and a template name holding "/" are refused with 3885 and
// write nothing; the same export typed by the user still goes where it is told. Guards against a
// base's "##Commands" overwriting files anywhere the program may write.
TEST_F(CardsAnalysisWindowTest, CommandsThatComeWithTheFileWriteOnlyInItsFolder)
{
    ScratchFolder outside;
    const std::string outsideName = outside.Path("").substr(outside.Path("").rfind('/', outside.Path("").size() - 2) + 1);
    std::filesystem::create_directory(folder.Path("sub"));
    std::filesystem::create_directory_symlink(outside.Path(""), folder.Path("out-link"));
    struct Case {
        const char* name;
        std::string command;
        bool refused;
        std::string written;  // the file the command writes when it may
    };
    const Case cases[] = {
        {"an absolute path", "export \"Cards template\" -file " + outside.Path("x.txt"), true, outside.Path("x.txt")},
        {"up and out", "export \"Cards template\" -dir sub -file ../../" + outsideName + "x.txt", true,
         outside.Path("x.txt")},
        {"a link leading out", "export \"Cards template\" -file out-link/x.txt", true, outside.Path("x.txt")},
        {"a template name with a slash", "export \"up/x.txt\" -dir sub", true, folder.Path("sub/up/x.txt")},
        {"save outside", "save " + outside.Path("copy.vkx"), true, outside.Path("copy.vkx")},
        {"an error file in the home folder", "errorFile ~/vek-never-written.txt", true, ""},
        {"inside the folder", "export \"Cards template\" -dir sub -file in.txt", false, folder.Path("sub/in.txt")},
    };
    std::string text = ScratchFolder::ReadFileBytes(CardsWindowFixture("base.vkx"));
    text.insert(text.rfind("##End"), "#C\tup/x.txt\r\r##Commands\r@\r\r");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string withCommand = text;
        withCommand.replace(withCommand.find("##Commands\r@") + 11, 1, c.command);
        folder.Write("base.vkx", withCommand);
        std::filesystem::create_directory(folder.Path("sub/up"));
        CardsShownMessages shown;
        Base* base = OpenBaseFile(FilePath(folder.Path("base.vkx")), nullptr, 0);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(shown.codes, c.refused ? std::vector<int32_t>{message::kCommandPathOutsideBase} : std::vector<int32_t>{});
        if (!c.written.empty()) {
            EXPECT_EQ(std::filesystem::exists(c.written), !c.refused);
        }
        delete base;
    }
    // Typed by the user, the same export writes where it is told.
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    CardsShownMessages shown;
    RunCommandText(*base, cases[0].command);
    EXPECT_EQ(shown.codes, std::vector<int32_t>{});
    EXPECT_TRUE(std::filesystem::exists(outside.Path("x.txt")));
}

}  // namespace
}  // namespace vek
