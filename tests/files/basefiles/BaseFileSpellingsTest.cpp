// Spellings of one value that the base-file reader takes as the writer's form: each opens without a
// word to what the writer's form opens to (the cards with their keys and figures, the lines each
// subset computes, the keys of periods, selections and the reference date) and saves back in the
// writer's form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/memory/BitSet.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/CardKey.h"
#include "model/base/Base.h"
#include "model/dates/DateExpression.h"
#include "model/dates/TimeScale.h"
#include "model/selections/SubsetList.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

std::string PlainKey(const CardKey& key)
{
    char text[kCardKeyTextCapacity];
    FormatCardKeyPlain(text, key);
    return text;
}

// What a base holds, as text: its cards with their keys, titles and amounts; the lines each subset
// admits (by card key and amount); the periods of its time scales; the keys its selections and its
// reference date stand for.
std::string ValueOf(Base& base)
{
    std::string value = "width " + std::to_string(base.CardNumberDigits()) + "\n";
    auto lineText = [&base](const Card* card, const CardLine* line) {
        CardKey key;
        base.GetCardKey(card, key);
        return PlainKey(key) + "/" + std::to_string(base.GetLineValue(line, 0)) + " ";
    };
    std::vector<std::string> lineTexts(size_t(base.CardRecords().linePool.ElementCount()));
    for (Card* card = base.FirstCard(); card != nullptr && card != base.ChainEnd(); card = base.NextCard(card)) {
        CardKey key;
        base.GetCardKey(card, key);
        value += "card " + PlainKey(key) + " " + (card->title != nullptr ? card->title : "") + ":";
        for (CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group)) {
            for (CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line)) {
                lineTexts[line->index] = lineText(card, line);
                value += " " + lineTexts[line->index];
            }
        }
        value += "\n";
    }
    for (int32_t i = 0; i < base.Subsets().Count(); ++i) {
        Subset* subset = base.Subsets().GetAt(i);
        BitSet lines(base.CardRecords().linePool.ElementCount());
        lines.SetAll(0);
        EXPECT_TRUE(subset->MarkOperandLines(lines));
        value += std::string("subset ") + subset->GetName() + ":";
        for (int32_t l = 0; l < lines.Count(); ++l)
            value += lines.GetBit(l) ? " " + lineTexts[size_t(l)] : "";
        for (int32_t s = 0; s < subset->SelectionCount(); ++s) {
            const SelectionTexts& texts = subset->SelectionAt(s)->Texts();
            value += " | " + PlainKey(texts.From().Value()) + " " + PlainKey(texts.To().Value());
        }
        value += "\n";
    }
    for (TimeScale* scale = base.TimeScales().At(0); scale != nullptr; scale = scale->Next()) {
        value += "time scale:";
        for (int32_t p = 0; p < scale->PeriodCount(); ++p)
            value += " " + PlainKey(scale->PeriodStart(p)) + " " + scale->PeriodLabel(p);
        value += "\n";
    }
    return value + "reference " + PlainKey(base.ReferenceDate().Value()) + "\n";
}

// A base as the writer writes it, card numbers three digits wide.
const std::vector<std::string> kWriterForm = {
    "##BaseOptions", "CN\t3", "CD\t2", "R\t240110-10", "",
    "##TimeScale\tHalves", "240101-1\tH1", "240701-5\tH2", "", "",
    "##Dimension\t2", "-EC\t10", "1910\tCash", "3010\tSales", "4000\tRent", "",
    "##Cards", "C240105-009\tBig sale", "G", "L500\tSale\t3010", "L-500\t\t1910", "",
    "C240110-010\tRent", "G", "L-120\tRent\t4000", "L120\t\t1910", "",
    "C240110-123", "G", "L80\t\t3010", "L-80\t\t1910", "",
    "##Subset\tMixed", "VN\tSales lines", "VD2\t3010", "VN\tEarly", "VC\t240105-9\t240110-10", "VN\tCash",
    "VD2\t1910", "F\t(Sales lines|Cash)&Early", "##End"};

// The writer's form with its line that starts with `at` replaced by `line`.
std::string BaseText(const char* at, const char* line)
{
    std::string text = test::SavedTextBase({});
    bool replaced = false;
    for (const std::string& written : kWriterForm) {
        const bool here = !replaced && written.rfind(at, 0) == 0;
        replaced = replaced || here;
        text += (here ? std::string(line) : written) + "\r";
    }
    EXPECT_TRUE(replaced) << at;
    return text;
}

class BaseFileSpellingsTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override
    {
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
    }

    // Opens the text, with no word told, and gives its value and the text a save writes (its lines
    // after the header every test base shares).
    std::string OpenAndSave(const std::string& text, std::string& saved)
    {
        saved.clear();
        test::MessageLog messages;
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(folder.Write("spelled.vkx", text)), nullptr, 0));
        EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
        if (base == nullptr)
            return {};
        EXPECT_TRUE(SaveBaseToPath(*base, FilePath(folder.Path("saved.vkx")), nullptr));
        saved = folder.Read("saved.vkx");
        const std::string header = test::SavedTextBase({});
        EXPECT_EQ(saved.substr(0, header.size()), header);
        saved.erase(0, header.size());
        return ValueOf(*base);
    }

    ScratchFolder folder;
};

TEST_F(BaseFileSpellingsTest, EachSpellingOpensToTheWritersValueAndSavesInItsForm)
{
    const struct {
        const char* at;       // the line of the writer's form that the row replaces
        const char* written;  // the writer's form of the row's value
        const char* spelled;  // another spelling of that value
    } rows[] = {
        // Regression: blanks next to a subset formula's operators and brackets refused the base.
        {"F\t", "F\t(Sales lines|Cash)&Early", "F\t( Sales lines | Cash ) & Early"},
        {"F\t", "F\t(Sales lines|Cash)&Early", "F\t (Sales lines|Cash)&  Early  "},
        {"F\t", "F\tSales lines|Cash", "F\tSales lines |Cash"},
        // Brackets around the whole formula change nothing.
        {"F\t", "F\tSales lines|Cash", "F\t(Sales lines|Cash)"},
        {"F\t", "F\tSales lines|Cash", "F\t(( Sales lines | Cash ))"},
        {"F\t", "F\t\xC2\xAC" "Early&Cash", "F\t\xC2\xAC Early & Cash"},
        // The blank between a keyword and its bracketed operand is the writer's.
        {"F\t", "F\tcards (Sales lines\xC2\xAC" "Early)", "F\tcards(Sales lines \xC2\xAC Early)"},
        {"F\t", "F\tcards (Sales lines\xC2\xAC" "Early)", "F\tcards  ( Sales lines\xC2\xAC" "Early )"},
        // Regression: a card number written plain, with fewer digits than "CN" gives, refused the base.
        {"C240105", "C240105-009\tBig sale", "C240105-9\tBig sale"},
        {"C240110-010", "C240110-010\tRent", "C240110-10\tRent"},
        // The writers of periods, selections and the reference date write the number plain; padded
        // to the base's width it is the same key.
        {"240701", "240701-5\tH2", "240701-005\tH2"},
        {"VC\t", "VC\t240105-9\t240110-10", "VC\t240105-009\t240110-010"},
        {"VC\t", "VC\t240701-5 H2", "VC\t240701-005 H2"},
        {"R\t", "R\t240110-10", "R\t240110-010"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.spelled);
        const std::string written = BaseText(row.at, row.written);
        std::string savedWritten;
        const std::string value = OpenAndSave(written, savedWritten);
        const std::string lines = written.substr(test::SavedTextBase({}).size());
        ASSERT_EQ(savedWritten, lines);
        std::string savedSpelled;
        EXPECT_EQ(OpenAndSave(BaseText(row.at, row.spelled), savedSpelled), value);
        EXPECT_EQ(savedSpelled, lines);
    }
}

// A column's decimals "T" and "M" are the 0 a base keeps of them: the base opens with no word, as
// with "0", and saves "0". (Regression: they refused the base.)
TEST_F(BaseFileSpellingsTest, DecimalsLettersTAndMAreZero)
{
    auto base = [](const char* decimals) {
        return test::SavedTextBase({"##BaseOptions", "CN\t3", decimals, "LN\t2", "", "##End"});
    };
    std::string written;
    const std::string value = OpenAndSave(base("CD\t2\t0"), written);
    for (const char* spelled : {"CD\t2\tT", "CD\t2\tM"}) {
        SCOPED_TRACE(spelled);
        std::string saved;
        EXPECT_EQ(OpenAndSave(base(spelled), saved), value);
        EXPECT_EQ(saved, written);
        EXPECT_NE(saved.find("CD\t2\t0\r"), std::string::npos);
    }
}

}  // namespace
}  // namespace vek
