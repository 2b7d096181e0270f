// A driver of the web service under load: several connections ask for the pages a browser would reach
// from the menu page, over and over, while the served base's file is rewritten on disk so that the
// program reads it again. Every request must be answered with a page; the driver prints what it did
// and exits 1 when any request went unanswered (or none was made), 2 on bad arguments.
//
//   vek-web-stress PORT SECONDS CONNECTIONS [BASE-FILE]
//
// It proves its requests as the gateway does, with the secret in the file that VEK_SECRET_FILE in its
// environment names; a request the service turns away as unproven counts as unanswered.
//
// The pages are found by following the links of the menu page and of the pages it leads to (logout
// excluded), at most kMaxQueries of them. Each connection asks for them in turn, starting at a place
// of its own, and opens a new connection every kRequestsPerConnection requests, as gateways come and
// go. With a base file, a thread of its own writes the file anew every kRewriteIntervalMs, in turn
// as it was and with a blank line more, each time through a temporary file renamed over it.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/GatewayFrame.h"
#include "platform/web/GatewayProof.h"
#include "platform/web/Sockets.h"

namespace {

constexpr size_t kMaxQueries = 60;
constexpr int32_t kRequestsPerConnection = 25;
constexpr int32_t kRewriteIntervalMs = 700;
// A request waits for a base being read again, under a sanitizer build: generous.
constexpr int32_t kReplyTimeoutMs = 30000;
constexpr const char* kClientId = "0123456789abcdef0123456789abcdef";

struct Tally {
    std::atomic<int64_t> answered{0};
    std::atomic<int64_t> unanswered{0};
    std::atomic<int64_t> rewrites{0};
};

// Where the service listens, and the secret its requests are proven with.
struct Service {
    int32_t port = 0;
    std::string secret;
};

// One connection to the service, opened again when it ended or after its share of requests.
class Client {
public:
    explicit Client(const Service& service) : service(service) {}

    // The page, or false when the service did not answer.
    bool Ask(const std::string& query, std::string& page)
    {
        if (!socket.IsValid() || asked >= kRequestsPerConnection) {
            socket.Reset(vek::CreateSocket());
            asked = 0;
            (void)vek::SetSocketReceiveTimeout(socket.Get(), kReplyTimeoutMs);
            (void)vek::SetSocketSendTimeout(socket.Get(), kReplyTimeoutMs);
            if (vek::ConnectToHost(socket.Get(), "127.0.0.1", service.port) != 1) {
                socket.Reset();
                return false;
            }
        }
        ++asked;
        const std::string frame =
            vek::EncodeProvenRequestFrame(service.secret, kClientId, query, "gateway=\"/vek.cgi\"");
        if (vek::SocketSend(socket.Get(), frame.data(), int64_t(frame.size())) != int64_t(frame.size()) ||
            !vek::ReceiveReply(socket.Get(), page) || page == vek::kUnprovenRequestPage) {
            socket.Reset();
            return false;
        }
        return true;
    }

private:
    const Service& service;
    int32_t asked = 0;
    vek::SocketHandle socket;
};

// The queries of the links in a page ("href=...?query"), with "&amp;" undone.
std::vector<std::string> LinkQueries(const std::string& page)
{
    std::vector<std::string> found;
    for (size_t at = page.find("href=\""); at != std::string::npos; at = page.find("href=\"", at + 1)) {
        const size_t end = page.find('"', at + 6);
        const size_t mark = page.find('?', at + 6);
        if (end == std::string::npos || mark == std::string::npos || mark > end)
            continue;
        std::string query = page.substr(mark + 1, end - mark - 1);
        for (size_t amp = query.find("&amp;"); amp != std::string::npos; amp = query.find("&amp;", amp + 1))
            query.replace(amp, 5, "&");
        found.push_back(query);
    }
    return found;
}

std::vector<std::string> DiscoverQueries(const Service& service)
{
    Client client(service);
    std::vector<std::string> queries{""};
    std::set<std::string> seen{""};
    for (size_t next = 0; next < queries.size() && next < 8; ++next) {
        std::string page;
        if (!client.Ask(queries[next], page))
            continue;
        for (std::string& query : LinkQueries(page)) {
            if (queries.size() < kMaxQueries && query.find("logout") == std::string::npos && seen.insert(query).second)
                queries.push_back(query);
        }
    }
    return queries;
}

void AskInTurn(const Service& service, const std::vector<std::string>& queries, size_t start,
               std::chrono::steady_clock::time_point end, Tally& tally)
{
    Client client(service);
    std::string page;
    for (size_t i = start; std::chrono::steady_clock::now() < end; ++i) {
        if (client.Ask(queries[i % queries.size()], page) && !page.empty())
            ++tally.answered;
        else
            ++tally.unanswered;
    }
}

void RewriteFile(const std::string& path, std::chrono::steady_clock::time_point end, Tally& tally)
{
    std::ifstream in(path, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string temporary = path + ".new";
    for (int64_t turn = 1; std::chrono::steady_clock::now() < end; ++turn) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kRewriteIntervalMs));
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            // A blank line after the end changes the size and nothing of what the file holds.
            out << original << (turn % 2 != 0 ? "\n" : "");
        }
        if (std::rename(temporary.c_str(), path.c_str()) == 0)
            ++tally.rewrites;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: vek-web-stress PORT SECONDS CONNECTIONS [BASE-FILE]\n");
        return 2;
    }
    Service service;
    service.port = std::atoi(argv[1]);
    const int32_t seconds = std::atoi(argv[2]);
    const int32_t connections = std::atoi(argv[3]);
    if (service.port <= 0 || service.port > 65535 || seconds <= 0 || connections <= 0 || connections > 64) {
        std::fprintf(stderr, "vek-web-stress: a port, a number of seconds and 1-64 connections\n");
        return 2;
    }
    const char* secretFile = std::getenv(vek::kGatewaySecretVariable);
    if (secretFile == nullptr || vek::ReadGatewaySecret(secretFile, service.secret) != vek::SecretRead::Read) {
        std::fprintf(stderr, "vek-web-stress: VEK_SECRET_FILE must name the service's secret file\n");
        return 2;
    }
    const std::vector<std::string> queries = DiscoverQueries(service);
    std::printf("%zu pages to ask for\n", queries.size());
    Tally tally;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int32_t i = 0; i < connections; ++i)
        threads.emplace_back(AskInTurn, std::cref(service), std::cref(queries), size_t(i) * 7, end, std::ref(tally));
    if (argc == 5)
        threads.emplace_back(RewriteFile, std::string(argv[4]), end, std::ref(tally));
    for (std::thread& thread : threads)
        thread.join();
    std::printf("%lld answered, %lld unanswered, file written %lld times\n", (long long)tally.answered.load(),
                (long long)tally.unanswered.load(), (long long)tally.rewrites.load());
    return tally.unanswered.load() == 0 && tally.answered.load() > 0 ? 0 : 1;
}
