// ComponentSelectorRow: tokens of the selection syntax, the component popup and compiling.
#include "docwindows/controls/ComponentSelectorRow.h"

#include <string>

#include "docwindows/ChangeNotification.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/controls/ComponentPopup.h"
#include "docwindows/controls/SelectorRowOpeners.h"
#include "foundation/messages/TextIds.h"
#include "gui/MenuRequest.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/selections/ComponentExpressionText.h"
#include "model/selections/ComponentSelection.h"
#include "platform/events/InputEvent.h"

namespace vek {

ComponentSelectorRow::ComponentSelectorRow(Pane& enclosure, const OriginSize& frame, int32_t id, Base& base,
                                           int32_t dimension)
    : SelectorRow(enclosure, frame, id, false), base(base), dimension(dimension)
{
    FinishConstruction();
}

ComponentSelectorRow::~ComponentSelectorRow()
{
    PrepareDestruction();
}

void ComponentSelectorRow::SetSelection(ComponentSelection* bound)
{
    // Binding null keeps whatever text the row shows, because ShowSelection returns at once for no
    // selection.
    selection = bound;
    ShowSelection();
}

void ComponentSelectorRow::ShowSelection()
{
    if (selection == nullptr)
        return;
    String text;
    // The selection's text for this one dimension, with parts joined by single blanks.
    selection->FormatDimension(dimension, text, " ");
    SetTextBytes(text.CStr(), text.Length());
}

void ComponentSelectorRow::BaseChanged(const ChangeNotification& notification)
{
    SelectorRow::BaseChanged(notification);
    const ChangeRecord& record = notification.record;
    // Only component, code mode and text mode changes alter the formatted text, and only for this
    // base and dimension.
    const bool shown = record.code == kChangeComponents || record.code == kChangeCodeMode || record.code == kChangeTextMode;
    if (shown && record.base == &base && record.dimension == dimension)
        ShowSelection();
}

CommandTarget* ComponentSelectorRow::FormatControlText(String& text, Control& control)
{
    // A committed text of this row is compiled into the bound selection and the request is claimed
    // by returning this. Without a binding, or for another control, the request passes on.
    if (selection != nullptr && &control == this) {
        selection->SetFromString(dimension, text);
        return this;
    }
    return SelectorRow::FormatControlText(text, control);
}

void ComponentSelectorRow::GetTokenRange(int32_t& start, int32_t& length)
{
    const std::string_view text = Text();
    // The caret is clamped into the text. Tokens are scanned from the start, and the first word
    // token whose range holds the caret wins, ends included. If a word token spans 0 to 4 and ends
    // in two blanks, a caret at 2 gives start 0 and length 2. When no word matches, start and
    // length stay as passed.
    const size_t at = size_t(std::clamp(start, 0, int32_t(text.size())));
    for (size_t position = 0; position < text.size();) {
        const expressiontext::Token token = expressiontext::TokenAt(text, position);
        if (token.kind == expressiontext::Token::End)
            break;
        if (token.kind == expressiontext::Token::Word && token.begin <= at && at <= token.end) {
            size_t end = token.end;
            while (end > token.begin && text[end - 1] == ' ')
                --end;
            start = int32_t(token.begin);
            length = int32_t(end - token.begin);
            return;
        }
        // The scan always moves at least one byte, so a token ending where the scan stood cannot
        // stall the loop.
        position = std::max(token.end, position + 1);
    }
}

uint32_t ComponentSelectorRow::TokenComponent()
{
    int32_t start = SelectionStart();
    int32_t length = SelectionLength();
    GetTokenRange(start, length);
    std::string token(Text().substr(size_t(start), size_t(length)));
    uint32_t number = base.LookupComponent(dimension, token.c_str(), int32_t(token.size()));
    // A result below kDimensionCount counts as no component, so a quoted token is tried again with
    // its quote characters removed.
    if (number < kDimensionCount) {
        std::erase_if(token, [](char c) { return c == '\'' || c == '"'; });
        number = base.LookupComponent(dimension, token.c_str(), int32_t(token.size()));
    }
    return number;
}

int32_t ComponentSelectorRow::OpenSelectorMenu(InputEvent& event, int32_t, int32_t)
{
    // A dimension without components gets no token or insert menu.
    if (!base.DimensionHasComponents(dimension))
        return -1;
    switch (MenuMode()) {
    case SelectorMenuMode::Token: {
        const uint32_t number = TokenComponent();
        // The popup is opened at the token's component only when the token names one.
        const Component* target = number >= kDimensionCount ? base.ComponentAt(number) : nullptr;
        String code;
        RunComponentPopup(code, base, dimension, target, event.point, *this, event);
        if (code.IsEmpty())
            return -1;
        std::string quoted;
        // The picked code is written as an expression word; if it cannot be, the text is left
        // unchanged.
        if (!expressiontext::AppendWord(quoted, code.View()))
            return -1;
        // The chosen code replaces the widened token. ForgetSavedSelection follows, since
        // RunSelectorMenu otherwise puts back the selection it saved before widening.
        ReplaceSelection(quoted.c_str());
        ForgetSavedSelection();
        return 0;
    }
    case SelectorMenuMode::Insert: return RunEntryMenu(event, ComponentOperatorEntries(), SelectorMenuLook::Operators);
    default: return -1;
    }
}

void ComponentSelectorRow::HandleMessage(MenuRequest& record)
{
    // Only the row's own context menu (message kind 0) is handled here, and only while no selector
    // menu runs.
    if (record.messageKind != 0 || MenuMode() != SelectorMenuMode::None) {
        SelectorRow::HandleMessage(record);
        return;
    }
    if (record.phase == 0) {
        SelectorRow::HandleMessage(record);
        // The component is stored at phase 0, so the later choice acts on the token as it was when
        // the menu opened. Without components the dimension number is stored instead of a lookup.
        contextComponent = base.DimensionHasComponents(dimension) ? TokenComponent() : uint32_t(dimension);
        if (contextComponent >= kDimensionCount)
            AddMenuCommand(record, text::kOpenComponent, true);
        return;
    }
    if (record.phase == 3 && record.index == text::kOpenComponent) {
        // The component is checked again because it may have been removed while the menu was open.
        if (contextComponent >= kDimensionCount && base.ComponentAt(contextComponent) != nullptr)
            (void)Service<SelectorRowOpeners>::Get().OpenComponent(base, dimension, contextComponent);
        return;
    }
    SelectorRow::HandleMessage(record);
}

}  // namespace vek
