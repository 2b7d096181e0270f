// TableWindow: the result's state (out of date or not) and the calculate button that shows it.
#include "docwindows/table/TableWindow.h"

#include "gui/PushButton.h"

namespace vek {

namespace {

bool automaticRecalculation = true;

}  // namespace

void TableWindow::SetAutomaticRecalculation(bool on) { automaticRecalculation = on; }
bool TableWindow::AutomaticRecalculation() { return automaticRecalculation; }

void TableWindow::MarkOutOfDate()
{
    if (automaticRecalculation)
        outOfDate = true;
    if (!resultStale && rowCount > 0)
        InvalidateGrid();
    resultStale = true;
    EnableCalculateButton();
}

void TableWindow::RecalculateAfterChange()
{
    MarkOutOfDate();
    if (automaticRecalculation)
        recalculateWhenIdle = true;
}

void TableWindow::EnableCalculateButton()
{
    if (PushButton* button = CalculateButton())
        button->SetEnabled(true);
}

bool TableWindow::RecalculateIfNeeded(bool force)
{
    // A forced run computes even when the result is up to date: the commands that force it (the
    // button, the card commands, a command text's "calculate") act on what the base holds now.
    if (!outOfDate && !force)
        return false;
    outOfDate = false;
    resultStale = false;
    recalculateWhenIdle = false;
    computedOnce = true;
    subsetsChanged = false;
    // Disabled before the run: a run that fails or is cancelled marks the result out of date again,
    // which enables the button once more.
    if (PushButton* button = CalculateButton())
        button->SetEnabled(false);
    Compute();
    return true;
}

}  // namespace vek
