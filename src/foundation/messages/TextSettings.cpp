// TextSettings: reading and writing the "CopyTable" preference and saving the format settings.
#include "foundation/messages/TextSettings.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/strings/CString.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/services/SystemLocale.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/Utf8.h"

namespace vek {

namespace {

// A character-set item's value letter is looked up in this array, and its position, 0..5, is what
// charSetIndex holds.
constexpr char kCharSetLetters[] = "AC31KV";
constexpr const char* kCopyTableKey = "CopyTable";

// The record ProcessCopyTableSettings hands out by reference and SaveCopyTableSettings writes
// back, so edits made through that reference are what gets saved.
CopyTableSettings processCopyTableSettings;
// Both pointers stay null until SetPreferenceTextAccess; SaveCopyTableSettings tests each one on
// its own.
PreferenceTextAccess preferenceAccess;
// The stored "CopyTable" text while no preferences store is registered.
std::string localCopyTableText;

// The five separator settings by item letter.
struct CopyTableSeparatorItem {
    char letter;
    // A pointer to member, so reading and writing reach the same field through one table rather
    // than a branch per letter.
    uint16_t CopyTableSettings::*field;
};
// Writing walks this table in order, so separator items missing from the stored text are appended
// as D, T, F, Q, R.
constexpr CopyTableSeparatorItem kCopyTableSeparatorItems[] = {
    {'D', &CopyTableSettings::decimalMark},   {'T', &CopyTableSettings::thousandsMark},
    {'F', &CopyTableSettings::fieldSeparator}, {'Q', &CopyTableSettings::quoteMark},
    {'R', &CopyTableSettings::rowEnd},
};

struct CopyTableFlagItem {
    char letter;
    int32_t CopyTableSettings::*field;
};
// A flag item is its letter alone: reading sets the field to 1 whatever follows the letter, and
// writing emits just the letter when the field is non-zero. These letters and the separator
// letters are disjoint, so an item matches at most one table.
constexpr CopyTableFlagItem kCopyTableFlagItems[] = {
    {'K', &CopyTableSettings::flagK}, {'W', &CopyTableSettings::flagW}, {'N', &CopyTableSettings::flagN},
    {'E', &CopyTableSettings::flagE}, {'X', &CopyTableSettings::flagX}, {'M', &CopyTableSettings::flagM},
};

// Examples: "N" gives 1, "44" gives 44, "12x" gives 12 (reading stops at the first non-digit), "x"
// or "" gives 0.
uint16_t ParseCopyTableValue(std::string_view value)
{
    if (value.empty())
        return 0;
    switch (value[0]) {
    case 'D':
        return 0;
    case 'N':
        return 1;
    case 'L':
        return 2;
    default:
        break;
    }
    uint32_t number = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + uint32_t(c - '0');
        // Checked after each digit so the 32-bit value never wraps: "70000" passes 65535 at its
        // fifth digit and gives 0.
        if (number > 0xFFFF)
            return 0;
    }
    // Every number from 0 to 8 reads as 0, the default; "9" gives 9, the tab code.
    return number <= 8 ? 0 : uint16_t(number);
}

// The inverse of ParseCopyTableValue for 0, 1, 2 and values above 8: 44 is written "44" and reads
// back as 44.
std::string CopyTableValueText(uint16_t value)
{
    switch (value) {
    case 0:
        return "D";
    case 1:
        return "N";
    case 2:
        return "L";
    default:
        return std::to_string(value);
    }
}

// Every comma splits and empty items are kept: "" gives one empty item, "a,,b" three, and a
// trailing comma a final empty one.
std::vector<std::string> SplitCopyTableItems(std::string_view text)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        items.emplace_back(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return items;
}

// Puts an item in place of the first item of its letter (removing later ones), or appends it; an empty
// item removes every item of that letter.
void PlaceCopyTableItem(std::vector<std::string>& items, char letter, const std::string& item)
{
    bool placed = false;
    for (size_t i = 0; i < items.size();) {
        if (items[i].empty() || items[i][0] != letter) {
            ++i;
            continue;
        }
        // Matches after the first, or all of them when the item is empty, are erased; i is not
        // advanced after an erase because the next item shifts into place.
        if (!placed && !item.empty()) {
            items[i] = item;
            placed = true;
            ++i;
        } else {
            items.erase(items.begin() + std::ptrdiff_t(i));
        }
    }
    // An empty item never appends, so clearing a flag the text does not hold changes nothing.
    if (!placed && !item.empty()) {
        // An empty text has one empty item, which the appended item takes over.
        if (items.size() == 1 && items[0].empty())
            items[0] = item;
        else
            items.push_back(item);
    }
}

bool BeginsSeparatorName(const char* text, const char* name)
{
    // A null or empty name never matches, so a localized text that loads as nothing cannot claim
    // every typed text.
    return name && *name && CStrStartsWithNoCase(name, text);
}

}  // namespace

CopyTableSettings& ProcessCopyTableSettings()
{
    return processCopyTableSettings;
}

void ReadCopyTableSettings(const char* text, CopyTableSettings& settings)
{
    // Reset first: a flag absent from the text stays clear, an absent separator keeps its default,
    // and a null text leaves the defaults.
    settings = CopyTableSettings();
    if (!text)
        return;
    // Items are taken in order, so a repeated letter keeps its last value: "F9,F44" gives
    // fieldSeparator 44.
    for (const std::string& item : SplitCopyTableItems(text)) {
        if (item.empty())
            continue;
        char letter = item[0];
        std::string_view value = std::string_view(item).substr(1);
        // The value of "C" is a letter of kCharSetLetters, not a setting value; an unknown letter
        // leaves charSetIndex at 0.
        if (letter == 'C') {
            const char* found = value.empty() ? nullptr : std::strchr(kCharSetLetters, value[0]);
            if (found && *found)
                settings.charSetIndex = int32_t(found - kCharSetLetters);
            continue;
        }
        for (const CopyTableSeparatorItem& separator : kCopyTableSeparatorItems) {
            if (separator.letter == letter)
                settings.*separator.field = ParseCopyTableValue(value);
        }
        for (const CopyTableFlagItem& flag : kCopyTableFlagItems) {
            if (flag.letter == letter)
                settings.*flag.field = 1;
        }
    }
}

void WriteCopyTableSettings(String& text, const CopyTableSettings& settings)
{
    // Starts from the stored text so that items of other letters, and the place of every item,
    // survive.
    std::vector<std::string> items = SplitCopyTableItems(std::string_view(text.CStr(), size_t(text.Length())));
    // An index outside 0..5 is written as position 0, "CA".
    int32_t charSet = settings.charSetIndex >= 0 && settings.charSetIndex < 6 ? settings.charSetIndex : 0;
    PlaceCopyTableItem(items, 'C', std::string(1, 'C') + kCharSetLetters[charSet]);
    for (const CopyTableSeparatorItem& separator : kCopyTableSeparatorItems)
        PlaceCopyTableItem(items, separator.letter, separator.letter + CopyTableValueText(settings.*separator.field));
    for (const CopyTableFlagItem& flag : kCopyTableFlagItems)
        PlaceCopyTableItem(items, flag.letter, settings.*flag.field != 0 ? std::string(1, flag.letter) : std::string());
    std::string joined;
    // With defaults and stored text "Z1,FN,K": F9 replaces FN, K is removed, and CA, DD, TN, QN,
    // RD are appended, giving "Z1,F9,CA,DD,TN,QN,RD".
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            joined.push_back(',');
        joined.append(items[i]);
    }
    auto n = int32_t(joined.size());
    // When the joined text would pass String's growth limit or cannot be reserved, the text keeps
    // its old contents.
    if (joined.size() > size_t(String::kGrowthLimit) || text.Reserve(n) < n)
        return;
    text.AssignBytes(joined.data(), n);
}

void SaveCopyTableSettings()
{
    String text;
    if (preferenceAccess.getString)
        preferenceAccess.getString(kCopyTableKey, text);
    else
        text.AssignBytes(localCopyTableText.data(), int32_t(localCopyTableText.size()));
    WriteCopyTableSettings(text, processCopyTableSettings);
    if (preferenceAccess.setString)
        preferenceAccess.setString(kCopyTableKey, text.CStr());
    else
        localCopyTableText.assign(text.CStr(), size_t(text.Length()));
}

void SetPreferenceTextAccess(PreferenceTextAccess access)
{
    preferenceAccess = access;
}

void SaveFormatSettings(FormatSettings& settings)
{
    settings.separators = GetSeparators();
    settings.dateStyle = GetDateStyle();
    settings.scaledDisplay = ScaledDisplay();
}

void RestoreFormatSettings(const FormatSettings& settings)
{
    SetSeparators(settings.separators);
    SetDateStyle(settings.dateStyle);
    SetScaledDisplay(settings.scaledDisplay);
}

std::string WithDisplayDecimal(std::string_view number)
{
    std::string shown(number);
    const char16_t decimal = GetSeparators().decimalSeparator;
    const size_t point = shown.find('.');
    // Only the first "." is replaced, and only when the separator differs from "." and is set:
    // "3.5" with "," gives "3,5".
    if (point != std::string::npos && decimal != u'.' && decimal != 0) {
        // Four bytes hold the UTF-8 form of any 16-bit code; Utf8EncodeChar's return value gives
        // how many of them are used.
        char bytes[4];
        shown.replace(point, 1, bytes, size_t(Utf8EncodeChar(bytes, decimal)));
    }
    return shown;
}

bool PutDisplayFormatsInForce(int32_t language, char chosenDateLetter)
{
    const LanguageConventions conventions = ConventionsOfLanguage(language);
    SeparatorPair separators{conventions.decimalSeparator, conventions.thousandsSeparator};
    const LocaleSeparators locale = Service<SystemLocale>::Get().NumberSeparators();
    if (locale.found) {
        separators.decimalSeparator = locale.decimal;
        // Both no-break spaces become a plain blank, so numbers group with a blank.
        const bool noBreakSpace = locale.thousands == u'\u00A0' || locale.thousands == u'\u202F';
        separators.thousandsSeparator = noBreakSpace ? u' ' : locale.thousands;
    }
    // The style starts as the language's short date, and ParseDateStyleLetter may replace it in
    // place from the chosen letter.
    int32_t style = conventions.dateStyle;
    ParseDateStyleLetter(style, chosenDateLetter);
    // Captured before SetSeparators, so the comparison is between the old and new settings.
    const SeparatorPair before = GetSeparators();
    const bool changed = before.decimalSeparator != separators.decimalSeparator ||
                         before.thousandsSeparator != separators.thousandsSeparator || style != GetDateStyle();
    SetSeparators(separators);
    SetDateStyle(style);
    return changed;
}

void SeparatorName(String& text, uint32_t character)
{
    int32_t number = 0;
    switch (character) {
    case 0:
        text.AssignCStr("");
        return;
    case '\t':
        number = text::kSeparatorTab;
        break;
    case '\n':
        number = text::kSeparatorLineFeed;
        break;
    case '\r':
        number = text::kSeparatorReturn;
        break;
    case ' ':
        number = text::kSeparatorSpace;
        break;
    case ',':
        number = text::kSeparatorComma;
        break;
    case '.':
        number = text::kSeparatorPoint;
        break;
    default:
        break;
    }
    // Unnamed characters from code 32 on are shown as themselves; below 32 they become "#" and the
    // decimal code, so 7 gives "#7".
    if (number != 0) {
        text.AssignCStr(LoadText(number));
    } else if (character >= 32) {
        text.AssignCodePoint(character);
    } else {
        text.AssignChar('#');
        text.AppendInt(int32_t(character));
    }
}

uint32_t ParseSeparator(const char* text)
{
    if (!text || !*text)
        return 0;
    // A leading blank is taken before any name or "#" test, so " tab" gives a blank.
    if (text[0] == ' ')
        return ' ';
    if (text[0] == '#') {
        uint32_t number = 0;
        const char* p = text + 1;
        // The loop stops once the number passes 65535, so it cannot wrap: "#70000" stops at 70000
        // and gives "#", as do "#0" and "#".
        while (*p >= '0' && *p <= '9' && number <= 65535)
            number = number * 10 + uint32_t(*p++ - '0');
        bool valid = p != text + 1 && number >= 1 && number <= 65535;
        return valid ? number : '#';
    }
    // Single-character texts skip the names, so "t" gives "t", not a tab.
    if (Utf8CharCount(text) > 1) {
        struct Name {
            int32_t textNumber;
            const char* literal;
            uint32_t character;
        };
        // Localized names are tried before the English ones, and the first name the text begins
        // wins: "sp" gives a blank unless a localized name begins with "sp".
        static constexpr Name names[] = {
            {text::kSeparatorPoint, nullptr, '.'},  {text::kSeparatorComma, nullptr, ','},
            {text::kSeparatorSpace, nullptr, ' '},  {text::kSeparatorTab, nullptr, '\t'},
            {text::kSeparatorReturn, nullptr, '\r'}, {text::kSeparatorLineFeed, nullptr, '\n'},
            {0, "tab", '\t'},         {0, "space", ' '},       {0, "return", '\r'},
            {0, "linefeed", '\n'},    {0, "cr", '\r'},         {0, "lf", '\n'},
        };
        for (const Name& name : names) {
            if (BeginsSeparatorName(text, name.literal ? name.literal : LoadText(name.textNumber)))
                return name.character;
        }
    }
    // No name matched: the first UTF-8 character counts, so "ab" gives "a".
    return Utf8DecodeChar(text);
}

}  // namespace vek
