// FormLayout: rows at a pitch down columns, and label widths from their texts.
#include "gui/FormLayout.h"

#include <algorithm>
#include <vector>

#include "foundation/messages/LocalizedText.h"
#include "gui/DrawingRoutines.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"

namespace vek {

namespace {

OriginSize FormFrame(int32_t top, int32_t left, int32_t height, int32_t width)
{
    // Negative heights and widths become 0, so a Rest below its bottom or a field wider than the
    // column's rest gives an empty frame.
    return OriginSize{int16_t(top), int16_t(left), int16_t(std::max(height, 0)), int16_t(std::max(width, 0))};
}

}  // namespace

void FormLayout::Column(int32_t left, int32_t width, int32_t top)
{
    columnLeft = left;
    columnWidth = width;
    nextTop = top;
}

// Places the row at the current top, then moves down one pitch: with origin top 10, column top 20
// and pitch 24, the rows start at 30, then 54.
OriginSize FormLayout::Row(int32_t height)
{
    const OriginSize frame = FormFrame(originTop + nextTop, originLeft + columnLeft, height, columnWidth);
    nextTop += pitch;
    return frame;
}

// Does not move to the next row: the caller places every cell, then calls SkipRow. With a column
// 200 wide, 3 cells and gap 10, each cell is (200 - 20) / 3 = 60 wide and cell 2 starts 140 into
// the column; a count of 0 divides by 1.
OriginSize FormLayout::Cell(int32_t height, int32_t index, int32_t count, int32_t gap) const
{
    const int32_t width = (columnWidth - gap * (count - 1)) / std::max(count, 1);
    return FormFrame(originTop + nextTop, originLeft + columnLeft + index * (width + gap), height, width);
}

OriginSize FormLayout::Rest(int32_t bottom) const
{
    // The height is bottom minus the next row's top, 0 once the rows have passed `bottom`.
    return FormFrame(originTop + nextTop, originLeft + columnLeft, bottom - nextTop, columnWidth);
}

// Label leaves the row where it is and Field then moves on, so a row's Label is asked for before
// its Field.
OriginSize FormLayout::Label(int32_t height) const
{
    return FormFrame(originTop + nextTop, originLeft + columnLeft, height, labelWidth);
}

OriginSize FormLayout::Field(int32_t height, int32_t width)
{
    // With a column 200 wide and labels 60 wide, the field starts 64 into the column and is 136
    // wide when `width` is 0.
    const int32_t left = columnLeft + labelWidth + kLabelGap;
    const OriginSize frame =
        FormFrame(originTop + nextTop, originLeft + left, height, width > 0 ? width : columnWidth - labelWidth - kLabelGap);
    nextTop += pitch;
    return frame;
}

OriginSize FormLayout::FramedField(int32_t height, int32_t width)
{
    // The plain field's place, narrowed on both sides by the frame drawn around it.
    constexpr int32_t outset = TextField::kFrameOutset;
    OriginSize frame = Field(height, width);
    frame.left = int16_t(frame.left + outset);
    // An explicit width is only shifted; only the rest-of-column width loses the outset on both
    // sides.
    if (width <= 0)
        frame.width = int16_t(std::max(frame.width - 2 * outset, 0));
    return frame;
}

int32_t LabelWidth(const TextStyle& style, std::span<const std::string_view> texts)
{
    // No texts give 0.
    int32_t widest = 0;
    for (std::string_view text : texts)
        widest = std::max(widest, MeasureTextWidthInStyle(style, text));
    return widest;
}

int32_t LabelWidthOfTexts(const TextStyle& style, std::initializer_list<int32_t> textIds)
{
    std::vector<std::string_view> texts;
    for (int32_t id : textIds) {
        const char* text = LoadText(id);
        // The views point into the loaded texts, so they last only as long as LoadText keeps those
        // texts.
        texts.emplace_back(text != nullptr ? text : "");
    }
    return LabelWidth(style, texts);
}

void AlignPopupTitles(std::initializer_list<PopupButton*> popups)
{
    // The span views the list's own storage, which lasts for this call.
    AlignPopupTitles(std::span<PopupButton* const>(popups.begin(), popups.size()));
}

void AlignPopupTitles(std::span<PopupButton* const> popups) { PopupButton::AlignTitles(popups); }

}  // namespace vek
