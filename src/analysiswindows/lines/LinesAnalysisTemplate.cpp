// LinesAnalysisWindow: storing the window into a lines template, new analyses from the window, and the
// drills from a statistic cell and from the chart.
#include "analysiswindows/lines/LinesAnalysisWindow.h"

#include "analysis/lines/LinesTemplate.h"
#include "analysiswindows/TemplateFromWindow.h"
#include "analysiswindows/lines/LinesHistogramDialog.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/cards/Card.h"
#include "model/links/BaseLinkRegistry.h"

namespace vek {

void LinesAnalysisWindow::StoreInTemplate(Template& target)
{
    // Base settings are stored first; the lines part is written only into a LinesTemplate.
    AnalysisWindow::StoreInTemplate(target);
    auto* stored = dynamic_cast<LinesTemplate*>(&target);
    if (stored == nullptr)
        return;
    LinesSettings settings = Settings();
    for (int32_t kind : ColumnKinds()) {
        // Only shown columns take their current width, while hidden ones keep the width stored
        // before.
        if (const ColumnHeader* column = ColumnOfKind(kind))
            settings.columns[size_t(kind)].width = column->Width();
    }
    settings.view = ViewMode();
    stored->Settings() = settings;
    stored->ChartFlags() = ChartFlagsOfGraphOptions(ChartOptions());
    // The selection is copied only into another template, since the shown one already holds it.
    if (stored != shownTemplate)
        stored->Selection().Assign(shownTemplate->Selection());
}

bool LinesAnalysisWindow::OpenAnalysisOfKind(TemplateKind kind)
{
    return OpenAnalysisFromWindow(*this, MakeTemplateFromLinesWindow(*this, kind));
}

void LinesAnalysisWindow::DoubleClickCell(int32_t row, int32_t column)
{
    if (row < 0 || row >= RowCount())
        return;
    // A statistics row drills only from a value column, into a template of that statistic, field
    // and the clicked value.
    if (row < Engine().StatisticsRowCount()) {
        const int32_t field = LinesValueFieldOfColumn(KindOfColumn(column));
        if (field < 0)
            return;
        const double clicked = LinesStatisticValue(Engine(), field, StatisticOfRow(row));
        (void)OpenAnalysisFromWindow(*this, MakeLinesTemplateOfStatistic(*this, StatisticOfRow(row), field, clicked));
        return;
    }
    Base& base = shownTemplate->GetBase();
    // ResultRow maps the shown row through the sort order to the engine's row.
    const LinesResultRow result = Engine().RowAt(ResultRow(row));
    Card* card = base.CardAt(result.card);
    if (card == nullptr)
        return;
    // The line's place in its card, counted from 1 through the card's groups.
    int32_t place = 0;
    int32_t linePlace = 0;
    // The outer loop stops once the line is found; if it never is, linePlace stays 0 and the card
    // opens with that place. A card with groups of 2 and 3 lines whose line is second in the
    // second group gives place 4.
    for (const CardGroup* g = base.FirstGroup(card); g != nullptr && linePlace == 0; g = base.NextGroup(g)) {
        for (const CardLine* l = base.FirstLine(g); l != nullptr; l = base.NextLine(l)) {
            ++place;
            if (l->index == result.line) {
                linePlace = place;
                break;
            }
        }
    }
    Service<NoteLinkServices>::Get().OpenCardWindow(base, *card, linePlace);
}

void LinesAnalysisWindow::ClickChartPlot(Point point)
{
    const auto [from, to] = DatesAtPoint(point);
    // A from-date of 0 means no dates lie under the point, so nothing opens.
    if (from == 0)
        return;
    (void)OpenAnalysisFromWindow(*this, MakeCardsTemplateOfDates(*this, from, to));
}

void LinesAnalysisWindow::ShowHistogram()
{
    // Recalculated first when out of date, so the histogram reads a current engine.
    if (IsOutOfDate())
        (void)RecalculateIfNeeded(false);
    LinesHistogramDialog::Run(this, Engine());
}

}  // namespace vek
