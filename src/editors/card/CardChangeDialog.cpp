// CardChangeDialog: without the program, the card window opens no change-cards dialog.
#include "editors/card/CardChangeDialog.h"

namespace vek {

namespace {

class NoCardChangeDialog final : public CardChangeDialog {
public:
    bool Run(Base&, BatchLineSource&, Window&) override { return false; }
};

}  // namespace

CardChangeDialog::~CardChangeDialog() = default;

template <>
CardChangeDialog& Service<CardChangeDialog>::Headless()
{
    static NoCardChangeDialog none;
    return none;
}

}  // namespace vek
