// ProgressBarHost: progress through the dialog's bar.
#include "analysiswindows/batch/ProgressBarHost.h"

#include "gui/dialogs/ProgressBar.h"

namespace vek {

ProgressBarHost::~ProgressBarHost() = default;

// Only progress goes to the bar. Cancel checks, run ends, sorting and comparisons still reach the
// inner host.
void ProgressBarHost::StartProgress(int32_t total) { bar.Start(total); }
void ProgressBarHost::StepProgress() { bar.Advance(1); }
void ProgressBarHost::StepProgressBy(int64_t steps) { bar.Advance(steps); }
void ProgressBarHost::EndProgress() { bar.Finish(); }

}  // namespace vek
