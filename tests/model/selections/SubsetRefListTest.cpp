// Tests of SubsetRefList: subsets captured as text, the "s" lines of template definitions read and
// written, and references made into subsets again.
#include "model/selections/SubsetRefList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/selections/SubsetList.h"

namespace vek {
namespace {

std::string WriteRefs(const SubsetRefList& refs)
{
    TextWriter writer;
    writer.SetLineEndChar('\n');
    refs.Write(writer);
    return std::string(writer.BufferedBytes());
}

// Every line of the text through ReadKeyLine.
void ReadRefs(SubsetRefList& refs, const std::string& text)
{
    TextReader reader(text.data(), int64_t(text.size()));
    while (reader.ReadLine())
        EXPECT_TRUE(refs.ReadKeyLine(reader));
}

class SubsetRefListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        base = std::make_unique<Base>(FilePath(), 1);
        base->SetUnattended(true);
        base->SetValueCount(1);
    }
    void TearDown() override
    {
        base.reset();
        ClearError();
    }
    std::unique_ptr<Base> base;
};

// Two stored subsets are written in list order, each one's "sf" after its selections, and read back
// to the same lines; made into subsets again they capture to the same lines once more.
TEST_F(SubsetRefListTest, LinesReadBackAndReferencesBecomeSubsetsAgain)
{
    const std::string text =
        "sn\tEarly\n"
        "sN\tJan\n"
        "sC\t240101\t240131\n"
        "sk\t2401\n"
        "sN\tStamped\n"
        "sc\t2402\tABC\n"
        "sa\t\tXY\n"
        "sf\tJan|Stamped\n"
        "sx\tFirst\x03second\n"
        "sn\tLate\n"
        "sN\tA\n"
        "sVA\t>100\n"
        "sf\tA\n";
    SubsetRefList refs(*base);
    ReadRefs(refs, text);
    ASSERT_EQ(refs.Count(), 2);
    EXPECT_EQ(WriteRefs(refs), text);

    SubsetList window(*base, SubsetListKind::Local);
    window.CopyFrom(refs);
    ASSERT_EQ(window.Count(), 2);
    EXPECT_EQ(window.GetAt(0)->SelectionCount(), 2);
    EXPECT_STREQ(window.GetAt(0)->SelectionAt(1)->Stamp(4).UserText(), "XY");
    SubsetRefList captured(*base);
    captured.BuildFrom(window);
    EXPECT_EQ(WriteRefs(captured), text);

    SubsetRefList copy(*base);
    copy.CopyFrom(captured);
    EXPECT_EQ(WriteRefs(copy), text);
}

// "s-" deletes the current selection reference; lines for a selection then go nowhere, and lines
// before any "sn" are ignored.
TEST_F(SubsetRefListTest, LinesWithoutTheirReferenceAreIgnored)
{
    SubsetRefList refs(*base);
    ReadRefs(refs, "sf\tlost\nsN\tlost\nsn\tS\nsN\tA\nsk\t2401\ns-\nsk\t2402\nsN\tB\nsn\ts\nsk\t2403\n");
    ASSERT_EQ(refs.Count(), 1);
    EXPECT_EQ(WriteRefs(refs), "sn\tS\nsN\tB\nsk\t2403\n");
    TextReader other("xy\t1\n", 5);
    ASSERT_TRUE(other.ReadLine());
    EXPECT_FALSE(refs.ReadKeyLine(other));
}

// A line the writer would not write back is noted on the reader at its line (a base file's reader
// tells it as damage); a key may stand once in each subset and each selection.
TEST_F(SubsetRefListTest, ALineThatWouldComeBackOtherwiseIsNoted)
{
    const struct {
        const char* name;
        const char* text;
        int64_t noted;  // the first line noted, 0 for none
    } cases[] = {
        {"as written", "sn\tA\nsN\tB\nsk\t2401\nsN\tC\nsk\t2402\nsf\tB|C\nsn\tD\nsf\tx\n", 0},
        {"a subset named twice", "sn\tA\nsf\tx\nsn\ta\n", 3},
        {"a selection named twice", "sn\tA\nsN\tB\nsN\tB\n", 3},
        {"a subset's key twice", "sn\tA\nsf\tx\nsf\tx\n", 3},
        {"a selection's key twice", "sn\tA\nsN\tB\nsC\t240101\t240131\nsC\t240101\t240131\n", 4},
        {"a line before any subset", "sf\tx\nsn\tA\n", 1},
        {"a selection's line before any selection", "sn\tA\nsk\t2401\n", 2},
        {"a blank for the tab", "sn Large sales\n", 1},
        {"an empty formula", "sn\tA\nsf\t\n", 2},
        {"an empty key pattern", "sn\tA\nsN\tB\nsk\t\n", 3},
        {"a stamp condition of no text", "sn\tA\nsN\tB\nsc\t\t\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SubsetRefList refs(*base);
        const std::string text = c.text;
        TextReader reader(text.data(), int64_t(text.size()));
        while (reader.ReadLine())
            EXPECT_TRUE(refs.ReadKeyLine(reader));
        EXPECT_EQ(reader.FirstLineNotANumber(), c.noted);
    }
}

// A template's stored formula is read without the blanks around its operators, which the writer does
// not write (a line that gave them kept them before, saved back as given); a name's own blanks stay.
TEST_F(SubsetRefListTest, AFormulaIsReadSpacedAsTheWriterSpacesIt)
{
    SubsetRefList refs(*base);
    const std::string text = "sn\tA\nsN\tNo such\nsN\tB\nsf\t ( No such | B ) & B\n";
    TextReader reader(text.data(), int64_t(text.size()));
    while (reader.ReadLine())
        EXPECT_TRUE(refs.ReadKeyLine(reader));
    EXPECT_EQ(reader.FirstLineNotANumber(), 0);
    EXPECT_EQ(WriteRefs(refs), "sn\tA\nsN\tNo such\nsN\tB\nsf\t(No such|B)&B\n");
}

// Found by fuzzing: a name holding a NUL byte was looked for whole but made up to the NUL (each such
// line made one more subset), and one made with a blank before the NUL lost the blank when read back;
// either way the definition read back held other subsets. A formula, a key pattern and the stamp
// texts kept that blank too (found by FuzzAnalysisTemplates), so a definition did not read back to
// itself.
TEST_F(SubsetRefListTest, ANameIsTakenAsItsWrittenLineReadsBack)
{
    SubsetRefList refs(*base);
    const char text[] = "sn\tA\0x\nsn\tA \0y\nsN\tB\0z\nsN\tB \0w\nsk\tK \0k\nsc\tD \0d\tU \0u\nsf\tF \0f\n";
    ReadRefs(refs, std::string(text, sizeof text - 1));
    ASSERT_EQ(refs.Count(), 1);
    const std::string written = WriteRefs(refs);
    EXPECT_EQ(written, "sn\tA\nsN\tB\nsk\tK\nsc\tD\tU\nsf\tF\n");
    SubsetRefList again(*base);
    ReadRefs(again, written);
    EXPECT_EQ(WriteRefs(again), written);
}

// Only the subsets that a selection's subset condition names are stored for it.
TEST_F(SubsetRefListTest, BuildUsedByTakesTheSubsetsASelectionNames)
{
    SubsetList& global = base->Subsets();
    for (const char* name : {"North", "South", "West"}) {
        Subset* subset = global.CreateSubset(name);
        subset->CreateSelection("A")->Apply();
        subset->SetFormulaText("A");
    }
    SelectionTexts texts(*base);
    texts.SetSubsetText("North|West");
    Selection selection(*base, nullptr);
    selection.ApplyTexts(texts);
    SubsetRefList refs(*base);
    refs.BuildUsedBy(global, selection);
    ASSERT_EQ(refs.Count(), 2);
    EXPECT_STREQ(refs.At(0)->GetName(), "North");
    EXPECT_STREQ(refs.At(1)->GetName(), "West");
}

}  // namespace
}  // namespace vek
