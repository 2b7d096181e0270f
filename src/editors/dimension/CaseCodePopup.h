// CaseCodePopup: a popup of case modes, one item per letter of a case-code string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gui/lists/PopupButton.h"

namespace vek {

struct PopupItemRecord;

// The items are the letters of a case-code string ("UL-SN", "ULDW-SN"): a letter of "ULDWSN" stands
// for its case mode and shows text 3408 + mode; any other letter ("-") is a divider without text.
// Its owner passes Describe records on to DescribeItem.
class CaseCodePopup final : public PopupButton {
public:
    CaseCodePopup(Pane& enclosure, const OriginSize& frame, int32_t id, std::string_view letters, int32_t mode);
    ~CaseCodePopup() override;

    // The case mode of the chosen item; `fallback` for a divider.
    int32_t ChosenMode(int32_t fallback) const;
    // Fills a Describe record of this popup; false for a record of another popup.
    bool DescribeItem(PopupItemRecord& record) const;
    // The item of a mode, or -1 when the letters do not offer it.
    int32_t ItemOfMode(int32_t mode) const;

private:
    std::string letters;
};

}  // namespace vek
