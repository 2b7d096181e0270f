// GridBodyView: the rows of a table window's grid, drawn and handled by the window.
#pragma once

#include "gui/Control.h"

namespace vek {

class TableWindow;

// A custom view (item 371) that hands its drawing, clicks, keys and wheel turns to its window. It takes
// the keyboard focus only while the window has a key mode and shows its table (view mode 0).
class GridBodyView final : public Control {
public:
    GridBodyView(TableWindow& window, const OriginSize& frame);
    ~GridBodyView() override;

    int32_t FirstClick(InputEvent& event, Pane* pane) override;
    int32_t Click(InputEvent& event, Pane* pane) override;
    int32_t AdjustCursor(InputEvent& event, Pane* pane) override;
    // The pointer's hover over the view goes to the window's link highlight (UpdateLinkHover).
    void FocusChanged(InputEvent& event, int32_t code) override;
    // Drags over the view and drops on it go to the window's grid first.
    void DragFeedback(int32_t code, DragReference* drag) override;
    int32_t AcceptDrop(TransferData& package) override;
    int32_t KeyDown(InputEvent& event, Pane* pane) override;
    int32_t Wheel(InputEvent& event, int32_t lines) override;
    void MoveFocus(int32_t direction) override;
    void Draw() override;
    void DrawFrame() override;
    int32_t CanTakeFocus() override;

private:
    TableWindow& table;
};

}  // namespace vek
