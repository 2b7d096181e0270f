// UserInitialsDialog: the field and what OK does with it.
#include "app/UserInitialsDialog.h"

#include <string>

#include "app/UserCode.h"
#include "foundation/messages/TextIds.h"
#include "gui/StaticText.h"
#include "gui/editing/TextField.h"

namespace vek {

UserInitialsDialog::UserInitialsDialog(Window* parent) : Dialog(204, 78, DialogOwner{}, parent)
{
    SetTitleById(text::kUserCode);
    auto* label = new StaticText(*this, OriginSize{13, 13, 16, 100}, true);
    label->SetTextById(text::kUserCode);
    field = new TextField(*this, OriginSize{13, 117, 16, 72}, 1, true, true);
    // The field starts with the current code, all selected, so typing replaces it rather than
    // appending to it.
    field->SetText(CurrentUserCode().c_str());
    field->SelectAll();
    AddDialogButtons(0);
    FinishConstruction();
}

UserInitialsDialog::~UserInitialsDialog() { PrepareDestruction(); }

bool UserInitialsDialog::Confirm()
{
    // SetUserInitials answers false for a refused cut or an invalid text, keeping the old code.
    const std::string typed(field->Text());
    return SetUserInitials(typed);
}

bool UserInitialsDialog::Run(Window* parent)
{
    UserInitialsDialog dialog(parent);
    dialog.RunModal();
    // The answer is true only when the dialog ended without Cancel.
    return !dialog.WasCancelled();
}

}  // namespace vek
