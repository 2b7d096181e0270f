// PeriodShiftDialog: the dialog of a custom period shift: a signed count of years, months, weeks or
// days.
#pragma once

#include <cstdint>

#include "gui/dialogs/Dialog.h"
#include "model/dates/PeriodShift.h"

namespace vek {

class PopupButton;
class TextField;

// The count field takes the characters of a signed number only; each change is read as a rounded
// integer and shown again in normal form. OK makes the shift a counted one (kind Count) when the
// count is not 0, and no shift otherwise; Cancel leaves Shift() as it came (WasCancelled tells).
class PeriodShiftDialog final : public Dialog {
public:
    PeriodShiftDialog(Window* parent, const PeriodShift& shift);
    ~PeriodShiftDialog() override;

    CommandTarget* FormatControlText(String& text, Control& control) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;

    const PeriodShift& Shift() const { return shift; }
    TextField* CountField() const { return countField; }
    PopupButton* UnitPopup() const { return unitPopup; }

protected:
    bool Confirm() override;

private:
    PeriodShift shift;
    int32_t count = 0;
    TextField* countField = nullptr;
    PopupButton* unitPopup = nullptr;
};

// The signed count a text stands for, rounded to the nearest integer; 0 for a text that is no number.
int32_t ReadShiftCount(std::string_view text);

}  // namespace vek
