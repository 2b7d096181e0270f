// LocalizedText: the text catalogs, the look-up of numbered texts and the interface languages.
#include "foundation/messages/LocalizedText.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/messages/TextIds.h"
#include "foundation/strings/CharTables.h"
#include "foundation/services/SystemLocale.h"
#include "foundation/strings/Utf8.h"

namespace vek {

namespace {

// The highest text number: numbers are signed 16-bit values.
constexpr int32_t kLastTextNumber = 32767;

// Rows are in index order, and row 0 (English) is the fallback of every look-up.
struct LanguageRow {
    const char* name;
    const char* code;          // preference code
    const char* localization;  // system localization code
};

// A row's position is the language index used by the catalogs, UiLanguage and the conventions. The
// preference code is matched by LanguageFromCode and the localization code by
// LanguageOfLocalization.
constexpr LanguageRow kLanguages[kLanguageCount] = {
    {"English", "US", "eng"},    {"Čeština", "CZE", "cs"},  {"Dansk", "DAN", "da"},
    {"Nederlands", "DUT", "nl"}, {"Eesti", "EST", "et"},    {"Suomi", "FIN", "fi"},
    {"Français", "FRA", "fr"},   {"Deutsch", "GER", "de"},  {"Italiano", "ITA", "it"},
    {"Norsk", "NOR", "no"},      {"Slovenčina", "SLO", "sk"}, {"Español", "SPA", "es"},
    {"Svenska", "SWE", "sv"},
};

// Process-wide state. SetUiLanguage and SetLanguageAvailable only ever store an index in range.
int32_t uiLanguage = 0;
bool languageAvailable[kLanguageCount] = {};

bool IsLanguageIndex(int32_t language) { return language >= 0 && language < kLanguageCount; }

// Lengths must match first, then each byte is compared after AsciiToLower, so "SV" equals "sv".
bool EqualsAsciiNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiToLower(x) == AsciiToLower(y); });
}

// One line of a catalog decoded into `text`; false when the line breaks the syntax.
bool ParseCatalogLine(std::string_view line, int32_t& number, std::string& text)
{
    // The number is 1 to 5 digits before the first tab. For example, "1042\tOpen" gives 1042 and
    // "Open". A tab at position 0 or beyond 5, or no tab at all, makes the line bad.
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0 || tab > 5)
        return false;
    number = 0;
    for (size_t i = 0; i < tab; ++i) {
        char c = line[i];
        if (c < '0' || c > '9')
            return false;
        // With at most five digits the value stays below 100000, so it cannot overflow before the
        // range check.
        number = number * 10 + (c - '0');
    }
    if (number > kLastTextNumber)
        return false;
    text.clear();
    for (size_t i = tab + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i == line.size())
            return false;
        switch (line[i]) {
        case 'r': text += '\r'; break;
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case '\\': text += '\\'; break;
        default: return false;
        }
    }
    return true;
}

}  // namespace

// Returns the number of bad lines, or -1 for an index out of range. The lines are merged into what
// the language already holds, and a number it already has is counted as bad and skipped.
int32_t TextCatalog::AddCatalog(int32_t language, std::string_view catalog)
{
    if (!IsLanguageIndex(language))
        return -1;
    return Read(languages[size_t(language)], language, catalog);
}

// Each language's built-in source is read at most once, on first use, under its own once flag, so
// concurrent look-ups wait for the single read. A language without a source is returned as it
// stands.
const TextCatalog::Language& TextCatalog::Loaded(int32_t language) const
{
    // A program looks up one language and English: reading all thirteen built-in catalogs took longer
    // than opening a small base.
    if (size_t(language) < sources.size())
        std::call_once(read[size_t(language)],
                       [&] { (void)Read(languages[size_t(language)], language, sources[size_t(language)]); });
    return languages[size_t(language)];
}

int32_t TextCatalog::Read(Language& into, int32_t language, std::string_view catalog)
{
    int32_t badLines = 0;
    std::string text;
    size_t position = 0;
    // Lines end at CR, LF or CR LF, and blank lines and '#' lines are skipped. The returned count
    // covers syntax errors and repeated numbers, and the first text of a number wins.
    while (position < catalog.size()) {
        size_t end = catalog.find_first_of("\r\n", position);
        if (end == std::string_view::npos)
            end = catalog.size();
        std::string_view line = catalog.substr(position, end - position);
        position = end;
        // A CR LF pair is taken as one line end. An LF CR pair ends two lines, with an empty one
        // between that is skipped.
        if (position < catalog.size() && catalog[position] == '\r')
            ++position;
        if (position < catalog.size() && catalog[position] == '\n')
            ++position;

        if (line.empty() || line[0] == '#')
            continue;
        int32_t number = 0;
        if (!ParseCatalogLine(line, number, text)) {
            ++badLines;
            continue;
        }
        Table& table = into.tables[TextTableId(number, language)];  // a new table starts with no entries
        const char*& entry = table[TextEntry(number)];
        if (entry) {
            ++badLines;
            continue;
        }
        // Each text gets its own heap block owned by `texts`. The table keeps the raw pointer,
        // which stays valid as the vector grows because moving a unique_ptr does not move the
        // block.
        auto copy = std::make_unique<char[]>(text.size() + 1);
        std::memcpy(copy.get(), text.c_str(), text.size() + 1);
        entry = copy.get();
        into.texts.push_back(std::move(copy));
    }
    return badLines;
}

// Numbers out of range give null.
const char* TextCatalog::Lookup(int32_t number, int32_t language) const
{
    if (number < 0 || number > kLastTextNumber)
        return nullptr;
    // An invalid language falls to English.
    int32_t l = IsLanguageIndex(language) ? language : 0;
    while (true) {
        const std::map<int32_t, Table>& tables = Loaded(l).tables;
        auto table = tables.find(TextTableId(number, l));
        const char* text = table == tables.end() ? nullptr : table->second[TextEntry(number)];
        // A language's text counts only when it is present and non-empty. Otherwise one more pass
        // is made with English, and its answer, null included, is returned as it is.
        if (l == 0)
            return text;
        if (text && *text)
            return text;
        l = 0;  // no text of the language's own: the English one
    }
}

std::vector<int32_t> TextCatalog::Numbers(int32_t language) const
{
    std::vector<int32_t> numbers;
    if (!IsLanguageIndex(language))
        return numbers;
    for (const auto& [id, table] : Loaded(language).tables) {
        // Each number is the table id with its last two decimal digits cleared, plus the entry
        // index: an id of 1200 with entry 42 set yields 1242. Numbers come in ascending table
        // order.
        int32_t base = id - id % 100;
        for (int32_t e = 0; e < 100; ++e) {
            if (table[e])
                numbers.push_back(base + e);
        }
    }
    return numbers;
}

const TextCatalog& BuiltInTexts()
{
    // Lives as long as the process: texts are handed out by pointer.
    static const TextCatalog* const catalog = new TextCatalog(BuiltInCatalogs());
    return *catalog;
}

int32_t UiLanguage() { return uiLanguage; }

// An out-of-range index selects English rather than being ignored.
void SetUiLanguage(int32_t language) { uiLanguage = IsLanguageIndex(language) ? language : 0; }

const char* LoadText(int32_t number) { return BuiltInTexts().Lookup(number, uiLanguage); }

// The global language is switched for one look-up and then put back. An invalid language gives the
// English text, since SetUiLanguage maps it to 0.
const char* LoadTextInLanguage(int32_t number, int32_t language)
{
    int32_t saved = uiLanguage;
    SetUiLanguage(language);
    const char* text = LoadText(number);
    uiLanguage = saved;
    return text;
}

const char* LanguageName(int32_t index)
{
    // Index 0 and any index out of range give "English", whereas LanguageCode gives null for an
    // index out of range.
    return index >= 1 && index < kLanguageCount ? kLanguages[index].name : kLanguages[0].name;
}

const char* LanguageCode(int32_t index) { return IsLanguageIndex(index) ? kLanguages[index].code : nullptr; }

int32_t LanguageFromCode(std::string_view code)
{
    for (int32_t index = 0; index < kLanguageCount; ++index) {
        // Compared through the upper-case table, character by character.
        const char* a = kLanguages[index].code;
        const char* b = code.data();
        const char* end = b + code.size();
        bool equal = true;
        while (*a) {
            // Each call advances its own pointer, and both sides are upper-cased. The match must
            // also use up the whole code: "ger" and "GER" give 7, but "GERM" gives -1 because b
            // stops short of end.
            if (b >= end || Utf8NextUpperChar(a) != ToUpperChar(Utf8NextCharIn(b, end))) {
                equal = false;
                break;
            }
        }
        if (equal && b == end)
            return index;
    }
    return -1;
}

// Indices 1 and 10 are the Čeština and Slovenčina rows of kLanguages.
int32_t UsesCentralEuropeanCodePage(int32_t index) { return index == 1 || index == 10 ? 1 : 0; }

void SetLanguageAvailable(int32_t index, bool available)
{
    if (IsLanguageIndex(index))
        languageAvailable[index] = available;
}

bool IsLanguageAvailable(int32_t index) { return IsLanguageIndex(index) && languageAvailable[index]; }

int32_t LanguageOfLocalization(std::string_view code)
{
    // Any code starting with "eng", such as "English", counts as English. English is handled here
    // and below because the row loop starts at 1.
    if (code.size() >= 3 && EqualsAsciiNoCase(code.substr(0, 3), "eng"))
        return 0;
    // A locale name counts by its language part: "sv_SE.UTF-8" is "sv".
    std::string_view language = code.substr(0, std::min(code.find_first_of("_.@-"), code.size()));
    if (EqualsAsciiNoCase(language, "en"))
        return 0;
    // Both Norwegian written forms map to the Norsk row, whose own code is "no".
    if (EqualsAsciiNoCase(language, "nb") || EqualsAsciiNoCase(language, "nn"))
        return 9;
    for (int32_t index = 1; index < kLanguageCount; ++index) {
        if (EqualsAsciiNoCase(language, kLanguages[index].localization))
            return index;
    }
    return -1;
}

// The first code whose language is available wins. When none is, the result is English (0), even
// if English was never marked available.
int32_t LanguageFromLocalizations(std::span<const std::string_view> codes)
{
    for (std::string_view code : codes) {
        int32_t index = LanguageOfLocalization(code);
        if (index >= 0 && IsLanguageAvailable(index))
            return index;
    }
    return 0;
}

int32_t LanguageFromBundle()
{
    std::vector<std::string> preferred = Service<SystemLocale>::Get().PreferredLocalizations();
    std::vector<std::string_view> codes(preferred.begin(), preferred.end());
    return LanguageFromLocalizations(codes);
}

void MarkBuiltInLanguagesAvailable()
{
    const std::span<const std::string_view> catalogs = BuiltInCatalogs();
    // A language is marked available only when its built-in catalog is non-empty. Nothing here
    // marks a language unavailable, and catalogs beyond the language count are ignored.
    for (int32_t index = 0; index < kLanguageCount && size_t(index) < catalogs.size(); ++index) {
        if (!catalogs[size_t(index)].empty())
            SetLanguageAvailable(index, true);
    }
}

LanguageConventions ConventionsOfLanguage(int32_t language)
{
    // Separators as each language groups and marks decimals (a no-break space written as a blank,
    // as the reader takes both); dates in its usual short form among the styles the program writes:
    // Czech, Finnish and Slovak write 1.3.2006, Swedish 2006-03-01, the others day first, 01.03.2006.
    static constexpr LanguageConventions kConventions[kLanguageCount] = {
        {u'.', u' ', 0},  // English
        {u',', u' ', 5},  // Czech
        {u',', u'.', 4},  // Dansk
        {u',', u'.', 4},  // Nederlands
        {u',', u' ', 4},  // Eesti
        {u',', u' ', 5},  // Suomi
        {u',', u' ', 4},  // Français
        {u',', u'.', 4},  // Deutsch
        {u',', u'.', 4},  // Italiano
        {u',', u' ', 4},  // Norsk
        {u',', u' ', 5},  // Slovak
        {u',', u'.', 4},  // Español
        {u',', u' ', 2},  // Svenska
    };
    // An index out of range gets English's conventions.
    return kConventions[IsLanguageIndex(language) ? language : 0];
}

namespace {

// The menus insert these nouns into their items; each has its forms for that use in every catalog.
constexpr struct {
    int32_t noun;
    int32_t forms;
} kInsertedNouns[] = {
    {text::kPopupCopyArgument, text::kChoiceForms},         {text::kMenuCardLine, text::kLineForms},
    {text::kPeriodMenu, text::kPeriodForms},                {text::kWebUserItem, text::kWebUserForms},
    {text::kMenuWebUsers, text::kWebUsersForms},            {text::kAuthorizationItem, text::kAuthorizationForms},
    {text::kAuthorizationItems, text::kAuthorizationsForms}, {text::kFormulaLabel, text::kFormulaForms},
    {text::kSelectionItem, text::kSelectionForms},          {text::kAllRowsItem, text::kAllRowsForms},
};

bool IsArgumentAt(std::string_view text, size_t i)
{
    // Only '@' followed by a digit is an argument. A trailing '@', or one followed by anything
    // else, stays as text.
    return text[i] == '@' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
}

// The format with each @k replaced by form k (form 0 when there are fewer); no forms: the item
// without a noun.
std::string ComposeMenuItem(const char* loaded, const std::vector<std::string_view>& forms)
{
    // A null format is treated as empty.
    std::string_view format = loaded ? loaded : "";
    const size_t bar = format.find('|');
    std::string item;
    // With no forms, the text after the first '|' is the item. Without a '|', the arguments are
    // dropped and the blanks collapse: "Copy @0 to" gives "Copy to", and "Delete @1" gives
    // "Delete" once the trailing blank is trimmed.
    if (forms.empty()) {
        if (bar != std::string_view::npos)
            return std::string(format.substr(bar + 1));
        for (size_t i = 0; i < format.size(); ++i) {
            if (IsArgumentAt(format, i)) {
                ++i;
                continue;
            }
            // The blanks an argument leaves behind collapse to one.
            if (format[i] == ' ' && (item.empty() || item.back() == ' '))
                continue;
            item += format[i];
        }
        while (!item.empty() && item.back() == ' ')
            item.pop_back();
        return item;
    }
    // With forms, only the text before the first '|' is used; without a '|', substr(0, npos) keeps
    // the whole format.
    format = format.substr(0, bar);
    for (size_t i = 0; i < format.size(); ++i) {
        if (IsArgumentAt(format, i)) {
            // An argument is a single digit, @0 to @9. A form number past the list takes form 0,
            // so @2 with the forms "line" and "lines" gives "line".
            const size_t k = size_t(format[++i] - '0');
            item += forms[k < forms.size() ? k : 0];
        } else {
            item += format[i];
        }
    }
    return item;
}

}  // namespace

int32_t InsertedNounForms(int32_t nounText)
{
    for (const auto& entry : kInsertedNouns) {
        if (entry.noun == nounText)
            return entry.forms;
    }
    // Zero means the noun has no forms text and is inserted as it stands.
    return 0;
}

std::string MenuItemText(int32_t formatText, int32_t nounText)
{
    std::vector<std::string_view> forms;
    // A noun listed in kInsertedNouns is loaded as its forms text and split at each '|' into forms
    // 0, 1 and so on. Any other noun becomes form 0 whole. A null or empty noun text leaves no
    // forms, which gives the noun-less item.
    const int32_t formsText = nounText != 0 ? InsertedNounForms(nounText) : 0;
    const char* noun = nounText == 0 ? nullptr : LoadText(formsText != 0 ? formsText : nounText);
    if (noun != nullptr && *noun != '\0') {
        std::string_view rest = noun;
        // Only a catalog's forms text is split: a noun inserted as it stands may hold a "|".
        while (formsText != 0) {
            const size_t bar = rest.find('|');
            forms.push_back(rest.substr(0, bar));
            if (bar == std::string_view::npos)
                break;
            rest = rest.substr(bar + 1);
        }
        if (formsText == 0)
            forms.push_back(rest);
    }
    return ComposeMenuItem(LoadText(formatText), forms);
}

std::string MenuItemTextWithName(int32_t formatText, std::string_view name)
{
    std::vector<std::string_view> forms;
    // An empty name leaves no forms, so the item is built without a noun, as for a missing noun.
    if (!name.empty())
        forms.push_back(name);
    return ComposeMenuItem(LoadText(formatText), forms);
}

}  // namespace vek
