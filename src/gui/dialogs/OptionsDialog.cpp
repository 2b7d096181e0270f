// OptionsDialog: building the dialog over a working copy and storing it.
#include "gui/dialogs/OptionsDialog.h"

#include <algorithm>

#include "foundation/memory/MemoryHandle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/containers/GroupBox.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/SeparatorPopup.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"

namespace vek {

namespace {

// What the dialog needs; short of it the dialog is not built at all.
constexpr int64_t kOptionsDialogReserve = 20480;

// The check boxes: control id, label text, and where each sits in its group.
struct OptionsBoxPlace {
    // Control id of the box; the constructor also uses it to choose the box's group.
    int32_t id;
    int32_t textId;
    OriginSize frame;
};

// The order here is the order of boxes: the constructor fills boxes[i] from entry i, so the table
// needs at least as many entries as boxes has.
constexpr OptionsBoxPlace kOptionsBoxPlaces[] = {
    {OptionsDialog::kStripQuotesBox, text::kCopyStripQuotes, OriginSize{97, 8, 14, 189}},
    {OptionsDialog::kWindowTitleBox, text::kCopyWindowTitle, OriginSize{3, 8, 14, 176}},
    {OptionsDialog::kNotesBox, text::kNotesCaption, OriginSize{21, 8, 14, 176}},
    {OptionsDialog::kSelectionBox, text::kSelectionTitle, OriginSize{39, 8, 14, 176}},
    {OptionsDialog::kColumnTitlesBox, text::kCopyColumnTitles, OriginSize{57, 8, 14, 176}},
    {OptionsDialog::kTextOptionBox, text::kCopyTextOption, OriginSize{2, 8, 28, 185}},
};

// Creates a titled group box inside the enclosure; the check boxes and popups are then built
// inside it.
GroupBox* AddOptionsDialogGroup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t titleId)
{
    auto* group = new GroupBox(enclosure, frame, id, true);
    group->SetTitle(titleId);
    return group;
}

}  // namespace

// The working copy is taken once here from the process record; every control edits only that copy
// until Confirm.
OptionsDialog::OptionsDialog(Window* parent)
    : Dialog(450, 215, DialogOwner{}, parent), working(ProcessCopyTableSettings())
{
    SetTitleById(text::kMenuCopyOptions);
    SetTitleNamesOwner(false);  // the program's copy settings, not the front window's

    GroupBox* format = AddOptionsDialogGroup(*this, OriginSize{22, 17, 115, 200}, 1, text::kCopySeparatorsGroup);
    Point at{2, 6};
    // Decimal, grouping and line-end popups keep their default item; the field and quote popups
    // list only concrete characters.
    const int32_t kinds[] = {int32_t(SeparatorKind::Decimal) | kSeparatorKeepDefault,
                             int32_t(SeparatorKind::Grouping) | kSeparatorKeepDefault, int32_t(SeparatorKind::Field),
                             int32_t(SeparatorKind::Quote), int32_t(SeparatorKind::LineEnd) | kSeparatorKeepDefault};
    const int32_t titles[] = {text::kCopyDecimalMark, text::kCopyThousandsMark, text::kCopyFieldSeparator,
                              text::kCopyQuoteMark, text::kCopyLineEnd};
    // Each popup is bound to one of these fields of working and writes its choice straight into
    // it.
    uint16_t* variables[] = {&working.decimalMark, &working.thousandsMark, &working.fieldSeparator,
                             &working.quoteMark, &working.rowEnd};
    // Ids run from kDecimalMarkPopup, so the five popups get 2 to 6 in the order of the arrays
    // above; each call moves at down by 19, stacking them at 2, 21, 40, 59 and 78.
    for (size_t i = 0; i < separators.size(); ++i)
        separators[i] = AddSeparatorPopup(*format, at, titles[i], kDecimalMarkPopup + int32_t(i), *variables[i], kinds[i], 95);

    GroupBox* content = AddOptionsDialogGroup(*this, OriginSize{22, 242, 97, 190}, 8, text::kCopyContentGroup);
    GroupBox* texts = AddOptionsDialogGroup(*this, OriginSize{165, 17, 34, 200}, 14, text::kCopyTextsGroup);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const OptionsBoxPlace& place = kOptionsBoxPlaces[i];
        // The strip-quotes box sits in the separators group, the text option box in the texts
        // group, and the rest in the content group.
        Pane& group = place.id == kStripQuotesBox ? *format : place.id == kTextOptionBox ? *texts : *content;
        auto* box = new CheckBox(group, place.frame, place.id, true);
        box->SetLabel(place.textId);
        box->SetValue(*FlagOf(place.id) != 0);
        boxes[i] = box;
    }
    // 19 pixels below the last check box of its group.
    limitPopup = new PopupButton(*content, OriginSize{76, 6, 15, 181}, kLimitPopup, kLimitCount,
                                 std::clamp(working.charSetIndex, 0, kLimitCount - 1), true);
    limitPopup->SetTitle(text::kRowsOption);
    limitPopup->SetLabelWidth(50);
    AddDialogButtons(0);
    FinishConstruction();
}

OptionsDialog::~OptionsDialog() { PrepareDestruction(); }

// Null for any id that is not one of the six check boxes; callers pass only box ids.
int32_t* OptionsDialog::FlagOf(int32_t id)
{
    switch (id) {
    case kStripQuotesBox: return &working.flagK;
    case kWindowTitleBox: return &working.flagW;
    case kNotesBox: return &working.flagN;
    case kSelectionBox: return &working.flagE;
    case kColumnTitlesBox: return &working.flagX;
    case kTextOptionBox: return &working.flagM;
    default: return nullptr;
    }
}

// Maps the popup ids 2 to 6 onto slots 0 to 4.
SeparatorPopup& OptionsDialog::Separator(int32_t id) const { return *separators[size_t(id - kDecimalMarkPopup)]; }

// Linear search by control id; an id no box has gives the first box.
CheckBox& OptionsDialog::Box(int32_t id) const
{
    for (CheckBox* box : boxes)
        if (box->ControlId() == id)
            return *box;
    return *boxes[0];
}

// A click on any of the six boxes writes 1 or 0 into its flag at once; other controls go to
// Dialog.
CommandTarget* OptionsDialog::ControlChanged(Control& control)
{
    for (CheckBox* box : boxes) {
        if (&control == box) {
            *FlagOf(box->ControlId()) = box->Value() ? 1 : 0;
            return this;
        }
    }
    return Dialog::ControlChanged(control);
}

// Item texts are consecutive from kCopyLimitNone, so item 2 reads kCopyLimitNone + 2; a choice
// stores the item index itself.
CommandTarget* OptionsDialog::PopupNotify(PopupItemRecord& record)
{
    if (record.popup != limitPopup)
        return Dialog::PopupNotify(record);
    if (record.kind == PopupItemKind::Describe)
        record.text = LoadText(text::kCopyLimitNone + record.index);
    else if (record.kind == PopupItemKind::Chosen)
        working.charSetIndex = record.index;
    return this;
}

// The whole record is copied, so every edit made while the dialog was open takes effect at once.
bool OptionsDialog::Confirm()
{
    ProcessCopyTableSettings() = working;
    SaveCopyTableSettings();
    return true;
}

// The dialog lives on this stack frame and is destroyed as soon as RunModal returns.
void OptionsDialog::Run(Window* parent)
{
    if (!TestHandleAlloc(kOptionsDialogReserve))
        return;
    OptionsDialog dialog(parent);
    dialog.RunModal();
}

}  // namespace vek
