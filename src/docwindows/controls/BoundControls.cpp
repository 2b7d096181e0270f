// BoundControls: refreshing from the base's captions.
#include "docwindows/controls/BoundControls.h"

#include <algorithm>

#include "docwindows/ChangeNotification.h"
#include "docwindows/DocumentWindow.h"
#include "foundation/strings/String.h"
#include "gui/lists/PopupItemRecord.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"

namespace vek {

namespace {

// Item ids above this are text numbers.
constexpr int32_t kLastFieldItem = 99;
// Added to a listed value field's index to form the field code whose caption the popup shows;
// listed field 2 gives code 69.
constexpr int32_t kFirstValueFieldItem = 67;

// Whether the change is one of the base that concerns the item.
bool ChangeConcerns(const ChangeNotification& notification, const Base& base, int32_t itemId)
{
    // Both must hold: the change names this exact base, and the item it maps to is the control's
    // item. A change of another base with the same item is ignored.
    return notification.record.base == &base && ItemOfChange(notification.record) == itemId;
}

}  // namespace

int32_t ItemOfChange(const ChangeRecord& record)
{
    // GetItemIdOfRequest does the mapping from the record's code, dimension and value field;
    // callers treat 0 as no item.
    return GetItemIdOfRequest(record.code, record.dimension, record.ValueField());
}

int32_t DimensionCaptionWidth(const Base& base, int32_t dimension, int32_t minimum)
{
    // The base is asked for field code dimension + 1. For example, a caption width of 80 with a
    // minimum of 90 gives max(102, 90) = 102, and a width of 50 gives 90.
    return std::max(base.GetFieldCaptionWidth(dimension + 1, 0) + 22, minimum);
}

// --- BoundStaticText ------------------------------------------------------------------------------

BoundStaticText::BoundStaticText(Pane& enclosure, const OriginSize& frame, Base& base, int32_t itemId)
    : StaticText(enclosure, frame, false), base(base), itemId(itemId)
{
    // The text is filled in before FinishConstruction, so the control is complete with its current
    // caption when construction ends.
    Refresh();
    FinishConstruction();
}

BoundStaticText::~BoundStaticText() { PrepareDestruction(); }

void BoundStaticText::Refresh()
{
    // Ids above 99 set the text by text number, and ids 1 to 99 take the base's caption for that
    // field code. An id of 0 or below leaves the text as constructed and never refreshes it.
    if (itemId > kLastFieldItem) {
        SetTextById(itemId);
    } else if (itemId > 0) {
        String caption;
        base.GetFieldCaption(itemId, caption);
        SetTextString(caption.CStr());
    }
}

void BoundStaticText::BaseChanged(const ChangeNotification& notification)
{
    // The base class sees every change first; this control only adds the refresh when the change
    // concerns its base and item.
    StaticText::BaseChanged(notification);
    if (ChangeConcerns(notification, base, itemId))
        Refresh();
}

// --- BoundCheckBox --------------------------------------------------------------------------------

BoundCheckBox::BoundCheckBox(Pane& enclosure, const OriginSize& frame, int32_t id, Base& base, int32_t itemId)
    : CheckBox(enclosure, frame, id, false), base(base), itemId(itemId)
{
    Refresh();
    FinishConstruction();
}

BoundCheckBox::~BoundCheckBox() { PrepareDestruction(); }

void BoundCheckBox::Refresh()
{
    // Same split as BoundStaticText::Refresh: above 99 a text number label, 1 to 99 the base's
    // caption, otherwise the label is left unchanged.
    if (itemId > kLastFieldItem) {
        SetLabel(itemId);
    } else if (itemId > 0) {
        String caption;
        base.GetFieldCaption(itemId, caption);
        SetLabelText(caption.CStr());
    }
}

void BoundCheckBox::BaseChanged(const ChangeNotification& notification)
{
    CheckBox::BaseChanged(notification);
    if (ChangeConcerns(notification, base, itemId))
        Refresh();
}

// --- BoundPopup -----------------------------------------------------------------------------------

BoundPopup::BoundPopup(DocumentWindow& window, const OriginSize& frame, int32_t id, int32_t itemCount, int32_t currentItem)
    : PopupButton(window, frame, id, itemCount, currentItem, false), window(window)
{
    FinishConstruction();
}

BoundPopup::~BoundPopup() { PrepareDestruction(); }

void BoundPopup::BaseChanged(const ChangeNotification& notification)
{
    PopupButton::BaseChanged(notification);
    // Any change of the window's current base that maps to a nonzero item rebuilds the list. The
    // count is re-read from the window, so fields added or removed show at once.
    if (window.GetBase() != nullptr && notification.record.base == window.GetBase() && ItemOfChange(notification.record) != 0) {
        SetItemCount(window.ListedValueFieldCount());
        Invalidate();
    }
}

CommandTarget* BoundPopup::PopupNotify(PopupItemRecord& record)
{
    Base* base = window.GetBase();
    // Describe asks for one item's text. Without a base the record is answered with no text set.
    if (record.kind == PopupItemKind::Describe) {
        if (base == nullptr)
            return this;
        // The item index goes through ListedValueField to get the base's field index, and then to
        // a caption field code. With listed field 3, code 70 is filled into the record's own
        // buffer.
        base->FillFieldCaption(kFirstValueFieldItem + window.ListedValueField(record.index), record.textBuffer,
                               int32_t(sizeof record.textBuffer));
        record.text = record.textBuffer;
        return this;
    }
    // A chosen item goes to the window's field slot by field index, not by item index. Other
    // record kinds are answered here without reaching PopupButton::PopupNotify.
    if (record.kind == PopupItemKind::Chosen)
        window.ChooseSlotField(window.ListedValueField(record.index));
    return this;
}

}  // namespace vek
