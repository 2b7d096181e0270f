// CardsAnalysisWindow: storing the window into a cards template (the template dialogs).
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include "analysis/cards/CardsTemplate.h"
#include "analysiswindows/TemplateFromWindow.h"

namespace vek {

void CardsAnalysisWindow::StoreInTemplate(Template& target)
{
    TableWindow::StoreInTemplate(target);
    auto* stored = dynamic_cast<CardsTemplate*>(&target);
    if (stored == nullptr)
        return;
    CardsSettings settings = Engine().Settings();
    // The widths as the user left them in the grid.
    for (int32_t kind : columnKinds) {
        if (const ColumnHeader* column = columnOfKind[size_t(kind)])
            settings.columns[size_t(kind)].width = column->Width();
    }
    stored->Settings() = settings;
    if (stored != shownTemplate)
        stored->Selection().Assign(shownTemplate->Selection());
}

bool CardsAnalysisWindow::AdoptTemplate(Template& saved)
{
    auto* cards = dynamic_cast<CardsTemplate*>(&saved);
    if (cards == nullptr || &cards->GetBase() != &shownTemplate->GetBase())
        return false;
    shownTemplate = cards;
    analysis.ShowTemplate(*cards);
    return DocumentWindow::AdoptTemplate(saved);
}

bool CardsAnalysisWindow::OpenAnalysisOfKind(TemplateKind kind)
{
    return OpenAnalysisFromWindow(*this, MakeTemplateFromCardsWindow(*this, kind));
}

}  // namespace vek
