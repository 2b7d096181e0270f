// DimImportSetupPagesTest: the hierarchy kind decides the outline's last node and the preview's
// columns, and the preview shows codes, texts and host codes as the dimension import will take them.
#include "editors/dimensionimportsetup/DimImportSetupPages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/dimensions/Dimension.h"

namespace vek {
namespace {

using namespace dim_import_node;

TEST(DimImportSetupPages, TheHierarchyKindDecidesTheLastNodeAndColumn)
{
    EXPECT_EQ(DimImportOutlineNodes(kHierarchyByCode), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(DimImportOutlineNodes(kHierarchyByLevel).back(), kLevel);
    // From levels to parents: node 6 goes and node 7 comes.
    const std::vector<int32_t> parents = DimImportOutlineNodes(kHierarchyByParent);
    EXPECT_EQ(parents.back(), kParent);
    EXPECT_EQ(std::count(parents.begin(), parents.end(), kLevel), 0);

    DimImportSettings settings;
    DimImportSettings fresh;
    EXPECT_EQ(settings, fresh);
    // A fresh setup reads fields 1, 2 and 3: three columns at their load widths.
    std::vector<DimImportFieldColumn> columns = DimImportFieldColumns(settings);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].titleText, 3400);
    EXPECT_EQ(columns[0].width, 100);
    EXPECT_EQ(columns[1].width, 140);
    EXPECT_EQ(columns[2].node, kHost);
    // The structure field is a column only while the hierarchy takes it.
    settings.structureField.parts.push_back(FieldSpec{4, 0, 0, "", ""});
    EXPECT_EQ(DimImportFieldColumns(settings).size(), 3u);
    settings.structureMode = kHierarchyByParent;
    columns = DimImportFieldColumns(settings);
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[3].titleText, 7403);
    EXPECT_EQ(DimImportDefinitionOfNode(settings, kParent), &settings.structureField);
    EXPECT_EQ(DimImportDefinitionOfNode(settings, kRecords), nullptr);
    settings.hostField.Clear();
    EXPECT_EQ(DimImportFieldColumns(settings).size(), 3u) << "an unused definition has no column";
}

TEST(DimImportSetupPages, ThePreviewShowsFieldsAsTheImportTakesThem)
{
    DimImportSettings settings;
    settings.zeroPad = 4;
    const DimImportCaseModes modes{kCaseUpper, kCaseKeep, kCaseLower};
    struct Case {
        int32_t node;
        const char* extracted;
        const char* shown;
    };
    const Case cases[] = {
        {kCode, "  ab1 ", "AB1"},
        {kText, "  Sales  ", "  Sales"},
        {kHost, "7", "0007"},           // three leading zeros
        {kHost, "", ""},                // an empty host stays empty
        {kHost, "A12345 ", "a12345"},   // longer than the fill: as it is
        {kParent, " p1 ", " p1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extracted);
        EXPECT_EQ(DimImportFieldText(settings, modes, c.node, c.extracted), c.shown);
    }
    settings.zeroPad = 0;
    EXPECT_EQ(DimImportFieldText(settings, modes, kHost, "7"), "7");
}

}  // namespace
}  // namespace vek
