// SeparatorPopup: letters by kind, item texts, the other value and the separator dialog.
#include "gui/dialogs/SeparatorPopup.h"

#include <cstdio>

#include "foundation/messages/ExportSeparators.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "gui/dialogs/SeparatorDialog.h"
#include "gui/lists/PopupItemRecord.h"

namespace vek {

namespace {

// One row per separator kind: the items the popup offers, as letters that SeparatorLetterCode
// turns into codes.
struct SeparatorKindRow {
    const char* letters;
    uint16_t defaultCharacter;  // 0: the process's separator of the kind
};

// By SeparatorKind.
constexpr SeparatorKindRow kSeparatorKinds[] = {
    {"D-,.", 0}, {"D-N B.,", 0}, {"D-T, ;", 9}, {"D-N\"'_", kSeparatorNone}, {"D-RLC", 13}, {"D-RL", 13}, {"D-RLC", 10},
};

// A missing text becomes an empty string, which PopupNotify then treats as an item with no text.
std::string SeparatorLoadedText(int32_t number)
{
    const char* text = LoadText(number);
    return text ? text : "";
}

}  // namespace

// Letters with a special meaning map to fixed codes or control characters; any other letter stands
// for itself, so ',' gives 44.
uint16_t SeparatorLetterCode(char letter)
{
    switch (letter) {
    case 'D': return kSeparatorDefault;
    case 'N': return kSeparatorNone;
    case 'C': return kSeparatorReturnLineFeed;
    case '-': return kSeparatorDivider;
    case 'T': return 9;
    case 'R': return 13;
    case 'L': return 10;
    case 'B': return 160;
    default: return uint8_t(letter);
    }
}

// Codes above kSeparatorDivider, except 0xFEFF, come back unchanged; None becomes 0; the rest
// resolve to the process separator for decimal and grouping kinds and otherwise come back
// unchanged.
uint32_t ResolveSeparatorCode(uint32_t code, SeparatorKind kind)
{
    if (code > kSeparatorDivider && code != 0xFEFF)
        return code;
    if (code == kSeparatorNone)
        return 0;
    if (kind == SeparatorKind::Decimal)
        return GetSeparators().decimalSeparator;
    if (kind == SeparatorKind::Grouping)
        return GetSeparators().thousandsSeparator;
    return code;
}

// The default code writes a line feed and kSeparatorReturnLineFeed the pair CR LF; any other code
// is UTF-8 encoded, and a failed encoding gives an empty string.
std::string SeparatorText(uint16_t code)
{
    if (code == kSeparatorDefault)
        return "\n";
    if (code == kSeparatorReturnLineFeed)
        return "\r\n";
    char bytes[8] = {};
    const int32_t n = Utf8EncodeChar(bytes, code);
    return std::string(bytes, size_t(n > 0 ? n : 0));
}

std::string SeparatorItemText(uint16_t code, uint16_t defaultCharacter, bool listOpen)
{
    std::string text;
    switch (code) {
    case kSeparatorDefault:
        // The default item names its default character; the recursive call passes kSeparatorNone
        // and false so the nested name gets no suffix, and a default of 0 or None reads as none.
        if (defaultCharacter == kSeparatorNone || defaultCharacter == 0)
            text = SeparatorLoadedText(text::kSeparatorNone);
        else
            text = SeparatorItemText(defaultCharacter, kSeparatorNone, false);
        if (listOpen)
            text += SeparatorLoadedText(text::kLanguageDefaultSuffix);
        return text;
    case kSeparatorNone: return SeparatorLoadedText(text::kSeparatorNone);
    case kSeparatorReturnLineFeed: return SeparatorLoadedText(text::kSeparatorReturnLineFeed);
    case 9: return SeparatorLoadedText(text::kSeparatorTab);
    case 10: return SeparatorLoadedText(text::kSeparatorLineFeed) + (listOpen ? " (LF)" : "");
    case 13: return SeparatorLoadedText(text::kSeparatorReturn) + (listOpen ? " (CR)" : "");
    case 32: return SeparatorLoadedText(text::kSeparatorSpace);
    case 44: return SeparatorLoadedText(text::kSeparatorComma);
    case 46: return SeparatorLoadedText(text::kSeparatorPoint);
    case 59: return SeparatorLoadedText(text::kSeparatorSemicolon);
    case 160: return SeparatorLoadedText(text::kSeparatorNoBreakSpace);
    default: break;
    }
    // Codes up to 32 without a name of their own show as a number, so code 27 reads "#27"; higher
    // codes show as the character itself.
    if (code <= 32)
        return "#" + std::to_string(code);
    return SeparatorText(code);
}

SeparatorPopup::SeparatorPopup(Pane& enclosure, const OriginSize& frame, int32_t id, uint16_t& bound, int32_t kind,
                               int32_t title)
    : PopupButton(enclosure, frame, id, 0, 0, false), variable(bound), titleTextId(title)
{
    // The low four bits pick the row, a value past the table falls back to row 0, and
    // kSeparatorKeepDefault is tested as a separate flag.
    const int32_t index = kind & 0xF;
    const SeparatorKindRow& row = kSeparatorKinds[index < int32_t(std::size(kSeparatorKinds)) ? index : 0];
    letters = row.letters;
    // Every row begins with "D-", so dropping two letters removes the default item and its
    // divider.
    if ((kind & kSeparatorKeepDefault) == 0)
        letters.erase(0, 2);
    defaultCharacter = row.defaultCharacter;
    separatesNumbers = index == int32_t(SeparatorKind::Decimal) || index == int32_t(SeparatorKind::Grouping);
    // Number separators default to the process's current marks; a grouping mark of 0 is shown as
    // none.
    if (index == int32_t(SeparatorKind::Decimal))
        defaultCharacter = GetSeparators().decimalSeparator;
    else if (index == int32_t(SeparatorKind::Grouping))
        defaultCharacter = GetSeparators().thousandsSeparator ? GetSeparators().thousandsSeparator : kSeparatorNone;
    int32_t current = ItemOfCode(variable);
    // A stored code not among the letters becomes the other item right after them: field letters
    // "T, ;" with ':' stored give item 4 of 7, that is four letters, other, divider, dialog item.
    if (current < 0 && variable != kSeparatorReturnLineFeed && variable != kSeparatorDivider) {
        otherValue = variable;
        current = LetterCount();
    }
    SetItemCount(LetterCount() + (HasOther() ? 1 : 0) + 2);
    SelectItem(current < 0 ? 0 : current, 0);
    if (titleTextId > 0)
        SetTitle(titleTextId);
    FinishConstruction();
}

SeparatorPopup::~SeparatorPopup() { PrepareDestruction(); }

int32_t SeparatorPopup::ItemOfCode(uint16_t code) const
{
    for (int32_t i = 0; i < LetterCount(); ++i) {
        if (letters[size_t(i)] != '-' && SeparatorLetterCode(letters[size_t(i)]) == code)
            return i;
    }
    return -1;
}

CommandTarget* SeparatorPopup::PopupNotify(PopupItemRecord& record)
{
    // Item layout matches the constructor: letters from 0, the other item at LetterCount when
    // present, then the divider and the dialog item.
    const int32_t otherItem = HasOther() ? LetterCount() : -1;
    const int32_t dividerItem = LetterCount() + (HasOther() ? 1 : 0);
    const int32_t dialogItem = dividerItem + 1;
    if (record.kind == PopupItemKind::Describe) {
        std::string text;
        if (record.index < LetterCount()) {
            const char letter = letters[size_t(record.index)];
            // A '-' letter, like the divider item, is left with empty text.
            if (letter != '-')
                text = SeparatorItemText(SeparatorLetterCode(letter), defaultCharacter, IsListOpen());
        } else if (record.index == otherItem) {
            text = SeparatorItemText(otherValue, defaultCharacter, IsListOpen());
        } else if (record.index == dialogItem) {
            text = SeparatorLoadedText(text::kSeparatorOther);
            record.selectable = 0;
        }
        if (text.empty()) {
            record.text = nullptr;
        } else {
            // The text is copied into the record's own buffer, cut to its size, because the local
            // string ends with this call.
            std::snprintf(record.textBuffer, sizeof record.textBuffer, "%s", text.c_str());
            record.text = record.textBuffer;
        }
        return this;
    }
    if (record.kind == PopupItemKind::Chosen) {
        // A letter or the other item stores its code directly; the dialog item runs ChooseOther,
        // and the divider item does nothing.
        if (record.index < LetterCount())
            StoreValue(SeparatorLetterCode(letters[size_t(record.index)]));
        else if (record.index == otherItem)
            StoreValue(otherValue);
        else if (record.index == dialogItem)
            ChooseOther();
    }
    return this;
}

void SeparatorPopup::ChooseOther()
{
    Window* window = GetWindow();
    // The dialog starts from the current code and takes the popup's title when it has one; a
    // cancel or a zero character leaves everything as it was.
    SeparatorDialog dialog(window, variable, titleTextId > 0 ? titleTextId : text::kSeparatorOther);
    dialog.RunModal();
    if (!dialog.WasCancelled() && dialog.Character() != 0)
        SetValue(dialog.Character());
}

void SeparatorPopup::SetValue(uint16_t code)
{
    if (separatesNumbers && !IsNumberSeparatorCode(code)) {
        // The numbers written with it would read as other numbers: refused, the choice stays.
        Message message;
        message.code = message::kNotANumberSeparator;
        message.AddText(SeparatorText(code).c_str());
        (void)ReportMessage(message);
        return;
    }
    // A code among the letters selects its item; any other code becomes the other item, added once
    // when absent; CR LF and the divider code return without storing anything.
    const int32_t item = ItemOfCode(code);
    if (item >= 0) {
        SelectItem(item, 0);
    } else if (code != kSeparatorReturnLineFeed && code != kSeparatorDivider) {
        if (!HasOther()) {
            otherValue = code;
            SetItemCount(ItemCount() + 1);
        }
        otherValue = code;
        SelectItem(LetterCount(), 0);
        Invalidate();
    } else {
        return;
    }
    StoreValue(code);
}

// Writes through the reference into the bound field and reports a change only when the code
// differs, so choosing the current item again sends nothing.
void SeparatorPopup::StoreValue(uint16_t code)
{
    if (variable == code)
        return;
    variable = code;
    ControlChanged(*this);
}

SeparatorPopup* AddSeparatorPopup(Pane& enclosure, Point& point, int32_t titleTextId, int32_t id, uint16_t& variable,
                                  int32_t kind, int32_t labelWidth)
{
    auto* popup = new SeparatorPopup(enclosure, OriginSize{point.v, point.h, 15, 191}, id, variable, kind, titleTextId);
    if (labelWidth > 0)
        popup->SetLabelWidth(labelWidth);
    // Moving the point down 19 lets repeated calls stack popups one under another.
    point.v = int16_t(point.v + 19);
    return popup;
}

}  // namespace vek
