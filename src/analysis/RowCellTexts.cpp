// RowCellTexts: the cell texts that the cards and lines results share.
#include "analysis/RowCellTexts.h"

#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/dimensions/Component.h"

namespace vek {

// Empty for no component or a dimension's root. Otherwise the buffer is sized from the format
// bound plus one, FormatComponentExact advances the cursor over what it writes, and the string is
// then cut back to exactly that length.
std::string ComponentCellText(const Base& base, const Component* component, int32_t dimension, int32_t combination)
{
    std::string text;
    if (component == nullptr || component->IsRoot())
        return text;
    text.resize(size_t(Base::FormatComponentExactBound(component)) + 1);
    char* cursor = text.data();
    base.FormatComponentExact(cursor, component, dimension, combination);
    text.resize(size_t(cursor - text.data()));
    return text;
}

void FormatCardHeadCells(const Base& base, const Card* card, int32_t dateStyle, bool cardLinks, std::string& id,
                         std::string& date, std::string& title)
{
    CardKey key;
    base.GetCardKey(card, key);
    String keyText;
    FormatCardKey(keyText, key, base.CardNumberDigits());
    // The key text serves both as the link's card attribute and as the link's visible text.
    if (cardLinks) {
        id = "<a card=\"";
        id.append(keyText.View());
        id.append("\">");
        id.append(keyText.View());
        id.append("</a>");
    } else {
        id.assign(keyText.View());
    }
    // The buffer starts zeroed, so the date cell is empty if nothing is written into it.
    char dateText[32] = {};
    FormatPackedDateStyled(dateText, base.CardDate(card), dateStyle);
    date = dateText;
    // A card without a title gets an empty title cell.
    title = card->title != nullptr ? std::string(card->title) : std::string();
}

}  // namespace vek
