// ComponentFunctionsXmlResult: the "<VEK-ComponentFunctions" result of a component-functions
// computation, and the values and texts its cells show, written without a display.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vek {

class ComponentFunctionsComputation;
class ComponentFunctionsTemplate;
class Template;
class TextWriter;
struct ExportOptions;

// The value a row shows in shown column k: its own lines' while the row is expanded and the column
// does not ask for totals (its "c" switch), else its own and its descendants'.
double ComponentFunctionsShownValue(const ComponentFunctionsComputation& engine, int32_t row, int32_t k);
// The text of that value as its cell shows it, with the column's decimals ("0123456FTM").
std::string ComponentFunctionsCellText(const ComponentFunctionsComputation& engine, int32_t row, int32_t k);

// What the result is written from: the template shown, the computation's last run, the export
// options, the title and the rows shown (tree rows in display order).
struct ComponentFunctionsXmlSource {
    const ComponentFunctionsTemplate& shown;
    const ComponentFunctionsComputation& engine;
    const ExportOptions& options;
    std::string_view title;
    std::span<const int32_t> rows;
};

// The result:
//   <VEK-ComponentFunctions title="...">   title only with the option "wintitle"; then an empty line
//   <notes> ... </notes>                   option "notes" and notes present
//   <component code="" text="" host="">    per shown row (the three attributes also when empty); a
//                                          dimension root's row: root="its label" (left out when empty)
//   <column name="title">text</column>     per shown column, its cell's text escaped
//   </component>                           and an empty line
//   </VEK-ComponentFunctions>
// The definition has no element form for this kind: the option "definition" adds nothing.
void WriteComponentFunctionsXml(TextWriter& writer, const ComponentFunctionsXmlSource& source);

// Computes the template as a window of it would and writes its result under the template's export
// options: the XML interface's answer to a template request. False for a template that is not of the
// component-functions class (nothing written).
[[nodiscard]] bool WriteComponentFunctionsTemplateXmlResult(Template& node, TextWriter& writer);

}  // namespace vek
