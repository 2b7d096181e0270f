// The XML file interface: request fixtures of every kind against their answers (each answer also
// checked by a real XML parser), damaged requests, XML base input files with imports and templates.
#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/ProgramVersion.h"
#include "files/xmlinterface/XmlInterface.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/templates/AnalysisTemplate.h"
#include "model/base/Base.h"
#include "model/templates/TemplateTree.h"
#include "model/dimensions/Dimension.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

std::string XmlFixture(const std::string& name)
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/xml/" + name;
}

// True when the bytes are a well-formed XML document whose root is "VEK-xml-output".
bool IsWellFormedAnswer(const std::string& bytes)
{
    xmlDocPtr document = xmlReadMemory(bytes.data(), int(bytes.size()), "answer.xml", nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (document == nullptr)
        return false;
    xmlNodePtr root = xmlDocGetRootElement(document);
    bool answer = root != nullptr && xmlStrcmp(root->name, BAD_CAST "VEK-xml-output") == 0;
    xmlFreeDoc(document);
    return answer;
}

// The text of a message up to its first argument: enough to find it in an answer.
std::string MessageLead(int32_t code)
{
    std::string text = LoadText(code);
    return "<error>" + text.substr(0, text.find('@'));
}

int CountOccurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class XmlInterfaceTest : public ::testing::Test {
public:
    void SetUp() override { ClearError(); }
    void TearDown() override
    {
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
    }

    // The answer to a request file for the base (null: none), as the output file holds it.
    std::string Answer(Base* base, const std::string& requestPath)
    {
        std::string out = folder.Path("answer.xml");
        EXPECT_TRUE(WriteXmlInterfaceOutputFile(base, FilePath(requestPath), FilePath(out)));
        EXPECT_FALSE(IsErrorPending());
        return folder.Read("answer.xml");
    }
    std::string AnswerText(Base* base, const std::string& request)
    {
        return Answer(base, folder.Write("request.xml", request));
    }

    ScratchFolder folder;
};

TEST_F(XmlInterfaceTest, RequestFixturesGiveTheirExpectedAnswers)
{
    struct Case {
        const char* base;
        const char* request;
        const char* expected;
    };
    // input.xml is an XML base input file: base.vkx imported and four templates defined. The cards
    // results are computed without windows, as the program answers them.
    const Case cases[] = {{"base.vkx", "version", "version"},
                          {"base.vkx", "dimensions", "dimensions"},
                          {"base.vkx", "components", "components"},
                          {"input.xml", "templates", "templates"},
                          {"input.xml", "template", "template"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        test::MessageLog messages;
        Base* base = OpenBaseFile(FilePath(XmlFixture(c.base)), nullptr, 0);
        ASSERT_NE(base, nullptr);
        std::string answer = Answer(base, XmlFixture(std::string(c.request) + ".request.xml"));
        // The platform the program was built for stands in the fixture as "@PLATFORM@".
        std::string expected = ScratchFolder::ReadFileBytes(XmlFixture(std::string(c.expected) + ".expected.xml"));
        if (size_t at = expected.find("@PLATFORM@"); at != std::string::npos)
            expected.replace(at, 10, kPlatformNameText);
        EXPECT_EQ(answer, expected);
        EXPECT_TRUE(IsWellFormedAnswer(answer));
        // Every message of the answer went into it.
        EXPECT_TRUE(messages.codes.empty());
        delete base;
    }
}

TEST_F(XmlInterfaceTest, DamagedRequestsAreAnsweredWellFormedWithNumberedMessages)
{
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "<a>";
    std::string deepClosed = deep;
    for (int i = 0; i < 10000; ++i)
        deepClosed += "</a>";
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919) % 256);
    struct Case {
        const char* name;
        std::string request;
        int32_t message;  // one that must be in the answer, 0 for none
        bool versionAnswered;
    };
    const Case cases[] = {
        {"root not closed", "<VEK-xml-input>\n<version/>\n", message::kXmlFileCutShort, true},
        {"request not closed", "<VEK-xml-input><dimensions></VEK-xml-input>", message::kXmlFileCutShort, false},
        {"cut inside a tag", "<VEK-xml-input><version/><dimensions num=\"2", message::kXmlFileCutShort, true},
        {"unknown element", "<VEK-xml-input><chart kind=\"pie\"><x/></chart><version/></VEK-xml-input>",
         message::kXmlUnknownElement, true},
        {"unknown end tag", "<VEK-xml-input></version><version/></VEK-xml-input>", message::kXmlUnknownElement, true},
        // Entities are never declared or expanded: the declaration is an unknown element, the
        // reference stays text.
        {"entity declarations",
         "<!DOCTYPE VEK-xml-input [<!ENTITY a \"AAAAAAAA\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n"
         "<VEK-xml-input><components text=\"&b;\"/><version/></VEK-xml-input>",
         message::kXmlUnknownElement, true},
        {"10,000 levels deep, closed", "<VEK-xml-input>" + deepClosed + "<version/></VEK-xml-input>",
         message::kXmlUnknownElement, true},
        {"10,000 levels deep, never closed", "<VEK-xml-input>" + deep, message::kXmlFileCutShort, false},
        {"Latin-1 bytes declared UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VEK-xml-input><components text=\"caf\xE9\"/><version/>"
         "</VEK-xml-input>",
         0, true},
        {"declared UTF-16, bytes UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<VEK-xml-input><version/></VEK-xml-input>", 0, true},
        {"declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<VEK-xml-input>\n"
                             "<components text=\"\xC5s\"/><version/></VEK-xml-input>",
         0, true},
        {"UTF-16 mark, odd length", std::string("\xFF\xFE<\0V\0E\0K\0", 9), 0, false},
        {"NUL bytes and garbage", std::string("<VEK-xml-input>\0<version/>", 26) + garbage, 0, false},
        {"empty file", "", 0, false},
        {"attribute without quotes", "<VEK-xml-input><dimensions num=2 usage=on/><version/></VEK-xml-input>", 0, true},
        {"control characters in a value", "<VEK-xml-input><components text=\"a&#1;b\x01\x02\"/><version/></VEK-xml-input>",
         0, true},
    };
    test::MessageLog messages;
    Base* base = OpenBaseFile(FilePath(XmlFixture("base.vkx")), nullptr, 0);
    ASSERT_NE(base, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer = AnswerText(base, c.request);
        EXPECT_TRUE(IsWellFormedAnswer(answer)) << answer.substr(0, 2000);
        if (c.message != 0) {
            EXPECT_NE(answer.find(MessageLead(c.message)), std::string::npos) << answer.substr(0, 2000);
        }
        if (c.versionAnswered) {
            EXPECT_NE(answer.find("<version "), std::string::npos);
        }
        // The declaration may be quoted in a message; an expansion would repeat its text.
        EXPECT_EQ(answer.find("AAAAAAAAAAAAAAAA"), std::string::npos);
        // The end tag is the last line.
        EXPECT_NE(answer.find("</VEK-xml-output>\n"), std::string::npos);
        EXPECT_FALSE(base->ReportsXmlErrors());
    }
    EXPECT_TRUE(messages.codes.empty());
}

// Without a base only "version" is answered; each other request says it needs one.
TEST_F(XmlInterfaceTest, WithoutABaseOnlyTheVersionIsAnswered)
{
    std::string answer = AnswerText(nullptr, "<VEK-xml-input><dimensions/><version/><templates/><oops/></VEK-xml-input>");
    EXPECT_TRUE(IsWellFormedAnswer(answer));
    EXPECT_EQ(CountOccurrences(answer, MessageLead(message::kXmlRequestNeedsBase)), 2) << answer;
    EXPECT_EQ(CountOccurrences(answer, MessageLead(message::kXmlUnknownElement)), 1) << answer;
    EXPECT_NE(answer.find(std::string(">") + kProgramVersionText + "</version>"), std::string::npos);
}

// A request file that cannot be opened is no request: nothing is answered and the old answer stays,
// the reason pending for the caller to tell (vek-tool xml on stderr, with status 1). Regression: an
// answer holding only that error was written, and vek-tool ended with 0.
TEST_F(XmlInterfaceTest, ARequestFileThatCannotBeOpenedIsAnsweredByNothing)
{
    test::MessageLog messages;
    const std::string out = folder.Write("answer.xml", "old answer");
    EXPECT_FALSE(WriteXmlInterfaceOutputFile(nullptr, FilePath(folder.Path("no such request.xml")), FilePath(out)));
    ASSERT_TRUE(IsErrorPending());
    EXPECT_EQ(GetPendingError().message.code, message::kCannotOpen);
    ClearError();
    EXPECT_EQ(folder.Read("answer.xml"), "old answer");
    EXPECT_TRUE(messages.codes.empty());
    EXPECT_EQ(XmlErrorHandler::ActiveCount(), 0);
}

// Fault mended: the template request reset the base's own template and read the request's settings
// into it, so a question changed the base. It now computes a copy.
TEST_F(XmlInterfaceTest, ATemplateRequestLeavesTheBaseTemplateAsItWas)
{
    Base* base = OpenBaseFile(FilePath(XmlFixture("base.vkx")), nullptr, 0);
    ASSERT_NE(base, nullptr);
    Template* node = base->Templates().Insert(base->NewTemplate(TemplateKind::Cards), "Sales");
    ASSERT_NE(node, nullptr);
    auto& sales = static_cast<AnalysisTemplate&>(*node);
    sales.Export().format = 1;
    std::string answer = AnswerText(base, "<VEK-xml-input><template name=\"sales\"><export-options format=\"text\"/>"
                                          "</template></VEK-xml-input>");
    EXPECT_TRUE(IsWellFormedAnswer(answer));
    EXPECT_NE(answer.find("<VEK-Cards>"), std::string::npos) << answer;
    EXPECT_EQ(answer.find(MessageLead(message::kXmlTemplateResultUnavailable)), std::string::npos) << answer;
    EXPECT_EQ(base->FindTemplate("Sales"), node);
    EXPECT_EQ(sales.Export().format, 1);
    EXPECT_EQ(base->Templates().Count(), 1);
}

// Regression: one template whose computation failed ended the whole answer, so the elements after it
// (even "version") got neither an answer nor an error element. Each failing template now gets its
// error element where its answer would be, and the request goes on.
TEST_F(XmlInterfaceTest, AFailingTemplateCostsNoOtherElementItsAnswer)
{
    std::string path = folder.Write(
        "broken.vkx",
        test::TextBase({"##VEK-Text\t121122", "", "##Dimension\t1", "HQ\tHead office", "##Dimension\t2", "1910\tCash",
                        "3010\tSales", "##Cards", "C240105-001\tCash sale", "GHQ", "L100\tSale\t3010", "L-100\t\t1910",
                        "##Templates", "#T\tBroken", "VN\tSales\tx", "VD2\t3010", "VF\tA", "VM\tSP", "FN\tLoop\ty", "FF\tLoop+1",
                        "#T\tGood", "VN\tSales\tx", "VD2\t3010", "VF\tA", "VM\tSP", "PL\tM", "K\t240101\t241231", "##End"}));
    Base* base = OpenBaseFile(FilePath(path), nullptr, 0);
    ASSERT_NE(base, nullptr);
    std::string answer = AnswerText(base, "<VEK-xml-input><template name=\"Broken\"/><version/><template name=\"Broken\">"
                                          "</template><template name=\"Good\"/><dimensions/></VEK-xml-input>");
    EXPECT_TRUE(IsWellFormedAnswer(answer)) << answer;
    EXPECT_EQ(CountOccurrences(answer, MessageLead(message::kFormulaRefersToItself)), 2) << answer;
    EXPECT_NE(answer.find(std::string(">") + kProgramVersionText + "</version>"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<period name="), std::string::npos) << answer;
    EXPECT_NE(answer.find("<dimensionlist>"), std::string::npos) << answer;
    // In order: the version after the first error, the list after the good template.
    EXPECT_LT(answer.find(MessageLead(message::kFormulaRefersToItself)), answer.find("<version"));
    EXPECT_LT(answer.find("<period name="), answer.find("<dimensionlist>"));
}

// An answer is read by programs: its numbers ("." and no grouping), dates (ISO) and period names are
// the same whatever the display shows, and a separator the request's export options set holds.
// Regression: every number of an answer was grouped with a blank ("-17 400", though the template's
// thousands separator is none), and months were named in the user's language.
TEST_F(XmlInterfaceTest, AnswersAreTheSameWhateverTheDisplayShows)
{
    std::unique_ptr<Base> base(
        OpenBaseFile(FilePath(std::string(VEK_SOURCE_DIR) + "/tools/examples/example.vkx"), nullptr, 0));
    ASSERT_NE(base, nullptr);
    const std::string request = "<VEK-xml-input><template name=\"Sales by month\"/>"
                                "<template name=\"Accounts by cost centre\"/></VEK-xml-input>";
    FormatSettings display;
    SaveFormatSettings(display);
    const std::string plain = AnswerText(base.get(), request);
    const int32_t language = UiLanguage();
    SetUiLanguage(LanguageFromCode("SWE"));
    SetSeparators(SeparatorPair{u',', u'.'});
    SetDateStyle(4);  // 01.03.2006
    const std::string shown = AnswerText(base.get(), request);
    RestoreFormatSettings(display);
    SetUiLanguage(language);
    EXPECT_EQ(shown, plain);
    EXPECT_TRUE(IsWellFormedAnswer(plain));
    for (const char* part : {"<before date=\"2024-01-01\">", "<period name=\"2024-01\">", "<period name=\"2024-12\">",
                             "<column name=\"Bicycle sales in the month\">-23500</column>", "<period>-155921</period>"}) {
        EXPECT_NE(plain.find(part), std::string::npos) << part << "\n" << plain;
    }
    // Separators the template's export options set explicitly.
    const std::string separated = AnswerText(
        base.get(), "<VEK-xml-input><template name=\"Accounts by cost centre\"><values decimals=\"1\"/>"
                    "<export-options decsep=\",\" thousep=\" \"/></template></VEK-xml-input>");
    EXPECT_NE(separated.find("<period>-155 920,8</period>"), std::string::npos) << separated;
}

TEST_F(XmlInterfaceTest, InputFilesImportDefineTemplatesAndReportWhatTheyDoNotKnow)
{
    folder.Write("accounts.si", "#FLAGGA 0\r\n#SIETYP 4\r\n#KONTO 1910 \"Kassa\"\r\n#KONTO 3010 \"F\xF6rs\xE4ljning\"\r\n"
                                "#VER A 1 20240105 \"Sale\"\r\n{\r\n#TRANS 1910 {} 100.00\r\n#TRANS 3010 {} -100.00\r\n}\r\n");
    std::string input = folder.Write(
        "input.xml",
        "<?xml version=\"1.0\"?>\n"
        "<VEK-xml colour=\"blue\">\n"
        "  <import file=\"" + XmlFixture("base.vkx") + "\"/>\n"
        "  <import file=\"accounts.si\" speed=\"fast\">dropped text</import>\n"
        "  <chart/>\n"
        "  <template name=\"Reports: Sales\" type=\"cards\" opendirect=\"yes\" zoomdirect=\"on\"/>\n"
        "  <template name=\"Reports: Sales\" type=\"lines\" webvisible=\"off\"/>\n"
        "  <template name=\"No kind\"/>\n"
        "  <template name=\"Reports\" type=\"components\"/>\n"
        "</VEK-xml>\n");
    test::MessageLog messages;
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(input), nullptr, 0));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(messages.codes, (std::vector<int32_t>{message::kXmlUnknownWord, message::kXmlUnknownWord,
                                                   message::kXmlUnknownElement, message::kXmlBadValue,
                                                   message::kXmlTemplateNotDefined}));
    // The fixture's components and the SIE file's accounts.
    EXPECT_NE(base->GetDimension(1).FindByCode("10011"), nullptr);
    EXPECT_EQ(base->CardCount(), 3);
    // The second definition of the path replaced the first. Fault mended: a template named like a
    // group took the group out with all its members; it is now put beside the group.
    EXPECT_EQ(base->Templates().Count(), 2);
    Template* sales = base->FindTemplate("Reports: Sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->Kind(), TemplateKind::Lines);
    EXPECT_FALSE(static_cast<AnalysisTemplate*>(sales)->flagW);
    EXPECT_FALSE(base->ReportsXmlErrors());
}

TEST_F(XmlInterfaceTest, ErrorsOffPassesOverWhatIsNotKnown)
{
    std::string input = folder.Write("input.xml", "<VEK-xml errors=\"OFF\"><chart/><import bogus=\"1\"/>"
                                                  "<template name=\"T\" type=\"cards\" calcdirect=\"maybe\"/></VEK-xml>");
    test::MessageLog messages;
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(input), nullptr, 0));
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(messages.codes.empty());
    EXPECT_NE(base->FindTemplate("T"), nullptr);
}

TEST_F(XmlInterfaceTest, TextFilesImportThroughTheNamedSetup)
{
    std::string data = std::string(VEK_SOURCE_DIR) + "/tests/fixtures/textimport/";
    std::string input = folder.Write("input.xml", "<VEK-xml><import file=\"" + data + "setups.vkx\"/>"
                                                  "<import file=\"" + data + "delimited.csv\" setup=\"Delimited\"/>"
                                                  "</VEK-xml>");
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(input), nullptr, 0));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->CardCount(), 2);
    EXPECT_EQ(base->LineCount(), 4);
}

// Fault mended: an input file that imports itself (directly or through another) recursed until the
// stack ran out. Nesting is limited; the file is refused and no base is left open.
TEST_F(XmlInterfaceTest, InputFilesThatImportThemselvesAreRefused)
{
    folder.Write("a.xml", "<VEK-xml><import file=\"b.xml\"/></VEK-xml>");
    folder.Write("b.xml", "<VEK-xml><import file=\"a.xml\"/></VEK-xml>");
    std::string self = folder.Write("self.xml", "<VEK-xml><import file=\"self.xml\"/></VEK-xml>");
    for (const std::string& path : {self, folder.Path("a.xml")}) {
        SCOPED_TRACE(path);
        test::MessageLog messages;
        std::vector<Base*> before = test::OpenBases();
        Base* base = OpenBaseFile(FilePath(path), nullptr, 0);
        EXPECT_EQ(base, nullptr);
        EXPECT_EQ(test::OpenBases(), before);
        ASSERT_EQ(messages.codes.size(), 1u);
        EXPECT_EQ(messages.codes[0], message::kXmlImportsTooDeep);
        ClearError();
    }
}

// An input file cut short keeps what it read and says so.
TEST_F(XmlInterfaceTest, AnInputFileCutShortIsReported)
{
    std::string input = folder.Write("input.xml", "<VEK-xml><template name=\"T\" type=\"components\"/><import file=\"x");
    test::MessageLog messages;
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(input), nullptr, 0));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(messages.codes, (std::vector<int32_t>{message::kXmlFileCutShort}));
    EXPECT_NE(base->FindTemplate("T"), nullptr);
}

// A selection row: the "<selection>" content, whether it refuses its template, and for one that is
// read, a card the answer shows and one it leaves out (null: none).
struct SelectionRow {
    const char* fault;
    const char* selection;
    bool refused;
    const char* shown;
    const char* hidden;
};

// Runs each row through both roads that read a selection: a cards request (the answer holds the
// refusal and no card, or the cards the selection takes) and a template of an XML base input file
// (a refused template is told and not defined; the definitions after it are).
void ExpectSelectionRowsOnBothRoads(XmlInterfaceTest& fixture, ScratchFolder& folder,
                                    std::span<const SelectionRow> rows)
{
    Base* base = OpenBaseFile(FilePath(XmlFixture("base.vkx")), nullptr, 0);
    ASSERT_NE(base, nullptr);
    for (const SelectionRow& row : rows) {
        SCOPED_TRACE(std::string(row.fault) + ": " + row.selection);
        const std::string selection = std::string("<selection>") + row.selection + "</selection>";
        std::string answer = fixture.AnswerText(
            base, "<VEK-xml-input><template type=\"cards\">" + selection + "</template><version/></VEK-xml-input>");
        EXPECT_TRUE(IsWellFormedAnswer(answer)) << answer;
        EXPECT_NE(answer.find("<version "), std::string::npos) << answer;
        if (row.refused) {
            EXPECT_EQ(CountOccurrences(answer, MessageLead(message::kXmlSelectionUnreadable)), 1) << answer;
            EXPECT_EQ(answer.find("<card>"), std::string::npos) << answer;
        } else {
            EXPECT_EQ(answer.find("<error>"), std::string::npos) << answer;
            if (row.shown != nullptr) {
                EXPECT_NE(answer.find(std::string("<id>") + row.shown), std::string::npos) << answer;
            }
            if (row.hidden != nullptr) {
                EXPECT_EQ(answer.find(std::string("<id>") + row.hidden), std::string::npos) << answer;
            }
        }

        std::string input = folder.Write("input.xml", "<VEK-xml><import file=\"" + XmlFixture("base.vkx") +
                                                          "\"/><template name=\"T\" type=\"cards\">" + selection +
                                                          "</template><template name=\"After\" type=\"lines\"/>"
                                                          "</VEK-xml>");
        test::MessageLog messages;
        std::unique_ptr<Base> defined(OpenBaseFile(FilePath(input), nullptr, 0));
        ASSERT_NE(defined, nullptr);
        EXPECT_EQ(messages.codes, row.refused ? std::vector<int32_t>{message::kXmlSelectionUnreadable}
                                              : std::vector<int32_t>{});
        EXPECT_EQ(defined->FindTemplate("T") == nullptr, row.refused);
        EXPECT_NE(defined->FindTemplate("After"), nullptr);
    }
    delete base;
}

// Regression: a number in a selection that could not be read, and a dimension, attribute or element
// it does not know, were dropped in silence and the answer covered every line. Each now refuses
// its template; a number as written, with blanks around it, is taken.
TEST_F(XmlInterfaceTest, SelectionNumbersAndNamesAreTakenAsWrittenOrRefuseTheTemplate)
{
    const SelectionRow rows[] = {
        {"a word", "<dim num=\"two\">O</dim>", true, nullptr, nullptr},
        {"beyond the dimensions", "<dim num=\"40\">O</dim>", true, nullptr, nullptr},
        {"no dimension", "<dim num=\"0\">O</dim>", true, nullptr, nullptr},
        {"digits and a letter", "<dim num=\"2x\">O</dim>", true, nullptr, nullptr},
        {"a point", "<dim num=\"3.0\">O</dim>", true, nullptr, nullptr},
        {"two signs", "<dim num=\"+-3\">O</dim>", true, nullptr, nullptr},
        {"empty", "<dim num=\"\">O</dim>", true, nullptr, nullptr},
        {"no attribute", "<dim>O</dim>", true, nullptr, nullptr},
        {"unknown attribute", "<dim nmu=\"3\">O</dim>", true, nullptr, nullptr},
        {"unknown dimension name", "<dim name=\"Acounts\">O</dim>", true, nullptr, nullptr},
        // Regression: the digits inside a name that names no dimension named the dimension of that number.
        {"digits inside a name", "<dim name=\"Cost3\">O</dim>", true, nullptr, nullptr},
        {"a value field the base lacks", "<value num=\"2\">&gt;0</value>", true, nullptr, nullptr},
        {"a value element the base lacks", "<value3>&gt;0</value3>", true, nullptr, nullptr},
        {"unknown element", "<cardtitel>Sale</cardtitel>", true, nullptr, nullptr},
        {"unknown empty element", "<cardtitel/>", true, nullptr, nullptr},
        // Regression: the marks of a number were guessed (">1,5" was >1.5 and took every line).
        {"a decimal comma", "<value num=\"1\">&gt;1,5</value>", true, nullptr, nullptr},
        {"a grouping blank", "<value num=\"1\">&lt;-1 000</value>", true, nullptr, nullptr},
        {"blanks around", "<dim num=\" 3 \">O</dim>", false, "240105-001", "240106-001"},
        {"num wins over a name written out", "<dim num=\"3\" name=\"Dimension 9\">S</dim>", false, "240106-001",
         nullptr},
        {"by name", "<dim name=\"cost centres\">O</dim>", false, "240105-001", "240106-001"},
        {"by its number as the name", "<dim name=\"3\">O</dim>", false, "240105-001", "240106-001"},
        {"first value field", "<value num=\"1\">&lt;0</value><cardtitle>Sale</cardtitle>", false, "240105-001",
         "240106-001"},
    };
    ExpectSelectionRowsOnBothRoads(*this, folder, rows);
}

// Regression: "<from>abc</from>" took the whole file and "<from>20240230</from>" a day of its own.
// A date of a selection is an expression or a calendar day as written, or it refuses the template.
TEST_F(XmlInterfaceTest, SelectionDatesAreTakenAsWrittenOrRefuseTheTemplate)
{
    const SelectionRow rows[] = {
        {"no date", "<from>abc</from>", true, nullptr, nullptr},
        {"no calendar day", "<from>20240230</from>", true, nullptr, nullptr},
        {"no calendar day, short", "<to>240231</to>", true, nullptr, nullptr},
        {"no month", "<from>20241301</from>", true, nullptr, nullptr},
        // Regression: read by dropping what is no digit, or moved to the nearest day, with no <error>.
        {"days February lacks", "<from>24023</from>", true, nullptr, nullptr},
        {"a letter after it", "<from>240229x</from>", true, nullptr, nullptr},
        {"a blank inside it", "<from>2401 06</from>", true, nullptr, nullptr},
        {"a date of another form", "<from>2024-01-06</from>", true, nullptr, nullptr},
        {"an offset that is no number", "<from>Month-1x</from>", true, nullptr, nullptr},
        {"a shortened date", "<from>24010</from><to>2401</to>", false, "240106-001", nullptr},
        {"a day", "<from>20240106</from>", false, "240106-001", "240105-001"},
        {"a short day", "<to>240105</to>", false, "240105-001", "240106-001"},
        {"a unit word", "<from>File</from><to>File</to>", false, "240105-001", nullptr},
        {"empty: the whole file", "<from></from>", false, "240106-001", nullptr},
    };
    ExpectSelectionRowsOnBothRoads(*this, folder, rows);
}

// Regression: the components template's numbers were read by dropping what is not a digit
// ("<valuefield num="2x"/>" as field 2) or its first letter ("<values decimals="2abc"/>"), and a
// template of a type no definition can have was dropped in silence. Each is told on both roads.
TEST_F(XmlInterfaceTest, ComponentsNumbersAndTemplateTypesAreToldOnBothRoads)
{
    struct Row {
        const char* content;
        const char* word;  // in the message
    };
    const Row rows[] = {
        {"<viewdim num=\"abc\"/>", "abc"},       {"<viewdim num=\"99\"/>", "99"},
        {"<viewdim name=\"Nowhere\"/>", "Nowhere"}, {"<valuefield num=\"2x\"/>", "2x"},
        {"<valuefield num=\"2\"/>", "“2”"}, {"<values decimals=\"2abc\"/>", "2abc"},
    };
    Base* base = OpenBaseFile(FilePath(XmlFixture("base.vkx")), nullptr, 0);
    ASSERT_NE(base, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.content);
        const std::string content = row.content;
        std::string answer = AnswerText(
            base, "<VEK-xml-input><template type=\"components\">" + content + "</template></VEK-xml-input>");
        EXPECT_EQ(CountOccurrences(answer, MessageLead(message::kXmlBadValue)), 1) << answer;
        std::string input = folder.Write(
            "input.xml", "<VEK-xml><template name=\"T\" type=\"components\">" + content + "</template></VEK-xml>");
        test::MessageLog messages;
        std::unique_ptr<Base> defined(OpenBaseFile(FilePath(input), nullptr, 0));
        ASSERT_NE(defined, nullptr);
        EXPECT_EQ(messages.codes, std::vector<int32_t>{message::kXmlBadValue});
        if (!messages.texts.empty()) {
            EXPECT_NE(messages.texts[0].find(row.word), std::string::npos) << messages.texts[0];
        }
        EXPECT_NE(defined->FindTemplate("T"), nullptr);
    }
    delete base;
    // Regression rows without a name: such a definition was dropped in silence.
    struct Dropped {
        const char* attributes;
        int32_t code;
    };
    const Dropped dropped[] = {
        {"name=\"T\" type=\"componentz\"", message::kXmlTemplateNotDefined},
        {"name=\"T\" type=\"timefunctions\"", message::kXmlTemplateNotDefined},
        {"name=\"T\" type=\"\"", message::kXmlTemplateNotDefined},
        {"name=\"\" type=\"cards\"", message::kXmlTemplateWithoutName},
        {"name=\"  \" type=\"lines\"", message::kXmlTemplateWithoutName},
        {"type=\"components\"", message::kXmlTemplateWithoutName},
        {"name=\"\" type=\"componentz\"", message::kXmlTemplateWithoutName},
    };
    for (const Dropped& row : dropped) {
        SCOPED_TRACE(row.attributes);
        std::string input = folder.Write("input.xml", std::string("<VEK-xml><template ") + row.attributes +
                                                          "><values decimals=\"2\"/></template>"
                                                          "<template name=\"After\" type=\"cards\"/></VEK-xml>");
        test::MessageLog messages;
        std::unique_ptr<Base> defined(OpenBaseFile(FilePath(input), nullptr, 0));
        ASSERT_NE(defined, nullptr);
        EXPECT_EQ(messages.codes, std::vector<int32_t>{row.code});
        EXPECT_EQ(defined->FindTemplate("T"), nullptr);
        EXPECT_EQ(defined->Templates().Count(), 1);
        EXPECT_NE(defined->FindTemplate("After"), nullptr);
    }
}

// XML allows no NUL byte, and the reader reads one as a blank: a template named "Sales<NUL>Q1" was
// defined as "Sales Q1" in silence, and a request asked for a template of another name. Now an element
// that holds one, in its tag or its content, is told (8731) and passed over on both roads; the
// elements after it are read.
TEST_F(XmlInterfaceTest, ElementsHoldingANulByteAreToldAndPassedOverOnBothRoads)
{
    using namespace std::string_literals;
    struct Row {
        const char* what;
        std::string element;
        const char* told;  // in the message
    };
    const Row definitions[] = {
        {"a NUL in a template's name", "<template name=\"Sales\0Q1\" type=\"cards\"/>"s, "“template” holds a NUL byte (the character 0) at line 2"},
        {"a NUL in another attribute", "<template name=\"Sales\" type=\"cards\" opendirect=\"o\0n\"/>"s, "“template”"},
        {"a NUL in the content", "<template name=\"Sales\" type=\"cards\">\n\n<export-options thousep=\"\0\"/></template>"s,
         "“template” holds a NUL byte (the character 0) at line 4"},
        {"a NUL in an import's file name", "<import file=\"accounts\0.si\"/>"s, "“import”"},
    };
    for (const Row& row : definitions) {
        SCOPED_TRACE(row.what);
        std::string input = folder.Write("input.xml", "<VEK-xml>\n" + row.element +
                                                          "<template name=\"After\" type=\"cards\"/></VEK-xml>");
        test::MessageLog messages;
        std::unique_ptr<Base> defined(OpenBaseFile(FilePath(input), nullptr, 0));
        ASSERT_NE(defined, nullptr);
        EXPECT_EQ(messages.codes, std::vector<int32_t>{message::kXmlElementHoldsNul});
        if (!messages.texts.empty()) {
            EXPECT_NE(messages.texts[0].find(row.told), std::string::npos) << messages.texts[0];
        }
        EXPECT_EQ(defined->FindTemplate("Sales"), nullptr);
        EXPECT_EQ(defined->FindTemplate("Sales Q1"), nullptr);
        EXPECT_NE(defined->FindTemplate("After"), nullptr);
        EXPECT_EQ(defined->Templates().Count(), 1);
        EXPECT_EQ(defined->CardCount(), 0);
    }
    Base* base = OpenBaseFile(FilePath(XmlFixture("base.vkx")), nullptr, 0);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(base->Templates().Insert(base->NewTemplate(TemplateKind::Cards), "Sales"), nullptr);
    const Row requests[] = {
        {"a NUL in the name asked for", "<template name=\"Sa\0les\"/>"s, nullptr},
        {"a NUL in the request's content", "<template name=\"Sales\"><export-options thousep=\"\0\"/></template>"s, nullptr},
        {"a NUL in another request", "<components dim=\"1\0\"/>"s, nullptr},
    };
    for (const Row& row : requests) {
        SCOPED_TRACE(row.what);
        std::string answer = AnswerText(base, "<VEK-xml-input>" + row.element + "<version/></VEK-xml-input>");
        EXPECT_TRUE(IsWellFormedAnswer(answer)) << answer;
        EXPECT_EQ(CountOccurrences(answer, MessageLead(message::kXmlElementHoldsNul)), 1) << answer;
        EXPECT_EQ(answer.find("not found"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("<VEK-Cards>"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("<componentlist"), std::string::npos) << answer;
        EXPECT_NE(answer.find("</version>"), std::string::npos) << "the request after it is answered: " << answer;
    }
}

TEST_F(XmlInterfaceTest, KindWordsGoBothWays)
{
    for (int32_t kind = 1; kind <= 5; ++kind)
        EXPECT_EQ(TemplateKindFromXmlWord(XmlWordOfTemplateKind(kind)), kind);
    EXPECT_EQ(TemplateKindFromXmlWord("TimeFunctions"), 4);
    EXPECT_EQ(TemplateKindFromXmlWord("card"), 0);
    EXPECT_EQ(XmlWordOfTemplateKind(10), nullptr);
}

}  // namespace
}  // namespace vek
