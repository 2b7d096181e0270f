// Tests of Sockets and ProcessLauncher: listening, a loopback exchange, and opening URLs.
#include "platform/web/Sockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

#include "TestFolder.h"
#include "foundation/strings/String.h"
#include "platform/ProcessLauncher.h"

namespace vek {
namespace {

// A port that was free a moment ago.
int32_t FreePort()
{
    // The address is zeroed, so the bind asks for port 0 on loopback and the kernel picks a free
    // port. The probe closes when its handle leaves scope, so another program could take the port
    // before the caller listens on it.
    SocketHandle probe(CreateSocket());
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return -1;
    socklen_t size = sizeof address;
    // getsockname reads back the port the kernel chose, in network byte order, which ntohs turns
    // into a host number.
    getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

TEST(SocketsTest, LoopbackExchangeOfALargeBufferInPieces)
{
    int32_t port = FreePort();
    SocketHandle listener(OpenListenSocket(port));
    ASSERT_TRUE(listener.IsValid());

    // 8 MiB filled from a pattern that mixes high and low index bits, so a piece that is lost,
    // repeated or out of order fails the comparison.
    std::vector<char> sent(8 << 20);
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>((i * 131) ^ (i >> 11));
    std::vector<char> echoed(sent.size());
    // This stays -1 unless the client reaches its final receive. A failed connect or send makes
    // the thread return early, so the last checks fail instead of hanging.
    int64_t echoedCount = -1;
    std::thread client([&] {
        SocketHandle socket(CreateSocket());
        if (ConnectToHost(socket.Get(), "127.0.0.1", port) != 1)
            return;
        // Sent in uneven pieces; each send goes out whole.
        size_t at = 0;
        // Piece sizes grow as 1, 10, 37, 118, and so on (piece * 3 + 7), and the last piece is
        // clipped to what is left.
        for (size_t piece = 1; at < sent.size(); piece = piece * 3 + 7) {
            size_t n = std::min(piece, sent.size() - at);
            if (SocketSend(socket.Get(), sent.data() + at, static_cast<int64_t>(n)) != static_cast<int64_t>(n))
                return;
            at += n;
        }
        // Half-closing the write side gives the server's SocketReceiveAll an end of stream. The
        // client can still read the echo afterwards.
        shutdown(socket.Get(), SHUT_WR);
        echoedCount = SocketReceiveAll(socket.Get(), echoed.data(), static_cast<int64_t>(echoed.size()));
    });

    String clientAddress;
    // Set to a non-empty value first, so the check shows that AcceptConnection overwrites the
    // address and does not leave the old text.
    clientAddress.AssignCStr("stale");
    SocketHandle connection(AcceptConnection(listener.Get(), &clientAddress));
    ASSERT_TRUE(connection.IsValid());
    EXPECT_STREQ(clientAddress.CStr(), "127.0.0.1");
    // The receive timeout bounds the wait if the client stalls. A result of 1 means it was set.
    ASSERT_EQ(SetSocketReceiveTimeout(connection.Get(), 20000), 1);
    // Ten bytes larger than what was sent, so the receive can only end at end of stream and never
    // by filling the buffer.
    std::vector<char> received(sent.size() + 10);
    int64_t total = SocketReceiveAll(connection.Get(), received.data(), static_cast<int64_t>(received.size()));
    ASSERT_EQ(total, static_cast<int64_t>(sent.size()));  // short only because the client stopped sending
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), received.begin()));
    EXPECT_EQ(SocketSend(connection.Get(), received.data(), total), total);
    // Closing the connection ends the echo stream, so the client's receive returns. The join after
    // it makes sure echoedCount is read only once the thread has written it.
    connection.Reset();
    client.join();
    EXPECT_EQ(echoedCount, static_cast<int64_t>(sent.size()));
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), echoed.begin()));
}

TEST(SocketsTest, ListeningPortsAndFailures)
{
    int32_t port = FreePort();
    // This is a raw descriptor rather than a handle, so it is closed by hand below.
    int32_t first = OpenListenSocket(port);
    ASSERT_GE(first, 0);
    // A port another socket listens on is refused, and nothing stays open.
    EXPECT_EQ(OpenListenSocket(port), -1);
    CloseSocket(first);
    // Closed and opened again at once: the address is reused.
    SocketHandle again(OpenListenSocket(port));
    EXPECT_TRUE(again.IsValid());
    // 70000 is above the largest TCP port, 65535, so it is refused.
    EXPECT_EQ(OpenListenSocket(70000), -1);

    SocketHandle socket(CreateSocket());
    // Names under the reserved .invalid domain never resolve. Both an unresolvable host and a null
    // host give 0.
    EXPECT_EQ(ConnectToHost(socket.Get(), "no-such-host.invalid", port), 0);
    EXPECT_EQ(ConnectToHost(socket.Get(), nullptr, port), 0);

    // Accepting without an address buffer, then sending to a peer that has gone: -1, no signal.
    std::thread client([port] {
        SocketHandle peer(CreateSocket());
        // The peer socket closes as the lambda returns, and the join makes sure it has gone before
        // the server starts sending.
        ConnectToHost(peer.Get(), "localhost", port);
    });
    SocketHandle connection(AcceptConnection(again.Get(), nullptr));
    client.join();
    ASSERT_TRUE(connection.IsValid());
    std::vector<char> bytes(1 << 20, 'x');
    int64_t result = 0;
    // The first sends may only fill kernel buffers before the reset comes back, so up to twenty 1
    // MiB sends are tried until one returns -1.
    for (int i = 0; i < 20 && result >= 0; ++i)
        result = SocketSend(connection.Get(), bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(result, -1);
    char byte = 0;
    // A reset peer gives 0 or -1 on receive.
    EXPECT_LE(SocketReceive(connection.Get(), &byte, 1), 0);
}

// The opener is found on PATH; a stand-in records the arguments it was given.
TEST(SocketsTest, OpensUrlsWithoutAShell)
{
    TestFolder folder;
    std::string record = folder.Path("arguments");
    // The script writes each argument it gets in brackets into the record file, so a URL that was
    // split, joined or changed shows up in the text.
    std::string script = folder.Write("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" +
                                                           record + "'\nexit 0\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // The folder's bin goes first on PATH, so its xdg-open is found before any other.
    std::string path = folder.Path("bin") + ":" + (getenv("PATH") ? getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);

    // The URL holds a space and shell characters. The record shows it arrived as one unchanged
    // argument, and the absent file shows that nothing ran its touch part.
    EXPECT_EQ(OpenUrlInBrowser("http://example.invalid/a b?x=1;touch pwned&y=$(id)"), 0);
    EXPECT_EQ(folder.Read("arguments"), "[http://example.invalid/a b?x=1;touch pwned&y=$(id)]");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("pwned")));
    // A URL that starts with a dash, and an empty one, both give a non-zero result.
    EXPECT_NE(OpenUrlInBrowser("--help"), 0);
    EXPECT_NE(OpenUrlInBrowser(""), 0);

    // The opener's exit status comes back as the result.
    folder.Write("bin/xdg-open", "#!/bin/sh\nexit 4\n");
    EXPECT_EQ(OpenUrlInBrowser("http://example.invalid/"), 4);
}

}  // namespace
}  // namespace vek
