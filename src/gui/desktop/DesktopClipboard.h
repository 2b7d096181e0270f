// DesktopClipboard: the desktop's clipboard as the program's clipboard service (UTF-8 text and pictures).
#pragma once

#include <cstdint>

#include "foundation/services/Clipboard.h"

namespace vek {

// Text goes to and comes from the desktop's CLIPBOARD selection as UTF-8; reading waits for the owner
// to answer (GTK serves the program's own text at once), so only pasting reads. Whether text is on
// offer is kept from the clipboard's owner-change signal: the new owner's targets are asked for
// without waiting and their answer recorded, so menu enabling never runs a nested loop. Main thread
// only, as all of GTK.
class DesktopClipboard final : public ClipboardService {
public:
    DesktopClipboard();
    ~DesktopClipboard() override;
    DesktopClipboard(const DesktopClipboard&) = delete;
    DesktopClipboard& operator=(const DesktopClipboard&) = delete;

    void PutText(std::string_view text) override;
    std::string GetText() override;
    bool OffersText() override { return offersText; }
    // The picture as an image of the desktop's clipboard, which other programs take as PNG (or any
    // form GTK makes of it).
    void PutPicture(std::string_view png) override;
    // The desktop clipboard's image (from any program, in any form GTK reads) as PNG; empty without one.
    std::string GetPicture() override;

    // The owner changed: asks for its targets; only the answer to the latest question counts.
    void OwnerChanged();
    void TargetsArrived(uint64_t question, bool text);

private:
    bool offersText = false;
    uint64_t questions = 0;
    unsigned long ownerChangeHandler = 0;
};

}  // namespace vek
