// The program vek-cgi: the web gateway that a web server runs under CGI for every request to VEK's
// web service. It forwards the request to the program over TCP and writes the page it answers.
//
// Settings, from the environment the web server gives the gateway:
//   VEK_HOST, VEK_PORT        where the program's web service listens (127.0.0.1, 7412)
//   VEK_DOCUMENT_ROOT         the URL folder of the stylesheet and images (the gateway's own folder)
//   VEK_STYLESHEET, VEK_IMAGES  their names inside it ("vek.css", "images/")
//   VEK_SSO_VARIABLE          the name of a variable holding a user name the web server has
//                             authenticated (single sign-on); none unless it is set
//   VEK_SECRET_FILE           the file holding the secret the gateway shares with the program
//                             (GatewayProof.h): readable by the web server's user only; required
//
// The browser session is a random client id of 128 bits in the cookie "vekid" (HttpOnly,
// SameSite=Lax, its path the gateway's, and Secure under HTTPS, the web server's or a TLS proxy's in
// front of it); a cookie of any other
// form is replaced by a new id, so a made-up cookie never names a session the program issued to
// someone else. A login form's post gets a new id besides, which the program logs in in place of the
// old one, so that an id planted in a browser never becomes a logged-in session. No page may be shown
// inside another site's frame.
//
// A login that holds gives the browser a device mark (GatewayFrame.h), kept for half a year in the
// cookie "vekmark" (HttpOnly, SameSite=Strict, the same path) and sent to the program with the
// browser's next login posts only, so that guessing at a user's name cannot keep that user out of
// the browser the user logs in with.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

#include "foundation/streams/QueryString.h"
#include "platform/web/GatewayFrame.h"
#include "platform/web/GatewayProof.h"
#include "platform/web/HttpsRequest.h"
#include "platform/web/SecureRandom.h"
#include "platform/web/Sha256.h"
#include "platform/web/Sockets.h"

namespace {

constexpr char kCookieName[] = "vekid";
constexpr char kDeviceCookieName[] = "vekmark";
constexpr int64_t kDeviceCookieSeconds = int64_t(183) * 86400;
constexpr size_t kClientIdBytes = 16;  // 128 bits
// A login form's post is a few hundred bytes; the frame's body holds 5999 with the rest.
constexpr long kMaxPostBytes = 4096;
constexpr int32_t kReplyTimeoutMs = 60000;
// Every answer's headers: no cache keeps a page, and no other site may show one in a frame.
constexpr char kPageHeaders[] = "Content-Type: text/html; charset=UTF-8\r\nCache-Control: no-store\r\n"
                                "Content-Security-Policy: frame-ancestors 'none'\r\nX-Frame-Options: DENY\r\n";

std::string Environment(const char* name, const char* fallback = "")
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

bool IsClientId(std::string_view text)
{
    if (text.size() != kClientIdBytes * 2)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The value of a cookie of ours in the Cookie header ("a=1; vekid=...; b=2") that the check takes, or
// empty.
std::string CookieValue(std::string_view header, std::string_view name, bool (*holds)(std::string_view))
{
    while (!header.empty()) {
        size_t end = header.find(';');
        std::string_view pair = header.substr(0, end);
        while (!pair.empty() && pair.front() == ' ')
            pair.remove_prefix(1);
        if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=') {
            std::string_view value = pair.substr(name.size() + 1);
            if (holds(value))
                return std::string(value);
        }
        if (end == std::string_view::npos)
            break;
        header.remove_prefix(end + 1);
    }
    return {};
}

bool NewClientId(std::string& id)
{
    uint8_t bytes[kClientIdBytes];
    if (!vek::FillSecureRandom(bytes))
        return false;
    id = vek::HexText(bytes);
    return true;
}

// Under HTTPS: the web server's own, or a TLS proxy's in front of it, which says so in its
// X-Forwarded-Proto or Forwarded header. A forged header only makes the cookie stricter.
bool UnderHttps()
{
    const std::string https = Environment("HTTPS");
    const std::string scheme = Environment("REQUEST_SCHEME");
    const std::string forwardedProto = Environment("HTTP_X_FORWARDED_PROTO");
    const std::string forwarded = Environment("HTTP_FORWARDED");
    return vek::RequestIsHttps({https, scheme, forwardedProto, forwarded});
}

// The cookie's path: the gateway's own URL path, so that the browser sends the session id to the
// gateway alone. A path holding what a cookie attribute cannot carry falls back to "/".
std::string CookiePath(const std::string& gateway)
{
    if (gateway.empty() || gateway.front() != '/')
        return "/";
    for (char c : gateway) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 33 || byte > 126 || c == ';' || c == ',')
            return "/";
    }
    return gateway;
}

// A value of the environment line: in double quotes, with the characters that would end or change it
// written as entities (the program decodes them).
void AppendAttribute(std::string& line, const char* name, std::string_view value)
{
    if (!line.empty())
        line += ' ';
    line += name;
    line += "=\"";
    for (char c : value) {
        if (c == '"')
            line += "&quot;";
        else if (c == '&')
            line += "&amp;";
        else if (c == '<')
            line += "&lt;";
        else if (c == '>')
            line += "&gt;";
        else if (static_cast<unsigned char>(c) >= 32)
            line += c;
    }
    line += '"';
}

// The folder part of the gateway's URL path, with its "/".
std::string UrlFolder(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void WriteAll(const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(STDOUT_FILENO, text.data() + written, text.size() - written);
        if (n <= 0)
            return;
        written += size_t(n);
    }
}

int Fail(const char* status, const char* text)
{
    std::string page = std::string("Status: ") + status + "\r\n" + kPageHeaders + "\r\n<html><body><p>" + text +
                       "</p></body></html>\n";
    WriteAll(page);
    return 0;
}

// The CGI status line of a reply's status word; none for an ordinary page, which the web server sends
// as 200.
std::string StatusHeader(uint32_t status)
{
    if (status == vek::kReplyStatusOk)
        return {};
    // The service sends only "not found"; any other status it may come to send is named by its number.
    const char* reason = status == vek::kReplyStatusNotFound ? " Not Found" : " Error";
    return "Status: " + std::to_string(status) + reason + "\r\n";
}

bool ReadPostBody(std::string& body)
{
    std::string lengthText = Environment("CONTENT_LENGTH");
    char* end = nullptr;
    long length = std::strtol(lengthText.c_str(), &end, 10);
    if (lengthText.empty())
        length = 0;
    else if (*end != '\0' || length < 0 || length > kMaxPostBytes)
        return false;
    body.resize(size_t(length));
    size_t got = 0;
    while (got < body.size()) {
        ssize_t n = read(STDIN_FILENO, body.data() + got, body.size() - got);
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

}  // namespace

int main()
{
    std::string secretFile = Environment(vek::kGatewaySecretVariable);
    std::string secret;
    if (secretFile.empty() || vek::ReadGatewaySecret(secretFile, secret) != vek::SecretRead::Read)
        return Fail("500 Internal Server Error",
                    "The gateway has no secret to prove itself with: VEK_SECRET_FILE must name a file that only "
                    "the web server's user can read.");

    const std::string cookies = Environment("HTTP_COOKIE");
    std::string clientId = CookieValue(cookies, kCookieName, IsClientId);
    bool newCookie = clientId.empty();
    if (newCookie && !NewClientId(clientId))
        return Fail("500 Internal Server Error", "No session id could be made.");

    std::string query = Environment("QUERY_STRING");
    // A name or a password in the address would be kept in every log and history it passes: a login
    // comes only in a form's post body.
    if (vek::QueryHasParam(query, "username") || vek::QueryHasParam(query, "password"))
        return Fail("405 Method Not Allowed", "Log in through the login form.");
    if (Environment("REQUEST_METHOD") == "POST") {
        std::string body;
        if (!ReadPostBody(body))
            return Fail("413 Content Too Large", "The request is too large.");
        if (!body.empty())
            query = query.empty() ? body : query + "&" + body;
    }

    std::string loginClientId;
    if (vek::QueryHasParam(query, "username") && !NewClientId(loginClientId))
        return Fail("500 Internal Server Error", "No session id could be made.");

    std::string gateway = Environment("SCRIPT_NAME", "vek.cgi");
    std::string environment;
    AppendAttribute(environment, "gateway", gateway);
    AppendAttribute(environment, "document-root", Environment("VEK_DOCUMENT_ROOT", UrlFolder(gateway).c_str()));
    AppendAttribute(environment, "stylesheet", Environment("VEK_STYLESHEET", "vek.css"));
    AppendAttribute(environment, "images", Environment("VEK_IMAGES", "images/"));
    std::string ssoVariable = Environment("VEK_SSO_VARIABLE");
    if (!ssoVariable.empty())
        AppendAttribute(environment, "shib-name", Environment(ssoVariable.c_str()));
    if (!loginClientId.empty()) {
        AppendAttribute(environment, "login-client", loginClientId);
        const std::string deviceMark = CookieValue(cookies, kDeviceCookieName, vek::IsDeviceMarkText);
        if (!deviceMark.empty())
            AppendAttribute(environment, "device-mark", deviceMark);
    }
    AppendAttribute(environment, "remote-address", Environment("REMOTE_ADDR"));
    std::string frame = vek::EncodeProvenRequestFrame(secret, clientId, query, environment);
    if (frame.empty())
        return Fail("414 URI Too Long", "The request is too large.");

    std::string host = Environment("VEK_HOST", "127.0.0.1");
    long port = std::strtol(Environment("VEK_PORT", "7412").c_str(), nullptr, 10);
    if (port < 1 || port > 65535)
        return Fail("500 Internal Server Error", "The gateway's port setting is not a port.");
    vek::SocketHandle socket(vek::CreateSocket());
    (void)vek::SetSocketSendTimeout(socket.Get(), kReplyTimeoutMs);
    (void)vek::SetSocketReceiveTimeout(socket.Get(), kReplyTimeoutMs);
    std::string page;
    uint32_t status = vek::kReplyStatusOk;
    std::string deviceMark;
    if (!socket.IsValid() || vek::ConnectToHost(socket.Get(), host.c_str(), int32_t(port)) != 1 ||
        vek::SocketSend(socket.Get(), frame.data(), int64_t(frame.size())) != int64_t(frame.size()) ||
        !vek::ReceiveReply(socket.Get(), page, &status, &deviceMark))
        return Fail("503 Service Unavailable", "VEK does not answer. Its web service may be switched off.");

    std::string headers = StatusHeader(status) + kPageHeaders;
    if (!loginClientId.empty()) {
        clientId = loginClientId;
        newCookie = true;
    }
    const std::string secure = UnderHttps() ? "; Secure" : "";
    if (newCookie)
        headers += std::string("Set-Cookie: ") + kCookieName + "=" + clientId + "; Path=" + CookiePath(gateway) +
                   "; HttpOnly; SameSite=Lax" + secure + "\r\n";
    // ReceiveReply took only a mark IsDeviceMarkText holds, which a header carries as it stands.
    if (!deviceMark.empty())
        headers += std::string("Set-Cookie: ") + kDeviceCookieName + "=" + deviceMark + "; Path=" +
                   CookiePath(gateway) + "; Max-Age=" + std::to_string(kDeviceCookieSeconds) +
                   "; HttpOnly; SameSite=Strict" + secure + "\r\n";
    WriteAll(headers + "\r\n" + page);
    return 0;
}
