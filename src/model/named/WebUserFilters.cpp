// WebUserFilters: reading a web user's template condition and subset name as rights.
#include "model/named/WebUserFilters.h"

#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "model/base/Base.h"
#include "model/named/WebUser.h"
#include "model/selections/SubsetList.h"
#include "model/templates/Template.h"

namespace vek {

namespace {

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
    if (!filter.PassesNone())
        return 0;
    MakeRefusal(refusal, message::kWebUserTemplatesRefused, user, user.templateFilter);
    return refusal.code;
}

int32_t CheckWebUserSubset(const Base& base, const WebUser& user, Message& refusal)
{
    if (user.subsetName == nullptr || *user.subsetName == 0 || base.Subsets().FindByName(user.subsetName) != nullptr)
        return 0;
    MakeRefusal(refusal, message::kWebUserSubsetUnknown, user, user.subsetName);
    return refusal.code;
}

int32_t CheckWebUserText(const Base& base, const WebUser& user, WebUserText right, Message& refusal)
{
    if (right == WebUserText::Subset)
        return CheckWebUserSubset(base, user, refusal);
    TemplateNameFilter filter;
    return ReadWebUserTemplates(user, filter, refusal);
}

}  // namespace vek
