// PanelResizeHandle: the small arrow buttons that collapse and open a table window's panel.
#pragma once

#include <cstdint>

#include "gui/Control.h"

namespace vek {

class TableWindow;
enum class PanelButton : int32_t;

// The arrow a handle shows: down (2) on the button that opens the panel, up (3) on the one that
// collapses it.
constexpr int32_t kHandleArrowDown = 2;
constexpr int32_t kHandleArrowUp = 3;

// One of the two buttons at the right edge of the panel (the window places them). Over it the cursor
// is theme cursor 50; pressed, it is highlighted while the mouse stays inside, and a release inside
// asks the window to collapse the panel (PanelButton::Collapse) or open it to its full height
// (PanelButton::Open).
class PanelResizeHandle final : public Control {
public:
    PanelResizeHandle(TableWindow& window, PanelButton which);
    ~PanelResizeHandle() override;

    int32_t AdjustCursor(InputEvent& event, Pane* pane) override;
    int32_t Click(InputEvent& event, Pane* pane) override;
    void Draw() override;
    int32_t CanTakeFocus() override { return 0; }

    PanelButton Which() const { return which; }
    int32_t ArrowState() const;
    bool IsPressed() const { return pressed; }

private:
    void SetPressed(bool flag);

    TableWindow& table;
    PanelButton which;
    bool pressed = false;
};

}  // namespace vek
