// WebUserRights: the one table of what a web user may do, read by the web service when it serves a
// page and by the web users editor when it shows the user's check boxes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vek {

struct WebUser;

// The on-off rights of a web user, in the order of their keys in the user's text form.
enum class WebUserRight : int32_t {
    SingleSignOn,  // "SB": may enter by the gateway's single-sign-on name, without a password
    BaseInfo,      // "BI": may see the base information page and its menu row
    Cards,         // "CL": may see cards
    CardNotes,     // "CN": may see the notes of cards
    Drill,         // "BD": follows drill links of analysis pages
};

// One right: its key in the "##WebUsers" section and in "## WebUsers" blocks, the record's field that
// holds it (0 off, else on) and the text of the editor's check box.
struct WebUserRightRow {
    WebUserRight right;
    const char* key;
    int32_t WebUser::*field;
    int32_t checkBoxText;
};

std::span<const WebUserRightRow> WebUserRightRows();
// The row of the right; the table has one for every right.
const WebUserRightRow& GetWebUserRightRow(WebUserRight right);
// The row whose key is the text; null for another text.
const WebUserRightRow* FindWebUserRightByKey(std::string_view key);

bool HasWebUserRight(const WebUser& user, WebUserRight right);
void SetWebUserRight(WebUser& user, WebUserRight right, bool on);
// What a visitor may do on a base: a base without web users (no user) grants every right but the
// single sign-on, which only a user can have.
bool VisitorHasWebUserRight(const WebUser* user, WebUserRight right);
// Whether the user may enter at all, by password, single sign-on or a session made before: not a user
// whose record holds a line that could not be read as written (WebUser::unreadLines), whatever its
// other rights say.
bool WebUserMayEnter(const WebUser& user);
// Whether the gateway's single-sign-on name lets the user (null: none of that name) in without a
// password: a user who may enter and has the "SB" right.
bool WebUserMaySignOn(const WebUser* user);

}  // namespace vek
