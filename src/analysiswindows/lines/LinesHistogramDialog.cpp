// LinesHistogramDialog: the histogram in its dialog, and its zoom by dragging.
#include "analysiswindows/lines/LinesHistogramDialog.h"

#include <algorithm>

#include "analysiswindows/lines/LinesHistogramChart.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/DisplayServices.h"
#include "gui/PushButton.h"
#include "gui/charts/ChartPane.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

constexpr int16_t kHistogramDialogWidth = 340;
constexpr int16_t kHistogramDialogHeight = 220;
constexpr int32_t kHistogramPaneId = 1;
// A drag shorter than this is a click.
constexpr int32_t kHistogramDragSlop = 3;

}  // namespace

LinesHistogramDialog::LinesHistogramDialog(Window* parent, const LinesComputation& computation)
    : Dialog(kHistogramDialogWidth, kHistogramDialogHeight, DialogOwner{}, parent),
      chart(std::make_unique<LinesHistogramChart>(computation))
{
    SetTitleById(text::kHistogramTitle);
    // The close button carries the default command, so it ends RunModal.
    auto* close = new PushButton(*this, OriginSize{188, 244, 20, 80}, kDialogDefaultCommand);
    close->SetLabel(text::kClose);
    close->SetDefault(true);
    // The pane refers to the chart owned by chart, which lives as long as the dialog.
    pane = new ChartPane(*this, OriginSize{10, 20, 167, 300}, kHistogramPaneId, *chart);
    pane->SetHitHandler([this](const ChartHit& hit, InputEvent& event) { PlotPressed(hit, event); });
    FinishConstruction();
}

LinesHistogramDialog::~LinesHistogramDialog() { PrepareDestruction(); }

void LinesHistogramDialog::PlotPressed(const ChartHit&, InputEvent& event)
{
    // An option-click only steps back through the zoom history.
    if (event.option != 0) {
        if (chart->ZoomBack())
            pane->ChartChanged();
        else
            Beep();
        return;
    }
    const int32_t start = event.point.h;
    int32_t last = start;
    // Tracks until the button is released; last is the final horizontal position in pane
    // coordinates.
    while (event.WaitMouseStillDown())
        last = TrackedPointToLocal(*pane, event.point).h;
    // A movement under 3 pixels is a click and changes nothing.
    if (std::abs(last - start) < kHistogramDragSlop)
        return;
    // The ends are ordered, then turned into values; a range ZoomTo refuses beeps.
    if (chart->ZoomTo(chart->ValueAtX(std::min(start, last)), chart->ValueAtX(std::max(start, last))))
        pane->ChartChanged();
    else
        Beep();
}

void LinesHistogramDialog::Run(Window* parent, const LinesComputation& computation)
{
    // The dialog lives on the stack, so it is destroyed as soon as RunModal returns.
    LinesHistogramDialog dialog(parent, computation);
    dialog.RunModal();
}

}  // namespace vek
