// StandInCardWindow: a card window as the card operations see one, a document window of kind 10
// showing its card, which closes or refuses as the test tells it.
#pragma once

#include "docwindows/DocumentWindow.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"

namespace vek::test {

class StandInCardWindow final : public DocumentWindow {
public:
    StandInCardWindow(Base& base, Card* card, bool agrees)
        : DocumentWindow(DocumentKind::Card, OriginSize{0, 0, 100, 100}, &base, WindowOpen::Hidden), agrees(agrees)
    {
        SetShownObject(card, nullptr);
    }
    int32_t CanClose(CloseMode mode) override { return agrees ? DocumentWindow::CanClose(mode) : 0; }

private:
    bool agrees;
};

}  // namespace vek::test
