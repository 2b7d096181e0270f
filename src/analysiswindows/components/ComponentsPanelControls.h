// ComponentsPanelControls: the controls of a components window's own panel pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysiswindows/components/ComponentsAnalysisWindow.h"

namespace vek {

class BoundPopup;
class CheckBox;
class DecimalsPopup;
class GridView;
class PopupButton;
class TripleChoicePopup;

struct ComponentsAnalysisWindow::PanelControls {
    BoundPopup* valueField = nullptr;
    GridView* columnList = nullptr;
    CheckBox* shown = nullptr;
    CheckBox* bold = nullptr;
    PopupButton* totals = nullptr;
    DecimalsPopup* decimals = nullptr;
    TripleChoicePopup* colours = nullptr;
    PopupButton* sortColumn = nullptr;
    PopupButton* sortOrder = nullptr;
    PopupButton* indentStyle = nullptr;
    // Shown in the chart view only.
    PopupButton* chartStyle = nullptr;
    CheckBox* chartOption = nullptr;
    // The kinds the sort popup lists from kFirstSortValueItem on.
    std::vector<int32_t> sortKinds;
    std::string titleColumnName;
};

}  // namespace vek
