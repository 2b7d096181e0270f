// AnalysisWindows: one entry per analysis kind that has its window; the only place that maps a
// template's kind to its window.
#include "analysiswindows/AnalysisWindows.h"

#include "analysis/cards/CardsTemplate.h"
#include "analysiswindows/cards/CardsAnalysisWindow.h"
#include "docwindows/DocumentWindow.h"
#include "model/base/ModelServices.h"
#include "model/templates/Template.h"

namespace vek {

namespace {

using AnalysisWindowMaker = TemplateWindowLink* (*)(Template& node, int32_t flags);

TemplateWindowLink* MakeCardsAnalysisWindow(Template& node, int32_t flags)
{
    // A template of a kind nobody registered is kept as its key lines: it is no cards template.
    auto* cards = dynamic_cast<CardsTemplate*>(&node);
    return cards != nullptr ? OpenCardsAnalysisWindow(*cards, flags) : nullptr;
}

struct AnalysisWindowEntry {
    TemplateKind kind;
    AnalysisWindowMaker make;
};

constexpr AnalysisWindowEntry kAnalysisWindowEntries[] = {
    {TemplateKind::Cards, &MakeCardsAnalysisWindow},
};

constexpr int32_t kOpenBringForward = 2;
constexpr int32_t kOpenAnew = 4;
constexpr int32_t kOpenSkipSearch = 8;
constexpr int32_t kOpenDropEmpty = 16;

}  // namespace

bool HasAnalysisWindow(TemplateKind kind)
{
    for (const AnalysisWindowEntry& entry : kAnalysisWindowEntries)
        if (entry.kind == kind)
            return true;
    return false;
}

TemplateWindowLink* OpenAnalysisWindow(Template& node, int32_t flags)
{
    if ((flags & kOpenSkipSearch) == 0) {
        if (DocumentWindow* open = FindWindowOfObject(&node)) {
            if (auto* link = dynamic_cast<TemplateWindowLink*>(open)) {
                if ((flags & kOpenAnew) == 0) {
                    link->Activate(flags | kOpenBringForward);
                    return link;
                }
                if (CommandTarget::CloseIfAllowed(open, CloseMode::Normal) == 0)
                    return link;
            }
        }
    }
    for (const AnalysisWindowEntry& entry : kAnalysisWindowEntries) {
        if (entry.kind != node.Kind())
            continue;
        TemplateWindowLink* link = entry.make(node, flags);
        if (link != nullptr && (flags & kOpenDropEmpty) != 0) {
            link->Recalculate(true);
            if (link->WebPageCount() == 0) {
                delete link;
                return nullptr;
            }
        }
        return link;
    }
    return nullptr;
}

}  // namespace vek
