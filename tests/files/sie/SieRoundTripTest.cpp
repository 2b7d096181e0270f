// Damaged and awkward SIE input: each row is a tiny file that once lost or changed data without a
// word. Every row checks the message (number, file and line) and that import, save as a base file,
// reload, SIE export and import again keep every card, line and amount, or that the export says why.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/setups/SaveSettings.h"
#include "files/sie/SieExport.h"
#include "files/sie/SieImport.h"
#include "files/sie/SieRecord.h"
#include "files/sie/SieSummary.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

// What no conversion may lose: cards, lines and the amounts of the lines.
struct Figures {
    int32_t cards = 0;
    int32_t lines = 0;
    double total = 0.0;
    double magnitude = 0.0;  // the sum of the absolute amounts
};

Figures FiguresOf(const Base& base)
{
    Figures figures;
    for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
        ++figures.cards;
        for (CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group)) {
            for (CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line)) {
                double value = base.GetLineValue(line, 0);
                EXPECT_TRUE(std::isfinite(value));
                ++figures.lines;
                figures.total += value;
                figures.magnitude += std::fabs(value);
            }
        }
    }
    return figures;
}

void ExpectSameFigures(const Figures& a, const Figures& b)
{
    EXPECT_EQ(a.cards, b.cards);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_NEAR(a.total, b.total, 1e-9);
    EXPECT_NEAR(a.magnitude, b.magnitude, 1e-9);
}

class SieRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override
    {
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
    }

    ScratchFolder folder;
};

// What an import of "Bolag.se" said: nothing (`message` 0), or that one message with a text that
// starts with the line it names.
void ExpectReported(const test::MessageLog& log, int32_t message, int32_t line)
{
    const std::string last = log.texts.empty() ? std::string() : log.texts.back();
    if (message == 0) {
        EXPECT_TRUE(log.codes.empty()) << last;
        return;
    }
    ASSERT_EQ(log.codes.size(), 1u) << last;
    EXPECT_EQ(log.codes[0], message);
    std::string where = "Line " + std::to_string(line) + " of “Bolag.se”";
    EXPECT_EQ(log.texts[0].rfind(where, 0), 0u) << log.texts[0];
}

// Saved as a base file and opened again: the same cards, lines and amounts.
void ExpectReopensAlike(ScratchFolder& folder, Base& base)
{
    Figures figures = FiguresOf(base);
    SaveSettings text;
    text.FromBase(base);
    text.SetFormat(kSaveFormatText);
    ASSERT_TRUE(SaveBaseToPath(base, FilePath(folder.Path("saved.vkx")), &text));
    test::MessageLog reopened;
    Base* loaded = OpenBaseFile(FilePath(folder.Path("saved.vkx")), nullptr, 0);
    ASSERT_NE(loaded, nullptr) << (reopened.texts.empty() ? std::string() : reopened.texts.front());
    ExpectSameFigures(FiguresOf(*loaded), figures);
    delete loaded;
}

const char* const kHead = "#FLAGGA 0\n#SIETYP 4\n#FNAMN \"Bolaget\"\n#RAR 0 20100101 20101231\n";

struct DamageCase {
    const char* fault;
    std::string body;      // after kHead (four lines), so the body's first line is line 5
    int32_t message;       // 0: none
    int32_t line;          // of the first case
    int32_t count;         // lines of that kind in the file
    int32_t voucherLines;  // lines the import keeps on vouchers
    int32_t exportMessage;    // what the export of the import reports (0: nothing, the summaries agree)
    int32_t reimportMessage;  // what the import of the export reports (damage that is in the data)
};

std::vector<DamageCase> DamageCases()
{
    const std::string longField(size_t(kMaxSieRecordBytes) - 9, 'x');  // "#PROSA \"" + field + "\""
    return {
        // Fault 3: amounts that are no finite number were stored as infinity or read as 0.
        {"amounts not finite",
         "#VER A 1 20100105 V\n{\n#TRANS 1930 {} 1e309\n#TRANS 1930 {} NaN\n#TRANS 1930 {} inf\n"
         "#TRANS 1930 {} 5\n#TRANS 2440 {} -5\n}\n",
         message::kSieAmount, 7, 3, 2, 0, 0},
        // Fault 5: a file cut off inside a voucher.
        {"cut off", "#VER A 1 20100105 V\n{\n#TRANS 1930 {} 5\n#TRANS 2440 {} -5\n", message::kSieUnclosedVoucher,
         5, 1, 2, 0, 0},
        // Fault 5: a voucher whose closing brace is missing before the next voucher.
        {"unclosed before next",
         "#VER A 1 20100105 V\n{\n#TRANS 1930 {} 5\n#TRANS 2440 {} -5\n#VER A 2 20100106 W\n{\n}\n",
         message::kSieUnclosedVoucher, 5, 1, 2, 0, 0},
        // Fault 5: a checksum that does not match the records.
        {"checksum", "#KSUMMA\n#KONTO 1930 Bank\n#KSUMMA 12345\n", message::kSieChecksum, 7, 1, 0, 0, 0},
        {"checksum not closed", "#KSUMMA\n#KONTO 1930 Bank\n", message::kSieChecksumMissing, 5, 1, 0, 0, 0},
        // Fault 5: an unbalanced voucher (it stays so, and the export's import says so again).
        {"unbalanced", "#VER A 1 20100105 V\n{\n#TRANS 1930 {} 5\n#TRANS 2440 {} -4\n}\n", message::kSieUnbalanced, 5,
         1, 2, 0, message::kSieUnbalanced},
        // Fault 5: dates that are no calendar dates were moved to a neighbouring day.
        {"no calendar date",
         "#VER A 1 21000229 V\n{\n#TRANS 1930 {} 5\n#TRANS 2440 {} -5\n}\n"
         "#VER A 2 20231301 W\n{\n#TRANS 1930 {} 5\n#TRANS 2440 {} -5\n}\n",
         message::kSieVoucherDate, 5, 2, 4, 0, 0},
        // Fault 5: a transaction without an account (kept, and exported under the placeholder).
        {"no account", "#VER A 1 20100105 V\n{\n#TRANS \"\" {} 5\n#TRANS {} -5\n}\n", message::kSieNoAccount, 7, 2,
         2, message::kSieLinesWithoutAccount, 0},
        // Fault 5: dimensions beyond the range, and objects of them.
        {"dimension out of range", "#DIM 100 Stor\n#DIM 0 Noll\n", message::kSieDimension, 5, 2, 0, 0, 0},
        {"object out of range", "#VER A 1 20100105 V\n{\n#TRANS 1930 {100 A} 5\n#TRANS 2440 {} -5\n}\n",
         message::kSieObject, 7, 1, 2, 0, 0},
        // Fault 5: "#UNDERDIM" in a cycle.
        {"cyclic subdimensions", "#UNDERDIM 21 A 22\n#UNDERDIM 22 B 21\n#UNDERDIM 23 C 23\n", message::kSieDimension,
         5, 3, 0, 0, 0},
        {"transaction outside a voucher", "#TRANS 1930 {} 5\n", message::kSieOutsideVoucher, 5, 1, 0, 0, 0},
        // Fault 1: codes and names the base file cannot write (a tab, a NUL, a leading "##").
        {"codes a base cannot hold",
         std::string("#DIM 1 Ställe\n#OBJEKT 1 \"###P\" \"Pro\tj\"\n#VER A 1 20100105 V\n{\n#TRANS \"19\t30\" {1 \"###P\"} 5\n"
                     "#TRANS \"24") + '\0' + "40\" {} -5\n}\n",
         message::kSieCode, 6, 5, 2, 0, 0},
        // Regression: a NUL byte in a voucher's or a transaction's text became U+FFFD in silence; it is
        // read as a blank, as in names, and told.
        {"texts with a NUL byte",
         std::string("#VER A 1 20100105 \"V") + '\0' + "x\"\n{\n#TRANS 1930 {} 5 \"\" \"li" + '\0' + "ne\"\n"
                     "#TRANS 2440 {} -5\n}\n",
         message::kSieCode, 5, 2, 2, 0, 0},
        // Fault 10: a line longer than a record may be is passed over; one of the longest is read. A
        // line far beyond the limit is never held whole.
        {"longest line", "#PROSA \"" + longField + "\"\n", 0, 0, 0, 0, 0, 0},
        {"line too long", "#PROSA \"" + longField + "x\"\n#VER A 1 20100105 V\n{\n#TRANS 1930 {} 5\n#TRANS 2440 {} -5\n}\n",
         message::kSieLongLine, 5, 1, 2, 0, 0},
        {"line far too long",
         "#VER A 1 20100105 V\n{\n#TRANS 1930 {} 5 \"\" \"" + longField + longField + longField +
             "\"\r\n#TRANS 1930 {} 5\n#TRANS 2440 {} -5\n}\n",
         message::kSieLongLine, 7, 1, 2, 0, 0},
    };
}

TEST_F(SieRoundTripTest, DamagedInputIsReportedAndWhatIsReadSurvivesEveryConversion)
{
    for (const DamageCase& item : DamageCases()) {
        SCOPED_TRACE(item.fault);
        std::string sie = folder.Write("Bolag.se", std::string(kHead) + item.body);
        test::MessageLog imported;
        std::unique_ptr<Base> first = OpenSieFileAsNewBase(FilePath(sie));
        ASSERT_NE(first, nullptr);
        ExpectReported(imported, item.message, item.line);
        if (item.message != 0 && imported.texts.size() == 1) {
            std::string count = "(" + std::to_string(item.count) + " in the file)";
            EXPECT_NE(imported.texts[0].find(count), std::string::npos) << imported.texts[0];
        }
        SieSummary summary = SummarizeSieBase(*first);
        EXPECT_EQ(summary.voucherLines, item.voucherLines);
        Figures figures = FiguresOf(*first);

        // Saved as a base file and read back: the same.
        SaveSettings text;
        text.FromBase(*first);
        text.SetFormat(kSaveFormatText);
        ASSERT_TRUE(SaveBaseToPath(*first, FilePath(folder.Path("saved.vkx")), &text));
        Base* loaded = OpenBaseFile(FilePath(folder.Path("saved.vkx")), nullptr, 0);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(SummarizeSieBase(*loaded) == summary);
        ExpectSameFigures(FiguresOf(*loaded), figures);

        // Exported and imported again: the same, or the export says what it changed.
        test::MessageLog exported;
        ASSERT_TRUE(SaveSieFile(*loaded, FilePath(folder.Path("export.si")), nullptr));
        EXPECT_EQ(exported.codes, item.exportMessage == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{item.exportMessage});
        test::MessageLog reimported;
        std::unique_ptr<Base> second = OpenSieFileAsNewBase(FilePath(folder.Path("export.si")));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(reimported.codes,
                  item.reimportMessage == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{item.reimportMessage});
        ExpectSameFigures(FiguresOf(*second), figures);
        if (item.exportMessage == 0) {
            EXPECT_TRUE(SummarizeSieBase(*second) == summary);
        }
        delete loaded;
    }
}

// Regression: amounts and dates were read by dropping what is not a digit or cut into a date ("1.2.3" as
// 12.3, "0x10" as 10, a voucher date "20241" as 2024-10-01, "202401150" as 2024-01-15), and amounts
// up to 1e308 came in that no base file could hold (the saved base was then refused on opening). Each
// field that is not one number or one calendar date as written is reported with its number and line;
// the rest of the file is imported, and the base saved from it opens again.
TEST_F(SieRoundTripTest, FieldsNotAsTheFormatWritesThemAreReported)
{
    struct Case {
        std::string head;  // the first four lines
        std::string body;  // from line 5
        int32_t message;   // 0: none
        int32_t line;
        int32_t voucherLines;
    };
    std::vector<Case> cases;
    const std::string voucher = "#VER A 1 20100105 V\n{\n#TRANS 1930 {} 5\n#TRANS 2440 {} -5\n}\n";
    for (const char* amount : {"1.2.3", "0x10", "(5)", "12abc", "--5", "5-", "1_000", "1,5", "1e309", "inf", "\"\""}) {
        // The record is not imported: its voucher keeps the other line, and balances without either.
        cases.push_back({kHead, "#VER A 1 20100105 V\n{\n#TRANS 1930 {} " + std::string(amount) + "\n}\n" + voucher,
                         message::kSieAmount, 7, 2});
        cases.push_back({kHead, "#IB 0 1930 " + std::string(amount) + "\n" + voucher, message::kSieAmount, 5, 2});
    }
    for (const char* amount : {"1e301", "-1.5e305", "1E+308"}) {
        cases.push_back({kHead, "#VER A 1 20100105 V\n{\n#TRANS 1930 {} " + std::string(amount) + "\n}\n" + voucher,
                         message::kSieAmountTooLarge, 7, 2});
        cases.push_back(
            {kHead, "#IB 0 1930 " + std::string(amount) + "\n" + voucher, message::kSieAmountTooLarge, 5, 2});
    }
    const std::string firstLines = "#FLAGGA 0\n#SIETYP 4\n#FNAMN \"Bolaget\"\n";
    for (const char* date : {"0", "20241", "2024019", "202401150", "20240115x", "20231301", "20230230", "100105",
                             "2010", "18991231", "2010-01-05"}) {
        // The voucher is kept, dated the day before the financial year.
        cases.push_back({kHead, "#VER A 1 " + std::string(date) + " V\n{\n#TRANS 1930 {} 5\n#TRANS 2440 {} -5\n}\n",
                         message::kSieVoucherDate, 5, 2});
        cases.push_back({kHead,
                         "#VER A 1 20100105 V " + std::string(date) + "\n{\n#TRANS 1930 {} 5\n#TRANS 2440 {} -5\n}\n",
                         message::kSieDate, 5, 2});
        cases.push_back({firstLines + "#RAR 0 " + date + " 20101231\n", voucher, message::kSieDate, 4, 2});
        cases.push_back({firstLines + "#RAR 0 20100101 " + date + "\n", voucher, message::kSieDate, 4, 2});
    }
    // Every form of the format is read as written, up to the largest amount a base holds.
    cases.push_back({kHead, "#IB 0 1930 1e300\n#IB 0 2440 -1E+300\n#VER A 1 20100105 V 20100106\n{\n"
                            "#TRANS 1930 {} 1e300\n#TRANS 2440 {} -1e300\n#TRANS 1930 {} +0.5\n#TRANS 2440 {} -.5\n}\n",
                     0, 0, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head + c.body);
        std::string sie = folder.Write("Bolag.se", c.head + c.body);
        test::MessageLog imported;
        std::unique_ptr<Base> first = OpenSieFileAsNewBase(FilePath(sie));
        ASSERT_NE(first, nullptr);
        ExpectReported(imported, c.message, c.line);
        EXPECT_EQ(SummarizeSieBase(*first).voucherLines, c.voucherLines);
        ExpectReopensAlike(folder, *first);
    }
}

// Regression: the year index of "#RAR" and "#IB" ("x", "0.5"), the dates of the years the import does
// not use, a transaction's date and quantity, the checksum, "#FORMAT", "#SIETYP" and a voucher number
// were read by their own lax rules, and damage in them passed in silence. Each is told with its
// number and line: a record whose year cannot be read is passed over, a field the import does not
// keep is passed over with the record imported, and the rest of the file is imported.
TEST_F(SieRoundTripTest, RecordFieldsNotAsTheFormatWritesThemAreTold)
{
    struct Case {
        const char* fault;
        std::string body;      // after kHead, from line 5
        int32_t message;       // 0: none
        int32_t line;          // of the first case
        int32_t voucherLines;  // lines the import keeps on vouchers
        size_t openingLines;   // lines of the opening balances
    };
    const std::string voucher = "#VER A 1 20100105 V\n{\n#TRANS 1930 {} 5\n#TRANS 2440 {} -5\n}\n";
    const std::string opening = "#IB 0 1930 5\n#IB 0 2440 -5\n";
    const Case cases[] = {
        {"year index a word", "#RAR x 20090101 20091231\n" + voucher, message::kSieYearIndex, 5, 2, 0},
        {"year index empty", "#RAR \"\" 20090101 20091231\n" + voucher, message::kSieYearIndex, 5, 2, 0},
        {"previous year's start", "#RAR -1 20090230 20091231\n" + voucher, message::kSieDate, 5, 2, 0},
        {"previous year's end", "#RAR -1 20090101 2009\n" + voucher, message::kSieDate, 5, 2, 0},
        {"opening balance of year x", "#IB x 1930 7\n" + opening + voucher, message::kSieYearIndex, 5, 2, 2},
        {"opening balance of year 0.5", "#IB 0.5 1930 7\n" + opening + voucher, message::kSieYearIndex, 5, 2, 2},
        {"transaction date", "#VER A 1 20100105 V\n{\n#TRANS 1930 {} 5 20240230\n#TRANS 2440 {} -5\n}\n",
         message::kSieDate, 7, 2, 0},
        {"quantity 1.2.3", "#VER A 1 20100105 V\n{\n#TRANS 1930 {} 5 \"\" \"\" 1.2.3\n#TRANS 2440 {} -5\n}\n",
         message::kSieQuantity, 7, 2, 0},
        {"quantity abc", "#VER A 1 20100105 V\n{\n#TRANS 1930 {} 5 20100105 Text abc\n#TRANS 2440 {} -5\n}\n",
         message::kSieQuantity, 7, 2, 0},
        {"checksum not closed by a number", "#KSUMMA\n#KONTO 1930 Bank\n#KSUMMA 12abc\n" + voucher,
         message::kSieChecksumUnreadable, 7, 2, 0},
        {"checksum not a number", "#KSUMMA 12abc\n" + voucher, message::kSieChecksumUnreadable, 5, 2, 0},
        // A closing "#KSUMMA" with none before it to open a checksum was passed over in silence.
        {"checksum never opened", "#KSUMMA 12345\n" + voucher, message::kSieChecksumNotOpened, 5, 2, 0},
        {"character set", "#FORMAT UTF-9\n" + voucher, message::kSieFormat, 5, 2, 0},
        // A name that only began like a known one was taken for it in silence.
        {"character set PC9", "#FORMAT PC9\n" + voucher, message::kSieFormat, 5, 2, 0},
        {"SIE type", "#SIETYP 9\n" + voucher, message::kSieType, 5, 2, 0},
        {"SIE type a word", "#SIETYP 4x\n" + voucher, message::kSieType, 5, 2, 0},
        {"voucher number", "#VER A 1x 20100105 V\n{\n#TRANS 1930 {} 5\n#TRANS 2440 {} -5\n}\n",
         message::kSieVoucherNumber, 5, 2, 0},
        // What the format writes is read as before, without a word.
        {"every form as written",
         "#FORMAT PC8\n#SIETYP 3\n#RAR -1 20090101 20091231\n#IB -1 1930 3\n#IB 00 1930 5\n#IB 0 2440 -5\n"
         "#VER A \"\" 20100105 V\n{\n#TRANS 1930 {} 5 20100105 \"\" 2.5\n#TRANS 2440 {} -5 \"\" \"\" -1\n}\n"
         "#VER B -7 20100106 W\n{\n}\n",
         0, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::string sie = folder.Write("Bolag.se", std::string(kHead) + c.body);
        test::MessageLog imported;
        std::unique_ptr<Base> first = OpenSieFileAsNewBase(FilePath(sie));
        ASSERT_NE(first, nullptr);
        ExpectReported(imported, c.message, c.line);
        SieSummary summary = SummarizeSieBase(*first);
        EXPECT_EQ(summary.voucherLines, c.voucherLines);
        EXPECT_EQ(summary.openingBalances.size(), c.openingLines);
        ExpectReopensAlike(folder, *first);
    }
    // A voucher whose number is told keeps it as written.
    std::string sie = folder.Write("Bolag.se", std::string(kHead) + "#VER A 1x 20100105 V\n{\n}\n");
    test::MessageLog imported;
    std::unique_ptr<Base> first = OpenSieFileAsNewBase(FilePath(sie));
    ASSERT_NE(first, nullptr);
    bool titled = false;
    for (Card* card = first->FirstCard(); card != first->ChainEnd(); card = first->NextCard(card))
        titled = titled || (card->title != nullptr && std::string(card->title) == "1x: V");
    EXPECT_TRUE(titled);
}

// Fault 4: a voucher titled "IB" was taken for the opening balances.
TEST_F(SieRoundTripTest, OpeningBalancesAreKnownByHowTheyWereMade)
{
    std::string sie = folder.Write("Bolag.se", std::string(kHead) +
                                                   "#IB 0 1930 100.00\n#IB 0 2081 -100.00\n"
                                                   "#VER \"\" \"\" 20100105 \"IB\"\n{\n#TRANS 1930 {} 7\n#TRANS 3010 {} -7\n}\n");
    std::unique_ptr<Base> first = OpenSieFileAsNewBase(FilePath(sie));
    ASSERT_NE(first, nullptr);
    int32_t opening = 0;
    for (Card* card = first->FirstCard(); card != first->ChainEnd(); card = first->NextCard(card))
        opening += IsSieOpeningBalanceCard(*card) ? 1 : 0;
    EXPECT_EQ(opening, 1);
    SieSummary summary = SummarizeSieBase(*first);
    EXPECT_EQ(summary.voucherCards, 1);
    EXPECT_EQ(summary.openingBalances.size(), 2u);

    SaveSettings text;
    text.FromBase(*first);
    text.SetFormat(kSaveFormatText);
    ASSERT_TRUE(SaveBaseToPath(*first, FilePath(folder.Path("saved.vkx")), &text));
    Base* loaded = OpenBaseFile(FilePath(folder.Path("saved.vkx")), nullptr, 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(SummarizeSieBase(*loaded) == summary);
    ASSERT_TRUE(SaveSieFile(*loaded, FilePath(folder.Path("export.si")), nullptr));
    std::unique_ptr<Base> second = OpenSieFileAsNewBase(FilePath(folder.Path("export.si")));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(SummarizeSieBase(*second) == summary);
    delete loaded;
}

// Fault 6: each export and import added a "N: " to voucher texts, and a short financial year came
// back as a whole one. Export, import and export give the same bytes, but for "#GEN".
TEST_F(SieRoundTripTest, ExportImportExportGivesTheSameBytes)
{
    std::string sie = folder.Write(
        "Bolag.se",
        "#FLAGGA 0\n#SIETYP 4\n#FNAMN \"Bolaget\"\n#RAR 0 20110601 20111231\n"
        "#KONTO 1930 \"Bank \"\n#KONTO 3010 Försäljning\n#KONTO 1930€ Euro\n"
        "#IB 0 1930 100.25\n#IB 0 2081 -100.25\n"
        "#VER A 7 20110605 \"Kaffe \" 20110610\n{\n#TRANS 3010 {} -0.125 \"\" \" Bröd\t\"\n#TRANS 1930 {} 0.125\n}\n"
        "#VER \"\" \"\" 20110606 \"Hyra: juni\"\n{\n#TRANS 1930 {} 1e15\n#TRANS 3010 {} -1e15\n}\n"
        "#VER B 8 20110607 \"\"\n{\n#TRANS \"\" {} 1\n#TRANS 3010 {} -1\n}\n");
    std::unique_ptr<Base> original = OpenSieFileAsNewBase(FilePath(sie));
    ASSERT_NE(original, nullptr);
    ASSERT_TRUE(SaveSieFile(*original, FilePath(folder.Path("first.si")), nullptr));
    std::unique_ptr<Base> again = OpenSieFileAsNewBase(FilePath(folder.Path("first.si")));
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(SaveSieFile(*again, FilePath(folder.Path("second.si")), nullptr));

    auto withoutGen = [](std::string text) {
        size_t gen = text.find("#GEN ");
        if (gen != std::string::npos)
            text.erase(gen, text.find('\n', gen) - gen);
        return text;
    };
    std::string first = folder.Read("first.si");
    EXPECT_EQ(withoutGen(folder.Read("second.si")), withoutGen(first));
    EXPECT_NE(first.find("#RAR  0  20110601  20111231\r\n"), std::string::npos) << first;
    EXPECT_NE(first.find("#VER  \"\"  7  20110605  \"Kaffe\""), std::string::npos) << first;
    EXPECT_NE(first.find("  20110606001  20110606  \"Hyra: juni\""), std::string::npos) << first;
    EXPECT_NE(first.find("#TRANS  3010  { } -0.125  \"\"  \"Br\x94" "d\""), std::string::npos) << first;
    EXPECT_NE(first.find("#TRANS  1930  { } 1000000000000000.00\r\n"), std::string::npos) << first;
    ExpectSameFigures(FiguresOf(*again), FiguresOf(*original));
}

}  // namespace
}  // namespace vek
