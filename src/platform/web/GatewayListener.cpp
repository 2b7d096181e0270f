// GatewayListener: the poll loop over the listening socket, the connections and the wake-up line.
#include "platform/web/GatewayListener.h"

#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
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
// After a turn that found something to do, the thread looks again without sleeping for this long
// before it blocks in poll: a gateway's next connection usually follows within tens of
// microseconds, and a core woken from sleep takes longer than that to take it. Bounded, so that an
// idle service costs no processor time.
constexpr auto kBusyPollWindow = std::chrono::microseconds(150);

// Errors of accept that pass: the connection went away before it was taken, or the process ran out
// of descriptors or memory for a moment.
bool AcceptErrorPasses(int error)
{
    return error == ECONNABORTED || error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM ||
           error == EPROTO || error == EPERM;
}

// Descriptors the process keeps for its own files, beside the connections it serves.
constexpr rlim_t kDescriptorsBesideConnections = 256;

// The usual soft limit of 1,024 descriptors is below the connections the service may hold: raise it
// toward the hard limit, which any process may, so that a crowd waits in the listener's places rather
// than in the kernel's queue. Where the hard limit is lower, accept's EMFILE passes as before.
void RaiseDescriptorLimit(int32_t connections)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    rlim_t wanted = rlim_t(std::max(connections, 0)) + kDescriptorsBesideConnections;
    if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max)
        wanted = limit.rlim_max;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        limit.rlim_cur = wanted;
        (void)setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

// Named, not file-local: the listener's shared state holds them, and a type of internal linkage in
// a member of a class with external linkage is an error in waiting (and a warning in a unity build).
namespace gateway_listener {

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
    // Bytes came while its request was being answered (the peer closed, or sent ahead): polled for
    // nothing more until its answer is back, which then wakes this thread.
    bool stirred = false;
    // The peer hung up while its request was being answered: closed once the answer is handed back.
    bool peerGone = false;
    // Its reply is the rest of a page that Reply left: the delivered sink is told when it has gone
    // out or the connection closed.
    bool announceDelivery = false;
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

}  // namespace gateway_listener

struct GatewayListener::Shared {
    using Connection = gateway_listener::Connection;
    using HandedReply = gateway_listener::HandedReply;

    GatewayLimits limits;
    std::string secret;
    RequestSink sink;
    DeliveredSink delivered;
    SocketHandle listenSocket;
    int32_t port = 0;
    // The thread sleeps in poll; a byte on this line wakes it for replies or to stop.
    SocketHandle wakeSend;
    SocketHandle wakeReceive;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::atomic<int32_t> openConnections{0};
    // A connection whose request is being answered, as Reply finds it.
    struct Answering {
        int32_t socket = -1;
        // The thread waits for this answer to serve the connection again: Reply wakes it.
        bool awaited = false;
    };
    // Under mutex. The sockets of the connections whose request is being answered: Reply sends on
    // them itself, so that the page does not wait for this thread to wake. It sends outside the mutex,
    // so that this thread never waits for a send, and counts the sends under way in `sending`. The
    // thread closes none of these sockets until their reply is handed back or it ends, and then only
    // with `stop` set and no send under way. A reply sent whole wakes nobody: the thread takes it at
    // its next turn, which the peer's next frame or its hang-up brings, or at the latest a frame's
    // deadline after the thread last looked.
    std::mutex mutex;
    std::condition_variable sendsDone;
    std::unordered_map<uint64_t, Answering> answering;
    std::vector<HandedReply> replies;
    int32_t sending = 0;
    bool wakePending = false;

    // The thread's own.
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<HandedReply> taken;  // kept for its room: swapped with `replies` at every turn
    uint64_t nextConnectionId = 1;
    SteadyClock::time_point acceptRestUntil;

    void Wake();
    bool WakeNeeded();
    void AnnounceDelivery(Connection& connection);
    void AnnounceDelivery(uint64_t connection);
    void Run();
    int NextPollTimeout(SteadyClock::time_point now, SteadyClock::time_point lastActive) const;
    void TakeReplies(SteadyClock::time_point now);
    bool AwaitReply(const Connection& connection);
    void AcceptConnections(SteadyClock::time_point now);
    bool MakeRoom(SteadyClock::time_point now);
    void ReadFrom(Connection& connection, SteadyClock::time_point now);
    void StartReply(Connection& connection, std::string frame, SteadyClock::time_point now);
    void SendTo(Connection& connection, SteadyClock::time_point now);
    int PollTimeout(SteadyClock::time_point now) const;
};

// Under the mutex: true when the caller must send the wake-up byte (none is on its way yet).
bool GatewayListener::Shared::WakeNeeded()
{
    if (wakePending)
        return false;
    wakePending = true;
    return true;
}

void GatewayListener::Shared::Wake()
{
    const char byte = 1;
    (void)SocketSendNow(wakeSend.Get(), &byte, 1);
}

void GatewayListener::Shared::AnnounceDelivery(uint64_t connection)
{
    if (delivered)
        delivered(connection);
}

void GatewayListener::Shared::AnnounceDelivery(Connection& connection)
{
    if (!connection.announceDelivery)
        return;
    connection.announceDelivery = false;
    AnnounceDelivery(connection.id);
}

void GatewayListener::Shared::TakeReplies(SteadyClock::time_point now)
{
    {
        std::lock_guard lock(mutex);
        if (replies.empty())
            return;
        taken.swap(replies);
    }
    for (HandedReply& handed : taken) {
        const uint64_t id = handed.connection;
        const bool rest = !handed.close && !handed.rest.empty();
        auto found = std::find_if(connections.begin(), connections.end(), [id](const auto& c) { return c->id == id; });
        if (found == connections.end() || handed.close || (*found)->peerGone) {
            if (found != connections.end())
                (*found)->closed = true;
            if (rest)
                AnnounceDelivery(id);  // it will never go out
            continue;
        }
        Connection& connection = **found;
        connection.stirred = false;
        connection.announceDelivery = rest;
        StartReply(connection, std::move(handed.rest), std::min(now, handed.handedAt));
    }
    taken.clear();
}

void GatewayListener::Shared::StartReply(Connection& connection, std::string frame, SteadyClock::time_point now)
{
    connection.reply = std::move(frame);
    connection.sent = 0;
    connection.phase = Connection::Phase::Sending;
    connection.deadline = now + std::chrono::milliseconds(limits.sendDeadlineMs);
    SendTo(connection, now);
}

bool GatewayListener::Shared::AwaitReply(const Connection& connection)
{
    std::lock_guard lock(mutex);
    auto found = answering.find(connection.id);
    if (found == answering.end())
        return false;  // handed back meanwhile: taken at the end of this turn
    found->second.awaited = true;
    return true;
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
        (void)SetSocketSendBuffer(socket.Get(), limits.sendBufferBytes);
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
                answering.emplace(connection.id, Answering{connection.socket.Get(), false});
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
    AnnounceDelivery(connection);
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
        else if (!connection->stirred)
            // Its answer may come back without a wake-up: the wait for its next frame, which runs from
            // then, is looked at by the time it can have run out.
            wake = std::min(wake, now + std::chrono::milliseconds(limits.frameDeadlineMs));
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

// Zero while the last busy turn is recent (the thread polls without sleeping), else the time to the
// next deadline.
int GatewayListener::Shared::NextPollTimeout(SteadyClock::time_point now, SteadyClock::time_point lastActive) const
{
    if (now - lastActive < kBusyPollWindow) {
        std::this_thread::yield();  // a thread that waits for a core meanwhile gets it
        return 0;
    }
    return PollTimeout(now);
}

void GatewayListener::Shared::Run()
{
    std::vector<pollfd> entries;
    SteadyClock::time_point lastActive;
    while (!stop.load()) {
        SteadyClock::time_point now = SteadyClock::now();
        const bool listening = acceptRestUntil <= now;
        entries.clear();
        entries.push_back({wakeReceive.Get(), POLLIN, 0});
        entries.push_back({listening ? listenSocket.Get() : -1, POLLIN, 0});
        for (const auto& connection : connections) {
            short events = 0;
            if (connection->phase == Connection::Phase::Reading ||
                (connection->phase == Connection::Phase::Answering && !connection->stirred))
                events = POLLIN;
            else if (connection->phase == Connection::Phase::Sending)
                events = POLLOUT;
            // A peer gone while its answer is made would report its hang-up at every turn.
            entries.push_back({connection->peerGone ? -1 : connection->socket.Get(), events, 0});
        }
        const int ready = poll(entries.data(), entries.size(), NextPollTimeout(now, lastActive));
        if (ready < 0 && errno != EINTR)
            break;
        if (stop.load())
            break;
        now = SteadyClock::now();
        if (ready > 0)
            lastActive = now;
        if (entries[0].revents != 0) {
            // Drained before the replies are taken: a reply handed over after the taking sends a new byte.
            char drain[64];
            while (SocketReceiveNow(wakeReceive.Get(), drain, sizeof drain) > 0) {
            }
            std::lock_guard lock(mutex);
            wakePending = false;
        }
        // Replies sent whole come back without a wake-up: taken at every turn, before the connections
        // they free are read.
        TakeReplies(now);
        // The connections polled are the first entries.size() - 2 of the list; accepting below only
        // appends, and nothing is removed before the sweep at the end.
        const size_t polled = entries.size() - 2;
        bool handedMeanwhile = false;
        for (size_t i = 0; i < polled && ready > 0; ++i) {
            Connection& connection = *connections[i];
            const short revents = entries[i + 2].revents;
            if (revents == 0 || connection.closed)
                continue;
            if (connection.phase == Connection::Phase::Answering) {
                if (revents & (POLLHUP | POLLERR | POLLNVAL))
                    connection.peerGone = true;  // its socket stays open for Reply until the answer is back
                else if (AwaitReply(connection))
                    connection.stirred = true;
                else
                    handedMeanwhile = true;
            } else if (revents & (POLLERR | POLLNVAL))
                connection.closed = true;
            else if (connection.phase == Connection::Phase::Reading)
                ReadFrom(connection, now);
            else
                SendTo(connection, now);
        }
        if (handedMeanwhile)
            TakeReplies(now);  // the bytes that came are read at the next turn
        if (listening && entries[1].revents != 0)
            AcceptConnections(now);
        for (auto& connection : connections) {
            if (connection->phase != Connection::Phase::Answering && connection->deadline <= now)
                connection->closed = true;
            if (connection->closed)
                AnnounceDelivery(*connection);  // the rest of its page will never go out
        }
        std::erase_if(connections, [](const auto& c) { return c->closed; });
        openConnections.store(int32_t(connections.size()));
    }
    {
        std::unique_lock lock(mutex);
        stop.store(true);
        answering.clear();
        sendsDone.wait(lock, [this] { return sending == 0; });
        connections.clear();
    }
    openConnections.store(0);
    listenSocket.Reset();
    ended.store(true);
}

GatewayListener::GatewayListener(int32_t listenSocket, GatewayLimits limits, std::string secret, RequestSink sink,
                                 DeliveredSink delivered)
    : shared(std::make_unique<Shared>())
{
    shared->limits = limits;
    shared->secret = std::move(secret);
    shared->sink = std::move(sink);
    shared->delivered = std::move(delivered);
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
    RaiseDescriptorLimit(s.limits.maxConnections);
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
    s.Wake();
    s.thread.join();
}

size_t GatewayListener::Reply(uint64_t connection, std::string_view page, uint32_t status, std::string_view mark)
{
    Shared& s = *shared;
    Shared::HandedReply handed{connection, {}, page.empty() || page.size() > size_t(kMaxReplyBody), SteadyClock::now()};
    // A mark follows its page in the frame; it comes only with a login's short page, so the two are
    // joined here rather than sent in a third piece.
    std::string withMark;
    const uint32_t markLength = IsDeviceMarkText(mark) ? uint32_t(mark.size()) : 0;
    if (markLength > 0 && !handed.close) {
        withMark.reserve(page.size() + mark.size());
        withMark.append(page).append(mark);
    }
    const std::string_view body = markLength > 0 && !handed.close ? std::string_view(withMark) : page;
    int32_t socket = -1;
    {
        std::lock_guard lock(s.mutex);
        auto found = s.answering.find(connection);
        if (s.stop.load() || found == s.answering.end())
            return 0;  // the listener has ended
        socket = found->second.socket;
        ++s.sending;
    }
    // As much as the socket takes now, header and page in one send; the listener's thread sends the
    // rest. The socket stays open meanwhile: the thread closes none while a send is under way.
    if (!handed.close) {
        const auto header = EncodeReplyHeader(uint32_t(page.size()), status, markLength);
        const std::string_view head(reinterpret_cast<const char*>(header.data()), header.size());
        const int64_t sent = SocketSendPairNow(socket, head, body);
        if (sent < 0) {
            handed.close = true;
        } else {
            const size_t done = sent == kSocketWouldWait ? 0 : size_t(sent);
            try {
                if (done < head.size())
                    handed.rest.append(head.substr(done)).append(body);
                else if (done < head.size() + body.size())
                    handed.rest.append(body.substr(done - head.size()));
            } catch (const std::bad_alloc&) {
                handed.close = true;  // no room for the rest: the connection ends unanswered
            }
        }
    }
    const size_t left = handed.close ? 0 : handed.rest.size();
    bool wake = false;
    {
        std::lock_guard lock(s.mutex);
        if (--s.sending == 0 && s.stop.load())
            s.sendsDone.notify_all();
        // Still listed while the page went out: the thread may have come to wait for it meanwhile.
        bool awaited = false;
        if (auto found = s.answering.find(connection); found != s.answering.end()) {
            awaited = found->second.awaited;
            s.answering.erase(found);
        }
        // A reply sent whole needs the thread only when it waits for it; the rest, or a connection to
        // close, needs it at once.
        const bool needed = handed.close || !handed.rest.empty() || awaited;
        s.replies.push_back(std::move(handed));
        wake = needed && s.WakeNeeded();
    }
    if (wake)
        s.Wake();
    return left;
}

bool GatewayListener::PeerGone(uint64_t connection) const
{
    Shared& s = *shared;
    std::lock_guard lock(s.mutex);
    auto found = s.answering.find(connection);
    if (found == s.answering.end())
        return true;  // the listener has ended, or closed it
    // A gateway sends nothing while it waits for its page, so a hang-up is all the socket can tell.
    pollfd entry{found->second.socket, POLLIN | POLLRDHUP, 0};
    if (poll(&entry, 1, 0) <= 0)
        return false;
    return (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool GatewayListener::Ended() const { return shared->ended.load() || !shared->thread.joinable(); }

int32_t GatewayListener::Port() const { return shared->port; }

int32_t GatewayListener::OpenConnections() const { return shared->openConnections.load(); }

}  // namespace vek
