// ComponentFunctionsTemplate: the template of a component-functions analysis.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/LevelTreeTemplate.h"
#include "analysis/componentfunctions/ComponentFunctionColumnDefinition.h"
#include "foundation/streams/RecordKeys.h"

namespace vek {

// The template of a component-functions analysis (kind 5, type code 314): the level definition of its
// rows and an ordered list of columns, each a selection column or a formula column (see
// ComponentFunctionColumnDefinition), with sort, display and export options.
//
// Keyed lines after the shared ones, in this order (each only when it says so):
//   every column in display order ("VN" ... "VZ", "FN" ... "FZ")
//   "PD"    the level dimensions (dimension number + 1 per level, as the components template's "P")
//   "K"     the level options
//   "PW"    width, when above 23 and not 136
//   "R"     the "FSD" letter; "Gx" "Gy" the chart keys
//   "S"     value-order letter ("DEFCBA") and item-display letter ("NRCTH"), the sort column's name;
//           when a sort column is named or the item display is not 0
//   "L"     "UTBOS" letter when not "T"; "N" "1A2345BCD" letter when not "1"; "W" "NLBPR" letter when
//           not "N"
//   "ZI" when set; "ZV" when the flag is 0; "ZX" and the expansion text
//   "xtnh" or "xtna"; "xtg+", "xtg-" or "xtgh"; an empty row end
// Read only: "ZS"/"ZD" (a flag of the older files' columns: "ZS" in today's files, which no writer
// writes, is noted). "W" is read with every letter the writer writes ("WR" in older files), "WN" as
// the default. Other "F", "P", "W", "Z" and "xt" lines are none of the kind's (noted).
//
// The bullet-marked files (file kinds 6 and 7) use an older key set besides (ComponentFunctionsLegacyRead):
//   "A".."F" then "C" (from, to) or a dimension digit (its text): a hidden selection column of that name
//   "1".."9" then "T" label, "F" formula, "X" decimals, colour and "A"/"B" (R mode 2/0): formula column n
//   "S"  value-order letter and the sort column's number     "P"  the one level's dimension + 1
//   "xW" the template width and twelve column widths
// FinishRead turns them into today's columns, which are written in today's form.
class ComponentFunctionsTemplate : public LevelTreeTemplate {
public:
    explicit ComponentFunctionsTemplate(Base& base);
    ~ComponentFunctionsTemplate() override;

    // --- Columns --------------------------------------------------------------------------------------
    const std::vector<std::unique_ptr<ComponentFunctionColumnDefinition>>& Columns() const { return columns; }
    const std::vector<ComponentFunctionSelectionDefinition*>& SelectionColumns() const { return selectionColumns; }
    const std::vector<ComponentFunctionFormulaDefinition*>& FormulaColumns() const { return formulaColumns; }
    // The column of that exact name, or null.
    ComponentFunctionSelectionDefinition* FindSelectionColumn(std::string_view name) const;
    ComponentFunctionFormulaDefinition* FindFormulaColumn(std::string_view name) const;
    // A column of either kind whose name equals the text without regard to case, or null.
    ComponentFunctionColumnDefinition* FindColumnNoCase(std::string_view name) const;
    // A new column of that name at the end of the display list and of its kind's list. A new selection
    // column takes the first default series colour, a new formula column that of its place among the
    // formula columns.
    ComponentFunctionSelectionDefinition& AppendSelectionColumn(const char* name);
    ComponentFunctionFormulaDefinition& AppendFormulaColumn(const char* name);
    // Deletes a column of this template (also the reader's current column when it is that one).
    void RemoveColumn(const ComponentFunctionColumnDefinition& column);
    // Clears a column's definition: an empty selection summing in mode 3 up the tree, taking the value
    // field, totals switch, decimals and colour mode of the first selection column (the first one
    // itself keeps its display and takes value field 0); or no formula and no tree function.
    void ClearColumnDefinition(ComponentFunctionColumnDefinition& column) const;
    // Moves the column at display place `from` to place `to` (both below the column count); the kinds'
    // lists follow the display order. False, with nothing moved, for a place outside.
    bool MoveColumn(size_t from, size_t to);

    // --- Options (their meaning on screen belongs to the window) ------------------------------------------
    int32_t width = 0;           // "PW"
    int32_t rOption = 1;         // code of "FSD"
    int32_t sortValueOrder = 0;  // code of "DEFCBA"
    int32_t sortItemDisplay = 0; // code of "NRCTH"
    int32_t lOption = 1;         // code of "UTBOS"
    int32_t nOption = 0;         // code of "1A2345BCD"
    int32_t wOption = 0;         // code of "NLBPR"
    bool ziFlag = false;
    bool zvFlag = true;
    bool zsFlag = false;         // "ZS" 1 / "ZD" 0, older files
    int32_t titleMode = 4103;    // 4103 "xtna", 4102 "xtnh"
    int32_t headingMode = 4100;  // 4100 "xtg+", 4101 "xtg-", 4102 "xtgh"

    ConstHeapText SortColumnName() const { return sortColumn.Get(); }
    std::string_view SortColumnView() const { return sortColumn.View(); }
    void SetSortColumnName(const char* name) { sortColumn.Set(name); }
    ChartOptions& Chart() { return chart; }
    const ChartOptions& Chart() const { return chart; }

    // --- Virtual operations ----------------------------------------------------------------------------
    void OnBaseChange(const ChangeRecord& record) override;
    void Reset() override;
    // The selection in the first selection column.
    void TakeSelection(const SelectionTexts& selection) override;
    bool ReadKeyLine(TextReader& reader, const TemplateReadContext& context) override;
    // The columns' selection lines ("V" keys other than a column's own) besides the shared ones.
    bool NarrowsAdmission(std::string_view key) const override;
    // Every selection column's selection admits nothing.
    void AdmitNothing() override;
    void FinishRead(const TemplateReadContext& context) override;
    // A column's line kept unread goes with the column the reader is in ("V" lines the selection
    // column's, "F" lines the formula column's), which writes it back after its own.
    bool KeepInRecord(std::string_view line) override;
    void WriteDefinition(TextWriter& writer) const override;
    void CollectSelectionComponents(BitSet& components) override;
    void CollectSelectedLines(BitSet& lines) override;
    // "sort": a column name, ":" and a value-order letter sets the sort column; "-:" and an item-display
    // letter clears it. Other names go to every selection column's selection, then to the shared part.
    void SetOption(const char* optionName, const char* value) override;
    int64_t StoredSize() const override;
    // A drill text is a column's name (without regard to case) or the link code of its name, ":" and a
    // drill path (LevelTreeDrill). A selection column gives the lines template of its selection, value
    // field and mode narrowed to the row, named by the column's title. A formula column gives a copy of
    // this template with the formula and every column it needs, directly or not (those it names stay
    // shown, the others are hidden without labels), the selections narrowed to the row, named by the
    // formula's title, " = " and its text; drilling such a copy on that same formula gives the
    // time-functions template of the same columns under the same name. Null for any other text.
    std::unique_ptr<Template> MakeDerivedTemplate(std::string_view drillText) const override;
    // The formula column a drilled copy was made for (see MakeDerivedTemplate); empty for others. It is
    // never stored.
    std::string_view DrillFormulaName() const { return drillFormula.View(); }

private:
    bool ReadOwnKey(std::string_view key, TextReader& reader, const TemplateReadContext& context);
    bool ReadSelectionKey(std::string_view key, TextReader& reader, const TemplateReadContext& context);
    bool ReadFormulaKey(std::string_view key, TextReader& reader, const TemplateReadContext& context);
    void ReadSortLine(TextReader& reader);
    ComponentFunctionColumnDefinition& Adopt(std::unique_ptr<ComponentFunctionColumnDefinition> column);
    void SetDefaults();
    bool ReadLegacyKey(std::string_view key, TextReader& reader);
    void FinishLegacyRead();
    const ComponentFunctionColumnDefinition* FindDrillColumn(std::string_view text) const;

    std::vector<std::unique_ptr<ComponentFunctionColumnDefinition>> columns;
    std::vector<ComponentFunctionSelectionDefinition*> selectionColumns;
    std::vector<ComponentFunctionFormulaDefinition*> formulaColumns;
    // The columns the key lines being read add to (the last named by "VN" and "FN").
    ComponentFunctionSelectionDefinition* currentSelection = nullptr;
    ComponentFunctionFormulaDefinition* currentFormula = nullptr;
    // The keys read for the current columns, each once a column.
    RecordKeys selectionKeys;
    RecordKeys formulaKeys;
    OwnedText sortColumn;
    OwnedText drillFormula;
    // What the older key set leaves for FinishRead (set while a bullet-marked definition is read).
    struct LegacyState {
        // Declared, so that the optional below does not need the member initializers before this
        // class is complete (some compilers refuse that).
        LegacyState() noexcept {}
        static constexpr int32_t kColumnWidthCount = 12;
        std::array<int32_t, kColumnWidthCount> widths{};
        bool widthsRead = false;
        int32_t formulaNumber = -1;
        int32_t sortNumber = 0;  // 1-based among the columns in display order; 0 none
        const ComponentFunctionColumnDefinition* sortColumnAt = nullptr;  // the column it names
    };
    std::optional<LegacyState> legacy;
    ChartOptions chart;
};

}  // namespace vek
