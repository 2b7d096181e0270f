// XmlFilePane: the file name of one of the XML interface window's files, and drops onto it.
#include "basewindows/xml/XmlFilePane.h"

#include "basewindows/xml/XmlInterfaceWindow.h"
#include "foundation/strings/String.h"
#include "gui/DrawingRoutines.h"
#include "gui/TransferData.h"
#include "platform/FilePath.h"

namespace vek {

// The pane is built as a custom-view control; its id (kInputPane or kOutputPane) decides which of
// the window's two files it shows and replaces.
XmlFilePane::XmlFilePane(Pane& enclosure, const OriginSize& frame, int32_t id)
    : Control(kKindCustomView, enclosure, frame, id)
{
    FinishConstruction();
}

XmlFilePane::~XmlFilePane() { PrepareDestruction(); }

// The file item found in the package, or null when it has none; the pointer points into the
// package's item, so it is only good while the package lives.
const FilePath* DroppedFile(const TransferData& package)
{
    TransferItem* item = package.FindItem(kTransferFile);
    return item != nullptr ? item->file.get() : nullptr;
}

int32_t XmlFilePane::AcceptDrop(TransferData& package)
{
    // 1 takes the drop and 0 refuses it; the pane passes its own id, so the window replaces the
    // file this pane shows.
    const FilePath* file = DroppedFile(package);
    auto* window = static_cast<XmlInterfaceWindow*>(GetWindow());
    if (file == nullptr || window == nullptr)
        return 0;
    window->SetFile(ControlId(), *file);
    return 1;
}

void XmlFilePane::Draw()
{
    auto* window = static_cast<XmlInterfaceWindow*>(GetWindow());
    if (window == nullptr)
        return;
    // Any pane id other than kInputPane shows the output file.
    const FilePath& file = ControlId() == XmlInterfaceWindow::kInputPane ? window->InputFile() : window->OutputFile();
    String name;
    file.GetDisplayFileName(name);
    Rect box = Bounds();
    // The name is drawn inset 4 down and 6 right from the pane's bounds.
    box.top = static_cast<int16_t>(box.top + 4);
    box.left = static_cast<int16_t>(box.left + 6);
    DrawTextInBox(box, name.CStr());
}

}  // namespace vek
