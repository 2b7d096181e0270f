// TablePanelControls: the table window panel's own controls beside the export options: the window's
// subsets, its notes, the grid group and the print group.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "drawing/Geometry.h"

namespace vek {

class CheckBox;
class Control;
class GroupBox;
class PopupButton;
class PushButton;
class String;
class TableWindow;
class TextField;
struct PopupItemRecord;
struct PrintOptions;

// Item ids of the controls.
namespace panel_item {
constexpr int32_t kSubsetPopup = 300;
constexpr int32_t kNewSubset = 301;
constexpr int32_t kPrintTitle = 303;
constexpr int32_t kPrintDate = 304;
constexpr int32_t kPrintGroup = 305;
constexpr int32_t kFirstPrintBox = 306;  // 306-310: notes, definition, column titles, header rows, data rows
constexpr int32_t kPrintButton = 311;
constexpr int32_t kPageSetupButton = 312;
constexpr int32_t kNotes = 337;
constexpr int32_t kGridGroup = 359;
constexpr int32_t kRowLines = 360;
constexpr int32_t kColumnLines = 361;  // inside the grid group, as 361 and 362 of the output group
constexpr int32_t kPageNumbering = 363;
}  // namespace panel_item

// Which of the controls a panel page shows: all of them side by side, or one part alone at the page's
// top left (the print group, the grid group, the notes with the window's subsets, or the export
// options, which are ExportOptionsPanel's).
enum class TablePanelPart : int32_t { All = 0, Printing = 1, Grid = 2, Notes = 3, Export = 4 };

// The window's grid settings (TableWindow::GridSetting): the first is the row lines' item in the
// rows popup, the second whether the columns get vertical lines.
constexpr int32_t kRowLinesSetting = 0;
constexpr int32_t kColumnLinesSetting = 1;
// The rows popup's items, stored as their index: none, a line every 1, 2, 3, 5 and 10 rows, a divider,
// a line under every data row, and in a components analysis one above each group.
constexpr int32_t kRowLinesDivider = 6;
constexpr int32_t kRowLinesDataRows = 7;
constexpr int32_t kRowLinesGroups = 8;

// The text of the rows popup's item, which is also the setting it stores; 0 for the divider and
// outside the items. Every popup of the row lines lists these.
int32_t RowLinesItemText(int32_t item);

// Whether a row gets a grid line along its bottom under the row-lines setting, with n = row − first
// data row + 1: none for n below 0; every row, or n divisible by 2, 3, 5 or 10 (n = 0 counts as
// divisible); every data row (n of 1 and more). The groups setting is the window's own to answer.
bool IsRowLinedByRule(int32_t setting, int32_t row, int32_t firstDataRow);

// The controls, built beside the export options (TableWindow::BuildExportOptionsPanel) and bound to
// the window:
// - the popup of the window's subsets (300), choosing one opens it, and "New subset" (301), which adds
//   one to the window's subsets and opens it;
// - the notes field (337), word-wrapped; a committed text is cleaned (CleanPastedText) and becomes
//   the window's notes, which exports, copies and prints write;
// - the grid group: the row lines popup (360) and the column lines popup (361), the window's two grid
//   settings; a change redraws the grid in view modes 0 and 3;
// - the print group (305): title (303), date and time (304), the page numbering (363), notes,
//   definition, column titles, header rows and data rows (306-310), bound to the window's
//   PrintOptions; print (311) and page setup (312).
// The controls are the window's children; this object keeps pointers to them and destroys them with
// itself. Nothing here draws.
class TablePanelControls {
public:
    static constexpr int32_t kWidth = 560;
    static constexpr int32_t kPrintBoxCount = 5;

    // The part's controls (the others are not made, and their accessors must not be asked for).
    TablePanelControls(TableWindow& window, Point at, TablePanelPart part = TablePanelPart::All);
    ~TablePanelControls();
    TablePanelControls(const TablePanelControls&) = delete;
    TablePanelControls& operator=(const TablePanelControls&) = delete;

    // Shows the window's subsets, notes, grid settings and print options as they stand.
    void Load();
    // The window's handlers hand their controls here; each answers whether it was one of these.
    bool ControlChanged(Control& control);
    bool PopupNotify(PopupItemRecord& record);
    bool FormatControlText(String& text, Control& control);
    bool ControlCommand(Control& control);
    // A group or control whose bottom lies below the panel's bottom is hidden.
    void FitHeight(int32_t panelHeight);

    bool HasSubsetPopup() const { return subsetPopup != nullptr; }
    PopupButton& SubsetPopup() const { return *subsetPopup; }
    PushButton& NewSubsetButton() const { return *newSubset; }
    bool HasNotesField() const { return notesField != nullptr; }
    TextField& NotesField() const { return *notesField; }
    PopupButton& RowLinesPopup() const { return *rowLines; }
    PopupButton& ColumnLinesPopup() const { return *columnLines; }
    CheckBox& PrintTitleBox() const { return *printTitle; }
    CheckBox& PrintDateBox() const { return *printDate; }
    PopupButton& PageNumberingPopup() const { return *pageNumbering; }
    CheckBox& PrintBox(int32_t index) const { return *printBoxes[size_t(index)]; }
    PushButton& PrintButton() const { return *printButton; }
    PushButton& PageSetupButton() const { return *pageSetupButton; }
    GroupBox& GridGroup() const { return *gridGroup; }
    GroupBox& PrintGroup() const { return *printGroup; }
    // The rows popup's item count: 8, and 9 in a components analysis.
    int32_t RowLinesItemCount() const;

private:
    void BuildSubsets(Point at, OriginSize popupFrame, OriginSize buttonFrame);
    void BuildNotes(OriginSize frame);
    void BuildGridGroup(OriginSize frame);
    void BuildPrintGroup(OriginSize frame);
    PrintOptions& Print() const;
    bool* PrintFlag(int32_t index) const;
    void NewWindowSubset();

    TableWindow& window;
    int32_t panelHeight = 0x7fff;
    PopupButton* subsetPopup = nullptr;
    PushButton* newSubset = nullptr;
    TextField* notesField = nullptr;
    GroupBox* gridGroup = nullptr;
    PopupButton* rowLines = nullptr;
    PopupButton* columnLines = nullptr;
    GroupBox* printGroup = nullptr;
    CheckBox* printTitle = nullptr;
    CheckBox* printDate = nullptr;
    PopupButton* pageNumbering = nullptr;
    std::array<CheckBox*, kPrintBoxCount> printBoxes{};
    PushButton* printButton = nullptr;
    PushButton* pageSetupButton = nullptr;
};

}  // namespace vek
