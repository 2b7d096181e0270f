// XmlResultWriting: the pieces every kind's XML-like result file writes alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/messages/ExportSeparators.h"

namespace vek {

class Base;
class Template;
class TextWriter;
struct ExportOptions;
struct LevelRow;

// The forms of numbers and dates in force while a result is written, whichever road writes it (an
// export, the XML interface): programs read it, so "." without grouping and ISO dates whatever the
// display shows, but a separator the template's export options set explicitly. Put back at the end.
class XmlResultForms {
public:
    explicit XmlResultForms(const ExportOptions& options);

private:
    ScopedExportSeparators separators;
};

// "<root", the attribute "title" when the options ask for the window title and there is one, ">" and
// the line end.
void WriteXmlResultRoot(TextWriter& writer, const char* root, const ExportOptions& options, std::string_view title);
// "</root>" and the line end.
void WriteXmlResultEnd(TextWriter& writer, const char* root);
// "<element>", the text with markup escaped, "</element>" and the line end.
void WriteXmlTextElement(TextWriter& writer, std::string_view element, const char* text);
// The title of a template's result written without its window: the template's path name, or for an
// untitled template the title its kind's first window would have ("Cards analysis 1").
std::string XmlResultTitle(const Template& shown, int32_t kindTitleText);
// A level row's "<component" start tag: a dimension root's row label as "root" (left out when
// empty), any other component's "code", "text" and "host" (each written even when empty); then ">"
// and the line end.
void WriteXmlComponentStart(TextWriter& writer, const Base& base, const LevelRow& row);

}  // namespace vek
