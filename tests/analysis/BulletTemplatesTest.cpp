// The older key sets of the bullet-marked base files: one template of each kind that has them, read from
// a hand-made fixture through the file reader (which gives each definition the file's kind and version
// date) and checked as the key lines it writes today; those lines read back in today's form unchanged.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/templates/Template.h"
#include "platform/FilePath.h"
#include "support/DefinitionKeyLines.h"

namespace vek {
namespace {

std::string BulletFixture()
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/bullet/old-templates.vkx";
}

// The key lines after the header line, joined by line feeds.
std::string Written(const Template& definition)
{
    const std::string lines = test::DefinitionKeyLines(definition);
    return lines.empty() ? lines : lines + "\n";
}

// The written lines read into a new template of the same kind in today's form, and written again.
std::string WrittenAgain(Base& base, const Template& definition, const std::string& written)
{
    std::unique_ptr<Template> again = base.NewTemplate(definition.Kind());
    std::string text;
    for (char c : written)
        text += c == '\n' ? '\r' : c;
    text += "#C\tnext\r";
    TextReader reader(text.data(), int64_t(text.size()));
    again->ReadDefinition(reader, TemplateReadContext());
    return Written(*again);
}

// Each template's older keys, as the fixture's README works them out.
TEST(BulletTemplatesTest, OlderKeysBecomeTodaysDefinitions)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        // "xet": every definition of the older files inverts the export flag t.
        {"Old cards",
         "xeE\tUTF-8\nxet\nxem\t#1\nBD2\t1910\nBC\t970101\t971231\nP\tI,T,D1,D2,L,VA,D3\nD\t2\n"
         "wC\t11\nwY\t13\nwL\t16\nwV\t17\nwD\t\t15\t18\nQ1I\tCA\tDN\tTA\tVD\nxtna\n"},
        // The widths go to the shown columns in column order.
        {"Old lines",
         "xeE\tUTF-8\nxet\nxem\t#1\nBL\tIn*\nBVA\t>0\nQ\tA\nD\t2\nd\t2\nP\tI,T,D2,L,VA,S\nIL\n"
         "wC\t21\t22\nwD\t\t23\nwL\t24\t25\t26\nS1I\tCA\tDN\tTA\tVD\nxtna\nxtg+\n"},
        // The first width less a sixteenth (160 - 10) is the item column's; the others go to the shown
        // columns in column order.
        {"Old components",
         "xeE\tUTF-8\nxet\nxem\t#1\nBY\tOpen*\nF\tA\nD\t2\nP\t2\nK\tHUAB-\nR\tS\n%I\nZD\nZX\nwD\t150\n"
         "QB\tVbrs\t31\t2\nQN\tVbrs\t32\t2\nQP\tVbrs\t\t2\nQR\tVBrs\t\t2\nQ%\tvbrs\t\t1\nQK\tVbrs\t\t2\n"
         "QC\tvbrs\t\t2\nQE\tVbrs\t\t2\nQA\tvbrs\t\t2\nQT\tvbrs\t\t2\nxtna\n"},
        // Row A starts at the axis start and counts per period; the formula row gets the second width.
        {"Old trend",
         "xeE\tUTF-8\nxet\nxem\t#1\n"
         "VN\tA\nVD2\t1910\nVC\t970101\nVF\tA\nVM\tSP\nVZ\tD0\tCU\tw1\tV-\tB-\tR-\tS-\n"
         "FN\tF1\tGrowth\nFF\tA*2\nFG\tL\nFZ\tD2\tCM\tW40\tw3\tV+\tB-\tR-\tS-\n"
         "K\t970101\t971231\nPW\t30\nZE\nxtna\nxtg+\n\n"},
    };
    ClearError();
    std::unique_ptr<Base> base(OpenBaseFile(FilePath(BulletFixture()), nullptr, 0));
    ASSERT_NE(base, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Template* read = base->FindTemplate(c.path);
        ASSERT_NE(read, nullptr);
        const std::string written = Written(*read);
        EXPECT_EQ(written, c.expected);
        EXPECT_EQ(WrittenAgain(*base, *read, written), written);
    }
    EXPECT_FALSE(IsErrorPending());
}

}  // namespace
}  // namespace vek
