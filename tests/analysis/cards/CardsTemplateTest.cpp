// The keyed lines of the cards and lines templates: what a new template writes, the older forms, the
// sort keys and options, and definitions that read back to the same bytes.
#include "analysis/cards/CardsTemplate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/components/ComponentsTemplate.h"
#include "files/BaseFileTestSupport.h"
#include "files/xmlinterface/XmlInterfaceSupport.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/BaseFileHooks.h"
#include "analysis/lines/LinesTemplate.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

std::string Definition(const Template& node)
{
    TextWriter writer;
    writer.SetLineEndChar('\n');
    node.WriteDefinition(writer);
    return std::string(writer.BufferedBytes());
}

// The definition without its header line and the shared keys every new template writes.
std::string OwnKeys(const Template& node)
{
    std::string text = Definition(node);
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line[0] == '#' || line.rfind("xeE", 0) == 0 || line.rfind("xem", 0) == 0)
            continue;
        out += line + "\n";
    }
    return out;
}

void ReadKeys(Template& node, const std::string& keys, int32_t version = 20121122, int32_t fileKind = 5)
{
    std::string text = "#C\tx\r" + keys;
    TextReader reader(text.data(), int64_t(text.size()));
    ASSERT_TRUE(reader.ReadLine());
    TemplateReadContext context;
    context.fileKind = fileKind;
    context.version = version;
    node.ReadDefinition(reader, context);
}

class CardsTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        base.SetValueCount(2);
        base.AddComponent(0, "S", "Sales", nullptr);
        base.AddComponent(1, "1910", "Cash", nullptr);
        base.SetupDimensionOrder();
    }
    void TearDown() override { ClearError(); }

    Base base{FilePath("/tmp/cards-template.vek"), 0};
};

TEST_F(CardsTemplateTest, ANewTemplateWritesItsDefaults)
{
    CardsTemplate cards(base);
    EXPECT_EQ(OwnKeys(cards), "P\tI,T,D1,D2,L,VA,VB\nD\t22\nQ1I\tCA\tDN\tTA\tVD\nxtna\n");
    LinesTemplate lines(base);
    EXPECT_EQ(OwnKeys(lines), "Q\tA\nD\t22\nd\t2\nP\tI,T,D2,L,VA,S\nIL\nS1I\tCA\tDN\tTA\tVD\nxtna\nxtg+\n");
}

// Regression: a template made before the base's value formats were read (the defaults templates of a
// base being read) kept the old decimals and wrote a definition unlike a new template's, so every
// saved base gained a "##Defaults" section.
TEST_F(CardsTemplateTest, DecimalsFollowTheBaseUntilSet)
{
    CardsTemplate early(base);
    LinesTemplate earlyLines(base);
    base.SetValueFormat(1, 9);
    CardsTemplate fresh(base);
    LinesTemplate freshLines(base);
    EXPECT_EQ(Definition(early), Definition(fresh));
    EXPECT_EQ(Definition(earlyLines), Definition(freshLines));
}

TEST_F(CardsTemplateTest, DefinitionsReadBackToTheSameBytes)
{
    struct Case {
        const char* name;
        TemplateKind kind;
        const char* keys;
    };
    const Case cases[] = {
        {"cards, every setting", TemplateKind::Cards,
         "BD1\tS\nP\tI,P,T,D2,VB,N,S\nD\t4F\nR\tRG\nS\tNA\nGC\nYW\nT\tC-\nwC\t70\nwY\t120\nwL\t90\nwH\t40\n"
         "wV\t\t60\t30\nwD\t50\nQ1P\tCD\tDN\tTA\tVD\nQ2D2\tCA\tDT\tTA\tVD\nQ3VB\tCA\tDN\tTA\tVB\nxtnh\n"},
        {"lines, every setting", TemplateKind::Lines,
         "BL\tcash*\nQ\tB\nD\t34\nd\tT\nR\t-R\nr\tG\nYS\nT\tH-\nP\tI,P,D1,L,VB,S,H\nH\tB+-PF#CAEMmTRVD\n"
         "+\t5.5\n-\t0.25\nIE\nGx\t2\nGy\t+\nWL\nwC\t16\nwD\t\t17\nwL\t\t\t\t99\nwH\t20\n"
         "S1D1\tCA\tDR\tTA\tVD\nS2H\tCA\tDN\tTD\tVD\nZE\nZI\nZD\nZV\nZR\nZG\nZZ\nZC\tnote\nZS\nxtnh\nxtg-\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Template> node = base.NewTemplate(c.kind);
        std::string keys = c.keys;
        std::string stored;
        for (char ch : keys)
            stored += ch == '\n' ? '\r' : ch;
        ReadKeys(*node, stored);
        EXPECT_EQ(OwnKeys(*node), keys);
    }
}

TEST_F(CardsTemplateTest, ShownColumnsOfEarlierVersions)
{
    struct Case {
        int32_t version;
        int32_t column;  // the column "V" shows
    };
    const Case cases[] = {{19981028, cards_column::kLineText}, {19981029, cards_column::kFirstValue},
                          {20001218, cards_column::kFirstValue}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CardsTemplate cards(base);
        ReadKeys(cards, "P\tIV\r", c.version);
        EXPECT_TRUE(cards.Settings().columns[size_t(c.column)].shown);
        EXPECT_TRUE(cards.Settings().columns[cards_column::kCardId].shown);
        EXPECT_FALSE(cards.Settings().columns[cards_column::kTitle].shown);
    }
    LinesTemplate lines(base);
    ReadKeys(lines, "P\tS\r", 20001218);
    EXPECT_TRUE(lines.Settings().columns[lines_column::kAccumulated].shown);
    EXPECT_FALSE(lines.Settings().columns[lines_column::kCardId].shown);
}

TEST_F(CardsTemplateTest, SortKeysAndTheSortOption)
{
    CardsTemplate cards(base);
    ReadKeys(cards, "Q3T\tCA\tDN\tTD\tVD\r");
    EXPECT_EQ(cards.Settings().sortKeyCount, 3);
    EXPECT_EQ(cards.Settings().sortKeys[2].column, cards_column::kTitle);
    EXPECT_EQ(cards.Settings().sortKeys[2].textDirection, 1);
    EXPECT_EQ(cards.Settings().sortKeys[1], CardsSortKey()) << "key 2 keeps its zero defaults";

    cards.SetOption("sort", "N");
    EXPECT_EQ(cards.Settings().sortKeyCount, 3) << "notes cannot be a sort key";
    cards.SetOption("sort", "VB:A");
    EXPECT_EQ(cards.Settings().sortKeyCount, 1);
    EXPECT_EQ(cards.Settings().sortKeys[0].column, cards_column::kFirstValue + 1);
    EXPECT_EQ(cards.Settings().sortKeys[0].valueSort, 5);
    cards.SetOption("sort", "D2:T");
    EXPECT_EQ(cards.Settings().sortKeys[0].itemDisplay, 3);

    // A line with a foreign letter is kept as written and sets nothing: not even the letters before
    // the foreign one ("M" of "Mx").
    CardsTemplate other(base);
    ReadKeys(other, "D\tMx\rS\tAx\rR\tz\r");
    EXPECT_EQ(other.KeptLines().Lines(), (std::vector<std::string>{"D\tMx", "S\tAx", "R\tz"}));
    EXPECT_EQ(other.Settings().ValueDecimals(base, 0), base.ValueFormat(0));
    EXPECT_EQ(other.Settings().ValueDecimals(base, 1), base.ValueFormat(1));
    EXPECT_EQ(other.Settings().groupsContent, CardsContent::Selected);
    EXPECT_EQ(other.Settings().linesContent, CardsContent::Selected);
    EXPECT_EQ(other.Settings().columns[cards_column::kFirstValue].signColouring, 0);
}

// A web page's sort link carries the value that "sort" reads back into the same key, for every kind
// of column and the mode word that orders it; notes and signatures give no value.
TEST_F(CardsTemplateTest, SortOptionsReadBackIntoTheirKeys)
{
    auto key = [](int32_t column, int32_t date, int32_t item, int32_t text, int32_t value) {
        CardsSortKey k;
        k.column = column;
        k.dateDirection = date;
        k.itemDisplay = item;
        k.textDirection = text;
        k.valueSort = value;
        return k;
    };
    struct Case {
        const char* what;
        CardsSortKey key;
        const char* value;
    };
    const Case cases[] = {
        {"card id, descending", key(cards_column::kCardId, 1, 0, 0, 0), "I:D"},
        {"date, ascending", key(cards_column::kDate, 0, 0, 0, 0), "P:A"},
        {"card text, descending", key(cards_column::kTitle, 0, 0, 1, 0), "T:D"},
        {"dimension 1, reversed", key(cards_column::kDimension1, 0, 1, 0, 0), "D1:R"},
        {"dimension 12 by host code", key(CardsColumnOfDimension(11), 0, 4, 0, 0), "D12:H"},
        {"dimension 32 by text", key(CardsColumnOfDimension(31), 0, 3, 0, 0), "D32:T"},
        {"line text", key(cards_column::kLineText, 0, 0, 0, 0), "L:A"},
        {"value 2, absolute ascending", key(cards_column::kFirstValue + 1, 0, 0, 0, 3), "VB:C"},
        {"value 24", key(cards_column::kLastValue, 0, 0, 0, 5), "VX:A"},
        {"origin, descending", key(cards_column::kOrigin, 0, 0, 1, 0), "H:D"},
        {"notes", key(cards_column::kNotes, 0, 0, 0, 0), ""},
        {"signatures", key(cards_column::kSignatures, 0, 0, 0, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        String value;
        CardsTemplate::AppendSortOption(value, c.key);
        EXPECT_STREQ(value.CStr(), c.value);
        if (*c.value == 0)
            continue;
        CardsTemplate cards(base);
        cards.Settings().sortKeyCount = 3;
        cards.SetOption("sort", value.CStr());
        EXPECT_EQ(cards.Settings().sortKeyCount, 1);
        EXPECT_EQ(cards.Settings().sortKeys[0], c.key);
    }
}

TEST_F(CardsTemplateTest, LinesKeysOfTheirOwn)
{
    LinesTemplate lines(base);
    ReadKeys(lines, "+\t5.5\rH\tBE\rZM\r");
    lines.Settings().columns[lines_column::kCardId].width = 15;
    lines.Settings().columns[lines_column::kTitle].width = 200;
    EXPECT_DOUBLE_EQ(lines.Settings().positiveRate, 5.5);
    EXPECT_EQ(lines.Settings().statistics[LinesStatistic::Before], 1);
    EXPECT_EQ(lines.Settings().statistics[LinesStatistic::Median], 1);
    int32_t set = 0;
    for (uint8_t flag : lines.Settings().statistics)
        set += flag;
    EXPECT_EQ(set, 2);
    EXPECT_EQ(lines.Settings().statisticsColouring, 1);
    EXPECT_EQ(lines.Settings().columns[lines_column::kFirstValue + 5].signColouring, 1);
    // A width of 15 is written as an empty field and reads back as 0.
    std::string written = OwnKeys(lines);
    EXPECT_NE(written.find("wC\t\t200\n"), std::string::npos) << written;
    LinesTemplate again(base);
    std::string stored;
    for (char ch : written)
        stored += ch == '\n' ? '\r' : ch;
    ReadKeys(again, stored);
    EXPECT_EQ(again.Settings().columns[lines_column::kCardId].width, 0);
    EXPECT_EQ(again.Settings().columns[lines_column::kTitle].width, 200);

    lines.ShowSingleStatistic(8);
    EXPECT_EQ(lines.Settings().statistics[LinesStatistic::Median], 1);
    EXPECT_EQ(lines.Settings().statistics[LinesStatistic::Before], 0);
    lines.SelectMainValueField(1);
    EXPECT_EQ(lines.Settings().mainValueField, 1);
    EXPECT_FALSE(lines.Settings().columns[lines_column::kFirstValue].shown);
    EXPECT_TRUE(lines.Settings().columns[lines_column::kFirstValue + 1].shown);
}

// Regression: a template without a shown column wrote no "P" line and came back with the default
// columns, so a second save differed from the first. A column list that names nothing reads as none;
// one that names no column as written is kept as written, and the template has the default columns.
TEST_F(CardsTemplateTest, NoShownColumnStaysNoneAfterASave)
{
    for (TemplateKind kind : {TemplateKind::Cards, TemplateKind::Lines}) {
        for (const char* line : {"P\r", "P\t\r", "P\t2\r", "P\tZ\r", "P\t,\r"}) {
            SCOPED_TRACE(testing::Message() << int32_t(kind) << " " << line);
            std::unique_ptr<Template> node = base.NewTemplate(kind);
            ReadKeys(*node, line);
            std::string written = OwnKeys(*node);
            const bool namesNothing = std::strlen(line) <= 3;
            EXPECT_EQ(("\n" + written).find("\nP\n") != std::string::npos, namesNothing) << written;
            EXPECT_EQ(node->KeptLines().IsEmpty(), namesNothing);
            std::unique_ptr<Template> again = base.NewTemplate(kind);
            std::string stored;
            for (char ch : written)
                stored += ch == '\n' ? '\r' : ch;
            ReadKeys(*again, stored);
            EXPECT_EQ(OwnKeys(*again), written);
        }
    }
}

// A dimension order that swaps the second and third dimensions.
class SwappedDimensionOrder final : public BaseSaveSettings {
public:
    int32_t DimensionOrderEntry(int32_t i) const override { return i == 1 ? 2 : i == 2 ? 1 : 0; }
    int32_t CardsReferenceMode(int32_t) const override { return 0; }
};

// A save whose setup orders the dimensions numbers them in the file by their places in that order:
// the "P", "wD" and sort-key writers name a dimension by the number the file gives it, so that the
// base the file makes shows, sizes and sorts by the same dimension. Regression: they wrote the
// dimension's own number, so the reopened template showed another dimension.
TEST_F(CardsTemplateTest, DimensionColumnsAreWrittenByTheirNumberInTheFile)
{
    base.AddComponent(2, "N", "North", nullptr);
    struct Case {
        TemplateKind kind;
        const char* keys;                 // dimension 2 shown, sized and sorted by
        std::vector<const char*> written;  // lines the definition writes for them, as the file's third
    } cases[] = {
        {TemplateKind::Cards, "P\tI,D2\rwD\t\t50\rQ1D2\tCA\tDN\tTA\tVD\r",
         {"\nP\tI,D3\n", "\nwD\t\t\t50\n", "\nQ1D3\t"}},
        {TemplateKind::Lines, "P\tI,D2\rwD\t\t50\rS1D2\tCA\tDN\tTA\tVD\r",
         {"\nP\tI,D3\n", "\nwD\t\t\t50\n", "\nS1D3\t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int32_t(c.kind));
        std::unique_ptr<Template> node = base.NewTemplate(c.kind);
        ReadKeys(*node, c.keys);
        base.SetSaveSettings(std::make_unique<SwappedDimensionOrder>());
        base.SetupDimensionOrder();
        ASSERT_EQ(base.DimensionOrderIndex(1), 2);
        std::string written = OwnKeys(*node);
        base.SetSaveSettings(nullptr);
        base.SetupDimensionOrder();
        for (const char* line : c.written)
            EXPECT_NE(("\n" + written).find(line), std::string::npos) << line << " in\n" << written;
        // Read back in a base of the natural order, the file's third dimension is written as such.
        std::unique_ptr<Template> again = base.NewTemplate(c.kind);
        std::string stored;
        for (char ch : written)
            stored += ch == '\n' ? '\r' : ch;
        ReadKeys(*again, stored);
        EXPECT_EQ(OwnKeys(*again), written);
    }
}

TEST_F(CardsTemplateTest, OlderBulletFormsOfWidthsAndColumns)
{
    // Older lines templates: "P" with a dimension number shows it in place of dimension 2, and the
    // "xW" widths go to the shown columns in column order.
    LinesTemplate lines(base);
    ReadKeys(lines, "P\t1\rxW\t11\t22\t33\t44\t55\t66\r", 19960101, 6);
    const LinesSettings& settings = lines.Settings();
    EXPECT_TRUE(settings.columns[lines_column::kDimension1].shown);
    EXPECT_FALSE(settings.columns[lines_column::kDimension1 + 1].shown);
    EXPECT_EQ(settings.columns[lines_column::kCardId].width, 11);
    EXPECT_EQ(settings.columns[lines_column::kTitle].width, 22);
    EXPECT_EQ(settings.columns[lines_column::kDimension1].width, 33);
    EXPECT_EQ(settings.columns[lines_column::kLineText].width, 44);
    EXPECT_EQ(settings.columns[lines_column::kFirstValue].width, 55);
    EXPECT_EQ(settings.columns[lines_column::kAccumulated].width, 66);
    EXPECT_EQ(settings.columns[lines_column::kDate].width, 0);

    CardsTemplate cards(base);
    ReadKeys(cards, "xW\t1\t2\t3\t4\t5\t6\t7\t8\r", 19960101, 6);
    EXPECT_EQ(cards.Settings().columns[6].width, 7);
    EXPECT_EQ(cards.Settings().columns[30].width, 8);
}

}  // namespace
}  // namespace vek

namespace vek {
namespace {

TEST_F(CardsTemplateTest, XmlElementsSetColumnsContentsAndStatistics)
{
    CardsTemplate cards(base);
    const char* xml = "<columns value2=\"on\" dim2=\"off\" date=\"on\" CardTitle=\"off\" notes=\"maybe\"/>"
                      "<contents groups=\"all\" lines=\"\"/><values decimals=\"0F\"/>"
                      "<unknown><deep/></unknown><columns notes=\"on\"/></template><columns value1=\"off\"/>";
    TextReader reader(xml, int64_t(std::strlen(xml)));
    cards.ReadXml(reader);
    const CardsSettings& settings = cards.Settings();
    EXPECT_TRUE(settings.columns[cards_column::kFirstValue + 1].shown);
    EXPECT_FALSE(settings.columns[cards_column::kDimension2].shown);
    EXPECT_FALSE(settings.columns[cards_column::kDate].shown) << "the date column has no XML name";
    EXPECT_FALSE(settings.columns[cards_column::kTitle].shown);
    EXPECT_TRUE(settings.columns[cards_column::kNotes].shown) << "after the unknown element";
    EXPECT_TRUE(settings.columns[cards_column::kFirstValue].shown) << "nothing after the template's end";
    EXPECT_EQ(settings.groupsContent, CardsContent::All);
    EXPECT_EQ(settings.linesContent, CardsContent::None);
    EXPECT_EQ(settings.ValueDecimals(base, 0), 0);
    EXPECT_EQ(settings.ValueDecimals(base, 1), 7);

    LinesTemplate lines(base);
    const char* linesXml = "<columns accum=\"off\" dim1=\"on\"/><headers median=\"on\" Before=\"on\" max=\"x\"/>"
                           "</template>";
    TextReader linesReader(linesXml, int64_t(std::strlen(linesXml)));
    lines.ReadXml(linesReader);
    EXPECT_FALSE(lines.Settings().columns[lines_column::kAccumulated].shown);
    EXPECT_TRUE(lines.Settings().columns[lines_column::kDimension1].shown);
    EXPECT_EQ(lines.Settings().statistics[LinesStatistic::Median], 1);
    EXPECT_EQ(lines.Settings().statistics[LinesStatistic::Before], 1);
    EXPECT_EQ(lines.Settings().statistics[LinesStatistic::Maximum], 0);
}

// While the base reports XML errors, the "columns", "values", "contents", "headers" and
// "export-options" elements of the table templates and the "values" of the components template
// report a name they do not know (3901) and a value that means nothing (3902) and still take what
// they know; an element of no
// template is reported (3900). Regression: all of these were passed over in silence.
TEST_F(CardsTemplateTest, XmlElementsReportWhatTheyDoNotKnow)
{
    struct Case {
        TemplateKind kind;
        const char* xml;
        std::vector<int32_t> codes;
        const char* firstWord;  // in the first message's text
    };
    const Case cases[] = {
        {TemplateKind::Cards, "<columns value2=\"on\" dim2=\"off\" date=\"on\"/>", {message::kXmlUnknownWord}, "date"},
        {TemplateKind::Cards, "<columns notes=\"maybe\" Bogus=\"on\"/>", {message::kXmlBadValue, message::kXmlUnknownWord}, "maybe"},
        {TemplateKind::Cards, "<values decimals=\"2X\" digits=\"2\"/>", {message::kXmlBadValue, message::kXmlUnknownWord}, "2X"},
        {TemplateKind::Cards, "<values decimals=\"1111111111111111111111111\"/>", {message::kXmlBadValue}, "1111"},
        {TemplateKind::Cards, "<contents groups=\"most\" colour=\"red\"/>", {message::kXmlBadValue, message::kXmlUnknownWord}, "most"},
        {TemplateKind::Cards, "<chart kind=\"pie\"/>", {message::kXmlUnknownElement}, "chart"},
        {TemplateKind::Lines, "<columns date=\"on\" accum=\"yes\"/>", {message::kXmlUnknownWord, message::kXmlBadValue}, "date"},
        {TemplateKind::Lines, "<headers max=\"x\" mode=\"on\"/>", {message::kXmlBadValue, message::kXmlUnknownWord}, "x"},
        {TemplateKind::Lines, "<values decimals=\"2\" sublevels=\"include\"/>", {message::kXmlUnknownWord}, "sublevels"},
        {TemplateKind::Components, "<values decimals=\"X\"/>", {message::kXmlBadValue}, "X"},
        {TemplateKind::Components, "<columns period=\"maybe\" date=\"on\"/>", {message::kXmlBadValue, message::kXmlUnknownWord}, "maybe"},
        // Regression: a separator that would read as part of the numbers was dropped in silence.
        {TemplateKind::Cards, "<export-options decsep=\"5\" thousep=\"-\"/>", {message::kXmlBadValue, message::kXmlBadValue}, "5"},
        {TemplateKind::Lines, "<export-options thousep=\"e\" decsep=\",\"/>", {message::kXmlBadValue}, "thousep"},
        {TemplateKind::Components, "<export-options decsep=\"+\" thousep=\" \"/>", {message::kXmlBadValue}, "decsep"},
        {TemplateKind::Cards, "<columns value1=\"off\" card-id=\"on\"/><values decimals=\"0F\"/><contents lines=\"all\"/>", {}, nullptr},
    };
    const ScopedXmlErrorReports reports(&base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        std::unique_ptr<Template> node;
        if (c.kind == TemplateKind::Cards)
            node = std::make_unique<CardsTemplate>(base);
        else if (c.kind == TemplateKind::Lines)
            node = std::make_unique<LinesTemplate>(base);
        else
            node = std::make_unique<ComponentsTemplate>(base);
        const std::string xml = std::string(c.xml) + "</template>";
        TextReader reader(xml.data(), int64_t(xml.size()));
        test::MessageLog messages;
        node->ReadXml(reader);
        EXPECT_EQ(messages.codes, c.codes);
        if (c.firstWord != nullptr && !messages.texts.empty()) {
            EXPECT_NE(messages.texts[0].find(c.firstWord), std::string::npos) << messages.texts[0];
        }
        EXPECT_FALSE(IsErrorPending());
    }
    // What they know is taken all the same.
    CardsTemplate cards(base);
    const char* xml = "<columns value2=\"on\" date=\"on\"/><values decimals=\"4X\"/></template>";
    TextReader reader(xml, int64_t(std::strlen(xml)));
    test::MessageLog messages;
    cards.ReadXml(reader);
    EXPECT_TRUE(cards.Settings().columns[cards_column::kFirstValue + 1].shown);
    EXPECT_EQ(cards.Settings().ValueDecimals(base, 0), 4);
}

}  // namespace
}  // namespace vek
