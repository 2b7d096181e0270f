// Every road computes a template through the same code and gives the same figures: the rows that
// `vek-tool analyze` prints (the computation interface's ReadRows) and the XML answer, for each
// template of the example base whose kind states how its window shows its numbers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisComputation.h"
#include "analysis/AnalysisHost.h"
#include "analysis/AnalysisKinds.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/ExportSeparators.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateKindRegistry.h"
#include "model/templates/TemplateTree.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

// The numbers of the rows as the window shows them, in row and column order; empty cells left out.
class ShownFigures final : public ResultRowReader {
public:
    void Row(std::span<const ResultCell> cells) override
    {
        for (const ResultCell& cell : cells) {
            if (cell.kind != ResultCell::Kind::Number)
                continue;
            ++numbers;
            styled = styled && cell.style != ResultCell::kNoStyle;
            String text;
            FormatScaledNumber(text, cell.number, cell.style);
            if (!text.IsEmpty())
                figures.emplace_back(text.View());
        }
    }
    bool Styled() const { return numbers > 0 && styled; }

    std::vector<std::string> figures;
    int32_t numbers = 0;
    bool styled = true;
};

// The texts of the elements inside the result's "<component" elements, in order.
std::vector<std::string> XmlFigures(const std::string& answer)
{
    std::vector<std::string> figures;
    size_t first = answer.find("<component");
    if (first == std::string::npos)
        return figures;
    // Each end tag with text right before it: the text since the tag before.
    for (size_t end = answer.find("</", first); end != std::string::npos; end = answer.find("</", end + 2)) {
        size_t open = answer.rfind('>', end);
        if (open == std::string::npos || open < first || open + 1 >= end)
            continue;
        std::string text = answer.substr(open + 1, end - open - 1);
        if (text.find_first_not_of(" \r\n\t") != std::string::npos)
            figures.push_back(text);
    }
    return figures;
}

// Regression: `analyze` rolled the sublevels into every row of a components or component-functions
// result, where the window and the XML answer show an expanded row's own set (sublevels are off by
// default), and it printed float residue ("5.96046447753906E-8") for sums of zero.
TEST(AnalysisRoadsTest, AnalyzeAndTheXmlAnswerGiveTheSameFigures)
{
    ClearError();
    std::unique_ptr<Base> base(
        OpenBaseFile(FilePath(std::string(VEK_SOURCE_DIR) + "/tools/examples/example.vkx"), nullptr, 0));
    ASSERT_NE(base, nullptr);
    int32_t compared = 0;
    for (Template* node = base->Templates().Root().NextInTree(); node->Parent() != nullptr; node = node->NextInTree()) {
        if (node->IsGroup())
            continue;
        // The kinds whose XML result holds the rows as "<component" elements.
        if (node->Kind() != TemplateKind::Components && node->Kind() != TemplateKind::ComponentFunctions)
            continue;
        SCOPED_TRACE(node->NameCStr());
        std::unique_ptr<AnalysisComputation> computation = MakeAnalysisComputation(*node);
        ASSERT_NE(computation, nullptr);
        computation->SetPeriod(AnalysisPeriod{});
        AnalysisHost host;
        computation->Compute(host);
        ASSERT_FALSE(IsErrorPending());
        // As `analyze` prints them: for programs, "." and no grouping.
        const ScopedExportSeparators forms(kKeepProgramSeparator, kNoSeparator, true, ExportReaders::Programs);
        ShownFigures shown;
        computation->ReadRows(shown);
        EXPECT_TRUE(shown.Styled());
        TemplateXmlResultWriter* writeXml = Service<TemplateKindRegistry>::Get().XmlResult(node->Kind());
        ASSERT_NE(writeXml, nullptr);
        TextWriter writer;
        ASSERT_TRUE(writeXml(*node, writer));
        ASSERT_FALSE(IsErrorPending());
        std::string answer(writer.BufferedBytes());
        EXPECT_FALSE(shown.figures.empty());
        EXPECT_EQ(shown.figures, XmlFigures(answer)) << answer;
        for (const std::string& figure : shown.figures)
            EXPECT_EQ(figure.find('E'), std::string::npos) << figure;
        ++compared;
    }
    EXPECT_EQ(compared, 2);  // "Accounts by cost centre" and "Turnover by cost centre"
}

// Every number of every kind's rows carries the style its window shows it in, so that `analyze`
// prints the window's figure. Regression: the rows of the lines, cards and time-functions kinds
// carried none, and a running balance of 1000.10 - 1000 - 0.10 was printed as the float residue
// "2.27373675443232E-14" where the window shows 0.
TEST(AnalysisRoadsTest, EveryNumberCarriesItsWindowsStyle)
{
    ClearError();
    test::ScratchFolder folder;
    const std::string residue = folder.Write(
        "residue.vkx", "##VEK-Text\t121122\r##BaseOptions\rCN\t4\rCD\t2\r##Dimension\t1\r-EC\t10\rS\tSales\r##Cards\r"
                       "C240105-0001\tResidue\rGS\rL1000.1\ta\rL-1000\tb\rL-0.1\tc\r##Templates\r#L\tResidue\r##End\r");
    for (const std::string& path : {std::string(VEK_SOURCE_DIR) + "/tools/examples/example.vkx", residue}) {
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
        ASSERT_NE(base, nullptr) << path;
        int32_t computed = 0;
        for (Template* node = base->Templates().Root().NextInTree(); node->Parent() != nullptr; node = node->NextInTree()) {
            if (node->IsGroup())
                continue;
            SCOPED_TRACE(node->NameCStr());
            std::unique_ptr<AnalysisComputation> computation = MakeAnalysisComputation(*node);
            if (computation == nullptr)
                continue;  // a kind nobody computes
            computation->SetPeriod(AnalysisPeriod{});
            AnalysisHost host;
            computation->Compute(host);
            ASSERT_FALSE(IsErrorPending());
            ShownFigures shown;
            computation->ReadRows(shown);
            EXPECT_TRUE(shown.numbers == 0 || shown.Styled());
            if (path == residue) {
                ASSERT_FALSE(shown.figures.empty());
                EXPECT_EQ(shown.figures.back(), "0");  // as the window shows a sum that rounds to nothing
            }
            ++computed;
        }
        EXPECT_GT(computed, 0);
    }
}

}  // namespace
}  // namespace vek
