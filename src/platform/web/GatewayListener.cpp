// GatewayListener: the poll loop over the listening socket, the connections and the wake-up line.
#include "platform/web/GatewayListener.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/web/GatewayFrame.h"
#include "platform/web/GatewayProof.h"
#include "platform/web/Sockets.h"

namespace vek {

namespace {

using SteadyClock = std::chrono::steady_clock;

// After an accept error that passes (no descriptors or memory for a moment, in a flood of
// connections) the listening socket rests this long, so that poll does not spin on it.
constexpr int32_t kAcceptRestMs = 10;
// Connections taken in one turn, so that a flood of them cannot starve those already open.
constexpr int32_t kAcceptsPerTurn = 16;

// Errors of accept that pass: the connection went away before it was taken, or the process ran out
// of descriptors or memory for a moment.
bool AcceptErrorPasses(int error)
{
    return error == ECONNABORTED || error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM ||
           error == EPROTO || error == EPERM;
}

struct Connection {
    enum class Phase { Reading, Answering, Sending };

    Connection(uint64_t id, int32_t socket, SteadyClock::time_point deadline)
        : id(id), socket(socket), request(std::make_unique<ReceivedRequest>()), frame(*request), deadline(deadline)
    {
    }

    uint64_t id;
    SocketHandle socket;
    // Held apart: the assembler refers to it, and a connection moves within the list.
    std::unique_ptr<ReceivedRequest> request;
    RequestFrameAssembler frame;
    Phase phase = Phase::Reading;
    std::string reply;
    size_t sent = 0;
    SteadyClock::time_point deadline;
    bool closed = false;
    // The peer hung up while its request was being answered: closed once the answer is handed back.
    bool peerGone = false;
    // Its request was not proven: closed once the unproven page went out.
    bool closeAfterReply = false;
};

// A reply as Reply handed it over: what it could not send at once, or that the connection must close.
struct HandedReply {
    uint64_t connection = 0;
    std::string rest;
    bool close = false;
    // When the program answered: the connection's wait for its next frame runs from there, not from
    // when the listener's thread got round to the reply.
    SteadyClock::time_point handedAt;
};

}  // namespace

struct GatewayListener::Shared {
    GatewayLimits limits;
    std::string secret;
    RequestSink sink;
    SocketHandle listenSocket;
    int32_t port = 0;
    // The thread sleeps in poll; a byte on this line wakes it for replies or to stop.
    SocketHandle wakeSend;
    SocketHandle wakeReceive;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::atomic<int32_t> openConnections{0};
    // Under mutex. The sockets of the connections whose request is being answered: Reply sends on
    // them itself, so that the page does not wait for this thread to wake. The thread closes none of
    // them until their reply is handed back or it ends, and then only under the mutex with `stop` set.
    std::mutex mutex;
    std::unordered_map<uint64_t, int32_t> answering;
    std::vector<HandedReply> replies;
    bool wakePending = false;

    // The thread's own.
    std::vector<std::unique_ptr<Connection>> connections;
    uint64_t nextConnectionId = 1;
    SteadyClock::time_point acceptRestUntil;

    void Wake();
    void Run();
    void TakeReplies(SteadyClock::time_point now);
    void AcceptConnections(SteadyClock::time_point now);
    bool MakeRoom(SteadyClock::time_point now);
    void ReadFrom(Connection& connection, SteadyClock::time_point now);
    void StartReply(Connection& connection, std::string frame, SteadyClock::time_point now);
    void SendTo(Connection& connection, SteadyClock::time_point now);
    int PollTimeout(SteadyClock::time_point now) const;
};

void GatewayListener::Shared::Wake()
{
    {
        std::lock_guard lock(mutex);
        if (wakePending)
            return;
        wakePending = true;
    }
    const char byte = 1;
    (void)SocketSendNow(wakeSend.Get(), &byte, 1);
}

void GatewayListener::Shared::TakeReplies(SteadyClock::time_point now)
{
    // Drained before the replies are taken: a reply handed over after the taking sends a new byte.
    char drain[64];
    while (SocketReceiveNow(wakeReceive.Get(), drain, sizeof drain) > 0) {
    }
    std::vector<HandedReply> taken;
    {
        std::lock_guard lock(mutex);
        taken.swap(replies);
        wakePending = false;
    }
    for (HandedReply& handed : taken) {
        const uint64_t id = handed.connection;
        auto found = std::find_if(connections.begin(), connections.end(), [id](const auto& c) { return c->id == id; });
        if (found == connections.end())
            continue;
        Connection& connection = **found;
        if (handed.close || connection.peerGone) {
            connection.closed = true;
            continue;
        }
        StartReply(connection, std::move(handed.rest), std::min(now, handed.handedAt));
    }
}

void GatewayListener::Shared::StartReply(Connection& connection, std::string frame, SteadyClock::time_point now)
{
    connection.reply = std::move(frame);
    connection.sent = 0;
    connection.phase = Connection::Phase::Sending;
    connection.deadline = now + std::chrono::milliseconds(limits.sendDeadlineMs);
    SendTo(connection, now);
}

bool GatewayListener::Shared::MakeRoom(SteadyClock::time_point now)
{
    if (int32_t(connections.size()) < limits.maxConnections)
        return true;
    // A connection whose answer the program has handed over already waits for its next frame, though
    // this thread has not taken the answer yet: take it, so it is weighed as waiting.
    TakeReplies(now);
    Connection* oldest = nullptr;
    for (auto& connection : connections) {
        if (connection->phase == Connection::Phase::Reading && !connection->closed &&
            (!oldest || connection->deadline < oldest->deadline))
            oldest = connection.get();
    }
    if (!oldest)
        return false;
    oldest->closed = true;
    connections.erase(std::find_if(connections.begin(), connections.end(),
                                   [oldest](const auto& c) { return c.get() == oldest; }));
    return true;
}

void GatewayListener::Shared::AcceptConnections(SteadyClock::time_point now)
{
    for (int32_t i = 0; i < kAcceptsPerTurn; ++i) {
        const int32_t accepted = AcceptConnection(listenSocket.Get(), nullptr);
        if (accepted < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            if (AcceptErrorPasses(errno)) {
                acceptRestUntil = now + std::chrono::milliseconds(kAcceptRestMs);
                return;
            }
            stop.store(true);  // the listening socket itself failed
            return;
        }
        SocketHandle socket(accepted);
        if (!MakeRoom(now))
            continue;  // every connection has a request in hand: the newcomer is closed
        connections.push_back(std::make_unique<Connection>(nextConnectionId++, socket.Release(),
                                                           now + std::chrono::milliseconds(limits.frameDeadlineMs)));
        // A gateway sends its frame as soon as it is connected: it is usually there already.
        ReadFrom(*connections.back(), now);
    }
}

void GatewayListener::Shared::ReadFrom(Connection& connection, SteadyClock::time_point now)
{
    while (connection.phase == Connection::Phase::Reading) {
        std::span<char> room = connection.frame.Room();
        const int64_t received = SocketReceiveNow(connection.socket.Get(), room.data(), int64_t(room.size()));
        if (received == kSocketWouldWait)
            return;
        if (received <= 0) {
            connection.closed = true;  // the peer closed, or the connection broke
            return;
        }
        switch (connection.frame.Received(size_t(received))) {
        case RequestFrameAssembler::Step::NeedMore: break;
        case RequestFrameAssembler::Step::Broken: connection.closed = true; return;
        case RequestFrameAssembler::Step::Whole: {
            RequestTexts& texts = connection.request->texts;
            if (!TakeGatewayProof(texts, secret)) {
                connection.frame.Reset();
                connection.closeAfterReply = true;
                StartReply(connection, EncodeReplyFrame(kUnprovenRequestPage), now);
                return;
            }
            GatewayRequest request{connection.id, std::string(texts.clientId), std::string(texts.query),
                                   std::string(texts.environment)};
            connection.phase = Connection::Phase::Answering;
            connection.frame.Reset();
            {
                std::lock_guard lock(mutex);
                answering.emplace(connection.id, connection.socket.Get());
            }
            sink(std::move(request));
            return;
        }
        }
    }
}

void GatewayListener::Shared::SendTo(Connection& connection, SteadyClock::time_point now)
{
    while (connection.sent < connection.reply.size()) {
        const int64_t sent = SocketSendNow(connection.socket.Get(), connection.reply.data() + connection.sent,
                                           int64_t(connection.reply.size() - connection.sent));
        if (sent == kSocketWouldWait)
            return;
        if (sent < 0) {
            connection.closed = true;
            return;
        }
        connection.sent += size_t(sent);
    }
    std::string().swap(connection.reply);
    connection.sent = 0;
    if (connection.closeAfterReply) {
        connection.closed = true;
        return;
    }
    connection.phase = Connection::Phase::Reading;
    connection.deadline = now + std::chrono::milliseconds(limits.frameDeadlineMs);
}

int GatewayListener::Shared::PollTimeout(SteadyClock::time_point now) const
{
    SteadyClock::time_point wake = SteadyClock::time_point::max();
    for (const auto& connection : connections) {
        if (connection->phase != Connection::Phase::Answering)
            wake = std::min(wake, connection->deadline);
    }
    if (acceptRestUntil > now)
        wake = std::min(wake, acceptRestUntil);
    if (wake == SteadyClock::time_point::max())
        return -1;
    if (wake <= now)
        return 0;
    // Rounded up: waking a moment early would only make another turn.
    return int(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count());
}

void GatewayListener::Shared::Run()
{
    std::vector<pollfd> entries;
    while (!stop.load()) {
        SteadyClock::time_point now = SteadyClock::now();
        const bool listening = acceptRestUntil <= now;
        entries.clear();
        entries.push_back({wakeReceive.Get(), POLLIN, 0});
        entries.push_back({listening ? listenSocket.Get() : -1, POLLIN, 0});
        for (const auto& connection : connections) {
            short events = 0;
            if (connection->phase == Connection::Phase::Reading)
                events = POLLIN;
            else if (connection->phase == Connection::Phase::Sending)
                events = POLLOUT;
            // A peer gone while its answer is made would report its hang-up at every turn.
            entries.push_back({connection->peerGone ? -1 : connection->socket.Get(), events, 0});
        }
        const int ready = poll(entries.data(), entries.size(), PollTimeout(now));
        if (ready < 0 && errno != EINTR)
            break;
        if (stop.load())
            break;
        now = SteadyClock::now();
        // The connections polled are the first entries.size() - 2 of the list; accepting below only
        // appends, and nothing is removed before the sweep at the end.
        const size_t polled = entries.size() - 2;
        for (size_t i = 0; i < polled && ready > 0; ++i) {
            Connection& connection = *connections[i];
            const short revents = entries[i + 2].revents;
            if (revents == 0 || connection.closed)
                continue;
            if (connection.phase == Connection::Phase::Answering)
                connection.peerGone = true;  // its socket stays open for Reply until the answer is back
            else if (revents & (POLLERR | POLLNVAL))
                connection.closed = true;
            else if (connection.phase == Connection::Phase::Reading)
                ReadFrom(connection, now);
            else
                SendTo(connection, now);
        }
        if (entries[0].revents != 0)
            TakeReplies(now);
        if (listening && entries[1].revents != 0)
            AcceptConnections(now);
        for (auto& connection : connections) {
            if (connection->phase != Connection::Phase::Answering && connection->deadline <= now)
                connection->closed = true;
        }
        std::erase_if(connections, [](const auto& c) { return c->closed; });
        openConnections.store(int32_t(connections.size()));
    }
    {
        std::lock_guard lock(mutex);
        stop.store(true);
        answering.clear();
        connections.clear();
    }
    openConnections.store(0);
    listenSocket.Reset();
    ended.store(true);
}

GatewayListener::GatewayListener(int32_t listenSocket, GatewayLimits limits, std::string secret, RequestSink sink)
    : shared(std::make_unique<Shared>())
{
    shared->limits = limits;
    shared->secret = std::move(secret);
    shared->sink = std::move(sink);
    shared->listenSocket.Reset(listenSocket);
    shared->port = SocketLocalPort(listenSocket);
}

GatewayListener::~GatewayListener() { Stop(); }

bool GatewayListener::Start()
{
    Shared& s = *shared;
    if (s.thread.joinable() || !s.listenSocket.IsValid() || SetSocketNonBlocking(s.listenSocket.Get()) != 1 ||
        !OpenSocketPair(s.wakeSend, s.wakeReceive))
        return false;
    try {
        s.thread = std::thread([&s] { s.Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void GatewayListener::Stop()
{
    Shared& s = *shared;
    if (!s.thread.joinable())
        return;
    s.stop.store(true);
    const char byte = 1;
    (void)SocketSendNow(s.wakeSend.Get(), &byte, 1);
    s.thread.join();
}

void GatewayListener::Reply(uint64_t connection, std::string_view page)
{
    Shared& s = *shared;
    HandedReply handed{connection, page.empty() ? std::string() : EncodeReplyFrame(page), false, SteadyClock::now()};
    handed.close = handed.rest.empty();
    {
        std::lock_guard lock(s.mutex);
        auto found = s.answering.find(connection);
        if (s.stop.load() || found == s.answering.end())
            return;  // the listener has ended
        const int32_t socket = found->second;
        s.answering.erase(found);
        // As much as the socket takes now; the listener's thread sends the rest.
        if (!handed.close) {
            const int64_t sent = SocketSendNow(socket, handed.rest.data(), int64_t(handed.rest.size()));
            if (sent < 0)
                handed.close = true;
            else if (sent != kSocketWouldWait)
                handed.rest.erase(0, size_t(sent));
        }
        s.replies.push_back(std::move(handed));
    }
    s.Wake();
}

bool GatewayListener::Ended() const { return shared->ended.load() || !shared->thread.joinable(); }

int32_t GatewayListener::Port() const { return shared->port; }

int32_t GatewayListener::OpenConnections() const { return shared->openConnections.load(); }

}  // namespace vek
