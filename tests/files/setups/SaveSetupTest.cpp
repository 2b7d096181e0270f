// Tests of SaveSetup: sections in the writer's form, lines kept as written, name order, damaged input,
// changes, renames, checkpoints, and a setup that is not run.
#include "files/setups/SaveSetup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/commands/CommandInterpreter.h"
#include "files/format/BaseFileRecord.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

// The dispatch of the base-file reader for "##SaveSetup" sections: the section reader is called with
// the marker line current, and the line at which it stopped is looked at again. Other markers are
// recorded.
std::vector<std::string> ReadSections(SaveSetupList& list, const std::string& text)
{
    std::vector<std::string> otherMarkers;
    TextReader reader(text.data(), int64_t(text.size()));
    bool haveLine = reader.ReadLine();
    while (haveLine) {
        if (reader.NextField()) {
            std::string field(reader.Token(), size_t(reader.TokenLength()));
            if (field == "##SaveSetup") {
                list.ReadSection(reader);
                if (reader.LineStart() != nullptr)
                    continue;
            } else if (field.rfind("##", 0) == 0 || field.rfind("\xE2\x80\xA2", 0) == 0) {
                otherMarkers.push_back(field);
            }
        }
        haveLine = reader.ReadLine();
    }
    return otherMarkers;
}

std::string Written(const SaveSetupList& list)
{
    TextWriter writer;
    list.WriteSections(writer);
    return std::string(writer.BufferedBytes());
}

std::vector<std::string> Names(const SaveSetupList& list)
{
    std::vector<std::string> names;
    for (SaveSetup* setup = list.First(); setup != nullptr; setup = setup->Next())
        names.emplace_back(setup->GetName() != nullptr ? setup->GetName() : "(null)");
    return names;
}

// Lines ended by CR, as the writers end them.
std::string Lines(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += '\r';
    }
    return text;
}

// A section's marker and lines, read into the list as the base-file reader reads them; the reader's
// notes of lines not taken as written, each as its line (from 1, the marker's is 1) and why.
std::vector<NotAsWrittenNote> ReadSection(SaveSetupList& list, const std::string& text)
{
    TextReader reader(text.data(), int64_t(text.size()));
    EXPECT_TRUE(reader.ReadLine() && reader.NextField());
    EXPECT_NE(list.ReadSection(reader), nullptr);
    return reader.NotesNotAsWritten();
}

// The base whose dimensions 1 to 3 are in use: the writer writes their letters.
struct ThreeDimensionBase {
    ThreeDimensionBase()
    {
        base.SetUnattended(true);
        base.AddComponent(1, "3000", nullptr, nullptr);
        base.AddComponent(2, "P1", nullptr, nullptr);
        base.UpdateDimensionsInUse();
        base.SetupDimensionOrder();
    }
    Base base{FilePath(), 1};
};

std::string DefaultName()
{
    const char* text = LoadText(text::kSaveSetupName);
    return text != nullptr ? text : "";
}

TEST(SaveSetupTest, SectionsRoundTripInNameOrder)
{
    // The card selection's texts belong to a base with dimension 1 in use.
    Base base(FilePath(), 1);
    base.SetUnattended(true);
    base.AddComponent(1, "3000", nullptr, nullptr);
    base.UpdateDimensionsInUse();
    base.SetupDimensionOrder();
    SaveSetupList list(&base);
    auto* b = new SaveSetup(list, "b");
    b->Settings().SetFormat(kSaveFormatSie);
    b->Settings().SetSieText(SieText::RC, "Acme\nAB");
    b->Settings().SetSieDimension(1, kSieAccountDimension);
    new SaveSetup(list, "  A  ");
    auto* c = new SaveSetup(list, "c");
    c->Settings().SetSavesSection(SaveSection::Cards, false);
    ASSERT_TRUE(c->Settings().AddSelectionLine(base, "D2\t3000..3999"));
    c->Settings().SetDimensionOrderEntry(2, 5);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetMemoryUse(), 3 * kSaveSetupRecordSize);

    std::string first = Written(list);
    const std::string_view head[] = {"FZ+", "SH+", "SP+", "SW+", "SB+", "SS+", "SI+", "ST+", "SX+", "SD+", "SC+",
                                     "SU+", "SM+", "SG+", "DF\tAA", "DL\tCC"};
    std::string expected = Lines({"##SaveSetup\tA", "FN"});
    for (std::string_view line : head)
        expected += Lines({line});
    expected += Lines({"CT-", "GC", "TO-", "", "##SaveSetup\tb", "FS"});
    for (std::string_view line : head)
        expected += Lines({line});
    expected += Lines({"CT-", "GC", "TO-", "RC\tAcme\x03" "AB", "Rr+", "Ru+", "Rk+", "Rd+", "Rv+", "RF\tCC",
                       "RD2\tK", "", "##SaveSetup\tc", "FN"});
    for (std::string_view line : head)
        expected += Lines({line == "SC+" ? "SC-" : line});
    expected += Lines({"BD2\t3000..3999", "CT-", "GC", "TO-", "M3\t6", "", ""});
    EXPECT_EQ(first, expected);

    SaveSetupList back(&base);
    EXPECT_TRUE(ReadSections(back, first).empty());
    EXPECT_EQ(Names(back), Names(list));
    for (SaveSetup *x = list.First(), *y = back.First(); x != nullptr && y != nullptr; x = x->Next(), y = y->Next())
        EXPECT_TRUE(x->Settings().Equals(y->Settings())) << x->GetName();
    EXPECT_EQ(Written(back), first);
}

TEST(SaveSetupTest, EmptyListWritesNothing)
{
    SaveSetupList list(nullptr);
    EXPECT_EQ(Written(list), "");
}

TEST(SaveSetupTest, ReadingANameAgainReadsThatSetupInPlace)
{
    SaveSetupList list(nullptr);
    ReadSections(list, "##SaveSetup\tMonthly\rFB\rSC-\r");
    SaveSetup* monthly = list.First();
    ASSERT_NE(monthly, nullptr);
    // The same name in other case and with blanks: the settings are reset, then read.
    ReadSections(list, "##SaveSetup\t monthly \rFT\r");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.First(), monthly);
    EXPECT_STREQ(monthly->GetName(), "Monthly");
    EXPECT_EQ(monthly->Settings().Format(), kSaveFormatText);
    EXPECT_TRUE(monthly->Settings().SavesSection(SaveSection::Cards));
}

TEST(SaveSetupTest, EmptyNamesTakeTheDefaultName)
{
    SaveSetupList list(nullptr);
    ReadSections(list, "##SaveSetup\r##SaveSetup\t \x01 \r");
    EXPECT_EQ(Names(list), (std::vector<std::string>{DefaultName() + " 1"}));
    auto* made = new SaveSetup(list, "\t");
    EXPECT_EQ(std::string(made->GetName()), DefaultName());
    EXPECT_FALSE(DefaultName().empty());
    // A name is kept as a reader reads it back: a control character between a letter and its
    // combining mark is removed and the two composed.
    auto* composed = new SaveSetup(list, "Cafe\x01\xCC\x81");
    EXPECT_STREQ(composed->GetName(), "Caf\xC3\xA9");
}

TEST(SaveSetupTest, ReadingStopsAtTheNextSection)
{
    SaveSetupList list(nullptr);
    std::vector<std::string> others = ReadSections(list,
                                                   "##SaveSetup\tOne\rFB\r##Macro\tx\rFS\r"
                                                   "##SaveSetup\tTwo\rFT\r\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
                                                   "Cards\rFS\r##End\r");
    EXPECT_EQ(others.size(), 3u);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find("One")->Settings().Format(), kSaveFormatContainerB);
    EXPECT_EQ(list.Find("Two")->Settings().Format(), kSaveFormatText);
}

TEST(SaveSetupTest, CancelFlagStopsReading)
{
    SaveSetupList list(nullptr);
    SetCancelledError();
    std::string text = "##SaveSetup\tOne\rFB\r";
    TextReader reader(text.data(), int64_t(text.size()));
    ASSERT_TRUE(reader.ReadLine());
    ASSERT_TRUE(reader.NextField());
    SaveSetup* setup = list.ReadSection(reader);
    ClearError();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->Settings().Format(), kSaveFormatContainerN);
}

// Damaged sections: every line a mixture of keys, junk and broken values. Whatever is read must
// write out and read back into setups that write the same bytes.
TEST(SaveSetupTest, DamagedSectionsReadWithoutHarmAndRoundTrip)
{
    const char* pieces[] = {"##SaveSetup\t", "Name", "\r", "\n", "\t", "FS", "FZ-", "SH-", "SQ+", "DF", "ACUNX",
                            "DL", "THC", "B", "D1", "CT+", "G", "L", "TF", "x\x03y", "TO+", "M", "3", "-", "40", "RD",
                            "K", "99", "RC", "Rk-", "Rk+", "RF", "GC", "\xC3\x84", "\xFF", "\x01", "##", "\xE2\x80\xA2", " ",
                            "+"};
    uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    for (int32_t round = 0; round < 300; ++round) {
        std::string text = "##SaveSetup\tStart\r";
        int32_t count = 1 + int32_t(next() % 60);
        for (int32_t i = 0; i < count; ++i)
            text += pieces[next() % (sizeof(pieces) / sizeof(pieces[0]))];
        SCOPED_TRACE(text);
        SaveSetupList first(nullptr);
        ReadSections(first, text);
        std::string written = Written(first);
        SaveSetupList second(nullptr);
        ReadSections(second, written);
        ASSERT_EQ(Written(second), written);
        ASSERT_EQ(first.Count(), second.Count());
        // The same values, and the same lines kept as they were read.
        for (SaveSetup *x = first.First(), *y = second.First(); x != nullptr && y != nullptr; x = x->Next(), y = y->Next())
            ASSERT_TRUE(x->Settings().Equals(y->Settings()));
    }
}

// A section written line for line in the writer's form, for each kind of format at its defaults and
// away from them, reads into the values its lines say, with nothing noted, and is written back byte
// for byte (the letters of "DF", "DL" and "RF" for the three dimensions the base uses).
TEST(SaveSetupTest, SectionsInTheWritersFormComeBackByteForByte)
{
    ThreeDimensionBase three;
    const std::string sections = "SH+\rSP+\rSW+\rSB+\rSS+\rSI+\rST+\rSX+\rSD+\rSC+\rSU+\rSM+\rSG+\r";
    struct Case {
        const char* name;
        std::string lines;  // after the marker, up to the closing empty line
        std::function<void(const SaveSettings&)> check;
    };
    const Case cases[] = {
        {"format 1 at its defaults", "FN\rFZ+\r" + sections + "DF\tAAA\rDL\tCCC\rCT-\rGC\rTO-\r",
         [](const SaveSettings& s) { EXPECT_TRUE(s.Equals(SaveSettings())); }},
        {"format 1 away from its defaults",
         "FN\rFZ-\rSH+\rSP-\rSW+\rSB+\rSS+\rSI+\rST+\rSX+\rSD+\rSC+\rSU+\rSM+\rSG-\rDF\tAUN\rDL\tCHT\r"
         "BD2\t3000\rCT+\rGL\rTF\tMonthly*\rTO+\rM2\t3\rM3\t-\r",
         [](const SaveSettings& s) {
             EXPECT_FALSE(s.Compress());
             EXPECT_FALSE(s.SavesSection(SaveSection::Protection));
             EXPECT_FALSE(s.SavesSection(SaveSection::Defaults));
             EXPECT_EQ(s.DimensionSaveMode(1), kSaveModeUsed);
             EXPECT_EQ(s.DimensionSaveMode(2), kSaveModeNone);
             EXPECT_EQ(s.CardsReferenceMode(2), kCardsReferenceText);
             EXPECT_TRUE(s.HasSelection());
             EXPECT_TRUE(s.TemplateLinesOnly());
             EXPECT_EQ(s.FilterLevel(), kFilterLines);
             EXPECT_STREQ(s.TemplateFilterText(), "Monthly*");
             EXPECT_TRUE(s.OpenTemplatesOnly());
             EXPECT_EQ(s.DimensionOrderEntry(1), 2);
             EXPECT_EQ(s.DimensionOrderEntry(2), -1);
         }},
        {"format 5 at its defaults", "FT\rFZ+\r" + sections + "DF\tAAA\rDL\tCCC\rCT-\rGC\rTO-\r",
         [](const SaveSettings& s) { EXPECT_EQ(s.Format(), kSaveFormatText); }},
        {"format 5 with a template filter", "FT\rFZ-\r" + sections + "DF\tAAA\rDL\tCCC\rCT-\rGG\rTF\tYear*\rTO-\r",
         [](const SaveSettings& s) {
             EXPECT_EQ(s.FilterLevel(), kFilterGroups);
             EXPECT_STREQ(s.TemplateFilterText(), "Year*");
         }},
        {"format 12 at its defaults",
         "FS\rFZ+\r" + sections + "DF\tAAA\rDL\tCCC\rCT-\rGC\rTO-\rRr+\rRu+\rRk+\rRd+\rRv+\rRF\tCCC\r",
         [](const SaveSettings& s) {
             EXPECT_EQ(s.Format(), kSaveFormatSie);
             EXPECT_EQ(s.SieSaveMode(2), kSaveModeUsedWithAncestors);
         }},
        {"format 12 away from its defaults",
         "FS\rFZ+\r" + sections +
             "DF\tAAA\rDL\tCCC\rCT-\rGC\rTO-\rRC\tAcme AB\rRO\t556677-8899\rRV\tA\rRN\tFree\rRr-\rRu+\rRk+\rRd-\r"
             "Rv+\rRF\tCAN\rRD2\tK\rRD3\t7\r",
         [](const SaveSettings& s) {
             EXPECT_STREQ(s.GetSieText(SieText::RC), "Acme AB");
             EXPECT_STREQ(s.GetSieText(SieText::RN), "Free");
             EXPECT_FALSE(s.GetSieFlag(SieFlag::Rr));
             EXPECT_FALSE(s.GetSieFlag(SieFlag::Rd));
             EXPECT_TRUE(s.GetSieFlag(SieFlag::Rk));
             EXPECT_EQ(s.SieSaveMode(1), kSaveModeAll);
             EXPECT_EQ(s.SieSaveMode(2), kSaveModeNone);
             EXPECT_EQ(s.SieDimension(1), kSieAccountDimension);
             EXPECT_EQ(s.SieDimension(2), 7);
         }},
        // Another format keeps the SIE values that differ from the defaults, for a switch back.
        {"format 1 keeping SIE values", "FN\rFZ+\r" + sections + "DF\tAAA\rDL\tCCC\rCT-\rGC\rTO-\rRC\tAcme\rRk-\rRD2\tK\r",
         [](const SaveSettings& s) {
             EXPECT_FALSE(s.GetSieFlag(SieFlag::Rk));
             EXPECT_EQ(s.SieDimension(1), kSieAccountDimension);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "##SaveSetup\tS\r" + c.lines + "\r";
        SaveSetupList list(&three.base);
        EXPECT_TRUE(ReadSection(list, text).empty());
        ASSERT_EQ(list.Count(), 1);
        EXPECT_FALSE(list.First()->Settings().HoldsKeptLines());
        c.check(list.First()->Settings());
        EXPECT_EQ(Written(list), text + "\r");
    }
}

// Lines not taken as written are noted at their line, change nothing and are kept: the setup writes
// them back as they stood at the end of its section, before the empty line, and reads them again.
TEST(SaveSetupTest, KeptLinesComeBackUnchangedAtTheEndOfTheirSection)
{
    ThreeDimensionBase three;
    const std::string text = Lines({"##SaveSetup\tS", "FT", "SP-\tx9", "QQ\tnew key", "SP-", "FS", "M3\t5", "", "##End"});
    SaveSetupList list(&three.base);
    std::vector<NotAsWrittenNote> notes = ReadSection(list, text);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].line, 3);
    EXPECT_EQ(notes[0].why, NotAsWritten::extraField);
    EXPECT_EQ(notes[1].line, 4);
    EXPECT_EQ(notes[1].why, NotAsWritten::unknownKey);
    EXPECT_EQ(notes[2].line, 6);
    EXPECT_EQ(notes[2].why, NotAsWritten::givenTwice);
    const SaveSettings& settings = list.First()->Settings();
    EXPECT_EQ(settings.Format(), kSaveFormatText);
    EXPECT_FALSE(settings.SavesSection(SaveSection::Protection));
    EXPECT_EQ(settings.KeptLines(), (std::vector<std::string>{"SP-\tx9", "QQ\tnew key", "FS"}));
    const std::string written = Written(list);
    EXPECT_NE(written.find("M3\t5\rSP-\tx9\rQQ\tnew key\rFS\r\r"), std::string::npos) << written;
    SaveSetupList again(&three.base);
    EXPECT_EQ(ReadSection(again, written).size(), 3u);
    EXPECT_TRUE(again.First()->Settings().Equals(settings));
    EXPECT_EQ(Written(again), written);
}

// A save setup that keeps a line it could not read is not run: the save command that names it saves
// nothing and tells why, naming the setup and the line; the base's other setup saves.
TEST(SaveSetupTest, ASetupThatKeepsALineIsNotRun)
{
    ClearError();
    test::ScratchFolder folder;
    test::MessageLog messages;
    Base base(FilePath(folder.Path("own.vkx")), 0);
    base.AddComponent(1, "3000", nullptr, nullptr);
    SaveSetupList& setups = BaseFileRecord::Of(base).SaveSetups();
    ReadSection(setups, Lines({"##SaveSetup\tKept", "FT", "QQ\tnew key"}));
    ReadSection(setups, Lines({"##SaveSetup\tPlain", "FT"}));
    ASSERT_TRUE(setups.Find("Kept")->Settings().HoldsKeptLines());

    RunCommandText(base, "save kept.vkx s=Kept");
    EXPECT_EQ(messages.codes, std::vector<int32_t>{message::kSaveSetupNotAsWritten});
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_NE(messages.texts[0].find("Kept"), std::string::npos) << messages.texts[0];
    EXPECT_NE(messages.texts[0].find("QQ new key"), std::string::npos) << messages.texts[0];
    EXPECT_FALSE(std::filesystem::exists(folder.Path("kept.vkx")));

    messages.codes.clear();
    RunCommandText(base, "save plain.vkx s=Plain");
    EXPECT_TRUE(messages.codes.empty());
    EXPECT_TRUE(std::filesystem::exists(folder.Path("plain.vkx")));
    ClearError();
}

// Regression: a save setup whose card selection could not be computed (a subset that does not exist,
// a component the base lacks) admitted no card and wrote a base without its cards over the target,
// reported as saved. The save is refused, naming the target and the part at fault, and the file stays.
TEST(SaveSetupTest, ASelectionThatCannotBeComputedSavesNothing)
{
    ClearError();
    test::ScratchFolder folder;
    Base base(FilePath(folder.Path("own.vkx")), 0);
    base.SetUnattended(true);
    base.AddComponent(1, "3000", nullptr, nullptr);
    base.UpdateDimensionsInUse();
    base.SetupDimensionOrder();
    SaveSetupList& setups = BaseFileRecord::Of(base).SaveSetups();
    struct Case {
        const char* setup;
        const char* line;
        const char* told;  // the part the message names
    };
    const Case cases[] = {
        {"Nosubset", "BS\tNo such subset", "No such subset"},
        {"Nocode", "BD2\t9999", "9999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        ReadSection(setups, Lines({std::string("##SaveSetup\t") + c.setup, "FT", c.line}));
        RunCommandText(base, "save target.vkx");
        const std::string before = folder.Read("target.vkx");
        ASSERT_NE(before.find("3000"), std::string::npos);
        test::MessageLog messages;
        RunCommandText(base, std::string("save target.vkx s=") + c.setup);
        ASSERT_FALSE(messages.codes.empty());
        EXPECT_EQ(messages.codes.back(), message::kSaveSelectionUncomputable);
        EXPECT_NE(messages.texts.back().find("target.vkx"), std::string::npos) << messages.texts.back();
        EXPECT_NE(messages.texts.back().find(c.told), std::string::npos) << messages.texts.back();
        EXPECT_EQ(folder.Read("target.vkx"), before);
        ClearError();
    }
    ReadSection(setups, Lines({"##SaveSetup\tKnown", "FT", "BD2\t3000"}));
    test::MessageLog messages;
    RunCommandText(base, "save known.vkx s=Known");
    EXPECT_TRUE(messages.codes.empty()) << (messages.texts.empty() ? "" : messages.texts.front());
    EXPECT_TRUE(std::filesystem::exists(folder.Path("known.vkx")));
    ClearError();
}

struct ChangeLog : ChangeReceiver {
    void OnBaseChange(const ChangeRecord& record) override
    {
        if (record.code >= kChangeSaveSetupRenamed && record.code <= kChangeSaveSetupDeleted) {
            codes.push_back(record.code);
            ASSERT_NE(record.Get<SaveSetupPayload>(), nullptr);
            setups.push_back(record.Get<SaveSetupPayload>()->saveSetup);
        }
    }
    std::vector<int32_t> codes;
    std::vector<void*> setups;
};

TEST(SaveSetupTest, ChangesReachTheBase)
{
    Base base(FilePath(), 1);
    ChangeLog log;
    base.AddReceiver(ChangeStage::Dependents, &log);
    {
        SaveSetupList list(&base);
        base.SetModified(false);
        auto* setup = new SaveSetup(list, "Monthly");
        EXPECT_TRUE(base.IsModified());
        std::string text = "##SaveSetup\tMonthly\rFB\r";
        ReadSections(list, text);
        setup->Rename("Weekly");
        setup->Rename(" Weekly ");  // the same name once cleaned: no change
        setup->Rename("");          // no name: no change
        setup->NotifyChanged();
        delete setup;
        EXPECT_EQ(log.codes, (std::vector<int32_t>{44, 43, 42, 43, 45}));
        for (void* object : log.setups)
            EXPECT_EQ(object, setup);
        // Releasing the whole list posts nothing.
        new SaveSetup(list, "Kept");
        log.codes.clear();
    }
    EXPECT_TRUE(log.codes.empty());
    base.RemoveReceiver(ChangeStage::Dependents, &log);
}

TEST(SaveSetupTest, RenameKeepsNameOrder)
{
    SaveSetupList list(nullptr);
    new SaveSetup(list, "a");
    auto* m = new SaveSetup(list, "m");
    new SaveSetup(list, "z");
    m->Rename("zz");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "z", "zz"}));
    m->Rename("0");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"0", "a", "z"}));
    EXPECT_EQ(list.Find("Z"), m->Next()->Next());
    EXPECT_EQ(list.Find("  "), nullptr);
}

TEST(SaveSetupTest, CheckpointMarksAndDeletion)
{
    SaveSetupList list(nullptr);
    new SaveSetup(list, "Old b");
    new SaveSetup(list, "Old d");
    list.SetKeepMarks();
    new SaveSetup(list, "New a");
    new SaveSetup(list, "New c");
    new SaveSetup(list, "Old e");
    EXPECT_EQ(list.DeleteUnmarked(), 3);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Old b", "Old d"}));

    EXPECT_EQ(list.DeleteMatching([](const char* name) { return std::string_view(name) == "Old d"; }), 1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Old b"}));
    list.DeleteAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace vek
