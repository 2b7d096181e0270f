// WebDispatch: the page a query asks for, the login form and sessions, and the page handlers.
#include "app/web/WebDispatch.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/web/LoginThrottle.h"
#include "app/web/WebPages.h"
#include "app/web/WebRequest.h"
#include "basewindows/info/BaseInfoFigures.h"
#include "basewindows/info/BaseInfoHtml.h"
#include "editors/card/CardWindow.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/messages/TextIds.h"
#include "foundation/memory/BitSet.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/services/Clock.h"
#include "foundation/streams/QueryString.h"
#include "foundation/streams/SessionTable.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/templates/AnalysisTemplate.h"
#include "platform/web/GatewayFrame.h"
#include "model/named/WebUser.h"
#include "model/named/WebUserFilters.h"
#include "model/named/WebUserRights.h"
#include "model/selections/SelectionTexts.h"
#include "model/selections/SubsetList.h"
#include "model/templates/KindTable.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateKindRegistry.h"
#include "model/templates/TemplateTree.h"

namespace vek {

namespace {

// A card window of the web: hidden, and never one the user has open.
constexpr WindowOpen kWebCardWindowFlags = WindowOpen::Hidden | WindowOpen::NewWindow;

// The sessions one web user may hold at once (over the bases that have a user of that name): far
// above the browsers a person uses, and low enough that one user's logins never fill the table.
constexpr int32_t kMostSessionsPerUser = 32;

WebRequest& ThisRequest() { return *CurrentWebRequest(); }

// The page's language and number format, once its web user is known; the request's scope puts the
// program's own back.
void ApplyWebPageSettings()
{
    ApplyWebPageLanguage();
    ApplyWebPageFormat();
}

// The cards right ("CL"): a visitor of a base without web users has every right.
bool MayShowCards()
{
    const WebUser* user = ThisRequest().webUser;
    return VisitorHasWebUserRight(user, WebUserRight::Cards);
}

// The drill right ("BD"): drill links are written, and followed, only for a user who has it.
bool MayDrill()
{
    const WebUser* user = ThisRequest().webUser;
    return VisitorHasWebUserRight(user, WebUserRight::Drill);
}

// Whether the web user may see the template, or a template in the group: a page names only such.
bool MaySeeTemplate(const Template& node)
{
    TemplateNameFilter filter;
    SetWebUserTemplateFilter(filter);
    return GroupHasVisibleTemplates(filter, node);
}

// The subset the request's web user is tied to ("SG"), for the page's window; null when none. One the
// base does not have admits no line there, and is told to the log.
const char* WebUserSubset(Base& base)
{
    const WebUser* user = ThisRequest().webUser;
    if (user == nullptr || user->subsetName == nullptr || *user->subsetName == 0)
        return nullptr;
    Message refusal;
    if (CheckWebUserSubset(base, *user, refusal) != 0 || CheckWebUserSubsetComputable(base, *user, refusal) != 0)
        (void)ReportMessage(refusal);
    return user->subsetName;
}

void WriteLines(TextWriter& writer, std::initializer_list<const char*> lines)
{
    for (const char* line : lines) {
        writer.PutText(line);
        writer.EndRow();
    }
}

void QueryParam(const char* name, String& value)
{
    QueryGetParam(ThisRequest().query, name, value);
}

// The page answers a request for something that is not there, or not there for this visitor.
void MarkPageNotFound()
{
    ThisRequest().replyStatus = kReplyStatusNotFound;
}

void WriteWebError(TextWriter& writer, int32_t refusal)
{
    String line;
    line.AssignCStr(LoadText(text::kWebError));
    line.SubstituteArgBytes(0, LoadText(refusal));
    writer.PutText("<br/>");
    writer.PutMarkupEscaped(line.CStr());
    writer.EndRow();
}

// The open base the query's field names; null, with the error written, when none is open.
Base* FieldBase(TextWriter& writer, const char* field)
{
    String baseCode;
    QueryParam(field, baseCode);
    Base* base = FindOpenBaseByCode(baseCode.CStr());
    if (base == nullptr) {
        MarkPageNotFound();
        WriteWebError(writer, text::kWebBaseNotFound);
    }
    return base;
}

// The first glossary word that the asked word begins with, without regard to case; a word it does not
// know is told so.
void WriteGlossaryTerm(TextWriter& writer, std::string_view word)
{
    static constexpr struct {
        const char* word;
        int32_t text;
    } kGlossary[] = {{"bases", text::kWebDatabases}, {"page", text::kWebPage},      {"prev", text::kWebPreviousPage},
                     {"next", text::kWebNextPage},   {"first", text::kWebFirstPage}, {"last", text::kWebLastPage},
                     {"all", text::kWebAllPages}};
    for (const auto& entry : kGlossary) {
        std::string_view term(entry.word);
        if (word.size() >= term.size() && CStrEqualNoCase(word.substr(0, term.size()), term)) {
            writer.PutMarkupEscaped(LoadText(entry.text));
            return;
        }
    }
    // Never an empty answer, which the gateway would take for a service that does not answer.
    writer.PutMarkupEscaped(LoadText(text::kWebUnknownTerm));
}

void BaseFileName(const Base& base, String& name) { base.GetFileName(name); }

void WriteFrameStart(TextWriter& writer, const char* title, Base* base, Template* current, bool markBaseInfo)
{
    WriteWebPageHead(writer, title);
    if (ThisRequest().menusMask & kMenusSidePanel)
        WriteSidePanel(writer, base, current, markBaseInfo);
    WriteMiddlePanel(writer);
}

// The login form. Nothing is stored for a visitor before the login: the page asked for travels in the
// form's "return" field, and the form's token in its "token" field (against posts from other sites).
// A message, when given, says why the last attempt failed.
void WriteLoginForm(TextWriter& writer, Base& base, std::string_view asked, const char* message)
{
    const WebRequest& request = ThisRequest();
    String title;
    BaseFileName(base, title);
    title.AppendCStr(": ");
    title.AppendCStr(LoadText(text::kWebLoginTitle));
    WriteWebPageHead(writer, title.CStr());
    if (request.menusMask & kMenusSidePanel)
        WriteSidePanel(writer, nullptr, nullptr, false);
    WriteMiddlePanel(writer);
    BeginRightPanel(writer, 1);
    writer.WriteHtmlComment("login title");
    WriteAnalysisTitleBlock(writer, &base, LoadText(text::kWebLoginTitle), true);
    if (message != nullptr) {
        writer.WriteHtmlComment("login failed");
        writer.PutText("<tr><td><p class=\"loginfailed\">");
        writer.PutMarkupEscaped(message);
        WriteLines(writer, {"</p></td></tr>"});
    }
    writer.WriteHtmlComment("login form");
    String code;
    GetBaseLinkCode(base, code);
    WriteLines(writer, {"<tr><td>"});
    writer.PutText("<form action=\"");
    writer.PutMarkupEscaped(request.context.gateway.CStr());
    WriteLines(writer, {"\" method=\"post\" name=\"loginform\">", "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\">"});
    writer.PutText("<tr><td class=\"login\">");
    writer.PutMarkupEscaped(LoadText(text::kWebUserName));
    WriteLines(writer, {"</td><td><input type=\"text\" name=\"username\"/></td></tr>"});
    writer.PutText("<tr><td class=\"login\">");
    writer.PutMarkupEscaped(LoadText(text::kWebPassword));
    WriteLines(writer, {"</td><td><input type=\"password\" name=\"password\"/></td></tr>"});
    writer.PutText("<tr><td/><td>");
    writer.PutText("<input type=\"hidden\" name=\"base\" value=\"");
    writer.PutString(code);
    writer.PutText("\"/><input type=\"hidden\" name=\"return\" value=\"");
    String askedText;
    askedText.AssignBytes(asked.data(), int32_t(asked.size()));
    writer.PutMarkupEscaped(askedText.CStr());
    writer.PutText("\"/><input type=\"hidden\" name=\"token\" value=\"");
    String token;
    MakeWebFormToken("login", request.clientId, token);
    writer.PutString(token);
    writer.PutText("\"/>");
    WriteLanguageField(writer);
    writer.EndRow();
    writer.PutText("<input type=\"submit\" name=\"action\" value=\"");
    writer.PutMarkupEscaped(LoadText(text::kWebLoginButton));
    WriteLines(writer, {"\"/>", "</td></tr>", "</table>", "</form>", "</td></tr>", "<script language=\"JavaScript\">\n<!--",
                        "window.document.loginform.username.focus();", "// -->\n</script>"});
    writer.WriteHtmlComment("cookies note");
    WriteLines(writer, {"<tr><td class=\"notes\">", "<p class=\"notes\">"});
    writer.PutMarkupEscaped(LoadText(text::kWebCookiesNote));
    WriteLines(writer, {"</p>", "</td></tr>"});
    EndRightPanel(writer);
    WriteWebPageTail(writer);
}

// Moves the logged-in sessions of one client id to another, for every open base.
void MoveWebSessions(std::string_view from, std::string_view to)
{
    for (Base* base = Base::FirstBase(); base; base = base->NextBase()) {
        String oldKey;
        MakeWebSessionKey(*base, from, oldKey);
        String value;
        String user;
        WebSessions().Get(oldKey.CStr(), value, user);
        if (std::string_view(value.CStr()) != "ok")
            continue;
        String newKey;
        MakeWebSessionKey(*base, to, newKey);
        // The old entry goes first, so that the move never makes another session room.
        WebSessions().Remove(oldKey.CStr());
        WebSessions().Set(newKey.CStr(), "ok", user.CStr());
    }
}

// Logs the session of the request's client id in to the base, and gives the browser a new device mark
// of the login; false with the reason when the post does not log in. Checked in this order: the form's
// token, a new client id from the gateway, the failures at the user name (or at the browser's device
// mark of that user), the name and the password.
bool LogIn(Base& base, bool tokenHolds, bool renewed, String& refusal)
{
    WebRequest& request = ThisRequest();
    if (!tokenHolds || !renewed) {
        refusal.AssignCStr(LoadText(text::kWebLoginExpired));
        return false;
    }
    String name;
    QueryParam("username", name);
    String password;
    QueryParam("password", password);
    const WebUserList& users = base.WebUsers();
    // A NUL inside the name or the password would end it early, so that a longer text than the one
    // checked got in.
    const bool whole = name.View().find('\0') == std::string_view::npos &&
                       password.View().find('\0') == std::string_view::npos;
    const WebUser* user = whole ? users.Find(name.CStr()) : nullptr;
    String sessionKey;
    MakeWebSessionKey(base, "", sessionKey);
    // Guesses are counted per user name, whatever address or client they come from: one address
    // stands for all the people behind a proxy, so that counting an address's failures over every
    // name let a few mistyped or made-up names keep all of them out, while guesses at one user spread
    // over many addresses were never slowed.
    // A browser that brings the device mark of an earlier login as this very user is counted by its
    // mark alone: counted by the name, anyone who knew it could keep its user out with a wrong guess
    // every few minutes.
    const std::string_view mark = request.context.deviceMark.View();
    const std::string throttleKey =
        user != nullptr && WebDeviceMarkHolds(base, *user, mark)
            ? "mark\t" + std::string(mark)
            : "user\t" + std::string(sessionKey.View()) + "\t" + (user ? user->name : name.CStr());
    LoginThrottle& throttle = WebLoginThrottle();
    const int64_t waitMs = throttle.WaitMs(throttleKey);
    if (waitMs > 0) {
        password.WipeAndClear();
        refusal.AssignCStr(LoadText(text::kWebLoginWait));
        refusal.SubstituteArgBytes(0, std::to_string((waitMs + 999) / 1000));
        return false;
    }
    const bool accepted = whole && users.CheckLogin(name.CStr(), password.CStr());
    password.WipeAndClear();
    if (!accepted) {
        // Refused as for a wrong password; only the log says why.
        if (Message record; user != nullptr && CheckWebUserRecord(*user, record) != 0)
            (void)ReportMessage(record);
        throttle.Failed(throttleKey);
        refusal.AssignCStr(LoadText(text::kWebLoginFailed));
        return false;
    }
    throttle.Succeeded(throttleKey);
    String key;
    MakeWebSessionKey(base, request.clientId, key);
    // A user's many logins end that user's own oldest sessions, never another user's.
    String sessionUser;
    MakeWebSessionUser(*user, sessionUser);
    if (!WebSessions().SetWithinExtra(key.CStr(), "ok", sessionUser.CStr(), kMostSessionsPerUser)) {
        refusal.AssignCStr(LoadText(text::kWebTooManySessions));
        return false;
    }
    MakeWebDeviceMark(base, *user, request.newDeviceMark);
    return true;
}

// The login form's post. The gateway gives the browser a new client id with every login post
// ("login-client"): the sessions of the old id move to it, and a login is made only for it, so that an
// id someone else planted in the browser never becomes a logged-in session. A login sends the browser
// on to the page it asked for; a refusal shows the form again with the reason.
void WebLogin(TextWriter& writer)
{
    WebRequest& request = ThisRequest();
    Base* base = FieldBase(writer, "base");
    if (base == nullptr)
        return;
    String asked;
    QueryParam("return", asked);
    const bool tokenHolds = WebFormTokenHolds("login", request.clientId, request.query);
    const std::string_view newId = request.context.loginClientId.View();
    const bool renewed = request.clientId.size() > 4 && newId.size() > 4 && newId != request.clientId;
    if (renewed) {
        MoveWebSessions(request.clientId, newId);
        request.clientId = newId;
    }
    String refusal;
    if (!LogIn(*base, tokenHolds, renewed, refusal)) {
        WriteLoginForm(writer, *base, asked.View(), refusal.CStr());
        return;
    }
    String url;
    url.Assign(request.context.gateway);
    url.AppendCStr("?");
    url.Append(asked);
    WriteWebDocumentStart(writer);
    WriteLines(writer, {"<head>"});
    writer.WriteHtmlContentTypeMeta();
    writer.EndRow();
    writer.PutText("<meta http-equiv=refresh content=\"0; url=");
    writer.PutMarkupEscaped(url.CStr());
    WriteLines(writer, {"\">", "</head>", "<body>"});
    writer.PutText("<a href=\"");
    writer.PutMarkupEscaped(url.CStr());
    writer.PutText("\"><img alt=\"");
    writer.PutMarkupEscaped(LoadText(text::kWebShow));
    writer.PutText("\" src=\"");
    String image;
    image.Assign(request.context.documentRoot);
    image.Append(request.context.images);
    image.AppendCStr("ShowPanel.gif");
    writer.PutMarkupEscaped(image.CStr());
    WriteLines(writer, {"\"/></a>", "</body>", "</html>"});
}

// The right panel of a menu page: the base's name, whom the session is logged in as and where to go
// on; with no base, the message when there is one.
void WriteMenuRightPanel(TextWriter& writer, const Base* base, const char* message)
{
    if (base == nullptr && message != nullptr) {
        WriteMessageRow(writer, message);
        return;
    }
    BeginRightPanel(writer, 1);
    if (base != nullptr) {
        WriteAnalysisTitleBlock(writer, base, "", true);
        WriteLines(writer, {"<tr><td>"});
        if (const WebUser* user = ThisRequest().webUser) {
            writer.PutText("<p>");
            writer.PutMarkupEscaped(LoadText(text::kWebLoggedInAs));
            writer.PutText(" <b>");
            writer.PutMarkupEscaped(user->name);
            WriteLines(writer, {"</b></p>"});
        }
        writer.PutText("<p>");
        writer.PutMarkupEscaped(LoadText(text::kWebChooseTemplate));
        WriteLines(writer, {"</p>", "</td></tr>"});
    }
    EndRightPanel(writer);
}

// The bases a short code names when it names no one base: bases of one file name share their short
// code, which older links carry alone. Empty unless two or more share it.
std::vector<Base*> BasesSharingShortCode(std::string_view path)
{
    const std::string_view asked = path.substr(0, path.find(':'));
    std::vector<Base*> named;
    for (Base* open = Base::FirstBase(); open; open = open->NextBase()) {
        String code;
        GetBaseLinkCode(*open, code);
        // Only a shared code is longer than the short one of 4 symbols.
        if (code.Length() > 4 && asked.size() >= 4 && code.View().starts_with(asked.substr(0, 4)))
            named.push_back(open);
    }
    if (named.size() < 2)
        named.clear();
    return named;
}

// Each of the bases that share a short code, by its name and its place among them, with a link to its
// own pages (its login first, when it has web users), and nothing more of it.
void WriteBaseChoice(TextWriter& writer, const std::vector<Base*>& named)
{
    BeginRightPanel(writer, 1);
    WriteLines(writer, {"<tr><td>"});
    int32_t place = 0;
    for (Base* open : named) {
        String code;
        GetBaseLinkCode(*open, code);
        String name;
        BaseFileName(*open, name);
        String link;
        BeginWebLink(link, WebLinkClass::Menu);
        writer.PutText("<p>");
        writer.PutString(link);
        writer.PutText("templates=");
        writer.PutString(code);
        writer.PutText("\">");
        writer.PutMarkupEscaped(name.CStr());
        writer.PutText((" (" + std::to_string(++place) + ")").c_str());
        WriteLines(writer, {"</a></p>"});
    }
    WriteLines(writer, {"</td></tr>"});
    EndRightPanel(writer);
}

// The page of an address that names a base, template or group that is not there, or not there for this
// visitor: the two are alike byte for byte but for the visitor's own menu, and "not found" alike, so
// that no page tells what a visitor may not see.
void WriteNotFoundPage(TextWriter& writer, Base* base)
{
    WriteWebPageHead(writer, LoadText(text::kWebDatabases));
    WriteSidePanel(writer, base, nullptr, false);
    WriteMiddlePanel(writer);
    MarkPageNotFound();
    WriteMessageRow(writer, LoadText(base ? text::kWebTemplateNotFound : text::kWebBaseNotFound));
    WriteWebPageTail(writer);
}

void WriteMenuPage(TextWriter& writer, std::string_view path, const char* message = nullptr)
{
    if (!path.empty() && path.front() == '=')
        path.remove_prefix(1);
    Base* base = nullptr;
    Template* node = FindBaseAndTemplateByCode(base, path);
    if (base && !WriteLoginPage(writer, *base))
        return;
    ApplyWebPageSettings();
    const std::vector<Base*> choice = base == nullptr ? BasesSharingShortCode(path) : std::vector<Base*>();
    // The base's own menu (its template root) shows whatever of it the visitor may see; a path below
    // it names a group or template that must be there for this visitor, and a path without a base
    // must name bases.
    const bool named = base != nullptr ? node != &base->Templates().Root() : !path.empty() && choice.empty();
    if (named && (node == nullptr || !MaySeeTemplate(*node))) {
        WriteNotFoundPage(writer, base);
        return;
    }
    String title;
    if (base && node && node->Parent()) {
        BaseFileName(*base, title);
        title.AppendCStr(": ");
        String pathName;
        node->GetPathName(pathName);
        title.Append(pathName);
    } else {
        title.AssignCStr(LoadText(text::kWebDatabases));
    }
    WriteFrameStart(writer, title.CStr(), base, node, false);
    if (!choice.empty())
        WriteBaseChoice(writer, choice);
    else
        WriteMenuRightPanel(writer, base, message);
    WriteWebPageTail(writer);
}

// The logout form's post. Only the form of a page of ours logs out, since a link or a form elsewhere
// carries no token: without it the visitor stays logged in and gets the menu page as it was.
void WebLogout(TextWriter& writer)
{
    Base* base = FieldBase(writer, "logout");
    if (base == nullptr)
        return;
    if (!WebFormTokenHolds("logout", ThisRequest().clientId, ThisRequest().query)) {
        WriteMenuPage(writer, {});
        return;
    }
    String key;
    MakeWebSessionKey(*base, ThisRequest().clientId, key);
    WebSessions().Remove(key.CStr());
    WriteMenuPage(writer, {}, LoadText(text::kWebLoggedOut));
}

// The open base a page's code names, once its visitor is logged in; nullptr when the page is answered
// already (an error for an unknown base, or the login form).
Base* LoggedInPageBase(TextWriter& writer, std::string_view code)
{
    Base* base = FindOpenBaseByCode(code);
    if (base == nullptr) {
        MarkPageNotFound();
        WriteWebError(writer, text::kWebBaseNotFound);
        return nullptr;
    }
    if (!WriteLoginPage(writer, *base))
        return nullptr;
    ApplyWebPageSettings();
    return base;
}

// The base's figures as its information window shows them, for a user with the "BI" right (or any
// visitor of a base without web users).
void WriteBaseInfoPage(TextWriter& writer, std::string_view code)
{
    Base* base = LoggedInPageBase(writer, code);
    if (base == nullptr)
        return;
    String title;
    BaseFileName(*base, title);
    WriteFrameStart(writer, title.CStr(), base, nullptr, true);
    const WebUser* user = ThisRequest().webUser;
    if (!VisitorHasWebUserRight(user, WebUserRight::BaseInfo)) {
        WriteMessageRow(writer, LoadText(text::kWebBaseInfoUnavailable));
        WriteWebPageTail(writer);
        return;
    }
    BeginRightPanel(writer, 1);
    WriteAnalysisTitleBlock(writer, base, LoadText(text::kBaseInfoTitle), true);
    writer.WriteHtmlComment("base info");
    WriteLines(writer, {"<tr><td class=\"baseinfo\">"});
    // A user tied to a subset is given the figures of the lines the subset admits, not the base's.
    if (const char* subset = WebUserSubset(*base)) {
        BitSet admitted;
        (void)base->Subsets().MarkLinesOf(subset, admitted);
        WriteBaseInfoHtml(writer, *base, BaseInfoFigures::Compute(*base, &admitted));
    } else {
        WriteBaseInfoHtml(writer, *base, BaseInfoFigures::Compute(*base));
    }
    WriteLines(writer, {"</td></tr>"});
    EndRightPanel(writer);
    WriteWebPageTail(writer);
}

// A page of a base whose content is not built yet, for a visitor who has logged in: a later version
// only fills the right panel in.
void WriteUnavailablePage(TextWriter& writer, Base& base, Template* node)
{
    String title;
    BaseFileName(base, title);
    WriteFrameStart(writer, title.CStr(), &base, node, false);
    WriteMessageRow(writer, LoadText(text::kWebPageUnavailable));
    WriteWebPageTail(writer);
}

// The page of an analysis template whose kind has a window, for a visitor who has logged in and may see
// it: the analysis computed by that window, hidden, page by page. Options in the query change a copy,
// never the stored template.
void WriteAnalysisWindowPage(TextWriter& writer, Base& base, Template& node, std::string_view codePath)
{
    WebRequest& request = ThisRequest();
    std::unique_ptr<Template> work = base.Templates().Duplicate(node);
    // The query's selection options only narrow what the template and the user's rights admit: they
    // go to a selection of their own whose lines limit the window's, never into the template's.
    SelectionTexts narrowing(base);
    bool narrowed = false;
    // What the page shows: the copy, or the template a "drill" field derived from it (owned by the
    // request, so that a later field may drill from it again).
    Template* shown = work.get();
    String title;
    bool titleGiven = false;
    String drillTitle;
    // A drill asked by a user without the drill right shows nothing of the analysis.
    bool drillRefused = false;
    std::string_view cursor = request.query;
    String name;
    String value;
    while (shown && NextQueryPair(cursor, name, value)) {
        if (std::string_view(name.CStr()) == "title") {
            title.Assign(value);
            titleGiven = true;
        } else if (std::string_view(name.CStr()) == "drill") {
            if (!MayDrill()) {
                drillRefused = true;
                continue;
            }
            Template* derived = shown->DeriveTemplate(value.View());
            if (derived != shown) {
                drillTitle.AppendCStr(" >> ");
                drillTitle.AppendCStr(derived->NameCStr());
                shown = derived;
            }
        } else if (narrowing.SetOption(name.View(), value.View())) {
            narrowed = true;
        } else {
            shown->SetOption(name.CStr(), value.CStr());
        }
    }
    if (!titleGiven) {
        BaseFileName(base, title);
        title.AppendCStr(": ");
        String pathName;
        node.GetPathName(pathName);
        title.Append(pathName);
    }
    title.Append(drillTitle);
    // The amounts follow the page's number format (the visitor's choice, else the program's own
    // separators), not the export options of the template, which are for its files.
    if (auto* shownAnalysis = dynamic_cast<AnalysisTemplate*>(shown)) {
        const SeparatorPair separators = GetSeparators();
        shownAnalysis->Export().decimalSeparator = separators.decimalSeparator;
        shownAnalysis->Export().thousandsSeparator = separators.thousandsSeparator != 0 ? separators.thousandsSeparator : 1;
    }
    WriteFrameStart(writer, title.CStr(), &base, &node, false);
    if (drillRefused) {
        WriteMessageRow(writer, LoadText(text::kWebDrillUnavailable));
        WriteWebPageTail(writer);
        return;
    }
    std::unique_ptr<TemplateWindowLink> window;
    if (shown)
        window.reset(base.Templates().Open(shown, nullptr, 9));
    if (window) {
        if (const char* subset = WebUserSubset(base))
            window->SetWebUserFilter(subset);
        if (narrowed) {
            BitSet lines(base.CardRecords().linePool.ElementCount());
            lines.SetAll(0);
            narrowing.MarkSelectedLines(lines);
            window->NarrowWebLines(lines);
        }
        if (!MayShowCards())
            window->HideWebCardContents();
        if (!VisitorHasWebUserRight(request.webUser, WebUserRight::CardNotes))
            window->HideWebCardNotes();
        if (!MayDrill())
            window->HideWebDrillLinks();
        window->ApplyWebPath(codePath);
        window->Recalculate(true);
        BeginRightPanel(writer, window->WebPageCount());
        writer.WriteHtmlComment("analysis title");
        String shownTitle;
        if (titleGiven) {
            shownTitle.Assign(title);
        } else {
            node.GetPathName(shownTitle);
            shownTitle.Append(drillTitle);
        }
        WriteAnalysisTitleBlock(writer, &base, shownTitle.CStr(), !titleGiven);
        String address;
        address.Assign(request.context.gateway);
        address.AppendCStr("?");
        address.AppendBytes(request.linkQuery.data(), int32_t(request.linkQuery.size()));
        window->WriteWebPage(writer, ShownPageParameter(request.query, window->WebPageCount()), address.View());
        EndRightPanel(writer);
    }
    window.reset();
    WriteWebPageTail(writer);
}

// A template, not a group, that the path names and the request's web user may see; null otherwise,
// when the template is not there and when it is there but not for this visitor alike.
Template* ShownTemplate(Base* base, Template* node)
{
    if (base == nullptr || node == nullptr || node->Parent() == nullptr || node->IsGroup() || !MaySeeTemplate(*node))
        return nullptr;
    return node;
}

void WriteAnalysisPage(TextWriter& writer, std::string_view path)
{
    Base* base = nullptr;
    Template* node = FindBaseAndTemplateByCode(base, path);
    if (base && !WriteLoginPage(writer, *base))
        return;
    ApplyWebPageSettings();
    node = ShownTemplate(base, node);
    if (node == nullptr) {
        WriteNotFoundPage(writer, base);
        return;
    }
    if (Service<TemplateKindRegistry>::Get().WindowOpener(node->Kind()) != nullptr)
        WriteAnalysisWindowPage(writer, *base, *node, path);
    else
        WriteUnavailablePage(writer, *base, node);
}

// The card page: the card at the key after the first ":" of the text, written through a hidden card
// window, when the web user may see cards and the base has a card of exactly that key.
void WriteCardPage(TextWriter& writer, std::string_view text)
{
    Base* base = LoggedInPageBase(writer, text);
    if (base == nullptr)
        return;
    // Without a ":" the address names no card: it gets the page of a card that cannot be shown, as any
    // key the base has no card at does (an empty answer would read as a service that does not answer).
    const size_t colon = text.find(':');
    std::string_view keyText = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    keyText = keyText.substr(0, keyText.find('&'));
    CardKey key{};
    if (!keyText.empty())
        ParseCardKey(key, keyText.data(), int32_t(keyText.size()), 0);
    // Only a card the user may see, at exactly the asked key, gives anything of itself, its title
    // in the page's title too: neither a refused card nor the one after a missing key may be told.
    Card* card = key.date != 0 && MayShowCards() ? base->FindCardAtOrAfter(key) : nullptr;
    CardKey found{};
    if (card != nullptr && card != base->ChainEnd())
        base->GetCardKey(card, found);
    if (card == base->ChainEnd() || !CardKeyEquals(found, key))
        card = nullptr;
    // The card's window decides what of it the user may see (the subset's lines, the notes) before
    // anything of it, its title included, is written.
    const WebUser* user = ThisRequest().webUser;
    CardWindow* window = nullptr;
    if (card != nullptr)
        window = OpenCardWindow(*base, card, CardFocus::None, 0, kWebCardWindowFlags);
    if (const char* subset = window != nullptr ? WebUserSubset(*base) : nullptr)
        window->SetWebUserFilter(subset);
    if (window != nullptr && !VisitorHasWebUserRight(user, WebUserRight::CardNotes))
        window->HideWebNotes();
    const int32_t pages = window != nullptr ? window->HtmlPageCount() : 0;
    String shownKey;
    if (key.date != 0)
        FormatCardKey(shownKey, key, base->CardNumberDigits());
    String cardTitle;
    cardTitle.Append(shownKey);
    if (pages > 0 && card->title != nullptr) {
        cardTitle.AppendCStr(" ");
        cardTitle.AppendCStr(card->title);
    }
    String title;
    BaseFileName(*base, title);
    title.AppendCStr(": ");
    title.Append(cardTitle);
    WriteFrameStart(writer, title.CStr(), base, nullptr, false);
    if (pages > 0) {
        BeginRightPanel(writer, pages);
        writer.WriteHtmlComment("card title");
        WriteAnalysisTitleBlock(writer, base, cardTitle.CStr(), true);
        window->WriteHtmlPage(writer, ShownPageParameter(ThisRequest().query, pages));
        EndRightPanel(writer);
    } else {
        MarkPageNotFound();
        WriteMessageRow(writer, LoadText(text::kWebCardUnavailable));
    }
    if (window != nullptr)
        (void)CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly);
    WriteWebPageTail(writer);
}

// While a request is answered: a message its query brings about (a narrowing the selection refuses,
// say) passes on to the log once a minute at most, whatever number of requests repeat it, so that
// visitors cannot grow the log without bound. Its page tells the visitor all the same.
class WebMessageLimiter : public MessageHandler {
public:
    static constexpr int64_t kQuietMs = 60000;
    static constexpr size_t kMostRemembered = 256;

    ~WebMessageLimiter() override;
    void NoteMessage(const Message& message) override
    {
        if (Passes(message))
            MessageHandler::NoteMessage(message);
    }
    int32_t ShowMessage(const Message& message) override
    {
        return passing ? MessageHandler::ShowMessage(message) : message.answer;
    }

private:
    bool Passes(const Message& message)
    {
        static std::unordered_map<std::string, int64_t> lastPassed;
        String text;
        message.Format(text);
        const std::string key = std::to_string(message.code) + "\t" + std::string(text.View());
        const int64_t now = CurrentTimeMs();
        auto found = lastPassed.find(key);
        passing = found == lastPassed.end() || now - found->second >= kQuietMs;
        if (passing) {
            if (lastPassed.size() >= kMostRemembered)
                std::erase_if(lastPassed, [now](const auto& entry) { return now - entry.second >= kQuietMs; });
            // A flood of distinct messages passes no further than the table remembers.
            if (lastPassed.size() < kMostRemembered)
                lastPassed[key] = now;
            else
                passing = false;
        }
        return passing;
    }

    bool passing = true;
};

WebMessageLimiter::~WebMessageLimiter() = default;

// Restores what a request changes, whatever way the dispatch ends.
class WebRequestScope {
public:
    explicit WebRequestScope(WebRequest& request) : previous(CurrentWebRequest())
    {
        request.savedLanguage = UiLanguage();
        SaveFormatSettings(savedFormat);
        SetCurrentWebRequest(&request);
    }
    ~WebRequestScope()
    {
        SetUiLanguage(CurrentWebRequest()->savedLanguage);
        RestoreFormatSettings(savedFormat);
        SetCurrentWebRequest(previous);
    }
    WebRequestScope(const WebRequestScope&) = delete;
    WebRequestScope& operator=(const WebRequestScope&) = delete;

private:
    WebRequest* previous;
    FormatSettings savedFormat;
};

}  // namespace

Base* FindOpenBaseByCode(std::string_view text)
{
    for (Base* base = Base::FirstBase(); base; base = base->NextBase()) {
        if (base->MatchesLinkCode(text))
            return base;
    }
    return nullptr;
}

Template* FindBaseAndTemplateByCode(Base*& base, std::string_view path)
{
    size_t colon = path.find(':');
    base = FindOpenBaseByCode(path.substr(0, colon));
    if (base == nullptr)
        return nullptr;
    Template* node = &base->Templates().Root();
    while (colon != std::string_view::npos) {
        path.remove_prefix(colon + 1);
        colon = path.find(':');
        std::string_view segment = path.substr(0, colon);
        Template* found = nullptr;
        for (Template* child = node->FirstChild(); child && !found; child = child->NextSibling()) {
            String code;
            child->GetLinkCode(code);
            if (segment.starts_with(std::string_view(code.CStr(), size_t(code.Length()))))
                found = child;
        }
        if (found == nullptr)
            return nullptr;
        node = found;
    }
    return node;
}

bool WriteLoginPage(TextWriter& writer, Base& base)
{
    WebRequest& request = ThisRequest();
    const WebUserList& users = base.WebUsers();
    if (!users.HasUsers())
        return true;
    if (request.context.singleSignOnName.Length() > 0) {
        const WebUser* user = users.Find(request.context.singleSignOnName.CStr());
        if (WebUserMaySignOn(user)) {
            request.webUser = user;
            return true;
        }
    }
    if (request.clientId.size() <= 4)
        return false;
    String key;
    MakeWebSessionKey(base, request.clientId, key);
    String value;
    String extra;
    WebSessions().Get(key.CStr(), value, extra);
    if (std::string_view(value.CStr()) == "ok") {
        // A session of a user the base no longer has, or whose password changed since, is logged out:
        // without its user it would pass with no restrictions at all.
        if (const WebUser* user = FindWebSessionUser(base, extra.View())) {
            WebSessions().Touch(key.CStr());
            request.webUser = user;
            return true;
        }
        WebSessions().Remove(key.CStr());
    }
    WriteLoginForm(writer, base, request.query, nullptr);
    return false;
}

uint32_t DispatchWebRequest(TextWriter& writer, std::string_view query, std::string_view clientId,
                            std::string_view environment, std::string* deviceMark)
{
    if (deviceMark != nullptr)
        deviceMark->clear();
    WebRequest request;
    request.query = query;
    MakeWebLinkQuery(query, request.linkQuery);
    request.clientId = clientId;
    ReadGatewayEnvironment(request.context, environment);
    WebRequestScope scope(request);
    WebMessageLimiter limiter;

    String value;
    QueryGetParam(query, "lang", value);
    request.requestLanguage = WebLanguageFromCode(value.CStr());
    QueryGetParam(query, "format", value);
    request.requestFormat = WebLanguageFromCode(value.CStr());
    if (request.requestLanguage >= 0)
        SetUiLanguage(request.requestLanguage);
    if (QueryHasParam(query, "menus")) {
        QueryGetParam(query, "menus", value);
        request.menusMask = ParseMenusParameter(value.CStr(), request.menusMask);
    }

    const WebPage page = ChooseWebPage(query);
    if (page.field.empty()) {
        WriteMenuPage(writer, {});
        return request.replyStatus;
    }
    QueryGetParam(query, page.field, value);
    switch (page.choice) {
    case WebPageChoice::Glossary: WriteGlossaryTerm(writer, value.CStr()); break;
    case WebPageChoice::Login: WebLogin(writer); break;
    case WebPageChoice::Logout: WebLogout(writer); break;
    case WebPageChoice::Menu: WriteMenuPage(writer, value.CStr()); break;
    case WebPageChoice::Analysis: WriteAnalysisPage(writer, value.CStr()); break;
    case WebPageChoice::Card: WriteCardPage(writer, value.CStr()); break;
    case WebPageChoice::BaseInfo: WriteBaseInfoPage(writer, value.CStr()); break;
    case WebPageChoice::ProgramInfo: WriteProgramInfoPage(writer); break;
    }
    if (deviceMark != nullptr)
        *deviceMark = std::move(request.newDeviceMark);
    return request.replyStatus;
}

WebPage ChooseWebPage(std::string_view query)
{
    String term;
    QueryGetParam(query, "term", term);
    if (term.Length() > 0)
        return {WebPageChoice::Glossary, "term"};
    static constexpr std::pair<WebPageChoice, std::string_view> kBefore[] = {
        {WebPageChoice::Login, "username"}, {WebPageChoice::Logout, "logout"}, {WebPageChoice::Menu, "templates"}};
    for (const auto& [choice, field] : kBefore) {
        if (QueryHasParam(query, field))
            return {choice, field};
    }
    for (const KindRow& row : KindRows()) {
        if (row.templateKind.has_value() && IsAnalysisKind(*row.templateKind) && QueryHasParam(query, row.webCode))
            return {WebPageChoice::Analysis, row.webCode};
    }
    static constexpr std::pair<WebPageChoice, std::string_view> kAfter[] = {
        {WebPageChoice::Card, "card"}, {WebPageChoice::BaseInfo, "baseinfo"}, {WebPageChoice::ProgramInfo, "version"}};
    for (const auto& [choice, field] : kAfter) {
        if (QueryHasParam(query, field))
            return {choice, field};
    }
    return {WebPageChoice::Menu, {}};
}

}  // namespace vek
