// FormLayout: controls placed in rows and columns, with label widths taken from the label texts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "drawing/Geometry.h"

namespace vek {

class PopupButton;
struct TextStyle;

// The frames of a panel page's or a dialog's controls. A column has a left edge and a width; its rows
// follow one another down at a fixed pitch, each control as high as it asks within its row. Where a
// column holds labels with fields beside them, the labels take the width their widest text needs,
// so that a longer caption in another language moves the fields instead of being cut short.
// Everything is in the enclosure's coordinates, from the origin given at construction.
class FormLayout {
public:
    FormLayout(int32_t top, int32_t left, int32_t pitch) : originTop(top), originLeft(left), pitch(pitch) {}

    // A new column at `left` from the origin, `width` wide, whose rows start at `top` from the origin.
    void Column(int32_t left, int32_t width, int32_t top);
    // The next row's frame, the column's width and `height` high.
    [[nodiscard]] OriginSize Row(int32_t height);
    // The next row cut into `count` frames of equal width across the column, `gap` apart.
    [[nodiscard]] OriginSize Cell(int32_t height, int32_t index, int32_t count, int32_t gap) const;
    void SkipRow() { nextTop += pitch; }
    int32_t Pitch() const { return pitch; }
    // The column from the next row down to `bottom` (from the origin): a list that takes the rest.
    [[nodiscard]] OriginSize Rest(int32_t bottom) const;

    // The labels of the column take `width` (LabelWidth); Label gives the next row's label, Field
    // the field beside it (`width` wide, 0: the rest of the column) and moves on to the next row.
    void SetLabelWidth(int32_t width) { labelWidth = width; }
    [[nodiscard]] OriginSize Label(int32_t height) const;
    [[nodiscard]] OriginSize Field(int32_t height, int32_t width);
    // The same for a framed text field, whose frame is drawn TextField::kFrameOutset pixels outside it:
    // the frame stands where a plain field's edge would, as far from the label.
    [[nodiscard]] OriginSize FramedField(int32_t height, int32_t width);

    // The gap between a label and its field.
    static constexpr int32_t kLabelGap = 4;

private:
    int32_t originTop;
    int32_t originLeft;
    int32_t pitch;
    int32_t columnLeft = 0;
    int32_t columnWidth = 0;
    int32_t nextTop = 0;
    int32_t labelWidth = 0;
};

// The width the widest of the texts takes in the style: a label column's width.
[[nodiscard]] int32_t LabelWidth(const TextStyle& style, std::span<const std::string_view> texts);
// The same for texts by number (a number without a text counts as an empty text).
[[nodiscard]] int32_t LabelWidthOfTexts(const TextStyle& style, std::initializer_list<int32_t> textIds);
// Gives the popups the title width of the widest of their titles, so that their lists line up, after
// a language change too (PopupButton::AlignTitles).
void AlignPopupTitles(std::initializer_list<PopupButton*> popups);
void AlignPopupTitles(std::span<PopupButton* const> popups);

}  // namespace vek
