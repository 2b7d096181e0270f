// BaseInfoText: the clipboard text of the base info window, section by section.
#include "basewindows/info/BaseInfoText.h"

#include <string>

#include "docwindows/DocumentWindow.h"
#include "basewindows/info/BaseInfoFigures.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/DateTime.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"

namespace vek {

namespace {

// One line per figure: label, separator, value.
void PutBaseInfoTextLine(TextWriter& writer, const char* label, const std::string& value)
{
    writer.PutText(label);
    writer.PutSeparator();
    writer.PutText(value.c_str());
    writer.EndRow();
}

std::string BaseInfoTextDate(double seconds)
{
    // A time of 0 means none and gives an empty text.
    if (seconds == 0)
        return {};
    DateTime when;
    when.SetFromSeconds(seconds);
    String text;
    when.FormatString(text);
    return text.CStr();
}

void PutBaseInfoCounts(TextWriter& writer, const char* label, const BaseInfoDimensionFigures& counts)
{
    writer.PutText(label);
    // Three columns, used, used with hosts and components, as plain integers, so 0 stays "0" here,
    // unlike "-" on the web page.
    for (int32_t count : {counts.used, counts.usedWithHosts, counts.components}) {
        writer.PutSeparator();
        writer.PutInt(count);
    }
    writer.EndRow();
}

}  // namespace

void WriteBaseInfoText(TextWriter& writer, const Base& base, const BaseInfoFigures& figures)
{
    // The full path is written here, unlike the web page, which shows the file's name only.
    writer.PutText(std::string(base.Path().Text()).c_str());
    writer.EndRow();
    // The second ended row leaves an empty line, as at the end of each section below.
    writer.EndRow();

    for (const BaseInfoRow& row : BaseInfoFileRows(figures))
        PutBaseInfoTextLine(writer, LoadText(row.label), row.value);
    // The modification date follows the two file rows of BaseInfoFileRows.
    PutBaseInfoTextLine(writer, LoadText(text::kBaseInfoFileDate), BaseInfoTextDate(figures.fileTime));
    writer.EndRow();

    writer.PutText(LoadText(text::kBaseInfoCardsHeading));
    writer.EndRow();
    // Labels with their counts, written with std::to_string and no thousands separator.
    const struct {
        int32_t label;
        int32_t count;
    } cardRows[] = {{text::kBaseInfoCards, figures.cards},
                    {text::kBaseInfoGroups, figures.groups},
                    {text::kBaseInfoLines, figures.lines},
                    {text::kBaseInfoCardsWithText, figures.cardsWithText},
                    {text::kBaseInfoLinesWithText, figures.linesWithText},
                    {text::kBaseInfoCardsWithNotes, figures.cardsWithNotes}};
    for (const auto& row : cardRows)
        PutBaseInfoTextLine(writer, LoadText(row.label), std::to_string(row.count));
    // Both keys are empty when no card was counted.
    PutBaseInfoTextLine(writer, LoadText(text::kBaseInfoFirstCard), figures.firstCardKey);
    PutBaseInfoTextLine(writer, LoadText(text::kBaseInfoLastCard), figures.lastCardKey);
    writer.EndRow();

    writer.PutText(LoadText(text::kBaseInfoDimensionsHeading));
    writer.EndRow();
    // The header starts with a separator, so each title sits over its count column after the name
    // column.
    for (int32_t title : {text::kBaseInfoUsed, text::kBaseInfoUsedWithHosts, text::kBaseInfoComponents}) {
        writer.PutSeparator();
        writer.PutText(LoadText(title));
    }
    writer.EndRow();
    String name;
    for (int32_t d = 0; d <= figures.highestWithComponents; ++d) {
        base.DimensionPluralName(d, name);
        PutBaseInfoCounts(writer, name.CStr(), figures.dimensions[size_t(d)]);
    }
    PutBaseInfoCounts(writer, LoadText(text::kBaseInfoTotal), figures.dimensions[kBaseInfoTotal]);
    writer.EndRow();

    writer.PutText(LoadText(text::kBaseInfoWindowsHeading));
    writer.EndRow();
    PutBaseInfoTextLine(writer, LoadText(text::kBaseInfoOpenWindows), std::to_string(figures.windowCount));
    PutBaseInfoTextLine(writer, LoadText(text::kBaseInfoWindowMemory), BaseInfoByteSize(figures.windowMemory));
    writer.EndRow();

    writer.PutText(LoadText(text::kBaseInfoSavingHeading));
    writer.EndRow();
    // The saving rows come from BaseInfoSavingRows, each with its label text number.
    for (const BaseInfoRow& row : BaseInfoSavingRows(figures))
        PutBaseInfoTextLine(writer, LoadText(row.label), row.value);
}

std::string BaseInfoByteSize(int64_t bytes)
{
    String text;
    FormatByteSize(text, bytes);
    return text.CStr();
}

std::array<BaseInfoRow, kBaseInfoFileRows> BaseInfoFileRows(const BaseInfoFigures& figures)
{
    // Memory in use first, then the file size, which is 0 without a file.
    return {BaseInfoRow{text::kBaseInfoMemoryUse, BaseInfoByteSize(figures.memoryUse)},
            BaseInfoRow{text::kBaseInfoFileSizeShort, BaseInfoByteSize(figures.fileSize)}};
}

std::string BaseInfoSavedText(const BaseInfoFigures& figures)
{
    // The save time from the base file's record comes first; without it the file's modification
    // time is used, and without both the "never saved" text.
    std::string saved = BaseInfoTextDate(figures.saveTime);
    if (saved.empty())
        saved = BaseInfoTextDate(figures.fileTime);
    return saved.empty() ? std::string(LoadText(text::kBaseInfoNeverSaved)) : saved;
}

std::array<BaseInfoRow, kBaseInfoSavingRows> BaseInfoSavingRows(const BaseInfoFigures& figures)
{
    std::string computerAndUser;
    // The two are joined only when at least one is known; with only a computer name the text is
    // that name followed by " / ".
    if (!figures.savedOnComputer.empty() || !figures.savedByUser.empty())
        computerAndUser = figures.savedOnComputer + " / " + figures.savedByUser;
    return {BaseInfoRow{text::kBaseInfoLastSaved, BaseInfoSavedText(figures)},
            BaseInfoRow{text::kBaseInfoSavedWith, figures.savedWith},
            BaseInfoRow{text::kBaseInfoSavedOnSystem, figures.savedOnSystem},
            BaseInfoRow{text::kBaseInfoSavedOnComputerByUser, computerAndUser}};
}

}  // namespace vek
