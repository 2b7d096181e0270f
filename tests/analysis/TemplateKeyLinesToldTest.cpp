// The analysis kinds' own key lines are taken as written or told: each value out of its range or set,
// each field too many or too few, and each line that would come back otherwise at the next save
// (merged, completed, reordered) is noted on the reader at its line, which a base file's reader
// tells as damage. Lines as the writers write them are taken without a word.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/CompiledSelection.h"
#include "analysis/cardlayout/CardTemplate.h"
#include "analysis/cards/CardsTemplate.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/memory/BitSet.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using MakeTemplate = std::function<std::unique_ptr<Template>(Base&)>;

template <class Kind>
MakeTemplate Make()
{
    return [](Base& base) { return std::make_unique<Kind>(base); };
}

// Reads the key lines after a header line as today's text base holds them: the number (from 1) of
// the first key line noted on the reader, 0 when every line was taken as written.
int64_t FirstNotedKeyLine(Template& definition, const std::vector<std::string>& lines,
                          const TemplateReadContext& context = TemplateReadContext())
{
    std::string text = "#T\tx\r";
    for (const std::string& line : lines)
        text += line + "\r";
    text += "#T\tnext\r";
    TextReader reader(text.data(), int64_t(text.size()));
    if (!reader.ReadLine())
        return -1;
    definition.ReadDefinition(reader, context);
    return reader.FirstLineNotANumber() > 0 ? reader.FirstLineNotANumber() - 1 : 0;
}

class TemplateKeyLinesToldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        base.SetValueCount(3);
    }
    void TearDown() override { ClearError(); }

    Base base{FilePath(), 1};
};

TEST_F(TemplateKeyLinesToldTest, EachKindTellsTheLineItCannotTakeAsWritten)
{
    struct Case {
        const char* name;
        MakeTemplate make;
        std::vector<std::string> lines;
        int64_t told;  // the key line (from 1) told, 0 for none
    } cases[] = {
        // The level definition of the hierarchical kinds.
        {"levels as written", Make<ComponentsTemplate>(), {"P\t2\t3", "K\tFZ3N-\tHAAGT"}, 0},
        {"a dimension beyond 32", Make<ComponentsTemplate>(), {"P\t99\t3"}, 1},
        {"a dimension beyond 32 after one within", Make<ComponentsTemplate>(), {"P\t2\t40"}, 1},
        {"a fifth level", Make<ComponentsTemplate>(), {"P\t2\t3\t4\t5\t6"}, 1},
        {"a dimension written otherwise", Make<ComponentsTemplate>(), {"P\t02"}, 1},
        {"an option letter of no option", Make<ComponentsTemplate>(), {"K\tXXXX?"}, 1},
        {"a depth beyond eight", Make<ComponentsTemplate>(), {"K\tHU9B-"}, 1},
        {"component functions' levels", Make<ComponentFunctionsTemplate>(), {"PD\t99\t2"}, 1},
        {"component functions' options", Make<ComponentFunctionsTemplate>(), {"PD\t2", "K\tHUA--\tZZZZZ"}, 2},
        // The components kind's own keys.
        {"a column of no value", Make<ComponentsTemplate>(), {"QX\tVBQS\t40\t3"}, 1},
        {"a column as written", Make<ComponentsTemplate>(), {"QK\tVBQS\t40\t3"}, 0},
        {"a column width the writer leaves out", Make<ComponentsTemplate>(), {"QK\tVBQS\t15\t3"}, 1},
        {"a value field beyond the base's", Make<ComponentsTemplate>(), {"F\tD"}, 1},
        {"a percentage letter of none", Make<ComponentsTemplate>(), {"%X"}, 1},
        {"a field after a key of none", Make<ComponentsTemplate>(), {"ZC\tx9"}, 1},
        {"a sort of four letters", Make<ComponentsTemplate>(), {"S\tDRNx"}, 1},
        {"a sort's value column of no value", Make<ComponentsTemplate>(), {"S\tDxN"}, 1},
        {"a column's flag given twice", Make<ComponentsTemplate>(), {"QK\tVvBS"}, 1},
        {"a column's flag of none", Make<ComponentsTemplate>(), {"QK\tVBX"}, 1},
        {"options of six letters", Make<ComponentsTemplate>(), {"K\tHUAB-X"}, 1},
        {"a depth of 0", Make<ComponentsTemplate>(), {"K\tHU0"}, 1},
        {"a sort as written", Make<ComponentsTemplate>(), {"S\tD-R"}, 0},
        {"a width with a sign", Make<ComponentsTemplate>(), {"wD\t+20"}, 1},
        {"a view letter of none", Make<ComponentsTemplate>(), {"WX"}, 1},
        // The function kinds' rows and columns.
        {"a column named twice", Make<ComponentFunctionsTemplate>(), {"VN\tA", "VN\tA"}, 2},
        {"a display item twice", Make<ComponentFunctionsTemplate>(),
         {"VN\tA", "VZ\tD2\tC-\tcD\tV+\tB+\tR-\tR-"}, 2},
        {"a display line as written", Make<ComponentFunctionsTemplate>(), {"VN\tA", "VZ\tD2\tC-\tcD\tV+\tB+\tR-"}, 0},
        {"a width the writer leaves out", Make<ComponentFunctionsTemplate>(), {"PW\t10"}, 1},
        {"the default width", Make<ComponentFunctionsTemplate>(), {"PW\t136"}, 1},
        {"an axis date written otherwise", Make<TimeFunctionsTemplate>(), {"K\t24011\t240310"}, 1},
        {"an axis as written", Make<TimeFunctionsTemplate>(), {"K\t240115\t240310"}, 0},
        {"a scale number written otherwise", Make<TimeFunctionsTemplate>(), {"SM\t1.50"}, 1},
        {"a scale number as written", Make<TimeFunctionsTemplate>(), {"SM\t1.5"}, 0},
        {"the layout letter in its key", Make<TimeFunctionsTemplate>(), {"LT"}, 1},
        {"a period width the writer leaves out", Make<TimeFunctionsTemplate>(), {"PW\t20"}, 1},
        {"a shift of none", Make<TimeFunctionsTemplate>(), {"VN\tA", "VT\tx"}, 2},
        // A display line is a set of settings: any order, an item left out at its default; but each
        // item once, and known.
        {"a row's display items in another order", Make<TimeFunctionsTemplate>(),
         {"FN\tB", "FZ\tC-\tD0\tw1\tV+\tB-\tR-\tS-"}, 0},
        {"a row's display items left out", Make<TimeFunctionsTemplate>(), {"VN\tA", "VZ\tS+"}, 0},
        {"a row's display item twice", Make<TimeFunctionsTemplate>(), {"VN\tA", "VZ\tS+\tD0\tS-"}, 2},
        {"a row's display item of none", Make<TimeFunctionsTemplate>(), {"VN\tA", "VZ\tD0\tX+"}, 2},
        {"a column's display items left out", Make<ComponentFunctionsTemplate>(), {"FN\tB", "FZ"}, 0},
        // Each row's and column's keys once in it; the next row has its own.
        {"a row's key twice", Make<TimeFunctionsTemplate>(), {"VN\tA", "VM\tSP", "VT\t+1M", "VM\tSP"}, 4},
        {"a formula row's key twice", Make<TimeFunctionsTemplate>(), {"FN\tB", "FF\tA", "FF\tA"}, 3},
        {"a row's selection line twice", Make<TimeFunctionsTemplate>(), {"VN\tA", "VD1\t30", "VD1\t30"}, 3},
        {"the same keys in two rows", Make<TimeFunctionsTemplate>(),
         {"VN\tA", "VM\tSP", "FN\tB", "FD\tD", "VN\tC", "VM\tSP", "FN\tD", "FD\tD"}, 0},
        {"a column's key twice", Make<ComponentFunctionsTemplate>(), {"VN\tA", "VF\tA", "VF\tB"}, 3},
        {"a formula column's key twice", Make<ComponentFunctionsTemplate>(), {"FN\tB", "FS\tA", "FS\tA"}, 3},
        {"the same keys in two columns", Make<ComponentFunctionsTemplate>(),
         {"VN\tA", "VF\tA", "VN\tB", "VF\tA", "FN\tC", "FS\tA", "FN\tD", "FS\tA"}, 0},
        // The table kinds' own keys.
        {"statistics of no letter", Make<LinesTemplate>(), {"H\tXYZ"}, 1},
        {"a statistic given twice", Make<LinesTemplate>(), {"H\tBEB"}, 1},
        {"a width below the smallest written", Make<LinesTemplate>(), {"wC\t10"}, 1},
        {"a sort key's field given twice", Make<LinesTemplate>(), {"S1I\tCA\tCD"}, 1},
        {"a sort key's field of no letter", Make<CardsTemplate>(), {"Q1I\tXA"}, 1},
        {"a sort key's field with more after it", Make<CardsTemplate>(), {"Q1I\tCAx"}, 1},
        {"a column code given twice", Make<CardsTemplate>(), {"P\tI,T,I"}, 1},
        {"a dimension number with a leading zero", Make<CardsTemplate>(), {"P\tI,D01"}, 1},
        {"more decimals than value fields a base can have", Make<CardsTemplate>(), {"D\t2222222222222222222222222"}, 1},
        {"an order without its row", Make<TimeFunctionsTemplate>(), {"SV\tE"}, 1},
        {"an order without its column", Make<ComponentFunctionsTemplate>(), {"S\tE"}, 1},
        {"a sublevels flag no writer writes", Make<ComponentFunctionsTemplate>(), {"ZS"}, 1},
        {"a rate written otherwise", Make<LinesTemplate>(), {"+\t1.50"}, 1},
        {"a rate left empty", Make<LinesTemplate>(), {"-\t"}, 1},
        {"a rate without its field", Make<LinesTemplate>(), {"-"}, 1},
        {"decimals for every field", Make<CardsTemplate>(), {"D\t222"}, 0},
        {"a width the writer leaves out", Make<LinesTemplate>(), {"wC\t10"}, 1},
        {"a width key of none", Make<LinesTemplate>(), {"wQ\t20"}, 1},
        {"contents of three letters", Make<CardsTemplate>(), {"S\tNSA"}, 1},
        {"contents as written", Make<CardsTemplate>(), {"S\tNA"}, 0},
        {"a selection line and columns as written", Make<CardsTemplate>(), {"BD1\t3010", "P\tI,T,D1,L,VA"}, 0},
        {"a width key of none", Make<CardsTemplate>(), {"wQ\t5"}, 1},
        {"a card layout's width of none", Make<CardTemplate>(), {"wL\t-3"}, 1},
        {"a card layout's key with a field too many", Make<CardTemplate>(), {"Nx\tx9"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Template> definition = c.make(base);
        EXPECT_EQ(FirstNotedKeyLine(*definition, c.lines), c.told);
    }
}

std::string StoredDefinition(const Template& definition)
{
    TextWriter writer;
    writer.SetLineEndChar('\n');
    definition.WriteStoredDefinition(writer);
    return std::string(writer.BufferedBytes());
}

// A line not taken as written is told with why, kept as it stood and written back unchanged at the
// end of the definition; the template is what the definition gives without it (the setting keeps its
// default), and the stored definition reads back to itself.
TEST_F(TemplateKeyLinesToldTest, ALineNotTakenAsWrittenIsKeptAndWrittenBackUnchanged)
{
    struct Case {
        const char* name;
        MakeTemplate make;
        std::vector<std::string> lines;
        std::vector<std::string> kept;
        std::vector<NotAsWritten> why;  // of each line told, in the order told
        const char* unwritten;          // a line the definition without the kept ones has not
    } cases[] = {
        {"a key no reader knows", Make<CardsTemplate>(), {"GC", "Zq\tx"}, {"Zq\tx"}, {NotAsWritten::unknownKey}, nullptr},
        {"a key given twice keeps the first", Make<LinesTemplate>(), {"Q\tB", "Q\tC"}, {"Q\tC"},
         {NotAsWritten::givenTwice}, "Q\tC"},
        {"a field left over sets nothing", Make<ComponentsTemplate>(), {"ZC\tx9"}, {"ZC\tx9"},
         {NotAsWritten::extraField}, "ZC"},
        {"a value not of its set sets nothing of its line", Make<CardsTemplate>(), {"D\tMx"}, {"D\tMx"},
         {NotAsWritten::value}, "D\tM"},
        // A row's first line kept: the row's lines after it belong to no row read.
        {"a row's lines after its name kept", Make<TimeFunctionsTemplate>(),
         {"VN\tA", "VF\tB", "VN\tA\tagain", "VF\tC", "VM\tCA", "PL\tM"}, {"VN\tA\tagain", "VF\tC", "VM\tCA"},
         {NotAsWritten::value, NotAsWritten::noRecord, NotAsWritten::noRecord}, "VF\tC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Template> definition = c.make(base);
        std::string text = "#T\tx\r";
        for (const std::string& line : c.lines)
            text += line + "\r";
        TextReader reader(text.data(), int64_t(text.size()));
        ASSERT_TRUE(reader.ReadLine());
        definition->ReadDefinition(reader, TemplateReadContext());
        EXPECT_EQ(definition->KeptLines().Lines(), c.kept);
        std::vector<NotAsWritten> why;
        for (const NotAsWrittenNote& note : reader.NotesNotAsWritten())
            why.push_back(note.why);
        EXPECT_EQ(why, c.why);

        const std::string stored = StoredDefinition(*definition);
        std::string keptText;
        for (const std::string& line : c.kept)
            keptText += line + "\n";
        ASSERT_GE(stored.size(), keptText.size());
        EXPECT_EQ(stored.substr(stored.size() - keptText.size()), keptText) << stored;
        if (c.unwritten != nullptr) {
            const std::string own = stored.substr(0, stored.size() - keptText.size());
            EXPECT_EQ(("\n" + own).find("\n" + std::string(c.unwritten) + "\n"), std::string::npos) << own;
        }
        std::unique_ptr<Template> again = c.make(base);
        TextReader back(stored.data(), int64_t(stored.size()));
        ASSERT_TRUE(back.ReadLine());
        again->ReadDefinition(back, TemplateReadContext());
        EXPECT_EQ(again->KeptLines().Lines(), c.kept);
        EXPECT_EQ(StoredDefinition(*again), stored);
    }
}

// A kept line that narrows what a template admits (a selection line, a row's selection line, a
// subset reference, the time axis) makes every selection of the template admit nothing, on every
// road (the template's own lines, a computation's compiled selection), and a copy of its selection
// too; the same definition without the kept line admits lines.
TEST(TemplateKeptSelectionLineTest, AdmitsNothing)
{
    ClearError();
    Base base(FilePath(), 1);
    const std::string path = std::string(VEK_SOURCE_DIR) + "/tests/fixtures/analysis/lines.vkx";
    ASSERT_TRUE(ReadBaseFile(base, FilePath(path.c_str()), nullptr, 0));
    struct Case {
        const char* name;
        MakeTemplate make;
        std::vector<std::string> lines;
        const char* kept;  // the line that narrows and is kept
    } cases[] = {
        {"cards", Make<CardsTemplate>(), {"BD2\t1910"}, "BD40\t3010"},
        {"lines", Make<LinesTemplate>(), {"BD2\t1910"}, "BVA\t>>"},
        {"components", Make<ComponentsTemplate>(), {"BD2\t1910"}, "BC\t240230\t240310"},
        {"a subset reference", Make<CardsTemplate>(), {"BD2\t1910"}, "sq\tx"},
        {"time functions", Make<TimeFunctionsTemplate>(), {"VN\tA", "VD2\t1910", "VN\tB"}, "VD40\t3010"},
        {"the time axis", Make<TimeFunctionsTemplate>(), {"VN\tA", "VD2\t1910"}, "K\t240110\t24011"},
        {"component functions", Make<ComponentFunctionsTemplate>(), {"VN\tA", "VD2\t1910"}, "VY\t"},
    };
    const int32_t lineCount = base.CardRecords().linePool.ElementCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool withKept : {false, true}) {
            std::unique_ptr<Template> definition = c.make(base);
            std::vector<std::string> lines = c.lines;
            if (withKept)
                lines.push_back(c.kept);
            EXPECT_EQ(FirstNotedKeyLine(*definition, lines), withKept ? int64_t(lines.size()) : 0);
            BitSet selected(lineCount);
            selected.SetAll(0);
            definition->CollectSelectedLines(selected);
            EXPECT_EQ(selected.BitCount() == 0, withKept);
        }
    }
    // A computation compiles the selection texts, a copy of them among others.
    CardsTemplate cards(base);
    ASSERT_EQ(FirstNotedKeyLine(cards, {"BD2\t1910", "BD40\t3010"}), 2);
    SelectionTexts copy(base);
    copy.Assign(cards.Selection());
    CompiledSelection compiled(base, copy);
    ASSERT_TRUE(compiled.Prepare());
    EXPECT_FALSE(compiled.MatchesEveryLine());
    for (const Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
        for (const CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group)) {
            for (const CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line))
                EXPECT_FALSE(compiled.MatchesLine(line));
        }
    }
    ClearError();
}

}  // namespace
}  // namespace vek
