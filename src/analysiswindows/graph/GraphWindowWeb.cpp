// GraphWindow's web pages: a chart view's first page shows the chart above the rows, drawn by the
// same chart content as the window, the printed page and the PNG.
#include "analysiswindows/graph/GraphWindow.h"

#include <string>

#include "docwindows/table/GridBodyView.h"
#include "drawing/charts/ChartContent.h"
#include "foundation/streams/TextWriter.h"

namespace vek {

namespace {

// The picture when the window has no body of a sensible size (a window that was never shown).
constexpr int32_t kWebChartWidth = 600;
constexpr int32_t kWebChartHeight = 300;
constexpr int32_t kLeastWebChartSide = 60;

// The picture is carried in the page itself (a data address), so that the gateway serves it with
// the page and no second request can see a different result.
std::string Base64OfBytes(const std::string& bytes)
{
    constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out += kDigits[n >> 18];
        out += kDigits[(n >> 12) & 63];
        out += kDigits[(n >> 6) & 63];
        out += kDigits[n & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | (two ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
        out += kDigits[n >> 18];
        out += kDigits[(n >> 12) & 63];
        out += two ? kDigits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace

void GraphWindow::WriteWebPage(TextWriter& writer, int32_t page, std::string_view pageAddress)
{
    // Only the first page (or all of them at once) carries the chart, as it carries the notes.
    if (ViewMode() != kTableView && page <= 1) {
        int32_t width = kWebChartWidth;
        int32_t height = kWebChartHeight;
        if (BodyView() != nullptr && BodyView()->Bounds().Width() >= kLeastWebChartSide &&
            BodyView()->Bounds().Height() >= kLeastWebChartSide) {
            width = BodyView()->Bounds().Width();
            height = BodyView()->Bounds().Height();
        }
        const std::string png = RenderChartPng(Chart(), width, height);
        if (!png.empty()) {
            writer.WriteHtmlComment("chart");
            writer.PutText("<tr><td class=\"chart\"><img");
            writer.PutAttribute("alt", Title().c_str());
            writer.PutIntAttribute("width", width);
            writer.PutIntAttribute("height", height);
            writer.PutText(" src=\"data:image/png;base64,");
            writer.PutText(Base64OfBytes(png).c_str());
            writer.WriteLine("\"/></td></tr>");
        }
    }
    AnalysisWindow::WriteWebPage(writer, page, pageAddress);
}

}  // namespace vek
