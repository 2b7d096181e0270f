// TablePanelControls: building the panel's own controls over the window and writing changes back.
#include "docwindows/table/TablePanelControls.h"

#include <algorithm>
#include <string>

#include "docwindows/DefinitionBlocks.h"
#include "docwindows/controls/SelectorRowOpeners.h"
#include "docwindows/table/TableWindow.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/OutOfMemory.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "drawing/TextStyle.h"
#include "gui/FormLayout.h"
#include "gui/PushButton.h"
#include "gui/containers/GroupBox.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "gui/lists/PopupItemText.h"
#include "model/selections/SubsetList.h"
#include "platform/events/ProgramEvents.h"

namespace vek {

namespace {

// Where the controls sit, from the panel part's top left ({top, left, height, width}).
constexpr OriginSize kSubsetPopupFrame{2, 0, 16, 170};
// Frames are {top, left, height, width}; the button sits 4 pixels below the 16-high popup, and the
// notes 6 below the button.
constexpr OriginSize kNewSubsetFrame{22, 0, 20, 110};
constexpr OriginSize kNotesFrame{48, 0, 82, 170};
constexpr OriginSize kGridGroupFrame{14, 180, 46, 170};
constexpr OriginSize kPrintGroupFrame{14, 360, 112, 190};
// A page of one part shows it alone at the page's top left; the notes page gives the notes the
// room the grid and print groups took.
constexpr OriginSize PartGroupFrame(OriginSize frame) { return OriginSize{14, 0, frame.height, frame.width}; }
// The notes page gives the notes 300 of the width; the subsets stand 10 pixels to their right, at
// 310.
constexpr OriginSize kNotesPageFrame{4, 0, 126, 300};
constexpr OriginSize kNotesPageSubsetFrame{4, 310, 16, 170};
constexpr OriginSize kNotesPageNewSubsetFrame{24, 310, 20, 110};
// The label width of every popup MakePanelPopup makes.
constexpr int32_t kPanelLabelWidth = 62;
// Where a check box's caption starts.
constexpr int32_t kPanelBoxCaptionLeft = 19;
// The print group: its columns' least width (as the English captions need), the gap between them, the
// margin at the group's edges, and where the page setup button stands.
constexpr int32_t kPrintColumnWidth = 88;
constexpr int32_t kPrintColumnGap = 6;
constexpr int16_t kPrintGroupMargin = 8;
constexpr int16_t kPageSetupLeft = 96;

// The order matches PrintFlag's pointers and BuildPrintGroup's layout: the first three go in the
// first column.
constexpr int32_t kPrintBoxTexts[TablePanelControls::kPrintBoxCount] = {
    text::kNotesCaption, text::kSelectionTitle, text::kCopyColumnTitles, text::kHeaderRowsOption, text::kRowsOption,
};
// The rows popup's texts by item; 0 is the divider.
constexpr int32_t kRowLinesTexts[] = {
    text::kGridLinesNone,           text::kGridLinesEveryRow,        text::kGridLinesEverySecondRow,
    text::kGridLinesEveryThirdRow,  text::kGridLinesEveryFifthRow,   text::kGridLinesEveryTenthRow,
    0,                              text::kGridLinesDataRows,        text::kGridLinesLevelRows,
};
// Item 0 is no lines and item 1 vertical lines; Load shows any nonzero column setting as item 1.
constexpr int32_t kColumnLinesTexts[] = {text::kGridLinesNone, text::kGridLinesVertical};
// The page numbering's items are the same in every language.
constexpr const char* kPageNumberingNames[] = {"-", "1", "1/n", "1(n)"};
// Matches the four names above; it bounds the popup's items and the index PopupNotify accepts.
constexpr int32_t kPageNumberingCount = 4;

// Moves a part's frame by the panel's origin: v onto top, h onto left. For example, origin {v 100,
// h 20} puts kNotesFrame at top 148, left 20. ClampCoordinate keeps each sum in the coordinate
// range.
OriginSize PanelPartFrame(Point origin, OriginSize frame)
{
    frame.top = ClampCoordinate(frame.top + origin.v);
    frame.left = ClampCoordinate(frame.left + origin.h);
    return frame;
}

// The box goes into `enclosure`, either the window or a group, and comes back with its caption and
// value set.
CheckBox* MakePanelCheckBox(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t textId, bool value)
{
    auto* box = new CheckBox(enclosure, frame, id, true);
    box->SetLabel(textId);
    box->SetValue(value);
    return box;
}

// The stored setting is clamped into the popup's items, so an out-of-range value shows the nearest
// item. For example, current 5 with count 2 selects item 1.
PopupButton* MakePanelPopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t count, int32_t current,
                            int32_t labelId)
{
    auto* popup = new PopupButton(enclosure, frame, id, count, std::clamp(current, 0, count - 1), true);
    popup->SetTitle(labelId);
    popup->SetLabelWidth(kPanelLabelWidth);
    return popup;
}

// The n of the line rule: every nth row from the row before the first data row.
constexpr int32_t kRowLineSteps[] = {0, 1, 2, 3, 5, 10};

}  // namespace

// Any index outside the table gives 0, the same as the divider's text.
int32_t RowLinesItemText(int32_t item)
{
    return item >= 0 && item < int32_t(std::size(kRowLinesTexts)) ? kRowLinesTexts[item] : 0;
}

// n counts rows from the row before the first data row, which is n 0. With firstDataRow 3, row 2
// gives n 0 and row 4 gives n 2. The 64-bit difference keeps extreme rows from overflowing.
bool IsRowLinedByRule(int32_t setting, int32_t row, int32_t firstDataRow)
{
    const int64_t n = int64_t(row) - firstDataRow + 1;
    if (n < 0)
        return false;
    // The data-rows setting lines every row from the first data row on (n ≥ 1), but not the row
    // before it.
    if (setting == kRowLinesDataRows)
        return n >= 1;
    // Only settings 1 to 5 reach the step table; 0, negatives and anything past its six entries
    // are unlined.
    if (setting <= 0 || setting >= int32_t(std::size(kRowLineSteps)))
        return false;
    // n 0 divides by every step, so the row before the first data row is always lined. With
    // setting 2 (step 2) and firstDataRow 3: row 2 is lined, row 3 is not, and row 4 is.
    return n % kRowLineSteps[setting] == 0;
}

// The part decides which controls exist; those left unbuilt stay null, and every other method
// checks for that. Load then shows the window's current subsets, notes, grid and print settings.
TablePanelControls::TablePanelControls(TableWindow& owner, Point at, TablePanelPart part) : window(owner)
{
    switch (part) {
    case TablePanelPart::All:
        // BuildSubsets gets the unshifted frames and `at`, and offsets them itself; the other
        // builders get frames already offset.
        BuildSubsets(at, kSubsetPopupFrame, kNewSubsetFrame);
        BuildNotes(PanelPartFrame(at, kNotesFrame));
        BuildGridGroup(PanelPartFrame(at, kGridGroupFrame));
        BuildPrintGroup(PanelPartFrame(at, kPrintGroupFrame));
        break;
    case TablePanelPart::Printing:
        // A page of one part moves the group to top 14, left 0, keeping its size.
        BuildPrintGroup(PanelPartFrame(at, PartGroupFrame(kPrintGroupFrame)));
        break;
    case TablePanelPart::Grid:
        BuildGridGroup(PanelPartFrame(at, PartGroupFrame(kGridGroupFrame)));
        break;
    case TablePanelPart::Notes:
        // The window's notes, and beside them its own subsets, which its notes and selection name.
        BuildNotes(PanelPartFrame(at, kNotesPageFrame));
        // The notes are built first, so they come before the subsets among the window's children.
        BuildSubsets(at, kNotesPageSubsetFrame, kNotesPageNewSubsetFrame);
        break;
    case TablePanelPart::Export:
        // The export page builds nothing here, so Load and every handler find all parts null and
        // do nothing.
        break;
    }
    Load();
}

void TablePanelControls::BuildSubsets(Point at, OriginSize popupFrame, OriginSize buttonFrame)
{
    // A window without subsets gets an empty popup and a disabled New Subset button.
    SubsetList* subsets = window.WindowSubsets();
    subsetPopup = new PopupButton(window, PanelPartFrame(at, popupFrame), panel_item::kSubsetPopup,
                                  subsets != nullptr ? subsets->Count() : 0, 0, true);
    subsetPopup->SetTitle(text::kSubsetCondition);
    subsetPopup->SetLabelWidth(50);
    // The button keeps its width unless its caption needs more, up to the popup's above it.
    buttonFrame.width = int16_t(std::clamp(
        LabelWidthOfTexts(GetPresetStyle(PresetStyle::Geneva10), {text::kNewSubset}) + 8, int32_t(buttonFrame.width),
        int32_t(popupFrame.width)));
    // The button's width comes from the clamp above: for example, a 140-pixel caption gives 148,
    // within 110 and the popup's 170.
    newSubset = new PushButton(window, PanelPartFrame(at, buttonFrame), panel_item::kNewSubset);
    newSubset->SetLabel(text::kNewSubset);
    newSubset->SetEnabled(subsets != nullptr);
}

void TablePanelControls::BuildNotes(OriginSize frame)
{
    notesField = new TextField(window, frame, panel_item::kNotes, true, true);
    notesField->SetTextFlags(kTextWrap, kTextWrap);
    notesField->SetReturnMode(ReturnMode::Type);
}

void TablePanelControls::BuildGridGroup(OriginSize frame)
{
    // The popups are the group's children, placed relative to it. The rows popup's item count
    // depends on the window's kind.
    gridGroup = new GroupBox(window, frame, panel_item::kGridGroup, true);
    gridGroup->SetTitle(text::kGridGroup);
    rowLines = MakePanelPopup(*gridGroup, OriginSize{2, 6, 15, 156}, panel_item::kRowLines, RowLinesItemCount(),
                              window.GridSetting(kRowLinesSetting), text::kGridRowLinesLabel);
    columnLines = MakePanelPopup(*gridGroup, OriginSize{21, 6, 15, 156}, panel_item::kColumnLines, 2,
                                 window.GridSetting(kColumnLinesSetting), text::kGridColumnLinesLabel);
}

void TablePanelControls::BuildPrintGroup(OriginSize printFrame)
{
    // Two columns of check boxes, each as wide as the longest caption of them all needs (at least as
    // wide as the English ones), and the group around them; the page setup button's label and its
    // ellipsis clear of the bevel.
    const TextStyle style = GetPresetStyle(PresetStyle::Geneva10);
    // The widest of the seven captions sets one width for both columns.
    const int32_t captions =
        LabelWidthOfTexts(style, {text::kPrintTitleOption, text::kPrintDateOption, text::kNotesCaption,
                                  text::kSelectionTitle, text::kCopyColumnTitles, text::kHeaderRowsOption,
                                  text::kRowsOption});
    // The caption starts 19 pixels into the box, and 2 more keep it clear. For example, captions
    // of 80 give 101, and captions of 60 give 88, the least width.
    const int16_t column = int16_t(std::max(kPrintColumnWidth, captions + kPanelBoxCaptionLeft + 2));
    // With a column of 88, the second column starts at 8 + 88 + 6 = 102.
    const int16_t secondColumn = int16_t(kPrintGroupMargin + column + kPrintColumnGap);
    const int16_t pageSetupWidth = int16_t(std::max(86, LabelWidthOfTexts(style, {text::kMenuPageSetup}) + 20));
    // The group only grows. With column 88: the columns need 102 + 88 + 8 = 198, and the page
    // setup needs 96 + 86 + 8 = 190, so a 190-wide frame becomes 198.
    printFrame.width = int16_t(std::max({int32_t(printFrame.width), secondColumn + column + kPrintGroupMargin,
                                         kPageSetupLeft + pageSetupWidth + kPrintGroupMargin}));
    printGroup = new GroupBox(window, printFrame, panel_item::kPrintGroup, true);
    printGroup->SetTitle(text::kPrintGroup);
    const PrintOptions& print = Print();
    printTitle = MakePanelCheckBox(*printGroup, OriginSize{2, kPrintGroupMargin, 14, column}, panel_item::kPrintTitle,
                                   text::kPrintTitleOption, print.title);
    printDate = MakePanelCheckBox(*printGroup, OriginSize{2, secondColumn, 14, column}, panel_item::kPrintDate,
                                  text::kPrintDateOption, print.dateAndTime);
    pageNumbering = MakePanelPopup(*printGroup, OriginSize{19, kPrintGroupMargin, 15, 170}, panel_item::kPageNumbering,
                                   kPageNumberingCount, int32_t(print.numbering), text::kPrintPageNumbers);
    for (int32_t i = 0; i < kPrintBoxCount; ++i) {
        // Two columns: notes, definition and column titles; header rows and data rows.
        const int16_t top = int16_t(37 + 15 * (i % 3));
        const int16_t left = i < 3 ? kPrintGroupMargin : secondColumn;
        printBoxes[size_t(i)] = MakePanelCheckBox(*printGroup, OriginSize{top, left, 14, column},
                                                  panel_item::kFirstPrintBox + i, kPrintBoxTexts[i], *PrintFlag(i));
    }
    // Print and Page Setup share the row at 84; Print is a fixed 80 wide.
    printButton = new PushButton(*printGroup, OriginSize{84, kPrintGroupMargin, 20, 80}, panel_item::kPrintButton);
    printButton->SetLabel(text::kMenuPrint);
    printButton->SetEllipsis(true);
    pageSetupButton =
        new PushButton(*printGroup, OriginSize{84, kPageSetupLeft, 20, pageSetupWidth}, panel_item::kPageSetupButton);
    pageSetupButton->SetLabel(text::kMenuPageSetup);
    pageSetupButton->SetEllipsis(true);
}

// Only the top-level parts are deleted here; the groups' own controls are not deleted by name.
// Deleting a part never built is a no-op on null.
TablePanelControls::~TablePanelControls()
{
    delete printGroup;
    delete gridGroup;
    delete notesField;
    delete newSubset;
    delete subsetPopup;
}

int32_t TablePanelControls::RowLinesItemCount() const
{
    // Components-analysis windows offer one row-lines item more than other windows.
    return window.WindowKind() == DocumentKind::ComponentsAnalysis ? kRowLinesGroups + 1 : kRowLinesGroups;
}

PrintOptions& TablePanelControls::Print() const { return window.GetPrintOptions(); }

// The table is rebuilt on each call from the window's current options. The index must lie in 0..4,
// in kPrintBoxTexts' order.
bool* TablePanelControls::PrintFlag(int32_t index) const
{
    PrintOptions& print = Print();
    bool* flags[kPrintBoxCount] = {&print.notes, &print.definition, &print.columnTitles, &print.headerRows, &print.dataRows};
    return flags[index];
}

void TablePanelControls::Load()
{
    const SubsetList* subsets = window.WindowSubsets();
    // Each part is refreshed only if it was built; the subset popup takes the list's current
    // count.
    if (subsetPopup != nullptr)
        subsetPopup->SetItemCount(subsets != nullptr ? subsets->Count() : 0);
    if (notesField != nullptr)
        notesField->SetText(window.Notes().c_str());
    if (gridGroup != nullptr) {
        // The row setting is clamped into this window's items, and a nonzero column setting shows
        // as item 1.
        rowLines->SelectItem(std::clamp(window.GridSetting(kRowLinesSetting), 0, RowLinesItemCount() - 1), 0);
        columnLines->SelectItem(window.GridSetting(kColumnLinesSetting) != 0 ? 1 : 0, 0);
    }
    if (printGroup == nullptr)
        return;
    const PrintOptions& print = Print();
    printTitle->SetValue(print.title);
    printDate->SetValue(print.dateAndTime);
    pageNumbering->SelectItem(std::clamp(int32_t(print.numbering), 0, kPageNumberingCount - 1), 0);
    for (int32_t i = 0; i < kPrintBoxCount; ++i)
        printBoxes[size_t(i)]->SetValue(*PrintFlag(i));
}

// Only the print group's check boxes are handled here; popups go through PopupNotify and the notes
// through FormatControlText.
bool TablePanelControls::ControlChanged(Control& control)
{
    if (printGroup == nullptr)
        return false;
    if (&control == printTitle) {
        Print().title = printTitle->Value();
        return true;
    }
    if (&control == printDate) {
        Print().dateAndTime = printDate->Value();
        return true;
    }
    for (int32_t i = 0; i < kPrintBoxCount; ++i) {
        if (&control == printBoxes[size_t(i)]) {
            *PrintFlag(i) = printBoxes[size_t(i)]->Value();
            return true;
        }
    }
    return false;
}

// A Describe record asks for an item's text; any other kind is a choice.
bool TablePanelControls::PopupNotify(PopupItemRecord& record)
{
    if (record.popup == nullptr)
        return false;
    if (record.popup == subsetPopup) {
        SubsetList* subsets = window.WindowSubsets();
        Subset* subset = subsets != nullptr ? subsets->GetAt(record.index) : nullptr;
        if (record.kind == PopupItemKind::Describe) {
            // A missing subset or name is described as empty text, never left without text.
            ConstHeapText name = subset != nullptr ? subset->GetName() : nullptr;
            SetPopupItemText(record, name != nullptr ? name : "");
        } else if (subset != nullptr) {
            (void)Service<SelectorRowOpeners>::Get().OpenSubset(*subset);
        }
        return true;
    }
    struct Popup {
        PopupButton* popup;
        const int32_t* texts;
        int32_t count;
    };
    const Popup textPopups[] = {{rowLines, kRowLinesTexts, RowLinesItemCount()},
                                {columnLines, kColumnLinesTexts, int32_t(std::size(kColumnLinesTexts))}};
    for (const Popup& entry : textPopups) {
        if (record.popup != entry.popup)
            continue;
        // An out-of-range index is claimed, so no other handler sees it, but it changes nothing.
        if (record.index < 0 || record.index >= entry.count)
            return true;
        if (record.kind == PopupItemKind::Describe) {
            // An item without text is the divider, which no one can choose.
            record.text = entry.texts[record.index] != 0 ? LoadText(entry.texts[record.index]) : nullptr;
            return true;
        }
        const int32_t which = entry.popup == rowLines ? kRowLinesSetting : kColumnLinesSetting;
        // Choosing the divider puts the stored setting back in the popup, so the divider never
        // shows as chosen.
        if (entry.popup == rowLines && record.index == kRowLinesDivider) {
            rowLines->SelectItem(window.GridSetting(kRowLinesSetting), 0);
            return true;
        }
        // The grid setting stores the chosen item's index as it stands.
        window.SetGridSetting(which, record.index);
        return true;
    }
    // The page numbering's item index is stored as the PageNumbering value itself.
    if (record.popup == pageNumbering) {
        if (record.index < 0 || record.index >= kPageNumberingCount)
            return true;
        if (record.kind == PopupItemKind::Describe)
            record.text = kPageNumberingNames[record.index];
        else
            Print().numbering = PageNumbering(record.index);
        return true;
    }
    return false;
}

bool TablePanelControls::FormatControlText(String& text, Control& control)
{
    // An edit of the notes is cleaned, stored in the window, and written back into `text`, so the
    // field shows what the window keeps.
    if (notesField == nullptr || &control != notesField)
        return false;
    std::string cleaned(text.View());
    CleanPastedText(cleaned);
    window.SetNotes(cleaned);
    text.AssignBytes(cleaned);
    return true;
}

bool TablePanelControls::ControlCommand(Control& control)
{
    if (newSubset != nullptr && &control == newSubset) {
        NewWindowSubset();
        return true;
    }
    if (printButton != nullptr && &control == printButton) {
        // As the menu's print command: with the print dialog.
        (void)window.PostPrintRequest(0);
        return true;
    }
    if (pageSetupButton != nullptr && &control == pageSetupButton) {
        (void)PostProgramEvent(ProgramEventKind::PageSetup, &window, nullptr);
        return true;
    }
    return false;
}

void TablePanelControls::NewWindowSubset()
{
    SubsetList* subsets = window.WindowSubsets();
    if (subsets == nullptr)
        return;
    // Running out of memory gives null here; the pending error is reported and the popup is left
    // as it was.
    Subset* made = CatchOutOfMemory<Subset*>(nullptr, [&] { return subsets->CreateSubset(nullptr); });
    if (made == nullptr) {
        ReportPendingError();
        return;
    }
    subsetPopup->SetItemCount(subsets->Count());
    // The new subset's place in the list is not known, so the popup selects it by searching for
    // its pointer.
    for (int32_t i = 0; i < subsets->Count(); ++i) {
        if (subsets->GetAt(i) == made)
            subsetPopup->SelectItem(i, 0);
    }
    (void)Service<SelectorRowOpeners>::Get().OpenSubset(*made);
}

// The height is kept, and each built part is shown only while its bottom plus 2 pixels fits. For
// example, a part at top 14 and 46 high stays visible at heights of 62 or more.
void TablePanelControls::FitHeight(int32_t height)
{
    panelHeight = height;
    Control* parts[] = {subsetPopup, newSubset, notesField, gridGroup, printGroup};
    for (Control* part : parts) {
        if (part == nullptr)
            continue;
        const OriginSize frame = part->Frame();
        part->SetVisible(frame.top + frame.height + 2 <= panelHeight);
    }
}

}  // namespace vek
