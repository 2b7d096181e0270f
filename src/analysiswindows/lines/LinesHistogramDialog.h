// LinesHistogramDialog: the modal dialog that shows the histogram of a lines window's chosen value
// field, zoomed by dragging across it.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/dialogs/Dialog.h"

namespace vek {

class ChartPane;
class LinesComputation;
class LinesHistogramChart;
struct ChartHit;
struct InputEvent;

// 340 × 220, titled "Histogram", its plot from 20, 10 to 320, 177 and a default button "Close" (707).
// Dragging across the plot zooms to the dragged values; a click with the option key goes back to the
// range before (a beep when there is none).
class LinesHistogramDialog final : public Dialog {
public:
    LinesHistogramDialog(Window* parent, const LinesComputation& computation);
    ~LinesHistogramDialog() override;

    // Builds, runs and closes the dialog.
    static void Run(Window* parent, const LinesComputation& computation);

    LinesHistogramChart& Chart() { return *chart; }

private:
    void PlotPressed(const ChartHit& hit, InputEvent& event);

    std::unique_ptr<LinesHistogramChart> chart;
    ChartPane* pane = nullptr;
};

}  // namespace vek
