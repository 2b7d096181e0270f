// DimImportSetupPages: the pages of the dimension import setup window and how its preview shows a
// component's fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/setups/ImportSetupSettings.h"

namespace vek {

// Outline nodes, one page each.
namespace dim_import_node {
constexpr int32_t kFile = 0;         // the sample file
constexpr int32_t kCharacters = 1;   // encoding and translations
constexpr int32_t kRecords = 2;      // layout, terminator, separator, skip count, hierarchy kind
constexpr int32_t kCode = 3;
constexpr int32_t kText = 4;
constexpr int32_t kHost = 5;
constexpr int32_t kLevel = 6;        // the level number field: only while the hierarchy is by level
constexpr int32_t kParent = 7;       // the parent field: only while the hierarchy is by parent
}  // namespace dim_import_node

// The hierarchy kinds of popup 16 (DimImportSettings::structureMode).
constexpr int32_t kHierarchyByCode = 0;
constexpr int32_t kHierarchyByIndent = 1;
constexpr int32_t kHierarchyByLevel = 2;
constexpr int32_t kHierarchyByParent = 3;

// The outline's nodes for a hierarchy kind: 0-5, then 6 for levels or 7 for parents.
std::vector<int32_t> DimImportOutlineNodes(int32_t hierarchyKind);
// The text of a node (7401, 7316, 7317, 3400-3402, 7402, 7403).
int32_t DimImportNodeText(int32_t node);
// The definition a node's page edits; null for the pages without one.
FieldDefinition* DimImportDefinitionOfNode(DimImportSettings& settings, int32_t node);

// One column of the fields mode: its title text, the node its click selects, and its width at a load.
struct DimImportFieldColumn {
    int32_t titleText;
    int32_t node;
    int32_t width;
};
// The columns of the used definitions: code, text, host, then the level or parent field when the
// hierarchy takes one.
std::vector<DimImportFieldColumn> DimImportFieldColumns(const DimImportSettings& settings);
// A column keeps the width the user gives it while the file stays loaded, in one of four slots (code,
// text, host, and one for the level or parent field), which a load sets to these widths.
inline constexpr std::array<int32_t, 4> kDimImportFieldColumnWidths = {100, 140, 70, 70};
// The slot of a column's node; -1 for the nodes without a column.
int32_t DimImportFieldWidthSlot(int32_t node);

// Case modes of the dimension (positions in "ULDWSN") as the preview applies them.
struct DimImportCaseModes {
    int32_t code;
    int32_t text;
    int32_t host;
};
// The text a fields-mode column shows for what its definition extracted: the code trimmed at both
// ends, text and host at the end, each converted by its case mode; a host that is not empty is filled
// with leading "0" up to the setup's fill length (0: none). The level or parent field as extracted.
std::string DimImportFieldText(const DimImportSettings& settings, const DimImportCaseModes& modes, int32_t node,
                               std::string_view extracted);

}  // namespace vek
