// WebFairnessTest: no client can starve the others: each has a bounded share of requests in hand, a
// client that asks little is answered before the queue of another's expensive pages, and a request
// whose gateway went away is dropped before anything is computed for it. A small base shows it; the
// figures at a million lines are in bench/.
#include "app/web/WebService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <poll.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/Preferences.h"
#include "app/web/LoginThrottle.h"
#include "app/web/WebRequest.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/SessionTable.h"
#include "model/base/Base.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateTree.h"
#include "platform/FilePath.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/EventLoop.h"
#include "platform/web/GatewayFrame.h"
#include "platform/web/GatewayProof.h"
#include "platform/web/Sockets.h"

namespace vek {
namespace {

struct SecretFile {
    std::string path = testing::TempDir() + "vek-fair-secret-" + std::to_string(getpid());
    std::string secret;

    SecretFile()
    {
        (void)unlink(path.c_str());
        EXPECT_TRUE(CreateGatewaySecret(path));
        EXPECT_EQ(ReadGatewaySecret(path, secret), SecretRead::Read);
        setenv(kGatewaySecretVariable, path.c_str(), 1);
    }
    ~SecretFile() { (void)unlink(path.c_str()); }
};

const SecretFile& Secret()
{
    static const SecretFile file;
    return file;
}

// A browser behind the gateway: its address, as the gateway tells it.
std::string Environment(std::string_view address)
{
    return "gateway=\"/vek.cgi\" remote-address=\"" + std::string(address) + "\"";
}

SocketHandle Send(int32_t port, std::string_view client, std::string_view query, std::string_view address)
{
    SocketHandle socket(CreateSocket());
    EXPECT_EQ(ConnectToHost(socket.Get(), "127.0.0.1", port), 1);
    (void)SetSocketReceiveTimeout(socket.Get(), 50000);
    const std::string frame = EncodeProvenRequestFrame(Secret().secret, client, query, Environment(address));
    EXPECT_EQ(SocketSend(socket.Get(), frame.data(), int64_t(frame.size())), int64_t(frame.size()));
    return socket;
}

std::string Answer(SocketHandle& socket)
{
    std::string page;
    return ReceiveReply(socket.Get(), page) ? page : "(no answer)";
}

// Runs the clients on a thread of their own while this thread serves, as the program's main thread.
void WhileServing(const std::function<void()>& clients)
{
    std::atomic<bool> done{false};
    std::thread thread([&] {
        clients();
        done.store(true);
        PostToMainThread([] {});
    });
    EXPECT_TRUE(RunEventLoopUntil([&] { return done.load(); }, 55000));
    thread.join();
}

// An action alive on this thread: requests wait for its end (they queue meanwhile, in the order
// they come).
class HeldAction {
public:
    HeldAction()
    {
        alive.store(true);
        id = NewCooperativeThread([](void*) {
            SuspendCurrentThread();
            alive.store(false);
        }, nullptr);
        EXPECT_NE(id, 0u);
        SwitchToThread(id);
    }
    void Release() { PostToMainThread([id = id] { MakeThreadReady(id); }); }

private:
    static inline std::atomic<bool> alive{false};
    CooperativeThreadId id = 0;
};

// The pages the sockets get, each read whole as its first bytes come, in whatever order they come.
std::vector<std::string> AnswersAsTheyCome(std::vector<SocketHandle>& sockets)
{
    std::vector<std::string> pages(sockets.size(), "(no answer)");
    std::vector<bool> read(sockets.size(), false);
    for (size_t left = sockets.size(); left > 0;) {
        std::vector<pollfd> entries;
        for (size_t i = 0; i < sockets.size(); ++i)
            entries.push_back({read[i] ? -1 : sockets[i].Get(), POLLIN, 0});
        if (poll(entries.data(), entries.size(), 50000) <= 0)
            break;
        for (size_t i = 0; i < sockets.size(); ++i) {
            if (entries[i].revents == 0)
                continue;
            pages[i] = Answer(sockets[i]);
            read[i] = true;
            --left;
        }
    }
    return pages;
}

// How many of the sockets have bytes waiting to be read.
int32_t Readable(std::vector<SocketHandle>& sockets)
{
    std::vector<pollfd> entries;
    for (SocketHandle& socket : sockets)
        entries.push_back({socket.Get(), POLLIN, 0});
    return poll(entries.data(), entries.size(), 0);
}

class WebFairnessTest : public testing::Test {
protected:
    void SetUp() override
    {
        (void)Secret();
        // Expensive enough that answering takes a while: a lines template over a few thousand lines.
        std::string text = "##VEK-Text\t121122\n\n##WebUsers\nU\tanna\tSecret\nCL\n\n##Dimension\t1\n-EC\t10\nHQ\tHead\n\n"
                           "##Cards\n";
        for (int32_t card = 1; card <= 400; ++card) {
            const std::string number = std::to_string(card);  // in the base's width of three digits
            text += "C2401" + std::to_string(10 + card / 25) + "-" + std::string(3 - number.size(), '0') + number +
                    "\tCard\nGHQ\n";
            for (int32_t line = 0; line < 10; ++line)
                text += "L" + std::to_string(card * 10 + line) + "\tline\n";
        }
        text += "\n##Templates\n#L\tAll lines\n\n##End\n";
        base = OpenBaseFile(FilePath(folder.Write("fair.vkx", text)), nullptr, 0);
        ASSERT_NE(base, nullptr);
        String path;
        base->Templates().Find("All lines")->GetLinkPath(path);
        expensive = std::string("lines=") + path.CStr() + "&page=all";
        String code;
        GetBaseLinkCode(*base, code);
        baseCode = code.CStr();
        WebSessions().Clear();
        WebLoginThrottle().Clear();
        Settings() = ProgramSettings();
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
        while (Base* open = Base::FirstBase())
            delete open;
        WebSessions().Clear();
        WebLoginThrottle().Clear();
    }

    // The login form's token for a client id, made on this thread (the program's data is the main
    // thread's).
    static std::string TokenFor(const std::string& client)
    {
        String token;
        MakeWebFormToken("login", client, token);
        return token.CStr();
    }
    // Anna's session for a client, logged in the way the gateway forwards the form's post; the token
    // is the one made for "old-" and the client.
    void LogIn(std::string_view client, std::string_view address, const std::string& token)
    {
        const std::string query = "username=anna&password=Secret&base=" + baseCode + "&token=" + token;
        SocketHandle socket(CreateSocket());
        ASSERT_EQ(ConnectToHost(socket.Get(), "127.0.0.1", port), 1);
        const std::string frame = EncodeProvenRequestFrame(
            Secret().secret, std::string("old-") + std::string(client), query,
            Environment(address) + " login-client=\"" + std::string(client) + "\"");
        ASSERT_EQ(SocketSend(socket.Get(), frame.data(), int64_t(frame.size())), int64_t(frame.size()));
        std::string page;
        ASSERT_TRUE(ReceiveReply(socket.Get(), page));
        ASSERT_NE(page.find("http-equiv=refresh"), std::string::npos) << page;
    }

    test::ScratchFolder folder;
    Base* base = nullptr;
    std::string expensive;
    std::string baseCode;
    int32_t port = 0;
};

// Regression: the requests were answered in the order they came, so one client's queue of expensive
// pages held every other page up behind it, and 64 of them closed the service to everybody. Another
// client's page is now answered next, whatever waits before it; it is never refused.
TEST_F(WebFairnessTest, AnotherClientsPageIsAnsweredBeforeTheQueueOfExpensivePages)
{
    constexpr int32_t kFloodClients = 12;
    std::vector<std::string> tokens;
    for (int32_t i = 0; i < kFloodClients; ++i)
        tokens.push_back(TokenFor("old-flood-" + std::to_string(i)));
    WhileServing([&] {
        for (int32_t i = 0; i < kFloodClients; ++i)
            LogIn("flood-" + std::to_string(i), "192.0.2." + std::to_string(i + 1), tokens[size_t(i)]);
        std::atomic<bool> stop{false};
        std::atomic<int32_t> expensiveAnswered{0};
        std::vector<std::thread> flood;
        for (int32_t i = 0; i < kFloodClients; ++i) {
            flood.emplace_back([&, i] {
                while (!stop.load()) {
                    SocketHandle socket =
                        Send(port, "flood-" + std::to_string(i), expensive, "192.0.2." + std::to_string(i + 1));
                    const std::string page = Answer(socket);
                    EXPECT_NE(page.find("<!-- analysis data -->"), std::string::npos) << page.substr(0, 500);
                    expensiveAnswered.fetch_add(1);
                }
            });
        }
        // Once the flood's queue stands, the other client asks its cheap page again and again.
        while (expensiveAnswered.load() < kFloodClients)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        int32_t mostBetween = 0;
        for (int32_t ask = 0; ask < 8; ++ask) {
            const int32_t before = expensiveAnswered.load();
            SocketHandle socket = Send(port, "other-browser", "version", "198.51.100.7");
            const std::string page = Answer(socket);
            EXPECT_NE(page.find("VEK program info"), std::string::npos) << page;
            mostBetween = std::max(mostBetween, expensiveAnswered.load() - before);
        }
        stop.store(true);
        for (std::thread& thread : flood)
            thread.join();
        // Answered in the order they came, the page would wait for the whole queue, one expensive page
        // of every flooding client. It waits for the one being made, and for those the flood threads
        // took in before they counted.
        EXPECT_LT(mostBetween, kFloodClients / 2) << "expensive pages answered while the cheap one waited";
    });
}

// A client's requests beyond its share are refused at once with a page that says so; another client's
// page is answered all the same.
TEST_F(WebFairnessTest, AClientsRequestsBeyondItsShareAreRefusedAlone)
{
    const std::string busy = LoadText(text::kWebTooManyRequests);
    HeldAction action;
    WhileServing([&] {
        std::vector<SocketHandle> greedy;
        for (int32_t i = 0; i < 10; ++i)
            greedy.push_back(Send(port, "greedy-browser", "version", "192.0.2.99"));
        SocketHandle other = Send(port, "other-browser", "version", "198.51.100.7");
        // Every frame is in before the action ends: which of the greedy ones were taken is the
        // listener's order, not the sending order.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        action.Release();
        int32_t refused = 0;
        int32_t answered = 0;
        for (SocketHandle& socket : greedy) {
            const std::string page = Answer(socket);
            refused += page.find(busy) != std::string::npos ? 1 : 0;
            answered += page.find("VEK program info") != std::string::npos ? 1 : 0;
        }
        // Six in hand at most, as many as a browser asks of one site at once.
        EXPECT_EQ(refused, 4);
        EXPECT_EQ(answered, 6);
        EXPECT_NE(Answer(other).find("VEK program info"), std::string::npos);
    });
}

// Regression: the requests all addresses had in hand together were bounded only by the connections
// the listener can hold, so that ten addresses, each at its share, held every one of them between
// them and a newcomer's request was closed unanswered. Requests of addresses with some in hand now
// stop short of that, keeping room for addresses that have none.
TEST_F(WebFairnessTest, ACrowdOfAddressesAtTheirSharesLeavesRoomForANewcomer)
{
    // Ten addresses with eleven sessions each, each session with six requests in hand (as a browser
    // asks), held up while an action runs: two of each address's beyond its share of 64.
    constexpr int32_t kAddresses = 10;
    constexpr int32_t kSessions = 11;
    constexpr int32_t kPerSession = 6;
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_cur < 4096) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
        (void)setrlimit(RLIMIT_NOFILE, &files);
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    }
    if (files.rlim_cur < 2048)
        GTEST_SKIP() << "too few file descriptors for the crowd's and the service's connections";
    const std::string busy = LoadText(text::kWebTooManyRequests);
    HeldAction action;
    WhileServing([&] {
        std::vector<SocketHandle> crowd;
        for (int32_t address = 0; address < kAddresses; ++address) {
            for (int32_t session = 0; session < kSessions; ++session) {
                for (int32_t i = 0; i < kPerSession; ++i)
                    crowd.push_back(Send(port, "crowd-" + std::to_string(address) + "-" + std::to_string(session),
                                         "version", "192.0.2." + std::to_string(address + 1)));
            }
        }
        // The crowd's frames are in before the newcomer's, and the newcomer's before the action ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        SocketHandle newcomer = Send(port, "newcomer", "version", "198.51.100.7");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        action.Release();
        EXPECT_NE(Answer(newcomer).find("VEK program info"), std::string::npos) << "the newcomer is answered";
        int32_t answered = 0;
        int32_t refused = 0;
        for (const std::string& page : AnswersAsTheyCome(crowd)) {
            answered += page.find("VEK program info") != std::string::npos ? 1 : 0;
            refused += page.find(busy) != std::string::npos ? 1 : 0;
        }
        // Every one of the crowd's requests has a page, its own or the one that refuses it: none of
        // them is closed unanswered either.
        EXPECT_EQ(answered + refused, int32_t(crowd.size()));
        EXPECT_GT(answered, 0);
        EXPECT_GT(refused, 2 * kAddresses) << "the crowd is refused beyond the addresses' shares too";
    });
}

// Regression: a client's pages were made as fast as it asked for them, whatever it took of them, so
// that six requests for pages of megabytes, none of them read, had the main thread make them all and
// the process hold them. Its next page now waits while its pages are on their way, another client's
// page is answered meanwhile, and every page follows as the client takes the ones before.
TEST_F(WebFairnessTest, AClientsNextPageWaitsWhileItsPagesAreOnTheirWay)
{
    // A base without web users whose lines page is a few megabytes, far more than a connection's
    // socket holds: long line texts.
    std::string text = "##VEK-Text\t121122\n\n##Dimension\t1\n-EC\t10\nHQ\tHead\n\n##Cards\n";
    const std::string longText(1200, 'w');
    for (int32_t card = 1; card <= 200; ++card) {
        const std::string number = std::to_string(card);  // in the base's width of three digits
        text += "C2401" + std::to_string(10 + card / 25) + "-" + std::string(3 - number.size(), '0') + number +
                "\tCard\nGHQ\n";
        for (int32_t line = 0; line < 10; ++line)
            text += "L" + std::to_string(card * 10 + line) + "\t" + longText + "\n";
    }
    text += "\n##Templates\n#L\tWide lines\n\n##End\n";
    Base* wide = OpenBaseFile(FilePath(folder.Write("wide.vkx", text)), nullptr, 0);
    ASSERT_NE(wide, nullptr);
    String path;
    wide->Templates().Find("Wide lines")->GetLinkPath(path);
    const std::string amplifying = std::string("lines=") + path.CStr() + "&page=all";
    WhileServing([&] {
        std::vector<SocketHandle> asked;
        for (int32_t i = 0; i < 6; ++i)
            asked.push_back(Send(port, "amplifier", amplifying, "192.0.2.50"));
        std::vector<pollfd> entries;
        for (SocketHandle& socket : asked)
            entries.push_back({socket.Get(), POLLIN, 0});
        ASSERT_GT(poll(entries.data(), entries.size(), 50000), 0) << "a first page comes";
        // Time enough to make the others, had they not waited.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(Readable(asked), 1) << "one page on its way at a time";
        SocketHandle other = Send(port, "other-browser", "version", "198.51.100.7");
        EXPECT_NE(Answer(other).find("VEK program info"), std::string::npos);
        for (const std::string& page : AnswersAsTheyCome(asked)) {
            EXPECT_GT(page.size(), size_t(2) << 20);
            EXPECT_NE(page.find("</html>"), std::string::npos) << page.substr(0, 300);
        }
    });
}

// Regression: requests whose browser had gone were computed all the same, so that ten pages asked and
// dropped kept the service from answering anyone for a minute and a half. Here the dropped ones are
// logins, whose failures the throttle would count had they been answered.
TEST_F(WebFairnessTest, ARequestWhoseGatewayWentAwayIsNotComputed)
{
    std::vector<std::string> tokens;
    for (int32_t i = 0; i < 5; ++i)
        tokens.push_back(TokenFor("dropped-browser-" + std::to_string(i)));
    const std::string keptToken = TokenFor("kept-browser");
    HeldAction action;
    WhileServing([&] {
        auto wrongLogin = [&](const std::string& client, const std::string& address, const std::string& token,
                              const std::string& name) {
            const std::string query = "username=" + name + "&password=wrong&base=" + baseCode + "&token=" + token;
            SocketHandle socket(CreateSocket());
            EXPECT_EQ(ConnectToHost(socket.Get(), "127.0.0.1", port), 1);
            const std::string frame = EncodeProvenRequestFrame(Secret().secret, client, query,
                                                               Environment(address) + " login-client=\"new-" + client + "\"");
            EXPECT_EQ(SocketSend(socket.Get(), frame.data(), int64_t(frame.size())), int64_t(frame.size()));
            return socket;
        };
        for (int32_t i = 0; i < 5; ++i) {
            SocketHandle dropped =
                wrongLogin("dropped-browser-" + std::to_string(i), "192.0.2." + std::to_string(i + 1), tokens[size_t(i)],
                           "guess" + std::to_string(i));
            (void)dropped;  // closed here, before the action ends
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SocketHandle kept = wrongLogin("kept-browser", "198.51.100.7", keptToken, "anna");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        action.Release();
        EXPECT_NE(Answer(kept).find("name=\"loginform\""), std::string::npos);
    });
    // The kept one's failure counts for its user name; the dropped ones, each at a name of its own,
    // count for none.
    EXPECT_EQ(WebLoginThrottle().Count(), 1u);
}

}  // namespace
}  // namespace vek
