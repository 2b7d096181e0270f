// ComponentFunctionsWindow's column commands: deleting, duplicating, copying, cutting, pasting and
// resetting columns, renaming them and setting their formulas and options, from the Edit menu, the
// keyboard and the panes; every edit is made in the template, so that a save keeps it as the
// template's writer writes it.
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"

#include <algorithm>

#include "analysis/AnalysisCodes.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysiswindows/ColorPopup.h"
#include "analysiswindows/TemplateFromWindow.h"
#include "docwindows/table/GridBodyView.h"
#include "drawing/ClipboardText.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/Identifiers.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/dialogs/TripleChoicePopup.h"
#include "gui/editing/TextField.h"
#include "gui/lists/OutlineView.h"
#include "model/base/Base.h"
#include "model/templates/KindTable.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// The Edit menu's items and what each does to the columns.
enum class ColumnCommand : int32_t { Cut, Copy, Paste, Delete, Duplicate, New };
// Pairs an Edit menu command with the column command it starts; UpdateMenus and DoCommand both
// walk the same table, so a menu command only acts on columns when it appears here.
struct EditColumnCommand {
    int32_t menuCommand;
    ColumnCommand command;
};
// Each menu command appears once, so DoCommand's scan meets at most one matching entry and either
// runs that command or falls through to the base window.
constexpr EditColumnCommand kEditColumnCommands[] = {
    {kCommandCut, ColumnCommand::Cut},       {kCommandCopy, ColumnCommand::Copy},
    {kCommandPaste, ColumnCommand::Paste},   {kCommandClear, ColumnCommand::Delete},
    {kCommandDuplicate, ColumnCommand::Duplicate}, {kCommandNewObject, ColumnCommand::New},
};

// Backspace deletes a column only with a command, option or control modifier held (see KeyDown);
// Clear needs none.
constexpr int32_t kColumnKeyBackspace = 8;
// Decimals codes run over "0123456FTM"; a selection column's mode over "CKcSsPAGDTRMN".
constexpr int32_t kColumnDecimalsCodes = 10;
// SetColumnOption accepts a value mode only in the range zero up to this count, the same half-open
// test used for the counts below.
constexpr int32_t kColumnValueModes = 13;
// Only 0 and 1 are valid accumulations, cast straight to ColumnAccumulation.
constexpr int32_t kColumnAccumulations = 2;
// Tree function values from 0 to 7 are cast to TreeFunction; others are refused.
constexpr int32_t kColumnTreeFunctions = 8;
// Totals is on or off: 0 clears cFlag, 1 sets it.
constexpr int32_t kColumnTotalsChoices = 2;

// A column's name as a formula reads its line count: "#" in front. (Built by appending: GCC 12 warns
// falsely of overlapping copies in the inlined "#" + name of a Release build.)
std::string CountName(std::string_view name)
{
    // Example: the name "A" gives "#A"; reserving one extra byte lets the appends fit without
    // regrowing.
    std::string count;
    count.reserve(name.size() + 1);
    count.push_back('#');
    count.append(name);
    return count;
}

}  // namespace

// Returns the first formula column other than the column itself whose text names the column, bare
// or as its "#" count, or null when none does; DeleteColumn refuses to delete while this finds a
// user.
const ComponentFunctionFormulaDefinition* ComponentFunctionsWindow::FormulaUsing(
    const ComponentFunctionColumnDefinition& column) const
{
    // "!" and "#" in front of a name read a column's total and line count: a formula that names the
    // column with either uses it too.
    const std::string countName = CountName(column.NameView());
    // A formula column never counts as its own user, so it may name itself and still be deleted.
    for (const ComponentFunctionFormulaDefinition* formula : shownTemplate->FormulaColumns()) {
        if (formula == &column)
            continue;
        // A formula with no text is scanned as empty and so refers to nothing.
        const std::string_view text = formula->FormulaCStr() != nullptr ? formula->FormulaCStr() : "";
        if (FormulaRefersToName(text, column.NameView()) || FormulaRefersToName(text, countName))
            return formula;
    }
    return nullptr;
}

// Returns true only when the column was removed; it returns false both when a formula still uses
// it and when it is the last selection column, which is reset in place instead. CutColumn,
// DoCommand and KeyDown pass that result on.
bool ComponentFunctionsWindow::DeleteColumn(ComponentFunctionColumnDefinition& column)
{
    if (const ComponentFunctionFormulaDefinition* user = FormulaUsing(column)) {
        (void)user;
        // The message carries the column's name and the Cancel text as its arguments.
        Message message;
        message.code = message::kRowInUse;
        message.AddText(column.NameCStr());
        message.AddNumber(text::kCancel);
        (void)ReportMessage(message);
        return false;
    }
    // The template's last selection column is never removed, so a selection column always remains
    // for ResetColumns and the pane to fall back on.
    if (column.IsSelection() && shownTemplate->SelectionColumns().size() == 1) {
        // The only selection column stays: it starts again as "A", empty and without a label.
        shownTemplate->ClearColumnDefinition(column);
        if (SortColumn() == &column)
            shownTemplate->SetSortColumnName(nullptr);
        column.SetName("A");
        column.SetLabel(nullptr);
        Commit();
        ColumnListChanged();
        RevealColumn(&column);
        // False even though the column was reset and committed, because the column still exists.
        return false;
    }
    // The outline steps to the column before (the next one for the first).
    const int32_t place = ColumnPosition(column);
    const auto& all = shownTemplate->Columns();
    ComponentFunctionColumnDefinition* next = place > 0 ? all[size_t(place - 1)].get()
                                              : all.size() > 1 ? all[1].get()
                                                               : nullptr;
    if (SortColumn() == &column)
        shownTemplate->SetSortColumnName(nullptr);
    // The pane and its strip let go of the column before it goes.
    if (paneColumn == &column) {
        paneColumn = nullptr;
        LoadColumnPanes();
    }
    // computedShownIndex runs parallel to the column positions, so the entry at the removed place
    // goes too; the range test skips a column whose position is not found.
    if (place >= 0 && place < int32_t(computedShownIndex.size()))
        computedShownIndex.erase(computedShownIndex.begin() + place);
    // Every use of the column (sort name, pane, index) comes before this call, and the method
    // reads only the saved next after it.
    shownTemplate->RemoveColumn(column);
    Commit();
    ColumnListChanged();
    RevealColumn(next);
    return true;
}

// Duplicates by writing the column as a block and reading it back in Add mode, so the copy gets a
// unique stepped name; the copy is taken to be the template's last column and is null when reading
// added no column.
ComponentFunctionColumnDefinition* ComponentFunctionsWindow::DuplicateColumn(const ComponentFunctionColumnDefinition& column)
{
    const size_t before = shownTemplate->Columns().size();
    if (ReadColumnBlocks(ColumnBlocks(&column), ColumnBlockRead::Add) <= 0 || shownTemplate->Columns().size() <= before)
        return nullptr;
    ComponentFunctionColumnDefinition* copy = shownTemplate->Columns().back().get();
    RevealColumn(copy);
    return copy;
}

void ComponentFunctionsWindow::CopyColumn(const ComponentFunctionColumnDefinition& column) const
{
    PutClipboardText(ColumnBlocks(&column));
}

void ComponentFunctionsWindow::CopyAllColumns() const { PutClipboardText(ColumnBlocks(nullptr)); }

// The copy reaches the clipboard before the delete, so a column that a formula still uses is
// copied but stays, and the result is false.
bool ComponentFunctionsWindow::CutColumn(ComponentFunctionColumnDefinition& column)
{
    CopyColumn(column);
    return DeleteColumn(column);
}

// Leaves one selection column named "A", empty and without a label, with no formula columns, no
// sort column and an empty computedShownIndex. Requires the template to hold at least one
// selection column.
void ComponentFunctionsWindow::ResetColumns()
{
    // The pane and its strip let go of the columns before they go.
    paneColumn = nullptr;
    LoadColumnPanes();
    // Formula columns are removed from the back until none remain.
    while (!shownTemplate->FormulaColumns().empty())
        shownTemplate->RemoveColumn(*shownTemplate->FormulaColumns().back());
    // Removing from the front while more than one remains leaves the last selection column as the
    // one kept.
    while (shownTemplate->SelectionColumns().size() > 1)
        shownTemplate->RemoveColumn(*shownTemplate->SelectionColumns().front());
    ComponentFunctionSelectionDefinition& kept = *shownTemplate->SelectionColumns().front();
    shownTemplate->ClearColumnDefinition(kept);
    kept.SetName("A");
    kept.SetLabel(nullptr);
    shownTemplate->SetSortColumnName(nullptr);
    // The kept column becomes the pane's column once the removals are done.
    paneColumn = &kept;
    computedShownIndex.clear();
    Commit();
    ColumnListChanged();
    RevealColumn(&kept);
}

// On the result page every column is reset first, so the pasted blocks replace the whole set; the
// result is the number of blocks read, and 0 means nothing was pasted.
int32_t ComponentFunctionsWindow::PasteColumns(std::string_view text)
{
    if (PanelPage() == kResultPage)
        ResetColumns();
    return ReadColumnBlocks(text, ColumnBlockRead::Replace);
}

// The name is first made an identifier. Renaming fails if it comes out empty or another column
// holds it in any case; renaming "a" to "A" passes, because the holder found is the column itself.
bool ComponentFunctionsWindow::RenameColumn(ComponentFunctionColumnDefinition& column, std::string_view name)
{
    String candidate;
    candidate.AssignBytes(name);
    MakeIdentifier(candidate, nullptr, kIdentifierStart);
    const ComponentFunctionColumnDefinition* holder = shownTemplate->FindColumnNoCase(candidate.View());
    if (candidate.IsEmpty() || (holder != nullptr && holder != &column))
        return false;
    // Copied so that ReplaceIdentifier can take it as null-terminated text.
    const std::string old(column.NameView());
    if (old == candidate.View())
        return true;
    // The formulas follow the new name, read as it is and with "#" in front ("!" is no part of a name).
    const std::string oldCount = CountName(old);
    const std::string newCount = CountName(candidate.View());
    // Each formula's "#" count form is rewritten first, then the bare name, and the text is set
    // back even when nothing in it changed.
    for (ComponentFunctionFormulaDefinition* formula : shownTemplate->FormulaColumns()) {
        String text;
        text.AssignBytes(formula->FormulaCStr() != nullptr ? formula->FormulaCStr() : "");
        ReplaceIdentifier(text, oldCount.c_str(), newCount.c_str(), kIdentifierStart);
        ReplaceIdentifier(text, old.c_str(), candidate.CStr(), kIdentifierStart);
        formula->SetFormulaText(text.CStr());
    }
    // The sort column is kept by name, so it is renamed to follow the column.
    if (SortColumn() == &column)
        shownTemplate->SetSortColumnName(candidate.CStr());
    column.SetName(candidate.CStr());
    Commit();
    ColumnListChanged();
    return true;
}

// A null label counts as equal to an empty one, so clearing an empty label changes nothing. A
// label only changes what is shown, so the columns are rebuilt and redrawn without marking the
// result out of date.
void ComponentFunctionsWindow::SetColumnLabel(ComponentFunctionColumnDefinition& column, std::string_view label)
{
    if (column.LabelCStr() != nullptr ? column.LabelCStr() == label : label.empty())
        return;
    // Made into a std::string to pass SetLabel null-terminated text from a view.
    column.SetLabel(std::string(label).c_str());
    shownTemplate->GetBase().SetModified(true);
    BuildColumns();
    InvalidateGrid();
}

// Unlike a label, a changed formula changes what the engine computes, so the result is marked out
// of date rather than only redrawn.
void ComponentFunctionsWindow::SetFormula(ComponentFunctionFormulaDefinition& column, std::string_view formula)
{
    if (column.FormulaCStr() != nullptr ? column.FormulaCStr() == formula : formula.empty())
        return;
    column.SetFormulaText(std::string(formula).c_str());
    shownTemplate->GetBase().SetModified(true);
    MarkOutOfDate();
}

// Returns -1 for an option that does not apply to the column's kind, for example TreeFunction on a
// selection column; the display options (totals, decimals, colour mode, bold, colour) apply to
// both kinds.
int32_t ComponentFunctionsWindow::ColumnOptionValue(const ComponentFunctionColumnDefinition& column,
                                                    ColumnOption option) const
{
    const auto* selection =
        column.IsSelection() ? static_cast<const ComponentFunctionSelectionDefinition*>(&column) : nullptr;
    const auto* formula = column.IsFormula() ? static_cast<const ComponentFunctionFormulaDefinition*>(&column) : nullptr;
    const ComponentFunctionColumnDisplay& shown = column.Display();
    switch (option) {
    case ColumnOption::ValueField: return selection != nullptr ? selection->ValueField() : -1;
    case ColumnOption::ValueMode: return selection != nullptr ? selection->ValueMode() : -1;
    case ColumnOption::Accumulation: return selection != nullptr ? int32_t(selection->Accumulation()) : -1;
    case ColumnOption::TreeFunction: return formula != nullptr ? int32_t(formula->Function()) : -1;
    case ColumnOption::Totals: return shown.cFlag ? 1 : 0;
    case ColumnOption::Decimals: return shown.decimals;
    case ColumnOption::ColourMode: return shown.rMode;
    case ColumnOption::Bold: return shown.bold ? 1 : 0;
    case ColumnOption::Colour: return shown.colour;
    }
    return -1;
}

// Returns false and changes nothing when the option does not fit the column's kind or the value is
// out of range. For example, Decimals 10 is refused because the codes run from 0 to 9, Bold takes
// only 0 or 1, and Colour takes any value of 0 or more.
bool ComponentFunctionsWindow::SetColumnOption(ComponentFunctionColumnDefinition& column, ColumnOption option,
                                               int32_t value)
{
    auto* selection = column.IsSelection() ? static_cast<ComponentFunctionSelectionDefinition*>(&column) : nullptr;
    auto* formula = column.IsFormula() ? static_cast<ComponentFunctionFormulaDefinition*>(&column) : nullptr;
    ComponentFunctionColumnDisplay& shown = column.Display();
    // Half-open test: within(2) accepts only 0 and 1.
    auto within = [value](int32_t count) { return value >= 0 && value < count; };
    // What the engine computes from makes the result out of date; what the cells only show draws again.
    bool computed = false;
    switch (option) {
    case ColumnOption::ValueField:
        // The value field must name one of the base's values, from 0 up to its value count.
        if (selection == nullptr || !within(shownTemplate->GetBase().ValueCount()))
            return false;
        selection->SetValueField(value);
        computed = true;
        break;
    case ColumnOption::ValueMode:
        if (selection == nullptr || !within(kColumnValueModes))
            return false;
        selection->SetValueMode(value);
        computed = true;
        break;
    case ColumnOption::Accumulation:
        if (selection == nullptr || !within(kColumnAccumulations))
            return false;
        selection->SetAccumulation(ColumnAccumulation(value));
        computed = true;
        break;
    case ColumnOption::TreeFunction:
        if (formula == nullptr || !within(kColumnTreeFunctions))
            return false;
        formula->SetFunction(TreeFunction(value));
        computed = true;
        break;
    case ColumnOption::Totals:
        if (!within(kColumnTotalsChoices))
            return false;
        shown.cFlag = value != 0;
        break;
    case ColumnOption::Decimals:
        if (!within(kColumnDecimalsCodes))
            return false;
        shown.decimals = value;
        break;
    case ColumnOption::ColourMode:
        if (!within(TripleChoicePopup::kChoiceCount))
            return false;
        shown.rMode = value;
        break;
    case ColumnOption::Bold:
        if (!within(2))
            return false;
        shown.bold = value != 0;
        break;
    case ColumnOption::Colour:
        if (value < 0)
            return false;
        shown.colour = value;
        break;
    }
    // Only an accepted change gets here, so the base is marked modified for it alone.
    shownTemplate->GetBase().SetModified(true);
    if (computed) {
        MarkOutOfDate();
    } else {
        // The engine keeps a copy of how each column is shown: it takes the change at once.
        Web().Forget();
        BuildColumns();
        InvalidateGrid();
    }
    return true;
}

// A selection column opens an analysis of its selection in the kind asked for. A formula column
// can open only time functions or component functions, from a derived template named after it with
// ":" appended; any other kind gives no template and false.
bool ComponentFunctionsWindow::OpenAnalysisOfColumn(const ComponentFunctionColumnDefinition& column, TemplateKind kind)
{
    std::unique_ptr<Template> made;
    if (column.IsSelection()) {
        const auto& selection = static_cast<const ComponentFunctionSelectionDefinition&>(column);
        made = MakeTemplateFromWindowSelection(WindowSubsets(), *shownTemplate, selection.Selection(), kind);
    } else if (kind == TemplateKind::TimeFunctions || kind == TemplateKind::ComponentFunctions) {
        // The copy with every column the formula uses; drilled again on the formula, its time functions.
        const std::string name(column.NameView());
        made = shownTemplate->MakeDerivedTemplate(name + ":");
        // When a time functions analysis is asked for and the first derivation gives component
        // functions, it is derived again on the same name.
        if (kind == TemplateKind::TimeFunctions && dynamic_cast<ComponentFunctionsTemplate*>(made.get()) != nullptr)
            made = made->MakeDerivedTemplate(name + ":");
    }
    if (made == nullptr)
        return false;
    return OpenAnalysisFromWindow(*this, std::move(made));
}

// --- The Edit menu and the keyboard ------------------------------------------------------------------------

namespace {

// Copy and Paste also work on the result page with no column, where they act on all columns; Paste
// also needs text on the clipboard. The other commands need a column in the pane.
bool ColumnCommandEnabled(ColumnCommand command, int32_t page, bool onColumn)
{
    switch (command) {
    case ColumnCommand::Copy: return onColumn || page == ComponentFunctionsWindow::kResultPage;
    case ColumnCommand::Paste: return (onColumn || page == ComponentFunctionsWindow::kResultPage) && ClipboardHasText();
    case ColumnCommand::Cut:
    case ColumnCommand::Delete:
    case ColumnCommand::Duplicate:
    case ColumnCommand::New: return onColumn;
    }
    return false;
}

}  // namespace

// The enabling loop skips New: it is only retitled here, while DoCommand still runs it whenever a
// column is shown.
void ComponentFunctionsWindow::UpdateMenus()
{
    LevelTreeWindow::UpdateMenus();
    // A text field being edited and the grid keep the Edit menu for their own text and cells.
    const Control* focused = FocusedControl();
    if (focused != nullptr && (dynamic_cast<const TextField*>(focused) != nullptr ||
                               focused == static_cast<const Control*>(BodyView())))
        return;
    const int32_t page = PanelPage();
    const bool onColumn = paneColumn != nullptr && (page == kSelectionColumnPage || page == kFormulaColumnPage);
    for (const EditColumnCommand& entry : kEditColumnCommands) {
        if (entry.command != ColumnCommand::New && ColumnCommandEnabled(entry.command, page, onColumn))
            EnableMenuItem(FindMenuItemByCommand(entry.menuCommand));
    }
    // Copy names what it takes: the column of the page's kind, or all columns; New the kind it makes.
    const int32_t noun = !onColumn ? text::kAllRowsItem : page == kFormulaColumnPage ? text::kFormulaLabel : text::kSelectionItem;
    if (onColumn || page == kResultPage)
        SetMenuItemNoun(FindMenuItemByCommand(kCommandCopy), noun);
    if (auto* newItem = dynamic_cast<ListMenu*>(FindMenuItemByCommand(kCommandNewObject)); newItem != nullptr && onColumn)
        newItem->SetTitle(noun, true);
}

// fieldTakes mirrors UpdateMenus's early return, so a command that a focused text field or the
// grid keeps is never run on the columns and goes to the base window instead.
int32_t ComponentFunctionsWindow::DoCommand(MenuItem& item)
{
    const Control* focused = FocusedControl();
    const bool fieldTakes = focused != nullptr && (dynamic_cast<const TextField*>(focused) != nullptr ||
                                                   focused == static_cast<const Control*>(BodyView()));
    const int32_t page = PanelPage();
    const bool onColumn = paneColumn != nullptr && (page == kSelectionColumnPage || page == kFormulaColumnPage);
    for (const EditColumnCommand& entry : kEditColumnCommands) {
        if (entry.menuCommand != item.Command() || fieldTakes || !ColumnCommandEnabled(entry.command, page, onColumn))
            continue;
        switch (entry.command) {
        // ColumnCommandEnabled lets Cut, Delete and Duplicate through only when onColumn is true,
        // which needs paneColumn to be set, so the dereferences here have a column.
        case ColumnCommand::Cut: return CutColumn(*paneColumn) ? 1 : 0;
        case ColumnCommand::Copy:
            if (onColumn)
                CopyColumn(*paneColumn);
            else
                CopyAllColumns();
            return 1;
        case ColumnCommand::Paste: {
            const std::optional<std::string> text = GetClipboardText();
            // Returns 1 only when the clipboard held text and at least one block was read from it.
            return text.has_value() && PasteColumns(*text) > 0 ? 1 : 0;
        }
        case ColumnCommand::Delete: return DeleteColumn(*paneColumn) ? 1 : 0;
        case ColumnCommand::Duplicate: return DuplicateColumn(*paneColumn) != nullptr ? 1 : 0;
        case ColumnCommand::New:
            (void)(page == kFormulaColumnPage ? NewFormulaColumn() : NewSelectionColumn());
            return 1;
        }
    }
    return LevelTreeWindow::DoCommand(item);
}

// Clear, or a modified Backspace, deletes the pane's column only when the outline or no pane has
// the key. It returns 1 even when DeleteColumn refuses, so the key is not passed on.
int32_t ComponentFunctionsWindow::KeyDown(InputEvent& event, Pane* pane)
{
    const int32_t page = PanelPage();
    const bool onColumn = paneColumn != nullptr && (page == kSelectionColumnPage || page == kFormulaColumnPage);
    const bool inOutline = pane == nullptr || pane == Outline();
    const bool modified = event.command != 0 || event.option != 0 || event.control != 0;
    if (onColumn && inOutline && (event.key == kKeyClear || (event.key == kColumnKeyBackspace && modified))) {
        (void)DeleteColumn(*paneColumn);
        return 1;
    }
    return LevelTreeWindow::KeyDown(event, pane);
}

}  // namespace vek
