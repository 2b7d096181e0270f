// CaseCodePopup: letters to case modes and item texts.
#include "editors/dimension/CaseCodePopup.h"

#include <algorithm>

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/lists/PopupItemRecord.h"
#include "model/dimensions/Dimension.h"

namespace vek {

namespace {

int32_t ModeOfLetter(char letter)
{
    // A letter's mode is its position in kCaseModeLetters; a letter not found there, such as a
    // divider, gives -1.
    const std::string_view modes(kCaseModeLetters);
    const size_t at = modes.find(letter);
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

int32_t FirstItemOfMode(std::string_view letters, int32_t mode)
{
    // When a mode's letter appears more than once, the first item wins.
    for (size_t i = 0; i < letters.size(); ++i) {
        if (ModeOfLetter(letters[i]) == mode)
            return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

// A mode the letters do not offer starts the popup on item 0.
CaseCodePopup::CaseCodePopup(Pane& enclosure, const OriginSize& frame, int32_t id, std::string_view caseLetters, int32_t mode)
    : PopupButton(enclosure, frame, id, static_cast<int32_t>(caseLetters.size()),
                  std::max(FirstItemOfMode(caseLetters, mode), 0), true),
      letters(caseLetters)
{
}

CaseCodePopup::~CaseCodePopup() = default;

int32_t CaseCodePopup::ItemOfMode(int32_t mode) const
{
    return FirstItemOfMode(letters, mode);
}

int32_t CaseCodePopup::ChosenMode(int32_t fallback) const
{
    const int32_t item = CurrentItem();
    // An index outside the letters, or a divider item, gives the caller's fallback.
    if (item < 0 || item >= static_cast<int32_t>(letters.size()))
        return fallback;
    const int32_t mode = ModeOfLetter(letters[size_t(item)]);
    return mode < 0 ? fallback : mode;
}

bool CaseCodePopup::DescribeItem(PopupItemRecord& record) const
{
    if (record.popup != this)
        return false;
    // The record belongs to this popup even with a bad index, so it is claimed (true) but left
    // unfilled.
    if (record.index < 0 || record.index >= static_cast<int32_t>(letters.size()))
        return true;
    const int32_t mode = ModeOfLetter(letters[size_t(record.index)]);
    // Text ids run in mode order from kCaseUpper. A divider gets no text and is disabled.
    record.text = mode < 0 ? nullptr : LoadText(text::kCaseUpper + mode);
    record.enabled = mode < 0 ? 0 : 1;
    return true;
}

}  // namespace vek
