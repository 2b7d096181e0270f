// WebUserFilters: the rights of a web user that are texts, read alike by the web service, the web
// users editor and the base's reading.
#pragma once

#include <cstdint>
#include <string>

namespace vek {

class Base;
class TemplateNameFilter;
struct Message;
struct WebUser;

// A web user's rights that are texts. A text that cannot be read grants nothing: the right admits no
// template or no line (never every one, as an empty condition would), and the refusal is told where
// the text is read.
enum class WebUserText {
    Templates,  // "TF": a text condition over template path names; empty: every template
    Subset,     // "SG": the name of a subset of the base; empty: every line
};

// Where a user's text right stood in a text that was read (WebUserList::Read), so that a right that
// cannot be read is told with its line once everything it may name (the subsets) is read too.
struct WebUserTextLine {
    std::string user;  // the user's name as stored
    WebUserText right;
    int64_t line;
};

// Why a line of the "##WebUsers" section was not taken, for the reader of the file to tell.
enum class WebUserLineFault {
    NotAsWritten,  // a line of the user's record that is not exactly what the writer writes for it
    NoUser,        // a line before the first user, or a "U" line without a name and its record
    NamedTwice,    // a "U" line naming a user read before, and each line of that second record
};

// A line of the section that was not taken (WebUserList::Read).
struct WebUserLineNote {
    std::string user;  // the user whose record keeps the line; empty for NoUser
    std::string line;  // as written
    int64_t lineNumber;
    WebUserLineFault fault;
};

// The user's templates as a filter. A condition the text matcher refuses, or reads as none at all
// (only operators), admits no template: the answer is then message::kWebUserTemplatesRefused, made in `refusal` with the user's name and the
// text; else 0.
int32_t ReadWebUserTemplates(const WebUser& user, TemplateNameFilter& filter, Message& refusal);
// Whether the user's subset can be read: a name the base holds no subset of admits no line
// (SubsetList::MarkLinesOf). message::kWebUserSubsetUnknown in `refusal` (the user's name, the
// text), else 0.
int32_t CheckWebUserSubset(const Base& base, const WebUser& user, Message& refusal);
// Whether the user's subset, one the base holds, can be computed: evaluated, a subset built on what
// cannot be computed (a name it does not find, a cycle, a dimension the base lacks, a line kept
// unread) admits no line, and is told as message::kWebUserSubsetUncomputable in `refusal` (the
// user's name, the subset's name); else 0, also for no subset or one the base does not hold.
int32_t CheckWebUserSubsetComputable(Base& base, const WebUser& user, Message& refusal);
// A user who may not enter (WebUserMayEnter): message::kWebUserNoAccess in `refusal` (the user's
// name, the first line of its record not read as written), else 0.
int32_t CheckWebUserRecord(const WebUser& user, Message& refusal);
// The message that tells a line of the "##WebUsers" section that was not taken.
int32_t WebUserLineMessage(WebUserLineFault fault);
// The one of the two the right names.
int32_t CheckWebUserText(const Base& base, const WebUser& user, WebUserText right, Message& refusal);

}  // namespace vek
