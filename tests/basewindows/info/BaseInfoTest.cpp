// BaseInfoTest: the figures of a fixture base (a used component three levels below its dimension
// counts once as used and with each of its hosts once), the base-info HTML against its golden file and
// an HTML checker, a base without cards, and the info window the model opens.
#include "basewindows/info/BaseInfoFigures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/MainApplication.h"
#include "basewindows/info/BaseInfoHtml.h"
#include "basewindows/info/BaseInfoText.h"
#include "basewindows/info/BaseInfoWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/services/Clipboard.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/dimensions/Dimension.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

std::string BaseInfoFixture(const std::string& name)
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/baseinfo/" + name;
}

std::string CheckHtml(const ScratchFolder& folder, const std::string& html)
{
    std::string path = folder.Write("checked.html", html);
    std::FILE* pipe = popen(("xmllint --html --noout '" + path + "' 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return "xmllint could not be run";
    std::string report;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        report.append(buffer, n);
    if (pclose(pipe) != 0 && report.empty())
        report = "xmllint failed";
    return report;
}

class BaseInfoTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override
    {
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
    }

    Base* OpenFixture()
    {
        std::string copy = folder.Write("base.vkx", ScratchFolder::ReadFileBytes(BaseInfoFixture("base.vkx")));
        Base* base = OpenBaseFile(FilePath(copy), nullptr, 0);
        EXPECT_NE(base, nullptr);
        return base;
    }

    ScratchFolder folder;
};

TEST_F(BaseInfoTest, FiguresOfAFixtureBase)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    BaseInfoFigures figures = BaseInfoFigures::Compute(*base);
    EXPECT_EQ(figures.cards, 2);
    EXPECT_EQ(figures.groups, 2);
    EXPECT_EQ(figures.lines, 4);
    EXPECT_EQ(figures.cardsWithText, 1);
    EXPECT_EQ(figures.cardsWithNotes, 1);
    EXPECT_EQ(figures.linesWithText, 1);
    EXPECT_EQ(figures.firstCardKey, "240105-001");
    EXPECT_EQ(figures.lastCardKey, "240106-001");
    // The file's dimensions 2 and 3 are the base's 1 and 2 (counted from 0).
    EXPECT_EQ(figures.highestWithComponents, 2);
    EXPECT_GT(figures.fileSize, 0);
    // Accounts: 10011 (three levels below "1"), 1002 and 2001 are used; with their hosts 1001, 100, 1
    // and 2, each counted once.
    const BaseInfoDimensionFigures& accounts = figures.dimensions[1];
    EXPECT_EQ(accounts.components, 8);
    EXPECT_EQ(accounts.used, 3);
    EXPECT_EQ(accounts.usedWithHosts, 7);
    const BaseInfoDimensionFigures& centres = figures.dimensions[2];
    EXPECT_EQ(centres.components, 2);
    EXPECT_EQ(centres.used, 2);
    EXPECT_EQ(centres.usedWithHosts, 2);
    // The totals are the sums of their parts.
    BaseInfoDimensionFigures sum;
    for (int32_t d = 0; d < kBaseInfoTotal; ++d) {
        sum.components += figures.dimensions[size_t(d)].components;
        sum.used += figures.dimensions[size_t(d)].used;
        sum.usedWithHosts += figures.dimensions[size_t(d)].usedWithHosts;
    }
    EXPECT_EQ(figures.dimensions[kBaseInfoTotal].components, sum.components);
    EXPECT_EQ(figures.dimensions[kBaseInfoTotal].used, sum.used);
    EXPECT_EQ(figures.dimensions[kBaseInfoTotal].usedWithHosts, sum.usedWithHosts);
}

TEST_F(BaseInfoTest, HtmlMatchesItsGoldenFileAndPassesTheHtmlChecker)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    BaseInfoFigures figures = BaseInfoFigures::Compute(*base);
    // What depends on the machine and the moment: the file's time and the memory estimate.
    figures.fileTime = 13500000000.0;
    figures.memoryUse = 40960;
    TextWriter writer;
    writer.SetLineEndChar('\n');
    WriteBaseInfoHtml(writer, *base, figures);
    std::string html(writer.BufferedBytes());
    // The page names the file, never the folder it is in on the server.
    const std::string path(base->Path().Text());
    EXPECT_EQ(html.find(path.substr(0, path.rfind('/'))), std::string::npos);
    const std::string name = path.substr(path.rfind('/') + 1);
    ASSERT_NE(html.find(name), std::string::npos);
    html.replace(html.find(name), name.size(), "@NAME@");
    EXPECT_EQ(html, ScratchFolder::ReadFileBytes(BaseInfoFixture("base-info.html")));
    EXPECT_EQ(CheckHtml(folder, "<html><body>\n" + html + "</body></html>\n"), "");
}

// The Copy command's text: label, tab, value; the dimension lines with used, with hosts, all.
TEST_F(BaseInfoTest, CopyTextListsEveryFigure)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    BaseInfoFigures figures = BaseInfoFigures::Compute(*base);
    TextWriter writer;
    writer.SetLineEndChar('\n');
    WriteBaseInfoText(writer, *base, figures);
    const std::string text(writer.BufferedBytes());
    EXPECT_EQ(text.rfind(std::string(base->Path().Text()) + "\n\n", 0), 0u) << text;
    for (const char* line : {"\nCards\t2\n", "\nGroups\t2\n", "\nLines\t4\n", "\nCards with notes\t1\n",
                             "\nFirst card\t240105-001\n", "\nLast card\t240106-001\n",
                             "\n\tUsed\tUsed with parents\tComponents\n", "\nAccounts\t3\t7\t8\n",
                             "\nCost centres\t2\t2\t2\n", "\nTotal\t5\t9\t10\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(BaseInfoTest, ABaseWithoutCardsShowsDashes)
{
    Base base(FilePath(), 1);
    base.AddComponent(1, "A", "Alpha", nullptr);
    BaseInfoFigures figures = BaseInfoFigures::Compute(base);
    EXPECT_TRUE(figures.firstCardKey.empty());
    EXPECT_TRUE(figures.lastCardKey.empty());
    EXPECT_EQ(figures.highestWithComponents, 1);
    TextWriter writer;
    writer.SetLineEndChar('\n');
    WriteBaseInfoHtml(writer, base, figures);
    std::string html(writer.BufferedBytes());
    EXPECT_EQ(html.find("cardinfo\">0<"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"cardinfo\">-</td>"), std::string::npos) << html;
    // Dimensions 0 and 1, then the totals: three rows with the "diminfo" counts.
    size_t rows = 0;
    for (size_t at = html.find("<tr>\n<td>"); at != std::string::npos; at = html.find("<tr>\n<td>", at + 1))
        ++rows;
    EXPECT_EQ(rows, 3u + 5u + 3u) << "three file rows, five card rows, dimensions 0 and 1 and the totals";
}

// A document window that says how much memory it holds.
class WeighedWindow final : public DocumentWindow {
public:
    WeighedWindow(Base& base, int64_t bytes)
        : DocumentWindow(DocumentKind::Macro, OriginSize{10, 10, 200, 100}, &base, WindowOpen::DropEmpty), bytes(bytes)
    {
        FinishConstruction();
    }
    ~WeighedWindow() override { PrepareDestruction(); }
    int64_t GetMemoryUse() const override { return bytes; }

private:
    int64_t bytes;
};

TEST_F(BaseInfoTest, TheWindowsFigureIsTheSumOfTheBaseWindowsMemory)
{
    MainApplication application;
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    Base other(FilePath(), 1);
    const BaseInfoFigures before = BaseInfoFigures::Compute(*base);
    {
        WeighedWindow first(*base, 5000);
        WeighedWindow second(*base, 2048);
        WeighedWindow elsewhere(other, 100000);
        const BaseInfoFigures figures = BaseInfoFigures::Compute(*base);
        EXPECT_EQ(figures.windowCount, before.windowCount + 2);
        EXPECT_EQ(figures.windowMemory, before.windowMemory + 7048);
        TextWriter writer;
        writer.SetLineEndChar('\n');
        WriteBaseInfoText(writer, *base, figures);
        String size;
        FormatByteSize(size, figures.windowMemory);
        const std::string line = std::string("\nMemory of the windows\t") + size.CStr() + "\n";
        EXPECT_NE(std::string(writer.BufferedBytes()).find(line), std::string::npos) << writer.BufferedBytes();
    }
    EXPECT_EQ(BaseInfoFigures::Compute(*base).windowMemory, before.windowMemory);
}

TEST_F(BaseInfoTest, TheModelOpensTheInfoWindowAndForgetsItWhenItCloses)
{
    MainApplication application;
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    base->OpenInfoWindow(0x01);
    // Hidden windows (flag 1) are not the base's registered info window.
    EXPECT_EQ(base->InfoWindow(), nullptr);
    base->OpenInfoWindow(0);
    auto* window = dynamic_cast<BaseInfoWindow*>(base->InfoWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Figures().cards, 2);
    EXPECT_FALSE(window->IsStale());
    delete window;
    EXPECT_EQ(base->InfoWindow(), nullptr);
}

// The window's Copy writes with the copy settings' field separator and line end, and leaves the
// program's separators as they were. Before, it always wrote tabs and the writer's own line end.
TEST_F(BaseInfoTest, CopyFollowsTheCopySettings)
{
    MainApplication application;
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    const CopyTableSettings saved = ProcessCopyTableSettings();
    const SeparatorPair program = GetSeparators();
    struct Case {
        const char* settings;
        const char* line;
    };
    const Case cases[] = {
        {"F59,R10", "\nCards;2\n"},
        {"F9,RL", "\r\nAccounts\t3\t7\t8\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ReadCopyTableSettings(c.settings, ProcessCopyTableSettings());
        {
            BaseInfoWindow window(*base, WindowOpen::Hidden);
            ASSERT_TRUE(window.CopyFigures());
        }
        // The clipboard's own bytes: GetClipboardText gives every line end as CR.
        const std::string text = Service<ClipboardService>::Get().GetText();
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_EQ(GetSeparators().decimalSeparator, program.decimalSeparator);
        EXPECT_EQ(GetSeparators().thousandsSeparator, program.thousandsSeparator);
    }
    ProcessCopyTableSettings() = saved;
}

// The window lists at least 12 dimension rows, and every dimension up to the highest from 12 to 31
// that has components or names of its own; the text and the web page list only those with
// components. Before, the window stopped at the highest dimension with components.
TEST_F(BaseInfoTest, TheWindowListsTwelveDimensionsAtLeastAndEveryNamedOne)
{
    MainApplication application;
    struct Case {
        const char* what;
        int32_t componentsIn;  // -1: none added
        int32_t namedIn;       // -1: none named
        int32_t rows;
    };
    const Case cases[] = {
        {"two dimensions in use", 1, -1, 12},
        {"dimension 11 in use, still 12", 11, -1, 12},
        {"dimension 12 in use", 12, -1, 13},
        {"dimension 20 only named", 1, 20, 21},
        {"the last dimension named", 1, 31, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Base base(FilePath(), 1);
        if (c.componentsIn >= 0) {
            ASSERT_NE(base.AddComponent(c.componentsIn, "A", "Alpha", nullptr), nullptr);
        }
        if (c.namedIn >= 0)
            base.GetDimension(c.namedIn).SetPluralName("Projects");
        EXPECT_EQ(BaseInfoDimensionRowCount(base), c.rows);
        // The window is as high as its rows need (the saving pane decides below 16 rows).
        const OriginSize size = BaseInfoWindowSize(base);
        EXPECT_GE(size.height, 24 + 15 * (c.rows + 1));
        EXPECT_GE(BaseInfoDimensionPaneWidth(base), 45 + 226);
        BaseInfoWindow window(base, WindowOpen::Hidden);
        EXPECT_EQ(window.Bounds().Height(), size.height);
        EXPECT_EQ(window.Bounds().Width(), size.width);
        // The text keeps to the dimensions with components.
        TextWriter writer;
        writer.SetLineEndChar('\n');
        WriteBaseInfoText(writer, base, BaseInfoFigures::Compute(base));
        EXPECT_EQ(std::string(writer.BufferedBytes()).find("Projects"), std::string::npos);
    }
    // A long plural name widens the pane; naming a far dimension fits the open window to its rows.
    Base base(FilePath(), 1);
    const int32_t narrow = BaseInfoDimensionPaneWidth(base);
    BaseInfoWindow window(base, WindowOpen::Hidden);
    base.GetDimension(25).SetPluralName("Cost centres of the northern region and beyond");
    EXPECT_GT(BaseInfoDimensionPaneWidth(base), narrow);
    base.Notify(kChangePluralName);
    EXPECT_EQ(window.Bounds().Height(), BaseInfoWindowSize(base).height);
    EXPECT_EQ(window.Bounds().Width(), BaseInfoWindowSize(base).width);
}

// The saving pane: when the base was saved (its file's record, else the file's date, else 4123),
// with which program, on which system, and on which computer by which user, joined by " / ".
TEST_F(BaseInfoTest, TheSavingRowsSayWhenAndByWhomTheBaseWasSaved)
{
    struct Case {
        const char* what;
        double saveTime;
        double fileTime;
        const char* computer;
        const char* user;
        bool dated;
        std::string computerAndUser;
    };
    const Case cases[] = {
        {"never saved", 0, 0, "", "", false, ""},
        {"a file without a record", 0, 13500000000.0, "", "", true, ""},
        {"saved here", 13500000000.0, 13500003600.0, "ledger", "anna", true, "ledger / anna"},
        {"no user recorded", 13500000000.0, 0, "ledger", "", true, "ledger / "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BaseInfoFigures figures;
        figures.saveTime = c.saveTime;
        figures.fileTime = c.fileTime;
        figures.savedOnComputer = c.computer;
        figures.savedByUser = c.user;
        figures.savedWith = "VEK";
        const auto rows = BaseInfoSavingRows(figures);
        EXPECT_EQ(rows[0].label, text::kBaseInfoLastSaved);
        EXPECT_EQ(rows[0].value != LoadText(text::kBaseInfoNeverSaved), c.dated) << rows[0].value;
        EXPECT_EQ(rows[1].value, "VEK");
        EXPECT_EQ(rows[3].label, text::kBaseInfoSavedOnComputerByUser);
        EXPECT_EQ(rows[3].value, c.computerAndUser);
    }
    // The record's save time wins over the file's date.
    BaseInfoFigures figures;
    figures.saveTime = 13500000000.0;
    figures.fileTime = 13600000000.0;
    const std::string recorded = BaseInfoSavingRows(figures)[0].value;
    figures.saveTime = 0;
    EXPECT_NE(BaseInfoSavingRows(figures)[0].value, recorded);
}

TEST_F(BaseInfoTest, EachSizeRowHoldsItsOwnFigureAlone)
{
    // The window once formatted every size into one text, so a row showed the sizes before it too
    // ("166 KB4.2 KB").
    BaseInfoFigures figures;
    figures.memoryUse = 170000;
    figures.fileSize = 4300;
    const auto rows = BaseInfoFileRows(figures);
    EXPECT_EQ(rows[0].label, text::kBaseInfoMemoryUse);
    EXPECT_EQ(rows[0].value, BaseInfoByteSize(170000));
    EXPECT_EQ(rows[1].label, text::kBaseInfoFileSizeShort);
    EXPECT_EQ(rows[1].value, BaseInfoByteSize(4300));
    EXPECT_EQ(rows[1].value, "4.2 " + std::string(LoadText(3148)));
}

// A base saved by this program: its figures and its Copy text name the program, the system, the
// computer and the user, after the save date.
TEST_F(BaseInfoTest, ASavedBaseNamesWhoSavedItInTheCopyText)
{
    Base* base = OpenFixture();
    ASSERT_NE(base, nullptr);
    // The fixture records no "##Characters" section: only the version its header names.
    const BaseInfoFigures opened = BaseInfoFigures::Compute(*base);
    EXPECT_EQ(opened.saveTime, 0);
    EXPECT_TRUE(opened.savedByUser.empty());
    EXPECT_EQ(BaseInfoSavingRows(opened)[0].value.empty(), false) << "the file's date stands in";
    ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("saved.vkx")), nullptr));
    const BaseInfoFigures figures = BaseInfoFigures::Compute(*base);
    EXPECT_FALSE(figures.savedWith.empty());
    EXPECT_FALSE(figures.savedOnSystem.empty());
    EXPECT_GT(figures.saveTime, 0);
    TextWriter writer;
    writer.SetLineEndChar('\n');
    WriteBaseInfoText(writer, *base, figures);
    const std::string text(writer.BufferedBytes());
    const size_t saving = text.find(std::string("\n") + LoadText(text::kBaseInfoSavingHeading) + "\n");
    ASSERT_NE(saving, std::string::npos) << text;
    const std::string tail = text.substr(saving);
    const auto rows = BaseInfoSavingRows(figures);
    size_t at = 0;
    for (const BaseInfoRow& row : rows) {
        const std::string line = std::string("\n") + LoadText(row.label) + "\t" + row.value + "\n";
        const size_t found = tail.find(line);
        ASSERT_NE(found, std::string::npos) << line << tail;
        EXPECT_GT(found, at) << "in the pane's order";
        at = found;
    }
    EXPECT_NE(tail.find(figures.savedWith), std::string::npos) << tail;
    EXPECT_NE(tail.find(" / "), std::string::npos) << tail;
}

}  // namespace
}  // namespace vek
