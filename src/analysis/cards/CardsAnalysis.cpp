// CardsAnalysis: a cards analysis behind the computation interface.
#include "analysis/cards/CardsAnalysis.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/CompiledSelection.h"
#include "analysis/cards/CardsTemplate.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

// Counting the lines of a result: shares a thread, and the least rows worth a share.
constexpr int32_t kCountTasksPerThread = 4;
constexpr int32_t kLeastRowsPerCountTask = 16384;

const char* CardsRowKindName(CardsRowKind kind)
{
    switch (kind) {
    case CardsRowKind::Card: return "card";
    case CardsRowKind::Group: return "group";
    case CardsRowKind::Line: return "line";
    case CardsRowKind::Notes: return "notes";
    case CardsRowKind::Signatures: return "signatures";
    }
    return "";
}

// The places of a card's lines, counting the lines of every group from 1, found in one walk of the
// card: a walk per line made a card of n lines cost n * n.
void PlaceLinesOfCard(const Base& base, const Card* card, std::unordered_map<const CardLine*, int32_t>& places)
{
    places.clear();
    int32_t place = 0;
    for (const CardGroup* g = base.FirstGroup(card); g; g = base.NextGroup(g)) {
        for (const CardLine* l = base.FirstLine(g); l; l = base.NextLine(l))
            places.emplace(l, ++place);
    }
}

}  // namespace

CardsAnalysis::CardsAnalysis(const CardsTemplate& definition)
    : definition(&definition), computation(definition.GetBase())
{
    computation.Settings() = definition.Settings();
}

CardsAnalysis::~CardsAnalysis() = default;

void CardsAnalysis::SetPeriod(const AnalysisPeriod& period)
{
    // An end not given is the selection's, so that the template's card range lists only its cards.
    const AnalysisPeriod stated = period.WithSelectionEnds(definition->Selection());
    computation.SetPeriod(stated.from.value_or(MakePackedDate(1900, 1, 1)), stated.to.value_or(kEndDate));
}

void CardsAnalysis::Compute(AnalysisHost& host)
{
    CompiledSelection selection(definition->GetBase(), definition->Selection(), SelectionCheck::None, host.SelectionSubsets());
    ConstHeapText name = definition->GetName();
    selection.SetOwnerName(name != nullptr ? name : "");
    computation.Recalculate(host, selection);
}

void CardsAnalysis::ReadRows(ResultRowReader& reader) const
{
    Base& base = definition->GetBase();
    std::vector<ResultCell> cells;
    std::vector<int32_t> valueColumns;
    for (const char* title : {"kind", "card", "group", "line", "text"})
        cells.push_back(ResultCell::OfText(title));
    for (int32_t column : computation.ShownColumns()) {
        int32_t field = ValueFieldOfCardsColumn(column);
        if (field < 0)
            continue;
        valueColumns.push_back(column);
        String name;
        base.GetValueFieldName(field, name);
        cells.push_back(ResultCell::OfText(name.CStr()));
    }
    reader.Row(cells);

    const Card* card = nullptr;
    const CardGroup* group = nullptr;
    // The places of the lines of `placedCard`, found when its first line row comes.
    std::unordered_map<const CardLine*, int32_t> places;
    const Card* placedCard = nullptr;
    String text;
    for (int32_t i = 0; i < computation.RowCount(); ++i) {
        CardsResultRow row = computation.RowAt(i);
        int32_t lineNumber = 0;
        const CardLine* line = nullptr;
        text.AssignCStr(nullptr);
        switch (row.kind) {
        case CardsRowKind::Card:
            card = base.CardAt(row.object);
            group = nullptr;
            text.AssignCStr(card->title);
            break;
        case CardsRowKind::Group:
            group = base.GroupAt(row.object);
            break;
        case CardsRowKind::Line:
            line = base.LineAt(row.object);
            if (placedCard != card) {
                PlaceLinesOfCard(base, card, places);
                placedCard = card;
            }
            if (auto found = places.find(line); found != places.end())
                lineNumber = found->second;
            text.AssignCStr(base.LineText(line));
            break;
        case CardsRowKind::Notes:
            CleanNotesForCell(card->Notes(), text);
            break;
        case CardsRowKind::Signatures:
            computation.SignaturesText(card, text);
            break;
        }
        cells.clear();
        cells.push_back(ResultCell::OfText(CardsRowKindName(row.kind)));
        CardKey key;
        base.GetCardKey(card, key);
        String keyText;
        FormatCardKey(keyText, key, base.CardNumberDigits());
        cells.push_back(ResultCell::OfText(keyText.CStr()));
        String groupText;
        if (group) {
            const Component* component = base.ComponentAt(uint32_t(group->key));
            if (component && !component->IsRoot())
                base.FormatComponentPlain(groupText, component, 0);
        }
        bool groupShown = row.kind == CardsRowKind::Group || row.kind == CardsRowKind::Line;
        cells.push_back(groupShown ? ResultCell::OfText(groupText.CStr()) : ResultCell::OfText(""));
        cells.push_back(lineNumber > 0 ? ResultCell::OfText(std::to_string(lineNumber)) : ResultCell::Blank());
        cells.push_back(ResultCell::OfText(row.kind == CardsRowKind::Group ? groupText.CStr() : text.CStr()));
        for (int32_t column : valueColumns) {
            const int32_t field = ValueFieldOfCardsColumn(column);
            if (line)
                cells.push_back(ResultCell::OfNumber(base.GetLineValue(line, field),
                                                     computation.Settings().ValueDecimals(base, field)));
            else
                cells.push_back(ResultCell::Blank());
        }
        reader.Row(cells);
    }
}

CardsDetail CardsAnalysis::Detail() const
{
    const CardsSettings& settings = computation.Settings();
    return CardsDetailOf(settings.groupsContent, settings.linesContent, computation.ListsGroupRows());
}

bool CardsAnalysis::ReadShownLines(ShownLineReader& reader) const
{
    Base& base = definition->GetBase();
    const CardsDetail detail = Detail();
    auto giveGroup = [&](Card* card, CardGroup* group) {
        for (CardLine* line = base.FirstLine(group); line; line = base.NextLine(line)) {
            if (!reader.Line(card, group, line))
                return false;
        }
        return true;
    };
    // The operations take what the result lists at its detail level: a listed card stands for all its
    // lines, a listed group for all of its own (also when its lines are not listed).
    // Where the rows list every line of their cards, each card is given whole at any detail, a batch
    // of them at a time.
    const bool whole = GivesWholeCards(detail);
    if (whole) {
        WholeCardBatches batches(base, reader);
        for (int32_t i = 0; i < computation.RowCount();) {
            const std::span<const CardsResultRow> rows = computation.RowsFrom(i);
            if (rows.empty())
                break;
            for (const CardsResultRow& row : rows) {
                if (row.kind == CardsRowKind::Card && !batches.Add(row.object))
                    return false;
            }
            i += int32_t(rows.size());
        }
        return batches.Give();
    }
    Card* card = nullptr;
    CardGroup* group = nullptr;
    for (int32_t i = 0; i < computation.RowCount(); ++i) {
        const CardsResultRow row = computation.RowInComputationOrder(i);
        switch (row.kind) {
        case CardsRowKind::Card:
            card = base.CardAt(row.object);
            group = nullptr;
            break;
        case CardsRowKind::Group:
            group = base.GroupAt(row.object);
            if (detail == CardsDetail::Groups && card && !giveGroup(card, group))
                return false;
            break;
        case CardsRowKind::Line: {
            if (detail != CardsDetail::Lines || card == nullptr)
                break;
            // Without group rows the lines follow their card: their group is the one holding them.
            CardGroup* holding = group != nullptr ? group : computation.GroupHoldingLine(card, row.object);
            if (holding != nullptr && !reader.Line(card, holding, base.LineAt(row.object)))
                return false;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

int64_t CardsAnalysis::CountShownLines() const
{
    const int32_t rows = computation.RowCount();
    const int32_t tasks = std::min(WorkerThreadCount() * kCountTasksPerThread, rows / kLeastRowsPerCountTask);
    if (!GivesWholeCards(Detail()) || tasks <= 1)
        return AnalysisComputation::CountShownLines();
    // Each card row stands for every line of its card (as ReadShownLines gives them): millions of
    // lines in a large base, counted on the workers a share of the rows each.
    const Base& base = definition->GetBase();
    std::vector<int64_t> counts(size_t(tasks), 0);
    RunTasks(tasks, [&](int32_t task) {
        int64_t count = 0;
        const int32_t to = int32_t(int64_t(rows) * (task + 1) / tasks);
        for (int32_t i = int32_t(int64_t(rows) * task / tasks); i < to; ++i) {
            const CardsResultRow row = computation.RowInComputationOrder(i);
            if (row.kind != CardsRowKind::Card)
                continue;
            if (const Card* card = base.CardAt(row.object))
                count += CardLineCount(base, card);
        }
        counts[size_t(task)] = count;
    });
    return std::accumulate(counts.begin(), counts.end(), int64_t(0));
}

}  // namespace vek
