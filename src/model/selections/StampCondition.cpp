// StampCondition: compiling, testing, reading and writing a stamp condition.
#include "model/selections/StampCondition.h"

#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"

namespace vek {

void StampCondition::Clear()
{
    pattern.Clear();
    // Reset here because Matches checks this flag before anything else, and a refusal left from an
    // earlier text would otherwise fail every stamp.
    dateRefused = false;
    dateText.Set(nullptr);
    user.Clear();
    userText.Set(nullptr);
}

int32_t StampCondition::SetTexts(Base* base, const char* newDateText, const char* newUserText)
{
    Clear();
    int32_t refused = 0;
    String text;
    if (newDateText != nullptr && newDateText[0] != '\0') {
        text.AssignCStr(newDateText);
        // Both texts are compiled even after a refusal; when both are refused, the user text's
        // code is the one returned.
        if (int32_t code = pattern.Compile(text, base)) {
            refused = code;
            dateRefused = true;
        }
        dateText.Set(text.IsEmpty() ? nullptr : text.CStr());
    }
    if (newUserText != nullptr && newUserText[0] != '\0') {
        text.AssignCStr(newUserText);
        if (int32_t code = user.Compile(text, kTextMatcherKeepCase)) {
            refused = code;
            // The refused user text is still stored below, but its matcher passes no stamp, as
            // dateRefused does for the date part.
            user.PassNone();
        }
        userText.Set(text.IsEmpty() ? nullptr : text.CStr());
    }
    return refused;
}

void StampCondition::Recompile(Base* base)
{
    // Without a date text there is nothing to move; a new refusal's code is dropped here, and a
    // success clears an earlier refusal.
    if (dateText.IsNull())
        return;
    String text;
    text.AssignCStr(dateText.CStr());
    // A value relative to today may give a time now that gave none before, or the other way round.
    dateRefused = pattern.Compile(text, base) != 0;
}

bool StampCondition::Matches(const StampedText& stamp) const
{
    if (dateRefused)
        return false;
    if (!pattern.IsEmpty() && !pattern.Matches(stamp.timestamp))
        return false;
    if (user.IsEmpty())
        return true;
    // An empty code is answered by the matcher's empty-text result rather than matched as a
    // string.
    if (stamp.code[0] == '\0')
        return user.EmptyTextResult();
    // The code field need not end in a NUL: copying it into a zeroed buffer one byte longer gives
    // a terminated string to match.
    char code[sizeof(stamp.code) + 1] = {};
    for (size_t i = 0; i < sizeof(stamp.code); ++i)
        code[i] = stamp.code[i];
    return user.MatchesCStr(code);
}

int32_t StampCondition::ReadFields(Base* base, TextReader& reader)
{
    String first;
    String second;
    reader.NextFieldRawToString(first);
    reader.NextFieldRawToString(second);
    const int32_t refused = SetTexts(base, first.CStr(), second.CStr());
    // A condition with neither text is not written, and each text is written in its normal form.
    if (refused == 0 && (!IsPresent() || dateText.View() != first.View() || userText.View() != second.View()))
        reader.NoteFieldNotAsWritten();
    return refused;
}

void StampCondition::Write(TextWriter& writer, const char* key) const
{
    if (!IsPresent())
        return;
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutFieldHeapText(dateText.Get());
    writer.PutSeparator();
    writer.PutFieldHeapText(userText.Get());
    writer.EndRow();
}

}  // namespace vek
