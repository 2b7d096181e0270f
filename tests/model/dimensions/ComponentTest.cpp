// Tests of Component: roots, codes and parents, host codes, typed texts, formatting and tree walks.
#include "model/dimensions/Component.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/memory/BitSet.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/base/BaseFileHooks.h"
#include "model/cards/Card.h"
#include "model/cards/CardFilter.h"
#include "model/dimensions/Dimension.h"

namespace vek {

// Sits outside the anonymous namespace and writes Base's generatedCodeCounters directly, so
// GeneratedCodes can set a counter near its limits without creating that many codes.
class BaseTestAccess {
public:
    static void SetGeneratedCodeCounter(Base& base, int32_t d, int32_t value)
    {
        // The dimension index is only cast to size_t; callers pass a valid one.
        base.generatedCodeCounters[size_t(d)] = value;
    }
};

namespace {

// Returns the same reference mode for every dimension and 0 for every order entry. This lets each
// import case choose whether names are looked up by code, host or text.
class FixedSaveSettings : public BaseSaveSettings {
public:
    explicit FixedSaveSettings(int32_t mode) : mode(mode) {}
    int32_t DimensionOrderEntry(int32_t) const override { return 0; }
    int32_t CardsReferenceMode(int32_t) const override { return mode; }
    int32_t mode;
};

class ComponentTest : public ::testing::Test {
protected:
    // Each test gets a new Base, and any pending error is cleared first so none leaks in from an
    // earlier test.
    void SetUp() override
    {
        ClearError();
        base = std::make_unique<Base>(FilePath(), 1);
    }
    void TearDown() override
    {
        // The base is destroyed before ClearError, so an error raised while tearing it down is
        // cleared as well.
        base.reset();
        ClearError();
    }

    // Components link by number, so every tree method needs the pool that turns numbers into
    // records.
    const RecordPool& Pool() const { return base->ComponentPool(); }

    Component* Add(int32_t d, const char* code, const char* text = nullptr, const char* host = nullptr)
    {
        return base->AddComponent(d, code, text, host);
    }

    // Gives "null" for no component and "" for a component without a code, so a missing result and
    // an empty code differ.
    std::string CodeOf(const Component* c) const { return c == nullptr ? "null" : c->code ? c->code : ""; }

    // Codes of dimension d in pre-order, each indented by its level.
    std::string Tree(int32_t d) const
    {
        std::string text;
        Component* root = base->Root(d);
        // NextInSubtree returns to the root after the last descendant, which ends the loop inside
        // dimension d. GetLevel is 0 for a top-level code, so "12; 1234;" puts 1234 one level
        // under 12.
        for (Component* c = root->NextInSubtree(Pool(), root); c != root; c = c->NextInSubtree(Pool(), root)) {
            text += std::string(size_t(c->GetLevel(Pool())), ' ') + CodeOf(c) + ";";
        }
        return text;
    }

    MessageCatcher catcher;
    std::unique_ptr<Base> base;
};

// There are 32 roots, one per dimension d. Each root has number d and prevSibling d, is not
// counted as in use, and formats to empty text.
TEST_F(ComponentTest, RootsStandForNoComponent)
{
    for (int32_t d = 0; d < 32; ++d) {
        const Component* root = base->Root(d);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->number, uint32_t(d));
        EXPECT_TRUE(root->IsRoot());
        EXPECT_EQ(root->prevSibling, uint32_t(d));
        EXPECT_EQ(root->GetLevel(Pool()), 0);  // no ancestor that is not a root
    }
    EXPECT_EQ(base->CountComponentsInUse(), 0);
    String text;
    base->FormatComponent(text, base->Root(3), 3);
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(ComponentTest, CodePrefixesChooseTheParent)
{
    // When a code is added, its parent is the longest existing code that is a prefix of it: "1234"
    // goes under "12", and "501" under "5".
    Add(1, "12");
    Component* c1234 = Add(1, "1234");
    Component* c123 = Add(1, "123");
    Add(1, "5");
    Add(1, "50 1");  // blanks leave the code: "501"
    EXPECT_EQ(Tree(1), "12; 1234; 123;5; 501;");
    // "123" came after "1234" and does not adopt it.
    EXPECT_EQ(c1234->Parent(Pool()), c123->Parent(Pool()));
    // The maximum level is 2 and five components exist, all of them in use.
    EXPECT_EQ(base->MaxComponentLevel(1), 2);
    EXPECT_EQ(base->CountComponents(1), 5);
    EXPECT_EQ(base->CountComponentsInUse(), 5);

    // Prefixes are cut at whole characters.
    Component* accented = Add(2, "\xC3\x85");  // "Å"
    Component* child = Add(2, "\xC3\x85" "1");
    EXPECT_EQ(child->Parent(Pool()), accented);
}

// An existing code is matched after blanks are removed, and the first component is returned with
// its text and host unchanged. A code that is blank or null creates nothing and returns null.
TEST_F(ComponentTest, AddingAnExistingCodeChangesNothing)
{
    Component* first = Add(1, "4010", "Rent");
    Component* again = Add(1, " 40 10 ", "Other", "H");
    EXPECT_EQ(again, first);
    EXPECT_STREQ(first->text, "Rent");
    EXPECT_EQ(first->host, nullptr);
    EXPECT_EQ(base->CountComponents(1), 1);
    EXPECT_EQ(Add(1, "   "), nullptr);
    EXPECT_EQ(Add(1, nullptr), nullptr);
}

TEST_F(ComponentTest, AHostCodeInUseIsReportedAndNotGiven)
{
    // The second component is still created but without a host, and kDuplicateHost reaches the
    // catcher.
    Add(1, "A", nullptr, "H1");
    Component* b = Add(1, "B", nullptr, "H1");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->host, nullptr);
    EXPECT_EQ(catcher.Code(), message::kDuplicateHost);
}

// LookupComponent returns a component number, or 1, the root of dimension 1, when nothing matches.
// The cases try code, then host ignoring case, then text prefix, then a split at the first blank.
// "heat" finds "Heat pump" because "Heat " sorts before "Heati".
TEST_F(ComponentTest, LookupOfTypedTexts)
{
    Add(1, "4010", "Rent", "R-1");
    Add(1, "4020", "Heating and water", "HW");
    Add(1, "4030", "Heat pump");
    Add(1, "5000", "Rent extra");
    struct Case {
        const char* typed;
        const char* expected;  // code, or "root"
    };
    const Case cases[] = {
        {"  ", "root"},
        {"", "root"},
        {"4010", "4010"},
        {" 4020 ", "4020"},
        {"r-1", "4010"},  // host, without case
        {"heat", "4030"},  // the text that sorts first among those that start with it
        {"Rent", "4010"},
        {"4010 Rent", "4010"},  // the code before the blank, though no text starts with "4010 Rent"
        {"9999 Heating", "4020"},  // unknown first part: the rest as a text prefix
        {"9999  ", "root"},
        {"9999 nothing", "root"},
        {"HW", "4020"},
        {"nothing", "root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        uint32_t number = base->LookupComponent(1, c.typed, int32_t(std::strlen(c.typed)));
        // A root's number equals its dimension, so 1 stands for the root here.
        EXPECT_EQ(number == 1 ? std::string("root") : CodeOf(base->ComponentAt(number)), c.expected);
    }
    // Only the given length is read, and at most 255 bytes are used.
    EXPECT_EQ(CodeOf(base->ComponentAt(base->LookupComponent(1, "4010xyz", 4))), "4010");
    // The 400 blanks take the text past 255 bytes; the cut text still begins "4010 Rent" and finds
    // 4010.
    std::string longText = "4010 Rent" + std::string(400, ' ');
    EXPECT_EQ(CodeOf(base->ComponentAt(base->LookupComponent(1, longText.c_str(), int32_t(longText.size())))), "4010");
}

TEST_F(ComponentTest, UnknownTypedTextUnattendedGoesToTheAlert)
{
    Add(1, "4010", "Rent");
    // An unknown text resolves to the root and raises kUnknownComponent naming the typed text; a
    // known code resolves to its component's number.
    EXPECT_EQ(base->ResolveComponent(1, "9999", 4), 1u);
    EXPECT_EQ(catcher.Code(), message::kUnknownComponent);
    EXPECT_NE(std::string(catcher.Text()).find("9999"), std::string::npos);
    EXPECT_EQ(base->ResolveComponent(1, "4010", 4), base->GetDimension(1).FindByCode("4010")->number);
}

// Display values 0 to 6 choose which of code, host and text appear. FormatComponent always starts
// with the code; the exact form shows only the chosen parts. The bare component has no host or
// text, so where its code is not chosen it prints "".
TEST_F(ComponentTest, FormattingByDisplayCombination)
{
    Component* c = Add(3, "K1", "Kitchen", "H7");
    Component* bare = Add(3, "K2");
    struct Case {
        int32_t display;
        const char* formatted;
        const char* exact;
        const char* exactBare;
    };
    const Case cases[] = {
        {0, "K1", "K1", "K2"},
        {1, "K1 H7", "H7", ""},
        {2, "K1 Kitchen", "Kitchen", ""},
        {3, "K1 Kitchen", "K1 Kitchen", "K2"},
        {4, "K1 H7 Kitchen", "H7 Kitchen", ""},
        {5, "K1 H7", "K1 H7", "K2"},
        {6, "K1 H7 Kitchen", "K1 H7 Kitchen", "K2"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.display);
        base->GetDimension(3).SetDisplay(each.display);
        String text;
        base->FormatComponent(text, c, 3);
        EXPECT_STREQ(text.CStr(), each.formatted);
        // The buffer is zeroed; FormatComponentExact advances the cursor, so cursor - buffer is
        // the number of bytes written.
        char buffer[64] = {};
        char* cursor = buffer;
        // Passing -1 takes the dimension's display set above. The result must stay within
        // FormatComponentExactBound, which sizes the 64-byte buffer.
        base->FormatComponentExact(cursor, c, 3, -1);
        ASSERT_LE(cursor - buffer, Base::FormatComponentExactBound(c));
        EXPECT_EQ(std::string(buffer, size_t(cursor - buffer)), each.exact);
        cursor = buffer;
        base->FormatComponentExact(cursor, bare, 3, each.display);
        EXPECT_EQ(std::string(buffer, size_t(cursor - buffer)), each.exactBare);
    }
}

TEST_F(ComponentTest, WalksOverTheTree)
{
    for (const char* code : {"1", "10", "100", "11", "2", "20"})
        Add(1, code);
    // Adding a code in dimension 2 checks that the walk of dimension 1 does not run into the next
    // tree.
    Add(2, "X");
    Component* root = base->Root(1);
    std::string preorder;
    std::vector<int32_t> depths;
    int32_t depth = 0;
    for (Component* c = root->NextInPreorderWithDepth(Pool(), depth); c != nullptr && !c->IsRoot();
         c = c->NextInPreorderWithDepth(Pool(), depth)) {
        preorder += CodeOf(c) + ";";
        depths.push_back(depth);
    }
    // The pre-order walk of one dimension ends at the end of its tree, not in the next dimension.
    EXPECT_EQ(preorder, "1;10;100;11;2;20;");
    EXPECT_EQ(depths, (std::vector<int32_t>{1, 2, 3, 2, 1, 2}));

    std::string reverse;
    // The reverse walk takes siblings last first, each parent before its children: 2, 20, then 1,
    // with 11 before 10.
    for (Component* c = root->NextInReverseOrder(Pool()); c != root; c = c->NextInReverseOrder(Pool()))
        reverse += CodeOf(c) + ";";
    EXPECT_EQ(reverse, "2;20;1;11;10;100;");

    Component* c1 = base->GetDimension(1).FindByCode("1");
    Component* c100 = base->GetDimension(1).FindByCode("100");
    Component* c11 = base->GetDimension(1).FindByCode("11");
    Component* c20 = base->GetDimension(1).FindByCode("20");
    // Moving from 100 at depth 3 to its parent's next sibling 11 lowers climb to 2. With c1 as the
    // top, the walk still reaches 11 inside c1. After 20 nothing is left, so it returns root.
    int32_t climb = 3;
    EXPECT_EQ(c100->NextAfterSubtree(Pool(), root, climb), c11);
    EXPECT_EQ(climb, 2);
    climb = 0;
    EXPECT_EQ(c100->NextAfterSubtree(Pool(), c1, climb), c11);
    EXPECT_EQ(c20->NextAfterSubtree(Pool(), root, climb), root);

    // Codes in different dimensions have no common ancestor (null), while codes sharing only the
    // top level have the root.
    EXPECT_EQ(Component::CommonAncestor(Pool(), c100, c11), c1);
    EXPECT_EQ(Component::CommonAncestor(Pool(), c100, c20), root);
    EXPECT_EQ(Component::CommonAncestor(Pool(), c100, base->GetDimension(2).FindByCode("X")), nullptr);
    EXPECT_TRUE(Component::IsAncestorOrSelf(Pool(), c1, c100));
    EXPECT_FALSE(Component::IsAncestorOrSelf(Pool(), c100, c1));

    BitSet set(base->ComponentPool().ElementCount());
    set.SetAll(0);
    // MarkSubtree sets c1 and its three descendants 10, 100 and 11, four bits in all.
    Component::MarkSubtree(Pool(), c1, set);
    EXPECT_EQ(set.BitCount(), 4);
    set.SetAll(0);
    set.SetBit(int32_t(c100->number), true);
    set.SetBit(int32_t(c11->number), true);
    EXPECT_EQ(base->CommonAncestorOfMarked(set, 1), c1);
    // MarkAncestors adds 10 and 1 but never sets the root's bit, number 1.
    base->MarkAncestors(set, 1);
    EXPECT_EQ(set.BitCount(), 4);  // 100, 11 and their ancestors 10 and 1, not the root
    EXPECT_FALSE(set.GetBit(1));
    // Every ancestor of 100 below the root is marked, so the nearest unmarked one is the root.
    // Clearing 1 makes it the answer.
    EXPECT_EQ(base->NearestUnmarkedAncestor(c100, set), root);
    set.SetBit(int32_t(c1->number), false);
    EXPECT_EQ(base->NearestUnmarkedAncestor(c100, set), c1);
    set.SetAll(0);
    // With nothing marked, the common ancestor is the root.
    EXPECT_EQ(base->CommonAncestorOfMarked(set, 1), root);
}

// Unlink, InsertAfter and AppendChild keep the sibling chain and the parent's first and last child
// current; after B is inserted after C, B is the root's last child.
TEST_F(ComponentTest, LinkingKeepsTheLastChildReachable)
{
    Component* a = Add(1, "A");
    Component* b = Add(1, "B");
    Component* c = Add(1, "C");
    Component* root = base->Root(1);
    EXPECT_EQ(root->LastChild(Pool()), c);
    b->Unlink(Pool());
    EXPECT_EQ(Tree(1), "A;C;");
    EXPECT_EQ(a->nextSibling, c->number);
    b->InsertAfter(Pool(), c);
    EXPECT_EQ(root->LastChild(Pool()), b);
    a->Unlink(Pool());
    EXPECT_EQ(root->FirstChild(Pool()), c);
    EXPECT_EQ(root->LastChild(Pool()), b);
    a->AppendChild(Pool(), b);
    EXPECT_EQ(Tree(1), "C;B; A;");
    EXPECT_EQ(b->LastChild(Pool()), a);
}

// Each sort starts from the order the previous one left, so the last case reorders only the top
// level and keeps "100; 101" from before. Flag 0 sorts only the top level by code. The text sort
// puts "alpha" before "Beta", so it is not byte order.
TEST_F(ComponentTest, SortingChildren)
{
    Add(1, "30", "Beta", "h2");
    Add(1, "10", "Gamma", "h3");
    Add(1, "20", "alpha");  // no host: sorts first by host
    Add(1, "25", "Beta", "h1");
    Add(1, "101", "z");
    Add(1, "100", "y");
    Component* root = base->Root(1);
    struct Case {
        int32_t flags;
        const char* expected;
    };
    const Case cases[] = {
        {0, "10; 101; 100;20;25;30;"},  // only the top level
        {kSortRecursive, "10; 100; 101;20;25;30;"},
        {kSortRecursive | kSortReverse, "30;25;20;10; 101; 100;"},
        {kSortRecursive | kSortByText, "20;25;30;10; 100; 101;"},  // equal texts "Beta" by code
        {kSortRecursive | kSortByHost, "20;25;30;10; 100; 101;"},
        {kSortByText | kSortReverse, "10; 100; 101;30;25;20;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        root->SortChildren(Pool(), c.flags);
        EXPECT_EQ(Tree(1), c.expected);
        // After every sort, the last child's nextSibling is kNoRecord, which ends the chain.
        EXPECT_EQ(root->LastChild(Pool())->nextSibling, kNoRecord);
    }
}

TEST_F(ComponentTest, GeneratedCodes)
{
    String code;
    // The first call creates the top-level "#" parent, whose text comes from kGeneratedCodes, and
    // returns "#" followed by the counter plus one in five digits.
    base->NewGeneratedCode(4, code);
    EXPECT_STREQ(code.CStr(), "#00001");
    Component* parent = base->GetDimension(4).FindByCode("#");
    ASSERT_NE(parent, nullptr);
    EXPECT_STREQ(parent->text, LoadText(text::kGeneratedCodes));
    Component* first = Add(4, code.CStr());
    EXPECT_EQ(first->Parent(Pool()), parent);

    Add(4, "#00002");
    Add(4, "#00003");
    // The counter follows the codes added by hand, so after #00002 and #00003 the next code is
    // #00004.
    base->NewGeneratedCode(4, code);
    EXPECT_STREQ(code.CStr(), "#00004");
    EXPECT_EQ(base->GeneratedCodeCounter(4), 4);

    BaseTestAccess::SetGeneratedCodeCounter(*base, 4, 99998);
    base->NewGeneratedCode(4, code);
    EXPECT_STREQ(code.CStr(), "#99999");
    base->NewGeneratedCode(4, code);
    // Past five digits a letter is added: six digits carry "A" (#A100000), seven carry "B"
    // (#B1234567). At INT32_MAX no code is given.
    EXPECT_STREQ(code.CStr(), "#A100000");
    BaseTestAccess::SetGeneratedCodeCounter(*base, 4, 1234566);
    base->NewGeneratedCode(4, code);
    EXPECT_STREQ(code.CStr(), "#B1234567");
    BaseTestAccess::SetGeneratedCodeCounter(*base, 4, INT32_MAX);
    base->NewGeneratedCode(4, code);
    EXPECT_TRUE(code.IsEmpty());

    // Deleting the top-level "#" starts the numbering again.
    base->DeleteComponent(parent);
    EXPECT_EQ(base->GeneratedCodeCounter(4), 0);
    EXPECT_EQ(base->CountComponents(4), 0);
    base->NewGeneratedCode(4, code);
    EXPECT_STREQ(code.CStr(), "#00001");
}

// Mode 0 matches codes, mode 1 hosts and mode 2 text prefixes. An unknown name creates a component
// and raises the message. Mode 0 creates it with the name as its code; modes 1 and 2 give it a
// generated "#" code.
TEST_F(ComponentTest, ImportedNamesAreFoundOrCreatedByTheReferenceMode)
{
    Add(2, "AB1", "Office", "X-9");
    struct Case {
        int32_t mode;
        const char* text;
        bool created;
        int32_t message;
        const char* code;  // of the result; "#" for a generated one
    };
    const Case cases[] = {
        {0, "AB1", false, 0, "AB1"},
        {0, "A B 1", false, 0, "AB1"},
        {0, "ZZ", true, message::kImportCodeUnknown, "ZZ"},
        {1, " X-9 ", false, 0, "AB1"},
        {1, "Y-1", true, message::kImportHostUnknown, "#"},
        {2, "Off", false, 0, "AB1"},
        {2, "Warehouse", true, message::kImportTextUnknown, "#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        base->SetSaveSettings(std::make_unique<FixedSaveSettings>(c.mode));
        // Showing an empty Message resets the catcher, so Code() reports only this case and is 0
        // where nothing was raised.
        catcher.ShowMessage(Message());
        int32_t before = base->CountComponents(2);
        uint32_t number = base->ResolveImportComponent(2, c.text, int32_t(std::strlen(c.text)), {"in/ledger.vkx", 47});
        EXPECT_EQ(base->CountComponents(2) > before, c.created);
        EXPECT_EQ(catcher.Code(), c.message);
        // The message names the reference, the file and the line it was read at.
        if (c.created) {
            const std::string shown = catcher.Text();
            for (const char* part : {c.text, "“ledger.vkx”", "47"})
                EXPECT_NE(shown.find(part), std::string::npos) << part << " in " << shown;
        }
        std::string code = CodeOf(base->ComponentAt(number));
        // Only the first strlen(c.code) bytes are compared, so "#" matches any generated code.
        EXPECT_EQ(code.substr(0, std::strlen(c.code)), c.code);
    }
    // Blank or empty text returns 2, the root of dimension 2, with or without save settings.
    EXPECT_EQ(base->ResolveImportComponent(2, "  ", 2, {}), 2u);
    base->SetSaveSettings(nullptr);
    EXPECT_EQ(base->ResolveImportComponent(2, "", 0, {}), 2u);
}

// A save's filter: keys of January 2024 days 1-2, no group keyed G2, no line whose text is "no".
class SaveLikeFilter : public CardFilter {
public:
    // Passes keys from 240101-1 through 240102 with the largest number, so cards on January 3 fall
    // outside.
    void KeyRange(CardKey& from, CardKey& to) const override
    {
        from = CardKey{MakePackedDate(2024, 1, 1), 1};
        to = CardKey{MakePackedDate(2024, 1, 2), kOpenEndNumber};
    }
    // A group passes unless its key equals rejectedGroup, the number of the G2 component.
    bool PassesGroup(const Card&, const CardGroup& group) const override { return group.key != int32_t(rejectedGroup); }
    bool PassesLine(const Card&, const CardGroup&, const CardLine& line) const override
    {
        ConstHeapText text = base->LineText(&line);
        // A line without text passes; only the exact text "no" is rejected.
        return text == nullptr || std::string(text) != "no";
    }
    const Base* base = nullptr;
    uint32_t rejectedGroup = 0;
};

TEST_F(ComponentTest, UsedComponentsCountOnlyWhatTheCardFilterPasses)
{
    Component* g1 = Add(0, "G1");
    Component* g2 = Add(0, "G2");
    Component* line[4] = {Add(1, "A"), Add(1, "B"), Add(1, "C"), Add(1, "D")};
    struct Row {
        int32_t day;
        Component* group;
        int32_t component;
        const char* text;
    };
    // The rows are A on day 1 in G1, B on day 1 in G1 with text "no", C on day 2 in G2, and D on
    // day 3 in G1. Under the filter only A is left: B fails its text, C its group, D its date.
    const Row rows[] = {{1, g1, 0, nullptr}, {1, g1, 1, "no"}, {2, g2, 2, nullptr}, {3, g1, 3, nullptr}};
    for (const Row& row : rows) {
        CardKey key{MakePackedDate(2024, 1, row.day), 1};
        // Rows on the same date share one card; a card is created only when none exists on that
        // date.
        Card* card = base->FindCardAtOrAfter(key);
        if (card == base->ChainEnd() || base->CardDate(card) != key.date)
            card = base->CreateCard(key);
        ASSERT_NE(card, nullptr);
        CardLine* created = base->CreateLine(base->FindOrAddGroup(card, int32_t(row.group->number)));
        ASSERT_NE(created, nullptr);
        base->SetLineComponent(created, 0, line[row.component]->number);
        base->SetLineText(created, row.text);
    }
    // Bits are read in number order, which is creation order here, so the codes come out as
    // "ABCD".
    auto marked = [&](int32_t d) {
        BitSet used;
        base->MarkUsedComponents(used, d);
        std::string codes;
        for (int32_t i = 0; i < used.Count(); ++i) {
            if (used.GetBit(i))
                codes += CodeOf(base->ComponentAt(uint32_t(i)));
        }
        return codes;
    };
    EXPECT_EQ(marked(1), "ABCD");
    EXPECT_EQ(marked(0), "G1G2");
    SaveLikeFilter filter;
    filter.base = base.get();
    filter.rejectedGroup = g2->number;
    base->SetCardFilter(&filter);
    EXPECT_EQ(marked(1), "A");
    EXPECT_EQ(marked(0), "G1");
    base->SetCardFilter(nullptr);
    EXPECT_EQ(marked(1), "ABCD");
}

TEST_F(ComponentTest, DeletedComponentsAreReusedAndLinesForgetThem)
{
    Component* a = Add(1, "A");
    Component* a1 = Add(1, "A1");
    Component* a2 = Add(1, "A2");
    Component* b = Add(1, "B");
    uint32_t numberA1 = a1->number;
    // The number is 0, so CreateCard may assign one; the test uses only the returned card.
    CardKey key{PackedDate((124 << 9) | (5 << 5) | 2), 0};
    Card* card = base->CreateCard(key);
    ASSERT_NE(card, nullptr);
    CardGroup* group = base->FindOrAddGroup(card, 0);
    CardLine* lineA1 = base->CreateLine(group);
    CardLine* lineB = base->CreateLine(group);
    base->SetLineComponent(lineA1, 0, a1->number);
    base->SetLineComponent(lineB, 0, b->number);

    BitSet used;
    base->MarkUsedComponents(used, 1);
    EXPECT_EQ(used.BitCount(), 2);
    EXPECT_TRUE(used.GetBit(int32_t(numberA1)));

    BitSet marked(base->ComponentPool().ElementCount());
    marked.SetAll(0);
    // Marking A deletes its whole subtree (A, A1, A2), so marking A2 as well changes nothing.
    marked.SetBit(int32_t(a->number), true);  // with its subtree
    marked.SetBit(int32_t(a2->number), true);
    BitSet deleted;
    ASSERT_TRUE(deleted.BitSetCopy(marked));
    // `deleted` lists every removed number, built from the marks plus A's subtree, for the change
    // record below.
    Component::MarkSubtree(Pool(), a, deleted);
    base->DeleteMarkedComponents(marked, 1);
    EXPECT_EQ(Tree(1), "B;");
    EXPECT_EQ(base->CountComponentsInUse(), 1);
    EXPECT_EQ(base->GetDimension(1).FindByCode("A1"), nullptr);

    ChangeRecord change(kChangeComponentsDeleted, base.get(), DeletedComponentsPayload{&deleted});
    change.dimension = 1;
    // The change resets lines that used a deleted component to the root, number 1; lineB keeps B.
    base->HandleChange(change);
    EXPECT_EQ(base->GetLineComponent(lineA1, 0), 1u);
    EXPECT_EQ(base->GetLineComponent(lineB, 0), b->number);

    // Numbers of deleted components come back before the pool grows.
    int32_t elements = base->ComponentPool().ElementCount();
    Component* c = Add(1, "C");
    EXPECT_EQ(base->ComponentPool().ElementCount(), elements);
    EXPECT_LT(c->number, uint32_t(elements));
    BitSet live;
    base->MarkLiveComponents(live);
    // The 32 roots plus B and C are live.
    EXPECT_EQ(live.BitCount(), 32 + 2);
}

TEST_F(ComponentTest, TheComponentNumber65530WidensTheLinesFirst)
{
    CardKey key{PackedDate((124 << 9) | (1 << 5) | 31), 0};
    Card* card = base->CreateCard(key);
    ASSERT_NE(card, nullptr);
    CardLine* line = base->CreateLine(base->FindOrAddGroup(card, 0));
    ASSERT_NE(line, nullptr);

    // Numbers 32 .. 65529 fit in two bytes.
    Component* last = nullptr;
    String code;
    // Each code is "K" plus the element count before the add, so with no freed numbers, K50000
    // gets number 50000.
    while (base->ComponentPool().ElementCount() < int32_t(kWidenTo3Bytes)) {
        code.AssignChar('K');
        code.AppendInt(base->ComponentPool().ElementCount());
        last = Add(1, code.CStr());
        ASSERT_NE(last, nullptr);
    }
    EXPECT_EQ(last->number, kWidenTo3Bytes - 1);
    EXPECT_EQ(base->ComponentWidth(), 2);
    // The line holds the largest number that fits in two bytes.
    base->SetLineComponent(line, 0, last->number);

    // A freed number is reused without widening.
    Component* spare = base->GetDimension(1).FindByCode("K50000");  // a leaf
    base->DeleteComponent(spare);
    Component* reused = Add(1, "R");
    EXPECT_EQ(reused->number, 50000u);
    EXPECT_EQ(base->ComponentWidth(), 2);

    // The 65531st element (number 65530) widens every line before it exists.
    Component* wide = Add(1, "W");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->number, kWidenTo3Bytes);
    EXPECT_EQ(base->ComponentWidth(), 3);
    // Widening keeps the value the line already held.
    EXPECT_EQ(base->GetLineComponent(line, 0), kWidenTo3Bytes - 1);
    base->SetLineComponent(line, 0, wide->number);
    EXPECT_EQ(base->GetLineComponent(line, 0), kWidenTo3Bytes);
    // All elements except the 32 roots are in use; one was deleted and its number reused by "R".
    EXPECT_EQ(base->CountComponentsInUse(), int32_t(kWidenTo3Bytes) + 1 - 32);
}

TEST_F(ComponentTest, FailedWideningCreatesNoComponent)
{
    // Two dimensions in lines, so that wider numbers need larger line records.
    ASSERT_NE(Add(2, "D2"), nullptr);
    ASSERT_EQ(base->DimsInUse(), 2);
    while (base->ComponentPool().ElementCount() < int32_t(kWidenTo3Bytes)) {
        // AllocComponent fills the pool without codes, up to the last two-byte number.
        Component* c = base->AllocComponent();
        ASSERT_NE(c, nullptr);
    }
    CardKey key{PackedDate((124 << 9) | (1 << 5) | 31), 0};
    Card* card = base->CreateCard(key);
    ASSERT_NE(base->CreateLine(base->FindOrAddGroup(card, 0)), nullptr);
    // The line records cannot grow: the component must not be made with a number the lines
    // cannot hold.
    MemFailAllocationsAfter(0);
    Component* c = base->AllocComponent();
    MemFailAllocationsAfter(-1);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(base->ComponentWidth(), 2);
    EXPECT_EQ(base->ComponentPool().ElementCount(), int32_t(kWidenTo3Bytes));
    // Once allocations work again and the error is cleared, the same call widens the width to
    // three bytes.
    ClearError();
    ASSERT_NE(base->AllocComponent(), nullptr);
    EXPECT_EQ(base->ComponentWidth(), 3);
}

TEST_F(ComponentTest, WritingComponentLists)
{
    Add(1, "1", "One", "h");
    Add(1, "10", "Ten");
    Add(1, "100");
    Add(1, "2", "Two");
    TextWriter all;
    // Components are written in pre-order as code, text and host separated by tabs, with empty
    // trailing fields left out.
    base->WriteComponents(all, 1);
    EXPECT_EQ(std::string(all.BufferedBytes()), "1\tOne\th\r10\tTen\r100\r2\tTwo\r");
    struct Case {
        const char* top;
        int32_t maxDepth;
        const char* expected;
        const char* pattern = nullptr;  // code, text or host must match it
    };
    // A null top means the top level; a depth of 0 writes only that level, 1 adds one more, -1 has
    // no limit, and an unknown top writes nothing. A pattern writes only matching components,
    // without their parents ("te" gives just 10). An empty pattern acts like none.
    const Case cases[] = {
        {nullptr, 0, "1\tOne\th\r2\tTwo\r"},
        {"1", -1, "1\tOne\th\r10\tTen\r100\r"},
        {"1", 1, "1\tOne\th\r10\tTen\r"},
        {"10", 0, "10\tTen\r"},
        {"9", -1, ""},
        {nullptr, -1, "10\tTen\r", "te"},
        {nullptr, -1, "1\tOne\th\r", "h"},
        {nullptr, -1, "1\tOne\th\r10\tTen\r100\r", "\\1*"},
        {"1", 1, "1\tOne\th\r10\tTen\r", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top == nullptr ? "none" : c.top);
        SCOPED_TRACE(c.pattern == nullptr ? "no pattern" : c.pattern);
        TextWriter writer;
        if (c.pattern == nullptr)
            base->WriteComponentsFiltered(writer, 1, c.top, c.maxDepth);
        else
            base->WriteComponentsFiltered(writer, 1, c.top, c.pattern, c.maxDepth);
        EXPECT_EQ(std::string(writer.BufferedBytes()), c.expected);
    }
}

}  // namespace
}  // namespace vek
