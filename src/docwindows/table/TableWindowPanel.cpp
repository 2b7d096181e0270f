// TableWindow: the panel's controls (export options, subsets, notes, grid and print groups), and
// handing their changes to them.
#include "docwindows/table/TableWindow.h"

#include "docwindows/table/ExportOptionsPanel.h"
#include "docwindows/table/TablePanelControls.h"
#include "gui/editing/TextField.h"
#include "docwindows/strip/DimensionStrip.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/links/LinkRename.h"
#include "model/selections/SubsetList.h"

namespace vek {

// Both old parts are dropped before any new ones are made; the export panel goes at the given
// point, and the other controls go kWidth + 10 pixels to its right at the same top. Both are
// fitted to the current panelHeight.
void TableWindow::BuildExportOptionsPanel(Point at)
{
    panelControls.reset();
    exportPanel.reset();
    exportPanel = std::make_unique<ExportOptionsPanel>(*this, at);
    exportPanel->FitHeight(panelHeight);
    panelControls = std::make_unique<TablePanelControls>(*this, Point{at.v, int16_t(at.h + ExportOptionsPanel::kWidth + 10)});
    panelControls->FitHeight(panelHeight);
}

// Builds a single part: Export makes only the export panel, and any other part makes only the
// controls for that part, so the other pointer stays empty.
void TableWindow::BuildPanelPart(TablePanelPart part, Point at)
{
    panelControls.reset();
    exportPanel.reset();
    if (part == TablePanelPart::Export) {
        exportPanel = std::make_unique<ExportOptionsPanel>(*this, at);
        exportPanel->FitHeight(panelHeight);
        return;
    }
    panelControls = std::make_unique<TablePanelControls>(*this, at, part);
    panelControls->FitHeight(panelHeight);
}

void TableWindow::RemoveExportOptionsPanel()
{
    panelControls.reset();
    exportPanel.reset();
}

// The export panel is asked first and the other controls second; the first that claims the control
// makes this window the target, and otherwise the base window handles it. PopupNotify and
// FormatControlText follow the same order.
CommandTarget* TableWindow::ControlChanged(Control& control)
{
    if (exportPanel != nullptr && exportPanel->ControlChanged(control))
        return this;
    if (panelControls != nullptr && panelControls->ControlChanged(control))
        return this;
    return DocumentWindow::ControlChanged(control);
}

CommandTarget* TableWindow::PopupNotify(PopupItemRecord& record)
{
    if (exportPanel != nullptr && exportPanel->PopupNotify(record))
        return this;
    if (panelControls != nullptr && panelControls->PopupNotify(record))
        return this;
    return DocumentWindow::PopupNotify(record);
}

CommandTarget* TableWindow::FormatControlText(String& text, Control& control)
{
    if (exportPanel != nullptr && exportPanel->FormatControlText(text, control))
        return this;
    if (panelControls != nullptr && panelControls->FormatControlText(text, control))
        return this;
    return DocumentWindow::FormatControlText(text, control);
}

CommandTarget* TableWindow::ControlCommand(Control& control)
{
    // The export button runs Export directly with no target and 0, and its result is ignored.
    if (exportPanel != nullptr && exportPanel->IsExportButton(control)) {
        (void)Export(nullptr, 0);
        return this;
    }
    if (panelControls != nullptr && panelControls->ControlCommand(control))
        return this;
    return DocumentWindow::ControlCommand(control);
}

// The base class goes first, then both parts refit to the panelHeight that is now in place.
void TableWindow::PanelResized(int32_t dw, int32_t dh)
{
    DocumentWindow::PanelResized(dw, dh);
    if (exportPanel != nullptr)
        exportPanel->FitHeight(panelHeight);
    if (panelControls != nullptr)
        panelControls->FitHeight(panelHeight);
}

bool TableWindow::IsItemEnabled(int32_t item)
{
    // The subset strip item is enabled when either the shown base or the window's own subset list
    // holds at least one subset.
    if (item != kStripSubsetItem)
        return DocumentWindow::IsItemEnabled(item);
    const Base* shownBase = GetBase();
    return (shownBase != nullptr && shownBase->Subsets().Count() > 0) ||
           (windowSubsets != nullptr && windowSubsets->Count() > 0);
}

void TableWindow::BaseChanged(const ChangeNotification& notification)
{
    DocumentWindow::BaseChanged(notification);
    // Window subsets see every change, not only link renames.
    WindowSubsetsChanged(notification.record);
    if (notification.record.code != kChangeLinkRename)
        return;
    const LinkRename* rename = notification.record.GetLinkRename();
    if (rename == nullptr)
        return;
    // RewriteText on the notes runs first in the condition, so the notes are rewritten even when
    // no notes field is shown; the field is refreshed only when RewriteText returns true.
    if (rename->RewriteText(notes) && panelControls != nullptr && panelControls->HasNotesField())
        panelControls->NotesField().SetText(notes.c_str());
    // An open edit field holds its own text; a hidden window's edit waits in the pending text.
    if (keyMode == GridKeyMode::Rows && editField == nullptr && rename->RewriteText(pendingEditText))
        InvalidateGrid();
}

void TableWindow::StoreExportOptions(AnalysisTemplate& target) const { target.Export() = exportOptions; }

void TableWindow::SetGridSetting(int32_t which, int32_t value)
{
    // Only the row-lines and column-lines settings are accepted; column lines are reduced to 0 or
    // 1, so storing 5 over 1 changes nothing and draws nothing.
    if (which != kRowLinesSetting && which != kColumnLinesSetting)
        return;
    if (which == kColumnLinesSetting)
        value = value != 0 ? 1 : 0;
    if (gridSettings[size_t(which)] == value)
        return;
    gridSettings[size_t(which)] = value;
    // Only view modes 0 and 3 redraw the grid.
    if (viewMode == 0 || viewMode == 3)
        InvalidateGrid();
}

bool TableWindow::IsLinedRow(int32_t row) { return IsRowLinedByRule(gridSettings[kRowLinesSetting], row, firstDataRow); }

void TableWindow::CloseWindowSubsetWindows()
{
    if (windowSubsets == nullptr)
        return;
    // A subset window closed so asks nothing; a new, unchanged subset goes with its window, so the
    // list is walked from its end and its count read again at each step.
    for (int32_t i = windowSubsets->Count() - 1; i >= 0; --i) {
        if (i >= windowSubsets->Count())
            continue;
        // Subsets without an open window are passed over, and the result of CloseIfAllowed is
        // ignored.
        if (DocumentWindow* shown = FindWindowOfObject(windowSubsets->GetAt(i)))
            (void)CloseIfAllowed(shown, CloseMode::WindowsOnly);
    }
}

}  // namespace vek
