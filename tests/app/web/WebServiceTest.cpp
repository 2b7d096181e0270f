// WebServiceTest: the listener started and stopped by the command language, answering well-formed
// requests, and going on answering whatever hostile frames and connections come to it.
#include "app/web/WebService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/Preferences.h"
#include "files/commands/CommandInterpreter.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/ByteSpanReader.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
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
    SocketHandle socket = Connect(port);
    for (const char* query : {"version", "", "version"}) {
        std::string frame = ProvenFrame("client-42", query);
        ASSERT_EQ(SocketSend(socket.Get(), frame.data(), int64_t(frame.size())), int64_t(frame.size()));
        std::string page;
        ASSERT_TRUE(ReceiveReply(socket.Get(), page));
        EXPECT_NE(page.find(*query ? "VEK program info" : "<!-- side panel -->"), std::string::npos) << page;
    }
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SocketHandle socket = Connect(port);
        (void)SocketSend(socket.Get(), c.bytes.data(), int64_t(c.bytes.size()));
        std::string page;
        EXPECT_FALSE(ReceiveReply(socket.Get(), page)) << "no page for a broken frame: the connection ends";
        EXPECT_NE(Ask(port, "version").find("VEK program info"), std::string::npos);
    }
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
    EXPECT_NE(Ask(port, "version").find("VEK program info"), std::string::npos);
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
    std::vector<SocketHandle> idle;
    for (int32_t i = 0; i < 2; ++i)
        idle.push_back(Connect(port));
    // Each idle connection holds the service for one receive timeout at most.
    EXPECT_NE(Ask(port, "version").find("VEK program info"), std::string::npos);
    char byte = 0;
    EXPECT_EQ(SocketReceive(idle[0].Get(), &byte, 1), 0) << "the service closed the idle connection";
}

TEST_F(WebServiceTest, ThousandsOfRapidConnectionsLeaveItAnswering)
{
    for (int32_t i = 0; i < 10000; ++i) {
        SocketHandle socket(CreateSocket());
        // A connect the system drops must not hold the flood up for its retries.
        (void)SetSocketSendTimeout(socket.Get(), 100);
        (void)ConnectToHost(socket.Get(), "127.0.0.1", port);
    }
    EXPECT_NE(Ask(port, "version").find("VEK program info"), std::string::npos);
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

    RunCommandText(base, "webvekserver -port 70000");
    EXPECT_EQ(catcher.Code(), message::kWebPortRefused);
    EXPECT_EQ(Settings().webPort, taken) << "the port before is kept";
    RunCommandText(base, "webvekserver -port eighty");
    EXPECT_EQ(catcher.Code(), message::kCommandWordRefused);
    EXPECT_EQ(Settings().webPort, taken);

    // Now free, the port is taken by a restart; the service listens on loopback only.
    RunCommandText(base, "webvekserver -start");
    ASSERT_TRUE(IsWebServiceRunning());
    EXPECT_EQ(WebServicePort(), taken);
    EXPECT_NE(Ask(taken, "version").find("VEK program info"), std::string::npos);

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
