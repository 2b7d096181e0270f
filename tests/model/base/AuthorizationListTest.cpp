// AuthorizationListTest: the code and text normalisers, the entries' text form in the "##Protection"
// section and in clipboard blocks, and what readers skip.
#include "model/base/AuthorizationList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/SectionTestSupport.h"
#include "model/base/BaseProtection.h"

namespace vek {
namespace {

using test::Written;

TEST(AuthorizationListTest, CodesAreNormalisedOrEmptied)
{
    struct Case {
        const char* typed;
        const char* code;
    };
    const Case cases[] = {
        {"AB12S345", "AB12S345"},
        {"  ab12p345 ", "AB12P345"},
        {"AB12X345", "AB12N345"},  // a fifth character outside S, N, P is stored as N
        {"AB12S", "AB12S000"},     // five characters: filled with zeros
        {"AB12N3", "AB12N300"},
        {"AB12S3456", "AB12S345"},  // nine: cut to eight
        {"AB12", ""},               // too short
        {"AB12S34567", ""},         // too long
        {"A112S345", ""},           // a digit where a letter belongs
        {"ABC2S345", ""},           // a letter where a digit belongs
        {"AB12S3X5", ""},           // a letter after the fifth
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(NormalizeAuthorizationCode(c.typed), c.code);
    }
}

TEST(AuthorizationListTest, TextsAreTrimmedCleanedAndCut)
{
    EXPECT_EQ(NormalizeAuthorizationComputer("  host \r\n\r\n  Linux\t\n"), "host\rLinux");
    EXPECT_EQ(NormalizeAuthorizationUser(" Anna\x01 Berg  "), "Anna Berg");
    // Cut at a character boundary: "ä" takes two bytes and does not fit at the end.
    const std::string user = std::string(kAuthorizationUserBytes - 1, 'u') + "\xC3\xA4";
    EXPECT_EQ(NormalizeAuthorizationUser(user), std::string(kAuthorizationUserBytes - 1, 'u'));
}

// What a normaliser gives it gives again: a second reading of a saved entry keeps it as it is.
TEST(AuthorizationListTest, NormalizedTextsStayAsTheyAre)
{
    const std::string cutAtBlank = std::string(kAuthorizationComputerBytes - 1, 'c') + " d";
    const std::string cutAtBreak = std::string(kAuthorizationComputerBytes - 1, 'c') + "\rd";
    struct Case {
        std::string typed;
        std::string computer;
    };
    const std::vector<Case> cases = {
        {"host \x01", "host"},                         // a blank before a control character
        {"a \x02\rb", "a\rb"},
        {"o\x01\xCC\x8B", "\xC5\x91"},              // a mark after one joins its letter, as read
        {cutAtBlank, std::string(kAuthorizationComputerBytes - 1, 'c')},  // the cut ends in a blank
        {cutAtBreak, std::string(kAuthorizationComputerBytes - 1, 'c')},  // or in a line break
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string computer = NormalizeAuthorizationComputer(c.typed);
        EXPECT_EQ(computer, c.computer);
        EXPECT_EQ(NormalizeAuthorizationComputer(computer), computer);
    }
    EXPECT_EQ(NormalizeAuthorizationUser(" Anna \x01"), "Anna");
    EXPECT_EQ(NormalizeAuthorizationUser("o\x01\xCC\x8B"), "\xC5\x91");
}

TEST(AuthorizationListTest, TheProtectionSectionKeepsPasswordAndEntries)
{
    BaseProtection protection(nullptr);
    ASSERT_TRUE(protection.SetPassword("Sesam"));
    AuthorizationList& list = protection.Authorizations();
    list.Add(Authorization{"Anna", "host\rLinux", "AB12S345"});
    list.Add(Authorization{"", "", "CD34N000"});
    TextWriter writer;
    protection.Write(writer);
    const std::string text = Written(writer) + "junk line\r##WebUsers\r";
    EXPECT_EQ(Written(writer), "##Protection\tSesam\rA\tAnna\thost\x03Linux\tAB12S345\rA\t\t\tCD34N000\r");

    BaseProtection read(nullptr);
    read.Authorizations().Add(Authorization{"old", "", ""});
    TextReader reader(text.data(), int64_t(text.size()));
    ASSERT_TRUE(reader.ReadLine());
    ASSERT_TRUE(reader.NextField());
    ASSERT_TRUE(read.Read(reader));
    EXPECT_TRUE(read.Authorizations() == list) << "the entries read replace the old ones";
    ASSERT_TRUE(reader.NextField());
    EXPECT_EQ(std::string(reader.Token(), size_t(reader.TokenLength())), "##WebUsers");

    // A base with entries and no password still has a section to write.
    BaseProtection open(nullptr);
    EXPECT_FALSE(open.HasContent());
    open.Authorizations().AddEmpty();
    EXPECT_TRUE(open.HasContent());
    BaseProtection copy(nullptr);
    ASSERT_TRUE(copy.CopyFrom(read));
    EXPECT_TRUE(copy.Authorizations() == list);
}

TEST(AuthorizationListTest, ABlockReadsItsEntriesAndStopsAtAnotherSection)
{
    // Entries empty in every field are left out; a code that cannot be one is emptied; the block
    // header may come again.
    const std::string text =
        "## Authorizations\rA\tAnna\t\tab12x3\rA\t\t\t\rnote\tx\r## Authorizations\rA\tBo\tpc\tnot a code\r"
        "## WebUsers\rA\tLater\t\t\r";
    AuthorizationList list;
    TextReader reader(text.data(), int64_t(text.size()));
    EXPECT_EQ(list.Read(reader), 2);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(*list.At(0), (Authorization{"Anna", "", "AB12N300"}));
    EXPECT_EQ(*list.At(1), (Authorization{"Bo", "pc", ""}));
    EXPECT_EQ(list.At(2), nullptr);

    TextWriter writer;
    list.WriteBlock(writer);
    AuthorizationList again;
    const std::string written = Written(writer);
    TextReader second(written.data(), int64_t(written.size()));
    EXPECT_EQ(again.Read(second), 2);
    EXPECT_TRUE(again == list);

    list.RemoveAt(0);
    list.RemoveAt(5);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->userName, "Bo");
    list.AddEmpty();
    list.DropEmpty();
    EXPECT_EQ(list.Count(), 1);
}

}  // namespace
}  // namespace vek
