// Tests of SelectionColumnDefinition: the value lines of a selection entry read and written under the
// rules of the time functions and of the component functions.
#include "analysis/SelectionColumnDefinition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/TimeFunctionSelectionDefinition.h"
#include "analysis/componentfunctions/ComponentFunctionColumnDefinition.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

class Entry final : public SelectionColumnDefinition {
public:
    Entry(Base& base, const SelectionColumnRules& rules) : SelectionColumnDefinition(base, rules) {}
};

// Reads the lines (each "key<TAB>fields") into the entry; false when a key was not its own.
bool ReadLines(Entry& entry, const std::vector<std::string>& lines)
{
    bool allTaken = true;
    for (const std::string& line : lines) {
        std::string text = line + "\r";
        TextReader reader(text.data(), int64_t(text.size()));
        if (!reader.ReadLine() || !reader.NextFieldRaw())
            return false;
        std::string key(reader.Token(), size_t(reader.TokenLength()));
        allTaken = entry.ReadSelectionColumnKey(key, reader) && allTaken;
    }
    return allTaken;
}

std::string Written(const Entry& entry, ValueModeLine when)
{
    TextWriter writer;
    entry.WriteValueLines(writer, when);
    std::string text(writer.BufferedBytes());
    for (char& c : text) {
        if (c == '\r')
            c = '|';
    }
    return text;
}

TEST(SelectionColumnDefinitionTest, ValueLinesUnderEachKindsRules)
{
    struct Case {
        const char* name;
        const SelectionColumnRules* rules;
        std::vector<std::string> lines;
        ValueModeLine when;
        const char* written;
    };
    const Case cases[] = {
        {"time functions leave S and A out", &kTimeFunctionSelectionRules, {}, ValueModeLine::OnlyWhenSet, "VF\tA|"},
        {"a pasted row block always says them", &kTimeFunctionSelectionRules, {}, ValueModeLine::Always,
         "VF\tA|VM\tSA|"},
        // A mode the kind does not offer reads as the one it folds into, which is written.
        {"mode 2 of time functions reads as S", &kTimeFunctionSelectionRules, {"VF\tC", "VM\tcP"},
         ValueModeLine::OnlyWhenSet, "VF\tC|VM\tSP|"},
        {"P is per period", &kTimeFunctionSelectionRules, {"VF\tC", "VM\tSP"}, ValueModeLine::OnlyWhenSet,
         "VF\tC|VM\tSP|"},
        // Regression: a second letter not in the table was dropped and the mode taken alone ("VM KX"
        // saved as "VM KA"); the line is not as written, and the entry keeps both.
        {"a second letter not in the table leaves the line", &kTimeFunctionSelectionRules, {"VM\tKX"},
         ValueModeLine::OnlyWhenSet, "VF\tA|"},
        // Regression: a field past the 24th was ignored, and the row counted field A in silence; it is
        // kept for computing to report. A text that names no field leaves the field.
        {"a field past the 24th is kept", &kTimeFunctionSelectionRules, {"VF\tC", "VF\tZ"},
         ValueModeLine::OnlyWhenSet, "VF\tZ|"},
        {"a text that names no field leaves it", &kTimeFunctionSelectionRules, {"VF\tC", "VF\t*"},
         ValueModeLine::OnlyWhenSet, "VF\tC|"},
        {"F of component functions reads as S", &kComponentFunctionSelectionRules, {"VM\tFS"},
         ValueModeLine::OnlyWhenSet, "VF\tA|VM\tSS|"},
        {"S is running", &kComponentFunctionSelectionRules, {"VM\tSS"}, ValueModeLine::OnlyWhenSet,
         "VF\tA|VM\tSS|"},
        {"mode 2 is their own", &kComponentFunctionSelectionRules, {"VM\tcC"}, ValueModeLine::OnlyWhenSet,
         "VF\tA|VM\tcC|"},
    };
    Base base{FilePath(), 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entry entry(base, *c.rules);
        EXPECT_TRUE(ReadLines(entry, c.lines));
        EXPECT_EQ(Written(entry, c.when), c.written);
        // A copy carries every setting.
        Entry copy(base, *c.rules);
        copy.CopySelectionColumnFrom(entry);
        EXPECT_EQ(Written(copy, c.when), c.written);
    }
    Entry entry(base, kTimeFunctionSelectionRules);
    EXPECT_FALSE(ReadLines(entry, {"FF\tA+B"}));
}

}  // namespace
}  // namespace vek
