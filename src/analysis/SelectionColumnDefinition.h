// SelectionColumnDefinition: what a selection row of the time functions and a selection column of the
// component functions hold alike, and the one reader and writer of their value lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/selections/SelectionTexts.h"

namespace vek {

class Base;
class TextReader;
class TextWriter;

// How a kind tells its selection entries apart: the letters of the second item of "VM" (an index into
// them), the index that is left out when the mode is S, and which modes the kind folds into S.
struct SelectionColumnRules {
    const char* secondLetters;
    int32_t defaultSecond;
    int32_t (*foldMode)(int32_t mode);
};

// Whether the "VM" line is written at the kind's defaults: a template leaves it out; a text block that
// is pasted over another entry writes it, so that mode and second item are set whatever it had.
enum class ValueModeLine { OnlyWhenSet, Always };

// The card lines a selection admits, one value field (0-23 in a base) and one value mode 0-14
// aggregated over them, and the kind's second item (the time functions' basis, the component
// functions' accumulation).
//
// Key lines read and written here, after the entry's name line:
//   "V" + selection key   the selection texts under the prefix "V"
//   "VF"                  value-field letter (or digit 1-9), kept as named: a field the base does not
//                         have (up to "Z", beyond the 24 a base can have) is reported by computing
//   "VM"                  mode letter and second letter (which may be left out); a mode the kind does
//                         not offer reads as the one it folds into; letters not in their tables leave
//                         the setting and are noted on the reader
class SelectionColumnDefinition {
public:
    SelectionColumnDefinition(Base& base, const SelectionColumnRules& rules);
    SelectionColumnDefinition(const SelectionColumnDefinition&) = delete;
    SelectionColumnDefinition& operator=(const SelectionColumnDefinition&) = delete;

    SelectionTexts& Selection() { return selection; }
    const SelectionTexts& Selection() const { return selection; }
    int32_t ValueField() const { return valueField; }
    // A field outside 0-23 is ignored.
    void SetValueField(int32_t field);
    int32_t ValueMode() const { return valueMode; }
    // A mode outside 0-14 is ignored; the kind's folded modes become S.
    void SetValueMode(int32_t mode);

    // Reads "VF", "VM" and the selection texts from the field after the key; false for a key that does
    // not start with "V" and for a selection line SelectionTexts::ReadKeyLine does not take. The kind
    // reads its own "V" keys (name, removal, display) before this.
    bool ReadSelectionColumnKey(std::string_view key, TextReader& reader);
    // "VF" and "VM".
    void WriteValueLines(TextWriter& writer, ValueModeLine when) const;
    // Selection, value field, mode and second item.
    void CopySelectionColumnFrom(const SelectionColumnDefinition& other);

protected:
    ~SelectionColumnDefinition();
    int32_t SecondItem() const { return secondItem; }
    void SetSecondItem(int32_t index) { secondItem = index; }

private:
    const SelectionColumnRules& rules;
    SelectionTexts selection;
    int32_t valueField = 0;
    int32_t valueMode;
    int32_t secondItem;
};

// True for a key of an entry's selection texts ("V" and a selection key): not the entry's own "VN",
// "VF", "VM", "VT", "VZ" and "V-".
bool IsSelectionColumnSelectionKey(std::string_view key);

// The "VF" and "VM" lines of a selection entry held elsewhere (a computation's row writing its text
// block): the same lines SelectionColumnDefinition writes.
void WriteSelectionValueLines(TextWriter& writer, const SelectionColumnRules& rules, int32_t valueField,
                              int32_t mode, int32_t secondItem, ValueModeLine when);

}  // namespace vek
