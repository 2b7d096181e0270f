// ComponentsXmlResult: the "<VEK-Components" result of a components computation, and the values and
// texts its rows show, written without a display.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vek {

class ComponentsComputation;
class ComponentsTemplate;
class Template;
class TextWriter;
struct ComponentValues;
struct ExportOptions;
enum class RowValues : int32_t;

// The values a row shows in a column of the value kind: its own lines' while it is expanded and the
// column does not ask for totals (the template's sublevels flag), else its own and its descendants'.
RowValues ComponentsShownRowValues(const ComponentsTemplate& shown, const ComponentsComputation& engine, int32_t row,
                                   int32_t kind);
const ComponentValues& ComponentsShownValues(const ComponentsTemplate& shown, const ComponentsComputation& engine,
                                             int32_t row, int32_t kind);
double ComponentsShownValue(const ComponentsTemplate& shown, const ComponentsComputation& engine, int32_t row,
                            int32_t kind);
// The text of a value as its column writes it: the counts as whole numbers, the other kinds with the
// column's decimals code ("0123456FTM"); empty outside the kinds.
std::string FormatComponentsValue(const ComponentsTemplate& shown, double value, int32_t kind);

// What the result is written from: the template shown, the computation's last run, the export
// options, the title, the rows shown (tree rows in display order) and the shown value kinds in
// column order.
struct ComponentsXmlSource {
    const ComponentsTemplate& shown;
    const ComponentsComputation& engine;
    const ExportOptions& options;
    std::string_view title;
    std::span<const int32_t> rows;
    std::span<const int32_t> kinds;
};

// The "<VEK-Components" result (no declaration): the title with the option "wintitle", the notes with
// "notes", the selection with "definition", the value field for a base of several, the rows with
// "datarows".
void WriteComponentsXml(TextWriter& writer, const ComponentsXmlSource& source);

// Computes the template as a window of it would and writes its result under the template's export
// options: the XML interface's answer to a template request. False for a template that is not of the
// components class (nothing written).
[[nodiscard]] bool WriteComponentsTemplateXmlResult(Template& node, TextWriter& writer);

}  // namespace vek
