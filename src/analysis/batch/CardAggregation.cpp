// CardAggregation: summarising the card lines a window shows into one card per period.
#include "analysis/batch/CardAggregation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <span>
#include <string_view>

#include "analysis/AnalysisHost.h"
#include "analysis/batch/BatchChange.h"
#include "analysis/batch/BatchLineSource.h"
#include "analysis/batch/DimensionWindowServices.h"
#include "files/commands/CommandInterpreter.h"
#include "files/commands/CommandOptions.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/memory/CallbackSort.h"
#include "foundation/memory/Hash.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/services/SizeHook.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/cards/Card.h"
#include "model/dates/DateExpression.h"
#include "model/dates/TimeScale.h"
#include "platform/WorkerThreads.h"
#include "foundation/messages/TextIds.h"

namespace vek {

namespace {

// The operation-log code of an aggregation.
constexpr int32_t kLogAggregated = 12;
// The collection grows by this many lines at least.
constexpr int32_t kAggregateGrowth = 4000;
// The key table of a period starts with room for twice its lines, between these sizes, and doubles
// when half full.
constexpr size_t kFirstKeySlots = 16;
constexpr size_t kLargeFirstKeySlots = size_t(1) << 17;
constexpr size_t kFirstShareKeys = 1024;
constexpr uint32_t kNoKey = UINT32_MAX;
// The format code of a value field that keeps every decimal.
constexpr int32_t kKeepAllDecimals = 7;
// 2^46: up to where sums of values on their decimals are the same in every order (SumsIgnoreOrder).
constexpr double kOrderFreeBound = 70368744177664.0;
// 2^46: below it a whole number of units is read back from the rounding as it was (LiesOnDecimals).
constexpr double kWholeUnitsBound = 70368744177664.0;
// Line texts are hashed modulo the largest prime below 2^23, where the byte hash keeps every byte.
constexpr int32_t kTextHashModulus = 8388593;
// The cards given whole whose lines are collected at once, and the fewest of them a task takes. Each
// collection counts the lines and writes them in two calls on the workers: a quarter of a million
// cards at once took 3 ms less of ten million lines than 65,536.
constexpr size_t kPendingCards = size_t(1) << 18;
constexpr size_t kPendingTaskCards = 2048;
// The lines grouped at a time (which bounds the threads' own keys), and the smallest share of them a
// task takes. A month of ten million lines a year is one round: each round ends with this thread
// merging the shares while the workers wait, and half a million lines a round took 4 ms more.
constexpr size_t kKeyBlockLines = size_t(1) << 20;
constexpr size_t kKeyTaskLines = 4096;

// Whether two keys of `width` words are the same. A key is a few words, and the library's comparison
// of them was a call for every key a line met.
bool SameKeyWords(const uint32_t* a, const uint32_t* b, size_t width)
{
    for (size_t w = 0; w < width; ++w) {
        if (a[w] != b[w])
            return false;
    }
    return true;
}

SizeHook keyBlockLines(kKeyBlockLines);
SizeHook keyTaskLines(kKeyTaskLines);
SizeHook pendingCardsAtOnce(kPendingCards);
SizeHook pendingTaskCards(kPendingTaskCards);

struct AggregateKeyword {
    const char* word;
    AggregatePeriod kind;
};

// The period keywords of the command without a value, each a whole word ("-onecard" takes its date).
constexpr AggregateKeyword kAggregatePeriodWords[] = {
    {"-years", AggregatePeriod::Years},
    {"-halfyears", AggregatePeriod::HalfYears}, {"-tertials", AggregatePeriod::Tertials},
    {"-quarters", AggregatePeriod::Quarters},   {"-2months", AggregatePeriod::TwoMonths},
    {"-months", AggregatePeriod::Months},       {"-halfmonths", AggregatePeriod::HalfMonths},
    {"-4weeks", AggregatePeriod::FourWeeks},    {"-3weeks", AggregatePeriod::ThreeWeeks},
    {"-2weeks", AggregatePeriod::TwoWeeks},     {"-weeks", AggregatePeriod::Weeks},
    {"-days", AggregatePeriod::Days},           {"-cards", AggregatePeriod::EachCard},
};

// Months per period of the month-based kinds; 0 for the others.
int32_t AggregateMonthsPerPeriod(AggregatePeriod kind)
{
    switch (kind) {
    case AggregatePeriod::HalfYears: return 6;
    case AggregatePeriod::Tertials: return 4;
    case AggregatePeriod::Quarters: return 3;
    case AggregatePeriod::TwoMonths: return 2;
    case AggregatePeriod::Months: return 1;
    default: return 0;
    }
}

int32_t AggregateDaysPerPeriod(AggregatePeriod kind)
{
    switch (kind) {
    case AggregatePeriod::FourWeeks: return 28;
    case AggregatePeriod::ThreeWeeks: return 21;
    case AggregatePeriod::TwoWeeks: return 14;
    case AggregatePeriod::Weeks: return 7;
    default: return 0;
    }
}

// The first collection size for n source lines.
int32_t AggregateCollectionSize(AggregatePeriod kind, int32_t n)
{
    int32_t size = n;
    switch (kind) {
    case AggregatePeriod::HalfYears: size = n - n / 3; break;
    case AggregatePeriod::Tertials: size = n / 2; break;
    case AggregatePeriod::Quarters:
    case AggregatePeriod::TimeScale: size = n / 3; break;
    case AggregatePeriod::TwoMonths: size = n / 5; break;
    case AggregatePeriod::Months:
    case AggregatePeriod::FourWeeks: size = n / 8; break;
    case AggregatePeriod::HalfMonths:
    case AggregatePeriod::TwoWeeks: size = n / 12; break;
    case AggregatePeriod::ThreeWeeks: size = n / 10; break;
    case AggregatePeriod::Weeks: size = n / 16; break;
    case AggregatePeriod::Days: size = n / 32; break;
    case AggregatePeriod::EachCard: size = n / 64; break;
    default: break;
    }
    return std::min(std::max(size, 4000), n);
}

// The date's digits without the day: YYMM (YYYYMM outside 1928-2027).
std::string AggregateMonthDigits(PackedDate date)
{
    char digits[kPackedDateTextCapacity];
    FormatPackedDateDigits(digits, date);
    std::string text(digits);
    return text.size() > 2 ? text.substr(0, text.size() - 2) : text;
}

std::string AggregateDateDigits(PackedDate date)
{
    char digits[kPackedDateTextCapacity];
    FormatPackedDateDigits(digits, date);
    return digits;
}

}  // namespace

void CardAggregation::SetKeyBlockLines(int32_t blockLines, int32_t taskLines)
{
    keyBlockLines.Set(blockLines);
    keyTaskLines.Set(taskLines);
}

void CardAggregation::SetPendingCards(int32_t cards, int32_t taskCards)
{
    pendingCardsAtOnce.Set(cards);
    pendingTaskCards.Set(taskCards);
}

CardAggregation::CardAggregation(Base& base) : base(base)
{
    title = LoadText(text::kAggregatedTitle);
}

CardAggregation::~CardAggregation() = default;

void CardAggregation::SetTitle(const char* text)
{
    String trimmed;
    trimmed.AssignCStr(text);
    trimmed.Trim();
    title = trimmed.CStr();
}

bool CardAggregation::TakeWords(const std::vector<std::string>& words,
                                const std::function<void(const std::string&)>& refused)
{
    bool taken = true;
    const auto refuse = [&](const std::string& word) {
        refused(word);
        taken = false;
    };
    std::vector<CommandOption> options;
    for (const AggregateKeyword& keyword : kAggregatePeriodWords) {
        const AggregatePeriod kind = keyword.kind;
        options.push_back({keyword.word, CommandOptionValue::None, [this, kind](const std::string&) { period = kind; }});
    }
    options.push_back({"-onecard", CommandOptionValue::NextWord, [&](const std::string& value) {
                           DateExpression expression(&base, -1);
                           if (!expression.ParseAsWritten(value.c_str()) || expression.Value().date == 0) {
                               refuse(value);
                               return;
                           }
                           period = AggregatePeriod::OneCard;
                           oneCardDate = expression.Value().date;
                       }});
    options.push_back({"-timescale", CommandOptionValue::NextWord, [&](const std::string& value) {
                           const TimeScale* scale = base.TimeScales().Find(value.c_str());
                           if (scale == nullptr) {
                               refuse(value);
                               return;
                           }
                           timeScale = scale;
                           period = AggregatePeriod::TimeScale;
                       }});
    options.push_back({"-title", CommandOptionValue::NextWord, [this](const std::string& value) { SetTitle(value.c_str()); }});
    options.push_back({"-dim", CommandOptionValue::NextTwoWords, nullptr,
                       [&](const std::string& name, const std::string& level) {
                           const int32_t d = base.FindDimensionByName(name.c_str());
                           if (d < 0 || d >= int32_t(kDimensionCount)) {
                               refuse(name);
                               return;
                           }
                           int32_t lifted = 0;
                           if (CStrEqualNoCase(level.c_str(), "none"))
                               levels[size_t(d)] = kAggregateLevelNone;
                           else if (ReadCommandNumber(level, 1, kAggregateMaxLevel, lifted))
                               levels[size_t(d)] = int16_t(lifted + 3);
                           else
                               refuse(level);
                       }});
    const struct {
        const char* word;
        bool& flag;
        bool on;
    } switches[] = {
        {"-periodnames", periodNames, true},     {"-noperiodnames", periodNames, false},
        {"-duplicate", duplicate, true},         {"-skipzerolines", skipZeroLines, true},
        {"-keepzerolines", skipZeroLines, false}, {"-skiplinetexts", skipLineTexts, true},
        {"-keeplinetexts", skipLineTexts, false},
    };
    for (const auto& entry : switches) {
        bool& flag = entry.flag;
        const bool on = entry.on;
        options.push_back({entry.word, CommandOptionValue::None, [&flag, on](const std::string&) { flag = on; }});
    }
    CommandWords list(words);
    ReadCommandOptions(list, options, [](const std::string&) { return false; }, refuse);
    return taken && !IsErrorPending();
}

void CardAggregation::PeriodOfDate(AggregatePeriod kind, PackedDate date, PackedDate& start, PackedDate& end)
{
    int32_t y = PackedDateYear(date);
    int32_t m = PackedDateMonth(date);
    int32_t d = PackedDateDay(date);
    if (kind == AggregatePeriod::Years) {
        start = MakePackedDate(y, 1, 1);
        end = MakePackedDate(y, 12, 31);
    } else if (int32_t k = AggregateMonthsPerPeriod(kind); k > 0) {
        int32_t first = m - (m - 1) % k;
        start = MakePackedDate(y, first, 1);
        PackedDate lastMonth = MakePackedDate(y, first + k - 1, 1);
        end = MakePackedDate(y, first + k - 1, DaysInMonthOfPackedDate(lastMonth));
    } else if (kind == AggregatePeriod::HalfMonths) {
        start = MakePackedDate(y, m, d <= 15 ? 1 : 16);
        end = d <= 15 ? MakePackedDate(y, m, 15) : MakePackedDate(y, m, DaysInMonthOfPackedDate(date));
    } else if (int32_t days = AggregateDaysPerPeriod(kind); days > 0) {
        int32_t dn = PackedDateToDayNumber(date);
        int32_t first = dn - (dn - 1) % days;
        start = DayNumberToPackedDate(first);
        end = DayNumberToPackedDate(int64_t(first) + days - 1);
    } else {
        start = date;
        end = date;
    }
}

void CardAggregation::BuildComponentMap()
{
    map.clear();
    bool any = false;
    for (int16_t level : levels)
        any = any || level != kAggregateLevelKeep;
    if (!any)
        return;
    const RecordPool& pool = base.ComponentPool();
    map.resize(size_t(pool.ElementCount()));
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = uint32_t(i);
    for (int32_t d = int32_t(kDimensionCount) - 1; d >= 0; --d) {
        int32_t level = levels[size_t(d)];
        if (level == kAggregateLevelKeep)
            continue;
        Component* root = base.Root(d);
        if (level == kAggregateLevelNone) {
            for (Component* c = root->NextInSubtree(pool, root); c && c != root; c = c->NextInSubtree(pool, root))
                map[c->number] = uint32_t(d);
        } else if (level == kAggregateLevelAsShown) {
            (void)Service<DimensionWindowServices>::Get().MapHiddenComponents(map, base, d);
        } else {
            int32_t k = level - 3;
            int32_t depth = 0;
            // Pre-order: a parent's map value is final before its children are reached.
            for (Component* c = root->NextInSubtreeWithDepth(pool, root, depth); c && c != root;
                 c = c->NextInSubtreeWithDepth(pool, root, depth)) {
                if (depth > k && c->parent < map.size())
                    map[c->number] = map[c->parent];
            }
        }
    }
}

bool CardAggregation::AddCard(Card* card, CardGroup* group, CardLine* line)
{
    return EnterCard(card) && CollectPendingCards() && Collect(card, group, line);
}

bool CardAggregation::WholeCard(const Base&, Card* card)
{
    // The period is the card's (a card given whole has a line): it is looked at once. Its lines are
    // collected later with those of the cards around it, on the workers: walked here, one by one, the
    // lines of a large base kept this thread busy while the workers waited.
    if (!EnterCard(card))
        return false;
    pendingCards.push_back(card->index);
    return pendingCards.size() < pendingCardsAtOnce.Now() || CollectPendingCards();
}

int32_t CardAggregation::PendingCardTasks(size_t cards)
{
    return int32_t(std::clamp<size_t>(cards / pendingTaskCards.Now(), 1,
                                      size_t(std::max(WorkerThreadCount(), 1)) * kKeyTasksPerThread));
}

bool CardAggregation::WholeCards(const Base& source, std::span<const uint32_t> cards)
{
    if (period == AggregatePeriod::EachCard || period == AggregatePeriod::OneCard ||
        period == AggregatePeriod::TimeScale)
        return ShownLineReader::WholeCards(source, cards);
    if (failed)
        return false;
    // The period of a card is its date's: the dates are read on the workers, and this thread, which
    // read every card's record one after another while the workers waited, compares them with the
    // period's end. The cards go into the pending ones as WholeCard puts them there, one period and
    // one collection at a time.
    const size_t n = cards.size();
    batchDates.resize(n);
    const int32_t tasks = PendingCardTasks(n);
    RunTasks(tasks, [&](int32_t task) {
        const size_t to = n * size_t(task + 1) / size_t(tasks);
        for (size_t c = n * size_t(task) / size_t(tasks); c < to; ++c)
            batchDates[c] = base.CardDate(base.CardAt(cards[c]));
    });
    auto pend = [&](size_t from, size_t to) {
        while (from < to) {
            const size_t atOnce = std::max(pendingCardsAtOnce.Now(), pendingCards.size() + 1);
            const size_t taken = std::min(atOnce - pendingCards.size(), to - from);
            pendingCards.insert(pendingCards.end(), cards.begin() + std::ptrdiff_t(from),
                                cards.begin() + std::ptrdiff_t(from + taken));
            from += taken;
            if (pendingCards.size() >= atOnce && !CollectPendingCards())
                return false;
        }
        return true;
    };
    size_t from = 0;
    for (size_t c = 0; c < n; ++c) {
        if (periodOpen && batchDates[c] <= periodEnd)
            continue;
        if (!pend(from, c) || !FinishSummary())
            return false;
        TakePeriodOf(base.CardAt(cards[c]));
        from = c;
    }
    return pend(from, n);
}

bool CardAggregation::EnterCard(const Card* card)
{
    if (failed)
        return false;
    switch (period) {
    case AggregatePeriod::EachCard:
        if (card->index != currentCard) {
            if (!FinishSummary())
                return false;
            currentCard = card->index;
        }
        break;
    case AggregatePeriod::OneCard:
        break;
    case AggregatePeriod::TimeScale: {
        CardKey key;
        base.GetCardKey(card, key);
        if (!periodOpen || CardKeyLess(periodEndKey, key)) {
            if (!FinishSummary())
                return false;
            TakePeriodOf(card);
        }
        break;
    }
    default:
        if (!periodOpen || base.CardDate(card) > periodEnd) {
            if (!FinishSummary())
                return false;
            TakePeriodOf(card);
        }
        break;
    }
    return true;
}

bool CardAggregation::Collect(const Card* card, const CardGroup* group, const CardLine* line)
{
    if (collected.size() == collected.capacity()) {
        size_t grown = collected.capacity() + std::max<size_t>(kAggregateGrowth, collected.capacity() / 2);
        if (collectionLimit >= 0 && grown > size_t(collectionLimit)) {
            // A summary of part of the lines would be reported as whole: the run stops instead.
            SetOutOfMemoryError();
            failed = true;
            return false;
        }
        collected.reserve(grown);
    }
    collected.push_back(Collected{card->index, group->index, line->index});
    host->StepProgress();
    return true;
}

bool CardAggregation::CollectPendingCards()
{
    if (failed || pendingCards.empty())
        return !failed;
    const size_t cards = pendingCards.size();
    const int32_t tasks = PendingCardTasks(cards);
    auto first = [&](int32_t task) { return cards * size_t(task) / size_t(tasks); };
    pendingStarts.resize(cards + 1);
    RunTasks(tasks, [&](int32_t task) {
        for (size_t c = first(task); c < first(task + 1); ++c)
            pendingStarts[c + 1] = size_t(CardLineCount(base, base.CardAt(pendingCards[c])));
    });
    const size_t before = collected.size();
    pendingStarts[0] = before;
    for (size_t c = 0; c < cards; ++c)
        pendingStarts[c + 1] += pendingStarts[c];
    const size_t needed = pendingStarts[cards];
    if (needed > collected.capacity()) {
        const size_t grown =
            std::max(needed, collected.capacity() + std::max<size_t>(kAggregateGrowth, collected.capacity() / 2));
        if (collectionLimit >= 0 && grown > size_t(collectionLimit)) {
            // A summary of part of the lines would be reported as whole: the run stops instead.
            SetOutOfMemoryError();
            failed = true;
            pendingCards.clear();
            return false;
        }
        collected.reserve(grown);
    }
    collected.resize(needed);
    RunTasks(tasks, [&](int32_t task) {
        for (size_t c = first(task); c < first(task + 1); ++c) {
            Collected* into = collected.data() + pendingStarts[c];
            const Card* card = base.CardAt(pendingCards[c]);
            for (const CardGroup* group = base.FirstGroup(card); group; group = base.NextGroup(group)) {
                for (const CardLine* line = base.FirstLine(group); line; line = base.NextLine(line))
                    *into++ = Collected{card->index, group->index, line->index};
            }
        }
    });
    pendingCards.clear();
    host->StepProgressBy(int64_t(needed - before));
    return true;
}

void CardAggregation::TakePeriodOf(const Card* card)
{
    periodOpen = true;
    periodLabel.clear();
    if (period == AggregatePeriod::TimeScale) {
        CardKey key;
        base.GetCardKey(card, key);
        if (timeScale)
            timeScale->PeriodBounds(key, 0, periodStartKey, periodEndKey);
        else
            periodEndKey = CardKey{kEndDate, kOpenEndNumber};
        if (periodStartKey.date == 0)
            base.GetBoundaryCardKey(periodStartKey, CardEdge::First);
        if (timeScale) {
            if (ConstHeapText label = timeScale->GetLabel(key)) {
                periodLabel = label;
                while (!periodLabel.empty() && periodLabel.back() == ' ')
                    periodLabel.pop_back();
            }
        }
        return;
    }
    PeriodOfDate(period, base.CardDate(card), periodStart, periodEnd);
    switch (period) {
    case AggregatePeriod::Years:
        periodLabel = std::to_string(PackedDateYear(periodStart));
        break;
    case AggregatePeriod::HalfYears:
    case AggregatePeriod::Tertials:
    case AggregatePeriod::Quarters:
    case AggregatePeriod::TwoMonths:
        periodLabel = AggregateMonthDigits(periodStart) + "-" + AggregateMonthDigits(periodEnd);
        break;
    case AggregatePeriod::Months:
        periodLabel = AggregateMonthDigits(periodStart);
        break;
    default:
        if (periodStart != periodEnd)
            periodLabel = AggregateDateDigits(periodStart) + "-" + AggregateDateDigits(periodEnd);
        break;
    }
}

void CardAggregation::PeriodTitle(std::string& out) const
{
    out = title;
    if (periodNames && period != AggregatePeriod::OneCard && !periodLabel.empty())
        out += " " + periodLabel;
}

const char* CardAggregation::KeyText(uint32_t entry) const
{
    if (skipLineTexts)
        return nullptr;
    ConstHeapText text = base.LineText(base.LineAt(collected[entry].line));
    return text && *text ? text : nullptr;
}

void CardAggregation::KeyGroups::Reset(size_t lines)
{
    words.clear();
    hashes.clear();
    first.clear();
    counts.clear();
    sums.clear();
    onGrid = true;
    largest.fill(0.0);
    // At most half full: twice the lines, or a first guess for many lines that grows.
    size_t size = kFirstKeySlots;
    while (size < 2 * lines && size < kLargeFirstKeySlots)
        size *= 2;
    slots.assign(size, kNoKey);
}

void CardAggregation::KeyGroups::Release()
{
    words = std::vector<uint32_t>();
    hashes = std::vector<uint32_t>();
    first = std::vector<uint32_t>();
    counts = std::vector<uint32_t>();
    sums = std::vector<double>();
    slots = std::vector<uint32_t>();
}

uint32_t CardAggregation::FileKey(KeyGroups& groups, const uint32_t* words, uint32_t hash, uint32_t line) const
{
    const size_t width = size_t(keyWidth);
    size_t mask = groups.slots.size() - 1;
    size_t slot = hash & mask;
    const char* text = nullptr;
    bool textRead = false;
    for (uint32_t key = groups.slots[slot]; key != kNoKey; slot = (slot + 1) & mask, key = groups.slots[slot]) {
        if (groups.hashes[key] != hash || !SameKeyWords(words, groups.words.data() + key * width, width))
            continue;
        if (!skipLineTexts) {
            if (!textRead) {
                text = KeyText(line);
                textRead = true;
            }
            if (CompareTextsNullFirst(text, KeyText(groups.first[key])) != 0)
                continue;
        }
        return key;
    }
    const uint32_t key = groups.Count();
    groups.slots[slot] = key;
    groups.hashes.push_back(hash);
    groups.first.push_back(line);
    groups.counts.push_back(0);
    groups.words.insert(groups.words.end(), words, words + width);
    groups.sums.resize(groups.sums.size() + size_t(base.ValueCount()), 0.0);
    if (size_t(groups.Count()) * 2 > groups.slots.size()) {
        groups.slots.assign(groups.slots.size() * 2, kNoKey);
        mask = groups.slots.size() - 1;
        for (uint32_t k = 0; k < groups.Count(); ++k) {
            size_t s = groups.hashes[k] & mask;
            while (groups.slots[s] != kNoKey)
                s = (s + 1) & mask;
            groups.slots[s] = k;
        }
    }
    return key;
}

// Below 2^46 units this is the value's nearest whole number of units divided by the scale: the
// rounding's tolerance at halves is below a quarter of a unit there, so where the value lies a few
// last bits from a whole number of units the rounding takes that number, and elsewhere neither
// gives the value back. It spares a call of the rounding per value.
bool CardAggregation::LiesOnDecimals(double value, int32_t format)
{
    static constexpr double kScales[7] = {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6};
    if (format == kKeepAllDecimals)
        return false;
    const double scale = kScales[format >= 0 && format <= 6 ? format : 0];
    const double scaled = value * scale;
    if (std::fabs(scaled) < kWholeUnitsBound)
        return double(int64_t(scaled + std::copysign(0.5, scaled))) / scale == value;
    return RoundHalfAwayToDecimals(value, format) == value;
}

namespace {

// The hash of a key's words, two at a time: the slot order decides nothing.
uint32_t HashKeyWords(const uint32_t* words, size_t count)
{
    constexpr uint64_t kMix = 0xBF58476D1CE4E5B9ull;
    uint64_t h = 0x9E3779B97F4A7C15ull;
    size_t i = 0;
    for (; i + 1 < count; i += 2) {
        h = (h ^ (uint64_t(words[i]) | uint64_t(words[i + 1]) << 32)) * kMix;
        h ^= h >> 29;
    }
    if (i < count) {
        h = (h ^ words[i]) * kMix;
        h ^= h >> 29;
    }
    h *= 0x94D049BB133111EBull;
    return uint32_t(h ^ (h >> 32));
}

}  // namespace

void CardAggregation::GroupShare(size_t from, size_t to, KeyGroups& groups)
{
    const size_t width = size_t(keyWidth);
    const int32_t dims = keyWidth - 1;
    const int32_t valueCount = base.ValueCount();
    std::array<int32_t, kMaxValueCount> formats{};
    for (int32_t k = 0; k < valueCount; ++k)
        formats[size_t(k)] = base.ValueFormat(k);
    // The key words, then the hash of the line text.
    std::array<uint32_t, kLineSlotCount + 2> words{};
    std::array<uint32_t, kLineSlotCount> components{};
    std::array<double, kMaxValueCount> values{};
    // Kept here while the lines are read: the sums written through a pointer may lie anywhere, and
    // the share's own fields were read and written again for every value.
    bool onGrid = groups.onGrid;
    std::array<double, kMaxValueCount> largest = groups.largest;
    uint32_t groupIndex = kNoRecord;  // the lines of a group come one after another: its key is read once
    for (size_t i = from; i < to; ++i) {
        const Collected& entry = collected[i];
        const CardLine* line = base.LineAt(entry.line);
        if (entry.group != groupIndex) {
            groupIndex = entry.group;
            words[0] = Mapped(uint32_t(base.GroupAt(entry.group)->key));
        }
        base.GetLineComponents(line, components.data());
        for (int32_t s = 0; s < dims; ++s)
            words[size_t(1 + s)] = Mapped(components[size_t(s)]);
        const char* text = KeyText(uint32_t(i));
        words[width] = text ? uint32_t(HashBytes(text, kTextHashModulus)) : 0;
        const uint32_t hash = HashKeyWords(words.data(), width + 1);
        const uint32_t key = FileKey(groups, words.data(), hash, uint32_t(i));
        lineKeys[i] = key;
        ++groups.counts[key];
        base.GetLineValues(line, values.data());
        // The sums in the order the lines came, which are the sums when that order may be taken.
        double* sums = groups.sums.data() + size_t(key) * size_t(valueCount);
        for (int32_t k = 0; k < valueCount; ++k) {
            sums[k] += values[size_t(k)];
            if (onGrid) {
                if (LiesOnDecimals(values[size_t(k)], formats[size_t(k)]))
                    largest[size_t(k)] = std::max(largest[size_t(k)], std::fabs(values[size_t(k)]));
                else
                    onGrid = false;
            }
        }
    }
    groups.onGrid = onGrid;
    groups.largest = largest;
}

void CardAggregation::MergeShare(const KeyGroups& share, std::vector<uint32_t>& toPeriod)
{
    const size_t width = size_t(keyWidth);
    const size_t valueCount = size_t(base.ValueCount());
    toPeriod.resize(share.Count());
    for (uint32_t k = 0; k < share.Count(); ++k) {
        const uint32_t key = FileKey(keys, share.words.data() + k * width, share.hashes[k], share.first[k]);
        toPeriod[k] = key;
        keys.counts[key] += share.counts[k];
        // A share's sum joins the sums of the shares before it; only sums that every order rounds
        // alike are taken (SumsIgnoreOrder), and the others are added again line by line.
        for (size_t v = 0; v < valueCount; ++v)
            keys.sums[key * valueCount + v] += share.sums[k * valueCount + v];
    }
    keys.onGrid = keys.onGrid && share.onGrid;
    for (size_t v = 0; v < valueCount; ++v)
        keys.largest[v] = std::max(keys.largest[v], share.largest[v]);
}

bool CardAggregation::MarkSources(size_t from, size_t to)
{
    if (!duplicate)
        change->DeleteLinesAtCommit(std::span<const Collected>(collected.data() + from, to - from));
    return true;
}

bool CardAggregation::GroupLines(uint32_t& keyCount)
{
    const size_t n = collected.size();
    keyWidth = 1 + base.DimsInUse();
    lineKeys.resize(n);
    keys.Reset(n);
    shareLines.clear();
    // A round of lines at a time, each thread grouping a share of it into keys of its own; this
    // thread then files the shares' keys in the order of the lines, so that keys are numbered and
    // counted as on one thread. On one thread, and for a round too small to share, the lines go
    // straight into the period's keys, added in the order they came.
    const size_t round = std::min(n, keyBlockLines.Now());
    const int32_t threads = std::max(WorkerThreadCount(), 1);
    for (size_t roundStart = 0; roundStart < n; roundStart += round) {
        const size_t count = std::min(round, n - roundStart);
        const int32_t tasks = threads == 1 ? 1
            : int32_t(std::min<size_t>(size_t(threads) * kKeyTasksPerThread, count / keyTaskLines.Now()));
        if (tasks <= 1) {
            GroupShare(roundStart, roundStart + count, keys);
            if (!MarkSources(roundStart, roundStart + count))
                return false;
            continue;
        }
        if (shares.size() < size_t(tasks))
            shares.resize(size_t(tasks));
        if (shareKeys.size() < shareLines.size() + size_t(tasks))
            shareKeys.resize(shareLines.size() + size_t(tasks));
        // The first task marks the source lines for deletion, in the order they came, while the others
        // group: the marks change the batch change alone, which the grouping does not read. Marked
        // beside the tasks by this thread, they made one thread more than the processors, and the
        // grouping waited for the one the system held back.
        auto shareStart = [&](int32_t task) { return roundStart + count * size_t(task) / size_t(tasks); };
        bool marked = true;
        RunTasks(tasks + 1, [&](int32_t taskOrMarks) {
            if (taskOrMarks == 0) {
                marked = MarkSources(roundStart, roundStart + count);
                return;
            }
            const int32_t task = taskOrMarks - 1;
            const size_t from = shareStart(task);
            const size_t to = shareStart(task + 1);
            KeyGroups& share = shares[size_t(task)];
            // A share's table starts small: most periods have far fewer keys than lines.
            share.Reset(std::min(to - from, kFirstShareKeys));
            GroupShare(from, to, share);
        });
        if (!marked)
            return false;
        for (int32_t task = 0; task < tasks; ++task) {
            MergeShare(shares[size_t(task)], shareKeys[shareLines.size()]);
            shareLines.push_back(ShareLines{shareStart(task), shareStart(task + 1)});
        }
    }
    keyCount = keys.Count();
    return true;
}

bool CardAggregation::SumsIgnoreOrder() const
{
    if (!keys.onGrid)
        return false;
    // Every value is the double nearest to a number of its field's decimals, so each exact sum is
    // such a number, and any order of adding n values of at most v strays from it by less than
    // 2 n^2 v 2^-53. With n^2 v (in units of the last decimal) at most 2^46, that is below 2^-6 of
    // the last decimal, and the sum is small enough that the rounding's tolerance at halves stays
    // below 2^-3 of it: every order rounds to the same double.
    double count = double(*std::max_element(keys.counts.begin(), keys.counts.end()));
    for (int32_t k = 0; k < base.ValueCount(); ++k) {
        int32_t format = base.ValueFormat(k);
        double scale = std::pow(10.0, format >= 0 && format <= 6 ? format : 0);
        if (!(count * count * keys.largest[size_t(k)] * scale <= kOrderFreeBound))
            return false;
    }
    return true;
}

int32_t CardAggregation::CompareKeys(uint32_t a, uint32_t b) const
{
    const uint32_t* ka = keys.words.data() + size_t(a) * size_t(keyWidth);
    const uint32_t* kb = keys.words.data() + size_t(b) * size_t(keyWidth);
    for (int32_t i = 0; i < keyWidth; ++i) {
        if (ka[i] != kb[i])
            return ka[i] < kb[i] ? -1 : 1;
    }
    return CompareTextsNullFirst(KeyText(keys.first[a]), KeyText(keys.first[b]));
}

void CardAggregation::SortKeys(uint32_t keyCount)
{
    // The keys are distinct, so any sort of them gives the one order.
    keyOrder.resize(keyCount);
    for (uint32_t k = 0; k < keyCount; ++k)
        keyOrder[k] = k;
    std::sort(keyOrder.begin(), keyOrder.end(), [this](uint32_t a, uint32_t b) { return CompareKeys(a, b) < 0; });
}

void CardAggregation::PlaceLines(uint32_t keyCount)
{
    keyRanks.resize(keyCount);
    for (uint32_t r = 0; r < keyCount; ++r)
        keyRanks[keyOrder[r]] = r;
    int32_t n = int32_t(lineKeys.size());
    placed.resize(size_t(n));
    uint32_t i = 0;
    for (size_t share = 0; share < shareLines.size(); ++share) {
        const ShareLines& lines = shareLines[share];
        for (; i < lines.from; ++i)
            placed[i] = Placed{keyRanks[lineKeys[i]], i};
        const std::vector<uint32_t>& toPeriod = shareKeys[share];
        for (; i < lines.to; ++i)
            placed[i] = Placed{keyRanks[toPeriod[lineKeys[i]]], i};
    }
    for (; i < uint32_t(n); ++i)
        placed[i] = Placed{keyRanks[lineKeys[i]], i};
    if (keyCount == uint32_t(n)) {
        // No two lines alike: each line's rank is its place.
        for (uint32_t i = 0; i < keyCount; ++i) {
            while (placed[i].rank != i)
                std::swap(placed[i], placed[placed[i].rank]);
        }
        return;
    }
    // The list sort with the ranks in place of the keys: the ranks compare as the keys do, so the
    // sort makes the same calls and leaves the lines of one key in the same order as sorting the
    // keys themselves, and each sum is added in that order.
    SortIndexRange([this](int32_t i, int32_t j) {
        uint32_t a = placed[size_t(i)].rank;
        uint32_t b = placed[size_t(j)].rank;
        return a == b ? 0 : (a < b ? -1 : 1);
    }, [this](int32_t i, int32_t j) { std::swap(placed[size_t(i)], placed[size_t(j)]); }, 0, n - 1);
}

bool CardAggregation::FinishSummary()
{
    if (failed || !CollectPendingCards())
        return false;
    if (collected.empty())
        return true;
    Card* target = nullptr;
    CardKey summaryKey{0, 0};
    if (period == AggregatePeriod::EachCard) {
        target = base.CardAt(currentCard);
    } else {
        if (period == AggregatePeriod::OneCard)
            summaryKey = CardKey{oneCardDate, 0};
        else if (period == AggregatePeriod::TimeScale)
            summaryKey = periodStartKey;
        else
            summaryKey = CardKey{periodStart, 0};
        CardKey key = summaryKey;
        target = change->CreateCard(key);
        if (!target) {
            if (!IsErrorPending())
                SetOutOfMemoryError();
            failed = true;
            return false;
        }
        std::string text;
        PeriodTitle(text);
        if (!change->SetTitle(target, text.c_str())) {
            failed = true;
            return false;
        }
    }
    if (!change->KeepStamps(target)) {
        failed = true;
        return false;
    }
    if (target->SetChangeStamp(changeStamp) < 0) {
        SetOutOfMemoryError();
        failed = true;
        return false;
    }

    if (!MergeLines(target)) {
        failed = true;
        return false;
    }
    if (change->IsNewCard(target)) {
        uint32_t index = target->index;
        if (base.DropEmptyGroups(target))
            summaries.push_back(Summary{index, summaryKey});
    }
    collected.clear();
    return true;
}

bool CardAggregation::MergeLines(Card* target)
{
    uint32_t keyCount = 0;
    if (!GroupLines(keyCount))
        return false;
    SortKeys(keyCount);
    // When every order gives the same rounded sums, those added as the lines came are taken, and the
    // lines are not read again in the order of their keys.
    const bool comeOrder = SumsIgnoreOrder();
    if (!comeOrder)
        PlaceLines(keyCount);
    std::array<uint32_t, kLineSlotCount> components{};
    int32_t valueCount = base.ValueCount();
    std::array<double, kMaxValueCount> sums{};
    std::array<double, kMaxValueCount> values{};
    size_t next = 0;  // in placed: the first line of the key of this rank
    for (uint32_t rank = 0; rank < keyCount; ++rank) {
        const uint32_t key = keyOrder[rank];
        uint32_t firstEntry = keys.first[key];
        if (comeOrder) {
            std::copy_n(keys.sums.data() + size_t(key) * size_t(valueCount), valueCount, sums.begin());
        } else {
            // Each field is summed in the sorted order of the run.
            firstEntry = placed[next].entry;
            std::fill(sums.begin(), sums.end(), 0.0);
            for (; next < placed.size() && placed[next].rank == rank; ++next) {
                base.GetLineValues(base.LineAt(collected[placed[next].entry].line), values.data());
                for (int32_t k = 0; k < valueCount; ++k)
                    sums[size_t(k)] += values[size_t(k)];
            }
        }
        bool allZero = true;
        for (int32_t k = 0; k < valueCount; ++k) {
            sums[size_t(k)] = RoundHalfAwayToDecimals(sums[size_t(k)], base.ValueFormat(k));
            allZero = allZero && sums[size_t(k)] == 0.0;
            // Two amounts of 1E300 sum beyond what a base file holds.
            if (!BatchAmountHeld(sums[size_t(k)], base.CardDate(target), message::kAggregateAmountNotHeld))
                return false;
        }
        if (!(skipZeroLines && allZero)) {
            const uint32_t* words = keys.words.data() + size_t(key) * size_t(keyWidth);
            CardGroup* group = change->FindOrAddGroup(target, int32_t(words[0]));
            CardLine* line = group ? change->CreateLine(target, group) : nullptr;
            if (!line)
                return false;
            const CardLine* source = base.LineAt(collected[firstEntry].line);
            HeapText text = nullptr;
            if (!skipLineTexts) {
                ConstHeapText sourceText = base.LineText(source);
                text = CopyHeapBlock(sourceText);
                if (sourceText && !text) {
                    SetOutOfMemoryError();
                    return false;
                }
            }
            for (int32_t s = 0; s < base.DimsInUse(); ++s)
                components[size_t(s)] = words[1 + s];
            base.SetLineComponents(line, components.data());
            base.SetLineValues(line, sums.data());
            base.SetLineTextField(line, text);
        }
        host->StepProgressBy(keys.counts[key]);
    }
    return true;
}

bool CardAggregation::RunFeed(BatchLineSource& source, BatchChange& batch)
{
    change = &batch;
    collected.clear();
    pendingCards.clear();
    summaries.clear();
    periodOpen = false;
    currentCard = kNoRecord;
    failed = false;
    bool fed = source.ReadLines(*this);
    bool finished = fed && !failed && FinishSummary();
    change = nullptr;
    return finished && !IsErrorPending();
}

bool CardAggregation::Run(BatchLineSource& source, AnalysisHost& runHost)
{
    if (IsErrorPending())
        return false;
    if (period == AggregatePeriod::EachCard && duplicate) {
        // Summing a card's lines into the same card beside them would count every amount twice.
        SetErrorCode(message::kAggregateEachCardKeepingSources);
        return false;
    }
    // The collection and the progress are counted in 32 bits, as the base's line records are.
    const int32_t n = int32_t(std::min<int64_t>(source.CountLines(), INT32_MAX));
    if (n == 0)
        return true;
    if (!stampGiven && !GetUserStamp(changeStamp)) {
        SetErrorCode(message::kBatchNoChangeStamp);
        return false;
    }
    host = &runHost;
    bool done = false;
    {
        BatchChange batch(base);
        if (!batch.IsValid())
            return false;
        batch.FailAfterAdds(failAfterAdds);
        try {
            int32_t size = AggregateCollectionSize(period, n);
            collected.reserve(size_t(collectionLimit >= 0 ? std::min(size, collectionLimit) : size));
            BuildComponentMap();
            runHost.StartProgress(duplicate ? n * 9 : n * 10);
            done = RunFeed(source, batch) && !runHost.CancelRequested();
        } catch (const std::bad_alloc&) {
            done = false;
            SetOutOfMemoryError();
        }
        if (!done) {
            // The summaries so far go, and every source line stays.
            batch.RollBack();
        } else {
            batch.Commit(changeStamp);
            for (const Summary& summary : summaries) {
                Card* card = base.CardAt(summary.card);
                CardKey key = summary.key;
                if (card && card->bucket != kNoRecord)
                    (void)base.ChangeCardKey(card, key);
            }
        }
    }
    runHost.EndProgress();
    collected = LargeTable<Collected>();
    pendingCards = std::vector<uint32_t>();
    pendingStarts = std::vector<size_t>();
    keys.Release();
    shares = std::vector<KeyGroups>();
    shareKeys = std::vector<std::vector<uint32_t>>();
    shareLines = std::vector<ShareLines>();
    keyOrder = std::vector<uint32_t>();
    keyRanks = std::vector<uint32_t>();
    lineKeys = LargeTable<uint32_t>();
    placed = LargeTable<Placed>();
    map = std::vector<uint32_t>();
    host = nullptr;
    if (!done)
        return false;
    base.LogOperation("cards", source.Name(), kLogAggregated);
    base.SetModified(true);
    base.Notify(kChangeCards);
    return true;
}

}  // namespace vek
