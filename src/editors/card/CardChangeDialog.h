// CardChangeDialog: the change-cards dialog as the card window opens it.
#pragma once

#include "foundation/services/Service.h"

namespace vek {

class Base;
class BatchLineSource;
class Window;

// The change-cards dialog belongs to the analysis windows, which stand beside the editors; the
// program registers the service that opens it. Without the program (the tools, the editors' own
// tests) no dialog opens and nothing changes.
class CardChangeDialog {
public:
    virtual ~CardChangeDialog();
    // Runs the dialog over a card window's working copy (`lines` has its own lines); true when a
    // change was applied to it.
    virtual bool Run(Base& base, BatchLineSource& lines, Window& parent) = 0;
};

template <>
CardChangeDialog& Service<CardChangeDialog>::Headless();

}  // namespace vek
