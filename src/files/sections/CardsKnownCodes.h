// CardsKnownCodes: the codes (or hosts) of a base's components as they stood when a reader began to
// read in pieces ("##Cards" sections, SIE vouchers), for the worker threads that parse the pieces to
// resolve references by code while the reader, on its own thread, may add components to the base.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/memory/HashTable.h"
#include "model/dimensions/Component.h"

namespace vek {

class Base;

class CardsKnownCodes {
public:
    static constexpr uint32_t kUnknown = UINT32_MAX;

    // Takes the codes (`which`: Code or Host) of the dimensions in `dims` (bit d). Each is found as
    // the dimension's own index finds it: with the index's key kind. A code that several components
    // share is found as unknown: which of them the index gives may change when it is rebuilt, so the
    // reader asks the index itself. Without memory for a table a dimension is left out.
    void Take(const Base& base, uint64_t dims, ComponentTextField which = ComponentTextField::Code);
    // Whether the codes of dimension d were taken.
    bool Holds(int32_t d) const { return d >= 0 && d < int32_t(kDimensionCount) && tables[size_t(d)] != nullptr; }
    // The number of the component of dimension d whose code is text[0, n) when the codes were taken,
    // looked up as the section reader looks a code up (up to a NUL the text may hold); kUnknown when
    // none was, or d was not taken, or the text is longer than a cached reference. Safe on several
    // threads at once.
    uint32_t Find(int32_t d, const char* text, int32_t n) const;
    // The longest text Find looks up.
    static constexpr int32_t kLongestCode = 26;
    // Tells the codes of one Take from those of every other in the process (0: none taken), so that
    // what a thread keeps of the codes it has looked up is never taken for another's.
    uint64_t Serial() const { return serial; }

private:
    struct Entry {
        const char* code;
        uint32_t number;
    };
    static const char* KeyOf(const void* entry) { return static_cast<const Entry*>(entry)->code; }

    std::string codes;           // the codes, each ended by a NUL
    std::vector<Entry> entries;  // point into `codes`, which no longer grows once they are made
    std::array<std::unique_ptr<HashTable>, kDimensionCount> tables;
    uint64_t serial = 0;
};

}  // namespace vek
