// WebService: starting and stopping the listener, and answering its requests on the main thread.
#include "app/web/WebService.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "app/Preferences.h"
#include "app/web/WebDispatch.h"
#include "app/web/WebPages.h"
#include "app/web/WebRequest.h"
#include "app/web/WebRequestQueue.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Clock.h"
#include "foundation/streams/TextWriter.h"
#include "platform/FilePath.h"
#include "platform/events/ActionThreads.h"
#include "platform/events/EventLoop.h"
#include "platform/events/MainThreadSignal.h"
#include "platform/events/UiLock.h"
#include "platform/web/GatewayListener.h"
#include "platform/web/GatewayProof.h"
#include "platform/web/Sockets.h"

namespace vek {

namespace {

// Connections waiting to be accepted (the system takes at most its own bound). With room for one
// only, a burst of connections (a flood, or a page whose parts a browser asks for at once) made the
// system drop new ones, and each dropped gateway waited seconds for its retry while the service sat
// idle. With room for 64, the gateways of a crowd's refused requests, which come back at once,
// overflowed it, and a newcomer's connection waited a second for its retry.
constexpr int32_t kWebListenBacklog = 1024;
// Requests wait this long before they are looked at again while an action runs.
constexpr int64_t kWebRetryMs = 10;
// The main thread answers requests for this long at most before the loop has its turn again, so that
// a stream of requests does not keep windows from drawing or input from being served.
constexpr int64_t kWebServeBudgetMs = 25;
// Having answered every waiting request, the main thread watches this long for the next one before
// the loop has its turn: while requests flow, the next usually comes sooner than a sleeping thread
// wakes for it. Short, so that the loop is held up for no noticeable time, and spent only right
// after an answer, so that an idle service costs nothing.
constexpr auto kWebNextRequestWindow = std::chrono::microseconds(100);
// The rooms of the two lanes (WebRequestQueue.h). A client (a browser's session at an address) may
// have as many requests in hand as a browser asks of one site at once, and an address, which a proxy's
// users share, 128 analyses and 32 cheap pages; more are refused at once with a short page (or take the place of a
// heavier holder's, WebRequestQueue::Admit), so that one client's flood holds up its own pages only. All addresses together have a bound below what the listener can hold, of which
// the last are kept for addresses that have none: without it, ten addresses at their share held every
// connection the listener had, and newcomers were closed. Menu pages have a room of their own: 400
// addresses each waiting for an analysis had taken every place, and a person asking the menu page
// got the busy page. Each room of all holds a crowd of a few hundred addresses with one request
// each: with room for 384 analyses and 128 cheap pages, 400 addresses looping an analysis each kept a
// person's analysis out, and 300 looping the base information page (then a cheap page) the person's
// menu page. An address holds a hundred sessions with an analysis each: with room for 64, 80
// colleagues looping one each kept the next out. The listener holds them all (a process that may
// open fewer descriptors takes the rest as they free).
constexpr WebLaneRoom kExpensiveRoom{6, 128, 1024, 128};
constexpr WebLaneRoom kCheapRoom{6, 32, 512, 64};
// Connections beyond the requests in hand: room for the frames on their way in and the pages on
// their way out, so that a newcomer's connection is never closed for want of one.
constexpr int32_t kConnectionsBeyondRequests = 128;
// Bytes of pages one client may have on their way (made, and not yet taken by its gateway) before
// its next page is made, and one address. A page is never cut for it, and a client that has none
// on its way is served whatever its page's size; but one that asks pages faster than it takes them
// waits for them, rather than having the service make them and hold them meanwhile.
constexpr int64_t kMostBytesInFlightPerClient = int64_t(1) << 20;
constexpr int64_t kMostBytesInFlightPerAddress = int64_t(8) << 20;

// A page on its way out: the keys of whom its bytes count against, and how many are left.
struct PageInFlight {
    std::string addressKey;
    std::string clientKey;
    int64_t bytes = 0;
};

// Whom a request counts against. The address is read with a plain scan rather than the attribute
// reader, since this runs on the listener thread, which touches no program data: the gateway writes
// the attribute as name="value" with any quote inside written as an entity, so the scan finds exactly
// its value.
WebRequestOwner RequestOwnerOf(const GatewayRequest& request)
{
    static constexpr std::string_view kName = "remote-address=\"";
    std::string_view environment = request.environment;
    std::string address;
    for (size_t at = environment.find(kName); at != std::string_view::npos; at = environment.find(kName, at + 1)) {
        if (at != 0 && environment[at - 1] != ' ')
            continue;
        const size_t start = at + kName.size();
        const size_t end = environment.find('"', start);
        if (end != std::string_view::npos)
            address.assign(environment.substr(start, end - start));
        break;
    }
    return WebRequestOwner::Of(address, request.clientId);
}

// One running service: the listener thread, and the requests it received that wait for the main
// thread. The listener thread only moves frames (and turns away those the gateway did not prove); the
// main thread alone answers them.
struct WebListener {
    std::unique_ptr<GatewayListener> gateway;
    // Raised by the listener thread when requests wait; its callback answers them.
    std::unique_ptr<MainThreadSignal> requestsWait;
    // What it was started with, to tell whether a restart must replace it.
    int32_t port = 0;
    std::string address;
    int32_t boundPort = 0;
    bool stopped = false;  // main thread only: no request is answered once set

    // The page that refuses a client's requests beyond its share, made when the service starts.
    std::string busyPage;

    std::mutex mutex;
    // Under mutex: the requests in hand, and each waiting one by its connection.
    WebRequestQueue queue{kCheapRoom, kExpensiveRoom};
    std::unordered_map<uint64_t, GatewayRequest> waiting;
    // Under mutex: the pages on their way, by connection, and the bytes each address and each client
    // (WebRequestOwner's keys) has on its way.
    std::unordered_map<uint64_t, PageInFlight> pagesInFlight;
    std::unordered_map<std::string, int64_t> bytesInFlight;
    std::atomic<size_t> waitingCount{0};  // the size of `waiting`, to watch it without the mutex
    bool servePosted = false;            // under mutex: the main thread will look at `waiting`

    void Stop()
    {
        stopped = true;
        gateway->Stop();
    }
};

// The running listener, if any; replaced only by the main thread (which runs the commands).
std::mutex serviceMutex;
std::shared_ptr<WebListener> runningListener;
// Main thread only: a retry is scheduled.
bool retryScheduled = false;

std::shared_ptr<WebListener> RunningListener()
{
    std::lock_guard lock(serviceMutex);
    return runningListener;
}

void ServeWaitingRequests(const std::shared_ptr<WebListener>& listener);

// True when a request came within the window. The signal stays unraised meanwhile (servePosted is
// still set), so a request that comes now costs the listener no wake-up line.
bool NextRequestCame(const WebListener& listener)
{
    const auto until = std::chrono::steady_clock::now() + kWebNextRequestWindow;
    while (listener.waitingCount.load(std::memory_order_acquire) == 0) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

void RetryWaitingRequests(void*)
{
    retryScheduled = false;
    if (std::shared_ptr<WebListener> listener = RunningListener())
        ServeWaitingRequests(listener);
}

// The page's owner no longer has it in hand: said before the page goes out, so that the owner's next
// request, which may come as soon as it has the page, finds its place free.
void EndAnswering(WebListener& listener)
{
    std::lock_guard lock(listener.mutex);
    listener.queue.EndAnswering();
}

// Under the listener's mutex: the bytes of a page on its way become `bytes`, its owner's with them;
// a page with none left is forgotten. Lowering them takes no memory.
void SetBytesInFlight(WebListener& listener, std::unordered_map<uint64_t, PageInFlight>::iterator page,
                      int64_t bytes)
{
    const int64_t change = bytes - page->second.bytes;
    if (change > 0) {
        // Both totals are there before either grows, so that running short of memory grows neither.
        listener.bytesInFlight.try_emplace(page->second.addressKey, 0);
        listener.bytesInFlight.try_emplace(page->second.clientKey, 0);
    }
    for (const std::string* key : {&page->second.addressKey, &page->second.clientKey}) {
        auto total = listener.bytesInFlight.find(*key);
        if (total != listener.bytesInFlight.end() && (total->second += change) <= 0)
            listener.bytesInFlight.erase(total);
    }
    page->second.bytes = bytes;
    if (bytes == 0)
        listener.pagesInFlight.erase(page);
}

// Under the listener's mutex: the connection's page, if any, is no longer on its way.
void ForgetPageInFlight(WebListener& listener, uint64_t connection)
{
    if (auto page = listener.pagesInFlight.find(connection); page != listener.pagesInFlight.end())
        SetBytesInFlight(listener, page, 0);
}

// Under the listener's mutex: true when the owner has as many bytes on their way as it may.
bool HasMostBytesInFlight(const WebListener& listener, const WebRequestOwner& owner)
{
    auto bytes = [&](const std::string& key) {
        auto found = listener.bytesInFlight.find(key);
        return found == listener.bytesInFlight.end() ? int64_t(0) : found->second;
    };
    return bytes(owner.ClientKey()) >= kMostBytesInFlightPerClient ||
           bytes(owner.AddressKey()) >= kMostBytesInFlightPerAddress;
}

// Answers one request with its page, handed over straight from the writer; an empty page, which
// ends the connection unanswered, when the program ran out of memory for it. The page counts as on
// its way from before it is handed over, since the listener's thread may tell that it went out
// before Reply returns: what Reply could not send at once stays counted until then.
void AnswerRequest(WebListener& listener, const GatewayRequest& request, const WebRequestOwner& owner)
{
    try {
        TextWriter writer;
        writer.SetLineEndChar('\n');
        uint32_t status = kReplyStatusOk;
        std::string deviceMark;
        {
            HandlerUiLock lock;
            status = DispatchWebRequest(writer, request.query, request.clientId, request.environment, &deviceMark);
        }
        const std::string_view page = writer.BufferedBytes();
        PageInFlight made{owner.AddressKey(), owner.ClientKey(), 0};
        {
            std::lock_guard lock(listener.mutex);
            listener.queue.EndAnswering();
            auto entry = listener.pagesInFlight.try_emplace(request.connection, std::move(made)).first;
            SetBytesInFlight(listener, entry, int64_t(page.size()));
        }
        const size_t left = listener.gateway->Reply(request.connection, page, status, deviceMark);
        std::lock_guard lock(listener.mutex);
        if (auto entry = listener.pagesInFlight.find(request.connection); entry != listener.pagesInFlight.end())
            SetBytesInFlight(listener, entry, std::min(int64_t(left), entry->second.bytes));
    } catch (const std::bad_alloc&) {
        {
            std::lock_guard lock(listener.mutex);
            listener.queue.EndAnswering();
            ForgetPageInFlight(listener, request.connection);
        }
        listener.gateway->Reply(request.connection, {});
    }
}

// On the main thread: answers the waiting requests one after another, between actions only; inside
// one (or a modal loop, an alert) they wait for it to end. A request whose gateway has gone (its
// browser went away) is dropped unanswered before anything is computed for it.
void ServeWaitingRequests(const std::shared_ptr<WebListener>& listener)
{
    const int64_t start = CurrentTimeMs();
    bool answered = false;
    while (!listener->stopped) {
        if (!BetweenActions()) {
            if (!retryScheduled) {
                retryScheduled = true;
                (void)AddEventTimer(kWebRetryMs, 0, RetryWaitingRequests, nullptr);
            }
            return;
        }
        if (CurrentTimeMs() - start >= kWebServeBudgetMs) {
            listener->requestsWait->Raise();  // the rest at the loop's next turn
            return;
        }
        GatewayRequest request;
        std::optional<WebRequestQueue::Entry> next;
        {
            std::unique_lock lock(listener->mutex);
            if (listener->waiting.empty()) {
                lock.unlock();
                if (answered && NextRequestCame(*listener))
                    continue;
                lock.lock();
                // Looked at again under the mutex: a request queued since finds servePosted set and
                // raises nothing, so it must be taken now.
                if (listener->waiting.empty()) {
                    listener->servePosted = false;
                    return;
                }
            }
            WebListener& held = *listener;
            next = listener->queue.TakeNext(CurrentTimeMs(), [&held](const WebRequestOwner& owner) {
                return !held.bytesInFlight.empty() && HasMostBytesInFlight(held, owner);
            });
            if (!next) {
                // Each waits for its owner's pages to go out: their going out raises the signal.
                listener->servePosted = false;
                return;
            }
            auto found = listener->waiting.find(next->connection);
            if (found == listener->waiting.end()) {
                listener->queue.EndAnswering();  // never: each entry has its request
                continue;
            }
            request = std::move(found->second);
            listener->waiting.erase(found);
            listener->waitingCount.store(listener->waiting.size(), std::memory_order_release);
        }
        if (listener->gateway->PeerGone(request.connection)) {
            EndAnswering(*listener);
            listener->gateway->Reply(request.connection, {});
        } else {
            const int64_t begun = CurrentTimeMs();
            AnswerRequest(*listener, request, next->owner);
            // The uses are the main thread's own, but they sit beside the queue under its lock.
            std::lock_guard lock(listener->mutex);
            listener->queue.CountUse(*next, begun, CurrentTimeMs());
        }
        answered = true;
    }
}

// On the main thread, when the listener raised its signal: the running listener's requests.
void RequestsWait(void* raw)
{
    std::shared_ptr<WebListener> listener = RunningListener();
    if (listener && listener.get() == raw)
        ServeWaitingRequests(listener);
}

// On the listener thread: queues the request and wakes the main thread when it is not already due.
void QueueRequest(const std::weak_ptr<WebListener>& weak, GatewayRequest&& request)
{
    std::shared_ptr<WebListener> listener = weak.lock();
    if (!listener)
        return;
    WebRequestQueue::Entry entry{request.connection, RequestOwnerOf(request), WebLaneOfQuery(request.query)};
    {
        std::lock_guard lock(listener->mutex);
        const WebRequestQueue::Admission admission = listener->queue.Admit(std::move(entry));
        // Answered from here, at once: the main thread never sees them.
        if (admission.displaced) {
            listener->waiting.erase(*admission.displaced);
            listener->gateway->Reply(*admission.displaced, listener->busyPage);
        }
        if (!admission.admitted) {
            listener->gateway->Reply(request.connection, listener->busyPage);
            return;
        }
        const uint64_t connection = request.connection;
        listener->waiting.emplace(connection, std::move(request));
        listener->waitingCount.store(listener->waiting.size(), std::memory_order_release);
        if (listener->servePosted)
            return;
        listener->servePosted = true;
    }
    listener->requestsWait->Raise();
}

// On the listener thread: the rest of a page went out (or never will); a request its owner's bytes
// held back may be answered now.
void PageDelivered(const std::weak_ptr<WebListener>& weak, uint64_t connection)
{
    std::shared_ptr<WebListener> listener = weak.lock();
    if (!listener)
        return;
    {
        std::lock_guard lock(listener->mutex);
        ForgetPageInFlight(*listener, connection);
        if (listener->servePosted || listener->waiting.empty())
            return;
        listener->servePosted = true;
    }
    listener->requestsWait->Raise();
}

// The file of the secret shared with the gateway: the one the environment names (as the gateway's
// does), else the one in the user's preferences folder, made on first use.
bool LoadGatewaySecret(std::string& secret)
{
    const char* named = std::getenv(kGatewaySecretVariable);
    std::string path = named != nullptr && *named != 0 ? std::string(named)
                                                       : UserPreferencesFolder() + "/" + kDefaultGatewaySecretName;
    SecretRead read = ReadGatewaySecret(path, secret);
    if (read == SecretRead::Missing && CreateGatewaySecret(path))
        read = ReadGatewaySecret(path, secret);
    if (read == SecretRead::Read)
        return true;
    Message message;
    message.code = message::kWebSecretUnusable;
    message.AddText(path.c_str());
    (void)ReportMessage(message);
    return false;
}

// The whole page that refuses a client's requests beyond its share.
std::string MakeBusyPage()
{
    TextWriter writer;
    writer.SetLineEndChar('\n');
    WriteWebDocumentStart(writer);
    writer.WriteLine("<head>");
    writer.WriteHtmlContentTypeMeta();
    writer.EndRow();
    writer.WriteLine("<title>VEK</title>");
    writer.WriteLine("</head>");
    writer.PutText("<body><p>");
    writer.PutMarkupEscaped(LoadText(text::kWebTooManyRequests));
    writer.WriteLine("</p></body>");
    writer.WriteLine("</html>");
    return std::string(writer.BufferedBytes());
}

bool IsLoopbackAddress(const std::string& address) { return address.starts_with("127."); }

void ReportNotListening(const std::string& address, int32_t port, int error)
{
    Message message;
    message.code = message::kWebServiceNotListening;
    message.AddText(address.c_str());
    message.AddText(std::to_string(port).c_str());
    message.AddText(std::strerror(error));
    (void)ReportMessage(message);
}

}  // namespace

bool RestartWebService()
{
    const ProgramSettings& settings = Settings();
    bool wanted = settings.serveWeb;
    std::string address = settings.webAddress.empty() ? "127.0.0.1" : settings.webAddress;
    if (!IsIpv4AddressText(address.c_str())) {
        Message message;
        message.code = message::kWebAddressRefused;
        message.AddText(address.c_str());
        message.AddText("127.0.0.1");
        (void)ReportMessage(message);
        address = "127.0.0.1";
    }
    int32_t port = settings.webPort;
    std::shared_ptr<WebListener> stopped;
    {
        std::lock_guard lock(serviceMutex);
        if (runningListener) {
            WebListener& old = *runningListener;
            bool same = old.port == port && old.address == address && !old.gateway->Ended();
            if (wanted && same)
                return true;
            stopped = std::move(runningListener);
        }
    }
    // The old listener's thread ends at once (it waits for nothing but its sockets) and closes the
    // port, which a new one on the same port needs.
    if (stopped)
        stopped->Stop();
    if (!wanted)
        return true;
    std::string secret;
    if (!LoadGatewaySecret(secret))
        return false;
    SetWebDeviceMarkKey(secret);
    int32_t socket = OpenListenSocketOn(address.c_str(), port, kWebListenBacklog);
    if (socket < 0) {
        ReportNotListening(address, port, errno);
        return false;
    }
    auto listener = std::make_shared<WebListener>();
    listener->port = port;
    listener->address = address;
    listener->boundPort = SocketLocalPort(socket);
    listener->busyPage = MakeBusyPage();
    std::weak_ptr<WebListener> weak = listener;
    listener->requestsWait = std::make_unique<MainThreadSignal>(RequestsWait, listener.get());
    GatewayLimits limits;
    limits.maxConnections = kCheapRoom.total + kExpensiveRoom.total + kConnectionsBeyondRequests;
    listener->gateway = std::make_unique<GatewayListener>(
        socket, limits, std::move(secret), [weak](GatewayRequest&& request) { QueueRequest(weak, std::move(request)); },
        [weak](uint64_t connection) { PageDelivered(weak, connection); });
    if (!listener->requestsWait->IsValid() || !listener->gateway->Start()) {
        ReportNotListening(address, port, EAGAIN);
        return false;
    }
    if (!IsLoopbackAddress(address)) {
        Message message;
        message.code = message::kWebServiceOpen;
        message.AddText(address.c_str());
        message.AddText(std::to_string(listener->boundPort).c_str());
        (void)ReportMessage(message);
    }
    std::lock_guard lock(serviceMutex);
    runningListener = std::move(listener);
    return true;
}

void ControlWebService(int32_t mode, int32_t port)
{
    ProgramSettings& settings = Settings();
    if (port >= kLowestWebPort && port <= kHighestWebPort) {
        settings.webPort = port;
    } else if (port != 0) {
        Message message;
        message.code = message::kWebPortRefused;
        message.AddText(std::to_string(port).c_str());
        message.AddText(std::to_string(settings.webPort).c_str());
        (void)ReportMessage(message);
    }
    if (mode == 1)
        settings.serveWeb = true;
    else if (mode == 2)
        settings.serveWeb = false;
    (void)RestartWebService();
}

bool IsWebServiceEnabled() { return Settings().serveWeb; }

bool IsWebServiceRunning()
{
    std::shared_ptr<WebListener> listener = RunningListener();
    return listener && !listener->gateway->Ended();
}

bool IsWebServiceOpenToNetwork()
{
    std::shared_ptr<WebListener> listener = RunningListener();
    return listener && !listener->gateway->Ended() && !IsLoopbackAddress(listener->address);
}

int32_t WebServicePort()
{
    std::shared_ptr<WebListener> listener = RunningListener();
    return listener && !listener->gateway->Ended() ? listener->boundPort : 0;
}

void StopWebService()
{
    std::shared_ptr<WebListener> listener;
    {
        std::lock_guard lock(serviceMutex);
        listener = std::move(runningListener);
    }
    if (listener)
        listener->Stop();
}

}  // namespace vek
