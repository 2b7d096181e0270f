// UnknownComponentDialog: the question, the lookup as the user types, and the answer.
#include "docwindows/dialogs/UnknownComponentDialog.h"

#include <algorithm>
#include <string>

#include "docwindows/controls/ComponentSelectorRow.h"
#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"
#include "drawing/TextStyle.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "gui/DrawingRoutines.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "model/base/Base.h"

namespace vek {

namespace {

constexpr int16_t kUnknownDialogWidth = 350;
constexpr int16_t kUnknownDialogHeight = 121;
// Prepare grows the dialog from this frame's height: when the wrapped question needs more room,
// every other child whose top lies at or below the frame's bottom moves down.
constexpr OriginSize kQuestionFrame{13, 17, 32, 310};
constexpr OriginSize kRowFrame{56, 20, 12, 115};
constexpr OriginSize kMatchFrame{56, 155, 12, 177};

}  // namespace

UnknownComponentDialog::UnknownComponentDialog(Base& base, int32_t dimension, Window* parent)
    : Dialog(kUnknownDialogWidth, kUnknownDialogHeight, DialogOwner{&base, nullptr}, parent), base(base),
      dimension(dimension)
{
    // Titled by what it asks, as a question of no command is.
    SetTitleById(text::kUnknownComponentTitle);
    question = new StaticText(*this, kQuestionFrame, false);
    question->SetTextFlags(kTextWrap, kTextWrap);
    question->FinishConstruction();
    row = new ComponentSelectorRow(*this, kRowFrame, 1, base, dimension);
    match = new StaticText(*this, kMatchFrame, true);
    // Update enables and disables this button, and Confirm checks it.
    okButton = AddDialogButtons(0);
    FinishConstruction();
}

UnknownComponentDialog::~UnknownComponentDialog()
{
    PrepareDestruction();
}

void UnknownComponentDialog::Prepare(const char* code, int32_t length)
{
    // A null code counts as empty and a negative length as zero, so the cut and the copy below
    // never read from it.
    length = code == nullptr ? 0 : std::max(0, length);
    // A long code is shown cut, never inside a character.
    const int32_t shown = Utf8SafeCut(code, length, std::min(length, kShownCodeLimit));
    String typed;
    typed.AssignBytes(code, shown);
    String name;
    // The dimension's singular name is the prompt's second argument, after the typed code.
    base.DimensionSingularName(dimension, name);
    // Formatted as a message is, so that a code holding "@1" is shown as it is.
    Message prompt;
    prompt.code = text::kUnknownComponentPrompt;
    prompt.AddTextBytes(typed.CStr(), typed.Length());
    prompt.AddText(name.CStr());
    String text;
    prompt.Format(text);
    question->SetTextString(text.CStr());
    // The text is measured at the frame's width. When it needs more than the frame's height, the
    // dialog and the question grow by the difference: a height of 32 and a need of 48 grow both by
    // 16.
    const int32_t needed = MeasureTextHeightInStyle(question->GetTextStyle(), text.View(), kQuestionFrame.width);
    if (needed > kQuestionFrame.height) {
        const int32_t grow = needed - kQuestionFrame.height;
        const int32_t below = kQuestionFrame.top + kQuestionFrame.height;
        ResizeBy(0, grow);
        question->ResizeBy(0, grow);
        // The question is skipped because it grew rather than moved; only the children below it
        // shift down.
        for (Pane* child = FirstChild(); child != nullptr; child = child->Next())
            if (child != question && child->Position().v >= below)
                child->MoveBy(0, grow);
    }
    // Selecting all lets the first keystroke replace the code; Update then shows whether the code
    // already matches.
    row->SetTextBytes(typed.CStr(), typed.Length());
    row->SelectAll();
    Update();
}

void UnknownComponentDialog::Update()
{
    const std::string_view text = row->Text();
    found = base.LookupComponent(dimension, std::string(text).c_str(), int32_t(text.size()));
    // Only a result at or above kDimensionCount counts as a found component.
    const bool matched = found >= kDimensionCount;
    bool empty = true;
    for (char c : text)
        empty = empty && c == ' ';
    // OK is allowed for a match, for text that is empty or only spaces, or for a dimension with no
    // components at all.
    okButton->SetEnabled(matched || empty || !base.DimensionHasComponents(dimension));
    // Without a match this stays empty, which clears the previous match text.
    String shown;
    if (matched)
        base.FormatComponent(shown, base.ComponentAt(found), dimension);
    match->SetTextString(shown.CStr());
    // The area runs from the constant frame's top to the match's current bottom, widened by 3. It
    // stays covered after Prepare has moved the match down, and it includes the frame Draw paints
    // 2 pixels outside.
    InvalidateRect(Rect{ClampCoordinate(kMatchFrame.top - 3), ClampCoordinate(kMatchFrame.left - 3),
                        ClampCoordinate(match->Position().v + kMatchFrame.height + 3),
                        ClampCoordinate(kMatchFrame.left + kMatchFrame.width + 3)},
                   0);
}

CommandTarget* UnknownComponentDialog::TargetChanged(CommandTarget* target, int32_t code)
{
    // The base class handles the change first; only edits of the row's text refresh the lookup.
    CommandTarget* answer = Dialog::TargetChanged(target, code);
    if (target == row && (code == kTextChanged || code == kTextReformatted))
        Update();
    return answer;
}

void UnknownComponentDialog::Draw()
{
    Dialog::Draw();
    DrawingPort* port = CurrentPort();
    if (port == nullptr)
        return;
    // The match's current frame is outset by 2 and framed in table colour 6, and the previous fore
    // colour is restored afterwards.
    Rect frame{match->Position().v, match->Position().h, ClampCoordinate(match->Position().v + match->Size().v),
               ClampCoordinate(match->Position().h + match->Size().h)};
    OutsetRect(frame, 2);
    const RgbColor fore = port->ForeColor();
    port->SetForeColor(TableColor(6));
    port->FrameRect(frame);
    port->SetForeColor(fore);
}

bool UnknownComponentDialog::Confirm()
{
    // The lookup runs again so the last edit counts; a disabled OK keeps the dialog open.
    Update();
    if (!okButton->IsEnabled())
        return false;
    // The lookup result is kept as it is, also when the text matched nothing.
    chosen = int32_t(found);
    return true;
}

void UnknownComponentDialog::Cancel()
{
    // Run reads a negative choice as cancelled.
    chosen = -1;
}

int32_t UnknownComponentDialog::Run(const char* code, int32_t length)
{
    Prepare(code, length);
    RunModal();
    // A cancel leaves an error pending as well as returning a negative value.
    if (chosen < 0)
        SetCancelledError();
    return chosen;
}

}  // namespace vek
