// GatewayListenerTest: many connections served at once, each bounded in time and bytes, so that no
// client, however slow or idle, holds another up.
#include "platform/web/GatewayListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/GatewayFrame.h"
#include "platform/web/GatewayProof.h"
#include "platform/web/Sockets.h"

namespace vek {
namespace {

constexpr char kSecret[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A request as the gateway sends it, proven with the listener's secret.
std::string Frame(std::string_view clientId, std::string_view query, std::string environment = {})
{
    return EncodeProvenRequestFrame(kSecret, clientId, query, std::move(environment));
}

// A listener on a free loopback port whose sink answers every request at once with "page:" and its
// query, as the program's main thread would.
class Listening : public testing::Test {
protected:
    void Start(GatewayLimits limits)
    {
        const int32_t socket = OpenListenSocketOn("127.0.0.1", 0, 64);
        ASSERT_GE(socket, 0);
        port = SocketLocalPort(socket);
        listener = std::make_unique<GatewayListener>(socket, limits, kSecret, [this](GatewayRequest&& request) {
            ++requests;
            lastEnvironment = request.environment;
            if (request.query == "held")
                held.store(request.connection);
            else if (request.query == "large")
                leftToThread.store(int64_t(listener->Reply(request.connection, LargePage())));
            else
                listener->Reply(request.connection, "page:" + request.query);
        }, [this](uint64_t) { ++delivered; });
        ASSERT_TRUE(listener->Start());
    }
    void TearDown() override
    {
        if (listener)
            listener->Stop();
    }

    SocketHandle Connect()
    {
        SocketHandle socket(CreateSocket());
        EXPECT_EQ(ConnectToHost(socket.Get(), "127.0.0.1", port), 1);
        (void)SetSocketReceiveTimeout(socket.Get(), 30000);
        return socket;
    }
    static bool Send(SocketHandle& socket, std::string_view bytes)
    {
        return SocketSend(socket.Get(), bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size());
    }
    static std::string Page(SocketHandle& socket)
    {
        std::string page;
        return ReceiveReply(socket.Get(), page) ? page : "(no answer)";
    }
    // True when the listener closed the connection: a receive sees its end, or its reset when bytes
    // sent were left unread; not when the receive merely timed out.
    static bool Closed(SocketHandle& socket)
    {
        char byte = 0;
        const int64_t received = SocketReceive(socket.Get(), &byte, 1);
        return received == 0 || (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

    // Far more than a socket takes at once.
    static std::string LargePage() { return std::string(8 << 20, 'x') + "<end>"; }

    std::unique_ptr<GatewayListener> listener;
    std::atomic<int32_t> requests{0};
    std::atomic<uint64_t> held{0};  // the connection of a request answered later
    std::atomic<int64_t> leftToThread{-1};  // what Reply left of the last large page
    std::atomic<int32_t> delivered{0};      // the rests told gone out, or lost
    std::string lastEnvironment;    // the sink's own: read once its answer came
    int32_t port = 0;
};

// Regression: one connection at a time was served, so that a frame sent a byte at a time, a request
// now and then on one connection, or idle connections kept every other client waiting.
TEST_F(Listening, SlowAndIdleClientsHoldNobodyUp)
{
    // Deadlines far beyond the test: the slow ones are surely still pending when the good one is asked.
    Start(GatewayLimits{600000, 600000, 64});
    const std::string slowFrame = Frame("slow", "cards=A", "");
    std::vector<SocketHandle> idle;
    for (int32_t i = 0; i < 10; ++i)
        idle.push_back(Connect());
    SocketHandle halfHeader = Connect();
    ASSERT_TRUE(Send(halfHeader, std::string_view(slowFrame).substr(0, 7)));
    SocketHandle halfBody = Connect();
    ASSERT_TRUE(Send(halfBody, std::string_view(slowFrame).substr(0, slowFrame.size() - 3)));
    SocketHandle answered = Connect();
    ASSERT_TRUE(Send(answered, Frame("other", "version", "")));
    ASSERT_EQ(Page(answered), "page:version");

    // The good client asks again on its connection while the others still hold theirs.
    for (const char* query : {"templates=A", "baseinfo=A"}) {
        ASSERT_TRUE(Send(answered, Frame("other", query, "")));
        EXPECT_EQ(Page(answered), std::string("page:") + query);
    }
    // The slow ones finish their frames and are answered too: they were waited for, not dropped.
    ASSERT_TRUE(Send(halfHeader, std::string_view(slowFrame).substr(7)));
    ASSERT_TRUE(Send(halfBody, std::string_view(slowFrame).substr(slowFrame.size() - 3)));
    EXPECT_EQ(Page(halfHeader), "page:cards=A");
    EXPECT_EQ(Page(halfBody), "page:cards=A");
    EXPECT_EQ(requests.load(), 5);
    EXPECT_EQ(listener->OpenConnections(), 13);
}

// Regression: the timeout was per receive, so a frame dripping in a byte at a time within it held its
// connection for as long as the sender liked.
TEST_F(Listening, AFrameHasADeadlineAsAWhole)
{
    Start(GatewayLimits{300, 10000, 64});
    SocketHandle dripping = Connect();
    SocketHandle silent = Connect();
    const std::string frame = Frame(std::string(200, 'c'), "version", "");
    std::thread dripper([&] {
        // Far slower than the deadline allows for the whole frame; each byte well within it.
        for (char byte : frame) {
            if (SocketSend(dripping.Get(), &byte, 1) != 1)
                break;  // closed by the listener
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    EXPECT_TRUE(Closed(dripping));
    EXPECT_TRUE(Closed(silent));
    dripper.join();
    EXPECT_EQ(requests.load(), 0);
}

// Regression guard: a reply that goes out whole wakes nobody, and a listener left with nothing else
// to wait for slept on, so that the connection's wait for its next frame never ended.
TEST_F(Listening, TheWaitForTheNextFrameEndsAlsoAfterAnAnswerSentWhole)
{
    Start(GatewayLimits{300, 10000, 64});
    SocketHandle silentAfterAnswer = Connect();
    ASSERT_TRUE(Send(silentAfterAnswer, Frame("c", "version", "")));
    ASSERT_EQ(Page(silentAfterAnswer), "page:version");
    EXPECT_TRUE(Closed(silentAfterAnswer));
}

TEST_F(Listening, BeyondItsConnectionsTheLongestWaitingGivesWay)
{
    Start(GatewayLimits{600000, 600000, 2});
    SocketHandle first = Connect();
    ASSERT_TRUE(Send(first, Frame("c", "version", "")));
    ASSERT_EQ(Page(first), "page:version");
    SocketHandle second = Connect();
    // The first has waited longest for its next frame: the third takes its place.
    SocketHandle third = Connect();
    EXPECT_TRUE(Closed(first));
    ASSERT_TRUE(Send(third, Frame("c", "cards=B", "")));
    EXPECT_EQ(Page(third), "page:cards=B");
    ASSERT_TRUE(Send(second, Frame("c", "card=B", "")));
    EXPECT_EQ(Page(second), "page:card=B");
}

TEST_F(Listening, RepliesGoOutWholeAndAClientGoneBeforeItsAnswerIsForgotten)
{
    Start(GatewayLimits{});
    SocketHandle large = Connect();
    ASSERT_TRUE(Send(large, Frame("c", "large", "")));
    EXPECT_EQ(Page(large), LargePage()) << "what the socket did not take at once followed";

    SocketHandle leaving = Connect();
    ASSERT_TRUE(Send(leaving, Frame("c", "held", "")));
    for (int32_t waited = 0; held.load() == 0 && waited < 30000; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(held.load(), 0u);
    leaving.Reset();
    SocketHandle other = Connect();
    ASSERT_TRUE(Send(other, Frame("c", "version", "")));
    EXPECT_EQ(Page(other), "page:version");
    listener->Reply(held.load(), "late");
    // The late answer closes the gone connection; the other one stays.
    for (int32_t waited = 0; listener->OpenConnections() != 2 && waited < 30000; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(listener->OpenConnections(), 2);
}

// What Reply leaves to the listener's thread is told once it has gone out, or once its connection
// closed before it could: the program counts a client's bytes on their way by it.
TEST_F(Listening, TheRestOfAPageIsToldWhenItHasGoneOrIsLost)
{
    Start(GatewayLimits{});
    auto waitFor = [](const std::function<bool()>& done) {
        for (int32_t waited = 0; !done() && waited < 30000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    SocketHandle reading = Connect();
    ASSERT_TRUE(Send(reading, Frame("c", "large", "")));
    ASSERT_TRUE(waitFor([&] { return leftToThread.load() >= 0; }));
    EXPECT_GT(leftToThread.load(), 0) << "the socket does not take megabytes at once";
    EXPECT_EQ(delivered.load(), 0) << "nothing is told before the rest went out";
    EXPECT_EQ(Page(reading), LargePage());
    EXPECT_TRUE(waitFor([&] { return delivered.load() == 1; }));

    leftToThread.store(-1);
    SocketHandle leaving = Connect();
    ASSERT_TRUE(Send(leaving, Frame("c", "large", "")));
    ASSERT_TRUE(waitFor([&] { return leftToThread.load() >= 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(delivered.load(), 1) << "the unread rest is on its way still";
    leaving.Reset();
    EXPECT_TRUE(waitFor([&] { return delivered.load() == 2; })) << "the rest of a closed connection is lost";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(delivered.load(), 2) << "told once";
}

TEST_F(Listening, BrokenFramesCloseTheirConnectionAlone)
{
    Start(GatewayLimits{});
    SocketHandle good = Connect();
    SocketHandle broken = Connect();
    std::string lying = Frame("c", "version", "");
    lying[1] = char(0x01);  // a total beyond the largest body
    ASSERT_TRUE(Send(broken, lying));
    EXPECT_TRUE(Closed(broken));
    ASSERT_TRUE(Send(good, Frame("c", "version", "")));
    EXPECT_EQ(Page(good), "page:version");
}

// Regression: the proof was checked only where requests were answered one connection at a time, so a
// listener serving many at once had to turn away a process that does not know the secret before its
// request is queued for the program.
TEST_F(Listening, UnprovenRequestsGetTheirPageHereAndTheirConnectionEnds)
{
    Start(GatewayLimits{});
    SocketHandle forged = Connect();
    ASSERT_TRUE(Send(forged, EncodeProvenRequestFrame(std::string(64, 'f'), "c", "version", "shib-name=\"anna\"")));
    EXPECT_EQ(Page(forged), kUnprovenRequestPage);
    EXPECT_TRUE(Closed(forged));
    EXPECT_EQ(requests.load(), 0) << "no unproven request reaches the sink";
    SocketHandle proven = Connect();
    ASSERT_TRUE(Send(proven, Frame("c", "version", "gateway=\"/vek.cgi\"")));
    EXPECT_EQ(Page(proven), "page:version");
    EXPECT_EQ(lastEnvironment, "gateway=\"/vek.cgi\"") << "the proof is taken off";
}

}  // namespace
}  // namespace vek
