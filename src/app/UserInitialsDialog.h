// UserInitialsDialog: asks for the user's code, the initials that stamp what the user changes.
#pragma once

#include "gui/dialogs/Dialog.h"

namespace vek {

class TextField;

// A label, a field holding the current code, OK and Cancel. OK takes the field's text as the code
// (SetUserInitials): a text longer than 3 characters is offered for cutting, and a refusal keeps the
// dialog open. Cancel leaves the code as it was.
class UserInitialsDialog final : public Dialog {
public:
    explicit UserInitialsDialog(Window* parent);
    ~UserInitialsDialog() override;

    // Runs the dialog modally. True when a code was taken.
    static bool Run(Window* parent);

    TextField& Field() const { return *field; }

protected:
    bool Confirm() override;

private:
    TextField* field = nullptr;
};

}  // namespace vek
