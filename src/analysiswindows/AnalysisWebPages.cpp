// AnalysisWebPages: the web user's lines and the pages of the result.
#include "analysiswindows/AnalysisWebPages.h"

#include "foundation/streams/TextWriter.h"
#include "foundation/strings/Base64.h"
#include "model/base/Base.h"
#include "model/selections/SubsetList.h"

namespace vek {

void AnalysisWebPages::SetUserFilter(const char* filter) { userFilter = filter != nullptr ? filter : ""; }

void AnalysisWebPages::NarrowLines(const BitSet& admitted)
{
    // A copy that failed is empty, and an empty set admits no line.
    if (!queryLines.BitSetCopy(admitted))
        queryLines.Free();
    queryNarrows = true;
}

const BitSet* AnalysisWebPages::LineFilter(Base& base)
{
    if (userFilter.empty() && !queryNarrows)
        return nullptr;
    // Made anew for every run, so that nothing of a set made before passes.
    if (userFilter.empty()) {
        userLines = BitSet(base.CardRecords().linePool.ElementCount());
        userLines.SetAll(1);
    } else {
        (void)base.Subsets().MarkLinesOf(userFilter, userLines);
    }
    // The query only narrows; when its set cannot be copied nothing is admitted.
    if (queryNarrows) {
        BitSet query;
        if (query.BitSetCopy(queryLines) && query.ResizeFill(userLines.Count(), false))
            userLines.And(query);
        else
            userLines.SetAll(0);
    }
    return &userLines;
}

int32_t AnalysisWebPages::PageCount(const HtmlTableSource& source)
{
    if (!built) {
        pages.Build(source);
        built = true;
    }
    return pages.PageCount();
}

void AnalysisWebPages::WritePage(TextWriter& writer, HtmlTableSource& source, int32_t page, std::string_view pageAddress)
{
    (void)PageCount(source);
    writingCells = true;
    WriteHtmlPage(writer, source, pages, page, pageAddress);
    writingCells = false;
}

void WriteWebChartPicture(TextWriter& writer, const std::string& title, std::string_view png, int32_t width,
                          int32_t height)
{
    if (png.empty())
        return;
    writer.WriteHtmlComment("chart");
    writer.PutText("<tr><td class=\"chart\"><img");
    writer.PutAttribute("alt", title.c_str());
    writer.PutIntAttribute("width", width);
    writer.PutIntAttribute("height", height);
    writer.PutText(" src=\"data:image/png;base64,");
    writer.PutText(EncodeBase64(png).c_str());
    writer.WriteLine("\"/></td></tr>");
}

}  // namespace vek
