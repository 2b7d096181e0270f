// ImportSetupOutlineTest: the import setup window's outline follows the setup's groups and the base's
// value columns and dimensions, each node reaches the definition its page edits, and line-field groups
// travel through the clipboard's "## Linefields" blocks.
#include "editors/importsetup/ImportSetupOutline.h"

#include <gtest/gtest.h>

#include <string>

#include "files/setups/ImportSetup.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/dimensions/Dimension.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using namespace import_setup_node;

bool HasNode(const std::vector<ImportSetupOutlineNode>& nodes, int32_t id)
{
    for (const ImportSetupOutlineNode& node : nodes)
        if (node.id == id)
            return true;
    return false;
}

const ImportSetupOutlineNode* FindNode(const std::vector<ImportSetupOutlineNode>& nodes, int32_t id)
{
    for (const ImportSetupOutlineNode& node : nodes)
        if (node.id == id)
            return &node;
    return nullptr;
}

TEST(ImportSetupOutline, GroupNodesCarryTheirGroupAndFollowTheBase)
{
    Base base(FilePath(), 1);
    base.SetValueCount(2);
    base.GetDimension(1).SetPluralName("Accounts");
    ImportSetupSettings settings;
    settings.lineFields.resize(2);
    // Group 1 defines dimension 6, which the base does not use.
    settings.lineFields[1].dimensions[5].parts.push_back(FieldSpec{3, 0, 0, "", ""});

    const std::vector<ImportSetupOutlineNode> nodes = BuildImportSetupOutline(settings, base, false);
    // The fixed pages, the groups, and the button node last.
    EXPECT_EQ(nodes.front().id, kFile);
    EXPECT_EQ(nodes.back().id, kNewGroup);
    ASSERT_NE(FindNode(nodes, 14), nullptr);
    ASSERT_NE(FindNode(nodes, 14 + 1024), nullptr);
    EXPECT_EQ(FindNode(nodes, 14 + 1024)->argument, 2) << "group k is titled with k + 1";
    // Value column j of group k is node 15 + j + 1024k, under its group, as many as the base has.
    EXPECT_EQ(FindNode(nodes, 15 + 1 + 1024)->parent, 14 + 1024);
    EXPECT_EQ(FindNode(nodes, 15 + 1 + 1024)->text, 68);
    EXPECT_TRUE(FindNode(nodes, 15 + 1 + 1024)->caption);
    EXPECT_FALSE(HasNode(nodes, 15 + 2));
    EXPECT_TRUE(HasNode(nodes, kLineText + 1024));
    // Dimensions: what the base uses, and what the group defines.
    EXPECT_TRUE(HasNode(nodes, kFirstDimension + 1));
    EXPECT_FALSE(HasNode(nodes, kFirstDimension + 5));
    EXPECT_TRUE(HasNode(nodes, kFirstDimension + 5 + 1024));
    EXPECT_FALSE(HasNode(nodes, kFirstDimension + 7 + 1024));
    // Showing all dimensions lists every one of them.
    const std::vector<ImportSetupOutlineNode> all = BuildImportSetupOutline(settings, base, true);
    for (int32_t d = 0; d < 32; ++d)
        EXPECT_TRUE(HasNode(all, kFirstDimension + d + 1024)) << d;
    // No group: the card pages and the button only.
    settings.lineFields.clear();
    EXPECT_FALSE(HasNode(BuildImportSetupOutline(settings, base, false), kGroup));
}

TEST(ImportSetupOutline, EachPageEditsItsOwnDefinition)
{
    ImportSetupSettings settings;
    settings.lineFields.resize(2);
    struct Case {
        int32_t node;
        const FieldDefinition* expected;
    };
    const Case cases[] = {
        {kKeyText, &settings.fields[ImportSetupSettings::KeyText]},
        {kCardCondition, &settings.fields[ImportSetupSettings::CardCondition]},
        {kLineCondition, &settings.fields[ImportSetupSettings::LineCondition]},
        {kCardDate, &settings.fields[ImportSetupSettings::CardDate]},
        {kCardText, &settings.fields[ImportSetupSettings::CardText]},
        {kFirstStamp + 3, &settings.fields[ImportSetupSettings::StampFurther2]},
        {kCardNotes, &settings.fields[ImportSetupSettings::CardNotes]},
        {kFirstValue + 3 + 1024, &settings.lineFields[1].amounts[3]},
        {kLineText, &settings.lineFields[0].lineText},
        {kFirstDimension + 31 + 1024, &settings.lineFields[1].dimensions[31]},
        // Pages without a definition, and groups that do not exist.
        {kFile, nullptr},
        {kRecords, nullptr},
        {kCardFields, nullptr},
        {kGroup, nullptr},
        {kNewGroup, nullptr},
        {kFirstValue + 2048, nullptr},
        {kCardText + 1024, nullptr},
        {-1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        EXPECT_EQ(DefinitionOfNode(settings, c.node), c.expected);
    }
    EXPECT_EQ(CaseCodeOfNode(settings, kCardText), &settings.cardTextCase);
    EXPECT_EQ(CaseCodeOfNode(settings, kCardNotes), &settings.cardNoteCase);
    EXPECT_EQ(CaseCodeOfNode(settings, kLineText + 1024), &settings.lineFields[1].lineTextCase);
    EXPECT_EQ(CaseCodeOfNode(settings, kLineText + 2048), nullptr);
    EXPECT_EQ(CaseCodeOfNode(settings, kCardDate), nullptr);
}

TEST(LineFieldsBlock, GroupsTravelThroughTheClipboardText)
{
    Base base(FilePath(), 1);
    base.SetValueCount(2);
    LineFields first;
    first.dimensions[0].parts.push_back(FieldSpec{2, 1, 4, "", ""});
    first.amounts[1].parts.push_back(FieldSpec{5, 0, 0, "", ""});
    first.factors[1] = -1;
    first.lineTextCase = 2;
    first.zeroPad[0] = 4;
    LineFields second;
    second.lineText.parts.push_back(FieldSpec{7, 0, 0, "", ""});
    second.notFound[3] = NotFoundAction::HashCode;
    second.dimensions[3].parts.push_back(FieldSpec{1, 0, 0, "", ""});

    TextWriter writer;
    WriteLineFieldsBlock(writer, first, &base);
    WriteLineFieldsBlock(writer, LineFields(), &base);  // an empty group is dropped when read
    WriteLineFieldsBlock(writer, second, &base);
    const std::string text(writer.BufferedBytes());
    EXPECT_TRUE(text.starts_with("## Linefields")) << text;
    TextReader reader(writer);
    const std::vector<LineFields> groups = ReadLineFieldsBlocks(reader);
    ASSERT_EQ(groups.size(), 2u) << text;
    EXPECT_EQ(groups[0], first);
    EXPECT_EQ(groups[1], second);
}

}  // namespace
}  // namespace vek
