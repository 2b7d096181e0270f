// TimeFunctionsWindow's dimension strip: a selection row's page shows the row's selection in the
// window's strip (its dates, the dimensions that carry a condition with the popup that adds one, the
// subset row under them, the card-title, line-text and notes matches and a value condition per value
// field). The strip edits a working copy compiled from the
// row's texts; what it changes is written back into the row, so that the template's texts stay the
// master.
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/AnalysisSelectionPage.h"
#include "docwindows/controls/DateExpressionField.h"
#include "docwindows/controls/SelectorRow.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "docwindows/strip/DimensionStrip.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextWriter.h"
#include "gui/FormLayout.h"
#include "drawing/TextStyle.h"
#include "gui/StaticText.h"
#include "gui/containers/GroupBox.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/selections/Selection.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

namespace {

// The strip's rows stand in one column of the page's selection group (group coordinates), 17 pixels
// apart: first the dimensions that carry a condition with the popup that adds one and the subset row
// under them, then, each beside its caption, the dates, the card-title, line-text and notes matches
// and a value condition per value field, which move down as dimensions are added.
constexpr int32_t kStripRowsLeft = 4;
constexpr int32_t kStripRowsTop = 2;
constexpr int32_t kStripRowHeight = 12;
// The subset row stands this far under the top of the last dimension row's frame, and the captioned
// rows this far under the subset row's.
constexpr int32_t kSubsetRowGap = 21;
// A caption takes at most this part (in fifths) of the column.
constexpr int32_t kCaptionFifths = 3;
// What the add popup needs beside its dimension's name: its edges and its arrow.
constexpr int32_t kAddPopupChrome = 22;
// The captioned rows: the two dates and the three text matches before the value conditions.
constexpr size_t kCaptionedStripRows = 5;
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
    // The group's rows are made as it stands unscrolled; it scrolls them again once they are all there.
    stripGroup->SetScrollable(false);
    const int32_t width = stripGroup->Bounds().Width() - 2 * kStripRowsLeft;
    Base& base = shownTemplate->GetBase();
    // One caption width for every row: the dimensions', the captioned rows' and the subset row's.
    std::vector<std::string> names = AnalysisSelectionPage::RowCaptions(base);
    const std::string subsetName = names.back();
    names.resize(kCaptionedStripRows);
    const int32_t values = std::min(base.ValueCount(), kMaxValueCount);
    for (int32_t v = 0; v < values; ++v) {
        String name;
        base.GetValueFieldName(v, name);
        names.emplace_back(name.View());
    }
    std::vector<std::string> measured = names;
    measured.push_back(subsetName);
    std::vector<std::string> dimensionNames;
    for (int32_t d = 0; d < base.DimsInUse(); ++d) {
        String name;
        base.GetFieldCaption(d + 1, name);
        dimensionNames.emplace_back(name.View());
    }
    const TextStyle style = GetPresetStyle(PresetStyle::Geneva10);
    const std::vector<std::string_view> captions(measured.begin(), measured.end());
    const std::vector<std::string_view> dimensions(dimensionNames.begin(), dimensionNames.end());
    // The add popup, a dimension's name with its arrow, stands where the last dimension's caption does.
    stripCaptionWidth = std::min(std::max(LabelWidth(style, captions) + 2, LabelWidth(style, dimensions) + kAddPopupChrome),
                                 width * kCaptionFifths / 5);
    const int32_t indent = stripCaptionWidth + FormLayout::kLabelGap;

    const Rect top{int16_t(kStripRowsTop), int16_t(kStripRowsLeft), int16_t(kStripRowsTop + kStripRowHeight),
                   int16_t(kStripRowsLeft + width)};
    Rect subset = top;
    subset.top = int16_t(subset.top + kSubsetRowGap);
    subset.bottom = int16_t(subset.bottom + kSubsetRowGap);
    subset.left = int16_t(subset.left + indent);
    InitCompactStrip(top, kStripFirstCompactItem, stripCaptionWidth);
    CreateSubsetRow(subset, kSubsetRowItem);
    subsetCaption = new StaticText(*stripGroup, OriginSize{0, 0, int16_t(kStripRowHeight), int16_t(stripCaptionWidth)}, true);
    subsetCaption->SetTextString(subsetName.c_str());
    // PlaceStripRows puts the captioned rows under the dimensions.
    CreateDateRows(top, text::kFromDate);
    CreateTextRows(top);
    for (size_t i = 0; i < names.size(); ++i) {
        auto* caption = new StaticText(*stripGroup, OriginSize{0, 0, int16_t(kStripRowHeight), int16_t(stripCaptionWidth)}, true);
        caption->SetTextString(names[i].c_str());
        valueConditionLabels.push_back(caption);
        if (i < kCaptionedStripRows)
            continue;
        const int32_t v = int32_t(i - kCaptionedStripRows);
        auto* field = new TextField(*stripGroup, OriginSize{0, 0, int16_t(kStripRowHeight), int16_t(width)},
                                    kFirstValueRowItem + v, true, true);
        ConstHeapText condition = stripSelection->ValueText(v);
        field->SetText(condition != nullptr ? condition : "");
        valueConditionRows.push_back(field);
    }
    LoadDimensionStrip(stripSelection.get());
    placedDimensionRows = -1;
    PlaceStripRows();
    stripGroup->SetScrollable(true);
}

void TimeFunctionsWindow::PlaceStripRows()
{
    DimensionStripRows* rows = StripRows();
    if (rows == nullptr || stripGroup == nullptr || valueConditionLabels.size() < kCaptionedStripRows)
        return;
    const int32_t dimensions = rows->Layout().ShownCount();
    if (dimensions == placedDimensionRows)
        return;
    placedDimensionRows = dimensions;
    // Under the subset row, which stands under the last dimension row; as the group is scrolled.
    const int32_t width = stripGroup->Bounds().Width() - 2 * kStripRowsLeft;
    FormLayout place(-stripGroup->ScrollOffset(), 0, kStripRowStep);
    place.Column(kStripRowsLeft, width,
                 kStripRowsTop + kSubsetRowGap + kStripRowStep * std::max(dimensions - 1, 0) + kSubsetRowGap);
    place.SetLabelWidth(stripCaptionWidth);
    if (subsetCaption != nullptr) {
        OriginSize frame = place.Label(kStripRowHeight);
        frame.top = int16_t(frame.top - kSubsetRowGap);
        subsetCaption->SetFrame(frame);
    }
    for (size_t i = 0; i < valueConditionLabels.size(); ++i) {
        valueConditionLabels[i]->SetFrame(place.Label(kStripRowHeight));
        const OriginSize field = place.Field(kStripRowHeight, 0);
        Control* row = i < 2 ? static_cast<Control*>(rows->DateRow(int32_t(i)))
                       : i < kCaptionedStripRows
                           ? static_cast<Control*>(rows->TextRow(StripTextRow(int32_t(i) - 2)))
                           : static_cast<Control*>(valueConditionRows[i - kCaptionedStripRows]);
        if (row != nullptr)
            row->SetFrame(field);
    }
    stripGroup->ContentChanged();
}

CommandTarget* TimeFunctionsWindow::Notify(int32_t code)
{
    CommandTarget* answer = GraphWindow::Notify(code);
    // A dimension added in the strip (at a tick, once its popup is done) moves the rows under it.
    if (code == kNotifyTick)
        PlaceStripRows();
    return answer;
}

void TimeFunctionsWindow::DestroyValueConditionRows()
{
    for (TextField* row : valueConditionRows)
        delete row;
    for (StaticText* caption : valueConditionLabels)
        delete caption;
    delete subsetCaption;
    subsetCaption = nullptr;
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
