// WebRequest: the state of the web request being answered: its texts, the gateway's settings, the
// logged-in web user, the page language and format, and which menus show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/strings/String.h"
#include "model/templates/DerivedTemplates.h"

namespace vek {

class Base;
class LoginThrottle;
class SessionTable;
struct WebUser;

// What the gateway says about itself in the environment line of a request: where links, images and
// the stylesheet are, and a user name the outside web server vouches for.
struct WebRequestContext {
    String gateway;           // "gateway": the gateway's URL path; links and forms point to it
    String documentRoot;      // "document-root": put before every image and stylesheet path
    String stylesheet;        // "stylesheet"
    String images;            // "images": the folder of the page images, after the document root
    String singleSignOnName;  // "shib-name"
    // "login-client": with a login form's post, the new client id the gateway gives the browser in
    // place of its old one, so that a session id someone planted never becomes a logged-in one.
    String loginClientId;
    String remoteAddress;  // "remote-address": the browser's address as the web server saw it
    // "device-mark": with a login form's post, the mark an earlier login left in the browser
    // (MakeWebDeviceMark), as the gateway keeps it in a cookie.
    String deviceMark;

    WebRequestContext();
};

// Reads the environment line (attributes name="value", entities decoded) into the context; names
// other than the eight above are passed over.
void ReadGatewayEnvironment(WebRequestContext& context, std::string_view environment);

// Bits of the menus mask: which parts of the page frame show.
constexpr int32_t kMenusFrame = 1;        // the middle panel and the menus' state
constexpr int32_t kMenusSidePanel = 2;
constexpr int32_t kMenusDatabases = 4;
constexpr int32_t kMenusTemplates = 8;
constexpr int32_t kMenusPreferences = 16;
constexpr int32_t kMenusDefault = 15;

// The request being answered. It exists only inside DispatchWebRequest, on the main thread between
// actions.
struct WebRequest {
    std::string_view query;
    // The query as the page's links repeat it (MakeWebLinkQuery).
    std::string linkQuery;
    std::string_view clientId;
    WebRequestContext context;
    // The logged-in user of the base the page is about, or null (no restrictions: the base has no web
    // users). Cleared at the start of every request.
    const WebUser* webUser = nullptr;
    int32_t requestLanguage = -1;  // from "lang": a web language index, or -1
    int32_t requestFormat = -1;    // from "format"
    int32_t savedLanguage = 0;     // the UI language before the request
    int32_t menusMask = kMenusDefault;
    // The templates drill-down links derived while the request is answered; freed with the request.
    DerivedTemplates derivedTemplates;
    // The reply's status word (GatewayFrame.h): a page that names nothing the visitor may see is
    // "not found", so that the web server's logs and a browser's tools tell it from a page.
    uint32_t replyStatus = 0;
    // The device mark a login gives the browser, for the gateway to keep; empty for any other page.
    std::string newDeviceMark;
};

// A field value longer than this is not repeated in links: far above what a page's own fields hold.
constexpr size_t kMostLinkFieldBytes = 512;
// The most of a query that links repeat: far above a page's own fields together (its template's path,
// the frame's settings, options, narrowings and a chain of drills), and low enough that the thousands
// of links a page may hold stay small, whatever a query repeats.
constexpr size_t kMostLinkQueryBytes = 1024;
// The query's fields that a page knows (the page's own field, the frame's and the analyses' options,
// a query's narrowing of the selection), as they stand, each at most kMostLinkFieldBytes long, up to
// the first that would take the whole beyond kMostLinkQueryBytes: what links repeat of it. The others
// (a login's fields, a token, anything made up) never travel into the links, so that no field is
// repeated in every link of a page.
void MakeWebLinkQuery(std::string_view query, std::string& out);

// The request being answered, or null outside one.
WebRequest* CurrentWebRequest();
// Only DispatchWebRequest sets it, for the time of one request.
void SetCurrentWebRequest(WebRequest* request);
// True while a web request is being answered.
bool IsWebRequestActive();
// The web service's sessions (created by the first request, never freed).
SessionTable& WebSessions();
// The failed logins of the web service (created by the first request, never freed).
LoginThrottle& WebLoginThrottle();

// The token a form of a page carries so that only a page the service gave this client can post it
// (a login or a logout): an HMAC of the purpose and the client id under a key made at random when the
// program starts. The client id is a secret of the browser's (its cookie cannot be read by scripts),
// and the token tells nothing of it.
void MakeWebFormToken(std::string_view purpose, std::string_view clientId, String& token);
// Whether the query's "token" field is the token of the purpose for the client.
[[nodiscard]] bool WebFormTokenHolds(std::string_view purpose, std::string_view clientId, std::string_view query);

// Device marks. A browser that logged in as a user keeps a mark of it, in a cookie of the gateway's
// (GatewayFrame.h), and brings it to its next login: a random nonce, a dot and the HMAC of the nonce,
// the base and the user's name, under a key derived from the secret the service shares with the
// gateway (it outlives the program, as the secret does). Guesses at a name are slowed per name; a
// login that brings a mark of that very user is slowed by the failures of its own mark alone, so that
// nobody who merely knows a user's name can keep that user out of the browser the user logs in with.
//
// Sets the key from the service's secret. Until it is set no mark is made and none holds.
void SetWebDeviceMarkKey(std::string_view secret);
// A new mark of a login as the user; empty when there is no key or no random bytes.
void MakeWebDeviceMark(const Base& base, const WebUser& user, std::string& mark);
// Whether the mark was made for the user of the base.
[[nodiscard]] bool WebDeviceMarkHolds(const Base& base, const WebUser& user, std::string_view mark);

// What a logged-in session keeps of its user: the name and a keyed digest of the password as it was
// at the login, so that a session ends when its user's password changes (in the web users window or
// in a base file read again). FindWebSessionUser gives the user only while both still hold and the
// user may enter (WebUserMayEnter).
void MakeWebSessionUser(const WebUser& user, String& extra);
const WebUser* FindWebSessionUser(const Base& base, std::string_view extra);

// Web languages: every language of the catalogs, in the order of kWebUserLanguages. Codes: index 0
// "US", 12 "SE", 5 "FI", any other its preference code ("GER"); names as LanguageName. An index
// outside 0-12 gives those of 0.
const char* GetWebLanguageCode(int32_t language);
const char* GetWebLanguageName(int32_t language);
// The index of a web language code after upper-casing ("se" is Swedish); -1 for any other text.
int32_t WebLanguageFromCode(std::string_view code);

// The current web user's language ("LG") when set, else the UI language before the request.
int32_t GetWebUserLanguage();
// The request's language when given, else GetWebUserLanguage.
int32_t GetWebPageLanguage();
// Makes GetWebPageLanguage the UI language.
void ApplyWebPageLanguage();
// The current web user's number format: its language (the "FR" of the user), -1 without one.
int32_t GetWebUserFormat();
int32_t GetWebPageFormat();
// Sets the separators and the date style of GetWebPageFormat: Finnish "," and " " with date style 4,
// Swedish "," and " " with style 1, English "." and "," with style 7; without a page format nothing
// changes. A page that applies it saves the format settings first and restores them at its end
// (SaveFormatSettings, RestoreFormatSettings), so the program's own format never follows a request.
void ApplyWebPageFormat();

// Menus mask letters: "none" gives 0; "S", "D", "T", "P" set 2, 4, 8, 16 and their lower-case letters
// clear them; other characters are passed over. Bit 1 is set only by the default.
int32_t ParseMenusParameter(std::string_view text, int32_t mask);
// "none" when bit 1 is clear, else the letters S, D, T, P, each upper case when its bit is set.
void FormatMenusMask(String& out, int32_t mask);

// The code links name the base by (Base::GetLinkCode).
void GetBaseLinkCode(const Base& base, String& code);
// The session key of a browser session and a base: the client id, a tab, the base's link code and the
// long link code of its whole path. Two open bases whose file names share a link code never share a
// session, and a login never follows a code to a base other than the one it was made for.
void MakeWebSessionKey(const Base& base, std::string_view clientId, String& key);

}  // namespace vek
