// The analysis kinds' own key lines are taken as written or told: each value out of its range or set,
// each field too many or too few, and each line that would come back otherwise at the next save
// (merged, completed, reordered) is noted on the reader at its line, which a base file's reader
// tells as damage. Lines as the writers write them are taken without a word.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/cardlayout/CardTemplate.h"
#include "analysis/cards/CardsTemplate.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextReader.h"
#include "model/base/Base.h"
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
        {"options of fewer levels than the dimensions", Make<ComponentsTemplate>(), {"P\t2\t3", "K\tHUAB-"}, 2},
        {"dimensions of fewer levels than the options", Make<ComponentsTemplate>(), {"K\tHUAB-\tHUAB-", "P\t2"}, 2},
        {"an option letter of no option", Make<ComponentsTemplate>(), {"K\tXXXX?"}, 1},
        {"a depth beyond eight", Make<ComponentsTemplate>(), {"K\tHU9B-"}, 1},
        {"options of four letters", Make<ComponentsTemplate>(), {"K\tHUAB"}, 1},
        {"component functions' levels", Make<ComponentFunctionsTemplate>(), {"PD\t99\t2"}, 1},
        {"component functions' options", Make<ComponentFunctionsTemplate>(), {"PD\t2", "K\tHUA--\tZZZZZ"}, 2},
        {"component functions' options of a level too many", Make<ComponentFunctionsTemplate>(),
         {"PD\t2", "K\tHUA--\tHZAU-"}, 2},
        // The components kind's own keys.
        {"a column of no value", Make<ComponentsTemplate>(), {"QX\tVBQS\t40\t3"}, 1},
        {"a column as written", Make<ComponentsTemplate>(), {"QK\tVBQS\t40\t3"}, 0},
        {"a column's flags cut short", Make<ComponentsTemplate>(), {"QK\tVBQ\t40\t3"}, 1},
        {"a column width the writer leaves out", Make<ComponentsTemplate>(), {"QK\tVBQS\t15\t3"}, 1},
        {"a column without its decimals", Make<ComponentsTemplate>(), {"QK\tVBQS\t40"}, 1},
        {"a value field beyond the base's", Make<ComponentsTemplate>(), {"F\tD"}, 1},
        {"a value field as a digit", Make<ComponentsTemplate>(), {"F\t3"}, 1},
        {"a percentage letter of none", Make<ComponentsTemplate>(), {"%X"}, 1},
        {"a field after a key of none", Make<ComponentsTemplate>(), {"ZC\tx9"}, 1},
        {"a sort of four letters", Make<ComponentsTemplate>(), {"S\tDRNx"}, 1},
        {"no sort, which is no line", Make<ComponentsTemplate>(), {"S\t-"}, 1},
        {"a sort of the defaults, which is no line", Make<ComponentsTemplate>(), {"S\tD-N"}, 1},
        {"a sort as written", Make<ComponentsTemplate>(), {"S\tD-R"}, 0},
        {"a width with a sign", Make<ComponentsTemplate>(), {"wD\t+20"}, 1},
        {"a view letter of none", Make<ComponentsTemplate>(), {"WX"}, 1},
        // The function kinds' rows and columns.
        {"a column's field as a digit", Make<ComponentFunctionsTemplate>(), {"VN\tA", "VF\t3"}, 2},
        {"a column named twice", Make<ComponentFunctionsTemplate>(), {"VN\tA", "VN\tA"}, 2},
        {"a display item twice", Make<ComponentFunctionsTemplate>(),
         {"VN\tA", "VZ\tD2\tC-\tcD\tV+\tB+\tR-\tR-"}, 2},
        {"a display line as written", Make<ComponentFunctionsTemplate>(), {"VN\tA", "VZ\tD2\tC-\tcD\tV+\tB+\tR-"}, 0},
        {"a width the writer leaves out", Make<ComponentFunctionsTemplate>(), {"PW\t10"}, 1},
        {"the default width", Make<ComponentFunctionsTemplate>(), {"PW\t136"}, 1},
        {"a mode the kind folds into another", Make<ComponentFunctionsTemplate>(), {"VN\tA", "VM\tFC"}, 2},
        {"an axis without its end", Make<TimeFunctionsTemplate>(), {"K\t240101"}, 1},
        {"an axis date written otherwise", Make<TimeFunctionsTemplate>(), {"K\t24011\t240310"}, 1},
        {"an axis as written", Make<TimeFunctionsTemplate>(), {"K\t240115\t240310"}, 0},
        {"an empty note", Make<TimeFunctionsTemplate>(), {"ZC"}, 1},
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
        {"a main field as a digit", Make<LinesTemplate>(), {"Q\t3"}, 1},
        {"statistics of no letter", Make<LinesTemplate>(), {"H\tXYZ"}, 1},
        {"a rate written otherwise", Make<LinesTemplate>(), {"+\t1.50"}, 1},
        {"a rate of no interest", Make<LinesTemplate>(), {"-\t0"}, 1},
        {"a rate left empty", Make<LinesTemplate>(), {"-\t"}, 1},
        {"a rate without its field", Make<LinesTemplate>(), {"-"}, 1},
        {"decimals for fewer fields than the base's", Make<LinesTemplate>(), {"D\t22"}, 1},
        {"decimals for every field", Make<CardsTemplate>(), {"D\t222"}, 0},
        {"sign colourings for fewer fields", Make<CardsTemplate>(), {"R\tR"}, 1},
        {"a width the writer leaves out", Make<LinesTemplate>(), {"wC\t10"}, 1},
        {"a width key of none", Make<LinesTemplate>(), {"wQ\t20"}, 1},
        {"a line of widths that holds none", Make<LinesTemplate>(), {"wC\t\t"}, 1},
        {"no statistics", Make<LinesTemplate>(), {"H"}, 1},
        {"a date style with the date column hidden", Make<LinesTemplate>(), {"P\tI,T", "YW"}, 2},
        {"a date style before the columns that hide it", Make<CardsTemplate>(), {"YW", "P\tI,T"}, 1},
        {"contents of three letters", Make<CardsTemplate>(), {"S\tNSA"}, 1},
        {"contents as written", Make<CardsTemplate>(), {"S\tNA"}, 0},
        {"a selection line and columns as written", Make<CardsTemplate>(), {"BD1\t3010", "P\tI,T,D1,L,VA"}, 0},
        {"a width of a value field beyond the base's", Make<CardsTemplate>(), {"wV\t20\t\t\t\t\t30"}, 1},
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

// A letter row shorter than the writer writes for this base would come back completed; one from a
// base imported into this one (which may have fewer value fields) is taken as it stands.
TEST_F(TemplateKeyLinesToldTest, ALetterRowForFewerFieldsIsTakenOnlyFromAnotherBase)
{
    const std::vector<std::string> lines = {"D\t22", "R\tR"};
    CardsTemplate own(base);
    EXPECT_EQ(FirstNotedKeyLine(own, lines), 1);
    TemplateReadContext imported;
    imported.imported = true;
    CardsTemplate other(base);
    EXPECT_EQ(FirstNotedKeyLine(other, lines, imported), 0);
}

}  // namespace
}  // namespace vek
