// AnalysisKinds: the table of the analysis kinds (template class and engine of each), registered with
// the model at start-up and read by the computation interface.
#include "analysis/AnalysisKinds.h"

#include <new>

#include "analysis/AnalysisComputation.h"
#include "analysis/cardlayout/CardTemplate.h"
#include "analysis/cards/CardsAnalysis.h"
#include "analysis/cards/CardsTemplate.h"
#include "analysis/cards/CardsXmlResult.h"
#include "analysis/componentfunctions/ComponentFunctionsAnalysis.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysis/componentfunctions/ComponentFunctionsXmlResult.h"
#include "analysis/components/ComponentsAnalysis.h"
#include "analysis/components/ComponentsXmlResult.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/lines/LinesAnalysis.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysis/lines/LinesXmlResult.h"
#include "analysis/timefunctions/TimeFunctionsAnalysis.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysis/timefunctions/TimeFunctionsXmlResult.h"
#include "model/base/Base.h"
#include "model/templates/TemplateKindRegistry.h"

namespace vek {

namespace {

using ComputationFactory = std::unique_ptr<AnalysisComputation>(const Template& node);

template <class KindTemplate>
std::unique_ptr<Template> MakeKindTemplate(Base& base)
{
    // Nothrow new: a template that cannot be allocated comes back as null instead of throwing.
    return std::unique_ptr<Template>(new (std::nothrow) KindTemplate(base));
}

// The template must be of the kind's own class: one made before the kinds were registered is a
// placeholder, which no engine computes.
template <class KindTemplate, class KindAnalysis>
std::unique_ptr<AnalysisComputation> MakeKindAnalysis(const Template& node)
{
    // The pointer form of dynamic_cast yields null for a template of another class rather than
    // throwing, so the caller simply gets no computation.
    const auto* definition = dynamic_cast<const KindTemplate*>(&node);
    if (definition == nullptr)
        return nullptr;
    return std::make_unique<KindAnalysis>(*definition);
}

// One row per kind; MakeAnalysisComputation and RegisterAnalysisLayerServices both read this
// table, so a kind listed here is registered and made computable together.
struct AnalysisKindEntry {
    TemplateKind kind;
    TemplateFactory* makeTemplate;
    ComputationFactory* makeComputation;  // null while the kind has no engine
    TemplateXmlResultWriter* writeXmlResult;  // null while the kind has no XML result
};

// MakeAnalysisComputation stops at the first entry of a kind, so a kind listed twice would be
// computed by its first row.
constexpr AnalysisKindEntry kAnalysisKinds[] = {
    {TemplateKind::Cards, &MakeKindTemplate<CardsTemplate>, &MakeKindAnalysis<CardsTemplate, CardsAnalysis>,
     &WriteCardsTemplateXmlResult},
    {TemplateKind::Lines, &MakeKindTemplate<LinesTemplate>, &MakeKindAnalysis<LinesTemplate, LinesAnalysis>,
     &WriteLinesTemplateXmlResult},
    {TemplateKind::Components, &MakeKindTemplate<ComponentsTemplate>,
     &MakeKindAnalysis<ComponentsTemplate, ComponentsAnalysis>, &WriteComponentsTemplateXmlResult},
    {TemplateKind::TimeFunctions, &MakeKindTemplate<TimeFunctionsTemplate>,
     &MakeKindAnalysis<TimeFunctionsTemplate, TimeFunctionsAnalysis>, &WriteTimeFunctionsTemplateXmlResult},
    {TemplateKind::ComponentFunctions, &MakeKindTemplate<ComponentFunctionsTemplate>,
     &MakeKindAnalysis<ComponentFunctionsTemplate, ComponentFunctionsAnalysis>, &WriteComponentFunctionsTemplateXmlResult},
    // The card window's layout: a template of its own, computed by nobody.
    {TemplateKind::Card, &MakeKindTemplate<CardTemplate>, nullptr, nullptr},
};

}  // namespace

ResultRowReader::~ResultRowReader() = default;

AnalysisComputation::~AnalysisComputation() = default;

ShownLineReader::~ShownLineReader() = default;

// Walks every group of the card, then every line of each group, and passes the first false from
// Line straight back so the caller stops too.
bool ShownLineReader::WholeCard(const Base& base, Card* card)
{
    for (CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
        for (CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
            if (!Line(card, group, line))
                return false;
        }
    }
    return true;
}

// Kinds that show no card lines keep this default; CountShownLines then reports 0.
bool AnalysisComputation::ReadShownLines(ShownLineReader&) const
{
    return false;
}

// Cards come as pool indices and are turned into cards through CardAt; the first card whose
// reading returns false ends the batch.
bool ShownLineReader::WholeCards(const Base& base, std::span<const uint32_t> cards)
{
    for (uint32_t card : cards) {
        if (!WholeCard(base, base.CardAt(card)))
            return false;
    }
    return true;
}

bool WholeCardBatches::Give()
{
    // An empty batch reads as success without a call, so a Give right after Add has handed over a
    // full batch of 262144 cards makes no empty call.
    const bool read = batch.empty() || reader.WholeCards(base, batch);
    // Cleared even when the reader stopped, so no card is given twice.
    batch.clear();
    return read;
}

int64_t CardLineCount(const Base& base, const Card* card)
{
    int64_t count = 0;
    for (const CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
        for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line))
            ++count;
    }
    return count;
}

bool ShownLineCounter::Line(Card*, CardGroup*, CardLine*)
{
    ++count;
    return true;
}

// Counts a whole card through CardLineCount instead of one Line call per line.
bool ShownLineCounter::WholeCard(const Base& base, Card* card)
{
    count += CardLineCount(base, card);
    return true;
}

// Reads through a counter that never stops, so the ignored result only says whether the kind shows
// card lines; with none the count stays 0.
int64_t AnalysisComputation::CountShownLines() const
{
    ShownLineCounter counter;
    (void)ReadShownLines(counter);
    return counter.count;
}

// A linear search of the table: a kind not listed, or listed without an engine such as the card
// layout, gives null.
std::unique_ptr<AnalysisComputation> MakeAnalysisComputation(const Template& node)
{
    for (const AnalysisKindEntry& entry : kAnalysisKinds) {
        if (entry.kind == node.Kind())
            return entry.makeComputation != nullptr ? entry.makeComputation(node) : nullptr;
    }
    return nullptr;
}

void RegisterAnalysisLayerServices()
{
    // Static so that the registry handed to Service outlives this call; kinds without an XML
    // result are registered with a null writer.
    static TemplateKindRegistry registry;
    for (const AnalysisKindEntry& entry : kAnalysisKinds) {
        registry.Register(entry.kind, entry.makeTemplate);
        registry.RegisterXmlResult(entry.kind, entry.writeXmlResult);
    }
    Service<TemplateKindRegistry>::Register(&registry);
}

}  // namespace vek
