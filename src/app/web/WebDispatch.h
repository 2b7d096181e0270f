// WebDispatch: answering one web request: choosing the page, the login sessions, and the page handlers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vek {

class Base;
class Template;
class TextWriter;

// Answers one request of the gateway into the writer (UTF-8, LF line ends). Runs on the main thread
// between actions; the UI language is changed for the page and restored before it
// returns. The page is chosen by the names of the query's fields, in this order: "term" (a glossary
// word), "username" (the login form's post), "logout" (the logout form's post, which logs out only
// with its token), "templates", "cards" / "lines" / "comps" /
// "tfunc" / "cfunc", "card", "baseinfo", "version"; otherwise the menu page.
// The answer is the reply's status word: 0 for a page, kReplyStatusNotFound for the page of a base,
// template or card that does not exist or that the visitor may not see (alike, so that the status
// tells no more than the page). A login that holds gives `deviceMark`, when asked, the browser's new
// device mark (WebRequest.h), for the reply to carry; it is left empty for every other request.
uint32_t DispatchWebRequest(TextWriter& writer, std::string_view query, std::string_view clientId,
                            std::string_view environment, std::string* deviceMark = nullptr);

// The page a query asks for, and the field that names it (none for the menu page of every base).
enum class WebPageChoice : uint8_t { Glossary, Login, Logout, Menu, Analysis, Card, BaseInfo, ProgramInfo };
struct WebPage {
    WebPageChoice choice;
    std::string_view field;
};
// The choice DispatchWebRequest makes, in its order; from the query's text alone, so that the
// listener's thread may weigh a request before the main thread answers it.
WebPage ChooseWebPage(std::string_view query);

// The first open base whose link code begins the text (Base::MatchesLinkCode), or null: of two open
// bases whose file names share a link code, only a code that tells them apart finds either.
Base* FindOpenBaseByCode(std::string_view text);
// Follows a ":"-separated code path: the base by its first segment, then one child of the current
// group per segment (the first whose name's link code begins the segment). The node reached (the
// base's template root when only the base matched), or null with `base` null when no base matched or
// with `base` set when a later segment matched nothing.
Template* FindBaseAndTemplateByCode(Base*& base, std::string_view path);

// Whether the request may see pages of the base. True for a base without web users, for the
// single-sign-on name of a user allowed to enter by it, and for a session logged in to this base as a
// user the base still has (that user becomes the request's web user). Otherwise the login form is
// written, carrying the query as the page to go on to (nothing for a client id of 4 characters or
// fewer), and the answer is false; nothing is stored for the visitor.
bool WriteLoginPage(TextWriter& writer, Base& base);

}  // namespace vek
