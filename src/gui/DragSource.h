// DragSource: content dragged out of the program's windows, to the desktop or to another program.
#pragma once

#include <string>
#include <vector>

#include "foundation/services/Service.h"

namespace vek {

class Region;
class TransferData;
class Window;

// What a drag out of the program offers: UTF-8 text (items of kTransferText), the program's own link
// text (kTransferLinkText), and files and folders (their paths). A view that offers its content as
// text sends the text alone, so files and folders go only when the package holds no text.
struct DragOffer {
    std::string text;
    std::string link;
    std::vector<std::string> paths;
    bool IsEmpty() const { return text.empty() && link.empty() && paths.empty(); }
    friend bool operator==(const DragOffer&, const DragOffer&) = default;
};
// The newest text and link items of the package; every file and folder item, newest first, when it
// has neither.
DragOffer DragOfferOf(const TransferData& package);

// The desktop's drag and drop, as the windows send content out. The windowed backend registers its
// implementation; without a display nothing leaves the program, and the offer is kept as the last one.
class DragSource {
public:
    virtual ~DragSource();
    // Starts a drag of the offer from the window, with the outline (window coordinates) following the
    // pointer; returns once the desktop has taken the drag over. An empty offer starts nothing.
    virtual void StartDrag(Window& window, const Region& outline, const DragOffer& offer);
    // The offer of the last drag started without a display (empty before the first).
    const DragOffer& LastOffer() const { return last; }

protected:
    DragOffer last;
};

template <>
DragSource& Service<DragSource>::Headless();

// Sends the package out as a drag (DragOfferOf, then the registered DragSource); nothing for a
// package that offers nothing.
void StartDrag(Window& window, const Region& outline, const TransferData& package);

}  // namespace vek
