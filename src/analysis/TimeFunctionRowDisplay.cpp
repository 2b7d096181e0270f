// TimeFunctionRowDisplay: the display line of time-functions rows.
#include "analysis/TimeFunctionRowDisplay.h"

#include <cstring>
#include <string>
#include <string_view>

#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/OptionLetters.h"
#include "analysis/AnalysisCodeLetters.h"

namespace vek {

namespace {

constexpr const char* kRowRLetters = "-B+";
// Widths up to this are the window's default and are not written.
constexpr int32_t kLargestDefaultRowWidth = 15;

void ParseRowSign(bool& flag, char sign)
{
    if (sign == '+')
        flag = true;
    else if (sign == '-')
        flag = false;
}

void ParseRowDecimals(int32_t& decimals, char digit)
{
    if (digit >= '1' && digit <= '6')
        decimals = digit - '0';
}

// Digits only, stopping before they could pass the largest width; -1 for anything else.
int32_t ParseRowWidth(std::string_view digits)
{
    if (digits.empty() || digits.size() > 4)
        return -1;
    int32_t width = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        width = width * 10 + (c - '0');
    }
    return width <= kMaxRowWidth ? width : -1;
}

void PutRowItem(TextWriter& writer, char letter, char value)
{
    writer.PutSeparator();
    writer.PutChar(uint8_t(letter));
    writer.PutChar(uint8_t(value));
}

void ReadLegacyDisplayLine(TextReader& reader, TimeFunctionRowDisplay& display)
{
    if (reader.NextFieldRaw()) {
        std::string_view codes(reader.Token(), size_t(reader.TokenLength()));
        if (!codes.empty())
            ParseDigitFtmCodeLetter(display.columnCode, codes[0]);
        if (codes.size() > 1)
            ParseColorLetter(display.colour, codes[1]);
        for (size_t i = 2; i < codes.size(); ++i) {
            char c = codes[i];
            ParseRowDecimals(display.decimals, c);
            if (c == 'V' || c == 'v')
                display.visible = c == 'V';
            else if (c == 'B' || c == 'b')
                display.flagB = c == 'B';
        }
    }
    if (reader.NextFieldRaw()) {
        int32_t width = ParseRowWidth({reader.Token(), size_t(reader.TokenLength())});
        if (width >= 0)
            display.width = width;
    }
}

}  // namespace

void WriteTimeFunctionDisplayLine(TextWriter& writer, const char* key, const TimeFunctionRowDisplay& display,
                                  const RowChartStyle* chartStyle)
{
    writer.PutText(key);
    char column = DigitFtmCodeLetter(display.columnCode);
    PutRowItem(writer, 'D', column != 0 ? column : '0');
    PutRowItem(writer, 'C', ColorLetter(display.colour));
    if (display.width > kLargestDefaultRowWidth) {
        writer.PutSeparator();
        writer.PutChar('W');
        writer.PutInt(display.width);
    }
    PutRowItem(writer, 'w', char('0' + (display.decimals >= 1 && display.decimals <= 6 ? display.decimals : 1)));
    PutRowItem(writer, 'V', display.visible ? '+' : '-');
    PutRowItem(writer, 'B', display.flagB ? '+' : '-');
    PutRowItem(writer, 'R', display.rCode >= 0 && display.rCode <= 2 ? kRowRLetters[display.rCode] : '-');
    PutRowItem(writer, 'S', display.flagS ? '+' : '-');
    if (chartStyle != nullptr) {
        const int32_t style = int32_t(*chartStyle);
        PutRowItem(writer, 'L', kRowChartStyleLetters[style >= 0 && style <= 2 ? style : 1]);
    }
    writer.EndRow();
}

namespace {

// The items as the writer orders them.
constexpr std::string_view kRowItemOrder = "DCWwVBRSL";

// The items of a display line into `display`, each noted on the reader when it is none of the items
// (the setting then stays). True when every item is one the writer writes, as it writes it, or states
// its default: each once (in any order: the line is a set of settings), a width 0 or above 15 in its
// digits, no empty item before another. The letters of the items read go to `itemsRead`.
bool ReadDisplayItems(TextReader& reader, TimeFunctionRowDisplay& display, std::string& itemsRead)
{
    bool asWritten = true;
    bool emptyItem = false;
    itemsRead.clear();
    while (reader.NextFieldRaw()) {
        std::string_view item(reader.Token(), size_t(reader.TokenLength()));
        if (item.empty()) {
            emptyItem = true;
            continue;
        }
        const bool known = kRowItemOrder.find(item[0]) != std::string_view::npos;
        const bool again = itemsRead.find(item[0]) != std::string::npos;
        asWritten = asWritten && !emptyItem && known && !again;
        itemsRead.push_back(item[0]);
        const std::string_view rest = item.substr(1);
        const char value = rest.size() == 1 ? rest[0] : '\0';
        const bool sign = value == '+' || value == '-';
        // A code read from the item (-1 when none) replaces the setting only when there is one.
        auto keep = [](int32_t code, int32_t& setting) {
            if (code >= 0)
                setting = code;
            return code >= 0;
        };
        int32_t code = -1;
        bool taken = true;
        switch (item[0]) {
        case 'D':
            ParseDigitFtmCodeLetter(code, value);
            taken = keep(code, display.columnCode);
            break;
        case 'C':
            ParseColorLetter(code, value);
            taken = keep(code, display.colour);
            break;
        case 'W':
            // A width the writer writes, or 0 for the default, which it leaves out.
            taken = keep(ParseRowWidth(rest), display.width);
            asWritten = asWritten && taken && (display.width == 0 || display.width > kLargestDefaultRowWidth) &&
                        std::to_string(display.width) == rest;
            break;
        case 'w':
            taken = value >= '1' && value <= '6';
            ParseRowDecimals(display.decimals, value);
            break;
        case 'V':
            taken = sign;
            ParseRowSign(display.visible, value);
            break;
        case 'B':
            taken = sign;
            ParseRowSign(display.flagB, value);
            break;
        case 'S':
            taken = sign;
            ParseRowSign(display.flagS, value);
            break;
        case 'R': taken = keep(ReadCodeLetter(rest, kRowRLetters), display.rCode); break;
        case 'L':
            code = ReadCodeLetter(rest, kRowChartStyleLetters);
            taken = code >= 0;
            if (taken)
                display.legacyChartStyle = RowChartStyle(code);
            break;
        default:
            taken = false;
            break;
        }
        if (!taken)
            reader.NoteFieldNotAsWritten();
        asWritten = asWritten && taken;
    }
    return asWritten;
}

}  // namespace

void ReadTimeFunctionDisplayLine(TextReader& reader, TimeFunctionRowDisplay& display, DisplayLineForm form,
                                 const RowChartStyle* ownStyle)
{
    if (form == DisplayLineForm::Legacy) {
        ReadLegacyDisplayLine(reader, display);
        return;
    }
    std::string itemsRead;
    if (form == DisplayLineForm::Items) {
        (void)ReadDisplayItems(reader, display, itemsRead);
        return;
    }
    // Read into the defaults, taken only when each item is as the writer writes it or states its
    // default, and the chart style only for a row that has one of its own (a selection row; its
    // basis's style is the default). An item left out takes its default, which the writer then
    // writes: the colour's is the first of the series colours (a new row's own may be a later one,
    // which the line alone could not tell).
    TimeFunctionRowDisplay read;
    read.colour = DefaultSeriesColor(0);
    read.legacyChartStyle = display.legacyChartStyle;
    const bool asWritten = ReadDisplayItems(reader, read, itemsRead);
    const bool chartStyleRead = itemsRead.find('L') != std::string::npos;
    if (!asWritten || (chartStyleRead && ownStyle == nullptr)) {
        reader.NoteFieldNotAsWritten();
        return;
    }
    display = read;
}

}  // namespace vek
