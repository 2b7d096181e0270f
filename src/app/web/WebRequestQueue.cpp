// WebRequestQueue: the rooms of the two lanes, the places a newcomer may take, and the order of answers.
#include "app/web/WebRequestQueue.h"

#include <algorithm>
#include <cmath>

#include "app/web/WebDispatch.h"

namespace vek {

namespace {

// The key a lane's use is counted under.
std::string LaneKey(WebLane lane) { return lane == WebLane::Cheap ? "l\tcheap" : "l\texpensive"; }

// Uses beyond this many are weeded of the faded ones.
constexpr size_t kMostUsesKept = 2048;

}  // namespace

// Only the analysis and base-information pages go to the expensive lane. Every other page choice,
// including any the dispatcher adds later, falls to the cheap lane.
WebLane WebLaneOfQuery(std::string_view query)
{
    const WebPageChoice choice = ChooseWebPage(query).choice;
    return choice == WebPageChoice::Analysis || choice == WebPageChoice::BaseInfo ? WebLane::Expensive : WebLane::Cheap;
}

// The client key is the address, a tab, then the client id. The same client id seen at two
// addresses therefore counts as two different clients.
WebRequestOwner WebRequestOwner::Of(std::string_view address, std::string_view clientId)
{
    std::string client(address);
    client += '\t';
    client += clientId;
    return WebRequestOwner{std::string(address), std::move(client)};
}

WebRequestQueue::WebRequestQueue(WebLaneRoom cheap, WebLaneRoom expensive) : cheapRoom(cheap), expensiveRoom(expensive) {}

// The use fades exponentially from its stamp. For example, 100 ms counted at time 0 reads 50 at
// time 2000 and 25 at time 4000.
double WebRequestQueue::Use::At(int64_t now) const { return ms * std::exp2(-double(now - stampMs) / kUseHalfLifeMs); }

// Only requests in the newcomer's lane are counted, including the one being answered, which is
// still in hand. The newcomer itself is not counted, since it is not yet in `waiting`.
WebRequestQueue::InHand WebRequestQueue::Count(const Entry& newcomer) const
{
    InHand counts;
    auto count = [&](const Entry& other) {
        if (other.lane != newcomer.lane)
            return;
        ++counts.lane;
        counts.address += other.owner.address == newcomer.owner.address ? 1 : 0;
        counts.client += other.owner.client == newcomer.owner.client ? 1 : 0;
    };
    if (answering)
        count(*answering);
    for (const Entry& entry : waiting)
        count(entry);
    return counts;
}

// The waiting request the newcomer may take the place of: among those of its lane (of its address
// when the address is at its share), one of a holder (client, or address) that holds at least two
// more in hand than the newcomer's holder would, or one more and has been served more lately in the
// lane; of those, the newest of the one holding most, then served most lately.
std::optional<size_t> WebRequestQueue::Displaceable(const Entry& newcomer, const InHand& counts) const
{
    // When the newcomer's address is at its share, clients of that address compete for its places.
    // Otherwise whole addresses compete across the lane.
    const bool withinAddress = counts.address >= Room(newcomer.lane).perAddress;
    auto holder = [withinAddress](const Entry& entry) -> const std::string& {
        return withinAddress ? entry.owner.client : entry.owner.address;
    };
    auto use = [&](const Entry& entry) {
        // Uses are read at `latestUseMs` rather than at the current time. This is enough because
        // only their order matters here.
        return withinAddress ? ClientUseAt(newcomer.lane, entry.owner, latestUseMs)
                             : AddressUseAt(newcomer.lane, entry.owner, latestUseMs);
    };
    auto counted = [&](const Entry& entry) {
        return entry.lane == newcomer.lane && (!withinAddress || entry.owner.address == newcomer.owner.address);
    };
    // The request being answered is counted toward its holder, so holdings match Count. It can
    // never be the victim, because only `waiting` indexes are chosen.
    std::unordered_map<std::string, int32_t> held;
    if (answering && counted(*answering))
        ++held[holder(*answering)];
    for (const Entry& entry : waiting) {
        if (counted(entry))
            ++held[holder(entry)];
    }
    // The newcomer's own holder holds exactly this many, so its own requests never pass the test
    // below.
    const int32_t newcomerHolds = withinAddress ? counts.client : counts.address;
    const double newcomerUse = use(newcomer);
    std::optional<size_t> victim;
    int32_t most = 0;
    double mostUse = 0.0;
    // From the newest back, so that of equal holders the one with the newest request gives it up.
    for (size_t i = waiting.size(); i-- > 0;) {
        const Entry& entry = waiting[i];
        if (!counted(entry))
            continue;
        const int32_t holds = held[holder(entry)];
        const double used = use(entry);
        // Example: the newcomer's holder has 3 in hand. A holder with 5 qualifies. A holder with 4
        // qualifies only if its use is strictly greater. A holder with 3 never qualifies.
        if (holds < newcomerHolds + 1 || (holds == newcomerHolds + 1 && !(used > newcomerUse)))
            continue;
        // Strict comparisons keep the first one met, which is the newest, when holding and use are
        // equal.
        if (!victim || holds > most || (holds == most && used > mostUse)) {
            victim = i;
            most = holds;
            mostUse = used;
        }
    }
    return victim;
}

WebRequestQueue::Admission WebRequestQueue::Admit(Entry newcomer)
{
    const WebLaneRoom& room = Room(newcomer.lane);
    const InHand counts = Count(newcomer);
    // Beyond the client's share there is no displacement; the newcomer is refused outright.
    if (counts.client >= room.perClient)
        return {};
    // Example with the default room: an address that has none in the lane sees all 384 places,
    // while one that already holds some sees 320.
    const int32_t laneRoom = counts.address == 0 ? room.total : room.total - room.keptForNewAddresses;
    Admission admission;
    if (counts.address >= room.perAddress || counts.lane >= laneRoom) {
        const std::optional<size_t> victim = Displaceable(newcomer, counts);
        if (!victim)
            return {};
        // The connection is read before the erase, because erasing invalidates the entry.
        admission.displaced = waiting[*victim].connection;
        waiting.erase(waiting.begin() + std::ptrdiff_t(*victim));
    }
    // Appending keeps `waiting` in arrival order, which NextOf relies on to take the oldest of
    // equals.
    waiting.push_back(std::move(newcomer));
    admission.admitted = true;
    return admission;
}

double WebRequestQueue::UseAt(const std::string& key, int64_t now) const
{
    auto found = uses.find(key);
    // An unknown or weeded key counts as no use at all.
    return found == uses.end() ? 0.0 : found->second.At(now);
}

double WebRequestQueue::AddressUseAt(WebLane lane, const WebRequestOwner& owner, int64_t now) const
{
    return UseAt(LaneKey(lane) + '\t' + owner.AddressKey(), now);
}

double WebRequestQueue::ClientUseAt(WebLane lane, const WebRequestOwner& owner, int64_t now) const
{
    return UseAt(LaneKey(lane) + '\t' + owner.ClientKey(), now);
}

std::optional<size_t> WebRequestQueue::NextOf(WebLane lane, int64_t now,
                                              const std::function<bool(const WebRequestOwner&)>& heldBack) const
{
    std::optional<size_t> chosen;
    double leastAddress = 0.0;
    double leastClient = 0.0;
    for (size_t i = 0; i < waiting.size(); ++i) {
        const Entry& entry = waiting[i];
        if (entry.lane != lane || (heldBack && heldBack(entry.owner)))
            continue;
        const double address = AddressUseAt(lane, entry.owner, now);
        const double client = ClientUseAt(lane, entry.owner, now);
        // Scanning from the front with strict comparisons keeps the oldest request among equally
        // used owners.
        if (!chosen || address < leastAddress || (address == leastAddress && client < leastClient)) {
            chosen = i;
            leastAddress = address;
            leastClient = client;
        }
    }
    return chosen;
}

std::optional<WebRequestQueue::Entry>
WebRequestQueue::TakeNext(int64_t nowMs, const std::function<bool(const WebRequestOwner&)>& heldBack)
{
    const std::optional<size_t> cheap = NextOf(WebLane::Cheap, nowMs, heldBack);
    const std::optional<size_t> expensive = NextOf(WebLane::Expensive, nowMs, heldBack);
    // When both lanes have candidates and their uses are equal, the cheap lane is served.
    std::optional<size_t> chosen = cheap ? cheap : expensive;
    if (cheap && expensive &&
        UseAt(LaneKey(WebLane::Cheap), nowMs) > UseAt(LaneKey(WebLane::Expensive), nowMs))
        chosen = expensive;
    if (!chosen)
        return std::nullopt;
    // The entry stays in `answering`, and so counts as in hand, until EndAnswering. The caller
    // receives a copy.
    answering = std::move(waiting[*chosen]);
    waiting.erase(waiting.begin() + std::ptrdiff_t(*chosen));
    return answering;
}

void WebRequestQueue::CountUse(const Entry& answered, int64_t startMs, int64_t endMs)
{
    const std::string lane = LaneKey(answered.lane);
    for (const std::string& key : {lane + '\t' + answered.owner.AddressKey(), lane + '\t' + answered.owner.ClientKey(), lane}) {
        Use& use = uses[key];
        // The new use is the faded old use plus the duration plus one, so even a zero-millisecond
        // answer leaves a trace. Example: 100 stamped 2000 ms earlier, then 30 ms taken, gives 50
        // + 30 + 1 = 81.
        use.ms = use.At(endMs) + double(endMs - startMs) + 1.0;
        use.stampMs = endMs;
    }
    // Taking the maximum keeps answers that end out of order from moving the comparison time back.
    latestUseMs = std::max(latestUseMs, endMs);
    if (uses.size() > kMostUsesKept)
        std::erase_if(uses, [endMs](const auto& entry) { return entry.second.At(endMs) < 1.0; });
}

}  // namespace vek
