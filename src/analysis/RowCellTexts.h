// RowCellTexts: the cell texts that the cards and lines results share for a card's head and a component.
#pragma once

#include <cstdint>
#include <string>

namespace vek {

class Base;
struct Card;
struct Component;

// The component's text in the display combination `combination` (negative: the dimension's own);
// empty for none or a dimension's root.
std::string ComponentCellText(const Base& base, const Component* component, int32_t dimension, int32_t combination);

// The card's key (written as a link to the card's page when `cardLinks` is set, for the base's link
// registry to resolve), its date in `dateStyle` and its title.
void FormatCardHeadCells(const Base& base, const Card* card, int32_t dateStyle, bool cardLinks, std::string& id,
                         std::string& date, std::string& title);

}  // namespace vek
