// Saving a base as text and reading it back: fixtures that hold every section load and save back
// byte for byte, and a base built in memory survives a save and a load with every value intact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/format/BaseFileRecord.h"
#include "files/basefiles/BaseFiles.h"
#include "files/setups/SaveSettings.h"
#include "files/setups/SaveSetup.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/strings/HeapText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "model/base/Base.h"
#include "model/base/BaseProtection.h"
#include "model/dimensions/Dimension.h"
#include "model/named/Macro.h"
#include "model/dates/DateExpression.h"
#include "model/dates/TimeScale.h"
#include "model/named/WebUser.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;
using test::TextBase;

class BaseFileRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override
    {
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
    }

    // Opens the file, saves it as text under another name and gives the bytes written.
    std::string LoadAndSave(const std::string& path, const std::string& name)
    {
        Base* base = OpenBaseFile(FilePath(path), nullptr, 0);
        EXPECT_NE(base, nullptr) << "open " << path << ": " << messages.texts.size();
        if (base == nullptr)
            return {};
        EXPECT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path(name)), nullptr));
        delete base;
        return folder.Read(name);
    }

    ScratchFolder folder;
    test::MessageLog messages;
};

// Fixtures written by hand in the program's own form: every line is one the writer makes, so a load
// and a save give the file back byte for byte. Their setup sections were written before the setup
// writers stated their defaults: those come back with the defaults stated and every line of their
// own, and a save of the save gives it back byte for byte.
TEST_F(BaseFileRoundTripTest, FixturesSaveBackByteForByte)
{
    // kept-sections.vkx: regression, sections that this version builds no objects from (import
    // setups with their "## Linefields" blocks, dimension import setups, subsets, templates, defaults,
    // commands) were dropped by every save.
    for (const char* name : {"every-section.vkx", "named-objects.vkx", "kept-sections.vkx"}) {
        SCOPED_TRACE(name);
        std::string original = ScratchFolder::ReadFileBytes(test::FixturePath(name));
        ASSERT_FALSE(original.empty());
        std::string saved = LoadAndSave(test::FixturePath(name), std::string("saved-") + name);
        std::vector<std::string> lost;
        EXPECT_EQ(saved, test::WithSetupSectionsAsSaved(original, saved, lost));
        EXPECT_TRUE(lost.empty()) << lost.front();
        // And once more from the saved file.
        EXPECT_EQ(LoadAndSave(folder.Path(std::string("saved-") + name), std::string("again-") + name), saved);
        EXPECT_TRUE(messages.codes.empty()) << messages.texts.front();
    }
}

// Values that rounding to their column's decimals would change, and extremes of the amount form.
constexpr double kAwkwardValues[] = {1.0 / 3.0,       2.5,     0.1 + 0.2, -7.125, 123456789012345678.0,
                                     1e300,            -1e-300, 1e-7,      -0.0,   0.01,
                                     9007199254740993.0, 6327.706};

uint32_t ComponentNumber(const Base& base, int32_t d, const char* code)
{
    const Component* component = base.GetDimension(d).FindByCode(code);
    return component != nullptr ? component->number : uint32_t(d);
}

// A base with three value columns (2 decimals, 0 decimals, full precision), two dimensions and
// cards whose texts hold line breaks and tabs, one card without lines.
std::unique_ptr<Base> BuildAwkwardBase(const std::string& path)
{
    auto base = std::make_unique<Base>(FilePath(path), 0);
    base->SetValueCount(3);
    base->SetValueFormat(0, 2);
    base->SetValueFormat(1, 0);
    base->SetValueFormat(2, 7);
    base->AddComponent(0, "G1", "Group", nullptr);
    base->AddComponent(1, "1910", "Cash", "C");
    base->AddComponent(2, "P1", "Project", nullptr);
    base->NotifyChangedDimensions();

    CardKey key{MakePackedDate(2024, 3, 1), 1};
    Card* card = base->CreateCard(key);
    SetHeapText(card->title, "Invoice\nsecond line\twith a tab");
    std::string longNote(5000, 'n');
    longNote += "\r\nend";
    EXPECT_TRUE(card->SetNotes(NewHeapText(("Notes\r\nand more\n" + longNote).c_str())));
    StampedText stamp;
    stamp.ParseCStr("2403011200ABC");
    EXPECT_TRUE(card->SetStamp(kStampNotes, stamp));
    stamp.ParseCStr("2403021300XYZ");
    EXPECT_TRUE(card->SetStamp(kStampSignatureE, stamp));
    CardGroup* group = base->FindOrAddGroup(card, int32_t(ComponentNumber(*base, 0, "G1")));
    uint32_t numbers[kLineSlotCount];
    for (int32_t slot = 0; slot < kLineSlotCount; ++slot)
        numbers[slot] = uint32_t(slot + 1);
    numbers[0] = ComponentNumber(*base, 1, "1910");
    numbers[1] = ComponentNumber(*base, 2, "P1");
    for (size_t i = 0; i < std::size(kAwkwardValues); ++i) {
        CardLine* line = base->CreateLine(group);
        double values[3] = {kAwkwardValues[i], kAwkwardValues[(i + 1) % std::size(kAwkwardValues)],
                            kAwkwardValues[(i + 2) % std::size(kAwkwardValues)]};
        base->SetLineValues(line, values);
        base->SetLineComponents(line, numbers);
        base->SetLineText(base->LineAt(line->index), i == 0 ? "Line\ntext\tone" : nullptr);
    }
    CardKey empty{MakePackedDate(2024, 3, 2), 5};
    Card* lineless = base->CreateCard(empty);
    SetHeapText(lineless->title, "A card without lines");
    EXPECT_TRUE(lineless->SetNotes(NewHeapText("kept with its notes")));
    stamp.ParseCStr("2403020800ABC");
    EXPECT_TRUE(lineless->SetStamp(kStampCreated, stamp));
    base->FlushCardChanges();
    return base;
}

// The line breaks of a text as the file brings them back: every one a CR.
std::string WithCrBreaks(std::string text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i] == '\n' ? '\r' : text[i];
    }
    return out;
}

std::string TextOf(ConstHeapText text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// Regression: line feeds and tabs in titles, notes and line texts broke the lines of the file;
// amounts were rounded to their column's decimals on every save; a card without lines was lost.
TEST_F(BaseFileRoundTripTest, SaveAndLoadKeepEveryValue)
{
    std::unique_ptr<Base> original = BuildAwkwardBase(folder.Path("built.vkx"));
    SaveSettings settings;
    settings.FromBase(*original);
    settings.SetFormat(kSaveFormatText);
    ASSERT_TRUE(SaveBaseToPath(*original, FilePath(folder.Path("awkward.vkx")), &settings));
    Base* loaded = OpenBaseFile(FilePath(folder.Path("awkward.vkx")), nullptr, 0);
    ASSERT_NE(loaded, nullptr) << (messages.texts.empty() ? "" : messages.texts.front());
    ASSERT_NE(loaded, original.get());

    ASSERT_EQ(loaded->CardCount(), original->CardCount());
    ASSERT_EQ(loaded->LineCount(), original->LineCount());
    EXPECT_EQ(loaded->ValueCount(), 3);
    for (Card *a = original->FirstCard(), *b = loaded->FirstCard(); a != original->ChainEnd();
         a = original->NextCard(a), b = loaded->NextCard(b)) {
        CardKey keyA;
        CardKey keyB;
        original->GetCardKey(a, keyA);
        loaded->GetCardKey(b, keyB);
        EXPECT_TRUE(CardKeyEquals(keyA, keyB));
        EXPECT_EQ(TextOf(b->title), WithCrBreaks(TextOf(a->title)));
        EXPECT_EQ(TextOf(b->Notes()), WithCrBreaks(TextOf(a->Notes())));
        for (int32_t slot = 0; slot < kCardStampCount; ++slot)
            EXPECT_TRUE(a->Stamp(slot).Equals(b->Stamp(slot))) << "stamp " << slot;
        const CardGroup* groupB = loaded->FirstGroup(b);
        for (const CardGroup* groupA = original->FirstGroup(a); groupA != nullptr; groupA = original->NextGroup(groupA)) {
            ASSERT_NE(groupB, nullptr);
            const CardLine* lineB = loaded->FirstLine(groupB);
            for (const CardLine* lineA = original->FirstLine(groupA); lineA != nullptr; lineA = original->NextLine(lineA)) {
                ASSERT_NE(lineB, nullptr);
                for (int32_t i = 0; i < 3; ++i) {
                    double expected = original->GetLineValue(lineA, i);
                    double got = loaded->GetLineValue(lineB, i);
                    EXPECT_TRUE(got == expected) << "value " << expected << " read back as " << got;
                }
                EXPECT_EQ(TextOf(loaded->LineText(lineB)), WithCrBreaks(TextOf(original->LineText(lineA))));
                for (int32_t slot = 0; slot < 2; ++slot) {
                    const Component* ca = original->ComponentAt(original->GetLineComponent(lineA, slot));
                    const Component* cb = loaded->ComponentAt(loaded->GetLineComponent(lineB, slot));
                    EXPECT_EQ(TextOf(cb->code), TextOf(ca->code));
                }
                lineB = loaded->NextLine(lineB);
            }
            groupB = loaded->NextGroup(groupB);
        }
        EXPECT_EQ(groupB, nullptr);
    }
    // Written again, the loaded base gives the same file.
    ASSERT_TRUE(SaveBaseToPath(*loaded, FilePath(folder.Path("again.vkx")), nullptr));
    EXPECT_EQ(folder.Read("again.vkx"), folder.Read("awkward.vkx"));
    EXPECT_TRUE(messages.codes.empty());
}

// Where a text sits in a base, for the rows below: the first card, its first line, a component.
Card* FirstCardOf(const Base& base)
{
    return base.FirstCard();
}

CardLine* FirstLineOf(const Base& base)
{
    return base.FirstLine(base.FirstGroup(base.FirstCard()));
}

std::string LineComponentCode(const Base& base, int32_t slot)
{
    return TextOf(base.ComponentAt(base.GetLineComponent(FirstLineOf(base), slot))->code);
}

// Fault 1 (writer half): a text that held a NUL byte, a tab or a line break where the file's field
// cannot, or a code starting with "##", made a file that could not be read back, lost the component
// or shifted the fields on reload. Each row puts one such text into a base; after a save and a load it
// is the same text (line breaks as CR), or the save said with 3848 that it wrote blanks in its place;
// a second save gives the same bytes and says nothing.
TEST_F(BaseFileRoundTripTest, TextsComeBackAsTheyWereOrAreReported)
{
    struct TextCase {
        const char* name;
        std::function<void(Base&)> set;
        std::function<std::string(const Base&)> get;
        std::string expected;
        int32_t message;  // 0: none
    };
    const TextCase cases[] = {
        {"NUL in a card title",
         [](Base& base) {
             Card* card = FirstCardOf(base);
             SetHeapText(card->title, nullptr);
             card->title = NewHeapTextFromBytes("a\0b", 3);
         },
         [](const Base& base) { return TextOf(FirstCardOf(base)->title); }, "a b", message::kBaseTextsReplaced},
        {"the long-text codes in a line text",
         [](Base& base) { base.SetLineTextField(FirstLineOf(base), NewHeapTextFromBytes("x\x03y\x04z\tw", 7)); },
         [](const Base& base) { return TextOf(base.LineText(FirstLineOf(base))); }, "x y z\tw", message::kBaseTextsReplaced},
        {"NUL in notes",
         [](Base& base) {
             Card* card = FirstCardOf(base);
             EXPECT_TRUE(card->SetNotes(NewHeapTextFromBytes("n\0o\r\np\nq", 8)));
         },
         [](const Base& base) { return TextOf(FirstCardOf(base)->Notes()); }, "n o\rp\rq", message::kBaseTextsReplaced},
        {"code starting a section",
         [](Base& base) {
             base.AddComponent(2, "##X", "Hash", nullptr);
             uint32_t numbers[kLineSlotCount];
             for (int32_t slot = 0; slot < kLineSlotCount; ++slot)
                 numbers[slot] = uint32_t(slot + 1);
             base.GetLineComponents(FirstLineOf(base), numbers);
             numbers[1] = ComponentNumber(base, 2, "##X");
             base.SetLineComponents(FirstLineOf(base), numbers);
         },
         [](const Base& base) { return LineComponentCode(base, 1); }, "##X", 0},
        {"code starting with the bullet marker",
         [](Base& base) {
             base.AddComponent(2, "\u2022\u2022\u2022B", "Bullet", nullptr);
             base.NotifyChangedDimensions();
         },
         [](const Base& base) { return std::to_string(ComponentNumber(base, 2, "\u2022\u2022\u2022B") > 31); }, "1", 0},
        {"tab and line break in a new component",
         [](Base& base) { base.AddComponent(2, "P\t2", "Pro\tj\re", "H\n1"); },
         [](const Base& base) {
             const Component* c = base.GetDimension(2).FindByCode("P2");
             return c != nullptr ? TextOf(c->text) + "|" + TextOf(c->host) : std::string("missing");
         },
         "Pro j e|H 1", 0},
        {"tab put into a component text",
         [](Base& base) {
             Component* c = base.GetDimension(2).FindByCode("P1");
             SetHeapText(c->text, "a\tb");
         },
         [](const Base& base) { return TextOf(base.GetDimension(2).FindByCode("P1")->text); }, "a b",
         message::kBaseTextsReplaced},
        // Found by fuzzing: the blank in place of a line break at the end of a field was trimmed on
        // reading, and the next save wrote the text without it.
        {"line break ending a component text",
         [](Base& base) {
             Component* c = base.GetDimension(2).FindByCode("P1");
             SetHeapText(c->text, "Proj \r\n");
         },
         [](const Base& base) { return TextOf(base.GetDimension(2).FindByCode("P1")->text); }, "Proj",
         message::kBaseTextsReplaced},
        // A component text longer than a String holds (32600 bytes) was cut when added and when read.
        {"long component text",
         [](Base& base) { base.AddComponent(2, "P9", (std::string(40000, 't') + "end").c_str(), nullptr); },
         [](const Base& base) {
             const std::string text = TextOf(base.GetDimension(2).FindByCode("P9")->text);
             return std::to_string(text.size()) + text.substr(text.size() - 3);
         },
         "40003end", 0},
        {"line break in a caption", [](Base& base) { base.SetCardTextCaption("Card\ntitle"); },
         [](const Base& base) { return TextOf(base.CardTextCaptionField()); }, "Card title", message::kBaseTextsReplaced},
        {"tab in a column title", [](Base& base) { base.SetValueFieldName(1, "Net\tsum"); },
         [](const Base& base) {
             String name;
             base.GetValueFieldName(1, name);
             return std::string(name.CStr());
         },
         "Net sum", message::kBaseTextsReplaced},
        {"line break in a dimension name", [](Base& base) { base.GetDimension(2).SetSingularName("Pro\rject"); },
         [](const Base& base) { return TextOf(base.GetDimension(2).SingularNameField()); }, "Pro ject",
         message::kBaseTextsReplaced},
    };
    for (const TextCase& row : cases) {
        SCOPED_TRACE(row.name);
        messages.codes.clear();
        std::unique_ptr<Base> original = BuildAwkwardBase(folder.Path("built.vkx"));
        row.set(*original);
        original->FlushCardChanges();
        ASSERT_TRUE(SaveBaseToPath(*original, FilePath(folder.Path("texts.vkx")), nullptr));
        EXPECT_EQ(messages.codes, row.message != 0 ? std::vector<int32_t>{row.message} : std::vector<int32_t>{});
        original.reset();
        messages.codes.clear();
        Base* loaded = OpenBaseFile(FilePath(folder.Path("texts.vkx")), nullptr, 0);
        ASSERT_NE(loaded, nullptr) << (messages.texts.empty() ? "" : messages.texts.back());
        EXPECT_EQ(row.get(*loaded), row.expected);
        EXPECT_EQ(loaded->CardCount(), 2);
        EXPECT_EQ(loaded->LineCount(), int32_t(std::size(kAwkwardValues)));
        ASSERT_TRUE(SaveBaseToPath(*loaded, FilePath(folder.Path("again.vkx")), nullptr));
        EXPECT_EQ(folder.Read("again.vkx"), folder.Read("texts.vkx"));
        EXPECT_TRUE(messages.codes.empty());
        delete loaded;
    }
}

// Fault 1: a file that names a code starting a section (blanks inside it, or in a reference) loads
// it as a code, which the next save writes so that it reads back.
TEST_F(BaseFileRoundTripTest, CodesThatStartASectionAreKeptAsCodes)
{
    folder.Write("hash.vkx", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "A\tAlpha", " ##X\tHash", "",
                                       "##Cards", "C240101-001", "G", "L1\t\t##Dimension", "L2\t\t##X", "", "##End"}));
    std::string first = LoadAndSave(folder.Path("hash.vkx"), "first.vkx");
    EXPECT_EQ(messages.codes, std::vector<int32_t>{message::kImportCodeUnknown});
    EXPECT_NE(first.find("\r ##X\tHash\r"), std::string::npos);
    EXPECT_EQ(LoadAndSave(folder.Path("first.vkx"), "second.vkx"), first);
    Base* base = OpenBaseFile(FilePath(folder.Path("second.vkx")), nullptr, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_NE(base->GetDimension(1).FindByCode("##Dimension"), nullptr);
    EXPECT_EQ(LineComponentCode(*base, 0), "##DIMENSION");  // codes are upper case by default
    EXPECT_EQ(base->LineCount(), 2);
}

// Regression: a component's text or host code written after blanks was trimmed, and the save wrote
// another line with no word.
TEST_F(BaseFileRoundTripTest, ComponentTextsAndHostCodesKeepTheirLeadingBlanks)
{
    const std::string text = TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "A\t Alpha\t  HA", "", "##End"});
    folder.Write("blanks.vkx", text);
    const std::string first = LoadAndSave(folder.Path("blanks.vkx"), "first.vkx");
    EXPECT_EQ(messages.codes, std::vector<int32_t>{});
    EXPECT_NE(first.find("\rA\t Alpha\t  HA\r"), std::string::npos) << first;
}

// Fault 9: a file naming thousands of codes that do not exist showed a message for each (a line on
// stderr each, 40 s for two million); the first of each kind is shown, the rest told once with a count,
// the file and the first one's line.
TEST_F(BaseFileRoundTripTest, UnknownReferencesAreToldOnceWithACount)
{
    std::string text = TextBase({"##VEK-Text\t121122", "", "##Dimension\t3", "P1\tProject\tHP", "", "##Cards",
                                 "-DH\t3", "", "C240101-001", "G"});
    constexpr int kCodes = 3000;
    for (int i = 0; i < kCodes; ++i)
        text += "L1\t\tA" + std::to_string(i) + "\t" + (i % 2 == 0 ? "HP" : "H" + std::to_string(i)) + "\r";
    text += "\r##End\r";
    folder.Write("many.vkx", text);
    Base* base = OpenBaseFile(FilePath(folder.Path("many.vkx")), nullptr, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->CountComponents(1), kCodes);
    EXPECT_EQ(base->CountComponents(2), 1 + kCodes / 2 + 1);  // and the parent of generated codes
    EXPECT_EQ(messages.codes, (std::vector<int32_t>{message::kImportCodeUnknown, message::kImportHostUnknown,
                                                   message::kUnknownReferencesAdded, message::kUnknownReferencesAdded}));
    ASSERT_EQ(messages.texts.size(), 4u);
    EXPECT_NE(messages.texts[2].find("many.vkx"), std::string::npos) << messages.texts[2];
    EXPECT_NE(messages.texts[2].find("3000 components"), std::string::npos) << messages.texts[2];
    EXPECT_NE(messages.texts[2].find("\u201cA0\u201d"), std::string::npos) << messages.texts[2];
    EXPECT_NE(messages.texts[2].find("line 11"), std::string::npos) << messages.texts[2];
    EXPECT_NE(messages.texts[3].find("1500 components"), std::string::npos) << messages.texts[3];
    EXPECT_NE(messages.texts[3].find("line 12"), std::string::npos) << messages.texts[3];
}

// The rounded form stays where it reads back as the value, so files keep the bytes they always had.
TEST_F(BaseFileRoundTripTest, AmountsKeepTheirCustomaryForm)
{
    std::string text = test::SavedTextBase({"##BaseOptions", "CN\t3", "CD\t2\t0", "LN\t2", "", "##Cards", "-LN\t2",
                                            "", "C240101-001", "G", "L1234.5\t7", "L0.1\t-3", "L12.35\t2.5", "", "##End"});
    folder.Write("amounts.vkx", text);
    EXPECT_EQ(LoadAndSave(folder.Path("amounts.vkx"), "saved.vkx"), text);
}

// A line with fewer amounts than the base holds reads the rest as 0, also after a line that had them
// (each line starts from cleared amounts, not from the last line's), and so does an empty amount.
TEST_F(BaseFileRoundTripTest, MissingAmountsReadAsZero)
{
    folder.Write("short.vkx", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "LN\t3", "", "##Cards",
                                        "-LN\t3", "C240101-001", "G", "L1\t2", "L7", "L-3\t\t\tnote", "L4\t5",
                                        "", "##End"}));
    Base* base = OpenBaseFile(FilePath(folder.Path("short.vkx")), nullptr, 0);
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->ValueCount(), 3);
    const double expected[][3] = {{1, 2, 0}, {7, 0, 0}, {-3, 0, 0}, {4, 5, 0}};
    const CardLine* line = base->FirstLine(base->FirstGroup(base->FirstCard()));
    for (const auto& values : expected) {
        ASSERT_NE(line, nullptr);
        SCOPED_TRACE(values[0]);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(base->GetLineValue(line, i), values[i]) << i;
        line = base->NextLine(line);
    }
    EXPECT_EQ(line, nullptr);
}

// "##Cards" names components by host code ("-DH") or text ("-DT") as its option lines say; an
// unknown reference is reported and made. (A code with a blank refuses the file:
// BaseFileDamageTest.)
TEST_F(BaseFileRoundTripTest, CardsReadReferencesByTheirMode)
{
    folder.Write("modes.vkx", TextBase({"##VEK-Text\t121122", "",
                                        "##Dimension\t2", "A1\tCash\tH-CASH", "",
                                        "##Dimension\t3", "P1\tProject one", "",
                                        "##dimension\t4", "X1\tExtra", "",
                                        "##Cards", "-DH\t2", "-DT\t3", "",
                                        "C240101-001", "G", "L1\t\tH-CASH\tProject one\tX1",
                                        "L2\t\tH-NEW\tNew project\tX9", "", "##End"}));
    Base* base = OpenBaseFile(FilePath(folder.Path("modes.vkx")), nullptr, 0);
    ASSERT_NE(base, nullptr);
    const CardLine* first = base->FirstLine(base->FirstGroup(base->FirstCard()));
    const CardLine* second = base->NextLine(first);
    EXPECT_EQ(base->GetLineComponent(first, 0), ComponentNumber(*base, 1, "A1"));
    EXPECT_EQ(base->GetLineComponent(first, 1), ComponentNumber(*base, 2, "P1"));
    EXPECT_EQ(base->GetLineComponent(first, 2), ComponentNumber(*base, 3, "X1"));
    // Unknown: a host code and a text get generated codes, a code is made as it is.
    EXPECT_EQ(TextOf(base->ComponentAt(base->GetLineComponent(second, 0))->host), "H-NEW");
    EXPECT_EQ(TextOf(base->ComponentAt(base->GetLineComponent(second, 1))->text), "New project");
    EXPECT_EQ(base->GetLineComponent(second, 2), ComponentNumber(*base, 3, "X9"));
    EXPECT_EQ(messages.codes, (std::vector<int32_t>{message::kImportHostUnknown, message::kImportTextUnknown,
                                                   message::kImportCodeUnknown}));
    // Each names the file and the line it was read at.
    for (const std::string& text : messages.texts)
        EXPECT_NE(text.find("\u201cmodes.vkx\u201d, line 19"), std::string::npos) << text;
}

// In a file of an older version a mode line between cards holds for the lines after it only. (This
// version writes the modes before the first card: BaseFileDamageTest tells one between cards.)
TEST_F(BaseFileRoundTripTest, AModeLineBetweenCardsHoldsForTheLinesAfterIt)
{
    folder.Write("switch.vkx", TextBase({"##VEK-Text\t001010", "",
                                         "##Dimension\t2", "A1\tCash\tH-CASH", "B1\tBank\tH-BANK", "",
                                         "##Cards", "",
                                         "C240101-001", "G", "L1\t\tB1", "-DH\t2",
                                         "C240101-002", "G", "L2\t\tH-CASH", "-DC\t2",
                                         "C240101-003", "G", "L3\t\tA1", "", "##End"}));
    Base* base = OpenBaseFile(FilePath(folder.Path("switch.vkx")), nullptr, 0);
    ASSERT_NE(base, nullptr);
    std::vector<uint32_t> read;
    for (Card* card = base->FirstCard(); card != base->ChainEnd(); card = base->NextCard(card))
        read.push_back(base->GetLineComponent(base->FirstLine(base->FirstGroup(card)), 0));
    EXPECT_EQ(read, (std::vector<uint32_t>{ComponentNumber(*base, 1, "B1"), ComponentNumber(*base, 1, "A1"),
                                           ComponentNumber(*base, 1, "A1")}));
    EXPECT_TRUE(messages.codes.empty());
}

// Saved under settings with a dimension order, the dimensions are written in that order and the
// file reads back with them renumbered by their positions.
TEST_F(BaseFileRoundTripTest, DimensionOrderOfTheSettingsRenumbersDimensions)
{
    std::unique_ptr<Base> base = BuildAwkwardBase(folder.Path("built.vkx"));
    base->AddComponent(3, "R1", "Region", nullptr);
    base->NotifyChangedDimensions();
    SaveSettings settings;
    settings.FromBase(*base);
    settings.SetFormat(kSaveFormatText);
    settings.SetDimensionOrderEntry(1, 3);  // position 2 shows dimension 4
    settings.SetDimensionOrderEntry(3, 1);  // position 4 shows dimension 2
    ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("ordered.vkx")), &settings));
    Base* loaded = OpenBaseFile(FilePath(folder.Path("ordered.vkx")), nullptr, 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->GetDimension(1).FindByCode("R1"), nullptr);
    EXPECT_NE(loaded->GetDimension(3).FindByCode("1910"), nullptr);
    EXPECT_NE(loaded->GetDimension(2).FindByCode("P1"), nullptr);
    const CardLine* line = loaded->FirstLine(loaded->FirstGroup(loaded->FirstCard()));
    EXPECT_EQ(loaded->GetLineComponent(line, 0), uint32_t(1));  // no region on the lines: the root
    EXPECT_EQ(loaded->GetLineComponent(line, 2), ComponentNumber(*loaded, 3, "1910"));
    EXPECT_EQ(loaded->GetLineComponent(line, 1), ComponentNumber(*loaded, 2, "P1"));
}

// Files that the program did not write still give a file that saves back to itself once read
// (found by fuzzing the reader).
TEST_F(BaseFileRoundTripTest, SavedFilesStayStable)
{
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        // Regression: index sizes given again for a dimension that already held components were taken,
        // and the next save wrote other sizes. (A file of this version gives a dimension once.)
        {"dimension read twice", TextBase({"##VEK-Text\t001010", "", "##Dimension\t2", "-EC\t10", "A\tAlpha",
                                           "B\tBeta\tH", "", "##Dimension\t2", "-EC\t1", "-EH\t1", "", "##End"})},
        // Regression: a stamp's user code ending in a blank lost the blank on reading.
        {"stamp code with a blank", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001",
                                              "N2401011200on \tnote", "S2401011000ab \t2401021000c  ", "", "##End"})},
        {"sections twice and out of order", TextBase({"##VEK-Text\t001010", "", "##Cards", "C240101-001", "G",
                                                      "L1\t\tA", "", "##Dimension\t2", "B\tBeta", "", "##Cards",
                                                      "C240101-002\tSame day", "G", "L2\t\tB", "", "##End"})},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::string first = LoadAndSave(folder.Write("input.vkx", entry.text), "first.vkx");
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(LoadAndSave(folder.Path("first.vkx"), "second.vkx"), first);
    }
}

// The writer puts the base options before the time scales, so a reference date naming a period of a
// time scale is read before that time scale is. Regression: it read as "File" and the next save lost it.
TEST_F(BaseFileRoundTripTest, AReferenceDateNamingAPeriodOfATimeScaleIsKept)
{
    const std::string text = TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "R\tQ2+1", "", "##TimeScale\tQuarters",
                                       "240101-1\tQ1", "240401-1\tQ2", "240701-1\tQ3", "", "##End"});
    std::string saved;
    for (const char* name : {"input.vkx", "first.vkx", "second.vkx"}) {
        SCOPED_TRACE(name);
        if (std::string_view(name) == "input.vkx")
            folder.Write(name, text);
        else
            folder.Write(name, saved);
        Base* base = OpenBaseFile(FilePath(folder.Path(name)), nullptr, 0);
        ASSERT_NE(base, nullptr);
        const DateExpression& reference = base->ReferenceDate();
        EXPECT_EQ(reference.Unit(), DateUnit::Period);
        EXPECT_STREQ(reference.Text(), "Q2");
        EXPECT_EQ(reference.Offset(), 1);
        ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("saved.vkx")), nullptr));
        delete base;
        const std::string again = folder.Read("saved.vkx");
        if (!saved.empty()) {
            EXPECT_EQ(again, saved);
        }
        saved = again;
    }
    EXPECT_EQ(messages.codes, std::vector<int32_t>{});
}

// Files before version 20121122 are in the system code page.
TEST_F(BaseFileRoundTripTest, OlderFilesAreReadInTheSystemCodePage)
{
    // The first 4000 bytes are ASCII, so only the version tells the encoding: C3 84 is "Ä" in UTF-8
    // but "√Ñ" in Mac Roman, which the older file is in.
    std::string older = "##VEK-Text\t110101\r\r##Dimension\t2\r";
    for (int32_t i = 0; i < 300; ++i)
        older += "X" + std::to_string(i) + "\tPlain text\r";
    older += "A\t\xC3\x84pfel\r\r##End\r";
    Base* base = OpenBaseFile(FilePath(folder.Write("older.vkx", older)), nullptr, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(TextOf(base->GetDimension(1).FindByCode("A")->text), "\xE2\x88\x9A\xC3\x91pfel");
    delete base;
}

// The "##Characters" rows and encoding line are the data's encoding: one that can be applied as
// written is (a row of another code page maps its characters onto ours, an "E" line names the code
// page of an 8-bit text), any other refuses the file at its line; and what was read saves and reopens
// to the same texts. Regression: "U" TAB "Q" turned every "Q" of the base into "Ä", and an "E" line
// naming ISO-8859-1 in a UTF-8 file re-decoded every text ("åäö" as "Ã¥Ã¤Ã¶"), in silence.
TEST_F(BaseFileRoundTripTest, CharacterRowsAndEncodingLinesApplyAsWrittenOrRefuse)
{
    // The "U" row in Mac Roman, and the same with its first two letters (Ä, Á) the other way round.
    const std::string macRow = "\x80\xE7\xCB\xE5\xCC\xAE\x81 \xE8\x83\xE9\xE6 \xEC\xEA\xED\xEB \x85\xEE\xF1\xEF\xCD\xAF\xCE\x86\xF2\xF4\xF3 \x82\x84";
    const std::string swapped = "\xE7\x80" + macRow.substr(2);
    // An older text (the system code page, Mac Roman here) with the "##Characters" lines given and
    // the component B of the text given.
    auto older = [](std::initializer_list<std::string> characters, const std::string& text) {
        std::string file = "##VEK-Text\t110101\r\r##Characters\r";
        for (const std::string& line : characters)
            file += line + "\r";
        return file + "\r##Dimension\t2\rB\t" + text + "\r\r##End\r";
    };
    auto utf8 = [](std::initializer_list<std::string> characters, const std::string& text) {
        std::string file = "\xEF\xBB\xBF##VEK-Text\t121122\r\r##Characters\r";
        for (const std::string& line : characters)
            file += line + "\r";
        return file + "\r##Dimension\t2\rB\t" + text + "\r\r##End\r";
    };
    const std::string ourRow = "U\t\xC3\x84\xC3\x81\xC3\x80\xC3\x82\xC3\x83\xC3\x86\xC3\x85 \xC3\x8B\xC3\x89\xC3\x88\xC3\x8A "
                               "\xC3\x8F\xC3\x8D\xC3\x8C\xC3\x8E \xC3\x96\xC3\x93\xC3\x92\xC3\x94\xC3\x95\xC3\x98\xC5\x92"
                               "\xC3\x9C\xC3\x9A\xC3\x99\xC3\x9B \xC3\x87\xC3\x91";
    const struct Case {
        const char* name;
        std::string file;
        int64_t refusedAt;  // the line the refusal names, 0 when the file reads
        const char* text;   // component B's text when it reads
    } cases[] = {
        {"our row", utf8({ourRow}, "\xC3\x84rger"), 0, "\xC3\x84rger"},
        {"an encoding line naming the text's own", utf8({"E\tUTF-8"}, "Quantity"), 0, "Quantity"},
        {"a row of one plain letter", utf8({"U\tQ"}, "Quantity"), 4, nullptr},
        {"a row not ours in Unicode", utf8({"U\t\xC3\x81\xC3\x84" + ourRow.substr(6)}, "x"), 4, nullptr},
        {"a row given twice", utf8({ourRow, ourRow}, "x"), 5, nullptr},
        {"a code page named in a UTF-8 text", utf8({"E\tISO-8859-1"}, "\xC3\xA5\xC3\xA4\xC3\xB6"), 4, nullptr},
        {"a code page's row with two letters swapped", older({"U\t" + swapped}, "\xE7rger"), 0, "\xC3\x84rger"},
        {"a code page's row of one plain letter", older({"U\tQ"}, "Quantity"), 4, nullptr},
        {"a code page's row with a plain letter for a letter", older({"U\tA" + macRow.substr(1)}, "x"), 4, nullptr},
        {"a code page's row with a blank moved", older({"U\t" + macRow.substr(0, 6) + " " + macRow.substr(6, 1) + macRow.substr(8)}, "x"), 4, nullptr},
        {"a code page's character for two letters", older({"U\t\x80\x80" + macRow.substr(2)}, "x"), 4, nullptr},
        {"rows that map one character to two letters",
         older({"U\t" + swapped, "L\t\x80" + std::string("\x87\x88\x89\x8B\xBE\x8C \x91\x8E\x8F\x90 \x95\x92\x93\x94 \x9A\x97\x98\x99\x9B\xBF\xCF\x9F\x9C\x9D\x9E \x8D\x96")}, "x"), 5, nullptr},
        {"another code page named", older({"E\tISO-8859-1"}, "\xC4rger"), 0, "\xC3\x84rger"},
        {"Unicode named in a code page's text", older({"E\tUTF-16LE"}, "x"), 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.codes.clear();
        messages.texts.clear();
        Base* base = OpenBaseFile(FilePath(folder.Write("rows.vkx", c.file)), nullptr, 0);
        ClearError();
        if (c.refusedAt > 0) {
            EXPECT_EQ(base, nullptr);
            ASSERT_EQ(messages.codes, std::vector<int32_t>{message::kBaseFileDamaged});
            EXPECT_NE(messages.texts[0].find(" line " + std::to_string(c.refusedAt) + " "), std::string::npos)
                << messages.texts[0];
            delete base;
            continue;
        }
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(messages.codes, std::vector<int32_t>{});
        EXPECT_EQ(TextOf(base->GetDimension(1).FindByCode("B")->text), c.text);
        ASSERT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("saved.vkx")), nullptr));
        delete base;
        base = OpenBaseFile(FilePath(folder.Path("saved.vkx")), nullptr, 0);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(TextOf(base->GetDimension(1).FindByCode("B")->text), c.text);
        delete base;
        ClearError();
    }
}

}  // namespace
}  // namespace vek
