// TimeFunctionsXmlResult: the "<VEK-TimeFunctions" result of a time-functions computation, written
// without a display.
#pragma once

#include <span>
#include <string_view>

#include "analysis/timefunctions/TimeFunctionsResultTable.h"

namespace vek {

class Template;
class TextWriter;
struct ExportOptions;

// What the result is written from: the period table, the export options, the title and the period
// index of each grid row in grid order (TimeFunctionsGridRows).
struct TimeFunctionsXmlSource {
    TimeFunctionsResultView table;
    const ExportOptions& options;
    std::string_view title;
    std::span<const int32_t> rows;
};

// The result:
//   <VEK-TimeFunctions title="...">        title only with the option "wintitle"; then an empty line
//   <notes> ... </notes>                   option "notes" and notes present
//   <before date="start">                  the opening row (option "headers"), or
//   <period name="label">                  a period or the totals row (option "datarows")
//   <column name="title">text</column>     per function column, its cell's text escaped
//   </period> or </before>                 and an empty line
//   </VEK-TimeFunctions>
// The rows' selections have no element form: the option "definition" adds nothing. With neither
// "datarows" nor "headers" only the root (and the notes) is written.
void WriteTimeFunctionsXml(TextWriter& writer, const TimeFunctionsXmlSource& source);

// Computes the template as its window would and writes its result under the template's export
// options: the XML interface's answer to a template request. False for a template that is not of the
// time-functions class (nothing written).
[[nodiscard]] bool WriteTimeFunctionsTemplateXmlResult(Template& node, TextWriter& writer);

}  // namespace vek
