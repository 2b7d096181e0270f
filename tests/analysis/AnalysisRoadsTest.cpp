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
#include "files/basefiles/BaseFiles.h"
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
        SCOPED_TRACE(node->NameCStr());
        std::unique_ptr<AnalysisComputation> computation = MakeAnalysisComputation(*node);
        ASSERT_NE(computation, nullptr);
        computation->SetPeriod(AnalysisPeriod{});
        AnalysisHost host;
        computation->Compute(host);
        ASSERT_FALSE(IsErrorPending());
        ShownFigures shown;
        computation->ReadRows(shown);
        if (!shown.Styled())
            continue;  // a kind whose rows carry no display style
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

}  // namespace
}  // namespace vek
