// Tests of HttpGet against a loopback server: requests, bodies, time-outs and failures.
#include "platform/HttpGet.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "foundation/strings/String.h"

namespace vek {
namespace {

// A server on a loopback port that answers one connection: it reads the request up to its empty line,
// sends the reply (or, when silent, nothing until Release) and closes.
class LoopbackServer {
public:
    enum class Mode { answering, silent };

    // Binds port 0 so the system picks a free loopback port, then reads it back with getsockname.
    // On any failure port stays 0 and no worker starts.
    explicit LoopbackServer(std::string replyBytes, Mode mode = Mode::answering)
        : reply(std::move(replyBytes)), silent(mode == Mode::silent)
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        worker = std::thread([this] { Serve(); });
    }
    // Releases before joining, so a silent Serve blocked in its wait wakes and the join can
    // finish.
    ~LoopbackServer()
    {
        Release();
        if (worker.joinable())
            worker.join();
        close(listener);
    }

    // A silent server closes the connection now.
    void Release()
    {
        // Sets released under the mutex so Serve's predicate wait cannot miss the change between
        // its check and its sleep.
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        wake.notify_all();
    }

    int port = 0;
    // Written only by the worker. Tests read it after HttpGet returns, which is safe because Serve
    // finishes reading the request before it sends the reply.
    std::string request;

private:
    void Serve()
    {
        int connection = accept(listener, nullptr, nullptr);
        if (connection < 0)
            return;
        char chunk[512];
        // Reads until the blank line that ends the headers, or until the peer closes or fails.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t got = recv(connection, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            request.append(chunk, size_t(got));
        }
        if (silent) {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return released; });
        } else {
            (void)send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        // Closing marks the end of the reply for the client.
        close(connection);
    }

    std::string reply;
    bool silent;
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    int listener = -1;
    std::thread worker;
};

TEST(HttpGetTest, FetchesTheBodyAndSendsTheRequest)
{
    LoopbackServer server("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nthe body\r\nline two");
    ASSERT_NE(server.port, 0);
    String result;
    std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/a/b?x=1";
    HttpGet(result, url.c_str());
    EXPECT_STREQ(result.CStr(), "the body\r\nline two");
    // The request line keeps the path and query, and the host line carries the host without its
    // port.
    EXPECT_EQ(server.request, "GET /a/b?x=1 HTTP/1.0\r\nHOST: 127.0.0.1\r\n"
                              "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2)\r\n\r\n");
}

TEST(HttpGetTest, AnAnswerWithoutEmptyLineComesWhole)
{
    // Has no blank line between headers and body, so the whole reply is expected back as the body.
    LoopbackServer server("no headers at all\r\n");
    String result;
    std::string url = "127.0.0.1:" + std::to_string(server.port) + "/";
    HttpGet(result, url.c_str());
    EXPECT_STREQ(result.CStr(), "no headers at all\r\n");
}

TEST(HttpGetTest, ALongAnswerIsCutAtTheStringCap)
{
    std::string body(100000, 'b');
    LoopbackServer server("HTTP/1.0 200 OK\r\n\r\n" + body);
    String result;
    std::string url = "127.0.0.1:" + std::to_string(server.port) + "/big";
    HttpGet(result, url.c_str());
    // The header "HTTP/1.0 200 OK" plus two line ends is 15 + 4 = 19 bytes. The expectation means
    // the reply is capped at kGrowthLimit before those 19 bytes are taken off.
    EXPECT_EQ(result.Length(), String::kGrowthLimit - 19);
}

TEST(HttpGetTest, FailuresGiveAnEmptyResult)
{
    // A port nobody listens on: taken and given back.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(probe);
    String result;
    // A non-empty start value shows that a failed HttpGet clears the result rather than leaving it
    // as it was.
    result.AssignCStr("stale");
    HttpGet(result, ("127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/").c_str());
    EXPECT_STREQ(result.CStr(), "");
    SocketHttpTransport transport;
    EXPECT_FALSE(transport.Connect("127.0.0.1", ntohs(address.sin_port)));
    result.AssignCStr("stale");
    // Contains a space in the host, so it fails before any connection is attempted.
    HttpGet(result, "http://bad host/");
    EXPECT_STREQ(result.CStr(), "");
}

// The server keeps the connection open and silent until the request has returned, so the request
// can only return by its own time-out; no clock is read, which a loaded machine would make late.
TEST(HttpGetTest, ASilentServerTimesOut)
{
    LoopbackServer server("", LoopbackServer::Mode::silent);
    SocketHttpTransport transport(200);
    String result;
    result.AssignCStr("stale");
    HttpGet(result, ("127.0.0.1:" + std::to_string(server.port) + "/").c_str(), transport);
    server.Release();
    EXPECT_STREQ(result.CStr(), "");
}

TEST(HttpGetTest, RequestsFromUrls)
{
    struct Case {
        const char* url;
        bool usable;
        const char* host;
        int32_t port;
        const char* requestLine;
    };
    // A missing port means 80, and a bare host is used as the request target itself. Ports 0 and
    // 65536, an empty port, non-digits, and a space or line break in the path (which would start a
    // new header line) are all refused.
    const Case cases[] = {
        {"http://host:8080/a/b?x=1", true, "host", 8080, "GET /a/b?x=1 HTTP/1.0"},
        {"host", true, "host", 80, "GET host HTTP/1.0"},
        {"HTTP://example.org/", true, "example.org", 80, "GET / HTTP/1.0"},
        {"//h:1/", true, "h", 1, "GET / HTTP/1.0"},
        {"h:65536/", false, "", 80, ""},
        {"h:0/", false, "", 80, ""},
        {"h:/x", false, "", 80, ""},
        {"h:8x/", false, "", 80, ""},
        {"h/a b", false, "", 80, ""},
        {"h/a\r\nX-Injected: 1", false, "", 80, ""},
        {"http://", false, "", 80, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        String request;
        String host;
        // Starts at -1 so a port that BuildHttpGetRequest never set cannot pass for 80 by
        // accident.
        int32_t port = -1;
        EXPECT_EQ(BuildHttpGetRequest(c.url, request, host, port), c.usable);
        if (!c.usable)
            continue;
        EXPECT_STREQ(host.CStr(), c.host);
        EXPECT_EQ(port, c.port);
        // rfind anchored at 0 tests for a prefix: the request must begin with the request line
        // followed by the host line.
        EXPECT_EQ(std::string(request.CStr()).rfind(std::string(c.requestLine) + "\r\nHOST: " + c.host + "\r\n", 0), 0u);
    }
    String header;
    AppendHeaderLine(header, "Name", "value");
    EXPECT_STREQ(header.CStr(), "Name: value\r\n");
}

}  // namespace
}  // namespace vek
