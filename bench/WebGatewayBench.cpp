// WebGatewayBench: page requests through the gateway as a web server makes them: one vek-cgi process
// per request, forwarding to the web service of this process, which serves a small base. The goal is
// 100 sequential requests a second. The first page of a cards template over the million-card base,
// from the request to the last byte through the gateway: under 500 ms. On the service's port alone,
// at least 20,000 menu pages a second, also with 10,000 sessions stored.
//
// The requests come from a client thread while this thread answers them from its event loop, as the
// program's main thread does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/MainApplication.h"
#include "app/Preferences.h"
#include "app/web/WebRequest.h"
#include "app/web/WebDispatch.h"
#include "app/web/WebService.h"
#include "BenchBases.h"
#include "ComponentFunctionsBenchTemplate.h"
#include "TimeFunctionsBenchTemplate.h"
#include "analysis/components/ComponentsTemplate.h"
#include "analysis/lines/LinesTemplate.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/templates/KindTable.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateTree.h"
#include "platform/FilePath.h"
#include "platform/events/EventLoop.h"
#include "platform/web/GatewayFrame.h"
#include "platform/web/GatewayProof.h"
#include "platform/web/Sockets.h"

extern char** environ;

namespace {

// The secret the service shares with the gateway, in a file of this run's own that both find through
// the gateway's variable; removed when the run ends.
struct BenchSecretFile {
    std::string path = (std::filesystem::temp_directory_path() / ("vek-bench-secret-" + std::to_string(getpid()))).string();
    std::string secret;

    BenchSecretFile()
    {
        (void)unlink(path.c_str());
        if (vek::CreateGatewaySecret(path) && vek::ReadGatewaySecret(path, secret) == vek::SecretRead::Read)
            setenv(vek::kGatewaySecretVariable, path.c_str(), 1);
    }
    ~BenchSecretFile() { (void)unlink(path.c_str()); }
};

const BenchSecretFile& BenchSecret()
{
    static const BenchSecretFile file;
    return file;
}

// Runs the gateway as a CGI request for the query and answers its whole output.
std::string RunGateway(const std::string& query, int32_t port)
{
    std::vector<std::string> variables = {"REQUEST_METHOD=GET", "SCRIPT_NAME=/vek.cgi", "QUERY_STRING=" + query,
                                          "VEK_PORT=" + std::to_string(port),
                                          "HTTP_COOKIE=vekid=0123456789abcdef0123456789abcdef",
                                          std::string(vek::kGatewaySecretVariable) + "=" + BenchSecret().path};
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char program[] = VEK_CGI_PATH;
    char* arguments[] = {program, nullptr};
    pid_t child = 0;
    int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[65536];
    ssize_t n;
    while (spawned == 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(n));
    close(pipeEnds[0]);
    if (spawned == 0)
        waitpid(child, nullptr, 0);
    return output;
}

// Runs the client on `clients` threads at once while this thread answers their requests from the
// event loop; true when every client answered true.
bool AskWhileServing(const std::function<bool()>& client, int32_t clients = 1)
{
    std::atomic<int32_t> running{clients};
    std::atomic<bool> answered{true};
    std::vector<std::thread> threads;
    for (int32_t i = 0; i < clients; ++i) {
        threads.emplace_back([&] {
            if (!client())
                answered.store(false);
            if (--running == 0)
                vek::PostToMainThread([] {});  // wakes the loop to see it
        });
    }
    (void)vek::RunEventLoopUntil([&] { return running.load() == 0; }, 600000);
    for (std::thread& thread : threads)
        thread.join();
    return answered.load();
}

// The fixture shop served on a free loopback port for one benchmark run, and stopped after it.
class ServedShop {
public:
    ServedShop()
    {
        (void)BenchSecret();
        base.reset(vek::OpenBaseFile(
            vek::FilePath::FromCommandLine(VEK_SOURCE_DIR "/tests/fixtures/web/web-shop.vkx"), nullptr, 0));
        vek::Settings().webPort = 0;
        vek::Settings().serveWeb = true;
        served = base && vek::RestartWebService();
        if (served) {
            vek::String code;
            vek::GetBaseLinkCode(*base, code);
            query = std::string("templates=") + code.CStr();
        }
    }
    ~ServedShop()
    {
        if (served)
            vek::StopWebService();
    }

    std::unique_ptr<vek::Base> base;
    bool served = false;
    std::string query;  // the shop's template menu
};

void GatewayPageRequests(benchmark::State& state)
{
    ServedShop shop;
    if (!shop.served) {
        state.SkipWithError("the base or the service could not be had");
        return;
    }
    const int32_t port = vek::WebServicePort();
    // Sequential requests, a few to a client thread, so that starting the thread costs nothing.
    constexpr int32_t kGatewayRequestsPerRound = 10;
    auto askRound = [&] {
        for (int32_t i = 0; i < kGatewayRequestsPerRound; ++i) {
            if (RunGateway(shop.query, port).find("loginform") == std::string::npos)
                return false;
        }
        return true;
    };
    for (auto _ : state) {
        if (!AskWhileServing(askRound)) {
            state.SkipWithError("the gateway answered no page");
            break;
        }
    }
    state.counters["requests_per_second"] =
        benchmark::Counter(double(state.iterations()) * kGatewayRequestsPerRound, benchmark::Counter::kIsRate);
}
BENCHMARK(GatewayPageRequests)->Unit(benchmark::kMillisecond)->UseRealTime();

// Requests asked for in one run of the client thread: enough that starting it costs nothing.
constexpr int32_t kRequestsPerRound = 500;

// Logs `count` browsers in to the shop, each with a client id of its own, so that the service holds
// as many sessions: each posts the login form with the form's token made for its id before the login,
// and the new id the gateway gives it. False when a login was refused.
bool StoreSessions(const ServedShop& shop, int32_t count)
{
    vek::String code;
    vek::GetBaseLinkCode(*shop.base, code);
    for (int32_t i = 0; i < count; ++i) {
        char clientId[33];
        std::snprintf(clientId, sizeof clientId, "%032x", unsigned(i));
        const std::string before = std::string("old-") + clientId;
        vek::String token;
        vek::MakeWebFormToken("login", before, token);
        const std::string login = std::string("username=anna&password=Secret&base=") + code.CStr() +
                                  "&token=" + token.CStr() + "&action=Login";
        vek::TextWriter writer;
        writer.SetLineEndChar('\n');
        vek::DispatchWebRequest(writer, login, before,
                                std::string("gateway=\"/vek.cgi\" login-client=\"") + clientId + "\"");
        if (std::string_view(writer.BufferedBytes()).find("http-equiv=refresh") == std::string_view::npos)
            return false;
    }
    return true;
}

// The same requests without the gateway's process: a connection and a frame each, so that the
// service's own share of a request shows apart from the start of a process. The arguments: the
// number of logged-in sessions stored before, and how many clients ask at once (as gateways do).
void ServicePageRequests(benchmark::State& state)
{
    ServedShop shop;
    if (!shop.served) {
        state.SkipWithError("the base or the service could not be had");
        return;
    }
    if (!StoreSessions(shop, int32_t(state.range(0)))) {
        state.SkipWithError("a login was refused");
        return;
    }
    const std::string frame = vek::EncodeProvenRequestFrame(BenchSecret().secret, "0123456789abcdef0123456789abcdef",
                                                            shop.query, "gateway=\"/vek.cgi\"");
    const int32_t port = vek::WebServicePort();
    const int32_t clients = int32_t(state.range(1));
    const int32_t perClient = kRequestsPerRound / clients;
    auto askRound = [&] {
        for (int32_t i = 0; i < perClient; ++i) {
            vek::SocketHandle socket(vek::CreateSocket());
            std::string page;
            if (vek::ConnectToHost(socket.Get(), "127.0.0.1", port) != 1 ||
                vek::SocketSend(socket.Get(), frame.data(), int64_t(frame.size())) != int64_t(frame.size()) ||
                !vek::ReceiveReply(socket.Get(), page) || page.find("loginform") == std::string::npos)
                return false;
        }
        return true;
    };
    for (auto _ : state) {
        if (!AskWhileServing(askRound, clients)) {
            state.SkipWithError("the service answered no page");
            break;
        }
    }
    state.counters["requests_per_second"] =
        benchmark::Counter(double(state.iterations()) * perClient * clients, benchmark::Counter::kIsRate);
}
BENCHMARK(ServicePageRequests)
    ->ArgNames({"sessions", "clients"})
    ->Args({0, 1})
    ->Args({0, 4})
    ->Args({10000, 1})
    ->Args({10000, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first page of a template over the million-card base (a million cards, five lines each) through
// the gateway, once an iteration: the service opens the template's window hidden, computes every row
// and writes the first page. The template is made and stored in the base under `name` on the first
// run. Besides the mean, the counters give the first request after the start apart (its window's
// tables take pages fresh from the system) and the mean of the later ones.
//
// Figures of the five kinds in one run (Release, load 19 on 8 cores), mean / first / later: cards
// 388 / 746 / 298 ms, time functions 474 / 594 / 443, components 839 / 1869 / 582, lines 533 / 1353 /
// 329, component functions 993 / 1575 / 847. Before the heap kept its freed end (256 MB) and the
// analyses' large tables: cards 421 ms, lines 808-1050 ms; each kind alone after: cards 271, lines 469.
void ServeFirstPagesOfMillionCards(benchmark::State& state, const char* name,
                                   const std::function<std::unique_ptr<vek::Template>(vek::Base&)>& make)
{
    vek::Base* base = vek::bench::MillionCardBase();
    if (base == nullptr) {
        state.SkipWithError("the million-card base could not be built");
        return;
    }
    // As the program does when it opens a base this large (once: later calls change nothing).
    vek::PrepareAnalysisTables(*base);
    vek::Template* shown = base->FindTemplate(name);
    if (shown == nullptr) {
        std::unique_ptr<vek::Template> made = make(*base);
        shown = made ? base->Templates().Insert(std::move(made), name) : nullptr;
    }
    const vek::KindRow* kind = shown ? vek::FindTemplateKindRow(shown->Kind()) : nullptr;
    if (kind == nullptr) {
        state.SkipWithError("the template could not be made");
        return;
    }
    (void)BenchSecret();
    vek::Settings().webPort = 0;
    vek::Settings().serveWeb = true;
    if (!vek::RestartWebService()) {
        state.SkipWithError("the service could not be started");
        return;
    }
    vek::String path;
    shown->GetLinkPath(path);
    const std::string query = std::string(kind->webCode) + "=" + path.CStr();
    const int32_t port = vek::WebServicePort();
    double firstMs = 0.0;
    double laterMs = 0.0;
    int64_t requests = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!AskWhileServing([&] { return RunGateway(query, port).find("analysis data") != std::string::npos; })) {
            state.SkipWithError("the gateway answered no analysis page");
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        (requests++ == 0 ? firstMs : laterMs) += ms;
    }
    vek::StopWebService();
    state.counters["first_ms"] = firstMs;
    state.counters["later_ms"] = requests > 1 ? laterMs / double(requests - 1) : 0.0;
}

// Cards: every card of the base, the first 44 rows written. The goal is under 500 ms a request.
void GatewayCardsPageOfMillionCards(benchmark::State& state)
{
    ServeFirstPagesOfMillionCards(state, "Million cards",
                                  [](vek::Base& base) { return base.NewTemplate(vek::TemplateKind::Cards); });
}
BENCHMARK(GatewayCardsPageOfMillionCards)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Time functions: ten selection rows and five formula rows by month (TimeFunctionsBenchTemplate.h).
// The goal is under 500 ms a request.
void GatewayTimeFunctionsPageOfMillionCards(benchmark::State& state)
{
    ServeFirstPagesOfMillionCards(state, "Monthly", [](vek::Base& base) -> std::unique_ptr<vek::Template> {
        return vek::bench::MonthlyTimeFunctionsTemplate(base);
    });
}
BENCHMARK(GatewayTimeFunctionsPageOfMillionCards)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The first page of a components template over the million-card base through the gateway: two
// levels (accounts, then cost centres) with all ten values, computed in the hidden window the
// service opens. The goal is under 500 ms a request. Figures (Release, shared cores): 1585 ms a
// request, over the goal. The window a request opens computes from cold (the engine alone, warm, takes
// 270 ms): most of the rest is the engine's first fill of its tables (zeroed sums, rows appended,
// page faults). Each expansion link of the page had walked every row of the tree (2076 ms before).
// Measured again under a load of 14-16 on 8 cores: 1436 ms; the tables of the level tree and the
// engine taken as large pages (LargeTable) and the rows reserved once: 935 ms. With the tables a
// closed window released kept by the heap for the next request's window: 611 ms over the five
// requests, of which the first after the start (its tables' pages fresh from the system, ~1.4 s);
// repeated, five later requests 368 and 436 ms each. Measured again (load 20): 772 ms, the first
// request 1738 ms and the later ones 530 ms; the engine took 1330 ms of the first, 300 ms of it
// clearing the phase sums and 310 ms moving them into the values, all fresh memory. With memory for
// the first tables made ready at start-up (a region made present, cut into the tables no kept block
// fits): 462 and 504 ms at load 11-16 (first 691 and 618 ms, later 404 and 476 ms); side by side
// with the build before, the first request 808-946 ms against 1442-3487 ms at load 16-19, and
// 1483-1750 ms against 5178-5580 ms at load 25-27 (means 1229-1560 against 2173-2285 ms).
void GatewayComponentsPageOfMillionCards(benchmark::State& state)
{
    ServeFirstPagesOfMillionCards(state, "Two levels", [](vek::Base& base) -> std::unique_ptr<vek::Template> {
        std::unique_ptr<vek::Template> made = base.NewTemplate(vek::TemplateKind::Components);
        auto* components = dynamic_cast<vek::ComponentsTemplate*>(made.get());
        if (components == nullptr)
            return nullptr;
        components->Levels().levelCount = 2;
        components->Levels().dimension = {1, 2, 3, 4};
        for (vek::ComponentsColumn& column : components->Columns())
            column.shown = true;
        (void)components->Selection().SetOption("cardfrom", "180101");
        (void)components->Selection().SetOption("cardto", "211231");
        return made;
    });
}
BENCHMARK(GatewayComponentsPageOfMillionCards)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Lines: the five million lines of the base with the period, line count and maximum statistics, as
// the lines window's benchmark computes them. The goal is under 500 ms a request. The rows' pages
// (120 MB) had been given back to the system after each request and faulted in again by the next:
// 808-1050 ms a request; 469-533 ms since the heap keeps its freed end, later requests 329-358 ms.
void GatewayLinesPageOfMillionCards(benchmark::State& state)
{
    ServeFirstPagesOfMillionCards(state, "Every line", [](vek::Base& base) -> std::unique_ptr<vek::Template> {
        auto made = std::make_unique<vek::LinesTemplate>(base);
        made->Settings().statistics[vek::LinesStatistic::Period] = 1;
        made->Settings().statistics[vek::LinesStatistic::LineCount] = 1;
        made->Settings().statistics[vek::LinesStatistic::Maximum] = 1;
        return made;
    });
}
BENCHMARK(GatewayLinesPageOfMillionCards)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Component functions: two levels, six selection and four formula columns
// (ComponentFunctionsBenchTemplate.h). The goal is under 500 ms a request. Figures (Release, load
// 18-21 on 8 cores): 3403 ms a request at the first measure, the engine's per-row arrays made afresh
// in every window and by every computation; with them kept (see ComponentFunctionsWindowBench.cpp)
// and taken as large tables the heap keeps for the next request: 993 ms over five requests, the
// first after the start 2289 ms, the later ones 668 ms. Over the goal: the engine alone takes
// 650-830 ms on this machine under this load. On an idle machine later: 531-540 ms (first 775-858,
// later 460-475; the engine alone 336-341). What a request paid beyond the engine: the chart's range
// over every row and column, which a page without a chart never shows (80 ms of a later request;
// now the rows in view give it when they spread); three of its 35 tables fresh from the system each
// time, since the heap kept 32; and in the first request after the start every table fresh, since
// this benchmark made no memory ready as the program does when it opens a base, and the program made
// ready 200 MB where the page takes 430 MB (now 96 bytes a line, and six tables fewer: 382 MB).
// Alternated with the build before (mean / first / later), at a load of 2-2.5: 373-583 (median of
// seven 442) / 413-929 / 362-551 ms against 624-880 / 919-1592 / 484-716; at a load of 5-6: 496-722
// / 797-966 / 421-660 against 693-1029 / 890-2208 / 625-754 (the process's page faults 1.6 thousand
// against 17). A later request now takes about what the engine alone takes. The first still waits
// on the memory made ready, which is being made present while it runs (the base was built just
// before: the system serves the page's faults and the making present in turn), and on the text
// system's first use by a window (its fonts).
void GatewayComponentFunctionsPageOfMillionCards(benchmark::State& state)
{
    ServeFirstPagesOfMillionCards(state, "Functions by level", [](vek::Base& base) -> std::unique_ptr<vek::Template> {
        return vek::bench::TwoLevelFunctionsTemplate(base);
    });
}
BENCHMARK(GatewayComponentFunctionsPageOfMillionCards)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

namespace {

// A million lines (200,000 cards of five), built once, with a components template of one level over
// it (a page that takes the main thread a while) and a time-functions template by day over the base's
// ten years (a page of megabytes).
vek::Base* MillionLineBase()
{
    static std::unique_ptr<vek::Base> base = [] {
        vek::ClearError();
        auto made = std::make_unique<vek::Base>(vek::FilePath(), 1);
        made->SetUnattended(true);
        vek::SyntheticBaseOptions options = vek::bench::MillionCardOptions();
        options.cards = 200000;
        if (!vek::BuildSyntheticBase(*made, options))
            return std::unique_ptr<vek::Base>();
        made->SetupDimensionOrder();
        vek::PrepareAnalysisTables(*made);
        std::unique_ptr<vek::Template> node = made->NewTemplate(vek::TemplateKind::Components);
        auto* components = dynamic_cast<vek::ComponentsTemplate*>(node.get());
        if (components == nullptr)
            return std::unique_ptr<vek::Base>();
        components->Levels().levelCount = 1;
        components->Levels().dimension = {2, 1, 3, 4};
        components->Column(vek::ComponentsValue::Period).shown = true;
        if (made->Templates().Insert(std::move(node), "By account") == nullptr)
            return std::unique_ptr<vek::Base>();
        // One sum by day, and forty rows of formulas over it: little to compute, megabytes to write.
        auto daily = std::make_unique<vek::TimeFunctionsTemplate>(*made);
        daily->AxisFrom().SetValue(vek::CardKey{options.firstDate, 1});
        daily->AxisTo().SetValue(vek::CardKey{vek::MakePackedDate(2024, 12, 31), vek::kOpenEndNumber});
        daily->SetPeriodKind(vek::TimeFunctionPeriodKind::Days);
        daily->AppendSelectionRow("Sales").SetValueMode(3);
        for (int32_t row = 1; row <= 40; ++row)
            daily->AppendFormulaRow(("F" + std::to_string(row)).c_str()).SetFormulaText(("Sales*" + std::to_string(row)).c_str());
        if (made->Templates().Insert(std::move(daily), "By day") == nullptr)
            return std::unique_ptr<vek::Base>();
        return made;
    }();
    return base.get();
}

// The query of a page of a template of the million-line base.
std::string MillionLinePage(vek::Base& base, const char* kind, const char* name)
{
    vek::String path;
    base.FindTemplate(name)->GetLinkPath(path);
    return std::string(kind) + "=" + path.CStr();
}

// Receives a reply frame, taking at most `bytesPerSecond` of it a second (0: as fast as it comes), as
// a gateway does whose web server hands the page on to a browser over a network; false for a broken
// or short frame.
bool ReceiveReplyAtRate(int32_t socket, std::string& page, int64_t bytesPerSecond)
{
    if (bytesPerSecond <= 0)
        return vek::ReceiveReply(socket, page);
    std::array<uint8_t, vek::kReplyHeaderSize> header{};
    uint32_t length = 0;
    if (vek::SocketReceiveAll(socket, header.data(), int64_t(header.size())) != int64_t(header.size()) ||
        !vek::DecodeReplyHeader(header, length))
        return false;
    page.resize(length);
    const auto start = std::chrono::steady_clock::now();
    size_t got = 0;
    while (got < length) {
        const int64_t received = vek::SocketReceive(socket, page.data() + got, int64_t(std::min<size_t>(65536, length - got)));
        if (received <= 0)
            return false;
        got += size_t(received);
        std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t(got) * 1000000 / bytesPerSecond));
    }
    return true;
}

// A client of a load case that asks its page again as soon as it has the last, taking each at most
// so many bytes a second (0: as fast as they come).
struct Looper {
    std::string client;
    std::string address;
    std::string query;
    int64_t bytesPerSecond = 0;
};

// One request as a gateway sends it, on a connection of its own, from a browser's session (client)
// at an address: the page, or nothing when the connection closed unanswered.
std::string AskService(int32_t port, const Looper& asking)
{
    vek::SocketHandle socket(vek::CreateSocket());
    (void)vek::SetSocketReceiveTimeout(socket.Get(), 120000);
    const std::string frame = vek::EncodeProvenRequestFrame(
        BenchSecret().secret, asking.client, asking.query, "gateway=\"/vek.cgi\" remote-address=\"" + asking.address + "\"");
    std::string page;
    if (vek::ConnectToHost(socket.Get(), "127.0.0.1", port) != 1 ||
        vek::SocketSend(socket.Get(), frame.data(), int64_t(frame.size())) != int64_t(frame.size()) ||
        !ReceiveReplyAtRate(socket.Get(), page, asking.bytesPerSecond))
        return std::string();
    return page;
}

// One who asks a page now and then beside the loopers: again `every` after it asked, or at once when
// the answer took longer.
struct Asker {
    std::function<void()> ask;
    std::chrono::milliseconds every{100};
};

// Serves while `loopers` clients, each on a thread of its own, call loop(index) again and again, and
// the askers, each on a thread of its own, ask from 2 s after the start until `seconds` have passed;
// then the loopers stop. The seconds it took.
double LoopBesideAskers(size_t loopers, std::chrono::seconds seconds, const std::vector<Asker>& askers,
                        const std::function<void(size_t)>& loop)
{
    std::atomic<size_t> nextIndex{0};
    std::atomic<size_t> askersLeft{askers.size()};
    std::atomic<bool> stop{false};
    const auto start = std::chrono::steady_clock::now();
    (void)AskWhileServing(
        [&] {
            const size_t index = nextIndex.fetch_add(1);
            if (index < askers.size()) {
                // Once the loopers are under way.
                std::this_thread::sleep_for(std::chrono::seconds(2));
                while (std::chrono::steady_clock::now() - start < seconds) {
                    const auto asked = std::chrono::steady_clock::now();
                    askers[index].ask();
                    std::this_thread::sleep_until(asked + askers[index].every);
                }
                if (--askersLeft == 0)
                    stop.store(true);
                return true;
            }
            while (!stop.load())
                loop(index - askers.size());
            return true;
        },
        int32_t(loopers + askers.size()));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// How long the asker's requests took (milliseconds, in any order), as the counters of a run:
// `prefix`_p50_ms, _p95_ms, _max_ms and _asked.
void CountAskerTimes(benchmark::State& state, const std::string& prefix, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    auto percentile = [&](double p) {
        return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))];
    };
    state.counters[prefix + "_p50_ms"] = percentile(0.50);
    state.counters[prefix + "_p95_ms"] = percentile(0.95);
    state.counters[prefix + "_max_ms"] = ms.empty() ? 0.0 : ms.back();
    state.counters[prefix + "_asked"] = double(ms.size());
}

// Serves the million-line base while the loopers loop, each on a thread of its own, and another
// client, at an address of its own, asks its cheap page (the program page) ten times a second from 2 s
// on: how soon the cheap page is answered and whether it is ever refused (the busy page) or closed
// unanswered; how many pages the loopers get a second, and how many megabytes, and how many of
// their requests are refused or closed. Frames go to the service's port directly, as gateways send
// them, so that the gateway's process start does not hide the service's own share.
// The loopers come from `make`, given the base; the run lasts the benchmark's second argument in
// seconds.
void MeasureBesideACheapPage(benchmark::State& state, const std::function<std::vector<Looper>(vek::Base&)>& make)
{
    vek::Base* base = MillionLineBase();
    if (base == nullptr) {
        state.SkipWithError("the million-line base could not be built");
        return;
    }
    const std::vector<Looper> loopers = make(*base);
    const auto seconds = std::chrono::seconds(state.range(1));
    (void)BenchSecret();
    vek::Settings().webPort = 0;
    vek::Settings().serveWeb = true;
    if (!vek::RestartWebService()) {
        state.SkipWithError("the service could not be started");
        return;
    }
    const int32_t port = vek::WebServicePort();
    const std::string busy = vek::LoadText(vek::text::kWebTooManyRequests);
    std::vector<double> cheapMs;
    int64_t cheapRefused = 0;
    int64_t cheapClosed = 0;
    int64_t pages = 0;
    int64_t bytes = 0;
    int64_t refused = 0;
    int64_t closed = 0;
    double elapsedSeconds = 0.0;
    for (auto _ : state) {
        std::atomic<int64_t> runPages{0};
        std::atomic<int64_t> runBytes{0};
        std::atomic<int64_t> runRefused{0};
        std::atomic<int64_t> runClosed{0};
        elapsedSeconds += LoopBesideAskers(
            loopers.size(), seconds,
            {{[&] {
                const auto asked = std::chrono::steady_clock::now();
                const std::string page = AskService(port, Looper{"cheap-client", "198.51.100.1", "version"});
                cheapMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
                cheapRefused += page.find(busy) != std::string::npos ? 1 : 0;
                cheapClosed += page.empty() ? 1 : 0;
            }}},
            [&](size_t index) {
                const std::string page = AskService(port, loopers[index]);
                if (page.empty()) {
                    runClosed.fetch_add(1);
                } else if (page.find(busy) != std::string::npos) {
                    runRefused.fetch_add(1);
                } else {
                    runPages.fetch_add(1);
                    runBytes.fetch_add(int64_t(page.size()));
                }
            });
        pages += runPages.load();
        bytes += runBytes.load();
        refused += runRefused.load();
        closed += runClosed.load();
    }
    vek::StopWebService();
    CountAskerTimes(state, "cheap", std::move(cheapMs));
    state.counters["cheap_refused"] = double(cheapRefused);
    state.counters["cheap_closed"] = double(cheapClosed);
    state.counters["loop_pages_per_second"] = elapsedSeconds > 0 ? double(pages) / elapsedSeconds : 0.0;
    state.counters["loop_mb_per_second"] = elapsedSeconds > 0 ? double(bytes) / 1e6 / elapsedSeconds : 0.0;
    state.counters["loop_page_mb"] = pages > 0 ? double(bytes) / 1e6 / double(pages) : 0.0;
    state.counters["loop_refused"] = double(refused);
    state.counters["loop_closed"] = double(closed);
}

// Clients looping an expensive page (a components page over a million lines), each from an address of
// its own. The goals: the cheap page within 1 s at the 95th percentile and never refused; the
// expensive pages at least 18 a second at 60 clients (8 cores).
void FairShareUnderExpensivePages(benchmark::State& state)
{
    MeasureBesideACheapPage(state, [&](vek::Base& base) {
        const std::string expensive = MillionLinePage(base, "comps", "By account");
        std::vector<Looper> loopers;
        for (int32_t index = 1; index <= int32_t(state.range(0)); ++index)
            loopers.push_back({"client-" + std::to_string(index),
                               "10.0." + std::to_string(index / 250) + "." + std::to_string(index % 250 + 1), expensive});
        return loopers;
    });
}
BENCHMARK(FairShareUnderExpensivePages)
    ->ArgNames({"clients", "seconds"})
    ->Args({60, 20})
    ->Args({80, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// A crowd of addresses, each with eleven sessions of six requests at once (as many as a browser asks
// of one site), looping the expensive page: every address at or above its share of requests in hand.
// The goals: the cheap page never refused nor closed, within 1 s at the 95th percentile. Before the
// requests of all addresses together were bounded below what the listener can hold, ten addresses
// left the cheap client a few answers out of fifty (the rest closed); seven did not.
void CrowdOfAddressesUnderExpensivePages(benchmark::State& state)
{
    MeasureBesideACheapPage(state, [&](vek::Base& base) {
        const std::string expensive = MillionLinePage(base, "comps", "By account");
        std::vector<Looper> loopers;
        for (int32_t address = 1; address <= int32_t(state.range(0)); ++address) {
            for (int32_t session = 1; session <= 11; ++session) {
                for (int32_t i = 0; i < 6; ++i)
                    loopers.push_back({"crowd-" + std::to_string(address) + "-" + std::to_string(session),
                                       "10.1.0." + std::to_string(address), expensive});
            }
        }
        return loopers;
    });
}
BENCHMARK(CrowdOfAddressesUnderExpensivePages)
    ->ArgNames({"addresses", "seconds"})
    ->Args({7, 20})
    ->Args({10, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// One client asking, on several connections at once, a page of megabytes again as soon as it has it:
// the time functions by day over the base's ten years, one sum and forty formulas over it, a page
// that costs the service little to compute and much to write and send, for a request that costs the
// gateway a few hundred bytes. The third argument: how many megabytes a second each
// connection takes of its page (0: as fast as they come), as a gateway whose web server hands the page
// on to a browser over a network. The goals: the cheap page within 1 s at the 95th percentile and
// never refused.
void AmplifyingPagesBesideACheapPage(benchmark::State& state)
{
    MeasureBesideACheapPage(state, [&](vek::Base& base) {
        const std::string large = MillionLinePage(base, "tfunc", "By day") + "&page=all";
        return std::vector<Looper>(size_t(state.range(0)),
                                   Looper{"amplifier", "10.2.0.1", large, int64_t(state.range(2)) << 20});
    });
}
BENCHMARK(AmplifyingPagesBesideACheapPage)
    ->ArgNames({"connections", "seconds", "mb_per_second"})
    ->Args({6, 20, 0})
    ->Args({6, 20, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

namespace {

namespace web {

// The web server's program, where Debian puts it when it is not on the path.
std::string Lighttpd()
{
    for (const char* path : {"/usr/sbin/lighttpd", "/usr/local/sbin/lighttpd"}) {
        if (access(path, X_OK) == 0)
            return path;
    }
    return "lighttpd";
}

bool HaveLighttpd() { return Lighttpd() != "lighttpd"; }

// Starts the program with the arguments, its output to /dev/null: its process, or 0.
pid_t Start(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : 0;
}

// Runs the program to its end: true when it ended with 0.
bool Run(std::vector<std::string> arguments)
{
    const pid_t child = Start(std::move(arguments));
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int32_t FreePort()
{
    vek::SocketHandle socket(vek::OpenListenSocketOn("127.0.0.1", 0));
    return socket.IsValid() ? vek::SocketLocalPort(socket.Get()) : 0;
}

bool Listening(int32_t port)
{
    vek::SocketHandle socket(vek::CreateSocket());
    return vek::ConnectToHost(socket.Get(), "127.0.0.1", port) == 1;
}

// A connection to the port on loopback from the source address; invalid when none was had.
vek::SocketHandle ConnectFrom(int32_t port, const std::string& source)
{
    vek::SocketHandle socket(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    if (!socket.IsValid() || inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr) != 1 ||
        bind(socket.Get(), reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(socket.Get(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        return vek::SocketHandle();
    return socket;
}

// An HTTP/1.0 GET of the path on loopback from the source address, with the cookie; the whole
// response, header and body, as the server sent it before it closed. False when no connection was
// had or nothing came within a minute.
bool HttpGet(int32_t port, const std::string& source, const std::string& path, const std::string& cookie,
             std::string& response)
{
    vek::SocketHandle socket = ConnectFrom(port, source);
    if (!socket.IsValid())
        return false;
    (void)vek::SetSocketReceiveTimeout(socket.Get(), 60000);
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\n\r\n";
    if (vek::SocketSend(socket.Get(), request.data(), int64_t(request.size())) != int64_t(request.size()))
        return false;
    response.clear();
    char buffer[65536];
    for (int64_t got; (got = vek::SocketReceive(socket.Get(), buffer, sizeof buffer)) > 0;)
        response.append(buffer, size_t(got));
    return !response.empty();
}

// Connections from one address that never finish their header: each sends a header line every few
// seconds, well within the server's idle bound, until stopped; one the server closed is opened again.
class Tricklers {
public:
    Tricklers(int32_t port, std::string source, int32_t count)
        : thread([this, port, source = std::move(source), count] { Trickle(port, source, count); })
    {
    }
    ~Tricklers()
    {
        stop.store(true);
        thread.join();
    }

private:
    void Trickle(int32_t port, const std::string& source, int32_t count)
    {
        static constexpr std::string_view kStart = "GET /vek.cgi?version HTTP/1.0\r\n";
        static constexpr std::string_view kLine = "X-Trickle: still coming\r\n";
        std::vector<vek::SocketHandle> sockets(static_cast<size_t>(count));
        auto send = [](vek::SocketHandle& socket, std::string_view bytes) {
            return socket.IsValid() && vek::SocketSend(socket.Get(), bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size());
        };
        while (!stop.load()) {
            for (vek::SocketHandle& socket : sockets) {
                if (stop.load())
                    return;
                if (!send(socket, kLine)) {
                    socket = ConnectFrom(port, source);
                    (void)send(socket, kStart);
                }
            }
            for (int32_t i = 0; i < 50 && !stop.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    std::atomic<bool> stop{false};
    std::thread thread;
};

}  // namespace web

// The load through the web server: the service of this process behind lighttpd, started with the
// configuration the project ships (scripts/web-gateway.sh), each request a vek-cgi process under CGI.
// Browsers are HTTP/1.0 clients on loopback, each from a source address of its own (127.x.y.z all
// reach loopback) and with a session cookie of its own.
class ServedBehindWebServer {
public:
    ServedBehindWebServer()
    {
        (void)BenchSecret();
        // A crowd of a few hundred clients holds a socket each here, and the service a connection each.
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 16384) {
            files.rlim_cur = std::min<rlim_t>(files.rlim_max, 16384);
            (void)setrlimit(RLIMIT_NOFILE, &files);
        }
        if (!vek::RestartWebService() || !web::HaveLighttpd())
            return;
        work = std::filesystem::temp_directory_path() / ("vek-web-load-" + std::to_string(getpid()));
        std::error_code error;
        std::filesystem::remove_all(work, error);
        std::filesystem::create_directories(work / "www", error);
        std::filesystem::create_symlink(VEK_CGI_PATH, work / "www" / "vek.cgi", error);
        port = web::FreePort();
        const std::string config = (work / "lighttpd.conf").string();
        const std::string script = "source '" VEK_SOURCE_DIR "/scripts/web-gateway.sh' && web_gateway_lighttpd_config \"$@\" > '" +
                                   config + "'";
        if (!web::Run({"bash", "-c", script, "config", work.string(), std::to_string(port),
                       std::to_string(vek::WebServicePort()), BenchSecret().path}))
            return;
        server = web::Start({web::Lighttpd(), "-D", "-f", config});
        for (int32_t tries = 0; server > 0 && tries < 100 && !web::Listening(port); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        served = server > 0 && web::Listening(port);
    }
    ~ServedBehindWebServer()
    {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        vek::StopWebService();
        std::error_code error;
        if (!work.empty())
            std::filesystem::remove_all(work, error);
    }

    bool served = false;
    int32_t port = 0;

private:
    std::filesystem::path work;
    pid_t server = 0;
};

// A browser: where it asks from, its session, and the page it asks for.
struct Browser {
    std::string address;
    std::string cookie;
    std::string query;
};

std::string CookieOf(int32_t number)
{
    char id[33];
    std::snprintf(id, sizeof id, "%032x", unsigned(number) + 0x5eed0000u);
    return id;
}

// What one page cost the one who asked: how long it took, and what came.
enum class Outcome { Page, Busy, Failed };

Outcome AskThroughWebServer(int32_t port, const Browser& browser, const std::string& busy)
{
    std::string response;
    if (!web::HttpGet(port, browser.address, "/vek.cgi?" + browser.query, "vekid=" + browser.cookie, response) ||
        !response.starts_with("HTTP/1.0 200"))
        return Outcome::Failed;
    return response.find(busy) != std::string::npos ? Outcome::Busy : Outcome::Page;
}

// How long the pages a crowd got took (milliseconds), from every looper's thread.
class PageTimes {
public:
    void Add(double ms)
    {
        std::lock_guard lock(mutex);
        times.push_back(ms);
    }
    std::vector<double> Take()
    {
        std::lock_guard lock(mutex);
        return std::move(times);
    }

private:
    std::mutex mutex;
    std::vector<double> times;
};

// One who asks a page beside the crowd: how long each answer took, and how many were busy or failed.
struct AskerCounts {
    std::vector<double> ms;
    int64_t busy = 0;
    int64_t failed = 0;

    void Ask(int32_t port, const Browser& browser, const std::string& busyText)
    {
        const auto asked = std::chrono::steady_clock::now();
        const Outcome outcome = AskThroughWebServer(port, browser, busyText);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
        busy += outcome == Outcome::Busy ? 1 : 0;
        failed += outcome == Outcome::Failed ? 1 : 0;
    }
    void Count(benchmark::State& state, const std::string& prefix)
    {
        CountAskerTimes(state, prefix, std::move(ms));
        state.counters[prefix + "_busy"] = double(busy);
        state.counters[prefix + "_failed"] = double(failed);
    }
};

// A person asks the base's menu page ten times a second from 2 s on, and its analysis page (a
// components page over a million lines) again 3 s after it came; meanwhile a crowd loops its page as
// fast as it is answered, busy pages included. Reported: the person's p50, p95, slowest and busy
// pages of each, the crowd's pages a second and the median wait of the pages it asked while the
// person asked (its first round, asked at once, would tell less: the person's first analysis waits
// for the whole of it); a crowd whose round is long runs longer. The goals: the menu page's p95 under
// 1 s and never busy; the analysis page never busy, and waiting no longer than the crowd's median.
// Cases: 0 - 400 addresses, an analysis each; 1 - 80 clients, an address each; 2 - 80 clients at one
// address and a colleague there with a session of their own; 3 - no crowd, the person alone; 4 - 300
// addresses looping the base information page; 5 - 10 addresses of 11 sessions with six analyses
// each (as many as a browser asks at once); 6 - 4,200 connections from one address that trickle
// their header lines and never end them.
void PersonBehindTheWebServer(benchmark::State& state)
{
    vek::Base* base = MillionLineBase();
    if (base == nullptr) {
        state.SkipWithError("the million-line base could not be built");
        return;
    }
    vek::Settings().webPort = 0;
    vek::Settings().serveWeb = true;
    ServedBehindWebServer served;
    if (!served.served) {
        state.SkipWithError("lighttpd or the service could not be started");
        return;
    }
    const std::string expensive = MillionLinePage(*base, "comps", "By account");
    const std::string code = expensive.substr(6, expensive.find(':') - 6);
    const std::string menu = "templates=" + code;
    const int64_t kind = state.range(0);
    const auto seconds = std::chrono::seconds(state.range(1));
    std::vector<Browser> crowd;
    Browser person{"127.200.0.1", CookieOf(9999), menu};
    auto addCrowd = [&](int32_t count, const std::function<std::string(int32_t)>& address, const std::string& query) {
        for (int32_t i = 0; i < count; ++i)
            crowd.push_back({address(i), CookieOf(int32_t(crowd.size())), query});
    };
    auto numbered = [](const char* prefix) {
        return [prefix](int32_t i) { return prefix + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1); };
    };
    switch (kind) {
    case 0: addCrowd(400, numbered("127.10."), expensive); break;
    case 1: addCrowd(80, numbered("127.20."), expensive); break;
    case 2:
        addCrowd(80, [](int32_t) { return std::string("127.30.0.1"); }, expensive);
        person.address = "127.30.0.1";
        break;
    case 4: addCrowd(300, numbered("127.40."), "baseinfo=" + code); break;
    case 5:
        for (int32_t address = 1; address <= 10; ++address) {
            for (int32_t session = 0; session < 11; ++session) {
                const std::string cookie = CookieOf(address * 100 + session);
                for (int32_t i = 0; i < 6; ++i)
                    crowd.push_back({"127.50.0." + std::to_string(address), cookie, expensive});
            }
        }
        break;
    default: break;
    }
    const std::string busy = vek::LoadText(vek::text::kWebTooManyRequests);
    AskerCounts personMenu;
    AskerCounts personAnalysis;
    Browser personAsking = person;
    personAsking.query = expensive;
    PageTimes crowdMs;
    std::atomic<int64_t> pages{0};
    std::atomic<int64_t> crowdBusy{0};
    std::atomic<int64_t> crowdFailed{0};
    double elapsed = 0.0;
    for (auto _ : state) {
        // The crowd's waits count from when the person begins to ask, once the crowd is under way.
        const auto personAsks = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        std::unique_ptr<web::Tricklers> tricklers;
        if (kind == 6) {
            tricklers = std::make_unique<web::Tricklers>(served.port, "127.60.0.1", 4200);
            std::this_thread::sleep_for(std::chrono::seconds(3));  // every one of them open
        }
        elapsed += LoopBesideAskers(
            crowd.size(), seconds,
            {{[&] { personMenu.Ask(served.port, person, busy); }, std::chrono::milliseconds(100)},
             {[&] {
                  personAnalysis.Ask(served.port, personAsking, busy);
                  std::this_thread::sleep_for(std::chrono::seconds(3));  // reading it
              },
              std::chrono::milliseconds(0)}},
            [&](size_t index) {
                const auto asked = std::chrono::steady_clock::now();
                switch (AskThroughWebServer(served.port, crowd[index], busy)) {
                case Outcome::Page:
                    pages.fetch_add(1);
                    if (asked >= personAsks)
                        crowdMs.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
                    break;
                case Outcome::Busy: crowdBusy.fetch_add(1); break;
                case Outcome::Failed: crowdFailed.fetch_add(1); break;
                }
            });
    }
    personMenu.Count(state, "menu");
    personAnalysis.Count(state, "analysis");
    std::vector<double> crowdTimes = crowdMs.Take();
    std::sort(crowdTimes.begin(), crowdTimes.end());
    state.counters["crowd_p50_ms"] = crowdTimes.empty() ? 0.0 : crowdTimes[crowdTimes.size() / 2];
    state.counters["crowd_pages_per_second"] = elapsed > 0 ? double(pages.load()) / elapsed : 0.0;
    state.counters["crowd_busy"] = double(crowdBusy.load());
    state.counters["crowd_failed"] = double(crowdFailed.load());
}
BENCHMARK(PersonBehindTheWebServer)
    ->ArgNames({"case", "seconds"})
    ->Args({0, 60})
    ->Args({1, 20})
    ->Args({2, 20})
    ->Args({3, 10})
    ->Args({4, 60})
    ->Args({5, 20})
    ->Args({6, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
