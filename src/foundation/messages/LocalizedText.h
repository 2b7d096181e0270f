// LocalizedText: numbered interface texts in the 13 interface languages, looked up by number.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// Numbered interface texts in the 13 interface languages. Every user-visible text (messages, titles,
// labels, log header words) is looked up by number in the current UI language when it is needed.
//
// The texts are kept in tables of up to 100 entries, one per hundred of text numbers and per language:
// text n lives in the table b + l, with b = n - n mod 100 and l the language index, at entry n mod 100.
// A language may leave any entry or whole table out; the English text is then used in its place, text
// by text. The tables come from one catalog per language (texts/<code>.txt, compiled into the program).
// Code names a number by the name the English catalog gives it (foundation/TextIds.h, generated from
// texts/eng.txt): `LoadText(text::kUntitled)`, `SetErrorCode(message::kFolderMissing)`.

constexpr int32_t kLanguageCount = 13;

// Table and entry of a text number in a language (the number taken as a signed 16-bit value).
constexpr int32_t TextTableId(int32_t number, int32_t language) { return number - number % 100 + language; }
constexpr int32_t TextEntry(int32_t number) { return number % 100; }

// The texts of one program: tables built from catalogs. Catalog syntax, one text a line:
//
//   | line                     | meaning                                                        |
//   |--------------------------|----------------------------------------------------------------|
//   | number TAB text          | text `number` (0..32767); the text runs to the line end        |
//   | number TAB               | an explicitly empty text (no text of the language's own)       |
//   | # ...  or an empty line  | ignored                                                        |
//
// Line ends may be LF, CR LF or CR. In the text, "\r" stands for a carriage return, "\n" for a line
// feed, "\t" for a tab and "\\" for a backslash. A line that does not follow the syntax, or repeats a
// number, is counted as bad and skipped.
class TextCatalog {
public:
    TextCatalog() = default;
    // A catalog whose languages are read from `catalogs` (by language index, kept by reference) the
    // first time a text of theirs is looked up, on any thread.
    explicit TextCatalog(std::span<const std::string_view> catalogs) : sources(catalogs) {}
    TextCatalog(const TextCatalog&) = delete;
    TextCatalog& operator=(const TextCatalog&) = delete;

    // Adds the texts of a catalog for a language 0..12 (another language is refused with -1);
    // returns the count of bad lines.
    int32_t AddCatalog(int32_t language, std::string_view catalog);

    // The text of a number in a language: see LoadText. The pointer stays valid as long as the
    // catalog lives.
    const char* Lookup(int32_t number, int32_t language) const;

    // The numbers that have an entry (possibly empty) in a language, ascending.
    std::vector<int32_t> Numbers(int32_t language) const;

private:
    using Table = std::array<const char*, 100>;  // null: no entry
    struct Language {
        std::map<int32_t, Table> tables;             // by table id
        std::vector<std::unique_ptr<char[]>> texts;  // the entries' texts, NUL-terminated
    };
    // The language's tables, read from its source first if it has one.
    const Language& Loaded(int32_t language) const;
    static int32_t Read(Language& into, int32_t language, std::string_view catalog);

    std::span<const std::string_view> sources;
    // Each language apart, so that reading one on first use never touches what another thread reads.
    mutable std::array<Language, kLanguageCount> languages;
    mutable std::array<std::once_flag, kLanguageCount> read;
};

// The catalogs compiled into the program, by language index (texts/<code>.txt).
std::span<const std::string_view> BuiltInCatalogs();
// The process-wide tables made from them, each language's on its first look-up.
const TextCatalog& BuiltInTexts();

// The process-wide interface language 0..12, 0 (English) at start. Setting an index outside 0..12
// sets 0, so that no lookup can reach the table of another hundred.
int32_t UiLanguage();
void SetUiLanguage(int32_t language);

// The text of a number in the UI language: null for a negative number or one beyond 32767; otherwise
// the language's own text when it has a non-empty one, else the English text; an English entry that
// is empty gives the empty text; a number without any entry gives null. Callers treat null as an
// empty text. The text is owned by the program and never freed.
const char* LoadText(int32_t number);
// The same in a given language, for the time of one lookup.
const char* LoadTextInLanguage(int32_t number, int32_t language);

// Each language's name in the language itself: "English", "Čeština", "Dansk" ...; any index other
// than 1..12 gives "English".
const char* LanguageName(int32_t index);
// "US", "CZE", "DAN" ...; an index outside 0..12 gives null.
const char* LanguageCode(int32_t index);
// The first index whose code equals the text without regard to case, else -1.
int32_t LanguageFromCode(std::string_view code);
// 1 for Czech and Slovak (the Central European code page), else 0.
int32_t UsesCentralEuropeanCodePage(int32_t index);

// The languages the program offers; the application marks them when it loads its preferences.
// None is marked at start.
void SetLanguageAvailable(int32_t index, bool available);
bool IsLanguageAvailable(int32_t index);

// The language index of one localization code: 0 for a code beginning with "eng" or for "en", 1..12
// for "cs", "da", "nl", "et", "fi", "fr", "de", "it", "no", "sk", "es", "sv" (also "nb" and "nn" for
// Norsk); -1 for any other code. Case is ignored; a locale name such as "sv_SE.UTF-8" counts by its
// language part.
int32_t LanguageOfLocalization(std::string_view code);
// The first of the codes, in the user's order, whose language is available; 0 (English) when none.
int32_t LanguageFromLocalizations(std::span<const std::string_view> codes);
// The same over the user's preferred localizations (SystemLocale.h).
int32_t LanguageFromBundle();
void SetLanguageAndCodePage();  // start-up: UI language from the bundle, system code page to match
// Marks every language whose catalog the program carries, so that the locale can choose any of them.
void MarkBuiltInLanguagesAvailable();

// How a language writes numbers and dates where the user chose nothing: its decimal and thousands
// separators (0: no grouping) and its usual short date (a date style 0..7 of PackedDate.h). English
// keeps the program's own: "." and a blank, YYMMDD. An index outside 0..12 gives English.
struct LanguageConventions {
    char16_t decimalSeparator = u'.';
    char16_t thousandsSeparator = u' ';
    int32_t dateStyle = 0;
};
LanguageConventions ConventionsOfLanguage(int32_t language);

// The text of a menu item made of a format text and an inserted noun ("Undo @0", "New @0"), in the
// UI language. The format holds the item with a noun and, after a "|", the item without one; a format
// without "|" leaves its "@" arguments and the blanks around them out when there is no noun. The
// catalogs may hold the forms a noun takes inside the items of their language (InsertedNounForms:
// forms separated by "|"); the format names form k as @k (form 0 when the noun has fewer). A noun
// without forms is inserted as its text stands: no case rule of one language applies to another.
std::string MenuItemText(int32_t formatText, int32_t nounText);  // noun 0: none
// The same with a name inserted as it stands (every form is the name); an empty name is none.
std::string MenuItemTextWithName(int32_t formatText, std::string_view name);
// The text that holds a noun's forms inside menu items, or 0 when the menus insert it as it stands.
int32_t InsertedNounForms(int32_t nounText);

}  // namespace vek
