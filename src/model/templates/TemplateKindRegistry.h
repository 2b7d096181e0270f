// TemplateKindRegistry: the template factories of the analysis kinds, registered by the analysis layer.
#pragma once

#include <array>
#include <memory>

#include "foundation/services/Service.h"
#include "model/templates/Template.h"

namespace vek {

class TemplateWindowLink;
class TextWriter;

// A maker of a new template of one kind for a base, outside the tree; null when memory runs short.
using TemplateFactory = std::unique_ptr<Template>(Base& base);
// A writer of a template's computed result as the XML interface answers a template request: computes
// the template and writes its result element; false for a template not of the kind's class.
using TemplateXmlResultWriter = bool(Template& node, TextWriter& writer);
// The window layer's opener of a new window of a template of one kind (TemplateTree::Open's flags);
// null when none is made.
using TemplateWindowOpener = TemplateWindowLink*(Template& node, int32_t flags);

// Which template class stands for each analysis kind (1-5) and for the card layout (10). The model
// knows the kinds only by number; the analysis layer, which defines their template classes, registers
// one registry at start-up (Service<TemplateKindRegistry>). A kind without a factory, and every kind
// while nobody registered (the headless registry is empty), is made as a KeptKindTemplate (the card
// layout as a KeptCardTemplate), which keeps the kind's own key lines as read: a program without the
// analysis layer loses no byte of a template.
class TemplateKindRegistry {
public:
    // Gives the kind its factory (null takes it back); kinds other than 1-5 and 10 are passed over.
    void Register(TemplateKind kind, TemplateFactory* factory);
    // The factory registered for the kind, or null.
    [[nodiscard]] TemplateFactory* Factory(TemplateKind kind) const;
    // Gives the kind its XML result writer (null takes it back), and the one registered, or null: a
    // kind without one has no result to answer with.
    void RegisterXmlResult(TemplateKind kind, TemplateXmlResultWriter* writer);
    [[nodiscard]] TemplateXmlResultWriter* XmlResult(TemplateKind kind) const;
    // Gives the kind the opener of its window (the window layer, at start-up; null takes it back),
    // and the one registered, or null: a kind without one has no window yet, nor web pages.
    void RegisterWindowOpener(TemplateKind kind, TemplateWindowOpener* opener);
    [[nodiscard]] TemplateWindowOpener* WindowOpener(TemplateKind kind) const;
    // A new template of the kind for the base: the registered factory's, else the kept-lines
    // placeholder. Null for kinds other than 1-5 and 10 or when memory runs short.
    [[nodiscard]] std::unique_ptr<Template> Make(TemplateKind kind, Base& base) const;

private:
    std::array<TemplateFactory*, 6> factories{};
    std::array<TemplateXmlResultWriter*, 6> xmlResults{};
    std::array<TemplateWindowOpener*, 6> windowOpeners{};
};

template <>
TemplateKindRegistry& Service<TemplateKindRegistry>::Headless();

}  // namespace vek
