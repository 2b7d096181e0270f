// LinesXmlResult: the "<VEK-Lines" result of a lines computation, written without a display.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vek {

class LinesComputation;
class LinesTemplate;
class Template;
class TextWriter;
struct ExportOptions;

// What the result is written from: the template shown (its selection and notes), the computation's
// last run, the export options, the title, the shown column kinds in column order and the order the
// line rows are shown in (result rows; empty: the computed order) with the balance accumulated in
// that order.
struct LinesXmlSource {
    const LinesTemplate& shown;
    const LinesComputation& engine;
    const ExportOptions& options;
    std::string_view title;
    std::span<const int32_t> columns;
    std::span<const int32_t> lineOrder;
    std::span<const double> orderBalances;
};

// The "<VEK-Lines" result (no declaration): the title with "wintitle", the notes with "notes", the
// selection with "definition", the statistics with "headers" and the line rows with "datarows".
void WriteLinesXml(TextWriter& writer, const LinesXmlSource& source);

// Computes the template as a window of it would, and writes its result under the template's export
// options: the XML interface's answer to a template request. False for a template that is not of the
// lines class (nothing written).
[[nodiscard]] bool WriteLinesTemplateXmlResult(Template& node, TextWriter& writer);

}  // namespace vek
