// WebServiceTest: the listener started and stopped by the command language, answering well-formed
// requests on the main thread between actions, and going on answering whatever hostile frames and
// connections come to it.
#include "app/web/WebService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/Preferences.h"
#include "files/commands/CommandInterpreter.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/ByteSpanReader.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/EventLoop.h"
#include "platform/web/GatewayFrame.h"
#include "platform/web/GatewayProof.h"
#include "platform/web/Sockets.h"

namespace vek {
namespace {

// The secret the service shares with these tests, in a file of this process's own that the service
// finds through the gateway's variable (so that no test touches a preferences folder).
struct TestSecretFile {
    std::string path = testing::TempDir() + "vek-web-secret-" + std::to_string(getpid());
    std::string secret;

    TestSecretFile()
    {
        (void)unlink(path.c_str());
        EXPECT_TRUE(CreateGatewaySecret(path));
        EXPECT_EQ(ReadGatewaySecret(path, secret), SecretRead::Read);
        setenv(kGatewaySecretVariable, path.c_str(), 1);
    }
    ~TestSecretFile() { (void)unlink(path.c_str()); }
};

const TestSecretFile& TestSecret()
{
    static const TestSecretFile file;
    return file;
}

std::string ProvenFrame(std::string_view client, std::string_view query, std::string environment = {})
{
    return EncodeProvenRequestFrame(TestSecret().secret, client, query, std::move(environment));
}

SocketHandle Connect(int32_t port)
{
    SocketHandle socket(CreateSocket());
    EXPECT_EQ(ConnectToHost(socket.Get(), "127.0.0.1", port), 1);
    (void)SetSocketReceiveTimeout(socket.Get(), 20000);
    return socket;
}

// One request on a connection of its own; the page, or "(no answer)".
std::string Ask(int32_t port, std::string_view query, std::string_view client = "client-42")
{
    SocketHandle socket = Connect(port);
    std::string frame = ProvenFrame(client, query, "gateway=\"/vek.cgi\"");
    if (SocketSend(socket.Get(), frame.data(), int64_t(frame.size())) != int64_t(frame.size()))
        return "(no answer)";
    std::string page;
    return ReceiveReply(socket.Get(), page) ? page : "(no answer)";
}

// Runs the client on a thread of its own while this thread serves the requests from its loop, as the
// program's main thread does; returns when the client is done.
void WhileServing(const std::function<void()>& client)
{
    std::atomic<bool> done{false};
    std::thread thread([&] {
        client();
        done.store(true);
        PostToMainThread([] {});  // wakes the loop to see it
    });
    EXPECT_TRUE(RunEventLoopUntil([&] { return done.load(); }, 300000));
    thread.join();
}

std::string Header(uint32_t total, uint32_t clientIdLength, uint32_t queryLength)
{
    std::string bytes(kRequestHeaderSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(bytes.data());
    PutU32(p, total, ByteOrder::bigEndian);
    PutU32(p + 4, clientIdLength, ByteOrder::bigEndian);
    PutU32(p + 8, queryLength, ByteOrder::bigEndian);
    return bytes;
}

class WebServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        (void)TestSecret();
        Settings() = ProgramSettings();
        // Port 0: the system chooses a free one, which the running listener tells.
        Settings().webPort = 0;
        Settings().serveWeb = true;
        ASSERT_TRUE(RestartWebService());
        port = WebServicePort();
        ASSERT_GT(port, 0);
    }
    void TearDown() override
    {
        StopWebService();
        Settings() = ProgramSettings();
    }

    int32_t port = 0;
};

TEST_F(WebServiceTest, AnswersRequestsOneAfterAnotherOnOneConnection)
{
    EXPECT_TRUE(IsWebServiceRunning());
    WhileServing([this] {
        SocketHandle socket = Connect(port);
        for (const char* query : {"version", "", "version"}) {
            std::string frame = ProvenFrame("client-42", query);
            ASSERT_EQ(SocketSend(socket.Get(), frame.data(), int64_t(frame.size())), int64_t(frame.size()));
            std::string page;
            ASSERT_TRUE(ReceiveReply(socket.Get(), page));
            EXPECT_NE(page.find(*query ? "VEK program info" : "<!-- side panel -->"), std::string::npos) << page;
        }
    });
}

TEST_F(WebServiceTest, HostileFramesEndTheirConnectionAndTheServiceGoesOn)
{
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a total below the header", Header(3, 0, 0) + std::string(6000, 'x')},
        {"a total beyond the largest body", Header(20 + 9000, 1, 1) + std::string(9000, 'x')},
        {"lengths beyond the body", Header(20 + 8, 4000, 4000) + std::string(8, 'x')},
        {"lengths that wrap around", Header(20 + 8, 0xfffffffeu, 4) + std::string(8, 'x')},
        {"a body without its NULs", Header(20 + 8, 2, 2) + std::string(8, 'x')},
        {"a header cut short", Header(40, 1, 1).substr(0, 7)},
    };
    WhileServing([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SocketHandle socket = Connect(port);
            (void)SocketSend(socket.Get(), c.bytes.data(), int64_t(c.bytes.size()));
            std::string page;
            EXPECT_FALSE(ReceiveReply(socket.Get(), page)) << "no page for a broken frame: the connection ends";
            EXPECT_NE(Ask(port, "version").find("VEK program info"), std::string::npos);
        }
    });
}

// Regression: any local process that reached the port was taken for the gateway, so a frame naming
// a single-sign-on name logged in without a password.
TEST_F(WebServiceTest, OnlyRequestsProvenWithTheSecretAreAnswered)
{
    const std::string proven = ProvenFrame("client-42", "version", "gateway=\"/vek.cgi\"");
    std::string extended;
    AppendGatewayProof(extended, TestSecret().secret, "client-42", "version");
    extended += " shib-name=\"anna\"";
    struct Case {
        const char* what;
        std::string frame;
    } cases[] = {
        {"no proof", EncodeRequestFrame("client-42", "version", "shib-name=\"anna\"")},
        {"another secret", EncodeProvenRequestFrame(std::string(64, 'f'), "client-42", "version", "")},
        {"a name added after the proof", EncodeRequestFrame("client-42", "version", extended)},
    };
    // Turned away by the listener's thread itself: this thread runs no loop meanwhile, so none of these
    // requests can reach the dispatcher.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SocketHandle socket = Connect(port);
        ASSERT_EQ(SocketSend(socket.Get(), c.frame.data(), int64_t(c.frame.size())), int64_t(c.frame.size()));
        std::string page;
        ASSERT_TRUE(ReceiveReply(socket.Get(), page));
        EXPECT_NE(page.find("did not come from the gateway"), std::string::npos) << page;
        EXPECT_EQ(page.find("VEK program info"), std::string::npos);
        // Nothing more is read from such a connection.
        (void)SocketSend(socket.Get(), proven.data(), int64_t(proven.size()));
        EXPECT_FALSE(ReceiveReply(socket.Get(), page));
    }
    WhileServing([this] { EXPECT_NE(Ask(port, "version").find("VEK program info"), std::string::npos); });
}

TEST_F(WebServiceTest, AnAddressOpenToTheNetworkAndAnExposedSecretAreReported)
{
    MessageCatcher catcher;
    Settings().webAddress = "0.0.0.0";
    ASSERT_TRUE(RestartWebService());
    EXPECT_EQ(catcher.Code(), message::kWebServiceOpen);
    EXPECT_TRUE(IsWebServiceOpenToNetwork());
    Settings().webAddress = "127.0.0.1";
    ASSERT_TRUE(RestartWebService());
    EXPECT_FALSE(IsWebServiceOpenToNetwork());

    // A secret others may read is no secret: the service does not start on it.
    StopWebService();
    ASSERT_EQ(chmod(TestSecret().path.c_str(), 0644), 0);
    EXPECT_FALSE(RestartWebService());
    EXPECT_EQ(catcher.Code(), message::kWebSecretUnusable);
    EXPECT_FALSE(IsWebServiceRunning());
    ASSERT_EQ(chmod(TestSecret().path.c_str(), 0600), 0);
}

// Regression: without a receive timeout one connection that never sent anything kept every other
// request waiting for ever.
TEST_F(WebServiceTest, IdleConnectionsTimeOut)
{
    WhileServing([this] {
        std::vector<SocketHandle> idle;
        for (int32_t i = 0; i < 2; ++i)
            idle.push_back(Connect(port));
        EXPECT_NE(Ask(port, "version").find("VEK program info"), std::string::npos);
        char byte = 0;
        EXPECT_EQ(SocketReceive(idle[0].Get(), &byte, 1), 0) << "the service closed the idle connection";
    });
}

TEST_F(WebServiceTest, ThousandsOfRapidConnectionsLeaveItAnswering)
{
    WhileServing([this] {
        for (int32_t i = 0; i < 10000; ++i) {
            SocketHandle socket(CreateSocket());
            // A connect the system drops must not hold the flood up for its retries.
            (void)SetSocketSendTimeout(socket.Get(), 100);
            (void)ConnectToHost(socket.Get(), "127.0.0.1", port);
        }
        EXPECT_NE(Ask(port, "version").find("VEK program info"), std::string::npos);
    });
}

// Regression: requests were answered on the listener's thread while the main thread ran its idle work
// and actions, and the two touched the same bases and windows. A request that comes while an action
// is alive (here one waiting, as for an alert) is answered once the action has ended, on this thread.
TEST_F(WebServiceTest, RequestsWaitForTheRunningActionToEnd)
{
    static std::atomic<bool> actionAlive{false};
    static std::atomic<bool> answerSeenAlive{false};
    actionAlive.store(true);
    answerSeenAlive.store(false);
    CooperativeThreadId action = NewCooperativeThread([](void*) {
        SuspendCurrentThread();
        actionAlive.store(false);
    }, nullptr);
    ASSERT_NE(action, 0u);
    SwitchToThread(action);
    std::atomic<bool> asked{false};
    WhileServing([&] {
        std::thread release([&] {
            // Whatever the client waits meanwhile, its answer must not come while the action lives.
            while (!asked.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            PostToMainThread([action] { MakeThreadReady(action); });
        });
        asked.store(true);
        EXPECT_NE(Ask(port, "version").find("VEK program info"), std::string::npos);
        answerSeenAlive.store(actionAlive.load());
        release.join();
    });
    EXPECT_FALSE(actionAlive.load());
    EXPECT_FALSE(answerSeenAlive.load()) << "answered inside the action";
}

// Regression: a failed bind was reported as a running service, and ports above 65535 were taken.
TEST(WebServiceControl, TheCommandStartsAndStopsItAndRefusesWhatItCannotUse)
{
    (void)TestSecret();
    Settings() = ProgramSettings();
    Base base(FilePath(), 1);
    // A port that another socket holds cannot be listened on.
    SocketHandle holder(OpenListenSocketOn("127.0.0.1", 0));
    ASSERT_TRUE(holder.IsValid());
    int32_t taken = SocketLocalPort(holder.Get());
    MessageCatcher catcher;
    RunCommandText(base, "webvekserver -start -port " + std::to_string(taken));
    EXPECT_EQ(catcher.Code(), message::kWebServiceNotListening);
    EXPECT_TRUE(IsWebServiceEnabled());
    EXPECT_FALSE(IsWebServiceRunning());
    holder.Reset();

    // A port the service may not use is refused by the command's reader, on every road.
    RunCommandText(base, "webvekserver -port 70000");
    EXPECT_EQ(catcher.Code(), message::kCommandWordRefused);
    EXPECT_EQ(Settings().webPort, taken) << "the port before is kept";
    RunCommandText(base, "webvekserver -start -port 80");
    EXPECT_EQ(catcher.Code(), message::kCommandWordRefused);
    EXPECT_EQ(Settings().webPort, taken);
    RunCommandText(base, "webvekserver -port eighty");
    EXPECT_EQ(catcher.Code(), message::kCommandWordRefused);
    EXPECT_EQ(Settings().webPort, taken);

    // Now free, the port is taken by a restart; the service listens on loopback only.
    RunCommandText(base, "webvekserver -start");
    ASSERT_TRUE(IsWebServiceRunning());
    EXPECT_EQ(WebServicePort(), taken);
    WhileServing([taken] { EXPECT_NE(Ask(taken, "version").find("VEK program info"), std::string::npos); });

    // Stopping wakes the listener in its accept and frees the port at once.
    RunCommandText(base, "webvekserver -stop");
    EXPECT_FALSE(IsWebServiceEnabled());
    EXPECT_FALSE(IsWebServiceRunning());
    SocketHandle again(OpenListenSocketOn("127.0.0.1", taken));
    int32_t tries = 0;
    while (!again.IsValid() && ++tries < 100) {
        usleep(10000);
        again.Reset(OpenListenSocketOn("127.0.0.1", taken));
    }
    EXPECT_TRUE(again.IsValid()) << "the stopped listener's port is free";
    Settings() = ProgramSettings();
}

}  // namespace
}  // namespace vek
