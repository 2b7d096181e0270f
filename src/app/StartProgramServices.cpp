// StartProgramServices: the display-free services, then the GUI's and the application's.
#include "app/StartProgramServices.h"

#include "analysiswindows/AnalysisWindows.h"
#include "app/ApplicationServices.h"
#include "editors/dimension/DimensionEditorServices.h"
#include "foundation/services/HeapMemory.h"
#include "gui/GuiServices.h"
#include "startup/StartServices.h"

namespace vek {

namespace {

// The tables of an analysis window over a million rows (a web page's hidden window among them): made
// ready in the background, so that the first computation after the start takes no fresh memory.
constexpr std::size_t kPreparedTableBytes = std::size_t(256) << 20;

}  // namespace

void StartProgramServices()
{
    StartServices();
    Service<HeapMemory>::Get().PrepareTables(kPreparedTableBytes);
    RegisterGuiServices();
    RegisterApplicationServices();
    RegisterEditorServices();
    RegisterAnalysisWindows();
}

}  // namespace vek
