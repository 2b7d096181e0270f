// Every interface language as its users expect it: amounts and dates in the language's own form where
// nobody chose another, and menu items that insert a noun in the language's grammar, with the noun
// and without one. (Their command-line faults: app/CommandLineLanguagesTest.)
#include <gtest/gtest.h>

#include <string>

#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/strings/String.h"

namespace vek {
namespace {

struct LanguageCase {
    int32_t language;
    const char* amount;        // 12500.5 with two decimals
    const char* date;          // 1 March 2006
    const char* newLine;       // New, with the card line as its noun
    const char* newAlone;
    const char* copyLine;
    const char* copyAlone;
};

constexpr LanguageCase kLanguages[] = {
    {0, "12 500.50", "060301", "New Line", "New", "Copy Line", "Copy"},
    {1, "12 500,50", "1.3.2006", "Nová položka", "Nový", "Kopírovat položku", "Kopírovat"},
    {2, "12.500,50", "01.03.2006", "Ny postering", "Ny", "Kopiér postering", "Kopiér"},
    {3, "12.500,50", "01.03.2006", "Nieuwe regel", "Nieuw", "Regel kopiëren", "Kopiëren"},
    {4, "12 500,50", "01.03.2006", "Uus kanderida", "Uus", "Kopeeri kanderida", "Kopeeri"},
    {5, "12 500,50", "1.3.2006", "Uusi vienti", "Uusi", "Kopioi vienti", "Kopioi"},
    {6, "12 500,50", "01.03.2006", "Nouvelle ligne", "Nouveau", "Copier la ligne", "Copier"},
    {7, "12.500,50", "01.03.2006", "Neue Zeile", "Neu", "Zeile kopieren", "Kopieren"},
    {8, "12.500,50", "01.03.2006", "Nuova riga", "Nuovo", "Copia riga", "Copia"},
    {9, "12 500,50", "01.03.2006", "Ny linje", "Ny", "Kopier linje", "Kopier"},
    {10, "12 500,50", "1.3.2006", "Pridať položku", "Pridať", "Kopírovať položku", "Kopírovať"},
    {11, "12.500,50", "01.03.2006", "Nuevo apunte", "Nuevo", "Copiar apunte", "Copiar"},
    {12, "12 500,50", "2006-03-01", "Ny transaktion", "Ny", "Kopiera transaktion", "Kopiera"},
};

constexpr int32_t kMenuNew = 2520;
constexpr int32_t kMenuCopy = 215;

class LanguagesTest : public ::testing::Test {
protected:
    void SetUp() override { saved = GetSeparators(); }
    void TearDown() override
    {
        SetUiLanguage(0);
        SetSeparators(saved);
        SetDateStyle(0);
    }

    SeparatorPair saved;
};

TEST_F(LanguagesTest, EachLanguageWritesAsItsUsersDo)
{
    for (const LanguageCase& c : kLanguages) {
        SCOPED_TRACE(LanguageName(c.language));
        SetUiLanguage(c.language);
        (void)PutDisplayFormatsInForce(c.language, 0);
        String amount;
        FormatScaledNumber(amount, 12500.5, 2);
        EXPECT_EQ(amount.View(), c.amount);
        char date[16];
        FormatPackedDate(date, MakePackedDate(2006, 3, 1));
        EXPECT_STREQ(date, c.date);

        EXPECT_EQ(MenuItemText(kMenuNew, text::kMenuCardLine), c.newLine);
        EXPECT_EQ(MenuItemText(kMenuNew, 0), c.newAlone);
        EXPECT_EQ(MenuItemText(kMenuCopy, text::kMenuCardLine), c.copyLine);
        EXPECT_EQ(MenuItemText(kMenuCopy, 0), c.copyAlone);
    }
}

// A date style the user chose stays whatever the language; without one the language's is taken, and
// numbers follow the language while the locale names no separators of its own.
TEST_F(LanguagesTest, AChosenDateStyleStays)
{
    EXPECT_TRUE(PutDisplayFormatsInForce(7, 'S'));
    char date[16];
    FormatPackedDate(date, MakePackedDate(2024, 1, 1));
    EXPECT_STREQ(date, "240101");
    String amount;
    FormatScaledNumber(amount, -1234.25, 2);
    EXPECT_EQ(amount.View(), "-1.234,25");
    EXPECT_TRUE(PutDisplayFormatsInForce(7, 0));
    EXPECT_FALSE(PutDisplayFormatsInForce(7, 'x')) << "a letter that names no style is no choice";
    FormatPackedDate(date, MakePackedDate(2024, 1, 1));
    EXPECT_STREQ(date, "01.01.2024");
}

// Every noun the menus insert reads in every language with the items that take it: no item is left
// with a bare "@", a doubled or a trailing blank, or the forms' "|".
TEST_F(LanguagesTest, InsertedNounsLeaveNoMarksBehind)
{
    const int32_t formats[] = {212, 213, 214, 215, 216, 217, 218, kMenuNew};
    const int32_t nouns[] = {0,
                             text::kPopupCopyArgument,
                             text::kMenuCardLine,
                             text::kPeriodMenu,
                             text::kWebUserItem,
                             text::kMenuWebUsers,
                             text::kAuthorizationItem,
                             text::kAuthorizationItems,
                             text::kFormulaLabel,
                             text::kSelectionItem,
                             text::kAllRowsItem};
    for (int32_t language = 0; language < kLanguageCount; ++language) {
        SetUiLanguage(language);
        for (int32_t format : formats) {
            for (int32_t noun : nouns) {
                const std::string item = MenuItemText(format, noun);
                SCOPED_TRACE(std::string(LanguageName(language)) + " " + std::to_string(format) + ": " + item);
                EXPECT_FALSE(item.empty());
                EXPECT_EQ(item.find_first_of("@|"), std::string::npos);
                EXPECT_EQ(item.find("  "), std::string::npos);
                EXPECT_NE(item.front(), ' ');
                EXPECT_NE(item.back(), ' ');
                EXPECT_NE(item.back(), ':');
            }
        }
    }
}

// A noun inside an item takes the item's own form: "Copy All Rows", not the page title's "All rows".
TEST_F(LanguagesTest, CopyNamesAllRowsInTheItemsGrammar)
{
    const struct {
        const char* code;
        const char* item;
    } cases[] = {{"US", "Copy All Rows"}, {"SWE", "Kopiera alla rader"}, {"GER", "Alle Zeilen kopieren"},
                 {"FIN", "Kopioi kaikki rivit"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        SetUiLanguage(LanguageFromCode(c.code));
        EXPECT_EQ(MenuItemText(kMenuCopy, text::kAllRowsItem), c.item);
    }
}

}  // namespace
}  // namespace vek
