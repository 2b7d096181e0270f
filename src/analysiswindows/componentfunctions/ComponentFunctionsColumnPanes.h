// ComponentFunctionsWindow::ColumnPanes: the controls of the pages of a selection column and of a
// formula column, and the column display box beside them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"

namespace vek {

class CheckBox;
class ColorPopup;
class ColumnPopup;
class ComponentFunctionEditField;
class DecimalsPopup;
class PopupButton;
class Selection;
class StaticText;
class TextField;
class TripleChoicePopup;
class ValueModePopup;

// The controls are the window's children (it destroys them); the strip's rows exist only while page 1
// shows, bound to `stripSelection`, which the column's selection texts are taken into and out of.
struct ComponentFunctionsWindow::ColumnPanes {
    ColumnPanes();
    ~ColumnPanes();

    // Both pages.
    TextField* name = nullptr;        // -11
    CheckBox* shown = nullptr;        // -10
    TextField* label = nullptr;       // -9
    // Page 1.
    ColumnPopup* valueField = nullptr;       // 62, only with two or more value columns
    ValueModePopup* valueMode = nullptr;     // 63
    PopupButton* accumulation = nullptr;     // 64
    // Page 2.
    ComponentFunctionEditField* formula = nullptr;  // 65
    PopupButton* treeFunction = nullptr;            // 66
    // The display box: the totals switch in both views; decimals, colour mode and bold in the table
    // view; the colour in the chart view.
    PopupButton* totals = nullptr;             // 69
    DecimalsPopup* decimals = nullptr;         // 70
    TripleChoicePopup* colourMode = nullptr;   // 71
    CheckBox* bold = nullptr;                  // 72
    ColorPopup* colour = nullptr;              // 73
    // The strip of page 1 and the column whose selection it shows (null: no strip); the captions of
    // the full strip's rows, which live as long as the strip.
    std::unique_ptr<Selection> stripSelection;
    std::vector<StaticText*> stripCaptions;
    ComponentFunctionColumnDefinition* stripColumn = nullptr;
    // What the strip's selection and the column's texts held (written form) when the strip last took
    // the column's or gave it its own: a strip that differs the user changed, a column that differs was
    // changed elsewhere (a paste, a reset).
    std::string stripTaken;
    std::string columnTaken;
};

}  // namespace vek
