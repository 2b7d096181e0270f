// CardWindow: the menu commands, the grid's context menu, the key field's stepping keys, the notes
// area, and the card operations on the working copy (change cards, delete cards).
#include "editors/card/CardWindow.h"

#include <algorithm>
#include <optional>
#include <span>

#include "analysis/batch/BatchLineSource.h"
#include "analysis/batch/CardTransformation.h"
#include "docwindows/controls/ComponentPopup.h"
#include "drawing/ClipboardText.h"
#include "editors/card/CardChangeDialog.h"
#include "docwindows/table/GridBodyView.h"
#include "drawing/Region.h"
#include "editors/dimension/DimensionEditorWindow.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "gui/Application.h"
#include "gui/DragSource.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/MenuRequest.h"
#include "gui/StaticText.h"
#include "gui/TransferData.h"
#include "gui/controls/CheckBox.h"
#include "gui/controls/PopupMenu.h"
#include "gui/editing/TextField.h"
#include "gui/lists/ListSupport.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/base/ModelServices.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// Menu commands: the new-object item makes a line row; the Base menu's card items carry their text
// numbers as their commands.
constexpr int32_t kCardCommandNewLine = 20;
constexpr int32_t kCardCommandDeleteCard = 2527;
// The message kind of the grid's context menu.
constexpr int32_t kCardMenuKind = 12;
// The notes area: its height follows the text's lines, between these bounds.
constexpr int32_t kCardNotesMinimumHeight = 60;
constexpr int32_t kCardNotesMaximumHeight = 600;
constexpr int32_t kCardNotesLineHeight = 14;
// Keys of the key field (with a modifier): page up and down, the four arrows.
constexpr int32_t kCardKeyPageUp = 11;
constexpr int32_t kCardKeyPageDown = 12;
constexpr int32_t kCardKeyLeft = 28;
constexpr int32_t kCardKeyRight = 29;
constexpr int32_t kCardKeyUp = 30;
constexpr int32_t kCardKeyDown = 31;
// Bytes a line text keeps (the base file's line field).
constexpr int32_t kCardLineTextLimit = 1023;
// A press on the key's caption, or within these pixels around its text, drags the card's link.
constexpr int16_t kCardKeyLabelReach = 3;

// The card window's working copy as the change-cards dialog sees it: its own lines, changed in the
// window, never read from the base.
class CardWindowLines final : public BatchLineSource {
public:
    explicit CardWindowLines(CardWindow& window) : window(window), name(window.Title()) {}
    bool ReadLines(ShownLineReader&) override { return true; }
    const char* Name() const override { return name.c_str(); }
    int32_t OwnLineCount() const override { return window.LineRowCount(); }
    bool TransformOwnLines(CardTransformation& transformation) override
    {
        return window.ApplyTransformation(transformation);
    }

private:
    CardWindow& window;
    std::string name;
};

bool CardKeyHasModifier(const InputEvent& event)
{
    return event.command || event.control || event.option;
}

}  // namespace

// --- menus and commands ----------------------------------------------------------------------------------

void CardWindow::UpdateMenus()
{
    TableWindow::UpdateMenus();
    // The row commands name what they act on ("New Line", "Clear Line") while a row is current.
    const bool rowCurrent = EditPosition().row >= 0;
    if (auto* add = dynamic_cast<ListMenu*>(FindMenuItemByCommand(kCardCommandNewLine)))
        add->SetTitle(text::kMenuCardLine, true);
    if (auto* clear = dynamic_cast<ListMenu*>(FindMenuItemByCommand(kCommandClear)))
        clear->SetTitle(rowCurrent ? text::kMenuCardLine : 0, rowCurrent);
    if (MenuItem* paste = FindMenuItemByCommand(kCommandPaste)) {
        paste->SetText(text::kMenuPasteLines);
        paste->SetEnabled(ClipboardHasText());
    }
    // The card entries: deleting needs a stored card; the operations on the lines need lines. A
    // window filtered for a web user is never saved, so it offers no change.
    SetMenuItemEnabled(FindMenuItemByText(kCardCommandDeleteCard), GetShownCard() != nullptr && !filtered);
    SetMenuItemEnabled(FindMenuItemByText(kCommandChangeCards), LineRowCount() > 0 && !filtered);
    SetMenuItemEnabled(FindMenuItemByText(kCommandDeleteCards), LineRowCount() > 0 && !filtered);
    // The base may have nothing to save while this window has: Save stores the card, then the base.
    // A cell's text typed but not yet taken counts.
    const GridCell editing = EditPosition();
    std::string cellShown;
    if (editing.row >= 0)
        GetCellText(cellShown, editing.row, editing.column);
    if (!filtered && (HasChanges() || (editing.row >= 0 && EditText() != cellShown)))
        EnableMenuItem(FindMenuItemByCommand(kCommandSave));
}

int32_t CardWindow::DoCommand(MenuItem& item)
{
    if (EditFieldTakes(item))
        return TableWindow::DoCommand(item);
    switch (item.CommandOrTextId()) {
    case kCardCommandNewLine: AddLineAfterCurrent(); return 1;
    case kCommandClear: DeleteCurrentRow(); return 1;
    case kCommandSave:
        // The card goes into the base first, so that the base's save writes it; nothing is written
        // when the card cannot be stored.
        return StoreForSave() ? TableWindow::DoCommand(item) : 1;
    case kCommandPaste: {
        std::optional<std::string> text = GetClipboardText();
        return text && PasteLines(*text) > 0 ? 1 : 0;
    }
    case kCardCommandDeleteCard: {
        if (GetShownCard() == nullptr)
            return 1;
        Message message;
        message.code = message::kConfirmDeleteCard;
        message.AddText(GetShownCard()->title != nullptr ? GetShownCard()->title : KeyText().c_str());
        message.AddNumber(text::kDelete);
        message.AddNumber(text::kCancel);
        message.owner = this;
        message.answer = 1;  // unattended: nothing is deleted
        if (ReportMessage(message) == 1)
            return 1;
        // Closing deletes this window: what follows uses only locals.
        Card* deleted = GetShownCard();
        Base& owner = base;
        if (!CommandTarget::CloseIfAllowed(this, CloseMode::WindowsOnly))
            return 1;
        owner.DeleteCard(deleted);
        owner.SetModified(true);
        owner.Notify(kChangeCards);
        return 1;
    }
    default: return TableWindow::DoCommand(item);
    }
}

bool CardWindow::StoreForSave()
{
    if (filtered)
        return true;
    BeginCellEdit(-1, -1);
    ParseKeyField();
    bool closeWithoutSaving = false;
    if (!CheckComponents(closeWithoutSaving) || closeWithoutSaving)
        return false;
    const CardSaveResult result = Save(false);
    return result != CardSaveResult::NoStamp && result != CardSaveResult::Failed;
}

// --- the grid's context menu -------------------------------------------------------------------------

int32_t CardWindow::GridClick(InputEvent& event)
{
    const int32_t row = RowAtPoint(event.point);
    const int32_t column = row >= 0 ? ColumnAtPoint(event.point, row) : -1;
    if (row >= 0 && !IsContextClick(event) && !event.command && !event.shift && IsRowDragHandle(row, event.point)) {
        TrackRowDrag(event, row);
        return 1;
    }
    // A click with a modifier in a component column picks the component from the cascade.
    if (!IsContextClick(event) && (event.command || event.option) && CanPickComponent(row, column)) {
        (void)PickComponent(event, row, column, event.point);
        return 1;
    }
    if (!IsContextClick(event) || BodyView() == nullptr || column < 0 || DataIndexOf(column) == kCardDataGroup)
        return TableWindow::GridClick(event);
    if (IsCellSelectable(row, column))
        BeginCellEdit(row, column);
    contextCell = GridCell{row, column};
    TrackPaneDrag(*BodyView(), kCardMenuKind, event, -1);
    return 1;
}

void CardWindow::HandleMessage(MenuRequest& record)
{
    if (record.messageKind != kCardMenuKind) {
        TableWindow::HandleMessage(record);
        return;
    }
    const bool lineRow = contextCell.row >= 0 && contextCell.row < int32_t(rows.size()) &&
                         rows[size_t(contextCell.row)].kind == CardRowKind::Line;
    switch (record.phase) {
    case 0:
        AddMenuCommand(record, text::kMenuInsertLine, false);
        AddMenuCommand(record, text::kMenuDeleteRow, false);
        AddMenuCommand(record, text::kOpenComponent, true);
        break;
    case 1: {
        const int32_t command = record.index >= 0 && record.index < MenuRequest::kInlineCommands
                                    ? int32_t(record.commands[record.index])
                                    : 0;
        if (command == text::kMenuInsertLine)
            record.enabled = lineRow ? 1 : 0;
        if (command == text::kOpenComponent) {
            const int32_t dataIndex = DataIndexOf(contextCell.column);
            const int32_t d = dataIndex - 1;
            record.enabled = lineRow && dataIndex >= kCardDataFirstDimension && dataIndex <= kCardDataLastDimension &&
                                     rows[size_t(contextCell.row)].components[size_t(d - 1)] != uint32_t(d)
                                 ? 1
                                 : 0;
        }
        break;
    }
    case 3:
        if (!PerformContextCommand(record.index, contextCell))
            TableWindow::HandleMessage(record);
        break;
    default: TableWindow::HandleMessage(record); break;
    }
}

bool CardWindow::PerformContextCommand(int32_t command, GridCell at)
{
    if (at.row < 0 || at.row >= int32_t(rows.size()))
        return false;
    switch (command) {
    case text::kMenuInsertLine:
        BeginCellEdit(at.row, std::max(at.column, 1));
        InsertCopyOfCurrent();
        return true;
    case text::kMenuDeleteRow:
        BeginCellEdit(at.row, std::max(at.column, 1));
        DeleteCurrentRow();
        return true;
    case text::kOpenComponent: {
        const int32_t dataIndex = DataIndexOf(at.column);
        const CardRow& row = rows[size_t(at.row)];
        if (row.kind != CardRowKind::Line || dataIndex < kCardDataFirstDimension || dataIndex > kCardDataLastDimension)
            return true;
        const int32_t d = dataIndex - 1;
        const uint32_t component = row.components[size_t(d - 1)];
        if (component != uint32_t(d))
            (void)OpenDimensionEditorAt(base, d, component, WindowOpen::Shown);
        return true;
    }
    default: return false;
    }
}

void CardWindow::InsertCopyOfCurrent()
{
    const int32_t current = EditPosition().row;
    if (current < 0 || current >= int32_t(rows.size()) || rows[size_t(current)].kind != CardRowKind::Line)
        return;
    const int32_t column = std::max(EditPosition().column, 1);
    BeginCellEdit(-1, -1);
    CardRow copy = rows[size_t(current)];
    // The copy is a line made in the window: saving adds it beside the one it was copied from.
    copy.source = kNoRecord;
    rows.insert(rows.begin() + current + 1, std::move(copy));
    SetRowCountFromRows();
    BeginCellEdit(current + 1, column);
    ScrollCellIntoView(current + 1, column);
}

// --- the key label and the card commands ------------------------------------------------------------

int32_t CardWindow::Click(InputEvent& event, Pane* pane)
{
    // The key label's area, in window coordinates: the caption and a few pixels around it.
    const OriginSize caption = KeyLabel().Frame();
    const Rect label{caption.top, int16_t(caption.left - kCardKeyLabelReach), int16_t(caption.top + 12),
                     int16_t(caption.left + caption.width + kCardKeyLabelReach)};
    if (GetShownCard() == nullptr || !IsPointInRect(event.point, label) || IsContextClick(event))
        return TableWindow::Click(event, pane);
    const std::string keyText = KeyText();
    if (keyText.empty())
        return TableWindow::Click(event, pane);
    // The stored key: a key typed but not yet saved names no card.
    CardKey stored;
    base.GetCardKey(GetShownCard(), stored);
    String storedText;
    FormatCardKey(storedText, stored, base.CardNumberDigits());
    const std::string link = "<a card=\"" + std::string(storedText.View()) + "\">" + std::string(storedText.View()) + "</a>";
    TransferData package;
    package.AddBytes(kTransferText, storedText.View().data(), int32_t(storedText.View().size()));
    package.AddBytes(kTransferLinkText, link.data(), int32_t(link.size()));
    StartDrag(*this, Region(label), package);
    return 1;
}

void CardWindow::ApplyCardCommand(int32_t command)
{
    if ((command != kCommandSignE && command != kCommandSignP) || filtered)
        return;
    if (!ConfirmCardCommand(command, 1))
        return;
    StampedText user;
    if (!GetUserStamp(user)) {
        SetErrorCode(message::kBatchNoChangeStamp);
        return;
    }
    stamps[size_t(command == kCommandSignE ? kStampSignatureE : kStampSignatureP)] = user;
    // The signatures are drawn beside the notes.
    Invalidate();
}

// --- the cascading component popup --------------------------------------------------------------------

int32_t CardWindow::ComponentDimensionOf(int32_t column) const
{
    const int32_t dataIndex = DataIndexOf(column);
    if (dataIndex == kCardDataGroup)
        return 0;
    if (dataIndex >= kCardDataFirstDimension && dataIndex <= kCardDataLastDimension)
        return dataIndex - 1;
    return -1;
}

bool CardWindow::CanPickComponent(int32_t row, int32_t column)
{
    const int32_t d = ComponentDimensionOf(column);
    return d >= 0 && row >= 0 && row < int32_t(rows.size()) && !filtered && IsCellSelectable(row, column) &&
           base.DimensionHasComponents(d);
}

bool CardWindow::PickComponent(const InputEvent& event, int32_t row, int32_t column, Point at)
{
    GridBodyView* body = BodyView();
    if (body == nullptr || !CanPickComponent(row, column))
        return false;
    const int32_t d = ComponentDimensionOf(column);
    if (!IsEditCell(row, column))
        BeginCellEdit(row, column);
    // The cascade opens down to what the cell names: a code typed into it, else the row's component.
    const std::string typed = EditText();
    uint32_t number = base.LookupComponent(d, typed.c_str(), int32_t(typed.size()));
    if (number < kDimensionCount) {
        const CardRow& shown = rows[size_t(row)];
        if (d == 0 && shown.kind == CardRowKind::Group)
            number = uint32_t(shown.groupKey);
        else if (d > 0 && shown.kind == CardRowKind::Line)
            number = shown.components[size_t(d - 1)];
    }
    const Component* target = number >= kDimensionCount ? base.ComponentAt(number) : nullptr;
    InputEvent opening = event;
    opening.point = at;
    String code;
    RunComponentPopup(code, base, d, target, at, *body, opening);
    if (code.IsEmpty() || !IsEditCell(row, column))
        return false;
    // Taken as if typed, and committed at once, so the cell shows the component as the base writes it.
    SelectAllEditText();
    ReplaceEditText(code.View());
    BeginCellEdit(row, column);
    return true;
}

// --- the key field -------------------------------------------------------------------------------------

int32_t CardWindow::KeyDown(InputEvent& event, Pane* pane)
{
    if (pane == keyField && CardKeyHasModifier(event) && StepKey(event.key))
        return 1;
    return TableWindow::KeyDown(event, pane);
}

bool CardWindow::StepKey(int32_t stepKey)
{
    // What the field shows counts, typed or not.
    CardKey stepped = key;
    const std::string_view typed = keyField->Text();
    CardKey parsed{};
    ParseCardKey(parsed, typed.data(), int32_t(typed.size()), -1);
    if (parsed.date != 0)
        stepped = parsed;
    if (stepped.date == 0)
        return false;
    switch (stepKey) {
    case kCardKeyLeft:
        // Numbers start at 1: the step down stops there rather than at another date's open end.
        if (stepped.number > 1)
            PreviousCardKey(stepped);
        break;
    case kCardKeyRight:
        if (stepped.number < kOpenEndNumber - 1)
            NextCardKey(stepped);
        break;
    case kCardKeyUp:
    case kCardKeyPageUp:
    case kCardKeyDown:
    case kCardKeyPageDown: {
        const int32_t step = stepKey == kCardKeyUp || stepKey == kCardKeyPageUp ? -1 : 1;
        const PackedDate date = DayNumberToPackedDate(int64_t(PackedDateToDayNumber(stepped.date)) + step);
        // The ends of the calendar keep the date.
        if (date != 0 && PackedDateToDayNumber(date) == PackedDateToDayNumber(stepped.date) + step)
            stepped.date = date;
        break;
    }
    default: return false;
    }
    key = stepped;
    // A date of another century writes eight digits: the field grows for them.
    LayoutKeyField();
    // Typed over, as the user's own edit: leaving the field then makes the key free.
    keyField->SelectAll();
    keyField->ReplaceSelection(KeyText().c_str());
    keyField->SelectAll();
    return true;
}

CommandTarget* CardWindow::FormatControlText(String& text, Control& control)
{
    if (&control == keyField) {
        // Leaving the field makes the key free: a key another card holds takes its date's next free number.
        TakeKeyText(text.View());
        text.AssignCStr(KeyText().c_str());
        LayoutKeyField();
        return this;
    }
    if (&control == notesField && notesShown) {
        LayoutNotes();
        return this;
    }
    return TableWindow::FormatControlText(text, control);
}

// --- the notes area -----------------------------------------------------------------------------------------

CommandTarget* CardWindow::ControlChanged(Control& control)
{
    if (&control == showNotesBox) {
        ShowNotes(showNotesBox->Value());
        return this;
    }
    return TableWindow::ControlChanged(control);
}

int32_t CardWindow::NotesAreaHeight()
{
    const std::string_view notes = notesField->Text();
    int32_t lines = 1;
    for (size_t i = 0; i < notes.size(); ++i) {
        // CR, LF and CRLF each end one line.
        if (notes[i] == '\r' || (notes[i] == '\n' && (i == 0 || notes[i - 1] != '\r')))
            ++lines;
    }
    return std::clamp(lines * kCardNotesLineHeight + 6, kCardNotesMinimumHeight, kCardNotesMaximumHeight);
}

void CardWindow::LayoutNotes()
{
    const int32_t height = notesShown ? NotesAreaHeight() : 0;
    const int32_t panel = notesShown ? kNotesTop + height + 8 : kPanelClosedHeight;
    if (notesShown)
        notesField->ResizeBy(0, height - notesField->Size().v);
    notesField->SetVisible(notesShown);
    notesHeight = height;
    if (panel != PanelHeight())
        AdjustLayout(panel - PanelHeight(), 0);
    Invalidate();
}

void CardWindow::ShowNotes(bool show)
{
    if (showNotesBox->Value() != show)
        showNotesBox->SetValue(show);
    if (show == notesShown)
        return;
    notesShown = show;
    LayoutNotes();
    // The next card window opens as this one was left.
    StoreInTemplate();
}

// --- the card operations on the working copy -----------------------------------------------------------

int32_t CardWindow::LineRowCount() const
{
    return int32_t(std::count_if(rows.begin(), rows.end(), [](const CardRow& row) { return row.kind == CardRowKind::Line; }));
}

void CardWindow::ChangeCards()
{
    // A filtered copy is never saved: a change there would go nowhere.
    if (filtered)
        return;
    BeginCellEdit(-1, -1);
    CardWindowLines lines(*this);
    (void)Service<CardChangeDialog>::Get().Run(base, lines, *this);
}

bool CardWindow::ApplyTransformation(CardTransformation& transformation)
{
    if (filtered || LineRowCount() == 0)
        return false;
    BeginCellEdit(-1, -1);
    // The lines first, on a copy: a line the run refuses (a value no base holds) leaves the window
    // as it was.
    std::vector<CardRow> changed = rows;
    const int32_t groupKey = transformation.Replacement(0);
    for (CardRow& row : changed) {
        if (row.kind == CardRowKind::Group && groupKey >= 0)
            row.groupKey = groupKey;
        if (row.kind != CardRowKind::Line || !transformation.ChangesLines())
            continue;
        if (!transformation.TransformLineCopy(std::span<uint32_t>(row.components),
                                              std::span<double>(row.values.data(), std::min(row.values.size(), size_t(std::max(base.ValueCount(), 0)))), row.text,
                                              key.date))
            return false;
        if (row.text.size() > size_t(kCardLineTextLimit))
            row.text.resize(size_t(Utf8SafeCut(row.text, kCardLineTextLimit)));
        ResetIfEmpty(row);
    }
    rows.swap(changed);
    std::string title(titleField->Text());
    std::string notes(notesField->Text());
    const std::string titleBefore = title;
    const std::string notesBefore = notes;
    transformation.TransformCardTexts(title, notes);
    if (title != titleBefore)
        titleField->SetText(title.c_str());
    if (notes != notesBefore)
        notesField->SetText(notes.c_str());
    if (notesShown)
        LayoutNotes();
    InvalidateGrid();
    return true;
}

void CardWindow::DeleteCards(bool ask)
{
    if (filtered)
        return;
    BeginCellEdit(-1, -1);
    if (ask && !ConfirmWithCount(text::kCountOfLines, LineRowCount()))
        return;
    rows.assign(1, CardRow{});
    SetRowCountFromRows();
    BeginCellEdit(0, 1);
}

}  // namespace vek
