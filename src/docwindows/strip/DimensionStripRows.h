// DimensionStripRows: the controls of a window's dimension strip, bound to the selection it edits.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "docwindows/strip/DimensionStrip.h"
#include "drawing/Geometry.h"

namespace vek {

class Base;
class ComponentSelectorRow;
class Control;
class DateExpressionField;
class Pane;
class PatternSelectorRow;
class PopupButton;
class Selection;
class String;
class StaticText;
class SubsetSelectorRow;
struct PopupItemRecord;

// The three text-match rows of the strip, in the order they stand.
enum class StripTextRow : int32_t { CardTitle = 0, LineText = 1, Notes = 2 };

// The rows of a strip in a parent pane (the window's strip parent), laid out by DimensionStrip:
// - the full strip: a ComponentSelectorRow for every dimension with components, 17 pixels apart by
//   dimension, under the full frame;
// - the two date rows (from and to) and the three text-match rows;
// - the compact strip: a ComponentSelectorRow for each dimension that carries a condition (dimension 0
//   alone when none does), with a popup over the last row that changes that row's dimension or, when
//   it carries a condition, adds a row; its list opens beside the row; where the strip gives its rows
//   captions, the popup is the last row's caption;
// - the subset row below the compact strip.
// Every row shows the bound selection and a committed text goes back into it: the component rows
// compile their dimension's expression themselves, the dates and the text matches go through the
// selection's texts (FormatControlText, which the window hands its controls' texts to). Rows exist
// only for the frames given (a zero right edge: that form is not shown). Nothing here draws; a hidden
// window lays out and binds its strip as a shown one does.
class DimensionStripRows {
public:
    DimensionStripRows(Pane& parent, Base& base);
    ~DimensionStripRows();
    DimensionStripRows(const DimensionStripRows&) = delete;
    DimensionStripRows& operator=(const DimensionStripRows&) = delete;

    // The full strip under the frame (a zero right edge: none), built at once.
    void ResetFullStrip(const Rect& frame);
    // Gives every dimension with components a row and takes it from one without (after change 15).
    void BuildFullStrip();
    // The from and to rows, the second 17 pixels below the first, with items item and item + 1.
    void CreateDateRows(const Rect& frame, int32_t item);
    // The card-title, line-text and notes rows, 17 pixels apart, with the strip's items 65, 66, 3506.
    void CreateTextRows(const Rect& frame);
    // The compact strip under the frame, its rows numbered from the item base. With a caption width,
    // each row stands right of a caption of that width (its dimension's name), and the add popup takes
    // the last row's caption instead of standing over the row.
    void InitCompactStrip(const Rect& frame, int32_t itemBase, int32_t captionWidth = 0);
    void RebuildCompactStrip();
    // The subset row below the last compact row (at the frame without a compact strip).
    void CreateSubsetRow(const Rect& frame, int32_t item);
    // Binds the selection (null: none) and shows it in every row; the compact strip is rebuilt for
    // the dimensions that carry a condition.
    void Load(Selection* selection);
    // Destroys every row and forgets both frames.
    void Clear();

    // A committed text of a date or text row goes into the selection; true when the control was one
    // of those rows.
    bool FormatControlText(String& text, Control& control);
    // The add popup's items (the free list's dimension names) and its choice; true when it was the
    // add popup's record.
    bool PopupNotify(PopupItemRecord& record);
    // The popup's choice (DimensionStrip::ChooseLastRowDimension): a last row without a condition
    // shows the chosen dimension at once; a row added after one with a condition is made by the next
    // RebuildIfChanged, which the window runs at its next state notice (the popup that chose must not
    // be destroyed under itself).
    void ChooseLastRowDimension(int32_t d);
    // Rebuilds the compact strip when a row was added, answering true; or takes the shown list again
    // when an edit gave a dimension the compact strip does not show a condition (ShowComponents),
    // answering false.
    bool RebuildIfChanged();
    // Every component row of both forms shows the bound selection again, but the one given (whose
    // text was just committed): a dimension edited in the full strip shows so in the compact strip,
    // and the other way round. A dimension that now carries a condition and has no compact row gets
    // one at the next RebuildIfChanged (the row that committed may be at work still).
    void ShowComponents(const Control* except);
    // The shown and free lists taken again from the bound selection and the compact rows rebuilt:
    // the base's dimensions in use (which size the lists) or its value fields changed.
    void RecomputeCompactStrip();

    const DimensionStrip& Layout() const { return strip; }
    // Where the first full-strip row goes; a zero right edge: no full strip.
    const Rect& FullFrame() const { return fullFrame; }
    ComponentSelectorRow* FullRow(int32_t d) const { return d >= 0 && d < 32 ? fullRows[size_t(d)] : nullptr; }
    // The compact row of the dimension; null when it is not shown.
    ComponentSelectorRow* CompactRow(int32_t d) const;
    DateExpressionField* DateRow(int32_t index) const { return dateRows[size_t(index)]; }
    PatternSelectorRow* TextRow(StripTextRow row) const { return textRows[size_t(row)]; }
    SubsetSelectorRow* SubsetRow() const { return subsetRow; }
    PopupButton* AddPopup() const { return addPopup; }

private:
    // A row's frame at the step below the frame's top, in the parent's coordinates as they stand.
    OriginSize RowFrame(const Rect& frame, int32_t step) const;
    // A compact row's frame, and its caption's (empty without captions).
    OriginSize CompactRowFrame(int32_t position) const;
    OriginSize CompactCaptionFrame(int32_t position) const;
    // A parent that scrolls its rows takes their extent again.
    void RowsChanged();
    void DestroyCompactRows();
    void ShowDates();
    void ShowTexts();
    void PlaceSubsetRow();
    int32_t SubsetRowStep() const;
    // Writes one option of the selection's text form and compiles the selection again.
    void ApplyOption(const char* name, std::string_view text);

    Pane& parent;
    Base& base;
    DimensionStrip strip;
    Selection* selection = nullptr;
    Rect fullFrame;
    Rect compactFrame;
    Rect subsetFrame;
    int32_t compactItemBase = 0;
    int32_t compactCaptionWidth = 0;
    std::array<StaticText*, kMaxCompactRows> compactCaptions{};
    std::array<ComponentSelectorRow*, 32> fullRows{};
    std::array<DateExpressionField*, 2> dateRows{};
    std::array<PatternSelectorRow*, 3> textRows{};
    std::array<ComponentSelectorRow*, kMaxCompactRows> compactRows{};
    PopupButton* addPopup = nullptr;
    SubsetSelectorRow* subsetRow = nullptr;
    bool recomputePending = false;
};

}  // namespace vek
