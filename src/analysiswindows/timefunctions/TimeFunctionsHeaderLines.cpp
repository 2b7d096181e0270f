// TimeFunctionsHeaderLines: the bands of the definition lines, and the window's size requests that
// draw them above the column titles.
#include "analysiswindows/timefunctions/TimeFunctionsHeaderLines.h"

#include <algorithm>

#include "analysis/timefunctions/TimeFunctionsTemplate.h"
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"
#include "drawing/Fonts.h"
#include "drawing/TextLayout.h"
#include "drawing/TextStyle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"

namespace vek {

namespace {

// The room between one function's cell and the next.
constexpr int32_t kHeaderCellGap = 2;
// The column titles' part of the header, under the definition lines.
constexpr int32_t kHeaderTitlesHeight = 21;

int32_t CeilDivide(int32_t count, int32_t per) { return (count + per - 1) / per; }

}  // namespace

TimeFunctionsHeaderLines::TimeFunctionsHeaderLines(const TimeFunctionsTemplate& shown)
{
    tables.push_back(Table{LoadText(text::kSelectionsItem), TimeFunctionsSelectionLines(shown),
                           int32_t(shown.SelectionRows().size())});
    if (shown.FormulaRowCount() > 0)
        tables.push_back(Table{LoadText(text::kFormulasItem), TimeFunctionsFormulaLines(shown), shown.FormulaRowCount()});
}

int32_t TimeFunctionsHeaderLines::FunctionsPerBand(int32_t width)
{
    return std::max((width - kCaptionWidth) / kFunctionPitch, 1);
}

int32_t TimeFunctionsHeaderLines::BandCount(int32_t width) const
{
    int32_t bands = 0;
    for (const Table& table : tables)
        bands = std::max(bands, CeilDivide(table.functions, FunctionsPerBand(width)));
    return bands;
}

int32_t TimeFunctionsHeaderLines::LineCount(int32_t width) const
{
    int32_t lines = 0;
    for (const Table& table : tables) {
        if (table.functions > 0)
            lines += 1 + CeilDivide(table.functions, FunctionsPerBand(width)) * int32_t(table.lines.size());
    }
    return lines;
}

std::vector<TimeFunctionsHeaderLines::Text> TimeFunctionsHeaderLines::Layout(int32_t width) const
{
    std::vector<Text> texts;
    const int32_t perBand = FunctionsPerBand(width);
    int32_t line = 0;
    for (const Table& table : tables) {
        if (table.functions <= 0)
            continue;
        texts.push_back(Text{line++, 0, kCaptionWidth + perBand * kFunctionPitch, table.heading, true});
        for (int32_t first = 0; first < table.functions; first += perBand) {
            for (const TimeFunctionsDefinitionLine& item : table.lines) {
                texts.push_back(Text{line, 0, kCaptionWidth - kHeaderCellGap, item.label, false});
                const int32_t end = std::min(first + perBand, int32_t(item.cells.size()));
                for (int32_t f = first; f < end; ++f) {
                    if (item.cells[size_t(f)].empty())
                        continue;
                    texts.push_back(Text{line, kCaptionWidth + (f - first) * kFunctionPitch, kFunctionPitch - kHeaderCellGap,
                                         item.cells[size_t(f)], item.names});
                }
                ++line;
            }
        }
    }
    return texts;
}

void TimeFunctionsWindow::MeasureColumn(ColumnMeasureRequest& request)
{
    const int32_t width = HeaderView() != nullptr ? Bounds().Width() : 0;
    switch (request.kind) {
    case ColumnMeasure::DefinitionLines: {
        // The tables over the width asked for (a printed page's), each function in its column as the
        // header shows them; their bands stand one under the other in the one height answered.
        const TimeFunctionsHeaderLines lines(*shownTemplate);
        const int32_t over = request.frame.Width() > 0 ? request.frame.Width() : width;
        request.result = std::max(request.result, lines.LineCount(over) * TimeFunctionsHeaderLines::kLineHeight);
        request.bands = std::max(request.bands, 1);
        return;
    }
    case ColumnMeasure::TitlesHeight:
        // The titles keep the header's foot; what the user opens above them shows the definition. In
        // chart view the legend strip takes the whole header.
        if (HeaderView() != nullptr) {
            request.result = ViewMode() == 0 ? std::min(HeaderHeight(), kHeaderTitlesHeight) : 0;
            return;
        }
        break;
    case ColumnMeasure::DrawDefinition: {
        if (ViewMode() != 0 && CurrentPrintLayout() == nullptr) {
            DrawLegendStrip(request.frame);
            return;
        }
        const Rect& frame = request.frame;
        for (const TimeFunctionsHeaderLines::Text& text : TimeFunctionsHeaderLines(*shownTemplate).Layout(frame.Width())) {
            const int32_t top = frame.top + text.line * TimeFunctionsHeaderLines::kLineHeight;
            if (top + TimeFunctionsHeaderLines::kLineHeight > frame.bottom)
                break;
            const Rect cell{ClampCoordinate(top), ClampCoordinate(frame.left + 3 + text.left),
                            ClampCoordinate(top + TimeFunctionsHeaderLines::kLineHeight),
                            ClampCoordinate(std::min<int32_t>(frame.left + 3 + text.left + text.width, frame.right))};
            const uint16_t previous = SetTextStyleBits(text.bold ? kFaceBold : 0, kFaceBold);
            DrawTextInRect(cell, text.text);
            (void)SetTextStyleBits(previous, kFaceBold);
        }
        return;
    }
    default:
        break;
    }
    AnalysisWindow::MeasureColumn(request);
}

}  // namespace vek
