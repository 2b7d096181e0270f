// CardChangeDialog: without the program, the card window opens no change-cards dialog.
#include "editors/CardChangeDialog.h"

namespace vek {

namespace {

class NoCardChangeDialog final : public CardChangeDialog {
public:
    bool Run(Base&, BatchLineSource&, Window&) override { return false; }
};

}  // namespace

CardChangeDialog::~CardChangeDialog() = default;

bool CardChangeDialog::ChangeBaseCards(Base&, BatchLineSource&, Window&) { return false; }
bool CardChangeDialog::SummarizeBaseCards(Base&, BatchLineSource&, Window&) { return false; }

template <>
CardChangeDialog& Service<CardChangeDialog>::Headless()
{
    static NoCardChangeDialog none;
    return none;
}

}  // namespace vek
