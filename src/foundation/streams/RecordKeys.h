// RecordKeys: the keys read so far in one record of keyed lines.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/streams/TextReader.h"

namespace vek {

// A record of keyed lines (a template's definition, a row of a function kind, a subset reference and
// each of its selections) holds each of its keys once: a key given twice would keep one of its lines
// and lose the other in silence. The record's reader passes each key here; a new record starts over.
class RecordKeys {
public:
    // A new record: no key read yet.
    void Start() { keys.clear(); }
    // True the first time the record reads this key (it is then remembered), false after.
    bool FirstTime(std::string_view key)
    {
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            return false;
        keys.emplace_back(key);
        return true;
    }
    // As FirstTime; a key given before notes the reader's line (TextReader::NoteFieldNotAsWritten).
    void Take(std::string_view key, TextReader& reader)
    {
        if (!FirstTime(key))
            reader.NoteFieldNotAsWritten(NotAsWritten::givenTwice);
    }

private:
    std::vector<std::string> keys;
};

}  // namespace vek
