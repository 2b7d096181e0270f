// DimensionPropertiesDialog: building the groups and storing the values through the dimension's setters.
#include "editors/dimension/DimensionPropertiesDialog.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "editors/dimension/CaseCodePopup.h"
#include "editors/dimension/DimensionEditorWindow.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "drawing/TextStyle.h"
#include "gui/FormLayout.h"
#include "gui/StaticText.h"
#include "gui/containers/GroupBox.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "model/base/Base.h"
#include "model/dimensions/Dimension.h"

namespace vek {

namespace {

// Text ids of the display choices, indexed by the display popup's item: PopupNotify describes item
// i with entry i, and DisplayPopupWiden measures every entry to find the widest.
constexpr int32_t kDimensionDisplayTexts[kDisplayCombinationCount] = {
    text::kDisplayCode, text::kDisplayHost, text::kDisplayText, text::kDisplayCodeText,
    text::kDisplayHostText, text::kDisplayCodeHost, text::kDisplayCodeHostText};

// The names group's rows, and the least room their fields keep.
constexpr int32_t kNamesRowWidth = 158;
// Caps the label width in the constructor: the labels may take at most the row width minus this
// minimum and the label gap, so a long label squeezes itself rather than the field.
constexpr int32_t kNameFieldMinimum = 60;
// The display popup's usual width and its title's least room.
constexpr int32_t kDisplayPopupWidth = 160;
// Lower bound for the display title's measured room in DisplayPopupWiden; the popup's label width
// is also set to this value.
constexpr int32_t kDisplayTitleWidth = 40;

// How much wider than usual the display popup must be to show its longest choice whole beside its
// title: a choice is drawn 4 pixels in, clear of the 15-pixel arrow by 4 more. The left groups widen
// by as much, and the dialog with them.
int32_t DisplayPopupWiden()
{
    const TextStyle style = GetPresetStyle(PresetStyle::Geneva10);
    std::vector<std::string_view> choices;
    for (int32_t id : kDimensionDisplayTexts)
        choices.emplace_back(LoadText(id));
    // The title's room is its label width plus the popup's chrome, but never less than
    // kDisplayTitleWidth.
    const int32_t title = std::max(kDisplayTitleWidth, LabelWidthOfTexts(style, {text::kDisplayLabel}) + PopupButton::kTitleChrome);
    // Adds the title, the widest choice and the 4 + 15 + 4 + 1 pixels of inset and arrow, then
    // subtracts the usual width. Example: a title of 40 and a widest choice of 100 give 40 + 100 +
    // 24 - 160 = 4 pixels wider; any total up to 160 gives 0.
    return std::max(0, title + LabelWidth(style, choices) + 4 + 15 + 4 + 1 - kDisplayPopupWidth);
}

// Creates a titled group box inside the enclosure; the callers then place their controls inside
// the returned box.
GroupBox* AddPropertiesGroup(Pane& enclosure, const OriginSize& frame, int32_t titleId)
{
    auto* group = new GroupBox(enclosure, frame, 0, true);
    group->SetTitle(titleId);
    return group;
}

// Adds one row to the layout: a label with the text id, then a framed field 14 pixels high. The
// field stays empty when the dimension has no name.
TextField* AddNameRow(Pane& group, FormLayout& layout, int32_t labelId, ConstHeapText name)
{
    auto* label = new StaticText(group, layout.Label(14), true);
    label->SetTextById(labelId);
    auto* field = new TextField(group, layout.FramedField(14, 0), 0, true, true);
    if (name != nullptr)
        field->SetText(name);
    return field;
}

}  // namespace

// The dialog is 406 pixels wide plus whatever DisplayPopupWiden asks for, so the longest display
// choice fits; the dimension is edited in place through the reference taken from the owner.
DimensionPropertiesDialog::DimensionPropertiesDialog(DimensionEditorWindow& owner)
    : Dialog(int16_t(406 + DisplayPopupWiden()), 156, DialogOwner{&owner.GetEditedBase(), nullptr}, &owner),
      editor(owner), dimension(owner.EditedDimension())
{
    SetTitle((owner.Title() + LoadText(text::kDimensionPropertiesSuffix)).c_str());
    AddDialogButtons(0);
    // Same measurement as the width passed to Dialog above. It widens the names and display groups
    // and pushes the case group right by the same amount, so the groups stay clear of each other.
    const int16_t widen = int16_t(DisplayPopupWiden());
    GroupBox* names =
        AddPropertiesGroup(*this, OriginSize{16, 12, 40, int16_t(169 + widen)}, text::kDimensionNamesGroup);
    // The labels take the width of the longer one, leaving the fields room for a name; the rows stand
    // the fields' frames, drawn outside them, apart and within the group.
    FormLayout layout(0, 4, 14 + 2 * TextField::kFrameOutset);
    layout.Column(0, kNamesRowWidth + widen, TextField::kFrameOutset);
    // Example with no widening: labels measuring 80 are capped at 158 - 60 - kLabelGap, so each
    // field keeps at least 60 pixels; shorter labels keep their own width.
    layout.SetLabelWidth(std::min(LabelWidthOfTexts(GetTextStyle(), {text::kSingularNameLabel, text::kPluralNameLabel}),
                                  kNamesRowWidth + widen - kNameFieldMinimum - FormLayout::kLabelGap));
    singular = AddNameRow(*names, layout, text::kSingularNameLabel, dimension.SingularNameField());
    plural = AddNameRow(*names, layout, text::kPluralNameLabel, dimension.PluralNameField());

    // Sits below the names group (top 82, left 12) and is as wide as it, so both grow together
    // with the widening.
    GroupBox* shown = AddPropertiesGroup(*this, OriginSize{82, 12, 60, int16_t(169 + widen)}, text::kDisplayGroup);
    // A stored display value outside the table opens on the nearest valid item, e.g. -1 on the
    // first choice and 9 on the last; Confirm then stores that item.
    display = new PopupButton(*shown, OriginSize{2, 4, 15, int16_t(kDisplayPopupWidth + widen)}, kDisplayPopup,
                              kDisplayCombinationCount, std::clamp(dimension.Display(), 0, kDisplayCombinationCount - 1),
                              true);
    display->SetTitle(text::kDisplayLabel);
    display->SetLabelWidth(kDisplayTitleWidth);
    required = new CheckBox(*shown, OriginSize{24, 4, 14, int16_t(160 + widen)}, kRequiredBox, true);
    required->SetLabel(text::kDimensionRequired);
    required->SetValue(dimension.OptionX());

    // The case group stands in the right column at top 16; its left edge moves by the same
    // widening as the left groups.
    GroupBox* cases = AddPropertiesGroup(*this, OriginSize{16, int16_t(206 + widen), 61, 189}, text::kCaseGroup);
    // The code popup gets a shorter choice string than the text and host popups; each starts on
    // the dimension's current mode.
    codeCase = new CaseCodePopup(*cases, OriginSize{2, 4, 15, 180}, kCodeCasePopup, "UL-SN", dimension.CodeMode());
    codeCase->SetTitle(text::kComponentCodeColumn);
    textCase = new CaseCodePopup(*cases, OriginSize{21, 4, 15, 180}, kTextCasePopup, "ULDW-SN", dimension.TextMode());
    textCase->SetTitle(text::kComponentTextColumn);
    hostCase = new CaseCodePopup(*cases, OriginSize{40, 4, 15, 180}, kHostCasePopup, "ULDW-SN", dimension.HostMode());
    hostCase->SetTitle(text::kComponentHostColumn);
    // One shared title width makes the three popups start at the same x.
    for (CaseCodePopup* popup : {codeCase, textCase, hostCase})
        popup->SetLabelWidth(60);
    FinishConstruction();
}

DimensionPropertiesDialog::~DimensionPropertiesDialog()
{
    PrepareDestruction();
}

// Describe requests go first to the case popups: the first that recognizes the record fills it.
// Then the display popup's items get their text from the table. All other requests, and every
// non-Describe kind, go to Dialog.
CommandTarget* DimensionPropertiesDialog::PopupNotify(PopupItemRecord& record)
{
    if (record.kind == PopupItemKind::Describe) {
        for (const CaseCodePopup* popup : {codeCase, textCase, hostCase}) {
            // The case popups stay null until the constructor reaches them, so a Describe that
            // arrives earlier skips them.
            if (popup != nullptr && popup->DescribeItem(record))
                return this;
        }
        if (record.popup == display && record.index >= 0 && record.index < kDisplayCombinationCount) {
            record.text = LoadText(kDimensionDisplayTexts[record.index]);
            return this;
        }
    }
    return Dialog::PopupNotify(record);
}

// Writes every control back through the dimension's setters, names first, then display, required
// flag and the three case modes. It returns true so the dialog accepts OK.
bool DimensionPropertiesDialog::Confirm()
{
    const std::string singularName(singular->Text());
    const std::string pluralName(plural->Text());
    dimension.SetSingularName(singularName.c_str());
    dimension.SetPluralName(pluralName.c_str());
    // Stores the display popup's item index, the same index the constructor clamped into range.
    dimension.SetDisplay(display->CurrentItem());
    dimension.SetOptionX(required->Value());
    // Each case popup is handed the dimension's current mode for that column, which ChosenMode
    // uses in forming its result.
    dimension.SetCodeMode(codeCase->ChosenMode(dimension.CodeMode()));
    dimension.SetTextMode(textCase->ChosenMode(dimension.TextMode()));
    dimension.SetHostMode(hostCase->ChosenMode(dimension.HostMode()));
    return true;
}

bool DimensionPropertiesDialog::Run()
{
    RunModal();
    // Returns true only when the modal run ended without Cancel, which means Confirm has already
    // stored the values.
    return !WasCancelled();
}

}  // namespace vek
