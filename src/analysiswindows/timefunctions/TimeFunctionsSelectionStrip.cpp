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
#include "model/selections/Selection.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

namespace {

// Where the strip's rows stand on the selection row's page: the dates and below them the dimensions
// under the row's name and value popups, the text matches under the column options.
constexpr Rect kStripDatesFrame{108, 6, 120, 250};
constexpr Rect kStripDimensionsFrame{142, 6, 154, 250};
constexpr Rect kStripTextsFrame{108, 270, 120, 470};

std::string SelectionKeyLines(const SelectionTexts& texts)
{
    TextWriter writer;
    writer.SetLineEnd("\n");
    texts.Write(writer, 'V');
    return std::string(writer.BufferedBytes());
}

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
    std::string lines = SelectionKeyLines(edited);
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
    stripBaseline = SelectionKeyLines(taken);
    CreateDateRows(kStripDatesFrame, text::kFromDate);
    InitCompactStrip(kStripDimensionsFrame, kStripFirstCompactItem);
    CreateTextRows(kStripTextsFrame);
    LoadDimensionStrip(stripSelection.get());
}

CommandTarget* TimeFunctionsWindow::TargetChanged(CommandTarget* target, int32_t code)
{
    // A strip row left: its text is committed, and the row computes from it.
    (void)StoreStripSelection();
    return GraphWindow::TargetChanged(target, code);
}

}  // namespace vek
