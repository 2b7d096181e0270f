// WebUserFilters: reading a web user's template condition and subset name as rights.
#include "model/named/WebUserFilters.h"

#include <string_view>

#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "model/base/Base.h"
#include "model/named/WebUser.h"
#include "model/named/WebUserRights.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "model/templates/Template.h"

namespace vek {

namespace {

// Clears the message before filling it, so a refusal reused from an earlier check keeps none of
// its texts; the texts follow in a fixed order, the user's name first and then the given text, and
// each caller returns the code set here.
void MakeRefusal(Message& refusal, int32_t code, const WebUser& user, ConstHeapText text)
{
    refusal.Clear();
    refusal.code = code;
    refusal.AddHeapText(user.name);
    refusal.AddHeapText(text);
}

}  // namespace

int32_t ReadWebUserTemplates(const WebUser& user, TemplateNameFilter& filter, Message& refusal)
{
    (void)filter.SetPattern(user.templateFilter, RefusedNamePattern::PassesNone);
    // Whether the pattern was read is judged only by the filter afterwards, since SetPattern's
    // answer is discarded: a filter that passes at least one template is no refusal.
    if (!filter.PassesNone())
        return 0;
    MakeRefusal(refusal, message::kWebUserTemplatesRefused, user, user.templateFilter);
    return refusal.code;
}

int32_t CheckWebUserSubset(const Base& base, const WebUser& user, Message& refusal)
{
    // A null or empty name stands for every line and a name the base holds is readable, so only a
    // non-empty name that FindByName does not find is refused.
    if (user.subsetName == nullptr || *user.subsetName == 0 || base.Subsets().FindByName(user.subsetName) != nullptr)
        return 0;
    MakeRefusal(refusal, message::kWebUserSubsetUnknown, user, user.subsetName);
    return refusal.code;
}

int32_t CheckWebUserSubsetComputable(Base& base, const WebUser& user, Message& refusal)
{
    // Base is taken non-const because Evaluate is called on the found subset; the short-circuit
    // means a name the base lacks is never evaluated.
    Subset* subset = user.subsetName != nullptr ? base.Subsets().FindByName(user.subsetName) : nullptr;
    // Refused only when the subset exists, its evaluation succeeds and its formula then reports
    // that it cannot be computed; a failed Evaluate answers 0.
    if (subset == nullptr || !subset->Evaluate() || !subset->Formula().CannotBeComputed())
        return 0;
    MakeRefusal(refusal, message::kWebUserSubsetUncomputable, user, user.subsetName);
    return refusal.code;
}

int32_t CheckWebUserRecord(const WebUser& user, Message& refusal)
{
    if (WebUserMayEnter(user))
        return 0;
    const std::string_view lines(user.unreadLines);
    refusal.Clear();
    refusal.code = message::kWebUserNoAccess;
    refusal.AddHeapText(user.name);
    // find gives npos when the text has no newline, and substr then keeps the whole text; for "TF
    // x\nSB y" the refusal shows "TF x".
    const std::string_view first = lines.substr(0, lines.find('\n'));
    refusal.AddTextBytes(first.data(), int32_t(first.size()));
    return refusal.code;
}

int32_t WebUserLineMessage(WebUserLineFault fault)
{
    switch (fault) {
    case WebUserLineFault::NotAsWritten: return message::kWebUserLineNotAsWritten;
    case WebUserLineFault::NoUser: return message::kWebUserLineWithoutUser;
    case WebUserLineFault::NamedTwice: return message::kWebUserNamedTwice;
    }
    // Reached only for a value outside the three enumerators, which is then told as a line not as
    // written.
    return message::kWebUserLineNotAsWritten;
}

int32_t CheckWebUserText(const Base& base, const WebUser& user, WebUserText right, Message& refusal)
{
    if (right == WebUserText::Subset)
        return CheckWebUserSubset(base, user, refusal);
    // Any right but Subset reads the templates into a local filter that is dropped afterwards, so
    // only the answer and the refusal remain.
    TemplateNameFilter filter;
    return ReadWebUserTemplates(user, filter, refusal);
}

}  // namespace vek
