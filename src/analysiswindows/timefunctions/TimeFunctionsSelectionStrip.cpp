// TimeFunctionsWindow's dimension strip: a selection row's page shows the row's selection in the
// window's strip (its dates, the dimensions that carry a condition with the popup that adds one, and
// the card-title, line-text and notes matches). The strip edits a working copy compiled from the
// row's texts; what it changes is written back into the row, so that the template's texts stay the
// master.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <string>
#include <utility>

#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "docwindows/strip/DimensionStrip.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextWriter.h"
#include "gui/FormLayout.h"
#include "model/selections/Selection.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

namespace {

// Where the strip's rows stand on the selection row's page, right of the chart's popups (the page's
// other columns fill its height): the dates and below them the dimensions, the text matches beside
// them. Page coordinates: the page's origin is added when the rows are made.
constexpr int32_t kStripLeft = 580;
constexpr int32_t kStripWidth = 170;
constexpr int32_t kStripDatesTop = 6;
constexpr int32_t kStripDimensionsTop = 46;
constexpr int32_t kStripTextsLeft = 760;
constexpr int32_t kStripRowHeight = 12;

}  // namespace

TimeFunctionSelectionDefinition* TimeFunctionsWindow::StripRow() const
{
    // The row the strip was loaded for, while the template still holds it.
    for (const auto& row : shownTemplate->Rows()) {
        if (row.get() == stripDefinition && row->IsSelection())
            return static_cast<TimeFunctionSelectionDefinition*>(row.get());
    }
    return nullptr;
}

bool TimeFunctionsWindow::StoreStripSelection()
{
    TimeFunctionSelectionDefinition* row = StripRow();
    if (row == nullptr || stripSelection == nullptr)
        return false;
    SelectionTexts edited(shownTemplate->GetBase());
    edited.Capture(*stripSelection);
    std::string lines = edited.KeyLines('V');
    // Only what the strip changed goes back: a row read or pasted meanwhile keeps its own lines.
    if (lines == stripBaseline)
        return false;
    stripBaseline = std::move(lines);
    row->Selection().Capture(*stripSelection);
    Commit();
    Web().Forget();
    MarkOutOfDate();
    return true;
}

void TimeFunctionsWindow::LoadSelectionStrip()
{
    const auto& rows = shownTemplate->Rows();
    const TimeFunctionRowDefinition* current =
        PanelPage() == kSelectionRowPage && currentRow >= 0 && currentRow < int32_t(rows.size()) &&
                rows[size_t(currentRow)]->IsSelection()
            ? rows[size_t(currentRow)].get()
            : nullptr;
    if (current != nullptr && current == stripDefinition && StripRow() != nullptr && stripSelection != nullptr)
        return;
    // What the strip showed goes back into its row before it shows another or goes.
    (void)StoreStripSelection();
    LoadDimensionStrip(nullptr);
    ClearDimensionStrip();
    stripSelection.reset();
    stripDefinition = nullptr;
    stripBaseline.clear();
    if (current == nullptr)
        return;
    stripDefinition = current;
    const TimeFunctionSelectionDefinition& row = *StripRow();
    stripSelection = std::make_unique<Selection>(shownTemplate->GetBase(), nullptr);
    stripSelection->ApplyTexts(row.Selection());
    SelectionTexts taken(shownTemplate->GetBase());
    taken.Capture(*stripSelection);
    stripBaseline = taken.KeyLines('V');
    const auto frameAt = [this](int32_t left, int32_t top) {
        FormLayout place = PageLayout();
        place.Column(left, kStripWidth, top);
        return RectOf(place.Row(kStripRowHeight));
    };
    CreateDateRows(frameAt(kStripLeft, kStripDatesTop), text::kFromDate);
    InitCompactStrip(frameAt(kStripLeft, kStripDimensionsTop), kStripFirstCompactItem);
    CreateTextRows(frameAt(kStripTextsLeft, kStripDatesTop));
    LoadDimensionStrip(stripSelection.get());
}

CommandTarget* TimeFunctionsWindow::TargetChanged(CommandTarget* target, int32_t code)
{
    // A strip row left: its text is committed, and the row computes from it.
    (void)StoreStripSelection();
    return GraphWindow::TargetChanged(target, code);
}

}  // namespace vek
