// ControlTextFit: walks the controls of a window and reports every text its control cannot show whole in
// the control's own font, or that runs past the edge of the control around it (a group), and every two
// sibling controls with texts that run into each other; and the texts of an outline's rows. A caption
// that is longer in another language must move or widen its control, never be cut short or overlap its
// neighbour.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "docwindows/table/ColumnHeader.h"
#include "docwindows/table/TableWindow.h"
#include "drawing/TextStyle.h"
#include "gui/Control.h"
#include "gui/DrawingRoutines.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/Window.h"
#include "gui/containers/GroupBox.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/OutlineView.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"

namespace vek::test {

namespace text_fit {

inline std::string Describe(const Pane& pane, std::string_view text)
{
    const OriginSize frame = pane.Frame();
    return "\"" + std::string(text) + "\" (kind " + std::to_string(pane.Kind()) + " at " + std::to_string(frame.left) +
           "," + std::to_string(frame.top) + " size " + std::to_string(frame.width) + "x" +
           std::to_string(frame.height) + ")";
}

// Whether the text, drawn in the style into a rectangle `width` wide and `height` high, shows whole:
// one line no wider than the rectangle (the text starts a pixel in), or wrapped lines no taller than it.
// The last pixel of a text's advance is the glyph's side bearing, blank in every font we draw with.
constexpr int32_t kGlyphSlack = 1;

// A one-line caption (a static text) and the control it names to its right on the same row: the
// caption's text ends at least a few pixels before that control starts, so that it does not read as
// running into it.
constexpr int32_t kCaptionGap = 3;


inline bool TextFits(const TextStyle& style, std::string_view text, int32_t width, int32_t height)
{
    if (text.empty())
        return true;
    const bool wraps = (style.flags & kTextWrap) != 0 || text.find_first_of("\r\n") != std::string_view::npos;
    if (!wraps)
        return MeasureTextWidthInStyle(style, text) + 1 <= width + kGlyphSlack;
    // A line's descent may pass the bottom by a pixel or two without cutting a glyph.
    constexpr int32_t kDescentSlack = 3;
    return MeasureTextHeightInStyle(style, text, width) <= height + kDescentSlack;
}

inline void CheckText(const Control& control, std::vector<std::string>& problems)
{
    const TextStyle& style = control.GetTextStyle();
    const Rect& bounds = control.Bounds();
    if (const auto* text = dynamic_cast<const StaticText*>(&control)) {
        if (!TextFits(style, text->Text(), bounds.Width(), bounds.Height()))
            problems.push_back("text cut: " + Describe(control, text->Text()));
    } else if (const auto* button = dynamic_cast<const PushButton*>(&control)) {
        // The label is drawn inside the bevel, a pixel in from the bounds on each side.
        if (MeasureTextWidthInStyle(style, button->Label()) > bounds.Width() - 2 + kGlyphSlack)
            problems.push_back("button label cut: " + Describe(control, button->Label()));
    } else if (const auto* box = dynamic_cast<const CheckBox*>(&control)) {
        const Rect label = box->LabelRect();
        if (!TextFits(style, box->Label(), label.Width(), label.Height()))
            problems.push_back("check box label cut: " + Describe(control, box->Label()));
    } else if (const auto* group = dynamic_cast<const GroupBox*>(&control)) {
        Rect frame;
        Rect title;
        group->FrameAndTitleRects(frame, title);
        if (!group->Title().empty() && title.Width() + kGlyphSlack < MeasureTextWidthInStyle(style, group->Title()))
            problems.push_back("group title cut: " + Describe(control, group->Title()));
    } else if (const auto* constPopup = dynamic_cast<const PopupButton*>(&control)) {
        auto& popup = const_cast<PopupButton&>(*constPopup);
        const Rect& title = popup.TitleRect();
        // The title is drawn from a pixel in, two pixels short of the title rectangle's right edge.
        if (!popup.Title().empty() && MeasureTextWidthInStyle(style, popup.Title()) + 1 > title.Width() - 2 + kGlyphSlack)
            problems.push_back("popup title cut: " + Describe(control, popup.Title()));
        // ... and ends a caption's gap before the popup's box, so that it does not read as running into it.
        else if (!popup.Title().empty() &&
                 title.left + 1 + MeasureTextWidthInStyle(style, popup.Title()) + kCaptionGap > popup.PopupRect().left)
            problems.push_back("popup title touches its box: " + Describe(control, popup.Title()));
        // The current item is drawn four pixels in from the popup's left edge, clear of the arrow.
        if (popup.ItemCount() > 0) {
            PopupItemRecord record;
            popup.InitItemRecord(record);
            popup.GetItemInfo(record, popup.CurrentItem());
            const Rect& shown = popup.PopupRect();
            const int32_t icon = record.icon != 0 ? 16 : 0;
            // A colour's swatch shows the colour; its name may give way where the popup is narrow.
            const bool swatch = record.icon >= kPopupSwatchIcon && record.icon < kPopupLineIcon;
            if (!swatch && record.text != nullptr && *record.text != '\0' &&
                icon + MeasureTextWidthInStyle(style, record.text) + 1 > shown.Width() - 4 - 15 - 4 + kGlyphSlack)
                problems.push_back("popup item cut: " + Describe(control, record.text) + " beside \"" +
                                   popup.Title() + "\"");
        }
    }
}

inline std::string ShownText(const Control& control)
{
    if (const auto* text = dynamic_cast<const StaticText*>(&control))
        return text->Text();
    if (const auto* button = dynamic_cast<const PushButton*>(&control))
        return button->Label();
    if (const auto* box = dynamic_cast<const CheckBox*>(&control))
        return box->Label();
    if (const auto* group = dynamic_cast<const GroupBox*>(&control))
        return group->Title();
    if (const auto* popup = dynamic_cast<const PopupButton*>(&control))
        return popup->Title();
    return "";
}

// Whether two frames cross by more than the shared edge pixel that neighbouring frames may have.
inline bool FramesCross(const Rect& a, const Rect& b)
{
    const Rect common = IntersectRects(a, b);
    return common.Width() > 1 && common.Height() > 1 && !RectInRect(a, b) && !RectInRect(b, a);
}

// Where a control's text ends, from its left edge: a check box's caption or a one-line static text as
// far as it is measured (a centred text half its spare room further, a right-aligned one at the right
// edge); any other control shows its text across its frame.
inline int32_t TextExtent(const Control& control)
{
    const TextStyle& style = control.GetTextStyle();
    if (const auto* box = dynamic_cast<const CheckBox*>(&control))
        return std::min<int32_t>(control.Frame().width,
                                 box->LabelRect().left + MeasureTextWidthInStyle(style, box->Label()) + 1);
    if (const auto* text = dynamic_cast<const StaticText*>(&control); text != nullptr && (style.flags & kTextWrap) == 0) {
        const int32_t width = control.Frame().width;
        const int32_t measured = MeasureTextWidthInStyle(style, text->Text());
        if ((style.flags & kAlignRight) != 0)
            return width;
        if ((style.flags & kAlignCenterH) != 0)
            return std::min(width, (width - measured + 1) / 2 + measured);
        return std::min(width, measured + 1);
    }
    return control.Frame().width;
}

// Whether a control's text passes its enclosing control's right edge, or where the enclosure does not
// scroll its content its bottom, which cuts off what shows there.
inline bool CutByEnclosure(const Control& control, const CommandTarget& enclosure)
{
    const auto* around = dynamic_cast<const Control*>(&enclosure);
    if (around == nullptr)
        return false;
    const OriginSize frame = control.Frame();
    const Point room = around->Size();
    const auto* group = dynamic_cast<const GroupBox*>(around);
    const bool scrolls = group == nullptr || const_cast<GroupBox*>(group)->Scroller().Bar() != nullptr;
    return frame.left + TextExtent(control) > room.h + kGlyphSlack ||
           (!scrolls && frame.top + frame.height > room.v + 1);
}


inline void CheckCaptionGap(const Control& caption, const CommandTarget& enclosure, std::vector<std::string>& problems)
{
    const auto* text = dynamic_cast<const StaticText*>(&caption);
    if (text == nullptr || text->Text().empty() || (caption.GetTextStyle().flags & kTextWrap) != 0)
        return;
    const OriginSize at = caption.Frame();
    const int32_t textEnd = at.left + TextExtent(caption);
    for (Pane* child = enclosure.FirstChild(); child != nullptr; child = child->Next()) {
        auto* other = dynamic_cast<Control*>(child);
        if (other == nullptr || other == &caption || !other->IsVisible() || dynamic_cast<StaticText*>(other) != nullptr)
            continue;
        const OriginSize frame = other->Frame();
        const bool sameRow = frame.top < at.top + at.height && at.top < frame.top + frame.height;
        if (sameRow && frame.left >= at.left && frame.left - textEnd < kCaptionGap)
            problems.push_back("caption touches its control: " + Describe(caption, text->Text()) + " ends at " +
                               std::to_string(textEnd) + ", the control starts at " + std::to_string(frame.left));
    }
}

inline void CheckChildren(const CommandTarget& enclosure, std::vector<std::string>& problems)
{
    // The controls that show a text; one holding the other (a group around its controls) is no collision.
    std::vector<const Control*> shown;
    for (Pane* child = enclosure.FirstChild(); child != nullptr; child = child->Next()) {
        auto* control = dynamic_cast<Control*>(child);
        if (control == nullptr || !control->IsVisible() || RectOf(control->Frame()).IsEmpty())
            continue;
        CheckText(*control, problems);
        const std::string text = ShownText(*control);
        if (!text.empty() && CutByEnclosure(*control, enclosure))
            problems.push_back("cut by its enclosure: " + Describe(*control, text));
        if (!text.empty()) {
            for (const Control* other : shown) {
                if (FramesCross(RectOf(control->Frame()), RectOf(other->Frame())))
                    problems.push_back("overlap: " + Describe(*control, text) + " and " +
                                       Describe(*other, ShownText(*other)));
            }
            shown.push_back(control);
        }
        CheckCaptionGap(*control, enclosure, problems);
        CheckChildren(*control, problems);
    }
}

// A framed field's frame, drawn TextField::kFrameOutset pixels outside it, lies whole within an
// enclosure that does not scroll, and crosses no other control but a caption (whose text the rule
// below keeps clear of it): otherwise a side of the frame is hidden or two frames read as one.
inline Rect DrawnFrame(const Control& control)
{
    Rect drawn = RectOf(control.Frame());
    if (const auto* field = dynamic_cast<const TextField*>(&control); field != nullptr && field->IsFramed())
        OutsetRect(drawn, TextField::kFrameOutset);
    return drawn;
}

inline void CheckDrawnFrame(TextField& field, const CommandTarget& enclosure, std::vector<std::string>& problems)
{
    const Rect drawn = DrawnFrame(field);
    if (const auto* group = dynamic_cast<const GroupBox*>(&enclosure);
        group != nullptr && const_cast<GroupBox*>(group)->Scroller().Bar() == nullptr) {
        const Point room = group->Size();
        if (drawn.left < 0 || drawn.top < 0 || drawn.right > room.h || drawn.bottom > room.v)
            problems.push_back("frame leaves its group: " + Describe(field, field.Text()));
    }
    for (Pane* sibling = enclosure.FirstChild(); sibling != nullptr; sibling = sibling->Next()) {
        auto* other = dynamic_cast<Control*>(sibling);
        if (other == nullptr || other == &field || !other->IsVisible() || dynamic_cast<StaticText*>(other) != nullptr ||
            RectOf(other->Frame()).IsEmpty())
            continue;
        // Each pair once.
        if (auto* framed = dynamic_cast<TextField*>(other);
            framed != nullptr && framed->IsFramed() && static_cast<const void*>(other) < static_cast<const void*>(&field))
            continue;
        if (FramesCross(drawn, DrawnFrame(*other)))
            problems.push_back("frame crosses a control: " + Describe(field, field.Text()) + " and " +
                               Describe(*other, ShownText(*other)));
    }
}

// A caption beside a framed field (the selection rows) keeps clear of the frame, which is drawn
// TextField::kFrameOutset pixels outside the field: its text ends at least kFrameGap pixels before it.
// The caption gap above, measured to the field itself, let the Finnish "Viennin teksti" run into the
// frame of its row. (Many other forms stand their widest caption as close: this rule is applied where
// a test asks for it.)
constexpr int32_t kFrameGap = 2;

inline void CollectFramedCaptionProblems(const CommandTarget& enclosure, std::vector<std::string>& problems)
{
    for (Pane* child = enclosure.FirstChild(); child != nullptr; child = child->Next()) {
        if (auto* field = dynamic_cast<TextField*>(child); field != nullptr && field->IsVisible() && field->IsFramed())
            CheckDrawnFrame(*field, enclosure, problems);
        auto* caption = dynamic_cast<StaticText*>(child);
        if (caption == nullptr || !caption->IsVisible() || caption->Text().empty() ||
            (caption->GetTextStyle().flags & kTextWrap) != 0) {
            if (auto* control = dynamic_cast<Control*>(child); control != nullptr && control->IsVisible())
                CollectFramedCaptionProblems(*control, problems);
            continue;
        }
        const OriginSize at = caption->Frame();
        const int32_t textEnd = at.left + TextExtent(*caption);
        for (Pane* sibling = enclosure.FirstChild(); sibling != nullptr; sibling = sibling->Next()) {
            auto* field = dynamic_cast<TextField*>(sibling);
            if (field == nullptr || !field->IsVisible() || !field->IsFramed())
                continue;
            const OriginSize frame = field->Frame();
            const bool sameRow = frame.top < at.top + at.height && at.top < frame.top + frame.height;
            const int32_t drawnLeft = frame.left - TextField::kFrameOutset;
            if (sameRow && frame.left >= at.left && drawnLeft - textEnd < kFrameGap)
                problems.push_back("caption runs into its field's frame: " + Describe(*caption, caption->Text()) +
                                   " ends at " + std::to_string(textEnd) + ", the frame is drawn at " +
                                   std::to_string(drawnLeft));
        }
    }
}

}  // namespace text_fit

// Every caption of the window that runs into the frame of a framed field beside it.
inline std::vector<std::string> FramedCaptionProblems(Window& window)
{
    std::vector<std::string> problems;
    text_fit::CollectFramedCaptionProblems(window, problems);
    return problems;
}

// What of the window's visible controls is cut or collides; empty when every text shows whole.
inline std::vector<std::string> ControlTextProblems(Window& window)
{
    std::vector<std::string> problems;
    text_fit::CheckChildren(window, problems);
    return problems;
}

// The window's outline: each row's text in the room its row leaves it beside its indent, and none the
// same as another's, since two pages of one name cannot be told apart.
inline std::vector<std::string> OutlineTextProblems(OutlineView& outline)
{
    std::vector<std::string> problems;
    std::vector<std::string> seen;
    for (int32_t row = 0; row < outline.RowCountValue(); ++row) {
        Rect where;
        const std::string text = outline.RowText(row, where);
        if (text.empty())
            continue;
        if (!text_fit::TextFits(outline.GetTextStyle(), text, where.Width(), where.Height()))
            problems.push_back("outline text cut: " + text_fit::Describe(outline, text) + " in " +
                               std::to_string(where.Width()));
        if (std::find(seen.begin(), seen.end(), text) != seen.end())
            problems.push_back("outline text repeated: " + text_fit::Describe(outline, text));
        seen.push_back(text);
    }
    return problems;
}

// A table's column titles, each in the room its column leaves it beside the sort mark and a popup's
// arrow, and the texts of its header rows (a lines analysis's statistic titles) in the first column:
// every one whole. The grid draws a title from 2 pixels in to the sort area (at least 2 pixels).
inline std::vector<std::string> TableTextProblems(TableWindow& window)
{
    constexpr int32_t kCellInset = 2;
    std::vector<std::string> problems;
    for (ColumnHeader* column = window.FirstColumn(); column != nullptr; column = column->Next()) {
        const std::string title = column->ShownTitle();
        const int32_t room = column->Width() - kCellInset - std::max(column->sortAreaWidth, kCellInset) -
                             column->TitleExtraWidth();
        if (!title.empty() && MeasureTextWidthInStyle(column->TitleStyle(), title) > room + text_fit::kGlyphSlack)
            problems.push_back("column title cut: \"" + title + "\" in " + std::to_string(room));
    }
    if (ColumnHeader* first = window.FirstColumn()) {
        for (int32_t row = 0; row < std::min(window.FirstDataRow(), window.RowCount()); ++row) {
            window.FormatRowCells(row);
            const std::string& text = first->cell.text;
            const int32_t room = first->Width() - 2 * kCellInset - std::max(first->cell.indent, 0);
            if (!text.empty() && MeasureTextWidthInStyle(window.GetTextStyle(), text) > room + text_fit::kGlyphSlack)
                problems.push_back("header row text cut: \"" + text + "\" in " + std::to_string(room));
        }
    }
    return problems;
}

}  // namespace vek::test
