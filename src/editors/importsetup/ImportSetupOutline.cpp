// ImportSetupOutline: the outline of the import setup window, built from the setup and its base.
#include "editors/importsetup/ImportSetupOutline.h"

#include <algorithm>
#include <iterator>

#include "model/base/Base.h"

namespace vek {

namespace {

using namespace import_setup_node;

// Node texts.
constexpr int32_t kTextFileNode = 7315;
constexpr int32_t kTextCharactersNode = 7316;
constexpr int32_t kTextRecordsNode = 7317;
constexpr int32_t kTextCardFieldsNode = 7318;
constexpr int32_t kTextGroupNode = 7319;
constexpr int32_t kTextNewGroupNode = 7320;
// The two condition nodes under the key text take the two texts that follow this one,
// kTextKeyTextNode + 1 and + 2.
constexpr int32_t kTextKeyTextNode = 7357;
constexpr int32_t kTextCardDateNode = 7360;
// The four stamp nodes take this text and the three after it, as the loop in
// BuildImportSetupOutline adds n from 0 to 3.
constexpr int32_t kTextFirstStampNode = 3502;
constexpr int32_t kTextNotesNode = 3506;
// Base captions: the card text, the line text, the value fields from 67 and the dimensions from 1.
constexpr int32_t kCaptionCardText = 65;
constexpr int32_t kCaptionLineText = 66;
// Value node j of a group takes caption kCaptionFirstValue + j, so the first value column shows
// caption 67 and the third shows 69.
constexpr int32_t kCaptionFirstValue = 67;
constexpr int32_t kCaptionFirstDimension = 1;

// The card's field behind each card page, by the page's node.
struct CardPage {
    int32_t node;
    ImportSetupSettings::Field field;
};
// A row's index here is also the column's width slot in CardFieldWidthSlot, so the rows must keep
// the order of kCardFieldColumnWidths; the static_assert checks only that the counts match. For
// example, kCardText stands at index 4 and gets the width 110.
constexpr CardPage kCardPages[] = {
    {kKeyText, ImportSetupSettings::KeyText},         {kCardCondition, ImportSetupSettings::CardCondition},
    {kLineCondition, ImportSetupSettings::LineCondition}, {kCardDate, ImportSetupSettings::CardDate},
    {kCardText, ImportSetupSettings::CardText},       {kFirstStamp, ImportSetupSettings::StampCreated},
    {kFirstStamp + 1, ImportSetupSettings::StampChanged}, {kFirstStamp + 2, ImportSetupSettings::StampFurther1},
    {kFirstStamp + 3, ImportSetupSettings::StampFurther2}, {kCardNotes, ImportSetupSettings::CardNotes},
};

}  // namespace

std::vector<ImportSetupOutlineNode> BuildImportSetupOutline(const ImportSetupSettings& settings, const Base& base,
                                                            bool allDimensions)
{
    std::vector<ImportSetupOutlineNode> nodes;
    // Each node is appended in outline order, and a parent is added before its children; a parent
    // of -1 puts the node at the top.
    auto add = [&](int32_t id, int32_t parent, int32_t text, bool caption = false, int32_t argument = 0) {
        nodes.push_back(ImportSetupOutlineNode{id, parent, text, caption, argument});
    };
    add(kFile, -1, kTextFileNode);
    add(kCharacters, kFile, kTextCharactersNode);
    add(kRecords, kFile, kTextRecordsNode);
    add(kKeyText, -1, kTextKeyTextNode);
    add(kCardCondition, kKeyText, kTextKeyTextNode + 1);
    add(kLineCondition, kKeyText, kTextKeyTextNode + 2);
    add(kCardFields, -1, kTextCardFieldsNode);
    add(kCardDate, kCardFields, kTextCardDateNode);
    add(kCardText, kCardFields, kCaptionCardText, true);
    for (int32_t n = 0; n < 4; ++n)
        add(kFirstStamp + n, kCardFields, kTextFirstStampNode + n);
    add(kCardNotes, kCardFields, kTextNotesNode);
    // A negative count from the base gives no value nodes, and a larger count is cut to
    // kAmountColumnCount, so value node ids stay within the amounts that DefinitionOfNode maps.
    const int32_t values = std::clamp(base.ValueCount(), 0, kAmountColumnCount);
    for (int32_t k = 0; k < int32_t(settings.lineFields.size()); ++k) {
        const LineFields& group = settings.lineFields[size_t(k)];
        // Group k's pages are its page number plus k × kGroupNodeStride; for example, group 2's
        // line text is 2 × 1024 + 39 = 2087.
        const int32_t offset = k * kGroupNodeStride;
        const int32_t groupNode = GroupNodeId(k);
        // The argument k + 1 numbers the groups from 1 in their node text.
        add(groupNode, -1, kTextGroupNode, false, k + 1);
        for (int32_t j = 0; j < values; ++j)
            add(offset + kFirstValue + j, groupNode, kCaptionFirstValue + j, true);
        add(offset + kLineText, groupNode, kCaptionLineText, true);
        for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
            // A dimension that the group already defines is listed even when the base does not use
            // it, so a definition is never hidden from the outline.
            if (allDimensions || base.IsDimensionInUse(d) || !group.dimensions[size_t(d)].IsEmpty())
                add(offset + kFirstDimension + d, groupNode, kCaptionFirstDimension + d, true);
        }
    }
    // The button that makes a group always comes last, after every group.
    add(kNewGroup, -1, kTextNewGroupNode);
    return nodes;
}

FieldDefinition* DefinitionOfNode(ImportSetupSettings& settings, int32_t id)
{
    // For example, id 2087 splits into page 39 (kLineText) and group 2.
    const int32_t page = PageOfNode(id);
    const int32_t group = GroupOfNode(id);
    // Card pages all have group 0, but so do group 0's own pages; only the card page numbers
    // (below kGroup) match the table, and the rest fall through to the group lookup.
    if (group == 0) {
        for (const CardPage& card : kCardPages)
            if (card.node == page)
                return &settings.fields[size_t(card.field)];
    }
    // Null is returned for the pages without a field, such as the file, its character and record
    // pages, and kCardFields, and for groups beyond the list.
    if (!IsGroupPage(id) || group >= int32_t(settings.lineFields.size()))
        return nullptr;
    LineFields& fields = settings.lineFields[size_t(group)];
    // Page kFirstValue + j maps to amounts[j]; for example, page 17 maps to the third amount.
    if (page >= kFirstValue && page < kFirstValue + kAmountColumnCount)
        return &fields.amounts[size_t(page - kFirstValue)];
    if (page == kLineText)
        return &fields.lineText;
    if (page >= kFirstDimension && page < kFirstDimension + int32_t(kDimensionCount))
        return &fields.dimensions[size_t(page - kFirstDimension)];
    return nullptr;
}

int32_t CardFieldWidthSlot(int32_t id)
{
    static_assert(std::size(kCardPages) == kCardFieldColumnWidths.size());
    // The slot is the row index in kCardPages; for example, kFirstStamp + 1 (the changed stamp)
    // gives slot 6, and any group node gives -1.
    for (size_t slot = 0; slot < std::size(kCardPages); ++slot)
        if (kCardPages[slot].node == id)
            return int32_t(slot);
    return -1;
}

int32_t* CaseCodeOfNode(ImportSetupSettings& settings, int32_t id)
{
    if (id == kCardText)
        return &settings.cardTextCase;
    if (id == kCardNotes)
        return &settings.cardNoteCase;
    const int32_t group = GroupOfNode(id);
    // The group is checked against the list before indexing, so a line-text id of a deleted group
    // yields null.
    if (PageOfNode(id) == kLineText && group < int32_t(settings.lineFields.size()))
        return &settings.lineFields[size_t(group)].lineTextCase;
    return nullptr;
}

PartText PartTextOfNode(int32_t id)
{
    // Every other id takes the suffix text, including ids whose page has no definition.
    return id == kCardCondition || id == kLineCondition ? PartText::Constant : PartText::Suffix;
}

}  // namespace vek
