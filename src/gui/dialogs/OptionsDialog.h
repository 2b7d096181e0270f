// OptionsDialog: the dialog of the table-copy format (the process-wide CopyTableSettings).
#pragma once

#include <array>
#include <cstdint>

#include "foundation/messages/TextSettings.h"
#include "gui/dialogs/Dialog.h"

namespace vek {

class CheckBox;
class PopupButton;
class SeparatorPopup;

// Edits a working copy of the copy settings: five separator popups, the flags K, W, N, E, X and M,
// and the size limit (the index of letter C in "AC31KV"). The default button copies the working
// record over the process's record and writes it to the preferences; Cancel changes nothing.
class OptionsDialog final : public Dialog {
public:
    // Control ids.
    static constexpr int32_t kDecimalMarkPopup = 2;
    static constexpr int32_t kThousandsPopup = 3;
    static constexpr int32_t kFieldSeparatorPopup = 4;
    static constexpr int32_t kQuotePopup = 5;
    static constexpr int32_t kLineEndPopup = 6;
    static constexpr int32_t kStripQuotesBox = 7;
    static constexpr int32_t kWindowTitleBox = 9;
    static constexpr int32_t kNotesBox = 10;
    static constexpr int32_t kSelectionBox = 11;
    static constexpr int32_t kColumnTitlesBox = 12;
    static constexpr int32_t kLimitPopup = 13;
    static constexpr int32_t kTextOptionBox = 15;
    static constexpr int32_t kLimitCount = 6;

    explicit OptionsDialog(Window* parent = nullptr);
    ~OptionsDialog() override;

    CommandTarget* ControlChanged(Control& control) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;

    // Builds and runs the dialog; does nothing when memory is short.
    static void Run(Window* parent = nullptr);

    const CopyTableSettings& Working() const { return working; }
    SeparatorPopup& Separator(int32_t id) const;
    CheckBox& Box(int32_t id) const;
    PopupButton& LimitPopup() const { return *limitPopup; }

protected:
    bool Confirm() override;

private:
    int32_t* FlagOf(int32_t id);

    CopyTableSettings working;
    std::array<SeparatorPopup*, 5> separators{};
    std::array<CheckBox*, 6> boxes{};
    PopupButton* limitPopup = nullptr;
};

}  // namespace vek
