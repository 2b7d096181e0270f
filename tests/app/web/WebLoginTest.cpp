// WebLoginTest: logins that cannot be planted, forged from another site, guessed quickly or cut short,
// and a session table that visitors cannot fill.
#include <gtest/gtest.h>

#include <string>

#include "app/web/LoginThrottle.h"
#include "app/web/WebShopFixture.h"
#include "foundation/services/Clock.h"
#include "model/named/WebUser.h"

namespace vek {
namespace {

constexpr char kLoggedIn[] = ">Top cards</a>";
constexpr char kWrong[] = "The user name or the password is not right.";
constexpr char kExpired[] = "The login form has expired.";
constexpr char kTooMany[] = "Too many failed logins.";

class WebLoginTest : public WebShopFixture {
protected:
    // A login post with its fields as given, from one client id, with the gateway's new id.
    // `mark` is the device mark the browser brings, if any.
    std::string Post(const std::string& query, std::string_view client = "old-browser-1",
                     std::string_view newClient = "browser-1", std::string_view remote = {},
                     std::string_view mark = {})
    {
        std::string environment = kEnvironment;
        if (!newClient.empty())
            environment += " login-client=\"" + std::string(newClient) + "\"";
        if (!remote.empty())
            environment += " remote-address=\"" + std::string(remote) + "\"";
        if (!mark.empty())
            environment += " device-mark=\"" + std::string(mark) + "\"";
        return Dispatch(query, client, environment);
    }
};

// Regression: a login kept the client id the browser came with, so whoever planted that id in the
// victim's browser (any well-formed cookie was taken) was logged in with the victim.
TEST_F(WebLoginTest, ALoginHoldsOnlyForTheNewClientIdTheGatewayGives)
{
    ASSERT_TRUE(Has(Login("anna", "Secret", "browser-1"), "http-equiv=refresh"));
    EXPECT_TRUE(Has(Menu("browser-1"), kLoggedIn));
    EXPECT_TRUE(Has(Menu("old-browser-1"), "name=\"loginform\"")) << "the planted id is not logged in";

    // Without a new id from the gateway nothing logs in.
    std::string page = Post(LoginQuery("anna", "Secret", "planted-1", code), "planted-1", "");
    EXPECT_TRUE(Has(page, kExpired)) << page;
    EXPECT_TRUE(Has(Menu("planted-1"), "name=\"loginform\""));
    page = Post(LoginQuery("anna", "Secret", "planted-1", code), "planted-1", "planted-1");
    EXPECT_TRUE(Has(page, kExpired)) << "the new id must differ from the old one";

    // The sessions of the old id go with the browser to its new one, even when that login fails.
    page = Post(LoginQuery("anna", "wrong", "browser-1", code), "browser-1", "browser-2");
    EXPECT_TRUE(Has(page, kWrong)) << page;
    EXPECT_TRUE(Has(Menu("browser-2"), kLoggedIn));
    EXPECT_TRUE(Has(Menu("browser-1"), "name=\"loginform\""));
}

// Regression: the login form and the logout link had no token, so any other site's page could log a
// visitor in as someone else, or out.
TEST_F(WebLoginTest, LoginAndLogoutNeedTheTokenOfTheirClient)
{
    const std::string form = Menu("old-browser-1");
    EXPECT_TRUE(Has(form, "name=\"token\" value=\"" + Token("login", "old-browser-1") + "\"")) << form;
    struct Case {
        const char* what;
        std::string query;
    } cases[] = {
        {"no token", "username=anna&password=Secret&base=" + code},
        {"the token of another client", "username=anna&password=Secret&base=" + code + "&token=" +
                                            Token("login", "old-browser-9")},
        {"the logout token", "username=anna&password=Secret&base=" + code + "&token=" + Token("logout", "old-browser-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Has(Post(c.query), kExpired));
        EXPECT_TRUE(Has(Menu("browser-1"), "name=\"loginform\""));
    }

    Login("anna", "Secret", "browser-1");
    const std::string menu = Menu("browser-1");
    EXPECT_TRUE(Has(menu, "<form class=\"logout\" action=\"/cgi/vek.cgi\" method=\"post\">")) << menu;
    EXPECT_FALSE(Has(menu, "?logout=")) << "no link logs out";
    Dispatch("logout=" + code, "browser-1");
    Dispatch("logout=" + code + "&token=" + Token("logout", "browser-2"), "browser-1");
    EXPECT_TRUE(Has(Menu("browser-1"), kLoggedIn)) << "a logout without the client's token does nothing";
    Logout("browser-1");
    EXPECT_TRUE(Has(Menu("browser-1"), "name=\"loginform\""));
}

// Regression: 17,781 guesses a second were checked, and the right password was taken straight after
// a thousand wrong ones.
// Regression: failures were counted per user name and address together, and per address over every
// name: guesses at one user spread over many addresses were all checked, and a dozen made-up names
// failed from a proxy's address kept every person behind it out, right passwords and all. They are
// now counted per user name, whatever the address.
TEST_F(WebLoginTest, GuessingIsSlowedPerUserNameWhateverTheAddress)
{
    ManualClock clock;
    ScopedService<Clock> registeredClock{&clock};
    clock.SetMs(10000000);
    for (int32_t i = 0; i < LoginThrottle::kFreeFailures + 1; ++i) {
        const std::string id = std::to_string(i);
        EXPECT_TRUE(Has(Post(LoginQuery("anna", "guess" + id, "old-a" + id, code), "old-a" + id, "new-a" + id,
                             "192.0.2." + std::to_string(i + 1)),
                        kWrong));
    }
    // Inside the wait no password of hers is checked, from any address.
    std::string page = Post(LoginQuery("anna", "Secret", "old-b", code), "old-b", "new-b", "198.51.100.9");
    EXPECT_TRUE(Has(page, kTooMany)) << page;
    EXPECT_TRUE(Has(page, "again in 1 s"));
    EXPECT_TRUE(Has(Menu("new-b"), "name=\"loginform\""));
    EXPECT_TRUE(Has(Login("bertil", "pass2", "browser-3"), "http-equiv=refresh")) << "other users are not slowed";
    clock.AdvanceMs(LoginThrottle::kFirstWaitMs);
    page = Post(LoginQuery("anna", "Secret", "old-c", code), "old-c", "browser-2", "192.0.2.1");
    EXPECT_TRUE(Has(page, "http-equiv=refresh")) << page;
    EXPECT_TRUE(Has(Menu("browser-2"), kLoggedIn));

    // Many names failed from one address (a proxy's) slow none of the others behind it.
    for (int32_t i = 0; i < 4 * LoginThrottle::kFreeFailures; ++i) {
        const std::string name = "user" + std::to_string(i);
        EXPECT_TRUE(Has(Post(LoginQuery(name, "x", "old-d", code), "old-d", "new-d", "192.0.2.7"), kWrong));
    }
    page = Post(LoginQuery("cecilia", "lines3", "old-e", code), "old-e", "new-e", "192.0.2.7");
    EXPECT_TRUE(Has(page, "http-equiv=refresh")) << page;
}

// Regression: anyone who knew a user's name kept that user out: three wrong guesses at "anna" from
// another address, then her right password was answered "Too many failed logins". A browser that
// logged in as her before brings its device mark, which the guesses at her name do not hold back;
// guesses without it stay slowed per name, and a mark that fails on its own is slowed on its own.
TEST_F(WebLoginTest, GuessesAtANameNeverKeepItsUserOutOfTheBrowserSheLogsInWith)
{
    ManualClock clock;
    ScopedService<Clock> registeredClock{&clock};
    clock.SetMs(10000000);
    ASSERT_TRUE(Has(Login("anna", "Secret", "browser-1"), "http-equiv=refresh"));
    const std::string annas = lastDeviceMark;
    ASSERT_FALSE(annas.empty()) << "a login that holds gives the browser a mark";
    Login("bertil", "pass2", "browser-2");
    const std::string bertils = lastDeviceMark;
    std::string altered = annas;
    altered.back() = altered.back() == '0' ? '1' : '0';
    Login("bertil", "wrong", "browser-3");
    EXPECT_TRUE(lastDeviceMark.empty()) << "a refused login gives none";
    Menu();
    EXPECT_TRUE(lastDeviceMark.empty()) << "nor does any other page";

    auto guessAtAnna = [&](std::string_view mark) {
        for (int32_t i = 0; i < LoginThrottle::kFreeFailures + 1; ++i)
            EXPECT_TRUE(Has(Post(LoginQuery("anna", "guess", "old-g", code), "old-g", "new-g", "192.0.2.66", mark),
                            kWrong));
    };
    guessAtAnna({});
    struct Case {
        const char* what;
        std::string mark;
        bool atOnce;
    } cases[] = {
        {"her own browser's mark", annas, true},
        {"no mark", "", false},
        {"another user's mark", bertils, false},
        {"her mark with one digit changed", altered, false},
        {"a mark that is no mark", "0123.4567", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string page =
            Post(LoginQuery("anna", "Secret", "old-h", code), "old-h", "new-h", "198.51.100.9", c.mark);
        EXPECT_EQ(Has(page, "http-equiv=refresh"), c.atOnce) << page;
        EXPECT_EQ(Has(page, kTooMany), !c.atOnce);
    }

    // Failures with her mark slow that mark on its own, not the name.
    clock.AdvanceMs(LoginThrottle::kMostWaitMs);
    guessAtAnna(annas);
    EXPECT_TRUE(Has(Post(LoginQuery("anna", "Secret", "old-i", code), "old-i", "new-i", {}, annas), kTooMany));
    EXPECT_TRUE(Has(Post(LoginQuery("anna", "Secret", "old-j", code), "old-j", "new-j"), "http-equiv=refresh"));
}

// Regression: a NUL in the name or the password ended it there, so "Secret%00anything" logged in, and
// a user without a password was let in with an empty one.
TEST_F(WebLoginTest, CutOrEmptyPasswordsAndNamesNeverLogIn)
{
    ASSERT_NE(base->WebUsers().AddUser("dora"), nullptr);
    struct Case {
        const char* name;
        const char* password;
    } cases[] = {
        {"anna", "Secret%00"}, {"anna", "Secret%00xyz"}, {"anna%00", "Secret"}, {"anna%00bertil", "Secret"},
        {"dora", ""},          {"dora", "%00"},          {"anna", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        WebLoginThrottle().Clear();
        EXPECT_TRUE(Has(Login(c.name, c.password), kWrong));
        EXPECT_TRUE(Has(Menu(), "name=\"loginform\""));
    }
}

// Regression: every visit of a protected page stored an entry for the visitor, so that 10,100 of them
// pushed every logged-in user out of the full table.
TEST_F(WebLoginTest, VisitorsStoreNothingAndCannotPushALoginOut)
{
    WebSessions().SetMaxEntries(20);
    Login("anna", "Secret", "browser-1");
    ASSERT_EQ(WebSessions().Count(), 1);
    for (int32_t i = 0; i < 30; ++i) {
        const std::string page = Dispatch("cards=" + code, "visitor-" + std::to_string(i));
        ASSERT_TRUE(Has(page, "name=\"return\" value=\"cards=" + code + "\"")) << "the form carries the page";
    }
    EXPECT_EQ(WebSessions().Count(), 1);
    EXPECT_TRUE(Has(Menu("browser-1"), kLoggedIn));
    WebSessions().SetMaxEntries(SessionTable::kDefaultMaxEntries);
}

// Regression: logins of the least privileged user filled the session table and pushed out a user
// active a minute before. A user's logins end that user's own oldest sessions only; and a full table
// refuses a login rather than end another user's session.
TEST_F(WebLoginTest, OneUsersLoginsNeverLogAnotherOut)
{
    WebSessions().SetMaxEntries(40);
    Login("anna", "Secret", "browser-anna");
    for (int32_t i = 0; i < 45; ++i)
        Login("bertil", "pass2", "browser-b" + std::to_string(i));
    EXPECT_TRUE(Has(Menu("browser-anna"), kLoggedIn));
    EXPECT_LE(WebSessions().Count(), 40);
    // bertil's menu holds none of anna's templates: his name on the page tells his login.
    const char* bertilIn = "Logged in as <b>bertil</b>";
    EXPECT_TRUE(Has(Menu("browser-b44"), bertilIn)) << "the newest login holds";
    EXPECT_FALSE(Has(Menu("browser-b0"), bertilIn)) << "the oldest of the same user went";

    // Full of sessions of other users, the table takes no more rather than end one of them.
    WebSessions().SetMaxEntries(WebSessions().Count());
    const std::string page = Login("cecilia", "lines3", "browser-c");
    EXPECT_TRUE(Has(page, "Too many sessions")) << page;
    EXPECT_TRUE(Has(Menu("browser-anna"), kLoggedIn));
    WebSessions().SetMaxEntries(SessionTable::kDefaultMaxEntries);
}

// Regression: a changed password ended none of the user's sessions.
TEST_F(WebLoginTest, APasswordChangeEndsTheUsersSessions)
{
    Login("anna", "Secret");
    ASSERT_TRUE(Has(Menu(), kLoggedIn));
    WebUser* anna = base->WebUsers().Find("anna");
    ASSERT_NE(anna, nullptr);
    SetHeapText(anna->password, "Changed");
    EXPECT_TRUE(Has(Menu(), "name=\"loginform\""));
    Login("anna", "Changed");
    EXPECT_TRUE(Has(Menu(), kLoggedIn));
}

}  // namespace
}  // namespace vek
