// ComponentFunctionEditField: operand finding, the column and item lists, and the pointed column's menu.
#include "analysiswindows/componentfunctions/ComponentFunctionEditField.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysiswindows/batch/TransformCardsField.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"
#include "docwindows/DocumentWindow.h"
#include "drawing/TextLayout.h"
#include "foundation/messages/TextIds.h"
#include "gui/DrawingRoutines.h"
#include "gui/MenuRequest.h"
#include "gui/lists/ListSupport.h"
#include "model/expressions/Formula.h"
#include "model/expressions/FormulaCode.h"
#include "model/templates/KindTable.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// The size of the table MakeFormulaItems fills: the operator entries, then the 15 variable
// entries.
constexpr int32_t kFormulaItemCount = 59;

// The list after the formula items: the row variables of the computation's name table (entries 0-5
// and 6-9), then the prefixes of a column's total and line count.
constexpr std::array<SelectorMenuEntry, 15> kFunctionsVariableEntries{{
    {},
    {"year", text::kBuiltinYear},
    {"month", text::kBuiltinMonth},
    {"day", text::kBuiltinDay},
    {"weekday", text::kBuiltinWeekday},
    {"quarterday", text::kBuiltinQuarterday},
    {"yearday", text::kBuiltinYearday},
    {},
    {"dim", text::kBuiltinDim},
    {"level", text::kBuiltinLevel},
    {"dimlevel", text::kBuiltinDimLevel},
    {"leaf", text::kBuiltinLeaf},
    {},
    {"!", text::kOperandColumnTotal},
    {"#", text::kOperandColumnCount},
}};

// The operator entries come first and the variable entries follow right after them. Any slots
// beyond both stay default-constructed.
std::array<SelectorMenuEntry, kFormulaItemCount> MakeFormulaItems()
{
    std::array<SelectorMenuEntry, kFormulaItemCount> items{};
    const std::span<const SelectorMenuEntry> operators = TransformCardsField::FormulaOperatorEntries();
    const auto next = std::copy(operators.begin(), operators.end(), items.begin());
    std::copy(kFunctionsVariableEntries.begin(), kFunctionsVariableEntries.end(), next);
    return items;
}

bool IsFormulaBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// True only when the sizes agree and MatchFormulaName reports all of `b` matched. A longer `a`
// that merely starts with `b` does not count.
bool SameNameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && MatchFormulaName(a, b) == int32_t(b.size());
}

// The context menu's commands on the pointed column and the kind each new analysis is of.
struct ColumnAnalysisCommand {
    int32_t command;
    TemplateKind kind;
    bool selectionOnly;
};
// The first three entries are offered only when the pointed column is a selection column. The last
// two apply to any column.
constexpr std::array<ColumnAnalysisCommand, 5> kColumnAnalysisCommands{{
    {kCommandNewCardsFromWindow, TemplateKind::Cards, true},
    {kCommandNewCardsFromWindow + 1, TemplateKind::Lines, true},
    {kCommandNewCardsFromWindow + 2, TemplateKind::Components, true},
    {kCommandNewComponentFunctionsFromWindow - 1, TemplateKind::TimeFunctions, false},
    {kCommandNewComponentFunctionsFromWindow, TemplateKind::ComponentFunctions, false},
}};

}  // namespace

// Returns how long the token that bounds an operand is at `at`. A position past the text gives 0.
// A column name starting there also gives 0, so a name holding operator characters stays one
// operand. Otherwise the length comes from FormulaTokenLength, and failing that it is 1 for '#',
// '!', '(' or ')'.
int32_t FormulaOperandTokenAt(std::string_view text, int32_t at, std::span<const std::string> columnNames)
{
    if (at < 0 || size_t(at) >= text.size())
        return 0;
    const std::string_view rest = text.substr(size_t(at));
    for (const std::string& name : columnNames) {
        if (!name.empty() && MatchFormulaName(rest, name) > 0)
            return 0;
    }
    if (const int32_t length = FormulaTokenLength(rest); length > 0)
        return length;
    return std::strchr("#!()", rest.front()) != nullptr ? 1 : 0;
}

// Widens the range [start, start+length) in place to the operand around it, between the nearest
// boundary tokens on each side, with the blanks at its ends trimmed. Out-of-range input is clamped
// first. With a 10-character text, start 12 gives from = to = 10, and a negative length counts as
// 0.
void FindFormulaOperand(std::string_view text, std::span<const std::string> columnNames, int32_t& start,
                        int32_t& length)
{
    const int32_t size = int32_t(text.size());
    const int32_t from = std::clamp(start, 0, size);
    const int32_t to = std::clamp(from + std::max(length, 0), from, size);
    int32_t begin = 0;
    // Scans back from the character before the range, skipping blanks. The first token found puts
    // `begin` just past it. With none, the operand starts at 0.
    for (int32_t p = from - 1; p >= 0; --p) {
        if (IsFormulaBlank(text[size_t(p)]))
            continue;
        if (const int32_t token = FormulaOperandTokenAt(text, p, columnNames); token > 0) {
            begin = std::min(p + token, size);
            break;
        }
    }
    while (begin < size && IsFormulaBlank(text[size_t(begin)]))
        ++begin;
    int32_t end = size;
    // Starts at or after the original range's end, so a token inside the selection does not cut it
    // short. With no token, the operand runs to the end of the text.
    for (int32_t p = std::max(begin, to); p < size; ++p) {
        if (!IsFormulaBlank(text[size_t(p)]) && FormulaOperandTokenAt(text, p, columnNames) > 0) {
            end = p;
            break;
        }
    }
    while (end > begin && IsFormulaBlank(text[size_t(end - 1)]))
        --end;
    // `length` can come out 0, for example when only blanks lie between the two tokens.
    start = begin;
    length = end - begin;
}

std::span<const SelectorMenuEntry> ComponentFunctionItemEntries()
{
    // Built once on the first call and kept for the program's life, so the returned span stays
    // valid.
    static const std::array<SelectorMenuEntry, kFormulaItemCount> items = MakeFormulaItems();
    return items;
}

// The order here is the order FindCurrentColumnItem counts in. The selection columns come first,
// then one empty entry, then the formula columns. The column being edited has its last flag off.
std::vector<SelectorNameItem> ComponentFunctionColumnList(const ComponentFunctionsWindow& window,
                                                                   const ComponentFunctionColumnDefinition* edited)
{
    std::vector<SelectorNameItem> items;
    for (const ComponentFunctionSelectionDefinition* column : window.ShownTemplate().SelectionColumns())
        items.push_back(SelectorNameItem{std::string(column->NameView()), false, true});
    items.push_back(SelectorNameItem{{}, true, false});
    for (const ComponentFunctionFormulaDefinition* column : window.ShownTemplate().FormulaColumns())
        items.push_back(SelectorNameItem{std::string(column->NameView()), false, column != edited});
    return items;
}

// Maps a name to its index in ComponentFunctionColumnList's layout. Selection column i maps to i,
// and formula column i maps to selections.size() + 1 + i, where the 1 skips the empty entry. With
// three selection columns, formula column 2 maps to 6. A matching formula column wins over a
// selection match. The result is -1 for an empty or unknown name.
int32_t FindCurrentColumnItem(const ComponentFunctionsWindow& window, const ComponentFunctionColumnDefinition* edited,
                              std::string_view selected)
{
    if (selected.empty())
        return -1;
    const auto& selections = window.ShownTemplate().SelectionColumns();
    const auto& formulas = window.ShownTemplate().FormulaColumns();
    int32_t item = -1;
    for (size_t i = 0; i < selections.size() && item < 0; ++i) {
        if (SameNameNoCase(selected, selections[i]->NameView()))
            item = int32_t(i);
    }
    for (size_t i = 0; i < formulas.size(); ++i) {
        if (formulas[i] != edited && SameNameNoCase(selected, formulas[i]->NameView()))
            return int32_t(selections.size() + 1 + i);
    }
    return item;
}

// --- The field ---------------------------------------------------------------------------------------------

ComponentFunctionEditField::ComponentFunctionEditField(ComponentFunctionsWindow& owner, const OriginSize& frame,
                                                       int32_t id)
    : SelectorRow(owner, frame, id, false), window(owner)
{
    FinishConstruction();
}

ComponentFunctionEditField::~ComponentFunctionEditField() { PrepareDestruction(); }

void ComponentFunctionEditField::SetColumn(ComponentFunctionFormulaDefinition* column)
{
    // `pointed` named a column under the old text, so it is dropped along with that text.
    edited = column;
    pointed = nullptr;
    SetText(column != nullptr ? column->FormulaCStr() : "");
}

// All columns in template order, so FindFormulaOperand treats each name as one operand.
std::vector<std::string> ComponentFunctionEditField::ColumnNames() const
{
    std::vector<std::string> names;
    for (const auto& column : window.ShownTemplate().Columns())
        names.emplace_back(column->NameView());
    return names;
}

// The operand around `offset` must equal a column name exactly. Otherwise, or when there is no
// operand, the result is nullptr.
ComponentFunctionColumnDefinition* ComponentFunctionEditField::ColumnAtWord(int32_t offset)
{
    const std::string text(Text());
    int32_t start = offset;
    int32_t length = 0;
    const std::vector<std::string> names = ColumnNames();
    FindFormulaOperand(text, names, start, length);
    if (length <= 0)
        return nullptr;
    const std::string_view word = std::string_view(text).substr(size_t(start), size_t(length));
    for (const auto& column : window.ShownTemplate().Columns()) {
        if (column->NameView() == word)
            return column.get();
    }
    return nullptr;
}

void ComponentFunctionEditField::GetTokenRange(int32_t& start, int32_t& length)
{
    const std::string text(Text());
    // Widens the caller's selection range in place to the whole operand around it.
    FindFormulaOperand(text, ColumnNames(), start, length);
}

int32_t ComponentFunctionEditField::Click(InputEvent& event, Pane* pane)
{
    // Cleared on every click, so a menu opened later cannot act on the column of an earlier one.
    pointed = nullptr;
    // A context click names the column under the pointer for the menu it opens.
    if (IsEnabled() && pane == this && IsContextClick(event) && !IsPointInRect(event.point, MarkRect())) {
        const int32_t offset = TextOffsetAtPointInStyle(GetTextStyle(), TextRect(), Text(), event.point);
        const int32_t size = TextLength();
        // Offsets before the start or after the end of the text map to 0 or the text's length;
        // other offsets are clamped into that range.
        pointed = ColumnAtWord(offset == kOffsetAfterEnd ? size : offset == kOffsetBeforeStart ? 0 : std::clamp(offset, 0, size));
    }
    return SelectorRow::Click(event, pane);
}

int32_t ComponentFunctionEditField::OpenSelectorMenu(InputEvent& event, int32_t, int32_t)
{
    int32_t chosen = -1;
    if (MenuMode() == SelectorMenuMode::Token) {
        // The selection is the operand around it by now (GetTokenRange).
        const std::string text(Text());
        const std::string_view selected =
            std::string_view(text).substr(size_t(std::clamp(SelectionStart(), 0, int32_t(text.size()))),
                                          size_t(std::max(SelectionLength(), 0)));
        const std::vector<SelectorNameItem> items = ComponentFunctionColumnList(window, edited);
        // The list opens on the column whose name the selection already holds, if any.
        chosen = RunNameList(event, items, FindCurrentColumnItem(window, edited, selected));
        if (chosen >= 0)
            ForgetSavedSelection();
    } else if (MenuMode() == SelectorMenuMode::Insert) {
        chosen = RunEntryMenu(event, ComponentFunctionItemEntries(), SelectorMenuLook::Operators);
    }
    // Any choice in either menu commits the edit. The result is -1 when nothing was chosen or
    // neither mode is active.
    if (chosen >= 0)
        CommitEdit();
    return chosen;
}

void ComponentFunctionEditField::HandleMessage(MenuRequest& record)
{
    const bool ownMenu = record.pane == this && record.messageKind == 0 && MenuMode() == SelectorMenuMode::None;
    // Only this field's own menu (message kind 0, no selector menu running) is handled here, and
    // only when a click named a column. Everything else goes to SelectorRow.
    if (!ownMenu || pointed == nullptr) {
        SelectorRow::HandleMessage(record);
        return;
    }
    // Phase 0 builds the menu: SelectorRow's items, then show or hide for the pointed column, then
    // the analysis commands it allows. Only the first of those is added with the flag set.
    if (record.phase == 0) {
        SelectorRow::HandleMessage(record);
        AddMenuCommand(record, pointed->Display().visible ? text::kHideColumn : text::kShowColumn, true);
        bool first = true;
        for (const ColumnAnalysisCommand& entry : kColumnAnalysisCommands) {
            if (entry.selectionOnly && !pointed->IsSelection())
                continue;
            AddMenuCommand(record, entry.command, first);
            first = false;
        }
        return;
    }
    // Phase 3 performs the chosen command on the pointed column. A command not listed here falls
    // through to SelectorRow.
    if (record.phase == 3) {
        ComponentFunctionColumnDefinition* column = pointed;
        if (record.index == text::kHideColumn || record.index == text::kShowColumn) {
            window.SetColumnShown(*column, record.index == text::kShowColumn);
            return;
        }
        for (const ColumnAnalysisCommand& entry : kColumnAnalysisCommands) {
            if (record.index == entry.command) {
                (void)window.OpenAnalysisOfColumn(*column, entry.kind);
                return;
            }
        }
    }
    SelectorRow::HandleMessage(record);
}

}  // namespace vek
