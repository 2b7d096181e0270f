// TableWindow: the export-options panel, and handing its controls' changes to it.
#include "docwindows/table/TableWindow.h"

#include "docwindows/table/ExportOptionsPanel.h"

namespace vek {

void TableWindow::BuildExportOptionsPanel(Point at)
{
    exportPanel.reset();
    exportPanel = std::make_unique<ExportOptionsPanel>(*this, at);
    exportPanel->FitHeight(panelHeight);
}

void TableWindow::RemoveExportOptionsPanel() { exportPanel.reset(); }

CommandTarget* TableWindow::ControlChanged(Control& control)
{
    if (exportPanel != nullptr && exportPanel->ControlChanged(control))
        return this;
    return DocumentWindow::ControlChanged(control);
}

CommandTarget* TableWindow::PopupNotify(PopupItemRecord& record)
{
    if (exportPanel != nullptr && exportPanel->PopupNotify(record))
        return this;
    return DocumentWindow::PopupNotify(record);
}

CommandTarget* TableWindow::FormatControlText(String& text, Control& control)
{
    if (exportPanel != nullptr && exportPanel->FormatControlText(text, control))
        return this;
    return DocumentWindow::FormatControlText(text, control);
}

CommandTarget* TableWindow::ControlCommand(Control& control)
{
    if (exportPanel != nullptr && exportPanel->IsExportButton(control)) {
        (void)Export(nullptr, 0);
        return this;
    }
    return DocumentWindow::ControlCommand(control);
}

void TableWindow::PanelResized(int32_t dw, int32_t dh)
{
    DocumentWindow::PanelResized(dw, dh);
    if (exportPanel != nullptr)
        exportPanel->FitHeight(panelHeight);
}

void TableWindow::StoreExportOptions(AnalysisTemplate& target) const { target.Export() = exportOptions; }

}  // namespace vek
