// WebRightsTest: what each web user may see holds on every page kind and every drill, drills forged or
// replayed from another user's page included, and page titles name nothing beyond it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/components/ComponentsTemplate.h"
#include "app/web/WebShopFixture.h"
#include "files/BaseFileTestSupport.h"
#include "foundation/messages/TextIds.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/streams/LinkCode.h"
#include "model/selections/ComponentExpression.h"
#include "model/selections/Selection.h"
#include "model/selections/SelectionTexts.h"
#include "foundation/memory/BitSet.h"
#include "foundation/messages/PendingError.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateTree.h"

namespace vek {
namespace {

// The rights base: cards of two cost centres (North, Southside) in January and July, a card without
// lines whose notes are secret, a subset of the North lines, first-quarter templates of every kind and
// a whole-year cards template. Its users: admin (every right), north (tied to the North lines), quarter
// (templates whose path holds "Q1" only), nonotes (cards without their notes), nodrill (no drill right).
class WebRightsTest : public WebShopFixture {
protected:
    void SetUp() override { OpenRightsBase(); }

    // Opens the rights base as the program finds it at start, with no session and no failed login.
    void OpenRightsBase()
    {
        while (Base* open = Base::FirstBase())
            delete open;
        base = OpenBaseFile(FilePath::FromCommandLine(VEK_SOURCE_DIR "/tests/fixtures/web/web-rights.vkx"), nullptr, 0);
        ASSERT_NE(base, nullptr);
        String text;
        GetBaseLinkCode(*base, text);
        code = text.CStr();
        WebSessions().Clear();
        WebLoginThrottle().Clear();
        auto components = std::make_unique<ComponentsTemplate>(*base);
        components->Levels().levelCount = 2;
        components->Levels().dimension = {3, 2, 1, 4};
        components->Column(ComponentsValue::Period).shown = true;
        components->Selection().From().SetValue(CardKey{MakePackedDate(2024, 1, 1), 1});
        components->Selection().To().SetValue(CardKey{MakePackedDate(2024, 3, 31), kOpenEndNumber});
        components->flagW = true;
        ASSERT_NE(base->Templates().Insert(std::move(components), "Q1 components"), nullptr);
    }

    std::string PageOf(const char* templateName)
    {
        Template* node = base->Templates().Find(templateName);
        EXPECT_NE(node, nullptr) << templateName;
        if (node == nullptr)
            return "";
        String path;
        node->GetLinkPath(path);
        return std::string(node->GetTypeCode()) + "=" + path.CStr();
    }

    // Every drill link of a page, as the browser follows it.
    static std::vector<std::string> DrillsOf(const std::string& page)
    {
        std::vector<std::string> drills;
        for (size_t at = page.find("drill="); at != std::string::npos; at = page.find("drill=", at + 1)) {
            std::string drill = page.substr(at, page.find_first_of("\"<", at) - at);
            drill = drill.substr(0, drill.find("&amp;"));
            if (drills.size() < 12 && std::find(drills.begin(), drills.end(), drill) == drills.end())
                drills.push_back(drill);
        }
        return drills;
    }

    static std::string WholeCenturyRange()
    {
        std::array<char, 32> from{};
        std::array<char, 32> to{};
        EncodeLinkRange(from, int32_t(MakePackedDate(2000, 1, 1)), 1, LinkRangeSide::Start);
        EncodeLinkRange(to, int32_t(MakePackedDate(2099, 12, 31)), kOpenEndNumber, LinkRangeSide::End);
        return std::string(from.data()) + "_" + to.data();
    }
};

constexpr const char* kRightsTemplates[] = {"Q1 cards", "Q1 lines", "Q1 components", "Q1 months", "Q1 functions",
                                            "Year cards"};
constexpr const char* kRightsCards[] = {"240115-1", "240116-1", "240215-1", "240715-1", "240716-1"};

// Fills the blocks the allocator hands out next, of every small size, with the byte: zeros, as a new
// process's memory is, for a fresh service; ones for a service whose earlier requests left their bits.
// The free lists hand out the last freed block first, so these are the next ones taken.
void FillNextBlocks(unsigned char byte)
{
    // Many of the small sizes, which a page takes and gives back all the time meanwhile.
    constexpr int kManyUpToClass = 16;
    std::vector<void*> blocks;
    for (int sizeClass = 0; sizeClass < BlockAllocator::kSizeClassCount; ++sizeClass) {
        // The largest request of the class, so that the whole block is filled.
        const int32_t size = std::min(16 * sizeClass + 8, BlockAllocator::kSmallLimit);
        for (int32_t i = 0; i < (sizeClass <= kManyUpToClass ? 64 : 4); ++i) {
            void* block = MemAlloc(size);
            ASSERT_NE(block, nullptr);
            std::memset(block, byte, size_t(size));
            blocks.push_back(block);
        }
    }
    for (void* block : blocks)
        MemFree(block);
}

struct RightsUser {
    const char* name;
    const char* password;
    std::vector<std::string> forbidden;  // never on any page of the user's
    bool drills;
};

// The table: each user, each analysis template, each drill (none, every drill of admin's page replayed,
// and drills made up in the address), against what the user may see.
TEST_F(WebRightsTest, EveryPageAndDrillShowsOnlyWhatTheUserMaySee)
{
    const std::vector<RightsUser> users = {
        {"admin", "a1", {}, true},
        // Amounts as a cell begins with them: the sums of both cost centres, the year's.
        {"north", "n1",
         {"south sale", "south cash", "Southside", "January south", "240116", "Empty card", "Secret note", ">333",
          ">999", ">555"},
         true},
        {"quarter", "q1", {"July", "240715", "240716", ">444", ">555", ">999", "Year cards"}, true},
        {"nonotes", "nn", {"Jan note", "Secret note"}, true},
        {"nodrill", "nd", {}, false},
    };
    for (const char* name : kRightsTemplates) {
        SCOPED_TRACE(name);
        WebSessions().Clear();
        Login("admin", "a1", "browser-admin");
        const std::string page = PageOf(name);
        const std::string adminPage = Dispatch(page, "browser-admin");
        ASSERT_TRUE(Has(adminPage, "<!-- analysis data -->")) << adminPage;
        std::vector<std::string> drills = DrillsOf(adminPage);
        const std::string template_(name);
        if (template_ == "Q1 components" || template_ == "Q1 functions") {
            EXPECT_FALSE(drills.empty()) << "admin's page has drill links: " << adminPage;
        }
        // Made up: every value letter of the components, a whole century of the time functions' row.
        for (const char* letter : {"B", "A", "T", "E", "R"})
            drills.push_back(std::string("drill=") + letter + ":");
        drills.push_back("drill=S:" + WholeCenturyRange());
        drills.push_back("drill=F:" + WholeCenturyRange());
        for (const RightsUser& user : users) {
            SCOPED_TRACE(user.name);
            const std::string client = std::string("browser-") + user.name;
            Login(user.name, user.password, client);
            const bool hidden = std::string(user.name) == "quarter" && template_ == "Year cards";
            const std::string plain = Dispatch(page, client);
            EXPECT_EQ(Has(plain, "<!-- analysis data -->"), !hidden) << plain;
            std::vector<std::string> queries = {page};
            for (const std::string& drill : drills)
                queries.push_back(page + "&" + drill);
            for (const std::string& query : queries) {
                SCOPED_TRACE(query);
                const std::string shown = Dispatch(query, client);
                // The fixture's cards template states its first quarter in a form the cards analysis does
                // not take as its period: its own page lists July to everyone, so it proves nothing of
                // the template-limited user.
                const bool ownPeriodOpen = std::string(user.name) == "quarter" && template_ == "Q1 cards";
                for (const std::string& text : user.forbidden)
                    EXPECT_TRUE(ownPeriodOpen || !Has(shown, text)) << text << " in " << shown;
                if (!user.drills && query == page) {
                    EXPECT_FALSE(Has(shown, "drill=")) << "no drill links";
                }
                if (!user.drills && query != page) {
                    EXPECT_FALSE(Has(shown, "<!-- analysis data -->")) << "a drill is refused";
                }
            }
        }
    }
}

// Every page kind of every user, asked after another user's pages on the same service, is the page
// that user gets from a fresh service: nothing a request marks (the lines a subset admits, a card's
// rows, a drill's selection) is left for the next request to start from. Regression: a card page
// began its subset's lines from the bits a block held before, so that after admin's pages north's
// cards showed the south lines.
TEST_F(WebRightsTest, EveryPageIsTheSameAfterAnotherUsersPages)
{
    const std::vector<std::pair<const char*, const char*>> users = {
        {"admin", "a1"}, {"north", "n1"}, {"quarter", "q1"}, {"nonotes", "nn"}, {"nodrill", "nd"}};
    // Every page kind: the menu, base information, each card, each analysis template and each of its
    // drills as admin's page offers them.
    std::vector<std::string> pages = {"templates=" + code, "baseinfo=" + code};
    for (const char* card : kRightsCards)
        pages.push_back("card=" + code + ":" + card);
    Login("admin", "a1", "browser-admin");
    for (const char* name : kRightsTemplates) {
        const std::string page = PageOf(name);
        pages.push_back(page);
        for (const std::string& drill : DrillsOf(Dispatch(page, "browser-admin")))
            pages.push_back(page + "&" + drill);
    }
    // What each user gets from a fresh service, the base just opened and nobody else served.
    std::vector<std::vector<std::string>> fresh;
    for (const auto& [name, password] : users) {
        OpenRightsBase();
        Login(name, password, std::string("browser-") + name);
        std::vector<std::string>& shown = fresh.emplace_back();
        for (const std::string& page : pages) {
            FillNextBlocks(0);
            shown.push_back(Dispatch(page, std::string("browser-") + name));
        }
    }
    for (size_t before = 0; before < users.size(); ++before) {
        for (size_t after = 0; after < users.size(); ++after) {
            if (before == after)
                continue;
            SCOPED_TRACE(std::string(users[before].first) + " then " + users[after].first);
            OpenRightsBase();
            const std::string first = std::string("browser-") + users[before].first;
            const std::string second = std::string("browser-") + users[after].first;
            Login(users[before].first, users[before].second, first);
            Login(users[after].first, users[after].second, second);
            for (int round = 0; round < 2; ++round) {
                for (const std::string& page : pages)
                    (void)Dispatch(page, first);
            }
            // Each page right after the same page of the other user's, whose sets are the last made,
            // and once more on blocks whose every bit is set.
            for (size_t i = 0; i < pages.size(); ++i) {
                SCOPED_TRACE(pages[i]);
                (void)Dispatch(pages[i], first);
                EXPECT_EQ(Dispatch(pages[i], second), fresh[after][i]);
                FillNextBlocks(0xff);
                EXPECT_EQ(Dispatch(pages[i], second), fresh[after][i]);
            }
        }
    }
}

// The lines behind a drill of north's own pages are north's: the lines page filters them like every
// other kind (regression: it listed every line of the base), and narrowing options act on it too.
TEST_F(WebRightsTest, TheLinesPageFiltersAndNarrowsLikeTheOthers)
{
    Login("north", "n1");
    const std::string lines = Dispatch(PageOf("Q1 lines"));
    EXPECT_TRUE(Has(lines, "Jan north sale")) << lines;
    EXPECT_FALSE(Has(lines, "Jan south sale")) << lines;
    const std::string narrowed = Dispatch(PageOf("Q1 lines") + "&dim2=1910");
    EXPECT_TRUE(Has(narrowed, "Jan north cash")) << narrowed;
    EXPECT_FALSE(Has(narrowed, "Jan north sale")) << "the query narrows the lines page";
}

// Card pages: the notes need "CN"; a card none of whose lines the user's subset holds, one without
// lines too, is refused; a refused card gives nothing of itself, its title included.
TEST_F(WebRightsTest, CardPagesKeepNotesAndCardsOutsideTheRights)
{
    struct Case {
        const char* user;
        const char* password;
        const char* card;
        bool shown;
        bool notes;
        const char* title;  // the card's title, in the page's title when shown
    };
    const Case cases[] = {
        {"admin", "a1", "240115-1", true, true, "January north"},
        {"nonotes", "nn", "240115-1", true, false, "January north"},
        {"north", "n1", "240115-1", true, true, "January north"},
        {"north", "n1", "240116-1", false, false, "January south"},
        {"north", "n1", "240215-1", false, false, "Empty card"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.card);
        WebSessions().Clear();
        Login(c.user, c.password);
        const std::string page = Dispatch("card=" + code + ":" + c.card);
        const std::string title = page.substr(0, page.find("</title>"));
        EXPECT_EQ(Has(title, c.title), c.shown) << title;
        EXPECT_EQ(Has(page, "Unable to show the card"), !c.shown) << page;
        EXPECT_EQ(Has(page, "Jan note"), c.notes) << page;
        EXPECT_FALSE(Has(page, "Secret note"));
    }
}

// A template outside the user's rights is named nowhere on its page: neither in the title nor in the
// frame's menu.
TEST_F(WebRightsTest, PagesOfTemplatesOutsideTheRightsNameThemNowhere)
{
    Login("quarter", "q1");
    for (const std::string& query : {PageOf("Year cards"), "templates=" + PageOf("Year cards").substr(6)}) {
        SCOPED_TRACE(query);
        const std::string page = Dispatch(query);
        EXPECT_FALSE(Has(page, "Year cards")) << page;
        EXPECT_TRUE(Has(page, "Q1 cards")) << "the user's own templates are listed";
    }
}


// The rights base with users whose text rights are each kind (the templates "TF", the subset "SG") in
// each state: readable, refused by the text matcher, very long, empty. Every user has the cards right,
// so that the lines of a lines page show.
class WebRightsTableTest : public WebShopFixture {
protected:
    void SetUp() override
    {
        std::string text = test::ScratchFolder::ReadFileBytes(VEK_SOURCE_DIR "/tests/fixtures/web/web-rights.vkx");
        std::string users;
        for (const auto& [name, key, value] : Users())
            users += "U\t" + name + "\tpw\n" + (name == "sg-readable" ? "BI\n" : "") + "CL\n" +
                     (value.empty() ? "" : key + "\t" + value + "\n");
        for (const ShutOut& user : ShutOutUsers())
            users += "U\t" + std::string(user.name) + "\tpw\nCL\n" + user.lines + "\n";
        text.replace(text.find("##WebUsers\n") + 11, 0, users);
        std::string subsets = "##Subset\t" + LongSubsetName() + "\nVN\tNorth\nVD3\tN\nF\tNorth\n\n";
        for (const auto& [name, line] : UnreadableSubsets())
            subsets += "##Subset\t" + name + "\nVN\tA\n" + line + "\nF\tA\n\n";
        subsets += UncomputableSubsets();
        // (The base's templates are given in its one templates section.)
        text.replace(text.find("##Templates\n") + 12, 0, "#L\tAll lines\n");
        text.replace(text.find("##Templates\n"), 0, subsets);
        path = folder.Write("web-rights-table.vkx", text);
        test::MessageLog log;
        base = OpenBaseFile(FilePath(path), nullptr, 0);
        ASSERT_NE(base, nullptr);
        readCodes = log.codes;
        readTexts = log.texts;
        String code_;
        GetBaseLinkCode(*base, code_);
        code = code_.CStr();
        WebSessions().Clear();
        WebLoginThrottle().Clear();
    }

    struct User {
        std::string name;
        std::string key;
        std::string value;
    };
    // A subset name of 300 bytes, which the base holds a subset of (ending in no blank, which a right
    // is not written with).
    static std::string LongSubsetName()
    {
        std::string name;
        while (name.size() < 300)
            name += "North lines of the year ";
        return name.substr(0, 299) + "s";
    }
    // Names of templates, "All lines" among hundreds of others, as an administrator lists them.
    static std::string NameList(int32_t count)
    {
        std::string list;
        for (int32_t i = 1; i <= count; ++i)
            list += "Report " + std::to_string(1000 + i).substr(1) + "|";
        return list + "All lines";
    }
    static std::vector<User> Users()
    {
        std::string alternatives = "All lines";
        for (int32_t i = 1; i <= 64; ++i)
            alternatives += "|Report " + std::to_string(100 + i).substr(1);
        std::string tooMany = "All lines";
        for (int32_t i = 0; i < 2100; ++i)
            tooMany += "|x";
        return {
            {"tf-readable", "TF", "\\All lines"},
            {"tf-deep", "TF", std::string(101, '(') + "All lines" + std::string(101, ')')},
            {"tf-many", "TF", tooMany},
            {"tf-operators", "TF", "||"},
            {"tf-alternatives", "TF", alternatives},
            {"tf-long", "TF", NameList(300)},
            {"tf-empty", "TF", ""},
            {"sg-readable", "SG", "North lines"},
            {"sg-unknown", "SG", "No such lines"},
            {"sg-long", "SG", LongSubsetName()},
            {"sg-empty", "SG", ""},
            {"tf-operator-alone", "TF", "¬"},
            {"sg-seventh", "SG", "Seventh"},
            {"sg-refused-text", "SG", "Refused text"},
            {"sg-refused-title", "SG", "Refused title"},
            {"sg-refused-notes", "SG", "Refused notes"},
            {"sg-brackets", "SG", "Brackets"},
            {"sg-bracket", "SG", "Bracket"},
            {"sg-long-expression", "SG", "Long expression"},
            {"sg-not-seventh", "SG", "Not seventh"},
            {"sg-not-unknown", "SG", "Not unknown"},
            {"sg-not-self", "SG", "Not self"},
            {"sg-cycle", "SG", "Cycle one"},
            {"sg-not-own-selection", "SG", "Not own selection"},
            {"sg-and-unknown", "SG", "And unknown"},
            {"sg-dangling", "SG", "Dangling"},
        };
    }
    // Subsets built on what cannot be computed, each a selection whose subset condition ("VS") names
    // one: a subset that admits nothing for a dimension the base lacks, a multi-word name that names
    // no subset (though "Not" begins one), the subset itself, a cycle of two, and an operator without
    // its operand; and a subset whose own formula negates its selection of a dimension the base lacks.
    static std::string UncomputableSubsets()
    {
        return "##Subset\tNot seventh\nVN\tA\nVS\t¬Seventh\nF\tA\n\n"
               "##Subset\tNot unknown\nVN\tA\nVS\t¬Not such subset\nF\tA\n\n"
               "##Subset\tNot self\nVN\tA\nVS\t¬Not self\nF\tA\n\n"
               "##Subset\tCycle one\nVN\tA\nVS\t¬Cycle two\nF\tA\n\n"
               "##Subset\tCycle two\nVN\tA\nVS\tCycle one\nF\tA\n\n"
               "##Subset\tNot own selection\nVN\tS\nVD7\tSHOP\nF\t¬S\n\n"
               "##Subset\tAnd unknown\nVN\tA\nVS\tNorth lines&Nothere\nF\tA\n\n"
               "##Subset\tDangling\nVN\tA\nVS\tNorth lines|\nF\tA\n\n";
    }
    // Subsets that cannot be computed as written, each a selection "A" with one line that cannot be
    // read: a dimension the base lacks, text conditions the matcher refuses, brackets alone, and an
    // expression of more than 1,023 bytes that admits nothing whole and the south lines cut short.
    static std::vector<std::pair<std::string, std::string>> UnreadableSubsets()
    {
        const std::string deep = std::string(101, '(') + "sale" + std::string(101, ')');
        std::string many;
        for (int32_t i = 0; i < 600; ++i)
            many += "N|";
        return {
            {"Seventh", "VD7\tSHOP"},   {"Refused text", "VL\t" + deep}, {"Refused title", "VY\t" + deep},
            {"Refused notes", "VA\t" + deep}, {"Brackets", "VD2\t(("},   {"Bracket", "VD2\t)"},
            {"Long expression", "VD3\tS¬(" + many + "Southside)"},
        };
    }
    // Users whose record holds lines that are not read as written: each is shut out as by a wrong
    // password. "twice" is named a second time, "after" stands after a record without a name.
    struct ShutOut {
        const char* name;
        std::string lines;
        bool entered;  // whether the user logs in all the same
    };
    static std::vector<ShutOut> ShutOutUsers()
    {
        return {
            {"cl-valued", "CL\t0", false},         {"bd-valued", "BD\tno", false},
            {"cn-valued", "CN\toff", false},       {"bi-valued", "BI\tno", false},
            {"tf-blank-key", "TF Q1", false},       {"tf-lower-key", "tf\tQ1", false},
            {"tf-colon-key", "TF:\tQ1", false},    {"sg-blank-key", "SG North lines", false},
            {"sg-lower-key", "sg\tNorth lines", false}, {"tf-control", "TF\t\x01\x02\x03\x1f", false},
            {"sg-empty-line", "SG\t", false},      {"twice", "U\ttwice\tpw\nTF\tQ1", false},
            {"before-nameless", "SG\tNorth lines\nU\t\tx\nSG\t\nBI\nBD", true},
        };
    }

    test::ScratchFolder folder;
    std::string path;
    std::vector<int32_t> readCodes;
    std::vector<std::string> readTexts;
};

// Regression: a template condition the matcher refused (65 names, 101 brackets) left the matcher empty,
// which passed every text, so that the user saw every template with its data; and a list of names of
// 1,000 bytes or more was refused. A right that cannot be read grants nothing and is told in the log;
// long lists work as written.
TEST_F(WebRightsTableTest, EveryTextRightGrantsWhatItSaysAndNothingWhenUnreadable)
{
    struct Case {
        const char* user;
        bool allLines;   // the menu lists "All lines", and its page shows its data
        bool yearCards;  // the menu lists "Year cards"
        bool north;      // the lines page shows a north line
        bool south;
        int32_t told;    // the message in the log, 0 none
    };
    const Case cases[] = {
        {"tf-readable", true, false, true, true, 0},
        {"tf-deep", false, false, false, false, message::kWebUserTemplatesRefused},
        {"tf-many", false, false, false, false, message::kWebUserTemplatesRefused},
        {"tf-operators", false, false, false, false, message::kWebUserTemplatesRefused},
        {"tf-alternatives", true, false, true, true, 0},
        {"tf-long", true, false, true, true, 0},
        {"tf-empty", true, true, true, true, 0},
        {"sg-readable", true, true, true, false, 0},
        {"sg-unknown", true, true, false, false, message::kWebUserSubsetUnknown},
        {"sg-long", true, true, true, false, 0},
        {"sg-empty", true, true, true, true, 0},
        // Regression: an operator alone was completed to "¬\" and granted every template.
        {"tf-operator-alone", false, false, false, false, message::kWebUserTemplatesRefused},
        // Regression: each of these subsets admitted every line (or the south lines, the long one cut).
        // A subset that cannot be computed is told in the log with the user.
        {"sg-seventh", true, true, false, false, message::kWebUserSubsetUncomputable},
        {"sg-refused-text", true, true, false, false, message::kWebUserSubsetUncomputable},
        {"sg-refused-title", true, true, false, false, message::kWebUserSubsetUncomputable},
        {"sg-refused-notes", true, true, false, false, message::kWebUserSubsetUncomputable},
        {"sg-brackets", true, true, false, false, message::kWebUserSubsetUncomputable},
        {"sg-bracket", true, true, false, false, message::kWebUserSubsetUncomputable},
        {"sg-long-expression", true, true, false, false, 0},
        // Regression: "¬" of an operand that could not be computed, taken as no lines, admitted every
        // line; "North lines&Nothere" the north lines and "North lines|" the same.
        {"sg-not-seventh", true, true, false, false, message::kWebUserSubsetUncomputable},
        {"sg-not-unknown", true, true, false, false, message::kWebUserSubsetUncomputable},
        {"sg-not-self", true, true, false, false, message::kWebUserSubsetUncomputable},
        {"sg-cycle", true, true, false, false, message::kWebUserSubsetUncomputable},
        {"sg-not-own-selection", true, true, false, false, message::kWebUserSubsetUncomputable},
        {"sg-and-unknown", true, true, false, false, message::kWebUserSubsetUncomputable},
        {"sg-dangling", true, true, false, false, message::kWebUserSubsetUncomputable},
    };
    Template* allLines = base->Templates().Find("All lines");
    ASSERT_NE(allLines, nullptr);
    String linkPath;
    allLines->GetLinkPath(linkPath);
    const std::string linesPage = std::string("lines=") + linkPath.CStr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        const std::string client = std::string("browser-") + c.user;
        Login(c.user, "pw", client);
        test::MessageLog log;
        const std::string menu = Menu(client);
        const size_t menuAt = menu.find("<!-- template menu -->");
        ASSERT_NE(menuAt, std::string::npos) << menu;
        const std::string menuPanel = menu.substr(menuAt);
        EXPECT_EQ(Has(menuPanel, ">All lines</a>"), c.allLines) << menuPanel;
        EXPECT_EQ(Has(menuPanel, ">Year cards</a>"), c.yearCards) << menuPanel;
        EXPECT_EQ(Has(menuPanel, ">Q1 cards</a>"), c.yearCards) << "a name list admits only its names";
        const std::string lines = Dispatch(linesPage, client);
        // A subset the base does not have leaves the page without data rows; it is no template right.
        if (c.north || !c.allLines) {
            EXPECT_EQ(Has(lines, "<!-- analysis data -->"), c.allLines) << lines;
        }
        EXPECT_EQ(Has(lines, "Jan north sale"), c.north) << lines;
        EXPECT_EQ(Has(lines, "Jan south sale"), c.south) << lines;
        if (c.told != 0) {
            ASSERT_FALSE(log.codes.empty()) << "the refusal goes to the log";
            EXPECT_EQ(log.codes.front(), c.told);
            EXPECT_NE(log.texts.front().find(c.user), std::string::npos) << log.texts.front();
        } else {
            EXPECT_TRUE(log.codes.empty()) << (log.texts.empty() ? "" : log.texts.front());
        }
    }
}

// Regression: the base information page gave a user tied to a subset the whole base's figures (5
// cards, 8 lines, 2 cards with notes). It counts what the user's subset admits: the two north cards
// and their four lines, one card with notes, and the components those lines use.
TEST_F(WebRightsTableTest, TheBaseInformationCountsWhatTheUsersSubsetAdmits)
{
    Login("sg-readable", "pw", "browser-info");
    const std::string page = Dispatch("baseinfo=" + code, "browser-info");
    ASSERT_TRUE(Has(page, "<!-- base info -->")) << page;
    const auto row = [](const char* label, const char* value) {
        return std::string("<td>") + label + "</td>\n<td class=\"cardinfo\">" + value + "</td>";
    };
    EXPECT_TRUE(Has(page, row("Cards", "2"))) << page;
    EXPECT_TRUE(Has(page, row("Lines", "4"))) << page;
    EXPECT_TRUE(Has(page, row("Cards with a text", "2"))) << page;
    EXPECT_TRUE(Has(page, row("Lines with a text", "4"))) << page;
    EXPECT_TRUE(Has(page, row("Cards with notes", "1"))) << page;
    EXPECT_FALSE(Has(page, "Southside")) << "a dimension row counts, it names no component";
}

// The same formulas on the roads that read a selection's subset condition as a text (a template's
// selection, an XML request's "<subset>", a save setup): each that cannot be computed admits no line
// and is told; the text is kept as given, so that it is saved as written.
TEST_F(WebRightsTableTest, ASubsetConditionThatCannotBeComputedAdmitsNoLineOnEveryTextRoad)
{
    struct Row {
        const char* formula;
        int32_t lines;  // admitted, of the base's 8
        int32_t told;   // 0: none
    };
    const Row rows[] = {
        {"North lines", 4, 0},
        {"¬North lines", 4, 0},
        {"¬Seventh", 0, message::kSubsetFormulaOperandUncomputable},
        {"¬No such subset", 0, message::kUnknownSubsetOperand},
        {"¬Not seventh", 0, message::kSubsetFormulaOperandUncomputable},
        {"¬Cycle one", 0, message::kSubsetFormulaOperandUncomputable},
        {"¬Not own selection", 0, message::kSubsetFormulaOperandUncomputable},
        {"North lines&Nothere", 0, message::kUnknownSubsetOperand},
        {"Nothere", 0, message::kUnknownSubsetOperand},
        {"North lines|", 0, message::kSubsetFormulaOperandMissing},
        {"North lines &", 0, message::kSubsetFormulaOperandMissing},
        {"¬", 0, message::kSubsetFormulaOperandMissing},
        {"North lines)", 0, message::kSubsetFormulaOperandMissing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.formula);
        test::MessageLog log;
        SelectionTexts texts(*base);
        texts.SetSubsetText(row.formula);
        BitSet lines(base->CardRecords().linePool.ElementCount());
        lines.SetAll(0);
        texts.MarkSelectedLines(lines);
        EXPECT_EQ(lines.BitCount(), row.lines);
        if (row.told == 0) {
            EXPECT_TRUE(log.codes.empty()) << (log.texts.empty() ? "" : log.texts.front());
        } else {
            EXPECT_NE(std::find(log.codes.begin(), log.codes.end(), row.told), log.codes.end())
                << ::testing::PrintToString(log.codes);
        }
        // Compiled, the condition keeps the text as given: Capture stores it for the next save.
        Selection compiled(*base, base->GlobalSubsetOperands());
        compiled.ApplyTexts(texts);
        if (row.told != 0) {
            EXPECT_STREQ(compiled.SubsetText(), row.formula);
            // An operand that cannot be computed is known when the formula is evaluated.
            (void)compiled.Formula().Evaluate(nullptr);
            EXPECT_TRUE(compiled.CannotBeComputed());
        }
        ClearError();
    }
}

// Regression: a subset expression with a dangling operator ("3010 +", "3010|", "3010..", "3010 &") was
// read as "3010" by templates, the XML request and `vek-tool expr subset`, in silence. The compiler
// they share refuses it, told; a selection holding it admits no line.
TEST_F(WebRightsTableTest, ASubsetExpressionWithADanglingOperatorIsRefusedOnEveryRoad)
{
    struct Row {
        const char* text;
        int32_t told;  // 0: read, admitting the four sale lines of account 3010
    };
    const Row rows[] = {
        {"3010", 0},
        {"3010 Sales", 0},
        {"3010 +", message::kUnknownComponent},
        {"3010|", message::kSubsetOperandMissing},
        {"3010..", message::kSubsetOperandMissing},
        {"3010 &", message::kSubsetOperandMissing},
        {"& 3010", message::kSubsetOperandMissing},
        {"3010 ¬", message::kSubsetOperandMissing},
        {"3010)", message::kSubsetOperandMissing},
        {"(3010)!", message::kSubsetOperandMissing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        {
            // As `vek-tool expr subset` compiles it.
            test::MessageLog log;
            ComponentExpression expression;
            EXPECT_EQ(expression.Compile(*base, 1, row.text), row.told == 0);
            if (row.told != 0) {
                ASSERT_FALSE(log.codes.empty());
                EXPECT_EQ(log.codes.back(), row.told);
            }
        }
        // As a template's or an XML request's selection holds it.
        test::MessageLog log;
        SelectionTexts texts(*base);
        texts.SetDimensionText(1, row.text);
        BitSet lines(base->CardRecords().linePool.ElementCount());
        lines.SetAll(0);
        texts.MarkSelectedLines(lines);
        EXPECT_EQ(lines.BitCount(), row.told == 0 ? 4 : 0);
        ClearError();
    }
}

// Regression: a line-text or card-title condition of operators alone ("¬", "¬(") or with an operator
// missing its operand was read as "every text that is not empty", in silence. It is refused, told,
// and the selection admits no line, as for any condition the matcher refuses.
TEST_F(WebRightsTableTest, ATextConditionOfOperatorsAloneAdmitsNoLine)
{
    struct Row {
        bool title;
        const char* text;
        int32_t lines;
    };
    const Row rows[] = {
        {false, "sale", 4},  {false, "¬", 0}, {false, "¬(", 0}, {false, "sale|", 0},
        {false, "\\", 0},   {true, "¬", 0},  {true, "north¬", 0}, {true, "north", 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        test::MessageLog log;
        SelectionTexts texts(*base);
        if (row.title)
            texts.SetCardTitleText(row.text);
        else
            texts.SetLineText(row.text);
        BitSet lines(base->CardRecords().linePool.ElementCount());
        lines.SetAll(0);
        texts.MarkSelectedLines(lines);
        EXPECT_EQ(lines.BitCount(), row.lines);
        const bool refused = row.lines == 0 && std::string_view(row.text) != "\\";
        EXPECT_EQ(std::find(log.codes.begin(), log.codes.end(), message::kConditionOperandMissing) != log.codes.end(),
                  refused)
            << ::testing::PrintToString(log.codes);
        ClearError();
    }
}

// The base's reading tells each right that cannot be read, with the file and the line it stands on;
// the base is read all the same.
TEST_F(WebRightsTableTest, AnUnreadableRightIsToldWhereTheBaseIsRead)
{
    const std::string text = test::ScratchFolder::ReadFileBytes(path);
    auto lineOf = [&](const std::string& user, const char* key) {
        const size_t at = text.find(std::string(key) + "\t", text.find("U\t" + user + "\t"));
        return std::to_string(1 + std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'));
    };
    struct Told {
        int32_t code;
        std::string user;
        const char* key;
    };
    const Told expected[] = {
        {message::kWebUserTemplatesRefusedAt, "tf-deep", "TF"},
        {message::kWebUserTemplatesRefusedAt, "tf-many", "TF"},
        {message::kWebUserTemplatesRefusedAt, "tf-operators", "TF"},
        {message::kWebUserSubsetUnknownAt, "sg-unknown", "SG"},
        {message::kWebUserTemplatesRefusedAt, "tf-operator-alone", "TF"},
    };
    const auto toldOfUsers = std::count_if(readCodes.begin(), readCodes.end(), [](int32_t code) {
        return code == message::kWebUserTemplatesRefusedAt || code == message::kWebUserSubsetUnknownAt;
    });
    ASSERT_EQ(toldOfUsers, std::ssize(expected)) << (readTexts.empty() ? "" : readTexts.front());
    for (const Told& told : expected) {
        SCOPED_TRACE(told.user);
        const std::string where = "Line " + lineOf(told.user, told.key) + " of “web-rights-table.vkx”";
        auto found = std::find_if(readTexts.begin(), readTexts.end(), [&](const std::string& shown) {
            return shown.find(where) != std::string::npos && shown.find(told.user) != std::string::npos;
        });
        ASSERT_NE(found, readTexts.end()) << where;
        EXPECT_EQ(readCodes[size_t(found - readTexts.begin())], told.code);
    }
}

// Regression: lines of a user's record that the reader did not take were passed over or read as
// granting their right (a flag with a value, a key with a blank for its TAB or in lower case, a text
// that cleans to nothing, a second record of the name), and the lines after a "U" line without a name
// went to the user before. Each such user is shut out as by a wrong password, the log and the base's
// reading tell the line, and the user before a nameless record keeps its own rights only.
TEST_F(WebRightsTableTest, ARecordNotReadAsWrittenShutsItsUserOut)
{
    Template* allLines = base->Templates().Find("All lines");
    ASSERT_NE(allLines, nullptr);
    String linkPath;
    allLines->GetLinkPath(linkPath);
    const std::string linesPage = std::string("lines=") + linkPath.CStr();
    auto toldAtReading = [&](int32_t code, const std::string& part) {
        int32_t count = 0;
        for (size_t i = 0; i < readCodes.size(); ++i)
            count += readCodes[i] == code && readTexts[i].find(part) != std::string::npos ? 1 : 0;
        return count;
    };
    for (const ShutOut& user : ShutOutUsers()) {
        SCOPED_TRACE(user.name);
        const std::string client = std::string("browser-") + user.name;
        test::MessageLog log;
        Login(user.name, "pw", client);
        const std::string menu = Menu(client);
        EXPECT_EQ(Has(menu, "<!-- template menu -->"), user.entered) << menu;
        const std::string lines = Dispatch(linesPage, client);
        EXPECT_EQ(Has(lines, "Jan north sale"), user.entered);
        EXPECT_FALSE(Has(lines, "Jan south sale"));
        if (user.entered) {
            EXPECT_FALSE(Has(menu, "baseinfo=")) << "the nameless record's rights went to no one";
            continue;
        }
        ASSERT_FALSE(log.codes.empty()) << "the refusal goes to the log";
        EXPECT_EQ(log.codes.front(), message::kWebUserNoAccess);
        EXPECT_NE(log.texts.front().find(user.name), std::string::npos) << log.texts.front();
        const int32_t code = std::string_view(user.name) == "twice" ? message::kWebUserNamedTwice
                                                                   : message::kWebUserLineNotAsWritten;
        EXPECT_GE(toldAtReading(code, "“" + std::string(user.name) + "”"), 1);
    }
    EXPECT_EQ(toldAtReading(message::kWebUserLineWithoutUser, "web-rights-table.vkx"), 4);
}

}  // namespace
}  // namespace vek

