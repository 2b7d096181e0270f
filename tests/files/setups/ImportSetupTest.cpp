// Import setups and dimension import setups: their sections read, old forms, and written back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/format/BaseFileRecord.h"
#include "files/basefiles/BaseFiles.h"
#include "files/setups/DimImportSetup.h"
#include "files/setups/ImportSetup.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

// The settings read from section lines (joined by CR); the context says how old the file is.
ImportSetupSettings ReadLines(const std::vector<std::string>& lines, SetupReadContext context = {})
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\r';
    TextReader reader(text.data(), int64_t(text.size()));
    ImportSetupSettings settings;
    ReadImportSetupLines(reader, settings, context);
    return settings;
}

std::vector<std::string> WrittenLines(const ImportSetupSettings& settings)
{
    TextWriter writer;
    writer.SetLineEndChar('\n');
    WriteImportSetupLines(writer, settings, nullptr);
    std::vector<std::string> lines;
    std::string_view text = writer.BufferedBytes();
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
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

TEST_F(ImportSetupTest, SectionLinesReadAsTheirKeysSay)
{
    struct Row {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> written;  // the keyed lines the settings write back
    };
    const Row rows[] = {
        {"signed 8-bit terminator", {"T\t-3"}, {"A\tUTF-8", "CC", "PX", "T\t253"}},
        {"skip records out of range", {"RX\t1000", "RC\t0", "RL\t100"}, {"A\tUTF-8", "CC", "PX"}},
        {"records in range", {"RX\t999", "RC\t99", "RL\t2"}, {"A\tUTF-8", "CC", "PX", "RC\t99", "RL\t2", "RX\t999"}},
        {"joined fields", {"LT\tF3\t+\tF4\tS-"}, {"A\tUTF-8", "CC", "PX", "LT\tF3\t+\tF4\tS-"}},
        {"a first part of only a suffix", {"LT\tS-\t+\tF2"}, {"A\tUTF-8", "CC", "PX", "LT\tF2"}},
        {"a later part of only a suffix", {"LT\tF1\tS-\t+\tS/"}, {"A\tUTF-8", "CC", "PX", "LT\tF1\tS-/"}},
        {"a character after +", {"LT\tF1\t+32\tF2"}, {"A\tUTF-8", "CC", "PX", "LT\tF1\tS \t+\tF2"}},
        {"lookup by code", {"L3\tF1", "ZS3\tC"}, {"A\tUTF-8", "CC", "PX", "L3\tF1", "ZS3\tC"}},
        {"unknown lookup letter", {"L3\tF1", "ZS3\tX"}, {"A\tUTF-8", "CC", "PX", "L3\tF1"}},
        {"old encoding letter", {"AM"}, {"A\tMacRoman", "CC", "PX"}},
        {"date format", {"M\tD/M/Y"}, {"A\tUTF-8", "CC", "PX", "M\tD/M/Y"}},
        {"old amount column", {"LV1\tF4", "V\t-1\t2"}, {"A\tUTF-8", "CC", "PX", "LVA\tF4", "V\t-1\t2"}},
        {"empty line-field records dropped", {"-", "-", "L2\tF1", "-"}, {"A\tUTF-8", "CC", "PX", "L2\tF1"}},
        {"a Linefields block is a record", {"L2\tF1", "## Linefields", "L2\tF2"}, {"A\tUTF-8", "CC", "PX", "L2\tF1", "-", "L2\tF2"}},
        {"old card text continuation", {"LT\tF1", "Lt\tF2"}, {"A\tUTF-8", "CC", "PX", "LT\tF1\tS \t+\tF2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WrittenLines(ReadLines(row.lines)), row.written);
    }
    // The host-lookup mark of old files turns every not-found action of every record to "H".
    ImportSetupSettings marked = ReadLines({"L2\tF1", "-", "L3\tF2", "ZN3\tC", "H"});
    ASSERT_EQ(marked.lineFields.size(), 2u);
    for (const LineFields& record : marked.lineFields) {
        for (NotFoundAction action : record.notFound)
            EXPECT_EQ(action, NotFoundAction::HostAsCode);
    }
}

// A setup line whose value cannot be taken as written is told with 3854 when the base is read and
// passed over whole: the setup keeps what it had. Regression rows: "V 1.2.3" made the factor 12.3,
// "V abc" and "A UTF-9" were ignored in silence, "S 999" was taken, "L2 F0" and "L2 Fx" dropped the
// dimension's field, "LVZ" fed column A, and an amount's constant that is no amount a base holds
// ("T abc", "T 1e301") was imported as 0.
TEST_F(ImportSetupTest, KeysThatCannotBeTakenAsWrittenAreToldAndPassedOver)
{
    const char* const lines[] = {
        "V\t1.2.3", "V\tabc",   "V\t2\tx",   "A\tUTF-9", "S\t999",     "S\t48",       "T\t65",
        "D\t101",   "L2\tF0",   "L2\tFx",     "L2\tB0",   "L2\tF1\tQ1", "LT\tF1\t+x", "LVZ\tF1",
        "LVY\tF1",  "LVA\tF1\tTabc", "LVA\tT12x5", "LVB\tF2\tT1e301",
    };
    const std::vector<std::string> defaults = {"A\tUTF-8", "CC", "PX", "L2\tF9"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // The setup alone: the line is passed over and nothing of it taken.
        std::vector<std::string> passedOver;
        SetupReadContext context;
        context.passedOver = [&](std::string_view text) { passedOver.emplace_back(text); };
        EXPECT_EQ(WrittenLines(ReadLines({"L2\tF9", line}, context)), defaults);
        EXPECT_EQ(passedOver, std::vector<std::string>{line});
        // In a base file: told with its number and line.
        messages.codes.clear();
        messages.texts.clear();
        const std::string path = folder.Write(
            "setup.vkx", test::TextBase({"##VEK-Text\t121122", "", "##ImportSetup\tS", "L2\tF9", line, "", "##End"}));
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(path), nullptr, 0));
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(messages.codes, std::vector<int32_t>{message::kSetupLinePassedOver});
        ASSERT_FALSE(messages.texts.empty());
        EXPECT_NE(messages.texts[0].find("Line 5 "), std::string::npos) << messages.texts[0];
    }
    // What is written as it should be is taken.
    EXPECT_EQ(WrittenLines(ReadLines({"S\t124", "V\t2.5\t-1", "LVB\tF1\t+\tF2", "A\tISO-8859-1", "LVC\tF3\tT(12.50)"})),
              (std::vector<std::string>{"A\tISO-8859-1", "CC", "PX", "S\t124", "LVB\tF1\t+\tF2", "LVC\tF3\tT(12.50)",
                                        "V\t2.5\t-1"}));
}

// A base file of this version holds what this version's writer wrote: a setup line that a save
// would write otherwise or not at all is told with 9060 and its line once the section is read, and
// the base is read all the same. Regression rows: each came back changed, or was gone, in silence.
// A file of an older version is read in its own forms, without a word.
TEST_F(ImportSetupTest, LinesASaveWouldNotWriteBackAreTold)
{
    struct Row {
        const char* name;
        const char* marker;
        std::vector<std::string> lines;  // the first is line 4
        std::vector<int64_t> told;
    };
    const Row rows[] = {
        {"as the writer writes them", "##ImportSetup\tX", {"A\tUTF-8", "CC", "PX", "S\t59", "L2\tF1", "LVA\tF2", "V\t2"}, {}},
        {"an 8-bit code written as signed", "##ImportSetup\tX", {"A\tUTF-8", "S\t-44"}, {5}},
        {"an encoding line without a name", "##ImportSetup\tX", {"A", "CC"}, {4}},
        {"an old encoding letter", "##ImportSetup\tX", {"AM"}, {4}},
        {"a key given twice", "##ImportSetup\tX", {"A\tUTF-8", "PX", "PX"}, {6}},
        {"a definition given twice keeps the last", "##ImportSetup\tX", {"L2\tF1", "L2\tF2"}, {4}},
        {"two keys of one setting", "##ImportSetup\tX", {"CB", "CC"}, {4}},
        {"defaults stated", "##ImportSetup\tX", {"T\t13", "RC\t1", "M\tYYMMDD"}, {4, 5, 6}},
        {"a host mark", "##ImportSetup\tX", {"L2\tF1", "H"}, {5}},
        {"an empty line-field record", "##ImportSetup\tX", {"L2\tF1", "-", "-", "L2\tF2"}, {6}},
        {"a factor of 1 beyond the columns", "##ImportSetup\tX", {"LVA\tF1", "V\t2\t1"}, {5}},
        {"a factor in another form", "##ImportSetup\tX", {"LVA\tF1", "V\t2.50"}, {5}},
        {"definition items in another order", "##ImportSetup\tX", {"LT\tB2\tF1"}, {4}},
        {"a key by its leading letters", "##DimImport\t2", {"CBX", "NC"}, {4}},
        {"a structure field its mode does not use", "##DimImport\t2", {"MC", "LP\tF4"}, {5}},
        {"a mode given twice", "##DimImport\t2", {"rR", "rW"}, {4}},
    };
    for (const char* version : {"121122", "050101"}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " in a file of " + version);
            std::string text = test::TextBase({std::string("##VEK-Text\t") + version, "", row.marker});
            for (const std::string& line : row.lines)
                text += line + '\r';
            text += "\r##End\r";
            messages.codes.clear();
            messages.texts.clear();
            std::unique_ptr<Base> base(OpenBaseFile(FilePath(folder.Write("told.vkx", text)), nullptr, 0));
            ASSERT_NE(base, nullptr);
            const std::vector<int64_t> told = version == std::string("121122") ? row.told : std::vector<int64_t>{};
            ASSERT_EQ(messages.codes, std::vector<int32_t>(told.size(), message::kSetupLineNotAsWritten));
            for (size_t i = 0; i < told.size(); ++i) {
                EXPECT_NE(messages.texts[i].find("Line " + std::to_string(told[i]) + " of"), std::string::npos)
                    << messages.texts[i];
            }
        }
    }
}

TEST_F(ImportSetupTest, OldFilesReadInTheirOwnForms)
{
    SetupReadContext old;
    old.oldDropControl = true;
    EXPECT_FALSE(ReadLines({"A\tUTF-8"}, old).dropControlChars);
    EXPECT_TRUE(ReadLines({"A\tUTF-8", "PX"}, old).dropControlChars);
    old.oldFieldForm = true;
    ImportSetupSettings settings = ReadLines({"LT\t3\t2\t9999\tconstant"}, old);
    const FieldSpec& part = settings.fields[ImportSetupSettings::CardText].parts.at(0);
    EXPECT_EQ(part.field, 3);
    EXPECT_EQ(part.begin, 2);
    EXPECT_EQ(part.end, 0);  // out of range: not taken
    EXPECT_EQ(part.text, "constant");
}

TEST_F(ImportSetupTest, DimensionImportSetupsKeepWhatTheirModesUse)
{
    Base base(FilePath("/d.vkx"), 0);
    DimImportSetup setup(base, 0);
    const std::string text = "RP\tP\rMC\rLP\tF4\rT\t-3\rS\t300\r";
    TextReader reader(text.data(), int64_t(text.size()));
    setup.Read(reader);
    EXPECT_EQ(setup.Settings().rpValue, 9);
    EXPECT_TRUE(setup.Settings().structureField.IsEmpty());  // dropped with mode "C"
    EXPECT_EQ(setup.Settings().terminator, 253);
    EXPECT_EQ(setup.Settings().separator, 9);  // 300 is no 8-bit code
    TextWriter writer;
    writer.SetLineEndChar('\n');
    setup.Write(writer);
    EXPECT_NE(writer.BufferedBytes().find("\nRP\tP\n"), std::string_view::npos);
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

// A base with setups of every kind saves back byte for byte; a line of a setup that is not
// understood is reported with the file and the line.
TEST_F(ImportSetupTest, BasesWithSetupsSaveBackByteForByte)
{
    std::string fixture = std::string(VEK_SOURCE_DIR) + "/tests/fixtures/textimport/setups.vkx";
    std::string original = ScratchFolder::ReadFileBytes(fixture);
    Base* base = OpenBaseFile(FilePath(fixture), nullptr, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(BaseFileRecord::Of(*base).ImportSetups().Count(), 7);
    ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("saved.vkx")), nullptr));
    EXPECT_EQ(folder.Read("saved.vkx"), original);
    EXPECT_TRUE(messages.codes.empty());

    std::string damaged = folder.Write("damaged.vkx", test::TextBase({"##VEK-Text\t121122", "", "##ImportSetup\tX",
                                                                     "A\tUTF-8", "QQ\tstrange", "ZF2\t9", "", "##End"}));
    Base* other = OpenBaseFile(FilePath(damaged), nullptr, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(messages.codes, (std::vector<int32_t>{message::kSetupLinePassedOver, message::kSetupLinePassedOver}));
    EXPECT_NE(messages.texts.at(0).find("Line 5 of"), std::string::npos) << messages.texts.at(0);
    EXPECT_NE(BaseFileRecord::Of(*other).ImportSetups().Find("X"), nullptr);
}

}  // namespace
}  // namespace vek
