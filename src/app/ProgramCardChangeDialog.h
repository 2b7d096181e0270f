// ProgramCardChangeDialog: the change-cards dialog of the analysis windows, opened for a card window.
#pragma once

namespace vek {

// Registers the CardChangeDialog service of the editors: the transform dialog in its card-window
// form (no date rows, no duplicate) for a card window's working copy, and the transform and aggregate
// dialogs in their full form for lines of the base. Called by RegisterApplicationServices.
void RegisterCardChangeDialog();

}  // namespace vek
