// ComponentsChartHook: where the components window gets the drawer of its chart view.
#include "analysiswindows/components/ComponentsAnalysisWindow.h"

namespace vek {

ComponentsChartView::~ComponentsChartView() = default;

// No chart yet: the chart view draws nothing and takes no clicks.
std::unique_ptr<ComponentsChartView> MakeComponentsChartView(ComponentsAnalysisWindow&) { return nullptr; }

}  // namespace vek
