// DimImportSetupPages: the outline nodes of the dimension import setup window and its preview texts.
#include "editors/dimensionimportsetup/DimImportSetupPages.h"

#include "foundation/strings/CString.h"
#include "model/dimensions/Dimension.h"

namespace vek {

namespace {

using namespace dim_import_node;

// Text ids of the outline nodes' names. The code, text and host ids also serve as the fields-mode
// column titles.
constexpr int32_t kTextFileNode = 7401;
constexpr int32_t kTextCharactersNode = 7316;
constexpr int32_t kTextRecordsNode = 7317;
constexpr int32_t kTextCode = 3400;
constexpr int32_t kTextText = 3401;
constexpr int32_t kTextHost = 3402;
constexpr int32_t kTextLevel = 7402;
constexpr int32_t kTextParent = 7403;

// Slots of the fields-mode columns' widths.
constexpr int32_t kCodeSlot = 0;
// Slots index kDimImportFieldColumnWidths; the level and parent columns share slot 3.
constexpr int32_t kTextSlot = 1;
constexpr int32_t kHostSlot = 2;
constexpr int32_t kHierarchySlot = 3;
// The widths each column gets when a file is loaded, read from the shared table.
constexpr int32_t kCodeWidth = kDimImportFieldColumnWidths[kCodeSlot];
constexpr int32_t kTextWidth = kDimImportFieldColumnWidths[kTextSlot];
constexpr int32_t kHostWidth = kDimImportFieldColumnWidths[kHostSlot];
constexpr int32_t kHierarchyWidth = kDimImportFieldColumnWidths[kHierarchySlot];

// Strips only leading spaces and tabs; an all-blank text becomes empty.
std::string_view TrimStart(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// Strips only trailing spaces and tabs, the counterpart of TrimStart.
std::string_view TrimEnd(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Copies the text and changes its case in place through the string's buffer. Modes outside
// kCaseUpper..kCaseWords leave the copy unchanged.
std::string Converted(std::string_view text, int32_t mode)
{
    std::string out(text);
    if (mode >= kCaseUpper && mode <= kCaseWords)
        CStrChangeCase(out.data(), mode);
    return out;
}

}  // namespace

// The first six nodes are always present. By level adds node 6 and by parent adds node 7, so by
// code or by indent leaves six nodes.
std::vector<int32_t> DimImportOutlineNodes(int32_t hierarchyKind)
{
    std::vector<int32_t> nodes = {kFile, kCharacters, kRecords, kCode, kText, kHost};
    if (hierarchyKind == kHierarchyByLevel)
        nodes.push_back(kLevel);
    else if (hierarchyKind == kHierarchyByParent)
        nodes.push_back(kParent);
    return nodes;
}

// Unknown nodes map to text id 0.
int32_t DimImportNodeText(int32_t node)
{
    switch (node) {
    case kFile: return kTextFileNode;
    case kCharacters: return kTextCharactersNode;
    case kRecords: return kTextRecordsNode;
    case kCode: return kTextCode;
    case kText: return kTextText;
    case kHost: return kTextHost;
    case kLevel: return kTextLevel;
    case kParent: return kTextParent;
    default: return 0;
    }
}

// The level and parent pages both edit structureField. The outline offers only one of them at a
// time, so they never compete.
FieldDefinition* DimImportDefinitionOfNode(DimImportSettings& settings, int32_t node)
{
    switch (node) {
    case kCode: return &settings.codeField;
    case kText: return &settings.textField;
    case kHost: return &settings.hostField;
    case kLevel:
    case kParent: return &settings.structureField;
    default: return nullptr;
    }
}

// Empty definitions give no column. A filled structure field makes a column only for the level or
// parent kinds, so by code or by indent it shows none.
std::vector<DimImportFieldColumn> DimImportFieldColumns(const DimImportSettings& settings)
{
    std::vector<DimImportFieldColumn> columns;
    if (!settings.codeField.IsEmpty())
        columns.push_back({kTextCode, kCode, kCodeWidth});
    if (!settings.textField.IsEmpty())
        columns.push_back({kTextText, kText, kTextWidth});
    if (!settings.hostField.IsEmpty())
        columns.push_back({kTextHost, kHost, kHostWidth});
    if (!settings.structureField.IsEmpty()) {
        if (settings.structureMode == kHierarchyByLevel)
            columns.push_back({kTextLevel, kLevel, kHierarchyWidth});
        else if (settings.structureMode == kHierarchyByParent)
            columns.push_back({kTextParent, kParent, kHierarchyWidth});
    }
    return columns;
}

// The file, characters and records nodes have no column and get -1.
int32_t DimImportFieldWidthSlot(int32_t node)
{
    switch (node) {
    case kCode: return kCodeSlot;
    case kText: return kTextSlot;
    case kHost: return kHostSlot;
    case kLevel:
    case kParent: return kHierarchySlot;
    default: return -1;
    }
}

// Case conversion runs after trimming. Level and parent values pass through untrimmed and
// unconverted.
std::string DimImportFieldText(const DimImportSettings& settings, const DimImportCaseModes& modes, int32_t node,
                               std::string_view extracted)
{
    switch (node) {
    case kCode: return Converted(TrimEnd(TrimStart(extracted)), modes.code);
    case kText: return Converted(TrimEnd(extracted), modes.text);
    case kHost: {
        std::string host = Converted(TrimEnd(extracted), modes.host);
        // Padding follows the case conversion. Example: zeroPad 5 turns "42" into "00042", while
        // "123456" is already longer and stays as it is; an empty host stays empty.
        if (!host.empty() && settings.zeroPad > 0 && host.size() < size_t(settings.zeroPad))
            host.insert(0, size_t(settings.zeroPad) - host.size(), '0');
        return host;
    }
    default: return std::string(extracted);
    }
}

}  // namespace vek
