// The main of a fuzz entry in the test build, where libFuzzer is not at hand: it starts the entry as
// libFuzzer does (LLVMFuzzerInitialize), then runs it on the empty input, on each seed file given and
// on a fixed number of mutations of them. The mutations come from a generator with a fixed seed, so
// every run gives the same inputs: a failure is found again by running the same command.
//
//   FuzzSomething [--mutations=N] [--max-len=N] [seed file or folder]...
//
// A folder gives each regular file in it. An entry that finds a fault aborts, which fails the test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Input = std::vector<uint8_t>;

constexpr uint32_t kGeneratorSeed = 20261212;
constexpr size_t kDefaultMutations = 300;
constexpr size_t kDefaultMaxLength = 4096;
// Inputs made from nothing, so that an entry without seeds still meets bytes of every kind.
constexpr size_t kMadeInputs = 8;

bool ReadSeed(const std::filesystem::path& path, Input& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Appends the seeds a path names; false (with a word on stderr) when it names nothing readable.
bool AddSeeds(const std::filesystem::path& path, std::vector<Input>& seeds)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
            if (entry.is_regular_file())
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());  // the same order on every machine
        for (const auto& file : files) {
            if (!AddSeeds(file, seeds))
                return false;
        }
        return true;
    }
    Input bytes;
    if (!ReadSeed(path, bytes)) {
        std::fprintf(stderr, "cannot read the seed %s\n", path.string().c_str());
        return false;
    }
    seeds.push_back(std::move(bytes));
    return true;
}

// Text-like bytes most of the time (digits, letters, separators and line ends are what the readers
// decide on), any byte otherwise.
uint8_t RandomByte(std::mt19937& random)
{
    static constexpr std::string_view kLikely = "0123456789 \t\r\n#\"-+.,;:=<>/&*%()ABCDEFKLPSTUVXZabcdefklpstu";
    if (random() % 4 != 0)
        return uint8_t(kLikely[random() % kLikely.size()]);
    return uint8_t(random());
}

void Mutate(Input& input, const std::vector<Input>& seeds, size_t maxLength, std::mt19937& random)
{
    const int32_t steps = 1 + int32_t(random() % 4);
    for (int32_t step = 0; step < steps; ++step) {
        const size_t at = input.empty() ? 0 : random() % (input.size() + 1);
        switch (random() % 7) {
        case 0:  // flip a bit
            if (!input.empty())
                input[at % input.size()] ^= uint8_t(1u << (random() % 8));
            break;
        case 1:  // set a byte
            if (!input.empty())
                input[at % input.size()] = RandomByte(random);
            break;
        case 2: {  // insert bytes
            const size_t n = 1 + random() % 8;
            for (size_t i = 0; i < n; ++i)
                input.insert(input.begin() + std::ptrdiff_t(at), RandomByte(random));
            break;
        }
        case 3: {  // erase a run
            const size_t n = std::min(input.size() - at, size_t(1 + random() % 16));
            input.erase(input.begin() + std::ptrdiff_t(at), input.begin() + std::ptrdiff_t(at + n));
            break;
        }
        case 4: {  // repeat a run
            const size_t n = std::min(input.size() - at, size_t(1 + random() % 32));
            Input run(input.begin() + std::ptrdiff_t(at), input.begin() + std::ptrdiff_t(at + n));
            input.insert(input.begin() + std::ptrdiff_t(at), run.begin(), run.end());
            break;
        }
        case 5: {  // a run of another seed
            const Input& other = seeds[random() % seeds.size()];
            if (other.empty())
                break;
            const size_t from = random() % other.size();
            const size_t n = std::min(other.size() - from, size_t(1 + random() % 64));
            input.insert(input.begin() + std::ptrdiff_t(at), other.begin() + std::ptrdiff_t(from),
                         other.begin() + std::ptrdiff_t(from + n));
            break;
        }
        default:  // cut short
            input.resize(at);
            break;
        }
    }
    if (input.size() > maxLength)
        input.resize(maxLength);
}

bool NumberOption(std::string_view argument, std::string_view name, size_t& value)
{
    if (!argument.starts_with(name))
        return false;
    value = size_t(std::strtoull(std::string(argument.substr(name.size())).c_str(), nullptr, 10));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    size_t mutations = kDefaultMutations;
    size_t maxLength = kDefaultMaxLength;
    std::vector<Input> seeds(1);  // the empty input
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (NumberOption(argument, "--mutations=", mutations) || NumberOption(argument, "--max-len=", maxLength))
            continue;
        if (!AddSeeds(argv[i], seeds))
            return 2;
    }
    // A mutation of a seed longer than the limit keeps its length, as libFuzzer's own limit follows
    // its corpus.
    for (const Input& seed : seeds)
        maxLength = std::max(maxLength, seed.size());
    std::mt19937 random(kGeneratorSeed);
    for (size_t i = 0; i < kMadeInputs; ++i) {
        Input made(1 + random() % 64);
        for (uint8_t& byte : made)
            byte = RandomByte(random);
        seeds.push_back(std::move(made));
    }
    size_t runs = 0;
    // As libFuzzer does, an empty input too comes at an address, never null.
    static const uint8_t kNothing = 0;
    auto run = [&runs](const Input& input) {
        LLVMFuzzerTestOneInput(input.empty() ? &kNothing : input.data(), input.size());
        ++runs;
    };
    for (const Input& seed : seeds)
        run(seed);
    for (size_t i = 0; i < mutations; ++i) {
        Input input = seeds[random() % seeds.size()];
        Mutate(input, seeds, maxLength, random);
        run(input);
    }
    std::printf("%zu inputs run\n", runs);
    return 0;
}
