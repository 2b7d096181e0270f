// WebDispatchTest: the page a query gets, the login sessions of web users, and what pages may show.
#include "app/web/WebDispatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/web/WebPages.h"
#include "app/web/WebRequest.h"
#include "analysis/components/ComponentsTemplate.h"
#include "app/web/WebShopFixture.h"
#include "docwindows/html/HtmlPageTable.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/numbers/PackedDate.h"
#include "model/named/WebUser.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateTree.h"
#include "platform/web/GatewayFrame.h"

namespace vek {
namespace {

class WebDispatchTest : public WebShopFixture {};

TEST_F(WebDispatchTest, ABaseWithWebUsersAsksForALoginThatLastsUntilLogout)
{
    std::string page = Menu();
    ASSERT_TRUE(Has(page, "name=\"loginform\"")) << page;
    EXPECT_TRUE(Has(page, "<form action=\"/cgi/vek.cgi\" method=\"post\""));
    EXPECT_TRUE(Has(page, "name=\"base\" value=\"" + code + "\""));

    // A wrong password (the right one in other letter case) shows the form again, with the reason.
    page = Login("anna", "SECRET", "browser-1", "templates=" + code);
    EXPECT_TRUE(Has(page, "name=\"loginform\"")) << page;
    EXPECT_TRUE(Has(page, LoadText(text::kWebLoginFailed)));
    EXPECT_TRUE(Has(page, "name=\"return\" value=\"templates=" + code + "\"")) << "the asked page goes on";
    EXPECT_TRUE(Has(Menu(), "name=\"loginform\""));

    // The right one, with the name in other letter case, logs in and goes on to the asked page.
    page = Login("ANNA", "Secret", "browser-1", "templates=" + code);
    EXPECT_TRUE(Has(page, "<meta http-equiv=refresh content=\"0; url=/cgi/vek.cgi?templates=" + code + "\">")) << page;
    page = Menu();
    EXPECT_FALSE(Has(page, "loginform"));
    EXPECT_TRUE(Has(page, ">Top cards</a>")) << page;
    EXPECT_TRUE(Has(page, "name=\"logout\" value=\"" + code + "\"")) << "the databases menu offers to log out";
    EXPECT_TRUE(Has(Menu("browser-2"), "loginform")) << "another browser is not logged in";

    Logout();
    EXPECT_TRUE(Has(Menu(), "name=\"loginform\""));
}

TEST_F(WebDispatchTest, SessionsThatCannotBeTrustedShowNothingOfTheBase)
{
    // A client id of 4 characters or fewer cannot hold a session: the page is empty.
    EXPECT_EQ(Dispatch("templates=" + code, "abcd"), "");

    // Regression: a session whose user the base no longer has passed with no restrictions at all.
    Login("bertil", "pass2", "browser-3");
    ASSERT_FALSE(Has(Menu("browser-3"), "loginform"));
    WebUserList& users = base->WebUsers();
    for (int32_t i = 0; i < users.Count(); ++i) {
        if (std::string(users.At(i)->name) == "bertil")
            users.RemoveAt(i);
    }
    std::string page = Menu("browser-3");
    EXPECT_TRUE(Has(page, "name=\"loginform\"")) << page;

    // Regression: the login was keyed by the "base" field as sent, so a code with anything after it
    // made a session that no page of the base would ever find, and two bases whose file names share
    // a code shared their sessions. Sessions now name the base found.
    Dispatch(LoginQuery("anna", "Secret", "old-browser-4", code + "xyz"), "old-browser-4",
             std::string(kEnvironment) + " login-client=\"browser-4\"");
    EXPECT_TRUE(Has(Menu("browser-4"), ">Top cards</a>"));
    String first;
    String second;
    Base other(FilePath::FromCommandLine(VEK_SOURCE_DIR "/tests/fixtures/web-shop.vkx"), 0);
    MakeWebSessionKey(*base, "browser-4", first);
    MakeWebSessionKey(other, "browser-4", second);
    EXPECT_NE(std::string(first.CStr()), std::string(second.CStr()));
}

TEST_F(WebDispatchTest, TheMenuShowsOnlyTheTemplatesTheUserMaySee)
{
    Login("anna", "Secret");
    std::string page = Menu();
    EXPECT_TRUE(Has(page, ">Top cards</a>"));
    EXPECT_TRUE(Has(page, ">Reports</a>"));
    EXPECT_TRUE(Has(page, "baseinfo=" + code)) << "anna may see the base information";
    // The current template's group opens: its templates show, except one hidden from the web.
    String path;
    base->Templates().Find("Reports: Sales by card")->GetLinkPath(path);
    page = Dispatch(std::string("templates=") + path.CStr());
    EXPECT_TRUE(Has(page, ">Sales by card</a>")) << page;
    EXPECT_TRUE(Has(page, "<span class=\"selected\">")) << "the current template is marked";
    EXPECT_FALSE(Has(page, "Hidden lines")) << "a template hidden from the web";

    Login("bertil", "pass2", "browser-5");
    page = Menu("browser-5");
    EXPECT_FALSE(Has(page, "Top cards")) << "outside bertil's template pattern";
    EXPECT_TRUE(Has(page, ">Reports</a>"));
    EXPECT_FALSE(Has(page, "baseinfo="));
    // Asked by its address, a template the user may not see is not found, as one that is not there:
    // the status tells no more than the page.
    base->Templates().Find("Top cards")->GetLinkPath(path);
    Dispatch(std::string("cards=") + path.CStr(), "browser-5");
    EXPECT_EQ(lastReplyStatus, kReplyStatusNotFound);
    Dispatch(std::string("cards=") + path.CStr() + "zzz", "browser-5");
    EXPECT_EQ(lastReplyStatus, kReplyStatusNotFound);
}

// Regression: a hidden template's page had the base's name for its title and no message, where a
// missing one's said "Template not found", so that a visitor could tell a hidden template was there;
// and menu pages of a missing base or of a hidden or missing template were ordinary pages.
TEST_F(WebDispatchTest, WhatAVisitorMayNotSeeIsNotFoundAsWhatIsNotThere)
{
    Login("bertil", "pass2", "browser-5");
    auto pathOf = [&](const char* name) {
        String path;
        base->Templates().Find(name)->GetLinkPath(path);
        return std::string(path.CStr());
    };
    // The page of an address, with the asked path put out of the way: the links of the frame repeat
    // the query as the visitor sent it.
    auto pageOf = [&](const std::string& field, const std::string& path) {
        std::string page = Dispatch(field + "=" + path, "browser-5");
        for (size_t at = page.find(path); at != std::string::npos; at = page.find(path, at))
            page.replace(at, path.size(), "@");
        return page;
    };
    const std::string missing = code + ":zzzz";
    struct Case {
        const char* what;
        std::string field;
        std::string path;
    } cases[] = {
        {"outside the user's template pattern", "cards", pathOf("Top cards")},
        {"hidden from the web", "lines", pathOf("Reports: Hidden lines")},
        {"the menu of a template outside the pattern", "templates", pathOf("Top cards")},
        {"the menu of a template hidden from the web", "templates", pathOf("Reports: Hidden lines")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string hidden = pageOf(c.field, c.path);
        EXPECT_EQ(lastReplyStatus, kReplyStatusNotFound);
        EXPECT_EQ(hidden, pageOf(c.field, missing));
        EXPECT_EQ(lastReplyStatus, kReplyStatusNotFound);
        EXPECT_TRUE(Has(hidden, "<title>Databases</title>")) << hidden;
        EXPECT_TRUE(Has(hidden, "Template not found"));
    }
    // What is there for the visitor is an ordinary page; a base that is not there is not found.
    for (const std::string& query :
         {"templates=" + code, "templates=" + pathOf("Reports"), std::string("templates=")}) {
        SCOPED_TRACE(query);
        Dispatch(query, "browser-5");
        EXPECT_EQ(lastReplyStatus, kReplyStatusOk);
    }
    const std::string page = Dispatch("templates=ZZZZ", "browser-5");
    EXPECT_EQ(lastReplyStatus, kReplyStatusNotFound);
    EXPECT_TRUE(Has(page, "Database not found")) << page;
}

TEST_F(WebDispatchTest, ThePageIsChosenByTheNamesOfTheFields)
{
    Login("anna", "Secret");
    struct Case {
        std::string query;
        const char* expected;
        const char* notExpected;
        // A page that names nothing there is "not found" to the web server, not an ordinary page.
        uint32_t status;
    } cases[] = {
        {"version", "VEK program info", nullptr, kReplyStatusOk},
        {"version=1", "VEK program info", nullptr, kReplyStatusOk},
        // Regression: the page was chosen by a search of the whole query, so a word inside a value
        // or a longer field name chose a page.
        {"q=version", "<!-- side panel -->", "VEK program info", kReplyStatusOk},
        {"xtemplates=1&subversion=2", "<!-- side panel -->", "VEK program info", kReplyStatusOk},
        {"templates=" + code + "&version", ">Top cards</a>", "VEK program info", kReplyStatusOk},
        {"username=anna&cards=" + code, "Web-VEK error: Database not found", nullptr, kReplyStatusNotFound},
        {"card=ZZZZ:240105-1", "Web-VEK error: Database not found", nullptr, kReplyStatusNotFound},
        {"cards=" + code + ":zzzz", "Template not found", nullptr, kReplyStatusNotFound},
        {"cards=" + code, "Template not found", nullptr, kReplyStatusNotFound},
        {"card=" + code + ":240105-1", "<!-- card data -->", "not available yet", kReplyStatusOk},
        {"baseinfo=" + code, "<h4 class=\"baseinfo\">", "not available yet", kReplyStatusOk},
        {"baseinfo=ZZZZ", "Web-VEK error: Database not found", nullptr, kReplyStatusNotFound},
        {"term=Pages", LoadText(text::kWebPage), "<head>", kReplyStatusOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::string page = Dispatch(c.query);
        EXPECT_TRUE(Has(page, c.expected)) << page;
        if (c.notExpected) {
            EXPECT_FALSE(Has(page, c.notExpected));
        }
        EXPECT_EQ(lastReplyStatus, c.status);
    }
    // Regression: an unknown word had an empty answer, which the gateway took for a service that
    // does not answer.
    EXPECT_EQ(Dispatch("term=zzz"), LoadText(text::kWebUnknownTerm));
}

// Regression rows: the page's title named a card the user may not see, or the card after a
// missing key.
TEST_F(WebDispatchTest, TheCardPageShowsTheCardToUsersWhoMaySeeCards)
{
    struct Case {
        const char* what;
        const char* user;
        const char* password;
        std::string key;
        bool shown;
    };
    const Case cases[] = {
        {"a user with the cards right", "anna", "Secret", ":240105-1", true},
        {"the key's number written with its digits", "anna", "Secret", ":240105-001&page=1", true},
        {"a key whose card is not there exactly", "anna", "Secret", ":240105-2", false},
        {"a missing key before a card", "anna", "Secret", ":240104-1", false},
        {"a user without the cards right", "bertil", "pass2", ":240105-1", false},
        // Regression rows: without a ":" the page was empty, which the gateway answers with 503 "VEK
        // does not answer"; an address that names no card gets the page of a card not shown.
        {"no key after the base", "anna", "Secret", "", false},
        {"no key after the base, other fields after it", "anna", "Secret", "&page=2", false},
        {"an empty key", "anna", "Secret", ":", false},
        {"a key that is no key", "anna", "Secret", ":junk", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebSessions().Clear();
        Login(c.user, c.password, "browser-card");
        const std::string page = Dispatch("card=" + code + c.key, "browser-card");
        EXPECT_EQ(Has(page, "<!-- card data -->"), c.shown) << page;
        EXPECT_EQ(Has(page, ">Sale</td>"), c.shown);
        EXPECT_EQ(Has(page, "<!-- card signatures -->"), c.shown);
        EXPECT_EQ(Has(page, "Unable to show the card"), !c.shown);
        EXPECT_EQ(lastReplyStatus, c.shown ? kReplyStatusOk : kReplyStatusNotFound)
            << "an address that names no card the user may see is not found, refused or missing alike";
        EXPECT_EQ(Has(page, "Cash sale"), c.shown) << "the title names no card that is not shown";
        EXPECT_EQ(DocumentWindow::First(), nullptr) << "the page's window is closed again";
        EXPECT_TRUE(Has(page, "</html>")) << "a whole page";
    }
}

TEST_F(WebDispatchTest, PagesOfABaseAskForTheLoginFirst)
{
    for (std::string query : {"cards=" + code, "card=" + code + ":240105-1", "baseinfo=" + code}) {
        SCOPED_TRACE(query);
        std::string page = Dispatch(query, "browser-6");
        EXPECT_TRUE(Has(page, "name=\"loginform\"")) << page;
        EXPECT_FALSE(Has(page, "not available"));
    }
}

TEST_F(WebDispatchTest, TheBaseInfoPageShowsTheFiguresToUsersWithTheRight)
{
    Login("anna", "Secret");
    std::string page = Dispatch("baseinfo=" + code);
    EXPECT_TRUE(Has(page, "<!-- base info -->")) << page;
    EXPECT_TRUE(Has(page, "<tr><td class=\"baseinfo\">\n<h4 class=\"baseinfo\">"));
    EXPECT_TRUE(Has(page, "<td>Cards</td>\n<td class=\"cardinfo\">1</td>")) << "the one card of the shop";
    EXPECT_TRUE(Has(page, "<td>Lines</td>\n<td class=\"cardinfo\">2</td>"));
    EXPECT_TRUE(Has(page, "<span class=\"selected\">")) << "the menu marks the base-info entry";
    EXPECT_TRUE(Has(page, "web-shop.vkx"));

    // bertil has no "BI" right: the page says so and shows no figure.
    Login("bertil", "pass2", "browser-8");
    page = Dispatch("baseinfo=" + code, "browser-8");
    EXPECT_TRUE(Has(page, "Unable to show the database info")) << page;
    EXPECT_FALSE(Has(page, "class=\"cardinfo\""));
}

TEST_F(WebDispatchTest, ThePageFormatSetsSeparatorsAndDateStyleOnlyWhenOneIsAsked)
{
    const SeparatorPair separators = GetSeparators();
    const int32_t dateStyle = GetDateStyle();
    struct Case {
        int32_t format;
        SeparatorPair expected;
        int32_t expectedStyle;
    } cases[] = {
        {5, {u',', u' '}, 4}, {12, {u',', u' '}, 1}, {0, {u'.', u','}, 7}, {-1, separators, dateStyle},
        // Any other language chosen writes as that language does on the desktop.
        {7, {ConventionsOfLanguage(7).decimalSeparator, ConventionsOfLanguage(7).thousandsSeparator},
         ConventionsOfLanguage(7).dateStyle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        FormatSettings saved;
        SaveFormatSettings(saved);
        WebRequest request;
        request.requestFormat = c.format;
        SetCurrentWebRequest(&request);
        ApplyWebPageFormat();
        SetCurrentWebRequest(nullptr);
        EXPECT_EQ(GetSeparators().decimalSeparator, c.expected.decimalSeparator);
        EXPECT_EQ(GetSeparators().thousandsSeparator, c.expected.thousandsSeparator);
        EXPECT_EQ(GetDateStyle(), c.expectedStyle);
        RestoreFormatSettings(saved);
    }
    EXPECT_EQ(GetSeparators().decimalSeparator, separators.decimalSeparator);
    EXPECT_EQ(GetDateStyle(), dateStyle);
}

// Regression: the raw query was copied into links and into the login redirect.
TEST_F(WebDispatchTest, TheQueryIsEscapedWhereverAPageRepeatsIt)
{
    // A field the links repeat (the page's title): the links carry only the fields a page knows.
    const std::string hostile = "title=\"><script>alert(1)</script>";
    std::string page = Dispatch(hostile);
    EXPECT_FALSE(Has(page, "<script>alert")) << page;
    EXPECT_TRUE(Has(page, "&quot;&gt;&lt;script&gt;"));

    // The login form carries the page asked for and sends the browser back to it, escaped.
    page = Dispatch("templates=" + code + "&" + hostile, "browser-7");
    EXPECT_FALSE(Has(page, "<script>alert")) << page;
    EXPECT_TRUE(Has(page, "name=\"return\" value=\"templates=" + code + "&amp;title=&quot;&gt;&lt;script&gt;"));
    page = Login("anna", "Secret", "browser-7", "templates=" + code + "&" + hostile);
    EXPECT_FALSE(Has(page, "<script>alert")) << page;
    EXPECT_TRUE(Has(page, "url=/cgi/vek.cgi?templates=" + code + "&amp;title=&quot;&gt;&lt;script&gt;"));
}

// Regression: the program page showed the user, the computer, the process and its times to anyone.
TEST_F(WebDispatchTest, TheProgramPageShowsTheProgramAndThePlatformOnly)
{
    std::string page = Dispatch("version");
    EXPECT_TRUE(Has(page, "<tr><td>Program:</td><td>VEK "));
    EXPECT_TRUE(Has(page, "<tr><td>Code:</td>"));
    for (const char* hidden : {"User name:", "Computer name:", "Process ID:", "uptime", "started"})
        EXPECT_FALSE(Has(page, hidden)) << hidden;
}

TEST_F(WebDispatchTest, MenusAndLanguagesFollowTheQueryAndComeBackAfterIt)
{
    EXPECT_EQ(ParseMenusParameter("none", kMenusDefault), 0);
    EXPECT_EQ(ParseMenusParameter("sP", kMenusDefault), 1 + 4 + 8 + 16);
    String letters;
    FormatMenusMask(letters, 1 + 4 + 16);
    EXPECT_STREQ(letters.CStr(), "sDtP");
    FormatMenusMask(letters, 2);
    EXPECT_STREQ(letters.CStr(), "none");

    std::string page = Dispatch("menus=none");
    EXPECT_FALSE(Has(page, "<!-- side panel -->"));
    EXPECT_TRUE(Has(page, "<td width=\"10\">"));
    page = Dispatch("menus=P");
    EXPECT_TRUE(Has(page, "lang=SE")) << "the preferences menu offers the languages";

    int32_t before = UiLanguage();
    Dispatch("lang=se");
    EXPECT_EQ(UiLanguage(), before) << "the page's language is the page's only";
    EXPECT_EQ(WebLanguageFromCode("se"), 12);
    EXPECT_EQ(WebLanguageFromCode("DE"), -1);
    EXPECT_FALSE(IsWebRequestActive());
}

// Regression: the language menu offered English, Svenska and Suomi only, so a page served in German
// marked none of them and no link led back to German; and a page in another language than the
// program's wrote its amounts as the program's language does.
TEST_F(WebDispatchTest, TheLanguageMenuOffersEveryLanguageAndMarksThePagesOwn)
{
    const std::string page = Dispatch("menus=P&lang=ger");
    EXPECT_TRUE(Has(page, "<span class=\"selected\"><img class=\"flag\" src=\"")) << page;
    EXPECT_TRUE(Has(page, "GER.gif\"/>Deutsch</span>")) << page;
    for (int32_t language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE(LanguageName(language));
        EXPECT_EQ(WebLanguageFromCode(GetWebLanguageCode(language)), language);
        if (language != 7) {
            EXPECT_TRUE(Has(page, std::string("lang=") + GetWebLanguageCode(language) + "&")) << page;
        }
    }
    EXPECT_EQ(WebLanguageFromCode("SWE"), -1) << "Swedish keeps the code the web gave it";

    String path;
    base->Templates().Find("Top cards")->GetLinkPath(path);
    const std::string cards = std::string("cards=") + path.CStr();
    Login("anna", "Secret");
    EXPECT_TRUE(Has(Dispatch(cards + "&lang=GER"), ">12.900,00<")) << "a German page writes as German does";
    EXPECT_TRUE(Has(Dispatch(cards + "&lang=GER&format=US"), ">12,900.00<")) << "a chosen format stays";
    EXPECT_TRUE(Has(Dispatch(cards + "&format=CZE"), ">12 900,00<"));
}

// The login form, a failed login, a logout and the pages that refuse speak the page's language: the
// forms post it with the rest. Before, the button read "Login" in every language, the posts came
// without the language and their pages fell back to English, and so did the refusals.
TEST_F(WebDispatchTest, TheLoginAndTheRefusalsSpeakThePagesLanguage)
{
    constexpr int32_t kSvenska = 12;
    const auto swedish = [](int32_t number) { return std::string(LoadTextInLanguage(number, kSvenska)); };
    std::string page = Dispatch("templates=" + code + "&lang=SE");
    EXPECT_TRUE(Has(page, "name=\"action\" value=\"" + swedish(text::kWebLoginButton) + "\"")) << page;
    EXPECT_TRUE(Has(page, "<input type=\"hidden\" name=\"lang\" value=\"SE\"/>")) << page;

    page = Dispatch(LoginQuery("anna", "wrong", "old-browser-1", code, "templates=" + code) + "&lang=SE", "old-browser-1",
                    std::string(kEnvironment) + " login-client=\"browser-1\"");
    EXPECT_TRUE(Has(page, swedish(text::kWebLoginFailed))) << page;

    Login("anna", "Secret");
    page = Dispatch("templates=" + code + "&lang=SE");
    EXPECT_TRUE(Has(page, "name=\"logout\"")) << page;
    EXPECT_TRUE(Has(page, "<input type=\"hidden\" name=\"lang\" value=\"SE\"/>")) << "the logout form posts it";
    const struct {
        std::string query;
        std::string text;
    } refusals[] = {
        {"cards=" + code + "&lang=SE", swedish(text::kWebTemplateNotFound)},
        {"card=" + code + ":990101-1&lang=SE", swedish(text::kWebCardUnavailable)},
        {"card=ZZZZ:240105-1&lang=SE", "Web-VEK-fel: " + swedish(text::kWebBaseNotFound)},
        {"logout=" + code + "&token=" + Token("logout", "browser-1") + "&lang=SE", swedish(text::kWebLoggedOut)},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.query);
        EXPECT_TRUE(Has(Dispatch(refusal.query), refusal.text)) << Dispatch(refusal.query);
    }
}

// Regression: for a user without the cards right the cards page listed every line, note and signature
// of the cards, with card links that all failed.
TEST_F(WebDispatchTest, UsersWithoutTheCardsRightSeeOnlyTheCardsTitles)
{
    String path;
    base->Templates().Find("Reports: Sales by card")->GetLinkPath(path);
    struct PageCase {
        const char* user;
        const char* password;
        bool cards;
    };
    for (const PageCase& c : {PageCase{"anna", "Secret", true}, PageCase{"bertil", "pass2", false}}) {
        SCOPED_TRACE(c.user);
        WebSessions().Clear();
        Login(c.user, c.password, "browser-rights");
        const std::string page = Dispatch(std::string("cards=") + path.CStr(), "browser-rights");
        EXPECT_TRUE(Has(page, "<!-- analysis data -->")) << page;
        EXPECT_TRUE(Has(page, "240105-001")) << "the card's row shows";
        EXPECT_EQ(Has(page, ">Sale</td>"), c.cards) << page;
        EXPECT_EQ(Has(page, "Counted"), c.cards) << "the card's notes";
        EXPECT_EQ(Has(page, "ABC</td>"), c.cards) << "the card's signatures";
        EXPECT_EQ(Has(page, "card=" + code), c.cards) << "card links";
    }
}

// Regression: a query's selection options replaced the template's selection, so a user limited to a
// template saw every line of the base by asking for another dimension value.
TEST_F(WebDispatchTest, QueryOptionsOnlyNarrowTheTemplatesSelection)
{
    String path;
    base->Templates().Find("Reports: Sales by card")->GetLinkPath(path);  // its lines: account 3010
    Login("anna", "Secret");
    struct Case {
        const char* options;
        bool sale;  // the 3010 line
        bool cash;  // the 1910 line
    };
    const Case cases[] = {
        {"", true, false},
        {"&dim2=1910", false, false},
        {"&dim2=3010", true, false},
        {"&dim2=1910&cardfrom=240101", false, false},
        {"&cardtitle=Nothing", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string page = Dispatch(std::string("cards=") + path.CStr() + c.options);
        EXPECT_EQ(Has(page, ">Sale</td>"), c.sale) << page;
        EXPECT_EQ(Has(page, "1910 Cash"), c.cash);
    }
    EXPECT_EQ(base->Templates().Find("Reports: Sales by card")->GetBase().IsModified(), false)
        << "the stored template is never changed";
}

// Regression: a message that a query's selection brings about was logged once per request, so that
// anonymous visitors could grow the log without bound. The same message passes once a minute at most.
TEST_F(WebDispatchTest, ARepeatedQueryMessageReachesTheLogOnce)
{
    String path;
    base->Templates().Find("Reports: Sales by card")->GetLinkPath(path);
    Login("anna", "Secret");
    const std::string deep = std::string(40, '(') + "3010" + std::string(40, ')');
    test::MessageLog log;
    for (int32_t i = 0; i < 12; ++i)
        (void)Dispatch(std::string("cards=") + path.CStr() + "&dim2=" + deep);
    ASSERT_FALSE(log.codes.empty()) << "the nesting is refused with a message";
    EXPECT_EQ(log.codes.size(), 1u);
}

TEST_F(WebDispatchTest, ThePageShownStaysWithinTheResult)
{
    struct Case {
        const char* query;
        int32_t pages;
        int32_t expected;
    };
    const Case cases[] = {
        {"", 4, 1},           {"page=3", 4, 3},        {"page=4", 4, 4},
        {"page=5", 4, 4},     {"page=last", 4, 4},     {"page=all", 4, kPageAll},
        {"page=single", 4, kPageSingle}, {"page=0", 4, 1}, {"page=2", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ShownPageParameter(c.query, c.pages), c.expected);
    }
}

// Regression: a wrong password showed the empty form again without a word, the page after the login
// had an empty right panel, and the logout led to an empty page.
TEST_F(WebDispatchTest, AVisitorIsToldWhatHappened)
{
    std::string page = Login("anna", "wrong", "browser-1", "templates=" + code);
    EXPECT_TRUE(Has(page, "name=\"loginform\""));
    EXPECT_TRUE(Has(page, LoadText(text::kWebLoginFailed))) << "the post's answer says so: " << page;
    EXPECT_FALSE(Has(Menu(), LoadText(text::kWebLoginFailed))) << "said once, and nothing stored to say it again";

    Login("anna", "Secret");
    page = Menu();
    EXPECT_TRUE(Has(page, "Logged in as <b>anna</b>")) << page;
    EXPECT_TRUE(Has(page, "<button type=\"submit\">Log out</button></form>")) << "the logout says so in words";
    page = Logout();
    EXPECT_TRUE(Has(page, LoadText(text::kWebLoggedOut))) << page;
    EXPECT_TRUE(Has(page, "</html>"));
}

TEST_F(WebDispatchTest, EveryPageIsAWholeDocument)
{
    const std::string refused = Login("anna", "wrong", "browser-2");
    const std::string redirect = Login("anna", "Secret");
    std::vector<std::pair<std::string, std::string>> pages = {{"a refused login", refused},
                                                              {"a login", redirect}};
    for (std::string query :
         {std::string("version"), "templates=" + code, "card=" + code + ":240105-1", "baseinfo=" + code})
        pages.emplace_back(query, Dispatch(query));
    for (const auto& [what, page] : pages) {
        SCOPED_TRACE(what);
        EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html>\n<head>", 0), 0u) << page;
        EXPECT_TRUE(page.ends_with("</body>\n</html>\n"));
    }
}

// Regression: two open bases of one file name (one protected, one not) shared their link code, and
// once the protected one was read again every link of it served the other with no login; the
// databases menu listed protected bases before their login.
TEST_F(WebDispatchTest, BasesOfOneFileNameAreToldApartAndProtectedOnesStayUnlisted)
{
    test::ScratchFolder folder;
    std::string text = test::ScratchFolder::ReadFileBytes(VEK_SOURCE_DIR "/tests/fixtures/web/web-shop.vkx");
    text.erase(text.find("##WebUsers"), text.find("##Dimension") - text.find("##WebUsers"));
    Base* open = OpenBaseFile(FilePath(folder.Write("web-shop.vkx", text)), nullptr, 0);
    ASSERT_NE(open, nullptr);
    String protectedCode;
    String openCode;
    GetBaseLinkCode(*base, protectedCode);
    GetBaseLinkCode(*open, openCode);
    ASSERT_NE(std::string(protectedCode.CStr()), std::string(openCode.CStr()));
    EXPECT_EQ(FindOpenBaseByCode(protectedCode.CStr()), base);
    EXPECT_EQ(FindOpenBaseByCode(openCode.CStr()), open);
    EXPECT_EQ(FindOpenBaseByCode(code.substr(0, 4)), nullptr) << "a code that names either names none";

    std::string page = Dispatch("");
    EXPECT_TRUE(Has(page, std::string("templates=") + openCode.CStr() + "\"")) << page;
    EXPECT_FALSE(Has(page, std::string("templates=") + protectedCode.CStr() + "\""));
    Login("anna", "Secret", "browser-1", {}, protectedCode.CStr());
    EXPECT_TRUE(Has(Dispatch(""), std::string("templates=") + protectedCode.CStr() + "\""));

    // Read again, the protected base takes its old place, and its links still ask for its login.
    Base* again = OpenBaseFile(base->Path(), nullptr, kOpenSecondCopy);
    ASSERT_NE(again, nullptr);
    again->TakeChainPlaceOf(*base);
    delete base;
    base = again;
    EXPECT_EQ(Base::FirstBase(), again);
    EXPECT_EQ(FindOpenBaseByCode(protectedCode.CStr()), again);
    EXPECT_TRUE(Has(Dispatch(std::string("templates=") + protectedCode.CStr(), "browser-9"), "name=\"loginform\""));
}

// Regression: the Number format choice changed nothing on a cards page, whose amounts were written
// with the template's export separators (none for thousands); sorting by the amount column kept
// the rows as they were.
TEST_F(WebDispatchTest, TheCardsPageFollowsTheNumberFormatAndSortsByItsAmounts)
{
    String path;
    base->Templates().Find("Top cards")->GetLinkPath(path);
    const std::string cards = std::string("cards=") + path.CStr();
    Login("anna", "Secret");
    const SeparatorPair program = GetSeparators();
    struct Case {
        const char* format;
        const char* amount;
    };
    for (const Case& c : {Case{"&format=US", ">12,900.00<"}, Case{"&format=FI", ">12 900,00<"},
                          Case{"&format=SE", ">-12 900,00<"}}) {
        SCOPED_TRACE(c.format);
        EXPECT_TRUE(Has(Dispatch(cards + c.format), c.amount));
        EXPECT_EQ(GetSeparators().decimalSeparator, program.decimalSeparator) << "the program's own comes back";
        EXPECT_EQ(GetSeparators().thousandsSeparator, program.thousandsSeparator);
    }

    // The amount column's title links the order it gives; followed twice, the order turns over.
    std::string page = Dispatch(cards);
    const auto cashFirst = [](const std::string& text) { return text.find("1910 Cash") < text.find(">Sale<"); };
    const bool before = cashFirst(page);
    for (int32_t click = 0; click < 2; ++click) {
        const size_t title = page.find("<th align=\"right\"><a class=\"columntitle\"");
        const size_t link = page.find("sort=VA:", title);
        ASSERT_NE(title, std::string::npos) << page;
        ASSERT_NE(link, std::string::npos) << page;
        page = Dispatch(cards + "&sort=VA:" + page[link + 8]);
    }
    EXPECT_NE(cashFirst(page), before) << page;
}

// The components page ("comps="): its rows carry expansion links whose "exp" names path codes and
// drill links on the non-zero values; following an expansion link shows the tree it promised.
TEST_F(WebDispatchTest, TheComponentsPageExpandsCollapsesAndDrills)
{
    auto made = std::make_unique<ComponentsTemplate>(*base);
    made->Levels().levelCount = 2;
    made->Levels().dimension = {2, 1, 3, 4};
    made->Column(ComponentsValue::Period).shown = true;
    made->flagW = true;
    Template* node = base->Templates().Insert(std::move(made), "Accounts by office");
    ASSERT_NE(node, nullptr);
    String path;
    node->GetLinkPath(path);
    const std::string comps = std::string("comps=") + path.CStr();
    Login("anna", "Secret");
    const std::string page = Dispatch(comps);
    ASSERT_TRUE(Has(page, "<!-- analysis data -->")) << page;
    EXPECT_TRUE(Has(page, "<p class=\"level0\"><a href=")) << page;
    EXPECT_TRUE(Has(page, "&amp;exp=none\">")) << "the open top node closes";
    EXPECT_TRUE(Has(page, "<a class=\"data\" href=\"/cgi/vek.cgi?" + comps + "&amp;drill=R:")) << page;
    EXPECT_TRUE(Has(page, "1910 Cash"));

    // Closed, the top node's row is the only one, and its link opens it again.
    const std::string closed = Dispatch(comps + "&exp=none");
    EXPECT_FALSE(Has(closed, "1910 Cash")) << closed;
    EXPECT_TRUE(Has(closed, "&amp;exp=root\">")) << closed;
    EXPECT_TRUE(Has(Dispatch(comps + "&exp=root"), "1910 Cash"));
}

// Regression: every web user got the drill links of the analysis pages, and a drill asked in the
// address was followed for a user without the drill right ("BD"). Anna has it, Cecilia has not.
TEST_F(WebDispatchTest, OnlyUsersWithTheDrillRightGetAndFollowDrillLinks)
{
    auto made = std::make_unique<ComponentsTemplate>(*base);
    made->Levels().levelCount = 2;
    made->Levels().dimension = {2, 1, 3, 4};
    made->Column(ComponentsValue::Period).shown = true;
    made->flagW = true;
    ASSERT_NE(base->Templates().Insert(std::move(made), "Accounts"), nullptr);
    struct Kind {
        const char* field;
        const char* templateName;
    };
    for (const Kind& kind : {Kind{"cfunc=", "Top functions"}, Kind{"comps=", "Accounts"}}) {
        SCOPED_TRACE(kind.templateName);
        String path;
        base->Templates().Find(kind.templateName)->GetLinkPath(path);
        const std::string page = kind.field + std::string(path.CStr());
        WebSessions().Clear();
        Login("anna", "Secret", "browser-drill");
        const std::string withRight = Dispatch(page, "browser-drill");
        const size_t link = withRight.find("&amp;drill=");
        ASSERT_NE(link, std::string::npos) << withRight;
        const std::string drill = withRight.substr(link + 5, withRight.find('"', link) - link - 5);
        const std::string followed = Dispatch(page + "&" + drill, "browser-drill");
        EXPECT_TRUE(Has(followed, "<!-- analysis data -->")) << followed;

        WebSessions().Clear();
        Login("cecilia", "lines3", "browser-drill");
        const std::string withoutRight = Dispatch(page, "browser-drill");
        EXPECT_TRUE(Has(withoutRight, "<!-- analysis data -->")) << withoutRight;
        EXPECT_TRUE(Has(withoutRight, "3010 Sales")) << "the user's sales lines show, without links";
        EXPECT_FALSE(Has(withoutRight, "drill=")) << withoutRight;
        const std::string refused = Dispatch(page + "&" + drill, "browser-drill");
        EXPECT_TRUE(Has(refused, "Unable to show the drill-down")) << refused;
        EXPECT_FALSE(Has(refused, "<!-- analysis data -->"));
        EXPECT_EQ(DocumentWindow::First(), nullptr) << "no window was opened for the refused drill";
    }
}

// Regression: every link of a page repeated the whole query, so that a junk field of 5 KB made a page
// thirty times larger. Links carry the fields a page knows, and none longer than a page's own.
TEST_F(WebDispatchTest, LinksCarryOnlyTheFieldsAPageKnows)
{
    String path;
    base->Templates().Find("Top cards")->GetLinkPath(path);
    Login("anna", "Secret");
    const std::string junk(5000, 'j');
    const std::string longTitle(kMostLinkFieldBytes + 1, 't');
    const std::string page = Dispatch(std::string("cards=") + path.CStr() + "&junk=" + junk + "&menus=SDTP&title=" +
                                      longTitle + "&return=x&token=y&dim2=3010");
    ASSERT_TRUE(Has(page, "<!-- analysis data -->")) << page.substr(0, 2000);
    EXPECT_FALSE(Has(page, "jjjj"));
    EXPECT_FALSE(Has(page, "return=")) << "a login form's fields never go into links";
    EXPECT_FALSE(Has(page, "token="));
    EXPECT_FALSE(Has(page, "title=ttt")) << "a field longer than a page's own is not repeated";
    EXPECT_TRUE(Has(page, "menus=")) << "the page's own fields are";
    EXPECT_TRUE(Has(page, "dim2=3010"));

    std::string link;
    MakeWebLinkQuery("cards=A:B&x=1&dim12=a&dim123=b&value2=c&page=all&?lines=C&drill=R:x", link);
    EXPECT_EQ(link, "cards=A:B&dim12=a&value2=c&page=all&lines=C&drill=R:x");
}

// Regression: a query of 5.6 KB whose known fields repeated (titles, drills, narrowings) went whole
// into every link, so that a page of thousands of links grew to 45 MB. Links repeat at most
// kMostLinkQueryBytes of the query, its fields in their order up to the first that does not fit.
TEST_F(WebDispatchTest, LinksRepeatABoundedPartOfTheQuery)
{
    struct Case {
        const char* what;
        std::string query;
        std::string link;
    };
    const std::string title(500, 't');
    std::string titles;
    for (int32_t i = 0; i < 11; ++i)
        titles += "&title=" + title;
    std::string drills;
    for (int32_t i = 0; i < 400; ++i)
        drills += "&drill=R:x";
    const Case cases[] = {
        {"a page's own fields", "cards=A:B&menus=SDTp&title=T&dim2=3010&drill=R:x",
         "cards=A:B&menus=SDTp&title=T&dim2=3010&drill=R:x"},
        {"repeated long titles", "cards=A:B" + titles, "cards=A:B&title=" + title + "&title=" + title},
        {"a drill chain cut at a whole drill", "cards=A:B" + drills,
         "cards=A:B" + drills.substr(0, (kMostLinkQueryBytes - 9) / 10 * 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string link;
        MakeWebLinkQuery(c.query, link);
        EXPECT_EQ(link, c.link);
        EXPECT_LE(link.size(), kMostLinkQueryBytes);
    }

    // Through a page: its every link stays within the bound, whatever the query repeats.
    String path;
    base->Templates().Find("Top cards")->GetLinkPath(path);
    Login("anna", "Secret");
    std::string query = std::string("cards=") + path.CStr() + "&menus=SDTP";
    while (query.size() < 5600)
        query += "&dim2=3010&title=" + std::string(400, 'q');
    const std::string page = Dispatch(query);
    ASSERT_TRUE(Has(page, "<!-- analysis data -->")) << page.substr(0, 2000);
    int32_t links = 0;
    for (size_t at = page.find("href=\""); at != std::string::npos; at = page.find("href=\"", at + 1)) {
        const size_t end = page.find('"', at + 6);
        EXPECT_LE(end - at - 6, kMostLinkQueryBytes + 200) << page.substr(at, 300);
        ++links;
    }
    EXPECT_GT(links, 5);
}

// Regression: "page=all" wrote every row of a result of a million lines, 237 MB in one page. A page
// stops at the end of the last whole page within its bound, says so, and links the page after it.
TEST_F(WebDispatchTest, APageIsBoundedAndLinksItsNextPart)
{
    std::string text = "##VEK-Text\t121122\n\n##Dimension\t1\n-EC\t10\nHQ\tHead office\n\n##Cards\n"
                       "C240105-001\tMany lines\nGHQ\n";
    const int32_t lineCount = HtmlPageTable::kMostRowsPerWebPage + 300;
    for (int32_t i = 0; i < lineCount; ++i)
        text += "L1\tline " + std::to_string(i) + "\n";
    text += "\n##Templates\n#L\tAll lines\n\n##End\n";
    test::ScratchFolder folder;
    Base* many = OpenBaseFile(FilePath(folder.Write("many-lines.vkx", text)), nullptr, 0);
    ASSERT_NE(many, nullptr);
    String path;
    many->Templates().Find("All lines")->GetLinkPath(path);
    const std::string lines = std::string("lines=") + path.CStr();
    const std::string all = Dispatch(lines + "&page=all");
    ASSERT_TRUE(Has(all, "<!-- analysis data -->")) << all.substr(0, 3000);
    EXPECT_TRUE(Has(all, ">line 0<"));
    EXPECT_FALSE(Has(all, ">line " + std::to_string(lineCount - 1) + "<")) << "cut before the end";
    EXPECT_TRUE(Has(all, "<!-- page cut -->"));
    const size_t next = all.find("&amp;page=", all.find("<!-- page cut -->"));
    ASSERT_NE(next, std::string::npos);
    const std::string nextPage = all.substr(next + 10, all.find('"', next) - next - 10);
    const std::string rest = Dispatch(lines + "&page=" + nextPage);
    EXPECT_TRUE(Has(rest, "<!-- analysis data -->"));
    EXPECT_FALSE(Has(rest, "<!-- page cut -->")) << "a page of its own is within the bound";
    // What the cut page left out is on the page its link names.
    const size_t lastShown = all.rfind(">line ");
    const int32_t lastNumber = std::atoi(all.c_str() + lastShown + 6);
    EXPECT_TRUE(Has(rest, ">line " + std::to_string(lastNumber + 1) + "<")) << rest.substr(0, 3000);
}

// Regression: two protected bases of one file name were unreachable by the short code older links
// carry: it named neither. It now lists both, each leading to its own login.
TEST_F(WebDispatchTest, AShortCodeOfTwoBasesOfOneNameListsBoth)
{
    test::ScratchFolder folder;
    const std::string text = test::ScratchFolder::ReadFileBytes(VEK_SOURCE_DIR "/tests/fixtures/web/web-shop.vkx");
    Base* twin = OpenBaseFile(FilePath(folder.Write("web-shop.vkx", text)), nullptr, 0);
    ASSERT_NE(twin, nullptr);
    String shopCode;
    String twinCode;
    GetBaseLinkCode(*base, shopCode);
    GetBaseLinkCode(*twin, twinCode);
    const std::string page = Dispatch("templates=" + std::string(shopCode.View().substr(0, 4)), "browser-9");
    for (const String* full : {&shopCode, &twinCode}) {
        const std::string link = std::string("templates=") + full->CStr() + "\">web-shop.vkx (";
        ASSERT_TRUE(Has(page, link)) << page;
        EXPECT_TRUE(Has(Dispatch(std::string("templates=") + full->CStr(), "browser-9"), "name=\"loginform\""));
    }
    EXPECT_FALSE(Has(page, "Top cards")) << "nothing of either base before its login";
}

}  // namespace
}  // namespace vek
