// SubsetWindow: evaluating the subset into its count, the status text, and its clipboard block.
#include "editors/subset/SubsetWindow.h"

#include <algorithm>
#include <set>
#include <vector>

#include "foundation/memory/BitSet.h"
#include "foundation/memory/MemoryHandle.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Clipboard.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "gui/MenuRefresh.h"
#include "gui/Application.h"
#include "gui/DrawingRoutines.h"
#include "gui/MenuItem.h"
#include "docwindows/DefinitionBlocks.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/OutOfMemory.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextReader.h"
#include "foundation/strings/CString.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/base/ModelServices.h"
#include "model/cards/Card.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetFormula.h"
#include "model/selections/SubsetList.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "model/selections/Selection.h"
#include "gui/editing/TextField.h"
#include "gui/PushButton.h"
#include "docwindows/HeaderBar.h"
#include "gui/lists/OutlineView.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

constexpr int32_t kSubsetEditorMemoryTest = 16384;
// The menu's new-item command, which makes a selection here.
constexpr int32_t kCommandNewSelection = 28;
// Changes after which the count no longer holds, whatever subset they name.
constexpr int32_t kSubsetCountStaleChanges[] = {kChangeComponents, kChangeCardContents, kChangeCards, kChangeValueCount,
                                              kChangeSubset, kChangeSubsetCreated, kChangeSubsetDeleted};
// Changes after which the selection page is made again (the dimensions in use, a value field's name),
// and after which it is laid out again (the caption widths).
constexpr int32_t kSubsetRebuildChanges[] = {kChangeDimensionsInUse, kChangeValueFieldName};
constexpr int32_t kSubsetRelayoutChanges[] = {kChangeDimensionCaptionWidth, kChangeFieldCaptionWidth};

// Program key codes the window takes in its outline.
constexpr int32_t kSubsetKeyBackspace = 8;

// Where the status text stands in the header bar (window coordinates, the bar's own too).
Rect SubsetStatusRect(const Rect& bounds)
{
    return MakeRect(bounds.Width() - 215, 9, bounds.Width() - 15, 21);
}

std::string SubsetTextWithArguments(int32_t textId, int32_t first, int32_t second)
{
    String text;
    text.AssignCStr(LoadText(textId));
    String argument;
    argument.AssignInt64(first);
    text.SubstituteArg(0, argument);
    argument.AssignInt64(second);
    text.SubstituteArg(1, argument);
    return text.CStr();
}

template <size_t N>
bool IsOneOf(const int32_t (&codes)[N], int32_t code)
{
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

SubsetCount SubsetCountOfLines(const Base& base, const BitSet& lines)
{
    SubsetCount counted;
    counted.computed = true;
    counted.cards = base.CountCardsWithMarkedLines(lines);
    for (int32_t i = 0; i < lines.Count(); ++i)
        counted.lines += lines.GetBit(i) ? 1 : 0;
    return counted;
}

}  // namespace

std::string SubsetStatusText(const SubsetCount& count)
{
    if (!count.computed)
        return LoadText(text::kSubsetNotCounted);
    if (count.cards == 0)
        return LoadText(text::kSubsetNoCards);
    if (count.cards == 1)
        return LoadText(text::kSubsetOneCard);
    return SubsetTextWithArguments(count.lines > 1 ? text::kSubsetCardsOfLines : text::kSubsetCards, count.cards,
                                   count.lines);
}

SubsetWindow::SubsetWindow(Subset& shown, WindowOpen flags)
    : DocumentWindow(DocumentKind::Subset, SubsetWindowFrame(shown), &shown.GetBase(), flags), subset(shown)
{
    SetShownObject(&subset, nullptr);
    SetTitle(subset.GetName() != nullptr ? subset.GetName() : "");
    openedDefinition = DefinitionText();
    BuildBottom();
    BuildPage();
    FinishConstruction();
}

SubsetWindow::~SubsetWindow()
{
    // Whatever a field still holds is committed as it goes, and must not reach a subset that closing
    // may have put back.
    closing = true;
    if (formulaRow != nullptr)
        formulaRow->SetFormula(nullptr);
    ClearPage();
    // A new subset given up goes with its window, while the window is still whole to hear of it.
    if (deleteSubsetAtEnd) {
        deleteSubsetAtEnd = false;
        SetShownObject(nullptr, nullptr);
        subset.List().Delete(&subset);
    }
    PrepareDestruction();
}

SubsetWindow* SubsetWindow::Open(Subset& subset, WindowOpen flags, SubsetOpenRefusal* refusal)
{
    if (refusal != nullptr)
        *refusal = SubsetOpenRefusal::None;
    if (!Has(flags, WindowOpen::NewWindow)) {
        if (auto* open = dynamic_cast<SubsetWindow*>(FindWindowOfObject(&subset))) {
            if (Has(flags, WindowOpen::Reopen)) {
                // What is being typed belongs to the edit that is given up.
                if (open->FocusedControl() != nullptr)
                    open->ClearFocusedControl();
                open->RestoreOpenedDefinition();
            }
            open->BringToFront();
            return open;
        }
    }
    if (!TestHandleAlloc(kSubsetEditorMemoryTest)) {
        if (refusal != nullptr)
            *refusal = SubsetOpenRefusal::NoMemory;
        return nullptr;
    }
    auto* window = new SubsetWindow(subset, flags);
    if (!Has(flags, WindowOpen::DropEmpty))
        return window;
    // Made hidden (DropEmpty hides a new window): a dropped window is never seen.
    (void)window->RecalculateIfNeeded(1);
    if (window->IsEmpty()) {
        delete window;
        if (refusal != nullptr)
            *refusal = SubsetOpenRefusal::Empty;
        return nullptr;
    }
    if (!Has(flags, WindowOpen::Hidden))
        window->SetVisible(true);
    return window;
}

bool SubsetWindow::ConcernsSubset(const Subset* changed) const
{
    if (changed == nullptr)
        return false;
    if (changed == &subset || subset.Formula().RefersToSubset(changed))
        return true;
    for (int32_t i = 0; i < subset.SelectionCount(); ++i) {
        if (subset.SelectionAt(i)->GetSelection().Formula().RefersToSubset(changed))
            return true;
    }
    return false;
}

void SubsetWindow::BaseChanged(const ChangeNotification& notification)
{
    if (closing) {
        DocumentWindow::BaseChanged(notification);
        return;
    }
    const int32_t code = notification.record.code;
    const SubsetPayload* payload = notification.record.Get<SubsetPayload>();
    const Subset* changed = payload != nullptr ? payload->subset : nullptr;
    // The subset goes (with its base, or from its list) while the window may stay a little longer:
    // from now on nothing here, not even the idle tick, may reach it.
    if ((code == kChangeBaseClosing && notification.record.base == &subset.GetBase()) ||
        (code == kChangeSubsetDeleted && changed == &subset)) {
        closing = true;
        DocumentWindow::BaseChanged(notification);
        return;
    }
    bool stale = IsOneOf(kSubsetCountStaleChanges, code);
    // A subset's content changed: this one's count, if it is made from that subset, no longer holds.
    if (code == kChangeSubsetOther && ConcernsSubset(changed))
        stale = true;
    // A run of changes (a batch over many cards) redraws the status once, at the next tick.
    if (stale && count.computed)
        NoteChange(SubsetRefresh::AtTick);
    if (code == kChangeSubsetModified && changed == &subset) {
        // The subset was read again (closing without saving, or a command): every page follows.
        count = SubsetCount{};
        TakeFormulaAfterRead();
        if (nameField != nullptr)
            nameField->SetText(subset.GetName() != nullptr ? subset.GetName() : "");
        if (formulaRow != nullptr)
            formulaRow->SetFormula(&subset.Formula());
        UpdateCalculateButton();
        ShowPage(page, currentSelection);
    } else if (IsOneOf(kSubsetRebuildChanges, code) && page == SubsetPage::Selection) {
        ShowPage(page, currentSelection);
    } else if (IsOneOf(kSubsetRelayoutChanges, code) && page == SubsetPage::Selection) {
        // The captions' widths changed, not the rows: the label column is measured again.
        MeasureLabelWidth();
        LayoutControls();
        if (ContentView() != nullptr)
            ContentView()->Invalidate();
    } else if ((code == kChangeSubsetCreated || code == kChangeSubsetDeleted) && page == SubsetPage::Selection &&
               IsItemEnabled(kStripSubsetItem) != (PageControl(text::kSubsetCondition) != nullptr)) {
        // A subset to name came or went: the subset condition's row comes or goes with it.
        ShowPage(page, currentSelection);
    } else if (code == kChangeLinkRename && page == SubsetPage::Notes) {
        // The model renamed the link in the notes; the field shows them as they are now.
        if (auto* notes = dynamic_cast<TextField*>(PageControl(subset_item::kNotes)))
            notes->SetText(subset.Notes() != nullptr ? subset.Notes() : "");
    }
    DocumentWindow::BaseChanged(notification);
}

CommandTarget* SubsetWindow::Notify(int32_t code)
{
    CommandTarget* answer = DocumentWindow::Notify(code);
    if (closing)
        return answer;
    bool redraw = false;
    if (code == kNotifyTick) {
        redraw = TakeCurrentResult() || refreshPending;
    } else if (code == kNotifyGlobalSetting) {
        // The status's wording and number format may have changed with the setting.
        redraw = true;
    }
    if (redraw) {
        refreshPending = false;
        UpdateCalculateButton();
        if (HeaderBar* bar = Panel())
            bar->InvalidateRect(SubsetStatusRect(bounds), 0);
        else
            Invalidate();
    }
    return answer;
}

void SubsetWindow::NoteChange(SubsetRefresh how)
{
    count = SubsetCount{};
    if (how == SubsetRefresh::AtTick) {
        refreshPending = true;
        return;
    }
    refreshPending = false;
    UpdateCalculateButton();
    Invalidate();
}

int32_t SubsetWindow::KeyDown(InputEvent& event, Pane* pane)
{
    // Only where no text field takes the key: the outline, or no control at all.
    const bool inOutline = pane == nullptr || pane == Outline();
    const bool modified = event.command != 0 || event.option != 0 || event.control != 0;
    if (inOutline && (event.key == kKeyClear || (event.key == kSubsetKeyBackspace && modified))) {
        if (currentSelection >= 0)
            (void)DeleteCurrentSelection();
        return 1;
    }
    return DocumentWindow::KeyDown(event, pane);
}

void SubsetWindow::UpdateMenus()
{
    DocumentWindow::UpdateMenus();
    // On a selection's page the edit commands take that selection, elsewhere every selection.
    const int32_t noun = currentSelection >= 0 ? text::kSelectionItem : text::kSelectionsItem;
    MenuItem* copy = FindMenuItemByCommand(kCommandCopy);
    SetMenuItemNoun(copy, noun);
    EnableMenuItem(copy);
    EnableMenuItem(FindMenuItemByCommand(kCommandNewSelection));
    if (currentSelection >= 0) {
        EnableMenuItem(FindMenuItemByCommand(kCommandCut));
        EnableMenuItem(FindMenuItemByCommand(kCommandClear));
        EnableMenuItem(FindMenuItemByCommand(kCommandDuplicate));
    }
    // The card commands act on the subset's cards, once it has a formula to find them by.
    if (subset.Formula().HasCode()) {
        for (int32_t command : {kCommandChangeCards, kCommandSummarizeCards, kCommandDeleteCards})
            EnableMenuItem(FindMenuItemByText(command));
    }
    const int32_t kind = GetClipboardSectionKind();
    if (kind == kPasteSelection || kind == kPasteSelections) {
        MenuItem* paste = FindMenuItemByCommand(kCommandPaste);
        SetMenuItemNoun(paste, kind);
        EnableMenuItem(paste);
    }
}

int32_t SubsetWindow::DoCommand(MenuItem& item)
{
    switch (item.Command()) {
    case kCommandCut:
        if (CopyCurrentSelection())
            (void)DeleteCurrentSelection();
        return 1;
    case kCommandCopy:
        if (!CopyCurrentSelection())
            CopyAllSelections();
        return 1;
    case kCommandPaste: return PasteSelections() > 0 ? 1 : 0;
    case kCommandClear: return DeleteCurrentSelection() ? 1 : 0;
    case kCommandDuplicate: return DuplicateCurrentSelection() != nullptr ? 1 : 0;
    case kCommandNewSelection: return NewSelection() != nullptr ? 1 : 0;
    default: return DocumentWindow::DoCommand(item);
    }
}

// --- the selections ---------------------------------------------------------------------------------------

bool SubsetWindow::CopyCurrentSelection()
{
    const SubsetSelection* selection = subset.SelectionAt(currentSelection);
    if (currentSelection < 0 || selection == nullptr)
        return false;
    ClipboardWriter writer;
    selection->Write(writer, true);
    return true;
}

void SubsetWindow::CopyAllSelections()
{
    ClipboardWriter writer;
    for (int32_t i = 0; i < subset.SelectionCount(); ++i)
        subset.SelectionAt(i)->Write(writer, true);
}

bool SubsetWindow::DeleteCurrentSelection()
{
    SubsetSelection* selection = currentSelection >= 0 ? subset.SelectionAt(currentSelection) : nullptr;
    if (selection == nullptr)
        return false;
    if (subset.Formula().RefersToSelection(selection)) {
        Message message;
        message.code = message::kSelectionInFormula;
        message.AddText(selection->GetName() != nullptr ? selection->GetName() : "");
        message.AddNumber(text::kCancel);
        message.owner = this;
        (void)ReportMessage(message);
        return false;
    }
    const int32_t at = currentSelection;
    subset.DeleteSelection(selection);
    if (subset.List().Kind() == SubsetListKind::Local) {
        // The template's subset keeps a selection in that place: a new, empty one.
        SubsetSelection* made =
            CatchOutOfMemory<SubsetSelection*>(nullptr, [&] { return subset.CreateSelectionAt(nullptr, at); });
        if (made == nullptr)
            ReportPendingError();
    }
    NoteChange(SubsetRefresh::Now);
    ShowSelection(std::min(at, subset.SelectionCount() - 1));
    return true;
}

SubsetSelection* SubsetWindow::ReadSelectionBlocks(TextReader& reader, int32_t& added)
{
    SubsetSelection* last = nullptr;
    added = 0;
    bool haveLine = reader.ReadLine();
    while (haveLine && !IsErrorPending()) {
        reader.RestartLine();
        String key;
        if (!reader.NextFieldToString(key) || !CStrStartsWith(key.CStr(), "## Selection")) {
            haveLine = reader.ReadLine();
            continue;
        }
        String name;
        reader.NextFieldToString(name);
        // Always a new selection: a block named like an existing one must not overwrite it.
        SubsetSelection* made = subset.CreateSelection(name.CStr());
        if (made == nullptr)
            break;
        SubsetLineError error = SubsetLineError::None;
        subset.ReadSelectionBlock(reader, made->GetName() != nullptr ? made->GetName() : "", error);
        made->Apply();
        last = made;
        ++added;
        if (error != SubsetLineError::None)
            break;
        haveLine = reader.LineStart() != nullptr;
    }
    return last;
}

SubsetSelection* SubsetWindow::DuplicateCurrentSelection()
{
    const SubsetSelection* selection = currentSelection >= 0 ? subset.SelectionAt(currentSelection) : nullptr;
    if (selection == nullptr)
        return nullptr;
    SubsetSelection* made = CatchOutOfMemory<SubsetSelection*>(nullptr, [&] {
        TextWriter writer;
        selection->Write(writer, true);
        TextReader reader(writer);
        int32_t added = 0;
        return ReadSelectionBlocks(reader, added);
    });
    if (made == nullptr) {
        ReportPendingError();
        return nullptr;
    }
    ShowSelection(made->Index());
    return made;
}

SubsetSelection* SubsetWindow::NewSelection()
{
    SubsetSelection* made = CatchOutOfMemory<SubsetSelection*>(nullptr, [&] {
        SubsetSelection* selection = subset.CreateSelection(nullptr);
        if (selection == nullptr)
            return selection;
        String formula;
        subset.Formula().FormatText(formula, FormulaSpacing::Kept);
        std::string text(formula.CStr());
        if (!text.empty())
            text += "|";
        text += selection->GetName() != nullptr ? selection->GetName() : "";
        subset.SetFormulaText(text.c_str());
        return selection;
    });
    if (made == nullptr) {
        ReportPendingError();
        return nullptr;
    }
    ShowSelection(made->Index());
    return made;
}

int32_t SubsetWindow::PasteSelections()
{
    int32_t added = 0;
    SubsetSelection* last = CatchOutOfMemory<SubsetSelection*>(nullptr, [&] {
        ClipboardReader reader;
        return ReadSelectionBlocks(reader, added);
    });
    if (IsErrorPending())
        ReportPendingError();
    if (last != nullptr)
        ShowSelection(last->Index());
    return added;
}

bool SubsetWindow::RenameSelection(int32_t index, std::string_view typed)
{
    SubsetSelection* selection = subset.SelectionAt(index);
    if (index < 0 || selection == nullptr)
        return false;
    const size_t first = typed.find_first_not_of(' ');
    const size_t last = typed.find_last_not_of(' ');
    const std::string name = first == std::string_view::npos ? std::string() : std::string(typed.substr(first, last - first + 1));
    const std::string old = selection->GetName() != nullptr ? selection->GetName() : "";
    if (name.empty() || Subset::IsReservedName(name) || name == old)
        return false;
    const SubsetSelection* other = subset.FindSelection(name);
    if (other != nullptr && other != selection)
        return false;
    return CatchOutOfMemory(false, [&] {
        String formula;
        subset.Formula().FormatText(formula, FormulaSpacing::Kept);
        selection->SetName(name.c_str());
        if (SubsetFormula::RenameInText(formula, old, name))
            subset.SetFormulaText(formula.CStr());
        if (formulaRow != nullptr)
            formulaRow->SetFormula(&subset.Formula());
        RebuildOutline();
        return true;
    });
}

// --- closing ------------------------------------------------------------------------------------------------

void SubsetWindow::TakeFormulaAfterRead()
{
    // A formula line left the formula empty (an empty line, or one whose names were all unknown): the
    // first selection stands for the subset. Only once the subset is read whole (change 60 comes at the
    // end of the read, when every selection is there), and never while the window puts the subset back
    // as it was: that must give the kept definition exactly. A read that failed is its caller's to
    // report, and adds nothing.
    if (restoring || IsErrorPending() || !subset.ReadFormulaLine() || subset.Formula().HasCode() ||
        subset.SelectionCount() == 0)
        return;
    String formula;
    subset.Formula().FormatText(formula, FormulaSpacing::Kept);
    const SubsetSelection* first = subset.SelectionAt(0);
    if (!formula.IsEmpty() || first->GetName() == nullptr || first->GetName()[0] == '\0')
        return;
    const bool taken = CatchOutOfMemory(false, [&] {
        subset.SetFormulaText(first->GetName());
        return true;
    });
    if (!taken)
        ReportPendingError();
}

void SubsetWindow::RestoreOpenedDefinition()
{
    restoring = true;
    CatchOutOfMemory(false, [&] {
        TextReader reader(openedDefinition.data(), int64_t(openedDefinition.size()));
        // The kept text begins with the block's own line ("## Subset" and the name): a name changed
        // in the window goes back too.
        if (!reader.ReadLine())
            return false;
        String key;
        String name;
        if (reader.NextFieldToString(key) && reader.NextFieldToString(name))
            subset.Rename(name.CStr());
        // The read keeps notes that its text does not name: notes typed since opening go first.
        subset.SetNotes(nullptr);
        SubsetLineError error = SubsetLineError::None;
        subset.ReadSection(reader, error);
        subset.ApplySelections();
        return true;
    });
    restoring = false;
    if (IsErrorPending())
        ReportPendingError();
    const char* name = subset.GetName() != nullptr ? subset.GetName() : "";
    SetTitle(name);
    if (nameField != nullptr && !closing)
        nameField->SetText(name);
}

int32_t SubsetWindow::CanClose(CloseMode mode)
{
    if (mode == CloseMode::WindowsOnly)
        return DocumentWindow::CanClose(mode);
    // What a field still holds counts as part of the edit.
    if (FocusedControl() != nullptr)
        ClearFocusedControl();
    const bool changed = IsChanged();
    const bool inUse = subset.List().IsReferredTo(&subset);
    if (!changed && !isNew)
        return DocumentWindow::CanClose(mode);
    if (!changed && !inUse) {
        deleteSubsetAtEnd = true;
        const int32_t allowed = DocumentWindow::CanClose(mode);
        deleteSubsetAtEnd = allowed != 0;
        return allowed;
    }
    int32_t answer = 0;
    if (mode != CloseMode::PressDefault) {
        const char* name = Title().c_str();
        if (!isNew) {
            answer = AskSaveChanges(this, message::kSaveObjectChanges, name, SaveChangesButtons::Applied);
        } else if (inUse) {
            // In use, a new subset cannot go: it is kept or the window stays.
            Message message;
            message.code = message::kSubsetInUse;
            message.AddText(name);
            message.AddNumber(text::kSaveObject);
            message.AddNumber(text::kCancel);
            message.owner = this;
            answer = ReportMessage(message) == 1 ? 1 : 0;
        } else {
            answer = AskSaveChanges(this, message::kSaveNewObject, name, SaveChangesButtons::New);
        }
    }
    if (answer == 1)
        return 0;
    if (answer == 2) {
        if (isNew)
            deleteSubsetAtEnd = true;
        else
            RestoreOpenedDefinition();
    } else {
        isNew = false;
        // A kept size is the one the window has as it is saved.
        if (subset.ViewFirst() != 0 || subset.ViewSecond() != 0)
            subset.SetView(Bounds().Width(), Bounds().Height());
        openedDefinition = DefinitionText();
        subset.GetBase().SetModified(true);
        // Whoever computed from the subset computes again. No setting here evaluates at once, so the
        // change is announced; editing the formula or a selection marked the result stale quietly.
        if (inUse)
            PostSubsetChanged();
    }
    const int32_t allowed = DocumentWindow::CanClose(mode);
    if (allowed == 0)
        deleteSubsetAtEnd = false;
    return allowed;
}

void SubsetWindow::DrawPanel()
{
    const std::string status = StatusText();
    DrawTextInBox(SubsetStatusRect(bounds), status.c_str());
}

int32_t SubsetWindow::RecalculateIfNeeded(int32_t force)
{
    if (count.computed && force == 0)
        return 0;
    Base& base = subset.GetBase();
    BitSet lines;
    count = SubsetCount{};
    refreshPending = false;
    if (!subset.MarkLinesAnew(lines)) {
        Invalidate();
        return 0;
    }
    count = SubsetCountOfLines(base, lines);
    Invalidate();
    return 1;
}

bool SubsetWindow::TakeCurrentResult()
{
    if (count.computed)
        return false;
    const SubsetFormula& formula = subset.Formula();
    const BitSet* result = formula.Result();
    Base& base = subset.GetBase();
    // A result of an older line pool, or one its operands made stale, is no count of the subset now.
    if (result == nullptr || result->Count() != base.CardRecords().linePool.ElementCount() ||
        formula.NeedsEvaluation())
        return false;
    count = SubsetCountOfLines(base, *result);
    return true;
}

void SubsetWindow::CopyDefinition()
{
    ClipboardWriter writer;
    subset.Write(writer, "## Subset");
}

std::string SubsetWindow::DefinitionText() const
{
    TextWriter writer;
    subset.Write(writer, "## Subset");
    return std::string(writer.BufferedBytes());
}

void SubsetWindow::PostSubsetChanged()
{
    SubsetPayload payload;
    payload.subset = &subset;
    payload.templateOwn = subset.List().Kind() == SubsetListKind::Local;
    Base& base = subset.GetBase();
    base.HandleChange(ChangeRecord(kChangeSubsetOther, &base, payload));
}

bool SubsetWindow::IsChanged() const { return DefinitionText() != openedDefinition; }

}  // namespace vek
