// TemplateKindRegistry: the template factories of the analysis kinds and the card layout, registered by the analysis layer.
#include "model/templates/TemplateKindRegistry.h"

#include <new>

#include "model/templates/KeptCardTemplate.h"
#include "model/templates/KeptKindTemplate.h"

namespace vek {

namespace {

// The slot of an analysis kind (1-5 → 0-4), of the card layout (10 → 5), or -1.
int32_t RegistrySlot(TemplateKind kind)
{
    if (kind == TemplateKind::Card)
        return 5;
    // The card layout is checked first because its number, 10, would land past the five analysis
    // slots; analysis kinds count from Cards (1), so Components (3) gives slot 3 − 1 = 2.
    return IsAnalysisKind(kind) ? int32_t(kind) - int32_t(TemplateKind::Cards) : -1;
}

template <typename Entry, size_t n>
void SetKindEntry(std::array<Entry*, n>& entries, TemplateKind kind, Entry* entry)
{
    // A kind without a slot is dropped without effect, and a null entry clears the slot.
    if (int32_t slot = RegistrySlot(kind); slot >= 0)
        entries[size_t(slot)] = entry;
}

template <typename Entry, size_t n>
Entry* KindEntry(const std::array<Entry*, n>& entries, TemplateKind kind)
{
    int32_t slot = RegistrySlot(kind);
    // All three tables share this mapping, so an unknown kind reads as null and never indexes past
    // the six entries.
    return slot >= 0 ? entries[size_t(slot)] : nullptr;
}

}  // namespace

template <>
TemplateKindRegistry& Service<TemplateKindRegistry>::Headless()
{
    // Never filled: without the analysis layer every kind is kept as read.
    static TemplateKindRegistry headless;
    return headless;
}

void TemplateKindRegistry::Register(TemplateKind kind, TemplateFactory* factory)
{
    SetKindEntry(factories, kind, factory);
}

TemplateFactory* TemplateKindRegistry::Factory(TemplateKind kind) const
{
    return KindEntry(factories, kind);
}

void TemplateKindRegistry::RegisterXmlResult(TemplateKind kind, TemplateXmlResultWriter* writer)
{
    SetKindEntry(xmlResults, kind, writer);
}

TemplateXmlResultWriter* TemplateKindRegistry::XmlResult(TemplateKind kind) const
{
    return KindEntry(xmlResults, kind);
}

void TemplateKindRegistry::RegisterWindowOpener(TemplateKind kind, TemplateWindowOpener* opener)
{
    SetKindEntry(windowOpeners, kind, opener);
}

TemplateWindowOpener* TemplateKindRegistry::WindowOpener(TemplateKind kind) const
{
    return KindEntry(windowOpeners, kind);
}

std::unique_ptr<Template> TemplateKindRegistry::Make(TemplateKind kind, Base& base) const
{
    // Checked before the factory lookup so that a kind outside 1-5 and 10 yields null, not a
    // kept-lines placeholder.
    if (RegistrySlot(kind) < 0)
        return nullptr;
    if (TemplateFactory* factory = Factory(kind))
        return factory(base);
    // The nothrow new gives null when allocation fails, which matches the factory contract.
    if (kind == TemplateKind::Card)
        return std::unique_ptr<Template>(new (std::nothrow) KeptCardTemplate(base));
    return std::unique_ptr<Template>(new (std::nothrow) KeptKindTemplate(kind, base));
}

}  // namespace vek
