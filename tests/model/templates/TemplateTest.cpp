// Tests of the template tree (finding, inserting, removing, walking), the shared definition keys of
// the analysis kinds and duplication through the stored definition.
#include "model/templates/Template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/templates/AnalysisTemplate.h"
#include "model/templates/KeptKindTemplate.h"
#include "model/base/Base.h"
#include "model/templates/TemplateTree.h"
#include "model/named/NamedObjects.h"
#include "model/named/Macro.h"
#include "model/dates/TimeScale.h"
#include "platform/FilePath.h"
#include "support/AnsweringUser.h"

namespace vek {
namespace {

// Copies the writer's buffered bytes into a std::string so expectations can compare whole outputs,
// including the "\r" that ends each written line.
std::string Written(const TextWriter& writer)
{
    return std::string(writer.BufferedBytes());
}

// Every node in pre-order as "path=kind".
std::vector<std::string> Tree(const Base& base)
{
    std::vector<std::string> nodes;
    String path;
    // The walk starts at the root's NextInTree and stops at the first node without a parent, so
    // after the last node it must come back to the root. An empty tree gives the root at once and
    // so no entries.
    for (Template* node = base.Templates().Root().NextInTree(); node->Parent() != nullptr; node = node->NextInTree()) {
        node->GetPathName(path);
        // The kind is written as its number; in the expectations below, groups show as 0, Cards as
        // 1 and Lines as 2.
        nodes.push_back(std::string(path.CStr()) + "=" + std::to_string(int32_t(node->Kind())));
    }
    return nodes;
}

// The sibling links of every group: forward chain, parent, and the backward ring (the first's
// previous is the last).
void ExpectLinksConsistent(const Template& group)
{
    // Holds the member seen before the current one, so each member's PreviousSibling can be
    // checked against it. At the end it holds the group's last member.
    const Template* last = nullptr;
    for (const Template* member = group.FirstChild(); member != nullptr; member = member->NextSibling()) {
        EXPECT_EQ(member->Parent(), &group);
        if (last != nullptr) {
            EXPECT_EQ(member->PreviousSibling(), last);
        }
        last = member;
        // Recurses into every member, groups and templates alike, so a whole tree is checked from
        // the root.
        ExpectLinksConsistent(*member);
    }
    if (group.FirstChild() != nullptr) {
        // The backward links form a ring, so in a group with one member that member is its own
        // previous sibling.
        EXPECT_EQ(group.FirstChild()->PreviousSibling(), last);
    }
}

Template* Insert(Base& base, TemplateKind kind, const char* path)
{
    // NewTemplate makes a template with no parent, and Insert places it by path. The result is
    // null when the path names nothing, as the "  :  " case shows.
    return base.Templates().Insert(base.NewTemplate(kind), path);
}

// The definition as the template writes it.
std::string Definition(const Template& node)
{
    TextWriter writer;
    node.WriteDefinition(writer);
    return Written(writer);
}

// Reads the key lines (after a header line, line 1) into the template: the first line the reader
// noted as not taken as written, 0 for none.
int64_t ReadKeys(Template& node, const std::string& keys, int32_t fileKind = 5)
{
    std::string text = "#C\tx\r" + keys;
    TextReader reader(text.data(), int64_t(text.size()));
    EXPECT_TRUE(reader.ReadLine());
    TemplateReadContext context;
    // The file kind picks the form the keys are read in. Kinds 6 and 7 accept the older spellings
    // ("xE-", "xE+") that kind 5 does not.
    context.fileKind = fileKind;
    node.ReadDefinition(reader, context);
    // Gives 0 when every line was taken as written, otherwise the number of the first line the
    // reader noted.
    return reader.FirstLineNotANumber();
}

class TemplateTest : public ::testing::Test {
protected:
    // The error state is shared beyond one test, so it is cleared before and after each test. An
    // error left pending by one case cannot then show in the next.
    void SetUp() override { ClearError(); }
    void TearDown() override { ClearError(); }

    // Each test gets its own Base, and with it its own template tree and its own kind defaults.
    Base base{FilePath(), 1};
};

TEST_F(TemplateTest, FactoryMakesEachKindAndTheDefaults)
{
    // The factory does not make every kind that has a letter. Subset has 'S' but no template,
    // groups have neither, and TemplateKind(7) is outside the table.
    struct Case {
        TemplateKind kind;
        bool made;
        char letter;
    } cases[] = {
        {TemplateKind::Group, false, 0},       {TemplateKind::Cards, true, 'C'},
        {TemplateKind::Lines, true, 'L'},      {TemplateKind::Components, true, 'P'},
        {TemplateKind::TimeFunctions, true, 'T'}, {TemplateKind::ComponentFunctions, true, 'R'},
        {TemplateKind::Subset, false, 'S'},    {TemplateKind::Card, true, 'K'},
        {TemplateKind(7), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int32_t(c.kind));
        std::unique_ptr<Template> made = base.NewTemplate(c.kind);
        EXPECT_EQ(made != nullptr, c.made);
        if (made != nullptr) {
            EXPECT_EQ(made->Kind(), c.kind);
            EXPECT_EQ(made->Parent(), nullptr);
        }
        EXPECT_EQ(TemplateHeaderLetter(c.kind), c.letter);
        // A default exists for exactly the kinds the factory makes.
        EXPECT_EQ(base.Templates().GetDefault(c.kind) != nullptr, c.made);
        TemplateKind back = TemplateKind::Group;
        // The letter lookup succeeds only for a nonzero letter. `back` only receives the kind, so
        // its starting value does not matter.
        EXPECT_EQ(TemplateKindFromLetter(c.letter, back), c.letter != 0);
    }
    Template* before = base.Templates().GetDefault(TemplateKind::Lines);
    // ResetDefault puts a new object in place of the old default, so a pointer taken from
    // GetDefault before the reset no longer names the default.
    base.Templates().ResetDefault(TemplateKind::Lines);
    EXPECT_NE(base.Templates().GetDefault(TemplateKind::Lines), nullptr);
    EXPECT_NE(base.Templates().GetDefault(TemplateKind::Lines), before);
}

// Each row inserts templates in order and gives the tree that results, in pre-order.
TEST_F(TemplateTest, InsertingBuildsSortedGroups)
{
    struct Case {
        const char* name;
        std::vector<const char*> paths;
        std::vector<std::string> tree;
    } cases[] = {
        {"sorted without case", {"b", "A", "c"}, {"A=1", "b=1", "c=1"}},
        {"groups made along the path", {"R: S: T"}, {"R=0", "R: S=0", "R: S: T=1"}},
        {"blanks and empty parts do not count", {"  R :S:  : T  ", "R: S: U"},
         {"R=0", "R: S=0", "R: S: T=1", "R: S: U=1"}},
        {"equal names go after the others", {"X", "x", "X"}, {"X=1", "x=1", "X=1"}},
        {"a template on the way becomes a group", {"A", "A: B"}, {"A=0", "A: A=1", "A: B=1"}},
        {"the same name gets a number", {"A", "A: A"}, {"A=0", "A: A=1", "A: A 1=1"}},
        {"deeper under a template", {"A", "A: B: C"}, {"A=0", "A: A=1", "A: B=0", "A: B: C=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty tree. The root stays: RemoveAll clears only what is under
        // it.
        base.Templates().RemoveAll();
        // Every path is inserted as Cards, so every template node in the expected trees shows kind
        // 1. Names are compared without case: "A" sorts before "b", and of "X", "x", "X" each
        // later one goes after the earlier. A name met again in the same group gets a number ("A:
        // A 1").
        for (const char* path : c.paths)
            ASSERT_NE(Insert(base, TemplateKind::Cards, path), nullptr) << path;
        EXPECT_EQ(Tree(base), c.tree);
        ExpectLinksConsistent(base.Templates().Root());
    }
    base.Templates().RemoveAll();
    // A path made only of blanks and colons has no name part, so Insert makes nothing and the root
    // stays without members.
    EXPECT_EQ(Insert(base, TemplateKind::Cards, "  :  "), nullptr);
    EXPECT_EQ(base.Templates().Root().FirstChild(), nullptr);
}

TEST_F(TemplateTest, FindingByPath)
{
    Template* first = Insert(base, TemplateKind::Cards, "Reports: Sales");
    // This name differs from the first only in case, so both live in the one group "Reports". A
    // search by path finds the first one inserted.
    Template* second = Insert(base, TemplateKind::Lines, "Reports: sales");
    Insert(base, TemplateKind::Components, "Reports: Zeta");
    struct Case {
        const char* path;
        Template* node;
        const char* remainder;  // of FindTemplatePath from the root
    } cases[] = {
        {"Reports: Sales", first, ""},
        {"  reports :SALES  ", first, ""},
        {"Reports", first->Parent(), ""},
        {"Reports: Missing: Deep", nullptr, "Missing: Deep"},
        {"Other", nullptr, "Other"},
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(base.FindTemplate(c.path), c.node);
        String remainder;
        // A null start searches from the root. The remainder is the part of the path left after
        // the deepest node matched: "Reports: Missing: Deep" matches Reports and leaves "Missing:
        // Deep". An empty path leaves an empty remainder.
        base.Templates().FindPath(nullptr, c.path, remainder);
        EXPECT_STREQ(remainder.CStr(), c.remainder);
    }
    EXPECT_NE(second, first);
    EXPECT_EQ(first->ComparePath("REPORTS: SALES"), 0);
    // The comparison goes part by part: "Sales" sorts before "T", so the result is negative.
    EXPECT_LT(first->ComparePath("Reports: T"), 0);
    // IsWithin(a, b) asks whether b lies under a, and a node counts as within itself.
    EXPECT_TRUE(Template::IsWithin(first->Parent(), second));
    EXPECT_TRUE(Template::IsWithin(second, second));
    EXPECT_FALSE(Template::IsWithin(second, first));
    // Count gives 3, so the "Reports" group is not counted among the templates. The memory
    // estimate is pinned at 4 * 224.
    EXPECT_EQ(base.Templates().Count(), 3);
    EXPECT_EQ(base.Templates().EstimateMemory(), 4 * 224);
}

TEST_F(TemplateTest, RemovingPrunesEmptyGroupsButNeverTheRoot)
{
    Template* deep = Insert(base, TemplateKind::Cards, "A: B: C");
    Insert(base, TemplateKind::Cards, "A: D");
    // Removing C leaves group B empty, so B goes too. A keeps its member D and stays.
    base.Templates().Remove(deep);
    EXPECT_EQ(Tree(base), (std::vector<std::string>{"A=0", "A: D=1"}));
    // D was A's last member, so A is pruned as well and the tree is empty.
    base.Templates().Remove(base.FindTemplate("A: D"));
    EXPECT_TRUE(Tree(base).empty());
    // Remove is given the root here and leaves the tree as it is.
    base.Templates().Remove(&base.Templates().Root());  // nothing
    ExpectLinksConsistent(base.Templates().Root());

    for (const char* path : {"Keep: one", "Drop: one", "Drop: two", "Dropped", "Other: Drop"})
        Insert(base, TemplateKind::Lines, path);
    // The pattern is matched against whole paths from the top, so "Other: Drop" does not match.
    // The group "Drop" counts once, together with its two members.
    EXPECT_EQ(base.Templates().RemoveMatching("\\Drop*"), 2);  // the group "Drop" with its members, "Dropped"
    EXPECT_EQ(Tree(base), (std::vector<std::string>{"Keep=0", "Keep: one=2", "Other=0", "Other: Drop=2"}));
    // An empty pattern matches nothing.
    EXPECT_EQ(base.Templates().RemoveMatching(""), 0);

    // Only nodes present now are marked. The two templates inserted after this, and the group
    // "New" made for one of them, stay unmarked.
    base.Templates().MarkAll(true);
    Insert(base, TemplateKind::Lines, "Keep: new");
    Insert(base, TemplateKind::Lines, "New: one");
    // Drops the unmarked nodes. "Keep" stays because it was marked, and "New" goes along with its
    // one template, so the tree is back to what it was before the marking.
    base.Templates().RemoveUnmarked();
    EXPECT_EQ(Tree(base), (std::vector<std::string>{"Keep=0", "Keep: one=2", "Other=0", "Other: Drop=2"}));
    ExpectLinksConsistent(base.Templates().Root());
}

TEST_F(TemplateTest, ListingWithGroupAndFilter)
{
    for (const char* path : {"Sales: Cards", "Sales: Lines", "Trends: Time"})
        Insert(base, TemplateKind::Cards, path);
    struct Case {
        const char* group;
        const char* pattern;
        const char* rows;
    } cases[] = {
        {nullptr, nullptr, "Cards\tSales: Cards\rCards\tSales: Lines\rCards\tTrends: Time\r"},
        {"Sales", nullptr, "Cards\tSales: Cards\rCards\tSales: Lines\r"},
        {"Missing", nullptr, "Cards\tSales: Cards\rCards\tSales: Lines\rCards\tTrends: Time\r"},
        {nullptr, "\\*time", "Cards\tTrends: Time\r"},
        {nullptr, "s:L", "Cards\tSales: Lines\r"},  // also without the blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern != nullptr ? c.pattern : (c.group != nullptr ? c.group : "all"));
        TemplateNameFilter filter;
        filter.SetPattern(c.pattern);
        TextWriter writer;
        // Each listed row is the kind's name, a tab, the path and "\r". A group that does not
        // exist lists everything, as the "Missing" case shows.
        base.Templates().List(writer, c.group, filter);
        EXPECT_EQ(Written(writer), c.rows);
    }
}

TEST_F(TemplateTest, DefaultsWriteOnlyTheirHeaderEncodingAndThousandsSeparator)
{
    // A kind that writes no keys of its own at its defaults (the cards kind writes its columns): the
    // placeholder of a kind whose own keys no code reads.
    Template* functions = base.Templates().Insert(
        std::make_unique<KeptKindTemplate>(TemplateKind::ComponentFunctions, base), "Group: Mine");
    EXPECT_EQ(Definition(*functions), "#R\tGroup: Mine\rxeE\tUTF-8\rxem\t#1\r");
    // The Card default is not in the tree, so its header has no path, and at its defaults it
    // writes no keys at all.
    EXPECT_EQ(Definition(*base.Templates().GetDefault(TemplateKind::Card)), "#K\r");
}

// Reading key lines and writing them back: each row gives keys read into a new components template
// (the placeholder of a kind whose own keys are kept as read), what they set, and the definition written from it.
TEST_F(TemplateTest, SharedKeysReadAndWriteBack)
{
    // What is read is written back as it came, or its line is noted (the file reader tells it).
    struct Case {
        const char* name;
        const char* keys;
        int32_t fileKind;
        const char* written;  // after the header line
        int64_t noted;        // the first line noted (the header is line 1), 0 for none
    } cases[] = {
        {"defaults", "", 5, "xeE\tUTF-8\rxem\t#1\r", 0},
        {"field separator and quote at their defaults are not written", "xef\t#9\rxeq\t#1\r", 5,
         "xeE\tUTF-8\rxem\t#1\r", 0},
        {"char codes", "xed\t##\rxem\t#B\rxef\t#F\rxeq\t#300\rxen\t#4464\r", 5,
         "xeE\tUTF-8\rxed\t##\rxem\t#B\rxef\t#F\rxeq\t#300\rxen\t#4464\r", 0},
        // A line not taken as written sets nothing (its setting keeps its default).
        {"a char code beyond 65535 sets nothing", "xen\t#70000\r", 5, "xeE\tUTF-8\rxem\t#1\r", 2},
        {"a char code that does not parse sets nothing", "xem\t#x1\r", 5, "xeE\tUTF-8\rxem\t#1\r", 2},
        // Regression: a thousands separator of 0 (the system's) was not written and read back as 1.
        {"thousands separator 0 comes back as 0", "xem\t#0\r", 5, "xeE\tUTF-8\rxem\t#0\r", 0},
        {"page flags and mode", "xpt\rxpp\ta\rxpm\r", 5, "xpt\rxpm\rxpp\ta\rxeE\tUTF-8\rxem\t#1\r", 0},
        {"xpw clears page flag t; an unknown mode leaves it", "xpw\rxpp\tq\r", 5, "xpt\rxeE\tUTF-8\rxem\t#1\r", 3},
        {"encoding by another of its names", "xeE\t mac-roman \r", 5, "xeE\tMacRoman\rxem\t#1\r", 0},
        {"a text that only begins as an encoding's name", "xeE\tMacRomanx\r", 5, "xeE\tUTF-8\rxem\t#1\r", 2},
        {"unknown encoding", "xeE\tKlingon\r", 5, "xeE\tUTF-8\rxem\t#1\r", 2},
        {"older file kind: xE- and the inverted export flag t", "xE-\r", 7,
         "xE\t37\rxeE\tUTF-8\rxet\rxem\t#1\r", 0},
        {"window and flags", "xo\rxc\rxz\rxw\rxP\t1\t-2\rxS\t300\t0\rxE\t5\rxT\t6\rxM\t70\r", 5,
         "xo\rxc\rxz\rxw\rxP\t1\t-2\rxS\t300\t0\rxE\t5\rxT\t6\rxM\t70\rxeE\tUTF-8\rxem\t#1\r", 0},
        {"out-of-range values are left", "xP\t70000\t1\r", 5, "xeE\tUTF-8\rxem\t#1\r", 2},
        {"a number in another form", "xM\t070\r", 5, "xeE\tUTF-8\rxem\t#1\r", 2},
        {"numbers at their defaults, which the writer leaves out", "xo\rxE\t0\rxP\t0\t0\rxeW\t0\r", 5,
         "xo\rxeE\tUTF-8\rxem\t#1\r", 0},
        {"a number missing", "xS\t300\r", 5, "xeE\tUTF-8\rxem\t#1\r", 2},
        {"export flags", "xek\rxet\rxes\rxee\rxer\rxeh\rxea\rxeu\rxe&\rxel\rxew\rxeW\t9\rxeH\t8\r", 5,
         "xeE\tUTF-8\rxew\rxeW\t9\rxeH\t8\rxet\rxes\rxee\rxer\rxeh\rxea\rxem\t#1\rxek\rxeu\rxe&\rxel\r", 0},
        {"subset references in their place and repeated, unknown x keys dropped",
         "xo\rsn\tone\rsf\tA\rsn\ttwo\rsf\tB\rxLz\t1\r", 5,
         "xo\rsn\tone\rsf\tA\rsn\ttwo\rsf\tB\rxeE\tUTF-8\rxem\t#1\r", 7},
        {"an unknown key", "xq\rxo\r", 5, "xo\rxeE\tUTF-8\rxem\t#1\r", 2},
        {"a key with a letter too many", "xoo\r", 5, "xeE\tUTF-8\rxem\t#1\r", 2},
        {"a key given twice keeps the first", "xM\t70\rxo\rxM\t80\r", 5, "xo\rxM\t70\rxeE\tUTF-8\rxem\t#1\r", 4},
        {"a field left over sets nothing", "xo\tx9\rxM\t70\t80\r", 5, "xeE\tUTF-8\rxem\t#1\r", 2},
        {"a flag key given twice in the older form is taken", "xo\rxo\r", 7, "xo\rxeE\tUTF-8\rxet\rxem\t#1\r", 0},
        {"kind lines after the shared keys, kept however often, empty lines skipped", "W\t1\r\rxo\rW\t1\r", 5,
         "xo\rxeE\tUTF-8\rxem\t#1\rW\t1\rW\t1\r", 0},
        {"notes with line breaks and tabs", "xN\tone\x03two\x04three\r", 5,
         "xeE\tUTF-8\rxem\t#1\rxN\tone\x03two\x04three\r", 0},
        {"empty notes are none", "xN\t\r", 5, "xeE\tUTF-8\rxem\t#1\r", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh template for each case, so no setting is carried from one case into the next.
        std::unique_ptr<Template> made = std::make_unique<KeptKindTemplate>(TemplateKind::ComponentFunctions, base);
        EXPECT_EQ(ReadKeys(*made, c.keys, c.fileKind), c.noted);
        // The template is loose, so its header is "#R" with no path.
        EXPECT_EQ(Definition(*made), std::string("#R\r") + c.written);
    }
    auto* cards = static_cast<AnalysisTemplate*>(base.NewTemplate(TemplateKind::Cards).release());
    // The released pointer is owned again at once, so the template is freed at the end of the
    // test.
    std::unique_ptr<Template> owner(cards);
    ReadKeys(*cards, "xef\t,\rxpp\ta\rxE-\r", 7);
    // The separator given as the character "," is stored as its code, 44.
    EXPECT_EQ(cards->Export().fieldSeparator, 44);
    EXPECT_EQ(cards->Page().mode, 1);
    // In file kind 7, "xE-" sets displayE to 37 and turns the export window-title flag on. The
    // same key in the first table writes back as "xE 37" and "xet".
    EXPECT_EQ(cards->displayE, 37);
    EXPECT_TRUE(cards->Export().windowTitle);
    // In file kind 6, "xE+" sets displayE back to 0.
    ReadKeys(*cards, "xE+\r", 6);
    EXPECT_EQ(cards->displayE, 0);
    // With no width read, GetWidthM gives back its argument. After ApplyKindDefaults below,
    // GetWidthM(7) gives the stored 300.
    EXPECT_EQ(cards->GetWidthM(99), 99);
}

TEST_F(TemplateTest, LayoutBlocksRoundTripAsCompressedHex)
{
    std::unique_ptr<Template> made = base.NewTemplate(TemplateKind::Lines);
    auto& lines = static_cast<AnalysisTemplate&>(*made);
    // Zero runs and repeated bytes give the writer's compressed form something to shorten. The
    // expected "*" after the key marks that form.
    const uint8_t bytes[] = {0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 255, 'a', 'a', 'a', 'a'};
    lines.Page().layoutM.reset(static_cast<uint8_t*>(MemAllocCopy(bytes, int32_t(sizeof bytes))));
    std::string text = Definition(lines);
    EXPECT_NE(text.find("xLm\t*"), std::string::npos);

    // Duplicate without a path gives back an owned template outside the tree. It is made from the
    // written definition, so the block must survive writing and reading.
    std::unique_ptr<Template> copy = base.Templates().Duplicate(lines);
    ASSERT_NE(copy, nullptr);
    auto& copied = static_cast<AnalysisTemplate&>(*copy);
    ASSERT_NE(copied.Page().layoutM, nullptr);
    ASSERT_EQ(MemBlockSize(copied.Page().layoutM.get()), int32_t(sizeof bytes));
    EXPECT_EQ(std::memcmp(copied.Page().layoutM.get(), bytes, sizeof bytes), 0);
    // Only layoutM was set, and the copy has no block for any layout key it did not get.
    EXPECT_EQ(copied.Page().layoutC, nullptr);

    // The older zero-run form: "c" is three zero bytes. A damaged hex field leaves no block.
    ReadKeys(copied, "xLc\tc0A\rxLw\t*0G\r");
    ASSERT_NE(copied.Page().layoutC, nullptr);
    // Four bytes: the three zero bytes of "c", then 0x0A at index 3.
    EXPECT_EQ(MemBlockSize(copied.Page().layoutC.get()), 4);
    EXPECT_EQ(copied.Page().layoutC.get()[3], 0x0A);
    EXPECT_EQ(copied.Page().layoutW, nullptr);
}

TEST_F(TemplateTest, DuplicatingThroughTheDefinition)
{
    Template* source = Insert(base, TemplateKind::Components, "Reports: Source");
    ReadKeys(*source, "xo\rxS\t200\t300\rsG\tLarge\rxeE\tPC-8\rxN\tnote\rBD1\t1910\r");
    // Keeps everything after the header and path, so the copy's whole definition can be checked
    // against the source's. This includes the subset line and the kind line "BD1".
    std::string keys = Definition(*source).substr(std::string("#P\tReports: Source").size());

    Template* copy = base.Templates().Duplicate(*source, "Reports: Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Kind(), TemplateKind::Components);
    // Only the path in the header differs: every key, note and kind line came through the
    // definition.
    EXPECT_EQ(Definition(*copy), "#P\tReports: Copy" + keys);
    // A path that names a node already makes nothing.
    EXPECT_EQ(base.Templates().Duplicate(*source, "reports: copy"), nullptr);
    // "Reports" is already the group holding the source, so no template is made there.
    EXPECT_EQ(base.Templates().Duplicate(*source, "Reports"), nullptr);
    // Neither failed call added anything: the tree holds the source and "Reports: Copy".
    EXPECT_EQ(base.Templates().Count(), 2);
    // Outside the tree.
    std::unique_ptr<Template> loose = base.Templates().Duplicate(*source);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->Parent(), nullptr);
    // The root is a group, and a group writes no definition to copy from.
    EXPECT_EQ(base.Templates().Duplicate(base.Templates().Root()), nullptr);  // a group has no definition
}

TEST_F(TemplateTest, ApplyKindDefaultsCopiesTheDefaultsSettings)
{
    auto& defaults = static_cast<AnalysisTemplate&>(*base.Templates().GetDefault(TemplateKind::Cards));
    // Sets the Cards default through its keys, so ApplyKindDefaults below has values to copy.
    ReadKeys(defaults, "xP\t5\t6\rxS\t100\t200\rxE\t1\rxT\t2\rxM\t300\rxo\rxex\rxpm\r");
    std::unique_ptr<Template> made = base.NewTemplate(TemplateKind::Cards);
    auto& cards = static_cast<AnalysisTemplate&>(*made);
    // Copies from the kind's default into this template: the size from xS gives bottom 100 and
    // right 200, and xM gives widthM 300, while top stays 0.
    cards.ApplyKindDefaults();
    EXPECT_EQ(cards.top, 0);
    EXPECT_EQ(cards.bottom, 100);
    EXPECT_EQ(cards.right, 200);
    EXPECT_EQ(cards.widthM, 300);
    EXPECT_EQ(cards.GetWidthM(7), 300);
    EXPECT_FALSE(cards.autoOpen);
    EXPECT_TRUE(cards.flagC);
    EXPECT_EQ(cards.Export().format, 2);
    EXPECT_TRUE(cards.Page().flagM);
}

TEST_F(TemplateTest, ExportOptionsFromXmlAttributes)
{
    struct Case {
        const char* tag;
        int32_t format;
        int32_t decimal;
        int32_t thousands;
        bool headers;
        int32_t told = 0;     // how many values were told as bad (3902)
        int32_t unknown = 0;  // how many attribute names were told as unknown (3901)
    } cases[] = {
        {"<export-options format=\"HTML\" headers=\"off\">", 1, 0, 7, false},
        // Regression: a format this program does not write was dropped in silence.
        {"<export-options FORMAT=\"pdf\" thousep=\"\" decsep=\" \">", 0, 0, 1, true, 2},
        // Regression: an on/off value that is neither was dropped in silence.
        {"<export-options format=\"xml\" thousep=\" \" decsep=\",\" headers=\"maybe\">", 2, 44, 32, true, 1},
        {"<export-options wintitle=\"yes\" notes=\"1\" Definition=\"ON\" coltitles=\"\" datarows=\"Off\">", 0, 0, 7,
         true, 3},
        // A digit, a sign or "e" would read as part of the numbers: the separators stay.
        {"<export-options thousep=\"3\" decsep=\"E\">", 0, 0, 7, true, 2},
        // Regression: a separator's characters after its first were dropped in silence.
        {"<export-options decsep=\",x\" thousep=\"  \">", 0, 0, 7, true, 2},
        {"<export-options decsep=\"\xC2\xB7\" thousep=\"\xE2\x80\xAF\">", 0, 0xB7, 0x202F, true},
        // Regression: an attribute name the element does not have ("formt") passed in silence.
        {"<export-options formt=\"html\" headers=\"off\" colour=\"red\">", 0, 0, 7, false, 0, 2},
        // Attributes on the lines after the name are the element's, as XML says.
        {"<export-options\nformat=\"html\"\r\n  headers=\"off\">", 1, 0, 7, false},
    };
    // With this on, bad values and unknown attribute names are told to the user as messages rather
    // than passed over. It is turned off again after the cases.
    base.SetReportsXmlErrors(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ExportOptions options;
        // A value no attribute sets. Cases that expect 7 show the reader left the thousands
        // separator alone.
        options.thousandsSeparator = 7;
        TextReader reader(c.tag, int64_t(std::strlen(c.tag)));
        // Moves the reader onto the element's tag, which is where ReadXmlAttributes expects to
        // start.
        ASSERT_TRUE(reader.NextMarkupToken());
        // Collects the code of each message told during the read, answering each with 0.
        test::AnsweringUser messages(0);
        options.ReadXmlAttributes(reader, base);
        EXPECT_EQ(options.format, c.format);
        EXPECT_EQ(options.decimalSeparator, c.decimal);
        // "," gives 44 and " " gives 32 in the xml case. A separator written as multi-byte UTF-8
        // is taken as one code point, as the 0xB7 and 0x202F expectations show.
        EXPECT_EQ(options.thousandsSeparator, c.thousands);
        EXPECT_EQ(options.headers, c.headers);
        EXPECT_EQ(std::count(messages.codes.begin(), messages.codes.end(), message::kXmlBadValue), c.told);
        EXPECT_EQ(std::count(messages.codes.begin(), messages.codes.end(), message::kXmlUnknownWord), c.unknown);
        // No other messages may appear beyond the counted bad values and unknown names.
        EXPECT_EQ(messages.codes.size(), size_t(c.told + c.unknown));
        // The problems are only told to the user; none of them leaves an error pending.
        EXPECT_FALSE(IsErrorPending());
    }
    base.SetReportsXmlErrors(false);
}

TEST_F(TemplateTest, CharCodesAndChartKeys)
{
    struct Case {
        int32_t code;
        const char* written;
        int32_t readBack;
    } cases[] = {
        {35, "##", 35}, {160, "#B", 160}, {2, "#F", 2}, {33, "!", 33}, {127, "\x7f", 127},
        {32, "#32", 32}, {0, "#0", 0},    {128, "#128", 128}, {65535, "#65535", 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TextWriter writer;
        // The spelling depends on the code: "#" is doubled, 160 and 2 get letter forms, "!" and
        // the byte 127 are written as they are, and 0, 32, 128 and 65535 are written as "#" and a
        // decimal number.
        WriteCharCode(writer, "k", c.code);
        EXPECT_EQ(Written(writer), std::string("k\t") + c.written + "\r");
        std::string line = Written(writer);
        TextReader reader(line.data(), int64_t(line.size()));
        ASSERT_TRUE(reader.ReadLine());
        ASSERT_TRUE(reader.NextField());
        // Each written spelling must read back to its code.
        EXPECT_EQ(ReadCharCode(reader), c.readBack);
    }
    // Each spelling of a code reads to it without a word ("#" and its number as numbers are written);
    // a field that holds more than the code it gives, or none, is noted.
    const std::pair<const char*, int32_t> spellings[] = {{"#2", 2}, {"#35", 35}, {"#160", 160}, {"#44", 44}, {"#65", 65}};
    for (const auto& [field, code] : spellings) {
        SCOPED_TRACE(field);
        std::string line = std::string("k\t") + field;
        TextReader reader(line.data(), int64_t(line.size()));
        ASSERT_TRUE(reader.ReadLine());
        ASSERT_TRUE(reader.NextField());
        // The decimal form is accepted even for codes the writer spells another way: 2 is written
        // "#F" and 160 "#B", yet "#2" and "#160" read to 2 and 160.
        EXPECT_EQ(ReadCharCode(reader), code);
        EXPECT_EQ(reader.FirstLineNotANumber(), 0);
    }
    for (const char* field : {"#035", "#2x", "#70000", "\xC3\xA9", "ab", "#", ""}) {
        SCOPED_TRACE(field);
        std::string line = std::string("k\t") + field;
        TextReader reader(line.data(), int64_t(line.size()));
        ASSERT_TRUE(reader.ReadLine());
        ASSERT_TRUE(reader.NextField());
        (void)ReadCharCode(reader);
        EXPECT_EQ(reader.FirstLineNotANumber(), 1);
    }
    struct ChartLine {
        const char* line;
        bool noted;
    } chartLines[] = {
        {"Gx\tX", false}, {"Gy\t+", false}, {"Gx\tq", true}, {"Gx\tXa", true}, {"Gy\t", true},
        // The defaults, which the writer leaves out, read as stated.
        {"Gx\t-", false}, {"Gy\t-", false},
    };
    ChartOptions chart;
    for (const ChartLine& c : chartLines) {
        SCOPED_TRACE(c.line);
        std::string text(c.line);
        TextReader reader(text.data(), int64_t(text.size()));
        ASSERT_TRUE(reader.ReadLine());
        ASSERT_TRUE(reader.NextField());
        // ReadKeyLine gets the key token and reads its value from the same reader. The same chart
        // object takes every line in turn.
        chart.ReadKeyLine(std::string_view(reader.Token(), size_t(reader.TokenLength())), reader);
        EXPECT_EQ(reader.FirstLineNotANumber() != 0, c.noted);
        // The lines that were taken as written leave the chart they name (a default none).
        if (!c.noted) {
            TextWriter one;
            chart.Write(one);
            const std::string line(c.line);
            // A default value ("-") is not written back, so its line must be absent from the
            // output. Every other line that was taken must be present.
            EXPECT_EQ(Written(one).find(line + "\r") != std::string::npos, line.back() != '-') << Written(one);
        }
    }
    chart = ChartOptions();
    // The rejected "Gx q" comes after "Gx X", and the expected output shows Gx still X.
    for (const char* line : {"Gx\tX", "Gy\t+", "Gx\tq"}) {
        std::string text(line);
        TextReader reader(text.data(), int64_t(text.size()));
        ASSERT_TRUE(reader.ReadLine());
        ASSERT_TRUE(reader.NextField());
        chart.ReadKeyLine(std::string_view(reader.Token(), size_t(reader.TokenLength())), reader);
    }
    TextWriter writer;
    chart.Write(writer);
    EXPECT_EQ(Written(writer), "Gx\tX\rGy\t+\r");
    TextWriter view;
    // The two calls together write the single line "WP".
    WriteViewLetter(view, 3);
    WriteViewLetter(view, 5);
    EXPECT_EQ(Written(view), "WP\r");
}

TEST_F(TemplateTest, LinkCodesAndOptions)
{
    Template* node = Insert(base, TemplateKind::Cards, "Group: Name");
    String code;
    node->GetLinkCode(code);
    // The code is four characters long, and the link path contains ":" followed by that code.
    EXPECT_EQ(code.Length(), 4);
    String path;
    node->GetLinkPath(path);
    // The length is pinned at 14 for this template's path "Group: Name".
    EXPECT_EQ(path.Length(), 4 + 5 + 5);
    EXPECT_NE(std::string(path.CStr()).find(std::string(":") + code.CStr()), std::string::npos);
    // Cards gives "cards", not "templates".
    EXPECT_STREQ(node->GetTypeCode(), "cards");
    node->SetOption("notestext", "Hello");
    EXPECT_STREQ(static_cast<AnalysisTemplate*>(node)->NotesText(), "Hello");
    // A second call spelled "NotesText" leaves the text "Hello" in place.
    node->SetOption("NotesText", "ignored");
    EXPECT_STREQ(static_cast<AnalysisTemplate*>(node)->NotesText(), "Hello");
}

// A path deeper than groups may nest keeps its rest in the template's name: nothing is lost.
TEST_F(TemplateTest, DeepPathsStopAtTheDepthLimit)
{
    std::string path;
    for (int32_t i = 0; i < 70; ++i)
        path += (i > 0 ? ": g" : "g") + std::to_string(i);
    Template* node = Insert(base, TemplateKind::Cards, path.c_str());
    ASSERT_NE(node, nullptr);
    int32_t depth = 0;
    for (const Template* up = node; up->Parent() != nullptr; up = up->Parent())
        ++depth;
    // There are 64 steps up to the root, so the template sits under 63 groups, g0 to g62. Since
    // its full path below still reads back whole, the parts from g63 on are kept in its own name.
    EXPECT_EQ(depth, 64);
    String name;
    node->GetPathName(name);
    EXPECT_EQ(std::string(name.View()), path);
}

// The menu records what it is given: "[" and the title for a submenu, "]" at its end, the titles of
// template items (a "*" for a checked one).
class RecordingTemplateMenu : public ObjectMenu {
public:
    explicit RecordingTemplateMenu(std::vector<std::string>& log) : log(log) {}
    // Returning null makes every submenu a new one, which AddSubmenu then records.
    ObjectMenu* FindSubmenu(std::string_view) override { return nullptr; }
    ObjectMenu* AddSubmenu(std::string_view title) override
    {
        log.push_back("[" + std::string(title));
        // The submenus are owned here so the pointers handed back stay valid while building. They
        // share the one log, so entries keep the order of the calls.
        submenus.push_back(std::make_unique<RecordingTemplateMenu>(log));
        return submenus.back().get();
    }
    void AddMacroItem(Macro&, MacroItemAction, std::string_view) override {}
    void AddTimeScaleItem(TimeScale&) override {}
    void AddTemplateItem(Template&, std::string_view title, bool checked) override
    {
        log.push_back(std::string(title) + (checked ? "*" : ""));
    }

private:
    std::vector<std::string>& log;
    std::vector<std::unique_ptr<RecordingTemplateMenu>> submenus;
};

TEST_F(TemplateTest, TemplateMenusFollowTheTree)
{
    Insert(base, TemplateKind::Cards, "B: Two");
    Insert(base, TemplateKind::Lines, "A");
    // Marks this template so its menu item is given as checked.
    Insert(base, TemplateKind::Lines, "B: One")->SetMenuMark(true);
    std::vector<std::string> log;
    RecordingTemplateMenu menu(log);
    base.Templates().BuildMenus(menu);
    // Items follow the tree's sorted order: the template "A" at the top, then the group B as a
    // submenu holding "One" (checked) before "Two".
    EXPECT_EQ(log, (std::vector<std::string>{"A", "[B", "One*", "Two"}));
}

}  // namespace
}  // namespace vek
