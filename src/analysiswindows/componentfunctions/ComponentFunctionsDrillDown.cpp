// ComponentFunctionsWindow's drill-down: the analysis behind one cell, opened by a double click or by
// the drill tool with the breakdown chosen from its list, and the drill links of the web pages' value
// cells.
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/LevelTreeDrill.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/TemplateFromWindow.h"
#include "docwindows/html/HtmlTableWriter.h"
#include "docwindows/table/GridHeaderView.h"
#include "docwindows/table/GridBodyView.h"
#include "drawing/TextLayout.h"
#include "foundation/streams/LinkCode.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/MenuRequest.h"
#include "gui/controls/PopupMenu.h"
#include "model/base/Base.h"
#include "platform/events/InputEvent.h"
#include "model/templates/KindTable.h"

namespace vek {

namespace {

// Drill settings below this break down nothing; from it on, setting - kFunctionsFirstBreakdown is a dimension.
constexpr int32_t kFunctionsFirstBreakdown = 2;
constexpr int32_t kFunctionsDimensionLimit = 32;
// Below this a value counts as zero: no link leads to lines that add up to nothing.
constexpr double kNegligibleDrillValue = 5.2e-7;

// The value modes whose cells are the lines behind them (counts, sums, averages and the like) without
// a breakdown, and with one those a components analysis shows.
constexpr std::array<int32_t, 10> kLinesModes{0, 1, 3, 4, 6, 8, 9, 10, 11, 12};
constexpr std::array<int32_t, 4> kComponentsModes{0, 1, 3, 4};
// A dimension's name in the breakdown list stands where the menu puts its own texts, after the room of
// its check mark, with a margin after it.
constexpr int32_t kBreakdownTextInset = 18;
constexpr int32_t kBreakdownTextMargin = 8;

template <size_t N>
bool FunctionsModeIn(const std::array<int32_t, N>& modes, int32_t mode)
{
    for (int32_t listed : modes) {
        if (listed == mode)
            return true;
    }
    return false;
}

std::string FunctionsLinkCode(const char* name)
{
    String code;
    code.AssignCStr(name != nullptr ? name : "");
    MakeLinkCode(code);
    return std::string(code.View());
}

}  // namespace

TemplateKind ComponentFunctionsDrillKind(ComponentFunctionColumnKind column, int32_t drillSetting, int32_t valueMode)
{
    const bool breakdown = drillSetting >= kFunctionsFirstBreakdown;
    if (column == ComponentFunctionColumnKind::Formula)
        return breakdown ? TemplateKind::ComponentFunctions : TemplateKind::TimeFunctions;
    if (!breakdown)
        return FunctionsModeIn(kLinesModes, valueMode) ? TemplateKind::Lines : TemplateKind::TimeFunctions;
    return FunctionsModeIn(kComponentsModes, valueMode) ? TemplateKind::Components : TemplateKind::ComponentFunctions;
}

int32_t ComponentFunctionsWindow::GetDrillSetting() const
{
    const int32_t dimension = drillSetting - kFunctionsFirstBreakdown;
    if (dimension < 0 || dimension >= kFunctionsDimensionLimit || !shownTemplate->GetBase().DimensionHasComponents(dimension))
        return 0;
    return drillSetting;
}

std::unique_ptr<Template> ComponentFunctionsWindow::MakeDrillTemplate(int32_t row, int32_t column, int32_t setting) const
{
    const ComponentFunctionColumnDefinition* drilled = ColumnOfGridKind(KindOfColumn(column));
    if (drilled == nullptr || column <= 0)
        return nullptr;
    const int32_t node = NodeOfRow(row);
    // The row's component narrows every selection taken over (nothing for the top row and no row).
    const std::string path = node > 0 ? DrillPath(node, false) : std::string();
    // The levels of a breakdown: one level over the dimension chosen.
    LevelDefinition levels;
    if (setting >= kFunctionsFirstBreakdown) {
        levels.levelCount = 1;
        levels.dimension[0] = setting - kFunctionsFirstBreakdown;
    }
    const std::string name = std::string(drilled->NameCStr() != nullptr ? drilled->NameCStr() : "");
    const int32_t mode =
        drilled->IsSelection() ? static_cast<const ComponentFunctionSelectionDefinition&>(*drilled).ValueMode() : 0;
    Base& base = shownTemplate->GetBase();

    switch (ComponentFunctionsDrillKind(drilled->Kind(), setting, mode)) {
    case TemplateKind::Lines:
        // The template's own drill: the lines of the column's selection, value field and mode.
        return shownTemplate->MakeDerivedTemplate(FunctionsLinkCode(drilled->NameCStr()) + ":" + path);
    case TemplateKind::TimeFunctions:
        if (drilled->IsFormula()) {
            // The copy with every column the formula uses, drilled again on that formula: its time
            // functions under the same name.
            std::unique_ptr<Template> copy = shownTemplate->MakeDerivedTemplate(name + ":" + path);
            // A window that shows such a copy already gives the time functions at once.
            if (dynamic_cast<ComponentFunctionsTemplate*>(copy.get()) == nullptr)
                return copy;
            return copy->MakeDerivedTemplate(name + ":");
        } else {
            const auto& from = static_cast<const ComponentFunctionSelectionDefinition&>(*drilled);
            auto trend = std::make_unique<TimeFunctionsTemplate>(base);
            trend->ApplyKindDefaults();
            trend->SetName(from.Title());
            TimeFunctionSelectionDefinition& made = trend->AppendSelectionRow(from.NameCStr());
            made.Selection().Assign(from.Selection());
            String title;
            ApplyDrillPath(made.Selection(), title, ShownDefinition(), path);
            made.SetValueField(from.ValueField());
            made.SetValueMode(mode);
            made.SetLabel(from.LabelCStr());
            return trend;
        }
    case TemplateKind::Components: {
        const auto& from = static_cast<const ComponentFunctionSelectionDefinition&>(*drilled);
        auto components = std::make_unique<ComponentsTemplate>(base);
        components->ApplyKindDefaults();
        components->SetName(from.Title());
        components->Levels() = levels;
        components->Selection().Assign(from.Selection());
        String title;
        ApplyDrillPath(components->Selection(), title, ShownDefinition(), path);
        components->valueField = from.ValueField();
        return components;
    }
    case TemplateKind::ComponentFunctions: {
        if (drilled->IsFormula()) {
            std::unique_ptr<Template> copy = shownTemplate->MakeDerivedTemplate(name + ":" + path);
            if (auto* functions = dynamic_cast<ComponentFunctionsTemplate*>(copy.get()))
                functions->Levels() = levels;
            return copy;
        }
        const auto& from = static_cast<const ComponentFunctionSelectionDefinition&>(*drilled);
        auto functions = std::make_unique<ComponentFunctionsTemplate>(base);
        functions->ApplyKindDefaults();
        functions->SetName(from.Title());
        functions->Levels() = levels;
        ComponentFunctionSelectionDefinition& made = functions->AppendSelectionColumn(from.NameCStr());
        made.CopySelectionColumnFrom(from);
        made.SetLabel(from.LabelCStr());
        made.Display() = from.Display();
        made.Display().visible = true;
        String title;
        ApplyDrillPath(made.Selection(), title, ShownDefinition(), path);
        return functions;
    }
    default:
        return nullptr;
    }
}

bool ComponentFunctionsWindow::DrillDown(int32_t row, int32_t column, int32_t setting)
{
    std::unique_ptr<Template> made = MakeDrillTemplate(row, column, setting);
    if (made == nullptr)
        return false;
    // The new analysis is the window's until the user stores it.
    return OpenAnalysisFromWindow(*this, std::move(made));
}

void ComponentFunctionsWindow::DoubleClickCell(int32_t row, int32_t column)
{
    if (column > 0 && row >= 0)
        (void)DrillDown(row, column, GetDrillSetting());
}

void ComponentFunctionsWindow::ClickCell(InputEvent& event, int32_t row, int32_t column, int32_t tool)
{
    if (tool == kDrillTool && column > 0 && row >= 0) {
        ChooseDrill(event, row, column);
        return;
    }
    LevelTreeWindow::ClickCell(event, row, column, tool);
}

void ComponentFunctionsWindow::ChooseDrill(InputEvent& event, int32_t row, int32_t column)
{
    Pane* pane = row >= 0 ? static_cast<Pane*>(BodyView()) : static_cast<Pane*>(HeaderView());
    if (pane == nullptr)
        return;
    // The list opens once the click is over: it stays open for a choice by click or by keys, where the
    // click's own release (the command key still held) would have closed it at once.
    InputEvent released = event;
    while (released.WaitMouseStillDown()) {
    }
    InputEvent at = event;
    at.anyButton = 0;
    const int32_t chosen = TrackPaneDrag(*pane, kBreakdownMenu, at, GetDrillSetting());
    if (chosen >= 0)
        (void)DrillWithBreakdown(row, column, chosen);
}

bool ComponentFunctionsWindow::DrillWithBreakdown(int32_t row, int32_t column, int32_t item)
{
    SetDrillSetting(item);
    return DrillDown(row, column, GetDrillSetting());
}

void ComponentFunctionsWindow::HandleMessage(MenuRequest& record)
{
    if (record.messageKind != kBreakdownMenu) {
        LevelTreeWindow::HandleMessage(record);
        return;
    }
    const Base& base = shownTemplate->GetBase();
    const int32_t lastDimension = std::min(base.DimsInUse(), kFunctionsDimensionLimit - 1);
    // Item 2 + d is dimension d, so that an item is the drill setting it chooses. The commands are the
    // dimensions' default names; each is drawn with its own singular name.
    if (record.phase == 0) {
        AddMenuCommand(record, text::kNoBreakdown, false);
        for (int32_t d = 0; d <= lastDimension; ++d)
            AddMenuCommand(record, text::kDimensionName0 + d, d == 0);
        return;
    }
    const int32_t dimension = record.index - kFunctionsFirstBreakdown;
    if (dimension < 0 || dimension > lastDimension)
        return;  // "No breakdown" is the menu's own text; the choice is TrackPaneDrag's answer
    String name;
    base.DimensionSingularName(dimension, name);
    if (record.phase == 1) {
        record.ownerDrawn = 1;
        record.enabled = base.DimensionHasComponents(dimension) ? 1 : 0;
        record.width = kBreakdownTextInset + MeasureTextWidth(name.CStr(), name.Length()) + kBreakdownTextMargin;
    } else if (record.phase == 2) {
        Rect text = record.itemRect;
        text.left = ClampCoordinate(text.left + kBreakdownTextInset);
        DrawTextInRect(text, name.View());
    }
}

void ComponentFunctionsWindow::WriteHtmlValueCell(HtmlTableWriter& html, TextWriter& writer, int32_t row, int32_t column,
                                                  const HtmlCell& cell, std::string_view pageAddress)
{
    const int32_t kind = KindOfColumn(column);
    const int32_t node = NodeOfRow(row);
    const ComponentFunctionColumnDefinition* defined = ColumnOfGridKind(kind);
    const bool link = Web().WritingDrillLinks() && WebLinksAllowed() && node >= 0 && defined != nullptr &&
                      std::fabs(NodeValue(node, kind)) >= kNegligibleDrillValue;
    if (link) {
        // The prefix is the link code of the column's name: the drill of
        // ComponentFunctionsTemplate::MakeDerivedTemplate.
        WriteDrillLinkStart(writer, node, FunctionsLinkCode(defined->NameCStr()), pageAddress);
    }
    html.WriteCell(cell);
    if (link)
        writer.PutText("</a>");
}

}  // namespace vek
