// PeriodShiftDialog: the count field, the unit popup and what OK makes of them.
#include "analysiswindows/timefunctions/PeriodShiftDialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"

namespace vek {

namespace {

constexpr int16_t kPeriodShiftDialogWidth = 205;
constexpr int16_t kPeriodShiftDialogHeight = 78;
constexpr int32_t kCountFieldId = 1;
constexpr int32_t kUnitPopupId = 2;
constexpr int32_t kUnitCount = 4;
// The largest count a card date can move by and still be a card date, in days (the most any unit
// counts): beyond it the shift could not be applied.
constexpr double kLargestShiftCount = 6000000.0;

// The characters of a signed number: digits, a sign, a decimal point or comma.
bool IsSignedNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == ','; }

}  // namespace

int32_t ReadShiftCount(std::string_view text)
{
    std::string kept;
    for (char c : text) {
        if (IsSignedNumberChar(c))
            kept += c == ',' ? '.' : c;
    }
    const double value = BytesToDouble(kept);
    if (!std::isfinite(value) || std::fabs(value) > kLargestShiftCount)
        return 0;
    return int32_t(std::lround(value));
}

PeriodShiftDialog::PeriodShiftDialog(Window* parent, const PeriodShift& given)
    : Dialog(kPeriodShiftDialogWidth, kPeriodShiftDialogHeight, DialogOwner{}, parent), shift(given),
      count(given.kind == PeriodShiftKind::Count ? given.count : 0)
{
    SetTitleById(text::kPeriodShiftTitle);
    countField = new TextField(*this, OriginSize{13, 18, 16, 46}, kCountFieldId, true, false);
    countField->FinishConstruction();
    countField->SetText(std::to_string(count).c_str());
    unitPopup = new PopupButton(*this, OriginSize{13, 74, 15, 90}, kUnitPopupId, kUnitCount,
                                given.kind == PeriodShiftKind::Count ? int32_t(given.unit) : 0, false);
    unitPopup->FinishConstruction();
    AddDialogButtons(0);
    FinishConstruction();
}

PeriodShiftDialog::~PeriodShiftDialog() { PrepareDestruction(); }

CommandTarget* PeriodShiftDialog::FormatControlText(String& text, Control& control)
{
    if (&control != countField)
        return Dialog::FormatControlText(text, control);
    count = ReadShiftCount(text.View());
    text.AssignBytes(std::to_string(count));
    return this;
}

CommandTarget* PeriodShiftDialog::PopupNotify(PopupItemRecord& record)
{
    if (record.popup != unitPopup)
        return Dialog::PopupNotify(record);
    if (record.kind == PopupItemKind::Describe)
        record.text = record.index >= 0 && record.index < kUnitCount ? LoadText(text::kShiftUnitYears + record.index) : nullptr;
    return this;
}

bool PeriodShiftDialog::Confirm()
{
    // What is typed counts even when the field was not left.
    count = ReadShiftCount(countField->Text());
    shift.count = count;
    shift.unit = PeriodShiftUnit(std::clamp(unitPopup->CurrentItem(), 0, kUnitCount - 1));
    shift.kind = count != 0 ? PeriodShiftKind::Count : PeriodShiftKind::None;
    if (count == 0)
        shift = PeriodShift{};
    return true;
}

}  // namespace vek
