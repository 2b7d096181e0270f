// BaseInfoHtml: the fragment, table by table.
#include "basewindows/info/BaseInfoHtml.h"

#include <string>

#include "docwindows/DocumentWindow.h"
#include "basewindows/info/BaseInfoFigures.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/DateTime.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"

namespace vek {

namespace {

// Opening line shared by the three tables.
constexpr char kBaseInfoTableLine[] = "<table class=\"baseinfo\" border=0 cellspacing=0 cellpadding=0>";
constexpr char kBaseInfoSeparatorRow[] = "<tr><td class=\"dataseparator\"/></tr>";

// A count with the thousands separator; 0 as "-".
std::string BaseInfoCount(int32_t count)
{
    if (count == 0)
        return "-";
    NumberFormat format;
    format.mode = NumberMode::Fixed;
    format.SetDecimals(0);
    char buffer[64];
    char* cursor = buffer;
    // CursorPutDouble writes at the cursor and moves it on, so the text's length is how far the
    // cursor went; fixed mode with 0 decimals gives a whole number.
    CursorPutDouble(cursor, double(count), format);
    return std::string(buffer, size_t(cursor - buffer));
}

// The heading's text is loaded by its number and escaped, since a localized text may hold markup
// characters.
void WriteBaseInfoHeading(TextWriter& writer, int32_t textNumber)
{
    writer.PutText("<h4 class=\"baseinfo\">");
    writer.PutEscapedText(LoadText(textNumber));
    writer.WriteLine("</h4>");
}

// "<tr>", the label cell, the value cell of the class, "</tr>", each on its own line.
void WriteBaseInfoRow(TextWriter& writer, const char* label, const char* valueClass, const std::string& value)
{
    writer.WriteLine("<tr>");
    writer.PutText("<td>");
    writer.PutEscapedText(label);
    writer.WriteLine("</td>");
    // The class is written unescaped, so callers pass only fixed class names.
    writer.PutText("<td class=\"");
    writer.PutText(valueClass);
    writer.PutText("\">");
    writer.PutEscapedText(value.c_str());
    writer.WriteLine("</td>");
    writer.WriteLine("</tr>");
}

void WriteBaseInfoDimensionRow(TextWriter& writer, const char* name, const BaseInfoDimensionFigures& counts)
{
    writer.WriteLine("<tr>");
    writer.PutText("<td>");
    writer.PutEscapedText(name);
    writer.WriteLine("</td>");
    // Used comes before components; unlike the clipboard text there is no column with hosts, and
    // each 0 shows as "-".
    for (int32_t count : {counts.used, counts.components}) {
        writer.PutText("<td class=\"diminfo\">");
        writer.PutEscapedText(BaseInfoCount(count).c_str());
        writer.WriteLine("</td>");
    }
    writer.WriteLine("</tr>");
}

// Byte counts are formatted by FormatByteSize, the same way BaseInfoByteSize does for the
// clipboard text.
std::string BaseInfoSize(int64_t bytes)
{
    String text;
    FormatByteSize(text, bytes);
    return text.CStr();
}

}  // namespace

void WriteBaseInfoHtml(TextWriter& writer, const Base& base, const BaseInfoFigures& figures)
{
    WriteBaseInfoHeading(writer, text::kBaseInfoHeading);
    // The file's name only: the page is for visitors, who have no business with the server's folders.
    String fileName;
    base.GetFileName(fileName);
    writer.PutText("<p class=\"pathname\">");
    writer.PutEscapedText(fileName.CStr());
    writer.WriteLine("</p>");

    writer.WriteLine(kBaseInfoTableLine);
    std::string fileDate;
    // Without a modification time the date cell stays empty, while the row is still written.
    if (figures.fileTime != 0) {
        DateTime when;
        when.SetFromSeconds(figures.fileTime);
        String text;
        when.FormatString(text);
        fileDate = text.CStr();
    }
    WriteBaseInfoRow(writer, LoadText(text::kBaseInfoFileDate), "fileinfo", fileDate);
    WriteBaseInfoRow(writer, LoadText(text::kBaseInfoFileSize), "fileinfo", BaseInfoSize(figures.fileSize));
    WriteBaseInfoRow(writer, LoadText(text::kBaseInfoMemoryUse), "fileinfo", BaseInfoSize(figures.memoryUse));
    writer.WriteLine("</table>");
    // Each table is followed by an ended row on the writer.
    writer.EndRow();

    WriteBaseInfoHeading(writer, text::kBaseInfoCardsHeading);
    writer.WriteLine(kBaseInfoTableLine);
    WriteBaseInfoRow(writer, LoadText(text::kBaseInfoCards), "cardinfo", BaseInfoCount(figures.cards));
    // Groups are counted in the figures but not shown on the page.
    WriteBaseInfoRow(writer, LoadText(text::kBaseInfoLines), "cardinfo", BaseInfoCount(figures.lines));
    writer.WriteLine(kBaseInfoSeparatorRow);
    WriteBaseInfoRow(writer, LoadText(text::kBaseInfoCardsWithText), "cardinfo", BaseInfoCount(figures.cardsWithText));
    WriteBaseInfoRow(writer, LoadText(text::kBaseInfoLinesWithText), "cardinfo", BaseInfoCount(figures.linesWithText));
    WriteBaseInfoRow(writer, LoadText(text::kBaseInfoCardsWithNotes), "cardinfo", BaseInfoCount(figures.cardsWithNotes));
    writer.WriteLine("</table>");
    writer.EndRow();

    WriteBaseInfoHeading(writer, text::kBaseInfoDimensionsHeading);
    writer.WriteLine(kBaseInfoTableLine);
    writer.WriteLine("<tr>");
    writer.WriteLine("<th></th>");
    for (int32_t title : {text::kBaseInfoUsed, text::kBaseInfoComponents}) {
        writer.PutText("<th class=\"diminfo\">");
        writer.PutEscapedText(LoadText(title));
        writer.WriteLine("</th>");
    }
    writer.WriteLine("</tr>");
    String name;
    // Rows run up to the highest dimension with components inclusive, so dimension 0's row is
    // always written.
    for (int32_t d = 0; d <= figures.highestWithComponents; ++d) {
        base.DimensionPluralName(d, name);
        WriteBaseInfoDimensionRow(writer, name.CStr(), figures.dimensions[size_t(d)]);
    }
    writer.WriteLine(kBaseInfoSeparatorRow);
    // Dimensions past the highest shown have no components and so add nothing to the total.
    WriteBaseInfoDimensionRow(writer, LoadText(text::kBaseInfoTotal), figures.dimensions[kBaseInfoTotal]);
    writer.WriteLine("</table>");
    writer.EndRow();
}

}  // namespace vek
