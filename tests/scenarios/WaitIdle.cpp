// vek-wait-idle QUIET-MS LIMIT-MS PID...: waits until none of the processes has run for QUIET-MS
// milliseconds, or LIMIT-MS have passed. The desktop scenarios wait so after each input: a key, click
// or window activation has been served once vek, the X server and the window manager have all gone
// quiet, however long a loaded machine took to get there, where a fixed pause is either too long on an
// idle machine or too short on a busy one.
// A process counts as busy while any of its threads runs, waits for a processor or waits on the disk,
// and while the processor time of its threads grows. A process that is gone counts as quiet. Exit
// status 0 when all went quiet, 2 when the limit came first, 1 on bad arguments.
#include <dirent.h>

#include <chrono>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct Sample {
    bool busy = false;
    uint64_t ticks = 0;  // the threads' user and system time together
};

// Adds one thread's /proc stat line to the sample. The fields after the command name (which may hold
// blanks and parentheses, hence the last ')') are the state, then ten others, then the times.
void AddThread(std::string_view line, Sample& sample)
{
    const size_t close = line.rfind(')');
    if (close == std::string_view::npos)
        return;
    std::string_view rest = line.substr(close + 1);
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < rest.size() && fields.size() < 14) {
        while (at < rest.size() && rest[at] == ' ')
            ++at;
        const size_t end = rest.find(' ', at);
        const size_t stop = end == std::string_view::npos ? rest.size() : end;
        if (stop > at)
            fields.push_back(rest.substr(at, stop - at));
        at = stop;
    }
    if (fields.size() < 14)
        return;
    if (fields[0] == "R" || fields[0] == "D")
        sample.busy = true;
    for (size_t index : {size_t{11}, size_t{12}}) {
        uint64_t value = 0;
        std::from_chars(fields[index].data(), fields[index].data() + fields[index].size(), value);
        sample.ticks += value;
    }
}

void AddProcess(const std::string& pid, Sample& sample)
{
    const std::string tasks = "/proc/" + pid + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (!folder)
        return;  // gone: quiet
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = tasks + "/" + entry->d_name + "/stat";
        if (FILE* file = std::fopen(path.c_str(), "r")) {
            char buffer[1024];
            const size_t length = std::fread(buffer, 1, sizeof buffer, file);
            std::fclose(file);
            AddThread(std::string_view(buffer, length), sample);
        }
    }
    closedir(folder);
}

bool ReadMilliseconds(const char* text, int64_t& value)
{
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    return error == std::errc() && end == view.data() + view.size() && value >= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int64_t quietMs = 0;
    int64_t limitMs = 0;
    if (argc < 3 || !ReadMilliseconds(argv[1], quietMs) || !ReadMilliseconds(argv[2], limitMs)) {
        std::fprintf(stderr, "usage: vek-wait-idle QUIET-MS LIMIT-MS PID...\n");
        return 1;
    }
    std::vector<std::string> pids(argv + 3, argv + argc);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto quietSince = start;
    bool haveLast = false;
    uint64_t lastTicks = 0;
    for (;;) {
        Sample sample;
        for (const std::string& pid : pids)
            AddProcess(pid, sample);
        const auto now = Clock::now();
        if (sample.busy || !haveLast || sample.ticks != lastTicks)
            quietSince = now;
        haveLast = true;
        lastTicks = sample.ticks;
        if (now - quietSince >= std::chrono::milliseconds(quietMs))
            return 0;
        if (now - start >= std::chrono::milliseconds(limitMs))
            return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
