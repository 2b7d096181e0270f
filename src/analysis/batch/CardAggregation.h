// CardAggregation: summarising the card lines a window shows into one card per period.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisComputation.h"
#include "analysis/batch/BatchChange.h"
#include "foundation/memory/LargeTable.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "model/cards/Card.h"
#include "model/cards/RecordPool.h"
#include "model/dimensions/Component.h"

namespace vek {

class AnalysisHost;
class Base;
class BatchLineSource;
class DateExpression;
class TimeScale;

// The period kinds of an aggregation (the codes are those the dialog's popup and the stored
// options use).
enum class AggregatePeriod : int32_t {
    OneCard = 0,
    Years = 2,
    HalfYears = 3,
    Tertials = 4,
    Quarters = 5,
    TwoMonths = 6,
    Months = 7,
    HalfMonths = 8,
    FourWeeks = 10,
    ThreeWeeks = 11,
    TwoWeeks = 12,
    Weeks = 13,
    Days = 15,
    EachCard = 16,
    TimeScale = 18,
};

// Per dimension: 0 keep the component, 1 none (the dimension's root), 2 as the open dimension
// window shows it, k + 3 lifted to level k (1..64).
constexpr int32_t kAggregateLevelKeep = 0;
constexpr int32_t kAggregateLevelNone = 1;
constexpr int32_t kAggregateLevelAsShown = 2;
constexpr int32_t kAggregateMaxLevel = 64;

// The engine of the aggregate dialog and of the command "aggregate": it holds the options, is fed
// the source's lines in card order (AddCard) and, per period, makes a summary card whose lines sum
// the source lines that agree in group, in every dimension's (mapped) component and, unless line
// texts are skipped, in text. The source lines are then deleted unless duplicating.
//
// The whole run is one change (BatchChange): a run that cannot complete (memory, a card that cannot
// be made, the cancel flag) leaves the base exactly as it was and answers false with its message
// pending (600 for memory). The source lines are deleted only after every summary is whole.
class CardAggregation final : public ShownLineReader {
public:
    explicit CardAggregation(Base& base);
    ~CardAggregation() override;
    CardAggregation(const CardAggregation&) = delete;
    CardAggregation& operator=(const CardAggregation&) = delete;

    // The words of the command ("-months", "-dim Accounts 1", "-onecard 241231", ...), each option a
    // whole word, read through the command language's word reader (ReadCommandOptions): an option not
    // known, one without its values and a value that cannot be taken as written are handed to
    // `refused`. True when every word was taken; the operation must not run otherwise.
    [[nodiscard]] bool TakeWords(const std::vector<std::string>& words,
                                 const std::function<void(const std::string&)>& refused);

    // Runs over the source's lines; true when done (also when there was nothing to aggregate).
    [[nodiscard]] bool Run(BatchLineSource& source, AnalysisHost& host);

    // The source feeds each shown line; false stops the feeding (out of memory).
    [[nodiscard]] bool AddCard(Card* card, CardGroup* group, CardLine* line);
    bool Line(Card* card, CardGroup* group, CardLine* line) override { return AddCard(card, group, line); }
    bool WholeCard(const Base& source, Card* card) override;
    bool WholeCards(const Base& source, std::span<const uint32_t> cards) override;

    // Options.
    AggregatePeriod Period() const { return period; }
    void SetPeriod(AggregatePeriod kind) { period = kind; }
    void SetTimeScale(const TimeScale* scale) { timeScale = scale; }
    void SetOneCardDate(PackedDate date) { oneCardDate = date; }
    void SetTitle(const char* text);
    void SetLevel(int32_t dimension, int32_t level) { levels[size_t(dimension)] = int16_t(level); }
    int32_t Level(int32_t dimension) const { return levels[size_t(dimension)]; }
    void SetPeriodNames(bool on) { periodNames = on; }
    void SetDuplicate(bool on) { duplicate = on; }
    void SetSkipLineTexts(bool on) { skipLineTexts = on; }
    void SetSkipZeroLines(bool on) { skipZeroLines = on; }
    bool Duplicate() const { return duplicate; }
    bool SkipLineTexts() const { return skipLineTexts; }
    bool SkipZeroLines() const { return skipZeroLines; }
    bool PeriodNames() const { return periodNames; }
    // The run's change stamp; without one, Run asks the user's (GetUserStamp).
    void SetChangeStamp(const StampedText& stamp) { changeStamp = stamp; stampGiven = true; }

    // The start and end of the period of kinds 1-15 that holds a date.
    static void PeriodOfDate(AggregatePeriod kind, PackedDate date, PackedDate& start, PackedDate& end);
    // Whether a value lies on the decimals of a value field's format: RoundHalfAwayToDecimals keeps
    // it, and the format does not keep every decimal (7).
    static bool LiesOnDecimals(double value, int32_t format);

    // Test hooks: the collection refuses to grow beyond this many lines; the n-th card, group or
    // line added fails as if memory ran short. Negative: no limit.
    void SetCollectionLimit(int32_t lines) { collectionLimit = lines; }
    void FailAfterAdds(int32_t n) { failAfterAdds = n; }
    // Test hook: the lines grouped at a time and the smallest share of them a thread groups (0 or
    // less: the defaults), so that a small base is shared out as a large one is.
    static void SetKeyBlockLines(int32_t blockLines, int32_t taskLines);
    // Test hook: the cards given whole whose lines are collected at once and the fewest of them a task
    // takes (0 or less: the defaults).
    static void SetPendingCards(int32_t cards, int32_t taskCards);

private:
    // A line collected: the collection grows by whole cards at once, each entry written once on a
    // worker, and its lines are marked for the commit as they stand.
    using Collected = BatchChange::CommitLine;
    struct Summary {
        uint32_t card;
        CardKey key;
    };
    // Collected lines from .. to - 1, grouped by one task of a round: their lineKeys are the key numbers
    // of the task's share, which the entry of shareKeys at the same place maps to the period's.
    struct ShareLines {
        size_t from;
        size_t to;
    };
    // A collected line and the rank of its key among the keys of the period.
    struct Placed {
        uint32_t rank;
        uint32_t entry;
    };
    // Distinct keys: group key and components, mapped (keyWidth words each), their hash, the first
    // collected line that has them, their lines and their sums (ValueCount each) in the order the
    // lines came; an open-addressed table of key numbers. Also whether every value lies on its
    // field's decimals, and the largest of each field. The keys of a period, and those of one
    // thread's share of its lines.
    struct KeyGroups {
        std::vector<uint32_t> words;
        std::vector<uint32_t> hashes;
        std::vector<uint32_t> first;
        std::vector<uint32_t> counts;
        std::vector<double> sums;
        std::vector<uint32_t> slots;
        bool onGrid = true;
        std::array<double, kMaxValueCount> largest{};
        // Empty, with a table for about `lines` lines; the memory is kept.
        void Reset(size_t lines);
        void Release();
        uint32_t Count() const { return uint32_t(hashes.size()); }
    };

    [[nodiscard]] bool RunFeed(BatchLineSource& source, BatchChange& change);
    void BuildComponentMap();
    uint32_t Mapped(uint32_t component) const
    {
        return map.empty() || component >= map.size() ? component : map[component];
    }
    // Starts the period that holds the card's key.
    void TakePeriodOf(const Card* card);
    // Finishes the summary before the card when the card starts a period (or is a card of its own);
    // false when that failed.
    [[nodiscard]] bool EnterCard(const Card* card);
    // Collects a line of the period; false when the collection may not grow (out of memory).
    [[nodiscard]] bool Collect(const Card* card, const CardGroup* group, const CardLine* line);
    // Collects the lines of the cards given whole since the last time, in their order, counted and
    // written on the workers; false when the collection may not grow (out of memory).
    [[nodiscard]] bool CollectPendingCards();
    [[nodiscard]] bool FinishSummary();
    void PeriodTitle(std::string& out) const;
    // The line text that takes part in the key (null for an empty text and when texts are skipped).
    const char* KeyText(uint32_t entry) const;
    // Gives every collected line the number of its distinct key (lineKeys, read through shareLines)
    // and marks the source lines for deletion at the commit (unless duplicating); false when a mark
    // could not be kept.
    [[nodiscard]] bool GroupLines(uint32_t& keyCount);
    // Marks collected lines from .. to - 1 for deletion at the commit, unless duplicating.
    [[nodiscard]] bool MarkSources(size_t from, size_t to);
    static constexpr int32_t kKeyTasksPerThread = 4;
    // The tasks `cards` cards given whole are shared out in (pendingTaskCards at least each).
    static int32_t PendingCardTasks(size_t cards);
    // The number of the key in `groups`, added (with line `line` its first, no lines counted) when
    // it is not there yet.
    uint32_t FileKey(KeyGroups& groups, const uint32_t* words, uint32_t hash, uint32_t line) const;
    // Groups collected lines from .. to - 1 into `groups`, each line's key number into lineKeys.
    void GroupShare(size_t from, size_t to, KeyGroups& groups);
    // Adds the keys of a share, in the order they came, to the period's; shareKeys then maps the
    // share's key numbers to the period's.
    void MergeShare(const KeyGroups& share, std::vector<uint32_t>& shareKeys);
    // Puts the key numbers in the order of their keys (keyOrder).
    void SortKeys(uint32_t keyCount);
    // True when every order of adding the lines of a key gives the same rounded sums.
    bool SumsIgnoreOrder() const;
    int32_t CompareKeys(uint32_t a, uint32_t b) const;
    // Puts the lines in the order of their keys (after SortKeys), lines of one key as the list sort
    // leaves them.
    void PlaceLines(uint32_t keyCount);
    [[nodiscard]] bool MergeLines(Card* target);

    Base& base;
    // Options.
    AggregatePeriod period = AggregatePeriod::EachCard;
    const TimeScale* timeScale = nullptr;
    PackedDate oneCardDate = 0;
    std::string title;
    std::array<int16_t, kDimensionCount> levels{};
    bool periodNames = true;
    bool duplicate = false;
    bool skipLineTexts = true;
    bool skipZeroLines = true;
    StampedText changeStamp;
    bool stampGiven = false;
    // The run.
    BatchChange* change = nullptr;
    AnalysisHost* host = nullptr;
    LargeTable<Collected> collected;
    std::vector<uint32_t> pendingCards;  // given whole, their lines not collected yet
    std::vector<PackedDate> batchDates;  // of a batch of cards given whole
    std::vector<size_t> pendingStarts;   // per pending card and one more: where its lines go
    std::vector<uint32_t> map;      // component number -> mapped number; empty: identity
    int32_t keyWidth = 0;
    KeyGroups keys;                  // the period's
    std::vector<KeyGroups> shares;   // per task of a round: the keys of its share of the lines
    std::vector<std::vector<uint32_t>> shareKeys;  // per share of the period: its key numbers -> the period's
    std::vector<ShareLines> shareLines;            // the period's shares, in the order of their lines
    std::vector<uint32_t> keyOrder;  // the key numbers in the order of their keys
    std::vector<uint32_t> keyRanks;  // per key number: its place in that order
    // Per collected line: its key number, the period's or, for a line of shareLines, its share's. Only
    // PlaceLines reads them, and only when the order of the lines changes a sum: the period's numbers
    // are looked up there rather than for every line of every round.
    LargeTable<uint32_t> lineKeys;
    LargeTable<Placed> placed;  // the collected lines in merge order
    std::vector<Summary> summaries;  // new cards to file under their summary key after the commit
    bool periodOpen = false;
    PackedDate periodStart = 0;
    PackedDate periodEnd = 0;
    CardKey periodStartKey;
    CardKey periodEndKey;
    std::string periodLabel;
    uint32_t currentCard = kNoRecord;
    bool failed = false;
    int32_t collectionLimit = -1;
    int32_t failAfterAdds = -1;
};

}  // namespace vek
