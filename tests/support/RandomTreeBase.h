// RandomTreeBase: a base of random component trees and lines, for the invariants of the hierarchical
// analyses.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/PackedDate.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/dimensions/Component.h"
#include "model/dimensions/Dimension.h"

namespace vek::test {

// Random trees in two dimensions (codes that extend their parent's), random lines over 60 days.
inline void BuildRandomTreeBase(Base& base, uint64_t seed)
{
    // Every random choice below comes from this one generator, so the choices made depend only on
    // `seed` and a failing invariant can be rerun from its seed.
    std::mt19937_64 random(seed);
    // One value per line, matching the single value that SetLineValues gets below.
    base.SetValueCount(1);
    // Index 0 stays empty; codes[d] holds the codes accepted in dimension d, which runs from 1 to
    // 2.
    std::vector<std::vector<std::string>> codes(3);
    for (int32_t d = 1; d <= 2; ++d) {
        std::vector<std::string>& made = codes[size_t(d)];
        for (int32_t i = 0; i < 40; ++i) {
            std::string code;
            // A new top code is made when there is none yet or one time in four, e.g. with 27
            // codes made 'A' + 1 gives "B27"; otherwise a digit is appended to a made code, so
            // "B27" can become "B273".
            if (made.empty() || random() % 4 == 0)
                code = std::string(1, char('A' + made.size() % 26)) + std::to_string(made.size());
            else
                code = made[random() % made.size()] + std::to_string(random() % 10);
            // Only a code that AddComponent reports as added is kept, so later children and lines
            // pick only codes the dimension holds.
            if (base.AddComponent(d, code.c_str(), code.c_str(), nullptr))
                made.push_back(code);
        }
    }
    // Keys repeat, with 60 days and numbers 1 to 50, and a key that gives no card is skipped, so
    // there may be fewer than 200 cards.
    for (int32_t c = 0; c < 200; ++c) {
        CardKey key{DayNumberToPackedDate(PackedDateToDayNumber(MakePackedDate(2024, 1, 1)) + int32_t(random() % 60)),
                    int32_t(random() % 50) + 1};
        Card* card = base.CreateCard(key);
        if (!card)
            continue;
        CardGroup* group = base.FindOrAddGroup(card, 0);
        // Counting down from random() % 4 to 0 gives each card 1 to 4 lines.
        for (int32_t l = int32_t(random() % 4); l >= 0; --l) {
            CardLine* line = base.CreateLine(group);
            for (int32_t d = 1; d <= 2; ++d) {
                const std::vector<std::string>& made = codes[size_t(d)];
                // A few lines leave a dimension at its root.
                uint32_t number = random() % 10 == 0 ? uint32_t(d)
                                                     : base.GetDimension(d).FindByCode(made[random() % made.size()].c_str())->number;
                // The line's slot for a dimension is d - 1, while the dimension itself is looked
                // up as d.
                base.SetLineComponent(line, d - 1, number);
            }
            // From -100.00 to 100.00 in steps of 0.01: a draw of 12345 gives (12345 - 10000) / 100
            // = 23.45.
            double value = double(int64_t(random() % 20001) - 10000) / 100.0;
            base.SetLineValues(line, &value);
        }
    }
}

}  // namespace vek::test
