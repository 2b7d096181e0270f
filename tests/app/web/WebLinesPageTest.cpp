// WebLinesPageTest: the `lines=` page of a lines template: its statistics and its line rows, its card
// links, which open the card pages they name, its column titles' sort links, its chart in a chart
// view, and its texts escaped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/web/WebShopFixture.h"
#include "analysis/lines/LinesTemplate.h"
#include "drawing/DrawingPort.h"
#include "model/templates/AnalysisTemplate.h"
#include "model/templates/TemplateTree.h"

namespace vek {
namespace {

class WebLinesPageTest : public WebShopFixture {
protected:
    // The fixture's lines template, shown on the web.
    std::string LinesPage(const std::string& options = "")
    {
        auto* lines = dynamic_cast<LinesTemplate*>(base->Templates().Find("Reports: Hidden lines"));
        EXPECT_NE(lines, nullptr);
        if (lines == nullptr)
            return "";
        lines->flagW = true;
        lines->Settings().statistics[LinesStatistic::Period] = 1;
        lines->Settings().statistics[LinesStatistic::LineCount] = 1;
        String path;
        lines->GetLinkPath(path);
        return Dispatch(std::string("lines=") + path.CStr() + options);
    }
};

TEST_F(WebLinesPageTest, ThePageShowsTheRowsAndItsCardLinksOpenTheCards)
{
    Login("anna", "Secret");
    const std::string page = LinesPage();
    EXPECT_TRUE(Has(page, "<!-- analysis data -->")) << page;
    EXPECT_TRUE(Has(page, "240105-001")) << "a line row's card";
    EXPECT_TRUE(Has(page, ">Period:<")) << "the statistics above the rows";
    EXPECT_TRUE(Has(page, ">Lines:<"));
    // The card ids link to their card pages, and a link followed shows the card.
    const size_t link = page.find("card=" + code);
    ASSERT_NE(link, std::string::npos) << page;
    const size_t end = page.find_first_of("\"&", link);
    ASSERT_NE(end, std::string::npos);
    const std::string cardPage = Dispatch(page.substr(link, end - link));
    EXPECT_TRUE(Has(cardPage, "240105")) << cardPage;
    EXPECT_FALSE(Has(cardPage, "Template not found"));
    // Texts stand escaped: no raw markup of a card's text reaches the page.
    EXPECT_FALSE(Has(page, "<script"));
}

// The amount column's title links the order it gives; followed twice, the order turns over.
TEST_F(WebLinesPageTest, TheColumnTitlesSortTheRows)
{
    Login("anna", "Secret");
    std::string page = LinesPage();
    // The sale's line (account 3010) before the cash line (account 1910), or after it.
    const auto order = [](const std::string& text) {
        const size_t rows = text.find("<!-- analysis data -->");
        return text.find("3010", rows) < text.find("1910", rows);
    };
    const bool before = order(page);
    for (int32_t click = 0; click < 2; ++click) {
        const size_t title = page.find("align=\"right\"><a class=\"columntitle\"");
        const size_t link = page.find("sort=VA:", title);
        ASSERT_NE(title, std::string::npos) << page;
        ASSERT_NE(link, std::string::npos) << page;
        page = LinesPage(std::string("&sort=VA:") + page[link + 8]);
    }
    EXPECT_NE(order(page), before) << page;
}

// A template saved in a chart view shows its chart above the rows on the first page, as a PNG carried
// in the page; the table view's page has none.
TEST_F(WebLinesPageTest, AChartViewShowsItsPicture)
{
    Login("anna", "Secret");
    const std::string table = LinesPage();
    EXPECT_FALSE(Has(table, "<!-- chart -->"));
    auto* lines = dynamic_cast<LinesTemplate*>(base->Templates().Find("Reports: Hidden lines"));
    ASSERT_NE(lines, nullptr);
    lines->Settings().view = 1;
    const std::string page = LinesPage();
    const std::string start = "src=\"data:image/png;base64,";
    const size_t image = page.find(start);
    ASSERT_NE(image, std::string::npos) << page;
    EXPECT_LT(image, page.find("<!-- analysis data -->")) << "the chart stands above the rows";
    const size_t end = page.find('"', image + start.size());
    ASSERT_NE(end, std::string::npos);
    // Decoded, the picture is a PNG of the size the image element states.
    std::string png;
    uint32_t bits = 0;
    int32_t count = 0;
    for (char c : page.substr(image + start.size(), end - image - start.size())) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(digits, c);
        if (c == '=' || at == nullptr)
            break;
        bits = bits << 6 | uint32_t(at - digits);
        if ((count += 6) >= 8) {
            count -= 8;
            png += char((bits >> count) & 0xFF);
        }
    }
    auto picture = DrawingPort::DecodePng(png);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(Has(page, "width=\"" + std::to_string(picture->Width()) + "\" height=\"" +
                              std::to_string(picture->Height()) + "\""));
}

TEST_F(WebLinesPageTest, AUserWithoutTheCardsRightGetsNoCardLinks)
{
    Login("bertil", "pass2", "browser-rights");
    auto* lines = dynamic_cast<AnalysisTemplate*>(base->Templates().Find("Reports: Hidden lines"));
    ASSERT_NE(lines, nullptr);
    lines->flagW = true;
    String path;
    lines->GetLinkPath(path);
    const std::string page = Dispatch(std::string("lines=") + path.CStr(), "browser-rights");
    EXPECT_FALSE(Has(page, "card=" + code)) << page;
}

}  // namespace
}  // namespace vek
