// ColumnPopup: items from the base's value fields.
#include "docwindows/controls/ColumnPopup.h"

#include <algorithm>

#include "docwindows/ChangeNotification.h"
#include "docwindows/DocumentWindow.h"
#include "gui/lists/PopupItemRecord.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"

namespace vek {

// Field code of the first value field's caption.
constexpr int32_t kFirstValueFieldCaption = 67;

ColumnPopup::ColumnPopup(Pane& enclosure, const OriginSize& frame, int32_t id, Base& base, int32_t field)
    : PopupButton(enclosure, frame, id, base.ValueCount(), std::clamp(field, 0, std::max(base.ValueCount() - 1, 0)), false),
      base(base)
{
    FinishConstruction();
}

ColumnPopup::~ColumnPopup() { PrepareDestruction(); }

void ColumnPopup::BaseChanged(const ChangeNotification& notification)
{
    PopupButton::BaseChanged(notification);
    const ChangeRecord& record = notification.record;
    // A change of the value count rebuilds the list whatever base it names; a field name change
    // does so only for this popup's base.
    if (record.code == kChangeValueCount || (record.code == kChangeValueFieldName && record.base == &base)) {
        SetItemCount(base.ValueCount());
        Invalidate();
    }
}

CommandTarget* ColumnPopup::PopupNotify(PopupItemRecord& record)
{
    // Only Describe is answered here; every other kind keeps PopupButton's handling.
    if (record.kind != PopupItemKind::Describe)
        return PopupButton::PopupNotify(record);
    // Item i shows the caption of field code 67 + i, so item 0 is the first value field.
    base.FillFieldCaption(kFirstValueFieldCaption + record.index, record.textBuffer, int32_t(sizeof record.textBuffer));
    record.text = record.textBuffer;
    return this;
}

}  // namespace vek
