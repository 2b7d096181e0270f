// Import setups and dimension import setups: their sections in the writer's form, the spellings their
// keys take, lines kept as written, old forms, and a setup that is not run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/format/BaseFileRecord.h"
#include "files/basefiles/BaseFiles.h"
#include "files/setups/DimImportSetup.h"
#include "files/setups/ImportSetup.h"
#include "files/textimport/TextImport.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\r';
    return text;
}

// The settings read from section lines; the context says how old the file is. The reader's notes of
// lines not taken as written go to `notes`.
ImportSetupSettings ReadLines(const std::vector<std::string>& lines, SetupReadContext context = {},
                              std::vector<NotAsWrittenNote>* notes = nullptr)
{
    const std::string text = Joined(lines);
    TextReader reader(text.data(), int64_t(text.size()));
    ImportSetupSettings settings;
    ReadImportSetupLines(reader, settings, context);
    if (notes != nullptr)
        *notes = reader.NotesNotAsWritten();
    return settings;
}

std::vector<std::string> WrittenLines(const ImportSetupSettings& settings, const Base* base = nullptr)
{
    TextWriter writer;
    writer.SetLineEndChar('\n');
    WriteImportSetupLines(writer, settings, base);
    std::vector<std::string> lines;
    std::string_view text = writer.BufferedBytes();
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines a setup keeps, its own first, then each record's.
std::vector<std::string> KeptLines(const ImportSetupSettings& settings)
{
    std::vector<std::string> kept = settings.keptLines;
    for (const LineFields& record : settings.lineFields)
        kept.insert(kept.end(), record.keptLines.begin(), record.keptLines.end());
    return kept;
}

// What the settings hold besides their kept lines.
ImportSetupSettings WithoutKeptLines(ImportSetupSettings settings)
{
    settings.keptLines.clear();
    for (LineFields& record : settings.lineFields)
        record.keptLines.clear();
    return settings;
}

// A dimension import setup's section text read into the setup (the marker line first); its notes.
std::vector<NotAsWrittenNote> ReadDimSection(DimImportSetup& setup, const std::string& text)
{
    TextReader reader(text.data(), int64_t(text.size()));
    EXPECT_TRUE(reader.ReadLine());
    setup.Read(reader);
    return reader.NotesNotAsWritten();
}

std::string WrittenDimSection(const DimImportSetup& setup)
{
    TextWriter writer;
    setup.Write(writer);
    return std::string(writer.BufferedBytes());
}

class ImportSetupTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override
    {
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
    }

    ScratchFolder folder;
    test::MessageLog messages;
};

TEST_F(ImportSetupTest, DefaultsWriteTheShortestForm)
{
    EXPECT_EQ(WrittenLines(ImportSetupSettings()), (std::vector<std::string>{"A\tUTF-8", "CC", "PX"}));
    Base base(FilePath("/d.vkx"), 0);
    DimImportSetup setup(base, 3);
    TextWriter writer;
    writer.SetLineEndChar('\n');
    setup.Write(writer);
    EXPECT_EQ(writer.BufferedBytes(), "##DimImport\t4\nA\tUTF-8\nCC\nPX\nrX\nHW\nMC\nNC\nLC\tF1\nLT\tF2\nLH\tF3\n\n");
}

// A section written line for line in the writer's form reads into the values its lines say, with
// nothing noted, and is written back byte for byte: "LZ" and an "LV" line for each of the base's
// two value columns in every record, even where they hold no definition.
TEST_F(ImportSetupTest, SectionsInTheWritersFormComeBackByteForByte)
{
    Base base(FilePath("/d.vkx"), 0);
    base.SetValueCount(2);
    const std::vector<std::string> every = {
        "FX",       "A\tISO-8859-1", "CB",         "PI",         "PS\t#",     "T\t10",      "S\t59",
        "D\t44",    "RC\t2",         "RL\t3",      "RX\t1",      "CF\tab",    "CT\tcd",     "CS\t*",
        "CR\tU",    "CN\tL",         "M\tD/M/Y",   "LX\tF1",     "LC\tF1\tTH", "LL\tF1\tTL", "LI\tF2",
        "LT\tF3\tS-\t+\tF4", "LN\tB1\tE5", "Lc\tF6", "Lm\tF7", "Le\tF8", "La\tF9", "L1\tF10",
        "L2\tF11\tB2", "LZ\tF12", "LVA\tF13", "LVB", "V\t2\t-1", "ZK", "ZC\tS", "ZF2\t4", "ZN2\tH",
        "ZS2\tC",   "-",             "L2\tT2640",  "LZ",         "LVA\tF14",  "LVB\tF15"};
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{"A\tUTF-8", "CC", "PX"}, std::vector<std::string>{"A\tUTF-8", "CC", "PX", "L2\tF1", "LZ", "LVA", "LVB"}, every}) {
        SCOPED_TRACE(lines.size());
        std::vector<NotAsWrittenNote> notes;
        const ImportSetupSettings settings = ReadLines(lines, {}, &notes);
        EXPECT_TRUE(notes.empty());
        EXPECT_FALSE(settings.HoldsKeptLines());
        EXPECT_EQ(WrittenLines(settings, &base), lines);
    }
    const ImportSetupSettings settings = ReadLines(every);
    EXPECT_TRUE(settings.fixedPositions);
    EXPECT_EQ(settings.separator, ';');
    EXPECT_EQ(settings.decimalChar, ',');
    EXPECT_EQ(settings.recordsPerLine, 3);
    EXPECT_EQ(settings.dateFormat, 7);
    EXPECT_EQ(settings.cardNoteCase, 3);
    ASSERT_EQ(settings.lineFields.size(), 2u);
    EXPECT_EQ(settings.lineFields[0].dimensions[1].parts.at(0).begin, 2);
    EXPECT_EQ(settings.lineFields[0].factors[1], -1.0);
    EXPECT_TRUE(settings.lineFields[0].keepZeroLines);
    EXPECT_EQ(settings.lineFields[0].zeroPad[1], 4);
    EXPECT_EQ(settings.lineFields[0].lookup[1], ComponentLookup::ByCode);
    EXPECT_TRUE(settings.lineFields[1].lineText.IsEmpty());
    EXPECT_EQ(settings.lineFields[1].amounts[1].parts.at(0).field, 15);

    // A dimension import setup at its defaults and away from them.
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{"##DimImport\t2", "A\tUTF-8", "CC", "PX", "rX", "HW", "MC", "NC", "LC\tF1", "LT\tF2",
                                   "LH\tF3", ""},
          std::vector<std::string>{"##DimImport\t2", "FX", "A\tMacRoman", "CB", "PI", "PS\t-", "T\t10", "S\t59",
                                   "RX\t2", "RP\tP", "RF\t4", "rR", "HC", "CF\tab", "CT\tcd", "CS\t*", "ML", "NT",
                                   "LC\tF1\tB2", "LT\tF2", "LH", "LP\tF4", ""}}) {
        SCOPED_TRACE(lines.size());
        DimImportSetup setup(base, 1);
        EXPECT_TRUE(ReadDimSection(setup, Joined(lines)).empty());
        EXPECT_TRUE(setup.Settings().keptLines.empty());
        EXPECT_EQ(WrittenDimSection(setup), Joined(lines));
    }
}

// Every other spelling the keys take reads to the value of the writer's form, with nothing noted: a
// default stated, an old encoding letter or amount column, the items of a part in another order, a
// character after "+", a part of only a suffix, the old card text continuation.
TEST_F(ImportSetupTest, SpellingsReadToTheValueOfTheWritersForm)
{
    struct Row {
        std::vector<std::string> spelling;
        std::vector<std::string> form;
    };
    const Row rows[] = {
        {{"T\t13", "S\t9", "D\t46", "RC\t1", "RL\t1", "RX\t0", "M\tYYMMDD"}, {}},
        {{"FV", "CC", "PX", "CR\t-", "CN\t-"}, {}},
        {{"T\t-3"}, {"T\t253"}},
        {{"AM"}, {"A\tMacRoman"}},
        {{"A7"}, {"A\tSysPage"}},
        {{"L2\tF1", "LZ", "LVA", "ZS2\tH", "ZN2\t-", "ZC\t-", "V\t1"}, {"L2\tF1"}},
        {{"LV1\tF4"}, {"LVA\tF4"}},
        {{"LVA\tF1", "V\t\t2"}, {"LVA\tF1", "V\t1\t2"}},
        {{"LT\tB2\tF1"}, {"LT\tF1\tB2"}},
        {{"LT\tF1\t+32\tF2"}, {"LT\tF1\tS \t+\tF2"}},
        {{"LT\tF1\tS-\t+\tS/"}, {"LT\tF1\tS-/"}},
        {{"LT\tF1", "Lt\tF2"}, {"LT\tF1\tS \t+\tF2"}},
        {{"L2\tF1\t\t"}, {"L2\tF1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.spelling.front());
        std::vector<NotAsWrittenNote> spellingNotes;
        std::vector<NotAsWrittenNote> formNotes;
        const ImportSetupSettings spelled = ReadLines(row.spelling, {}, &spellingNotes);
        const ImportSetupSettings written = ReadLines(row.form, {}, &formNotes);
        EXPECT_TRUE(spellingNotes.empty());
        EXPECT_TRUE(formNotes.empty());
        EXPECT_TRUE(spelled == written);
    }
    // The host-lookup mark of old files turns every not-found action of every record to "H".
    ImportSetupSettings marked = ReadLines({"L2\tF1", "-", "L3\tF2", "ZN3\tC", "H"});
    ASSERT_EQ(marked.lineFields.size(), 2u);
    for (const LineFields& record : marked.lineFields) {
        for (NotFoundAction action : record.notFound)
            EXPECT_EQ(action, NotFoundAction::HostAsCode);
    }
    EXPECT_TRUE(ReadLines(WrittenLines(marked)) == marked);
}

// A setup line whose value cannot be taken as written is noted at its line with why, changes nothing
// and is kept: written back as it stood (at the end of its record, or of the setup), and read again
// the same. Regression rows: "V 1.2.3" made the factor 12.3, "V abc" and "A UTF-9" were ignored in
// silence, "S 999" was taken, "L2 F0" and "L2 Fx" dropped the dimension's field, "LVZ" fed column A,
// an amount's constant that is no amount a base holds ("T abc", "T 1e301") was imported as 0; then
// each line a save would not write back as it stood was told and dropped at the next save.
TEST_F(ImportSetupTest, LinesNotTakenAsWrittenAreNotedAndKept)
{
    struct Row {
        const char* before;  // a line taken first, or ""
        const char* line;
        NotAsWritten why;
    };
    const Row rows[] = {
        {"", "RX\t1000", NotAsWritten::value},
        {"", "RX\t01", NotAsWritten::value},
        {"", "RC\t0", NotAsWritten::value},
        {"", "RL\t100", NotAsWritten::value},
        {"", "V\t1.2.3", NotAsWritten::value},
        {"", "V\tabc", NotAsWritten::value},
        {"", "V\t2\tx", NotAsWritten::value},
        {"", "V\t1e301", NotAsWritten::value},  // regression: beyond what a base holds, taken in silence
        {"", "V", NotAsWritten::value},
        {"", "A\tUTF-9", NotAsWritten::value},
        {"", "A\tutf-8", NotAsWritten::value},
        {"", "AM\tUTF-8", NotAsWritten::value},
        {"", "A", NotAsWritten::value},
        {"", "S\t999", NotAsWritten::value},
        {"", "S\t48", NotAsWritten::value},
        {"", "T\t65", NotAsWritten::value},
        {"", "T\t013", NotAsWritten::value},
        {"", "D\t101", NotAsWritten::value},
        {"", "M\tD/M/Yx", NotAsWritten::value},
        {"", "CR\tX", NotAsWritten::value},
        {"", "CR\tUL", NotAsWritten::value},
        {"", "PS", NotAsWritten::value},
        {"", "CF\t", NotAsWritten::value},
        {"", "L2\tF0", NotAsWritten::value},
        {"", "L2\tFx", NotAsWritten::value},
        {"", "L2\tB0", NotAsWritten::value},
        {"", "L2\tF1\tQ1", NotAsWritten::value},
        {"", "L2\tF1\tF2", NotAsWritten::value},
        {"", "LT\tF1\t+x", NotAsWritten::value},
        {"", "LT\tF1\t\tS-", NotAsWritten::value},
        {"", "LT\t+\tF1", NotAsWritten::value},
        {"", "LT\tF1\t+", NotAsWritten::value},
        {"", "LT\tT", NotAsWritten::value},
        {"", "LT", NotAsWritten::value},
        {"", "L3", NotAsWritten::value},
        {"", "L02\tF1", NotAsWritten::value},
        {"", "L33\tF1", NotAsWritten::value},
        {"", "LVZ\tF1", NotAsWritten::value},
        {"", "LVY\tF1", NotAsWritten::value},
        {"", "LVA\tF1\tTabc", NotAsWritten::value},
        {"", "LVA\tT12x5", NotAsWritten::value},
        {"", "LVB\tF2\tT1e301", NotAsWritten::value},
        {"", "ZS2\tX", NotAsWritten::value},
        {"", "ZS2\tCT", NotAsWritten::value},
        {"", "ZF2\t9", NotAsWritten::value},
        {"", "ZF2\t04", NotAsWritten::value},
        {"", "ZF02\t4", NotAsWritten::value},
        {"", "ZN33\tC", NotAsWritten::value},
        {"", "Lt\tF3", NotAsWritten::value},  // regression: joined to no card text, its blank was lost
        {"LT\tF1\tS-\t+\tF2", "Lt\tF3", NotAsWritten::value},  // regression: it took the place of "+ F2"
        {"", "QQ\tstrange", NotAsWritten::unknownKey},
        {"", "CBX", NotAsWritten::unknownKey},
        {"", "fx", NotAsWritten::unknownKey},
        {"", "CC\tx", NotAsWritten::extraField},
        {"", "ZK\tx", NotAsWritten::extraField},
        {"", "H\tx", NotAsWritten::extraField},
        {"", "-\tx", NotAsWritten::extraField},
        {"", "L2\tF1", NotAsWritten::givenTwice},
        {"CB", "CC", NotAsWritten::givenTwice},
        {"LVA\tF1", "LV1\tF2", NotAsWritten::givenTwice},
        {"M\tY/M/D", "M\tD/M/Y", NotAsWritten::givenTwice},
        {"ZS2\tC", "ZS2\tT", NotAsWritten::givenTwice},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        std::vector<std::string> lines = {"L2\tF9"};
        if (*row.before != 0)
            lines.emplace_back(row.before);
        const ImportSetupSettings expected = ReadLines(lines);
        lines.emplace_back(row.line);
        std::vector<NotAsWrittenNote> notes;
        const ImportSetupSettings settings = ReadLines(lines, {}, &notes);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].line, int64_t(lines.size()));
        EXPECT_EQ(notes[0].why, row.why);
        EXPECT_TRUE(WithoutKeptLines(settings) == expected);
        EXPECT_EQ(KeptLines(settings), std::vector<std::string>{row.line});
        const std::vector<std::string> written = WrittenLines(settings);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back(), row.line);
        std::vector<NotAsWrittenNote> again;
        EXPECT_TRUE(ReadLines(written, {}, &again) == settings);
        EXPECT_EQ(again.size(), 1u);
    }
}

// A setting stated at what the writer leaves out, then given again: the second, kept alone after the
// record, would be the first at the next open and set what the first had not. Both are kept in their
// order, and a save reads back to the same settings. Regression: "V 1" then "V 100" read back as a
// factor of 100.
TEST_F(ImportSetupTest, ASettingLeftOutAtItsDefaultAndGivenAgainKeepsBothLines)
{
    const std::vector<std::vector<std::string>> cases = {
        {"L2\tF1", "V\t1", "V\t100"},
        {"T\t13", "L2\tF1", "T\t10"},
        {"RX\t0", "RX\t2", "L2\tF1"},
        {"FV", "L2\tF1", "FX"},
    };
    for (const std::vector<std::string>& lines : cases) {
        SCOPED_TRACE(lines[1]);
        std::vector<NotAsWrittenNote> notes;
        const ImportSetupSettings settings = ReadLines(lines, {}, &notes);
        EXPECT_EQ(notes.size(), 2u);
        EXPECT_TRUE(WithoutKeptLines(settings) == ReadLines({"L2\tF1"}));
        const std::vector<std::string> written = WrittenLines(settings);
        std::vector<NotAsWrittenNote> again;
        EXPECT_TRUE(ReadLines(written, {}, &again) == settings);
        EXPECT_EQ(WrittenLines(ReadLines(written)), written);
    }
    Base base(FilePath("/d.vkx"), 0);
    DimImportSetup setup(base, 0);
    ASSERT_EQ(ReadDimSection(setup, "##DimImport\t1\rS\t9\rS\t59\r").size(), 2u);
    EXPECT_EQ(setup.Settings().separator, 9);
    const std::string written = WrittenDimSection(setup);
    DimImportSetup copy(base, 0);
    EXPECT_EQ(ReadDimSection(copy, written).size(), 2u);
    EXPECT_EQ(WrittenDimSection(copy), written);
}

// The writer writes "-" only between two records it writes: one before an empty record, or before
// the first record written, and the clipboard's "## Linefields" in a section, are noted and kept.
TEST_F(ImportSetupTest, RecordSeparatorsTheWriterWouldNotWriteAreKept)
{
    struct Row {
        std::vector<std::string> lines;
        std::vector<int64_t> noted;
        size_t records;
    };
    const Row rows[] = {
        {{"L2\tF1", "-", "L2\tF2"}, {}, 2},
        {{"L2\tF1", "-", "-", "L2\tF2"}, {2}, 2},  // the "-" that starts the empty record
        {{"-", "L2\tF1"}, {1}, 1},
        {{"L2\tF1", "-"}, {2}, 1},
        {{"L2\tF1", "## Linefields", "L2\tF2"}, {2}, 2},
        // A record that holds only a kept line is kept with it.
        {{"L2\tF1", "-", "ZS2\tX"}, {3}, 2},
        // A record with no field is dropped, and what its lines set with it: they are noted and kept.
        {{"L2\tF1", "-", "V\t100"}, {2, 3}, 1},
        {{"ZK", "ZS2\tC"}, {1, 2}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Joined(row.lines));
        std::vector<NotAsWrittenNote> notes;
        const ImportSetupSettings settings = ReadLines(row.lines, {}, &notes);
        std::vector<int64_t> noted;
        for (const NotAsWrittenNote& note : notes)
            noted.push_back(note.line);
        EXPECT_EQ(noted, row.noted);
        EXPECT_EQ(settings.lineFields.size(), row.records);
        std::vector<NotAsWrittenNote> again;
        EXPECT_TRUE(ReadLines(WrittenLines(settings), {}, &again) == settings);
        EXPECT_EQ(again.size(), row.noted.size());
    }
}

// A first part of only a suffix follows nothing: the rest of the definition is taken, and the line
// is noted and kept, since its suffix would be lost.
TEST_F(ImportSetupTest, ASuffixThatFollowsNothingIsToldAndKept)
{
    std::vector<NotAsWrittenNote> notes;
    const ImportSetupSettings settings = ReadLines({"LT\tS-\t+\tF2"}, {}, &notes);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].why, NotAsWritten::value);
    const FieldDefinition& text = settings.fields[ImportSetupSettings::CardText];
    ASSERT_EQ(text.parts.size(), 1u);
    EXPECT_EQ(text.parts[0].field, 2);
    EXPECT_TRUE(text.parts[0].suffix.empty());
    EXPECT_EQ(settings.keptLines, std::vector<std::string>{"LT\tS-\t+\tF2"});
    EXPECT_TRUE(ReadLines(WrittenLines(settings)) == settings);
}

TEST_F(ImportSetupTest, OldFilesReadInTheirOwnForms)
{
    SetupReadContext old;
    old.oldDropControl = true;
    EXPECT_FALSE(ReadLines({"A\tUTF-8"}, old).dropControlChars);
    EXPECT_TRUE(ReadLines({"A\tUTF-8", "PX"}, old).dropControlChars);
    old.oldFieldForm = true;
    std::vector<NotAsWrittenNote> notes;
    ImportSetupSettings settings = ReadLines({"LT\t3\t2\t4095\tconstant"}, old, &notes);
    const FieldSpec& part = settings.fields[ImportSetupSettings::CardText].parts.at(0);
    EXPECT_EQ(part.field, 3);
    EXPECT_EQ(part.begin, 2);
    EXPECT_EQ(part.end, 4095);
    EXPECT_EQ(part.text, "constant");
    EXPECT_TRUE(notes.empty());
    // A number out of range is not taken, and the line is told and kept.
    settings = ReadLines({"LT\t3\t2\t9999\tconstant"}, old, &notes);
    EXPECT_EQ(settings.fields[ImportSetupSettings::CardText].parts.at(0).end, 0);
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_EQ(settings.keptLines, std::vector<std::string>{"LT\t3\t2\t9999\tconstant"});
}

// A structure field read under a mode that takes none ("C") is cleared, and its line told and kept;
// so is a code out of the section's 8-bit range.
TEST_F(ImportSetupTest, DimensionImportSetupsKeepWhatTheirModesUse)
{
    Base base(FilePath("/d.vkx"), 0);
    DimImportSetup setup(base, 0);
    const std::string text = "##DimImport\t1\rRP\tP\rMC\rLP\tF4\rT\t-3\rS\t300\r";
    const std::vector<NotAsWrittenNote> notes = ReadDimSection(setup, text);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].line, 6);  // "S 300"
    EXPECT_EQ(notes[1].line, 4);  // "LP F4", told once the mode is known
    EXPECT_EQ(setup.Settings().rpValue, 9);
    EXPECT_TRUE(setup.Settings().structureField.IsEmpty());
    EXPECT_EQ(setup.Settings().terminator, 253);
    EXPECT_EQ(setup.Settings().separator, 9);
    EXPECT_EQ(setup.Settings().keptLines, (std::vector<std::string>{"S\t300", "LP\tF4"}));
    const std::string written = WrittenDimSection(setup);
    EXPECT_NE(written.find("\rRP\tP\r"), std::string::npos);
    EXPECT_NE(written.find("\rS\t300\rLP\tF4\r\r"), std::string::npos) << written;
    DimImportSetup again(base, 0);
    EXPECT_EQ(ReadDimSection(again, written).size(), 2u);
    EXPECT_TRUE(again.Settings() == setup.Settings());
}

// A code, text or host field left empty stays empty through a save and a read: it is not taken for the
// missing key, which means the field's default (fields 1, 2 and 3).
TEST_F(ImportSetupTest, DimensionImportFieldsLeftEmptyReadBackEmpty)
{
    Base base(FilePath("/d.vkx"), 0);
    DimImportSetup setup(base, 0);
    const std::string text = "LC\tF1\rLT\t\rLH\r";
    TextReader reader(text.data(), int64_t(text.size()));
    setup.Read(reader);
    EXPECT_EQ(setup.Settings().codeField.parts.at(0).field, 1);
    EXPECT_TRUE(setup.Settings().textField.IsEmpty());
    EXPECT_TRUE(setup.Settings().hostField.IsEmpty());
    TextWriter writer;
    setup.Write(writer);
    const std::string written(writer.BufferedBytes());
    // The section's marker line comes first; the setup's lines follow it.
    TextReader again(written.data(), int64_t(written.size()));
    ASSERT_TRUE(again.ReadLine());
    DimImportSetup copy(base, 0);
    copy.Read(again);
    EXPECT_TRUE(copy.Settings() == setup.Settings());
    // An untouched setup keeps its defaults.
    DimImportSetup fresh(base, 1);
    TextWriter defaults;
    fresh.Write(defaults);
    const std::string defaultText(defaults.BufferedBytes());
    TextReader third(defaultText.data(), int64_t(defaultText.size()));
    ASSERT_TRUE(third.ReadLine());
    DimImportSetup read(base, 1);
    read.Read(third);
    EXPECT_TRUE(read.Settings() == fresh.Settings());
}

// A base with setups of every kind, written before the writers stated "LZ" and every "LV", opens
// without a word and saves back byte for byte but for those lines; a line of a setup that is not
// understood is noted at its line of the file.
TEST_F(ImportSetupTest, BasesWithSetupsSaveBackByteForByte)
{
    std::string fixture = std::string(VEK_SOURCE_DIR) + "/tests/fixtures/textimport/setups.vkx";
    std::string original = ScratchFolder::ReadFileBytes(fixture);
    Base* base = OpenBaseFile(FilePath(fixture), nullptr, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(BaseFileRecord::Of(*base).ImportSetups().Count(), 7);
    ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("saved.vkx")), nullptr));
    const std::string saved = folder.Read("saved.vkx");
    std::vector<std::string> lost;
    EXPECT_EQ(saved, test::WithSetupSectionsAsSaved(original, saved, lost));
    EXPECT_TRUE(lost.empty()) << lost.front();
    EXPECT_TRUE(messages.codes.empty());
    Base* again = OpenBaseFile(FilePath(folder.Path("saved.vkx")), nullptr, 0);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(SaveBaseToPath(*again, FilePath(folder.Path("again.vkx")), nullptr));
    EXPECT_EQ(folder.Read("again.vkx"), saved);

    const std::string damaged = Joined({"##ImportSetup\tX", "A\tUTF-8", "QQ\tstrange", "ZF2\t9", "", "##End"});
    ImportSetupList list(nullptr);
    TextReader reader(damaged.data(), int64_t(damaged.size()));
    ASSERT_TRUE(reader.ReadLine() && reader.NextField());
    ImportSetup* setup = list.ReadSection(reader, SetupReadContext{});
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(reader.NotesNotAsWritten().size(), 2u);
    EXPECT_EQ(reader.NotesNotAsWritten()[0].line, 3);
    EXPECT_EQ(reader.NotesNotAsWritten()[1].line, 4);
    EXPECT_EQ(KeptLines(setup->Settings()), (std::vector<std::string>{"QQ\tstrange", "ZF2\t9"}));
}

// An import setup that keeps a line it could not read is not run: the import is refused before the
// file is read, naming the setup and the line, and the base is left as it was.
TEST_F(ImportSetupTest, ASetupThatKeepsALineIsNotRun)
{
    const std::string basePath = folder.Write(
        "one.vkx", test::TextBase({"##VEK-Text\t121122", "", "##ImportSetup\tOnly", "T\t10", "S\t44", "L2\tF1",
                                   "LVA\tF2", "", "##End"}));
    Base* base = OpenBaseFile(FilePath(basePath), nullptr, 0);
    ASSERT_NE(base, nullptr);
    ImportSetupList& setups = BaseFileRecord::Of(*base).ImportSetups();
    const std::string section = Joined({"##ImportSetup\tKept", "T\t10", "S\t44", "L2\tF1", "LVA\tF2", "ZS2\tX"});
    TextReader reader(section.data(), int64_t(section.size()));
    ASSERT_TRUE(reader.ReadLine() && reader.NextField());
    const ImportSetup* kept = setups.ReadSection(reader, SetupReadContext{});
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(kept->Settings().HoldsKeptLines());
    base->SetModified(false);

    const FilePath data(folder.Write("data.txt", "1910,5\n3010,-5\n"));
    EXPECT_FALSE(ImportTextFileWithUndo(*base, data, *kept));
    ASSERT_TRUE(IsErrorPending());
    const Message& message = GetPendingError().message;
    EXPECT_EQ(message.code, message::kImportSetupNotAsWritten);
    ASSERT_GE(message.textCount, 2);
    EXPECT_STREQ(message.texts[0], "Kept");
    EXPECT_STREQ(message.texts[1], "ZS2 X");
    ClearError();
    EXPECT_EQ(base->LineCount(), 0);
    EXPECT_FALSE(base->IsModified());

    EXPECT_TRUE(ImportTextFileWithUndo(*base, data, *setups.Find("Only")));
    EXPECT_EQ(base->LineCount(), 2);
}

}  // namespace
}  // namespace vek
