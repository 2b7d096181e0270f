// TimeFunctionsWindow's rows: adding, deleting, moving, renaming and reading rows, edited in the
// template itself so that it stores them as its own writer writes them.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

#include "analysis/AnalysisCodeLetters.h"
#include "analysis/TimeFunctionFormulaDefinition.h"
#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/timefunctions/PeriodShiftDialog.h"
#include "drawing/ClipboardText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/Identifiers.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"

namespace vek {

namespace {

// Names match when they have the same length and each byte pair is equal after toupper. The cast
// to unsigned char keeps bytes above 127 valid arguments for toupper.
bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// The head of a row block and the key of the template line that stands for it.
struct RowBlockHead {
    std::string_view block;
    std::string_view key;
};
// When a row is copied, its first line's key is swapped for the block head, for example "VN" for
// "## Selection". ReadRowBlocks swaps it back.
constexpr RowBlockHead kSelectionBlock{"## Selection", "VN"};
constexpr RowBlockHead kFormulaBlock{"## Formula", "FN"};

}  // namespace

// Linear search that ignores case, so rows "a" and "A" count as one name. It gives the first
// matching index, or -1 when no row matches.
int32_t TimeFunctionsWindow::FindRowIndex(std::string_view name) const
{
    const auto& rows = shownTemplate->Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (SameNameIgnoringCase(rows[i]->NameCStr(), name))
            return int32_t(i);
    }
    return -1;
}

// An index outside the rows leaves currentRow and the panel unchanged. Otherwise the page of the
// row's kind is shown before LoadPanel fills it.
void TimeFunctionsWindow::SetCurrentRow(int32_t index)
{
    const auto& rows = shownTemplate->Rows();
    if (index < 0 || index >= int32_t(rows.size()))
        return;
    currentRow = index;
    ShowPanelPage(rows[size_t(index)]->IsFormula() ? kFormulaRowPage : kSelectionRowPage);
    LoadPanel();
}

// Only sets the base's modified flag; each edit below calls it after changing the template.
void TimeFunctionsWindow::Commit() { shownTemplate->GetBase().SetModified(true); }

// For any change to the set or order of rows. The result and grid rows are dropped before the
// columns are rebuilt, and currentRow is clamped into the new range. After the last of 3 rows
// goes, 2 becomes 1; with no rows it becomes 0.
void TimeFunctionsWindow::RowsChanged()
{
    Commit();
    // The columns name rows that may be gone: the result goes with them until the next run.
    SetRowCount(0);
    gridRows.clear();
    BuildColumns();
    Web().Forget();
    MarkOutOfDate();
    const int32_t count = int32_t(shownTemplate->Rows().size());
    currentRow = std::clamp(currentRow, 0, std::max(count - 1, 0));
}

namespace {

// The name asked for (or the kind's first name) stepped until no row of the template has it.
std::string UniqueRowName(const TimeFunctionsWindow& window, std::string_view asked, const char* first)
{
    String name;
    name.AssignBytes(asked);
    // The asked name is made an identifier first; if nothing is left, the kind's first name is
    // used before the stepping.
    MakeIdentifier(name, first, kIdentifierStart);
    if (name.IsEmpty())
        name.AssignBytes(first);
    // Steps grow with the row count, so more candidates are tried than there are names the
    // template can hold.
    const int64_t steps = int64_t(window.ShownTemplate().Rows().size()) + 2;
    (void)MakeNameUnique(name, NameVariantStep::Suffix, steps,
                         [&window](const String& text) { return window.FindRowIndex(text.View()) >= 0; });
    return std::string(name.View());
}

}  // namespace

TimeFunctionRowDefinition& TimeFunctionsWindow::NewSelectionRow(std::string_view name)
{
    const std::string unique = UniqueRowName(*this, name, "A");
    // A series the user adds takes the colour its template uses least; rows read from a file keep theirs.
    const int32_t colour = LeastUsedSeriesColorOf(shownTemplate->Rows());
    TimeFunctionRowDefinition& row = shownTemplate->AppendSelectionRow(unique.c_str());
    row.Display().colour = colour;
    RowsChanged();
    // The template appends, so the new row is the last one.
    SetCurrentRow(int32_t(shownTemplate->Rows().size()) - 1);
    return row;
}

TimeFunctionRowDefinition& TimeFunctionsWindow::NewFormulaRow(std::string_view name)
{
    const std::string unique = UniqueRowName(*this, name, "F1");
    // A series the user adds takes the colour its template uses least; rows read from a file keep theirs.
    const int32_t colour = LeastUsedSeriesColorOf(shownTemplate->Rows());
    TimeFunctionRowDefinition& row = shownTemplate->AppendFormulaRow(unique.c_str());
    row.Display().colour = colour;
    RowsChanged();
    SetCurrentRow(int32_t(shownTemplate->Rows().size()) - 1);
    return row;
}

// Deleting a row that another formula names is refused with a message. The only selection row is
// never removed but reset, and false is returned even though it changed. In every other case the
// row goes and the next row, or the new last one, becomes current.
bool TimeFunctionsWindow::DeleteRow(int32_t index)
{
    const auto& rows = shownTemplate->Rows();
    if (index < 0 || index >= int32_t(rows.size()))
        return false;
    TimeFunctionRowDefinition& row = *rows[size_t(index)];
    for (const TimeFunctionFormulaDefinition* formula : shownTemplate->FormulaRows()) {
        // A formula that names itself does not block its own deletion.
        if (formula != &row && formula->RefersTo(row.NameCStr())) {
            Message message;
            message.code = message::kRowInUse;
            message.AddText(row.NameCStr());
            message.AddNumber(text::kCancel);
            (void)ReportMessage(message);
            return false;
        }
    }
    if (row.IsSelection() && shownTemplate->SelectionRows().size() == 1) {
        // The only selection row stays: it starts again as "A", without a label.
        row.SetName("A");
        row.SetLabel(nullptr);
        RowsChanged();
        SetCurrentRow(index);
        return false;
    }
    // The sort name is cleared while the row still exists, since RemoveRow ends it.
    if (SortRow() == &row)
        shownTemplate->SetSortRowName(nullptr);
    shownTemplate->RemoveRow(row);
    RowsChanged();
    // rows is the template's own list, so its size here is already the count after removal.
    // Deleting index 2 of 3 rows selects 1.
    SetCurrentRow(std::min(index, int32_t(rows.size()) - 1));
    return true;
}

bool TimeFunctionsWindow::MoveRow(int32_t from, int32_t to)
{
    const auto& rows = shownTemplate->Rows();
    const int32_t count = int32_t(rows.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return false;
    // The template keeps its order by adoption: every row is taken out and adopted again in the new
    // order, each a copy of itself.
    std::vector<std::unique_ptr<TimeFunctionRowDefinition>> copies;
    // Copies are made while every original still exists, because the removal loop below ends them
    // all.
    for (const auto& row : rows)
        copies.push_back(row->CopyFor(*shownTemplate));
    auto moved = std::move(copies[size_t(from)]);
    copies.erase(copies.begin() + from);
    // Example: with rows A, B, C, moving 0 to 2 erases A and inserts it at 2, giving B, C, A.
    copies.insert(copies.begin() + to, std::move(moved));
    while (!shownTemplate->Rows().empty())
        shownTemplate->RemoveRow(*shownTemplate->Rows().back());
    for (auto& row : copies)
        (void)shownTemplate->AdoptRow(std::move(row));
    // Set before RowsChanged so that its clamp keeps the moved row current.
    currentRow = to;
    RowsChanged();
    LoadPanel();
    return true;
}

bool TimeFunctionsWindow::RenameRow(int32_t index, std::string_view name)
{
    const auto& rows = shownTemplate->Rows();
    if (index < 0 || index >= int32_t(rows.size()))
        return false;
    String candidate;
    candidate.AssignBytes(name);
    // No fallback name is given, so a name that leaves no identifier is refused rather than
    // replaced.
    MakeIdentifier(candidate, nullptr, kIdentifierStart);
    const int32_t holder = FindRowIndex(candidate.View());
    // The holder may be the row itself, which lets a rename change only letter case.
    if (candidate.IsEmpty() || (holder >= 0 && holder != index))
        return false;
    TimeFunctionRowDefinition& row = *rows[size_t(index)];
    const std::string old = row.NameCStr();
    // An identical name returns true without committing or rebuilding.
    if (old == candidate.View())
        return true;
    // The formulas follow the new name; so does the sort column.
    for (TimeFunctionFormulaDefinition* formula : shownTemplate->FormulaRows()) {
        String text;
        text.AssignBytes(formula->FormulaCStr());
        ReplaceIdentifier(text, old.c_str(), candidate.CStr(), kIdentifierStart);
        formula->SetFormulaText(text.CStr());
    }
    // Checked before the row takes its new name.
    if (SortRow() == &row)
        shownTemplate->SetSortRowName(candidate.CStr());
    row.SetName(candidate.CStr());
    RowsChanged();
    return true;
}

bool TimeFunctionsWindow::SetFormula(int32_t index, std::string_view formula)
{
    const auto& rows = shownTemplate->Rows();
    if (index < 0 || index >= int32_t(rows.size()) || !rows[size_t(index)]->IsFormula())
        return false;
    auto& row = static_cast<TimeFunctionFormulaDefinition&>(*rows[size_t(index)]);
    // Copied into a std::string because the view need not end in a nul byte.
    row.SetFormulaText(std::string(formula).c_str());
    Commit();
    // The set of rows is unchanged, so the columns stay and only the result goes out of date.
    MarkOutOfDate();
    return true;
}

void TimeFunctionsWindow::SetRowShown(int32_t index, bool shown)
{
    const auto& rows = shownTemplate->Rows();
    // An unchanged flag returns without committing.
    if (index < 0 || index >= int32_t(rows.size()) || rows[size_t(index)]->Display().visible == shown)
        return;
    rows[size_t(index)]->Display().visible = shown;
    // Visibility goes through RowsChanged, which rebuilds the columns, unlike the total flag
    // below.
    RowsChanged();
}

void TimeFunctionsWindow::SetRowTotal(int32_t index, bool total)
{
    const auto& rows = shownTemplate->Rows();
    if (index < 0 || index >= int32_t(rows.size()) || rows[size_t(index)]->Display().flagS == total)
        return;
    rows[size_t(index)]->Display().flagS = total;
    Commit();
    MarkOutOfDate();
}

void TimeFunctionsWindow::SetRowShift(int32_t index, const PeriodShift& shift)
{
    const auto& rows = shownTemplate->Rows();
    if (index < 0 || index >= int32_t(rows.size()) || !rows[size_t(index)]->IsSelection())
        return;
    auto& row = static_cast<TimeFunctionSelectionDefinition&>(*rows[size_t(index)]);
    // An equal shift changes nothing and is not committed.
    if (row.Shift() == shift)
        return;
    row.SetShift(shift);
    Commit();
    MarkOutOfDate();
    LoadPanel();
}

namespace {

// The shift mode (PeriodShiftKind 0-6) of each item of the period-shift popup; -1 for the dividers.
constexpr std::array<int32_t, 9> kShiftModeOfItem{0, -1, 1, 3, 5, -1, 2, 4, 6};

}  // namespace

void TimeFunctionsWindow::ChooseShiftItem(int32_t item)
{
    // Items 0 to 8 map through kShiftModeOfItem; item 3, for example, gives kind 3. The dividers
    // (items 1 and 5) and any other item are ignored, and items 10 and 11 open the custom-shift
    // dialog.
    constexpr int32_t kCustomItem = 10;
    constexpr int32_t kDialogItem = 11;
    PeriodShift shift;
    if (item >= 0 && item < int32_t(kShiftModeOfItem.size()) && kShiftModeOfItem[size_t(item)] >= 0) {
        shift.kind = PeriodShiftKind(kShiftModeOfItem[size_t(item)]);
    } else if (item == kCustomItem || item == kDialogItem) {
        const auto& rows = shownTemplate->Rows();
        // A kind of PeriodShiftKind::Count is what marks a row's shift as custom.
        const bool custom = currentRow >= 0 && currentRow < int32_t(rows.size()) && rows[size_t(currentRow)]->IsSelection() &&
                            static_cast<const TimeFunctionSelectionDefinition&>(*rows[size_t(currentRow)]).Shift().kind ==
                                PeriodShiftKind::Count;
        // With a custom shift set, item 10 is that shift and stays; the dialog is the last item.
        if (item == kCustomItem && custom)
            return;
        (void)EditCustomShift();
        return;
    } else {
        return;
    }
    SetRowShift(currentRow, shift);
}

bool TimeFunctionsWindow::EditCustomShift()
{
    const auto& rows = shownTemplate->Rows();
    if (currentRow < 0 || currentRow >= int32_t(rows.size()) || !rows[size_t(currentRow)]->IsSelection())
        return false;
    const auto& row = static_cast<const TimeFunctionSelectionDefinition&>(*rows[size_t(currentRow)]);
    // The dialog starts from the row's stored shift.
    PeriodShiftDialog dialog(this, row.Shift());
    dialog.RunModal();
    if (dialog.WasCancelled()) {
        // The panel is reloaded either way, so the shift popup shows the row's stored shift again.
        LoadPanel();
        return false;
    }
    SetRowShift(currentRow, dialog.Shift());
    LoadPanel();
    return true;
}

// Writes the row at index, or every row when index is negative, in the template's own line format.
// Lines end in "\r". An index at or past the row count gives an empty string.
std::string TimeFunctionsWindow::RowBlocks(int32_t index) const
{
    // The template's own lines of the row, its first line under the block's head.
    const auto& rows = shownTemplate->Rows();
    TextWriter writer;
    writer.SetLineEnd("\r");
    for (size_t i = 0; i < rows.size(); ++i) {
        if (index >= 0 && int32_t(i) != index)
            continue;
        TextWriter lines;
        lines.SetLineEnd("\r");
        rows[i]->Write(lines);
        std::string text(lines.BufferedBytes());
        const RowBlockHead& head = rows[i]->IsFormula() ? kFormulaBlock : kSelectionBlock;
        // Only the first line's key is replaced: "VN\tA..." becomes "## Selection\tA...".
        if (text.compare(0, head.key.size(), head.key) == 0)
            text.replace(0, head.key.size(), head.block);
        writer.PutText(text.c_str());
    }
    return std::string(writer.BufferedBytes());
}

// Reads rows from block text and returns how many heads it read. A head starts a new row and each
// following line goes to the template as a key line. A line starting with any other '#' ends the
// block, and lines outside a block or without a field are skipped.
int32_t TimeFunctionsWindow::ReadRowBlocks(std::string_view text)
{
    TextReader reader(text.data(), int64_t(text.size()));
    const TemplateReadContext context;
    int32_t read = 0;
    bool inBlock = false;
    while (reader.ReadLine()) {
        if (!reader.NextField())
            continue;
        const std::string_view first(reader.Token(), size_t(reader.TokenLength()));
        // Heads are matched as a prefix of the line's first field.
        const RowBlockHead* head = first.substr(0, kSelectionBlock.block.size()) == kSelectionBlock.block ? &kSelectionBlock
                                   : first.substr(0, kFormulaBlock.block.size()) == kFormulaBlock.block   ? &kFormulaBlock
                                                                                                          : nullptr;
        if (head == nullptr && !first.empty() && first[0] == '#') {
            inBlock = false;
            continue;
        }
        if (head != nullptr) {
            String name;
            String label;
            (void)reader.NextFieldToString(name);
            (void)reader.NextFieldToString(label);
            // A new row of its own: a name another row has is stepped.
            const std::string unique = UniqueRowName(*this, name.View(), head == &kFormulaBlock ? "F1" : "A");
            // The head is rebuilt as the template's key line with a stepped name, so a pasted or
            // duplicated row never takes a name a row already has.
            std::string line = std::string(head->key) + "\t" + unique + "\t" + std::string(label.View());
            TextReader headLine(line.data(), int64_t(line.size()));
            if (headLine.ReadLine())
                shownTemplate->ReadKeyLine(headLine, context);
            inBlock = true;
            ++read;
            continue;
        }
        if (!inBlock)
            continue;
        // NextField consumed the key, so the line is read again from its start.
        reader.RestartLine();
        shownTemplate->ReadKeyLine(reader, context);
    }
    // Nothing is rebuilt when no head was found; the last row read becomes current.
    if (read > 0) {
        RowsChanged();
        SetCurrentRow(int32_t(shownTemplate->Rows().size()) - 1);
    }
    return read;
}

// Handles the row menu's commands; it returns false for commands it does not know and when an
// action is refused or finds nothing.
bool TimeFunctionsWindow::RowCommand(int32_t command)
{
    constexpr int32_t kCut = 214;
    constexpr int32_t kCopy = 215;
    constexpr int32_t kPaste = 216;
    constexpr int32_t kDelete = 217;
    constexpr int32_t kDuplicate = 218;
    switch (command) {
    case kCut:
    case kCopy: {
        // All rows from the page of all rows, else the current one.
        const std::string blocks = RowBlocks(PanelPage() == kRowsPage && command == kCopy ? -1 : currentRow);
        if (blocks.empty())
            return false;
        PutClipboardText(blocks);
        // Cut fills the clipboard first and then reports whatever DeleteRow reports, so a refused
        // delete still leaves the row on the clipboard.
        return command == kCopy || DeleteRow(currentRow);
    }
    case kPaste: {
        const std::optional<std::string> text = GetClipboardText();
        if (!text)
            return false;
        // Formula rows are removed first, then all selection rows but the first, which is renamed
        // "A". The pasted rows are then appended after it.
        if (PanelPage() == kRowsPage) {
            // The pasted rows replace the window's: the first selection row stays, as "A".
            while (shownTemplate->FormulaRowCount() > 0)
                shownTemplate->RemoveRow(*shownTemplate->FormulaRows().back());
            while (shownTemplate->SelectionRows().size() > 1)
                shownTemplate->RemoveRow(*shownTemplate->SelectionRows().back());
            shownTemplate->SelectionRows().front()->SetName("A");
            shownTemplate->SetSortRowName(nullptr);
            currentRow = 0;
            RowsChanged();
        }
        return ReadRowBlocks(*text) > 0;
    }
    case kDuplicate:
        // Duplicating reads the row's own blocks back in, so the copy gets a stepped name.
        return ReadRowBlocks(RowBlocks(currentRow)) > 0;
    case kDelete:
        return DeleteRow(currentRow);
    case text::kNewSelection:
        (void)NewSelectionRow();
        return true;
    case text::kNewFormula:
        (void)NewFormulaRow();
        return true;
    default:
        return false;
    }
}

}  // namespace vek
