// ComponentsAnalysisWindow's writers: the "<VEK-Components" result.
#include "analysiswindows/components/ComponentsAnalysisWindow.h"

#include "analysis/LevelTree.h"
#include "analysis/components/ComponentsTemplate.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/dimensions/Component.h"

namespace vek {

namespace {

constexpr const char* kComponentsRoot = "VEK-Components";

}  // namespace

// The result, in the shared frame of the XML results:
//   <VEK-Components title="...">          the title when exported
//   <notes>...</notes>, the selection      when the export asks for them
//   <valuefield num="n" name="..."/>       only for a base of several value fields
//   <component code="" text="" host="">    per visible row, in grid order; a dimension root's row
//     <period>...</period>                   has root="its label" in place of code, text and host
//   </component>                           one element per shown value column with a cell text
//   </VEK-Components>
void ComponentsAnalysisWindow::WriteXml(TextWriter& writer)
{
    WriteXmlStart(writer, kComponentsRoot);
    Base& base = shownTemplate->GetBase();
    if (base.ValueCount() > 1) {
        String name;
        base.GetValueFieldName(shownTemplate->valueField, name);
        writer.PutText("<valuefield");
        writer.PutIntAttribute("num", shownTemplate->valueField);
        writer.PutAttributeAllowEmpty("name", name.CStr());
        writer.PutText("/>");
        writer.EndRow();
    }
    if (GetExportOptions().dataRows) {
        for (int32_t row = 0; row < RowCount() && !IsErrorPending(); ++row) {
            const int32_t node = NodeOfRow(row);
            FormatRowCells(row);
            const Component* component = base.ComponentAt(Node(node).component);
            writer.PutText("<component");
            if (component == nullptr || component->IsRoot()) {
                const std::string label = NodeLabel(node);
                if (!label.empty())
                    writer.PutAttribute("root", label.c_str());
            } else {
                writer.PutAttributeAllowEmpty("code", component->code != nullptr ? component->code : "");
                writer.PutAttributeAllowEmpty("text", component->text != nullptr ? component->text : "");
                writer.PutAttributeAllowEmpty("host", component->host != nullptr ? component->host : "");
            }
            writer.PutText(">");
            writer.EndRow();
            for (int32_t kind : ColumnKinds()) {
                const ColumnHeader* column = ColumnOfKind(kind);
                if (kind == kTitleColumn || column == nullptr || column->cell.text.empty())
                    continue;
                const char* name = LevelValueKindName(kind);
                writer.PutText("<");
                writer.PutText(name);
                writer.PutText(">");
                writer.PutEscapedText(column->cell.text.c_str());
                writer.PutText("</");
                writer.PutText(name);
                writer.PutText(">");
                writer.EndRow();
            }
            writer.PutText("</component>");
            writer.EndRow();
        }
    }
    WriteXmlEnd(writer, kComponentsRoot);
}

}  // namespace vek
