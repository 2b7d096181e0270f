// Sockets: creating, listening, accepting, connecting, sending and receiving on TCP sockets.
#include "platform/web/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <string>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include "foundation/strings/String.h"
#include "platform/web/FileDescriptor.h"

namespace vek {

SocketHandle::~SocketHandle()
{
    // CloseSocket ignores negative descriptors, so an empty or released handle closes nothing.
    CloseSocket(fd);
}

SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept
{
    // The descriptor held before is closed, and other is left empty.
    if (this != &other)
        Reset(other.Release());
    return *this;
}

int32_t SocketHandle::Release()
{
    int32_t socket = fd;
    // After Release the handle owns nothing; the caller must close the returned descriptor.
    fd = -1;
    return socket;
}

void SocketHandle::Reset(int32_t socket)
{
    // Resetting to the descriptor already held keeps it open rather than closing it.
    if (fd != socket)
        CloseSocket(fd);
    fd = socket;
}

// The bound port in host order; 0 for a negative socket, a failed lookup or a socket that is not
// IPv4, such as a local one.
int32_t SocketLocalPort(int32_t socket)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (socket < 0 || getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        address.sin_family != AF_INET)
        return 0;
    return ntohs(address.sin_port);
}

void ShutdownSocket(int32_t socket)
{
    // Ends both directions without closing: the descriptor stays valid and the peer sees the end
    // of the stream.
    if (socket >= 0)
        (void)shutdown(socket, SHUT_RDWR);
}

void CloseSocket(int32_t socket)
{
    // close() is not retried on EINTR: on Linux the descriptor is gone either way.
    if (socket >= 0)
        close(socket);
}

int32_t CreateSocket()
{
    int32_t socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return socket < 0 ? -1 : socket;
}

namespace {

// A socket's address holds at most 107 bytes of path, and a runtime folder can be deeper than that. A
// longer path is reached through the folder opened on its own: /proc/self/fd/N/name, where N stays
// open while the socket is bound or connected.
class LocalSocketAddress {
public:
    // The address is zeroed, so a placed path keeps a terminating NUL; a null or empty path leaves
    // it unusable.
    explicit LocalSocketAddress(const char* path)
    {
        address.sun_family = AF_UNIX;
        const std::string_view whole = path ? path : "";
        if (whole.empty())
            return;
        if (whole.size() < sizeof address.sun_path) {
            usable = Place(whole);
            return;
        }
        const size_t slash = whole.rfind('/');
        // A long path needs a folder other than the root and a name after the last slash.
        if (slash == std::string_view::npos || slash == 0 || slash + 1 == whole.size())
            return;
        // O_PATH opens the folder only to look names up in it; the member keeps it open for as
        // long as this address lives, which is why callers hold the address through bind or
        // connect.
        folder = FileDescriptor(open(std::string(whole.substr(0, slash)).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (folder.IsValid())
            usable = Place("/proc/self/fd/" + std::to_string(folder.Get()) + std::string(whole.substr(slash)));
    }

    bool IsUsable() const { return usable; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address); }

private:
    bool Place(std::string_view path)
    {
        // At least one byte of sun_path must stay zero to end the path.
        if (path.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, path.data(), path.size());
        return true;
    }

    sockaddr_un address{};
    FileDescriptor folder;
    bool usable = false;
};

}  // namespace

int32_t OpenLocalListenSocket(const char* path)
{
    const LocalSocketAddress address(path);
    if (!address.IsUsable())
        return -1;
    SocketHandle listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener.IsValid())
        return -1;
    // Every return of -1 closes the socket through the handle.
    if (bind(listener.Get(), address.Get(), sizeof(sockaddr_un)) != 0)
        return -1;
    // Others must not hand this user's program files to open. The folder it lives in (the user's
    // runtime folder) is the owner's alone already; the mode says so of the socket itself (the
    // umask is left alone, as other threads may be making files).
    if (chmod(path, S_IRUSR | S_IWUSR) != 0 || listen(listener.Get(), 4) != 0) {
        // The socket file that bind made is removed, so that a later attempt can bind the path
        // again.
        unlink(path);
        return -1;
    }
    return listener.Release();
}

int32_t ConnectLocalSocket(const char* path)
{
    const LocalSocketAddress address(path);
    if (!address.IsUsable())
        return -1;
    SocketHandle socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.IsValid())
        return -1;
    int result;
    do {
        result = connect(socket.Get(), address.Get(), sizeof(sockaddr_un));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? socket.Release() : -1;
}

// 1 when a connection waits; 0 on timeout or an interrupted wait; -1 on failure, or when poll
// reports the socket without POLLIN (an error or hang-up). A negative wait has no end.
int32_t WaitForConnection(int32_t listenSocket, int32_t milliseconds)
{
    pollfd entry{listenSocket, POLLIN, 0};
    const int ready = poll(&entry, 1, milliseconds);
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    if (ready == 0)
        return 0;
    return (entry.revents & POLLIN) != 0 ? 1 : -1;
}

int32_t OpenListenSocket(int32_t port)
{
    return OpenListenSocketOn("0.0.0.0", port);
}

bool IsIpv4AddressText(const char* address)
{
    in_addr parsed{};
    return address != nullptr && inet_pton(AF_INET, address, &parsed) == 1;
}

int32_t OpenListenSocketOn(const char* addressText, int32_t port, int32_t backlog)
{
    in_addr host{};
    if (port < 0 || port > 65535 || addressText == nullptr || inet_pton(AF_INET, addressText, &host) != 1) {
        // Bad arguments set errno like the system calls do, so a caller reports every failure the
        // same way.
        errno = EINVAL;
        return -1;
    }
    SocketHandle listener(CreateSocket());
    if (!listener.IsValid())
        return -1;
    // The caller reports why it failed: errno must survive the close.
    auto fail = [&listener] {
        int error = errno;
        listener.Reset();
        errno = error;
        return -1;
    };
    int on = 1;
    // SO_REUSEADDR lets the port be bound again while connections from an earlier listener are
    // still winding down.
    if (setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        return fail();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = host;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail();
    // A backlog below 1 is raised to 1.
    if (listen(listener.Get(), backlog < 1 ? 1 : backlog) != 0)
        return fail();
    return listener.Release();
}

int32_t AcceptConnection(int32_t listenSocket, String* clientAddress)
{
    // Emptied first, so the address stays empty on failure or for a peer that is not IPv4.
    if (clientAddress)
        clientAddress->Truncate(0);
    sockaddr_in address{};
    socklen_t size = sizeof address;
    int32_t connection;
    do {
        // accept4 overwrites size, so it is reset before each retry.
        size = sizeof address;
        connection = accept4(listenSocket, reinterpret_cast<sockaddr*>(&address), &size, SOCK_CLOEXEC);
    } while (connection < 0 && errno == EINTR);
    if (connection < 0)
        return -1;
    if (clientAddress && address.sin_family == AF_INET) {
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
            clientAddress->AssignCStr(text);
    }
    return connection;
}

// Waits for a connect that a signal interrupted to finish, and tells whether it succeeded.
static bool FinishInterruptedConnect(int32_t socket)
{
    pollfd entry{socket, POLLOUT, 0};
    int ready;
    do {
        ready = poll(&entry, 1, -1);
    } while (ready < 0 && errno == EINTR);
    if (ready != 1)
        return false;
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

int32_t ConnectToHost(int32_t socket, const char* host, int32_t port)
{
    if (socket < 0 || !host || !*host || port < 0 || port > 65535)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // A dotted address (the gateway's usual 127.0.0.1) needs no lookup, which costs more than the
    // rest of a request to the web service.
    if (inet_pton(AF_INET, host, &address.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
            return 0;
        // Only the first address found is tried; its port is zero because no service was looked
        // up, and it is set below.
        address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        freeaddrinfo(found);
    }
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return 1;
    // An interrupted connect goes on in the background, so it is waited for and its outcome read
    // from SO_ERROR.
    if (errno == EINTR)
        return FinishInterruptedConnect(socket) ? 1 : 0;
    return 0;
}

// Blocks until every byte went out; -1 on failure, even after part was sent. MSG_NOSIGNAL turns a
// closed peer into an EPIPE failure instead of SIGPIPE.
int64_t SocketSend(int32_t socket, const void* bytes, int64_t length)
{
    if (length <= 0)
        return 0;
    if (!bytes)
        return -1;
    const char* next = static_cast<const char*>(bytes);
    int64_t left = length;
    while (left > 0) {
        ssize_t sent = send(socket, next, static_cast<size_t>(left), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (sent == 0)
            return -1;
        next += sent;
        left -= sent;
    }
    return length;
}

// One receive; 0 means the peer closed its side.
int64_t SocketReceive(int32_t socket, void* buffer, int64_t length)
{
    if (length <= 0)
        return 0;
    if (!buffer)
        return -1;
    while (true) {
        ssize_t received = recv(socket, buffer, static_cast<size_t>(length), 0);
        if (received >= 0)
            return received;
        if (errno != EINTR)
            return -1;
    }
}

// Returns fewer bytes than asked when the stream ends first, and -1 on failure even after some
// bytes arrived.
int64_t SocketReceiveAll(int32_t socket, void* buffer, int64_t length)
{
    char* next = static_cast<char*>(buffer);
    int64_t total = 0;
    while (total < length) {
        int64_t received = SocketReceive(socket, next + total, length - total);
        if (received < 0)
            return -1;
        if (received == 0)
            break;
        total += received;
    }
    return total;
}

// Head and body go out in one non-blocking call and may be taken only in part: with an 8-byte
// head, a 100-byte body and room for 50 bytes, the answer is 50, meaning the whole head and 42
// bytes of the body. The caller must skip that many bytes over both before calling again.
int64_t SocketSendPairNow(int32_t socket, std::string_view head, std::string_view body)
{
    if (head.empty() && body.empty())
        return 0;
    iovec parts[2] = {{const_cast<char*>(head.data()), head.size()}, {const_cast<char*>(body.data()), body.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    while (true) {
        ssize_t sent = sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        // A send that took nothing is treated like a full buffer.
        if (sent >= 0)
            return sent == 0 ? kSocketWouldWait : sent;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return kSocketWouldWait;
        if (errno != EINTR)
            return -1;
    }
}

int64_t SocketSendNow(int32_t socket, const void* bytes, int64_t length)
{
    if (length <= 0)
        return 0;
    return SocketSendPairNow(socket, {}, std::string_view(static_cast<const char*>(bytes), size_t(length)));
}

int64_t SocketReceiveNow(int32_t socket, void* buffer, int64_t length)
{
    // Unlike the send, a non-positive length answers kSocketWouldWait, so that 0 keeps meaning
    // that the peer closed.
    if (length <= 0)
        return kSocketWouldWait;
    while (true) {
        ssize_t received = recv(socket, buffer, static_cast<size_t>(length), MSG_DONTWAIT);
        if (received >= 0)
            return received;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return kSocketWouldWait;
        if (errno != EINTR)
            return -1;
    }
}

int32_t SetSocketNonBlocking(int32_t socket)
{
    const int flags = fcntl(socket, F_GETFL);
    // The flags already set are kept.
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0 ? 1 : 0;
}

bool OpenSocketPair(SocketHandle& one, SocketHandle& other)
{
    int ends[2];
    // The handles are reset only on success, which closes whatever they held before.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    one.Reset(ends[0]);
    other.Reset(ends[1]);
    return true;
}

static int32_t SetSocketTimeout(int32_t socket, int option, int32_t milliseconds)
{
    // A negative wait is clamped to zero; a zero timeout on SO_RCVTIMEO or SO_SNDTIMEO means
    // waiting without limit.
    if (milliseconds < 0)
        milliseconds = 0;
    timeval limit{};
    // 2500 ms gives 2 seconds and 500000 microseconds.
    limit.tv_sec = milliseconds / 1000;
    limit.tv_usec = (milliseconds % 1000) * 1000;
    return setsockopt(socket, SOL_SOCKET, option, &limit, sizeof limit) == 0 ? 1 : 0;
}

int32_t SetSocketReceiveTimeout(int32_t socket, int32_t milliseconds)
{
    return SetSocketTimeout(socket, SO_RCVTIMEO, milliseconds);
}

int32_t SetSocketSendTimeout(int32_t socket, int32_t milliseconds)
{
    return SetSocketTimeout(socket, SO_SNDTIMEO, milliseconds);
}

int32_t SetSocketSendBuffer(int32_t socket, int32_t bytes)
{
    const int value = bytes;
    // Returns 1 or -1, where the timeout setters return 1 or 0.
    return setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &value, sizeof value) == 0 ? 1 : -1;
}

}  // namespace vek
