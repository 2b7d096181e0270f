// WebUserRights: the table of the rights and its lookups.
#include "model/named/WebUserRights.h"

#include <iterator>

#include "foundation/messages/TextIds.h"
#include "model/named/WebUser.h"

namespace vek {

namespace {

// Each row must sit at the index of its enumerator, which the static_assert below checks at build
// time; a new right needs its row at that place.
constexpr WebUserRightRow kWebUserRightRows[] = {
    {WebUserRight::SingleSignOn, "SB", &WebUser::sb, text::kWebUserSingleSignOn},
    {WebUserRight::BaseInfo, "BI", &WebUser::bi, text::kBaseInfoTitle},
    {WebUserRight::Cards, "CL", &WebUser::cl, text::kWebUserCards},
    {WebUserRight::CardNotes, "CN", &WebUser::cn, text::kWebUserCardNotes},
    {WebUserRight::Drill, "BD", &WebUser::bd, text::kWebUserDrill},
};

constexpr bool RowsStandInRightOrder()
{
    for (size_t i = 0; i < std::size(kWebUserRightRows); ++i) {
        if (static_cast<size_t>(kWebUserRightRows[i].right) != i)
            return false;
    }
    return true;
}
static_assert(RowsStandInRightOrder());

}  // namespace

std::span<const WebUserRightRow> WebUserRightRows() { return kWebUserRightRows; }

// No bounds check: the index is valid only for a value of the enumeration, whose rows the
// static_assert guarantees.
const WebUserRightRow& GetWebUserRightRow(WebUserRight right)
{
    // The rows stand in the order of the enumeration.
    return kWebUserRightRows[static_cast<size_t>(right)];
}

// Linear search with an exact, case-sensitive comparison of the whole text, so "sb" or "SB " finds
// nothing.
const WebUserRightRow* FindWebUserRightByKey(std::string_view key)
{
    for (const WebUserRightRow& row : kWebUserRightRows) {
        if (key == row.key)
            return &row;
    }
    return nullptr;
}

bool HasWebUserRight(const WebUser& user, WebUserRight right)
{
    // Any nonzero field counts as on, while SetWebUserRight only ever stores 1 or 0.
    return user.*(GetWebUserRightRow(right).field) != 0;
}

void SetWebUserRight(WebUser& user, WebUserRight right, bool on)
{
    user.*(GetWebUserRightRow(right).field) = on ? 1 : 0;
}

bool VisitorHasWebUserRight(const WebUser* user, WebUserRight right)
{
    if (user == nullptr)
        return right != WebUserRight::SingleSignOn;
    return HasWebUserRight(*user, right);
}

bool WebUserMayEnter(const WebUser& user)
{
    return user.unreadLines == nullptr;
}

bool WebUserMaySignOn(const WebUser* user)
{
    // The null test comes first, so no name of that user means no single sign-on.
    return user != nullptr && WebUserMayEnter(*user) && HasWebUserRight(*user, WebUserRight::SingleSignOn);
}

}  // namespace vek
