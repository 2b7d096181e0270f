// TimeFunctionsWindow's dimension strip: a selection row's page shows the row's selection in the
// window's strip (its dates, the dimensions that carry a condition with the popup that adds one, the
// subset row under them, the card-title, line-text and notes matches and a value condition per value
// field). The strip edits a working copy compiled from the
// row's texts; what it changes is written back into the row, so that the template's texts stay the
// master.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <string>
#include <utility>

#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "docwindows/strip/DimensionStrip.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextWriter.h"
#include "gui/FormLayout.h"
#include "gui/StaticText.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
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
// The subset row stands this far under the top of the last dimension row's frame.
constexpr int32_t kSubsetRowGap = 21;
// The value-condition rows follow the three text-match rows; their captions take this much width.
constexpr int32_t kStripRowPitch = 17;
constexpr int32_t kValueRowsTop = kStripDatesTop + 3 * kStripRowPitch;
constexpr int32_t kValueCaptionWidth = 60;
// The items of the subset row and of the first value-condition row.
constexpr int32_t kSubsetRowItem = 61;
constexpr int32_t kFirstValueRowItem = 37;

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
    // The subset row compiles what it is given straight into the working copy's formula; the text it
    // shows then (normalized) is the selection's subset text, which is what the row stores.
    if (SubsetSelectorRow* subset = StripRows() != nullptr ? StripRows()->SubsetRow() : nullptr) {
        const std::string_view shown = subset->Text();
        const char* kept = stripSelection->SubsetText();
        if (shown != std::string_view(kept != nullptr ? kept : "")) {
            String text;
            text.AssignBytes(shown);
            stripSelection->SetSubsetText(text, OperandReport::Quiet);
        }
    }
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
    DestroyValueConditionRows();
    stripSelection.reset();
    stripDefinition = nullptr;
    stripBaseline.clear();
    if (current == nullptr)
        return;
    stripDefinition = current;
    const TimeFunctionSelectionDefinition& row = *StripRow();
    // The window's own subsets are names the subset row may use.
    stripSelection = std::make_unique<Selection>(shownTemplate->GetBase(), SelectionSubsets());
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
    CreateSubsetRow(frameAt(kStripLeft, kStripDimensionsTop + kSubsetRowGap), kSubsetRowItem);
    Base& base = shownTemplate->GetBase();
    FormLayout values = PageLayout();
    values.Column(kStripTextsLeft, kStripWidth, kValueRowsTop);
    values.SetLabelWidth(kValueCaptionWidth);
    for (int32_t v = 0; v < base.ValueCount() && v < kMaxValueCount; ++v) {
        String name;
        base.GetValueFieldName(v, name);
        auto* caption = new StaticText(*this, values.Label(kStripRowHeight), true);
        caption->SetTextString(name.CStr());
        auto* field = new TextField(*this, values.Field(kStripRowHeight, 0), kFirstValueRowItem + v, true, true);
        ConstHeapText condition = stripSelection->ValueText(v);
        field->SetText(condition != nullptr ? condition : "");
        valueConditionLabels.push_back(caption);
        valueConditionRows.push_back(field);
    }
    LoadDimensionStrip(stripSelection.get());
}

void TimeFunctionsWindow::DestroyValueConditionRows()
{
    for (TextField* row : valueConditionRows)
        delete row;
    for (StaticText* caption : valueConditionLabels)
        delete caption;
    valueConditionRows.clear();
    valueConditionLabels.clear();
}

TextField* TimeFunctionsWindow::ValueConditionRow(int32_t field) const
{
    return field >= 0 && field < int32_t(valueConditionRows.size()) ? valueConditionRows[size_t(field)] : nullptr;
}

CommandTarget* TimeFunctionsWindow::FormatControlText(String& text, Control& control)
{
    for (size_t v = 0; stripSelection != nullptr && v < valueConditionRows.size(); ++v) {
        if (&control != static_cast<Control*>(valueConditionRows[v]))
            continue;
        // Compiled into the working copy, which gives the text back as it keeps it.
        stripSelection->SetValueText(int32_t(v), text);
        return this;
    }
    return GraphWindow::FormatControlText(text, control);
}

CommandTarget* TimeFunctionsWindow::TargetChanged(CommandTarget* target, int32_t code)
{
    // A strip row left: its text is committed, and the row computes from it.
    (void)StoreStripSelection();
    return GraphWindow::TargetChanged(target, code);
}

}  // namespace vek
