// ImportFileDropBox, ImportLegendBox and ImportPageRule: the boxes and the rule the import setup pages
// share.
#pragma once

#include <cstdint>

#include "gui/containers/GroupBox.h"

namespace vek {

class ImportPreviewWindow;
class PushButton;
class PopupButton;
class StaticText;

// The sample file's box (title text 7303): button 50 chooses a file (text 7304 with an ellipsis),
// button 51 imports it with the setup (text 2513; enabled only while a file is loaded), popup 52
// chooses the preview mode (hex, decimal, records, fields: texts 7305-7308) that a loaded file is
// shown in and later files start in; below them the information lines (the window's
// InformationLines) in the small font. A file dropped on the box loads it. The box tells the window
// it is there while it lives.
class ImportFileDropBox final : public GroupBox {
public:
    static constexpr int32_t kChooseButton = 50;
    static constexpr int32_t kImportButton = 51;
    static constexpr int32_t kModePopup = 52;

    ImportFileDropBox(ImportPreviewWindow& window, Pane& page, const OriginSize& frame, int32_t id);
    ~ImportFileDropBox() override;

    CommandTarget* ControlCommand(Control& control) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;
    int32_t AcceptDrop(TransferData& package) override;

    // The button state, the popup's mode and the information lines as the window has them now.
    void Update();
    // The window is going before its child panes: the box no longer calls it.
    void ForgetWindow() { window = nullptr; }

    PushButton& ChooseButton() const { return *chooseButton; }
    PushButton& ImportButton() const { return *importButton; }
    PopupButton& ModePopup() const { return *modePopup; }
    StaticText& InformationLine(int32_t line) const { return *information[line == 0 ? 0 : 1]; }

private:
    ImportPreviewWindow* window;
    PushButton* chooseButton = nullptr;
    PushButton* importButton = nullptr;
    PopupButton* modePopup = nullptr;
    StaticText* information[2] = {};
};

// The box of the translation fields (title text 7322): the labels 7323 and 7324, 27 pixels apart,
// each with a position marker (a filled 3 × 6 mark in colour 10) that points at the field the page
// puts beside it.
class ImportLegendBox final : public GroupBox {
public:
    ImportLegendBox(Pane& page, const OriginSize& frame, int32_t id);
    ~ImportLegendBox() override;

    void Draw() override;
};

// The rule a field definition page draws across itself above its constant's row: a one-pixel line
// in the frame colour of the group boxes. It takes no clicks and no focus.
class ImportPageRule final : public Control {
public:
    ImportPageRule(Pane& page, const OriginSize& frame);
    ~ImportPageRule() override;

    int32_t CanTakeFocus() override { return 0; }
    void Draw() override;
};

}  // namespace vek
