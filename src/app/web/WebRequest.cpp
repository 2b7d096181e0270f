// WebRequest: the gateway's environment line, the web languages, the menus mask and the session table.
#include "app/web/WebRequest.h"

#include <array>
#include <memory>

#include "app/web/LoginThrottle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/streams/QueryString.h"
#include "foundation/streams/SessionTable.h"
#include "foundation/streams/TextReader.h"
#include "foundation/strings/CString.h"
#include "model/base/Base.h"
#include "model/named/WebUser.h"
#include "model/named/WebUserRights.h"
#include "model/templates/KindTable.h"
#include "platform/web/SecureRandom.h"
#include "platform/web/Sha256.h"

namespace vek {

namespace {

bool IsWebLanguage(int32_t language) { return language >= 0 && language < kLanguageCount; }

// Set by DispatchWebRequest for the time of one request; only the main thread answers requests, one
// at a time, and every reader runs inside a request.
WebRequest* currentWebRequest = nullptr;

}  // namespace

WebRequestContext::WebRequestContext()
{
    gateway.AssignCStr("vek.cgi");
    stylesheet.AssignCStr("vek.css");
    images.AssignCStr("images/");
}

void ReadGatewayEnvironment(WebRequestContext& context, std::string_view environment)
{
    TextReader reader(environment.data(), int64_t(environment.size()));
    if (!reader.ReadLine())
        return;
    struct Key {
        const char* name;
        String& field;
    };
    const Key keys[] = {{"gateway", context.gateway},
                        {"document-root", context.documentRoot},
                        {"stylesheet", context.stylesheet},
                        {"images", context.images},
                        {"shib-name", context.singleSignOnName},
                        {"login-client", context.loginClientId},
                        {"remote-address", context.remoteAddress},
                        {"device-mark", context.deviceMark}};
    String name;
    String value;
    while (reader.NextLineAttribute(name, value)) {
        for (const Key& key : keys) {
            if (CStrEqual(name.CStr(), key.name))
                key.field.Assign(value);
        }
    }
}

WebRequest* CurrentWebRequest() { return currentWebRequest; }

void SetCurrentWebRequest(WebRequest* request) { currentWebRequest = request; }

bool IsWebRequestActive() { return currentWebRequest != nullptr; }

SessionTable& WebSessions()
{
    // Never freed: the listener thread may still answer a request while the program ends.
    static SessionTable* sessions = new SessionTable();
    return *sessions;
}

LoginThrottle& WebLoginThrottle()
{
    static LoginThrottle* throttle = new LoginThrottle();
    return *throttle;
}

void MakeWebFormToken(std::string_view purpose, std::string_view clientId, String& token)
{
    // Made once; without random bytes no token is ever made, so that no form can be posted rather
    // than one whose token could be guessed.
    static const std::string key = [] {
        std::array<uint8_t, 32> bytes;
        return FillSecureRandom(bytes) ? HexText(bytes) : std::string();
    }();
    if (key.empty()) {
        token.AssignCStr("");
        return;
    }
    const std::string text = HexText(HmacSha256(key, {purpose, std::string_view("\0", 1), clientId}));
    token.AssignBytes(text.data(), int32_t(text.size()));
}

namespace {

// The key of device marks; empty until the service sets it.
std::string deviceMarkKey;

constexpr size_t kDeviceMarkNonceBytes = 16;

// The HMAC part of a mark: over the nonce, the base (as its sessions name it) and the user's name.
std::string DeviceMarkProof(const Base& base, const WebUser& user, std::string_view nonce)
{
    String baseKey;
    MakeWebSessionKey(base, "", baseKey);
    const std::string_view nul("\0", 1);
    return HexText(HmacSha256(deviceMarkKey, {nonce, nul, baseKey.View(), nul, user.name != nullptr ? user.name : ""}));
}

}  // namespace

void SetWebDeviceMarkKey(std::string_view secret)
{
    // A key of its own, so that no mark is ever a proof of a gateway's request under the secret.
    deviceMarkKey = secret.empty() ? std::string() : HexText(HmacSha256(secret, {"device marks"}));
}

void MakeWebDeviceMark(const Base& base, const WebUser& user, std::string& mark)
{
    mark.clear();
    std::array<uint8_t, kDeviceMarkNonceBytes> bytes;
    if (deviceMarkKey.empty() || !FillSecureRandom(bytes))
        return;
    const std::string nonce = HexText(bytes);
    mark = nonce + "." + DeviceMarkProof(base, user, nonce);
}

bool WebDeviceMarkHolds(const Base& base, const WebUser& user, std::string_view mark)
{
    const size_t dot = mark.find('.');
    if (deviceMarkKey.empty() || dot != 2 * kDeviceMarkNonceBytes)
        return false;
    return EqualInConstantTime(mark.substr(dot + 1), DeviceMarkProof(base, user, mark.substr(0, dot)));
}

void MakeWebSessionUser(const WebUser& user, String& extra)
{
    String digest;
    MakeWebFormToken("session-password", user.password != nullptr ? user.password : "", digest);
    extra.AssignCStr(user.name != nullptr ? user.name : "");
    extra.AppendCStr("\t");
    extra.Append(digest);
}

const WebUser* FindWebSessionUser(const Base& base, std::string_view extra)
{
    const size_t tab = extra.rfind('\t');
    if (tab == std::string_view::npos)
        return nullptr;
    String name;
    name.AssignBytes(extra.data(), int32_t(tab));
    const WebUser* user = base.WebUsers().Find(name.CStr());
    if (user == nullptr || !WebUserMayEnter(*user))
        return nullptr;
    String expected;
    MakeWebSessionUser(*user, expected);
    return expected.View() == extra ? user : nullptr;
}

bool WebFormTokenHolds(std::string_view purpose, std::string_view clientId, std::string_view query)
{
    String expected;
    MakeWebFormToken(purpose, clientId, expected);
    String given;
    QueryGetParam(query, "token", given);
    return expected.Length() > 0 && EqualInConstantTime(given.View(), expected.View());
}

const char* GetWebLanguageCode(int32_t language)
{
    // The codes links and bookmarks have held since the web offered three languages stay theirs; every
    // other language goes by its preference code.
    switch (language) {
    case 5: return "FI";
    case 12: return "SE";
    default: return IsWebLanguage(language) && language != 0 ? LanguageCode(language) : "US";
    }
}

const char* GetWebLanguageName(int32_t language) { return LanguageName(language); }

int32_t WebLanguageFromCode(std::string_view code)
{
    for (int32_t language : kWebUserLanguages) {
        if (CStrEqualNoCase(code, std::string_view(GetWebLanguageCode(language))))
            return language;
    }
    return -1;
}

int32_t GetWebUserLanguage()
{
    const WebRequest* request = currentWebRequest;
    if (request && request->webUser && request->webUser->language >= 0)
        return request->webUser->language;
    return request ? request->savedLanguage : UiLanguage();
}

int32_t GetWebPageLanguage()
{
    const WebRequest* request = currentWebRequest;
    if (request && request->requestLanguage >= 0)
        return request->requestLanguage;
    return GetWebUserLanguage();
}

void ApplyWebPageLanguage()
{
    int32_t language = GetWebPageLanguage();
    if (language >= 0)
        SetUiLanguage(language);
}

int32_t GetWebUserFormat()
{
    const WebRequest* request = currentWebRequest;
    if (!request || !request->webUser || request->webUser->secondLanguage < 0)
        return -1;
    return request->webUser->secondLanguage;
}

int32_t GetWebPageFormat()
{
    const WebRequest* request = currentWebRequest;
    if (request && request->requestFormat >= 0)
        return request->requestFormat;
    return GetWebUserFormat();
}

void ApplyWebPageFormat()
{
    // The three formats the web first offered keep their forms; every other language writes as it
    // does on the desktop.
    static constexpr struct {
        int32_t language;
        SeparatorPair separators;
        int32_t dateStyle;
    } kWebFormats[] = {{5, {u',', u' '}, 4}, {12, {u',', u' '}, 1}, {0, {u'.', u','}, 7}};
    const int32_t format = GetWebPageFormat();
    for (const auto& entry : kWebFormats) {
        if (entry.language == format) {
            SetSeparators(entry.separators);
            SetDateStyle(entry.dateStyle);
            return;
        }
    }
    // Where the visitor chose no format, a page in another language than the program's own writes
    // numbers as that language does.
    const WebRequest* request = currentWebRequest;
    const bool otherPageLanguage = request != nullptr && GetWebPageLanguage() != request->savedLanguage;
    const int32_t language = format >= 0 ? format : otherPageLanguage ? GetWebPageLanguage() : -1;
    if (IsWebLanguage(language)) {
        const LanguageConventions conventions = ConventionsOfLanguage(language);
        SetSeparators(SeparatorPair{conventions.decimalSeparator, conventions.thousandsSeparator});
        SetDateStyle(conventions.dateStyle);
    }
}

int32_t ParseMenusParameter(std::string_view text, int32_t mask)
{
    if (text == "none")
        return 0;
    static constexpr struct {
        char letter;
        int32_t bit;
    } kLetters[] = {{'S', kMenusSidePanel}, {'D', kMenusDatabases}, {'T', kMenusTemplates}, {'P', kMenusPreferences}};
    for (char c : text) {
        for (const auto& entry : kLetters) {
            if (c == entry.letter)
                mask |= entry.bit;
            else if (c == entry.letter + ('a' - 'A'))
                mask &= ~entry.bit;
        }
    }
    return mask;
}

void FormatMenusMask(String& out, int32_t mask)
{
    if ((mask & kMenusFrame) == 0) {
        out.AssignCStr("none");
        return;
    }
    out.AssignCStr("");
    const char letters[] = {'S', 'D', 'T', 'P'};
    const int32_t bits[] = {kMenusSidePanel, kMenusDatabases, kMenusTemplates, kMenusPreferences};
    for (int32_t i = 0; i < 4; ++i)
        out.AppendChar((mask & bits[i]) ? letters[i] : char(letters[i] + ('a' - 'A')));
}

void GetBaseLinkCode(const Base& base, String& code) { base.GetLinkCode(code); }

void MakeWebSessionKey(const Base& base, std::string_view clientId, String& key)
{
    key.AssignBytes(clientId.data(), int32_t(clientId.size()));
    key.AppendCStr("\t");
    String code;
    GetBaseLinkCode(base, code);
    key.Append(code);
    String path;
    base.GetLongLinkCode(path);
    key.Append(path);
}

namespace {

bool IsDigitsAfter(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 2)
        return false;
    for (char c : name.substr(prefix.size()))
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool IsWebPageField(std::string_view name)
{
    static constexpr std::string_view kKnown[] = {
        "templates", "card",  "baseinfo", "version", "menus",     "lang",     "format", "page",     "title",
        "drill",     "sort",  "exp",      "notestext", "cardtitle", "linetext", "notes",  "cardfrom", "cardto"};
    for (std::string_view known : kKnown)
        if (name == known)
            return true;
    for (const KindRow& row : KindRows())
        if (row.webCode != nullptr && name == row.webCode)
            return true;
    return IsDigitsAfter(name, "dim") || IsDigitsAfter(name, "value");
}

}  // namespace

void MakeWebLinkQuery(std::string_view query, std::string& out)
{
    out.clear();
    while (!query.empty()) {
        const size_t end = query.find_first_of("&?");
        const std::string_view field = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        const size_t equals = field.find('=');
        if (field.empty() || !IsWebPageField(field.substr(0, equals)) || field.size() > kMostLinkFieldBytes)
            continue;
        // Fields in their order, so that a chain of drills is never repeated with a gap.
        if (out.size() + 1 + field.size() > kMostLinkQueryBytes)
            break;
        if (!out.empty())
            out += '&';
        out += field;
    }
}

}  // namespace vek
