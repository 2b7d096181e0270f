// WebRequestQueueTest: which request is taken in hand, which is refused or gives up its place, and
// which is answered next, per lane, address, session and use. The timings under load are in bench/.
#include "app/web/WebRequestQueue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vek {
namespace {

// A request as the cases write it: the address, the session there, and whether it is an analysis.
struct Asked {
    const char* address;
    const char* client;
    bool expensive = true;
};

WebRequestQueue::Entry EntryOf(const Asked& asked, uint64_t connection)
{
    return {connection, WebRequestOwner::Of(asked.address, asked.client),
            asked.expensive ? WebLane::Expensive : WebLane::Cheap};
}

// Small rooms, so that a case shows each bound: 2 a client, 3 an address, 5 in all, 2 of them kept for
// addresses that have none.
constexpr WebLaneRoom kRoom{2, 3, 5, 2};

// What an owner's pages cost lately (milliseconds, counted at time 0).
struct Used {
    Asked owner;
    int64_t ms;
};

void CountUses(WebRequestQueue& queue, const std::vector<Used>& used)
{
    for (const Used& use : used)
        queue.CountUse(EntryOf(use.owner, 0), -use.ms, 0);
}

TEST(WebRequestQueueTest, ANewcomerIsTakenRefusedOrTakesThePlaceOfTheHeaviestHolder)
{
    struct Case {
        const char* what;
        std::vector<Asked> inHand;  // taken in this order
        bool firstBeingAnswered;
        Asked newcomer;
        bool admitted;
        // The connection (1-based place in inHand) that gives up its place, 0 for none.
        uint64_t displaced;
        std::vector<Used> used = {};  // what pages cost lately, before any is taken in
    } cases[] = {
        {"within every share", {{"A", "a1"}}, false, {"A", "a2"}, true, 0},
        {"a client beyond its share", {{"A", "a1"}, {"A", "a1"}}, false, {"A", "a1"}, false, 0},
        {"the one being answered counts for its client",
         {{"A", "a1"}, {"A", "a1"}}, true, {"A", "a1"}, false, 0},
        // Regression: 80 looping clients at one address turned a colleague there away.
        {"a session at a full address takes the newest place of a session holding two more",
         {{"A", "a1"}, {"A", "a1"}, {"A", "a2"}}, false, {"A", "a3"}, true, 2},
        {"the one being answered never gives up its place",
         {{"A", "a1"}, {"A", "a2"}, {"A", "a1"}}, true, {"A", "a3"}, true, 3},
        {"a full address of sessions holding one each refuses another",
         {{"A", "a1"}, {"A", "a2"}, {"A", "a3"}}, false, {"A", "a4"}, false, 0},
        {"a session holding one at a full address takes no place", {{"A", "a1"}, {"A", "a1"}, {"A", "a2"}},
         false, {"A", "a2"}, false, 0},
        // Regression: 200 addresses holding two each took the room kept for newcomers.
        {"a full lane: an address with none takes the newest place of the address holding two more",
         {{"B", "b"}, {"B", "b"}, {"C", "c"}, {"E", "e"}, {"F", "f"}}, false, {"D", "d"}, true, 2},
        {"a full lane of addresses holding one each refuses another",
         {{"B", "b"}, {"C", "c"}, {"E", "e"}, {"F", "f"}, {"G", "g"}}, false, {"D", "d"}, false, 0},
        {"the last places are kept for addresses that have none",
         {{"B", "b1"}, {"B", "b2"}, {"C", "c"}}, false, {"B", "b3"}, false, 0},
        {"an address with none takes a kept place", {{"B", "b1"}, {"B", "b2"}, {"C", "c"}}, false, {"D", "d"}, true,
         0},
        // Regression: 400 addresses each waiting for an analysis took every place, and a person asking
        // the menu page got the busy page.
        {"a full expensive lane refuses no cheap page",
         {{"B", "b"}, {"C", "c"}, {"E", "e"}, {"F", "f"}, {"G", "g"}}, false, {"D", "d", false}, true, 0},
        {"a full address's analyses refuse none of its cheap pages",
         {{"A", "a1"}, {"A", "a2"}, {"A", "a3"}}, false, {"A", "a4", false}, true, 0},
        {"a cheap page beyond its client's share in its own lane",
         {{"A", "a1", false}, {"A", "a1", false}}, false, {"A", "a1", false}, false, 0},
        // Regression: 400 addresses looping an analysis each held every place, and a person's analysis
        // got the busy page however long the person had waited since the last one.
        {"a full lane: an address with none takes the place of one holding one, served more lately",
         {{"B", "b"}, {"C", "c"}, {"E", "e"}, {"F", "f"}, {"G", "g"}}, false, {"D", "d"}, true, 2, {{{"C", "c"}, 500}}},
        {"of several served more lately, the one served most lately gives up its place",
         {{"B", "b"}, {"C", "c"}, {"E", "e"}, {"F", "f"}, {"G", "g"}}, false, {"D", "d"}, true, 4,
         {{{"C", "c"}, 300}, {{"F", "f"}, 600}, {{"D", "d"}, 100}}},
        {"nor one served less lately than the newcomer's address",
         {{"B", "b"}, {"C", "c"}, {"E", "e"}, {"F", "f"}, {"G", "g"}}, false, {"D", "d"}, false, 0,
         {{{"C", "c"}, 500}, {{"D", "d"}, 800}}},
        {"served in the other lane counts for nothing",
         {{"B", "b"}, {"C", "c"}, {"E", "e"}, {"F", "f"}, {"G", "g"}}, false, {"D", "d"}, false, 0,
         {{{"C", "c", false}, 500}}},
        // Regression: 80 sessions looping an analysis each at a person's address kept the colleague's
        // analysis out.
        {"a session at a full address with none takes the place of one holding one, served more lately",
         {{"A", "a1"}, {"A", "a2"}, {"A", "a3"}}, false, {"A", "a4"}, true, 2, {{{"A", "a2"}, 300}}},
        {"a session holding one takes the newest place of one holding two, served more lately",
         {{"A", "a1"}, {"A", "a1"}, {"A", "a2"}}, false, {"A", "a2"}, true, 2, {{{"A", "a1"}, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebRequestQueue queue(kRoom, kRoom);
        CountUses(queue, c.used);
        uint64_t connection = 0;
        for (const Asked& asked : c.inHand) {
            const WebRequestQueue::Admission admission = queue.Admit(EntryOf(asked, ++connection));
            ASSERT_TRUE(admission.admitted && !admission.displaced);
        }
        if (c.firstBeingAnswered) {
            // Nothing has cost anything: the oldest is taken first.
            const std::optional<WebRequestQueue::Entry> taken = queue.TakeNext(0);
            ASSERT_TRUE(taken.has_value());
            ASSERT_EQ(taken->connection, 1u);
        }
        const WebRequestQueue::Admission admission = queue.Admit(EntryOf(c.newcomer, 100));
        EXPECT_EQ(admission.admitted, c.admitted);
        EXPECT_EQ(admission.displaced.value_or(0), c.displaced);
    }
}

TEST(WebRequestQueueTest, CheapPagesGoFirstAndTheLeastUsedOwnerWithinALane)
{
    struct Case {
        const char* what;
        std::vector<Used> used;       // what pages cost lately, at time 0
        std::vector<Asked> waiting;   // in the order they came
        const char* heldBack;         // a client whose pages are on their way, or null
        uint64_t next;                // the connection (1-based place in waiting) answered next, 0 for none
    } cases[] = {
        {"in the order they came, when nothing cost anything", {}, {{"A", "a"}, {"B", "b"}}, nullptr, 1},
        {"a cheap page before the analyses that came first", {}, {{"A", "a"}, {"B", "b"}, {"C", "c", false}},
         nullptr, 3},
        {"the address that cost least", {{{"A", "a"}, 500}}, {{"A", "a"}, {"B", "b"}}, nullptr, 2},
        {"behind one address, the session that cost least", {{{"A", "a1"}, 500}},
         {{"A", "a1"}, {"A", "a2"}}, nullptr, 2},
        {"a cheap page of an address whose analyses cost much", {{{"A", "a"}, 5000}},
         {{"B", "b"}, {"A", "a", false}}, nullptr, 2},
        // A flood of cheap pages takes turns with the analyses rather than keeping them out.
        {"an analysis, once cheap pages cost more lately", {{{"C", "c", false}, 900}, {{"D", "d"}, 100}},
         {{"A", "a"}, {"B", "b", false}}, nullptr, 1},
        // Regression: a person's menu pages counted against their address for analyses too, so that
        // beside a crowd looping analyses their own analysis waited twice as long as the crowd's.
        {"an address's menu pages do not put its analyses behind another's",
         {{{"A", "a", false}, 5000}, {{"B", "b"}, 100}}, {{"B", "b"}, {"A", "a"}}, nullptr, 2},
        {"nor a session's behind another's of its address",
         {{{"A", "a1", false}, 5000}, {{"A", "a2"}, 100}}, {{"A", "a2"}, {"A", "a1"}}, nullptr, 2},
        {"a client whose pages are on their way waits", {}, {{"A", "a", false}, {"B", "b"}}, "a", 2},
        {"none, when every one waits", {}, {{"A", "a"}}, "a", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebRequestQueue queue(kRoom, kRoom);
        CountUses(queue, c.used);
        uint64_t connection = 0;
        for (const Asked& asked : c.waiting)
            ASSERT_TRUE(queue.Admit(EntryOf(asked, ++connection)).admitted);
        const std::string heldBack = c.heldBack ? std::string(c.heldBack) : std::string();
        const std::optional<WebRequestQueue::Entry> next =
            queue.TakeNext(0, [&](const WebRequestOwner& owner) { return owner.client.ends_with("\t" + heldBack) && c.heldBack; });
        EXPECT_EQ(next ? next->connection : 0u, c.next);
    }
}

TEST(WebRequestQueueTest, OnlyPagesOverEveryLineAreExpensive)
{
    struct Case {
        const char* query;
        WebLane lane;
    } cases[] = {
        {"", WebLane::Cheap},
        {"templates=AB12", WebLane::Cheap},
        {"version", WebLane::Cheap},
        {"card=AB12:200101-1", WebLane::Cheap},
        // Regression: the base information, which walks every line, waited with the menus, and 300
        // addresses asking it kept a person's menu page out.
        {"baseinfo=AB12", WebLane::Expensive},
        {"cards=AB12:CD34", WebLane::Expensive},
        {"lines=AB12:CD34&page=2", WebLane::Expensive},
        {"comps=AB12:CD34", WebLane::Expensive},
        {"tfunc=AB12:CD34", WebLane::Expensive},
        {"cfunc=AB12:CD34", WebLane::Expensive},
        // The page is chosen as the dispatcher chooses it: a login post or a glossary word first.
        {"username=anna&password=x&cards=AB12", WebLane::Cheap},
        {"term=page&comps=AB12", WebLane::Cheap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(WebLaneOfQuery(c.query), c.lane);
    }
}

}  // namespace
}  // namespace vek
