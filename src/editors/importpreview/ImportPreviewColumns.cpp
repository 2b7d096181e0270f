// ImportPreviewWindow: the columns of each mode, the row texts and the ruler.
#include "editors/importpreview/ImportPreviewWindow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/GridHeaderView.h"
#include "drawing/DrawingPort.h"
#include "drawing/DrawingState.h"
#include "drawing/TextStyle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "gui/DrawingRoutines.h"
#include "gui/lists/ListSupport.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// The small fixed-width font of the byte columns and the ruler, so that a ruler's character lies
// over the record's character below it.
TextStyle SmallFixedStyle()
{
    return GetPresetStyle(PresetStyle::Monaco9);
}

// The byte columns: title text, characters in hex and in decimal, margin.
struct ByteColumnShape {
    int32_t titleId;
    int32_t hexCharacters;
    int32_t decimalCharacters;
    int32_t margin;
};
// FormatRow fills these columns by index in this order: 0 for offset, 1 for bytes and 2 for text.
constexpr ByteColumnShape kByteColumns[] = {
    {text::kPreviewOffsetColumn, 8, 8, 10},
    {text::kPreviewBytesColumn, 51, 40, 10},
    {text::kPreviewTextColumn, 16, 10, 8},
};

// Field column widths, when not taken from stored widths, are kept between 60 and 150; at most 100
// columns are made.
constexpr int32_t kMinimumFieldColumn = 60;
constexpr int32_t kMaximumFieldColumn = 150;
constexpr int32_t kMinimumRulerColumn = 80;
constexpr int32_t kMostFieldColumns = 100;
// The colour of a record the import skips.
constexpr int32_t kSkippedRecordColour = 6;

}  // namespace

void ImportPreviewWindow::BuildByteColumns()
{
    TextStyle style = SmallFixedStyle();
    // The width of one character is averaged over the 11 characters of "01234 56789"; at 6 pixels,
    // the hex bytes column is lround(51 × 6) + 10 = 316 wide, unless its title needs more.
    double averageDigit = double(MeasureTextWidthInStyle(style, "01234 56789")) / 11.0;
    for (const ByteColumnShape& shape : kByteColumns) {
        int32_t characters = mode == PreviewMode::hex ? shape.hexCharacters : shape.decimalCharacters;
        const char* title = LoadText(shape.titleId);
        int32_t width = std::max(int32_t(std::lround(characters * averageDigit)) + shape.margin,
                                 MeasureTextWidthInStyle(style, title != nullptr ? title : "") + 2);
        auto column = std::make_unique<ColumnHeader>(*this, shape.titleId, width);
        column->SetTextStyle(style);
        byteColumns.push_back(std::move(column));
    }
}

void ImportPreviewWindow::RemoveRecordColumns()
{
    // The widths the user gave the field columns stay for the next rebuild.
    if (rulerTitle.empty()) {
        for (size_t i = 0; i < recordColumns.size(); ++i) {
            // The stored widths grow to cover each column, padding with 0, which means no stored
            // width.
            if (recordColumnWidths.size() <= i)
                recordColumnWidths.resize(i + 1, 0);
            recordColumnWidths[i] = recordColumns[i]->Width();
        }
    }
    recordColumns.clear();
    rulerTitle.clear();
    rulerRange.clear();
}

void ImportPreviewWindow::RebuildRecordColumns()
{
    // Clearing the columns and the ruler title before RemoveRecordColumns leaves it nothing to
    // save, so after a load every column starts again at its even width.
    if (widthsReset) {
        recordColumns.clear();
        rulerTitle.clear();
        recordColumnWidths.clear();
        widthsReset = false;
    }
    RemoveRecordColumns();
    if (setup.fixedPositions) {
        // The ruler covers the widest record up to kRulerLimit, and its column is at least 80
        // wide.
        rulerTitle = RulerText(std::min(widest, kRulerLimit));
        TextStyle style = SmallFixedStyle();
        auto column = std::make_unique<ColumnHeader>(*this, 0, std::max(MeasureTextWidthInStyle(style, rulerTitle), kMinimumRulerColumn));
        column->SetTitle(rulerTitle);
        column->SetTextStyle(style);
        recordColumns.push_back(std::move(column));
        return;
    }
    int32_t n = std::clamp(widest, 1, kMostFieldColumns);
    // Width 619 with 4 columns gives 600 / 4 − 3 = 147 each; with 2 columns 297 is capped to 150,
    // while a single column may stay wider; the result is at least 60.
    int32_t even = (bounds.Width() - 19) / n - 3;
    if (even > kMaximumFieldColumn && n > 1)
        even = kMaximumFieldColumn;
    even = std::max(even, kMinimumFieldColumn);
    for (int32_t i = 0; i < n; ++i) {
        // A width the user gave column i earlier takes the place of the even width.
        int32_t stored = size_t(i) < recordColumnWidths.size() ? recordColumnWidths[size_t(i)] : 0;
        auto column = std::make_unique<ColumnHeader>(*this, 0, stored > 0 ? stored : even);
        column->SetTitle(std::to_string(i + 1));
        recordColumns.push_back(std::move(column));
    }
}

void ImportPreviewWindow::RemoveModeColumns()
{
    byteColumns.clear();
    // Field columns exist only in fields mode, so they are removed only then.
    if (mode == PreviewMode::fields)
        RemoveFieldColumns();
    RemoveRecordColumns();
}

void ImportPreviewWindow::FormatRow(int32_t row, RowRecord&)
{
    // Drawing reports nothing: bytes that cannot be read, or a record the import cannot read, show
    // empty.
    PreservedErrorState quiet;
    if (IsBytePreviewMode(mode)) {
        // Row r shows the bytes from r × perRow; the buffer holds kHexRowBytes, so a byte mode's
        // row cannot be wider than that.
        int32_t perRow = BytesPerRow(mode);
        uint8_t bytes[kHexRowBytes];
        int64_t offset = int64_t(row) * perRow;
        // A failed read, giving a negative count, is taken as no bytes, so the row formats as
        // empty.
        int64_t got = std::max<int64_t>(reader.ReadAt(bytes, offset, perRow), 0);
        ByteRowText text;
        FormatByteRow(text, mode, offset, std::span<const uint8_t>(bytes, size_t(got)), offsetDigits, setup.encoding);
        if (byteColumns.size() == 3) {
            byteColumns[0]->cell.text = std::move(text.offset);
            byteColumns[1]->cell.text = std::move(text.bytes);
            byteColumns[2]->cell.text = std::move(text.text);
        }
        return;
    }
    if (!IsRecordPreviewMode(mode))
        return;
    // A fields-mode row may join several records, as the import will: the row shows them all.
    if (!counter.ReadRow(reader, row))
        return;
    std::string text;
    if (mode == PreviewMode::fields) {
        for (ColumnHeader* column = FirstColumn(); column != nullptr; column = column->Next()) {
            // Each column of the grid, from the first through Next, formats its own cell from the
            // record just read, and the text is reused from column to column.
            FormatFieldCell(*column, reader, text);
            column->cell.text = text;
        }
        return;
    }
    // Rows before the setup's skip count are records the import skips, so they are coloured 6.
    bool skipped = row < setup.skipRecords;
    for (size_t i = 0; i < recordColumns.size(); ++i) {
        // With fixed positions the one column shows the record cut to the ruler's length;
        // otherwise column i shows field i + 1.
        if (setup.fixedPositions)
            reader.PreviewRecord(text, int32_t(rulerTitle.size()));
        else
            reader.PreviewField(text, int32_t(i) + 1);
        recordColumns[i]->cell.text = text;
        if (skipped)
            recordColumns[i]->cell.colour = kSkippedRecordColour;
    }
}

// --- the ruler --------------------------------------------------------------------------------------

int32_t ImportPreviewWindow::RulerPositionAt(int32_t x) const
{
    if (rulerTitle.empty() || recordColumns.empty())
        return 0;
    const ColumnHeader& column = *recordColumns.front();
    // The press is taken into the ruler column's coordinates by adding the horizontal scroll and
    // subtracting the column's left.
    int32_t within = x + GetHorizontalScroll() - column.Left();
    if (within < 0)
        return 0;
    // Every character of the ruler takes one place of the fixed-width font.
    TextStyle style = SmallFixedStyle();
    // The position is the first prefix wider than the press: with 6-pixel characters, 13 pixels in
    // gives 3; a press beyond the ruler's end gives 0.
    for (int32_t n = 1; n <= int32_t(rulerTitle.size()); ++n) {
        if (MeasureTextWidthInStyle(style, std::string_view(rulerTitle).substr(0, size_t(n))) > within)
            return n;
    }
    return 0;
}

int32_t ImportPreviewWindow::GridClick(InputEvent& event)
{
    // Only the records mode with fixed positions and a ruler tracks the ruler; every other click
    // goes to the table.
    if (mode != PreviewMode::records || !setup.fixedPositions || rulerTitle.empty())
        return TableWindow::GridClick(event);
    TrackRuler(event);
    return 1;
}

void ImportPreviewWindow::RulerSpan(int32_t first, int32_t last, int32_t& left, int32_t& right) const
{
    TextStyle style = SmallFixedStyle();
    // Both ends are clamped to 1 … the ruler's length, and the order does not matter, so dragging
    // leftwards marks the same span.
    int32_t low = std::clamp(std::min(first, last), 1, int32_t(rulerTitle.size()));
    int32_t high = std::clamp(std::max(first, last), 1, int32_t(rulerTitle.size()));
    int32_t origin = recordColumns.empty() ? 0 : recordColumns.front()->Left();
    // The span runs from the width of the characters before the lower end to the width through the
    // higher one: 3 to 5 at 6 pixels gives origin + 12 to origin + 30.
    left = origin + MeasureTextWidthInStyle(style, std::string_view(rulerTitle).substr(0, size_t(low - 1)));
    right = origin + MeasureTextWidthInStyle(style, std::string_view(rulerTitle).substr(0, size_t(high)));
}

Rect ImportPreviewWindow::RulerRangeRect() const
{
    constexpr int32_t kRangeWidth = 60;
    constexpr int32_t kRangeHeight = 14;
    // The box is 60 × 14 at the panel's right; its bottom is at least 14, so its top is never
    // above 0.
    int32_t bottom = std::max(PanelHeight() - 2, kRangeHeight);
    return MakeRect(bounds.Width() - kRangeWidth - 4, bottom - kRangeHeight, bounds.Width() - 4, bottom);
}

void ImportPreviewWindow::DrawGridOverlay(const Rect& area)
{
    TableWindow::DrawGridOverlay(area);
    if (rulerRange.empty() || CurrentPort() == nullptr)
        return;
    int32_t left = 0;
    int32_t right = 0;
    RulerSpan(rulerFirst, rulerCurrent, left, right);
    int32_t scroll = GetHorizontalScroll();
    // The span is in column coordinates, so the scroll is subtracted; it is inverted over the
    // area's full height.
    CurrentPort()->InvertRect(MakeRect(left - scroll, area.top, right - scroll, area.bottom));
}

void ImportPreviewWindow::Draw()
{
    TableWindow::Draw();
    // The range is drawn as "first:current" while a drag is in progress.
    if (!rulerRange.empty())
        DrawTextInBox(RulerRangeRect(), rulerRange.c_str());
}

void ImportPreviewWindow::TrackRuler(InputEvent& event)
{
    int32_t first = RulerPositionAt(event.point.h);
    // A press outside the ruler's characters starts no tracking.
    if (first == 0)
        return;
    auto follow = [&](Point local) {
        int32_t current = RulerPositionAt(local.h);
        if (current == 0)
            return;
        std::string range = std::to_string(first) + ":" + std::to_string(current);
        // The state and the redraws change only when the range text changes; a point outside the
        // ruler keeps the last range.
        if (range != rulerRange) {
            rulerFirst = first;
            rulerCurrent = current;
            rulerRange = std::move(range);
            InvalidateGrid();
            InvalidateRect(RulerRangeRect(), 0);
        }
    };
    follow(event.point);
    if (BodyView() != nullptr) {
        // Each point of the drag is taken into the body view's coordinates before it is measured.
        while (event.WaitMouseStillDown())
            follow(TrackedPointToLocal(*BodyView(), event.point));
    }
    // Releasing the mouse clears the display; nothing is stored.
    rulerRange.clear();
    InvalidateGrid();
    InvalidateRect(RulerRangeRect(), 0);
}

}  // namespace vek
