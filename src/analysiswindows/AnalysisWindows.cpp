// AnalysisWindows: one entry per analysis kind that has its window, registered as the kind's window
// opener in the model's kind registry; the only place that names the analysis windows.
#include "analysiswindows/AnalysisWindows.h"

#include <optional>

#include "analysis/cards/CardsTemplate.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/cards/CardsAnalysisWindow.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"
#include "analysiswindows/components/ComponentsAnalysisWindow.h"
#include "analysiswindows/lines/LinesAnalysisWindow.h"
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"
#include "docwindows/DocumentWindow.h"
#include "foundation/memory/MemoryHandle.h"
#include "foundation/messages/PendingError.h"
#include "model/base/ModelServices.h"
#include "model/templates/KindTable.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateKindRegistry.h"

namespace vek {

namespace {

TemplateWindowLink* MakeCardsAnalysisWindow(Template& node, int32_t flags)
{
    // A template of a kind nobody registered is kept as its key lines: it is no cards template.
    auto* cards = dynamic_cast<CardsTemplate*>(&node);
    return cards != nullptr ? OpenCardsAnalysisWindow(*cards, WindowOpenFromBits(flags)) : nullptr;
}

// The lines and components windows are made only while this much memory can still be had; otherwise
// nothing opens and the out-of-memory message is pending.
constexpr int64_t kAnalysisWindowMemoryTest = 65536;

bool AnalysisWindowMemoryAvailable()
{
    if (TestHandleAlloc(kAnalysisWindowMemoryTest))
        return true;
    SetOutOfMemoryError();
    return false;
}

TemplateWindowLink* MakeLinesAnalysisWindow(Template& node, int32_t flags)
{
    auto* lines = dynamic_cast<LinesTemplate*>(&node);
    if (lines == nullptr || !AnalysisWindowMemoryAvailable())
        return nullptr;
    return OpenLinesAnalysisWindow(*lines, WindowOpenFromBits(flags));
}

TemplateWindowLink* MakeComponentsAnalysisWindow(Template& node, int32_t flags)
{
    auto* components = dynamic_cast<ComponentsTemplate*>(&node);
    if (components == nullptr || !AnalysisWindowMemoryAvailable())
        return nullptr;
    return OpenComponentsAnalysisWindow(*components, WindowOpenFromBits(flags));
}

TemplateWindowLink* MakeTimeFunctionsWindow(Template& node, int32_t flags)
{
    auto* timeFunctions = dynamic_cast<TimeFunctionsTemplate*>(&node);
    return timeFunctions != nullptr ? OpenTimeFunctionsWindow(*timeFunctions, WindowOpenFromBits(flags)) : nullptr;
}

TemplateWindowLink* MakeComponentFunctionsWindow(Template& node, int32_t flags)
{
    auto* functions = dynamic_cast<ComponentFunctionsTemplate*>(&node);
    return functions != nullptr ? OpenComponentFunctionsWindow(*functions, WindowOpenFromBits(flags)) : nullptr;
}

// A kind's window: its window kind (the kind table gives the template kind it shows), its opener and,
// for a kind whose XML result is written by its window, that writer (null: the analysis layer's).
struct AnalysisWindowEntry {
    DocumentKind kind;
    TemplateWindowOpener* open;
    TemplateXmlResultWriter* xmlResult;
};

constexpr AnalysisWindowEntry kAnalysisWindowEntries[] = {
    {DocumentKind::CardsAnalysis, &MakeCardsAnalysisWindow, nullptr},
    {DocumentKind::LinesAnalysis, &MakeLinesAnalysisWindow, nullptr},
    {DocumentKind::ComponentsAnalysis, &MakeComponentsAnalysisWindow, nullptr},
    {DocumentKind::TimeFunctions, &MakeTimeFunctionsWindow, nullptr},
    {DocumentKind::ComponentFunctions, &MakeComponentFunctionsWindow, nullptr},
};

}  // namespace

bool HasAnalysisWindow(TemplateKind kind)
{
    // The same lookup as opening, so a kind is offered exactly when it would open.
    return Service<TemplateKindRegistry>::Get().WindowOpener(kind) != nullptr;
}

TemplateWindowLink* OpenAnalysisWindow(Template& node, int32_t flags)
{
    const WindowOpen how = WindowOpenFromBits(flags);
    if (!Has(how, WindowOpen::NewWindow)) {
        if (DocumentWindow* open = FindWindowOfObject(&node)) {
            if (auto* link = dynamic_cast<TemplateWindowLink*>(open)) {
                if (!Has(how, WindowOpen::Reopen)) {
                    link->Activate(WindowOpenBits(how | WindowOpen::BringForward));
                    return link;
                }
                if (CommandTarget::CloseIfAllowed(open, CloseMode::Normal) == 0)
                    return link;
            }
        }
    }
    TemplateWindowOpener* opener = Service<TemplateKindRegistry>::Get().WindowOpener(node.Kind());
    if (opener == nullptr)
        return nullptr;
    TemplateWindowLink* link = opener(node, flags);
    if (link != nullptr && Has(how, WindowOpen::DropEmpty)) {
        link->Recalculate(true);
        if (link->WebPageCount() == 0) {
            delete link;
            return nullptr;
        }
    }
    return link;
}

void RegisterAnalysisWindows()
{
    TemplateKindRegistry& registry = Service<TemplateKindRegistry>::Get();
    for (const AnalysisWindowEntry& entry : kAnalysisWindowEntries) {
        if (const std::optional<TemplateKind> shown = TemplateKindOfWindow(entry.kind)) {
            registry.RegisterWindowOpener(*shown, entry.open);
            if (entry.xmlResult != nullptr)
                registry.RegisterXmlResult(*shown, entry.xmlResult);
        }
    }
}

}  // namespace vek
