// The import summary: its figures are those of a plain walk over the cards in chain order, to the last
// bit, on one thread and on several (the worker threads read runs of cards; the sums are still added
// in chain order, so amounts whose sum depends on that order come out the same).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "files/sie/SieImport.h"
#include "files/sie/SieSummary.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "model/dimensions/Component.h"
#include "platform/FilePath.h"
#include "platform/WorkerThreads.h"

namespace vek {
namespace {

// Vouchers enough for several rounds of the summary's runs, with amounts far apart in size, so that
// any other order of adding changes the sums; opening balances; and lines without an account.
std::string GeneratedSie(int32_t vouchers)
{
    std::mt19937 random(20261212);
    const double scales[] = {1e-3, 0.1, 7.0, 1e6, 3e15};
    std::string text = "#FLAGGA 0\n#SIETYP 4\n#FNAMN \"Summa\"\n#RAR 0 20230101 20231231\n";
    for (int32_t account = 1000; account < 1040; ++account)
        text += "#KONTO " + std::to_string(account) + " \"Konto\"\n";
    text += "#IB 0 1000 1234.5\n#IB 0 1001 0.1\n#IB 0 1002 -1e15\n";
    char amount[64];
    for (int32_t v = 1; v <= vouchers; ++v) {
        text += "#VER A " + std::to_string(v) + " 2023" + (v % 12 < 9 ? "0" : "") + std::to_string(v % 12 + 1) + "15\n{\n";
        for (int32_t line = 0; line < 1 + v % 3; ++line) {
            double value = (double(random() % 2000001) - 1e6) * scales[random() % 5];
            std::snprintf(amount, sizeof amount, "%.3f", value);
            // Every so often a transaction with an empty account, which the summary counts apart.
            std::string account = v % 997 == 0 && line == 0 ? "\"\"" : std::to_string(1000 + random() % 40);
            text += "#TRANS " + account + " {} " + amount + "\n";
        }
        text += "}\n";
    }
    return text;
}

// The figures by a plain walk of the chain.
SieSummary WalkedSummary(const Base& base)
{
    SieSummary summary;
    std::map<std::string, double> sums[2];
    for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
        const bool opening = IsSieOpeningBalanceCard(*card);
        summary.voucherCards += opening ? 0 : 1;
        for (CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group)) {
            for (CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line)) {
                summary.voucherLines += opening ? 0 : 1;
                const Component* account = base.ComponentAt(base.GetLineComponent(line, 0));
                if (account == nullptr || account->IsRoot()) {
                    summary.linesWithoutAccount += opening ? 0 : 1;
                    continue;
                }
                double value = base.GetLineValue(line, 0);
                sums[opening ? 1 : 0][account->host != nullptr ? account->host : account->code] += value;
                if (opening)
                    summary.openingTotal += value;
            }
        }
    }
    summary.accountSums = sums[0];
    summary.openingBalances = sums[1];
    return summary;
}

TEST(SieSummaryTest, TheFiguresOfAPlainWalkOnAnyThreadCount)
{
    ClearError();
    Base base(FilePath(), 0);
    FilePath name;
    name.SetFromSystemPath("/summary/Summa.se");
    ASSERT_TRUE(ImportSieBytes(base, GeneratedSie(70000), name));
    ClearError();
    const SieSummary walked = WalkedSummary(base);
    EXPECT_EQ(walked.voucherCards, 70000);
    EXPECT_GT(walked.linesWithoutAccount, 0);
    EXPECT_EQ(walked.openingBalances.size(), 3u);
    for (int32_t threads : {1, 4}) {
        SCOPED_TRACE(threads);
        SetWorkerThreadCount(threads);
        EXPECT_TRUE(SummarizeSieBase(base) == walked);
    }
    SetWorkerThreadCount(0);
}

}  // namespace
}  // namespace vek
