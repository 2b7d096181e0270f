// KindTable: the one table of the kinds of templates and of the document windows that show them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vek {

// Kinds of templates (nodes of a base's template tree).
enum class TemplateKind : int32_t {
    Group = 0,
    Cards = 1,
    Lines = 2,
    Components = 3,
    TimeFunctions = 4,
    ComponentFunctions = 5,
    Subset = 6,
    Card = 10,
};

// Kinds of document windows. A kind that shows a template has the template kind's row in the table.
enum class DocumentKind : int32_t {
    CardsAnalysis = 1,
    LinesAnalysis = 2,
    ComponentsAnalysis = 3,
    TimeFunctions = 4,
    ComponentFunctions = 5,
    Subset = 6,
    BaseStatus = 8,
    BaseInfo = 9,
    Card = 10,
    DimensionEditor = 11,
    DimensionImportSetup = 12,
    WebUsers = 13,
    Authorizations = 14,
    TimeScale = 15,
    Macro = 16,
    SaveSetup = 17,
    ImportSetup = 18,
    XmlInterface = 19,
};

// One kind: a template kind, the window kind that shows it, or both. Texts are null (letters 0,
// text numbers 0) where the kind has none.
struct KindRow {
    std::optional<TemplateKind> templateKind;
    std::optional<DocumentKind> windowKind;
    const char* typeName;  // in template lists ("Cards", "Time Functions"); "" for templates without one
    const char* webCode;   // of web paths and link texts ("cards", "comps"; "templates" for the rest)
    const char* xmlWord;   // of the XML interface's template types ("timefunctions")
    char letter;           // opens a stored definition ("#C")
    const char* logName;   // of the operation log's window lines ("cards analysis")
    int32_t titleText;     // the text number of the window kind's title (analysis kinds)
};

// Every row, template kinds first in the order of their numbers.
std::span<const KindRow> KindRows();
// The row of a template kind, of a window kind; null for a kind without one.
const KindRow* FindTemplateKindRow(TemplateKind kind);
const KindRow* FindWindowKindRow(DocumentKind kind);
// The window kind that shows a template kind, and the template kind a window kind shows; nothing for
// a kind without the other.
std::optional<DocumentKind> WindowKindOfTemplate(TemplateKind kind);
std::optional<TemplateKind> TemplateKindOfWindow(DocumentKind kind);

}  // namespace vek
