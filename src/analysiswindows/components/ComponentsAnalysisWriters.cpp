// ComponentsAnalysisWindow's writers: the "<VEK-Components" result (ComponentsXmlResult).
#include "analysiswindows/components/ComponentsAnalysisWindow.h"

#include <vector>

#include "analysis/components/ComponentsXmlResult.h"

namespace vek {

void ComponentsAnalysisWindow::WriteXml(TextWriter& writer)
{
    // The rows and columns as the grid shows them.
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < RowCount(); ++row)
        rows.push_back(NodeOfRow(row));
    std::vector<int32_t> kinds;
    for (int32_t kind : ColumnKinds()) {
        if (kind != kTitleColumn)
            kinds.push_back(kind);
    }
    WriteComponentsXml(writer, ComponentsXmlSource{*shownTemplate, Engine(), GetExportOptions(), Title(), rows, kinds});
}

}  // namespace vek
