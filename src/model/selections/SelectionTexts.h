// SelectionTexts: the stored text form of a selection (keyed lines, the "<selection>" element).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/strings/OwnedText.h"
#include "model/cards/Card.h"
#include "model/dimensions/Component.h"
#include "model/dates/DateExpression.h"

namespace vek {

class ComponentCodeRewriter;
struct ChangeRecord;

class Base;
class BitSet;
class Selection;
class String;
class TextReader;
class TextWriter;

// Which key form ReadKeyLine reads: the key after the owner's prefix letter ("D3", "C", "VA"), or the
// older form without prefix ("C" or "K" dates, "L", "V", "Y", "1".."6" dimensions 0..5).
enum class SelectionKeyForm : int32_t { Prefixed, Old };

// The text form of what an analysis takes: 32 dimension expressions, a range of card keys, the
// card-title, line-text and notes patterns, 24 value conditions and a subset formula. Every text is
// null when empty. Templates and save settings keep one and compile it into a Selection when they
// run; Capture stores the canonical texts of a compiled selection back.
//
// Keyed lines, under a one-character prefix p (writer's separator between key and value):
//   p "D" n    dimension expression; n is the 1-based position in the base's dimension order
//   p "C"      from, to (two fields; no line when both are plain "File")
//   p "Y"      card-title pattern      p "L"  line-text pattern      p "A"  notes pattern
//   p "V" x    value condition of field x ("A" is field 0), only below the base's value count
//   p "S"      subset formula
// Readers take "D" with the dimension number plus 1 (1..32), and "V" followed by "1".."9" or a letter.
class SelectionTexts {
public:
    explicit SelectionTexts(Base& base);
    ~SelectionTexts();
    SelectionTexts(const SelectionTexts&) = delete;
    SelectionTexts& operator=(const SelectionTexts&) = delete;

    Base& GetBase() const { return base; }
    void Clear();
    // Copies every text and both dates (the other may belong to another base).
    void Assign(const SelectionTexts& other);
    // The canonical texts of a compiled selection.
    void Capture(const Selection& selection);
    bool Equals(const SelectionTexts& other) const;
    bool IsRestricted() const;
    // Bytes the texts take as stored (each text and its NUL).
    int64_t StoredSize() const;
    // Compiled against the base's global subsets: the components the dimension expressions name, and
    // the lines the selection admits (none when its checks refuse it).
    void CollectNamedComponents(BitSet& components) const;
    void MarkSelectedLines(BitSet& lines) const;

    // A name/value option of template options and commands ("dim3", "value2", "cardtitle", "linetext",
    // "notes", "cardfrom", "cardto"); other names are ignored. False for an ignored name.
    bool SetOption(std::string_view name, std::string_view value);

    // One keyed line whose key (its first field, without the owner's prefix in the prefixed form) is
    // given; the values are read from the reader's next fields. False, nothing changed, when the key
    // is no key of a selection, and when it is one that cannot be taken as written (a dimension
    // number outside 1..32 or with a leading zero, a value field of no letter, a field the base does
    // not have, a date that is no expression or no calendar day): that line is noted on the reader
    // (TextReader::NoteFieldNotAsWritten). A value condition that cannot be read as written
    // (ValueCondition::Compile refuses it) is kept as given and noted. In the prefixed form a line the writer would not write
    // (an empty text, both dates plain "File") is taken and noted the same way.
    bool ReadKeyLine(std::string_view key, TextReader& reader, SelectionKeyForm form = SelectionKeyForm::Prefixed);
    // The keyed lines under the prefix letter, in the order above.
    void Write(TextWriter& writer, char prefix) const;
    // The keyed lines under the prefix letter as one text, to tell whether two selections' texts differ.
    std::string KeyLines(char prefix) const;
    // The "<selection>" element.
    void WriteXml(TextWriter& writer) const;
    // Reads a "<selection>" element whose start tag was just read; the texts are cleared first. Stops
    // at "</selection>", the end of the input or the cancel flag. Whatever the element holds that
    // cannot be read as written (an element or attribute it does not know, a dimension or value
    // field that the base does not have, a number that is not one, a date that is no expression or
    // no calendar day, a value condition that cannot be read as written) stops the reading with the error pending (8580): a selection is never taken
    // wider than it was written, so its template is refused rather than computed over more.
    void ReadXml(TextReader& reader);

    // A line of the stored selection could not be read as written and its owner keeps it as it stood:
    // compiled, the selection admits nothing (Selection::ApplyTexts), whatever its texts say, until it
    // is read again. Clear ends it; Assign and Capture carry it.
    void SetAdmitsNothing(bool on) { admitsNothing = on; }
    bool AdmitsNothing() const { return admitsNothing; }

    // Texts, null when empty.
    ConstHeapText DimensionText(int32_t d) const;
    void SetDimensionText(int32_t d, const char* text);
    // Change 13 of a dimension editor's apply: d's text names the components by their new codes.
    // False when it was left as it was.
    bool RewriteComponentCodes(int32_t d, const ComponentCodeRewriter& rewriter);
    // The same for a change record: only change 13 of an apply on this base rewrites, and a rewrite
    // marks the base modified, since the texts are stored with it. False when nothing changed.
    bool FollowRenamedCodes(const ChangeRecord& record);
    const DateExpression& From() const { return from; }
    const DateExpression& To() const { return to; }
    DateExpression& From() { return from; }
    DateExpression& To() { return to; }
    ConstHeapText CardTitleText() const { return cardTitle.Get(); }
    ConstHeapText LineText() const { return lineText.Get(); }
    ConstHeapText NotesText() const { return notes.Get(); }
    ConstHeapText ValueText(int32_t i) const;
    ConstHeapText SubsetText() const { return subset.Get(); }
    void SetCardTitleText(const char* text) { cardTitle.Set(text); }
    void SetLineText(const char* text) { lineText.Set(text); }
    void SetNotesText(const char* text) { notes.Set(text); }
    void SetValueText(int32_t i, const char* text);
    void SetSubsetText(const char* text) { subset.Set(text); }

private:
    // A "dim" or "value" element whose start tag was just read, up to its end; false (the error
    // pending) when it cannot be read.
    bool ReadConditionElement(TextReader& reader, const String& tag, bool isDim, int32_t valueNumber);

    Base& base;
    std::array<OwnedText, kDimensionCount> dimensions;
    DateExpression from;
    DateExpression to;
    OwnedText cardTitle;
    OwnedText lineText;
    OwnedText notes;
    std::array<OwnedText, kMaxValueCount> values;
    OwnedText subset;
    bool admitsNothing = false;
};

}  // namespace vek
