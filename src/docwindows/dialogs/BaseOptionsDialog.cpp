// BaseOptionsDialog: the working values, their popups and fields, and storing them in the base.
#include "docwindows/dialogs/BaseOptionsDialog.h"

#include <algorithm>
#include <cstring>

#include "docwindows/controls/DecimalsPopup.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/Identifiers.h"
#include "foundation/strings/String.h"
#include "drawing/TextStyle.h"
#include "gui/DrawingRoutines.h"
#include "gui/FormLayout.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "gui/lists/PopupItemText.h"
#include "model/base/Base.h"
#include "model/dates/DateExpression.h"
#include "model/links/BaseLinkRegistry.h"

namespace vek {

namespace {

// Card numbers take 1 to 9 digits: the digits popup has this many items, and CardNumberSample cuts
// its sample to this length.
constexpr int32_t kMaxCardDigits = 9;
// The decimals group stands right of the left column. Its rows start 44 below its top and are 20
// apart, the left column ends at 245, and the buttons need 50 below the group.
constexpr int32_t kDecimalsGroupLeft = 242;
constexpr int32_t kDecimalsGroupWidth = 217;
constexpr int32_t kDecimalsGroupTop = 20;
constexpr int32_t kFirstRowTop = 44;
constexpr int32_t kRowSpacing = 20;
constexpr int32_t kLeftColumnBottom = 245;
constexpr int32_t kButtonArea = 50;


// Adds a caption to the given pane and takes its text from the text table.
StaticText* AddOptionsLabel(Pane& enclosure, const OriginSize& frame, int32_t textId)
{
    auto* label = new StaticText(enclosure, frame, true);
    label->SetTextById(textId);
    return label;
}

// Passes the view's bytes with their length, so the initial text need not be terminated.
TextField* AddOptionsField(Pane& enclosure, const OriginSize& frame, int32_t id, std::string_view text)
{
    auto* field = new TextField(enclosure, frame, id, true, true);
    field->SetTextBytes(text.data(), int32_t(text.size()));
    return field;
}

GroupBox* AddOptionsGroup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t titleId)
{
    auto* group = new GroupBox(enclosure, frame, id, true);
    group->SetTitle(titleId);
    return group;
}

}  // namespace

// --- DecimalsFieldGroup ---------------------------------------------------------------------------------

int32_t DecimalsFieldGroup::GroupHeight(int32_t rows)
{
    // Rows are clamped to 1 through kValueFieldCount, then the height is 44 for the header, 20 per
    // row and 4 below. One row gives 68 and three give 128.
    return kFirstRowTop + kRowSpacing * std::clamp(rows, 1, kValueFieldCount) + 4;
}

DecimalsFieldGroup::DecimalsFieldGroup(Pane& enclosure, const OriginSize& frame, Base& base)
    : GroupBox(enclosure, frame, 9, false), base(base)
{
    SetTitle(text::kValueFieldsGroup);
    // At least one row is shown, even for a base with no value fields. The count popup's selected
    // item is the row count minus one.
    shown = std::clamp(base.ValueCount(), 1, kValueFieldCount);
    countPopup = new PopupButton(*this, OriginSize{5, 4, 15, 136}, kCountPopup, kValueFieldCount, shown - 1, true);
    countPopup->SetTitle(text::kValueFieldCount);
    countPopup->SetLabelWidth(95);
    String name;
    // Every row is built whether shown or not, so raising the count later only makes rows visible.
    // Each name is read from the base, and its decimals code is kept in initialCodes for
    // DecimalsOf.
    for (int32_t i = 0; i < kValueFieldCount; ++i) {
        const int16_t top = int16_t(kFirstRowTop + kRowSpacing * i);
        base.GetValueFieldName(i, name);
        names[size_t(i)] = AddOptionsField(*this, OriginSize{top, 62, 14, 84}, NameFieldId(i), name.View());
        initialCodes[size_t(i)] = base.ValueFormat(i);
        decimals[size_t(i)] = new DecimalsPopup(*this, OriginSize{int16_t(top - 1), 152, 15, 56}, DecimalsPopupId(i),
                                                initialCodes[size_t(i)], 0);
        decimals[size_t(i)]->SetColumn(&base, i);
    }
    // Construction is finished before ShowRows hides the rows past `shown` and fits the group's
    // height to them.
    FinishConstruction();
    ShowRows(shown);
}

DecimalsFieldGroup::~DecimalsFieldGroup()
{
    PrepareDestruction();
}

void DecimalsFieldGroup::ShowRows(int32_t n)
{
    shown = std::clamp(n, 1, kValueFieldCount);
    for (int32_t i = 0; i < kValueFieldCount; ++i) {
        names[size_t(i)]->SetVisible(i < shown);
        decimals[size_t(i)]->SetVisible(i < shown);
    }
    const int32_t height = GroupHeight(shown);
    // The group is resized only by the difference, so the same count again moves nothing.
    // Invalidate still repaints the row labels that Draw paints.
    if (height != Size().v)
        ResizeBy(0, height - Size().v);
    Invalidate();
}

CommandTarget* DecimalsFieldGroup::Notify(int32_t code)
{
    CommandTarget* answer = GroupBox::Notify(code);
    // The column titles and row labels are drawn rather than being controls, so they are repainted
    // when the enabled state changes.
    if (code == kNotifyEnabled)
        Invalidate();
    return answer;
}

CommandTarget* DecimalsFieldGroup::FormatControlText(String& text, Control& control)
{
    // Only the name fields are reformatted here; any other control goes to GroupBox.
    for (TextField* field : names) {
        if (&control != field)
            continue;
        // A name is what formulas call the field by: links shown as their text, then an identifier.
        base.GetLinkRegistry().FormatInPlace(text);
        MakeIdentifier(text, nullptr, kIdentifierStart);
        return this;
    }
    return GroupBox::FormatControlText(text, control);
}

int32_t DecimalsFieldGroup::DecimalsOf(int32_t row) const
{
    const int32_t initial = initialCodes[size_t(row)];
    const DecimalsPopup& popup = *decimals[size_t(row)];
    const int32_t chosen = popup.Value();
    // A code the popup cannot offer is shown as some item. While the chosen value is still that
    // item's value, the row's original code is returned, so such a code survives a popup left
    // where it started.
    return chosen == popup.ValueOfItem(popup.ItemOfValue(initial)) ? initial : chosen;
}

void DecimalsFieldGroup::Draw()
{
    GroupBox::Draw();
    DrawTextById(Rect{26, 62, 40, 146}, text::kValueFieldNameColumn);
    DrawTextById(Rect{26, 152, 40, 212}, text::kDecimalsColumn);
    String label;
    // Labels are drawn only for shown rows: the loaded caption, a space and the row number
    // counting from 1, in a box 16 high at the row's top.
    for (int32_t i = 0; i < shown; ++i) {
        label.AssignCStr(LoadText(text::kValueField));
        label.AppendChar(' ');
        label.AppendInt(i + 1);
        const int32_t top = kFirstRowTop + kRowSpacing * i;
        DrawTextInBox(Rect{ClampCoordinate(top), 4, ClampCoordinate(top + 16), 58}, label.CStr());
    }
}

// --- BaseOptionsDialog --------------------------------------------------------------------------------

std::string BaseOptionsDialog::CardNumberSample(int32_t count)
{
    // The count is clamped to 1 through 9 before the cut, so 3 gives "7343-123", while 0 gives one
    // digit and 12 gives nine.
    return "7343-" + std::string("123456789").substr(0, size_t(std::clamp(count, 1, kMaxCardDigits)));
}

int16_t BaseOptionsDialog::DialogWidth()
{
    // The group's left, its width and a 14 margin: 473.
    return int16_t(kDecimalsGroupLeft + kDecimalsGroupWidth + 14);
}

int16_t BaseOptionsDialog::DialogHeight(int32_t valueFields)
{
    // Takes the taller of the left column (245) and the group's top plus its height plus the
    // button area. With n fields that is 118 + 20n, so up to 6 fields the height stays 245 and
    // each further field adds 20.
    return int16_t(std::max(kLeftColumnBottom, kDecimalsGroupTop + DecimalsFieldGroup::GroupHeight(valueFields) + kButtonArea));
}

BaseOptionsDialog::BaseOptionsDialog(Base& base, Window* parent)
    : Dialog(DialogWidth(), DialogHeight(base.ValueCount()), DialogOwner{&base, &base.GetLinkRegistry()}, parent),
      base(base), date(std::make_unique<DateExpression>(&base, 1))
{
    SetTitleById(text::kBaseOptionsTitle);
    // minimumDigits is the fewest digits the base's cards need. The popup disables counts below
    // it, and Confirm never stores less.
    minimumDigits = base.CardNumberDigitsNeeded();
    digits = std::clamp(base.CardNumberDigits(), 1, kMaxCardDigits);
    valueFieldCount = std::clamp(base.ValueCount(), 1, kValueFieldCount);
    // A working copy of the date; the base's date changes only in Confirm.
    date->Assign(base.ReferenceDate());

    GroupBox* numbers = AddOptionsGroup(*this, OriginSize{20, 14, 43, 199}, 1, text::kCardNumbersGroup);
    digitsPopup = new PopupButton(*numbers, OriginSize{2, 4, 15, 191}, kDigitsPopup, kMaxCardDigits, digits - 1, true);
    digitsPopup->SetTitle(text::kCardNumberDigits);
    digitsPopup->SetLabelWidth(70);
    lineHistoryBox = new CheckBox(*numbers, OriginSize{23, 4, 14, 192}, kLineHistoryBox, true);
    lineHistoryBox->SetLabel(text::kLineHistoryOption);
    lineHistoryBox->SetValue(base.LineHistory());

    GroupBox* captions = AddOptionsGroup(*this, OriginSize{94, 14, 45, 199}, 4, text::kCaptionsGroup);
    String caption;
    // The fields' frames, drawn outside them, stand apart and within their groups.
    AddOptionsLabel(*captions, OriginSize{3, 4, 16, 116}, text::kCardTextCaption);
    base.CardTextCaption(caption);
    cardCaption = AddOptionsField(*captions, OriginSize{3, 126, 14, 67}, kCardCaptionField, caption.View());
    AddOptionsLabel(*captions, OriginSize{23, 4, 16, 116}, text::kLineTextCaption);
    base.LineTextCaption(caption);
    lineCaption = AddOptionsField(*captions, OriginSize{23, 126, 14, 67}, kLineCaptionField, caption.View());

    GroupBox* dateGroup = AddOptionsGroup(*this, OriginSize{170, 14, 25, 199}, 7, text::kBaseDateGroup);
    // The field gives way to a caption that needs more room, so that no language cuts it short.
    const int16_t dateLabelWidth = int16_t(
        std::max(76, LabelWidthOfTexts(GetPresetStyle(PresetStyle::Geneva10), {text::kReferenceDate}) + 2));
    AddOptionsLabel(*dateGroup, OriginSize{3, 4, 16, dateLabelWidth}, text::kReferenceDate);
    String dateText;
    date->ToText(dateText);
    // The field takes the group's width left after the label: with a 76 label it starts at 84 and
    // is 110 wide.
    dateField = AddOptionsField(*dateGroup, OriginSize{3, int16_t(8 + dateLabelWidth), 14, int16_t(186 - dateLabelWidth)},
                                kDateField, dateText.View());

    // valueFields stays null until this constructor returns, which is why PopupNotify checks it
    // before comparing popups.
    valueFields = new DecimalsFieldGroup(
        *this, OriginSize{kDecimalsGroupTop, kDecimalsGroupLeft, int16_t(DecimalsFieldGroup::GroupHeight(valueFieldCount)), kDecimalsGroupWidth},
        base);
    AddDialogButtons(0);
    FinishConstruction();
}

BaseOptionsDialog::~BaseOptionsDialog()
{
    PrepareDestruction();
}

CommandTarget* BaseOptionsDialog::FormatControlText(String& text, Control& control)
{
    if (&control == cardCaption || &control == lineCaption) {
        // Captions are kept without surrounding blanks.
        text.Trim();
        return this;
    }
    if (&control == dateField) {
        if (!date->ParseCString(text.CStr()) || date->Unit() == DateUnit::Reference)
            date->Clear();  // the reference date cannot be stated by itself
        // The field is rewritten from the date, so it shows the parsed date in its own text form,
        // or the cleared date, instead of what was typed.
        date->ToText(text);
        return this;
    }
    return Dialog::FormatControlText(text, control);
}

CommandTarget* BaseOptionsDialog::PopupNotify(PopupItemRecord& record)
{
    if (record.popup == digitsPopup) {
        if (record.kind == PopupItemKind::Describe) {
            // record.index counts items from 0, so item 0 offers one digit.
            SetPopupItemText(record, CardNumberSample(record.index + 1));
            // Fewer digits than the base's cards need would cut their numbers.
            if (record.index + 1 < minimumDigits)
                record.enabled = 0;
        } else {
            // Any other record is taken as a choice. Only the working count changes; the base
            // waits for Confirm.
            digits = record.index + 1;
        }
        return this;
    }
    if (valueFields != nullptr && record.popup == &valueFields->CountPopup()) {
        if (record.kind == PopupItemKind::Describe)
            SetPopupItemText(record, std::to_string(record.index + 1));
        else
            SetValueFieldCount(record.index + 1);
        return this;
    }
    return Dialog::PopupNotify(record);
}

void BaseOptionsDialog::SetValueFieldCount(int32_t count)
{
    count = std::clamp(count, 1, kValueFieldCount);
    // Heights are compared through DialogHeight, whose floor of 245 gives no growth from 3 to 5
    // fields and 40 from 6 to 8.
    const int32_t grow = DialogHeight(count) - DialogHeight(valueFieldCount);
    valueFieldCount = count;
    // When the change comes from the popup's own choice, the item is already selected and is not
    // selected again.
    if (valueFields->CountPopup().CurrentItem() != count - 1)
        valueFields->CountPopup().SelectItem(count - 1, 0);
    valueFields->ShowRows(count);
    if (grow != 0) {
        // The dialog grows at its bottom, so the push buttons must be moved by the same amount.
        ResizeBy(0, grow);
        // The push buttons stay at the bottom edge.
        for (Pane* child = FirstChild(); child != nullptr; child = child->Next())
            if (dynamic_cast<PushButton*>(child) != nullptr)
                child->MoveBy(0, grow);
    }
    Invalidate();
}

bool BaseOptionsDialog::Confirm()
{
    // Committing the focused field first runs FormatControlText on text still being typed, so the
    // values read below include it.
    if (Control* focused = FocusedControl())
        focused->CommitEdit();
    // Only a count lower than the base's asks first. The question names the new count and offers
    // Delete (answer 0) and Cancel (answer 1).
    if (valueFieldCount < base.ValueCount()) {
        Message question;
        question.code = message::kFewerValueFields;
        question.titleNumber = text::kValueFieldCount;
        question.AddText(std::to_string(valueFieldCount).c_str());
        question.AddNumber(text::kDelete);
        question.AddNumber(text::kCancel);
        question.owner = this;
        question.answer = 1;  // nobody to ask: the values are kept
        // Answer 1 is Cancel or the unattended default. Returning false keeps the dialog open with
        // nothing stored.
        if (ReportMessage(question) == 1)
            return false;
    }
    // Even if digits fell below the needed count, no fewer than minimumDigits are stored.
    base.SetCardNumberDigits(std::max(digits, minimumDigits));
    base.SetOption4202(lineHistoryBox->Value());
    base.SetCardTextCaption(std::string(cardCaption->Text()).c_str());
    base.SetLineTextCaption(std::string(lineCaption->Text()).c_str());
    base.SetReferenceDate(*date);
    // The count is set before the names and codes, and only the first valueFieldCount rows are
    // written; rows hidden by a lower count are not stored.
    base.SetValueCount(valueFieldCount);
    for (int32_t i = 0; i < valueFieldCount; ++i) {
        base.SetValueFieldName(i, std::string(valueFields->NameField(i).Text()).c_str());
        base.SetValueFormat(i, valueFields->DecimalsOf(i));
    }
    return true;
}

}  // namespace vek
