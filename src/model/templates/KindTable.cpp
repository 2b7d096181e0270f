// KindTable: the rows of the kinds and the look-ups every layer reads them through.
#include "model/templates/KindTable.h"

namespace vek {

namespace {

// The text number of rows whose window kind has no title text: the group, Subset, Card and every
// window-only row.
constexpr int32_t kNoTitle = 0;

// Template kinds, their windows and what names them. Subset (6) and the card layout (10) are
// stored under their letters and shown by their editors; the other window kinds show no template.
constexpr KindRow kKindRows[] = {
    {TemplateKind::Group, std::nullopt, "", "templates", nullptr, 0, nullptr, kNoTitle},
    {TemplateKind::Cards, DocumentKind::CardsAnalysis, "Cards", "cards", "cards", 'C', "cards analysis", 2547},
    {TemplateKind::Lines, DocumentKind::LinesAnalysis, "Lines", "lines", "lines", 'L', "lines analysis", 2548},
    {TemplateKind::Components, DocumentKind::ComponentsAnalysis, "Components", "comps", "components", 'P',
     "components analysis", 2549},
    {TemplateKind::TimeFunctions, DocumentKind::TimeFunctions, "Time Functions", "tfunc", "timefunctions", 'T',
     "time functions", 2550},
    {TemplateKind::ComponentFunctions, DocumentKind::ComponentFunctions, "Component Functions", "cfunc",
     "componentfunctions", 'R', "component functions", 2551},
    {TemplateKind::Subset, DocumentKind::Subset, "", "templates", nullptr, 'S', "subset", kNoTitle},
    {TemplateKind::Card, DocumentKind::Card, "", "templates", nullptr, 'K', "card", kNoTitle},
    {std::nullopt, DocumentKind::BaseStatus, "", "", nullptr, 0, nullptr, kNoTitle},
    {std::nullopt, DocumentKind::BaseInfo, "", "", nullptr, 0, "base info", kNoTitle},
    {std::nullopt, DocumentKind::DimensionEditor, "", "", nullptr, 0, "dimension editor", kNoTitle},
    {std::nullopt, DocumentKind::DimensionImportSetup, "", "", nullptr, 0, "dimension import setup", kNoTitle},
    {std::nullopt, DocumentKind::WebUsers, "", "", nullptr, 0, "web users", kNoTitle},
    {std::nullopt, DocumentKind::Authorizations, "", "", nullptr, 0, nullptr, kNoTitle},
    {std::nullopt, DocumentKind::TimeScale, "", "", nullptr, 0, nullptr, kNoTitle},
    {std::nullopt, DocumentKind::Macro, "", "", nullptr, 0, nullptr, kNoTitle},
    {std::nullopt, DocumentKind::SaveSetup, "", "", nullptr, 0, "save setup", kNoTitle},
    {std::nullopt, DocumentKind::ImportSetup, "", "", nullptr, 0, "import setup", kNoTitle},
    {std::nullopt, DocumentKind::XmlInterface, "", "", nullptr, 0, nullptr, kNoTitle},
};

}  // namespace

// Look-ups take the first matching row, so each template kind and each window kind must stand in
// one row only.
std::span<const KindRow> KindRows() { return kKindRows; }

const KindRow* FindTemplateKindRow(TemplateKind kind)
{
    // A row without a template kind never matches, because an empty optional compares unequal to
    // any value. Group, for example, finds the first row.
    for (const KindRow& row : kKindRows) {
        if (row.templateKind == kind)
            return &row;
    }
    return nullptr;
}

const KindRow* FindWindowKindRow(DocumentKind kind)
{
    // Subset (6) finds the row that also holds TemplateKind::Subset. BaseStatus finds a row whose
    // template kind is empty.
    for (const KindRow& row : kKindRows) {
        if (row.windowKind == kind)
            return &row;
    }
    return nullptr;
}

std::optional<DocumentKind> WindowKindOfTemplate(TemplateKind kind)
{
    const KindRow* row = FindTemplateKindRow(kind);
    // Two cases give nothing: no row, and a row without a window kind. For example, Group finds
    // its row, but that row's windowKind is empty, so the result is nullopt.
    return row != nullptr ? row->windowKind : std::nullopt;
}

std::optional<TemplateKind> TemplateKindOfWindow(DocumentKind kind)
{
    const KindRow* row = FindWindowKindRow(kind);
    // A window kind that shows no template, BaseInfo say, finds its row with an empty templateKind
    // and gives nullopt. CardsAnalysis gives TemplateKind::Cards.
    return row != nullptr ? row->templateKind : std::nullopt;
}

}  // namespace vek
