// DragSource: the offer of a package, and the drag that leaves nothing behind without a display.
#include "gui/DragSource.h"

#include "gui/TransferData.h"

namespace vek {

DragOffer DragOfferOf(const TransferData& package)
{
    DragOffer offer;
    if (const TransferItem* text = package.FindItem(kTransferText))
        offer.text = text->bytes;
    if (const TransferItem* link = package.FindItem(kTransferLinkText))
        offer.link = link->bytes;
    if (!offer.text.empty() || !offer.link.empty())
        return offer;
    // FindItem gives the newest item only: the files are walked in the package's own order.
    for (const TransferItem* item = package.FindItem(kTransferFile | kTransferFolder); item; item = item->next)
        if ((item->type & (kTransferFile | kTransferFolder)) != 0 && item->file && !item->file->IsEmpty())
            offer.paths.emplace_back(item->file->Text());
    return offer;
}

DragSource::~DragSource() = default;

void DragSource::StartDrag(Window&, const Region&, const DragOffer& offer) { last = offer; }

template <>
DragSource& Service<DragSource>::Headless()
{
    static DragSource source;
    return source;
}

void StartDrag(Window& window, const Region& outline, const TransferData& package)
{
    const DragOffer offer = DragOfferOf(package);
    if (!offer.IsEmpty())
        Service<DragSource>::Get().StartDrag(window, outline, offer);
}

}  // namespace vek
