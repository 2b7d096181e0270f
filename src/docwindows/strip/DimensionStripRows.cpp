// DimensionStripRows: making, placing and binding the strip's rows.
#include "docwindows/strip/DimensionStripRows.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "docwindows/controls/ComponentSelectorRow.h"
#include "docwindows/controls/DateExpressionField.h"
#include "docwindows/controls/SelectorRow.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "foundation/strings/String.h"
#include "gui/FormLayout.h"
#include "gui/Pane.h"
#include "gui/StaticText.h"
#include "gui/containers/GroupBox.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "gui/lists/PopupItemText.h"
#include "model/base/Base.h"
#include "model/selections/Selection.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

namespace {

// Rows are 12 pixels high (the item rectangles' height) inside their 17-pixel step.
constexpr int32_t kStripRowHeight = 12;
// The full strip has one slot in fullRows per dimension index, 0 to 31.
constexpr int32_t kStripDimensions = 32;

// Parallel to kStripTextOptions: index 0, 1 and 2 name the same text row (card title, line text,
// notes) in both tables.
constexpr int32_t kStripTextItems[3] = {kStripCardTitleItem, kStripLineTextItem, kStripNotesItem};
constexpr const char* kStripTextOptions[3] = {"cardtitle", "linetext", "notes"};

// Top is frame.top plus step times kStripRowStep, with a 12-pixel height, and the frame's width
// floored at 0. For example, top 100 at step 2 with a step of 17 gives 134.
OriginSize StripRowFrame(const Rect& frame, int32_t step)
{
    return OriginSize{ClampCoordinate(frame.top + kStripRowStep * step), frame.left, int16_t(kStripRowHeight),
                      ClampCoordinate(std::max(frame.Width(), 0))};
}

// A frame whose right edge is 0 counts as no frame; Clear resets frames to Rect{} so the builders
// return early.
bool HasStripFrame(const Rect& frame) { return frame.right != 0; }

}  // namespace

// For example, with frame top 100, step 1 and a group scrolled by 20, the row gets top 117 - 20 =
// 97.
OriginSize DimensionStripRows::RowFrame(const Rect& frame, int32_t step) const
{
    // In a group that scrolls its rows, a row made while it is scrolled stands where the others are.
    OriginSize row = StripRowFrame(frame, step);
    if (const auto* group = dynamic_cast<const GroupBox*>(&parent))
        row.top = ClampCoordinate(row.top - group->ScrollOffset());
    return row;
}

// Only a GroupBox parent is told; with any other pane this does nothing.
void DimensionStripRows::RowsChanged()
{
    if (auto* group = dynamic_cast<GroupBox*>(&parent))
        group->ContentChanged();
}

DimensionStripRows::DimensionStripRows(Pane& enclosure, Base& forBase) : parent(enclosure), base(forBase), strip(forBase) {}

DimensionStripRows::~DimensionStripRows() { Clear(); }

// Deletes every full row first, so each one is rebuilt at the new frame; BuildFullStrip alone
// keeps existing rows where they are.
void DimensionStripRows::ResetFullStrip(const Rect& frame)
{
    for (ComponentSelectorRow*& row : fullRows) {
        delete row;
        row = nullptr;
    }
    fullFrame = frame;
    BuildFullStrip();
}

// Keeps a row only for a dimension that has components. Existing rows stay, missing ones are made
// with item number d + 1, and rows of dimensions that lost their components are deleted.
void DimensionStripRows::BuildFullStrip()
{
    if (!HasStripFrame(fullFrame))
        return;
    for (int32_t d = 0; d < kStripDimensions; ++d) {
        ComponentSelectorRow*& row = fullRows[size_t(d)];
        if (!base.DimensionHasComponents(d)) {
            delete row;
            row = nullptr;
        } else if (row == nullptr) {
            row = new ComponentSelectorRow(parent, RowFrame(fullFrame, d), d + 1, base, d);
            if (selection != nullptr)
                row->SetSelection(&selection->Components());
        }
    }
}

// The two date rows take items `item` and `item + 1` at steps 0 and 1. Any old row is deleted
// first, and the new rows are filled from the selection at once.
void DimensionStripRows::CreateDateRows(const Rect& frame, int32_t item)
{
    for (int32_t i = 0; i < 2; ++i) {
        delete dateRows[size_t(i)];
        dateRows[size_t(i)] = new DateExpressionField(parent, RowFrame(frame, i), item + i);
    }
    ShowDates();
}

void DimensionStripRows::CreateTextRows(const Rect& frame)
{
    for (int32_t i = 0; i < 3; ++i) {
        delete textRows[size_t(i)];
        textRows[size_t(i)] = new PatternSelectorRow(parent, RowFrame(frame, i), kStripTextItems[i], PatternMenuEntries());
    }
    ShowTexts();
}

void DimensionStripRows::InitCompactStrip(const Rect& frame, int32_t itemBase, int32_t captionWidth)
{
    compactFrame = frame;
    compactItemBase = itemBase;
    compactCaptionWidth = captionWidth;
    RebuildCompactStrip();
}

// With a caption, the row moves right by the caption width plus the label gap and shrinks by as
// much, never below 0. A 60-pixel caption on a 200-wide row leaves 140 minus the gap.
OriginSize DimensionStripRows::CompactRowFrame(int32_t position) const
{
    OriginSize frame = RowFrame(compactFrame, position);
    if (compactCaptionWidth > 0) {
        const int32_t indent = compactCaptionWidth + FormLayout::kLabelGap;
        frame.left = ClampCoordinate(frame.left + indent);
        frame.width = int16_t(std::max(frame.width - indent, 0));
    }
    return frame;
}

OriginSize DimensionStripRows::CompactCaptionFrame(int32_t position) const
{
    OriginSize frame = RowFrame(compactFrame, position);
    frame.width = int16_t(compactCaptionWidth);
    return frame;
}

// The popup and the captions go before the rows; every pointer is nulled so a later call deletes
// nothing twice.
void DimensionStripRows::DestroyCompactRows()
{
    delete addPopup;
    addPopup = nullptr;
    for (StaticText*& caption : compactCaptions) {
        delete caption;
        caption = nullptr;
    }
    for (ComponentSelectorRow*& row : compactRows) {
        delete row;
        row = nullptr;
    }
}

// Everything is destroyed and the strip's change mark cleared before rebuilding. The subset row is
// re-placed before the frame check, so it follows the shown count even with no compact frame. Row
// `position` gets item compactItemBase + position.
void DimensionStripRows::RebuildCompactStrip()
{
    DestroyCompactRows();
    strip.ClearChanged();
    PlaceSubsetRow();
    if (!HasStripFrame(compactFrame))
        return;
    const std::vector<int32_t>& shown = strip.Shown();
    for (size_t position = 0; position < shown.size(); ++position) {
        auto* row = new ComponentSelectorRow(parent, CompactRowFrame(int32_t(position)),
                                             compactItemBase + int32_t(position), base, shown[position]);
        if (selection != nullptr)
            row->SetSelection(&selection->Components());
        compactRows[position] = row;
        // A caption names the row's dimension, but where the add popup names the last one.
        if (compactCaptionWidth > 0 && (position + 1 < shown.size() || !strip.HasAddPopup())) {
            auto* caption = new StaticText(parent, CompactCaptionFrame(int32_t(position)), true);
            String name;
            base.GetFieldCaption(shown[position] + 1, name);
            caption->SetTextString(name.CStr());
            compactCaptions[position] = caption;
        }
    }
    if (!strip.HasAddPopup()) {
        RowsChanged();
        return;
    }
    // Over the last row (or its caption), one pixel higher and two wider on each side.
    const int32_t last = strip.ShownCount() - 1;
    OriginSize frame = compactCaptionWidth > 0 ? CompactCaptionFrame(last) : RowFrame(compactFrame, last);
    frame.top = int16_t(frame.top - 1);
    frame.left = int16_t(frame.left - 2);
    frame.height = int16_t(frame.height + 2);
    frame.width = int16_t(frame.width + 4);
    const std::vector<int32_t>& free = strip.Free();
    // A last dimension missing from the free list (negative index) selects item 0.
    const int32_t current = std::max(strip.FreeListIndex(shown.back()), 0);
    // The popup has one item per free dimension and shares the last row's item number.
    addPopup = new PopupButton(parent, frame, compactItemBase + last, int32_t(free.size()), current, true);
    // Its list opens right of the row it acts on (the current dimension level with it), not over it.
    const OriginSize row = CompactRowFrame(last);
    // The anchor is relative to the popup: half its height down, and at the row's right edge plus
    // 2. A row at left 80 and 100 wide, with the popup at left 8, gives 80 + 100 - 8 + 2 = 174.
    addPopup->SetListAnchor(Point{int16_t(frame.height / 2), ClampCoordinate(row.left + row.width - frame.left + 2)});
    addPopup->BringToFront();
    RowsChanged();
}

// Null when dimension d is not among the shown rows.
ComponentSelectorRow* DimensionStripRows::CompactRow(int32_t d) const
{
    const int32_t position = strip.PositionOfShownDimension(d);
    return position >= 0 ? compactRows[size_t(position)] : nullptr;
}

// The frame is kept so PlaceSubsetRow can move the row when the number of shown rows changes.
void DimensionStripRows::CreateSubsetRow(const Rect& frame, int32_t item)
{
    delete subsetRow;
    subsetFrame = frame;
    subsetRow = new SubsetSelectorRow(parent, RowFrame(frame, SubsetRowStep()), item);
    if (selection != nullptr)
        subsetRow->SetFormula(&selection->Formula());
}

// With 3 shown dimensions the subset row takes step 2 of its own frame.
int32_t DimensionStripRows::SubsetRowStep() const
{
    // Below the last compact row; where the strip has no compact form the row stays where it was put.
    return HasStripFrame(compactFrame) ? strip.ShownCount() - 1 : 0;
}

void DimensionStripRows::PlaceSubsetRow()
{
    if (subsetRow != nullptr)
        subsetRow->SetFrame(RowFrame(subsetFrame, SubsetRowStep()));
}

// Rebinding the strip to the same selection recomputes which dimensions are shown, and then the
// rows are rebuilt.
void DimensionStripRows::RecomputeCompactStrip()
{
    strip.Bind(selection);
    RebuildCompactStrip();
}

// `selection` must be set before RebuildCompactStrip, which binds each new row to it. A null
// `bound` leaves every row without a selection and every text row empty.
void DimensionStripRows::Load(Selection* bound)
{
    selection = bound;
    strip.Bind(bound);
    ComponentSelection* components = bound != nullptr ? &bound->Components() : nullptr;
    for (ComponentSelectorRow* row : fullRows) {
        if (row != nullptr)
            row->SetSelection(components);
    }
    ShowDates();
    ShowTexts();
    RebuildCompactStrip();
    if (subsetRow != nullptr)
        subsetRow->SetFormula(bound != nullptr ? &bound->Formula() : nullptr);
}

// Row 0 shows From and row 1 shows To; without a selection both are emptied.
void DimensionStripRows::ShowDates()
{
    for (int32_t i = 0; i < 2; ++i) {
        DateExpressionField* row = dateRows[size_t(i)];
        if (row == nullptr)
            continue;
        String text;
        if (selection != nullptr)
            (i == 0 ? selection->From() : selection->To()).ToText(text);
        row->SetText(text.CStr());
    }
}

void DimensionStripRows::ShowTexts()
{
    for (int32_t i = 0; i < 3; ++i) {
        PatternSelectorRow* row = textRows[size_t(i)];
        if (row == nullptr)
            continue;
        ConstHeapText text = nullptr;
        if (selection != nullptr)
            text = i == 0 ? selection->CardTitleText() : i == 1 ? selection->LineTextText() : selection->NotesText();
        row->SetText(text != nullptr ? text : "");
    }
}

// The frames are reset so that later builds do nothing until a frame is given again.
void DimensionStripRows::Clear()
{
    for (ComponentSelectorRow*& row : fullRows) {
        delete row;
        row = nullptr;
    }
    for (DateExpressionField*& row : dateRows) {
        delete row;
        row = nullptr;
    }
    for (PatternSelectorRow*& row : textRows) {
        delete row;
        row = nullptr;
    }
    delete subsetRow;
    subsetRow = nullptr;
    fullFrame = Rect{};
    compactFrame = Rect{};
    DestroyCompactRows();
}

// Captures all of the selection's texts, changes the one option, and applies the whole set back.
// The selection must not be null; the result of SetOption is not checked.
void DimensionStripRows::ApplyOption(const char* name, std::string_view text)
{
    SelectionTexts texts(base);
    texts.Capture(*selection);
    (void)texts.SetOption(name, text);
    selection->ApplyTexts(texts);
}

// Finds the control by pointer among the date and text rows and rewrites `text` in place to what
// the selection keeps. It returns false for any other control, or when there is no selection.
bool DimensionStripRows::FormatControlText(String& text, Control& control)
{
    if (selection == nullptr)
        return false;
    for (int32_t i = 0; i < 2; ++i) {
        if (&control != static_cast<Control*>(dateRows[size_t(i)]))
            continue;
        SelectionTexts texts(base);
        texts.Capture(*selection);
        DateExpression& date = i == 0 ? texts.From() : texts.To();
        // The row shows the date as the selection keeps it.
        date.ParseAndNormalize(text);
        selection->ApplyTexts(texts);
        return true;
    }
    for (int32_t i = 0; i < 3; ++i) {
        if (&control != static_cast<Control*>(textRows[size_t(i)]))
            continue;
        ApplyOption(kStripTextOptions[i], text.View());
        ConstHeapText kept = i == 0 ? selection->CardTitleText() : i == 1 ? selection->LineTextText() : selection->NotesText();
        text.AssignCStr(kept != nullptr ? kept : "");
        return true;
    }
    return false;
}

// Returns true for every record of the add popup, including an index outside the free list, so no
// other handler takes it; it returns false for other popups.
bool DimensionStripRows::PopupNotify(PopupItemRecord& record)
{
    if (addPopup == nullptr || record.popup != addPopup)
        return false;
    const std::vector<int32_t>& free = strip.Free();
    if (record.index < 0 || record.index >= int32_t(free.size()))
        return true;
    const int32_t d = free[size_t(record.index)];
    if (record.kind == PopupItemKind::Describe) {
        String caption;
        base.GetFieldCaption(d + 1, caption);
        SetPopupItemText(record, caption.View());
    } else {
        ChooseLastRowDimension(d);
    }
    return true;
}

// `last` is taken before the strip changes. Choosing the dimension already shown does nothing.
void DimensionStripRows::ChooseLastRowDimension(int32_t d)
{
    const int32_t last = strip.ShownCount() - 1;
    if (d == strip.Shown().back())
        return;
    // An added row waits for RebuildIfChanged: the popup that chose it is still at work.
    if (strip.ChooseLastRowDimension(d) == StripChoice::Appended || !HasStripFrame(compactFrame))
        return;
    // The last row shows the chosen dimension; the popup offers the free list that now applies.
    ComponentSelectorRow*& row = compactRows[size_t(last)];
    delete row;
    row = new ComponentSelectorRow(parent, CompactRowFrame(last), compactItemBase + last, base,
                                   strip.Shown().back());
    if (selection != nullptr)
        row->SetSelection(&selection->Components());
    if (addPopup != nullptr) {
        addPopup->SetItemCount(int32_t(strip.Free().size()));
        addPopup->SelectItem(std::max(strip.FreeListIndex(strip.Shown().back()), 0), 0);
    }
}

// `except` is skipped so the control being edited is not reset under the user. A dimension that
// carries a condition but has no shown row, checked among the first kMaxCompactRows, marks the
// strip for a rebind.
void DimensionStripRows::ShowComponents(const Control* except)
{
    if (selection == nullptr)
        return;
    for (ComponentSelectorRow* row : fullRows) {
        if (row != nullptr && static_cast<const Control*>(row) != except)
            row->SetSelection(&selection->Components());
    }
    for (ComponentSelectorRow* row : compactRows) {
        if (row != nullptr && static_cast<const Control*>(row) != except)
            row->SetSelection(&selection->Components());
    }
    if (!HasStripFrame(compactFrame))
        return;
    const int32_t count = std::min(strip.DimensionCount(), kMaxCompactRows);
    for (int32_t d = 0; d < count; ++d) {
        if (strip.CarriesCondition(d) && strip.PositionOfShownDimension(d) < 0)
            recomputePending = true;
    }
}

// A strip change takes precedence: the rebuild covers any pending rebind and is the only case that
// returns true. A pending rebind alone rebinds and rebuilds but returns false.
bool DimensionStripRows::RebuildIfChanged()
{
    if (strip.IsChanged()) {
        recomputePending = false;
        RebuildCompactStrip();
        return true;
    }
    if (recomputePending) {
        recomputePending = false;
        RecomputeCompactStrip();
    }
    return false;
}

}  // namespace vek
