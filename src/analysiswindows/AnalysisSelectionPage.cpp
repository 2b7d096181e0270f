// AnalysisSelectionPage: the strip's rows, their captions and the value conditions over a working
// copy of a template's selection texts.
#include "analysiswindows/AnalysisSelectionPage.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "docwindows/DocumentWindow.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "docwindows/strip/DimensionStrip.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "drawing/TextStyle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/FormLayout.h"
#include "gui/StaticText.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/selections/Selection.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

namespace {

// The page's three columns, from its top left: the dimensions (a caption and the full strip's row,
// one a dimension, 17 pixels apart by dimension); the dates, the text matches and the subset; the
// value conditions. Each caption column is as wide as its widest caption.
constexpr int32_t kPageTop = 6;
constexpr int32_t kDimensionRowWidth = 110;
constexpr int32_t kTextRowWidth = 120;
constexpr int32_t kValueRowWidth = 70;
constexpr int32_t kColumnGap = 8;
constexpr int32_t kRowHeight = 12;
constexpr int32_t kMinimumCaptionWidth = 30;
// The captions of the text-match rows by field caption code (codes above 99 are texts by number).
constexpr int32_t kTextRowCaptions[3] = {65, 66, text::kNotesCaption};

// The rows beside the captions draw their frames outside them: the widest caption keeps that room
// besides, or its text runs into the frame (the Finnish "Viennin teksti").
int32_t CaptionWidth(const std::vector<std::string>& texts)
{
    std::vector<std::string_view> views(texts.begin(), texts.end());
    return std::max(kMinimumCaptionWidth,
                    LabelWidth(GetPresetStyle(PresetStyle::Geneva10), views) + TextField::kFrameOutset);
}

std::vector<std::string> DimensionCaptions(const Base& base)
{
    std::vector<std::string> names;
    String name;
    for (int32_t d = 0; d < 32; ++d) {
        base.GetFieldCaption(d + 1, name);
        names.emplace_back(name.View());
    }
    return names;
}

}  // namespace

std::vector<std::string> AnalysisSelectionPage::RowCaptions(const Base& base)
{
    std::vector<std::string> names{LoadText(text::kFromDate), LoadText(text::kToDate)};
    String name;
    for (int32_t code : kTextRowCaptions) {
        base.GetFieldCaption(code, name);
        names.emplace_back(name.View());
    }
    names.emplace_back(LoadText(text::kSubsetCondition));
    return names;
}

namespace {

std::vector<std::string> ValueCaptions(const Base& base)
{
    std::vector<std::string> names;
    String name;
    for (int32_t v = 0; v < base.ValueCount() && v < kMaxValueCount; ++v) {
        base.GetValueFieldName(v, name);
        names.emplace_back(name.View());
    }
    return names;
}

int32_t RowsColumnLeft(const Base& base)
{
    return CaptionWidth(DimensionCaptions(base)) + FormLayout::kLabelGap + kDimensionRowWidth + kColumnGap;
}

}  // namespace

int32_t AnalysisSelectionPage::ValueColumnLeft(const Base& base)
{
    return RowsColumnLeft(base) + CaptionWidth(RowCaptions(base)) + FormLayout::kLabelGap + kTextRowWidth + kColumnGap;
}

int32_t AnalysisSelectionPage::ValueColumnBottom(const Base& base)
{
    return kPageTop + kStripRowStep * int32_t(ValueCaptions(base).size());
}

AnalysisSelectionPage::AnalysisSelectionPage(DocumentWindow& owner, Base& shownBase, SubsetOperandList* windowSubsets)
    : window(owner), base(shownBase), subsets(windowSubsets)
{
}

AnalysisSelectionPage::~AnalysisSelectionPage() { Destroy(); }

void AnalysisSelectionPage::Show(SelectionTexts& texts, Point origin)
{
    (void)Hide();
    edited = &texts;
    Bind();
    Build(origin);
    window.LoadDimensionStrip(working.get());
}

void AnalysisSelectionPage::Bind()
{
    // The window's own subsets are names the subset row may use.
    working = std::make_unique<Selection>(base, subsets);
    working->ApplyTexts(*edited, OperandReport::Quiet);
    SelectionTexts taken(base);
    taken.Capture(*working);
    workingTaken = taken.KeyLines('V');
    editedTaken = edited->KeyLines('V');
}

void AnalysisSelectionPage::Build(Point origin)
{
    // The dimensions.
    const std::vector<std::string> dimensionNames = DimensionCaptions(base);
    FormLayout dimensions(origin.v, origin.h, kStripRowStep);
    const int32_t dimensionCaptions = CaptionWidth(dimensionNames);
    dimensions.Column(0, dimensionCaptions + FormLayout::kLabelGap + kDimensionRowWidth, kPageTop);
    dimensions.SetLabelWidth(dimensionCaptions);
    const OriginSize firstLabel = dimensions.Label(kRowHeight);
    const OriginSize firstField = dimensions.Field(kRowHeight, kDimensionRowWidth);
    window.ResetDimensionStrip(RectOf(firstField));
    for (int32_t d = 0; d < 32; ++d) {
        if (!base.DimensionHasComponents(d))
            continue;
        OriginSize frame = firstLabel;
        frame.top = ClampCoordinate(frame.top + kStripRowStep * d);
        auto* caption = new StaticText(window, frame, true);
        caption->SetTextString(dimensionNames[size_t(d)].c_str());
        captions.push_back(caption);
    }

    // The dates, the text matches and the subset.
    const std::vector<std::string> rowNames = RowCaptions(base);
    const int32_t rowCaptions = CaptionWidth(rowNames);
    const int32_t rowsLeft = RowsColumnLeft(base);
    FormLayout rows(origin.v, origin.h, kStripRowStep);
    rows.Column(rowsLeft, rowCaptions + FormLayout::kLabelGap + kTextRowWidth, kPageTop);
    rows.SetLabelWidth(rowCaptions);
    std::vector<OriginSize> fields;
    for (const std::string& caption : rowNames) {
        auto* label = new StaticText(window, rows.Label(kRowHeight), true);
        label->SetTextString(caption.c_str());
        captions.push_back(label);
        fields.push_back(rows.Field(kRowHeight, kTextRowWidth));
    }
    window.CreateDateRows(RectOf(fields[0]), text::kFromDate);
    window.CreateTextRows(RectOf(fields[2]));
    window.CreateSubsetRow(RectOf(fields[5]), kSubsetRowItem);

    // The value conditions, one a value field.
    const std::vector<std::string> valueNames = ValueCaptions(base);
    if (valueNames.empty())
        return;
    const int32_t valueCaptions = CaptionWidth(valueNames);
    FormLayout values(origin.v, origin.h, kStripRowStep);
    values.Column(ValueColumnLeft(base), valueCaptions + FormLayout::kLabelGap + kValueRowWidth, kPageTop);
    values.SetLabelWidth(valueCaptions);
    for (size_t v = 0; v < valueNames.size(); ++v) {
        auto* label = new StaticText(window, values.Label(kRowHeight), true);
        label->SetTextString(valueNames[v].c_str());
        captions.push_back(label);
        auto* field = new TextField(window, values.Field(kRowHeight, kValueRowWidth), kFirstValueRowItem + int32_t(v), true, true);
        ConstHeapText condition = working->ValueText(int32_t(v));
        field->SetText(condition != nullptr ? condition : "");
        valueRows.push_back(field);
    }
}

bool AnalysisSelectionPage::Capture()
{
    if (edited == nullptr || working == nullptr)
        return false;
    if (edited->KeyLines('V') != editedTaken) {
        // Changed elsewhere (a paste, a template taken over): that stands, and the rows show it.
        Reload();
        return false;
    }
    // The subset row compiles what it is given straight into the working copy's formula; the text it
    // shows then (normalized) is the selection's subset text.
    if (SubsetSelectorRow* subset = window.StripRows() != nullptr ? window.StripRows()->SubsetRow() : nullptr) {
        const std::string_view shown = subset->Text();
        const char* kept = working->SubsetText();
        if (shown != std::string_view(kept != nullptr ? kept : "")) {
            String text;
            text.AssignBytes(shown);
            working->SetSubsetText(text, OperandReport::Quiet);
        }
    }
    SelectionTexts captured(base);
    captured.Capture(*working);
    std::string lines = captured.KeyLines('V');
    if (lines == workingTaken)
        return false;
    workingTaken = std::move(lines);
    edited->Assign(captured);
    editedTaken = edited->KeyLines('V');
    return true;
}

void AnalysisSelectionPage::Reload()
{
    if (edited == nullptr)
        return;
    window.LoadDimensionStrip(nullptr);
    Bind();
    for (size_t v = 0; v < valueRows.size(); ++v) {
        ConstHeapText condition = working->ValueText(int32_t(v));
        valueRows[v]->SetText(condition != nullptr ? condition : "");
    }
    window.LoadDimensionStrip(working.get());
}

bool AnalysisSelectionPage::Hide()
{
    const bool changed = Capture();
    Destroy();
    return changed;
}

void AnalysisSelectionPage::Destroy()
{
    // The strip's rows point into the working copy, which goes last.
    window.LoadDimensionStrip(nullptr);
    window.ClearDimensionStrip();
    for (TextField* row : valueRows)
        delete row;
    for (StaticText* caption : captions)
        delete caption;
    valueRows.clear();
    captions.clear();
    working.reset();
    edited = nullptr;
    workingTaken.clear();
    editedTaken.clear();
}

bool AnalysisSelectionPage::FormatControlText(String& text, Control& control)
{
    for (size_t v = 0; working != nullptr && v < valueRows.size(); ++v) {
        if (&control != static_cast<Control*>(valueRows[v]))
            continue;
        // Compiled into the working copy, which gives the text back as it keeps it.
        working->SetValueText(int32_t(v), text);
        return true;
    }
    return false;
}

TextField* AnalysisSelectionPage::ValueConditionRow(int32_t field) const
{
    return field >= 0 && field < int32_t(valueRows.size()) ? valueRows[size_t(field)] : nullptr;
}

}  // namespace vek
