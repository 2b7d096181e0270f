// CardsXmlResult: the "<VEK-Cards" result of a cards computation, written without a display.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vek {

class CardsComputation;
class CardsTemplate;
class Template;
class TextWriter;
struct ExportOptions;

// What the result is written from: the template shown (its selection and notes), the computation's
// last run, the export options, the title and the shown column kinds in column order.
struct CardsXmlSource {
    const CardsTemplate& shown;
    const CardsComputation& engine;
    const ExportOptions& options;
    std::string_view title;
    std::span<const int32_t> columns;
};

// The "<VEK-Cards" result (no declaration): the title with the option "wintitle", the notes with
// "notes", the selection with "definition", the rows with "datarows".
void WriteCardsXml(TextWriter& writer, const CardsXmlSource& source);

// Computes the template as a window of it would, and writes its result under the template's export
// options: the XML interface's answer to a template request, alike with and without windows. False
// for a template that is not of the cards class (nothing written).
[[nodiscard]] bool WriteCardsTemplateXmlResult(Template& node, TextWriter& writer);

}  // namespace vek
