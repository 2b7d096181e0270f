// LevelPanelControls: the controls of a level tree window's level panel.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/LevelDefinition.h"
#include "analysiswindows/leveltree/LevelTreeWindow.h"

namespace vek {

class DisplayCodePopup;
class GridView;
class PopupButton;
class PushButton;
class StaticText;

// One row a level, made for all four levels at once; the rows beyond the level count are hidden.
struct LevelTreeWindow::LevelPanel {
    struct Row {
        PopupButton* dimension = nullptr;
        PopupButton* depth = nullptr;
        PopupButton* structure = nullptr;
        PopupButton* filter = nullptr;
        PopupButton* colour = nullptr;
        DisplayCodePopup* display = nullptr;
    };
    int32_t page = -1;
    std::array<Row, kMaxLevels> rows{};
    std::array<StaticText*, 6> titles{};
    GridView* numbers = nullptr;
    PushButton* add = nullptr;
    PushButton* remove = nullptr;
};

}  // namespace vek
