// WebRequestQueue: which web request is taken in hand, which is refused, and which is answered next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vek {

// Pages that take the main thread a while (an analysis computed over the base's lines, and the base
// information, which counts them) and pages that take it a moment (a menu, a card, the login form).
// Each kind has its own room and waits in a queue of its own, so that however many analyses wait, a
// menu page is neither refused for want of room nor answered after them.
enum class WebLane : uint8_t { Cheap, Expensive };

// The lane of a request, from its query alone (the same choice of page DispatchWebRequest makes).
WebLane WebLaneOfQuery(std::string_view query);

// Whom a request counts against: its address (the browser's, as the web server saw it) and its
// client (the browser's session at that address: address, tab, client id).
struct WebRequestOwner {
    std::string address;
    std::string client;

    static WebRequestOwner Of(std::string_view address, std::string_view clientId);
    // The keys what it costs is counted under.
    std::string AddressKey() const { return "a\t" + address; }
    std::string ClientKey() const { return "c\t" + client; }
};

// The room of one lane: requests in hand (waiting or being answered) of one client, of one address
// (which a proxy's users share), and of all together, of which the last are kept for addresses that
// have none in the lane.
struct WebLaneRoom {
    int32_t perClient = 6;
    int32_t perAddress = 64;
    int32_t total = 384;
    int32_t keptForNewAddresses = 64;
};

// The requests in hand, kept by the connection they came on, and the rules that pick among them. Not
// locked: its owner keeps it under one lock (the listener's thread admits, the main thread takes).
class WebRequestQueue {
public:
    struct Entry {
        uint64_t connection = 0;
        WebRequestOwner owner;
        WebLane lane = WebLane::Cheap;
    };
    // What became of a newcomer: taken in hand or refused; when it was taken in place of a waiting
    // request, that request's connection, which is no longer in hand and must be told it is refused.
    struct Admission {
        bool admitted = false;
        std::optional<uint64_t> displaced;
    };

    WebRequestQueue(WebLaneRoom cheap, WebLaneRoom expensive);

    // A newcomer within every share of its lane is taken. Beyond its client's share it is refused.
    // Beyond its address's share it takes the place of a waiting request of another client at that
    // address (the address's room is shared by its sessions); beyond the lane's room, that of another
    // address (a crowd of addresses cannot keep a newcomer's address out by holding every place). The
    // one that gives up its place holds at least two more in hand than the newcomer's, or one more and
    // has been served more lately in the lane (a crowd that holds one each cannot keep out one who has
    // waited longer than they); of several, the one holding most, then served most lately, gives up
    // its newest. Otherwise refused.
    Admission Admit(Entry newcomer);
    // The waiting request answered next, taken out and marked as being answered: the cheap lane's
    // first, unless it has cost the main thread more lately than the expensive lane (a flood of cheap
    // pages then takes turns with the analyses). Within a lane, that of the address, then of the
    // client, that has cost least lately, the oldest of its requests. A request whose owner
    // `heldBack` names waits. None when nothing may be taken.
    std::optional<Entry> TakeNext(int64_t nowMs, const std::function<bool(const WebRequestOwner&)>& heldBack = {});
    // The request being answered is no longer in hand.
    void EndAnswering() { answering.reset(); }
    // Counts what a page cost the main thread against its lane, and in the lane against its address
    // and its client: what a client's menu pages cost never puts its analyses behind another's.
    void CountUse(const Entry& answered, int64_t startMs, int64_t endMs);

    size_t WaitingCount() const { return waiting.size(); }
    // How fast use is forgotten: halved every this many milliseconds.
    static constexpr double kUseHalfLifeMs = 2000.0;

private:
    struct Use {
        double ms = 0.0;
        int64_t stampMs = 0;
        double At(int64_t now) const;
    };
    struct InHand {
        int32_t lane = 0;
        int32_t address = 0;
        int32_t client = 0;
    };
    const WebLaneRoom& Room(WebLane lane) const { return lane == WebLane::Cheap ? cheapRoom : expensiveRoom; }
    InHand Count(const Entry& newcomer) const;
    std::optional<size_t> Displaceable(const Entry& newcomer, const InHand& counts) const;
    double UseAt(const std::string& key, int64_t now) const;
    // The use of an owner's address, or of its client, in a lane.
    double AddressUseAt(WebLane lane, const WebRequestOwner& owner, int64_t now) const;
    double ClientUseAt(WebLane lane, const WebRequestOwner& owner, int64_t now) const;
    std::optional<size_t> NextOf(WebLane lane, int64_t now,
                                 const std::function<bool(const WebRequestOwner&)>& heldBack) const;

    WebLaneRoom cheapRoom;
    WebLaneRoom expensiveRoom;
    std::deque<Entry> waiting;  // in the order they came
    std::optional<Entry> answering;
    std::unordered_map<std::string, Use> uses;
    // When a use was last counted. Uses fade alike, so that which of two is greater is the same at
    // any time: admissions compare them at this one rather than read a clock.
    int64_t latestUseMs = 0;
};

}  // namespace vek
