// SelectionColumnDefinition: the selection entry shared by the function kinds and its value lines.
#include "analysis/SelectionColumnDefinition.h"

#include "analysis/AnalysisCodeLetters.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/OptionLetters.h"
#include "model/cards/Card.h"

namespace vek {

namespace {

// Mode S: what a new entry aggregates, and the mode at which "VM" is left out.
constexpr int32_t kDefaultSelectionColumnMode = 3;

}  // namespace

SelectionColumnDefinition::SelectionColumnDefinition(Base& base, const SelectionColumnRules& kindRules)
    : rules(kindRules), selection(base), valueMode(kDefaultSelectionColumnMode), secondItem(kindRules.defaultSecond)
{
}

SelectionColumnDefinition::~SelectionColumnDefinition() = default;

void SelectionColumnDefinition::SetValueField(int32_t field)
{
    if (field >= 0 && field < kMaxValueCount)
        valueField = field;
}

void SelectionColumnDefinition::SetValueMode(int32_t mode)
{
    if (mode >= 0 && mode < kValueModeCount)
        valueMode = rules.foldMode(mode);
}

bool SelectionColumnDefinition::ReadSelectionColumnKey(std::string_view key, TextReader& reader)
{
    if (key.empty() || key[0] != 'V')
        return false;
    if (key == "VF") {
        // The field is kept as named, also one beyond the fields a base can have (letters run to
        // "Z"), so that computing reports a field the base lacks instead of counting another one.
        // Its letter, as the writer writes it, or its digit 1-9; a field that is not one digit or
        // letter ("", "AB") is never taken for another.
        (void)reader.NextFieldRaw();
        std::string_view letter(reader.Token(), size_t(reader.TokenLength()));
        const int32_t field = letter.size() == 1 ? IndexFromDigitOrLetter(letter[0]) : -1;
        if (field < 0)
            reader.NoteFieldNotAsWritten();
        else
            valueField = field;
        return true;
    }
    if (key == "VM") {
        // The mode's letter and, when given, the second item's (left out, the second item stays),
        // each of its set; any other field is not as written and the entry keeps what it had. A mode
        // the kind does not offer is read as the one it stands for (FoldMode2, FoldModes13And14).
        (void)reader.NextFieldRaw();
        std::string_view letters(reader.Token(), size_t(reader.TokenLength()));
        const int32_t mode = ReadCodeLetter(letters.substr(0, 1), kValueModeLetters);
        const std::string_view seconds = rules.secondLetters != nullptr ? rules.secondLetters : "";
        const int32_t second = letters.size() > 1 ? ReadCodeLetter(letters.substr(1, 1), seconds) : secondItem;
        if (mode < 0 || second < 0 || letters.size() > 2) {
            reader.NoteFieldNotAsWritten();
            return true;
        }
        SetValueMode(mode);
        secondItem = second;
        return true;
    }
    return selection.ReadKeyLine(key.substr(1), reader);
}

void SelectionColumnDefinition::WriteValueLines(TextWriter& writer, ValueModeLine when) const
{
    WriteSelectionValueLines(writer, rules, valueField, valueMode, secondItem, when);
}

void SelectionColumnDefinition::CopySelectionColumnFrom(const SelectionColumnDefinition& other)
{
    selection.Assign(other.selection);
    valueField = other.valueField;
    valueMode = other.valueMode;
    secondItem = other.secondItem;
}

bool IsSelectionColumnSelectionKey(std::string_view key)
{
    if (key.size() < 2 || key[0] != 'V')
        return false;
    return key != "VN" && key != "VF" && key != "VM" && key != "VT" && key != "VZ" && key != "V-";
}

void WriteSelectionValueLines(TextWriter& writer, const SelectionColumnRules& rules, int32_t valueField,
                              int32_t mode, int32_t secondItem, ValueModeLine when)
{
    writer.WriteKeyCharLine("VF", uint8_t(LetterFromIndex(valueField)));
    if (when == ValueModeLine::OnlyWhenSet && mode == kDefaultSelectionColumnMode && secondItem == rules.defaultSecond)
        return;
    writer.PutText("VM");
    writer.PutSeparator();
    writer.PutChar(uint8_t(ValueModeLetter(mode)));
    writer.PutChar(uint8_t(LetterAt(rules.secondLetters, secondItem)));
    writer.EndRow();
}

}  // namespace vek
