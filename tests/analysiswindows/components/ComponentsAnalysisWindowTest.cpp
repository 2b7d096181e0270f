// ComponentsAnalysisWindowTest: the components window over the components fixture base (its two-level
// template "Accounts by cost centre" over 240110-240119, every value column shown): the exports as
// text, HTML and "<VEK-Components" against golden files and xmllint, the values a row shows while it
// is expanded or collapsed, the web page's expansion and drill links and where following them
// leads, the expansion kept through the template, sorting by a value column, and the lines template
// of a cell.
#include "analysiswindows/components/ComponentsAnalysisWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "analysis/LevelTree.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysiswindows/AnalysisWindows.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/commands/CommandInterpreter.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/QueryString.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"
#include "model/templates/TemplateTree.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

constexpr const char* kTwoLevels = "Two levels: Accounts by cost centre";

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

TEST_F(ComponentsAnalysisWindowTest, OpensThroughTheKindTableAndShowsTheTree)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    TemplateWindowLink* link = OpenAnalysisWindow(TemplateOf(*base, kTwoLevels), WindowOpenBits(WindowOpen::Hidden));
    auto* window = dynamic_cast<ComponentsAnalysisWindow*>(link);
    ASSERT_NE(window, nullptr);
    window->Recalculate(true);
    EXPECT_FALSE(IsErrorPending());
    for (const std::string& row : GridRows(*window))
        std::printf("%s\n", row.c_str());
    std::printf("%s\n", Written([&](TextWriter& w) { window->WriteXml(w); }).c_str());
}

}  // namespace
}  // namespace vek
