// SieSummary: the vouchers, lines and per-account sums of an imported base, to check an import.
#include "files/sie/SieSummary.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "files/sie/SieImport.h"
#include "foundation/memory/HandOver.h"
#include "model/base/Base.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

constexpr int32_t kAccountSlot = 0;  // base dimension 1
// Cards read by one task, and the tasks read ahead of the adding: their lines (about 16 bytes a
// line) stay a few megabytes, far below the base.
constexpr size_t kSummaryCardsPerTask = 4096;
constexpr size_t kSummaryTasksAhead = 16;

// One account line of a run of cards, as the adding needs it.
struct SummaryLine {
    uint32_t component;
    bool opening;
    double value;
};

// What one task read of its run of cards in chain order: the account lines in that order, and counts.
// Parts lie side by side and are filled on different threads at once: each has cache lines of its own.
struct alignas(kCacheLineBytes) SummaryPart {
    std::vector<SummaryLine> lines;
    int32_t voucherCards = 0;
    int32_t voucherLines = 0;
    int32_t linesWithoutAccount = 0;
};

// Reads the cards order[first, last) into `part`. The chain lies in date order, scattered over the
// pools, and each card's group and lines are a cache miss one after the other; with the order known,
// the records a few cards ahead are fetched while the current ones are read.
void ReadSummaryPart(const Base& base, const std::vector<uint32_t>& order, size_t first, size_t last, SummaryPart& part)
{
    // The lines keep their storage from round to round: memory fresh from the system for every
    // round cost as much as reading the cards.
    EmptyForRefill(part.lines);
    part.voucherCards = part.voucherLines = part.linesWithoutAccount = 0;
    constexpr size_t kCardsAhead = 12;
    constexpr size_t kGroupsAhead = 6;
    constexpr size_t kLinesAhead = 3;
    for (size_t at = first; at < last; ++at) {
        if (at + kCardsAhead < last)
            __builtin_prefetch(base.CardAt(order[at + kCardsAhead]));
        if (at + kGroupsAhead < last) {
            if (const CardGroup* group = base.FirstGroup(base.CardAt(order[at + kGroupsAhead])))
                __builtin_prefetch(group);
        }
        if (at + kLinesAhead < last) {
            if (const CardGroup* group = base.FirstGroup(base.CardAt(order[at + kLinesAhead]))) {
                if (const CardLine* line = base.FirstLine(group))
                    __builtin_prefetch(line);
            }
        }
        const Card* card = base.CardAt(order[at]);
        const bool opening = IsSieOpeningBalanceCard(*card);
        if (!opening)
            ++part.voucherCards;
        for (CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group)) {
            for (CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line)) {
                if (!opening)
                    ++part.voucherLines;
                uint32_t index = base.GetLineComponent(line, kAccountSlot);
                const Component* account = base.ComponentAt(index);
                if (account == nullptr || account->IsRoot()) {
                    if (!opening)
                        ++part.linesWithoutAccount;
                    continue;
                }
                part.lines.push_back({index, opening, base.GetLineValue(line, 0)});
            }
        }
    }
}

}  // namespace

SieSummary SummarizeSieBase(const Base& base)
{
    SieSummary summary;
    // Sums build up in accumulators found once per account component, not by a text look-up per line;
    // each account's lines are still added one by one in chain order, so every sum is the same to the
    // last bit. Two components with one host code share an accumulator, as they share a key. The
    // worker threads read runs of cards; the adding is done here, run after run in chain order, while
    // the runs after them are read.
    struct Accumulator {
        const char* key;
        double sum = 0.0;
        bool opening;
    };
    std::vector<Accumulator> accumulators;
    std::map<std::pair<std::string, bool>, int32_t> byKey;
    std::vector<int32_t> ofComponent[2];  // [opening]: component index -> accumulator, -1 not yet known
    std::vector<uint32_t> order;
    base.ListCardsInChainOrder(order);
    // The workers read the runs of cards while this thread adds those read before.
    std::vector<SummaryPart> parts(kSummaryTasksAhead);
    const auto tasks = int32_t((order.size() + kSummaryCardsPerTask - 1) / kSummaryCardsPerTask);
    TaskPipeline reading(tasks, int32_t(parts.size()), [&](int32_t task) {
        const size_t first = size_t(task) * kSummaryCardsPerTask;
        ReadSummaryPart(base, order, first, std::min(order.size(), first + kSummaryCardsPerTask),
                        parts[size_t(task) % parts.size()]);
    });
    for (int32_t task = 0; task < tasks; ++task) {
        reading.WaitFor(task);
        const SummaryPart& part = parts[size_t(task) % parts.size()];
        summary.voucherCards += part.voucherCards;
        summary.voucherLines += part.voucherLines;
        summary.linesWithoutAccount += part.linesWithoutAccount;
        for (const SummaryLine& line : part.lines) {
            std::vector<int32_t>& slots = ofComponent[line.opening ? 1 : 0];
            if (line.component >= slots.size())
                slots.resize(size_t(line.component) + 1, -1);
            int32_t& slot = slots[line.component];
            if (slot < 0) {
                const Component* account = base.ComponentAt(line.component);
                const char* key = account->host != nullptr ? account->host : account->code;
                auto [found, added] = byKey.try_emplace({std::string(key), line.opening}, int32_t(accumulators.size()));
                if (added)
                    accumulators.push_back({key, 0.0, line.opening});
                slot = found->second;
            }
            accumulators[size_t(slot)].sum += line.value;
            if (line.opening)
                summary.openingTotal += line.value;
        }
    }
    for (const Accumulator& accumulator : accumulators)
        (accumulator.opening ? summary.openingBalances : summary.accountSums)[accumulator.key] = accumulator.sum;
    return summary;
}

}  // namespace vek
