// FieldPartRow: the number and text fields of one part, and the buttons that add and remove parts.
#include "editors/importpreview/FieldPartRow.h"

#include <charconv>
#include <string>

#include "editors/importpreview/ImportPreviewWindow.h"
#include "files/setups/ImportSetupSettings.h"
#include "gui/PushButton.h"
#include "gui/editing/TextField.h"

namespace vek {

namespace {

// The row's layout in pixels: fields sit at left 3, one below another every 17 pixels from top 3,
// and a text field stands a further 20 below the third; each field is 50 wide and 12 high.
constexpr int32_t kFieldLeft = 3;
constexpr int32_t kFieldTop = 3;
constexpr int32_t kFieldStep = 17;
constexpr int32_t kTextGap = 20;
constexpr int32_t kFieldWidth = 50;
constexpr int32_t kFieldHeight = 12;
// The first row's frame stands at left 75 and top 4; each later part moves right by kSpacing, so
// part 2 starts at 75 + 2 × 60 = 195.
constexpr int32_t kFirstColumnLeft = 75;
constexpr int32_t kFirstColumnTop = 4;

// A number typed into a part's field: 0 for no number, for one above the limit and for anything
// that is not a number.
int32_t PartNumber(std::string_view text, int32_t limit)
{
    // Spaces are trimmed first, so " 12 " parses as 12; a sign, a trailing letter, an empty text
    // or 5000 against a limit of 4095 all give 0.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > limit)
        return 0;
    return value;
}

// 0 shows as an empty field, which PartNumber reads back as 0.
std::string NumberText(int32_t value)
{
    return value != 0 ? std::to_string(value) : std::string();
}

}  // namespace

FieldPartRow::FieldPartRow(ImportPreviewWindow& owner, Pane& page, FieldDefinition& edited, const Place& where)
    : Control(kKindCustomView, page,
              OriginSize{int16_t(kFirstColumnTop), int16_t(kFirstColumnLeft + where.part * kSpacing), int16_t(kHeight),
                         int16_t(kWidth + (where.last ? kLastExtraWidth : 0))},
              where.controlId),
      window(&owner), definition(edited), place(where)
{
    // fields[id - 1] keeps each made field by its id (1 to 5, at indexes 0 to 4); a field that is
    // not made stays null.
    FieldSpec& part = definition.parts[size_t(place.part)];
    auto makeField = [this](int32_t id, int32_t top, const std::string& text) {
        auto* field = new TextField(*this, OriginSize{int16_t(top), int16_t(kFieldLeft), int16_t(kFieldHeight), int16_t(kFieldWidth)},
                                    id, true, true);
        field->SetText(text.c_str());
        fields[id - 1] = field;
    };
    if (place.separated)
        makeField(kFieldNumber, kFieldTop, NumberText(part.field));
    makeField(kBegin, kFieldTop + kFieldStep, NumberText(part.begin));
    makeField(kEnd, kFieldTop + 2 * kFieldStep, NumberText(part.end));
    // Text T wins when the page asks for both texts.
    if (place.showTextT)
        makeField(kTextT, kFieldTop + 2 * kFieldStep + kTextGap, part.text);
    else if (place.showTextS)
        makeField(kTextS, kFieldTop + 2 * kFieldStep + kTextGap, part.suffix);
    // The buttons stand at left 65, inside the 42 extra pixels of the last row, which is 56 + 42 =
    // 98 wide.
    if (place.last) {
        auto* add = new PushButton(*this, OriginSize{5, 65, 18, 30}, kAddPart);
        add->SetLabelText("+");
        if (place.removable) {
            auto* remove = new PushButton(*this, OriginSize{28, 65, 18, 30}, kRemovePart);
            remove->SetLabelText("-");
        }
    }
    FinishConstruction();
}

FieldPartRow::~FieldPartRow()
{
    // The window is told of the row's end unless it has already called ForgetWindow while going
    // first.
    if (window != nullptr)
        window->ForgetPartRow(this);
    PrepareDestruction();
}

TextField* FieldPartRow::Field(int32_t id) const
{
    return id >= kFieldNumber && id <= kTextS ? fields[id - 1] : nullptr;
}

// A control counts as the row's own only by matching one of its field pointers; the part index is
// checked again because "-" may have shortened the parts since the row was built.
bool FieldPartRow::StoreField(const Control& control)
{
    TextField* field = nullptr;
    for (TextField* own : fields)
        if (own != nullptr && own == &control)
            field = own;
    // Once the window has gone, edits are no longer stored.
    if (window == nullptr || field == nullptr || size_t(place.part) >= definition.parts.size())
        return false;
    FieldSpec& part = definition.parts[size_t(place.part)];
    std::string_view text = field->Text();
    switch (control.ControlId()) {
    case kFieldNumber: part.field = PartNumber(text, FieldSpec::kMaxField); break;
    case kBegin: part.begin = PartNumber(text, FieldSpec::kMaxPosition); break;
    case kEnd: part.end = PartNumber(text, FieldSpec::kMaxPosition); break;
    case kTextT: part.text.assign(text); break;
    case kTextS: part.suffix.assign(text); break;
    default: return false;
    }
    window->MarkFieldsChanged();
    return true;
}

CommandTarget* FieldPartRow::ControlChanged(Control& control)
{
    // Only controls that are not the row's own fields reach the base class.
    return StoreField(control) ? nullptr : Control::ControlChanged(control);
}

CommandTarget* FieldPartRow::TargetChanged(CommandTarget* target, int32_t code)
{
    // Typing changes a field's text (and a committed text may come back reformatted): the part
    // takes it at once.
    if ((code == kTextChanged || code == kTextReformatted) && target != nullptr)
        if (const auto* control = dynamic_cast<const Control*>(target))
            (void)StoreField(*control);
    return Control::TargetChanged(target, code);
}

CommandTarget* FieldPartRow::ControlCommand(Control& control)
{
    if (window == nullptr)
        return Control::ControlCommand(control);
    if (control.ControlId() == kAddPart) {
        definition.parts.emplace_back();
    } else if (control.ControlId() == kRemovePart && definition.parts.size() > 1) {
        definition.parts.pop_back();
    } else {
        return Control::ControlCommand(control);
    }
    // Both marks are needed: the fields mode recounts, and the page is rebuilt with a column for
    // each part.
    window->MarkFieldsChanged();
    window->MarkPartsChanged();
    return nullptr;
}

}  // namespace vek
