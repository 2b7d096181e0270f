// CardsAnalysisWindow: storing the window into a cards template (the template dialogs).
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include "analysis/cards/CardsTemplate.h"
#include "analysiswindows/TemplateFromWindow.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/OptionLetters.h"
#include "model/base/Base.h"

namespace vek {

// The generic part is stored first. Only a cards template then takes the settings and, unless it
// is the shown template, a copy of the shown selection; the shown template already holds that
// selection, since EditedSelection edits it in place.
void CardsAnalysisWindow::StoreInTemplate(Template& target)
{
    AnalysisWindow::StoreInTemplate(target);
    auto* stored = dynamic_cast<CardsTemplate*>(&target);
    if (stored == nullptr)
        return;
    // The settings are a copy, so writing the grid widths into it leaves the engine's settings
    // unchanged.
    CardsSettings settings = Engine().Settings();
    // The widths as the user left them in the grid.
    for (int32_t kind : ColumnKinds()) {
        if (const ColumnHeader* column = ColumnOfKind(kind))
            settings.columns[size_t(kind)].width = column->Width();
    }
    stored->Settings() = settings;
    if (stored != shownTemplate)
        stored->Selection().Assign(shownTemplate->Selection());
}

// A template that is not a cards template gets nullptr and leaves the shown template as it was.
AnalysisTemplate* CardsAnalysisWindow::ShowTemplate(Template& saved)
{
    auto* cards = dynamic_cast<CardsTemplate*>(&saved);
    if (cards == nullptr)
        return nullptr;
    shownTemplate = cards;
    analysis.ShowTemplate(*cards);
    return cards;
}

const SelectionTexts& CardsAnalysisWindow::ShownSelection() const { return shownTemplate->Selection(); }

SelectionTexts* CardsAnalysisWindow::EditedSelection() { return &shownTemplate->Selection(); }

void CardsAnalysisWindow::WriteSelectionBlockEnd(TextWriter& writer) const
{
    writer.PutText("VZ");
    writer.PutSeparator();
    writer.PutChar('D');
    const Base& base = shownTemplate->GetBase();
    // The letter is derived from the decimals of value field 0. '0' is written instead when the
    // base has no value fields or no letter is found.
    const char letter = base.ValueCount() > 0 ? DigitFtmCodeLetter(Settings().ValueDecimals(base, 0)) : 0;
    writer.PutChar(uint8_t(letter != 0 ? letter : '0'));
    writer.EndRow();
}

bool CardsAnalysisWindow::OpenAnalysisOfKind(TemplateKind kind)
{
    return OpenAnalysisFromWindow(*this, MakeTemplateFromCardsWindow(*this, kind));
}

}  // namespace vek
