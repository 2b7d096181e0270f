// WebPages: the page frame, its menus and page bar, the links of the web pages, and the program page.
#include "app/web/WebPages.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/AboutBox.h"
#include "app/web/WebRequest.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/QueryString.h"
#include "foundation/streams/SessionTable.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/named/WebUser.h"
#include "model/named/WebUserFilters.h"
#include "model/named/WebUserRights.h"
#include "model/templates/AnalysisTemplate.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateTree.h"

namespace vek {

namespace {

// The helpers below read the gateway, query, menus mask, language and web user through this one
// accessor, so all parts of a page are built from the same request.
const WebRequest& Request()
{
    // The builders run only inside DispatchWebRequest; a request of defaults keeps a stray call from
    // reading through null.
    static const WebRequest outside;
    const WebRequest* request = CurrentWebRequest();
    return request ? *request : outside;
}

// Writes fixed markup unescaped and ends the row; text from a base, user or query must go through
// PutEscapedLine or PutMarkupEscaped instead.
void PutLine(TextWriter& writer, const char* text)
{
    writer.PutText(text);
    writer.EndRow();
}

// For plain text shown as a line, such as a message: markup characters in it are escaped before
// the row ends.
void PutEscapedLine(TextWriter& writer, const char* text)
{
    writer.PutMarkupEscaped(text);
    writer.EndRow();
}


// The gateway, "?" and the query, escaped for an attribute.
void PutGatewayUrl(TextWriter& writer, const String& query)
{
    // The query is not escaped on its way in; the whole URL is escaped at once, so a "&" between
    // fields is written as "&amp;" inside the attribute.
    String url;
    url.Assign(Request().context.gateway);
    url.AppendCStr("?");
    url.Append(query);
    writer.PutMarkupEscaped(url.CStr());
}

// Copies the request's link query byte for byte; the size is narrowed to int32_t for String's API.
void CurrentQuery(String& query)
{
    const std::string& text = Request().linkQuery;
    query.AssignBytes(text.data(), int32_t(text.size()));
}

// A logged-in session of this client for the base: its key holds "ok".
bool SessionLoggedIn(const Base& base)
{
    // A client id of 4 characters or fewer never counts as a session, which matches the login
    // page's rule of keeping nothing for such a visitor.
    const WebRequest& request = Request();
    if (request.clientId.size() <= 4)
        return false;
    String key;
    MakeWebSessionKey(base, request.clientId, key);
    String value;
    String extra;
    // The key is built from the base and the client id, so a login to one base says nothing about
    // another; any value other than "ok" counts as not logged in.
    WebSessions().Get(key.CStr(), value, extra);
    return std::string_view(value.CStr()) == "ok";
}

// Whether the visitor may know of the base at all: a base without web users, one the session is
// logged in to, and one whose user the gateway's single sign-on names. A protected base stays
// unlisted before its login; its own link still leads to its login form.
bool VisitorMayKnowBase(const Base& base)
{
    // The cheap test comes first: a base without web users needs no session lookup. An empty
    // single-sign-on name looks up no user and hands null to WebUserMaySignOn.
    const WebUserList& users = base.WebUsers();
    if (!users.HasUsers() || SessionLoggedIn(base))
        return true;
    const String& name = Request().context.singleSignOnName;
    const WebUser* user = name.Length() > 0 ? users.Find(name.CStr()) : nullptr;
    return WebUserMaySignOn(user);
}

// Opens the menu table and its header row; the caller then writes item rows and WriteMenuBoxCorner
// only while the box is shown, and always ends with EndMenuBox. The button links to the current
// query with this box's bit flipped, so one click shows a hidden box or hides a shown one.
void WriteMenuBoxHeader(TextWriter& writer, int32_t titleText, int32_t bit)
{
    bool hidden = (Request().menusMask & bit) == 0;
    String query;
    CurrentQuery(query);
    ToggleMenusParam(query, bit);
    PutLine(writer, "<table class=\"menu\" cellspacing=\"0\" cellpadding=\"0\">");
    PutLine(writer, "<tr>");
    writer.PutText("<th class=\"menutitle\">");
    writer.PutMarkupEscaped(LoadText(titleText));
    PutLine(writer, "</th>");
    writer.PutText("<th class=\"menubutton\"><a href=\"");
    PutGatewayUrl(writer, query);
    writer.PutText("\"><img alt=\"");
    writer.PutMarkupEscaped(LoadText(hidden ? text::kWebShow : text::kWebHide));
    writer.PutText("\" src=\"");
    PutImagePath(writer, hidden ? "ShowMenu.gif" : "HideMenu.gif");
    PutLine(writer, "\"/></a></th>");
    PutLine(writer, "</tr>");
}

// A row with an empty first cell and the corner image aligned right in the second, closing off the
// items of a shown box.
void WriteMenuBoxCorner(TextWriter& writer)
{
    writer.PutText("<tr><td/><td align=\"right\"><img class=\"menucorner\" src=\"");
    PutImagePath(writer, "MenuCorner.gif");
    PutLine(writer, "\"/></td></tr>");
}

// Closes the table left open by WriteMenuBoxHeader, then adds a break and an empty row before the
// next box.
void EndMenuBox(TextWriter& writer)
{
    PutLine(writer, "</table>");
    PutLine(writer, "<br/>");
    writer.EndRow();
}

// The level becomes part of the class name, e.g. level 2 gives "menulevel2". A selected row opens
// a span that EndMenuLevelRow must close, so both calls need the same flag.
void BeginMenuLevelRow(TextWriter& writer, int32_t level, bool selected)
{
    writer.PutText("<tr><td class=\"menulevel");
    writer.PutInt(level);
    writer.PutText("\">");
    if (selected)
        writer.PutText("<span class=\"selected\">");
}

void EndMenuLevelRow(TextWriter& writer, bool selected)
{
    if (selected)
        writer.PutText("</span>");
    PutLine(writer, "</td></tr>");
}

// Normal marks a leaf, Expanded a group holding the current template, Collapsed any other group.
enum class TreeNodeState { Normal, Collapsed, Expanded };

void WriteTreeNodeImage(TextWriter& writer, TreeNodeState state)
{
    writer.PutText("<img src=\"");
    PutImagePath(writer, state == TreeNodeState::Collapsed  ? "NodeCollapsed.gif"
                         : state == TreeNodeState::Expanded ? "NodeExpanded.gif"
                                                            : "NodeNormal.gif");
    writer.PutText("\"/>");
}

// The flag's file name is the language's web code plus ".gif", followed by the language's name as
// escaped text.
void WriteLanguageFlag(TextWriter& writer, int32_t language)
{
    writer.PutText("<img class=\"flag\" src=\"");
    std::string file = std::string(GetWebLanguageCode(language)) + ".gif";
    PutImagePath(writer, file.c_str());
    writer.PutText("\"/>");
    writer.PutMarkupEscaped(GetWebLanguageName(language));
}

// One row choosing a page language ("lang") or number format ("format").
void WriteChoiceMenuItem(TextWriter& writer, const char* field, int32_t language, bool selected)
{
    writer.PutText("<tr><td class=\"menuitem\">");
    if (selected) {
        writer.PutText("<span class=\"selected\">");
    } else {
        String query;
        CurrentQuery(query);
        query.RemoveQueryParam(field);
        query.TidyQuery();
        String fields;
        fields.AssignCStr(field);
        fields.AppendCStr("=");
        fields.AppendCStr(GetWebLanguageCode(language));
        if (query.Length() > 0) {
            fields.AppendCStr("&");
            fields.Append(query);
        }
        writer.PutText("<a class=\"menu\" href=\"");
        PutGatewayUrl(writer, fields);
        writer.PutText("\">");
    }
    WriteLanguageFlag(writer, language);
    writer.PutText(selected ? "</span>" : "</a>");
    PutLine(writer, "</td></tr>");
}

// Bases are listed in the order Base::FirstBase/NextBase gives. The current base is listed even
// when VisitorMayKnowBase would hide it, so its login page still shows where the visitor is.
void WriteDatabaseMenu(TextWriter& writer, const Base* current, const String& linkPrefix)
{
    writer.WriteHtmlComment("database menu");
    WriteMenuBoxHeader(writer, text::kWebDatabases, kMenusDatabases);
    if (Request().menusMask & kMenusDatabases) {
        for (Base* base = Base::FirstBase(); base; base = base->NextBase()) {
            if (base != current && !VisitorMayKnowBase(*base))
                continue;
            String code;
            // The entry is linkPrefix (which already holds "<a", the href's start and any kept
            // fields) plus "templates=" and the base's link code; the closing quote and ">" are
            // written here.
            GetBaseLinkCode(*base, code);
            String name;
            base->GetFileName(name);
            bool selected = base == current;
            writer.PutText("<tr><td class=\"menuitem\">");
            if (selected)
                writer.PutText("<span class=\"selected\">");
            writer.PutString(linkPrefix);
            writer.PutText("templates=");
            writer.PutString(code);
            writer.PutText("\">");
            writer.PutMarkupEscaped(name.CStr());
            writer.PutText("</a>");
            if (selected)
                writer.PutText("</span>");
            writer.PutText("</td>");
            if (SessionLoggedIn(*base)) {
                // A form with a token, posted: a link could be followed from any other site's page. Its
                // button looks like the menu's text links.
                writer.EndRow();
                writer.PutText("<td><form class=\"logout\" action=\"");
                writer.PutMarkupEscaped(Request().context.gateway.CStr());
                writer.PutText("\" method=\"post\"><input type=\"hidden\" name=\"logout\" value=\"");
                writer.PutString(code);
                writer.PutText("\"/><input type=\"hidden\" name=\"token\" value=\"");
                String token;
                // The token is made from the form's name and the client id; DispatchWebRequest
                // logs out only when the posted token checks out.
                MakeWebFormToken("logout", Request().clientId, token);
                writer.PutString(token);
                writer.PutText("\"/>");
                // Keeps the page language across the post, since the form sends only its own
                // fields.
                WriteLanguageField(writer);
                writer.PutText("<button type=\"submit\">");
                writer.PutMarkupEscaped(LoadText(text::kWebLogout));
                PutLine(writer, "</button></form></td>");
            }
            PutLine(writer, "</tr>");
        }
        WriteMenuBoxCorner(writer);
    }
    EndMenuBox(writer);
}

// With no current template the root stands in; the walk below starts at the root's first child and
// stops on reaching the root again, so the root is never listed and no row is marked selected.
void WriteTemplateMenu(TextWriter& writer, Base& base, Template* current, bool markBaseInfo, const String& linkPrefix)
{
    writer.WriteHtmlComment("template menu");
    WriteMenuBoxHeader(writer, text::kWebTemplates, kMenusTemplates);
    if (Request().menusMask & kMenusTemplates) {
        Template& root = base.Templates().Root();
        if (current == nullptr)
            current = &root;
        String baseCode;
        GetBaseLinkCode(base, baseCode);
        const WebUser* user = Request().webUser;
        TemplateNameFilter filter;
        // The filter decides which templates this visitor may see; it is built once here and
        // reused for every row.
        SetWebUserTemplateFilter(filter);
        // The base-info row needs the BaseInfo right; the separator under it is written only when
        // the root has children to separate it from.
        bool infoRow = VisitorHasWebUserRight(user, WebUserRight::BaseInfo);
        if (infoRow) {
            BeginMenuLevelRow(writer, 0, markBaseInfo);
            writer.PutString(linkPrefix);
            writer.PutText("baseinfo=");
            writer.PutString(baseCode);
            writer.PutText("\">");
            WriteTreeNodeImage(writer, TreeNodeState::Normal);
            writer.PutMarkupEscaped(LoadText(text::kBaseInfoTitle));
            writer.PutText("</a>");
            EndMenuLevelRow(writer, markBaseInfo);
            if (root.FirstChild())
                PutLine(writer, "<tr><td class=\"menuseparator\"/></tr>");
        }
        // Pre-order below the root, descending only into the groups that hold the current template.
        int32_t level = 0;
        const Template* node = root.FirstChild();
        while (node) {
            // A row is written only for a template or group with a visible analysis below or at
            // it, but the walk still descends into a hidden group that holds the current template.
            if (GroupHasVisibleTemplates(filter, *node)) {
                bool selected = node == current;
                BeginMenuLevelRow(writer, level, selected);
                String path;
                // Each row links by the template's type code and its ":"-separated link path, e.g.
                // "cards=" followed by the path, which FindBaseAndTemplateByCode follows back.
                node->GetLinkPath(path);
                writer.PutString(linkPrefix);
                writer.PutText(node->GetTypeCode());
                writer.PutText("=");
                writer.PutString(path);
                writer.PutText("\">");
                WriteTreeNodeImage(writer, !node->IsGroup()                     ? TreeNodeState::Normal
                                           : Template::IsWithin(node, current) ? TreeNodeState::Expanded
                                                                               : TreeNodeState::Collapsed);
                writer.PutMarkupEscaped(node->NameCStr());
                writer.PutText("</a>");
                EndMenuLevelRow(writer, selected);
            }
            if (node->FirstChild() && Template::IsWithin(node, current)) {
                node = node->FirstChild();
                ++level;
                continue;
            }
            // Climbs while the node is a last child, lowering the level each step; reaching the
            // root means the whole tree below it has been walked and the loop ends.
            while (node && node != &root && !node->NextSibling()) {
                node = node->Parent();
                --level;
            }
            node = node && node != &root ? node->NextSibling() : nullptr;
        }
        WriteMenuBoxCorner(writer);
    }
    EndMenuBox(writer);
}

// Two lists over the same languages: the page language is marked against UiLanguage(), which
// DispatchWebRequest has set for this page, and the number format against GetWebPageFormat().
void WritePreferencesMenu(TextWriter& writer)
{
    writer.WriteHtmlComment("preferences menu");
    WriteMenuBoxHeader(writer, text::kWebPreferences, kMenusPreferences);
    if (Request().menusMask & kMenusPreferences) {
        writer.PutText("<tr><td class=\"menuitem\">");
        writer.PutMarkupEscaped(LoadText(text::kWebLanguage));
        PutLine(writer, ":</td></tr>");
        for (int32_t language : kWebUserLanguages)
            WriteChoiceMenuItem(writer, "lang", language, language == UiLanguage());
        PutLine(writer, "<tr><td class=\"menuseparator\"/></tr>");
        writer.PutText("<tr><td class=\"menuitem\">");
        writer.PutMarkupEscaped(LoadText(text::kWebNumberFormat));
        PutLine(writer, ":</td></tr>");
        for (int32_t language : kWebUserLanguages)
            WriteChoiceMenuItem(writer, "format", language, language == GetWebPageFormat());
        WriteMenuBoxCorner(writer);
    }
    EndMenuBox(writer);
}

// The page word or number is appended to a link base ending in "&page=", and the whole URL is
// escaped once. The 23 by 23 size matches WriteEmptyPageButton, so the bar keeps its layout when a
// button is blank.
void WritePageButton(TextWriter& writer, const String& linkBase, const char* page, const char* image, int32_t altText)
{
    writer.PutText("<a href=\"");
    String url;
    url.Assign(linkBase);
    url.AppendCStr(page);
    writer.PutMarkupEscaped(url.CStr());
    writer.PutText("\"><img src=\"");
    PutImagePath(writer, image);
    writer.PutText("\" alt=\"");
    writer.PutMarkupEscaped(LoadText(altText));
    PutLine(writer, "\" width=\"23\" height=\"23\"/></a>");
}

void WriteEmptyPageButton(TextWriter& writer)
{
    writer.PutText("<img src=\"");
    PutImagePath(writer, "EmptyPage.gif");
    PutLine(writer, "\" width=\"23\" height=\"23\"/>");
}

// Nothing is written for a single-page view or for one page or fewer. Traced for 5 pages: page 1
// shows blank first and previous buttons, "2" and "last"; page 5 shows "1", "4" and two blanks;
// page 3 shows all four buttons with "2" and "4".
void WritePageBar(TextWriter& writer, int32_t pageCount)
{
    int32_t page = ShownPageParameter(Request().query, pageCount);
    if (page == kPageSingle || pageCount <= 1)
        return;
    // In the all-pages view the last-page button is kept so the visitor can leave it, and the
    // right cell with the "all" button and the counter is left out.
    bool all = page == kPageAll;
    String query;
    CurrentQuery(query);
    query.RemoveQueryParam("page");
    query.TidyQuery();
    String linkBase;
    linkBase.Assign(Request().context.gateway);
    linkBase.AppendCStr("?");
    linkBase.Append(query);
    linkBase.AppendCStr("&page=");
    auto number = [](int32_t n) { return std::to_string(n); };
    PutLine(writer, "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\">");
    PutLine(writer, "<tr>");
    PutLine(writer, "<td class=\"pagebuttons\">");
    if (page <= 1 && !all)
        WriteEmptyPageButton(writer);
    else
        WritePageButton(writer, linkBase, "1", "FirstPage.gif", text::kWebFirstPage);
    if (page > 1)
        WritePageButton(writer, linkBase, number(page - 1).c_str(), "PrevPage.gif", text::kWebPreviousPage);
    else
        WriteEmptyPageButton(writer);
    if (page >= 1 && page < pageCount)
        WritePageButton(writer, linkBase, number(page + 1).c_str(), "NextPage.gif", text::kWebNextPage);
    else
        WriteEmptyPageButton(writer);
    if ((page >= 1 && page < pageCount) || all)
        WritePageButton(writer, linkBase, "last", "LastPage.gif", text::kWebLastPage);
    else
        WriteEmptyPageButton(writer);
    PutLine(writer, "</td>");
    if (!all) {
        PutLine(writer, "<td class=\"pagenums\" align=\"right\">");
        WritePageButton(writer, linkBase, "all", "AllPages.gif", text::kWebAllPages);
        writer.PutText("<span class=\"pagebar\">");
        writer.PutMarkupEscaped(LoadText(text::kWebPage));
        // The counter reads e.g. " 3 / 5" after the localized word for page.
        writer.PutText((" " + number(page) + " / " + number(pageCount)).c_str());
        PutLine(writer, "</span>");
        PutLine(writer, "</td>");
    }
    PutLine(writer, "</tr>");
    PutLine(writer, "</table>");
}

}  // namespace

// The path is the document root, then the image folder, then the file name, joined as they stand
// and escaped together for an attribute.
void PutImagePath(TextWriter& writer, const char* file)
{
    const WebRequestContext& context = Request().context;
    String path;
    path.Assign(context.documentRoot);
    path.Append(context.images);
    path.AppendCStr(file);
    writer.PutMarkupEscaped(path.CStr());
}

// Opens the document, head and body, and leaves the main table's row open: the side, middle and
// right panels are cells of that row, written in that order, and WriteWebPageTail closes the row,
// table, body and document.
void WriteWebPageHead(TextWriter& writer, const char* title)
{
    const WebRequestContext& context = Request().context;
    WriteWebDocumentStart(writer);
    PutLine(writer, "<head>");
    writer.WriteHtmlContentTypeMeta();
    writer.EndRow();
    // The icon is linked under both relation names, since browsers differ in which one they read.
    for (const char* rel : {"icon", "shortcut icon"}) {
        writer.PutText("<link rel=\"");
        writer.PutText(rel);
        writer.PutText("\" href=\"");
        PutImagePath(writer, "favicon.ico");
        PutLine(writer, "\" type=\"image/x-icon\"/>");
    }
    writer.PutText("<link rel=\"stylesheet\" type=\"text/css\" href=\"");
    String stylesheet;
    stylesheet.Assign(context.documentRoot);
    stylesheet.Append(context.stylesheet);
    writer.PutMarkupEscaped(stylesheet.CStr());
    PutLine(writer, "\"/>");
    writer.PutText("<title>");
    writer.PutMarkupEscaped(title);
    PutLine(writer, "</title>");
    PutLine(writer, "</head>");
    PutLine(writer, "<body>");
    PutLine(writer, "<table class=\"main\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">");
    PutLine(writer, "<tr valign=\"top\">");
}

void WriteWebPageTail(TextWriter& writer)
{
    PutLine(writer, "</tr>");
    PutLine(writer, "</table>");
    PutLine(writer, "</body>");
    PutLine(writer, "</html>");
}

void WriteWebDocumentStart(TextWriter& writer)
{
    // Without a doctype browsers lay the page out in quirks mode.
    PutLine(writer, "<!DOCTYPE html>");
    PutLine(writer, "<html>");
}

// Carries the current UI language in posted forms, so the page answering the post is written in
// the same language.
void WriteLanguageField(TextWriter& writer)
{
    writer.PutText("<input type=\"hidden\" name=\"lang\" value=\"");
    writer.PutText(GetWebLanguageCode(UiLanguage()));
    writer.PutText("\"/>");
}

// The result is already markup: it holds "<a", the class, and the start of the href up to "?",
// followed by the fields that differ from the user's defaults, each ending in "&amp;". The caller
// appends its own escaped field and closes with "\">".
void BeginWebLink(String& out, WebLinkClass linkClass)
{
    const WebRequest& request = Request();
    out.AssignCStr("<a");
    if (linkClass == WebLinkClass::Menu)
        out.AppendCStr(" class=\"menu\"");
    else if (linkClass == WebLinkClass::Data)
        out.AppendCStr(" class=\"data\"");
    out.AppendCStr(" href=\"");
    // The gateway's path comes from the gateway itself, but is escaped all the same: a quote in it
    // must not end the attribute.
    TextWriter escaper;
    escaper.PutMarkupEscaped(request.context.gateway.CStr());
    std::string_view gateway = escaper.BufferedBytes();
    out.AppendBytes(gateway.data(), int32_t(gateway.size()));
    out.AppendCStr("?");
    // A negative value means the request named no language, and a language equal to the user's
    // default is left out to keep links short; the format below follows the same rule.
    if (request.requestLanguage >= 0 && request.requestLanguage != GetWebUserLanguage()) {
        out.AppendCStr("lang=");
        out.AppendCStr(GetWebLanguageCode(request.requestLanguage));
        out.AppendCStr("&amp;");
    }
    if (request.requestFormat >= 0 && request.requestFormat != GetWebUserFormat()) {
        out.AppendCStr("format=");
        out.AppendCStr(GetWebLanguageCode(request.requestFormat));
        out.AppendCStr("&amp;");
    }
    if (request.menusMask != kMenusDefault) {
        String letters;
        FormatMenusMask(letters, request.menusMask);
        out.AppendCStr("menus=");
        out.Append(letters);
        out.AppendCStr("&amp;");
    }
}

// The new mask is the request's mask with the bit flipped, not the mask written in the query. Any
// "menus" field is removed first, and none is added back when the result is the default mask.
void ToggleMenusParam(String& query, int32_t bit)
{
    int32_t mask = Request().menusMask ^ bit;
    query.RemoveQueryParam("menus");
    query.TidyQuery();
    if (mask == kMenusDefault)
        return;
    String letters;
    FormatMenusMask(letters, mask);
    // The query is the part after "?": fields are joined by "&" (the letters need no escapes).
    if (query.Length() > 0)
        query.AppendCStr("&");
    query.AppendCStr("menus=");
    query.Append(letters);
}

// No "page" field gives page 1; the words single, all and last map to their constants. Anything
// else is read as a number: "2.6" rounds to 3, "abc" reads as 0 and NaN fails the test, both
// giving 1, and values above 1e9 are capped at 1000000000 so the cast to int32_t cannot overflow.
int32_t ParsePageParameter(std::string_view query)
{
    if (!QueryHasParam(query, "page"))
        return 1;
    String value;
    QueryGetParam(query, "page", value);
    if (std::string_view(value.CStr()) == "single")
        return kPageSingle;
    if (std::string_view(value.CStr()) == "all")
        return kPageAll;
    if (std::string_view(value.CStr()) == "last")
        return kPageLast;
    double number = std::strtod(value.CStr(), nullptr);
    if (!(number >= 1))
        return 1;
    return number > 1e9 ? 1000000000 : int32_t(std::lround(number));
}

// Turns "last" and any number past the end into the final page, never less than 1: page 9 of 5
// gives 5, and "last" of 0 pages gives 1.
int32_t ShownPageParameter(std::string_view query, int32_t pageCount)
{
    const int32_t page = ParsePageParameter(query);
    if (page == kPageLast || page > pageCount)
        return pageCount < 1 ? 1 : pageCount;
    return page;
}

// The pattern is cleared first, so a request without a web user keeps the cleared filter. For a
// user, a nonzero result from reading the user's templates has its refusal reported as a message.
void SetWebUserTemplateFilter(TemplateNameFilter& filter)
{
    filter.SetPattern(nullptr);
    Message refusal;
    if (const WebUser* user = Request().webUser; user != nullptr && ReadWebUserTemplates(*user, filter, refusal) != 0)
        (void)ReportMessage(refusal);
}

// Walks the group and everything below it in pre-order, the group itself included, and answers
// true at the first analysis template with flagW set that the filter matches; false once the walk
// climbs back to the group.
bool GroupHasVisibleTemplates(const TemplateNameFilter& filter, const Template& group)
{
    const Template* node = &group;
    while (true) {
        auto* analysis = dynamic_cast<const AnalysisTemplate*>(node);
        if (analysis && analysis->flagW && filter.Matches(*node))
            return true;
        if (node->FirstChild()) {
            node = node->FirstChild();
            continue;
        }
        while (node != &group && !node->NextSibling())
            node = node->Parent();
        if (node == &group)
            return false;
        node = node->NextSibling();
    }
}

// The link prefix is built once and shared by the database and template menus; the template menu
// is written only when a base is given.
void WriteSidePanel(TextWriter& writer, Base* base, Template* current, bool markBaseInfo)
{
    String linkPrefix;
    BeginWebLink(linkPrefix, WebLinkClass::Menu);
    writer.WriteHtmlComment("side panel");
    PutLine(writer, "<td class=\"sidepanel\">");
    PutLine(writer, "<br/><br/>");
    writer.EndRow();
    WriteDatabaseMenu(writer, base, linkPrefix);
    if (base)
        WriteTemplateMenu(writer, *base, current, markBaseInfo, linkPrefix);
    WritePreferencesMenu(writer);
    PutLine(writer, "</td>");
    writer.EndRow();
}

// Without the frame bit the middle panel is only a 10-pixel spacer; its top row is left out for a
// single-page view, just as BeginRightPanel leaves out its page-bar row then, so the two columns
// line up.
void WriteMiddlePanel(TextWriter& writer)
{
    const WebRequest& request = Request();
    if ((request.menusMask & kMenusFrame) == 0) {
        PutLine(writer, "<td width=\"10\">");
        PutLine(writer, "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"10\">");
        if (ParsePageParameter(request.query) != kPageSingle)
            PutLine(writer, "<tr><td class=\"toppanel\"/></tr>");
        PutLine(writer, "</table>");
        PutLine(writer, "</td>");
        writer.EndRow();
        return;
    }
    bool sidePanel = (request.menusMask & kMenusSidePanel) != 0;
    String query;
    CurrentQuery(query);
    // The button flips the side-panel bit, so the same link hides a shown panel or shows a hidden
    // one.
    ToggleMenusParam(query, kMenusSidePanel);
    writer.WriteHtmlComment("middle panel");
    PutLine(writer, "<td class=\"sidemarg\"/>");
    PutLine(writer, "<td class=\"middlepanel\">");
    writer.PutText("<a href=\"");
    PutGatewayUrl(writer, query);
    writer.PutText("\"><img alt=\"");
    writer.PutMarkupEscaped(LoadText(sidePanel ? text::kWebHide : text::kWebShow));
    writer.PutText("\" src=\"");
    PutImagePath(writer, sidePanel ? "HidePanel.gif" : "ShowPanel.gif");
    PutLine(writer, "\"/></a>");
    PutLine(writer, "</td>");
    writer.EndRow();
}

// Opens the right cell and its inner table; the caller writes the page's rows and then calls
// EndRightPanel. The page-bar row is left out only for a single-page view without the frame.
void BeginRightPanel(TextWriter& writer, int32_t pageCount)
{
    const WebRequest& request = Request();
    writer.WriteHtmlComment("right panel");
    PutLine(writer, "<td width=\"100%\">");
    PutLine(writer, "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\">");
    if (ParsePageParameter(request.query) == kPageSingle && (request.menusMask & kMenusFrame) == 0)
        return;
    PutLine(writer, "<tr><td class=\"toppanel\">");
    WritePageBar(writer, pageCount);
    PutLine(writer, "</td></tr>");
}

void EndRightPanel(TextWriter& writer)
{
    PutLine(writer, "</table>");
    PutLine(writer, "</td>");
}

// With a base line the base's file name comes before the title. Without it, an empty or null title
// leaves only the rule in the row.
void WriteAnalysisTitleBlock(TextWriter& writer, const Base* base, const char* title, bool withBaseLine)
{
    PutLine(writer, "<tr><td class=\"analysistitle\">");
    PutLine(writer, "<hr/>");
    if (withBaseLine && base) {
        String name;
        base->GetFileName(name);
        writer.PutText("<span class=\"basetitle\">");
        writer.PutMarkupEscaped(name.CStr());
        PutLine(writer, "</span><br/>");
    } else if (title == nullptr || *title == '\0') {
        PutLine(writer, "</td></tr>");
        return;
    }
    writer.PutText("<span class=\"analysistitle\">");
    writer.PutMarkupEscaped(title);
    PutLine(writer, "</span><br/>");
    PutLine(writer, "</td></tr>");
}

// Uses a page count of 1, so the page bar writes nothing above the message.
void WriteMessageRow(TextWriter& writer, const char* text)
{
    BeginRightPanel(writer, 1);
    PutLine(writer, "<tr><td>");
    PutLine(writer, "<br/>");
    PutEscapedLine(writer, text);
    PutLine(writer, "</td></tr>");
    EndRightPanel(writer);
}

// The page language is applied first, so every text loaded below comes in it. With no base given,
// the side panel holds only the database and preferences menus.
void WriteProgramInfoPage(TextWriter& writer)
{
    ApplyWebPageLanguage();
    WriteWebPageHead(writer, "VEK program info");
    if (Request().menusMask & kMenusSidePanel)
        WriteSidePanel(writer, nullptr, nullptr, false);
    WriteMiddlePanel(writer);
    BeginRightPanel(writer, 1);
    WriteAnalysisTitleBlock(writer, nullptr, "VEK program info", false);
    writer.WriteHtmlComment("VEK info");
    PutLine(writer, "<tr><td class=\"baseinfo\">");
    PutLine(writer, "<table class=\"baseinfo\" border=0 cellspacing=0 cellpadding=2>");
    struct Row {
        const char* label;
        std::string value;
    };
    // The labels are fixed ASCII written as they stand; the values come from the program and are
    // escaped when written.
    const Row rows[] = {{"Program:", GetProgramTitle()}, {"Code:", GetPlatformName()}};
    for (const Row& row : rows) {
        writer.PutText("<tr><td>");
        writer.PutText(row.label);
        writer.PutText("</td><td>");
        writer.PutMarkupEscaped(row.value.c_str());
        PutLine(writer, "</td></tr>");
    }
    PutLine(writer, "</table>");
    PutLine(writer, "</td></tr>");
    EndRightPanel(writer);
    WriteWebPageTail(writer);
}

}  // namespace vek
