// ImportSetupOutline: the pages of the import setup window as outline nodes, and what each edits.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "files/setups/ImportSetupSettings.h"

namespace vek {

class Base;

// Node ids of the outline. The nodes of line-field group k carry k × kGroupNodeStride on top of their
// own number, so a node names its group and its page at once.
namespace import_setup_node {
constexpr int32_t kFile = 0;           // the name and the sample file
constexpr int32_t kCharacters = 1;     // encoding, decimal character, translations
constexpr int32_t kRecords = 2;        // layout, terminator, separator, records to skip and join
constexpr int32_t kKeyText = 3;        // "LX", with the two record conditions below it
constexpr int32_t kCardCondition = 4;  // "LC"
constexpr int32_t kLineCondition = 5;  // "LL"
constexpr int32_t kCardFields = 6;     // the card's fields below it, no page of its own
constexpr int32_t kCardDate = 7;       // "LI" and the date format
constexpr int32_t kCardText = 8;       // "LT" and its case code
constexpr int32_t kFirstStamp = 9;     // "Lc", "Lm", "Le", "La": 9-12
constexpr int32_t kCardNotes = 13;     // "LN" and its case code
constexpr int32_t kGroup = 14;         // a line-field group: its buttons
constexpr int32_t kFirstValue = 15;    // the group's value columns: 15-38
constexpr int32_t kLineText = 39;      // the group's line text and its case code
constexpr int32_t kFirstDimension = 40;  // the group's dimensions: 40-71
constexpr int32_t kNewGroup = 72;      // the button that makes the first group
constexpr int32_t kGroupNodeStride = 1024;
}  // namespace import_setup_node

constexpr int32_t GroupNodeId(int32_t group) { return import_setup_node::kGroup + group * import_setup_node::kGroupNodeStride; }
constexpr int32_t GroupOfNode(int32_t id) { return id >= 0 ? id / import_setup_node::kGroupNodeStride : -1; }
constexpr int32_t PageOfNode(int32_t id) { return id >= 0 ? id % import_setup_node::kGroupNodeStride : -1; }
constexpr bool IsGroupPage(int32_t id)
{
    return PageOfNode(id) >= import_setup_node::kGroup && PageOfNode(id) < import_setup_node::kNewGroup;
}

// One node of the outline: its id, its parent's (-1 for the top), and its text: a numbered text
// (with the group's number as argument for a group node), or a base caption (1-99) when `caption`.
struct ImportSetupOutlineNode {
    int32_t id = 0;
    int32_t parent = -1;
    int32_t text = 0;
    bool caption = false;
    int32_t argument = 0;
    bool operator==(const ImportSetupOutlineNode&) const = default;
};

// The nodes in outline order. Value nodes follow the base's count of value columns; a group lists the
// dimensions the base uses or the group already defines, or all of them with `allDimensions`.
std::vector<ImportSetupOutlineNode> BuildImportSetupOutline(const ImportSetupSettings& settings, const Base& base,
                                                            bool allDimensions);

// The field definition a node's page edits; null for pages without one (and groups that do not exist).
FieldDefinition* DefinitionOfNode(ImportSetupSettings& settings, int32_t id);
// The case code a page's popup 30 edits (card text, card notes, a group's line text); null elsewhere.
int32_t* CaseCodeOfNode(ImportSetupSettings& settings, int32_t id);

// The widths of the fields-mode columns. The card's columns keep the width the user gives them while
// the file stays loaded, one slot each in the order the columns stand ("LX", "LC", "LL", "LI", "LT",
// "Lc"-"La", "LN"); a load makes them as below: the card text and the notes wider, as they hold the
// longest texts. The line-field groups' columns are always kFieldColumnWidth wide.
inline constexpr int32_t kFieldColumnWidth = 75;
inline constexpr std::array<int32_t, 10> kCardFieldColumnWidths = {75, 75, 75, 75, 110, 75, 75, 75, 75, 90};
// The slot of a card column's node; -1 for the nodes of the groups and the pages without a field.
int32_t CardFieldWidthSlot(int32_t id);

// Which texts of the parts a definition page shows: the record conditions take the text T (the text
// a record must hold), the other fields the text S (what is written after the part).
enum class PartText : int32_t { Constant, Suffix };
PartText PartTextOfNode(int32_t id);

}  // namespace vek
