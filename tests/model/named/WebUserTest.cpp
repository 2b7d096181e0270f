#include "model/named/WebUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/SectionTestSupport.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"

namespace vek {
namespace {

using test::Written;

std::string Text(ConstHeapText text)
{
    return text != nullptr ? text : "(null)";
}

std::vector<std::string> Names(const WebUserList& list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.Count(); ++i)
        names.push_back(Text(list.At(i)->name));
    return names;
}

// Reads the lines after a "##WebUsers" marker.
void ReadUsers(WebUserList& list, const std::string& lines, WebUserReadMode mode = WebUserReadMode::refill)
{
    TextReader reader(lines.data(), int64_t(lines.size()));
    list.Read(reader, mode);
}

TEST(WebUserTest, ReadingFollowsTheSectionRules)
{
    struct Case {
        const char* name;
        std::string lines;
        std::vector<std::string> users;  // "name/password/options" after reading
    };
    auto describe = [](const WebUser& u) {
        std::string options;
        if (u.sb)
            options += "SB ";
        if (u.bi)
            options += "BI ";
        if (u.cl)
            options += "CL ";
        if (u.cn)
            options += "CN ";
        if (u.bd)
            options += "BD ";
        options += "SG=" + Text(u.subsetName) + " TF=" + Text(u.templateFilter) + " LG=" +
                   std::to_string(u.language) + " FR=" + std::to_string(u.secondLanguage);
        if (u.unreadLines != nullptr)
            options += " unread=" + Text(u.unreadLines);
        return Text(u.name) + "/" + Text(u.password) + "/" + options;
    };
    const Case cases[] = {
        // Regression: the second record replaced the first, its password and rights.
        {"same name twice keeps the first record and the second unread", "U\tAnn\tone\rSB\rU\tANN\ttwo\rBI\r",
         {"Ann/one/SB SG=(null) TF=(null) LG=-1 FR=-1 unread=U\tANN\ttwo\nBI\n"}},
        // Regression: the options after a nameless "U" line went to the user before.
        {"a nameless record grants nothing to the user before", "U\tbob\tpw\rU\t\tx\rSB\rU\t  \tx\rCL\r",
         {"bob/pw/SG=(null) TF=(null) LG=-1 FR=-1"}},
        {"sorted by name", "U\tbob\ta\rU\tAnn\tb\r",
         {"Ann/b/SG=(null) TF=(null) LG=-1 FR=-1", "bob/a/SG=(null) TF=(null) LG=-1 FR=-1"}},
        {"lines before the first user go to none; an unknown key is kept unread",
         "SB\rXX\tvalue\rU\tu\tp\rZZ\rCN\r", {"u/p/CN SG=(null) TF=(null) LG=-1 FR=-1 unread=ZZ\n"}},
        {"texts not as written are kept unread",
         "U\t  a\x01 b  \t p\x02w \rSG\t Sales\x05 \rTF\t \r",
         {"a b/pw/SG=(null) TF=(null) LG=-1 FR=-1 unread=U\t  a\x01 b  \t p\x02w \nSG\t Sales\x05 \nTF\t \n"}},
        // Regression: kept unread, such a line was saved without its empty field and granted at the
        // next open what it had not granted.
        {"empty fields at a line's end are no fields", "U\tu\tp\t\rSG\tS1\t\rCL\t\r",
         {"u/p/CL SG=S1 TF=(null) LG=-1 FR=-1"}},
        // Regression: kept unread as an empty line, it was lost at the second save.
        {"a line of TABs alone is an empty line", "U\tu\tp\rXX\r\t\t\rCL\r",
         {"u/p/CL SG=(null) TF=(null) LG=-1 FR=-1 unread=XX\n"}},
        {"a field after the password", "U\tu\tp\textra\rCL\r",
         {"u/p/CL SG=(null) TF=(null) LG=-1 FR=-1 unread=U\tu\tp\textra\n"}},
        {"languages by their codes as written", "U\tu\tp\rLG\tger\rFR\tSWE\rFR\tXYZ\r",
         {"u/p/SG=(null) TF=(null) LG=-1 FR=12 unread=LG\tger\nFR\tXYZ\n"}},
        {"all options", "U\tu\rSB\rBI\rCL\rCN\rBD\rSG\tS1\rTF\tR*\r",
         {"u/(null)/SB BI CL CN BD SG=S1 TF=R* LG=-1 FR=-1"}},
        {"stops at the next section", "U\tu\tp\r##Cards\rSB\r", {"u/p/SG=(null) TF=(null) LG=-1 FR=-1"}},
        {"nothing", "\r\r", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebUserList list(nullptr);
        ReadUsers(list, c.lines);
        std::vector<std::string> users;
        for (int32_t i = 0; i < list.Count(); ++i)
            users.push_back(describe(*list.At(i)));
        EXPECT_EQ(users, c.users);
    }
}

// Each line a record may hold that is not exactly what the writer writes: its user gets no access (as
// for a wrong password), the line is noted and written back as it came, and the users before and after
// it keep their records. Regression: such lines were passed over, or read as granting the right.
TEST(WebUserTest, ARecordWithALineNotAsWrittenGrantsItsUserNothing)
{
    struct Case {
        const char* line;
        WebUserLineFault fault;
        int64_t noted = 5;  // the line of the first note
    };
    const Case cases[] = {
        {"CL\t0", WebUserLineFault::NotAsWritten},
        {"BD\tno", WebUserLineFault::NotAsWritten},
        {"CN\toff", WebUserLineFault::NotAsWritten},
        {"BI\tno", WebUserLineFault::NotAsWritten},
        {"SB ", WebUserLineFault::NotAsWritten},
        {"TF Q1 only", WebUserLineFault::NotAsWritten},
        {"tf\tQ1 only", WebUserLineFault::NotAsWritten},
        {"TF:\tQ1 only", WebUserLineFault::NotAsWritten},
        {"SG Shop lines", WebUserLineFault::NotAsWritten},
        {"sg\tShop lines", WebUserLineFault::NotAsWritten},
        {"TF\t\x01\x02\x03\x1f", WebUserLineFault::NotAsWritten},
        {"SG\t", WebUserLineFault::NotAsWritten},
        {"TF\tQ1\tonly", WebUserLineFault::NotAsWritten},
        {"SG\tShop\nSG\tShop", WebUserLineFault::NotAsWritten, 6},
        {"LG\tus", WebUserLineFault::NotAsWritten},
        {"U\tbob\tother", WebUserLineFault::NamedTwice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string lines = "U\tamy\ta1\rCL\rU\tbob\tpw\rBD\r" + std::string(c.line) + "\rU\tzed\tz1\rSG\tZ\r";
        std::replace(lines.begin(), lines.end(), '\n', '\r');
        WebUserList list(nullptr);
        std::vector<WebUserLineNote> notes;
        TextReader reader(lines.data(), int64_t(lines.size()));
        list.Read(reader, WebUserReadMode::refill, nullptr, &notes);
        ASSERT_EQ(Names(list), (std::vector<std::string>{"amy", "bob", "zed"}));
        EXPECT_FALSE(list.CheckLogin("bob", "pw"));
        EXPECT_TRUE(list.CheckLogin("amy", "a1"));
        EXPECT_TRUE(list.CheckLogin("zed", "z1"));
        EXPECT_EQ(list.Find("amy")->bd + list.Find("zed")->bd, 0);
        EXPECT_EQ(Text(list.Find("zed")->subsetName), "Z");
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes.front().user, "bob");
        EXPECT_EQ(notes.front().fault, c.fault);
        EXPECT_EQ(notes.front().lineNumber, c.noted);
        // Written back as it came (but for the trailing TABs no line is written with), and read back
        // the same, its user still shut out.
        TextWriter writer;
        list.Write(writer);
        const std::string written = Written(writer);
        std::string first = std::string(c.line).substr(0, std::string(c.line).find('\n'));
        first.erase(first.find_last_not_of('\t') + 1);
        EXPECT_NE(written.find("\rBD\r" + first + "\r"), std::string::npos) << written;
        WebUserList again(nullptr);
        ReadUsers(again, written);
        EXPECT_TRUE(again.Equals(list));
        EXPECT_FALSE(again.CheckLogin("bob", "pw"));
    }
}

// A user's own "U" line that is not as written (a field more, a name or password not as the writer
// writes them) is written back in its place, so the next read finds the same one record and tells
// the same line; once the user's name or password is changed, the writer's own line says what it
// holds. Regression: the line was written after the record, where the next read took it for a second
// record of the name and told it as a duplicate.
TEST(WebUserTest, AUsersOwnLineNotAsWrittenIsWrittenInItsPlace)
{
    for (const char* header : {"U\tbob\tpw\tx", "U\t bob\tpw", "U\tbob\tpw \t", "U\tbob\t\x01pw"}) {
        SCOPED_TRACE(header);
        const std::string lines = "U\tamy\ta1\r" + std::string(header) + "\rBD\rZZ\rU\tzed\tz1\r";
        WebUserList list(nullptr);
        ReadUsers(list, lines);
        TextWriter writer;
        list.Write(writer);
        const std::string written = Written(writer);
        std::string kept = header;
        kept.erase(kept.find_last_not_of('\t') + 1);
        EXPECT_NE(written.find("\r" + kept + "\rBD\rZZ\rU\tzed"), std::string::npos) << written;
        WebUserList again(nullptr);
        std::vector<WebUserLineNote> notes;
        TextReader reader(written.data(), int64_t(written.size()));
        again.Read(reader, WebUserReadMode::refill, nullptr, &notes);
        EXPECT_TRUE(again.Equals(list));
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[0].fault, WebUserLineFault::NotAsWritten);
        EXPECT_EQ(notes[0].line, kept);
        EXPECT_FALSE(again.CheckLogin("bob", "pw"));

        WebUserList::SetUserText(list.Find("bob")->name, "bert");
        TextWriter renamed;
        list.Write(renamed);
        EXPECT_NE(Written(renamed).find("\rU\tbert\tpw\rBD\rZZ\r"), std::string::npos) << Written(renamed);
    }
}

// The lines of a record without a name belong to no user: noted, and given to none.
TEST(WebUserTest, LinesOfNoUserAreNotedAndGivenToNone)
{
    const std::string lines = "CL\rU\tamy\ta1\rSG\tA\rU\t\tx\rCL\rSG\t\r";
    WebUserList list(nullptr);
    std::vector<WebUserLineNote> notes;
    TextReader reader(lines.data(), int64_t(lines.size()));
    list.Read(reader, WebUserReadMode::refill, nullptr, &notes);
    ASSERT_EQ(Names(list), std::vector<std::string>{"amy"});
    EXPECT_EQ(list.At(0)->cl, 0);
    EXPECT_EQ(Text(list.At(0)->subsetName), "A");
    EXPECT_TRUE(list.CheckLogin("amy", "a1"));
    std::vector<int64_t> noted;
    for (const WebUserLineNote& note : notes) {
        EXPECT_EQ(note.fault, WebUserLineFault::NoUser);
        noted.push_back(note.lineNumber);
    }
    EXPECT_EQ(noted, (std::vector<int64_t>{1, 4, 5, 6}));
}

TEST(WebUserTest, ReadingLeavesTheNextSectionCurrent)
{
    const std::string lines = "U\tu\tp\r##Cards\r";
    WebUserList list(nullptr);
    TextReader reader(lines.data(), int64_t(lines.size()));
    list.Read(reader);
    ASSERT_TRUE(reader.NextField());
    EXPECT_EQ(std::string(reader.Token(), size_t(reader.TokenLength())), "##Cards");
}

TEST(WebUserTest, ImportRenamesUsersThatExist)
{
    WebUserList list(nullptr);
    ReadUsers(list, "U\tbob\told\rU\tbob.1\tx\r");
    ReadUsers(list, "U\tBob\tnew\rSB\rU\tcarl\tc\r", WebUserReadMode::rename);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"bob", "bob.1", "Bob.2", "carl"}));
    EXPECT_EQ(Text(list.Find("bob")->password), "old");
    EXPECT_EQ(list.Find("bob")->sb, 0);
    EXPECT_EQ(Text(list.Find("bob.2")->password), "new");
    EXPECT_EQ(list.Find("bob.2")->sb, 1);
}

// Regression: the password was compared without regard to case, so "SECRET" opened Ann's account.
TEST(WebUserTest, LoginComparesNamesWithoutCaseAndPasswordsExactly)
{
    WebUserList list(nullptr);
    ReadUsers(list, "U\tAnn\tSecret\rU\tnopass\r");
    EXPECT_TRUE(list.CheckLogin("ann", "Secret"));
    EXPECT_FALSE(list.CheckLogin("ann", "SECRET"));
    EXPECT_FALSE(list.CheckLogin("ann", "secret!"));
    EXPECT_FALSE(list.CheckLogin("bob", "Secret"));
    EXPECT_FALSE(list.CheckLogin(nullptr, ""));
}

// Regression: a user without a password was let in with an empty one, by anyone who knew the name.
TEST(WebUserTest, AnEmptyPasswordNeverLogsIn)
{
    WebUserList list(nullptr);
    ReadUsers(list, "U\tAnn\tSecret\rU\tnopass\r");
    EXPECT_FALSE(list.CheckLogin("NOPASS", ""));
    EXPECT_FALSE(list.CheckLogin("nopass", nullptr));
    EXPECT_FALSE(list.CheckLogin("ann", ""));
    EXPECT_TRUE(list.CheckLogin("ann", "Secret"));
}

TEST(WebUserTest, SectionRoundTrip)
{
    WebUserList list(nullptr);
    WebUser* zed = list.AddUser("zed");
    WebUserList::SetUserText(zed->password, "pass word");
    zed->sb = 1;
    zed->bd = 1;
    WebUserList::SetUserText(zed->subsetName, "Sales 2024");
    WebUserList::SetUserText(zed->templateFilter, "Reports*");
    zed->language = 0;
    zed->secondLanguage = 12;
    WebUser* amy = list.AddUser("Amy");
    amy->cl = 1;
    amy->cn = 1;
    amy->bi = 1;
    EXPECT_EQ(list.AddUser("AMY"), nullptr);
    EXPECT_EQ(list.AddUser("  \t "), nullptr);

    TextWriter writer;
    list.WriteSection(writer);
    std::string text = Written(writer);
    EXPECT_EQ(text, "##WebUsers\r"
                    "U\tzed\tpass word\rSB\rSG\tSales 2024\rTF\tReports*\rBD\rLG\tUS\rFR\tSWE\r"
                    "U\tAmy\rBI\rCL\rCN\r"
                    "\r");

    WebUserList copy(nullptr);
    TextReader reader(text.data(), int64_t(text.size()));
    ASSERT_TRUE(reader.ReadLine());
    copy.Read(reader);
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"Amy", "zed"}));  // sorted on reading
    EXPECT_FALSE(copy.Equals(list));
    list.RemoveAt(0);
    ASSERT_NE(list.AddUser("zed"), nullptr);
    ASSERT_TRUE(list.CopyFrom(copy));
    EXPECT_TRUE(copy.Equals(list));
    TextWriter again;
    copy.WriteSection(again);
    TextWriter fromList;
    list.WriteSection(fromList);
    EXPECT_EQ(Written(again), Written(fromList));
    EXPECT_EQ(copy.StoredSize(), 2 * kWebUserStoredSize + 3 + 9 + 10 + 8 + 3);
}

TEST(WebUserTest, NothingIsWrittenWithoutUsers)
{
    WebUserList list(nullptr);
    TextWriter writer;
    list.WriteSection(writer);
    EXPECT_EQ(Written(writer), "");
    WebUserList other(nullptr);
    EXPECT_TRUE(list.Equals(other));
    EXPECT_FALSE(list.HasUsers());
}

TEST(WebUserTest, WritingNeverBreaksALine)
{
    // Texts put into a record directly, past SetUserText.
    WebUserList list(nullptr);
    WebUser* user = list.AddUser("u");
    user->password = NewHeapText("a\tb\rc\nd");
    user->subsetName = NewHeapText("\r\n");
    TextWriter writer;
    list.Write(writer);
    EXPECT_EQ(Written(writer), "U\tu\tabcd\r");
}

TEST(WebUserTest, RemoveAndRenameSubset)
{
    WebUserList list(nullptr);
    ReadUsers(list, "U\ta\rSG\tOld\rU\tb\rSG\told\rU\tc\rSG\tOther\r");
    list.RenameSubset("OLD", "New");
    EXPECT_EQ(Text(list.At(0)->subsetName), "New");
    EXPECT_EQ(Text(list.At(1)->subsetName), "New");
    EXPECT_EQ(Text(list.At(2)->subsetName), "Other");
    list.RemoveAt(0);
    list.RemoveAt(5);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "c"}));
    list.FreeAll();
    EXPECT_EQ(list.Count(), 0);
}

TEST(WebUserTest, ReadingStopsWhenCancelled)
{
    WebUserList list(nullptr);
    SetCancelledError();
    ReadUsers(list, "U\tu\tp\r");
    ClearError();
    EXPECT_FALSE(list.HasUsers());
}

}  // namespace
}  // namespace vek
