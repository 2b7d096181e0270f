// ComponentsAnalysisWindow: sorting by a column, drilling into a cell's lines, new analyses from the
// window and its cells, and the drill links of web pages.
#include "analysiswindows/components/ComponentsAnalysisWindow.h"

#include <cmath>

#include "analysis/LevelTree.h"
#include "analysis/LevelTreeDrill.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/components/ComponentsXmlResult.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysiswindows/TemplateFromWindow.h"
#include "docwindows/html/HtmlTableWriter.h"
#include "foundation/messages/TextIds.h"
#include "gui/MenuRequest.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/selections/ComponentSelection.h"
#include "model/selections/Selection.h"
#include "model/selections/SelectionTexts.h"
#include "text/TableOptions.h"

namespace vek {

namespace {

// Value orders of "DEFCBA" come in pairs that turn each other over: D-A, E-B, F-C.
constexpr int32_t kValueSortOrderCount = 6;
// The order a column sorts by when it starts to: falling.
constexpr int32_t kFirstValueOrder = 0;
// Below this a value counts as zero: no link leads to lines that add up to nothing.
constexpr double kNegligible = 5.2e-7;
// The grid menu's commands of new analyses (3141 the submenu; 3142-3145 cards, lines, time
// functions, component functions) and their kinds.
constexpr int32_t kNewAnalysisFirst = 3141;
constexpr int32_t kNewAnalysisLast = 3145;

}  // namespace

std::string ComponentsAnalysisWindow::HtmlColumnSortLink(int32_t column) const
{
    const int32_t kind = KindOfColumn(column) == kTitleColumn ? kTitleColumn : ValueKindOfColumnKind(KindOfColumn(column));
    std::string link;
    if (kind == kTitleColumn) {
        link += '-';
        link += ItemDisplayCode(shownTemplate->sortItemDisplay);
        return link;
    }
    if (kind < 0 || kind >= kLevelValueKindCount)
        return link;
    int32_t order = kFirstValueOrder;
    if (shownTemplate->sortValueField == kind)
        order = kValueSortOrderCount - 1 - shownTemplate->sortValueOrder;
    link += LevelValueKindLetter(kind);
    link += ValueSortCode(order);
    return link;
}

void ComponentsAnalysisWindow::SortByKind(int32_t kind)
{
    kind = ValueKindOfColumnKind(kind);
    ComponentsTemplate& settings = *shownTemplate;
    if (kind == kTitleColumn || kind < 0) {
        settings.sortValueField = -1;
    } else if (settings.sortValueField == kind) {
        settings.sortValueOrder = kValueSortOrderCount - 1 - settings.sortValueOrder;
    } else {
        settings.sortValueField = kind;
        settings.sortValueOrder = kFirstValueOrder;
    }
    CommitSettings();
}

int32_t ComponentsAnalysisWindow::ClickColumnSortArea(InputEvent&, ColumnHeader& column)
{
    SortByKind(KindOfColumn(column.Index()));
    return 1;
}

void ComponentsAnalysisWindow::SetColumnShown(int32_t kind, bool shown)
{
    if (kind < 0 || kind >= kLevelValueKindCount || shownTemplate->Columns()[size_t(kind)].shown == shown)
        return;
    shownTemplate->Columns()[size_t(kind)].shown = shown;
    // A hidden sort column sorts no more.
    if (!shown && shownTemplate->sortValueField == kind)
        shownTemplate->sortValueField = -1;
    CommitSettings();
}

std::unique_ptr<Template> ComponentsAnalysisWindow::MakeTemplateFromCell(int32_t row, int32_t kind) const
{
    kind = ValueKindOfColumnKind(kind);
    const int32_t node = NodeOfRow(row);
    if (node < 0 || kind < 0 || kind >= kLevelValueKindCount)
        return nullptr;
    std::string drill(1, LevelValueKindLetter(kind));
    drill += ':';
    drill += DrillPath(node, false);
    std::unique_ptr<Template> made = shownTemplate->MakeDerivedTemplate(drill);
    // The levels' dimensions take the row's selection by the combining rule of the window's rows; the
    // period and the value conditions stay as the value kind set them.
    if (auto* lines = dynamic_cast<LinesTemplate*>(made.get())) {
        SelectionTexts built(shownTemplate->GetBase());
        RowSelection(node, ComponentsShownRowValues(*shownTemplate, Engine(), node, kind), built);
        const LevelDefinition& levels = ShownDefinition();
        for (int32_t level = 0; level < levels.levelCount; ++level) {
            const int32_t d = levels.dimension[size_t(level)];
            ConstHeapText text = built.DimensionText(d);
            lines->Selection().SetDimensionText(d, text);
        }
    }
    return made;
}

void ComponentsAnalysisWindow::RowSelection(int32_t node, RowValues values, SelectionTexts& out) const
{
    out.Assign(shownTemplate->Selection());
    Selection compiled(shownTemplate->GetBase(), SelectionSubsets());
    compiled.ApplyTexts(shownTemplate->Selection(), OperandReport::Quiet);
    BuildDrillSelection(out, node, compiled.Components().Admitted(), values);
}

bool ComponentsAnalysisWindow::OpenTemplateFromCell(int32_t row, int32_t kind)
{
    std::unique_ptr<Template> made = MakeTemplateFromCell(row, kind);
    if (made == nullptr)
        return false;
    return OpenAnalysisFromWindow(*this, std::move(made));
}

void ComponentsAnalysisWindow::DoubleClickCell(int32_t row, int32_t column)
{
    const int32_t kind = ValueKindOfColumnKind(KindOfColumn(column));
    if (kind >= 0 && kind < kLevelValueKindCount)
        (void)OpenTemplateFromCell(row, kind);
}

void ComponentsAnalysisWindow::ClickCell(InputEvent& event, int32_t row, int32_t column, int32_t tool)
{
    const int32_t kind = ValueKindOfColumnKind(KindOfColumn(column));
    if (tool == kDrillTool && kind >= 0 && kind < kLevelValueKindCount) {
        (void)OpenTemplateFromCell(row, kind);
        return;
    }
    LevelTreeWindow::ClickCell(event, row, column, tool);
}

bool ComponentsAnalysisWindow::ContextCommand(int32_t command, GridCell at)
{
    if (command >= kNewAnalysisFirst && command <= kNewAnalysisLast)
        contextRow = at.row;
    const bool taken = LevelTreeWindow::ContextCommand(command, at);
    contextRow = -1;
    return taken;
}

bool ComponentsAnalysisWindow::OpenAnalysisOfKind(TemplateKind kind)
{
    std::unique_ptr<Template> made = MakeTemplateFromWindowSelection(WindowSubsets(), *shownTemplate, shownTemplate->Selection(), kind);
    auto* analysisTemplate = dynamic_cast<AnalysisTemplate*>(made.get());
    if (analysisTemplate == nullptr)
        return false;
    // From a row, the new analysis takes the lines of that row: its drill path narrows the selection.
    const int32_t node = NodeOfRow(contextRow);
    if (node > 0) {
        SelectionTexts narrowed(shownTemplate->GetBase());
        RowSelection(node, RowValues::Own, narrowed);
        analysisTemplate->TakeSelection(narrowed);
    }
    if (auto* components = dynamic_cast<ComponentsTemplate*>(made.get())) {
        components->Levels() = ShownDefinition();
        components->Columns() = shownTemplate->Columns();
        components->valueField = shownTemplate->valueField;
    }
    return OpenAnalysisFromWindow(*this, std::move(made));
}

void ComponentsAnalysisWindow::WriteHtmlValueCell(HtmlTableWriter& html, TextWriter& writer, int32_t row, int32_t column,
                                                  const HtmlCell& cell, std::string_view pageAddress)
{
    const int32_t columnKind = KindOfColumn(column);
    const int32_t kind = ValueKindOfColumnKind(columnKind);
    const int32_t node = NodeOfRow(row);
    const bool link = Web().WritingDrillLinks() && WebLinksAllowed() && node >= 0 && kind >= 0 && kind < kLevelValueKindCount &&
                      std::fabs(NodeValue(node, columnKind)) >= kNegligible;
    if (link) {
        // The prefix is the value kind's letter: the drill of ComponentsTemplate::MakeDerivedTemplate.
        WriteDrillLinkStart(writer, node, std::string(1, LevelValueKindLetter(kind)), pageAddress);
    }
    html.WriteCell(cell);
    if (link)
        writer.PutText("</a>");
}

}  // namespace vek
