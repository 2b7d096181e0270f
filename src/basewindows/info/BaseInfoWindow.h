// BaseInfoWindow: the window (kind 9) that shows the figures of one open base.
#pragma once

#include <cstdint>

#include "docwindows/DocumentWindow.h"
#include "basewindows/info/BaseInfoFigures.h"
#include "model/base/ModelServices.h"

namespace vek {

// The width of the dimension pane: the widest plural name of its rows (at least that of the total
// row's label, and at least 45), plus 226 for the three counts.
int32_t BaseInfoDimensionPaneWidth(const Base& base);
// The window's content size: the dimension pane beside the left panes, as high as the taller of the
// dimension rows (BaseInfoDimensionRowCount and the total) and the saving pane.
OriginSize BaseInfoWindowSize(const Base& base);

// Shows the base's file, its memory use, its cards and lines and, per dimension, its components and
// how many of them the lines use. The figures are recomputed on the next tick after a change that
// can alter them: changes 11, 12, 27 and 28 (cards and components), 65 (named objects), 66-68
// (windows), 7, 17 and 31 (the dimensions, after which the window fits its panes again). It is the model's link to the base's info window
// (ModelServices::OpenBaseInfoWindow) and tells the base when it goes; when the base goes first
// (change 5), the window closes without touching it again.
class BaseInfoWindow final : public DocumentWindow, public BaseWindowLink {
public:
    // Hidden: the web service's unregistered window.
    BaseInfoWindow(Base& base, WindowOpen flags);
    ~BaseInfoWindow() override;

    CommandTarget* Notify(int32_t code) override;
    void BaseChanged(const ChangeNotification& notification) override;
    void UpdateMenus() override;
    // Copy runs CopyFigures.
    int32_t DoCommand(MenuItem& item) override;
    // Puts the figures on the clipboard as text (WriteBaseInfoText) with the field separator, the line
    // end and the number separators of the copy settings (ProcessCopyTableSettings), which are the
    // program's again afterwards. False once the base is closing.
    bool CopyFigures();
    void Draw() override;
    // BaseWindowLink.
    void Activate(int32_t flags) override;

    // The figures, recomputed first when a change made them stale.
    const BaseInfoFigures& Figures();
    bool IsStale() const { return dirty != 0; }

private:
    // The window takes the size its panes need (after the dimensions or their names changed).
    void FitToPanes();

    BaseInfoFigures figures;
    int32_t dirty = 7;
    bool baseClosing = false;
};

}  // namespace vek
