// GatewayListener: the web service's thread that accepts gateway connections and moves their frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/web/GatewayFrame.h"

namespace vek {

// Ports the web service may listen on, wherever a port is read (the command "webvekserver", the
// preferences). Below 81 are the ports of well-known services.
constexpr int32_t kLowestWebPort = 81;
constexpr int32_t kHighestWebPort = 65535;

// A request frame received whole, with the connection it came on.
struct GatewayRequest {
    uint64_t connection = 0;
    std::string clientId;
    std::string query;
    std::string environment;
};

// What one connection may hold of the listener. Time is counted per frame as a whole, never per
// receive: a frame sent a byte at a time ends with its deadline like a silent one.
struct GatewayLimits {
    // For a whole request frame, from when the connection was accepted or its last reply went out.
    int32_t frameDeadlineMs = 2000;
    // For a whole reply frame, from when it was handed over.
    int32_t sendDeadlineMs = 10000;
    // Connections served at once. A connection beyond them takes the place of the one that has waited
    // longest for its frame; when every one has a request in hand, the newcomer is closed. The program
    // keeps the requests its clients have in hand together well below it, so that there is always
    // room for a newcomer's frame.
    int32_t maxConnections = 512;
    // What the system may hold of a connection's reply on its way (doubled by the system): the rest
    // waits here, where Reply tells how much it left, so that the program can count a client's
    // bytes on their way. Left to grow, the system held some 4 MB of every connection, unseen.
    int32_t sendBufferBytes = 256 << 10;
};

// Serves every gateway connection at once on one thread of its own (poll over the listening socket,
// the connections and a wake-up line), and touches no program data: a complete request goes to the
// sink, which must only hand it on; its page comes back through Reply. Each
// connection has at most one request in hand at a time and is read no further until its reply went
// out, so it holds one frame of bytes at most. A broken frame, a missed deadline or a connection
// error closes that connection alone.
//
// Every request must carry the gateway's proof of the secret (GatewayProof.h), which is taken off its
// environment before the sink sees it. A process that does not know the secret is not the gateway,
// whatever client id or single-sign-on name it names: its request never reaches the sink, this thread
// answers it with kUnprovenRequestPage, and its connection closes once that page went out.
class GatewayListener {
public:
    using RequestSink = std::function<void(GatewayRequest&&)>;
    // Called on the listener's thread, without any lock of the listener's, when the rest of a page
    // that Reply could not send at once has gone out, or will never go (its connection closed).
    using DeliveredSink = std::function<void(uint64_t connection)>;

    // Takes the listening socket; it is closed when the listener goes. `secret` is the one requests
    // are proven with.
    GatewayListener(int32_t listenSocket, GatewayLimits limits, std::string secret, RequestSink sink,
                    DeliveredSink delivered = {});
    ~GatewayListener();
    GatewayListener(const GatewayListener&) = delete;
    GatewayListener& operator=(const GatewayListener&) = delete;

    // Starts the thread; false when no thread or wake-up line could be had (nothing runs then).
    [[nodiscard]] bool Start();
    // Ends the thread and waits for it: every connection is closed, answered or not. The sink is not
    // called once Stop returned.
    void Stop();
    // The page of a request, from any thread: sent at once as far as the socket takes it, the rest by
    // the listener's thread. No lock of the listener's is held while it sends, and a page sent whole
    // does not wake the listener's thread. An empty page closes the connection unanswered. Dropped
    // when the listener has ended meanwhile. The answer is the count of the page's bytes left to the
    // listener's thread, whose going out (or loss) the delivered sink tells; 0 when none was left.
    // `status` goes in the reply's status word, and a device mark that IsDeviceMarkText takes after the
    // page (GatewayFrame.h).
    size_t Reply(uint64_t connection, std::string_view page, uint32_t status = kReplyStatusOk,
                 std::string_view mark = {});
    // True when the peer of a connection whose request is being answered has hung up (the gateway ended,
    // as it does when its browser went away): its page would reach nobody. From any thread.
    bool PeerGone(uint64_t connection) const;
    // True once the thread ended (stopped, or its listening socket failed).
    bool Ended() const;
    // The port of the listening socket.
    int32_t Port() const;
    // Connections open now (for tests).
    int32_t OpenConnections() const;

private:
    struct Shared;
    std::unique_ptr<Shared> shared;
};

}  // namespace vek
