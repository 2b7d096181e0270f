// KindTableTest: the one table of template and window kinds: each kind has one row, the two kinds of a
// row lead to each other, and every analysis kind has what the web, the XML interface, the log and the
// window titles read from it.
#include "model/templates/KindTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/templates/Template.h"

namespace vek {
namespace {

TEST(KindTableTest, EachKindHasOneRowAndItsTwoKindsLeadToEachOther)
{
    std::set<int32_t> templateKinds;
    std::set<int32_t> windowKinds;
    std::set<char> letters;
    for (const KindRow& row : KindRows()) {
        SCOPED_TRACE(row.typeName);
        ASSERT_TRUE(row.templateKind.has_value() || row.windowKind.has_value());
        if (row.templateKind.has_value()) {
            EXPECT_TRUE(templateKinds.insert(int32_t(*row.templateKind)).second);
            EXPECT_EQ(FindTemplateKindRow(*row.templateKind), &row);
            EXPECT_TRUE(WindowKindOfTemplate(*row.templateKind) == row.windowKind);
        }
        if (row.windowKind.has_value()) {
            EXPECT_TRUE(windowKinds.insert(int32_t(*row.windowKind)).second);
            EXPECT_EQ(FindWindowKindRow(*row.windowKind), &row);
            EXPECT_TRUE(TemplateKindOfWindow(*row.windowKind) == row.templateKind);
        }
        if (row.letter != 0) {
            EXPECT_TRUE(letters.insert(row.letter).second) << row.letter;
        }
    }
    EXPECT_EQ(FindTemplateKindRow(TemplateKind(7)), nullptr);
    EXPECT_FALSE(TemplateKindOfWindow(DocumentKind::BaseStatus).has_value());
}

TEST(KindTableTest, EveryAnalysisKindHasItsNamesAndTitle)
{
    std::set<std::string> webCodes;
    std::set<std::string> xmlWords;
    int32_t analysisKinds = 0;
    for (const KindRow& row : KindRows()) {
        if (!row.templateKind.has_value() || !IsAnalysisKind(*row.templateKind)) {
            EXPECT_EQ(row.titleText, 0) << "only the analysis kinds' windows take their title from the table";
            continue;
        }
        SCOPED_TRACE(row.typeName);
        ++analysisKinds;
        EXPECT_TRUE(row.windowKind.has_value());
        EXPECT_STRNE(row.typeName, "");
        EXPECT_TRUE(webCodes.insert(row.webCode).second) << "a web path names one kind";
        ASSERT_NE(row.xmlWord, nullptr);
        EXPECT_TRUE(xmlWords.insert(row.xmlWord).second);
        EXPECT_NE(row.logName, nullptr);
        EXPECT_NE(row.titleText, 0);
    }
    EXPECT_EQ(analysisKinds, 5);
    EXPECT_EQ(webCodes.count("templates"), 0u) << "the code of groups and other kinds names no analysis";
}

}  // namespace
}  // namespace vek
