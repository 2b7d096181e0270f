// Tests of Subset, SubsetSelection and SubsetList: naming and order, the section lines read and
// written back, matching by card-key pattern and stamp conditions, the cached result and its
// invalidation, and the idle release.
#include "model/selections/Subset.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/memory/BitSet.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/HeapText.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/selections/SubsetList.h"
#include "model/selections/SubsetFormula.h"

namespace vek {
namespace {

// Records the subset changes (58-62) the base passes on.
class SubsetChanges : public ChangeReceiver {
public:
    void OnBaseChange(const ChangeRecord& record) override
    {
        if (record.code >= 58 && record.code <= 62)
            codes.push_back(record.code);
    }
    std::vector<int32_t> codes;
};

std::string WriteSubset(const Subset& subset)
{
    TextWriter writer;
    writer.SetLineEndChar('\n');
    subset.Write(writer, "##Subset");
    return std::string(writer.BufferedBytes());
}

// Cards (one group, key 0, each line one value):
//   240105-1  stamps: created 2401051015 "ABC"      lines 100, -100
//   240210-1  stamps: created 2402101200 "XY"       lines 50
//   240315-1  stamps: none                          lines 7, 3
//   240315-2  stamps: created 2403150800 "ABC", modified 2403201600 "XY"   lines 1
class SubsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        base = std::make_unique<Base>(FilePath(), 1);
        base->SetUnattended(true);
        base->SetValueCount(1);
        AddCard(2024, 1, 5, 1, {100, -100}, {"2401051015ABC", ""});
        AddCard(2024, 2, 10, 1, {50}, {"2402101200XY", ""});
        AddCard(2024, 3, 15, 1, {7, 3}, {"", ""});
        AddCard(2024, 3, 15, 2, {1}, {"2403150800ABC", "2403201600XY"});
        base->AddReceiver(ChangeStage::Dependents, &changes);
    }
    void TearDown() override
    {
        base->RemoveReceiver(ChangeStage::Dependents, &changes);
        base.reset();
        ClearError();
    }

    void AddCard(int32_t year, int32_t month, int32_t day, int32_t number, std::vector<double> values,
                 std::pair<const char*, const char*> stamps)
    {
        CardKey key{MakePackedDate(year, month, day), number};
        Card* card = base->CreateCard(key);
        ASSERT_NE(card, nullptr);
        StampedText stamp;
        stamp.ParseCStr(stamps.first);
        ASSERT_TRUE(card->SetStamp(0, stamp));
        stamp.ParseCStr(stamps.second);
        ASSERT_TRUE(card->SetStamp(1, stamp));
        CardGroup* group = base->FindOrAddGroup(card, 0);
        ASSERT_NE(group, nullptr);
        for (double value : values) {
            CardLine* line = base->CreateLine(group);
            ASSERT_NE(line, nullptr);
            base->SetLineValue(line, 0, value);
        }
    }

    // The lines an operand admits: their count and the sum of their values.
    std::pair<int32_t, double> Admitted(SubsetOperand& operand)
    {
        BitSet lines(base->CardRecords().linePool.ElementCount());
        lines.SetAll(0);
        EXPECT_TRUE(operand.MarkOperandLines(lines));
        int32_t count = 0;
        double sum = 0;
        for (int32_t i = 0; i < lines.Count(); ++i) {
            if (!lines.GetBit(i))
                continue;
            ++count;
            sum += base->GetLineValue(base->LineAt(uint32_t(i)), 0);
        }
        return {count, sum};
    }

    // Reads the lines after a marker line into the subset; returns the line error.
    SubsetLineError ReadInto(Subset& subset, const std::string& text)
    {
        TextReader reader(text.data(), int64_t(text.size()));
        EXPECT_TRUE(reader.ReadLine());
        SubsetLineError error = SubsetLineError::None;
        subset.ReadSection(reader, error);
        return error;
    }

    // A global subset of one selection "A" with the line (key, tab, value) and the formula "A".
    Subset* MakeSubset(const std::string& name, const std::string& selectionLine)
    {
        Subset* subset = base->Subsets().CreateSubset(name.c_str());
        EXPECT_EQ(ReadInto(*subset, "##Subset\t" + name + "\nVN\tA\n" + selectionLine + "\nF\tA\n"),
                  SubsetLineError::None);
        return subset;
    }

    std::unique_ptr<Base> base;
    SubsetChanges changes;
};

TEST_F(SubsetTest, NewSubsetsAndSelectionsAreNamedUniquelyAndKeptInNameOrder)
{
    SubsetList& global = base->Subsets();
    EXPECT_STREQ(global.CreateSubset(nullptr)->GetName(), "G1");
    EXPECT_STREQ(global.CreateSubset("")->GetName(), "G2");
    EXPECT_STREQ(global.CreateSubset("g1")->GetName(), "g3");
    Subset* beta = global.CreateSubset("Beta");
    Subset* alpha = global.CreateSubset("alpha");
    std::vector<std::string> names;
    for (int32_t i = 0; i < global.Count(); ++i)
        names.push_back(global.GetAt(i)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Beta", "G1", "G2", "g3"}));
    EXPECT_EQ(global.FindByName(" BETA "), beta);

    SubsetList local(*base, SubsetListKind::Local);
    EXPECT_STREQ(local.CreateSubset(nullptr)->GetName(), "S1");
    EXPECT_STREQ(local.CreateSubset(nullptr)->GetName(), "S2");

    EXPECT_STREQ(alpha->CreateSelection(nullptr)->GetName(), "A");
    EXPECT_STREQ(alpha->CreateSelection("")->GetName(), "B");
    EXPECT_STREQ(alpha->CreateSelection(nullptr)->GetName(), "C");

    // Renaming keeps the order of names; a reserved name or one taken is not given.
    alpha->Rename("Zeta");
    EXPECT_EQ(global.GetAt(global.Count() - 1), alpha);
    alpha->Rename("cards of 2024");
    EXPECT_STREQ(alpha->GetName(), "Zeta");
    alpha->Rename("beta");
    EXPECT_STREQ(alpha->GetName(), "beta.1");
    EXPECT_EQ(changes.codes, (std::vector<int32_t>{61, 61, 61, 61, 61, 61, 61, 58, 58}));

    global.Delete(beta);
    EXPECT_EQ(global.FindByName("Beta"), nullptr);
    EXPECT_EQ(changes.codes.back(), 62);
    EXPECT_EQ(global.DeleteMatching("G"), 3);
    EXPECT_EQ(global.Count(), 1);
}

// The list is searched by halving its name order: after subsets come in any order and are renamed
// across it, each is still found by its name, without regard to case, and deleted from its place.
TEST_F(SubsetTest, ManySubsetsAreFoundByNameAfterRenames)
{
    SubsetList& global = base->Subsets();
    std::vector<Subset*> made;
    for (int32_t i = 0; i < 200; ++i)
        made.push_back(global.CreateSubset(("N" + std::to_string((i * 37) % 200 + 1000)).c_str()));
    for (int32_t i = 0; i < 200; i += 3)
        made[size_t(i)]->Rename(("a" + std::to_string(5000 - i)).c_str());
    for (int32_t i = 1; i < global.Count(); ++i)
        EXPECT_LT(CompareTextsNoCaseNullLast(global.GetAt(i - 1)->GetName(), global.GetAt(i)->GetName()), 0) << i;
    for (Subset* subset : made) {
        std::string upper = subset->GetName();
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(global.FindByName(upper), subset) << upper;
    }
    global.Delete(made[3]);
    EXPECT_EQ(global.Count(), 199);
    EXPECT_EQ(global.FindByName("a4997"), nullptr);
    EXPECT_EQ(global.FindByName(made[4]->GetName()), made[4]);
}

// The list's subsets in its order, offered without the list's index of names: every one is tried.
class EveryNameList : public SubsetOperandList {
public:
    explicit EveryNameList(const SubsetList& list) : list(list) {}
    int32_t OperandCount() const override { return list.OperandCount(); }
    SubsetOperand* OperandAt(int32_t i) const override { return list.OperandAt(i); }

private:
    const SubsetList& list;
};

// The normalized text and the first message of a formula compiled over a list.
std::pair<std::string, int32_t> CompileOver(Base& base, SubsetOperandList& list, const char* typed)
{
    SubsetFormula formula(base, &list, nullptr, nullptr);
    String text;
    text.AssignCStr(typed);
    MessageCatcher catcher;
    formula.SetText(text);
    return {std::string(text.View()), catcher.Code()};
}

// Formulas find a list's subsets through its index of names; the operand taken is the one trying
// every name takes (the longest agreement through the upper-case table, then the fewest characters
// left over, then the first in the list), also after renames and deletes have changed the list.
TEST_F(SubsetTest, FormulasFindSubsetsThroughTheIndexAsByTryingEveryName)
{
    SubsetList& global = base->Subsets();
    for (const char* name : {"Sales", "Sales North", "AB2", "AB1", "\xC3\x84rger", "\xC3\xA4rgerlich", "Zeta", "C100",
                             "C10000", "X Y"})
        global.CreateSubset(name);
    EveryNameList every(global);
    struct Case {
        const char* typed;
        const char* text;  // as compiled through the index, before the list changes
    };
    const Case cases[] = {
        {"sales", "Sales"},
        {"SALES NORTH & ab1", "Sales North & AB1"},
        {"Sales  North|Zet", "Sales  North|Zet"},    // no name runs to the operator: kept as typed
        {"Sal", "Sales"},                            // fewest characters left over
        {"AB", "AB1"},                               // a tie: the first in the list
        {"\xC3\xA4RGER", "\xC3\x84rger"},                // folded beyond ASCII
        {"\xC3\x84rgerl", "\xC3\xA4rgerlich"},
        {"C10", "C100"},
        {"C1000", "C10000"},
        {"C100000", "C100000"},                      // longer than every name: unknown, kept as typed
        {"X Y \xC2\xAC Sales", "X Y \xC2\xAC Sales"},
        {"X", "X Y"},
        {"cards Sales", "cards Sales"},
        {"Nothing | Zeta", "Nothing | Zeta"},
        {"", ""},
    };
    auto checkAll = [&](bool atFirst) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            auto [text, message] = CompileOver(*base, global, c.typed);
            if (atFirst) {
                EXPECT_EQ(text, c.text);
            }
            EXPECT_EQ(std::make_pair(text, message), CompileOver(*base, every, c.typed));
        }
    };
    checkAll(true);
    global.FindByName("Zeta")->Rename("Sales West");
    global.FindByName("AB1")->Rename("ab3");
    global.Delete(global.FindByName("C100"));
    global.CreateSubset("Zet");
    EXPECT_EQ(CompileOver(*base, global, "AB").first, "AB2");
    EXPECT_EQ(CompileOver(*base, global, "Sales W").first, "Sales West");
    EXPECT_EQ(CompileOver(*base, global, "C10").first, "C10000");
    checkAll(false);

    // Names and texts drawn from a few characters that fold, blanks and digits, in a window's list.
    SubsetList window(*base, SubsetListKind::Local);
    EveryNameList everyInWindow(window);
    std::minstd_rand draw(69);
    const char* pieces[] = {"a", "A", "b", " ", "1", "\xC3\xA4", "\xC3\x84", "ab", "|"};
    auto drawText = [&](size_t most) {
        std::string text;
        for (size_t n = 1 + draw() % most; n > 0; --n)
            text += pieces[draw() % std::size(pieces)];
        return text;
    };
    for (int32_t i = 0; i < 300; ++i)
        window.CreateSubset(drawText(6).c_str());
    for (int32_t i = 0; i < 500; ++i) {
        std::string typed = drawText(8);
        SCOPED_TRACE(typed);
        EXPECT_EQ(CompileOver(*base, window, typed.c_str()), CompileOver(*base, everyInWindow, typed.c_str()));
    }
    ClearError();
}

// Every line kind of a section is read and written back as it was; "xp" keeps the order written.
TEST_F(SubsetTest, SectionLinesComeBackAsRead)
{
    const std::string section =
        "##Subset\tAll kinds\n"
        "VN\tEarly\n"
        "Vk\t240101…240229\n"
        "VN\tStamped\n"
        "Vc\t2401\tABC\n"
        "Vm\t\\\n"
        "Va\t\tXY\n"
        "F\tEarly|Stamped\n"
        "xo\n"
        "xp\t30\t-4\n"
        "N\tFirst line\x03second line\n";
    Subset* subset = base->Subsets().CreateSubset("All kinds");
    ASSERT_EQ(ReadInto(*subset, section), SubsetLineError::None);
    subset->ApplySelections();
    EXPECT_EQ(subset->SelectionCount(), 2);
    EXPECT_TRUE(subset->AutoOpen());
    EXPECT_EQ(subset->ViewFirst(), 30);
    EXPECT_EQ(subset->ViewSecond(), -4);
    EXPECT_EQ(WriteSubset(*subset), section);
}

struct LineErrorCase {
    std::string lines;
    SubsetLineError error;
};

TEST_F(SubsetTest, DamagedLinesStopTheSectionAtThatLine)
{
    const LineErrorCase cases[] = {
        // Regression: a selection line before any "VN" had no selection to go to.
        {"##Subset\tX\nVk\t240101\nF\tA\n", SubsetLineError::NoSelection},
        // "V-" is kept as written and deletes none: the lines after it have no selection only where
        // none was named before.
        {"##Subset\tX\nV-\nVc\t2401\t\n", SubsetLineError::NoSelection},
        {"##Subset\tX\nVN\tA\nVk\t" + std::string(300, '(') + "240101\n", SubsetLineError::PatternRefused},
        // Lines of other kinds are skipped.
        {"##Subset\tX\nQ\tanything\nVN\tA\n", SubsetLineError::None},
    };
    for (const LineErrorCase& c : cases) {
        SCOPED_TRACE(c.lines.substr(0, 40));
        Subset* subset = base->Subsets().CreateSubset("X");
        EXPECT_EQ(ReadInto(*subset, c.lines), c.error);
        base->Subsets().Delete(subset);
    }
}

// A line not read as written sets nothing (the first of a key given twice stands), is written back
// where the writer writes its key, and the subset admits nothing: the save reads back to what was
// read and saves the same bytes again. Regression: such lines were taken in part and kept at the
// end, where the next reading gave them to another selection or took them as written.
TEST_F(SubsetTest, LinesNotAsWrittenSetNothingAndComeBackInTheirPlace)
{
    struct Case {
        const char* lines;    // after the marker line
        const char* written;  // the same, as the writer writes them
    };
    const Case cases[] = {
        // The first formula stood, then was lost with the second.
        {"VN\tA\nVN\tB\nF\tA\nF\tB\nxo\n", "VN\tA\nVN\tB\nF\tA\nF\tB\nxo\n"},
        // An empty formula, which the writer leaves out, before a second: the second, kept, was the
        // first at the next open.
        {"VN\tA\nF\nF\tA\n", "VN\tA\nF\nF\tA\n"},
        // A formula names the selections wherever they stand.
        {"F\tA|B\nxq\nVN\tA\nVN\tB\n", "VN\tA\nVN\tB\nF\tA|B\nxq\n"},
        // A line given twice stays with its selection.
        {"VN\tA\nVY\tsale\nVY\tsale\nVN\tB\nF\tA\n", "VN\tA\nVY\tsale\nVY\tsale\nVN\tB\nF\tA\n"},
        {"VN\tA\nVY\tsale\tx\nVN\tB\n", "VN\tA\nVY\tsale\tx\nVN\tB\n"},
        // "xp 5 0" was written beside it.
        {"VN\tA\nxp\t5\tx\nN\tnotes\nN\tother\n", "VN\tA\nxp\t5\tx\nN\tnotes\nN\tother\n"},
        // A text that is no name ("A ") before a selection of its cleaned name: its lines went after
        // the selections, and at the next open into that selection.
        {"VN\tA \nVY\tx\nVN\tA\nVY\tsale\n", "VN\tA\nVY\tsale\nVN\tA \nVY\tx\n"},
        // A range without its end was repaired to its start ("2403" admitted March alone).
        {"VN\tA\nVk\t2403…\n", "VN\tA\nVk\t2403…\n"},
        // A pattern of blanks alone is empty, as "Vk" alone: it was taken, and not written.
        {"VN\tA\nVk\t \n", "VN\tA\nVk\t \n"},
        // "V-" dropped the selection's lines before it.
        {"VN\tA\nVY\tsale\nV-\nVN\tB\n", "VN\tA\nVY\tsale\nV-\nVN\tB\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Subset* subset = base->Subsets().CreateSubset("X");
        ASSERT_EQ(ReadInto(*subset, std::string("##Subset\tX\n") + c.lines), SubsetLineError::None);
        EXPECT_TRUE(subset->Formula().AdmitsNothing());
        const std::string written = WriteSubset(*subset);
        EXPECT_EQ(written, std::string("##Subset\tX\n") + c.written);
        ASSERT_EQ(ReadInto(*subset, written), SubsetLineError::None);
        EXPECT_EQ(WriteSubset(*subset), written);
        base->Subsets().Delete(subset);
    }
    // What the first of a key given twice set stands.
    Subset* subset = base->Subsets().CreateSubset("X");
    ASSERT_EQ(ReadInto(*subset, "##Subset\tX\nVN\tA\nxp\t1\t2\nxp\t3\t4\n"), SubsetLineError::None);
    EXPECT_EQ(subset->ViewFirst(), 1);
    EXPECT_EQ(subset->ViewSecond(), 2);
}

struct AdmitCase {
    const char* selectionLines;  // after "VN\tA"
    int32_t lines;
    double sum;
};

// Card-key patterns and stamp conditions decide which cards a selection admits.
TEST_F(SubsetTest, SelectionsAdmitTheLinesOfTheirCards)
{
    const AdmitCase cases[] = {
        {"", 6, 61},
        {"Vk\t240101…240229\n", 3, 50},
        {"Vk\t2403\n", 3, 11},
        {"Vk\t240315-2\n", 1, 1},
        {"Vk\t>=240210¬240315-1\n", 2, 51},
        // Only a user pattern: the stamp's time does not matter.
        {"Vc\t\tABC\n", 3, 1},
        // A month matches from its first day 00:00 to its last day 23:59.
        {"Vc\t2402\t\n", 1, 50},
        {"Vc\t\\\t\n", 2, 10},
        {"Vm\t2403\tXY\n", 1, 1},
        {"Vc\t2401…2403\tABC\nVk\t2403\n", 1, 1},
    };
    for (const AdmitCase& c : cases) {
        SCOPED_TRACE(c.selectionLines);
        Subset* subset = base->Subsets().CreateSubset("T");
        ASSERT_EQ(ReadInto(*subset, std::string("##Subset\tT\nVN\tA\n") + c.selectionLines), SubsetLineError::None);
        subset->ApplySelections();
        auto [count, sum] = Admitted(*subset->SelectionAt(0));
        EXPECT_EQ(count, c.lines);
        EXPECT_DOUBLE_EQ(sum, c.sum);
        base->Subsets().Delete(subset);
    }
}

struct KeyPatternCase {
    const char* typed;
    const char* written;
    int32_t lines;
    double sum;
};

// Each value of a card-key pattern is a date expression; one without digits is the key without a
// date. Regression rows: a value that named no date was dropped, so that "..2402" and "Jan" admitted
// every card and "2402&Jan" was saved as "2402&".
TEST_F(SubsetTest, KeyPatternValuesAreDatesAndComeBackAsWritten)
{
    const KeyPatternCase cases[] = {
        {"..2402", "…2402", 3, 50},
        {"Jan", "Jan", 0, 0},
        {"2402&Jan", "2402&Jan", 0, 0},
        {"2402|Jan", "2402|Jan", 1, 50},
        {"¬Jan", "¬Jan", 6, 61},
    };
    for (const KeyPatternCase& c : cases) {
        SCOPED_TRACE(c.typed);
        Subset* subset = base->Subsets().CreateSubset("T");
        ASSERT_EQ(ReadInto(*subset, std::string("##Subset\tT\nVN\tA\nVk\t") + c.typed + "\n"), SubsetLineError::None);
        subset->ApplySelections();
        EXPECT_STREQ(subset->SelectionAt(0)->KeyPatternText(), c.written);
        auto [count, sum] = Admitted(*subset->SelectionAt(0));
        EXPECT_EQ(count, c.lines);
        EXPECT_DOUBLE_EQ(sum, c.sum);
        EXPECT_EQ(WriteSubset(*subset), std::string("##Subset\tT\nVN\tA\nVk\t") + c.written + "\n");
        base->Subsets().Delete(subset);
    }
}

enum class ChainOrder { TopDown, BottomUp };

struct ChainCase {
    int32_t length;  // subsets in the chain, each through its selection naming the one before
    ChainOrder order;  // the order its selections are compiled in
    int32_t message;
    int32_t lines;
};

// Regression: formulas compiled from the top of a chain down (each naming one that had no formula
// yet) passed the compiler's depth check, and evaluating a chain 3,000 deep overflowed the stack. A
// chain is evaluated to the nesting limit (each link is two formulas: the subset's and its
// selection's); an operand beyond it is reported and stands for no lines.
// Regression: compiled from the bottom up (as a base file whose names rise along the chain is read),
// every link that made the chain deeper than the limit was refused as a cycle (3860) and lost its
// operand, so that the file was saved without it. A chain compiles whole in either order.
TEST_F(SubsetTest, ChainsOfSubsetsAreEvaluatedToTheNestingLimit)
{
    constexpr int32_t kLimit = SubsetFormula::kMaxSubsetFormulaNesting;
    // Beyond the limit the chain admits nothing, and the last word is the outer formula's: its
    // operand cannot be computed.
    const ChainCase cases[] = {
        {kLimit / 2, ChainOrder::TopDown, 0, 6},
        {kLimit / 2 + 1, ChainOrder::TopDown, message::kSubsetFormulaOperandUncomputable, 0},
        {3000, ChainOrder::TopDown, message::kSubsetFormulaOperandUncomputable, 0},
        {kLimit / 2, ChainOrder::BottomUp, 0, 6},
        {kLimit / 2 + 1, ChainOrder::BottomUp, message::kSubsetFormulaOperandUncomputable, 0},
        {3000, ChainOrder::BottomUp, message::kSubsetFormulaOperandUncomputable, 0},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.order == ChainOrder::TopDown ? " top down" : " bottom up"));
        SubsetList& global = base->Subsets();
        std::vector<Subset*> chain;
        auto name = [](int32_t i) { return "C" + std::to_string(100000 + i); };
        for (int32_t i = 0; i < c.length; ++i)
            chain.push_back(global.CreateSubset(name(i).c_str()));
        for (int32_t i = 0; i < c.length; ++i) {
            std::string condition = i == 0 ? "" : "VS\t" + name(i - 1) + "\n";
            ASSERT_EQ(ReadInto(*chain[size_t(i)], "##Subset\t" + name(i) + "\nVN\tA\n" + condition + "F\tA\n"),
                      SubsetLineError::None);
        }
        {
            MessageCatcher compiling;
            for (int32_t k = 0; k < c.length; ++k)
                chain[size_t(c.order == ChainOrder::TopDown ? c.length - 1 - k : k)]->ApplySelections();
            EXPECT_EQ(compiling.Code(), 0);
        }
        for (int32_t i = 1; i < c.length; ++i)
            ASSERT_TRUE(chain[size_t(i)]->SelectionAt(0)->GetSelection().Formula().HasCode()) << i;
        EXPECT_EQ(WriteSubset(*chain.back()), "##Subset\t" + name(c.length - 1) + "\nVN\tA\nVS\t" + name(c.length - 2) + "\nF\tA\n");
        MessageCatcher catcher;
        EXPECT_EQ(Admitted(*chain.back()).first, c.lines);
        EXPECT_EQ(catcher.Code(), c.message);
        global.DeleteAll();
    }
}

// The formula combines the selections; its result is cached until the base changes, then made again.
TEST_F(SubsetTest, ResultIsCachedAndMadeAgainAfterAChange)
{
    Subset* subset = base->Subsets().CreateSubset("Q1");
    ASSERT_EQ(ReadInto(*subset, "##Subset\tQ1\nVN\tJan\nVk\t2401\nVN\tFeb\nVk\t2402\nF\tJan|Feb\n"),
              SubsetLineError::None);
    subset->ApplySelections();
    auto [count, sum] = Admitted(*subset);
    EXPECT_EQ(count, 3);
    EXPECT_DOUBLE_EQ(sum, 50);
    ASSERT_NE(subset->Result(), nullptr);
    EXPECT_FALSE(subset->Formula().NeedsEvaluation());

    // A new card in January: the result is stale, and the next use counts it.
    AddCard(2024, 1, 20, 1, {25}, {"", ""});
    base->Notify(kChangeCards);
    EXPECT_TRUE(subset->Formula().NeedsEvaluation());
    auto [countAfter, sumAfter] = Admitted(*subset);
    EXPECT_EQ(countAfter, 4);
    EXPECT_DOUBLE_EQ(sumAfter, 75);

    // Released when unused long enough, and then made again on use.
    base->Subsets().ReleaseIdleResults(subset->LastUse() + kSubsetIdleReleaseMs - 1);
    EXPECT_NE(subset->Result(), nullptr);
    base->Subsets().ReleaseIdleResults(subset->LastUse() + kSubsetIdleReleaseMs);
    EXPECT_EQ(subset->Result(), nullptr);
    EXPECT_EQ(Admitted(*subset).first, 4);
}

// A subset named by another subset's selection is not released while that one refers to it, and
// the selection follows a rename in its text.
TEST_F(SubsetTest, SubsetsNamedBySelectionsStayAndFollowRenames)
{
    SubsetList& global = base->Subsets();
    Subset* march = MakeSubset("March", "Vk\t2403");
    Subset* user = MakeSubset("User", "VS\tMarch");
    march->ApplySelections();
    user->ApplySelections();
    EXPECT_EQ(Admitted(*user).first, 3);
    ASSERT_NE(march->Result(), nullptr);
    global.ReleaseIdleResults(march->LastUse() + kSubsetIdleReleaseMs);
    EXPECT_NE(march->Result(), nullptr);

    march->Rename("Third month");
    EXPECT_STREQ(user->SelectionAt(0)->Texts().SubsetText(), "Third month");
    EXPECT_EQ(Admitted(*user).first, 3);

    // Deleted, the subset leaves no selection pointing at it, and one naming what the base no longer
    // holds admits nothing.
    global.Delete(march);
    EXPECT_FALSE(user->SelectionAt(0)->GetSelection().Formula().HasCode());
    EXPECT_EQ(Admitted(*user).first, 0);
    ClearError();
}

// A subset whose lines changed (change 59) makes stale exactly the formulas that name it: a selection
// of a global subset and the formula of a window's subset; others keep their results, and a formula
// that named the subset and was dropped since is not reached.
TEST_F(SubsetTest, AChangedSubsetMakesStaleOnlyTheFormulasNamingIt)
{
    SubsetList& global = base->Subsets();
    Subset* march = MakeSubset("March", "Vk\t2403");
    Subset* user = MakeSubset("User", "VS\tMarch");
    Subset* other = MakeSubset("Other", "Vk\t2401");
    Subset* gone = MakeSubset("Gone", "VS\tMarch");
    SubsetList window(*base, SubsetListKind::Local);
    Subset* local = window.CreateSubset("S1");
    for (Subset* subset : {march, user, other, gone})
        subset->ApplySelections();
    local->SetFormulaText("March");
    ASSERT_TRUE(local->Formula().HasCode());
    EXPECT_EQ(Admitted(*user).first, 3);
    EXPECT_EQ(Admitted(*local).first, 3);
    EXPECT_EQ(Admitted(*other).first, 2);
    global.Delete(gone);

    // March takes February instead, unannounced until its evaluation finds its lines changed.
    ASSERT_EQ(march->SelectionAt(0)->SetKeyPatternText("2402"), 0);
    march->Formula().Invalidate();
    ASSERT_TRUE(march->Evaluate());
    const SubsetFormula& named = user->SelectionAt(0)->GetSelection().Formula();
    EXPECT_TRUE(named.NeedsEvaluation());
    EXPECT_TRUE(local->Formula().NeedsEvaluation());
    EXPECT_FALSE(other->Formula().NeedsEvaluation());
    EXPECT_FALSE(other->SelectionAt(0)->GetSelection().Formula().HasCode());
    EXPECT_EQ(Admitted(*user).first, 1);
    EXPECT_EQ(Admitted(*local).first, 1);
}

TEST_F(SubsetTest, CollectsTheComponentsThatEverySelectionNames)
{
    for (const char* code : {"A", "A1", "B", "C"})
        ASSERT_NE(base->AddComponent(1, code, nullptr, nullptr), nullptr);
    ASSERT_NE(base->AddComponent(2, "X", nullptr, nullptr), nullptr);
    Subset* subset = base->Subsets().CreateSubset("Named");
    subset->CreateSelection("First")->Texts().SetDimensionText(1, "A1|B");
    subset->CreateSelection("Second")->Texts().SetDimensionText(2, "X");
    subset->CreateSelection("Third");  // names nothing
    BitSet set(base->ComponentPool().ElementCount());
    set.SetAll(0);
    subset->CollectComponents(set);
    auto number = [&](int32_t d, const char* code) {
        return int32_t(base->LookupComponent(d, code, int32_t(std::strlen(code))));
    };
    EXPECT_EQ(set.BitCount(), 3);
    for (auto [d, code] : {std::pair{1, "A1"}, std::pair{1, "B"}, std::pair{2, "X"}})
        EXPECT_TRUE(set.GetBit(number(d, code))) << code;
}

}  // namespace
}  // namespace vek
