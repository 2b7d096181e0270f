// BoundControls: a static text, a check box and a popup that show one item of a base and refresh
// themselves when a change names that base and item.
#pragma once

#include <cstdint>

#include "gui/StaticText.h"
#include "gui/controls/CheckBox.h"
#include "gui/lists/PopupButton.h"

namespace vek {

class Base;
class DocumentWindow;
struct ChangeRecord;

// The window item a change concerns (GetItemIdOfRequest over the record's code, dimension and value
// field); 0 for none.
int32_t ItemOfChange(const ChangeRecord& record);
// The caption width of a dimension (field code d + 1) plus 22, at least the minimum.
int32_t DimensionCaptionWidth(const Base& base, int32_t dimension, int32_t minimum);

// Item ids above 99 are text numbers; 1-99 field codes whose caption the base gives (dimension
// names, the card and line text captions, value field names). Static texts carry no control id here,
// so the bound text takes none.
class BoundStaticText final : public StaticText {
public:
    BoundStaticText(Pane& enclosure, const OriginSize& frame, Base& base, int32_t itemId);
    ~BoundStaticText() override;

    void BaseChanged(const ChangeNotification& notification) override;
    void Refresh();

private:
    Base& base;
    int32_t itemId;
};

class BoundCheckBox final : public CheckBox {
public:
    BoundCheckBox(Pane& enclosure, const OriginSize& frame, int32_t id, Base& base, int32_t itemId);
    ~BoundCheckBox() override;

    void BaseChanged(const ChangeNotification& notification) override;
    void Refresh();

private:
    Base& base;
    int32_t itemId;
};

// Lists the value fields the window lists, by caption; choosing one hands it to the window's current
// field slot. Any change of the window's base rebuilds the list.
class BoundPopup final : public PopupButton {
public:
    BoundPopup(DocumentWindow& window, const OriginSize& frame, int32_t id, int32_t itemCount, int32_t currentItem);
    ~BoundPopup() override;

    void BaseChanged(const ChangeNotification& notification) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;

private:
    DocumentWindow& window;
};

}  // namespace vek
